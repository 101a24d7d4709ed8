// The text import of 50,000 values: a fresh project with 25 chemicals and 40
// events, 40 comma-delimited files (one per event) of the same 50 wells, each
// imported through the import's routines (read, split, review, Start,
// Accept), the first adding the wells. Beside it libshp writes the same
// 50,000 rows into 40 RNC-layout files, each flushed to disk. Three runs in
// one go; prints the mean times, the split of the import and the ratio.
// The events' tables RNC<id>.dbf are made empty as the event editor makes
// them; with "missing" they are left out and the import creates them.
//   desktop/bench/import_run.sh, or build/bench/import_run_bench [runs] [missing]
#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "ImportForm4.h"
#include "ImportStatus.h"
#include "ImportUtils.h"
#include "ProgramFolder.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "ScriptedDialogs.h"
#include "StartupForms.h"
#include "Units.h"

#include <DbfTable.h>
#include <shapefil.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// 25 chemicals × 40 events × 50 wells gives the 50,000 values.
constexpr int kChemicals = 25, kEvents = 40, kWells = 50;

QString Id(int n)
{
    return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

// The value of well w, chemical c, event e; one in ten a non-detect.
QString Value(int w, int c, int e)
{
    // k runs 0..9, so about one combination in ten becomes a non-detect. For w = c = e = 1: k = 51
    // % 10 = 1, and v = 0.5 + 25 / 10.0 = 3, printed as "3" with no "<".
    const int k = (w * 31 + c * 7 + e * 13) % 10;
    const QString v = QString::number(0.5 + (w * 17 + c * 5 + e * 3) % 997 / 10.0);
    return k == 0 ? "<" + v : v;
}

// Appends rows given as field/text pairs. With cached updates the rows are held until the single
// applyUpdates call before close.
void AddRows(const QString& folder, const QString& table, const std::vector<std::vector<std::pair<const char*, QString>>>& rows)
{
    pd::DbfTable t;
    SetTableProperties(t, folder, table, QString());
    t.setCachedUpdates(true);
    t.open();
    for (const auto& row : rows) {
        t.append();
        for (const auto& [f, v] : row)
            SetFieldText(t, f, v);
        t.post();
    }
    t.applyUpdates();
    t.close();
}

// An empty project with its chemicals and events (ids 1..n, all in ug/L).
void MakeProject(const QString& folder, bool eventTables)
{
    // Wiped on every run so that each run imports into an empty project.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ProjectFileName = folder + "/Bench.prj";
    for (const TTableSchema& t : NewProjectTables())
        CreateTableFromSchema(folder, t);
    std::vector<std::vector<std::pair<const char*, QString>>> chems, assoc, events;
    // The in-memory chemical lists mirror the CHEMLIST rows written below, all with parameter id
    // "00001".
    ChemicalCount = kChemicals;
    for (int c = 1; c <= kChemicals; ++c) {
        chems.push_back({{"CHEM_ID", Id(c)}, {"CHEM_SNAME", "Chemical " + QString::number(c)},
                         {"ALPH_ORD", "CHEMICAL" + QString::number(c)}});
        assoc.push_back({{"ID_FLD", Id(c)}});
        ProjChemID[size_t(c)] = Id(c);
        ProjChemName[size_t(c)] = "Chemical " + QString::number(c);
        ProjChemParamID[size_t(c)] = "00001";
    }
    for (int e = 1; e <= kEvents; ++e)
        events.push_back({{"RNC_ID", Id(e)}, {"RNC_DESC", "Event " + QString::number(e)}});
    AddRows(folder, "CHEMLIST.dbf", chems);
    AddRows(folder, "ChmA_RNC.dbf", assoc);
    AddRows(folder, "RND_CHEM.dbf", events);
    ChemRoundCount = kEvents;
    // Without "missing" the empty RNC<id>.dbf tables exist before the import; with it, the import
    // creates them.
    if (eventTables)
        for (int e = 1; e <= kEvents; ++e)
            CreatePerIDTable("RNC", Id(e));
}

void WriteFiles(const QString& folder)
{
    for (int e = 1; e <= kEvents; ++e) {
        // Row 1 is this header: well, two coordinates, then one column per chemical; data starts
        // at row 2.
        QByteArray text = "Well,Easting,Northing";
        for (int c = 1; c <= kChemicals; ++c)
            text += ",Chemical " + QByteArray::number(c);
        text += "\r\n";
        for (int w = 1; w <= kWells; ++w) {
            // Wells MW-1..MW-50; for example, w = 1 gives Easting 1010.5 and Northing 2007.25.
            text += "MW-" + QByteArray::number(w) + "," + QByteArray::number(1000 + w * 10.5) + "," +
                    QByteArray::number(2000 + w * 7.25);
            for (int c = 1; c <= kChemicals; ++c)
                text += "," + Value(w, c, e).toLatin1();
            text += "\r\n";
        }
        QFile f(folder + "/event" + QString::number(e) + ".csv");
        // Any failure to write a file ends the program at once.
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(text);
    }
}

// Milliseconds for the three phases, summed over all 40 files of one run.
struct Times {
    double review = 0, start = 0, accept = 0;
    double Total() const { return review + start + accept; }
};

// One file through the wizard's routines with the settings the steps give.
void ImportFile(const QString& path, int event, Times& t)
{
    QElapsedTimer clock;
    clock.start();
    TImportWizardState& s = ImportWizard;
    bool failed = true;
    QString msg;
    // Sets failed and msg; a failure ends the program with the message on standard error.
    ReadImportFile(s, path, failed, msg);
    if (failed) {
        fprintf(stderr, "%s\n", qPrintable(msg));
        std::abort();
    }
    s.ImportFileName = path;
    PresetImportWizard(s, path);
    s.Layout.Delimited = true;
    SetSingleDelimiterSelection(s.Layout, 3);
    // Starts at row 2, so the header row is not imported.
    s.Layout.StartRowText = "2";
    const TImportTable table = DefineImportTable(s);
    s.ImportFieldCount = table.ColumnCount;
    s.ImportRowCount = table.RowCount;
    // Column 1 holds the station, columns 2 and 3 the coordinates, and chemical c sits at column 3
    // + c (c = 25 → column 28), all filed under the file's event.
    SetImportColumnToSTNS(s, 1);
    SetImportColumnToCRDS(s, 2, 1, "Easting", "00022");
    SetImportColumnToCRDS(s, 3, 2, "Northing", "00022");
    for (int c = 1; c <= kChemicals; ++c)
        SetImportColumnToCHEM(s, 3 + c, Id(c), Id(event), "00011", "Chemical " + QString::number(c), "ug/L",
                              "Event " + QString::number(event));
    // The first event's file gets NewStationOption 2 and every later file gets 1, matching the
    // first import adding the wells.
    s.NewStationOption = event == 1 ? 2 : 1;
    s.DuplicateOption = 2;
    bool multiple = false;
    AssignImportTableCols(s, multiple);
    QStringList names;
    std::vector<QString> ids;
    ImportProjectStations(names, ids);
    pd::DbfTable review;
    CreateAndFillReviewTable(s, review, names, ids);
    review.open();
    std::vector<bool> marks;
    MarkNewStations(review, names, ids, marks);
    const TImportFlags flags = SetDataImportFlags(s, review);
    // The review time covers everything from reading the file through the import flags.
    t.review += clock.nsecsElapsed() / 1e6;
    clock.restart();
    TImportRun run(s, review, flags);
    run.Start();
    t.start += clock.nsecsElapsed() / 1e6;
    clock.restart();
    // A rejected Accept ends the program.
    if (!run.Accept())
        std::abort();
    review.close();
    // Runs after the review table is closed and is counted in the Accept time.
    DeleteTempTable();
    t.accept += clock.nsecsElapsed() / 1e6;
}

// The same rows written with libshp: one RNC-layout file per event, flushed.
double LibshpWrite(const QString& folder)
{
    // Cleared on every run so that each pass creates its files anew.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QElapsedTimer clock;
    clock.start();
    for (int e = 1; e <= kEvents; ++e) {
        const std::string path = (folder + "/RNC" + Id(e) + ".dbf").toStdString();
        DBFHandle h = DBFCreate(path.c_str());
        DBFAddField(h, "STN_ID", FTString, 5, 0);
        DBFAddField(h, "CHEM_ID", FTString, 5, 0);
        DBFAddField(h, "CONC", FTString, 15, 0);
        DBFAddField(h, "UNIT_ID", FTString, 5, 0);
        int rec = 0;
        // 25 chemicals × 50 wells gives 1250 records per file, numbered 0..1249.
        for (int c = 1; c <= kChemicals; ++c)
            for (int w = 1; w <= kWells; ++w) {
                DBFWriteStringAttribute(h, rec, 0, Id(w).toLatin1().constData());
                DBFWriteStringAttribute(h, rec, 1, Id(c).toLatin1().constData());
                DBFWriteStringAttribute(h, rec, 2, Value(w, c, e).toLatin1().constData());
                DBFWriteStringAttribute(h, rec, 3, "00011");
                ++rec;
            }
        DBFClose(h);
        // The file is synced, then its directory, so that both the data and the directory entry
        // reach the disk before the next event.
        const int fd = ::open(path.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
        const int dfd = ::open(folder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
        ::fsync(dfd);
        ::close(dfd);
    }
    return clock.nsecsElapsed() / 1e6;
}

// The stored values: 50,000 rows in the event tables.
int StoredRows(const QString& folder)
{
    int n = 0;
    for (int e = 1; e <= kEvents; ++e) {
        pd::DbfTable t;
        SetTableProperties(t, folder, "RNC" + Id(e) + ".dbf", QString());
        t.open();
        n += t.recordCount();
        t.close();
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    MainUnitInitialization();
    QApplication app(argc, argv);
    pd::setProgramFolderOverride(QCoreApplication::applicationDirPath() + "/../bin");
    pd::ScriptedDialogs dialogs(pd::ScriptedDialogs::Unscripted::Record);
    bool err = false;
    DefineUnitArrays(err);
    // The data modules are created only if they do not exist yet.
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    if (!GlobalBaseDM)
        GlobalBaseDM = new TGlobalBaseDM;
    // A missing argument gives 3 runs, and one that atoi reads as 0 or less gives 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const bool eventTables = !(argc > 2 && QByteArray(argv[2]) == "missing");
    // PD_TEST_TMP chooses the root folder; when it is empty the system temp folder is used.
    const QString root = QString::fromLocal8Bit(qgetenv("PD_TEST_TMP"));
    const QString work = (root.isEmpty() ? QDir::tempPath() : root) + "/import_run_bench_" +
                         QString::number(QCoreApplication::applicationPid());
    const QString files = work + "/files", proj = work + "/project", shp = work + "/libshp";
    QDir().mkpath(files);
    // The CSV files are written once and reused by every run, while the project is rebuilt on each
    // run.
    WriteFiles(files);
    Times sum;
    double shpSum = 0;
    for (int r = 1; r <= runs; ++r) {
        MakeProject(proj, eventTables);
        Times t;
        for (int e = 1; e <= kEvents; ++e)
            ImportFile(files + "/event" + QString::number(e) + ".csv", e, t);
        const int stored = StoredRows(proj);
        const double shpMs = LibshpWrite(shp);
        printf("run %d: import %8.1f ms (review %7.1f, Start %7.1f, Accept %7.1f), %d values stored; "
               "libshp %7.1f ms (%.2fx)\n",
               r, t.Total(), t.review, t.start, t.accept, stored, shpMs, t.Total() / shpMs);
        sum.review += t.review;
        sum.start += t.start;
        sum.accept += t.accept;
        shpSum += shpMs;
    }
    printf("event tables %s\n", eventTables ? "made beforehand" : "missing (created by the import)");
    // The mean ratio is the total import time over the total libshp time, not the mean of the
    // per-run ratios.
    printf("mean of %d: import %.1f ms (review %.1f, Start %.1f, Accept %.1f); libshp %.1f ms; ratio %.2fx "
           "(goal at most 3x)\n",
           runs, sum.Total() / runs, sum.review / runs, sum.start / runs, sum.accept / runs, shpSum / runs,
           sum.Total() / shpSum);
    // PD_BENCH_KEEP=<folder>: the last run's project is copied there (to compare builds).
    const QString keep = QString::fromLocal8Bit(qgetenv("PD_BENCH_KEEP"));
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        // Hidden files are copied too; the copy happens before the workspace is removed below.
        for (const QString& f : QDir(proj).entryList(QDir::Files | QDir::Hidden))
            QFile::copy(proj + "/" + f, keep + "/" + f);
    }
    // Removes the CSV files, the project and the libshp output together.
    QDir(work).removeRecursively();
    if (!dialogs.texts().isEmpty())
        fprintf(stderr, "messages: %s\n", qPrintable(dialogs.texts().join(" | ")));
    return 0;
}

// One mark pass of the station selection (SELECT_FLD of 1000 stations, every
// row changing) against writing the same rows with libshp.
#include "Declare.h"
#include "GeneralUtils.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "StartupForms.h"
#include "StationsListForm.h"

#include <DbfTable.h>
#include <shapefil.h>

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// The station count shared by both benchmarks, so the table setup and the libshp write produce the
// same number of rows.
constexpr int kStations = 1000;
// A scratch folder for this run. It holds STATIONS.dbf, the project file name and the libshp
// output, and main removes it again at the end.
QString g_folder;
// Station names split by parity. Alternating between the two lists changes the selection of every
// row on each pass.
QStringList g_even, g_odd;

// Five-digit zero-padded station number; for example, 7 gives "00007".
std::string Id(int n)
{
    return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')).toStdString();
}

void MakeStations()
{
    // The folder name carries the process id so that simultaneous runs do not share files. Any
    // leftover folder with the same id is deleted before it is recreated.
    g_folder = QDir::tempPath() + "/station_marks_bench_" + QString::number(QCoreApplication::applicationPid());
    QDir(g_folder).removeRecursively();
    QDir().mkpath(g_folder);
    // ProjectFileName points into the scratch folder before any benchmark runs.
    ProjectFileName = g_folder + "/Bench.prj";
    auto field = [](const char* n, pd::DbfFieldType type, int w) {
        pd::DbfFieldDef f;
        f.name = n;
        f.type = type;
        f.width = w;
        return f;
    };
    pd::DbfTable t;
    t.setDatabaseName(g_folder.toStdString());
    t.setTableName("STATIONS.dbf");
    t.createTable({field("STN_ID", pd::DbfFieldType::Character, 5), field("STN_NAME", pd::DbfFieldType::Character, 30),
                   field("ALPH_ORD", pd::DbfFieldType::Character, 100),
                   field("SELECT_FLD", pd::DbfFieldType::Logical, 1),
                   field("FILTER_FLD", pd::DbfFieldType::Logical, 1)},
                  {});
    t.open();
    // Stations are numbered from 1, and odd numbers go to g_odd; for example, station 3 is "MW-3"
    // in g_odd.
    for (int s = 1; s <= kStations; ++s) {
        t.append();
        t.setString("STN_ID", Id(s));
        t.setString("STN_NAME", "MW-" + std::to_string(s));
        t.setString("ALPH_ORD", "MW" + Id(s));
        t.post();
        (s % 2 ? g_odd : g_even) << QString::fromStdString("MW-" + std::to_string(s));
    }
    t.close();
}

void BM_MarkSelectedStations(benchmark::State& state)
{
    // Each iteration marks the half that the previous iteration did not mark, so no pass finds the
    // flags already in the wanted state.
    bool odd = false;
    for (auto _ : state) {
        MarkSelectedStations(odd ? g_odd : g_even);
        odd = !odd;
    }
}
BENCHMARK(BM_MarkSelectedStations)->Unit(benchmark::kMillisecond);

// The same 1000 rows written with libshp into a new table.
void BM_LibshpWriteRows(benchmark::State& state)
{
    // Same folder as STATIONS.dbf but a separate file. Each iteration recreates it with the five
    // fields and 1000 rows, then closes it, so the whole write falls inside the timed loop.
    const std::string path = (g_folder + "/SHP_STN.dbf").toStdString();
    for (auto _ : state) {
        DBFHandle h = DBFCreate(path.c_str());
        DBFAddField(h, "STN_ID", FTString, 5, 0);
        DBFAddField(h, "STN_NAME", FTString, 30, 0);
        DBFAddField(h, "ALPH_ORD", FTString, 100, 0);
        DBFAddNativeFieldType(h, "SELECT_FLD", 'L', 1, 0);
        DBFAddNativeFieldType(h, "FILTER_FLD", 'L', 1, 0);
        for (int s = 0; s < kStations; ++s) {
            // Record index s is 0-based while the station number is s + 1, so SELECT_FLD is 'T'
            // for odd s, which means even station numbers.
            DBFWriteStringAttribute(h, s, 0, Id(s + 1).c_str());
            DBFWriteStringAttribute(h, s, 1, ("MW-" + std::to_string(s + 1)).c_str());
            DBFWriteStringAttribute(h, s, 2, ("MW" + Id(s + 1)).c_str());
            DBFWriteLogicalAttribute(h, s, 3, s % 2 ? 'T' : 'F');
            DBFWriteLogicalAttribute(h, s, 4, 'F');
        }
        DBFClose(h);
    }
}
BENCHMARK(BM_LibshpWriteRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen Qt platform unless the environment already names one, because overwrite
    // is 0.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    MainUnitInitialization();
    QApplication app(argc, argv);
    // Dialogs without a script are recorded, and their texts are reported on stderr after the
    // benchmarks.
    pd::ScriptedDialogs dialogs(pd::ScriptedDialogs::Unscripted::Record);
    // The table must exist before benchmark flags are parsed and the benchmarks run.
    MakeStations();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(g_folder).removeRecursively();
    if (!dialogs.texts().isEmpty())
        fprintf(stderr, "messages: %s\n", qPrintable(dialogs.texts().join(" | ")));
    return 0;
}

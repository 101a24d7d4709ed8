// UpdateDiagramConcentrations at the limits of the property set (100
// diagrams, 10 series, 20 axes) on a generated project, against reading the
// same value tables once with libshp.
#include "Declare.h"
#include "DiagramProperties.h"
#include "GeneralUtils.h"
#include "ProgramFolder.h"
#include "PropertyUtils.h"
#include "ScriptedDialogs.h"
#include "StartupForms.h"
#include "Units.h"

#include <DbfTable.h>
#include <shapefil.h>

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 2 region tables and 8 round tables, each holding 40 chemicals per station.
constexpr int kRegions = 2, kRounds = 8, kChemicals = 40;

// The generated project folder, shared by MakeProject, MakeValueTable and the clean-up in main.
QString g_folder;
// Full paths of every table written, which BM_LibshpReadTables reads back.
std::vector<std::string> g_tables;

// A 5-digit id with leading zeros: 7 becomes "00007".
QString Id(int n)
{
    return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Writes one all-character DBF value table into g_folder. Round tables carry STN_ID and hold one
// block of chemicals per diagram station; region tables hold a single block.
void MakeValueTable(const QString& name, bool withStations)
{
    std::vector<pd::DbfFieldDef> fields;
    auto field = [&](const char* n, int w) {
        pd::DbfFieldDef f;
        f.name = n;
        f.type = pd::DbfFieldType::Character;
        f.width = w;
        fields.push_back(f);
    };
    if (withStations)
        field("STN_ID", 5);
    field("CHEM_ID", 5);
    field("CONC", 15);
    field("UNIT_ID", 5);
    pd::DbfTable t;
    t.setDatabaseName(g_folder.toStdString());
    t.setTableName(name.toStdString());
    t.createTable(fields, {});
    t.open();
    // With stations the table gets MaxDiagrams × 40 rows; without them, 40 rows.
    const int stations = withStations ? MaxDiagrams : 1;
    for (int s = 1; s <= stations; ++s)
        for (int c = 1; c <= kChemicals; ++c) {
            t.append();
            if (withStations)
                t.setString("STN_ID", Id(s).toStdString());
            t.setString("CHEM_ID", Id(c).toStdString());
            // Every fifth chemical gets a "<" prefix. std::to_string prints six decimals, so s =
            // 2, c = 5 gives "<6.000000", which fits the width of 15.
            t.setString("CONC", (c % 5 == 0 ? "<" : "") + std::to_string(s * 0.5 + c));
            // Odd chemicals get unit "00010" and even ones "00011".
            t.setString("UNIT_ID", c % 2 ? "00010" : "00011");
            t.post();
        }
    t.close();
    g_tables.push_back((g_folder + "/" + name).toStdString());
}

void MakeProject()
{
    // The process id keeps concurrent runs apart. Any leftover folder is removed before the folder
    // is recreated.
    g_folder = QDir::tempPath() + "/diagram_values_bench_" + QString::number(QCoreApplication::applicationPid());
    QDir(g_folder).removeRecursively();
    QDir().mkpath(g_folder);
    ProjectFileName = g_folder + "/Bench.prj";
    ResetRadialDiagramProperties();
    // Every count is set to its maximum. Diagram k's station id is Id(k), the same STN_ID the
    // round tables store for station k.
    NumDiagrams = RDStationIDCount = MaxDiagrams;
    for (int k = 1; k <= MaxDiagrams; ++k)
        DiagramSpecs[std::size_t(k)].StationID = RDStationIDs[std::size_t(k)] = Id(k);
    NumDiagramAxes = MaxDiagramAxes;
    for (int a = 1; a <= MaxDiagramAxes; ++a) {
        SetDefaultAxisSpec(a, AxisSpecs);
        // Axis a reads chemical 2a - 1. With the 20 axes named above, that gives the odd ids
        // 1..39, all within the 40 chemicals written.
        AxisSpecs[std::size_t(a)].ChemID = Id(2 * a - 1);
    }
    NumDiagramSeries = MaxDiagramSeries;
    // Region ids name the GRR<id>.dbf tables and round ids name the RNC<id>.dbf tables made beside
    // them.
    RDRegionIDCount = kRegions;
    RDRoundIDCount = kRounds;
    for (int j = 1; j <= kRegions; ++j) {
        RDRegionIDs[std::size_t(j)] = Id(j);
        MakeValueTable("GRR" + Id(j) + ".dbf", false);
    }
    for (int j = 1; j <= kRounds; ++j) {
        RDRoundIDs[std::size_t(j)] = Id(j);
        MakeValueTable("RNC" + Id(j) + ".dbf", true);
    }
}

void BM_UpdateDiagramConcentrations(benchmark::State& state)
{
    for (auto _ : state) {
        // Set before each call so that every iteration sees the values as outdated.
        DiagramValuesOutdated = true;
        PropertyUtils::UpdateDiagramConcentrations();
    }
}
BENCHMARK(BM_UpdateDiagramConcentrations)->Unit(benchmark::kMillisecond);

// Every field of every value table read once with libshp.
void BM_LibshpReadTables(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t chars = 0;
        for (const std::string& path : g_tables) {
            // Opened read-only. Records and fields are indexed from 0, so the loops below run to n
            // - 1 and f - 1.
            DBFHandle h = DBFOpen(path.c_str(), "rb");
            const int n = DBFGetRecordCount(h), f = DBFGetFieldCount(h);
            for (int r = 0; r < n; ++r)
                for (int i = 0; i < f; ++i)
                    chars += std::string(DBFReadStringAttribute(h, r, i)).size();
            DBFClose(h);
        }
        // Keeps the character count live so that the reads cannot be dropped as unused.
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_LibshpReadTables)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    MainUnitInitialization();
    QApplication app(argc, argv);
    pd::setProgramFolderOverride(QCoreApplication::applicationDirPath() + "/../bin");
    // Unscripted dialogs are recorded rather than shown; their texts are printed at the end.
    pd::ScriptedDialogs dialogs(pd::ScriptedDialogs::Unscripted::Record);
    bool err = false;
    DefineUnitArrays(err);
    // Runs after the unit arrays are defined and before the benchmarks, so both benchmarks see the
    // same finished project.
    MakeProject();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(g_folder).removeRecursively();
    if (!dialogs.texts().isEmpty())
        fprintf(stderr, "messages: %s\n", qPrintable(dialogs.texts().join(" | ")));
    return 0;
}

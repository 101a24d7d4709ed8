// Open and walk of a table by an index tag at 10,000, 100,000 and 1,000,000
// rows, compared with a plain sequential read of the same file through libshp
// in the same run.
// Counter "x_libshp": the engine's time per pass divided by libshp's.
#include "DbfTable.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Fixture {
    int rows = 0;
    std::string dir;
    double libshpSeconds = 0;

    explicit Fixture(int n) : rows(n)
    {
        const char* base = std::getenv("PD_TEST_TMP");
        dir = (fs::path(base ? base : fs::temp_directory_path().string()) /
               ("dbf_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n)))
                  .string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        pd::DbfTable t;
        t.setDatabaseName(dir);
        t.setTableName("STATIONS.dbf");
        t.createTable({{"STN_ID", pd::DbfFieldType::Character, 5},
                       {"STN_NAME", pd::DbfFieldType::Character, 30},
                       {"ALPH_ORD", pd::DbfFieldType::Character, 100},
                       {"X", pd::DbfFieldType::Numeric, 15, 3},
                       {"SELECT_FLD", pd::DbfFieldType::Logical}},
                      {{"ByStnNM", "STN_NAME"}});
        t.setCachedUpdates(true); // one write at the end
        t.open();
        std::mt19937 rng(7);
        char id[8];
        for (int i = 0; i < rows; ++i) {
            t.append();
            std::snprintf(id, sizeof id, "%05d", i % 100000);
            t.setString("STN_ID", id);
            t.setString("STN_NAME", "MW-" + std::to_string(rng() % 1000000));
            t.setString("ALPH_ORD", "MW" + std::to_string(rng()));
            t.setDouble("X", double(rng() % 100000000) / 1000.0);
            t.setBool("SELECT_FLD", (i & 1) != 0);
            t.post();
        }
        t.applyUpdates();
        t.close();
        // Baseline: best of a few plain sequential reads.
        libshpSeconds = 1e9;
        for (int k = 0; k < 5; ++k) {
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(readWithLibshp());
            libshpSeconds = std::min(libshpSeconds,
                                     std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    ~Fixture() { fs::remove_all(dir); }

    size_t readWithLibshp() const
    {
        DBFHandle h = DBFOpen((dir + "/STATIONS.dbf").c_str(), "rb");
        size_t sum = 0;
        int n = DBFGetRecordCount(h);
        for (int r = 0; r < n; ++r)
            sum += std::string(DBFReadStringAttribute(h, r, 1)).size();
        DBFClose(h);
        return sum;
    }
};

Fixture& fixture(int rows)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto& f = made[rows];
    if (!f) {
        made.clear(); // one table on disk at a time
        made[rows] = std::make_unique<Fixture>(rows);
        return *made[rows];
    }
    return *f;
}

size_t walk(pd::DbfTable& t)
{
    size_t sum = 0;
    for (t.first(); !t.eof(); t.next())
        sum += t.getString("STN_NAME").size();
    return sum;
}

void BM_LibshpSequentialRead(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.readWithLibshp());
    state.counters["rows"] = f.rows;
}

size_t openAndWalk(const Fixture& f)
{
    pd::DbfTable t;
    t.setDatabaseName(f.dir);
    t.setTableName("STATIONS.dbf");
    t.setIndexName("ByStnNM");
    t.open();
    const size_t sum = walk(t);
    t.close();
    return sum;
}

// Open (lock, read, sort by the tag), walk the whole table in tag order, close.
// One pass first, untimed, as libshp's baseline is the best of several reads:
// at 10^6 rows a single pass may fill the minimum time, and that pass would
// then be timed alone, with the process's fresh memory faulted in page by page.
void BM_OpenAndWalkByTag(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    benchmark::DoNotOptimize(openAndWalk(f));
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(openAndWalk(f));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_libshp"] = total / double(state.iterations()) / f.libshpSeconds;
    state.counters["rows"] = f.rows;
}

// The walk alone on an open table.
void BM_WalkByTag(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    pd::DbfTable t;
    t.setDatabaseName(f.dir);
    t.setTableName("STATIONS.dbf");
    t.setIndexName("ByStnNM");
    t.open();
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(walk(t));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_libshp"] = total / double(state.iterations()) / f.libshpSeconds;
    state.counters["rows"] = f.rows;
}

// Each size in turn, so that one table is on disk at a time.
void registerAll()
{
    for (int rows : {10000, 100000, 1000000}) {
        benchmark::RegisterBenchmark("BM_LibshpSequentialRead", BM_LibshpSequentialRead)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_OpenAndWalkByTag", BM_OpenAndWalkByTag)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_WalkByTag", BM_WalkByTag)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

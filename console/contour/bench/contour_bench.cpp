// contour timed in-process on the grids the program accepts (up to 156 x 156
// nodes), per level: the whole program (reading CONTOUR.grd and CONTOUR.in,
// tracing, writing CONTOUR.bln), the tracing with its line file, and the
// tracing alone. Run through bench/run.sh, which also times contourpy on the
// same grids and levels.
//
//   contour_bench --write-grids <dir>   writes the grids and levels for the comparison
//   contour_bench [benchmark flags]     times contour

#include "con.h"
#include "drwcon.h"

#include "cio/TextOut.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

const int kSizes[] = {40, 80, 120, 156};
constexpr int kLevels = 20;

struct BenchGrid {
    int n = 0;
    std::vector<float> z0, z, xloc, yloc, levels;
    std::vector<std::int32_t> ibrmap, iout;
};

// A wavy surface with a slope: the same number of hills at every size, so the
// length of each line grows with the side of the grid.
const BenchGrid& grid(int n)
{
    static std::map<int, BenchGrid> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    BenchGrid& g = cache[n];
    g.n = n;
    const std::size_t nodes = std::size_t(n) * n;
    g.z0.resize(nodes);
    g.xloc.resize(n);
    g.yloc.resize(n);
    for (int i = 0; i < n; ++i) {
        g.xloc[i] = float(i * 10.0);
        g.yloc[i] = float(i * 10.0);
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double u = double(i) / (n - 1), v = double(j) / (n - 1);
            g.z0[std::size_t(j) * n + i] = float(std::sin(6 * M_PI * u) * std::cos(4 * M_PI * v) + 0.5 * u * v);
        }
    for (int k = 0; k < kLevels; ++k)
        g.levels.push_back(float(-0.95 + k * (2.3 / (kLevels - 1)) + 1.234567e-4));
    g.z = g.z0;
    g.ibrmap.assign(nodes, 0);
    g.iout.assign(nodes, 0);
    return g;
}

// The run folders, in memory where the system has such a folder: rewriting the
// same file hundreds of times a second would otherwise time the disk's
// write-back, which one run of the program never waits for.
std::string scratch()
{
    static const std::string dir = [] {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        const auto d = base / ("contour-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

// CONTOUR.grd and CONTOUR.in of grid n in a run folder of its own.
std::string runFolder(int n)
{
    const std::string dir = scratch() + "/run" + std::to_string(n);
    if (std::filesystem::exists(dir + "/CONTOUR.grd"))
        return dir;
    std::filesystem::create_directories(dir);
    const BenchGrid& g = grid(n);
    std::FILE* f = std::fopen((dir + "/CONTOUR.grd").c_str(), "w");
    std::fprintf(f, "DSAA\n%d %d\n0 %.9g\n0 %.9g\n-2 2\n", n, n, double(g.xloc.back()), double(g.yloc.back()));
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i)
            std::fprintf(f, "%.9g%c", double(g.z0[std::size_t(j) * n + i]), (i % 10 == 9 || i == n - 1) ? '\n' : ' ');
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    f = std::fopen((dir + "/CONTOUR.in").c_str(), "w");
    std::fprintf(f, "%d\n", kLevels);
    for (float l : g.levels)
        std::fprintf(f, "%.9g\n", double(l));
    std::fclose(f);
    return dir;
}

// Keeps the points like a caller that wants the lines as arrays.
struct PointSink : contour::PlotUnit {
    std::vector<float> x, y;
    std::size_t lines = 0;
    void plotln(const float* xp, const float* yp, int n, float) override
    {
        x.insert(x.end(), xp, xp + n);
        y.insert(y.end(), yp, yp + n);
        ++lines;
    }
};

void trace(BenchGrid& g, contour::PlotUnit& out)
{
    contour::drwcon(g.n, g.n, g.z.data(), g.xloc.data(), g.yloc.data(), g.levels.data(), kLevels,
                    g.ibrmap.data(), g.iout.data(), 1, g.n, 1, g.n, out);
}

void counters(benchmark::State& state, int n)
{
    const double nodes = double(n) * n;
    state.counters["nodes"] = nodes;
    state.counters["levels"] = kLevels;
    state.counters["s_per_level"] =
        benchmark::Counter(double(kLevels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The tracing alone: polylines handed to an array, no file.
void BM_Trace(benchmark::State& state)
{
    const int n = int(state.range(0));
    BenchGrid& g = const_cast<BenchGrid&>(grid(n));
    PointSink sink;
    std::size_t points = 0, lines = 0;
    for (auto _ : state) {
        sink.x.clear();
        sink.y.clear();
        sink.lines = 0;
        trace(g, sink);
        points = sink.x.size();
        lines = sink.lines;
        benchmark::DoNotOptimize(sink.x.data());
    }
    counters(state, n);
    state.counters["points"] = double(points);
    state.counters["polylines"] = double(lines);
}

// The tracing with its line file, CONTOUR.bln written as the program writes it.
void BM_TraceToBln(benchmark::State& state)
{
    const int n = int(state.range(0));
    BenchGrid& g = const_cast<BenchGrid&>(grid(n));
    const std::string path = runFolder(n) + "/TRACE.bln";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        cio::TextOut out;
        out.mustCreate(path);
        contour::BlnFile bln(out);
        trace(g, bln);
        out.close();
    }
    counters(state, n);
    state.counters["bln_bytes"] = double(std::filesystem::file_size(path));
}

// The whole program in its run folder.
void BM_Program(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string dir = runFolder(n);
    cio::TextOut console;
    console.attach(std::fopen("/dev/null", "w"), "/dev/null", true);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir + "/CONTOUR.bln");
        std::filesystem::remove(dir + "/CONTOUR.out");
        state.ResumeTiming();
        contour::mainProgram(dir, console);
    }
    console.close();
    counters(state, n);
}

void registerAll()
{
    for (auto [name, fn] : {std::pair{"BM_Trace", &BM_Trace}, std::pair{"BM_TraceToBln", &BM_TraceToBln},
                            std::pair{"BM_Program", &BM_Program}}) {
        auto* b = benchmark::RegisterBenchmark(name, fn);
        for (int n : kSizes)
            b->Arg(n);
        b->Unit(benchmark::kMicrosecond);
    }
}

// Writes each grid as raw 4-byte reals (row j = 1 first, i fastest) and a list
// of sizes and levels, so that the comparison contours exactly the same values.
int writeGrids(const std::string& dir)
{
    std::FILE* meta = std::fopen((dir + "/grids.txt").c_str(), "w");
    if (!meta)
        return 1;
    for (int n : kSizes) {
        const BenchGrid& g = grid(n);
        const std::string path = dir + "/grid_" + std::to_string(n) + ".f32";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 1;
        std::fwrite(g.z0.data(), sizeof(float), g.z0.size(), f);
        std::fclose(f);
        std::fprintf(meta, "%d %s", n, path.c_str());
        for (float l : g.levels)
            std::fprintf(meta, " %.9g", double(l));
        std::fprintf(meta, "\n");
    }
    std::fclose(meta);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-grids") == 0)
        return writeGrids(argv[2]);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch());
    return 0;
}

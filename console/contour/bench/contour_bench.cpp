// Contour tracing timed in-process on grids larger than the program's work
// arrays. Run through bench/run.sh, which also times contourpy on the same grids.
//
//   contour_bench --write-grids <dir>   writes the grids and levels for the comparison
//   contour_bench [benchmark flags]     times drwcon

#include "drwcon.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const int kSizes[] = {250, 500, 1000, 2000, 3000};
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
    state.counters["s_per_level"] = benchmark::Counter(double(kLevels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["s_per_node_level"] = benchmark::Counter(double(kLevels) * nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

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

void BM_TraceToBln(benchmark::State& state)
{
    const int n = int(state.range(0));
    BenchGrid& g = const_cast<BenchGrid&>(grid(n));
    cio::TextOut out;
    out.attach(std::fopen("/dev/null", "w"), "/dev/null", true);
    contour::BlnFile bln(out);
    for (auto _ : state)
        trace(g, bln);
    out.close();
    counters(state, n);
}

void registerAll()
{
    auto* t = benchmark::RegisterBenchmark("BM_Trace", BM_Trace);
    for (int n : kSizes)
        t->Arg(n);
    t->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TraceToBln", BM_TraceToBln)->Arg(1000)->Unit(benchmark::kMillisecond);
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
    return 0;
}

// The three runs end to end: each run folder is made in a scratch folder, written
// as the desktop writes it, and its batch run by the batch runner with the
// programs of the program folder.
#include "RunFiles.h"

#include "BatchRunner.h"
#include "CaseFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

using namespace runfiles;

namespace {

bool haveProgram(const std::string& name)
{
    return !pd::findBatchProgram(binDir(), name).empty();
}

// A planar grid in the strict form every reader accepts: z = z0 + gx x + gy y.
std::string planarGrid(int nx, int ny, double xmin, double xmax, double ymin, double ymax, double z0, double gx,
                       double gy)
{
    auto z = [&](int i, int j) {
        double x = xmin + (xmax - xmin) * i / (nx - 1), y = ymin + (ymax - ymin) * j / (ny - 1);
        return z0 + gx * x + gy * y;
    };
    double zmin = 1e300, zmax = -1e300;
    std::ostringstream rows;
    for (int j = 0; j < ny; ++j) {
        if (j > 0)
            rows << "\n";
        for (int i = 0; i < nx; ++i) {
            double v = z(i, j);
            zmin = std::min(zmin, v), zmax = std::max(zmax, v);
            rows << (i ? " " : "") << v;
        }
        rows << "\n";
    }
    std::ostringstream g;
    g << "DSAA\n" << nx << " " << ny << "\n" << xmin << " " << xmax << "\n" << ymin << " " << ymax << "\n"
      << zmin << " " << zmax << "\n" << rows.str();
    return g.str();
}

} // namespace

// One species with retardation and first-order decay. At steady state the
// profile along the row is C0 exp(k x), k = v/(2D) (1 - sqrt(1 + 4 lambda D / v^2)), D = alpha v + D*,
// x measured from the centre of the source cell.
TEST(ModelRun, ProfilesMatchTheAnalyticalSolutions)
{
    for (const char* p : {"HEXLAR", "FENMAR", "OSTRA"})
        ASSERT_TRUE(haveProgram(p)) << p;
    const std::string dir = scratch("model");
    copyFile(sourceDir() + "/data/runs/FENMAR/FENMAR.RDB", dir + "/FENMAR.RDB");

    ModelRun run;
    run.ncol = 100;
    run.length = 100;        // cells of 1 m
    run.width = 10;
    run.height = 5;
    run.porosity = 0.3;
    run.dispersivity = 5;
    run.diffusion = 0.0001;
    run.velocity = 0.1;      // m/day
    run.retardation = true;  // R = 1 + 1.6 x 50 x 0.002 / 0.3 = 1.5333
    run.bulkDensity = 1.6;
    run.foc = 0.002;
    run.simulationTime = 12000;
    run.timeStep = 5;
    run.saveTimes = {300, 12000};
    Solute s;
    s.name = "Benzene";
    s.mw = 78.11;
    s.koc = 50;
    s.sourceConc = 2.5;
    s.transformation = true;
    s.rate = -0.002;         // 1/day
    run.solutes = {s};
    writeModelRun(dir, run);

    pd::BatchResult res = pd::runBatch(dir + "/Run.BAT", dir, binDir());
    ASSERT_TRUE(res.ok) << res.message << "\n" << readFile(dir + "/BATCHRUN.LOG");
    EXPECT_EQ(pd::readBatchStatus(dir), 1);

    const double v = run.velocity, D = run.dispersivity * v + run.diffusion, lambda = 0.002;
    const double k = v / (2 * D) * (1 - std::sqrt(1 + 4 * lambda * D / (v * v)));
    const double dx = run.length / run.ncol;

    // The last save time is at steady state: every cell of the first 70 m
    // (away from the outflow end) within 1 % of the analytical value.
    std::vector<std::string> last = lines(readFile(dir + "/S01_0002.DAT"));
    ASSERT_EQ(int(last.size()), run.ncol);
    for (int j = 0; j < run.ncol; ++j) {
        std::vector<double> f = numbers(last[j].substr(0, 35));
        ASSERT_EQ(f.size(), 3u) << last[j];
        const double x = (j + 0.5) * dx;
        EXPECT_NEAR(f[0], x, 0.006) << "line " << j + 1;
        if (x > 70)
            continue;
        const double exact = s.sourceConc * std::exp(k * (x - dx / 2));
        EXPECT_NEAR(f[2], exact, 0.01 * exact) << "cell " << j + 1;
    }
    // The early save time is on its way, slowed by the retardation factor R:
    // every cell within 0.5 % of the source concentration of the solution for
    // a continuous source with decay,
    // C0/2 [exp(x (v - u) / 2D) erfc((R x - u t) / (2 sqrt(D R t)))
    //       + exp(x (v + u) / 2D) erfc((R x + u t) / (2 sqrt(D R t)))],
    // u = v sqrt(1 + 4 lambda D / v^2).
    const double R = 1 + run.bulkDensity * s.koc * run.foc / run.porosity, t = 300;
    const double u = v * std::sqrt(1 + 4 * lambda * D / (v * v)), spread = 2 * std::sqrt(D * R * t);
    std::vector<std::string> early = lines(readFile(dir + "/S01_0001.DAT"));
    ASSERT_EQ(int(early.size()), run.ncol);
    for (int j = 0; j < run.ncol; ++j) {
        const double x = j * dx;  // from the centre of the source cell
        const double exact = s.sourceConc / 2 *
                             (std::exp(x * (v - u) / (2 * D)) * std::erfc((R * x - u * t) / spread) +
                              std::exp(x * (v + u) / (2 * D)) * std::erfc((R * x + u * t) / spread));
        EXPECT_NEAR(numbers(early[j].substr(0, 35))[2], exact, 0.005 * s.sourceConc) << "cell " << j + 1;
    }

    // The mass balance closes.
    std::vector<std::string> mas = lines(readFile(dir + "/FENMAR.MAS"));
    ASSERT_FALSE(mas.empty());
    std::vector<double> lastLine = numbers(mas.back());
    ASSERT_EQ(lastLine.size(), 2u) << mas.back();
    EXPECT_DOUBLE_EQ(lastLine[0], 12000);
    EXPECT_LT(std::fabs(lastLine[1]), 1e-6);
}

// A parent decaying into a daughter that releases a halogen, three save times:
// one data file per species and save time, the daughter and the halogen made
// downstream of the source.
TEST(ModelRun, SequentialDecayGivesADataFilePerSpeciesAndSaveTime)
{
    for (const char* p : {"HEXLAR", "FENMAR", "OSTRA"})
        ASSERT_TRUE(haveProgram(p)) << p;
    const std::string dir = scratch("model-chain");
    copyFile(sourceDir() + "/data/runs/FENMAR/FENMAR.RDB", dir + "/FENMAR.RDB");
    ModelRun run;
    run.ncol = 25;
    run.length = 250;
    run.velocity = 0.5;
    run.dispersivity = 10;
    run.simulationTime = 365;
    run.saveTimes = {30, 182.5, 365};
    run.primaries = 2;
    run.solutes = {Solute{"TCE", 131.39, 94, 80, true, -0.01, false, 2, 3},
                   Solute{"DCE", 96.94, 35, 0, true, -0.005, false, 0, 3}, Solute{"Chloride", 35.45, 0, 0}};
    writeModelRun(dir, run);

    pd::BatchResult res = pd::runBatch(dir + "/Run.BAT", dir, binDir());
    ASSERT_TRUE(res.ok) << res.message << "\n" << readFile(dir + "/BATCHRUN.LOG");
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            char name[32];
            std::snprintf(name, sizeof name, "/S%02d_%04d.DAT", j, i);
            std::vector<std::string> data = lines(readFile(dir + name));
            ASSERT_EQ(int(data.size()), run.ncol) << name;
            const double c5 = numbers(data[4].substr(0, 35))[2];
            if (j == 1)
                EXPECT_FLOAT_EQ(numbers(data[0].substr(0, 35))[2], 80) << name;
            else
                EXPECT_GT(c5, 0.01) << name;
        }
    }
    std::vector<double> mas = numbers(lines(readFile(dir + "/FENMAR.MAS")).back());
    ASSERT_EQ(mas.size(), 4u);
    for (int s = 1; s <= 3; ++s)
        EXPECT_LT(std::fabs(mas[s]), 1e-6);
}

TEST(ModelRun, MissingReactionDatabaseStopsTheBatchAtFenmar)
{
    for (const char* p : {"HEXLAR", "FENMAR", "OSTRA"})
        ASSERT_TRUE(haveProgram(p)) << p;
    const std::string dir = scratch("model-nordb");
    ModelRun run;
    run.ncol = 10;
    run.saveTimes = {100};
    Solute s;
    s.name = "Tracer";
    s.sourceConc = 1;
    run.solutes = {s};
    writeModelRun(dir, run);

    pd::BatchResult res = pd::runBatch(dir + "/Run.BAT", dir, binDir());
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.message.find("FENMAR"), std::string::npos) << res.message;
    EXPECT_NE(readFile(dir + "/BATCHRUN.LOG").find("FENMAR.RDB"), std::string::npos);
    EXPECT_TRUE(pd::fileExistsNoCase(dir + "/FENMAR.MT3"));   // HEXLAR ran
    EXPECT_FALSE(pd::fileExistsNoCase(dir + "/S01_0001.DAT"));  // OSTRA did not
    EXPECT_EQ(pd::readBatchStatus(dir), 2);
}

// A planar head grid falling towards the east and the south: the track is the
// straight line from the source point down the gradient.
TEST(FlowpathRun, PlanarHeadsGiveAStraightTrack)
{
    for (const char* p : {"ZENDRIL", "VESK", "MORVIK"})
        if (!haveProgram(p))
            GTEST_SKIP() << p << " is not built";
    const std::string dir = scratch("flowpath");
    for (const char* f : {"VESK.pip", "ZENDRIL.in"})
        copyFile(sourceDir() + "/data/runs/Quorvant/" + f, dir + "/" + f);
    // Heads fall by 0.01 per unit east and 0.005 per unit south: the flow points
    // east-south-east, dy/dx = -0.5 in map coordinates.
    const int nx = 21, ny = 21;
    const double xmin = 1000, xmax = 3000, ymin = 5000, ymax = 7000;
    writeFlowpathRun(dir, planarGrid(nx, ny, xmin, xmax, ymin, ymax, 200, -0.01, 0.005), nx, ny, xmin, xmax, ymin,
                     ymax, 1300, 6600);

    pd::BatchResult res = pd::runBatch(dir + "/RUN.bat", dir, binDir());
    ASSERT_TRUE(res.ok) << res.message << "\n" << readFile(dir + "/BATCHRUN.LOG");

    std::vector<std::string> bln = lines(readFile(dir + "/VESK.bln"));
    ASSERT_GE(bln.size(), 2u);
    const int count = std::stoi(bln[0]);
    ASSERT_EQ(int(bln.size()), count + 1);
    ASSERT_GT(count, 100);
    std::vector<double> first = numbers(bln[1]);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NEAR(first[0], 1300, 0.01);
    EXPECT_NEAR(first[1], 6600, 0.01);
    int inside = 0;
    double lastX = first[0];
    for (int k = 2; k <= count; ++k) {
        std::vector<double> p = numbers(bln[k]);
        ASSERT_EQ(p.size(), 3u) << bln[k];
        EXPECT_GE(p[0], lastX - 1e-6) << "line " << k;  // always moving east
        lastX = p[0];
        // Away from the grid's last column and row (no outflow face there) the
        // track lies on the straight line.
        if (p[0] < xmax - 150 && p[1] > ymin + 150) {
            ++inside;
            EXPECT_NEAR(p[1], 6600 - 0.5 * (p[0] - 1300), 0.5) << "line " << k;
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(lastX, 2500);
}

// A plane rising to the east, contoured every 10 units: each level is a
// vertical line at x = level.
TEST(ContourRun, PlaneGivesStraightContourLines)
{
    if (!haveProgram("contour"))
        GTEST_SKIP() << "contour is not built";
    const std::string dir = scratch("contour");
    writeContourRun(dir, planarGrid(11, 6, 0, 100, 0, 50, 0, 1, 0), 10, 95, 5);

    pd::BatchResult res = pd::runBatch(dir + "/RUN.bat", dir, binDir());
    ASSERT_TRUE(res.ok) << res.message << "\n" << readFile(dir + "/BATCHRUN.LOG");

    std::vector<std::string> bln = lines(readFile(dir + "/CONTOUR.bln"));
    std::vector<double> levels;
    std::size_t at = 0;
    while (at < bln.size()) {
        std::vector<double> head = numbers(bln[at]);
        ASSERT_EQ(head.size(), 2u) << bln[at];
        const int n = int(head[0]);
        ASSERT_GE(n, 2);
        levels.push_back(head[1]);
        double ymin = 1e9, ymax = -1e9;
        for (int k = 1; k <= n; ++k) {
            ASSERT_LT(at + k, bln.size());
            std::vector<double> p = numbers(bln[at + k]);
            ASSERT_EQ(p.size(), 2u);
            EXPECT_NEAR(p[0], head[1], 1e-3);
            ymin = std::min(ymin, p[1]), ymax = std::max(ymax, p[1]);
        }
        EXPECT_NEAR(ymin, 0, 1e-3);
        EXPECT_NEAR(ymax, 50, 1e-3);
        at += n + 1;
    }
    EXPECT_EQ(levels, (std::vector<double>{5, 15, 25, 35, 45, 55, 65, 75, 85, 95}));
}

// Runge-Kutta velocity, particle mover, tracking loop and track file.
#include "ADV.h"
#include "MAIN.h"
#include "VeskTestUtil.h"

#include "cio/FormatText.h"
#include "cio/TextOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace vesk;
using namespace vesk::test;

namespace {

// A one-layer grid with columns and rows of uniform width and the flux per
// unit area given per cell.
struct Grid {
    Grid(int ncol_, int nrow_, float dx, float dy, float qxAll, float qyAll = 0.0f) : ncol(ncol_), nrow(nrow_)
    {
        const std::size_t n = static_cast<std::size_t>(ncol * nrow);
        delr.assign(static_cast<std::size_t>(ncol), dx);
        delc.assign(static_cast<std::size_t>(nrow), dy);
        for (int j = 0; j < ncol; ++j)
            xbc.push_back(dx * (j + 0.5f));
        for (int i = 0; i < nrow; ++i)
            ybc.push_back(dy * (i + 0.5f));
        dz.assign(n, 50.0f);
        zbc.assign(n, 25.0f);
        dh.assign(n, 50.0f);
        pr.assign(n, 0.3f);
        qx.assign(n, qxAll);
        qy.assign(n, qyAll);
        qz.assign(n, 0.0f);
        ib.assign(n, 1);
        reta.assign(n, 1.0f);
        pd.XMAX = dx * ncol;
        pd.YMAX = dy * nrow;
        pd.ZMAX = 50.0f;
        pd.UNIDX = pd.UNIDY = pd.UNIDZ = true;
    }
    TrackGrid g() const
    {
        TrackGrid t;
        t.ncol = ncol;
        t.nrow = nrow;
        t.nlay = 1;
        t.icbund = ib.data();
        t.delr = delr.data();
        t.delc = delc.data();
        t.dz = dz.data();
        t.xbc = xbc.data();
        t.ybc = ybc.data();
        t.zbc = zbc.data();
        t.dh = dh.data();
        t.prsity = pr.data();
        t.qx = qx.data();
        t.qy = qy.data();
        t.qz = qz.data();
        return t;
    }
    float rk(float px, float vx, float dt, float py = 0, float vy = 0)
    {
        float p[3] = {px, py == 0 ? ybc[0] : py, 25.0f};
        float v[3] = {vx, vy, 0.0f};
        vrk4(p, v, dt, 1, 1, 1, g(), reta.data(), pd);
        lastV = {v[0], v[1], v[2]};
        return v[0];
    }
    std::int32_t& cell(int j, int i) { return ib[static_cast<std::size_t>((i - 1) * ncol + (j - 1))]; }

    int ncol, nrow;
    std::vector<float> delr, delc, xbc, ybc, dz, zbc, dh, pr, qx, qy, qz, reta;
    std::vector<std::int32_t> ib;
    PD pd;
    std::array<float, 3> lastV{};
};

} // namespace

TEST(RungeKutta, UniformFieldAndFirstColumn)
{
    Grid gr(10, 1, 10.0f, 10.0f, 0.3f);
    EXPECT_FLOAT_EQ(gr.rk(15.0f, 1.0f, 2.0f), 1.0f);
    // Column 1 has no inflow face: the second-stage point 3 has the velocity 0.3.
    EXPECT_NEAR(gr.rk(2.0f, 1.0f, 2.0f), (1.0 + 0.246 + 2 * (0.3 + 0.23)) / 6.0, 1e-6);
    // A trial point before the grid: column 1, fraction -0.3.
    EXPECT_NEAR(gr.rk(2.0f, -5.0f, 2.0f), (-5.0 + 0.234 + 2 * (-0.3 + 0.17)) / 6.0, 1e-6);
    // Directions with one cell: the given component divided by 6.
    float p[3] = {15.0f, 5.0f, 25.0f}, v[3] = {1.0f, 0.6f, 1.2f};
    vrk4(p, v, 2.0f, 2, 1, 1, gr.g(), gr.reta.data(), gr.pd);
    EXPECT_FLOAT_EQ(v[1], 0.1f);
    EXPECT_FLOAT_EQ(v[2], 0.2f);
}

TEST(RungeKutta, InactiveTrialCells)
{
    Grid gr(10, 1, 10.0f, 10.0f, 0.3f);
    gr.cell(3, 1) = 0;
    // A point exactly on the face at 20 belongs to column 3 (inactive): stages 2
    // and 4 keep 0, stage 3 starts from the point itself.
    EXPECT_FLOAT_EQ(gr.rk(15.0f, 1.0f, 10.0f), 0.5f);
    EXPECT_FLOAT_EQ(gr.rk(15.0f, 1.0f, 12.0f), 0.5f);

    // Fluxes growing along x: the fourth stage in an inactive cell repeats k2.
    Grid grow(10, 1, 10.0f, 10.0f, 0.0f);
    for (int j = 0; j < 10; ++j)
        grow.qx[static_cast<std::size_t>(j)] = 0.3f * (j + 1);
    const double k1 = 0.5, k2 = 1.35, k3 = 1.605;
    const double full = grow.rk(12.0f, 0.5f, 6.0f);
    const double k4 = (0.163 * 0.9 + 0.837 * 0.6) / 0.3;
    EXPECT_NEAR(full, (k1 + 2 * k2 + 2 * k3 + k4) / 6.0, 1e-5);
    grow.cell(3, 1) = 0;
    EXPECT_NEAR(grow.rk(12.0f, 0.5f, 6.0f), (k1 + 3 * k2 + 2 * k3) / 6.0, 1e-5);
}

namespace {

struct Mover {
    explicit Mover(Grid& g_) : gr(g_), dir(scratch("mover")), s(dir)
    {
        s.openListing();
    }
    void step(float x, float y, int j, int i, float dt, int itrack = 1)
    {
        xp = x;
        yp = y;
        ix = j;
        iy = i;
        sadv3m(s.io, 16, gr.g(), 1, 1, &xp, &yp, &zp, &ix, &iy, &iz, dt, gr.reta.data(), gr.pd, itrack);
    }
    Grid& gr;
    std::string dir;
    Session s;
    float xp = 0, yp = 0, zp = 0;
    std::int32_t ix = 0, iy = 0, iz = 1;
};

} // namespace

TEST(ParticleMover, FirstOrderStepsReflectionsAndCells)
{
    Grid gr(10, 1, 10.0f, 10.0f, 0.3f);
    gr.qx[9] = 0.0f;
    Mover m(gr);
    // One row: y is neither moved nor stored, and only trace line 1 is written.
    m.step(15.0f, 123.0f, 2, 1, 2.0f);
    EXPECT_FLOAT_EQ(m.xp, 17.0f);
    EXPECT_EQ(m.ix, 2);
    EXPECT_EQ(m.yp, 123.0f);
    // Uniform widths: the particle that ends at 35 lands in column 4.
    m.step(15.0f, 5.0f, 2, 1, 20.0f);
    EXPECT_FLOAT_EQ(m.xp, 35.0f);
    EXPECT_EQ(m.ix, 4);
    // Past XMAX: reflected about XMAX (100) to 95, column 10.
    m.step(95.0f, 5.0f, 10, 1, 10.0f);
    // In column 10 the velocity is (0.5 * 0 + 0.5 * 0.3) / 0.3 = 0.5: 95 + 5 = 100 stays in the grid.
    EXPECT_FLOAT_EQ(m.xp, 100.0f);
    EXPECT_EQ(m.ix, 10);
    m.step(95.0f, 5.0f, 10, 1, 30.0f);
    EXPECT_FLOAT_EQ(m.xp, 90.0f);
    EXPECT_EQ(m.ix, 10);
    auto trace = lines(m.s.listing());
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0], " 0 2 1 0.300000012 0.00000000 15.0000000 5.00000000");
}

TEST(ParticleMover, EdgesInactiveNeighboursAndRows)
{
    {
        // Towards x = 0 in column 1: the velocity falls to 0 at the edge.
        Grid gr(10, 1, 10.0f, 10.0f, -0.3f);
        Mover m(gr);
        m.step(2.0f, 5.0f, 1, 1, 1.0f);
        EXPECT_FLOAT_EQ(m.xp, 2.0f - 0.2f);
        // Below 0: reflected about 0.
        m.step(1.0f, 5.0f, 1, 1, 100.0f);
        EXPECT_FLOAT_EQ(m.xp, 9.0f);
    }
    {
        // An inactive neighbour sends the particle back across the face.
        Grid gr(10, 1, 10.0f, 10.0f, 0.3f);
        gr.cell(3, 1) = 0;
        Mover m(gr);
        m.step(18.0f, 5.0f, 2, 1, 4.0f);
        EXPECT_FLOAT_EQ(m.xp, 18.0f);
        EXPECT_EQ(m.ix, 2);
        gr.cell(3, 1) = 1;
        m.step(18.0f, 5.0f, 2, 1, 4.0f);
        EXPECT_FLOAT_EQ(m.xp, 22.0f);
        EXPECT_EQ(m.ix, 3);
    }
    {
        // Non-uniform widths: the search from the old column; a new row writes trace line 2.
        Grid gr(3, 3, 10.0f, 10.0f, 0.0f, 0.3f);
        gr.pd.UNIDX = gr.pd.UNIDY = false;
        Mover m(gr);
        m.step(15.0f, 18.0f, 2, 2, 4.0f);
        EXPECT_FLOAT_EQ(m.yp, 22.0f);
        EXPECT_EQ(m.iy, 3);
        EXPECT_EQ(m.ix, 2);
        m.step(15.0f, 12.0f, 2, 2, 4.0f);
        EXPECT_EQ(m.iy, 2);
        auto trace = lines(m.s.listing());
        ASSERT_EQ(trace.size(), 3u);
        EXPECT_EQ(trace[1].substr(0, 7), " 2 2 3 ");
        EXPECT_EQ(trace[2].substr(0, 7), " 0 2 2 ");
    }
}

TEST(ParticleMover, MixedSchemeChoosesByCellStatus)
{
    // Fluxes growing along x make the Runge-Kutta step differ from the first-order one.
    struct Case {
        std::int32_t status;
        int itrack;
        bool rungeKutta;
    } cases[] = {{1000, 3, true}, {1030, 3, true}, {-1, 3, true}, {1031, 3, false},
                 {999, 3, false},  {1, 2, true},    {1, 1, false}, {1, 7, false}};
    for (const auto& c : cases) {
        Grid gr(10, 1, 10.0f, 10.0f, 0.0f);
        for (int j = 0; j < 10; ++j)
            gr.qx[static_cast<std::size_t>(j)] = 0.3f * (j + 1);
        gr.cell(2, 1) = c.status;
        Mover m(gr);
        m.step(12.0f, 5.0f, 2, 1, 6.0f, c.itrack);
        const float firstOrder = 12.0f + 6.0f * 1.2f;
        if (c.rungeKutta)
            EXPECT_GT(m.xp, firstOrder + 0.1f) << c.status << " " << c.itrack;
        else
            EXPECT_FLOAT_EQ(m.xp, firstOrder) << c.status << " " << c.itrack;
    }
}

namespace {

struct Tracker {
    explicit Tracker(Grid& g_, const std::string& name) : gr(g_), dir(scratch(name)), s(dir)
    {
        s.openListing();
        s.io.openOut(15, "vesk.dat");
    }
    std::vector<std::string> run(float xsrc, float ysrc, int isrc, int jsrc, float dtrans, float trktim,
                                 float trkeps = 1e-5f, int itrack = 1)
    {
        int icomp = 0;
        TrackWork work;
        adv3sv(s.io, 16, gr.g(), 1, icomp, 1, 1, &xp, &yp, &zp, &ix, &iy, &iz, dtrans, 15, trktim, isrc, jsrc, xsrc,
               ysrc, trkeps, gr.pd, itrack, work);
        EXPECT_EQ(icomp, 1);
        listing = s.listing();
        return lines(readFile(dir + "/vesk.dat"));
    }
    Grid& gr;
    std::string dir;
    Session s;
    std::string listing;
    float xp = 0, yp = 0, zp = 0;
    std::int32_t ix = 0, iy = 0, iz = 0;
};

} // namespace

TEST(TrackingLoop, TrackFileAndStopTests)
{
    {
        // Uniform velocity 1 along x: one record per step until the centre of the last column.
        Grid gr(10, 3, 10.0f, 10.0f, 0.3f);
        Tracker t(gr, "track-straight");
        auto rec = t.run(15.0f, 15.0f, 2, 2, 10.0f, 36500.0f);
        ASSERT_EQ(rec.size(), 9u);
        EXPECT_EQ(rec[0], "          15.00          15.00            0.0");
        EXPECT_EQ(rec[1], "          25.00          15.00           10.0");
        // The centre line of the last column ends the track; that point is the last record.
        EXPECT_EQ(rec[8], "          95.00          15.00           80.0");
        EXPECT_EQ(t.ix, 10);
    }
    {
        Grid gr(10, 3, 10.0f, 10.0f, 0.3f);
        Tracker t(gr, "track-short");
        auto rec = t.run(15.0f, 15.0f, 2, 2, 10.0f, 9.0f);
        ASSERT_EQ(rec.size(), 1u);
    }
    {
        // No velocity: two records at the source.
        Grid gr(10, 3, 10.0f, 10.0f, 0.0f);
        Tracker t(gr, "track-still");
        auto rec = t.run(15.0f, 15.0f, 2, 2, 1.0f, 100.0f);
        ASSERT_EQ(rec.size(), 2u);
        EXPECT_EQ(rec[1], "          15.00          15.00            1.0");
    }
    {
        // One column: the edge test ends the track after the first step.
        Grid gr(1, 3, 10.0f, 10.0f, 0.0f, 0.3f);
        Tracker t(gr, "track-onecol");
        auto rec = t.run(5.0f, 12.0f, 2, 1, 1.0f, 100.0f);
        ASSERT_EQ(rec.size(), 2u);
    }
}

TEST(TrackingLoop, AlternationBetweenDiagonalCellsEndsTheTrack)
{
    // Flows that push the particle back and forth between cells (5, 2) and (6, 3).
    Grid gr(10, 5, 10.0f, 10.0f, 0.0f, 0.0f);
    auto at = [&](int j, int i) { return static_cast<std::size_t>((i - 1) * 10 + (j - 1)); };
    gr.qx[at(4, 2)] = 0.3f;
    gr.qx[at(5, 2)] = 0.3f;
    gr.qy[at(5, 1)] = 0.3f;
    gr.qy[at(5, 2)] = 0.3f;
    gr.qx[at(5, 3)] = -0.24f;
    gr.qx[at(6, 3)] = -0.24f;
    gr.qy[at(6, 2)] = -0.24f;
    gr.qy[at(6, 3)] = -0.24f;
    Tracker t(gr, "track-alternate");
    auto rec = t.run(45.0f, 15.0f, 2, 5, 10.0f, 1000.0f);
    ASSERT_EQ(rec.size(), 5u);
    EXPECT_EQ(rec[1], "          55.00          25.00           10.0");
    EXPECT_EQ(rec[2], "          47.00          17.00           20.0");
    EXPECT_EQ(rec[4], "          49.00          19.00           40.0");

    // Back and forth within one row is not stopped by that test.
    Grid row(10, 3, 10.0f, 10.0f, 0.0f);
    row.qx[static_cast<std::size_t>(10 + 3)] = 0.6f;
    row.qx[static_cast<std::size_t>(10 + 5)] = -0.48f;
    Tracker r(row, "track-row");
    auto rrec = r.run(45.0f, 15.0f, 2, 5, 10.0f, 100.0f);
    EXPECT_EQ(rrec.size(), 11u);
}

TEST(TrackingLoop, InactiveCellsAndNonFiniteValues)
{
    {
        Grid gr(10, 3, 10.0f, 10.0f, 0.3f);
        gr.cell(2, 2) = 0;
        Tracker t(gr, "track-inactive-source");
        auto rec = t.run(15.0f, 15.0f, 2, 2, 1.0f, 100.0f);
        ASSERT_EQ(rec.size(), 1u);
        EXPECT_NE(t.listing.find(" PARTICLE IN INACTIVE CELL AT LAYER=  1 ROW=    2 COLUMN=    2; TRACKING ENDS HERE."),
                  std::string::npos);
    }
    {
        // A step over two columns into an inactive one ends the track there.
        Grid gr(10, 3, 10.0f, 10.0f, 0.3f);
        gr.cell(4, 2) = 0;
        Tracker t(gr, "track-inactive-step");
        auto rec = t.run(15.0f, 15.0f, 2, 2, 20.0f, 1000.0f);
        ASSERT_EQ(rec.size(), 2u);
        EXPECT_EQ(rec[1], "          35.00          15.00           20.0");
        EXPECT_NE(t.listing.find("COLUMN=    4; TRACKING ENDS HERE."), std::string::npos);
    }
    {
        // An infinite flux never reaches a cell index; the track ends with a message.
        Grid gr(10, 3, 10.0f, 10.0f, 0.3f);
        gr.qx[static_cast<std::size_t>(10 + 1)] = INFINITY;
        gr.qx[static_cast<std::size_t>(10 + 0)] = -INFINITY;
        Tracker t(gr, "track-inf");
        auto rec = t.run(15.0f, 15.0f, 2, 2, 1.0f, 100.0f);
        for (auto& r : rec)
            EXPECT_EQ(r.find("nan"), std::string::npos) << r;
        EXPECT_LE(rec.size(), 2u);
    }
}

TEST(SourceCell, FirstCellWhoseFarEdgeIsNotBefore)
{
    const float delr[3] = {10, 20, 30}, delc[2] = {5, 5};
    struct Case {
        float x, y;
        int j, i;
    } cases[] = {{10, 5, 1, 1},      {10.0001f, 7, 2, 2}, {60, 10, 3, 2},
                 {61, 11, 3, 1},     {-5, -1, 1, 1},      {0, 0, 1, 1}};
    for (const auto& c : cases) {
        int isrc = 0, jsrc = 0;
        btnsrc(3, 2, delr, delc, isrc, jsrc, c.x, c.y);
        EXPECT_EQ(jsrc, c.j) << c.x;
        EXPECT_EQ(isrc, c.i) << c.y;
    }
}

namespace {

// A circulating field (fluxes from a stream function at the cell corners), so
// that a track goes round over many rows and columns and its trace lines carry
// negative, zero and exponent-form values.
void circulatingField(Grid& gr)
{
    auto psi = [](int j, int i) { return 0.06f * float((j - 20) * (j - 20)) + 0.04f * float((i - 18) * (i - 18)); };
    for (int i = 0; i < gr.nrow; ++i)
        for (int j = 0; j < gr.ncol; ++j) {
            const std::size_t c = static_cast<std::size_t>(i * gr.ncol + j);
            gr.qx[c] = j + 1 < gr.ncol ? (psi(j + 1, i + 1) - psi(j + 1, i)) / 10.0f : 0.0f;
            gr.qy[c] = i + 1 < gr.nrow ? -(psi(j + 1, i + 1) - psi(j, i + 1)) / 10.0f : 0.0f;
        }
}

// The numbers of a free-form line.
std::vector<std::string> words(const std::string& l)
{
    std::vector<std::string> w;
    std::istringstream in(l);
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

} // namespace

// Every trace line and track record of a long track is the text the general
// free-form and fixed-form writers give for the same values: nine significant
// digits give back the exact single-precision value, and the position of each
// trace line 1 is the track record of the step before.
TEST(TrackingLoop, WanderingTrackWritesWhatTheGeneralFormsWrite)
{
    // The counts and last lines as written before the writers were specialised.
    struct Case {
        int itrack;
        std::size_t records, traceLines;
        const char *lastRecord, *lastTrace;
    } cases[] = {
        {2, 4001, 4080, "          99.49         212.66         3000.0",
         " 0 10 22 2.79999729E-02 0.125999972 99.4173431 212.340027"},
        {1, 4001, 4080, "          97.76         211.04         3000.0",
         " 0 10 22 2.79999729E-02 0.125999972 97.6907654 210.725113"},
    };
    for (const auto& c : cases) {
        Grid gr(40, 40, 10.0f, 10.0f, 0.0f);
        circulatingField(gr);
        Tracker t(gr, "track-wander-" + std::to_string(c.itrack));
        const auto rec = t.run(303.0f, 197.0f, 20, 31, 0.75f, 3000.0f, 1e-5f, c.itrack);
        const auto trace = lines(t.listing);
        ASSERT_EQ(rec.size(), c.records);
        ASSERT_EQ(trace.size(), c.traceLines);
        EXPECT_EQ(rec.back(), c.lastRecord);
        EXPECT_EQ(trace.back(), c.lastTrace);
        std::size_t step = 0;
        bool sawExponent = false, sawNegative = false, sawLine2 = false;
        for (const auto& l : trace) {
            const auto w = words(l);
            ASSERT_EQ(w.size(), 7u) << l;
            const float q1 = std::stof(w[3]), q2 = std::stof(w[4]), x = std::stof(w[5]), y = std::stof(w[6]);
            EXPECT_EQ(l, cio::listText(std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2]), q1, q2, x, y));
            sawExponent |= l.find('E') != std::string::npos;
            sawNegative |= l.find('-') != std::string::npos;
            if (w[0] == "2") {
                sawLine2 = true;
                continue;
            }
            ASSERT_LT(step, rec.size());
            const float time = 0.75f * float(step);
            EXPECT_EQ(rec[step], cio::fmtWrite("(2F15.2,F15.1)", x, y, time).substr(0, 45)) << step;
            ++step;
        }
        EXPECT_EQ(step + 1, rec.size());
        EXPECT_TRUE(sawExponent && sawNegative && sawLine2);
    }
}

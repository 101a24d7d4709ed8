// Contour tracing on analytic grids.

#include "drwcon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cio/FormatText.h"
#include "cio/TextOut.h"

namespace {

struct Pt {
    float x, y;
    bool operator==(const Pt&) const = default;
};

struct Poly {
    float cl;
    std::vector<Pt> pts;
};

struct Collect : contour::PlotUnit {
    std::vector<Poly> lines;
    void plotln(const float* x, const float* y, int n, float cl) override
    {
        Poly p{cl, {}};
        for (int k = 0; k < n; ++k)
            p.pts.push_back({x[k], y[k]});
        lines.push_back(std::move(p));
    }
};

// A grid of nx x ny nodes at x = x0 + (i-1)*h, y = y0 + (j-1)*h.
struct TestGrid {
    int nx, ny;
    std::vector<float> z, xloc, yloc;
    std::vector<std::int32_t> ibrmap, iout;

    TestGrid(int nx_, int ny_, float h = 1.0f, float x0 = 0.0f, float y0 = 0.0f)
        : nx(nx_), ny(ny_), z(std::size_t(nx_) * ny_), xloc(nx_), yloc(ny_),
          ibrmap(std::size_t(nx_) * ny_), iout(std::size_t(nx_) * ny_)
    {
        for (int i = 0; i < nx; ++i)
            xloc[i] = x0 + i * h;
        for (int j = 0; j < ny; ++j)
            yloc[j] = y0 + j * h;
    }
    float& at(int i, int j) { return z[std::size_t(i - 1) + std::size_t(j - 1) * nx]; }
    void fill(const std::function<double(double, double)>& f)
    {
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i)
                at(i, j) = float(f(xloc[i - 1], yloc[j - 1]));
    }
    // Rows given top row first, as they look on paper.
    void rows(const std::vector<std::vector<float>>& r)
    {
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i)
                at(i, j) = r[std::size_t(ny - j)][std::size_t(i - 1)];
    }
    contour::Grid grid()
    {
        contour::Grid g;
        g.nx = nx;
        g.ny = ny;
        g.z = z.data();
        g.xloc = xloc.data();
        g.yloc = yloc.data();
        g.ibrmap = ibrmap.data();
        g.iout = iout.data();
        g.ixf = 1;
        g.ixl = nx;
        g.iyf = 1;
        g.iyl = ny;
        return g;
    }
    std::vector<Poly> trace(const std::vector<float>& levels)
    {
        Collect c;
        contour::drwcon(nx, ny, z.data(), xloc.data(), yloc.data(), levels.data(), int(levels.size()),
                        ibrmap.data(), iout.data(), 1, nx, 1, ny, c);
        return c.lines;
    }
};

// Crossing point of a branch, as the tests expect it.
Pt crossing(TestGrid& t, int i, int j, int ibrn, float cl)
{
    float x, y;
    contour::coords(t.grid(), i, j, ibrn, cl, x, y);
    return {x, y};
}

TEST(DrwconTest, ConeGivesClosedCirclesAtTheirRadii)
{
    TestGrid t(61, 61, 0.5f, -15.0f, -15.0f);
    t.fill([](double x, double y) { return std::sqrt(x * x + y * y); });
    const std::vector<float> levels{3.3f, 7.7f, 12.1f};
    const auto lines = t.trace(levels);
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const Poly& p = lines[k];
        EXPECT_EQ(p.cl, levels[k]);
        ASSERT_GT(p.pts.size(), 10u);
        EXPECT_EQ(p.pts.front(), p.pts.back()) << "closed line repeats its first point";
        // Every crossed branch once: the count is the crossings plus the repeat.
        std::vector<Pt> inner(p.pts.begin(), p.pts.end() - 1);
        for (std::size_t a = 0; a < inner.size(); ++a)
            for (std::size_t b = a + 1; b < inner.size(); ++b)
                EXPECT_FALSE(inner[a] == inner[b]) << "point repeated inside the line";
        for (const Pt& q : p.pts)
            EXPECT_NEAR(std::hypot(q.x, q.y), levels[k], 0.05) << "level " << levels[k];
        // The line goes all the way round.
        double turn = 0;
        for (std::size_t n = 1; n < p.pts.size(); ++n) {
            double d = std::atan2(p.pts[n].y, p.pts[n].x) - std::atan2(p.pts[n - 1].y, p.pts[n - 1].x);
            if (d > M_PI) d -= 2 * M_PI;
            if (d < -M_PI) d += 2 * M_PI;
            turn += d;
        }
        EXPECT_NEAR(std::fabs(turn), 2 * M_PI, 1e-6);
    }
}

TEST(DrwconTest, UShapedLineIsTwoPolylinesFromTheStartPointLeftFirst)
{
    // Level line y = 2.3 + 0.5 (x - 5)^2 meets the top edge at both ends.
    TestGrid t(11, 11);
    t.fill([](double x, double y) { return y - 0.5 * (x - 5) * (x - 5); });
    const auto lines = t.trace({2.3f});
    ASSERT_EQ(lines.size(), 2u);
    const Pt start = lines[0].pts.front();
    EXPECT_EQ(lines[1].pts.front(), start);
    // The start branch is the first crossed one of the scan: vertical at x = 4, y = 2.
    EXPECT_EQ(start, crossing(t, 5, 3, 2, 2.3f));
    EXPECT_FLOAT_EQ(lines[0].pts.back().y, 10.0f);
    EXPECT_FLOAT_EQ(lines[1].pts.back().y, 10.0f);
    EXPECT_LT(lines[0].pts.back().x, 2.0f) << "first pass runs to the left";
    EXPECT_GT(lines[1].pts.back().x, 8.0f);
    for (const Poly& p : lines)
        for (const Pt& q : p.pts)
            EXPECT_NEAR(q.y, 2.3 + 0.5 * (q.x - 5) * (q.x - 5), 0.26);
}

TEST(DrwconTest, LineStartingOnTheBottomRowIsOnePolyline)
{
    TestGrid t(10, 8);
    t.fill([](double x, double y) { return x + 0.01 * y; });
    const auto lines = t.trace({4.5f});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pts.front().y, 0.0f);
    EXPECT_EQ(lines[0].pts.back().y, 7.0f);
    EXPECT_EQ(lines[0].pts.size(), 8u);
}

// A single saddle cell (diagonal corners on the same side of the level):
// the exit taken from each entry side follows the candidate order.
TEST(DrwconTest, SaddleCellExitsFollowTheCandidateOrder)
{
    struct Case {
        const char* entry;
        int i, j, ibrn;      // start branch = the entry side
        int xi, xj, xbrn;    // expected exit
    } cases[] = {
        {"left side", 1, 1, 2, 1, 1, 1},    // -> bottom
        {"top", 1, 2, 1, 2, 1, 2},          // -> right side
        {"bottom", 1, 1, 1, 1, 1, 2},       // -> left side
        {"right side", 2, 1, 2, 1, 1, 1},   // -> bottom
    };
    for (const Case& c : cases) {
        TestGrid t(2, 2);
        t.rows({{0, 1}, {1, 0}});
        Collect out;
        contour::follow(t.grid(), c.i, c.j, c.ibrn, 0.5f, out);
        ASSERT_EQ(out.lines.size(), 1u) << c.entry;
        ASSERT_EQ(out.lines[0].pts.size(), 2u) << c.entry;
        EXPECT_EQ(out.lines[0].pts[0], crossing(t, c.i, c.j, c.ibrn, 0.5f)) << c.entry;
        EXPECT_EQ(out.lines[0].pts[1], crossing(t, c.xi, c.xj, c.xbrn, 0.5f)) << c.entry;
    }
}

TEST(DrwconTest, SaddleCellsInsideAScannedGrid)
{
    // 4 x 3 nodes, level 0.5. The first line enters the saddle cell (3,1) through
    // its top and leaves through its right side; the second enters it through
    // its left side and leaves through its bottom.
    TestGrid t(4, 3);
    t.rows({{0, 0, 0, 0},
            {0, 1, 1, 0},
            {0, 1, 0, 1}});
    const auto lines = t.trace({0.5f});
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<Pt> first{crossing(t, 1, 1, 1, 0.5f), crossing(t, 1, 2, 1, 0.5f),
                                crossing(t, 2, 2, 2, 0.5f), crossing(t, 3, 2, 2, 0.5f),
                                crossing(t, 3, 2, 1, 0.5f), crossing(t, 4, 1, 2, 0.5f)};
    const std::vector<Pt> second{crossing(t, 2, 1, 1, 0.5f), crossing(t, 3, 1, 2, 0.5f),
                                 crossing(t, 3, 1, 1, 0.5f)};
    EXPECT_EQ(lines[0].pts, first);
    EXPECT_EQ(lines[1].pts, second);
}

TEST(DrwconTest, LongLineIsSplitIntoJoinedPieces)
{
    struct Case {
        int nx;
        std::vector<std::size_t> pieces;
    } cases[] = {
        {25000, {10000, 10000, 5002}},
        {19999, {10000, 10000}},   // the carried last point alone is not written
        {10000, {10000}},
        {10001, {10000, 2}},
    };
    for (const Case& c : cases) {
        TestGrid t(c.nx, 2);
        t.fill([](double, double y) { return y; });
        const auto lines = t.trace({0.5f});
        ASSERT_EQ(lines.size(), c.pieces.size()) << c.nx;
        std::size_t total = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].pts.size(), c.pieces[k]) << c.nx << " piece " << k;
            if (k > 0) {
                EXPECT_EQ(lines[k].pts.front(), lines[k - 1].pts.back()) << "pieces join";
            }
            total += lines[k].pts.size();
        }
        EXPECT_EQ(total - (lines.size() - 1), std::size_t(c.nx)) << "every crossing once";
        EXPECT_EQ(lines.front().pts.front().x, 0.0f);
        EXPECT_EQ(lines.back().pts.back().x, float(c.nx - 1));
    }
}

TEST(DrwconTest, NodesEqualToALevelAreMovedOffItForTheRestOfTheRun)
{
    TestGrid t(3, 3);
    t.rows({{0, 0, 0}, {0, 2, 0}, {0, 0, 0}});
    auto lines = t.trace({2.0f});
    // The peak now lies above 2: a small closed line around it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pts.size(), 5u);
    EXPECT_EQ(lines[0].pts.front(), lines[0].pts.back());
    EXPECT_EQ(t.at(2, 2), float(2.0 + 2.0 * double(0.0001f)));
    // A later level just above 2 but below the moved value still sees it.
    lines = t.trace({2.0001f});
    EXPECT_EQ(lines.size(), 1u);

    TestGrid n(3, 3);
    n.rows({{0, 0, 0}, {0, -2, 0}, {0, 0, 0}});
    lines = n.trace({-2.0f});
    EXPECT_EQ(n.at(2, 2), float(-2.0 - 2.0 * double(0.0001f)));
    ASSERT_EQ(lines.size(), 1u) << "the pit lies below -2";
    EXPECT_EQ(lines[0].pts.front(), lines[0].pts.back());
}

TEST(DrwconTest, LevelZeroPassesThroughZeroNodes)
{
    TestGrid t(3, 4);
    t.fill([](double x, double) { return x - 1; });   // column x = 1 holds 0
    const auto lines = t.trace({0.0f});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(t.at(2, 1), 0.0f) << "zero nodes keep their value";
    bool bottom = false;
    for (const Poly& p : lines)
        for (const Pt& q : p.pts) {
            EXPECT_EQ(q.x, 1.0f);
            bottom |= q == Pt{1.0f, 0.0f};
        }
    EXPECT_TRUE(bottom);
    // A branch with both nodes at 0 takes its first node.
    EXPECT_EQ(crossing(t, 2, 2, 2, 0.0f), (Pt{1.0f, 1.0f}));
}

TEST(DrwconTest, LevelsOutsideTheRangeOrTwiceOrOnlyAtTheTopRightCorner)
{
    TestGrid t(21, 21);
    t.fill([](double x, double y) { return std::hypot(x - 10, y - 10); });
    EXPECT_TRUE(t.trace({-1.0f, 100.0f}).empty());
    const auto twice = t.trace({4.5f, 4.5f});
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0].pts, twice[1].pts);

    // Only the corner node (IXL, IYL) lies above the level: its cell's top and
    // right branches start no line.
    TestGrid c(3, 3);
    c.rows({{0, 0, 1}, {0, 0, 0}, {0, 0, 0}});
    EXPECT_TRUE(c.trace({0.5f}).empty());

    // A single row or column starts no line.
    TestGrid row(6, 1), col(1, 6);
    row.fill([](double x, double) { return x; });
    col.fill([](double, double y) { return y; });
    EXPECT_TRUE(row.trace({2.5f}).empty());
    EXPECT_TRUE(col.trace({2.5f}).empty());
}

TEST(DrwconTest, BlankNodesAreOrdinaryValues)
{
    const float blank = 1.70141e38f;
    TestGrid t(6, 6);
    t.fill([](double, double) { return 1.0; });
    for (int j = 3; j <= 4; ++j)
        for (int i = 3; i <= 4; ++i)
            t.at(i, j) = blank;
    const auto lines = t.trace({2.0f});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pts.front(), lines[0].pts.back());
    for (const Pt& q : lines[0].pts) {
        // Each point sits on a real node, next to the blanked block.
        EXPECT_EQ(q.x, std::round(q.x));
        EXPECT_EQ(q.y, std::round(q.y));
        EXPECT_TRUE(q.x >= 1 && q.x <= 4 && q.y >= 1 && q.y <= 4);
    }
}

TEST(DrwconTest, PlotlnWritesTheBlankingLineLayout)
{
    char* buf = nullptr;
    std::size_t size = 0;
    std::FILE* mem = open_memstream(&buf, &size);
    {
        cio::TextOut out;
        out.attach(mem, "mem", true);
        const float x[] = {0.5f, -1234.5f, 1.0e12f};
        const float y[] = {2.0f, 0.000004f, -0.25f};
        contour::plotln(out, x, y, 3, 12.5f);
        out.close();
    }
    const std::string text(buf, size);
    std::free(buf);
    EXPECT_EQ(text,
              "    3       12.50000\n"
              "        0.50000        2.00000\n"
              "    -1234.50000        0.00000\n"
              "***************       -0.25000\n");
}

// The line file of a whole tracing is what the general format interpreter
// writes for the same polylines, byte for byte.
TEST(DrwconTest, LineFileOfAWavySurfaceIsTheGeneralFormsText)
{
    TestGrid t(80, 70, 12.5f, -500.0f, 1.0e6f);
    t.fill([](double x, double y) { return 40.0 * std::sin(x / 90.0) * std::cos(y / 130.0) + 0.01 * x; });
    std::vector<float> levels;
    for (int k = 0; k < 15; ++k)
        levels.push_back(-37.0f + 5.3f * float(k));
    TestGrid copy = t;
    const auto lines = copy.trace(levels);
    ASSERT_GT(lines.size(), 20u);

    char* buf = nullptr;
    std::size_t size = 0;
    std::FILE* mem = open_memstream(&buf, &size);
    {
        cio::TextOut out;
        out.attach(mem, "mem", true);
        contour::BlnFile bln(out);
        contour::drwcon(t.nx, t.ny, t.z.data(), t.xloc.data(), t.yloc.data(), levels.data(), int(levels.size()),
                        t.ibrmap.data(), t.iout.data(), 1, t.nx, 1, t.ny, bln);
        out.close();
    }
    const std::string text(buf, size);
    std::free(buf);

    std::string want;
    for (const Poly& p : lines) {
        want += cio::fmtWrite("(I5,F15.5)", int(p.pts.size()), p.cl);
        for (const Pt& q : p.pts)
            want += cio::fmtWrite("(2F15.5)", q.x, q.y);
    }
    EXPECT_EQ(text, want);
}

} // namespace

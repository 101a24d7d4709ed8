// Flow model interface: header and version, term checks and messages, dry and
// re-wetted cells, saturated thickness, step-size limits and flow conversion.
#include "FMI.h"
#include "VeskTestUtil.h"

#include "cio/LinkFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vesk;
using namespace vesk::test;

namespace {

std::string label36(int kper, int kstp, int nc, int nr, int nl, const std::string& text)
{
    std::string t = text;
    t.resize(16, ' ');
    return record(i32(kper) + i32(kstp) + i32(nc) + i32(nr) + i32(nl) + t);
}

std::string values(const std::vector<float>& v)
{
    std::string p;
    for (float x : v)
        p += f32(x);
    return record(p);
}

std::string header(const std::string& label, std::vector<std::int32_t> counts)
{
    std::string p = label;
    p.resize(11, ' ');
    for (auto c : counts)
        p += i32(c);
    return record(p);
}

const std::vector<std::int32_t> kZendril = {0, 0, 0, 0, 0, 0, 1, 1, 1};

struct Fmi {
    Fmi(const std::string& name, const std::string& link, std::array<bool, 10> trnop = {true, true, true, true})
        : dir(scratch(name)), s((writeFile(dir + "/link.ftl", link), dir)), trnop_(trnop)
    {
        s.openListing();
        s.io.openRec(10, "link.ftl", false);
    }
    int al()
    {
        return status([&] { fmi3al(s.io, 10, 16, trnop_, nperfl, iss, iver, st); });
    }
    std::string dir;
    Session s;
    std::array<bool, 10> trnop_;
    int nperfl = -1, iss = -1, iver = -1;
    FmiState st;
};

} // namespace

TEST(FlowModelInterface, HeaderOfAVersionTwoFile)
{
    Fmi f("fmi-header", header("MT3D", {1, 2, 3, 4, 5, 6, 1, 0, 4}));
    EXPECT_EQ(f.al(), 0);
    EXPECT_EQ(f.iver, 2);
    EXPECT_EQ(f.iss, 0);
    EXPECT_EQ(f.nperfl, 4);
    EXPECT_EQ(f.s.con.str(), "");
    EXPECT_EQ(f.s.listing(), " FMI3 -- FLOW MODEL INTERFACE PACKAGE, VERSION 1.0, JUNE 1998, INPUT READ FROM UNIT 10\n"
                             " FLOW SOLUTION IS TRANSIENT\n"
                             " SINK/SOURCE COMPONENTS INCLUDED IN FLOW MODEL:\n"
                             " o WELL\n"
                             " o DRAIN\n"
                             " o RECHARGE\n"
                             " o EVAPOTRANSPIRATION\n"
                             " o RIVER OR STREAM\n"
                             " o GENERAL-HEAD-DEPENDENT BOUNDARY\n"
                             " o CONSTANT-HEAD CELLS\n"
                             " \n");
    const std::string m1 = " VERSION 1.0, JUNE 1998, INPUT READ FROM UNIT";
    EXPECT_EQ(m1.size(), 45u);
}

TEST(FlowModelInterface, SinkSourceMixingOptionRequired)
{
    const std::string m2 = " \n ERROR: THE MT3D [SSM] PACKAGE MUST BE USED FOR THE CURRENT SIMULATION\n"
                           " BECAUSE ONE OF THE FOLLOWING APPLIES:\n"
                           " 1. THE FLOW MODEL INCLUDES A SINK/SOURCE PACKAGE;\n"
                           " 2. THE FLOW MODEL CONTAINS CONSTANT-HEAD CELLS; OR\n"
                           " 3. THE FLOW MODEL IS TRANSIENT.\n";
    const std::array<bool, 10> off{true, true, false, true};
    struct Case {
        std::vector<std::int32_t> counts;
        bool stops;
    } cases[] = {{kZendril, true},
                 {{0, 0, 0, 0, 0, 1, 0, 1, 1}, true},
                 {{0, 0, 0, 0, 0, 0, 0, 0, 1}, true},
                 {{0, 0, 0, 0, 0, 0, 0, 1, 1}, false}};
    int n = 0;
    for (const auto& c : cases) {
        Fmi f("fmi-ssm-" + std::to_string(n++), header("MT3D", c.counts), off);
        EXPECT_EQ(f.al(), c.stops ? 1 : 0) << n;
        EXPECT_EQ(f.s.con.str(), c.stops ? m2 : "") << n;
    }
    // ZENDRIL's files pass when the option is on.
    Fmi on("fmi-ssm-on", header("MT3D", kZendril));
    EXPECT_EQ(on.al(), 0);
}

TEST(FlowModelInterface, VersionRecognition)
{
    const std::string m6 = " \n WARNING: FLOW-TRANSPORT LINK FILE SAVED BY VER 1 OF [LKMT] PACKAGE;\n"
                           "          RUN FLOW MODEL WITH VER 2 OR ABOVE OF [LKMT] PACKAGE\n"
                           "          TO TAKE FULL ADVANTAGE OF NEW CAPABILITIES IN MT3DMS.\n";
    // A version-1 file begins with the 36-byte label of "HEAD"; it is read from its start.
    const std::string v1 = label36(1, 1, 2, 1, 1, "HEAD") + values({10, 9}) + label36(1, 1, 2, 1, 1, "QXX") +
                           values({1, 0});
    Fmi f("fmi-v1", v1);
    EXPECT_EQ(f.al(), 0);
    EXPECT_EQ(f.iver, 1);
    EXPECT_EQ(f.iss, 1);
    EXPECT_EQ(f.nperfl, 0);
    EXPECT_EQ(f.s.con.str(), m6);
    std::vector<float> buf(2);
    readhq(f.s.io, 10, 16, 2, 1, 1, 1, 1, "HEAD", buf.data(), 'N');
    EXPECT_EQ(buf, (std::vector<float>{10, 9}));
    const std::string l = f.s.listing();
    EXPECT_NE(l.find("INPUT READ FROM UNIT 10\n FLOW-TRANSPORT LINK FILE SAVED BY VER 1 OF [LKMT] PACKAGE\n \n"),
              std::string::npos);

    // An empty file is version 1 as well.
    Fmi e("fmi-empty", "");
    EXPECT_EQ(e.al(), 0);
    EXPECT_EQ(e.iver, 1);

    // A full header whose label is not "MT3D": version 1 steps, but its counts decide the check.
    Fmi lower("fmi-lower", header("mt3d", {1, 0, 0, 0, 0, 0, 1, 1, 2}), {true, true, false});
    EXPECT_EQ(lower.al(), 1);
    Fmi other("fmi-other", header("XXXX", {1, 0, 0, 0, 0, 0, 0, 1, 2}));
    EXPECT_EQ(other.al(), 0);
    EXPECT_EQ(other.iver, 1);
    EXPECT_EQ(other.nperfl, 2);
    EXPECT_EQ(lines(other.s.listing())[2], " SINK/SOURCE COMPONENTS INCLUDED IN FLOW MODEL:");
    Fmi any("fmi-any7", header("MT3Dabcdefg", kZendril));
    EXPECT_EQ(any.al(), 0);
    EXPECT_EQ(any.iver, 2);
}

TEST(FlowModelInterface, TermChecksAndMessages)
{
    const std::string ok = label36(1, 1, 2, 1, 1, "THKSAT") + values({-111, -111});
    struct Case {
        std::string link;
        int status;
        std::string console;
    } cases[] = {
        {ok, 0, ""},
        {label36(1, 1, 2, 1, 1, "HEAD") + values({1, 2}), 1,
         " \n ERROR: INVALID FLOW-TRANSPORT LINK FILE.\n"
         " NAME OF THE FLOW TERM REQUIRED =THKSAT          \n"
         " NAME OF THE FLOW TERM SAVED IN LINK FILE =HEAD            \n"},
        {label36(2, 1, 2, 1, 1, "THKSAT") + values({1, 2}), 1,
         " \n ERROR: INVALID NUMBER OF STRESS PERIOD OR TIME STEP IN FLOW-TRANSPORT LINK FILE.\n"
         " NUMBER OF STRESS PERIOD IN FLOW-TRANSPORT LINK FILE =  2\n"
         " NUMBER OF TIME STEP IN FLOW-TRANSPORT LINK FILE     =  1\n"},
        {label36(1, 1, 3, 1, 1, "THKSAT") + values({1, 2, 3}), 1,
         " ERROR: INVALID NUMBER OF COLUMNS, ROWS OR LAYERS IN FLOW-TRANSPORT LINK FILE.\n"
         " NUMBER OF COLUMNS IN FLOW-TRANSPORT LINK FILE =    3\n"
         " NUMBER OF ROWS IN FLOW-TRANSPORT LINK FILE    =    1\n"
         " NUMBER OF LAYERS FLOW-TRANSPORT LINK FILE     =    1\n"},
        // Label, step and size are checked in this order: only the first fault is reported.
        {label36(2, 1, 3, 1, 1, "QXX") + values({1, 2, 3}), 1,
         " \n ERROR: INVALID FLOW-TRANSPORT LINK FILE.\n"
         " NAME OF THE FLOW TERM REQUIRED =THKSAT          \n"
         " NAME OF THE FLOW TERM SAVED IN LINK FILE =QXX             \n"},
        {label36(1, 1, 2, 1, 1, "THKSAT") + values({1}), 2, ""},
        {label36(1, 1, 2, 1, 1, "THKSAT"), 2, ""},
        {record("short"), 2, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        Fmi f("fmi-term-" + std::to_string(n++), c.link);
        std::vector<float> buf(2);
        EXPECT_EQ(status([&] { readhq(f.s.io, 10, 16, 2, 1, 1, 1, 1, "THKSAT", buf.data(), 'N'); }), c.status) << n;
        EXPECT_EQ(f.s.con.str(), c.console) << n;
        auto l = lines(f.s.listing());
        ASSERT_EQ(l.size(), 3u);
        EXPECT_EQ(l[1], std::string(20, ' ') +
                            "\"THKSAT          \" FLOW TERMS FOR TIME STEP  1, STRESS PERIOD  1 READ UNFORMATTED ON UNIT 10");
        EXPECT_EQ(l[2], std::string(20, ' ') + std::string(92, '-'));
    }
}

TEST(FlowModelInterface, EchoOfTheTermsOnRequest)
{
    const std::string link = label36(1, 1, 2, 1, 2, "QZZ") + values({1, 2, 3, 4});
    for (char fprt : {'Y', 'y', 'N'}) {
        Fmi f(std::string("fmi-echo-") + fprt, link);
        std::vector<float> buf(4);
        readhq(f.s.io, 10, 16, 2, 1, 2, 1, 1, "QZZ", buf.data(), fprt);
        auto l = lines(f.s.listing());
        if (fprt == 'N') {
            EXPECT_EQ(l.size(), 3u);
            continue;
        }
        // Per layer: the empty line and the layer line, then the ruler and the row (print code 1).
        ASSERT_EQ(l.size(), 3u + 2u * 6u);
        EXPECT_EQ(l[3], " ");
        EXPECT_EQ(l[4], std::string(61, ' ') + "LAYER   1");
        EXPECT_EQ(l[5], " ");
        EXPECT_EQ(l[6], "           1          2");
        EXPECT_EQ(l[8], "   1    1.00       2.00    ");
        EXPECT_EQ(l[10], std::string(61, ' ') + "LAYER   2");
        EXPECT_EQ(l[14], "   1    3.00       4.00    ");
    }
}

namespace {

// Arrays of one flow step on a grid of ncol x nrow x nlay cells.
struct Step {
    Step(int c, int r, int l) : ncol(c), nrow(r), nlay(l)
    {
        const std::size_t n = static_cast<std::size_t>(c * r * l);
        laycon.assign(static_cast<std::size_t>(l), 1);
        ib.assign(n, 1);
        dh.assign(n, 0);
        pr.assign(n, 0.3f);
        delr.assign(static_cast<std::size_t>(c), 10.0f);
        delc.assign(static_cast<std::size_t>(r), 10.0f);
        dz.assign(n, 50.0f);
        for (int j = 0; j < c; ++j)
            xbc.push_back(10.0f * j + 5.0f);
        for (int i = 0; i < r; ++i)
            ybc.push_back(10.0f * i + 5.0f);
        for (int k = 0; k < l; ++k)
            for (int x = 0; x < c * r; ++x)
                zbc.push_back(25.0f + 50.0f * k);
        qsto.assign(n, 0);
        cold.assign(n, 0);
        cnew.assign(n, 0);
        reta.assign(n, 0);
        qx.assign(n, 0);
        qy.assign(n, 0);
        qz.assign(n, 0);
    }
    int run(Fmi& f, int iver, int iss = 1, char fprt = 'N', float horign = 100.0f)
    {
        return status([&] {
            fmi3rp1(f.s.io, 10, 16, 1, 1, ncol, nrow, nlay, 1, fprt, laycon.data(), ib.data(), horign, dh.data(),
                    pr.data(), delr.data(), delc.data(), dz.data(), xbc.data(), ybc.data(), zbc.data(), qsto.data(),
                    cold.data(), cnew.data(), reta.data(), qx.data(), qy.data(), qz.data(), dtrack, dtrack2, 0.01f,
                    iss, iver, f.st);
        });
    }
    std::string term(const std::string& name, const std::vector<float>& v) const
    {
        return label36(1, 1, ncol, nrow, nlay, name) + values(v);
    }
    std::size_t at(int j, int i, int k = 1) const
    {
        return static_cast<std::size_t>(((k - 1) * nrow + (i - 1)) * ncol + (j - 1));
    }
    int ncol, nrow, nlay;
    std::vector<std::int32_t> laycon, ib;
    std::vector<float> dh, pr, delr, delc, dz, xbc, ybc, zbc, qsto, cold, cnew, reta, qx, qy, qz;
    float dtrack = 0, dtrack2 = 0;
};

} // namespace

TEST(FlowModelInterface, ThicknessMarkersDryCellsAndConversion)
{
    // Three columns, two rows, one layer; the link file's marker values per cell.
    Step s(3, 2, 1);
    s.laycon[0] = 1;
    s.ib[s.at(2, 2)] = 0;
    const std::vector<float> thk = {-111.0f, -111.5f, -111.9f, -110.9f, 1.0E30f, -112.0f};
    const std::vector<float> qxx = {30, 60, 0, 15, 0, 0};
    const std::vector<float> qyy = {10, -20, 40, 0, 0, 0};
    Fmi f("fmi-step", s.term("THKSAT", thk) + s.term("QXX", qxx) + s.term("QYY", qyy));
    EXPECT_EQ(s.run(f, 2), 0);
    EXPECT_EQ(s.dh[s.at(1, 1)], 50.0f);
    EXPECT_EQ(s.dh[s.at(2, 1)], 50.0f);
    EXPECT_EQ(s.dh[s.at(3, 1)], 50.0f);
    // -110.9 and -112.0 are thicknesses: not above the minimum, so the cells become inactive.
    EXPECT_EQ(s.ib[s.at(1, 2)], 0);
    EXPECT_EQ(s.ib[s.at(3, 2)], 0);
    // The dry cell is inactive.
    EXPECT_EQ(s.ib[s.at(2, 2)], 0);
    // QX per unit area: 30 / (10 * 50); the last column is left as read.
    EXPECT_FLOAT_EQ(s.qx[s.at(1, 1)], 0.06f);
    EXPECT_FLOAT_EQ(s.qx[s.at(2, 1)], 0.12f);
    // Row 2: every cell inactive, both faces of each are zeroed.
    EXPECT_EQ(s.qx[s.at(1, 2)], 0.0f);
    EXPECT_EQ(s.qy[s.at(1, 1)], 0.0f);  // its southern neighbour is inactive: the face is zeroed
    const std::string listing = f.s.listing();
    EXPECT_NE(listing.find(" SATURATED THICKNESS LESS THAN MINIMUM AT LAYER=  1 ROW=    2 COLUMN=    1\n"
                           "  CONCENTRATION NOT CALCULATED AT THIS LOCATION.\n"),
              std::string::npos);
    // DTRACK: pore volume 10 * 10 * 50 * 0.3 = 1500 over the mean face flow 45 at column 2 of row 1.
    EXPECT_NE(listing.find(" \n MAXIMUM STEPSIZE DURING WHICH ANY PARTICLE CANNOT MOVE MORE THAN ONE CELL\n"
                           " =  33.33    (WHEN MIN. R.F.=1)  AT K=   1, I=   1, J=   2\n"),
              std::string::npos);
    // DTRACK2: the largest neighbouring face flows 60 at column 2 and 60 at column 3 (1500/60 = 25).
    EXPECT_NE(listing.find(" \n MAXIMUM STEPSIZE WHICH MEETS STABILITY CRITERION OF THE ADVECTION TERM\n"
                           " (FOR PURE FINITE-DIFFERENCE OPTION, MIXELM=0) \n"
                           " =  25.00    (WHEN MIN. R.F.=1)  AT K=   1, I=   1, J=   2\n"),
              std::string::npos);
}

TEST(FlowModelInterface, ThicknessEqualToMinimumAndConfinedLayers)
{
    Step s(2, 1, 1);
    s.laycon[0] = 1;
    Fmi f("fmi-thkmin", s.term("THKSAT", {0.01f, 0.02f}) + s.term("QXX", {0, 0}));
    EXPECT_EQ(s.run(f, 2), 0);
    EXPECT_EQ(s.ib[0], 0);
    EXPECT_EQ(s.ib[1], 1);
    EXPECT_EQ(s.dh[1], 0.02f);

    Step c(2, 1, 1);
    c.laycon[0] = 0;
    Fmi g("fmi-confined", c.term("THKSAT", {3.0f, 1.0E30f}) + c.term("QXX", {0, 0}));
    EXPECT_EQ(c.run(g, 2), 0);
    EXPECT_EQ(c.dh[0], 50.0f);
    EXPECT_EQ(c.ib[1], 0);
    // No flow through any active cell: both limits are 1.0E30 at the cell 0, 0, 0.
    const std::string listing = g.s.listing();
    EXPECT_NE(listing.find(" = 0.1000E+31(WHEN MIN. R.F.=1)  AT K=   0, I=   0, J=   0\n"), std::string::npos);
}

TEST(FlowModelInterface, VersionOneHeads)
{
    // Heads over a top of 100 with 50-thick cells (bottom 50).
    Step s(3, 1, 1);
    Fmi f("fmi-heads", s.term("HEAD", {120.0f, 80.0f, 1.0E30f}) + s.term("QXX", {0, 0, 0}));
    EXPECT_EQ(s.run(f, 1), 0);
    EXPECT_EQ(s.dh[0], 50.0f);
    EXPECT_EQ(s.dh[1], 30.0f);
    EXPECT_EQ(s.ib[2], 0);

    Step b(2, 1, 1);
    Fmi g("fmi-heads-low", b.term("HEAD", {50.0f, 80.0f}) + b.term("QXX", {0, 0}));
    EXPECT_EQ(b.run(g, 1), 1);
    EXPECT_EQ(g.s.con.str(), " \n ERROR: SATURATED THICKNESS CALCULATED TO BE ZERO OR NEGATIVE FOR ACTIVE CELL\n"
                             "        AT LAYER= 1  ROW=   1  COLUMN=   1\n"
                             " CHECK [HTOP] AND [DZ] ARRAYS IN [BTN] INPUT FILE.\n");
}

TEST(FlowModelInterface, TermsReadPerGridShape)
{
    // One column: no "QXX"; a transient version-2 file has "STO" after the face flows.
    Step s(1, 2, 2);
    const std::string link = s.term("THKSAT", {-111, -111, -111, -111}) + s.term("QYY", {5, 0, 5, 0}) +
                             s.term("QZZ", {1, 2, 0, 0}) + s.term("STO", {500, 0, 0, 0});
    Fmi f("fmi-shape", link);
    EXPECT_EQ(s.run(f, 2, 0), 0);
    EXPECT_FLOAT_EQ(s.qy[0], 5.0f / 500.0f);
    EXPECT_FLOAT_EQ(s.qz[0], 0.01f);
    EXPECT_FLOAT_EQ(s.qz[2], 0.0f);
    EXPECT_FLOAT_EQ(s.qsto[0], 500.0f / 5000.0f);
    const std::string l = f.s.listing();
    EXPECT_EQ(l.find("\"QXX"), std::string::npos);
    EXPECT_NE(l.find("\"STO             \""), std::string::npos);

    // A writer that puts "QXX" into a one-column file makes the label check stop.
    Fmi bad("fmi-shape-bad", s.term("THKSAT", {-111, -111, -111, -111}) + s.term("QXX", {0, 0, 0, 0}));
    EXPECT_EQ(s.run(bad, 2), 1);
}

TEST(ReWetting, CellsWetAgainTakeTheirNeighboursConcentration)
{
    // Row of four: cell 2 inactive in the input but wet in the flow step.
    Step s(4, 1, 1);
    s.ib[1] = 0;
    s.ib[3] = 0;
    s.pr[3] = 0.0f;
    s.cnew = {1.0f, 0.0f, 3.0f, 9.0f};
    s.cold = {0.0f, 8.0f, 0.0f, 0.0f};
    s.reta = {1.0f, 2.0f, 1.0f, 1.0f};
    Fmi f("fmi-rewet", s.term("THKSAT", {-111, -111, -111, -111}) + s.term("QXX", {0, 0, 0, 0}));
    EXPECT_EQ(s.run(f, 2), 0);
    EXPECT_EQ(s.ib[1], 30000);
    // Mean of 1 and 3 at equal distances, blended with the old value: (8 * 1 + 2) / 2.
    EXPECT_FLOAT_EQ(s.cnew[1], 5.0f);
    // Porosity 0: never re-wetted.
    EXPECT_EQ(s.ib[3], 0);

    // A retardation factor of 0 keeps the mean instead of dividing by zero.
    Step z(3, 1, 1);
    z.ib[1] = 0;
    z.cnew = {2.0f, 0.0f, 4.0f};
    Fmi g("fmi-rewet-zero", z.term("THKSAT", {-111, -111, -111}) + z.term("QXX", {0, 0, 0}));
    EXPECT_EQ(z.run(g, 2), 0);
    EXPECT_FLOAT_EQ(z.cnew[1], 3.0f);
}

TEST(ReWetting, InverseDistanceWeights)
{
    // Neighbours at distances d (west) and 2d (east): (4 c1 + c2) / 5.
    std::vector<float> xbc = {0.0f, 10.0f, 30.0f}, ybc = {5.0f}, zbc = {25, 25, 25};
    std::vector<float> cnew = {2.0f, 0.0f, 7.0f};
    std::vector<std::int32_t> ib = {1, 30000, -1};
    EXPECT_FLOAT_EQ(crewet(3, 1, 1, cnew.data(), ib.data(), xbc.data(), ybc.data(), zbc.data(), 2, 1, 1),
                    (4 * 2.0f + 7.0f) / 5.0f);
    // No active neighbour: the cell is inactive again and the mean is 0.
    ib = {0, 30000, 0};
    EXPECT_EQ(crewet(3, 1, 1, cnew.data(), ib.data(), xbc.data(), ybc.data(), zbc.data(), 2, 1, 1), 0.0f);
    EXPECT_EQ(ib[1], 0);
    // A neighbour at distance 0 gives its value at once, whatever came before it.
    std::vector<float> x2 = {10.0f, 10.0f, 30.0f};
    ib = {1, 30000, 1};
    std::vector<float> z3 = {25, 25, 25, 25, 25, 25};
    std::vector<float> c2 = {2.0f, 0.0f, 7.0f};
    EXPECT_EQ(crewet(3, 1, 1, c2.data(), ib.data(), x2.data(), ybc.data(), zbc.data(), 2, 1, 1), 2.0f);
    // Vertical neighbours come first; a one-layer grid has none.
    std::vector<float> c3 = {4.0f, 0.0f};
    std::vector<std::int32_t> ib3 = {1, 30000};
    std::vector<float> zz = {25.0f, 75.0f}, xb = {5.0f}, yb = {5.0f};
    EXPECT_EQ(crewet(1, 1, 2, c3.data(), ib3.data(), xb.data(), yb.data(), zz.data(), 1, 1, 2), 4.0f);
    (void)z3;
}

TEST(FlowModelInterface, StepSizeTiesKeepTheFirstCellOfTheColumnSweep)
{
    // Equal limits at (column 1, row 3) and (column 2, row 2): the row-face sweep
    // runs column by column, so column 1 wins.
    Step s(3, 3, 1);
    s.qy = {0, 100, 0, 100, 100, 0, 100, 0, 0};
    Fmi f("fmi-ties", s.term("THKSAT", std::vector<float>(9, -111.0f)) + s.term("QXX", std::vector<float>(9, 0.0f)) +
                          s.term("QYY", s.qy));
    EXPECT_EQ(s.run(f, 2), 0);
    EXPECT_FLOAT_EQ(s.dtrack, 1500.0f / 100.0f);
    EXPECT_NE(f.s.listing().find(" =  15.00    (WHEN MIN. R.F.=1)  AT K=   1, I=   3, J=   1\n"), std::string::npos);
}

TEST(FlowModelInterface, NoThicknessMarkerInVersionOne)
{
    // A head of -111 is a head: far below the cell bottom, so the thickness check stops.
    Step s(2, 1, 1);
    Fmi f("fmi-v1-marker", s.term("HEAD", {-111.0f, 80.0f}) + s.term("QXX", {0, 0}));
    EXPECT_EQ(s.run(f, 1), 1);
    EXPECT_NE(f.s.con.str().find("AT LAYER= 1  ROW=   1  COLUMN=   1"), std::string::npos);
}

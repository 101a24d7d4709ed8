// A whole flowpath run: head grid -> ZENDRIL -> VESK -> MORVIK, as the flowpath
// batch runs it. Without ZENDRIL in the program folder the link file is written
// here with the link-file writer.
#include "VeskTestUtil.h"

#include "cio/AsciiGrid.h"
#include "cio/LinkFile.h"
#include "cio/TextOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include <sys/wait.h>

using namespace vesk::test;

namespace {

// Left-pads v with spaces to width w and never truncates: right("1", 10) gives nine spaces then
// "1", while a value longer than w comes back unchanged. It builds the fixed-width fields of the
// run files below.
std::string right(const std::string& v, std::size_t w)
{
    return std::string(w > v.size() ? w - v.size() : 0, ' ') + v;
}

// Runs cmd through the shell inside dir, with dir wrapped in single quotes. Returns -1 when
// std::system itself fails, otherwise the command's exit status, so the ASSERTs can compare the
// result with 0.
int sh(const std::string& dir, const std::string& cmd)
{
    int rc = std::system(("cd '" + dir + "' && " + cmd).c_str());
    return rc == -1 ? -1 : WEXITSTATUS(rc);
}

} // namespace

TEST(FlowpathRun, PlanarHeadsGiveAStraightTrackAtTheDarcyVelocity)
{
    // PD_BIN_DIR names the folder that holds the programs; without it the current folder is used.
    const std::string bin = std::getenv("PD_BIN_DIR") ? std::getenv("PD_BIN_DIR") : ".";
    // Whether ZENDRIL is present decides how flow.ftl is made. MORVIK is only needed for the last
    // part of the test.
    const bool zendril = std::filesystem::exists(bin + "/ZENDRIL");
    const bool morvik = std::filesystem::exists(bin + "/MORVIK");
    const std::string dir = scratch("flowpath-run");

    // Heads falling 0.01 to the east and 0.005 to the south; conductivity 3, porosity 0.3:
    // seepage velocity 0.1 east and 0.05 south.
    const int nx = 21, ny = 11;
    cio::GridHeader h;
    h.id = "DSAA";
    h.nx = nx;
    h.ny = ny;
    h.xmin = 1000;
    h.xmax = 1200;
    h.ymin = 500;
    h.ymax = 600;
    std::vector<float> heads(static_cast<std::size_t>(nx * ny));
    for (int r = 0; r < ny; ++r)
        for (int i = 0; i < nx; ++i)
            heads[static_cast<std::size_t>(r * nx + i)] = 100.0f - 0.01f * (10.0f * i) + 0.005f * (10.0f * r);
    // The header needs the data range, so zmin and zmax start from the first head and widen over
    // all of them.
    h.zmin = heads.front();
    h.zmax = heads.front();
    for (float v : heads) {
        h.zmin = std::min(h.zmin, v);
        h.zmax = std::max(h.zmax, v);
    }
    if (zendril) {
        cio::TextOut g;
        g.mustCreate(dir + "/GWELEVS.grd");
        cio::writeGridStrict(g, h, heads);
        g.close();
        // The grid and link-file names here must match GWELEVS.grd above and the flow.ftl that
        // VESK.pip hands to VESK.
        writeFile(dir + "/ZENDRIL.in", "3.0\r\n1\r\n0.0 50.0\r\nGWELEVS.grd\r\nflow.ftl\r\n");
        ASSERT_EQ(sh(dir, "'" + bin + "/ZENDRIL' > zendril.txt 2>&1"), 0) << readFile(dir + "/zendril.txt");
    } else {
        cio::LinkWriter w;
        w.mustCreate(dir + "/flow.ftl");
        cio::LinkHeader hd;
        hd.mtchd = 1;
        hd.nperfl = 1;
        w.writeHeader(hd);
        // The -111 marker keeps each cell's full thickness. Each face flow is conductivity ×
        // gradient × face area: 3 × 0.01 × 10 × 50 = 15 east and 3 × 0.005 × 500 = 7.5 across
        // rows. The last column and last row keep 0, so no flow leaves the grid there.
        std::vector<float> thk(heads.size(), -111.0f), qx(heads.size(), 0.0f), qy(heads.size(), 0.0f);
        for (int row = 0; row < ny; ++row)
            for (int i = 0; i < nx; ++i) {
                const std::size_t c = static_cast<std::size_t>(row * nx + i);
                if (i < nx - 1)
                    qx[c] = 3.0f * 0.01f * 10.0f * 50.0f;
                if (row < ny - 1)
                    qy[c] = 3.0f * 0.005f * 10.0f * 50.0f;
            }
        cio::LinkLabel l;
        l.ncol = nx;
        l.nrow = ny;
        l.nlay = 1;
        l.text = "THKSAT";
        w.writeTerm(l, thk);
        l.text = "QXX";
        w.writeTerm(l, qx);
        l.text = "QYY";
        w.writeTerm(l, qy);
        w.close();
    }

    // The run files of the flowpath folder.
    auto real = [](const std::string& v) { return right("0", 10) + right(v, 10) + right("(8F10.0)", 20) + right("0", 10) + "\r\n"; };
    // The counts are 1 layer, ny rows, nx columns and 1, in the [NLAY] [NROW] [NCOL] order of the
    // BTN error message. The real arrays 10, 10, 50, 50 and 0.3 match the cell size, thickness and
    // porosity used for the flows above.
    writeFile(dir + "/VESK.btn", "QUORVANT v1.0 Simulation:  Site\r\nPrepared using Tarnwick V1.0\r\n" + right("1", 10) +
                                     right(std::to_string(ny), 10) + right(std::to_string(nx), 10) + right("1", 10) +
                                     "\r\n\r\n T T T T F F F F F F\r\n 0\r\n" + real("10.") + real("10.") +
                                     real("50.") + real("50.") + real("0.3") + right("0", 10) + right("1", 10) +
                                     right("(15I5)", 20) + right("0", 10) + "\r\n");
    writeFile(dir + "/VESK.adv", "         1        1.      1000\r\n         1       0.5\r\n"
                                 "      1E-5         0         0        16         2        32        1.\r\n");
    writeFile(dir + "/VESK.in", "       25.       25.\r\n    36500.        1.\r\n      1E-5\r\n");
    // Answers VESK's prompts in order: output file, BTN, ADV, link file, then "n".
    writeFile(dir + "/VESK.pip", "VESK.out\r\nVESK.btn\r\nVESK.adv\r\nflow.ftl\r\nn\r\n");
    ASSERT_EQ(sh(dir, "'" + bin + "/VESK' < VESK.pip > vesk-console.txt 2>&1"), 0) << readFile(dir + "/vesk-console.txt");

    // Along the gradient: y grows half as fast as x; row 10 is left at y = 100 after 1500 days.
    auto track = lines(readFile(dir + "/vesk.dat"));
    ASSERT_GT(track.size(), 1500u);
    EXPECT_EQ(track[0], "          25.00          25.00            0.0");
    // At 0.1 east and 0.05 south, starting at 25, 25, y reaches 100 at x = 175, that is t = 150 /
    // 0.1 = 1500.
    double crossing = -1;
    for (const auto& rec : track) {
        double x = 0, y = 0, t = 0;
        ASSERT_EQ(std::sscanf(rec.c_str(), "%lf %lf %lf", &x, &y, &t), 3) << rec;
        if (y < 100.0) {
            EXPECT_NEAR(y, 25.0 + 0.5 * (x - 25.0), 0.02) << rec;
            EXPECT_NEAR(x, 25.0 + 0.1 * t, 0.05) << rec;
        } else if (crossing < 0) {
            crossing = t;
        }
    }
    EXPECT_NEAR(crossing, 1500.0, 1.0);
    // The last row slows the particle; the track ends at the centre line of that row.
    double lx = 0, ly = 0, lt = 0;
    std::sscanf(track.back().c_str(), "%lf %lf %lf", &lx, &ly, &lt);
    EXPECT_GE(ly, 105.0);
    // Row 10 has no outflow face, so its velocity falls from 0.05 at y = 100 to 0 at y = 110.
    // Reaching y = 105 takes (10 / 0.05) ln(10 / 5) ≈ 138.6 more days.
    EXPECT_NEAR(lt, 1500.0 + 10.0 / 0.05 * std::log(2.0), 3.0);

    if (!zendril || !morvik)
        return;
    ASSERT_EQ(sh(dir, "'" + bin + "/MORVIK' > morvik.txt 2>&1"), 0) << readFile(dir + "/morvik.txt");
    auto bln = lines(readFile(dir + "/VESK.bln"));
    // The first line holds the point count, so there is one line more than the track.
    ASSERT_EQ(bln.size(), track.size() + 1);
    EXPECT_EQ(bln[0], right(std::to_string(track.size()), 10));
    // The start point 25, 25 maps to 1000 - 5 + 25 = 1020 and 600 + 5 - 25 = 580.
    EXPECT_EQ(bln[1], "        1020.00         580.00            0.0");
}

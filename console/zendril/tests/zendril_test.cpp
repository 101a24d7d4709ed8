/*
 * Drives the ZENDRIL program end to end: each test writes ZENDRIL.in and a head grid into a
 * scratch directory, runs the program there and checks its exit status, its stdout and stderr
 * text, the ZENDRIL.out echo and the link file. gridText builds the grid text, and readLink parses
 * the link file back into per-term arrays, checking each label's grid size as it goes. As the
 * expectations below show, status 0 is a full run, 1 is a refusal the program reports itself, and
 * 2 is a failed open or read.
 */
#include "cio/AsciiGrid.h"
#include "cio/LinkFile.h"

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) { return ciotest::scratch("zendril_" + name); }
int runZendril(const fs::path& dir) { return ciotest::runIn(dir, "ZENDRIL"); }
using ciotest::readText;
using ciotest::writeText;

// A strict-form grid: rows from YMIN upward, one empty line between rows.
std::string gridText(int nx, int ny, const std::string& xr, const std::string& yr,
                     const std::function<std::string(int i, int r)>& value, const char* eol = "\r\n")
{
    // value(i, r) gets column i and file row r, both counted from 1. The z range line is always 0
    // 1, whatever values are written, and eol lets a test choose CRLF or LF endings.
    std::ostringstream s;
    s << "DSAA" << eol << nx << " " << ny << eol << xr << eol << yr << eol << "0 1" << eol;
    for (int r = 1; r <= ny; ++r) {
        if (r > 1) s << eol;
        for (int i = 1; i <= nx; ++i) s << value(i, r) << (i < nx ? " " : "");
        s << eol;
    }
    return s.str();
}

// Holds one array per period in each term's vector. kper is filled only from THKSAT labels, and
// endClean is set only when the label loop ends on End rather than on an error.
struct Link {
    cio::LinkVersion v;
    std::vector<std::vector<float>> thk, qxx, qyy;
    std::vector<std::int32_t> kper;
    bool endClean = false;
};

// Reads labels until End and expects every label to describe one layer of nx by ny nodes at time
// step 1. An unreadable label stops the loop with a failure; an unknown term name is reported, but
// its array is still consumed.
Link readLink(const fs::path& p, int nx, int ny)
{
    Link l;
    cio::LinkReader r;
    EXPECT_TRUE(r.open(p.string()));
    l.v = r.readVersion();
    for (;;) {
        cio::LinkLabel lab;
        cio::IoStat st = r.readLabel(lab);
        if (st == cio::IoStat::End) { l.endClean = true; break; }
        EXPECT_EQ(st, cio::IoStat::Ok);
        if (st != cio::IoStat::Ok) break;
        EXPECT_EQ(lab.ncol, nx);
        EXPECT_EQ(lab.nrow, ny);
        EXPECT_EQ(lab.nlay, 1);
        EXPECT_EQ(lab.kstp, 1);
        std::vector<float> a(std::size_t(nx * ny));
        EXPECT_EQ(r.readArray(a), cio::IoStat::Ok);
        // Term names are compared padded with blanks to 16 characters, in the form the reader
        // returns them.
        if (lab.text == "THKSAT          ") { l.thk.push_back(a); l.kper.push_back(lab.kper); }
        else if (lab.text == "QXX             ") l.qxx.push_back(a);
        else if (lab.text == "QYY             ") l.qyy.push_back(a);
        else ADD_FAILURE() << "unexpected term " << lab.text;
    }
    return l;
}

} // namespace

TEST(Zendril, PlanarHeadsGiveDarcyFlows)
{
    // head = 50 - 0.01 x + 0.02 y: falls east and south.
    const int nx = 4, ny = 3;
    // With HK 2.5 and THK 10 on nodes 100 apart each way, a head drop of 1 per column gives QXX =
    // 2.5 * 1 / 100 * 100 * 10 = 25. A drop of 2 per row southward gives QYY = 50.
    const float hk = 2.5f, thk = 10.0f;
    fs::path dir = scratch("planar");
    writeText(dir / "ZENDRIL.in", "2.5\r\n1\r\n0.0 10.0\r\nGWELEVS.grd\r\nVESK.FTL\r\n");
    auto head = [](int i, int r) {
        double x = 100.0 + (i - 1) * 100.0, y = 50.0 + (r - 1) * 100.0;
        return 50.0 - 0.01 * x + 0.02 * y;
    };
    writeText(dir / "gwelevs.GRD", gridText(nx, ny, "100 400", "50 250", [&](int i, int r) {
                  std::ostringstream s;
                  s << head(i, r);
                  return s.str();
              }));
    ASSERT_EQ(runZendril(dir), 0);
    EXPECT_EQ(readText(dir / "stdout.txt"), "");
    // The echo uses width 10 for the counts and width 15 with three decimals for each range; the z
    // range is the grid's own 0 1.
    EXPECT_EQ(readText(dir / "ZENDRIL.out"),
              "         4         3\n"
              "        100.000        400.000\n"
              "         50.000        250.000\n"
              "          0.000          1.000\n");

    Link l = readLink(dir / "VESK.FTL", nx, ny);
    EXPECT_TRUE(l.endClean);
    EXPECT_EQ(l.v.iver, 2);
    EXPECT_EQ(l.v.header.version, "MT3D       ");
    EXPECT_EQ(l.v.header.mtchd, 1);
    EXPECT_EQ(l.v.header.iss, 1);
    EXPECT_EQ(l.v.header.nperfl, 1);
    ASSERT_EQ(l.thk.size(), 1u);
    ASSERT_EQ(l.qxx.size(), 1u);
    ASSERT_EQ(l.qyy.size(), 1u);
    EXPECT_EQ(l.thk[0], std::vector<float>(nx * ny, -111.0f));
    // model row j = 1 is the north row (file row ny)
    for (int j = 1; j <= ny; ++j) {
        // r converts model row j (north first) to the grid file row (south first), so head() is
        // evaluated at the same node.
        int r = ny - j + 1;
        for (int i = 1; i <= nx; ++i) {
            float qx = l.qxx[0][std::size_t((j - 1) * nx + (i - 1))];
            float qy = l.qyy[0][std::size_t((j - 1) * nx + (i - 1))];
            float zc = float(head(i, r));
            if (i < nx) {
                float ze = float(head(i + 1, r));
                // want repeats the program's double-precision expression in the same order, so the
                // comparison is exact; the NEAR check ties it to the hand value.
                float want = float(double(hk) * (double(zc) - double(ze)) * (1.0 / 100.0) * 100.0 * double(thk));
                EXPECT_EQ(qx, want) << i << "," << j;
                EXPECT_NEAR(qx, 25.0f, 1e-3f);  // HK * 0.01 * DY * THK, eastward
            } else {
                // The east column has no neighbour to flow into, so its QXX stays 0; likewise QYY
                // stays 0 on the south row.
                EXPECT_EQ(qx, 0.0f);
            }
            if (j < ny) {
                float zs = float(head(i, r - 1));
                float want = float(double(hk) * (double(zc) - double(zs)) * (1.0 / 100.0) * 100.0 * double(thk));
                EXPECT_EQ(qy, want) << i << "," << j;
                EXPECT_NEAR(qy, 50.0f, 1e-3f);  // HK * 0.02 * DX * THK, southward
            } else {
                EXPECT_EQ(qy, 0.0f);
            }
        }
    }
}

TEST(Zendril, EqualHeadsPeriodsEchoAndBlankNodes)
{
    fs::path dir = scratch("periods");
    // NPER is 3, and the grid name is quoted, which the list read accepts.
    writeText(dir / "ZENDRIL.in", "1.0\n3\n5 2\n'heads.grd'\nlink.ftl\n");
    // The x range 12.3456 to 20 over 3 columns gives a spacing of 3.8272. The north (second) row
    // holds the blank value 1.70141e38 in column 2.
    writeText(dir / "heads.grd",
              "DSAA\n3 2\n12.3456 20\n0 10\n7 7\n7 7 7\n\n7 1.70141e38 7\n");
    ASSERT_EQ(runZendril(dir), 0);
    EXPECT_EQ(readText(dir / "stdout.txt"), "");
    std::string echo = readText(dir / "ZENDRIL.out");
    // The first echo line is 21 characters, so the x-range line starts there and is 31 characters
    // long; 12.3456 prints as 12.346.
    EXPECT_EQ(echo.substr(21, 31), "         12.346         20.000\n");
    Link l = readLink(dir / "link.ftl", 3, 2);
    EXPECT_EQ(l.kper, (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_EQ(l.qxx.size(), 3u);
    EXPECT_EQ(l.qxx[0], l.qxx[2]);
    // the blank node is taken as a head: flows around it are huge but computed
    // model row 1 (north) is file row 2, which holds the blank in column 2
    EXPECT_LT(l.qxx[0][0], -1e30f);
    EXPECT_GT(l.qxx[0][1], 1e30f);
    EXPECT_GT(l.qyy[0][1], 1e30f);
    EXPECT_EQ(l.qyy[0][0], 0.0f);  // equal heads elsewhere
    // Index 3 is column 1 of model row 2, the south row.
    EXPECT_EQ(l.qxx[0][3], 0.0f);

    // no period: the header alone
    writeText(dir / "ZENDRIL.in", "1.0\n0\n5 2\nheads.grd\nlink.ftl\n");
    ASSERT_EQ(runZendril(dir), 0);
    // 55 bytes is the header alone, with no term after it.
    EXPECT_EQ(fs::file_size(dir / "link.ftl"), 55u);
}

TEST(Zendril, SizeLimitsAndOneRowGrids)
{
    struct Case {
        const char* what;
        int nx, ny;
        int status;
        const char* outFile;  // whole ZENDRIL.out, or nullptr when echo lines are expected
    };
    std::vector<Case> cases = {
        {"2000 columns are converted", 2000, 2, 0, nullptr},
        {"2001 columns", 2001, 2, 1,
         "  ERROR - number of cols or rows was greater than the maximum number allowed.\n"},
        {"2001 rows", 2, 2001, 1,
         "  ERROR - number of cols or rows was greater than the maximum number allowed.\n"},
        {"one row", 5, 1, 1, "  ERROR - the grid needs at least 2 columns and 2 rows.\n"},
        {"one column", 1, 5, 1, "  ERROR - the grid needs at least 2 columns and 2 rows.\n"},
    };
    for (const auto& c : cases) {
        fs::path dir = scratch("sizes");
        writeText(dir / "ZENDRIL.in", "1.0\n1\n0 1\nGWELEVS.grd\nlink.ftl\n");
        // Oversize cases get only the header, as the size is refused before any value row is read.
        std::string grid = c.status == 0 || c.nx < 2 || c.ny < 2
            ? gridText(c.nx, c.ny, "0 1", "0 1", [](int i, int) { return std::to_string(i); }, "\n")
            : "DSAA\n" + std::to_string(c.nx) + " " + std::to_string(c.ny) + "\n0 1\n0 1\n0 1\n";
        writeText(dir / "GWELEVS.grd", grid);
        EXPECT_EQ(runZendril(dir), c.status) << c.what;
        if (c.outFile) {
            EXPECT_EQ(readText(dir / "ZENDRIL.out"), c.outFile) << c.what;
            EXPECT_FALSE(fs::exists(dir / "link.ftl")) << c.what;
        } else {
            EXPECT_TRUE(fs::exists(dir / "link.ftl")) << c.what;
            // With NPER 1, three terms are written. Each takes 44 + 8 bytes plus 4 bytes per node
            // after the 55-byte header.
            EXPECT_EQ(fs::file_size(dir / "link.ftl"), 55u + 3 * (44 + 8 + 4u * c.nx * c.ny)) << c.what;
        }
    }
}

TEST(Zendril, InputErrorsFailTheRun)
{
    // ZENDRIL.in missing: an earlier echo file stays
    fs::path dir = scratch("errors");
    writeText(dir / "ZENDRIL.out", "earlier");
    // Status 2 with ZENDRIL in stderr shows the input failed before ZENDRIL.out was touched.
    EXPECT_EQ(runZendril(dir), 2);
    EXPECT_EQ(readText(dir / "ZENDRIL.out"), "earlier");
    EXPECT_NE(readText(dir / "stderr.txt").find("ZENDRIL"), std::string::npos);

    // grid missing: the echo file is replaced and empty
    writeText(dir / "ZENDRIL.in", "1.0\n1\n0 1\nGWELEVS.grd\nlink.ftl\n");
    // ZENDRIL.out is created before the grid is opened, so a missing grid leaves it empty.
    EXPECT_EQ(runZendril(dir), 2);
    EXPECT_EQ(readText(dir / "ZENDRIL.out"), "");

    // rows cut short: the echo lines stay, no link file
    writeText(dir / "GWELEVS.grd", "DSAA\n3 2\n0 2\n0 1\n0 1\n1 2 3\n\n4 5\n");
    EXPECT_EQ(runZendril(dir), 2);
    // The header is echoed and flushed before the value rows are read, so the first echo line
    // survives the failed read.
    EXPECT_EQ(readText(dir / "ZENDRIL.out").substr(0, 21), "         3         2\n");
    EXPECT_FALSE(fs::exists(dir / "link.ftl"));

    // text where a number is expected, and numbers no real holds
    for (const char* grid : {"DSAA\n3 2\n0 2\n0 1\n0 1\n1 x 3\n\n4 5 6\n", "DSAA\n3 2\n0 2\n0 1\n0 1\n1 2 3\n\n4 1e39 6\n",
                             "DSAA\n3 2\n0 2\n0 1\n0 1\nnan 2 3\n\n4 5 6\n", "DSAA\n3 2\n0 2\n-inf 1\n0 1\n1 2 3\n\n4 5 6\n"}) {
        writeText(dir / "GWELEVS.grd", grid);
        EXPECT_EQ(runZendril(dir), 2) << grid;
        EXPECT_FALSE(fs::exists(dir / "link.ftl")) << grid;
        EXPECT_NE(readText(dir / "stderr.txt").find("GWELEVS.grd"), std::string::npos) << grid;
    }
    // a negative number of periods: refused naming the file and line, the
    // earlier echo file stays
    writeText(dir / "ZENDRIL.out", "earlier");
    writeText(dir / "ZENDRIL.in", "1.0\n-5\n0 1\nGWELEVS.grd\nlink.ftl\n");
    // NPER is checked before ZENDRIL.out is created, so the refusal goes to stdout and the earlier
    // file stays in place.
    EXPECT_EQ(runZendril(dir), 1);
    EXPECT_NE(readText(dir / "stdout.txt").find("ERROR - NPER = -5 is negative (ZENDRIL.in, line 2)"),
              std::string::npos)
        << readText(dir / "stdout.txt");
    EXPECT_EQ(readText(dir / "ZENDRIL.out"), "earlier");
    EXPECT_FALSE(fs::exists(dir / "link.ftl"));
    // a conductivity that is not a number: the earlier echo file stays
    writeText(dir / "ZENDRIL.out", "earlier");
    writeText(dir / "ZENDRIL.in", "nan\n1\n0 1\nGWELEVS.grd\nlink.ftl\n");
    // A NaN conductivity fails with status 2 while ZENDRIL.in is still being read, also before
    // ZENDRIL.out is created.
    EXPECT_EQ(runZendril(dir), 2);
    EXPECT_EQ(readText(dir / "ZENDRIL.out"), "earlier");
}

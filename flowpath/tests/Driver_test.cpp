// The driver: order of the run, the work-array block and its limits, the
// source file and the refused tracking set-ups; and the whole flowpath run.
#include "MAIN.h"
#include "VeskTestUtil.h"

#include "cio/AsciiGrid.h"
#include "cio/LinkFile.h"
#include "cio/TextOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <sys/wait.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Right-justifies v in w columns; a longer v is returned unchanged.
std::string right(const std::string& v, std::size_t w)
{
    return std::string(w > v.size() ? w - v.size() : 0, ' ') + v;
}

// The VESK.btn of a flowpath run (constant arrays only).
std::string btnText(long ncol, long nrow, long nlay, const std::string& dx, const std::string& dy,
                    const std::string& flags = " T T T T F F F F F F")
{
    std::string t = "QUORVANT v1.0 Simulation:  Test\r\nPrepared using Tarnwick V1.0\r\n";
    // Size line in 10-column fields: layers, rows, columns and one stress period. An empty units
    // record and the flag line follow.
    t += right(std::to_string(nlay), 10) + right(std::to_string(nrow), 10) + right(std::to_string(ncol), 10) +
         right("1", 10) + "\r\n\r\n" + flags + "\r\n";
    // One layer type of 0 per layer, all on one line.
    for (long k = 0; k < nlay; ++k)
        t += " 0";
    t += "\r\n";
    // Each array is a constant record with read flag 0: DELR dx, DELC dy, tops 50, DZ 50 per
    // layer, porosity 0.3 and IBOUND 1.
    auto real = [&](const std::string& v) { return right("0", 10) + right(v, 10) + right("(8F10.0)", 20) + right("0", 10) + "\r\n"; };
    t += real(dx) + real(dy) + real("50.");
    for (long k = 0; k < nlay; ++k)
        t += real("50.");
    for (long k = 0; k < nlay; ++k)
        t += real("0.3");
    for (long k = 0; k < nlay; ++k)
        t += right("0", 10) + right("1", 10) + right("(15I5)", 20) + right("0", 10) + "\r\n";
    return t;
}

const std::string kAdv = "         1        1.      1000\r\n"
                         "         1       0.5\r\n"
                         "      1E-5         0         0        16         2        32        1.\r\n";

// A link file as ZENDRIL writes it, for a uniform flux qx (east) and qy (south) per unit area.
void writeLink(const std::string& path, int ncol, int nrow, float qxArea, float qyArea, float dx = 10, float dy = 10)
{
    cio::LinkWriter w;
    w.mustCreate(path);
    cio::LinkHeader h;
    h.mtchd = 1;
    h.nperfl = 1;
    w.writeHeader(h);
    // A face flux is the flux per unit area times the face area, dy or dx times a thickness of 50,
    // the DZ of btnText. The last column gets no east face flux and the last row no south one.
    const std::size_t n = static_cast<std::size_t>(ncol * nrow);
    std::vector<float> thk(n, -111.0f), qx(n, 0.0f), qy(n, 0.0f);
    for (int i = 0; i < nrow; ++i)
        for (int j = 0; j < ncol; ++j) {
            if (j < ncol - 1)
                qx[static_cast<std::size_t>(i * ncol + j)] = qxArea * dy * 50.0f;
            if (i < nrow - 1)
                qy[static_cast<std::size_t>(i * ncol + j)] = qyArea * dx * 50.0f;
        }
    cio::LinkLabel l;
    l.ncol = ncol;
    l.nrow = nrow;
    l.nlay = 1;
    l.text = "THKSAT";
    w.writeTerm(l, thk);
    // QXX and QYY are written only when the grid has at least two columns or two rows.
    if (ncol >= 2) {
        l.text = "QXX";
        w.writeTerm(l, qx);
    }
    if (nrow >= 2) {
        l.text = "QYY";
        w.writeTerm(l, qy);
    }
    w.close();
}

// Runs the driver in a scratch directory with the given console answers, keeping the status, the
// console text and the listing read back from VESK.out.
struct DriverRun {
    explicit DriverRun(const std::string& name) : dir(scratch(name)) {}
    int go(const std::string& answers, RunLimits limits = {})
    {
        Session s(dir, answers);
        int rc = status([&] { runVesk(s.io, limits); });
        con = s.con.str();
        s.io.closeAll();
        listing = readFile(dir + "/VESK.out");
        return rc;
    }
    std::string dir, con, listing;
};

// Console answers in prompt order: the listing, basic transport, advection and link files, then n
// so the link file is not printed.
const std::string kPip = "VESK.out\r\nVESK.btn\r\nVESK.adv\r\nflow.ftl\r\nn\r\n";

} // namespace

TEST(Driver, WholeRunInProcess)
{
    DriverRun r("drv-whole");
    writeFile(r.dir + "/VESK.btn", btnText(11, 5, 1, "10.", "10."));
    writeFile(r.dir + "/VESK.adv", kAdv);
    // VESK.in gives the start point, x 15 and y 25, then a total time of 100 and a step of 1, then
    // a third value.
    writeFile(r.dir + "/VESK.in", "       15.       25.\r\n      100.        1.\r\n    1.E-05\r\n");
    writeLink(r.dir + "/flow.ftl", 11, 5, 0.03f, 0.0f);
    ASSERT_EQ(r.go(kPip), 0);
    EXPECT_EQ(r.con, "+Quorvantis V1.0\n"
                     " Flowpath tracking developed by Quillot\n"
                     "\n"
                     " Enter Name for Standard Output File:         \n"
                     " Enter Name for Basic Transport Input File:   \n"
                     " Enter Name for Advection Input File:         \n"
                     " Enter Name for Flow-Transport Link File:     \n"
                     " Print Contents of Flow-Transport Link File for Checking (y/n)? \n");
    // The block stands after the advection package's counts and before the layer types.
    const std::string block = " " + std::string(64, '.') + "\n" +
                              "       5023 ELEMENTS OF THE  X ARRAY USED OUT OF  999999999\n"
                              "       3167 ELEMENTS OF THE IX ARRAY USED OUT OF  999999999\n"
                              " " + std::string(64, '.') + "\n \n";
    const auto at = r.listing.find(block);
    ASSERT_NE(at, std::string::npos) << r.listing;
    EXPECT_LT(r.listing.find("ELEMENTS OF THE IX ARRAY USED BY THE ADV PACKAGE"), at);
    // The layer-type table follows straight after the work-array block.
    EXPECT_EQ(r.listing.find(" LAYER NUMBER  AQUIFER TYPE"), at + block.size());
    EXPECT_LT(r.listing.find("ADVECTION SOLUTION OPTIONS"), r.listing.find("\"THKSAT"));
    EXPECT_NE(r.listing.find(" FLOW SOLUTION IS STEADY-STATE\n SINK/SOURCE COMPONENTS INCLUDED IN FLOW MODEL:\n"
                             " o CONSTANT-HEAD CELLS\n \n ADV3"),
              std::string::npos);
    EXPECT_LT(r.listing.find("MAXIMUM STEPSIZE WHICH MEETS"), r.listing.find("\n 0 2 3 "));
    auto track = lines(readFile(r.dir + "/vesk.dat"));
    // Steps of 1 over a time of 100 give 101 track lines, for times 0 to 100. x gains 10 in 100, a
    // speed of 0.1, which is the flux 0.03 over the porosity 0.3; y stays at 25.
    ASSERT_EQ(track.size(), 101u);
    EXPECT_EQ(track[0], "          15.00          25.00            0.0");
    EXPECT_EQ(track[100], "          25.00          25.00          100.0");
}

TEST(Driver, AdvectionOffShiftsTheAnswersAndTrackingIsRefused)
{
    DriverRun r("drv-noadv");
    // The flag line " F F T" turns the first package off. No advection file is asked for, so each
    // later answer moves up one place.
    writeFile(r.dir + "/VESK.btn", btnText(5, 5, 1, "10.", "10.", " F F T"));
    writeFile(r.dir + "/VESK.in", "15 25\n100 1\n0.00001\n");
    writeFile(r.dir + "/vesk.dat", "earlier track\n");
    writeLink(r.dir + "/flow.ftl", 5, 5, 0.03f, 0.0f);
    EXPECT_EQ(r.go("VESK.out\nVESK.btn\nflow.ftl\nyes\n"), 1);
    EXPECT_EQ(r.con.find("Advection Input File"), std::string::npos);
    EXPECT_NE(r.con.find(" ERROR: PARTICLE TRACKING NEEDS THE ADVECTION PACKAGE WITH A PARTICLE SCHEME:"),
              std::string::npos);
    // The refused run leaves the earlier vesk.dat as it was.
    EXPECT_EQ(readFile(r.dir + "/vesk.dat"), "earlier track\n");
    // "yes" prints the link file's arrays.
    EXPECT_NE(r.listing.find(std::string(61, ' ') + "LAYER   1"), std::string::npos);
    EXPECT_NE(r.listing.find("        471 ELEMENTS OF THE  X ARRAY USED OUT OF"), std::string::npos);
}

TEST(Driver, SourceFileFaults)
{
    // For cases with an empty message, find("") always returns 0, so they check only the status
    // and the untouched track file. Status 1 marks a refused time step; status 2 marks a missing,
    // short or unreadable VESK.in, or a value that is not finite.
    struct Case {
        const char* name;
        const char* veskIn;  // nullptr: no file
        int status;
        const char* message;
    } cases[] = {
        {"drv-dt0", "15 25\n100 0\n0.00001\n", 1, " ERROR: THE TIME STEP OF THE TRACKING MUST BE >0 IN vesk.in"},
        {"drv-dtneg", "15 25\n100,-1\n0.00001\n", 1, " ERROR: THE TIME STEP OF THE TRACKING MUST BE >0 IN vesk.in"},
        {"drv-noin", nullptr, 2, ""},
        {"drv-shortin", "15 25\n100 1\n", 2, ""},
        {"drv-textin", "15 x\n100 1\n1\n", 2, ""},
        {"drv-nanin", "nan nan\n100 1\n1\n", 2, ""},
        {"drv-infin", "15 25\n1e39 1\n1\n", 2, ""},
    };
    for (const auto& c : cases) {
        DriverRun r(c.name);
        writeFile(r.dir + "/VESK.btn", btnText(5, 5, 1, "10.", "10."));
        writeFile(r.dir + "/VESK.adv", kAdv);
        if (c.veskIn)
            writeFile(r.dir + "/VESK.in", c.veskIn);
        writeFile(r.dir + "/vesk.dat", "earlier track\n");
        writeLink(r.dir + "/flow.ftl", 5, 5, 0.03f, 0.0f);
        EXPECT_EQ(r.go(kPip), c.status) << c.name;
        EXPECT_NE(r.con.find(c.message), std::string::npos) << c.name;
        EXPECT_EQ(readFile(r.dir + "/vesk.dat"), "earlier track\n") << c.name;
    }
}

TEST(Driver, WorkArrayLimitAndMemory)
{
    // 328515 columns by 169 rows take exactly 999,999,999 elements of X: accepted,
    // then refused for memory under a small limit.
    DriverRun ok("drv-limit-ok");
    writeFile(ok.dir + "/VESK.btn", btnText(328515, 169, 1, "1.", "1.", " F F T"));
    writeLink(ok.dir + "/flow.ftl", 1, 1, 0.0f, 0.0f);
    // The element count passes the limit, and the run then stops with NOT ENOUGH MEMORY under
    // RunLimits{1 << 20}.
    EXPECT_EQ(ok.go("VESK.out\nVESK.btn\nflow.ftl\n\n", RunLimits{1 << 20}), 1);
    EXPECT_NE(ok.listing.find("  999999999 ELEMENTS OF THE  X ARRAY USED OUT OF  999999999\n"), std::string::npos);
    EXPECT_EQ(ok.listing.find("MUST BE DIMENSIONED LARGER"), std::string::npos);
    // rfind('?') finds the last prompt. The 3 skipped characters are the question mark, the blank
    // after it and the newline, leaving what the run printed next.
    EXPECT_EQ(ok.con.substr(ok.con.rfind('?') + 3), " STOP.  NOT ENOUGH MEMORY\n");

    // One element more stops the run in the listing, with nothing on the console.
    DriverRun big("drv-limit-big");
    // 14084507 columns by 4 layers come to one element over the limit of 999,999,999 in X.
    writeFile(big.dir + "/VESK.btn", btnText(14084507, 1, 4, "1.", "1.", " F F T"));
    writeLink(big.dir + "/flow.ftl", 1, 1, 0.0f, 0.0f);
    EXPECT_EQ(big.go("VESK.out\nVESK.btn\nflow.ftl\n\n"), 1);
    EXPECT_NE(big.listing.find(" " + std::string(64, '.') + "\n" +
                               " 1000000000 ELEMENTS OF THE  X ARRAY USED OUT OF  999999999\n"
                               "  112676061 ELEMENTS OF THE IX ARRAY USED OUT OF  999999999\n"
                               " " + std::string(64, '.') + "\n \n"
                               " ****** X ARRAY MUST BE DIMENSIONED LARGER ******\n"),
              std::string::npos)
        << big.listing;
    EXPECT_EQ(big.con.substr(big.con.rfind('?') + 3), "");

    // Without a particle scheme only the layer indices take room, in IX.
    DriverRun ix("drv-limit-ix");
    writeFile(ix.dir + "/VESK.btn", btnText(5, 5, 1, "10.", "10."));
    // The first field 0 gives no particle scheme. The third field, 999999947, brings IX to exactly
    // the limit; 999999948 below goes one past it.
    writeFile(ix.dir + "/VESK.adv", "         0       0.5 999999947         1\n");
    writeLink(ix.dir + "/flow.ftl", 5, 5, 0.0f, 0.0f);
    EXPECT_EQ(ix.go(kPip, RunLimits{1 << 20}), 1);
    EXPECT_NE(ix.listing.find("  999999999 ELEMENTS OF THE IX ARRAY USED OUT OF  999999999\n"), std::string::npos);
    EXPECT_EQ(ix.listing.find("****** IX ARRAY MUST BE DIMENSIONED LARGER"), std::string::npos);
    DriverRun ix2("drv-limit-ix2");
    writeFile(ix2.dir + "/VESK.btn", btnText(5, 5, 1, "10.", "10."));
    writeFile(ix2.dir + "/VESK.adv", "         0       0.5 999999948         1\n");
    writeLink(ix2.dir + "/flow.ftl", 5, 5, 0.0f, 0.0f);
    EXPECT_EQ(ix2.go(kPip), 1);
    // Only the IX message appears, preceded by a blank line.
    EXPECT_NE(ix2.listing.find(" \n ****** IX ARRAY MUST BE DIMENSIONED LARGER ******\n"), std::string::npos);
    EXPECT_EQ(ix2.listing.find("****** X ARRAY"), std::string::npos);
}

TEST(Driver, GridsTooLargeToCountStopAtTheWorkArrayLimit)
{
    // Totals beyond the counters' range are refused by the limit test like any
    // other total beyond it; 2^21 x 2^21 x 2^22 cells would wrap a 64-bit product to 0.
    struct Case {
        long ncol, nrow, nlay;
    } cases[] = {{2000, 2000, 2000}, {2097152, 2097152, 4194304}, {2147483647, 2147483647, 2147483647}};
    int n = 0;
    for (const auto& c : cases) {
        DriverRun r("drv-limit-huge-" + std::to_string(n++));
        writeFile(r.dir + "/VESK.btn", btnText(c.ncol, c.nrow, 1, "1.", "1.", " F F T"));
        std::string btn = readFile(r.dir + "/VESK.btn");
        // The layer count of the size line only; the arrays are never reached.
        const std::size_t sizeLine = btn.find("\r\n", btn.find("\r\n") + 2) + 2;
        btn.replace(sizeLine, 10, right(std::to_string(c.nlay), 10));
        writeFile(r.dir + "/VESK.btn", btn);
        writeLink(r.dir + "/flow.ftl", 1, 1, 0.0f, 0.0f);
        EXPECT_EQ(r.go("VESK.out\nVESK.btn\nflow.ftl\n\n"), 1) << n;
        // Counts too large for their field print as ten asterisks, and both limit messages follow.
        EXPECT_NE(r.listing.find(" " + std::string(64, '.') + "\n" +
                                 " ********** ELEMENTS OF THE  X ARRAY USED OUT OF  999999999\n"
                                 " ********** ELEMENTS OF THE IX ARRAY USED OUT OF  999999999\n"
                                 " " + std::string(64, '.') + "\n \n"
                                 " ****** X ARRAY MUST BE DIMENSIONED LARGER ******\n"
                                 " ****** IX ARRAY MUST BE DIMENSIONED LARGER ******\n"),
                  std::string::npos)
            << r.listing;
        // The console again holds nothing after the last prompt.
        EXPECT_EQ(r.con.substr(r.con.rfind('?') + 3), "") << n;
    }
}

TEST(Driver, NotEnoughMemoryWhenTheSystemRefuses)
{
#ifdef PD_SANITIZE_BUILD
    GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer's shadow memory";
#endif
    // About 800 MB of work arrays under an address-space limit of 400 MB.
    std::string dir = scratch("drv-ulimit");
    writeFile(dir + "/VESK.btn", btnText(2000000, 6, 1, "1.", "1.", " F F T"));
    writeLink(dir + "/flow.ftl", 1, 1, 0.0f, 0.0f);
    writeFile(dir + "/stdin.txt", "VESK.out\nVESK.btn\nflow.ftl\nn\n");
    // PD_BIN_DIR must name the directory that holds the built VESK program.
    const char* bin = std::getenv("PD_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    // Runs VESK in the scratch directory under ulimit -v 400000, counted in kilobytes. The answers
    // come from stdin.txt, and both output streams go to console.txt.
    std::string cmd = "cd '" + dir + "' && (ulimit -v 400000; '" + bin + "/VESK' < stdin.txt > console.txt 2>&1)";
    int rc = std::system(cmd.c_str());
    // The subshell runs VESK last, so the shell's exit code is the program's.
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    const std::string out = readFile(dir + "/console.txt");
    EXPECT_NE(out.find("\n STOP.  NOT ENOUGH MEMORY\n"), std::string::npos) << out;
}

// The contour program run end to end in a scratch folder.

#include "con.h"

#include <Scratch.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p)
{
    // The file is read in binary, so every byte, CR included, is compared as the program wrote it.
    // A missing file reads as an empty string.
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text)
{
    // Binary, so the CR LF case puts exactly those bytes in the file.
    std::ofstream f(p, std::ios::binary);
    f << text;
}

struct RunResult {
    // Stays -1 when the program did not exit normally.
    int status = -1;
    std::string out, err;
};

class ContourRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a folder named after it, so tests never share files.
        dir_ = pdtest::scratchFolder(std::string("contour_") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        // A failed test leaves its folder in place so it can be looked at.
        if (!HasFailure())
            fs::remove_all(dir_);
    }

    RunResult run()
    {
        // The program runs with the scratch folder as its current folder, where it looks for its
        // files.
        const std::string cmd = "cd '" + dir_.string() + "' && '" + CONTOUR_EXE + "' > stdout.txt 2> stderr.txt";
        const int rc = std::system(cmd.c_str());
        RunResult r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = readFile(dir_ / "stdout.txt");
        r.err = readFile(dir_ / "stderr.txt");
        // The output files are removed so that the next run in a loop of cases starts with only
        // the program's own files.
        fs::remove(dir_ / "stdout.txt");
        fs::remove(dir_ / "stderr.txt");
        return r;
    }
    void put(const std::string& name, const std::string& text) { writeFile(dir_ / name, text); }
    std::string get(const std::string& name) { return readFile(dir_ / name); }
    bool has(const std::string& name) { return fs::exists(dir_ / name); }

    fs::path dir_;
};

// A grid file of a cone z = distance from the centre, nodes 1 apart.
std::string coneGrid(int nx, int ny, const std::string& headerSep = "\n", const std::string& rowSep = "",
                     const std::string& eol = "\n", int perLine = 0)
{
    std::ostringstream s;
    // The centre lies halfway across, and the header's z range runs from 0 to the corner distance.
    // For coneGrid(9, 7) the centre is (4, 3) and the range is 0 to 5.
    const double cx = (nx - 1) / 2.0, cy = (ny - 1) / 2.0;
    s << "DSAA" << eol << nx << " " << ny << headerSep << "0 " << nx - 1 << headerSep << "0 " << ny - 1
      << headerSep << "0 " << std::hypot(cx, cy) << eol;
    for (int j = 0; j < ny; ++j) {
        if (j > 0)
            s << rowSep;
        for (int i = 0; i < nx; ++i) {
            s << std::hypot(i - cx, j - cy);
            const bool last = i == nx - 1;
            // perLine breaks up a row: with 9 values and perLine 4, the lines hold 4, 4 and 1
            // values.
            s << (last || (perLine > 0 && (i + 1) % perLine == 0) ? eol : " ");
        }
    }
    return s.str();
}

struct BlnLine {
    int n;
    double level;
    std::vector<std::pair<double, double>> pts;
};

// Parses CONTOUR.bln by its columns; fails the test on a malformed file.
std::vector<BlnLine> parseBln(const std::string& text)
{
    std::vector<BlnLine> out;
    std::istringstream s(text);
    std::string line;
    while (std::getline(s, line)) {
        // A header is an I5 then an F15.5, 20 columns. Each point line is two F15.5 fields, 30
        // columns.
        EXPECT_EQ(line.size(), 20u) << "header: " << line;
        BlnLine b;
        b.n = std::stoi(line.substr(0, 5));
        b.level = std::stod(line.substr(5, 15));
        for (int k = 0; k < b.n; ++k) {
            EXPECT_TRUE(std::getline(s, line));
            EXPECT_EQ(line.size(), 30u) << "point: " << line;
            b.pts.emplace_back(std::stod(line.substr(0, 15)), std::stod(line.substr(15, 15)));
        }
        out.push_back(std::move(b));
    }
    return out;
}

TEST(NodlocTest, CoordinatesAccumulateInSinglePrecision)
{
    // Ten spacings of 0.1f summed in float must match the float running sum below, step for step.
    const float delx[11] = {0, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    const float dely[2] = {0, 2.5f};
    float xloc[11], yloc[2];
    contour::nodloc(delx, dely, xloc, yloc, 11, 2, 0.0f, -1.0f);
    float sum = 0.0f;
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(xloc[i], sum) << i;
        sum += 0.1f;
    }
    EXPECT_NE(xloc[10], 1.0f) << "the last node may differ from XMAX";
    EXPECT_EQ(yloc[0], -1.0f);
    EXPECT_EQ(yloc[1], 1.5f);
}

const char* kStart = " Contouring groundwater data...\n";

TEST_F(ContourRun, ConeOfLargestGridGivesCirclesAndAnEmptyOutFile)
{
    put("CONTOUR.grd", coneGrid(156, 156));
    put("CONTOUR.in", "         3\n     10.25\n     40.25\n     70.25\n");
    // A stale CONTOUR.out must be replaced by an empty one.
    put("CONTOUR.out", "left over\n");
    const RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kStart);
    EXPECT_TRUE(has("CONTOUR.out"));
    EXPECT_EQ(get("CONTOUR.out"), "");
    const auto lines = parseBln(get("CONTOUR.bln"));
    // 156 is the largest square grid the X array takes; 157 needs 25277 elements. The cone's
    // centre is (77.5, 77.5) and the largest radius, 70.25, stays inside the grid, so each level
    // is one closed circle. 0.02 allows for the straight pieces between nodes 1 apart.
    ASSERT_EQ(lines.size(), 3u);
    const double levels[] = {10.25, 40.25, 70.25};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(lines[k].level, levels[k]);
        EXPECT_EQ(lines[k].pts.front(), lines[k].pts.back());
        for (const auto& [x, y] : lines[k].pts)
            EXPECT_NEAR(std::hypot(x - 77.5, y - 77.5), levels[k], 0.02);
    }
}

TEST_F(ContourRun, GridsBeyondTheWorkArraysAreRefused)
{
    struct Case {
        int n;
        std::string console;
    } cases[] = {
        {157, "   25277 ELEMENTS IN THE X ARRAY HAVE BEEN USED OUT OF  25000\n"
              "    ***X ARRAY MUST BE DIMENSIONED LARGER***\n"},
        {159, "   25917 ELEMENTS IN THE X ARRAY HAVE BEEN USED OUT OF  25000\n"
              "    ***X ARRAY MUST BE DIMENSIONED LARGER***\n"
              "   50562 ELEMENTS IN THE IX ARRAY HAVE BEEN USED OUT OF  50000\n"
              "    ***IX ARRAY MUST BE DIMENSIONED LARGER***\n"},
    };
    // 157 overflows only X, since IX needs 49298 elements. 159 overflows both, and both messages
    // come out before the stop.
    for (const Case& c : cases) {
        put("CONTOUR.grd", coneGrid(c.n, c.n));
        put("CONTOUR.in", "1\n10.0\n");
        put("CONTOUR.bln", "    2       1.00000\n        0.00000        0.00000\n        1.00000        1.00000\n");
        const RunResult r = run();
        EXPECT_NE(r.status, 0) << c.n;
        EXPECT_EQ(r.out, c.console) << c.n;
        // The stale line file comes out empty because the outputs are created before the sizes are
        // checked.
        EXPECT_EQ(get("CONTOUR.bln"), "") << "no lines of an earlier run are left";
        EXPECT_TRUE(has("CONTOUR.out"));
    }
}

TEST_F(ContourRun, HugeOrEmptyGridSizesAreRefusedWithoutWrapping)
{
    struct Case {
        const char* header;
        const char* console;
    } cases[] = {
        // 65536 x 65536 wraps to 0 in 32 bits.
        {"65536 65536", "*******"},
        {"2147483647 2147483647", "*******"},
        {"0 10", "   ***GRID SIZE NX = 0 NY = 10 IS NOT VALID***\n"},
        {"10 -3", "   ***GRID SIZE NX = 10 NY = -3 IS NOT VALID***\n"},
    };
    for (const Case& c : cases) {
        // Only the header matters here: every refusal comes before any row is read.
        put("CONTOUR.grd", std::string("DSAA\n") + c.header + "\n0 1\n0 1\n0 1\n1 2\n3 4\n");
        put("CONTOUR.in", "1\n1.5\n");
        const RunResult r = run();
        EXPECT_NE(r.status, 0) << c.header;
        // The huge sizes give counts too wide for the seven-column field, which show as stars. The
        // empty sizes give the size message.
        EXPECT_NE(r.out.find(c.console), std::string::npos) << c.header << ": " << r.out;
        // None of the cases gets as far as the start message.
        EXPECT_EQ(r.out.find("Contouring"), std::string::npos) << c.header;
        EXPECT_EQ(get("CONTOUR.bln"), "");
    }
}

TEST_F(ContourRun, LayoutsOfTheInputFilesReadTheSame)
{
    struct Case {
        const char* what;
        std::string grd, in;
    } cases[] = {
        {"five-line header, rows not separated", coneGrid(9, 7), "2\n1.5\n2.5\n"},
        {"other first line", "grid\n" + coneGrid(9, 7).substr(5), "2\n1.5 2.5\n"},
        {"header on one line", coneGrid(9, 7, " "), "2 extra\n1.5,2.5 9.9\n"},
        {"rows separated by empty lines", coneGrid(9, 7, "\n", "\n"), "2\n1.5\n\n2.5\n"},
        {"rows spread over lines, CR LF", coneGrid(9, 7, "\r\n", "\r\n", "\r\n", 4), "2\r\n1.5\r\n2.5\r\n"},
    };
    std::string expected;
    // Every layout must give the same CONTOUR.bln as the first case, which must hold two lines:
    // the header on one line or five, any first line, empty lines between rows, rows spread over
    // several lines, CR LF line ends, and extra text or commas in CONTOUR.in.
    for (const Case& c : cases) {
        put("CONTOUR.grd", c.grd);
        put("CONTOUR.in", c.in);
        const RunResult r = run();
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        const std::string bln = get("CONTOUR.bln");
        if (expected.empty()) {
            expected = bln;
            ASSERT_EQ(parseBln(bln).size(), 2u);
        }
        EXPECT_EQ(bln, expected) << c.what;
    }
}

TEST_F(ContourRun, FileNamesInAnyCase)
{
    // The inputs are found whatever the case of their names; the output is still written as
    // CONTOUR.bln.
    put("contour.GRD", coneGrid(9, 7));
    put("Contour.In", "1\n2.5\n");
    const RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(parseBln(get("CONTOUR.bln")).size(), 1u);
}

TEST_F(ContourRun, NoLevelsOrASingleRowGiveAnEmptyFile)
{
    struct Case {
        const char* what;
        std::string grd, in;
    } cases[] = {
        {"count 0", coneGrid(9, 7), "0\n"},
        {"negative count", coneGrid(9, 7), "-4\n1.5\n"},
        {"single row", "DSAA\n5 1\n0 4\n0 0\n0 4\n0 1 2 3 4\n", "1\n2.5\n"},
        {"single column", "DSAA\n1 5\n0 0\n0 4\n0 4\n0\n1\n2\n3\n4\n", "1\n2.5\n"},
    };
    // No levels, or a grid without cells (a single row or column), leave the start message and an
    // empty line file in place of the stale one.
    for (const Case& c : cases) {
        put("CONTOUR.grd", c.grd);
        put("CONTOUR.in", c.in);
        put("CONTOUR.bln", "stale\n");
        const RunResult r = run();
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, kStart) << c.what;
        EXPECT_EQ(get("CONTOUR.bln"), "") << c.what;
    }
}

TEST_F(ContourRun, InputErrorsStopWithAnEmptyBlankingFile)
{
    struct Case {
        const char* what;
        const char* grdName;
        std::string grd;
        const char* inName;
        std::string in;
    } cases[] = {
        {"CONTOUR.in missing", "CONTOUR.grd", coneGrid(9, 7), nullptr, ""},
        {"CONTOUR.grd missing", nullptr, "", "CONTOUR.in", "1\n2.5\n"},
        {"text in a row", "CONTOUR.grd", "DSAA\n3 2\n0 2\n0 1\n0 1\n1 2 x\n3 4 5\n", "CONTOUR.in", "1\n2.5\n"},
        {"grid ends inside a row", "CONTOUR.grd", "DSAA\n3 2\n0 2\n0 1\n0 1\n1 2 3\n3 4\n", "CONTOUR.in", "1\n2.5\n"},
        {"NX as a real", "CONTOUR.grd", "DSAA\n3.0 2\n0 2\n0 1\n0 1\n1 2 3\n3 4 5\n", "CONTOUR.in", "1\n2.5\n"},
        {"too few levels", "CONTOUR.grd", coneGrid(9, 7), "CONTOUR.in", "3\n1.5\n2.5\n"},
        {"nan in a row", "CONTOUR.grd", "DSAA\n3 2\n0 2\n0 1\n0 1\n1 2 nan\n3 4 5\n", "CONTOUR.in", "1\n2.5\n"},
        {"a value beyond the reals", "CONTOUR.grd", "DSAA\n3 2\n0 2\n0 1\n0 1\n1 2 3\n3 1e39 5\n", "CONTOUR.in",
         "1\n2.5\n"},
        {"infinite XMAX", "CONTOUR.grd", "DSAA\n3 2\n0 inf\n0 1\n0 1\n1 2 3\n3 4 5\n", "CONTOUR.in", "1\n2.5\n"},
        {"nan level", "CONTOUR.grd", coneGrid(9, 7), "CONTOUR.in", "2\n1.5\nnan\n"},
    };
    for (const Case& c : cases) {
        // Both inputs are removed first so that files from the previous case cannot satisfy a
        // missing-file case.
        fs::remove(dir_ / "CONTOUR.grd");
        fs::remove(dir_ / "CONTOUR.in");
        if (c.grdName)
            put(c.grdName, c.grd);
        if (c.inName)
            put(c.inName, c.in);
        // Every error must end with a non-zero status, a message on stderr and an existing but
        // empty CONTOUR.bln.
        put("CONTOUR.bln", "    2       1.00000\n        0.00000        0.00000\n        1.00000        1.00000\n");
        const RunResult r = run();
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_FALSE(r.err.empty()) << c.what;
        EXPECT_TRUE(has("CONTOUR.bln")) << c.what;
        EXPECT_EQ(get("CONTOUR.bln"), "") << c.what;
    }
}

TEST_F(ContourRun, OnlyTheFirstHundredLevelsAreTraced)
{
    put("CONTOUR.grd", coneGrid(31, 31));
    std::string in = "150\n";
    for (int k = 0; k < 150; ++k)
        in += std::to_string(0.1 * (k + 1)) + "\n";
    put("CONTOUR.in", in);
    const RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("FIRST 100 OF 150 LEVELS"), std::string::npos) << r.out;
    const auto lines = parseBln(get("CONTOUR.bln"));
    ASSERT_FALSE(lines.empty());
    // The levels run from 0.1 to 15.0 on a cone reaching about 21.2. Only the first 100 are
    // traced, in order, so the last line written is at 0.1 * 100 = 10.0.
    EXPECT_NEAR(lines.back().level, 10.0, 1e-6);
}

} // namespace

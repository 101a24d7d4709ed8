/*
 * Runs MORVIK as a program in scratch folders and checks the exit status, the console output and
 * VESK.bln text for text. Every case uses the grid echo kEcho: its 10-unit cells put the outer
 * corner at 100 - 5 = 95 and 150 + 5 = 155, so each expected map coordinate is 95 plus the track x
 * and 155 minus the track y.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) { return ciotest::scratch("morvik_" + name); }
int runMorvik(const fs::path& dir) { return ciotest::runIn(dir, "MORVIK"); }
using ciotest::readText;
using ciotest::writeText;

// ZENDRIL.out of a grid XMIN 100, XMAX 200, NX 11, YMIN 50, YMAX 150, NY 11.
const char* kEcho =
    "        11        11\r\n"
    "        100.000        200.000\r\n"
    "         50.000        150.000\r\n"
    "          0.000          1.000\r\n";

} // namespace

TEST(Morvik, CornerAndBlankingLineLayout)
{
    struct Case {
        const char* what;
        const char* dat;
        const char* bln;
    };
    // In the third case, 5.5 -5.5 maps to 95 + 5.5 = 100.50 and 155 + 5.5 = 160.50. The fourth
    // number on that line is not read, and the two-number last line gives no point, so the count
    // is 2.
    std::vector<Case> cases = {
        {"corner (95,155)", "          10.00          20.00            3.5\r\n",
         "         1\n         105.00         135.00            3.5\n"},
        {"empty track", "", "         0\n"},
        {"blank lines skipped, fourth number ignored, short last line dropped",
         "0 0 0\n\n\n5.5 -5.5 12.25 99\n1 2\n",
         "         2\n          95.00         155.00            0.0\n"
         "         100.50         160.50           12.2\n"},
        {"track in fixed fields as the tracker writes it",
         "          50.00          50.00            0.0\n         150.00          75.25         1234.5\n",
         "         2\n         145.00         105.00            0.0\n"
         "         245.00          79.75         1234.5\n"},
    };
    for (const auto& c : cases) {
        fs::path dir = scratch("layout");
        writeText(dir / "ZENDRIL.out", kEcho);
        writeText(dir / "vesk.dat", c.dat);
        ASSERT_EQ(runMorvik(dir), 0) << c.what;
        // The console output, collected in stdout.txt, must stay empty on a successful run.
        EXPECT_EQ(readText(dir / "stdout.txt"), "") << c.what;
        EXPECT_EQ(readText(dir / "VESK.bln"), c.bln) << c.what;
    }
}

TEST(Morvik, LongTracksAreKeptWhole)
{
    fs::path dir = scratch("long");
    writeText(dir / "ZENDRIL.out", kEcho);
    std::ostringstream dat;
    // 36501 points check that the whole track is kept. The last point, k = 36500, has x 365.00 and
    // y 1.0, which map to 95 + 365 = 460.00 and 155 - 1 = 154.00.
    const int n = 36501;
    for (int k = 0; k < n; ++k) dat << "  " << k * 0.01 << " 1.0 " << k << ".0\n";
    writeText(dir / "VESK.dat", dat.str());
    ASSERT_EQ(runMorvik(dir), 0);
    std::istringstream bln(readText(dir / "VESK.bln"));
    std::string line, last;
    std::getline(bln, line);
    EXPECT_EQ(line, "     36501");
    int count = 0;
    while (std::getline(bln, line)) { last = line; ++count; }
    EXPECT_EQ(count, n);
    EXPECT_EQ(last, "         460.00         154.00        36500.0");
}

TEST(Morvik, ErrorStopsFailTheRun)
{
    struct Case {
        const char* what;
        const char* echo;  // nullptr: no ZENDRIL.out
        const char* dat;   // nullptr: no VESK.dat
        int status;
    };
    // Input and number errors expect status 2. Only the one-column grid expects 1, the status of
    // MORVIK's own cio::stop.
    std::vector<Case> cases = {
        {"ZENDRIL.out missing", nullptr, "1 2 3\n", 2},
        {"ZENDRIL.out holds the size error",
         "  ERROR - number of cols or rows was greater than the maximum number allowed.\n", "1 2 3\n", 2},
        {"VESK.dat missing", kEcho, nullptr, 2},
        {"text in the track", kEcho, "1 2 3\n4 five 6\n", 2},
        {"track point not a number", kEcho, "         nan         nan            0.0\n", 2},
        {"track time beyond the reals", kEcho, "1 2 3\n4 5 1e39\n", 2},
        {"corner not a number", "        11        11\n nan 200\n 50 150\n", "1 2 3\n", 2},
        {"one-column grid", "         1        11\n 100 100\n 50 150\n", "1 2 3\n", 1},
    };
    for (const auto& c : cases) {
        fs::path dir = scratch("errors");
        // A stale VESK.bln must survive every failure, because MORVIK creates it only after the
        // grid and the whole track have been read.
        writeText(dir / "VESK.bln", "earlier");
        if (c.echo) writeText(dir / "ZENDRIL.out", c.echo);
        if (c.dat) writeText(dir / "VESK.dat", c.dat);
        EXPECT_EQ(runMorvik(dir), c.status) << c.what;
        EXPECT_EQ(readText(dir / "VESK.bln"), "earlier") << c.what;
    }
}

// The VESK program driven through standard input.
#include "VeskTestUtil.h"

#include <gtest/gtest.h>

using namespace vesk::test;

// An unopenable name and an empty name each bring a new prompt. A BTN file with zero rows stops
// with status 1, and input that runs out before any BTN file opens gives status 2.
TEST(Program, DialogueAsksAgainAndErrorStopsAreNonZero)
{
    std::string dir = scratch("prog-dialogue");
    // The third line reads as [NLAY] 1, [NROW] 0, [NCOL] 10, which the expected error message
    // echoes.
    writeFile(dir + "/VESK.btn", "h1\r\nh2\r\n         1         0        10         1\r\n\r\n T T T T F F F F F F\r\n");
    std::string out;
    // The answers are the output name, a missing file, an empty line and then the real BTN file.
    int rc = runProgram(dir, "VESK.out\r\nmissing.btn\r\n\r\nVESK.btn\r\n", out);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(out, "+Quorvantis V1.0\n"
                   " Flowpath tracking developed by Quillot\n"
                   "\n"
                   " Enter Name for Standard Output File:         \n"
                   " Enter Name for Basic Transport Input File:   \n"
                   " Error: File Cannot Be Found or Opened =>missing.btn" + std::string(39, ' ') + "\n"
                   " Please Try Again =>\n"
                   " Error: File Name Not Given.\n"
                   " Please Try Again =>\n"
                   "\n"
                   " ERROR: THE NUMBERS OF LAYERS, ROWS AND COLUMNS MUST BE >0 IN [BTN] INPUT FILE.\n"
                   " [NLAY] =          1  [NROW] =          0  [NCOL] =         10\n");
    // Input that ends before a name opens is an input error.
    EXPECT_EQ(runProgram(dir, "VESK.out\r\nmissing.btn\r\n", out), 2);
}

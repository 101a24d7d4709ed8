/*
 * Tests the grid readers and writers. The strict readers want the id line, then the NX NY pair and
 * the x, y and z min/max pairs each on a line of their own, and rows separated by one line. The
 * free readers take the header and the values in any line layout. Each reader works on a TextIn
 * that is either attached to literal text or opened on a file in a scratch folder. The writers'
 * files are read back to check that every value returns unchanged.
 */
#include "cio/AsciiGrid.h"

#include <Scratch.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace cio;
namespace fs = std::filesystem;

namespace {

// A grid of 3 by 2 with x from 100 to 200, y from 50 to 150 and z from 1 to 6. Its two rows are
// separated by an empty line, and every line ends in CRLF.
const char* kStrict =
    "DSAA\r\n"
    "3 2\r\n"
    "100 200\r\n"
    "50 150\r\n"
    "1 6\r\n"
    "1 2 3\r\n"
    "\r\n"
    "4 5 6\r\n";

} // namespace

TEST(AsciiGrid, StrictReading)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<float> want;  // file order
    };
    // Every case must give the same header and values, whatever the surplus numbers, surplus
    // lines, separator text or odd id line.
    std::vector<Case> cases = {
        {"strict form", kStrict, {1, 2, 3, 4, 5, 6}},
        {"other id line, row over two lines, surplus numbers",
         "grid\n3 2\n100 200\n50 150\n1 6\n1 2\n3 99\nseparator text\n4 5 6 7\n", {1, 2, 3, 4, 5, 6}},
        {"extra lines at the end", std::string(kStrict) + "\n\nrubbish\n", {1, 2, 3, 4, 5, 6}},
        {"blank value is a value", "DSAA\n3 2\n0 2\n0 1\n0 1\n1 1.70141e38 3\n\n4 5 6\n",
         {1, 1.70141e38f, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        TextIn in;
        in.attachText(c.text);
        GridHeader h;
        ASSERT_EQ(readGridHeaderStrict(in, h), IoStat::Ok) << c.what;
        EXPECT_EQ(h.nx, 3);
        EXPECT_EQ(h.ny, 2);
        std::vector<float> v(6);
        ASSERT_EQ(readGridValuesStrict(in, h, v), IoStat::Ok) << c.what;
        EXPECT_EQ(v, c.want) << c.what;
    }
    TextIn in;
    in.attachText(kStrict);
    GridHeader h;
    ASSERT_EQ(readGridHeaderStrict(in, h), IoStat::Ok);
    EXPECT_EQ(h.id, "DSAA");
    EXPECT_EQ(h.xmin, 100.0f);
    EXPECT_EQ(h.ymax, 150.0f);
    EXPECT_EQ(h.zmax, 6.0f);
    // The spacing is the range over the gaps between points: dx = (200-100)/(3-1) = 50 and dy =
    // (150-50)/(2-1) = 100.
    EXPECT_DOUBLE_EQ(gridDx(h), 50.0);
    EXPECT_DOUBLE_EQ(gridDy(h), 100.0);
    std::vector<float> v(6);
    // The file gives 1 2 3 and then 4 5 6, so NorthFirst stores the second file row first.
    ASSERT_EQ(readGridValuesStrict(in, h, v, GridRows::NorthFirst), IoStat::Ok);
    EXPECT_EQ(v, (std::vector<float>{4, 5, 6, 1, 2, 3}));  // row 1 is the north row
}

TEST(AsciiGrid, StrictReadingFaults)
{
    // NX written as a real is an input error
    TextIn in;
    in.attachText("DSAA\n100.0 2\n0 1\n0 1\n0 1\n");
    GridHeader h;
    EXPECT_EQ(readGridHeaderStrict(in, h), IoStat::Error);
    // a header on one line: the later pairs are lost and the read runs out
    in.attachText("DSAA\n3 2 100 200 50 150 1 6\n1 2 3\n\n4 5 6\n");
    EXPECT_EQ(readGridHeaderStrict(in, h), IoStat::End);
    EXPECT_EQ(h.xmin, 1.0f);  // the rows were taken for header pairs
    EXPECT_EQ(h.ymin, 4.0f);
    std::vector<float> v(6);
    // rows without separators: the first line of row 2 is discarded
    in.attachText("DSAA\n3 2\n0 1\n0 1\n0 1\n1 2 3\n4 5 6\n");
    ASSERT_EQ(readGridHeaderStrict(in, h), IoStat::Ok);
    EXPECT_EQ(readGridValuesStrict(in, h, v), IoStat::End);
    // one-row and one-column grids divide by zero in the spacing
    h.nx = 1;
    h.xmin = h.xmax = 5;
    EXPECT_TRUE(std::isnan(gridDx(h)));
}

TEST(AsciiGrid, FreeReadingsAndWriters)
{
    // header on one or two lines, rows separated or not
    for (const char* text : {"DSAA\n3 2 100 200 50 150 1 6\n1 2 3\n4 5 6\n",
                             "DSAA\n3 2 100 200\n50 150 1 6\n1 2 3\n\n\n4 5\n6\n", kStrict}) {
        TextIn in;
        in.attachText(text);
        GridHeader h;
        ASSERT_EQ(readGridHeaderFree(in, h), IoStat::Ok) << text;
        EXPECT_EQ(h.nx, 3);
        EXPECT_EQ(h.ymin, 50.0f);
        EXPECT_EQ(h.zmax, 6.0f);
        std::vector<float> v(6);
        ASSERT_EQ(readGridValuesFree(in, h, v), IoStat::Ok) << text;
        EXPECT_EQ(v, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    }

    // 36 values for 12 by 3, each i*1.1-3, with element 5 replaced by the grid blank value. zmax
    // is the last value.
    const fs::path dir = pdtest::scratchFolder("cio_grid_writers");
    GridHeader h;
    h.nx = 12;
    h.ny = 3;
    h.xmin = 0.5f;
    h.xmax = 12345.678f;
    h.ymin = -3;
    h.ymax = 7;
    std::vector<float> vals(36);
    for (int i = 0; i < 36; ++i) vals[i] = float(i) * 1.1f - 3;
    vals[5] = gridBlankValue();
    h.zmin = -3;
    h.zmax = vals[35];
    EXPECT_EQ(std::bit_cast<std::uint32_t>(gridBlankValue()), 0x7EFFFFF8u);
    {
        TextOut o;
        // Both files are closed inside this block before they are read.
        ASSERT_TRUE(o.create((dir / "free.grd").string()));
        writeGrid(o, h, vals);
        o.close();
        TextOut s;
        ASSERT_TRUE(s.create((dir / "strict.grd").string()));
        writeGridStrict(s, h, vals);
        s.close();
    }
    TextIn in;
    ASSERT_TRUE(in.open((dir / "free.grd").string()));
    std::string first;
    ASSERT_EQ(in.readLine(first), IoStat::Ok);
    EXPECT_EQ(first, "DSAA");
    ASSERT_EQ(in.readLine(first), IoStat::Ok);
    EXPECT_EQ(first.substr(0, 8), " 12 3 0.");  // header numbers follow one another
    // The peek at the first two lines moved the position, so the header read must start again from
    // the top.
    ASSERT_TRUE(in.rewind());
    GridHeader back;
    ASSERT_EQ(readGridHeaderFree(in, back), IoStat::Ok);
    std::vector<float> got(36);
    ASSERT_EQ(readGridValuesFree(in, back, got), IoStat::Ok);
    EXPECT_EQ(got, vals);  // nine digits give the floats back exactly
    EXPECT_EQ(back.xmax, h.xmax);

    TextIn sin;
    ASSERT_TRUE(sin.open((dir / "strict.grd").string()));
    ASSERT_EQ(readGridHeaderStrict(sin, back), IoStat::Ok);
    ASSERT_EQ(readGridValuesStrict(sin, back, got), IoStat::Ok);
    EXPECT_EQ(got, vals);
}

// Exact bytes of every base-map record kind and of the extents file, for
// drawings with LF and with CR LF line ends.

#include "DxfFixture.h"

#include <gtest/gtest.h>

using namespace crellin;
using crellin::test::Bytes;

namespace {

// Defines layer SITE with colour 7 in group 62. An entity on SITE that has no group 62 of its own
// is written with colour 7, as TextWithLayerColourIsSixtyBytes expects. An entity with neither a
// layer nor a colour is written with 0.
const std::string kLayer7 = "0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nSITE\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n";

// Each test runs once with LF and once with CR LF line ends. The expected bytes are the same for
// both, so the output must not depend on the drawing's line ends.
class RecordBytes : public ::testing::TestWithParam<const char*> {
protected:
    // Builds a whole drawing from the three sections, turns every line end into the parameter, and
    // converts it. Every conversion must return 1 and must not report endOfFile.
    test::Conversion convert(const std::string& entities, const std::string& tables = kLayer7,
                             const std::string& header = "")
    {
        auto c = test::convertText(test::withEol(test::drawing(entities, tables, header), GetParam()));
        EXPECT_EQ(c.result, 1);
        EXPECT_FALSE(c.endOfFile);
        return c;
    }
};

} // namespace

TEST_P(RecordBytes, Line)
{
    auto c = convert("0\nLINE\n8\nSITE\n62\n3\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n");
    // A LINE record holds kind 0, the colour, then the start and end points as x, y, z doubles: 4
    // + 4 + 6 × 8 = 56 bytes.
    std::string want = Bytes().i32(0).i32(3).f64(0).f64(0).f64(0).f64(10).f64(5).f64(0).str();
    EXPECT_EQ(want.size(), 56u);
    EXPECT_EQ(c.map, want);
}

TEST_P(RecordBytes, TextWithLayerColourIsSixtyBytes)
{
    auto c = convert("0\nTEXT\n8\nSITE\n10\n1\n20\n2\n1\nabc\n");
    // A TEXT record holds kind 4, the colour, x, y, the byte count n of the text including its NUL
    // ("abc" gives 4), then the bytes. After them come two doubles that default to 1.0,
    // justification 0 and angle 0. The fixed part totals 56 bytes.
    std::string want = Bytes().i32(4).i32(7).f64(1).f64(2).i32(4).raw(std::string("abc\0", 4))
                           .f64(1.0).f64(1.0).i32(0).f64(0.0).str();
    EXPECT_EQ(want.size(), 60u); // 56 + n with n = 4
    EXPECT_EQ(c.map, want);
}

TEST_P(RecordBytes, TextFields)
{
    // The first text sets every group, and its value has two leading blanks that the record drops.
    // The second TEXT has no layer, no colour and no group 1.
    auto c = convert("0\nTEXT\n8\nSITE\n62\n2\n10\n-1.5\n20\n2.5\n30\n9\n40\n2.5\n41\n0.8\n50\n90\n"
                     "72\n2\n1\n  Site boundary\n0\nTEXT\n10\n3\n20\n4\n");
    auto recs = test::decodeMap(c.map);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].text, "Site boundary");
    EXPECT_EQ(recs[0].textLength, 14);
    EXPECT_EQ(recs[0].colour, 2);
    EXPECT_EQ(recs[0].justification, 2);
    ASSERT_EQ(recs[0].reals.size(), 5u);
    EXPECT_EQ(recs[0].reals[0], -1.5);
    EXPECT_EQ(recs[0].reals[1], 2.5);
    EXPECT_EQ(recs[0].reals[2], 2.5);
    EXPECT_EQ(recs[0].reals[3], 0.8);
    EXPECT_NEAR(recs[0].reals[4], 1.570796, 5e-7);
    // The angle is converted with pi taken as 3.141592, so 90° is stored as exactly 90 × 3.141592
    // / 180 and not as M_PI / 2.
    EXPECT_EQ(recs[0].reals[4], 90 * 3.141592 / 180);
    // A text without a value: n = 0 and no text bytes (56 bytes in all).
    EXPECT_EQ(recs[1].textLength, 0);
    // The first record is 56 bytes plus 14 ("Site boundary" is 13 characters plus a NUL); the
    // empty text adds 56 more.
    EXPECT_EQ(c.map.size(), (56u + 14u) + 56u);
    EXPECT_EQ(recs[1].colour, 0);
}

TEST_P(RecordBytes, ArcAnglesInRadiansWithSixDecimalPi)
{
    auto c = convert("0\nARC\n62\n1\n10\n5\n20\n6\n30\n7\n40\n2\n50\n0\n51\n180\n");
    // An ARC record holds kind 1, the colour, centre x and y (z 7 is dropped), the radius, and the
    // start and end angles in radians: 8 + 5 × 8 = 48 bytes.
    std::string want = Bytes().i32(1).i32(1).f64(5).f64(6).f64(2).f64(0.0).f64(180 * 3.141592 / 180).str();
    EXPECT_EQ(want.size(), 48u);
    EXPECT_EQ(c.map, want);
    EXPECT_DOUBLE_EQ(test::decodeMap(c.map)[0].reals[4], 3.141592);
}

TEST_P(RecordBytes, CircleAndPoint)
{
    auto c = convert("0\nCIRCLE\n62\n4\n10\n100\n20\n200\n30\n1\n40\n5\n0\nPOINT\n62\n5\n10\n1.25\n20\n-2\n30\n3\n");
    // CIRCLE (kind 2) keeps centre x, y and the radius, 32 bytes. POINT (kind 6) keeps only x and
    // y, 24 bytes. Both drop z.
    std::string want = Bytes().i32(2).i32(4).f64(100).f64(200).f64(5).str() +
                       Bytes().i32(6).i32(5).f64(1.25).f64(-2).str();
    EXPECT_EQ(want.size(), 32u + 24u);
    EXPECT_EQ(c.map, want);
}

TEST_P(RecordBytes, SolidWithThreeAndFourCorners)
{
    auto c = convert("0\nSOLID\n62\n6\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n12\n7\n22\n8\n32\n9\n"
                     "0\nSOLID\n62\n6\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n12\n7\n22\n8\n32\n9\n"
                     "13\n10\n23\n11\n33\n12\n");
    // A SOLID (kind 5) always stores four x, y, z corners. Without group 13 the third corner is
    // repeated as the fourth, giving 8 + 12 × 8 = 104 bytes.
    Bytes three, four;
    three.i32(5).i32(6);
    four.i32(5).i32(6);
    for (double v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8, 9})
        three.f64(v);
    for (double v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        four.f64(v);
    EXPECT_EQ(three.str().size(), 104u);
    EXPECT_EQ(c.map, three.str() + four.str());
}

TEST_P(RecordBytes, ColoursWrittenAsFound)
{
    auto c = convert("0\nPOINT\n62\n256\n10\n0\n20\n0\n0\nPOINT\n62\n-3\n10\n0\n20\n0\n0\nPOINT\n62\n0\n10\n0\n20\n0\n");
    auto recs = test::decodeMap(c.map);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].colour, 256);
    EXPECT_EQ(recs[1].colour, -3);
    EXPECT_EQ(recs[2].colour, 0);
    // The second POINT starts at byte 24 and its colour 4 bytes later. Those four bytes are the
    // little-endian int32 form of -3.
    EXPECT_EQ(c.map.substr(24 + 4, 4), std::string("\xFD\xFF\xFF\xFF", 4));
}

TEST_P(RecordBytes, ExtentsFileLines)
{
    // The header's $EXTMIN and $EXTMAX decide the extents, not the point at 1000, 1000. The order
    // is xmin, xmax, ymin, ymax, each with six decimals and CR LF whatever the drawing's line
    // ends.
    auto c = convert("0\nPOINT\n10\n1000\n20\n1000\n", "",
                     "9\n$EXTMIN\n10\n10.5\n20\n-3\n30\n0\n9\n$EXTMAX\n10\n20.25\n20\n4\n30\n0\n");
    ASSERT_TRUE(c.ext);
    EXPECT_EQ(*c.ext, "10.500000\r\n20.250000\r\n-3.000000\r\n4.000000\r\n");
}

TEST_P(RecordBytes, ExtentsOfNothing)
{
    // With no entities and no header extents, every minimum stays 99999999 and every maximum
    // -99999999.
    auto c = convert("");
    EXPECT_EQ(c.map, "");
    ASSERT_TRUE(c.ext);
    EXPECT_EQ(*c.ext, "99999999.000000\r\n-99999999.000000\r\n99999999.000000\r\n-99999999.000000\r\n");
}

TEST_P(RecordBytes, ExtentsOfACircle)
{
    // Without header extents the circle's box is used: centre 100, 200 with radius 5 gives x 95 to
    // 105 and y 195 to 205.
    auto c = convert("0\nCIRCLE\n10\n100\n20\n200\n40\n5\n");
    ASSERT_TRUE(c.ext);
    EXPECT_EQ(*c.ext, "95.000000\r\n105.000000\r\n195.000000\r\n205.000000\r\n");
}

// Names each instance CRLF or LF by the first character of its line end.
INSTANTIATE_TEST_SUITE_P(LineEnds, RecordBytes, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return std::string(info.param[0] == '\r' ? "CRLF" : "LF"); });

// What the reader takes from a drawing: layer colours, polylines, entities
// passed over, header extents, damaged drawings. Both line-end styles.

#include "DxfFixture.h"

#include <gtest/gtest.h>

#include <array>

using namespace crellin;

namespace {

// The table count (70) is the number of layers given; each layer has flags 0, colour code 62 and
// linetype CONTINUOUS.
std::string layerTable(const std::vector<std::pair<std::string, int>>& layers)
{
    std::string s = "0\nTABLE\n2\nLAYER\n70\n" + std::to_string(layers.size()) + "\n";
    for (const auto& [name, colour] : layers)
        s += "0\nLAYER\n2\n" + name + "\n70\n0\n62\n" + std::to_string(colour) + "\n6\nCONTINUOUS\n";
    return s + "0\nENDTAB\n";
}

// `extra` lines go between the layer and the coordinates; std::to_string writes six decimals, e.g.
// "1.000000".
std::string point(const std::string& layer, double x, double y, const std::string& extra = "")
{
    return "0\nPOINT\n8\n" + layer + "\n" + extra + "10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n";
}

// Vertices sit on layer OTHER with colour 9, so any record showing the polyline's colour proves
// vertex layer and colour are ignored. A negative `flags` leaves out the 70 group.
std::string vertex(double x, double y, double z = 0, int flags = -1)
{
    std::string s = "0\nVERTEX\n8\nOTHER\n62\n9\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
                    "\n30\n" + std::to_string(z) + "\n";
    if (flags >= 0)
        s += "70\n" + std::to_string(flags) + "\n";
    return s;
}

// 66/1 announces the vertices; the header point is 0,0,0 and the closing SEQEND repeats the layer.
std::string polyline(int flags, const std::vector<std::array<double, 2>>& pts, const std::string& layer = "P",
                     const std::vector<int>& vflags = {}, const std::string& extra = "")
{
    std::string s = "0\nPOLYLINE\n8\n" + layer + "\n" + extra + "66\n1\n10\n0\n20\n0\n30\n0\n70\n" +
                    std::to_string(flags) + "\n";
    for (std::size_t i = 0; i < pts.size(); ++i)
        s += vertex(pts[i][0], pts[i][1], 0, i < vflags.size() ? vflags[i] : -1);
    return s + "0\nSEQEND\n8\n" + layer + "\n";
}

struct Seg { double x1, y1, x2, y2; };

// Every record must be kind 0; only those with six reals (x1,y1,z1,x2,y2,z2) become segments,
// keeping x and y of both ends.
std::vector<Seg> segments(const std::vector<test::Record>& recs)
{
    std::vector<Seg> out;
    for (const auto& r : recs) {
        EXPECT_EQ(r.kind, 0);
        if (r.reals.size() == 6)
            out.push_back({r.reals[0], r.reals[1], r.reals[3], r.reals[4]});
    }
    return out;
}

// Exact comparison holds because every coordinate used is a whole number.
bool operator==(const Seg& a, const Seg& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

// Each test runs once per line-end style given by the suite parameter.
class Reader : public ::testing::TestWithParam<const char*> {
protected:
    test::Conversion convert(const std::string& dxf)
    {
        return test::convertText(test::withEol(dxf, GetParam()));
    }
    // Every drawing passed here must convert with result 1.
    test::Conversion convertDrawing(const std::string& entities, const std::string& tables = "",
                                    const std::string& header = "")
    {
        auto c = convert(test::drawing(entities, tables, header));
        EXPECT_EQ(c.result, 1);
        return c;
    }
};

} // namespace

TEST_P(Reader, LayerColours)
{
    // Trace: "WALLS" and "walls" both match the first layer "Walls" (1), so the later "walls" (4)
    // is never used; "OFF" gives -5; "NOWHERE" has no layer and gives 0; the entity codes 256 and
    // 0 replace their layers' 2 and 1.
    const std::string tables = layerTable({{"Walls", 1}, {"OFF", -5}, {"walls", 4}, {"ByLayer", 2}});
    auto c = convertDrawing(point("WALLS", 0, 0) + point("walls", 0, 0) + point("OFF", 0, 0) +
                            point("NOWHERE", 0, 0) + point("ByLayer", 0, 0, "62\n256\n") +
                            point("Walls", 0, 0, "62\n0\n"),
                            tables);
    auto recs = test::decodeMap(c.map);
    std::vector<int> colours;
    for (const auto& r : recs)
        colours.push_back(r.colour);
    // First layer of the name in any case; negative kept; unknown layer 0; a
    // colour given by the entity (even 256 or 0) wins.
    EXPECT_EQ(colours, (std::vector<int>{1, 1, -5, 0, 256, 0}));
}

// Drawing a has layer A at colour 3 and header extents; b has no table or header, so its colour 0
// and extents from its own two points show nothing carried over.
TEST_P(Reader, OneDrawingLeavesNothingForTheNext)
{
    auto a = convertDrawing(point("A", 50, 60), layerTable({{"A", 3}}),
                            "9\n$EXTMIN\n10\n-7\n20\n-8\n9\n$EXTMAX\n10\n70\n20\n80\n");
    auto b = convertDrawing(point("A", 1, 2) + point("A", 3, 4));
    auto recs = test::decodeMap(b.map);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].colour, 0);
    ASSERT_TRUE(b.ext);
    // Extents order is minX, maxX, minY, maxY.
    EXPECT_EQ(*b.ext, "1.000000\r\n3.000000\r\n2.000000\r\n4.000000\r\n");
}

// Names compare on their first 64 characters: the 100-L layer and the 64-L+"xyz" point both cut to
// 64 L and match (6), while 63 L does not (0).
TEST_P(Reader, NamesLongerThanTheFieldAreCutAt64)
{
    const std::string longName(100, 'L');
    const std::string sameStart = std::string(64, 'L') + "xyz";
    auto c = convertDrawing(point(sameStart, 0, 0) + point(std::string(63, 'L'), 0, 0),
                            layerTable({{longName, 6}}));
    auto recs = test::decodeMap(c.map);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].colour, 6);
    EXPECT_EQ(recs[1].colour, 0);
}

// 300 T splits into 254 and 46 at the line limit; the 46 Ts are read as a group code, "filler" as
// its value, so the POINT is still found. The stored length is 255 for the 254 characters kept.
TEST_P(Reader, LongTextIsCutAtTheLineLimit)
{
    const std::string text(300, 'T');
    // The rest of the line (46 characters) comes as a group code of its own,
    // unknown, whose value is the next line.
    auto c = convertDrawing("0\nTEXT\n10\n1\n20\n2\n1\n" + text + "\nfiller\n0\nPOINT\n10\n5\n20\n5\n");
    auto recs = test::decodeMap(c.map);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].kind, 6);
    EXPECT_EQ(recs[0].kind, 4);
    EXPECT_EQ(recs[0].text, std::string(254, 'T'));
    EXPECT_EQ(recs[0].textLength, 255);
}

// Each passed-over entity carries coordinates from 500 to 1000 in size; had any been read, the
// extents would exceed 1..3 and 2..4. MTEXT's value "LINE" must be taken as a value, not as a new
// entity.
TEST_P(Reader, EntitiesNotConvertedLeaveNoTrace)
{
    const std::string passedOver =
        "0\nline\n10\n500\n20\n500\n11\n600\n21\n600\n"
        "0\nLWPOLYLINE\n90\n2\n10\n700\n20\n700\n10\n800\n20\n800\n"
        "0\nELLIPSE\n10\n900\n20\n900\n11\n1\n21\n0\n40\n0.5\n"
        "0\nSPLINE\n10\n-900\n20\n-900\n"
        "0\nMTEXT\n10\n-500\n20\n-500\n1\nLINE\n"
        "0\nINSERT\n2\nBLK\n10\n1000\n20\n1000\n"
        "0\nDIMENSION\n10\n-1000\n20\n-1000\n";
    auto c = convertDrawing(passedOver + point("0", 1, 2) + passedOver + point("0", 3, 4) + passedOver);
    auto recs = test::decodeMap(c.map);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].kind, 6);
    EXPECT_EQ(recs[1].reals, (std::vector<double>{3, 4}));
    ASSERT_TRUE(c.ext);
    EXPECT_EQ(*c.ext, "1.000000\r\n3.000000\r\n2.000000\r\n4.000000\r\n");
}

// The LINE inside a block gives no record; only the CIRCLE (kind 2) does.
TEST_P(Reader, BlocksAreNeverConverted)
{
    auto c = convert("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n10\n1\n20\n1\n11\n2\n21\n2\n0\nENDBLK\n0\nENDSEC\n"
                     "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n0\n20\n0\n40\n1\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(c.result, 1);
    auto recs = test::decodeMap(c.map);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].kind, 2);
}

// $ACADVER and $LIMMIN are ignored; the header minima and maxima replace those of the points at
// 1000 and 2000.
TEST_P(Reader, HeaderExtentsWinOverEntities)
{
    const std::string header = "9\n$ACADVER\n1\nAC1009\n9\n$EXTMIN\n10\n0.0\n20\n-10.0\n30\n0.0\n"
                               "9\n$EXTMAX\n10\n5\n20\n2.5\n30\n0.0\n9\n$LIMMIN\n10\n0\n20\n0\n";
    auto c = convertDrawing(point("0", 1000, 1000) + point("0", -1000, 2000), "", header);
    ASSERT_TRUE(c.ext);
    EXPECT_EQ(*c.ext, "0.000000\r\n5.000000\r\n-10.000000\r\n2.500000\r\n");
    // Only $EXTMAX given: the minima come from the entities.
    auto d = convertDrawing(point("0", -1, -2), "", "9\n$EXTMAX\n10\n9\n20\n8\n30\n0\n");
    ASSERT_TRUE(d.ext);
    EXPECT_EQ(*d.ext, "-1.000000\r\n9.000000\r\n-2.000000\r\n8.000000\r\n");
}

// A leading 999 comment pair and the CLASSES and OBJECTS sections give no records.
TEST_P(Reader, OtherSectionsAreSkipped)
{
    auto c = convert("999\ncomment\n0\nSECTION\n2\nCLASSES\n0\nCLASS\n1\nX\n0\nENDSEC\n"
                     "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n0\nENDSEC\n"
                     "0\nSECTION\n2\nENTITIES\n" + point("0", 7, 8) + "0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(c.result, 1);
    EXPECT_EQ(test::decodeMap(c.map).size(), 1u);
}

// Trace for vertices A(0,0), B(10,0), C(10,10): segments B to A, C to B, then the closing C to A;
// each segment runs from the later vertex to the earlier.
TEST_P(Reader, ClosedPolylineRunsBackwardsAndClosesLast)
{
    auto c = convertDrawing(polyline(1, {{0, 0}, {10, 0}, {10, 10}}, "P"), layerTable({{"P", 5}}));
    auto recs = test::decodeMap(c.map);
    EXPECT_EQ(segments(recs), (std::vector<Seg>{{10, 0, 0, 0}, {10, 10, 10, 0}, {10, 10, 0, 0}}));
    for (const auto& r : recs)
        EXPECT_EQ(r.colour, 5); // the layer of the polyline, not of its vertices
}

// Worked cases: 9 is 8 plus 1, and a closed 3D polyline gives nothing while an open one (8) gives
// both segments. 3 is closed plus curve-fit and gets no closing segment. With 4 and the middle
// vertex flagged 16, the segment from that vertex back to the first is dropped and only C to B
// remains. Even the meshes, with no segments, give the full 0..10 extents.
TEST_P(Reader, PolylineFlags)
{
    const std::vector<std::array<double, 2>> abc = {{0, 0}, {10, 0}, {10, 10}};
    struct Case {
        int flags;
        std::vector<int> vertexFlags;
        std::vector<Seg> want;
    };
    const Case cases[] = {
        {0, {}, {{10, 0, 0, 0}, {10, 10, 10, 0}}},                  // open
        {128, {}, {{10, 0, 0, 0}, {10, 10, 10, 0}}},                // linetype pattern bit dropped
        {129, {}, {{10, 0, 0, 0}, {10, 10, 10, 0}, {10, 10, 0, 0}}}, // closed after dropping 128
        {9, {}, {}},                                                // closed 3D polyline
        {3, {}, {{10, 0, 0, 0}, {10, 10, 10, 0}}},                  // closed curve-fit: no closing segment
        {8, {}, {{10, 0, 0, 0}, {10, 10, 10, 0}}},                  // open 3D polyline
        {4, {0, 16, 0}, {{10, 10, 10, 0}}},                         // spline frame point not drawn
        {0, {0, 16, 0}, {{10, 0, 0, 0}, {10, 10, 10, 0}}},          // frame flag alone changes nothing
        {16, {}, {}},                                               // polygon mesh
        {64, {}, {}},                                               // polyface mesh
    };
    for (const Case& k : cases) {
        auto c = convertDrawing(polyline(k.flags, abc, "P", k.vertexFlags));
        EXPECT_EQ(segments(test::decodeMap(c.map)), k.want) << "flags " << k.flags;
        // Formed segments widen the extents whether written or not.
        ASSERT_TRUE(c.ext);
        EXPECT_EQ(*c.ext, "0.000000\r\n10.000000\r\n0.000000\r\n10.000000\r\n") << "flags " << k.flags;
    }
}

// The polyline's own colour 3 wins over its layer's 5, and the point after SEQEND goes back to the
// layer colour.
TEST_P(Reader, PolylineColourAndFollowingEntities)
{
    auto c = convertDrawing(polyline(0, {{1, 1}, {2, 2}}, "P", {}, "62\n3\n") + point("P", 9, 9),
                            layerTable({{"P", 5}}));
    auto recs = test::decodeMap(c.map);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].colour, 3);
    EXPECT_EQ(recs[1].kind, 6);
    EXPECT_EQ(recs[1].colour, 5);
}

TEST_P(Reader, TruncatedDrawingsEndWithResultZero)
{
    const std::string full = test::drawing(point("0", 1, 2) + polyline(1, {{0, 0}, {3, 3}}) +
                                           "0\nTEXT\n10\n1\n20\n1\n1\nhello\n",
                                           layerTable({{"P", 2}}), "9\n$EXTMIN\n10\n0\n20\n0\n");
    // rfind points at the "\n" just after "ENDSEC", so a cut there keeps ENDSEC without its line
    // end and the section still counts as ended.
    const std::size_t entitiesEnd = full.rfind("\n0\nEOF\n"); // just after "ENDSEC"
    // Every cut before the EOF marker: no crash, result 0, the end of the file
    // was met; the extents only when ENTITIES had ended.
    for (std::size_t cut = 0; cut + 1 < full.size(); ++cut) {
        auto c = convert(full.substr(0, cut));
        EXPECT_EQ(c.result, 0) << "cut " << cut;
        EXPECT_TRUE(c.endOfFile) << "cut " << cut;
        EXPECT_EQ(c.ext.has_value(), cut >= entitiesEnd) << "cut " << cut;
    }
    EXPECT_EQ(convert(full).result, 1);
    EXPECT_EQ(convert(full.substr(0, full.size() - 1)).result, 1); // no line end after EOF
}

// The POINT after the vertices does not end the polyline; reading runs to the end of the data, so
// ENTITIES never closes and no extents are produced.
TEST_P(Reader, PolylineWithoutSeqEndRunsToTheEnd)
{
    auto c = convert(test::drawing("0\nPOLYLINE\n70\n0\n" + vertex(0, 0) + vertex(1, 1) + point("0", 5, 5)));
    EXPECT_EQ(c.result, 0);
    EXPECT_TRUE(c.endOfFile);
    EXPECT_FALSE(c.ext);
}

// Header extents alone, with no ENTITIES section, give an empty map and no extents.
TEST_P(Reader, NoEntitiesSectionNoExtents)
{
    auto c = convert("0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(c.result, 1);
    EXPECT_EQ(c.map, "");
    EXPECT_FALSE(c.ext);
}

// Test names need letters only, so the line-end parameter is named "LF" or "CRLF" by its first
// character.
INSTANTIATE_TEST_SUITE_P(LineEnds, Reader, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return std::string(info.param[0] == '\r' ? "CRLF" : "LF"); });

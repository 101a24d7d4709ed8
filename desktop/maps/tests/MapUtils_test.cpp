/*
 * Tests the map helpers: rounding world coordinates to pixels, checking and fitting extents into a
 * paint area, and parsing the binary base-map records from the DXF converter. It also covers
 * colour and angle conversion, drawing base maps, symbols, labels and titles, and the checks run
 * on converted files. The Bytes builder from MapsTestSupport assembles byte streams. Drawing tests
 * paint into a QImage and probe pixels with Inked, so their expectations are positions and
 * colours.
 */
#include "MapUtils.h"
#include "MapsTestSupport.h"

#include "ScriptedDialogs.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace maps_test;

TEST(MapTransform, WorldToScreenRoundsHalfAwayFromZero)
{
    struct Case {
        double x, y, xmin, ymax, scale, xoff, yoff;
        int X, Y;
    };
    // The rows fit X = round((x - xmin) * scale + xoff) and Y = round((ymax - y) * scale + yoff).
    // In the last row, 100 * 2 + 10 = 210 and (100 - 50) * 2 + 20 = 120.
    const Case cases[] = {
        {10, 20, 10, 20, 3.0, 12.4, 7.6, 12, 8},      // the frame's corner maps to the rounded offsets
        {1.25, 0, 0, 0, 2.0, 0, 0, 3, 0},             // 2.5 -> 3
        {-1.25, 0, 0, 0, 2.0, 0, 0, -3, 0},           // -2.5 -> -3
        {0, 1.25, 0, 0, 2.0, 0, 0, 0, -3},            // Y = (0 - 1.25) * 2 = -2.5 -> -3
        {100, 50, 0, 100, 2.0, 10, 20, 210, 120},
    };
    for (const Case& c : cases) {
        int X = 0, Y = 0;
        WorldToScreen(X, Y, c.xoff, c.yoff, c.x, c.y, c.xmin, c.ymax, c.scale);
        EXPECT_EQ(X, c.X) << c.x;
        EXPECT_EQ(Y, c.Y) << c.y;
    }
    // Values a painter cannot take are clamped, never undefined.
    int X = 0, Y = 0;
    // 1e300 times 1e10 overflows to infinity and comes out as a positive pixel; NaN comes out as
    // 0.
    WorldToScreen(X, Y, 0, 0, 1e300, NAN, 0, 0, 1e10);
    EXPECT_GT(X, 0);
    EXPECT_EQ(Y, 0);
}

TEST(MapTransform, UsableExtents)
{
    struct Case {
        TMapExtents e;
        bool usable;
    };
    // Rows 2 and 4 each have one zero span and fail. Row 3 is tiny in both directions and fails,
    // while row 5, with the same tiny height but width 10, passes.
    const Case cases[] = {
        {{0, 0, 0, 0}, false},
        {{5, 5, 0, 10}, false},
        {{0, 0.000001, 0, 0.000001}, false},
        {{0, 10, 5, 5}, false},
        {{0, 10, 0, 0.000001}, true},   // not all four near zero
        {{-15, 117.25, -7.5, 58.625}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapExtentsUsable(c.e), c.usable) << c.e.XMin << " " << c.e.XMax;
}

TEST(MapTransform, FitExtentsIntoArea)
{
    TMapTransform t;
    TMapFrame f;
    // Relatively taller extents: height-bound, centred horizontally.
    ASSERT_TRUE(FitMapExtents(1000, 500, 0.7, {0, 100, 0, 100}, t, f));
    EXPECT_DOUBLE_EQ(t.Scale, 3.5);
    EXPECT_DOUBLE_EQ(t.XOffset, 325);
    EXPECT_DOUBLE_EQ(t.YOffset, 75);
    EXPECT_EQ(f.Left, 325);
    EXPECT_EQ(f.Top, 75);
    EXPECT_EQ(f.Right, 675);
    EXPECT_EQ(f.Bottom, 425);
    EXPECT_DOUBLE_EQ(t.XMin, 0);
    EXPECT_DOUBLE_EQ(t.YMax, 100);
    // Relatively wider extents: width-bound, centred vertically.
    ASSERT_TRUE(FitMapExtents(1000, 500, 0.7, {100, 300, 0, 10}, t, f));
    EXPECT_DOUBLE_EQ(t.Scale, 3.5);
    EXPECT_DOUBLE_EQ(t.XOffset, 150);
    EXPECT_DOUBLE_EQ(t.YOffset, 250 - 17.5);
    EXPECT_EQ(f.Right, 850);
    // Unusable extents and an area too small to fit leave the transform alone.
    TMapTransform before = t;
    // Unusable extents and a 1 by 1 area both return false.
    EXPECT_FALSE(FitMapExtents(1000, 500, 0.7, {0, 0, 0, 0}, t, f));
    EXPECT_FALSE(FitMapExtents(1, 1, 0.7, {0, 10, 0, 10}, t, f));
    EXPECT_DOUBLE_EQ(t.Scale, before.Scale);
}

TEST(MapTransform, FitStreamtubeMapKeepsTheRightForTheLegend)
{
    struct Case {
        TMapExtents e;
        double scale, xOffset, yOffset;
        TMapFrame frame;
    };
    // In row 1, 55 % of 1000 over a width of 1000 gives 0.55, and the 275-pixel height is centred
    // at 262.5. In row 2, 70 % of 800 over 200 gives 2.8; the 280-pixel width is centred in the
    // band from 150 to 700, so 150 + 135 = 285. Frame edges at 262.5 and 537.5 lose their
    // fraction.
    const Case cases[] = {
        // Wider extents: width-bound, 15 % in from the left, centred vertically.
        {{0, 1000, 0, 500}, 0.55, 150, 262.5, {150, 262, 700, 537}},
        // Taller extents: height-bound, centred in the 55 % band, 15 % from the top.
        {{0, 100, 0, 200}, 2.8, 285, 120, {285, 120, 565, 680}},
    };
    for (const Case& c : cases) {
        TMapTransform t;
        TMapFrame f;
        ASSERT_TRUE(FitStreamtubeMapExtents(1000, 800, c.e, t, f));
        EXPECT_DOUBLE_EQ(t.Scale, c.scale);
        EXPECT_DOUBLE_EQ(t.XOffset, c.xOffset);
        EXPECT_DOUBLE_EQ(t.YOffset, c.yOffset);
        EXPECT_EQ(f.Left, c.frame.Left);
        EXPECT_EQ(f.Top, c.frame.Top);
        EXPECT_EQ(f.Right, c.frame.Right);
        EXPECT_EQ(f.Bottom, c.frame.Bottom);
        EXPECT_DOUBLE_EQ(t.XMin, c.e.XMin);
        EXPECT_DOUBLE_EQ(t.YMax, c.e.YMax);
    }
    TMapTransform t;
    TMapFrame f;
    EXPECT_FALSE(FitStreamtubeMapExtents(1000, 800, {0, 0, 0, 0}, t, f));
    EXPECT_FALSE(FitStreamtubeMapExtents(1, 1, {0, 10, 0, 10}, t, f));
}

TEST(BaseMap, ReadsEveryKindAndKeepsTheDrawnOnes)
{
    Bytes b;
    b.line(3, 0, 0, 10, 5)
        .skipped(1, 5)
        .circle(9, 4, 5, 10)
        .skipped(3, 12)
        .text(7, 1, 2, "abc", 2.5, M_PI / 2)
        .skipped(5, 12)
        .skipped(6, 2)
        .i32(42).i32(1)               // an unknown kind: no payload
        .line(1, -1, -2, -3, -4);
    TBaseMap map;
    QString error;
    ASSERT_TRUE(map.Parse(b.b, "x.map", error)) << error.toStdString();
    // RecordCount counts every record read, including the skipped and unknown ones. Records keeps
    // only the lines, the circle and the text.
    EXPECT_EQ(map.RecordCount, 9);
    ASSERT_EQ(map.Records.size(), 4u);
    EXPECT_EQ(map.Records[0].Kind, 0);
    EXPECT_EQ(map.Records[0].X2, 10);
    EXPECT_EQ(map.Records[0].Y2, 5);
    EXPECT_EQ(map.Records[1].Kind, 2);
    EXPECT_EQ(map.Records[1].Radius, 10);
    EXPECT_EQ(map.Records[2].Kind, 4);
    EXPECT_EQ(map.Records[2].Text, QByteArray("abc"));   // the zero byte is not part of the text
    EXPECT_EQ(map.Records[2].Height, 2.5);
    EXPECT_DOUBLE_EQ(map.Records[2].Rotation, M_PI / 2);
    EXPECT_EQ(map.Records[3].Color, 1);
    EXPECT_EQ(map.Records[3].Y2, -4);
    // An empty file is an empty map.
    EXPECT_TRUE(map.Parse(QByteArray(), "x.map", error));
    EXPECT_TRUE(map.IsEmpty());
}

TEST(BaseMap, DamagedFilesAreRefusedWithAMessage)
{
    const QByteArray good = Bytes().line(3, 0, 0, 10, 5).b;
    // Writes a text header of kind 4 and colour 7, two coordinates and a claimed length n,
    // followed by only `available` bytes.
    auto textRecord = [](int32_t n, int available) {
        Bytes b;
        b.i32(4).i32(7).f64(1).f64(2).i32(n);
        b.b.append(QByteArray(available, 'a'));
        return b.b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"header cut short", good + QByteArray(5, '\0')},
        {"line payload cut short", good.left(40)},
        {"negative text length", textRecord(-5, 40)},
        {"text length past the end", textRecord(1000000, 40)},
        {"huge text length", textRecord(0x7FFFFFFF, 40)},
        {"text tail cut short", textRecord(4, 4 + 20)},
    };
    for (const Case& c : cases) {
        TBaseMap map;
        QString error;
        EXPECT_FALSE(map.Parse(c.bytes, "site.MAP", error)) << c.what;
        // A refused file leaves the map empty rather than half filled.
        EXPECT_TRUE(map.IsEmpty()) << c.what;
        EXPECT_TRUE(error.startsWith("The base map file site.MAP is damaged")) << error.toStdString();
    }
    // The longest text the converter writes (254 bytes and the zero byte) reads.
    TBaseMap map;
    QString error;
    // 254 characters plus the zero byte are accepted whole.
    EXPECT_TRUE(map.Parse(Bytes().text(7, 0, 0, QByteArray(254, 'x'), 1, 0).b, "x", error));
    ASSERT_EQ(map.Records.size(), 1u);
    EXPECT_EQ(map.Records[0].Text.size(), 254);
    // Longer texts are cut to what the drawing keeps, the next record still reads.
    EXPECT_TRUE(map.Parse(Bytes().text(7, 0, 0, QByteArray(400, 'y'), 1, 0).line(1, 0, 0, 1, 1).b, "x", error));
    ASSERT_EQ(map.Records.size(), 2u);
    EXPECT_EQ(map.Records[0].Text.size(), MaxBaseMapTextLength);
}

TEST(BaseMap, ColourTable)
{
    // Indices 0 and 10, and those outside the table, give black. Red sits in the low byte, so
    // 0x0000FF for colour 1 is the red that the drawing test reads back.
    EXPECT_EQ(BaseMapColor(0), 0x000000u);
    EXPECT_EQ(BaseMapColor(10), 0x000000u);
    EXPECT_EQ(BaseMapColor(-1), 0x000000u);
    EXPECT_EQ(BaseMapColor(256), 0x000000u);
    EXPECT_EQ(BaseMapColor(1), 0x0000FFu);
    EXPECT_EQ(BaseMapColor(9), BaseMapColor(2));
    // Radians become tenths of a degree: pi/2 gives 900 and -pi gives -1800.
    EXPECT_EQ(AngleToEscapement(M_PI / 2), 900);
    EXPECT_EQ(AngleToEscapement(-M_PI), -1800);
}

TEST(BaseMap, DrawsLinesCirclesAndTextsAtTheirDevicePositions)
{
    // 1000 x 500 area, extents 100 x 100: Scale 3.5, frame from (325, 75).
    TMapTransform t;
    TMapFrame f;
    ASSERT_TRUE(FitMapExtents(1000, 500, 0.7, {0, 100, 0, 100}, t, f));
    TBaseMap map;
    QString error;
    ASSERT_TRUE(map.Parse(Bytes().circle(1, 50, 50, 10).line(3, 0, 10, 100, 10).b, "x", error));
    QImage img(1000, 500, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // A radius of 10 in a 1000-pixel-wide area whose extents are 100 wide: 70 pixels.
        DrawBaseMap(map, p, int(0.7 * 1000), t, 100.0, QFont("Arial"), Qt::black);
    }
    // (50 - 0) * 3.5 + 325 = 500 and (100 - 50) * 3.5 + 75 = 250.
    const QPoint c = WorldToScreen(t, 50, 50);
    EXPECT_EQ(c, QPoint(500, 250));
    EXPECT_EQ(QColor(img.pixel(c.x() - 70, c.y())), QColor(255, 0, 0));   // colour 1 is red
    // Ink at exactly 70 pixels and none 5 pixels either side shows an outline circle of that
    // radius.
    EXPECT_FALSE(Inked(img, c.x() - 75, c.y()));
    EXPECT_FALSE(Inked(img, c.x() - 65, c.y()));
    // (40, 10) lies on the line from (0, 10) to (100, 10).
    const QPoint l = WorldToScreen(t, 40, 10);
    EXPECT_EQ(QColor(img.pixel(l)), QColor(0, 128, 0));                   // colour 3 is green
}

TEST(BaseMap, CheckOfTheConvertedFiles)
{
    const QString dir = ScratchFolder("check");
    const QString dxf = dir + "/site.dxf", ext = dir + "/site.EXT", map = dir + "/site.MAP";
    {
        // No drawing name: no message, no base map.
        pd::ScriptedDialogs dlg;
        bool ok = true;
        // A blank name fails silently, and only the missing file further down shows a message.
        CheckBaseMapFiles(ok, "  ", ext, map);
        EXPECT_FALSE(ok);
        ok = true;
        dlg.expectMessage(dxf + " was not found - please enter new Base Map filename.");
        CheckBaseMapFiles(ok, dxf, ext, map);
        EXPECT_FALSE(ok);
    }
    // A bare EOF drawing makes the converter fail.
    WriteBytes(dxf, "0\nEOF\n");
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("An error occurred in the DXF to EXT file translation.");
        bool ok = true;
        CheckBaseMapFiles(ok, dxf, ext, map);
        EXPECT_FALSE(ok);
    }
    // Written in lower case by the converter, found whatever the case.
    WriteBytes(dir + "/site.ext", "bad\r\n");
    {
        pd::ScriptedDialogs dlg;
        // The EXT file is found despite the case, but its content is unreadable, and the MAP
        // translation also reports failure.
        dlg.expectMessage("An error occurred while reading EXT file.")
            .expectMessage("An error occurred in the DXF to MAP file translation.");
        bool ok = true;
        CheckBaseMapFiles(ok, dxf, ext, map);
        EXPECT_FALSE(ok);
    }
    // Unreadable extents beside a sound map file: the check fails too.
    WriteBytes(dir + "/site.map", Bytes().line(1, 0, 0, 1, 1).b);
    // Neither text nor three numbers make a readable EXT file; it needs all four extents.
    for (const char* content : {"bad\r\n", "1.0\r\n2.0\r\n3.0\r\n"}) {
        SCOPED_TRACE(content);
        WriteBytes(dir + "/site.ext", content);
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("An error occurred while reading EXT file.");
        bool ok = true;
        TBaseMap parsed;
        CheckBaseMapFiles(ok, dxf, ext, map, &parsed);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(parsed.IsEmpty());
    }
    // The four lines are XMin, XMax, YMin and YMax in that order.
    WriteBytes(dir + "/site.ext", "10.500000\r\n20.250000\r\n-3.000000\r\n4.000000\r\n");
    TMapExtents e;
    ASSERT_TRUE(ReadExtentsFile(ext, e));
    EXPECT_EQ(e, (TMapExtents{10.5, 20.25, -3, 4}));
    // Cutting the record leaves the one starting at byte 0 short, which the message names.
    WriteBytes(dir + "/site.map", Bytes().line(1, 0, 0, 1, 1).b.left(30));
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(QString("The base map file ") + map
                          + " is damaged (a record is cut short at byte 0) - the base map is not drawn.");
        bool ok = true;
        TBaseMap parsed;
        CheckBaseMapFiles(ok, dxf, ext, map, &parsed);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(parsed.IsEmpty());
    }
    WriteBytes(dir + "/site.map", Bytes().line(1, 0, 0, 1, 1).b);
    {
        pd::ScriptedDialogs dlg;
        // ok starts false, so success shows that the check set it.
        bool ok = false;
        TBaseMap parsed;
        CheckBaseMapFiles(ok, dxf, ext, map, &parsed);
        EXPECT_TRUE(ok);
        EXPECT_EQ(parsed.Records.size(), 1u);
    }
    QDir(dir).removeRecursively();
    // The path is trimmed and only the file name's extension is replaced, so the folder's point in
    // b.c stays; a name without an extension gets .MAP appended.
    EXPECT_EQ(BaseMapExtFileName(" /a/b.c/site.dxf "), "/a/b.c/site.EXT");
    EXPECT_EQ(BaseMapMapFileName("/a/b.c/site"), "/a/b.c/site.MAP");
}

TEST(MapDrawing, LabelsStandAboveTheirPointAndTitlesAreCentred)
{
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The fields are XMin, YMax, XOffset, YOffset and Scale, so (50, 50) maps to (50 * 2 + 50, 50
    // * 2 + 50).
    TMapTransform t{0, 100, 50, 50, 2.0};
    QPainter p(&img);
    TMapFont font{QFont("Arial"), Qt::black};
    font.Font.setPointSize(10);
    const int h = FontHeight(font.Font, p);
    EXPECT_LT(h, 0);   // point fonts have a negative height
    DrawCircleSymbol(p, 2, 0x800000, 50, 50, t, 0x800000, Qt::SolidPattern);
    DrawStationLabel(p, font, "MW-1", 50, 50, t, 0.0, 6);
    DrawMapTitle(p, "Title", font, 400, 2.0, 50);
    p.end();
    const QPoint c = WorldToScreen(t, 50, 50);   // (150, 150)
    // The fill colour 0x800000 reads back as blue 128, since red sits in the low byte.
    EXPECT_EQ(QColor(img.pixel(c)), QColor(0, 0, 128));
    // The label's ink lies above the point, no lower than the offset allows.
    int lowest = -1, highest = 1000;
    for (int y = 0; y < c.y(); ++y)
        for (int x = c.x() + 3; x < c.x() + 60; ++x)
            if (Inked(img, x, y) && y > 60) {
                lowest = std::max(lowest, y);
                highest = std::min(highest, y);
            }
    ASSERT_GE(lowest, 0);
    EXPECT_LE(lowest, c.y() - 6);
    // h is negative, so the highest ink may rise at most the text height plus the offset 6 above
    // the point, with 2 pixels of slack.
    EXPECT_GE(highest, c.y() + h - 6 - 2);
    // Title ink around the middle of the 50-pixel top margin, centred on x = 200.
    int left = 1000, right = -1;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 400; ++x)
            if (Inked(img, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0);
    // The title's ink is centred on the middle of the 400-pixel width to within 4 pixels.
    EXPECT_NEAR((left + right) / 2.0, 200, 4);
}

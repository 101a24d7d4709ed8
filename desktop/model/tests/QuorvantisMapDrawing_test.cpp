/*
 * Tests for the model map drawing helpers, from cell-centre geometry through cell outlines to DXF
 * output and painted station symbols. Straight and track-following centre lists feed
 * ComputeCellOutline, and the grid and line drawers write to a pen whose Dxf buffer is inspected
 * afterwards by counting POLYLINE entities. Files the tests read are written first into scratch
 * folders. Expected error dialogs are scripted through ScriptedDialogs and checked with
 * verifyAndClear.
 */
#include "QuorvantisMapUtils.h"
#include "ModelTestSupport.h"

#include "../../maps/tests/MapsTestSupport.h"

#include "ScriptedDialogs.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace model_test;

namespace {

constexpr double kPi = 3.14159265358979;

// Compares both coordinates within tol and tags any failure with the given label.
void ExpectNear(const QPointF& a, const QPointF& b, const char* what, double tol = 1e-6)
{
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
}

// Each drawn polyline leaves one line reading exactly POLYLINE, so the boolean match adds 1 per
// entity.
int DxfLineCount(const QByteArray& dxf)
{
    int n = 0;
    for (const QByteArray& l : dxf.split('\n'))
        n += l.trimmed() == "POLYLINE";
    return n;
}

} // namespace

TEST(ModelMapDrawing, StraightCellCentres)
{
    // Centres sit half a cell along the direction: at angle pi/2 from (100, 200) with length 10,
    // they are y = 205, 215 and 225.
    const std::vector<QPointF> c = StraightCellCentres(3, 10, kPi / 2, 100, 200);
    ASSERT_EQ(c.size(), 3u);
    ExpectNear(c[0], {100, 205}, "first");
    ExpectNear(c[2], {100, 225}, "third");
    EXPECT_TRUE(StraightCellCentres(0, 10, 0, 0, 0).empty());
}

TEST(ModelMapDrawing, VariableCentresFollowTheTrack)
{
    // The angle gives a direction of about (0.8, 0.6), so no coordinate lies on an axis.
    const double a = 0.6435; // roughly a 3-4-5 direction
    const QPointF d(std::cos(a), std::sin(a));
    // A straight track gives the cells of the straight grid at its angle.
    const TMapPolyline straight = {QPointF(10, 20), QPointF(10, 20) + 37.0 * d, QPointF(10, 20) + 80.0 * d};
    struct Case {
        const char* what;
        TMapPolyline track;
        double length;
    };
    const Case cases[] = {
        {"straight, long enough", straight, 80},
        {"short track extended along its last segment", {straight[0], straight[1]}, 80},
        {"long track used up to the grid length", {straight[0], QPointF(10, 20) + 500.0 * d}, 80},
    };
    // Eight cells of 10 make 80, the length each case asks for, so all three tracks must give the
    // straight grid.
    const std::vector<QPointF> expected = StraightCellCentres(8, 10, a, 10, 20);
    for (const Case& c : cases) {
        std::vector<QPointF> got;
        // The same got vector is reused, so this also checks that earlier contents are replaced
        // rather than appended to.
        ASSERT_TRUE(VariableCellCentres(8, 10, c.length, c.track, got)) << c.what;
        ASSERT_EQ(got.size(), expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            ExpectNear(got[i], expected[i], c.what, 1e-6);
    }

    // A bent track: the centres lie on the polyline at Lc/2 + j Lc.
    const TMapPolyline bent = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)};
    std::vector<QPointF> got;
    // Four cells of 5 put centres at arc lengths 2.5, 7.5, 12.5 and 17.5; 12.5 is 2.5 past the
    // corner at (10, 0).
    ASSERT_TRUE(VariableCellCentres(4, 5, 20, bent, got));
    ExpectNear(got[1], {7.5, 0}, "on the first leg");
    ExpectNear(got[2], {10, 2.5}, "on the second leg");

    // No direction without two points: nothing.
    EXPECT_FALSE(VariableCellCentres(4, 5, 20, {QPointF(1, 1)}, got));
    // got held four centres before this call, so a failed call must clear it.
    EXPECT_TRUE(got.empty());
}

TEST(ModelMapDrawing, CellOutlines)
{
    // Straight east, width 4, length 10: corners 2 off the axis.
    const std::vector<QPointF> c = StraightCellCentres(3, 10, 0, 0, 0);
    // The last argument is a direction in radians; 0 here means east, and left is +y.
    const TCellOutline first = ComputeCellOutline(c, 0, 4, 10, 0);
    ExpectNear(first.BackLeft, {0, 2}, "first back left");
    ExpectNear(first.BackRight, {0, -2}, "first back right");
    ExpectNear(first.FrontLeft, {10, 2}, "first front left");
    ExpectNear(first.MidRight, {5, -2}, "first mid right");
    const TCellOutline last = ComputeCellOutline(c, 2, 4, 10, 0);
    ExpectNear(last.FrontRight, {30, -2}, "last front right");
    ExpectNear(last.BackLeft, {20, 2}, "last back left");

    // A bent middle cell: in from the west, out to the north. The side
    // direction is the mean of the two travel directions (45 degrees).
    const std::vector<QPointF> bent = {QPointF(-10, 0), QPointF(0, 0), QPointF(0, 10)};
    // Centre (0, 0) with length 10: the back edge is 5 back along the incoming west-east leg, the
    // front 5 along the outgoing north leg.
    const TCellOutline mid = ComputeCellOutline(bent, 1, 4, 10, 0);
    const double h = std::sqrt(2.0);
    ExpectNear(mid.MidLeft, {-h, h}, "bent mid left");
    ExpectNear(mid.MidRight, {h, -h}, "bent mid right");
    ExpectNear(mid.BackMid, {-5, 0}, "bent back mid");
    ExpectNear(mid.FrontMid, {0, 5}, "bent front mid");
    // The ends use their own leg's perpendicular, not the 45 degree mean: left of east is +y, left
    // of north is -x.
    ExpectNear(mid.BackLeft, {-5, 2}, "bent back left");
    ExpectNear(mid.FrontLeft, {-2, 5}, "bent front left");

    // Travel through the east direction (350 to 10 degrees) averages to 0.
    const double r = 10 * kPi / 180;
    const std::vector<QPointF> wrap = {QPointF(-10 * std::cos(-r), -10 * std::sin(-r)), QPointF(0, 0),
                                       QPointF(10 * std::cos(r), 10 * std::sin(r))};
    // A plain mean of 350 and 10 degrees would point west; the expected left side at (0, 2)
    // requires the east-facing average.
    ExpectNear(ComputeCellOutline(wrap, 1, 4, 10, 0).MidLeft, {0, 2}, "wrap mid left");

    // A one-cell grid takes the direction at the source.
    const std::vector<QPointF> one = StraightCellCentres(1, 10, kPi / 2, 0, 0);
    // With no neighbour centre the supplied source angle pi/2 sets the direction, so the cell runs
    // from (0, 0) to (0, 10).
    const TCellOutline single = ComputeCellOutline(one, 0, 4, 10, kPi / 2);
    ExpectNear(single.BackMid, {0, 0}, "one cell back mid");
    ExpectNear(single.FrontMid, {0, 10}, "one cell front mid");
    ExpectNear(single.FrontLeft, {-2, 10}, "one cell front left");
}

TEST(ModelMapDrawing, GridOptionsCountedInDxf)
{
    const TMapTransform t;
    // For n = 1 both styles give 6 entities, so n = 4 (18 against 24) is needed to tell them
    // apart.
    for (int n : {1, 4}) {
        QByteArray boundary, blocks;
        TModelMapPen pen;
        pen.ToDxf = true;
        pen.Dxf = &boundary;
        DrawStraightGrid(n, false, pen, 4, 10, 0.3, 0, 0, t);
        pen.Dxf = &blocks;
        DrawStraightGrid(n, true, pen, 4, 10, 0.3, 0, 0, t);
        // Two long sides of two segments each per cell, plus the ends.
        EXPECT_EQ(DxfLineCount(boundary), 4 * n + 2) << n;
        // Block style draws six polylines per cell, with no shared end lines.
        EXPECT_EQ(DxfLineCount(blocks), 6 * n) << n;
    }
}

TEST(ModelMapDrawing, TrackRunsOut)
{
    // A grid longer than the required length cannot be placed on the track.
    pd::ScriptedDialogs dlg;
    // Five cells of 10 need 50 units, but the track and the required length are only 20.
    dlg.expectMessage("ERROR - ISEG > NSEG; QuorvantisMapUtils.DrawVariableGrid");
    QByteArray dxf;
    TModelMapPen pen;
    pen.ToDxf = true;
    pen.Dxf = &dxf;
    DrawVariableGrid(5, true, pen, 4, 10, 20, {QPointF(0, 0), QPointF(20, 0)}, TMapTransform{});
    // The grid is abandoned as a whole: no partial cells reach the DXF buffer.
    EXPECT_TRUE(dxf.isEmpty());
    dlg.verifyAndClear();
}

TEST(ModelMapDrawing, LineFilesReadWhatTheyHold)
{
    const QString folder = ScratchFolder("blnfiles");
    struct Case {
        const char* what;
        const char* vesk;
        std::size_t points;
    };
    // The first field is the declared point count; reading stops at that count, at the end of the
    // text, or at the first line that does not parse.
    const Case vesk[] = {
        {"good", "         3\r\n   1.00   2.00   0.0\r\n   3.00   4.00   0.0\r\n   5.00   6.00   0.0\r\n", 3},
        {"count beyond the lines", "         9\n1 2 0\n3 4 0\n", 2},
        {"damaged point", "3\n1 2\nx y\n5 6\n", 1},
        {"no number", "abc\n1 2\n", 0},
        {"empty", "", 0},
    };
    for (const Case& c : vesk) {
        WriteText(folder + "VESK.bln", c.vesk);
        const TMapPolyline track = ReadFlowpathLineFile(folder + "VESK.bln");
        // The file is rewritten for each case, so every read sees only that case's text.
        EXPECT_EQ(track.size(), c.points) << c.what;
        // Drawing what was read never fails, a lone point draws nothing.
        QByteArray dxf;
        TModelMapPen pen;
        pen.ToDxf = true;
        pen.Dxf = &dxf;
        DrawFlowpathLine(pen, 100, TMapTransform{}, track);
        EXPECT_EQ(DxfLineCount(dxf) > 0, c.points >= 2) << c.what;
    }
    EXPECT_TRUE(ReadFlowpathLineFile(folder + "missing.bln").empty());

    // Each header gives a point count and a level; the last header declares 4 points but only 2
    // follow.
    WriteText(folder + "CONTOUR.bln", "3 10.0\n0 0\n1 0\n2 0\n1 11.0\n5 5\n4 12.0\n0 1\n1 1\n");
    const std::vector<TMapPolyline> lines = ReadContourLineFile(folder + "CONTOUR.bln");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[1].size(), 1u);
    EXPECT_EQ(lines[2].size(), 2u); // cut short by the end of the file
    QByteArray dxf;
    TModelMapPen pen;
    pen.ToDxf = true;
    pen.Dxf = &dxf;
    DrawContourLines(pen, TMapTransform{}, lines);
    // Contours are written one segment per polyline: 3 points give 2, 1 point none, 2 points one.
    EXPECT_EQ(DxfLineCount(dxf), 2 + 0 + 1);
}

TEST(ModelMapDrawing, StationsOnTheCanvas)
{
    const QString folder = ScratchFolder("mapstations");
    maps_test::MakeProject(folder, {{"00001", "MW-1", "100", "200"}, {"00002", "MW-2", "", ""}});
    std::vector<TMapStation> stations;
    {
        pd::ScriptedDialogs dlg;
        // MW-2 has blank coordinates, so only MW-1 is expected; no message is scripted for this
        // build.
        stations = BuildModelStationList("00000");
        dlg.verifyAndClear();
    }
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0].Name.trimmed(), "MW-1");
    {
        pd::ScriptedDialogs dlg;
        // A missing station template table is reported by a dialog and yields an empty list.
        dlg.expectMessage("ERROR - Station Template Table TMS00007.dbf does not exist.");
        EXPECT_TRUE(BuildModelStationList("00007").empty());
        dlg.verifyAndClear();
    }

    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    TMapTransform t;
    t.XMin = 0;
    t.YMax = 300;
    // Pixel x = (100 - 0) * 0.5 = 50 and pixel y = (300 - 200) * 0.5 = 50, so y grows downward
    // from YMax.
    t.Scale = 0.5;
    QPainter p(&img);
    DrawStationSymbolsAndLabels(p, 5, 8, true, false, t, stations, TMapFont{});
    p.end();
    // The station at (100, 200) is at pixel (50, 50): its ring is 5 pixels away.
    EXPECT_TRUE(maps_test::Inked(img, 45, 50));
    EXPECT_FALSE(maps_test::Inked(img, 50, 50));
    // The ring is drawn in navy, (0, 0, 128), and its centre is left unfilled.
    EXPECT_EQ(QColor(img.pixel(45, 50)), QColor(0, 0, 128));
}

/*
 * Tests the radial-diagram geometry and drawing. This covers distances along axes, tick walks,
 * series segments and fill, symbol categories, label alignment and anchors, degenerate axes, pixel
 * placement on an image, and limits read from the MCL table. SetUpDiagram loads the globals with
 * one diagram at the origin, and the MapUtils functions read them through diagram, series and axis
 * numbers counted from 1. Messages raised while painting go to a TPaintMessages collector while a
 * TPaintMessageScope is alive.
 */
#include "MapUtils.h"

#include "Declare.h"
#include "DiagramProperties.h"
#include "DxfUtils.h"
#include "MapsTestSupport.h"
#include "PaintMessages.h"
#include "ReadTXT.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358;

// One diagram at the origin with four axes at 0, 90, 180 and 270 degrees,
// each 0..10 with lead 20 and length 100, and one series.
void SetUpDiagram()
{
    SetBuiltInDefaults();
    NumDiagrams = 1;
    NumDiagramAxes = 4;
    NumDiagramSeries = 1;
    DiagramSpecs[1] = TDiagramSpec{};
    DiagramSpecs[1].StationName = QStringLiteral("MW-1");
    for (int i = 1; i <= 4; ++i) {
        TAxisSpec& a = AxisSpecs[i];
        a = TAxisSpec{};
        a.AxisName = QStringLiteral("Axis%1").arg(i);
        a.ChemID = QStringLiteral("0000%1").arg(i);
        // Axis 1 points along +x, axis 2 along +y, axis 3 along -x and axis 4 along -y, as the
        // segment and pixel checks below confirm.
        a.Angle = (i - 1) * kPi / 2;
        a.StartValue = 0;
        a.EndValue = 10;
        a.LeadLength = 20;
        a.TotalLength = 100;
        a.Direction = 1;
        a.MajorUnit = 5;
        a.MinorUnit = 1;
        a.MajorTickLength = 4;
        a.MinorTickLength = 2;
        a.NDOption = 3;
        // Every value is 5, midway along 0 to 10, which plots at 20 + 0.5 * (100 - 20) = 60 from
        // the centre.
        DiagramSpecs[1].Values[1][i] = 5;
    }
    SeriesSpecs[1] = TSeriesSpec{};
    SeriesSpecs[1].SeriesName = QStringLiteral("Round 1");
    // -1 marks an axis without a limit.
    RadialDiagramAxisLimits.fill(-1.0);
}

double PlotX(int axis, double v)
{
    double x = 0, y = 0;
    // Axis 1 lies along +x, so the returned x is the distance from the centre for that axis.
    EXPECT_TRUE(PlotRadialDiagramValue(1, 1, axis, v, TRDPass::Line, x, y));
    return x;
}

} // namespace

TEST(RadialDiagram, PlottedDistances)
{
    SetUpDiagram();
    EXPECT_NEAR(PlotX(1, 5), 60, 1e-9);
    // NDOption 3 plots the absolute value: 20 + 3/10 * 80 = 44. NDOption 2 plots half of it, 20 +
    // 1.5/10 * 80 = 32, and NDOption 1 plots at the start, 20.
    EXPECT_NEAR(PlotX(1, -3), 44, 1e-9);   // non-detect, rule 3
    // 20 + 12/10 * 80 = 116.
    EXPECT_NEAR(PlotX(1, 12), 116, 1e-9);  // beyond the end, not clamped
    AxisSpecs[1].NDOption = 2;
    EXPECT_NEAR(PlotX(1, -3), 32, 1e-9);
    AxisSpecs[1].NDOption = 1;
    EXPECT_NEAR(PlotX(1, -3), 20, 1e-9);

    TAxisSpec& a = AxisSpecs[1];
    a.StartValue = 10;
    a.EndValue = 0;
    a.Direction = -1;
    EXPECT_NEAR(PlotX(1, 5), 60, 1e-9);
    // On the reversed axis 5 still plots at 60, but 12 lies beyond the start of 10 and is clamped
    // to the lead length, 20.
    EXPECT_NEAR(PlotX(1, 12), 20, 1e-9);  // clamped to the start
}

TEST(RadialDiagram, TickWalks)
{
    SetUpDiagram();
    TAxisSpec a = AxisSpecs[1];
    // The walk runs from the start to the end inclusive in steps of the unit, following Direction.
    EXPECT_EQ(AxisTickWalk(a, 5), (std::vector<double>{0, 5, 10}));
    a.StartValue = 10;
    a.EndValue = 0;
    a.Direction = -1;
    EXPECT_EQ(AxisTickWalk(a, 5), (std::vector<double>{10, 5, 0}));
    // Eleven values, 10 down to 0.
    EXPECT_EQ(AxisTickWalk(a, 1).size(), 11u);
    // Units that never end a walk give no ticks; tiny ones stop at the cap.
    for (double unit : {0.0, -1.0, std::nan("")})
        EXPECT_TRUE(AxisTickWalk(a, unit).empty()) << unit;
    // A unit of 1e-12 would need 10^13 steps, so the walk stops at MaxAxisTicks values.
    EXPECT_EQ(AxisTickWalk(a, 1e-12).size(), static_cast<size_t>(MaxAxisTicks));

    TAxisSpec log;
    log.LogScale = true;
    log.StartValue = 0;
    log.EndValue = 3;
    log.Direction = 1;
    const std::vector<double> minor = AxisLogMinorTicks(log);
    // Three decades give 30 minor ticks from 0 to 3, the second at log10 2.
    ASSERT_EQ(minor.size(), 30u);
    EXPECT_NEAR(minor.front(), 0, 1e-12);
    EXPECT_NEAR(minor.back(), 3, 1e-12);
    EXPECT_NEAR(minor[1], std::log10(2.0), 1e-12);
    log.StartValue = 3;
    log.EndValue = 0;
    log.Direction = -1;
    const std::vector<double> down = AxisLogMinorTicks(log);
    ASSERT_EQ(down.size(), 30u);
    // The reversed log axis gives the same count, but its first tick is 2, not 3.
    EXPECT_NEAR(down.front(), 2, 1e-12);

    // Drawn ticks: the major ticks of axis 1 at 0, 5 and 10 point south.
    const std::vector<TWorldSegment> ticks = RadialDiagramTicks(1, 1, true);
    EXPECT_TRUE(ticks.empty());  // ticks hidden
    AxisSpecs[1].ShowMajorTicks = true;
    // The three major ticks at 0, 5 and 10 lie at x = 20, 60 and 100. The middle one runs from y =
    // 0 to -4, its tick length.
    const std::vector<TWorldSegment> shown = RadialDiagramTicks(1, 1, true);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NEAR(shown[1].X1, 60, 1e-9);
    EXPECT_NEAR(shown[1].Y2, -4, 1e-9);
}

TEST(RadialDiagram, SeriesLineAndFillAroundAValueNotMeasured)
{
    SetUpDiagram();
    // NMConcValue on axis 2 marks it not measured, so segments 1-2 and 2-3 are dropped.
    DiagramSpecs[1].Values[1][2] = NMConcValue;
    const std::vector<TWorldSegment> segments = RadialDiagramSeriesSegments(1, 1);
    ASSERT_EQ(segments.size(), 2u);  // 3-4 and 4-1
    // segments[1] is 4-1, from axis 4 at (0, -60) to axis 1 at (60, 0).
    EXPECT_NEAR(segments[1].Y1, -60, 1e-9);
    EXPECT_NEAR(segments[1].X2, 60, 1e-9);
    DiagramSpecs[1].Values[1][3] = NMConcValue;
    const std::vector<TWorldSegment> only = RadialDiagramSeriesSegments(1, 1);
    ASSERT_EQ(only.size(), 1u);  // 4-1 only
    EXPECT_NEAR(only[0].Y1, -60, 1e-9);
    EXPECT_NEAR(only[0].X2, 60, 1e-9);

    const std::vector<QPointF> fill = RadialDiagramFillPolygon(1, 1);
    // Four points for four axes, the second at the centre, so a not-measured axis contributes the
    // centre point rather than being skipped.
    ASSERT_EQ(fill.size(), 4u);
    EXPECT_EQ(fill[1], QPointF(0, 0));
    EXPECT_NEAR(fill[0].x(), 60, 1e-9);
}

TEST(RadialDiagram, LogErrorGoesToTheCollectorAndDrawsAtTheStart)
{
    SetUpDiagram();
    AxisSpecs[1].LogScale = true;
    AxisSpecs[1].StartValue = 0;
    AxisSpecs[1].EndValue = 3;
    // Log of 0 is undefined, so plotting fails the log calculation.
    DiagramSpecs[1].Values[1][1] = 0;
    TPaintMessages messages;
    {
        TPaintMessageScope scope(messages);
        EXPECT_NEAR(PlotX(1, 0), 20, 1e-9);
        EXPECT_NEAR(PlotX(1, 0), 20, 1e-9);
        double x = 0, y = 0;
        EXPECT_TRUE(PlotRadialDiagramValue(1, 1, 1, 0, TRDPass::Symbol, x, y));
        // Each failing call still returns true and plots at the start, 20. Only one message is
        // pending after the three calls.
        EXPECT_NEAR(x, 20, 1e-9);
    }
    EXPECT_EQ(messages.Pending(),
              QStringList{QStringLiteral(
                  "ERROR in Log(C) calculation - Chemical = Axis1, Series: Round 1; MapUtils.DrawRadialDiagramSeries.")});
}

TEST(RadialDiagram, SymbolCategories)
{
    SetUpDiagram();
    struct Case {
        double value, limit;
        std::vector<int> categories;
    };
    // From the cases: 1 is a measured value and 2 a non-detect (negative). 3 is a measured value
    // above the limit and 4 a non-detect whose absolute value exceeds it. 5 is an absolute value
    // below the limit. With limit -1 only 1 or 2 apply.
    const Case cases[] = {{3, 2, {1, 3}}, {-5, 2, {2, 4}}, {-1, 2, {2, 5}}, {3, -1, {1}}, {-5, -1, {2}}, {1, 2, {1, 5}}};
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int k = 1; k <= PointCategoryCount; ++k) {
            double marked = 0;
            if (RadialDiagramSymbolValue(k, c.value, c.limit, false, 1, marked))
                got.push_back(k);
        }
        EXPECT_EQ(got, c.categories) << c.value << " " << c.limit;
    }
    double marked = 0;
    // With the fourth argument true the value is a property, so -5 is not a non-detect and
    // category 2 does not apply.
    EXPECT_FALSE(RadialDiagramSymbolValue(2, -5, 2, true, 1, marked));  // a property is no non-detect
    ASSERT_TRUE(RadialDiagramSymbolValue(4, -5, 2, false, 1, marked));
    // Category 4 marks the absolute value, 5.
    EXPECT_EQ(marked, 5);
}

TEST(RadialDiagram, LabelCodesAndAnchors)
{
    struct Case {
        double d;
        int h, v;
    };
    // Within about 5 degrees of 0 (with -10 taken as 350) the codes are (0, 1). They then step
    // through (0, 0), (1, 0), (2, 0), (2, 1), (2, 2), (1, 2) and (0, 2) around the circle.
    const Case cases[] = {{-10, 0, 1}, {5, 0, 1},   {5.1, 0, 0}, {85, 0, 0},  {90, 1, 0},  {95, 1, 0},
                          {120, 2, 0}, {180, 2, 1}, {200, 2, 2}, {270, 1, 2}, {300, 0, 2}, {356, 0, 1}};
    for (const Case& c : cases) {
        int h = -1, v = -1;
        GetLabelAlignment(c.d, h, v);
        EXPECT_EQ(h, c.h) << c.d;
        EXPECT_EQ(v, c.v) << c.d;
    }
    // Axis names at 0, 90 and 270 degrees: font height -13 (points), width 41.
    struct Anchor {
        double d;
        int x, y;
    };
    // With width 41 and height -13: h = 1 moves X back by 41 / 2 = 20 and h = 0 leaves it. v = 1
    // moves Y by -13 / 2 = -6, v = 0 moves it by -13 and v = 2 leaves it.
    const Anchor anchors[] = {{0, 100, 100 - 6}, {90, 100 - 20, 100 - 13}, {270, 100 - 20, 100}};
    for (const Anchor& a : anchors) {
        int h = 0, v = 0;
        GetLabelAlignment(a.d, h, v);
        int X = 100, Y = 100;
        ApplyLabelAlignment(X, Y, h, v, -13, 41);
        EXPECT_EQ(X, a.x) << a.d;
        EXPECT_EQ(Y, a.y) << a.d;
    }
}

TEST(RadialDiagram, AxisValueLabels)
{
    struct Case {
        double d, text, shift;
    };
    // The shift angle is always the text angle plus 180 degrees, modulo 360. For example, 135
    // gives text 315 and shift 135, and 200 gives text 20 and shift 200.
    const Case cases[] = {{0, 0, 180}, {45, 45, 225}, {90, 0, 180}, {135, 315, 135}, {200, 20, 200}, {300, 300, 120}};
    for (const Case& c : cases) {
        double text = 0, shift = 0;
        GetAxisValueTextAngles(c.d * kPi / 180, text, shift);
        EXPECT_NEAR(text, c.text, 1e-6) << c.d;
        EXPECT_NEAR(shift, c.shift, 1e-6) << c.d;
    }
    // On a 135-degree axis the text (w = 10) is centred on its anchor: the
    // origin lies half the width back along the axis.
    double x = 0, y = 0;
    GetAxisValueTextOrigin(135 * kPi / 180, 135, 0, 0, 2, 10, x, y);
    EXPECT_NEAR(x, -5 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(y, 5 / std::sqrt(2.0), 1e-6);
    GetAxisValueTextOrigin(90 * kPi / 180, 180, 0, 0, 2, 10, x, y);
    EXPECT_NEAR(x, -12.5, 1e-9);
    EXPECT_NEAR(y, 1, 1e-9);
}

// Degenerate axes (units 0 and -1, start = end, direction 0) draw at once
// and draw nothing that is not finite.
TEST(RadialDiagram, DegenerateAxesDrawQuickly)
{
    SetUpDiagram();
    for (int i = 1; i <= 4; ++i) {
        AxisSpecs[i].ShowMajorTicks = true;
        AxisSpecs[i].ShowMinorTicks = true;
    }
    // Each axis gets a different degeneracy: axis 1 has units 0 and -1, axis 2 start equal to end,
    // axis 3 direction 0, and axis 4 a log scale with minor unit 0.
    AxisSpecs[1].MajorUnit = 0;
    AxisSpecs[1].MinorUnit = -1;
    AxisSpecs[2].EndValue = AxisSpecs[2].StartValue;
    AxisSpecs[3].Direction = 0;
    AxisSpecs[4].LogScale = true;
    AxisSpecs[4].MinorUnit = 0;
    SeriesSpecs[1].ShowFill = true;
    SeriesSpecs[1].Symbols[1].Shape = 2;
    for (const auto& g : RadialDiagramSeriesSegments(1, 1))
        EXPECT_TRUE(std::isfinite(g.X1 + g.Y1 + g.X2 + g.Y2));
    // A major unit of 0 on axis 1 and a direction of 0 on axis 3 each yield no major ticks.
    EXPECT_TRUE(RadialDiagramTicks(1, 1, true).empty());
    EXPECT_TRUE(RadialDiagramTicks(1, 3, true).empty());

    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    // As DrawsOnAnImage shows, this transform puts the world origin at pixel (200, 200) with one
    // pixel per unit and y pointing up.
    TMapTransform t{-200, 200, 0, 0, 1};
    TMapFont font;
    QElapsedTimer timer;
    timer.start();
    TPaintMessages messages;
    {
        TPaintMessageScope scope(messages);
        QPainter p(&image);
        FillRadialDiagramSeries(p, 1, t);
        DrawRadialDiagramAxes(p, 1, t, true);
        DrawRadialDiagramSeries(p, 1, t, 1.0);
        DrawRadialDiagramSymbols(p, 1, t, 3);
        DrawRadialDiagramStationLabels(p, t, font, 0, 10, kPi / 4);
        DrawRadialDiagramAxisNames(p, 1, t, font, true, true, 15, 0);
        DrawRadialDiagramAxisValues(p, 1, t, font, true, 20);
    }
    // All seven paint passes together must finish within 1000 ms.
    EXPECT_LT(timer.elapsed(), 1000);
}

// The same degenerate axes read from a property file: units 0 and -1, a
// linear and a log axis whose start equals their end, a reversed axis with
// units -1 and 0. Every pass draws and exports at once, nothing not finite,
// and the measured 0 on the log axis gives its message once per pass.
TEST(RadialDiagram, DegenerateAxesFromAPropertyFile)
{
    SetBuiltInDefaults();
    ResetRadialDiagramProperties();
    const char* src = std::getenv("PD_SOURCE_DIR");
    TTextReader reader;
    // The fixture is found under PD_SOURCE_DIR, or under the current directory when that variable
    // is unset.
    ASSERT_TRUE(reader.LoadFromFile(QString::fromLocal8Bit(src ? src : ".")
                                    + "/desktop/maps/tests/fixtures/DegenerateAxes.krd"));
    bool error = false;
    {
        pd::ScriptedDialogs dlg;
        ReadPropertyFile(reader, PropertyFileTitle1, PropertyFileTitle2, DiagramSpecs, SeriesSpecs, AxisSpecs,
                         NumDiagrams, NumDiagramSeries, NumDiagramAxes, NDflag, error, NMConcValue);
    }
    ASSERT_FALSE(error);
    ASSERT_EQ(NumDiagramAxes, 4);
    // The fixture's degeneracies: axis 1 has units 0 and -1, axis 2 start equal to end, axis 3 is
    // a log axis, and axis 4 is reversed with major unit 0.
    EXPECT_EQ(AxisSpecs[1].MinorUnit, 0.0);
    EXPECT_EQ(AxisSpecs[1].MajorUnit, -1.0);
    EXPECT_EQ(AxisSpecs[2].StartValue, AxisSpecs[2].EndValue);
    EXPECT_TRUE(AxisSpecs[3].LogScale);
    EXPECT_EQ(AxisSpecs[4].Direction, -1.0);
    EXPECT_EQ(AxisSpecs[4].MajorUnit, 0.0);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(AxisSpecs[i].ShowMajorTicks && AxisSpecs[i].ShowMinorTicks) << i;
        for (bool major : {true, false})
            for (const auto& g : RadialDiagramTicks(1, i, major))
                EXPECT_TRUE(std::isfinite(g.X1 + g.Y1 + g.X2 + g.Y2)) << i;
    }
    // No major ticks on axis 1 and no minor ticks on axis 4, while every other tick drawn must be
    // finite.
    EXPECT_TRUE(RadialDiagramTicks(1, 1, true).empty());
    EXPECT_TRUE(RadialDiagramTicks(1, 4, false).empty());
    // Clears the limits so no axis has one during the passes below.
    RadialDiagramAxisLimits.fill(-1.0);

    const QString logError = QStringLiteral("ERROR in Log(C) calculation - Chemical = cis-DCE, Series: Round 1; "
                                            "MapUtils.DrawRadialDiagramSeries.");
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    const TMapTransform t{-100, 400, 0, 0, 1};
    TMapFont font;
    QElapsedTimer timer;
    timer.start();
    TPaintMessages messages;
    QByteArray F;
    {
        TPaintMessageScope scope(messages);
        QPainter p(&image);
        FillRadialDiagramSeries(p, 1, t);
        DrawRadialDiagramAxes(p, 1, t, false);
        DrawRadialDiagramStationLabels(p, t, font, 0, 20, kPi / 2);
        DrawRadialDiagramSeries(p, 1, t, 1.0);
        DrawRadialDiagramSymbols(p, 1, t, 2);
        DrawRadialDiagramAxisNames(p, 1, t, font, true, false, 15, 0);
        DrawRadialDiagramAxisValues(p, 1, t, font, false, 20);

        // The exports below append DXF text to F between this header and WriteDxfEnd.
        WriteDxfHeader(F, 0, 300, 0, 400);
        ExportRadialDiagramAxes(F, 1);
        ExportRadialDiagramSeries(F, 1, 1.0);
        ExportRadialDiagramSymbols(F, 1, 1, 2.0);
        ExportRadialDiagramStationLabels(F, p, font.Font, kPi / 2, 20, 0, 1.0);
        ExportRadialDiagramAxisNames(F, p, 1, true, font.Font, 15, 0, 1.0);
        ExportRadialDiagramAxisValues(F, p, 1, font.Font, 20, 1.0);
        WriteDxfEnd(F);
    }
    EXPECT_LT(timer.elapsed(), 1000);
    // After all the paint and export passes, exactly one copy of the log message is pending.
    EXPECT_EQ(messages.Pending(), QStringList{logError});
    EXPECT_FALSE(F.contains("nan"));
    EXPECT_FALSE(F.contains("inf"));
    // The DXF output must end with the group code 0 and EOF, each line ended by CRLF.
    EXPECT_TRUE(F.endsWith("  0\r\nEOF\r\n"));
    // Some of the diagram reached the image.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) != qRgb(255, 255, 255);
    // More than 100 pixels are not white.
    EXPECT_GT(drawn, 100);
}

// A plain diagram on an image: axes, the series line and a symbol land where
// the geometry says.
TEST(RadialDiagram, DrawsOnAnImage)
{
    SetUpDiagram();
    // In 0x00BBGGRR form, 0x0000FF is red and 0xFF0000 is blue.
    AxisSpecs[1].Color = 0x0000FF;  // red
    SeriesSpecs[1].LineColor = 0xFF0000;  // blue
    SeriesSpecs[1].Symbols[1].Shape = 3;
    SeriesSpecs[1].Symbols[1].Color = 0x00FF00;
    SeriesSpecs[1].Symbols[1].Solid = true;
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    TMapTransform t{-200, 200, 0, 0, 1};
    {
        QPainter p(&image);
        DrawRadialDiagramAxes(p, 1, t, false);
        DrawRadialDiagramSeries(p, 1, t, 1.0);
        DrawRadialDiagramSymbols(p, 1, t, 2);
    }
    // The origin is at (200, 200). Axis 1 runs from x = 220 (lead 20) to 300, and the value 5 sits
    // at 260. Segment 1-2 runs from (260, 200) to axis 2 at (200, 140), so its midpoint is (230,
    // 170).
    EXPECT_EQ(image.pixelColor(290, 200), QColor(Qt::red));      // axis 1 beyond the symbols
    EXPECT_EQ(image.pixelColor(230, 200), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(260, 200), QColor(Qt::green));    // square at value 5 (x = 60)
    EXPECT_EQ(image.pixelColor(230, 170), QColor(Qt::blue));     // segment 1-2, halfway
}

// The limits come from MCL00001.dbf before a paint: a blank or unreadable
// CONC and a chemical without a row give no limit.
TEST(RadialDiagram, LimitsFromTheMclTable)
{
    using namespace maps_test;
    SetUpDiagram();
    const QString folder = ScratchFolder(QStringLiteral("rd_limits"));
    MakeProject(folder, {});
    // Chemical 00001 has CONC 2, 00002 a blank, 00003 the text "abc", and chemical 00004 has no
    // row.
    MakeTable(folder, "MCL00001.dbf", {C("CHEM_ID", 5), C("CONC", 15), C("UNIT_ID", 5)}, {{"ByChemID", "CHEM_ID"}},
              {{"00001", "2", "00011"}, {"00002", "", "00011"}, {"00003", "abc", "00011"}});
    // The unit ids match the table's 00011.
    for (int i = 1; i <= 4; ++i)
        AxisSpecs[i].UnitID = QStringLiteral("00011");
    ReadRadialDiagramLimits();
    // No symbol uses a limit yet, so the read leaves every limit at -1.
    EXPECT_EQ(RadialDiagramAxisLimits[1], -1.0);  // no symbol needs them
    // Category 3, a value above the limit, now has a symbol, so the limits are read.
    SeriesSpecs[1].Symbols[3].Shape = 1;
    ReadRadialDiagramLimits();
    // Only axis 1, chemical 00001, gets a limit: 2.
    EXPECT_EQ(RadialDiagramAxisLimits[1], 2.0);
    EXPECT_EQ(RadialDiagramAxisLimits[2], -1.0);
    EXPECT_EQ(RadialDiagramAxisLimits[3], -1.0);
    EXPECT_EQ(RadialDiagramAxisLimits[4], -1.0);
}

/*
 * Tests the chart code end to end by drawing into images, onto a paint box and into PDF files,
 * then checking pixels and the computed fields. Render and the paint handlers repeat a window's
 * paint: Define fills the series values and ranges, then RenderChart lays out and draws from those
 * ranges. ToScreen reproduces the value-to-pixel mapping from the axis fields that RenderChart
 * leaves, so tests can find each point and line segment. The print tests follow the same path
 * through PrintChartToPrinter, with ScriptedDialogs answering the print dialog and checking each
 * message box.
 */
#include "ChartsTestSupport.h"

#include "MapUtils.h"
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace charts_test;

namespace {

constexpr TColor kRed = 0x0000FF, kGreen = 0x008000, kBlue = 0xFF0000, kPurple = 0x800080;

// TColor values become QRgb here, so they can be compared directly with QImage::pixel on the RGB32
// images used below.
QRgb Rgb(TColor c)
{
    return TColorToQColor(c).rgb();
}

// The rectangle is first cut to the image, so a rectangle reaching past the edge counts only
// inside pixels, and one wholly outside gives 0. Bounds are inclusive, and only exact colour
// matches count, so anti-aliased pixels do not.
int CountColor(const QImage& img, QRect r, TColor c)
{
    r = r.intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixel(x, y) == Rgb(c);
    return n;
}

// Checks a (2d+1)-pixel square centred on p, which is 3 x 3 for d = 1. This tolerates a line that
// is one pixel off the computed point.
bool Near(const QImage& img, QPoint p, TColor c, int d = 1)
{
    return CountColor(img, QRect(p.x() - d, p.y() - d, 2 * d + 1, 2 * d + 1), c) > 0;
}

struct TRendered {
    QImage image;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

// Defines the values and draws the chart on a W x H image, as a window's paint does.
TRendered Render(TChartWindowData& w, int W, int H, int regression = 0, double k = -1e30, double c0 = -1e30,
                 double xmaxPreset = 1e-30)
{
    TRendered r;
    // The minimums start at 1e30 and the maximums at xmaxPreset. The default 1e-30 matches the
    // paint box handlers below, and -1e30 matches the harness window's Paint.
    r.XMin = 1e30, r.YMin = 1e30, r.XMax = xmaxPreset, r.YMax = xmaxPreset;
    w.Define(r.XMin, r.YMin, r.XMax, r.YMax);
    // At least one pixel to paint on: a chart box of no size is drawn all the same.
    r.image = QImage(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    r.image.fill(Qt::white);
    QPainter p(&r.image);
    // RenderChart gets copies of the ranges, so r keeps the values that Define produced.
    double x0 = r.XMin, y0 = r.YMin, x1 = r.XMax, y1 = r.YMax;
    RenderChart(p, W, H, w.Chart, w.Legend, w.SeriesCount, w.AbscissaCount, w.Series, "00001", w.Abscissa,
                regression, k, c0, kGreen, 1, 1, x0, y0, x1, y1);
    return r;
}

// The screen point of a plotted value, from the chart's computed fields.
QPoint ToScreen(const TgChart& c, double x, double y)
{
    const TgChartAxis &L = c.LeftAxis, &B = c.BottomAxis;
    // On a log axis, y must already be log10 of the value. Min and Max are turned into decades
    // here, so a 1 to 1000 axis spans 0 to 3.
    const double ymin = L.LogScale ? std::log10(L.Min) : L.Min, ymax = L.LogScale ? std::log10(L.Max) : L.Max;
    const double XF = B.Length / (B.Max - B.Min), YF = L.Length / (ymax - ymin);
    // Example: Min 0, Max 40, Length 800 gives XF = 20, so x = 10 falls 200 pixels right of
    // OriginX. When reversed, the same x falls 600 pixels right, because Max sits at the origin.
    const double X = B.Reverse ? (B.Max - x) * XF + c.OriginX : (x - B.Min) * XF + c.OriginX;
    // Without reverse, ymax maps to OriginY - Length (the top) and ymin to OriginY. Reverse swaps
    // the two ends.
    const double Y = L.Reverse ? (y - ymin) * YF + c.OriginY - L.Length : (ymax - y) * YF + c.OriginY - L.Length;
    // Truncation toward zero, matching how the tests expect a plotted point to land on a whole
    // pixel.
    return QPoint(static_cast<int>(std::trunc(X)), static_cast<int>(std::trunc(Y)));
}

QString OutputFolder(const QString& name)
{
    return MakeScratchFolder(QStringLiteral("charts_out_") + name);
}

// The fixture chart's axes (log Y with its grid) and first series (a
// non-detect, an MCL) under `title`.
TgChartSeriesSpec& FixtureChartBase(TChartWindowData& w, const char* title)
{
    w.Chart.Title.Text = title;
    w.Chart.LeftAxis.Title.Text = "Concentration (mg/L)";
    w.Chart.BottomAxis.Title.Text = "Distance (ft)";
    w.Chart.LeftAxis.LogScale = true;
    w.Chart.LeftAxis.ShowMajorGrid = true;
    w.SetAbscissa({0, 10, 20, 30, 40});
    // The "<50" entry is the non-detect. FixtureChart expects it drawn in navy while the others
    // use the series' blue symbol.
    TgChartSeriesSpec& s = w.AddSeries("00001", {"100", "<50", "20", "8", "3"});
    s.LineColor = kRed;
    s.SymbolColor = kBlue;
    s.SymbolShape = 3;
    s.SymbolSolid = true;
    s.ShowMCL = true;
    // The returned reference lets each caller set the MCL line or other fields of series 1 before
    // it renders.
    return s;
}

} // namespace

// ------------------------------------------------------------ layout

TEST(ChartLayout, LegendSizing)
{
    TgChartLegend legend;
    legend.Placement = 3;
    // 12 entries of 150 px (40 + 3 x 10 + 80) in 500 px: 3 per row, 4 rows.
    SizeChartLegend(legend, 12, 80, 10, 500, 200, ScreenChartConstants);
    EXPECT_EQ(legend.RowHeight, 20);
    EXPECT_EQ(legend.Columns, 3);
    EXPECT_EQ(legend.Rows, 4);
    EXPECT_EQ(legend.EntryWidth, 150);
    // Only 2 rows fit: the columns are made narrower.
    SizeChartLegend(legend, 12, 80, 10, 500, 40, ScreenChartConstants);
    EXPECT_EQ(legend.Rows, 2);
    EXPECT_EQ(legend.Columns, 6);
    EXPECT_EQ(legend.EntryWidth, 83);
    // Not one row fits, or no entries: no legend (and no division by zero).
    for (int maxHeight : {19, 0, -5}) {
        SizeChartLegend(legend, 12, 80, 10, 500, maxHeight, ScreenChartConstants);
        EXPECT_EQ(legend.Rows, 0);
        EXPECT_EQ(legend.Columns, 0);
        EXPECT_EQ(legend.EntryWidth, 0);
    }
    SizeChartLegend(legend, 0, 80, 10, 500, 200, ScreenChartConstants);
    EXPECT_EQ(legend.Rows, 0);
    // Side legend: one column, as many rows as fit.
    legend.Placement = 1;
    // For a side legend the fifth argument is the height available: 130 / 20 gives 6 rows. The
    // sixth argument is not used here.
    SizeChartLegend(legend, 12, 80, 10, 130, 0, ScreenChartConstants);
    EXPECT_EQ(legend.Columns, 1);
    EXPECT_EQ(legend.Rows, 6);
    EXPECT_EQ(legend.EntryWidth, 150);
    // A text height of 0 makes the row height 0, and that gives no rows rather than a division by
    // zero.
    SizeChartLegend(legend, 12, 80, 0, 130, 0, ScreenChartConstants);
    EXPECT_EQ(legend.Rows, 0);
    // Printed: 4 x 40 + 3 x 20 + text.
    legend.Placement = 3;
    SizeChartLegend(legend, 2, 300, 40, 5000, 1000, PrintedChartConstants);
    EXPECT_EQ(legend.EntryWidth, 160 + 60 + 300);
    EXPECT_EQ(legend.RowHeight, 100);
}

TEST(ChartLayout, BoxesOriginAndLengths)
{
    SetBuiltInDefaults();
    TgChart chart;
    TgChartLegend legend;
    InitializeChartSettings(chart, legend);
    chart.LeftAxis.MajorTickLength = 12;
    TChartTextSizes sizes;
    sizes.ChartTitleHeight = sizes.YTitleHeight = sizes.XTitleHeight = 20;
    sizes.BottomMaxHeight = 15;
    sizes.LeftLabelWidth = 30;
    sizes.LegendTextWidth = 80;
    sizes.LegendTextHeight = 15;
    sizes.LegendEntries = 2;
    // Rows are 30 high here with a text height of 15, and each entry is 150 wide (40 + 3 x 10 +
    // 80). So two columns give a legend 300 wide and one row gives it 30 high.
    LayoutChart(1000, 600, sizes, ScreenChartConstants, chart, legend);
    EXPECT_EQ(chart.Title.Rect, (TChartRect{50, 30, 950, 54}));
    EXPECT_EQ(chart.LeftAxis.Title.Rect, (TChartRect{50, 54, 74, 506}));
    EXPECT_EQ(chart.PlotRect, (TChartRect{74, 54, 950, 506}));
    EXPECT_EQ(chart.BottomAxis.Title.Rect, (TChartRect{74, 506, 950, 530}));
    EXPECT_EQ(legend.Columns, 2);
    EXPECT_EQ(legend.Rows, 1);
    EXPECT_EQ(chart.OriginX, 130);
    EXPECT_EQ(chart.OriginY, 467);
    EXPECT_EQ(chart.LeftAxis.Length, 394);
    EXPECT_EQ(chart.BottomAxis.Length, 792);
    // Its centre of 526 is OriginX + BottomAxis.Length / 2 = 130 + 396.
    EXPECT_EQ(legend.Rect, (TChartRect{376, 540, 676, 570}));  // centred on the X axis

    legend.Placement = 1;
    LayoutChart(1000, 600, sizes, ScreenChartConstants, chart, legend);
    EXPECT_EQ(legend.Columns, 1);
    EXPECT_EQ(legend.Rows, 2);
    // The plot loses the entry width of 150 plus a 10-pixel gap on its right. The legend's top
    // lines up with the top of the Y axis, and its height is 2 rows of 30.
    EXPECT_EQ(chart.PlotRect.Right, 950 - 160);
    EXPECT_EQ(legend.Rect.Left, 950 - 150);
    EXPECT_EQ(legend.Rect.Top, chart.OriginY - chart.LeftAxis.Length);
    EXPECT_EQ(legend.Rect.Height(), 60);
}

TEST(ChartLayout, LegendEntryOrder)
{
    // Five series have element 0 unused, matching the 1-based series arrays.
    std::vector<TgChartSeriesSpec> series(4);
    for (int i = 1; i <= 3; ++i) {
        series[i].Defined = true;
        series[i].LegendTitle = QString(QChar('A' + i - 1));
    }
    series[2].Show = false;
    series[3].LegendTitle = " ";
    TgChart chart;
    chart.NDDesignation = 4;
    // Series 2 is hidden, so it has no entry. The blank title of series 3 falls back to "Series3",
    // and the true argument adds the "Regression" entry at the end.
    EXPECT_EQ(ChartLegendEntryTexts(chart, series, 3, true), (QStringList{"A", "Series3", "Regression"}));
    chart.NDDesignation = 3;
    EXPECT_EQ(ChartLegendEntryTexts(chart, series, 3, true), (QStringList{"A", "Series3", "Non-Detect", "Regression"}));
    chart.NDDesignation = 2;
    // With this designation each series shown gets its own "(ND)" entry after all the plain
    // entries.
    EXPECT_EQ(ChartLegendEntryTexts(chart, series, 3, false), (QStringList{"A", "Series3", "A (ND)", "Series3 (ND)"}));
    for (int i = 1; i <= 3; ++i)
        series[i].Kind = 0;  // no measured series: no non-detect entries
    EXPECT_EQ(ChartLegendEntryTexts(chart, series, 3, false), (QStringList{"A", "Series3"}));
}

// ------------------------------------------------------------ drawing

TEST_F(ChartProjectTest, AutomaticAxesFromTheData)
{
    TChartWindowData w;
    w.SetAbscissa({0, 15, 37});
    w.AddSeries("00001", {"3", "72", "8"});
    Render(w, 800, 600);
    // X data 0 to 37 gives a 0 to 40 axis with major unit 20 and minor unit 10. Y data up to 72
    // gives a maximum of 80.
    EXPECT_EQ(w.Chart.BottomAxis.Min, 0);
    EXPECT_EQ(w.Chart.BottomAxis.Max, 40);
    EXPECT_EQ(w.Chart.BottomAxis.MajorUnit, 20);
    EXPECT_EQ(w.Chart.BottomAxis.MinorUnit, 10);
    EXPECT_EQ(w.Chart.LeftAxis.Max, 80);
    EXPECT_DOUBLE_EQ(w.Chart.LeftAxis.MajorTickLength, 12);
    EXPECT_DOUBLE_EQ(w.Chart.LeftAxis.MinorTickLength, 6);
}

TEST_F(ChartProjectTest, LogAxisTicksEveryDecade)
{
    TChartWindowData w;
    w.Chart.LeftAxis.LogScale = true;
    w.SetAbscissa({5, 10});
    w.AddSeries("00001", {"3", "700"});
    const TRendered r = Render(w, 800, 600);
    r.image.save(OutputFolder("log") + "/log.png");
    const TgChartAxis& L = w.Chart.LeftAxis;
    // Data from 3 to 700 widens to whole decades, 1 to 1000. FirstTick, LastTick and MajorUnit are
    // in decades, 0 to 3 in steps of 1.
    EXPECT_EQ(L.Min, 1);
    EXPECT_EQ(L.Max, 1000);
    EXPECT_EQ(L.MajorUnit, 1);
    EXPECT_EQ(L.FirstTick, 0);
    EXPECT_EQ(L.LastTick, 3);
    // Tick marks run left of the axis at the decades and at 2..9 times each decade.
    const int x = w.Chart.OriginX - 2;
    auto tickAt = [&](double v) {
        // v is a decade value, so v / 3 is its share of the three-decade axis. log10(5) gives a
        // point about 70% of the way up.
        const int y = w.Chart.OriginY - static_cast<int>(std::trunc(v / 3.0 * L.Length));
        return r.image.pixel(x, y) == qRgb(0, 0, 0);
    };
    for (int e = 0; e <= 2; ++e) {
        EXPECT_TRUE(tickAt(e)) << e;
        for (int m = 2; m <= 9; ++m)
            EXPECT_TRUE(tickAt(std::log10(m * std::pow(10.0, e)))) << m << "e" << e;
    }
    EXPECT_TRUE(tickAt(3));
    // Values between 1 and 2 times a decade have no tick: log10(1.5) and log10(150) stay clear.
    EXPECT_FALSE(tickAt(std::log10(1.5)));
    EXPECT_FALSE(tickAt(std::log10(150)));
}

TEST_F(ChartProjectTest, ReversedAxisPutsItsMaximumAtTheOrigin)
{
    for (bool reverse : {false, true}) {
        TChartWindowData w;
        w.Chart.LeftAxis.Reverse = reverse;
        w.Chart.LeftAxis.AutoMax = w.Chart.LeftAxis.AutoMin = false;
        w.Chart.LeftAxis.Min = 0;
        w.Chart.LeftAxis.Max = 10;
        w.SetAbscissa({5});
        TgChartSeriesSpec& s = w.AddSeries("00001", {"10"});
        s.SymbolShape = 3;
        s.SymbolSolid = true;
        s.SymbolColor = kRed;
        const TRendered r = Render(w, 600, 400);
        const QPoint p = ToScreen(w.Chart, 5, 10);
        // The value 10 equals the axis maximum. It is drawn at the top normally and at the origin
        // when the axis is reversed, which ToScreen must also produce.
        EXPECT_EQ(p.y(), reverse ? w.Chart.OriginY : w.Chart.OriginY - w.Chart.LeftAxis.Length);
        EXPECT_EQ(r.image.pixel(p), Rgb(kRed)) << reverse;
        EXPECT_EQ(w.Chart.LeftAxis.FirstTick, reverse ? 10 : 0);
    }
}

TEST_F(ChartProjectTest, SimulatedSeriesAreClippedMeasuredAreNot)
{
    for (int kind : {0, 1}) {
        TChartWindowData w;
        w.Chart.LeftAxis.AutoMax = w.Chart.LeftAxis.AutoMin = false;
        w.Chart.LeftAxis.Min = 0;
        w.Chart.LeftAxis.Max = 10;
        w.Legend.Placement = 4;
        w.SetAbscissa({1, 2, 3});
        TgChartSeriesSpec& s = w.AddSeries("00001", {"5", "50", "6"});
        s.Kind = kind;
        s.LineColor = kGreen;
        s.SymbolShape = 5;
        const TRendered r = Render(w, 600, 400);
        // The strip from the top of the image to one pixel above the top of the Y axis, where the
        // value 50 on a 0 to 10 axis would fall.
        const QRect above(0, 0, 600, w.Chart.OriginY - w.Chart.LeftAxis.Length - 1);
        // Kind 0 draws nothing above the axis; kind 1 draws its green line through to the point at
        // 50.
        if (kind == 0)
            EXPECT_EQ(CountColor(r.image, above, kGreen), 0);
        else
            EXPECT_GT(CountColor(r.image, above, kGreen), 10);
    }
}

TEST_F(ChartProjectTest, NoSeriesDrawsNoAxes)
{
    for (int count : {0, 1}) {
        TChartWindowData w;
        w.SetAbscissa({1});
        // The only series is not defined in either pass. The two passes differ only in
        // SeriesCount.
        w.AddSeries("00001", {"5"}).Defined = false;
        w.SeriesCount = count;
        // Black two pixels left of the origin only when SeriesCount is 1.
        const TRendered r = Render(w, 600, 400);
        // The first Y tick runs left from the origin.
        EXPECT_EQ(r.image.pixel(w.Chart.OriginX - 3, w.Chart.OriginY) == qRgb(0, 0, 0), count == 1) << count;
        // The frame is drawn either way.
        EXPECT_EQ(r.image.pixel(w.Chart.OriginX, w.Chart.OriginY - 5), qRgb(0, 0, 0));
    }
}

TEST_F(ChartProjectTest, TwoPaintsOfUnchangedDataDrawTheSameChart)
{
    TChartWindowData w;
    w.SetAbscissa({0, 10, 20});
    w.AddSeries("00001", {"3", "<2", "9"});
    double XMin = 1e30, YMin = 1e30, XMax = -1e30, YMax = -1e30;
    // Define runs once, as in the window. Each paint below gets fresh copies of the ranges, so if
    // the first paint changed them the second would differ.
    w.Define(XMin, YMin, XMax, YMax);
    QImage images[2];
    for (QImage& img : images) {
        img = QImage(500, 400, QImage::Format_RGB32);
        QPainter p(&img);
        double x0 = XMin, y0 = YMin, x1 = XMax, y1 = YMax;  // the window keeps its ranges
        RenderChart(p, 500, 400, w.Chart, w.Legend, w.SeriesCount, w.AbscissaCount, w.Series, "00001", w.Abscissa, 0,
                    -1e30, -1e30, kGreen, 1, 1, x0, y0, x1, y1);
    }
    EXPECT_EQ(images[0], images[1]);
}

TEST_F(ChartProjectTest, NoDataGivesAnXRangeOfOne)
{
    TChartWindowData w;
    w.SetAbscissa({1});
    w.AddSeries("00001", {""});
    // A preset of -1e30 for the maximums, with the only value empty, still gives an X axis from 0
    // to 1.
    const TRendered r = Render(w, 500, 400, 0, -1e30, -1e30, -1e30);
    EXPECT_EQ(w.Chart.BottomAxis.Min, 0);
    EXPECT_EQ(w.Chart.BottomAxis.Max, 1);
}

// Units that would never end a walk, an axis without a range and a box too
// small for a legend row draw quickly; the stored values stay as they were.
TEST_F(ChartProjectTest, BadUnitsRangesAndTinyBoxes)
{
    struct Case {
        double major, minor, min, max;
        bool log;
        int W, H;
    };
    // The cases: a unit of 0, a negative unit and a unit of 1e-12; Min equal to Max, including at
    // 1e300; a log axis with Min equal to Max; 1e20 to 1e20 + 1e6, where a unit of 5 gives a vast
    // count of steps; a 60 x 40 box; and a 0 x 0 box.
    const Case cases[] = {
        {0, 0, 0, 10, false, 600, 400},        {-1, -1, 0, 10, false, 600, 400},
        {1e-12, 1e-12, 0, 10, false, 600, 400}, {5, 2.5, 7, 7, false, 600, 400},
        {5, 2.5, 1e300, 1e300, false, 600, 400}, {0, -1, 10, 10, true, 600, 400},
        {5, 2.5, 1e20, 1e20 + 1e6, false, 600, 400}, {5, 2.5, 0, 10, false, 60, 40},
        {5, 2.5, 0, 10, false, 0, 0},
    };
    for (const Case& c : cases) {
        TChartWindowData w;
        for (TgChartAxis* a : {&w.Chart.LeftAxis, &w.Chart.BottomAxis}) {
            a->AutoMin = a->AutoMax = a->AutoMajorUnit = a->AutoMinorUnit = false;
            a->MajorUnit = c.major;
            a->MinorUnit = c.minor;
            a->Min = c.min;
            a->Max = c.max;
            a->LogScale = c.log;
            a->ShowMajorGrid = a->ShowMinorGrid = true;
        }
        // The X axis stays linear in every case; only the Y axis takes the case's log setting.
        w.Chart.BottomAxis.LogScale = false;
        w.SetAbscissa({1, 2});
        w.AddSeries("00001", {"3", "<4"});
        QElapsedTimer timer;
        timer.start();
        // Regression 1 with k = -0.1 and c0 = 5, so the regression line is also drawn over each
        // bad axis.
        Render(w, c.W, c.H, 1, -0.1, 5);
        EXPECT_LT(timer.elapsed(), 1000) << c.major << " " << c.min << " " << c.W;
        EXPECT_EQ(w.Chart.LeftAxis.MajorUnit, c.major);
        EXPECT_EQ(w.Chart.LeftAxis.MinorUnit, c.minor);
        EXPECT_EQ(w.Chart.LeftAxis.Min, c.min);
        EXPECT_EQ(w.Chart.LeftAxis.Max, c.max);
        // The 0 x 0 case is left out; 60 x 40 still counts as drawn.
        if (c.min == c.max && c.W > 0) {
            EXPECT_LT(w.Chart.LeftAxis.FirstTick, w.Chart.LeftAxis.LastTick);  // drawn with the automatic range
            EXPECT_TRUE(std::isfinite(w.Chart.LeftAxis.LastTick));
        }
    }
}

// The fixture chart: non-detects, an MCL, a log Y axis, a bottom legend and a
// regression line; lines and symbols sit at the computed pixels.
TEST_F(ChartProjectTest, FixtureChart)
{
    TChartWindowData w;
    TgChartSeriesSpec& s = FixtureChartBase(w, "TCE at MW-1");
    s.MCLLine.Color = kPurple;
    s.MCLLine.Style = Qt::SolidLine;
    TgChartSeriesSpec& t = w.AddSeries("00003", {"", "30", "", "6", ""});
    t.LineColor = kBlue;
    t.SymbolShape = 1;
    const TRendered r = Render(w, 900, 600, 1, -0.09, 110);
    const QString out = OutputFolder("fixture") + "/fixture_chart.png";
    r.image.save(out);

    const TgChartAxis& L = w.Chart.LeftAxis;
    // The data alone would give 1 to 1000. Showing the MCL at 0.005 brings the lower end down a
    // further decade.
    EXPECT_DOUBLE_EQ(L.Min, 0.001);  // the MCL of 0.005 mg/L widens the range
    EXPECT_EQ(L.Max, 1000);
    const double xs[] = {0, 10, 20, 30, 40}, ys[] = {100, 50, 20, 8, 3};
    for (int k = 0; k < 5; ++k) {
        const QPoint p = ToScreen(w.Chart, xs[k], std::log10(ys[k]));
        EXPECT_EQ(r.image.pixel(p), Rgb(k == 1 ? clNavy : kBlue)) << k;  // the unique non-detect symbol
        if (k > 0) {
            const QPoint q = ToScreen(w.Chart, xs[k - 1], std::log10(ys[k - 1]));
            // The midpoint of each line segment between adjacent points must be red, within one
            // pixel.
            EXPECT_TRUE(Near(r.image, (p + q) / 2, kRed)) << k;
        }
    }
    const QPoint mcl = ToScreen(w.Chart, 5, std::log10(0.005));
    // A 1-pixel-high strip at the MCL's height, half the X axis long from the origin, must hold
    // over 100 purple pixels.
    EXPECT_GT(CountColor(r.image, QRect(w.Chart.OriginX, mcl.y(), w.Chart.BottomAxis.Length / 2, 1), kPurple), 100);
    for (double x : {5.0, 25.0}) {
        // The regression curve 110 * exp(-0.09 x), checked at x = 5 and 25, within 2 pixels.
        const QPoint reg = ToScreen(w.Chart, x, std::log10(110 * std::exp(-0.09 * x)));
        EXPECT_TRUE(Near(r.image, reg, kGreen, 2)) << x;
    }
    // The legend below the X-axis title: series 1, series 2, Non-Detect, Regression in one row.
    EXPECT_EQ(w.Legend.Rows, 1);
    EXPECT_EQ(w.Legend.Columns, 4);
    EXPECT_GT(w.Legend.Rect.Top, w.Chart.BottomAxis.Title.Rect.Top);
    const int my = w.Legend.Rect.Top + w.Legend.RowHeight / 2;
    // 10 + 20 from the legend's left edge is the middle of the first sample at mid-row, where the
    // series' blue symbol sits.
    EXPECT_EQ(r.image.pixel(w.Legend.Rect.Left + 10 + 20, my), Rgb(kBlue));  // series 1 symbol in its sample
    // 15 pixels into the fourth entry, the Regression sample, which must be green.
    EXPECT_TRUE(Near(r.image, QPoint(w.Legend.Rect.Left + 3 * w.Legend.EntryWidth + 15, my), kGreen));
}

// ------------------------------------------------------------ paint box

TEST_F(ChartProjectTest, PaintBoxShowsEachMessageOnceAfterThePaint)
{
    pd::ScriptedDialogs dlg;
    TChartWindowData w;
    // With non-detect values turned off, the "<5" entry is rejected, and that yields the error
    // message below.
    w.Chart.LeftAxis.NonDetectValues = false;
    w.SetAbscissa({1, 2});
    w.AddSeries("00001", {"3", "<5"});
    TChartPaintBox box;
    box.resize(400, 300);
    AttachChartPaintHandler(&box, [&w](QPainter& p, int W, int H) {
        double XMin = 1e30, YMin = 1e30, XMax = 1e-30, YMax = 1e-30;
        w.Define(XMin, YMin, XMax, YMax);
        RenderChart(p, W, H, w.Chart, w.Legend, w.SeriesCount, w.AbscissaCount, w.Series, "00001", w.Abscissa, 0,
                    -1e30, -1e30, 0, 1, 1, XMin, YMin, XMax, YMax);
    }, nullptr);
    const QString text = "ERROR: Invalid concentration value for Series: 1.  TCE: MW-1, X = 2; "
                         "ChartUtils.DefineChartSeriesValues";
    // grab paints synchronously. No message may appear during the paint itself.
    box.grab();
    EXPECT_TRUE(dlg.calls().empty());
    dlg.expectMessage(text);
    QCoreApplication::processEvents();
    // The message appears only once the event loop runs after the paint.
    dlg.verifyAndClear();
    box.grab();
    QCoreApplication::processEvents();
    // Repainting unchanged data adds no message: the count stays 1.
    EXPECT_EQ(dlg.calls().size(), 1u);
    // After MarkChanged, the same message is shown again on the next paint, as the harness's
    // Redraw relies on.
    box.Messages().MarkChanged();
    dlg.expectMessage(text);
    box.grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor);
}

TEST(ChartPanel, ResizedToThePageLessTheMargin)
{
    QWidget page, panel(&page);
    page.resize(640, 480);
    panel.resize(100, 300);
    ResizeChartPanel(&panel, 16, &page);
    // The width becomes the page width less the margin, 640 - 16; the height is left at 300.
    EXPECT_EQ(panel.width(), 624);
    EXPECT_EQ(panel.height(), 300);
}

// The harness window: a chart window's paint box showing the fixture chart.
// With PD_CHART_SCREENSHOT set (a PNG path) the screen is saved as well, for
// a run under a real X server (Xvfb).
TEST_F(ChartProjectTest, HarnessWindowDrawsTheFixtureChart)
{
    TChartWindowData w;
    FixtureChartBase(w, "Harness: TCE along the flowpath");
    QWidget window;
    window.setWindowTitle("Chart harness");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new TChartPaintBox(&window);
    layout->addWidget(box);
    double XMin = 1e30, YMin = 1e30, XMax = 1e-30, YMax = 1e-30;
    {
        // Define runs once here, inside a message scope on the box, before the handler is
        // attached. The handler itself only renders, from copies of the ranges.
        TPaintMessageScope scope(box->Messages());
        w.Define(XMin, YMin, XMax, YMax);
    }
    AttachChartPaintHandler(box, [&](QPainter& p, int W, int H) {
        double x0 = XMin, y0 = YMin, x1 = XMax, y1 = YMax;
        RenderChart(p, W, H, w.Chart, w.Legend, w.SeriesCount, w.AbscissaCount, w.Series, "00001", w.Abscissa, 1,
                    -0.09, 110, kGreen, 1, 1, x0, y0, x1, y1);
    }, &window);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // RGB32 again, so pixels compare exactly with Rgb.
    const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double xs[] = {0, 10, 20, 30, 40}, ys[] = {100, 50, 20, 8, 3};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(shot.pixel(ToScreen(w.Chart, xs[k], std::log10(ys[k]))), Rgb(k == 1 ? clNavy : kBlue)) << k;
    EXPECT_TRUE(Near(shot, (ToScreen(w.Chart, 20, std::log10(20.0)) + ToScreen(w.Chart, 30, std::log10(8.0))) / 2, kRed));
    if (const char* path = std::getenv("PD_CHART_SCREENSHOT")) {
        // Waits so the window is painted on the real screen before the whole screen is saved.
        QTest::qWait(300);
        window.screen()->grabWindow(0).save(QString::fromLocal8Bit(path));
    }
}

// ------------------------------------------------------------ printing

namespace {
struct TPrintSetup {
    QPrinter printer{QPrinter::HighResolution};
    QString pdf;
    explicit TPrintSetup(const QString& folder)
    {
        pdf = folder + "/chart.pdf";
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(300);
        printer.setFullPage(true);
        // An 11 x 14 inch portrait page at 300 dpi with no margins. PrintingOnALandscapePage
        // checks that the PDF comes out wider than high.
        printer.setPageSize(QPageSize(QSizeF(11, 14), QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    }
};
} // namespace

TEST_F(ChartProjectTest, PrintingOnALandscapePage)
{
    pd::ScriptedDialogs dlg;
    dlg.expectPrint(true);
    TChartWindowData w;
    w.SetAbscissa({0, 10, 20});
    w.AddSeries("00001", {"3", "<2", "9"});
    w.AddSeries("00003", {"4", "5", "6"});
    TPrintSetup setup(OutputFolder("print"));
    PrintChartToPrinter(setup.printer, w.Chart, w.Legend, w.SeriesCount, w.AbscissaCount, w.Series, "00001",
                        w.Abscissa, 0, -1e30, -1e30, 0, 1, 1);
    // 14 x 11 inches at 300 dpi: ticks 0.0075 x 3300 long.
    EXPECT_DOUBLE_EQ(w.Chart.LeftAxis.MajorTickLength, 24.75);
    EXPECT_DOUBLE_EQ(w.Chart.BottomAxis.MinorTickLength, 12.375);
    // Truncated to whole device pixels, this gives 24.
    EXPECT_EQ(static_cast<int>(w.Chart.LeftAxis.MajorTickLength), 24);
    // Four units of 40 plus three of 20, plus the legend text width.
    EXPECT_EQ(w.Legend.EntryWidth, 4 * 40 + 3 * 20 + w.Legend.TextWidth);
    EXPECT_EQ(w.Series[1].PointCount, 3);
    QFile f(setup.pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The match must be followed by a newline, return or space, so the "/Type /Pages" tree node is
    // not counted. Exactly one page is expected.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << bytes.left(2000).toStdString();
    const int box = bytes.indexOf("/MediaBox");
    ASSERT_GE(box, 0);
    const QList<QByteArray> nums =
        bytes.mid(box, bytes.indexOf(']', box) - box).replace('[', ' ').split(' ');
    QList<double> values;
    for (const QByteArray& n : nums) {
        bool ok = false;
        const double v = n.toDouble(&ok);
        if (ok)
            values << v;
    }
    ASSERT_EQ(values.size(), 4);
    EXPECT_GT(values[2] - values[0], values[3] - values[1]);  // wider than high
}

TEST_F(ChartProjectTest, CancelledPrintChangesNothing)
{
    pd::ScriptedDialogs dlg;
    dlg.expectPrint(false);
    TChartWindowData w;
    w.SetAbscissa({0, 10});
    w.AddSeries("00001", {"3", "9"});
    TPrintSetup setup(OutputFolder("cancel"));
    const TgChart before = w.Chart;
    PrintChartToPrinter(setup.printer, w.Chart, w.Legend, w.SeriesCount, w.AbscissaCount, w.Series, "00001",
                        w.Abscissa, 0, -1e30, -1e30, 0, 1, 1);
    // A cancelled dialog leaves the chart's computed fields unchanged. Series 1 still has no
    // points, and no PDF is written.
    EXPECT_EQ(w.Chart.LeftAxis.MajorTickLength, before.LeftAxis.MajorTickLength);
    EXPECT_EQ(w.Chart.BottomAxis.Max, before.BottomAxis.Max);
    EXPECT_EQ(w.Chart.OriginX, before.OriginX);
    EXPECT_EQ(w.Series[1].PointCount, 0);
    EXPECT_FALSE(QFile::exists(setup.pdf));
}

TEST_F(ChartProjectTest, PrintMessagesComeWhenTheJobHasEnded)
{
    pd::ScriptedDialogs dlg;
    dlg.expectPrint(true).expectMessage("An MCL value is not available for pH");
    TChartWindowData w;
    w.SetAbscissa({0, 10});
    // Series "00002" asks for an MCL line. The print shows the expected message and turns ShowMCL
    // off.
    w.AddSeries("00002", {"3", "9"}).ShowMCL = true;
    TPrintSetup setup(OutputFolder("messages"));
    PrintChartToPrinter(setup.printer, w.Chart, w.Legend, w.SeriesCount, w.AbscissaCount, w.Series, "00001",
                        w.Abscissa, 0, -1e30, -1e30, 0, 1, 1);
    EXPECT_TRUE(QFile::exists(setup.pdf));
    EXPECT_FALSE(w.Series[1].ShowMCL);
}

// Labels of entries close together (events a week apart on a chart of
// years) stand clear of each other: the boxes of three labels at nearly one
// point cover three times the area of one.
TEST_F(ChartProjectTest, AbscissaLabelsCloseTogetherStayLegible)
{
    auto boxArea = [](std::initializer_list<double> xs, std::initializer_list<const char*> texts) {
        TChartWindowData w;
        w.SetAbscissa(xs);
        for (int j = 1; j <= w.AbscissaCount; ++j)
            w.Abscissa[j].Label = QStringLiteral("2024-01-01");
        w.AddSeries("00001", texts).ShowLine = false;
        w.Chart.ShowXAxisLabels = true;
        w.Chart.PointLabel.BoxColor = 0x00FFFF;  // yellow
        const TRendered r = Render(w, 900, 600);
        return CountColor(r.image, r.image.rect(), 0x00FFFF);
    };
    // The second entry has an empty value, so only one label box is drawn. Its yellow area is the
    // unit for the next call.
    const int one = boxArea({0, 100}, {"5", ""});
    ASSERT_GT(one, 100);
    const int three = boxArea({0, 0.2, 0.4, 100}, {"5", "5", "5", ""});
    // Three labels 0.2 apart on a 0 to 100 axis must give three separate boxes, within 5% of three
    // times one box.
    EXPECT_NEAR(three, 3 * one, 0.05 * one);
}

// On paper of 1200 dpi a symbol is at least as large as on a 96 dpi screen
// (rendered back from the PDF when pdftoppm is installed).
TEST_F(ChartProjectTest, PrintedSymbolsAtLeastOfScreenSize)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    pd::ScriptedDialogs dlg;
    dlg.expectPrint(true);
    TChartWindowData w;
    w.SetAbscissa({0, 10, 20});
    TgChartSeriesSpec& s = w.AddSeries("00001", {"3", "5", "9"});
    s.ShowLine = false;
    s.SymbolShape = 3;  // squares
    s.SymbolSolid = true;
    s.SymbolColor = kBlue;
    s.SymbolSize = 4;
    const QString folder = OutputFolder("print_symbols");
    TPrintSetup setup(folder);
    setup.printer.setResolution(1200);
    PrintChartToPrinter(setup.printer, w.Chart, w.Legend, w.SeriesCount, w.AbscissaCount, w.Series, "00001",
                        w.Abscissa, 0, -1e30, -1e30, 0, 1, 1);
    const QString png = folder + "/page";
    // The PDF page is rendered back at 96 dpi, so its pixels compare with a screen of that
    // resolution.
    ASSERT_EQ(QProcess::execute(pdftoppm, {"-r", "96", "-png", "-singlefile", setup.pdf, png}), 0);
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    int blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            // Blue is counted loosely because the page comes back anti-aliased from the PDF.
            blue += qBlue(c) > 160 && qRed(c) < 100 && qGreen(c) < 100;
        }
    // Three points and the legend's sample: squares of 2 x 4 screen pixels.
    EXPECT_GE(blue, 4 * 8 * 8 * 3 / 4);
}

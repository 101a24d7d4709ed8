/*
 * Turns concentration texts into chart points and draws the chart, with its axes, grids, series,
 * labels and legend, on the screen or on a printer. DefineChartSeriesValues fills each series'
 * Points (log10 values on a log Y axis) and widens the caller's X/Y data range. DrawChart then
 * fixes the axis ranges and tick units, measures texts, calls LayoutChart to place the title, plot
 * and legend, and paints in a set order. RenderChart and PrintChartToPrinter both paint through
 * DrawChart, with screen or printed scale constants; only printing computes the series values
 * itself first. Series, points and abscissa arrays are 1-based, and DrawChart writes the axis
 * ranges, units, tick lengths, origin and lengths back into the chart.
 */
#include "ChartUtils.h"

#include "DialogSeam.h"
#include "GeneralUtils.h"
#include "MapUtils.h"
#include "NumberFormat.h"
#include "ProjectUtils.h"
#include "Units.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <vector>

// Scale constants for painting on the screen; PrintChartToPrinter starts from the printed set and
// raises its symbol scale to at least this one's.
const TChartScaleConstants ScreenChartConstants{1.2, 0.02, 1, 1, 2.0, 10, 10};
const TChartScaleConstants PrintedChartConstants{1.75, 0.0075, 4, 4, 2.5, 20, 20};

namespace {

// Pixel positions stay well inside what a painter takes.
constexpr double kPixelLimit = 1.0e8;
// No axis walk takes more steps than this.
constexpr int kMaxTicks = 10000;

int Px(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -kPixelLimit, kPixelLimit)));
}

// Index 0 of a 1-based array is unused, so a span of size n holds n-1 entries: a span of 51 with
// max 50 allows counts up to 50, a span of 10 only up to 9, and an empty span forces 0.
int ClampCount(int count, std::size_t size, int max)
{
    // The size is capped at 100000 before the int cast so a huge span cannot overflow the bound.
    const int bound = std::min<int>(max, static_cast<int>(std::min<std::size_t>(size, 100000)) - 1);
    return bound <= 0 ? 0 : std::clamp(count, 0, bound);
}

QPen LinePen(TColor color, int width, Qt::PenStyle style)
{
    QPen pen(TColorToQColor(color));
    // A negative width is raised to 0, which Qt draws as a one-pixel cosmetic line.
    pen.setWidth(std::max(0, width));
    pen.setStyle(style);
    // Flat caps keep line ends at their end points, so ticks and legend samples do not grow by the
    // pen width.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QPen LinePen(const TgChartLine& line)
{
    return LinePen(line.Color, line.Width, line.Style);
}

Qt::PenStyle StyleOf(int lineStyle)
{
    // Styles 1..LineStyleCount index LineStylePenStyles; any other value gives NoPen, which
    // drawLines takes as 'no line'.
    if (lineStyle < 1 || lineStyle > LineStyleCount)
        return Qt::NoPen;
    return LineStylePenStyles[lineStyle];
}

// The rectangle the platform fills for (x1, y1)-(x2, y2): right and bottom excluded.
QRect DeviceRect(int x1, int y1, int x2, int y2)
{
    // The corners may come in any order; with width and height one less than the span,
    // (10,10)-(20,20) becomes QRect(10,10,9,9), whose one-pixel outline covers pixels 10..19.
    // Equal corners give an empty rectangle.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    return QRect(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1));
}

QFont FontOf(const TFontSpec& fontRec)
{
    return fontRec.ToQFont();
}

int TextHeightOf(const QFont& font, QPaintDevice* device)
{
    return QFontMetrics(font, device).height();
}

int TextWidthOf(const QFont& font, QPaintDevice* device, const QString& text)
{
    return QFontMetrics(font, device).horizontalAdvance(text);
}

// Writes a text whose unrotated box (w x h) has its centre at (cx, cy), turned by Angle.
void DrawCentredText(QPainter& canvas, const TFontSpec& fontRec, const QString& text, double cx, double cy,
                     double angle)
{
    // An empty text draws nothing and leaves the painter's font and pen as they were.
    if (text.isEmpty())
        return;
    const QFont font = FontOf(fontRec);
    canvas.setFont(font);
    canvas.setPen(TColorToQColor(fontRec.Color));
    const QFontMetrics fm(font, canvas.device());
    const double w = fm.horizontalAdvance(text), h = fm.height();
    const int esc = AngleToEscapement(angle);
    // The escapement is in tenths of a degree, so it is divided by 10 before the conversion to
    // radians.
    const double a = esc / 10.0 * M_PI / 180.0;
    // (dx, dy) leads from the centre to the text's starting corner after rotation. At angle 0 the
    // text starts at (cx - w/2, cy - h/2); at an escapement of 900 (a quarter turn) it starts at
    // (cx - h/2, cy + w/2), so upward text is centred too.
    const double dx = w / 2 * std::cos(a) + h / 2 * std::sin(a);
    const double dy = -w / 2 * std::sin(a) + h / 2 * std::cos(a);
    TextOutRotated(canvas, Px(cx - dx), Px(cy - dy), text, esc);
}

bool Finite(double v)
{
    return std::isfinite(v);
}

// The range, ticks and units an axis is drawn with. They are the axis' own
// unless those leave no scale or an endless walk.
struct TAxisScale {
    // Min and Max are data values, never swapped; First and Last are plotted values (decades on a
    // log axis), swapped on a reversed axis.
    double Min = 0, Max = 10, First = 0, Last = 10, Major = 5, Minor = 2.5;
    bool Log = false, Reverse = false;
    // The plotted ends, always ascending whether the axis is reversed or not; OnScale and the
    // non-detect floor use them.
    double PlotMin() const { return Log ? std::log10(Min) : Min; }
    double PlotMax() const { return Log ? std::log10(Max) : Max; }
};

void SetTickRange(double min, double max, bool log, bool reverse, double& first, double& last)
{
    // With log, min 0.1 and max 1000 this gives First -1 and Last 3; reversed it gives First 3 and
    // Last -1.
    first = log ? std::log10(min) : min;
    last = log ? std::log10(max) : max;
    if (reverse)
        std::swap(first, last);
}

bool UsableRange(double min, double max, bool log)
{
    // Rejects NaN or infinite ends and max not above min; the negated test also rejects NaN.
    if (!Finite(min) || !Finite(max) || !(max > min))
        return false;
    // A log range needs a positive minimum and a maximum whose log10 is larger.
    if (log && (min <= 0 || std::log10(max) <= std::log10(min)))
        return false;
    // The span must exceed 1e-12 of the larger magnitude: 1e15 to 1e15+0.5 fails, since 0.5 is
    // below 1000, and a tick walk could never move across it.
    return max - min > std::max(std::fabs(min), std::fabs(max)) * 1e-12;
}

double AutoMajorUnit(double min, double max, bool log)
{
    // A log axis always takes one decade as its major unit.
    if (log)
        return 1.0;
    // A linear span is split into DefaultAxisIntervalCount parts (2 if that is not positive), so
    // 0..10 with two intervals gives 5.
    const int n = DefaultAxisIntervalCount > 0 ? DefaultAxisIntervalCount : 2;
    return std::fabs(max - min) / n;
}

bool UsableUnit(double unit, double span)
{
    // A unit must be positive, finite and take at most kMaxTicks steps across the span: over a
    // span of 10 a unit of 0.0001 needs 100000 steps and is refused.
    return Finite(unit) && unit > 0 && span / unit <= kMaxTicks;
}

TAxisScale DrawingScale(const TgChartAxis& a, double dataMin, double dataMax)
{
    TAxisScale s;
    s.Log = a.LogScale;
    s.Reverse = a.Reverse;
    s.Min = a.Min;
    s.Max = a.Max;
    s.First = a.FirstTick;
    s.Last = a.LastTick;
    // The stored range and ticks are kept when usable; otherwise the range is recomputed from the
    // data with both ends automatic, and if that still fails it falls back to 0..10 (1..10 on a
    // log axis), with ticks reset to match.
    if (!UsableRange(s.Min, s.Max, s.Log)) {
        double mn = a.Min, mx = a.Max;
        CalcAxisRangeValues(mn, mx, s.Log, dataMin, dataMax, true, true);
        if (!UsableRange(mn, mx, s.Log)) {
            mn = s.Log ? 1.0 : 0.0;
            mx = 10.0;
        }
        s.Min = mn;
        s.Max = mx;
        SetTickRange(mn, mx, s.Log, s.Reverse, s.First, s.Last);
    }
    const double span = std::fabs(s.Last - s.First);
    // Units are checked against the tick span actually walked; an unusable major unit takes the
    // automatic one, an unusable minor one a decade on a log axis or half the major unit
    // otherwise.
    s.Major = UsableUnit(a.MajorUnit, span) ? a.MajorUnit : AutoMajorUnit(s.Min, s.Max, s.Log);
    s.Minor = UsableUnit(a.MinorUnit, span) ? a.MinorUnit : (s.Log ? 1.0 : s.Major / 2);
    return s;
}

// The major (or linear minor) tick values from First to Last.
template <class F> void WalkTicks(const TAxisScale& s, double unit, F f)
{
    // Steps from First toward Last by unit, Last included. With First 0, Last 10 and unit 5 it
    // yields 0, 5, 10; reversed (First 10, Last 0) it yields 10, 5, 0.
    double v = s.First;
    for (int n = 0; n <= kMaxTicks; ++n) {
        // The negated comparisons also stop the walk on NaN.
        if (s.Reverse ? !(v >= s.Last) : !(v <= s.Last))
            break;
        f(v);
        const double next = s.Reverse ? v - unit : v + unit;
        // A unit too small to change v at its magnitude would loop forever, so the walk ends
        // there; kMaxTicks bounds it anyway.
        if (next == v)
            break;
        v = next;
    }
}

// The minor tick values of a log axis: 2..10 times each decade.
template <class F> void WalkLogMinorTicks(const TAxisScale& s, F f)
{
    // e is a decade exponent: each decade below Last yields the logs of 2..10 times 10^e, the last
    // one landing on the next major tick. A reversed axis starts one decade below First, since
    // First is then its top; First -1 and Last 2 give decades -1, 0 and 1, as First 2 and Last -1
    // reversed also do.
    double e = s.Reverse ? s.First - 1 : s.First;
    for (int n = 0; n <= kMaxTicks; ++n) {
        if (s.Reverse ? !(e >= s.Last) : !(e <= s.Last - 1))
            break;
        for (int m = 2; m <= 10; ++m)
            f(std::log10(m * std::pow(10.0, e)));
        const double next = s.Reverse ? e - 1 : e + 1;
        if (next == e)
            break;
        e = next;
    }
}

template <class F> void WalkMinorTicks(const TAxisScale& s, F f)
{
    // A log axis ignores the Minor unit and always draws the 2..10 subdivisions.
    if (s.Log)
        WalkLogMinorTicks(s, f);
    else
        WalkTicks(s, s.Minor, f);
}

double DistanceOf(const TAxisScale& s, int length, double v)
{
    // On a reversed axis First lies above Last, so AxisValueToDistance is handed a direction of -1
    // along with the tick range.
    return AxisValueToDistance(length, 0.0, s.Reverse ? -1.0 : 1.0, s.Last, s.First, v);
}

// Screen point of an offset (y upwards) from the origin; the offsets are
// truncated, so ticks of a vertical or horizontal axis stay straight.
QPoint FromOrigin(const TgChart& c, double x, double y)
{
    // Screen y grows downward, so the upward offset is subtracted from OriginY.
    return QPoint(c.OriginX + Px(x), c.OriginY - Px(y));
}

// Maps a point to pixels, x in data units and y in plotted units (log10 on a log Y axis); XF and
// YF are pixels per unit along each axis.
struct TChartTransform {
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1, XF = 1, YF = 1;
    int OriginX = 0, OriginY = 0, LeftLength = 0;
    bool ReverseX = false, ReverseY = false;

    QPoint Map(double x, double y) const
    {
        const double X = ReverseX ? (xmax - x) * XF + OriginX : (x - xmin) * XF + OriginX;
        // The top of the left axis lies at OriginY - LeftLength. With ymin 0, ymax 10, LeftLength
        // 200 and OriginY 300, YF is 20, so y = 10 maps to 100 and y = 0 to 300; reversed, ymin
        // maps to the top.
        const double Y = ReverseY ? (y - ymin) * YF + OriginY - LeftLength : (ymax - y) * YF + OriginY - LeftLength;
        return QPoint(Px(X), Px(Y));
    }
};

double LogLimit(double v, const char* message)
{
    // A log limit that is zero, negative or not finite shows the message and is taken as 1.
    if (v > 0 && Finite(v))
        return std::log10(v);
    ShowMessage(QString::fromLatin1(message));
    return 1.0;
}

TChartTransform DefineMapToChartTrasnformationFactor(const TgChart& c, const TAxisScale& bx, const TAxisScale& ly)
{
    TChartTransform t;
    // A scale's limits, in decades on a log scale.
    auto limits = [](const TAxisScale& s, const char* m, double& min, double& max) {
        min = s.Log ? LogLimit(s.Min, m) : s.Min;
        max = s.Log ? LogLimit(s.Max, m) : s.Max;
    };
    limits(bx, "ERROR: Invalid Xmin or Xmax in ChartUtils.DefineMapToChartTrasnformationFactor", t.xmin, t.xmax);
    limits(ly, "ERROR: Invalid Ymin or Ymax in ChartUtils.DefineMapToChartTrasnformationFactor", t.ymin, t.ymax);
    // An empty range gives a factor of 0, which maps every value onto the origin instead of
    // dividing by zero.
    t.XF = t.xmax != t.xmin ? c.BottomAxis.Length / (t.xmax - t.xmin) : 0.0;
    t.YF = t.ymax != t.ymin ? c.LeftAxis.Length / (t.ymax - t.ymin) : 0.0;
    t.OriginX = c.OriginX;
    t.OriginY = c.OriginY;
    t.LeftLength = c.LeftAxis.Length;
    t.ReverseX = bx.Reverse;
    t.ReverseY = ly.Reverse;
    return t;
}

bool OnScale(const TAxisScale& s, double v)
{
    // Inclusive on both ends, in plotted units; reversal does not matter because PlotMin stays
    // below PlotMax.
    return s.PlotMin() <= v && v <= s.PlotMax();
}

void DrawSymbol(QPainter& canvas, QPoint p, int shape, TColor color, bool solid, int s)
{
    // s is the half-size in pixels; a shape outside 1..SymbolShapeCount draws nothing.
    if (shape < 1 || shape > SymbolShapeCount)
        return;
    canvas.setPen(LinePen(color, 1, Qt::SolidLine));
    // Hollow symbols are filled white so that lines under them do not show through.
    canvas.setBrush(QBrush(TColorToQColor(solid ? color : clWhite), Qt::SolidPattern));
    const int x = p.x(), y = p.y();
    switch (shape) {
    case 1: canvas.drawEllipse(DeviceRect(x - s, y - s, x + s, y + s)); break;
    case 2: {
        // The diamond's half-diagonal is 1.2 times s, so it looks about as large as the square of
        // the same size.
        const int d = Px(1.2 * s);
        const QPoint pts[4] = {{x, y - d}, {x - d, y}, {x, y + d}, {x + d, y}};
        canvas.drawPolygon(pts, 4);
        break;
    }
    case 3: canvas.drawRect(DeviceRect(x - s, y - s, x + s, y + s)); break;
    case 4: {
        const QPoint pts[3] = {{x, y - s}, {x - s, y + s}, {x + s, y + s}};
        canvas.drawPolygon(pts, 3);
        break;
    }
    default: break;
    }
    // The brush is cleared so that later rectangles and polygons are drawn as outlines.
    canvas.setBrush(Qt::NoBrush);
}

// The outline of a label box whose leader is `raise` pixels longer than the
// label's own leader.
QRect LabelBoxRect(const QPainter& canvas, const TgChartPointLabel& pl, QPoint p, const QString& text, int f,
                   int raise = 0)
{
    // Computes the same box DrawLabelBox paints, without painting it, so labels can be tested for
    // overlap first. With f 1, leader 20, raise 0 and a 40x12 text at (100,200), the text starts
    // at (80,168) and the box is padded 3 pixels to (77,165)-(123,183).
    const int lead = Px(static_cast<double>(f) * pl.LeaderLength) + raise;
    const QFontMetrics fm(FontOf(pl.Font), canvas.device());
    const int w = fm.horizontalAdvance(text), h = fm.height();
    const int left = p.x() - w / 2, top = p.y() - lead - h;
    return DeviceRect(left - 3, top - 3, left + w + 3, top + h + 3);
}

void DrawLabelBox(QPainter& canvas, const TgChartPointLabel& pl, QPoint p, const QString& text, int f, int raise = 0)
{
    const int x = p.x(), y = p.y();
    // Must stay in step with LabelBoxRect, or the overlap tests in drawAbscissaLabels would test a
    // box other than the one drawn.
    const int lead = Px(static_cast<double>(f) * pl.LeaderLength) + raise;
    canvas.setPen(LinePen(pl.LeaderLine));
    // The leader runs straight up from the point; the box sits on top of it, centred on the
    // point's x.
    canvas.drawLine(x, y, x, y - lead);
    const QFont font = FontOf(pl.Font);
    const QFontMetrics fm(font, canvas.device());
    const int w = fm.horizontalAdvance(text), h = fm.height();
    const int left = x - w / 2, top = y - lead - h;
    canvas.setPen(LinePen(pl.BoxLine));
    canvas.setBrush(QBrush(TColorToQColor(pl.BoxColor), Qt::SolidPattern));
    canvas.drawRect(DeviceRect(left - 3, top - 3, left + w + 3, top + h + 3));
    canvas.setBrush(Qt::NoBrush);
    canvas.setFont(font);
    canvas.setPen(TColorToQColor(pl.Font.Color));
    TextOutRotated(canvas, left, top, text, AngleToEscapement(pl.Angle));
}

QString LegendTitleOf(const TgChartSeriesSpec& s, int number)
{
    // A blank legend title shows as 'Series' followed by the series number, such as Series3.
    return s.LegendTitle.trimmed().isEmpty() ? QStringLiteral("Series") + QString::number(number) : s.LegendTitle;
}

struct TLegendEntry {
    // series is the 1-based series index for Series and SeriesND entries, and 0 for the Non-Detect
    // and Regression entries.
    enum Kind { Series, SeriesND, NonDetect, Regression } kind = Series;
    int series = 0;
    QString text;
};

std::vector<TLegendEntry> LegendEntriesOf(const TgChart& chart, std::span<const TgChartSeriesSpec> series, int sc,
                                          bool regressionShown)
{
    std::vector<TLegendEntry> entries;
    bool hasMeasured = false;
    // Every series up to sc counts, defined or not, when looking for one of Kind 1.
    for (int i = 1; i <= sc; ++i)
        hasMeasured = hasMeasured || series[i].Kind == 1;
    // Order: each defined, shown series; under NDDesignation 2 an '(ND)' entry for each such
    // series; under designation 3 one Non-Detect entry; then Regression. Three shown series, one
    // of Kind 1, designation 2 and a regression give 3 + 3 + 1 = 7 entries.
    for (int i = 1; i <= sc; ++i)
        if (series[i].Defined && series[i].Show)
            entries.push_back({TLegendEntry::Series, i, LegendTitleOf(series[i], i)});
    if (hasMeasured && chart.NDDesignation == 2)
        for (int i = 1; i <= sc; ++i)
            if (series[i].Defined && series[i].Show)
                entries.push_back({TLegendEntry::SeriesND, i, LegendTitleOf(series[i], i) + QStringLiteral(" (ND)")});
    if (hasMeasured && chart.NDDesignation == 3)
        entries.push_back({TLegendEntry::NonDetect, 0, QStringLiteral("Non-Detect")});
    if (regressionShown)
        entries.push_back({TLegendEntry::Regression, 0, QStringLiteral("Regression")});
    return entries;
}

// Largest width and height of the legend texts (every series, shown or not).
void MeasureLegend(QPaintDevice* device, const TgChart& chart, const TgChartLegend& legend,
                   std::span<TgChartSeriesSpec> series, int sc, bool regressionShown, int& textWidth, int& textHeight)
{
    // Every series up to sc is measured, shown or not, so the legend width does not change when a
    // series is hidden.
    const QFont font = FontOf(legend.Font);
    const QFontMetrics fm(font, device);
    textWidth = 0;
    textHeight = 0;
    auto measure = [&](const QString& t) {
        textWidth = std::max(textWidth, fm.horizontalAdvance(t));
        textHeight = std::max(textHeight, fm.height());
    };
    for (int i = 1; i <= sc; ++i) {
        // A blank title is written back into the series as its default, which LegendTitleOf would
        // have shown anyway.
        if (series[i].LegendTitle.trimmed().isEmpty())
            series[i].LegendTitle = QStringLiteral("Series") + QString::number(i);
        measure(series[i].LegendTitle);
        // The '(ND)' texts are measured under designation 2 whether or not a Kind 1 series exists,
        // so the width may allow for entries that are not drawn.
        if (chart.NDDesignation == 2)
            measure(series[i].LegendTitle + QStringLiteral(" (ND)"));
    }
    if (chart.NDDesignation == 3)
        measure(QStringLiteral("Non-Detect"));
    if (regressionShown)
        measure(QStringLiteral("Regression"));
}

// The regression curve C = C0 * exp(K * x), drawn in Color with Width and line Style.
struct TRegression {
    bool Shown = false;
    double K = 0, C0 = 0;
    TColor Color = clBlack;
    int Width = 1, Style = 1;
};

// Shown when wanted and both coefficients are set (above -1e29).
TRegression MakeRegression(int Wanted, double K, double C0, TColor Color, int Width, int Style)
{
    TRegression reg;
    // A coefficient at or below -1e29 counts as unset and hides the curve, as does a Wanted of 0
    // or less.
    reg.Shown = Wanted > 0 && C0 > -1e29 && K > -1e29;
    reg.K = K;
    reg.C0 = C0;
    reg.Color = Color;
    reg.Width = Width;
    reg.Style = Style;
    return reg;
}

void DrawChartRegressionLine(QPainter& canvas, const TChartTransform& t, const TAxisScale& bx,
                             const TAxisScale& ly, const TRegression& r)
{
    canvas.setPen(LinePen(r.Color, r.Width, StyleOf(r.Style)));
    // The curve is drawn as 1000 segments of width span/1001, so with Min 0 and Max 1001 the steps
    // are 1 long and the last segment ends at 1000, just short of Max.
    const double step = (bx.Max - bx.Min) / 1001;
    auto plotted = [&](double c, double& y) {
        // A concentration outside the left axis' data range hides the segment, so the curve is cut
        // at the plot's top and bottom rather than drawn beyond them.
        if (!(ly.Min <= c && c <= ly.Max))
            return false;
        if (!ly.Log) {
            y = c;
            return true;
        }
        if (c > 0) {
            y = std::log10(c);
            return true;
        }
        ShowMessage(QStringLiteral("ERROR: Invalid log transformation, C = ") + FloatToStr(c)
                    + QStringLiteral("ChartUtils.DrawChartRegressionLine."));
        return false;
    };
    double x = bx.Min;
    for (int i = 1; i <= 1000; ++i) {
        double y1 = 0, y2 = 0;
        const double c1 = r.C0 * std::exp(r.K * x), c2 = r.C0 * std::exp(r.K * (x + step));
        // Both ends of a segment must plot, or the segment is skipped.
        if (plotted(c1, y1) && plotted(c2, y2))
            canvas.drawLine(t.Map(x, y1), t.Map(x + step, y2));
        x += step;
    }
}

QString MCLChemicalName(const QString& title)
{
    // Takes the text after the first '.' up to the next ':', trimmed; '12. Toluene : X' gives
    // 'Toluene'. Without a '.', indexOf gives -1, so the name starts at the beginning, and without
    // a ':' it runs to the end.
    const int dot = title.indexOf(QLatin1Char('.'));
    const int start = dot + 1;
    int end = title.indexOf(QLatin1Char(':'), start);
    if (end < 0)
        end = title.size();
    return title.mid(start, end - start).trimmed();
}

// Everything RenderChart and the printing share.
void DrawChart(QPainter& canvas, int CW, int CH, const TChartScaleConstants& K, bool printing, TgChart& chart,
               TgChartLegend& legend, int sc, int ac, std::span<TgChartSeriesSpec> series,
               std::span<TAbscissaValuesSpec> abscissa, const TRegression& reg, double& XMin, double& YMin,
               double& XMax, double& YMax)
{
    QPaintDevice* device = canvas.device();
    // Kind 0 series get the automatic Y floor and the on-axes tests below.
    bool anyDefined = false, hasSimulated = false;
    for (int i = 1; i <= sc; ++i) {
        anyDefined = anyDefined || series[i].Defined;
        hasSimulated = hasSimulated || series[i].Kind == 0;
    }
    // On the screen an XMax still at or below the -1e29 sentinel becomes 1, so the bottom range
    // has an upper end.
    if (!printing && XMax < -1e29)
        XMax = 1.0;

    TgChartAxis& B = chart.BottomAxis;
    TgChartAxis& L = chart.LeftAxis;
    // Automatic units are written back into the axis: a log axis takes one decade for both, a
    // linear axis the automatic major unit and half of it.
    auto setUnits = [](TgChartAxis& a) {
        if (a.LogScale) {
            if (a.AutoMajorUnit)
                a.MajorUnit = 1.0;
            if (a.AutoMinorUnit)
                a.MinorUnit = 1.0;
        } else {
            if (a.AutoMajorUnit)
                a.MajorUnit = AutoMajorUnit(a.Min, a.Max, false);
            if (a.AutoMinorUnit)
                a.MinorUnit = a.MajorUnit / 2;
        }
    };
    // Fixed limits without a range (Min = Max) stay as stored; the drawing
    // takes the automatic range instead (DrawingScale).
    auto calcRange = [](TgChartAxis& a, double dataMin, double dataMax) {
        // CalcAxisRangeValues sets the automatic ends from the data; fixed ends with no range (Min
        // = Max) are put back, and DrawingScale then replaces them only for the drawing.
        const double storedMin = a.Min, storedMax = a.Max;
        CalcAxisRangeValues(a.Min, a.Max, a.LogScale, dataMin, dataMax, a.AutoMin, a.AutoMax);
        if (!a.AutoMin && !a.AutoMax && storedMin == storedMax) {
            a.Min = storedMin;
            a.Max = storedMax;
        }
    };
    // The bottom range comes first, because the regression is sampled at XMin and XMax to widen
    // the Y range.
    calcRange(B, XMin, XMax);
    setUnits(B);
    if (reg.Shown) {
        // C0 * exp(K * x) is monotonic in x, so its values at the two X ends are its extremes over
        // the axis; a non-finite value is skipped and only automatic Y ends are widened.
        for (double c : {reg.C0 * std::exp(reg.K * XMin), reg.C0 * std::exp(reg.K * XMax)}) {
            if (!Finite(c))
                continue;
            if (L.AutoMax && c > YMax)
                YMax = c;
            if (L.AutoMin && c < YMin)
                YMin = c;
        }
    }
    // With an automatic Y minimum and any Kind 0 series, YMin is set from the first series' unit
    // id to a fixed floor, replacing the data minimum even when that is lower.
    if (L.AutoMin && hasSimulated && sc > 0) {
        const QString unit = series[1].UnitID.trimmed();
        if (unit == QLatin1String("00010"))
            YMin = 0.001;
        else if (unit == QLatin1String("00011"))
            YMin = 1.0;
        else if (unit == QLatin1String("00012"))
            YMin = 0.000001;
    }
    calcRange(L, YMin, YMax);
    setUnits(L);
    // Stored tick ranges follow the stored ranges; DrawingScale may then swap in fallbacks, which
    // are written back so the axis and the drawing agree.
    for (TgChartAxis* a : {&L, &B})
        SetTickRange(a->Min, a->Max, a->LogScale, a->Reverse, a->FirstTick, a->LastTick);
    const TAxisScale bx = DrawingScale(B, XMin, XMax);
    const TAxisScale ly = DrawingScale(L, YMin, YMax);
    B.FirstTick = bx.First;
    B.LastTick = bx.Last;
    L.FirstTick = ly.First;
    L.LastTick = ly.Last;

    TChartTextSizes sizes;
    // The widest major tick label moves the origin right in LayoutChart; with the left axis hidden
    // or its major ticks off the width stays 0.
    if (L.Visible && L.ShowMajorTicks) {
        const QFont f = FontOf(L.TickLabels.Font);
        WalkTicks(ly, ly.Major, [&](double v) {
            sizes.LeftLabelWidth = std::max(sizes.LeftLabelWidth, TextWidthOf(f, device, FormatAxisValue(L.LogScale, v)));
        });
    }
    // Tick length follows the canvas height, the same for all four axes, with minor ticks half as
    // long.
    const double tick = K.TickLengthFactor * CH;
    for (TgChartAxis* a : {&L, &B, &chart.TopAxis, &chart.RightAxis}) {
        a->MajorTickLength = tick;
        a->MinorTickLength = tick / 2;
    }
    sizes.ChartTitleHeight = TextHeightOf(FontOf(chart.Title.Font), device);
    sizes.YTitleHeight = TextHeightOf(FontOf(L.Title.Font), device);
    sizes.XTitleHeight = TextHeightOf(FontOf(B.Title.Font), device);
    sizes.BottomMaxHeight = TextHeightOf(FontOf(B.TickLabels.Font), device);
    // MeasureLegend runs first so that blank legend titles have their defaults before the entry
    // texts are built.
    MeasureLegend(device, chart, legend, series, sc, reg.Shown, sizes.LegendTextWidth, sizes.LegendTextHeight);
    const std::vector<TLegendEntry> entries = LegendEntriesOf(chart, series, sc, reg.Shown);
    sizes.LegendEntries = static_cast<int>(entries.size());
    // LayoutChart sets the origin, axis lengths and text rectangles that every drawing step below
    // uses, so it must run first.
    LayoutChart(CW, CH, sizes, K, chart, legend);

    // The screen gets a framed white background; on paper the page is left as it is.
    if (!printing)
        DrawFilledRectangle(canvas, DefaultChartLine.Color, clWhite, 0, 0, CW, CH, DefaultChartLine.Width);

    // Titles.
    DrawCentredText(canvas, chart.Title.Font, chart.Title.Text, (chart.Title.Rect.Left + chart.Title.Rect.Right) / 2.0,
                    (chart.Title.Rect.Top + chart.Title.Rect.Bottom) / 2.0, chart.Title.Angle);
    // The Y title is centred on the left axis and the X title on the bottom axis, not on their own
    // rectangles, so they follow the axes when the legend or labels shift the origin.
    DrawCentredText(canvas, L.Title.Font, L.Title.Text, (L.Title.Rect.Left + L.Title.Rect.Right) / 2.0,
                    chart.OriginY - L.Length / 2.0, L.Title.Angle);
    DrawCentredText(canvas, B.Title.Font, B.Title.Text, chart.OriginX + B.Length / 2.0,
                    (B.Title.Rect.Top + B.Title.Rect.Bottom) / 2.0, B.Title.Angle);

    // Plot frame.
    const int frameRight = chart.OriginX + B.Length, frameTop = chart.OriginY - L.Length;
    // The plot frame spans from the origin to the ends of both axes; printing draws only its
    // outline, the screen fills it with clBtnFace.
    if (printing) {
        canvas.setPen(LinePen(DefaultChartLine.Color, DefaultChartLine.Width, Qt::SolidLine));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(DeviceRect(chart.OriginX, chart.OriginY, frameRight, frameTop));
    } else {
        DrawFilledRectangle(canvas, DefaultChartLine.Color, clBtnFace, chart.OriginX, chart.OriginY, frameRight,
                            frameTop, DefaultChartLine.Width);
    }
    canvas.setBrush(Qt::NoBrush);
    // Without series, only the background, titles and frame are drawn.
    if (sc == 0)
        return;

    // Axes, ticks, tick labels and grids.
    const int gap = Px(0.25 * L.MajorTickLength);
    struct AxisJob {
        TgChartAxis* axis;
        const TAxisScale* scale;
        bool isX;
    };
    // Only the left and bottom axes are drawn; the top and right ones just receive tick lengths.
    for (const AxisJob& job : {AxisJob{&L, &ly, false}, AxisJob{&B, &bx, true}}) {
        const TgChartAxis& a = *job.axis;
        const TAxisScale& s = *job.scale;
        const double tickAngle = GetTickAngle(a.Angle);
        auto tickLine = [&](double v, double len) {
            double x1, y1, x2, y2;
            AxisTickPoints(x1, y1, x2, y2, len, tickAngle, a.Angle, DistanceOf(s, a.Length, v));
            canvas.drawLine(FromOrigin(chart, x1, y1), FromOrigin(chart, x2, y2));
        };
        if (a.Visible) {
            canvas.setPen(LinePen(a.AxisLine));
            double ex, ey;
            AxisPoint(ex, ey, a.Angle, a.Length);
            canvas.drawLine(QPoint(chart.OriginX, chart.OriginY), FromOrigin(chart, ex, ey));
            if (a.ShowMajorTicks)
                WalkTicks(s, s.Major, [&](double v) { tickLine(v, a.MajorTickLength); });
            if (a.ShowMinorTicks)
                WalkMinorTicks(s, [&](double v) { tickLine(v, a.MinorTickLength); });
        }
        if (a.TickLabels.Show && a.ShowMajorTicks) {
            const QFont font = FontOf(a.TickLabels.Font);
            const QFontMetrics fm(font, device);
            canvas.setFont(font);
            canvas.setPen(TColorToQColor(a.TickLabels.Font.Color));
            WalkTicks(s, s.Major, [&](double v) {
                double x1, y1, x2, y2;
                AxisTickPoints(x1, y1, x2, y2, a.MajorTickLength + gap, tickAngle, a.Angle,
                               DistanceOf(s, a.Length, v));
                const QPoint anchor = FromOrigin(chart, x2, y2);
                const QString text = FormatAxisValue(a.LogScale, v);
                const int w = fm.horizontalAdvance(text), h = fm.height();
                // Bottom labels are centred under the tick's end; left labels end at it and are
                // centred on it vertically.
                if (job.isX)
                    TextOutRotated(canvas, anchor.x() - w / 2, anchor.y(), text);
                else
                    TextOutRotated(canvas, anchor.x() - w, anchor.y() - h / 2, text);
            });
        }
        auto gridLine = [&](double v) {
            double x, y;
            AxisPoint(x, y, a.Angle, DistanceOf(s, a.Length, v));
            const QPoint p = FromOrigin(chart, x, y);
            // A bottom tick's grid line runs up the full left axis length, a left tick's across
            // the full bottom axis length.
            if (job.isX)
                canvas.drawLine(p, QPoint(p.x(), p.y() - L.Length));
            else
                canvas.drawLine(p, QPoint(p.x() + B.Length, p.y()));
        };
        if (a.ShowMajorGrid) {
            canvas.setPen(LinePen(a.MajorGridLine));
            WalkTicks(s, s.Major, gridLine);
        }
        if (a.ShowMinorGrid) {
            canvas.setPen(LinePen(a.MinorGridLine));
            WalkMinorTicks(s, gridLine);
        }
    }

    const TChartTransform t = DefineMapToChartTrasnformationFactor(chart, bx, ly);
    // The symbol scale multiplies symbol sizes and label leaders, so printed symbols keep their
    // screen size on a finer device.
    const int f = K.SymbolScale;
    auto plottedY = [&](const TgChartSeriesSpec& s, const TgChartPointSpec& p) {
        // Non-detects of a series with NDOption 1 sit on the bottom of the Y axis, whatever value
        // they carry.
        return p.NonDetect && s.NDOption == 1 ? ly.PlotMin() : p.Y;
    };
    auto onAxes = [&](const TgChartSeriesSpec& s, const TgChartPointSpec& p) {
        // Only Kind 0 points are tested against both axis ranges; points of other kinds always
        // pass.
        return s.Kind != 0 || (OnScale(bx, p.X) && OnScale(ly, plottedY(s, p)));
    };

    auto drawLines = [&] {
        for (int i = 1; i <= sc; ++i) {
            const TgChartSeriesSpec& s = series[i];
            const Qt::PenStyle style = StyleOf(s.LineStyle);
            // A series without a line style (NoPen) draws no line even with ShowLine set.
            if (!s.Defined || !s.Show || !s.ShowLine || style == Qt::NoPen)
                continue;
            canvas.setPen(LinePen(s.LineColor, s.LineWidth, style));
            canvas.setBrush(Qt::NoBrush);
            const int n = std::clamp(s.PointCount, 0, MaxChartPoints);
            // Consecutive points are joined; a Kind 0 segment with an end off the axes is left
            // out, other kinds are drawn whatever their ends.
            for (int k = 2; k <= n; ++k) {
                const TgChartPointSpec &p = s.Points[k - 1], &q = s.Points[k];
                if (s.Kind == 0 && !(onAxes(s, p) && onAxes(s, q)))
                    continue;
                canvas.drawLine(t.Map(p.X, plottedY(s, p)), t.Map(q.X, plottedY(s, q)));
            }
        }
    };
    auto drawSymbols = [&] {
        for (int i = 1; i <= sc; ++i) {
            const TgChartSeriesSpec& s = series[i];
            // A shape above SymbolShapeCount means the series has no symbol.
            if (!s.Defined || !s.Show || s.SymbolShape > SymbolShapeCount)
                continue;
            const int n = std::clamp(s.PointCount, 0, MaxChartPoints);
            for (int k = 1; k <= n; ++k) {
                const TgChartPointSpec& p = s.Points[k];
                if (!onAxes(s, p))
                    continue;
                const QPoint at = t.Map(p.X, plottedY(s, p));
                // Under NDDesignation 2 a non-detect uses the series' own symbol with its fill
                // inverted; under 3 the chart's own non-detect symbol.
                if (p.NonDetect && chart.NDDesignation == 2)
                    DrawSymbol(canvas, at, s.SymbolShape, s.SymbolColor, !s.SymbolSolid, f * s.SymbolSize);
                else if (p.NonDetect && chart.NDDesignation == 3)
                    DrawSymbol(canvas, at, chart.NDSymbolShape, chart.NDSymbolColor, chart.NDSymbolSolid,
                               f * chart.NDSymbolSize);
                else
                    DrawSymbol(canvas, at, s.SymbolShape, s.SymbolColor, s.SymbolSolid, f * s.SymbolSize);
            }
        }
    };
    auto drawNDLabels = [&] {
        for (int i = 1; i <= sc; ++i) {
            const TgChartSeriesSpec& s = series[i];
            if (!s.Defined || !s.Show)
                continue;
            const int n = std::clamp(s.PointCount, 0, MaxChartPoints);
            for (int k = 1; k <= n; ++k) {
                const TgChartPointSpec& p = s.Points[k];
                // Labels come from DefineChartSeriesValues, which gives one to non-detects under
                // NDDesignation 1.
                if (!p.Label.isEmpty() && onAxes(s, p))
                    DrawLabelBox(canvas, chart.PointLabel, t.Map(p.X, plottedY(s, p)), p.Label, f);
            }
        }
    };
    auto drawMCLs = [&] {
        for (int i = 1; i <= sc; ++i) {
            const TgChartSeriesSpec& s = series[i];
            if (!s.Defined || !s.Show || !s.ShowMCL || s.MCLText.isEmpty())
                continue;
            canvas.setPen(LinePen(s.MCLLine));
            // The MCL line runs from the first to the last X tick at MCLValue, which is already in
            // log10 units on a log axis.
            const QPoint a = t.Map(bx.First, s.MCLValue), b = t.Map(bx.Last, s.MCLValue);
            canvas.drawLine(a, b);
            const QString text = MCLChemicalName(s.Title) + QStringLiteral(" MCL");
            const int w = TextWidthOf(FontOf(chart.PointLabel.Font), device, text);
            // The box is centred on its x, so moving it half its text width plus 12 pixels left of
            // the bottom axis' end keeps it inside the plot.
            DrawLabelBox(canvas, chart.PointLabel, QPoint(chart.OriginX + B.Length - w / 2 - 12, a.y()), text, f);
        }
    };
    // Labels of entries close together would cover each other: a label
    // that would overlap one drawn before has its leader lengthened until
    // its box stands clear above it, so every label stays legible.
    auto drawAbscissaLabels = [&] {
        std::vector<QRect> drawn;
        for (int j = 1; j <= ac; ++j) {
            const TAbscissaValuesSpec& e = abscissa[j];
            // An entry without a plotted point keeps MaxY at -1e30 and gets no label; the label
            // stands over its highest point.
            if (e.MaxY <= -1e29 || e.Label.isEmpty())
                continue;
            const QPoint at = t.Map(e.X, e.MaxY);
            int raise = 0;
            QRect box = LabelBoxRect(canvas, chart.PointLabel, at, e.Label, f);
            // The label is raised until it clears every box drawn before it, up to 100 box
            // heights.
            for (bool moved = true; moved && raise < 100 * box.height();) {
                moved = false;
                for (const QRect& r : drawn)
                    if (box.adjusted(0, 0, 0, 1).intersects(r.adjusted(-1, -1, 1, 1))) {
                        // The raise grows by the overlap plus 3: with the new box's bottom at 160
                        // and the other's top at 150 it grows by 13, moving the bottom to 147.
                        raise += box.bottom() - r.top() + 3;  // bottom two pixels above the other's top
                        box = LabelBoxRect(canvas, chart.PointLabel, at, e.Label, f, raise);
                        moved = true;
                    }
            }
            DrawLabelBox(canvas, chart.PointLabel, at, e.Label, f, raise);
            drawn.push_back(box);
        }
    };
    auto drawLegend = [&] {
        // Placement 4, or a legend LayoutChart gave no rows or columns, draws no legend.
        if (legend.Placement == 4 || legend.Rows <= 0 || legend.Columns <= 0 || entries.empty())
            return;
        const TChartRect& r = legend.Rect;
        canvas.setPen(LinePen(legend.FrameLine.Color, 1, Qt::SolidLine));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(DeviceRect(r.Left, r.Top, r.Right, r.Bottom));
        const int g = K.EntryGap, sample = K.SampleLine();
        const QFont font = FontOf(legend.Font);
        for (int k = 0; k < static_cast<int>(entries.size()); ++k) {
            // Entries fill rows left to right: with 2 columns the fifth entry (k = 4) goes to
            // column 1 of row 3; entries beyond Rows x Columns are not drawn.
            const int c = k % legend.Columns + 1, row = k / legend.Columns + 1;
            if (row > legend.Rows)
                break;
            const TLegendEntry& e = entries[k];
            const int X = r.Left + (c - 1) * legend.EntryWidth;
            const int Yb = r.Top + row * legend.RowHeight;
            const int My = Yb - legend.RowHeight / 2;
            // The symbol sits in the middle of the sample line, which starts one gap into the
            // entry.
            const QPoint mid(X + g + sample / 2, My);
            if (e.kind == TLegendEntry::Regression) {
                canvas.setPen(LinePen(reg.Color, reg.Width, StyleOf(reg.Style)));
                canvas.drawLine(X + g, My, X + g + sample, My);
            } else if (e.kind == TLegendEntry::NonDetect) {
                DrawSymbol(canvas, mid, chart.NDSymbolShape, chart.NDSymbolColor, chart.NDSymbolSolid,
                           f * chart.NDSymbolSize);
            } else {
                const TgChartSeriesSpec& s = series[e.series];
                canvas.setPen(LinePen(s.LineColor, s.LineWidth, StyleOf(s.LineStyle)));
                canvas.drawLine(X + g, My, X + g + sample, My);
                // A SeriesND entry shows the series symbol with its fill inverted, as non-detect
                // points are drawn under designation 2.
                const bool solid = e.kind == TLegendEntry::SeriesND ? !s.SymbolSolid : s.SymbolSolid;
                DrawSymbol(canvas, mid, s.SymbolShape, s.SymbolColor, solid, f * s.SymbolSize);
            }
            const QRect box(X + sample + g, Yb - legend.RowHeight, legend.EntryWidth - g, legend.RowHeight);
            // The clip keeps a long title inside its own entry; save and restore drop the clip
            // before the next entry.
            canvas.save();
            canvas.setClipRect(box);
            canvas.setFont(font);
            canvas.setPen(TColorToQColor(legend.Font.Color));
            canvas.drawText(QRect(X + sample + 2 * g, box.top(), box.right() - (X + sample + 2 * g) + 1, box.height()),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, e.text);
            canvas.restore();
        }
    };

    // Printing draws symbols before the regression, MCL lines and labels, so labels cover symbols;
    // the screen draws symbols after them, so symbols stay on top. Both end with the legend, drawn
    // over the plot.
    if (printing) {
        drawLines();
        drawSymbols();
        if (reg.Shown)
            DrawChartRegressionLine(canvas, t, bx, ly, reg);
        drawMCLs();
        drawNDLabels();
        if (chart.ShowXAxisLabels && anyDefined)
            drawAbscissaLabels();
        drawLegend();
    } else {
        drawLines();
        drawNDLabels();
        if (reg.Shown)
            DrawChartRegressionLine(canvas, t, bx, ly, reg);
        drawMCLs();
        if (chart.ShowXAxisLabels && anyDefined)
            drawAbscissaLabels();
        drawSymbols();
        drawLegend();
    }
}

} // namespace

// ------------------------------------------------------------ defaults

void InitializeChartAxis(TgChartAxis& Axis, bool ShowTickLabels)
{
    // Resets an axis to an automatic linear 0..10 range with major unit 5, minor unit 2.5, ticks
    // shown and grids as DefaultGridLine sets them.
    Axis.Angle = 0.0;
    Axis.AutoMax = Axis.AutoMin = Axis.AutoMajorUnit = Axis.AutoMinorUnit = true;
    Axis.NonDetectValues = false;
    Axis.Note.clear();
    Axis.MajorGridLine = DefaultGridLine.Line;
    Axis.ShowMajorGrid = DefaultGridLine.Show;
    Axis.MinorGridLine = DefaultGridLine.Line;
    Axis.ShowMinorGrid = DefaultGridLine.Show;
    Axis.Reverse = false;
    Axis.TickLabels.Angle = 0.0;
    Axis.TickLabels.Font = TFontSpec::FromDefault(DefChartAxisLabelFont);
    Axis.TickLabels.Show = ShowTickLabels;
    Axis.AxisLine = DefaultChartLine;
    Axis.LogScale = false;
    Axis.Max = 10.0;
    Axis.Min = 0.0;
    Axis.MajorUnit = 5.0;
    Axis.ShowMajorTicks = true;
    Axis.MajorTickLength = 10.0;
    Axis.MinorUnit = 2.5;
    Axis.ShowMinorTicks = true;
    Axis.MinorTickLength = 5.0;
    Axis.Title.Angle = 0.0;
    Axis.Title.Text.clear();
    Axis.Title.Font = TFontSpec::FromDefault(DefChartAxisTitleFont);
    Axis.Visible = true;
}

void InitializeChartLegend(TgChartLegend& Legend)
{
    // Rows and columns stay 0 until SizeChartLegend sets them, so an unsized legend draws nothing.
    Legend.Placement = static_cast<quint8>(DefaultLegendPlacement);
    Legend.Color = DefaultLegendColor;
    Legend.Font = TFontSpec::FromDefault(DefChartLegendFont);
    Legend.FrameLine = DefaultChartLine;
    Legend.Columns = 0;
    Legend.Rows = 0;
}

void InitializeChartSettings(TgChart& Chart, TgChartLegend& Legend)
{
    // The top and right axes are set up without tick labels.
    InitializeChartAxis(Chart.LeftAxis, true);
    InitializeChartAxis(Chart.BottomAxis, true);
    InitializeChartAxis(Chart.TopAxis, false);
    InitializeChartAxis(Chart.RightAxis, false);
    InitializeChartLegend(Legend);
    Chart.Color = DefaultChartColor;
    Chart.NDOption = DefaultNDOption;
    Chart.NDDesignation = DefaultNDDesignation;
    Chart.NDSymbolColor = clNavy;
    // Shape 4 is the triangle in DrawSymbol.
    Chart.NDSymbolShape = 4;
    Chart.NDSymbolSize = DefaultSymbolSize;
    Chart.NDSymbolSolid = true;
    Chart.PointLabel.Angle = 0.0;
    Chart.PointLabel.Font = TFontSpec::FromDefault(DefChartPointLabelFont);
    Chart.PointLabel.Show = false;
    Chart.PointLabel.BoxLine = DefaultChartLine;
    Chart.PointLabel.BoxColor = DefaultPointLabelColor;
    Chart.PointLabel.LeaderLength = DefaultPointLabelSetting;
    Chart.PointLabel.LeaderLine = DefaultChartLine;
    Chart.PointLabel.LeaderLine.Color = 0;
    Chart.ShowXAxisLabels = DefaultShowXAxisLabels;
    Chart.Title.Angle = 0.0;
    Chart.Title.Text.clear();
    Chart.Title.Font = TFontSpec::FromDefault(DefChartTitleFont);
}

// ------------------------------------------------------------ series helpers

int GetColorPosition(TColor Color)
{
    // Gives the 1-based position of the first entry equal to Color, or 0 when the colour is not in
    // the table.
    for (int i = 1; i <= ColorTableCount; ++i)
        if (ColorTable[i] == Color)
            return i;
    return 0;
}

// Each colour owns nine indexes from (c - 1) * 9 + 1: hollow shapes, then solid ones shifted by
// SymbolShapeCount, and a shape beyond the count takes the colour's ninth index. A colour at
// position 2 with solid shape 3 gives 9 + 3 + SymbolShapeCount; an unknown colour gives 0.
int GetSymbolIndex(TColor Color, int Shape, bool Solid)
{
    const int c = GetColorPosition(Color);
    if (c == 0)
        return 0;
    if (Shape > SymbolShapeCount)
        return (c - 1) * 9 + 9;
    return (c - 1) * 9 + Shape + (Solid ? SymbolShapeCount : 0);
}

void DefineSymbolsInUse(std::span<const TgChartSeriesSpec> Series, int Count, const TgChart& Chart,
                        TSymbolsInUse& InUse)
{
    // Every flag is cleared first, so only the current series and the non-detect symbol are
    // marked.
    InUse.fill(false);
    auto flag = [&](int index) {
        // An index out of range, such as the 0 of an unknown colour, marks nothing.
        if (index >= 1 && index <= SymbolIndexCount)
            InUse[index] = true;
    };
    const int n = ClampCount(Count, Series.size(), MaxChartSeries);
    for (int i = 1; i <= n; ++i)
        flag(GetSymbolIndex(Series[i].SymbolColor, Series[i].SymbolShape, Series[i].SymbolSolid));
    flag(GetSymbolIndex(Chart.NDSymbolColor, Chart.NDSymbolShape, Chart.NDSymbolSolid));
}

void GetNameFromIDList(const QString& ID, int Count, std::span<const QString> IDs, std::span<const QString> Names,
                       QString& Name)
{
    // Name is empty when no ID matches; the first match wins, IDs and the name are trimmed, and
    // the count is clamped to the shorter span.
    Name.clear();
    const int n = ClampCount(Count, std::min(IDs.size(), Names.size()), 1000000);
    const QString id = ID.trimmed();
    for (int i = 1; i <= n; ++i) {
        if (IDs[i].trimmed() == id) {
            Name = Names[i].trimmed();
            return;
        }
    }
}

namespace {
QString BaseOfConcUnit(const QString& unitID)
{
    // An unknown unit id gives an empty base.
    const int i = GetUnitIndexFromID(ConcUnitID, ConcUnitCount, unitID);
    return i > 0 ? ConcUnitBase[i].trimmed() : QString();
}
} // namespace

void CheckChemicalUnitsCompatibility(const QString& ChemicalID, const QString& UnitID, bool& Compatible)
{
    // The chemical id 00000 is accepted with any unit.
    if (ChemicalID.trimmed() == QLatin1String("00000")) {
        Compatible = true;
        return;
    }
    const int i = GetProjectChemicalIndex(ChemicalID);
    const QString chemUnit = i > 0 ? ProjChemUnitID[i] : QString();
    const QString a = BaseOfConcUnit(chemUnit), b = BaseOfConcUnit(UnitID);
    // Both units must have a known base, and the bases must match; a chemical not in the project
    // gives no unit, so it is never compatible.
    Compatible = !a.isEmpty() && a == b;
}

void CheckSeriesUnitsCompatibility(int Count, std::span<const TgChartSeriesSpec> Series, const QString& UnitID,
                                   bool& Compatible)
{
    // Zero series count as compatible; the loop stops at the first series that is not.
    Compatible = true;
    const int n = ClampCount(Count, Series.size(), MaxChartSeries);
    for (int i = 1; i <= n && Compatible; ++i)
        CheckChemicalUnitsCompatibility(Series[i].ChemicalID, UnitID, Compatible);
}

// ------------------------------------------------------------ series values

void GetNonDetectPlotValue(const QString& Text, double& Value, int NDOption, bool& Error)
{
    // Value stays 1e30 with no error when NDOption is outside 1..3, and also stays 1e30 on a parse
    // error.
    Value = 1e30;
    Error = false;
    const QString t = Text.trimmed();
    if (NDOption < 1 || NDOption > 3)
        return;
    // Option 2 halves the value; options 1 and 3 keep it whole.
    const double factor = NDOption == 2 ? 0.5 : 1.0;
    double n = 0.0;
    if (t.startsWith(QLatin1Char('<'))) {
        if (!TryStrToFloat(t.mid(1), n)) {
            Error = true;
            return;
        }
        // A leading '<' is dropped and the result negated: '<5' under option 2 gives -2.5, while
        // '5' under option 1 gives 5.
        Value = -factor * n;
    } else {
        if (!TryStrToFloat(t, n)) {
            Error = true;
            return;
        }
        Value = factor * n;
    }
}

void DefineChartSeriesValues(int SeriesCount, int AbscissaCount, const TgChart& Chart,
                             std::span<TgChartSeriesSpec> Series, const QString& ChartUnitID,
                             std::span<TAbscissaValuesSpec> AbscissaValues, double& XMin, double& YMin, double& XMax,
                             double& YMax, const TgChart& NDChart)
{
    const int sc = ClampCount(SeriesCount, Series.size(), MaxChartSeries);
    const int ac = ClampCount(AbscissaCount, AbscissaValues.size(), MaxAbscissaValues);
    const bool ndValues = Chart.LeftAxis.NonDetectValues;
    const bool log = Chart.LeftAxis.LogScale;
    // Every MaxY is reset, then raised by the plotted points; entries that no point reaches stay
    // at -1e30 and get no abscissa label.
    for (int j = 1; j <= ac; ++j)
        AbscissaValues[j].MaxY = -1e30;
    for (int i = 1; i <= sc; ++i) {
        TgChartSeriesSpec& s = Series[i];
        // PointCount is reset for every series, so hidden or undefined ones end with no points.
        s.PointCount = 0;
        if (!s.Defined || !s.Show)
            continue;
        // For a chemical that is a property a leading '-' is an ordinary negative value, not a
        // non-detect.
        const bool property = IsChemicalAProperty(s.ChemicalID);
        for (int j = 1; j <= ac; ++j) {
            const QString T = s.ConcTexts[j].trimmed();
            if (T.isEmpty())
                continue;
            TAbscissaValuesSpec& e = AbscissaValues[j];
            bool nonDetect = false, ok = true;
            double value = 0.0;
            // Non-detects are recognised only when the left axis has NonDetectValues set.
            if (ndValues && (T.startsWith(QLatin1Char('<')) || (T.startsWith(QLatin1Char('-')) && !property))) {
                nonDetect = true;
                bool error = false;
                GetNonDetectPlotValue(T, value, s.NDOption, error);
                ok = !error;
                // The magnitude is kept, so '<5' with NDOption 2 plots at 2.5.
                value = std::fabs(value);
            } else {
                ok = TryStrToFloat(T, value);
            }
            double plotted = value;
            if (ok && log) {
                // A zero or negative value has no log and is refused on a log axis.
                ok = value > 0;
                if (ok)
                    plotted = std::log10(value);
            }
            if (!ok) {
                ShowMessage(QStringLiteral("ERROR: Invalid concentration value for Series: ") + s.Title.trimmed()
                            + QStringLiteral(", X = ") + FloatToStr(e.X).trimmed()
                            + QStringLiteral("; ChartUtils.DefineChartSeriesValues"));
                // A refused value gets a message and no point; the other abscissa entries go on.
                continue;
            }
            // Points are numbered without gaps; AbscissaIndex keeps the entry each came from.
            TgChartPointSpec& p = s.Points[++s.PointCount];
            p.X = e.X;
            p.Y = plotted;
            p.NonDetect = nonDetect;
            p.AbscissaIndex = j;
            // The original text becomes the label only for non-detects under NDChart's
            // NDDesignation 1.
            p.Label = nonDetect && NDChart.NDDesignation == 1 ? T : QString();
            XMin = std::min(XMin, e.X);
            XMax = std::max(XMax, e.X);
            // The data range takes raw values while Y and MaxY take plotted ones, so on a log axis
            // 100 widens YMax to 100 but plots at 2.
            YMin = std::min(YMin, value);
            YMax = std::max(YMax, value);
            if (plotted > e.MaxY)
                e.MaxY = plotted;
        }
        // The MCL is looked up only for series that ask for it; any failure switches it off for
        // the series.
        if (!s.ShowMCL)
            continue;
        auto switchOff = [&s] {
            s.ShowMCL = false;
            s.MCLText.clear();
            s.MCLValue = 0.0;
        };
        bool found = false;
        QString conc, unit;
        GetChemicalMCL(s.ChemicalID, found, conc, unit);
        if (!found) {
            ShowMessage(QStringLiteral("An MCL value is not available for ") + GetChemShortNameFromID(s.ChemicalID).trimmed());
            switchOff();
            continue;
        }
        s.MCLText = conc;
        try {
            // The MCL is converted into the chart's unit and kept as a magnitude.
            s.MCLValue = std::fabs(ConvertConcString(conc, unit, ChartUnitID));
        } catch (const EConvertError&) {
            ShowMessage(QStringLiteral("ERROR: MCL value not a real number: ChartUtils.DefineChartSeriesValues."));
            switchOff();
            continue;
        }
        // The Y range takes the raw MCL before the log test, so it is widened even when the log
        // then fails.
        YMin = std::min(YMin, s.MCLValue);
        YMax = std::max(YMax, s.MCLValue);
        if (log) {
            if (s.MCLValue > 0) {
                s.MCLValue = std::log10(s.MCLValue);
            } else {
                ShowMessage(QStringLiteral("ERROR taking log value of MCL: ChartUtils.DefineChartSeriesValues."));
                switchOff();
            }
        }
    }
}

// ------------------------------------------------------------ layout

void SizeChartLegend(TgChartLegend& Legend, int Entries, int TextWidth, int TextHeight, int Available,
                     int MaxHeight, const TChartScaleConstants& K)
{
    Legend.TextWidth = TextWidth;
    Legend.TextHeight = TextHeight;
    // Everything is cleared first, so no entries or placement 4 leave an empty legend.
    Legend.EntryWidth = Legend.Columns = Legend.Rows = Legend.RowHeight = 0;
    if (Entries <= 0 || Legend.Placement > 3)
        return;
    // E is one entry's width: sample line, three gaps and the widest text.
    const int rowHeight = Px(K.LegendRowFactor * TextHeight);
    const int E = K.SampleLine() + 3 * K.EntryGap + TextWidth;
    if (rowHeight <= 0 || E <= 0)
        return;
    // Side placements (0 and 1) use one column with as many rows as fit in Available height,
    // capped at the entry count; entries past that are not drawn.
    if (Legend.Placement <= 1) {
        const int rows = std::min(std::max(0, Available) / rowHeight, Entries);
        if (rows <= 0)
            return;
        Legend.RowHeight = rowHeight;
        Legend.EntryWidth = E;
        Legend.Columns = 1;
        Legend.Rows = rows;
        return;
    }
    // Top and bottom placements fit F entries across Available and R rows into MaxHeight.
    const int F = std::max(0, Available) / E;
    const int R = std::max(0, MaxHeight) / rowHeight;
    if (R <= 0)
        return;  // not one row fits: no legend
    Legend.RowHeight = rowHeight;
    // When F x R cannot hold all entries, all R rows are used, with enough columns squeezed into
    // Available (text clipped): 7 entries, F 3, R 2 give 2 rows, 4 columns and an entry width of
    // Available/4. Otherwise the fewest rows are used: F 3, R 4 give 3 columns and 3 rows.
    if (static_cast<long long>(F) * R < Entries) {
        Legend.Rows = R;
        Legend.Columns = (Entries + R - 1) / R;
        Legend.EntryWidth = std::max(0, Available) / Legend.Columns;
    } else {
        Legend.Columns = std::min(F, Entries);
        Legend.Rows = (Entries + Legend.Columns - 1) / Legend.Columns;
        Legend.EntryWidth = E;
    }
}

void LayoutChart(int CW, int CH, const TChartTextSizes& Sizes, const TChartScaleConstants& K, TgChart& Chart,
                 TgChartLegend& Legend)
{
    // 5% margins on each side; the title heights are capped at 15% and 10% of the inner height,
    // and the Y title's width comes from its text height since it stands rotated.
    const int MX = Px(0.05 * CW), MY = Px(0.05 * CH);
    const int IW = CW - 2 * MX, IH = CH - 2 * MY;
    const int TitleH = std::min(Px(K.TitleSpacing * Sizes.ChartTitleHeight), Px(0.15 * IH));
    const int YTitleW = std::min(Px(K.TitleSpacing * Sizes.YTitleHeight), Px(0.1 * IH));
    const int XTitleH = std::min(Px(K.TitleSpacing * Sizes.XTitleHeight), Px(0.1 * IH));

    const int placement = Legend.Placement;
    const bool side = placement == 0 || placement == 1;
    const bool topBottom = placement == 2 || placement == 3;
    // Top and bottom legends may use 90% of the inner width and 30% of its height, side legends
    // 85% of the inner height; other placements get no legend.
    if (topBottom)
        SizeChartLegend(Legend, Sizes.LegendEntries, Sizes.LegendTextWidth, Sizes.LegendTextHeight,
                        IW - Px(0.1 * IW), Px(0.3 * IH), K);
    else if (side)
        SizeChartLegend(Legend, Sizes.LegendEntries, Sizes.LegendTextWidth, Sizes.LegendTextHeight,
                        IH - Px(0.15 * IH), 0, K);
    else
        SizeChartLegend(Legend, 0, Sizes.LegendTextWidth, Sizes.LegendTextHeight, 0, 0, K);
    int LW = Legend.EntryWidth * Legend.Columns, LH = Legend.RowHeight * Legend.Rows;
    const int gap = K.LegendGap;
    // The gap between the legend and the plot is counted on the side where the legend sits.
    if (side)
        LW += gap;
    if (topBottom)
        LH += gap;
    // The plot keeps whatever the titles and legend leave.
    const int PW = IW - YTitleW - (side ? LW : 0);
    const int PH = IH - TitleH - XTitleH - (topBottom ? LH : 0);

    auto box = [](int left, int top, int width, int height) { return TChartRect{left, top, left + width, top + height}; };
    const int Y0 = MY + TitleH;
    Chart.Title.Rect = TChartRect{MX, MY, CW - MX, MY + TitleH};
    TChartRect& yTitle = Chart.LeftAxis.Title.Rect;
    TChartRect& xTitle = Chart.BottomAxis.Title.Rect;
    // Placement 1 puts the legend right of the plot, 0 left of the Y title, 2 above the plot, 3
    // below the X title; any other value gives no legend rectangle.
    switch (placement) {
    case 1:
        yTitle = box(MX, Y0, YTitleW, PH);
        Chart.PlotRect = box(MX + YTitleW, Y0, PW, PH);
        Legend.Rect = box(MX + YTitleW + PW + gap, Y0, LW - gap, LH);
        xTitle = box(MX + YTitleW, Y0 + PH, PW, XTitleH);
        break;
    case 0:
        Legend.Rect = box(MX, Y0, LW - gap, LH);
        yTitle = box(MX + LW, Y0, YTitleW, PH);
        Chart.PlotRect = box(MX + LW + YTitleW, Y0, PW, PH);
        xTitle = box(MX + LW + YTitleW, Y0 + PH, PW, XTitleH);
        break;
    case 2: {
        Legend.Rect = box(MX + YTitleW + (PW - LW) / 2, Y0 + gap, LW, LH - gap);
        const int Y1 = Y0 + LH;
        yTitle = box(MX, Y1, YTitleW, PH);
        Chart.PlotRect = box(MX + YTitleW, Y1, PW, PH);
        xTitle = box(MX + YTitleW, Y1 + PH, PW, XTitleH);
        break;
    }
    default:
        yTitle = box(MX, Y0, YTitleW, PH);
        Chart.PlotRect = box(MX + YTitleW, Y0, PW, PH);
        xTitle = box(MX + YTitleW, Y0 + PH, PW, XTitleH);
        if (placement == 3)
            Legend.Rect = box(MX + YTitleW + (PW - LW) / 2, Y0 + PH + XTitleH + gap, LW, LH - gap);
        else
            Legend.Rect = TChartRect{};
        break;
    }

    const double L = Chart.LeftAxis.MajorTickLength;
    const TChartRect& P = Chart.PlotRect;
    // The origin leaves, from the plot's left, a tick length, a fifth of one, the widest left
    // label and another tick length; from its bottom, the bottom label height and two tick
    // lengths.
    Chart.OriginX = P.Left + Px(L) + Px(0.2 * L) + Sizes.LeftLabelWidth + Px(L);
    Chart.OriginY = P.Bottom - Sizes.BottomMaxHeight - 2 * Px(L);
    // Each axis loses half the space left on the origin's other side: with plot top 50, bottom 450
    // and OriginY 400 the left axis is 350 - 25 = 325 long.
    Chart.LeftAxis.Length = (Chart.OriginY - P.Top) - (P.Bottom - Chart.OriginY) / 2;
    Chart.RightAxis.Length = Chart.LeftAxis.Length;
    Chart.BottomAxis.Length = (P.Right - Chart.OriginX) - (Chart.OriginX - P.Left) / 2;
    Chart.TopAxis.Length = Chart.BottomAxis.Length;

    // A side legend is moved to start at the top of the left axis; a top or bottom legend is
    // centred on the bottom axis.
    if (side) {
        const int h = Legend.Rect.Height();
        Legend.Rect.Top = Chart.OriginY - Chart.LeftAxis.Length;
        Legend.Rect.Bottom = Legend.Rect.Top + h;
    } else if (topBottom) {
        const int w = Legend.Rect.Width();
        Legend.Rect.Left = Chart.OriginX + Chart.BottomAxis.Length / 2 - w / 2;
        Legend.Rect.Right = Legend.Rect.Left + w;
    }
}

// The same texts, in the same order, that the drawn legend shows for these series.
QStringList ChartLegendEntryTexts(const TgChart& Chart, std::span<const TgChartSeriesSpec> Series, int SeriesCount,
                                  bool RegressionShown)
{
    QStringList texts;
    const int sc = ClampCount(SeriesCount, Series.size(), MaxChartSeries);
    for (const TLegendEntry& e : LegendEntriesOf(Chart, Series, sc, RegressionShown))
        texts << e.text;
    return texts;
}

// ------------------------------------------------------------ axis values

namespace {

// The axis end as plotted: its log10 on a log axis, where an end of zero or
// below shows `message` and counts as 1.
double PlottedAxisEnd(const TgChartAxis& Axis, double End, const QString& message)
{
    // On a log axis 100 gives 2; an end of zero or below shows the message and gives 1.
    if (!Axis.LogScale)
        return End;
    if (End > 0)
        return std::log10(End);
    ShowMessage(message);
    return 1.0;
}

} // namespace

double GetMinimumAxisValue(const TgChartAxis& Axis)
{
    return PlottedAxisEnd(
        Axis, Axis.Min,
        QStringLiteral("ERROR: Invalid concentration value for Y-axis minimum: ; ChartUtils.GetMinimumAxisValue"));
}

double GetMaximumAxisValue(const TgChartAxis& Axis)
{
    return PlottedAxisEnd(
        Axis, Axis.Max,
        QStringLiteral("ERROR: Invalid concentration value for Y-axis maximum: ; ChartUtils.GetMaximumAxisValue"));
}

bool IsValueOnAxis(const TgChartAxis& Axis, double V)
{
    // V must be in plotted units; on a log axis each call with a non-positive end shows its
    // message again.
    return GetMinimumAxisValue(Axis) <= V && V <= GetMaximumAxisValue(Axis);
}

// ------------------------------------------------------------ drawing

void RenderChart(QPainter& Canvas, int CW, int CH, TgChart& Chart, TgChartLegend& Legend, int SeriesCount,
                 int AbscissaCount, std::span<TgChartSeriesSpec> Series, const QString& /*ChartUnitID*/,
                 std::span<TAbscissaValuesSpec> AbscissaValues, int RegressionWanted, double RegressionK,
                 double RegressionC0, TColor RegressionColor, int RegressionWidth, int RegressionStyle,
                 double& XMin, double& YMin, double& XMax, double& YMax)
{
    // An inactive painter draws nothing.
    if (!Canvas.isActive())
        return;
    // Draws the points already in Series; unlike printing, DefineChartSeriesValues is not called
    // here.
    const TRegression reg = MakeRegression(RegressionWanted, RegressionK, RegressionC0, RegressionColor,
                                            RegressionWidth, RegressionStyle);
    const int sc = ClampCount(SeriesCount, Series.size(), MaxChartSeries);
    const int ac = ClampCount(AbscissaCount, AbscissaValues.size(), MaxAbscissaValues);
    // The painter's state is saved and restored around the drawing, so the caller gets its pen,
    // brush and font back.
    Canvas.save();
    DrawChart(Canvas, CW, CH, ScreenChartConstants, false, Chart, Legend, sc, ac, Series, AbscissaValues, reg, XMin,
              YMin, XMax, YMax);
    Canvas.restore();
}

void PrintChartToPrinter(QPrinter& Printer, TgChart& Chart, TgChartLegend& Legend, int SeriesCount,
                         int AbscissaCount, std::span<TgChartSeriesSpec> Series, const QString& ChartUnitID,
                         std::span<TAbscissaValuesSpec> AbscissaValues, int RegressionWanted, double RegressionK,
                         double RegressionC0, TColor RegressionColor, int RegressionWidth, int RegressionStyle,
                         const std::function<void(double& XMin, double& XMax)>& AfterSeriesValues)
{
    // Landscape is set before the dialog so the dialog offers it; a cancelled dialog prints
    // nothing.
    Printer.setPageOrientation(QPageLayout::Landscape);
    if (!pd::printDialog(&Printer))
        return;
    TPaintMessages messages;
    {
        // The messages gathered while this scope is open are shown by ShowPending after it closes,
        // once the wait cursor is restored and the painter has ended.
        TPaintMessageScope scope(messages);
        struct CursorGuard {
            CursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
            ~CursorGuard() { QApplication::restoreOverrideCursor(); }
        } cursor;
        // The minima start at 1e30 and the maxima at 1e-30, so the first point sets the minima and
        // any larger value replaces the maxima.
        double XMin = 1e30, YMin = 1e30, XMax = 1e-30, YMax = 1e-30;
        DefineChartSeriesValues(SeriesCount, AbscissaCount, Chart, Series, ChartUnitID, AbscissaValues, XMin, YMin,
                                XMax, YMax, Chart);
        // A window may move the points (the tracer's travel times).
        if (AfterSeriesValues)
            AfterSeriesValues(XMin, XMax);
        const TRegression reg = MakeRegression(RegressionWanted, RegressionK, RegressionC0, RegressionColor,
                                                RegressionWidth, RegressionStyle);
        const int sc = ClampCount(SeriesCount, Series.size(), MaxChartSeries);
        const int ac = ClampCount(AbscissaCount, AbscissaValues.size(), MaxAbscissaValues);
        QPainter painter;
        // If the printer cannot start a page, nothing is drawn.
        if (painter.begin(&Printer)) {
            // Ends the painter on every way out of this block, DrawChart throwing included.
            struct JobGuard {
                QPainter& p;
                ~JobGuard()
                {
                    if (p.isActive())
                        p.end();
                }
            } job{painter};
            // The page size in device pixels sets the layout, tick lengths and fonts of the
            // printed chart.
            const int PW = painter.device()->width(), PH = painter.device()->height();
            // Symbols at least as large on paper as on the screen.
            TChartScaleConstants K = PrintedChartConstants;
            K.SymbolScale = AtLeastScreenSize(K.SymbolScale, ScreenChartConstants.SymbolScale, painter);
            DrawChart(painter, PW, PH, K, true, Chart, Legend, sc, ac, Series, AbscissaValues,
                      reg, XMin, YMin, XMax, YMax);
        }
    }
    messages.ShowPending();
}

// ------------------------------------------------------------ paint box

TChartPaintBox::TChartPaintBox(QWidget* parent) : QWidget(parent) {}

void TChartPaintBox::paintEvent(QPaintEvent*)
{
    // Without a handler the box paints nothing, but pending messages are still handed on.
    if (handler_) {
        QPainter p(this);
        TPaintMessageScope scope(messages_);
        handler_(p, width(), height());
    }
    // Called after the scope has closed, so the messages gathered during the paint are handed on
    // outside it.
    messages_.ShowPendingLater(this);
}

void AttachChartPaintHandler(TChartPaintBox* PaintBox, TChartPaintBox::PaintHandler PaintHandler, QWidget* /*Window*/)
{
    // A null paint box is ignored; otherwise its handler is replaced.
    if (!PaintBox)
        return;
    PaintBox->setCursor(Qt::ArrowCursor);
    PaintBox->SetPaintHandler(std::move(PaintHandler));
}

void ResizeChartPanel(QWidget* Panel, int Margin, QWidget* PageControl)
{
    // Nothing is done unless both widgets exist.
    if (!Panel || !PageControl)
        return;
    Panel->hide();
    // The panel takes the page control's width less Margin, never below 0, and keeps its height.
    Panel->resize(std::max(0, PageControl->width() - Margin), Panel->height());
    Panel->show();
}

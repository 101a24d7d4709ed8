// RenderChart of 50 series x 201 points with a regression line on a
// 1920 x 1080 image, against the same lines and symbols drawn with plain
// QPainter calls.
#include "ChartUtils.h"
#include "StartupForms.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The image size every render targets: a 1920 x 1080 frame.
constexpr int kW = 1920, kH = 1080;

// Holds a full chart: settings, legend, and series and abscissa arrays that are indexed from 1, as
// every loop over them starts at 1.
struct TBenchChart {
    TgChart Chart;
    TgChartLegend Legend;
    // Sized Max + 1 so that indexes 1..MaxChartSeries are valid; element 0 is never filled.
    std::vector<TgChartSeriesSpec> Series = std::vector<TgChartSeriesSpec>(MaxChartSeries + 1);
    std::vector<TAbscissaValuesSpec> Abscissa = std::vector<TAbscissaValuesSpec>(MaxAbscissaValues + 1);
    // The data range handed to RenderChart. Each call site copies it into locals first, so
    // whatever the call does with those arguments never changes these fields.
    double XMin = 0, YMin = 0.5, XMax = 200, YMax = 120;

    TBenchChart()
    {
        InitializeChartSettings(Chart, Legend);
        // π/2 radians, a quarter turn, for both the left axis and its title.
        Chart.LeftAxis.Angle = Chart.LeftAxis.Title.Angle = 1.57079632679;
        Chart.Title.Text = "Benchmark";
        // Abscissa j gets X = j - 1, so index 1 holds 0; each point's AbscissaIndex k then points
        // at the abscissa with the same X as the point.
        for (int j = 1; j <= MaxAbscissaValues; ++j)
            Abscissa[j].X = j - 1;
        for (int i = 1; i <= MaxChartSeries; ++i) {
            TgChartSeriesSpec& s = Series[i];
            s.Defined = true;
            s.Kind = 1;
            s.LegendTitle = QStringLiteral("Series %1").arg(i);
            // i % ColorTableCount runs 0..Count-1, so the index runs 1..Count and the colours
            // cycle; for example, i = ColorTableCount picks entry 1.
            s.LineColor = ColorTable[1 + i % ColorTableCount];
            s.SymbolColor = s.LineColor;
            // Shapes cycle through 1..SymbolShapeCount in the same way.
            s.SymbolShape = 1 + i % SymbolShapeCount;
            // Even series get solid symbols and odd series hollow ones.
            s.SymbolSolid = i % 2 == 0;
            s.PointCount = MaxChartPoints;
            for (int k = 1; k <= MaxChartPoints; ++k) {
                s.Points[k].X = k - 1;
                // The value decays with k at a rate that grows with i, plus a sawtooth of 0..6.
                // For i = 10, k = 1: 1 + 100·e^0 + 1 = 102. Every value stays between 1 and 107,
                // inside the 0.5..120 range.
                s.Points[k].Y = 1 + 100 * std::exp(-0.01 * i * (k - 1) / 10.0) + (k % 7);
                s.Points[k].AbscissaIndex = k;
            }
        }
    }
};

void BM_RenderChart(benchmark::State& state)
{
    TBenchChart b;
    // Allocated once, outside the loop, so only the drawing is timed.
    QImage image(kW, kH, QImage::Format_RGB32);
    for (auto _ : state) {
        // A fresh painter each iteration; it ends when the iteration's scope closes.
        QPainter p(&image);
        double x0 = b.XMin, y0 = b.YMin, x1 = b.XMax, y1 = b.YMax;
        // The same call and arguments as in the setup of BM_PlainQPainter, so both benchmarks draw
        // the same chart.
        RenderChart(p, kW, kH, b.Chart, b.Legend, MaxChartSeries, MaxAbscissaValues, b.Series, "00001", b.Abscissa,
                    1, -0.01, 100, 0x008000, 1, 1, x0, y0, x1, y1);
    }
}
BENCHMARK(BM_RenderChart)->Unit(benchmark::kMillisecond);

// The same lines, symbols and regression segments with plain QPainter calls
// at the positions the engine computed.
void BM_PlainQPainter(benchmark::State& state)
{
    TBenchChart b;
    QImage image(kW, kH, QImage::Format_RGB32);
    {
        // An untimed render, run once so that the axis lengths, minimums, maximums and origin read
        // below hold the layout the engine computed.
        QPainter p(&image);
        double x0 = b.XMin, y0 = b.YMin, x1 = b.XMax, y1 = b.YMax;
        RenderChart(p, kW, kH, b.Chart, b.Legend, MaxChartSeries, MaxAbscissaValues, b.Series, "00001", b.Abscissa,
                    1, -0.01, 100, 0x008000, 1, 1, x0, y0, x1, y1);
    }
    const TgChart& c = b.Chart;
    // Pixels per data unit along each axis.
    const double XF = c.BottomAxis.Length / (c.BottomAxis.Max - c.BottomAxis.Min);
    const double YF = c.LeftAxis.Length / (c.LeftAxis.Max - c.LeftAxis.Min);
    // Maps data to pixels with y flipped: y = LeftAxis.Max lands at OriginY - Length (the top),
    // and y = Min lands at OriginY, because (Max - Min)·YF equals Length.
    auto map = [&](double x, double y) {
        return QPoint(int((x - c.BottomAxis.Min) * XF + c.OriginX),
                      int((c.LeftAxis.Max - y) * YF + c.OriginY - c.LeftAxis.Length));
    };
    for (auto _ : state) {
        QPainter p(&image);
        // Cleared every iteration so each pass draws a whole frame, as RenderChart does.
        p.fillRect(image.rect(), Qt::white);
        for (int i = 1; i <= MaxChartSeries; ++i) {
            const TgChartSeriesSpec& s = b.Series[i];
            // Each series is drawn as PointCount - 1 segments, from point k - 1 to point k.
            p.setPen(QPen(TColorToQColor(s.LineColor), 1));
            for (int k = 2; k <= s.PointCount; ++k)
                p.drawLine(map(s.Points[k - 1].X, s.Points[k - 1].Y), map(s.Points[k].X, s.Points[k].Y));
        }
        // Symbols are drawn after all the lines so that they sit on top of them.
        for (int i = 1; i <= MaxChartSeries; ++i) {
            const TgChartSeriesSpec& s = b.Series[i];
            p.setPen(QPen(TColorToQColor(s.SymbolColor), 1));
            // Hollow symbols are filled with white.
            p.setBrush(TColorToQColor(s.SymbolSolid ? s.SymbolColor : clWhite));
            for (int k = 1; k <= s.PointCount; ++k) {
                const QPoint q = map(s.Points[k].X, s.Points[k].Y);
                // A 7 x 7 square around the point, starting 4 px to its left and 4 px above it.
                p.drawRect(q.x() - 4, q.y() - 4, 7, 7);
            }
        }
        p.setPen(QPen(Qt::darkGreen, 1));
        const double step = (c.BottomAxis.Max - c.BottomAxis.Min) / 1001;
        // Approximates the curve 100·e^(-0.01x) with 1000 short segments.
        for (int k = 0; k < 1000; ++k) {
            const double x = c.BottomAxis.Min + k * step;
            p.drawLine(map(x, 100 * std::exp(-0.01 * x)), map(x + step, 100 * std::exp(-0.01 * (x + step))));
        }
    }
}
BENCHMARK(BM_PlainQPainter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps any platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    MainUnitInitialization();
    QApplication app(argc, argv);
    // Strips the benchmark library's own flags from argc/argv before it runs the registered
    // benchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

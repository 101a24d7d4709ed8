/*
 * Maps a symbol's colour and shape to a 1-based symbol slot, marks which slots a chart's series
 * and its non-detect symbol occupy, and turns a non-detect text into the signed value that is
 * plotted.
 */
#include "ChartRecords.h"

#include "NumberFormat.h"

#include <algorithm>

int GetColorPosition(TColor Color)
{
    for (int i = 1; i <= ColorTableCount; ++i)
        if (ColorTable[i] == Color)
            return i;
    return 0;
}

// Each colour position owns nine slots. Colour position 2 with shape 3, hollow, gives (2 - 1) x 9
// + 3 = 12. Any shape past SymbolShapeCount takes the colour's ninth slot.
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
    InUse.fill(false);
    auto flag = [&](int index) {
        if (index >= 1 && index <= SymbolIndexCount)
            InUse[index] = true;
    };
    // Element 0 of Series is unused, so the most series read is the span size less one, capped at
    // MaxChartSeries. A span of 51 with Count 60 flags series 1..50.
    const int bound = std::max(0, std::min<int>(MaxChartSeries, static_cast<int>(Series.size()) - 1));
    const int n = std::clamp(Count, 0, bound);
    for (int i = 1; i <= n; ++i)
        flag(GetSymbolIndex(Series[i].SymbolColor, Series[i].SymbolShape, Series[i].SymbolSolid));
    flag(GetSymbolIndex(Chart.NDSymbolColor, Chart.NDSymbolShape, Chart.NDSymbolSolid));
}

void GetNonDetectPlotValue(const QString& Text, double& Value, int NDOption, bool& Error)
{
    Value = 1e30;
    Error = false;
    const QString t = Text.trimmed();
    if (NDOption < 1 || NDOption > 3)
        return;
    const double factor = NDOption == 2 ? 0.5 : 1.0;
    double n = 0.0;
    // A leading '<' gives a negative value, and option 2 halves it, so "<4" gives -2. Value stays
    // 1e30 for an option outside 1..3 or an unreadable number.
    if (t.startsWith(QLatin1Char('<'))) {
        if (!TryStrToFloat(t.mid(1), n)) {
            Error = true;
            return;
        }
        Value = -factor * n;
    } else {
        if (!TryStrToFloat(t, n)) {
            Error = true;
            return;
        }
        Value = factor * n;
    }
}

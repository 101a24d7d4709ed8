/*
 * Sets up the global radial-diagram property set: defaults for one axis or one series, a full
 * reset, the spreading of axis angles around the circle, the default fonts and the naming of model
 * series. ResetRadialDiagramProperties first gives each axis its defaults, which sets every angle
 * to 0. Only then does it spread the angles, so those two steps must stay in that order.
 */
#include "DiagramProperties.h"

#include "Units.h"

// One font per TRDFont value, indexed by that enum and filled by SetDefaultRDFonts.
std::array<TFontSpec, RDFontCount> RDFonts;

void SetDefaultAxisSpec(int N, TAxisSpecs& Axes)
{
    // An out-of-range N changes nothing, and entry 0 is never written.
    if (N < 1 || N > MaxDiagramAxes)
        return;
    TAxisSpec& a = Axes[std::size_t(N)];
    a = TAxisSpec();
    // Axis 3 is titled "Axis No. 3", cut to RDAxisTitleLength characters.
    a.AxisTitle = (QStringLiteral("Axis No. ") + QString::number(N)).left(RDAxisTitleLength);
    a.AxisName.clear();
    a.ChemChanged = false;
    a.ChemID = QStringLiteral("00000");
    a.ChemIndex = 0;
    a.AxisOption = DefaultAxisOption;
    a.UnitID = DefaultConcUnitID;
    a.NDOption = DefaultNDOption;
    a.PenID = DefaultPenID;
    a.Color = DefaultColor;
    a.LineWeight = DefaultLineWeight;
    a.LineStyle = DefaultLineStyle;
    a.Angle = 0.0;
    a.AxisScale = 1.0;
    a.LogScale = DefaultAxisLogScale;
    a.Direction = DefaultAxisDirection;
    a.StartValue = 0.0;
    a.EndValue = 10.0;
    // Derived from the 0..10 range. With an interval count of 5, the major unit would be 2 and the
    // minor unit 1.
    a.MajorUnit = (a.EndValue - a.StartValue) / DefaultAxisIntervalCount;
    a.MinorUnit = a.MajorUnit / 2.0;
    a.TotalLength = 100.0;
    a.LeadLength = DefaultLeadingLengthPercent * a.TotalLength / 100.0;
    a.ShowMinorTicks = false;
    // Both tick lengths follow the total length of 100: minor -5, major 10.
    a.MinorTickLength = -0.05 * a.TotalLength;
    a.ShowMajorTicks = true;
    a.MajorTickLength = 0.1 * a.TotalLength;
}

void SetDefaultSeriesSpec(int N)
{
    if (N < 1 || N > MaxDiagramSeries)
        return;
    TSeriesSpec& s = SeriesSpecs[std::size_t(N)];
    // The name is saved before the reset to the type's defaults and put back after it.
    const QString name = s.SeriesName;
    s = TSeriesSpec();
    s.SeriesName = name;
    s.RoundID = QStringLiteral("00000");
    s.RegionID = QStringLiteral("00000");
    s.ModelTimeNo = 0;
    s.ShowLine = true;
    s.PenID = DefaultPenID;
    s.LineColor = DefaultColor;
    s.LineWeight = DefaultLineWeight;
    s.LineStyle = DefaultLineStyle;
    s.ShowFill = false;
    s.FillColor = DefaultSeriesFillColor;
    s.FillOption = 1;
    s.SeriesOption = true;
    for (int k = 1; k <= PointCategoryCount; ++k) {
        TRDSymbolSpec& y = s.Symbols[std::size_t(k)];
        // A shape past SymbolShapeCount, the value that GetSymbolIndex maps to a colour's ninth
        // slot.
        y.Shape = SymbolShapeCount + 1;
        y.SameAsLineColor = true;
        y.PenID = DefaultPenID;
        y.Color = DefaultColor;
        y.Solid = false;
    }
}

void ResetRadialDiagramProperties()
{
    NumDiagrams = 0;
    NumDiagramAxes = DefaultNumDiagramAxes;
    NumDiagramSeries = 0;
    NDflag = DefaultNDOption;
    NMConcValue = DefaultNMConcentration;
    RefAxis = 1;
    RDStationIDCount = RDStnGroupingIDCount = RDRegionIDCount = RDRoundIDCount = 0;
    CurrentAxis = CurrentSeries = 0;
    // Only axes 1..NumDiagramAxes are reset; entries beyond them keep what they held.
    for (int k = 1; k <= NumDiagramAxes; ++k)
        SetDefaultAxisSpec(k, AxisSpecs);
    SpreadDefaultAxisAngles();
    RDModelSeriesCount = 0;
}

namespace {

void SpreadFrom(int count, TAxisSpecs& axes)
{
    // With fewer than two axes, every angle stays as it is.
    if (count < 2)
        return;
    const double twoPi = 6.28318530716;
    // Angles are in radians, and each axis lies one step below the one before it. Two axes get a
    // quarter turn rather than a half. With four axes and axis 1 at pi/2, the angles are 0, then
    // -pi/2 wrapped to 3pi/2, then pi.
    const double step = count == 2 ? 1.57079632679 : twoPi / count;
    for (int k = 2; k <= count && k <= MaxDiagramAxes; ++k) {
        double a = axes[std::size_t(k - 1)].Angle - step;
        // Only a value at or below -0.017 is wrapped by a full turn, so a result a hair below 0
        // from rounding stays as it is.
        if (a <= -0.017)
            a += twoPi;
        axes[std::size_t(k)].Angle = a;
    }
}

} // namespace

void SpreadDefaultAxisAngles()
{
    if (NumDiagramAxes < 1)
        return;
    AxisSpecs[1].Angle = DefaultFirstAxisAngle;
    SpreadFrom(NumDiagramAxes, AxisSpecs);
}

void RespaceAxisAngles(int Count, TAxisSpecs& Axes)
{
    SpreadFrom(Count, Axes);
}

void SetDefaultRDFonts()
{
    RDFonts[rdfLegendStnLabel] = TFontSpec::FromDefault(LegendStnLabelFont);
    RDFonts[rdfLegendAxisNameLabel] = TFontSpec::FromDefault(LegendAxisNameFont);
    RDFonts[rdfLegendAxisRangeLabel] = TFontSpec::FromDefault(LegendAxisRangeFont);
    RDFonts[rdfRDMapStnLabel] = TFontSpec::FromDefault(RDMapStnLabelFont);
    RDFonts[rdfRDMapAxisNameLabel] = TFontSpec::FromDefault(RDMapAxisNameFont);
    RDFonts[rdfRDMapAxisRangeLabel] = TFontSpec::FromDefault(RDMapAxisRangeFont);
    RDFonts[rdfLegendTitleLabel] = TFontSpec::FromDefault(LegendTitleFont);
    RDFonts[rdfRDMapTitleLabel] = TFontSpec::FromDefault(RDMapTitleFont);
}

QString ModelSeriesName(const QString& timeText)
{
    return (QStringLiteral("Model ") + timeText).left(RDSeriesNameLength);
}

QString ModelSeriesTimeText(const QString& seriesName)
{
    const QString prefix = QStringLiteral("Model ");
    // A name without the prefix is returned whole. A time text that ModelSeriesName cut short does
    // not come back in full.
    return seriesName.startsWith(prefix) ? seriesName.mid(prefix.size()) : seriesName;
}

/*
 * Tests the radial diagram settings, which live in shared globals. Resetting a set restores its
 * counters and gives four axes at 180, 90, 0 and 270 degrees. Axis and series defaults fill single
 * 1-based slots, and the arrays have fixed sizes. Three of the four tests start from
 * SetBuiltInDefaults, so values left behind by an earlier test cannot decide the outcome.
 */
#include "DiagramProperties.h"
#include "Units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rounds the converted angle to three decimals, so floating-point residue such as 89.99999 for
// pi/2 reads as 90.0 before the 1e-3 comparison.
double Degrees(double radians)
{
    return std::round(radians * 180.0 / 3.14159265358 * 1000.0) / 1000.0;
}

} // namespace

TEST(DiagramProperties, NewSetHasFourAxesFromWestClockwise)
{
    // Every counter and index is first moved away from its reset value, so each expectation below
    // shows that ResetRadialDiagramProperties wrote it.
    SetBuiltInDefaults();
    NumDiagrams = 3;
    NumDiagramSeries = 2;
    RDStationIDCount = RDRegionIDCount = RDRoundIDCount = RDStnGroupingIDCount = RDModelSeriesCount = 2;
    RefAxis = 3;
    CurrentAxis = CurrentSeries = 2;
    NMConcValue = 1.0;
    ResetRadialDiagramProperties();
    EXPECT_EQ(NumDiagramAxes, 4);
    EXPECT_EQ(NumDiagrams, 0);
    EXPECT_EQ(NumDiagramSeries, 0);
    EXPECT_EQ(NDflag, 3);
    EXPECT_EQ(NMConcValue, -999.0);
    EXPECT_EQ(RefAxis, 1);
    EXPECT_EQ(CurrentAxis, 0);
    EXPECT_EQ(CurrentSeries, 0);
    for (int n : {RDStationIDCount, RDRegionIDCount, RDRoundIDCount, RDStnGroupingIDCount, RDModelSeriesCount})
        EXPECT_EQ(n, 0);
    // These are the degrees for axes 1 to 4, and expected[k - 1] pairs with the 1-based AxisSpecs
    // index k.
    const double expected[] = {180, 90, 0, 270};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(Degrees(AxisSpecs[std::size_t(k)].Angle), expected[k - 1], 1e-3) << k;
        EXPECT_EQ(AxisSpecs[std::size_t(k)].AxisTitle, "Axis No. " + QString::number(k));
    }
}

TEST(DiagramProperties, SpreadingTwoAndThreeAxes)
{
    SetBuiltInDefaults();
    NumDiagramAxes = 2;
    // Two axes keep the first two angles of the four-axis layout.
    SpreadDefaultAxisAngles();
    EXPECT_NEAR(Degrees(AxisSpecs[1].Angle), 180, 1e-3);
    EXPECT_NEAR(Degrees(AxisSpecs[2].Angle), 90, 1e-3);

    TAxisSpecs axes;
    axes[1].Angle = 0.0;
    // Axis 1 stays at 0 and the others step down by 360 / 3 = 120 degrees: 0 - 120 wraps to 240,
    // then 240 - 120 gives 120.
    RespaceAxisAngles(3, axes);
    EXPECT_NEAR(Degrees(axes[2].Angle), 240, 1e-3);
    EXPECT_NEAR(Degrees(axes[3].Angle), 120, 1e-3);
    // One axis: nothing but axis 1.
    axes[2].Angle = 7.0;
    RespaceAxisAngles(1, axes);
    EXPECT_EQ(axes[2].Angle, 7.0);
}

TEST(DiagramProperties, NewAxisAndSeriesDefaults)
{
    SetBuiltInDefaults();
    TAxisSpecs axes;
    // LogScale is set first, so the false expectation below shows that SetDefaultAxisSpec
    // overwrites it.
    axes[20].LogScale = true;
    SetDefaultAxisSpec(20, axes);
    const TAxisSpec& a = axes[20];
    EXPECT_EQ(a.AxisTitle, "Axis No. 20");
    EXPECT_EQ(a.ChemID, "00000");
    EXPECT_EQ(a.UnitID, "00010");
    EXPECT_EQ(a.NDOption, 3);
    EXPECT_EQ(a.AxisOption, 1);
    EXPECT_FALSE(a.LogScale);
    EXPECT_EQ(a.Direction, 1.0);
    EXPECT_EQ(a.StartValue, 0.0);
    EXPECT_EQ(a.EndValue, 10.0);
    EXPECT_EQ(a.MajorUnit, 5.0);
    EXPECT_EQ(a.MinorUnit, 2.5);
    EXPECT_EQ(a.TotalLength, 100.0);
    EXPECT_EQ(a.LeadLength, 20.0);
    EXPECT_TRUE(a.ShowMajorTicks);
    EXPECT_EQ(a.MajorTickLength, 10.0);
    EXPECT_FALSE(a.ShowMinorTicks);
    EXPECT_EQ(a.MinorTickLength, -5.0);
    EXPECT_EQ(a.AxisScale, 1.0);
    // Outside 1..20 nothing is written.
    SetDefaultAxisSpec(21, axes);
    // Only slot 0 can be inspected afterwards, and its empty title shows that the call wrote
    // nothing.
    SetDefaultAxisSpec(0, axes);
    EXPECT_TRUE(axes[0].AxisTitle.isEmpty());

    // The name must survive the reset while ShowFill must return to false, so the defaults cover
    // appearance but not the series name.
    SeriesSpecs[10].SeriesName = "Kept";
    SeriesSpecs[10].ShowFill = true;
    SetDefaultSeriesSpec(10);
    const TSeriesSpec& s = SeriesSpecs[10];
    EXPECT_EQ(s.SeriesName, "Kept");
    EXPECT_EQ(s.RoundID, "00000");
    EXPECT_EQ(s.RegionID, "00000");
    EXPECT_TRUE(s.ShowLine);
    EXPECT_FALSE(s.ShowFill);
    EXPECT_EQ(s.FillColor, 0x00DADADAu);
    EXPECT_EQ(s.FillOption, 1);
    EXPECT_TRUE(s.SeriesOption);
    // Symbols is indexed from 1 to PointCategoryCount, and every category gets the same default
    // symbol.
    for (int k = 1; k <= PointCategoryCount; ++k) {
        EXPECT_EQ(s.Symbols[std::size_t(k)].Shape, 5);
        EXPECT_TRUE(s.Symbols[std::size_t(k)].SameAsLineColor);
        EXPECT_FALSE(s.Symbols[std::size_t(k)].Solid);
    }
}

TEST(DiagramProperties, LimitsOfTheSet)
{
    // The tests index these arrays from 1, so each size is the limit plus one: 100 diagrams, 10
    // series, 20 axes, and 10000 or 1000 list entries.
    EXPECT_EQ(DiagramSpecs.size(), 101u);
    EXPECT_EQ(SeriesSpecs.size(), 11u);
    EXPECT_EQ(AxisSpecs.size(), 21u);
    EXPECT_EQ(TempAxisSpecs.size(), 21u);
    EXPECT_EQ(TempSeriesSpecs.size(), 11u);
    // Values is indexed [series][axis], matching 10 series and 20 axes.
    EXPECT_EQ(DiagramSpecs[1].Values.size(), 11u);
    EXPECT_EQ(DiagramSpecs[1].Values[1].size(), 21u);
    EXPECT_EQ(RDStationIDs.size(), 10001u);
    EXPECT_EQ(AxisChemIDs.size(), 10001u);
    EXPECT_EQ(RDStnGroupingIDs.size(), 1001u);
    EXPECT_EQ(RDRegionIDs.size(), 1001u);
    EXPECT_EQ(RDRoundIDs.size(), 1001u);
    EXPECT_EQ(RDModelSeriesTimes.size(), 1001u);
}

/*
 * Exercises the chart utilities: the defaults written by InitializeChartSettings, the symbol-index
 * arithmetic, name lookup in parallel ID and name lists, unit compatibility between chemicals, and
 * the parsing of non-detect texts. DefineChartSeriesValues is mostly driven through the
 * TChartWindowData helper, where SetAbscissa and AddSeries build 1-based arrays and Define fills
 * points and widens the four range values passed by reference. Callers seed the ranges with
 * sentinels, and after Define the sentinels show whether any point or MCL reached them.
 * ScriptedDialogs states each message a case must show.
 */
#include "ChartsTestSupport.h"

#include "ScriptedDialogs.h"

#include <cmath>

using namespace charts_test;

// ------------------------------------------------------------ records and defaults

TEST(ChartRecords, NewChartDefaults)
{
    // Called before each read of defaults, because the expected fonts, colours and options here
    // are the built-in ones, such as DefChartTitleFont.
    SetBuiltInDefaults();
    TgChart chart;
    TgChartLegend legend;
    // Non-default values set before initialization prove that InitializeChartSettings overwrites
    // fields rather than filling only unset ones.
    chart.LeftAxis.Min = 3;
    chart.BottomAxis.AutoMax = false;
    InitializeChartSettings(chart, legend);
    for (const TgChartAxis* a : {&chart.LeftAxis, &chart.BottomAxis}) {
        EXPECT_EQ(a->Min, 0.0);
        EXPECT_EQ(a->Max, 10.0);
        EXPECT_EQ(a->MajorUnit, 5.0);
        EXPECT_EQ(a->MinorUnit, 2.5);
        EXPECT_TRUE(a->AutoMin && a->AutoMax && a->AutoMajorUnit && a->AutoMinorUnit);
        EXPECT_TRUE(a->TickLabels.Show);
        EXPECT_FALSE(a->ShowMajorGrid || a->ShowMinorGrid);
        EXPECT_EQ(a->TickLabels.Font.Name, "Arial");
        EXPECT_EQ(a->TickLabels.Font.Size, 8);
    }
    // The top and right axes keep their tick labels hidden, unlike the left and bottom axes
    // checked in the loop.
    EXPECT_FALSE(chart.TopAxis.TickLabels.Show);
    EXPECT_FALSE(chart.RightAxis.TickLabels.Show);
    EXPECT_EQ(chart.Color, 0x8000000Fu);
    EXPECT_EQ(chart.NDOption, 3);
    EXPECT_EQ(chart.NDDesignation, 3);
    EXPECT_EQ(chart.NDSymbolColor, 0x800000u);
    EXPECT_EQ(chart.NDSymbolShape, 4);
    EXPECT_TRUE(chart.NDSymbolSolid);
    EXPECT_EQ(chart.PointLabel.BoxColor, 0x00CDFFFFu);
    EXPECT_EQ(chart.PointLabel.LeaderLength, 20);
    EXPECT_EQ(chart.Title.Font.Name, "Arial");
    EXPECT_EQ(chart.Title.Font.Size, 12);
    EXPECT_EQ(legend.Placement, 3);
    EXPECT_EQ(legend.Color, 0xFFFFFFu);
    EXPECT_EQ(legend.Font.Size, 8);
}

// Changing one chart's title font must leave the axis title fonts, a second chart and the global
// default unchanged, so no font may be shared between records.
TEST(ChartRecords, FontsBelongToTheirRecord)
{
    SetBuiltInDefaults();
    TgChart a, b;
    TgChartLegend la, lb;
    InitializeChartSettings(a, la);
    InitializeChartSettings(b, lb);
    a.Title.Font.Name = "Courier New";
    a.Title.Font.Size = 20;
    a.Title.Font.Bold = true;
    EXPECT_EQ(a.LeftAxis.Title.Font.Name, "Arial");
    EXPECT_EQ(a.BottomAxis.Title.Font.Size, 8);
    EXPECT_EQ(b.Title.Font.Name, "Arial");
    EXPECT_EQ(b.Title.Font.Size, 12);
    EXPECT_FALSE(b.Title.Font.Bold);
    EXPECT_EQ(DefChartTitleFont.Name, "Arial");
    EXPECT_EQ(DefChartTitleFont.Size, 12);
}

// ------------------------------------------------------------ series helpers

TEST(ChartSymbols, SymbolIndex)
{
    SetBuiltInDefaults();
    // Index is (position - 1) * 9 plus the shape, plus 4 when solid; shape 5 always takes the
    // ninth slot. For example, colour 2, shape 3, solid gives 9 + 3 + 4 = 16, and colour 10, shape
    // 5 gives 81 + 9 = 90 whether solid or not.
    const TColor second = ColorTable[2];
    struct Case {
        TColor color;
        int shape;
        bool solid;
        int index;
    };
    const Case cases[] = {
        {second, 3, true, 16},  {second, 5, false, 18}, {second, 5, true, 18}, {ColorTable[1], 1, false, 1},
        {ColorTable[10], 4, true, 89}, {ColorTable[10], 5, false, 90}, {0x123456, 1, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSymbolIndex(c.color, c.shape, c.solid), c.index) << c.color << " " << c.shape;
    EXPECT_EQ(GetColorPosition(ColorTable[4]), 4);
    // A colour outside the table has position 0, and GetSymbolIndex then returns 0.
    EXPECT_EQ(GetColorPosition(0x123456), 0);
}

TEST(ChartSymbols, SymbolsInUseSkipsColoursOutsideTheTable)
{
    SetBuiltInDefaults();
    std::vector<TgChartSeriesSpec> series(4);
    series[1].SymbolColor = ColorTable[2];
    series[1].SymbolShape = 3;
    series[1].SymbolSolid = true;
    series[2].SymbolColor = 0x123456;  // a colour-dialog colour
    series[3].SymbolColor = ColorTable[1];
    series[3].SymbolShape = 1;         // beyond Count: not flagged
    TgChart chart;
    TgChartLegend legend;
    InitializeChartSettings(chart, legend);
    TSymbolsInUse inUse;
    // Every flag starts true, so the expected list proves that DefineSymbolsInUse clears the whole
    // array before flagging.
    inUse.fill(true);
    // A count of 2 covers series 1 and 2 only. Series 2 has an outside colour and flags nothing,
    // not even index 0.
    DefineSymbolsInUse(series, 2, chart, inUse);
    std::vector<int> flagged;
    for (int i = 0; i <= SymbolIndexCount; ++i)
        if (inUse[i])
            flagged.push_back(i);
    // Series 1 (16) and the navy solid triangle of the chart (8th colour: 63 + 4 + 4).
    EXPECT_EQ(flagged, (std::vector<int>{16, 71}));
}

TEST(ChartSeriesHelpers, NameFromIDList)
{
    const std::vector<QString> ids{"", " 00007", "00003", "00007"};
    const std::vector<QString> names{"", " First ", "Third", "Second"};
    QString name = "x";
    // IDs and names are trimmed before use, so "00007 " matches " 00007", and the first match wins
    // over the later "00007".
    GetNameFromIDList("00007 ", 3, ids, names, name);
    EXPECT_EQ(name, "First");
    // A count of 1 keeps index 2 out of reach; a miss resets name to empty instead of leaving
    // "First".
    GetNameFromIDList("00003", 1, ids, names, name);
    EXPECT_EQ(name, "");
    GetNameFromIDList("00003", 99, ids, names, name);  // count cut to the lists
    EXPECT_EQ(name, "Third");
}

TEST_F(ChartProjectTest, UnitCompatibility)
{
    std::vector<TgChartSeriesSpec> series(4);
    series[1].ChemicalID = "00001";  // ug/L
    series[2].ChemicalID = "00002";  // percent
    series[3].ChemicalID = "00003";  // mg/L
    bool ok = true;
    // The percent series makes the set incompatible, while ug/L against mg/L is accepted.
    CheckSeriesUnitsCompatibility(3, series, "00001", ok);
    EXPECT_FALSE(ok);
    // An ID of "00000" is passed over, so only the concentration units remain to compare.
    series[2].ChemicalID = "00000";
    CheckSeriesUnitsCompatibility(3, series, "00001", ok);
    EXPECT_TRUE(ok);
    std::vector<TgChartSeriesSpec> none(3);
    // ok is preset to false to prove the check writes true and does not only clear the flag.
    ok = false;
    CheckSeriesUnitsCompatibility(2, none, "00005", ok);
    EXPECT_TRUE(ok);
    CheckChemicalUnitsCompatibility("00002", "00005", ok);
    EXPECT_TRUE(ok);
    CheckChemicalUnitsCompatibility("00002", "00002", ok);
    EXPECT_FALSE(ok);
    CheckChemicalUnitsCompatibility("00000", "00002", ok);
    EXPECT_TRUE(ok);
}

// ------------------------------------------------------------ series values

TEST(ChartSeriesValues, NonDetectPlotValue)
{
    struct Case {
        const char* text;
        int option;
        double value;
        bool error;
    };
    // Options 1 and 3 give the full value and option 2 halves it. "<" and a leading "-" both mark
    // a non-detect, which comes back negative, while an ordinary number such as "7" stays
    // positive. Unparsable or empty text gives 1e30 with error set; an option outside 1 to 3 gives
    // 1e30 without error.
    const Case cases[] = {
        {"<5", 1, -5, false},   {"<5", 2, -2.5, false}, {" <5 ", 3, -5, false}, {"-5", 1, -5, false},
        {"-5", 2, -2.5, false}, {"7", 2, 3.5, false},   {"<x", 3, 1e30, true},  {"", 3, 1e30, true},
        {"<5", 4, 1e30, false}, {"<5", 0, 1e30, false},
    };
    for (const Case& c : cases) {
        double v = 0;
        // Starting error at the opposite of the expected flag proves the call writes it in every
        // case.
        bool error = !c.error;
        GetNonDetectPlotValue(c.text, v, c.option, error);
        EXPECT_EQ(v, c.value) << c.text << " option " << c.option;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(ChartProjectTest, NonDetectTexts)
{
    struct Case {
        const char* chem;
        const char* text;
        int option;
        double y;
        bool nonDetect;
    };
    // Define stores the magnitude as Y and moves the sign into NonDetect. For chemical 00002, a
    // leading "-" is an ordinary negative value, but "<" still marks a non-detect.
    const Case cases[] = {
        {"00001", "<5", 1, 5, true},  {"00001", "<5", 2, 2.5, true}, {"00001", "<5", 3, 5, true},
        {"00001", "-5", 1, 5, true},  {"00001", "-5", 2, 2.5, true}, {"00001", "-5", 3, 5, true},
        {"00002", "-5", 3, -5, false},  // a property: an ordinary value
        {"00002", "<5", 2, 2.5, true},
        {"00001", " 12.5 ", 2, 12.5, false},
    };
    for (const Case& c : cases) {
        TChartWindowData w;
        w.SetAbscissa({10});
        w.AddSeries(c.chem, {c.text}).NDOption = c.option;
        double xmin = 1e30, ymin = 1e30, xmax = 1e-30, ymax = 1e-30;
        w.Define(xmin, ymin, xmax, ymax);
        ASSERT_EQ(w.Series[1].PointCount, 1) << c.text;
        EXPECT_EQ(w.Series[1].Points[1].Y, c.y) << c.chem << " " << c.text << " " << c.option;
        EXPECT_EQ(w.Series[1].Points[1].NonDetect, c.nonDetect) << c.text;
        EXPECT_EQ(w.Series[1].Points[1].AbscissaIndex, 1);
        EXPECT_EQ(ymin, c.y);
        // ymax is seeded with 1e-30, so a lone -5 leaves it at the seed.
        EXPECT_EQ(ymax, std::max(1e-30, c.y));
    }
}

TEST_F(ChartProjectTest, LabelsOnlyUnderDesignationOne)
{
    for (int designation = 1; designation <= 4; ++designation) {
        TChartWindowData w;
        w.Chart.NDDesignation = designation;
        w.SetAbscissa({1, 2});
        w.AddSeries("00001", {" <5 ", "7"});
        double xmin = 1e30, ymin = 1e30, xmax = 1e-30, ymax = 1e-30;
        w.Define(xmin, ymin, xmax, ymax);
        // Only designation 1 labels the point, with the trimmed text; detected values never get a
        // label.
        EXPECT_EQ(w.Series[1].Points[1].Label, designation == 1 ? "<5" : "") << designation;
        EXPECT_EQ(w.Series[1].Points[2].Label, "");
    }
}

TEST_F(ChartProjectTest, BadTextsCostOnlyTheirPoint)
{
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR: Invalid concentration value for Series: 1.  TCE: MW-1, X = 2.5; "
                      "ChartUtils.DefineChartSeriesValues");
    TChartWindowData w;
    // With non-detects switched off, the "<5" point is dropped with one message naming the series,
    // chemical, well and x.
    w.Chart.LeftAxis.NonDetectValues = false;
    w.SetAbscissa({1, 2.5, 4});
    w.AddSeries("00001", {"3", "<5", "6"});
    double xmin = 1e30, ymin = 1e30, xmax = 1e-30, ymax = 1e-30;
    w.Define(xmin, ymin, xmax, ymax);
    EXPECT_EQ(w.Series[1].PointCount, 2);
    // The surviving third point keeps AbscissaIndex 3, so points refer back to the abscissa and
    // not to their own order.
    EXPECT_EQ(w.Series[1].Points[2].AbscissaIndex, 3);
    EXPECT_EQ(xmin, 1);
    EXPECT_EQ(xmax, 4);
    // No point was kept at x = 2.5, so its MaxY stays at the -1e30 start.
    EXPECT_EQ(w.Abscissa[2].MaxY, -1e30);
}

TEST_F(ChartProjectTest, LogAxisValues)
{
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR: Invalid concentration value for Series: 1.  TCE: MW-1, X = 1; "
                      "ChartUtils.DefineChartSeriesValues");
    TChartWindowData w;
    w.Chart.LeftAxis.LogScale = true;
    w.SetAbscissa({1, 2});
    // Zero has no logarithm, so it is dropped with a message, and 100 is stored as log10(100) = 2.
    w.AddSeries("00001", {"0", "100"});
    double xmin = 1e30, ymin = 1e30, xmax = 1e-30, ymax = 1e-30;
    w.Define(xmin, ymin, xmax, ymax);
    ASSERT_EQ(w.Series[1].PointCount, 1);
    EXPECT_DOUBLE_EQ(w.Series[1].Points[1].Y, 2.0);
    // The returned ranges keep the linear 100, while Y and the abscissa MaxY hold the logarithm.
    EXPECT_EQ(ymax, 100);
    EXPECT_EQ(ymin, 100);
    EXPECT_DOUBLE_EQ(w.Abscissa[2].MaxY, 2.0);
}

TEST_F(ChartProjectTest, EmptyTextsAndRangesAndMaxY)
{
    TChartWindowData w;
    w.SetAbscissa({1, 2, 3});
    // Empty and blank texts are skipped without any message.
    w.AddSeries("00001", {"", "  ", ""});
    w.AddSeries("00003", {"", "4", ""});
    w.AddSeries("00003", {"", "9", ""});
    // A hidden series gets no points, and its 50 reaches neither the ranges nor any MaxY.
    w.AddSeries("00003", {"50", "", ""}).Show = false;  // not shown: no points
    w.SeriesCount = 4;
    double xmin = 1e30, ymin = 1e30, xmax = -1e30, ymax = -1e30;
    w.Define(xmin, ymin, xmax, ymax);
    EXPECT_EQ(w.Series[1].PointCount, 0);
    EXPECT_EQ(w.Series[4].PointCount, 0);
    EXPECT_EQ(w.Abscissa[1].MaxY, -1e30);
    // MaxY is the highest Y across all series at that x: 4 and 9 give 9.
    EXPECT_EQ(w.Abscissa[2].MaxY, 9);
    EXPECT_EQ(w.Abscissa[3].MaxY, -1e30);
    EXPECT_EQ(ymin, 4);
    EXPECT_EQ(ymax, 9);

    TChartWindowData empty;
    empty.SetAbscissa({1, 2});
    empty.AddSeries("00001", {"", ""});
    xmin = 1e30, ymin = 1e30, xmax = -1e30, ymax = -1e30;
    // With no points at all, every range keeps its seed.
    empty.Define(xmin, ymin, xmax, ymax);
    EXPECT_EQ(empty.Series[1].PointCount, 0);
    EXPECT_EQ(xmin, 1e30);
    EXPECT_EQ(ymin, 1e30);
    EXPECT_EQ(xmax, -1e30);
    EXPECT_EQ(ymax, -1e30);
}

TEST_F(ChartProjectTest, MCLLookup)
{
    // Found: converted to the chart's unit (5 ug/L = 0.005 mg/L) and widening the ranges.
    {
        TChartWindowData w;
        w.SetAbscissa({1});
        w.AddSeries("00001", {"1"}).ShowMCL = true;
        double xmin = 1e30, ymin = 1e30, xmax = 1e-30, ymax = 1e-30;
        w.Define(xmin, ymin, xmax, ymax);
        EXPECT_TRUE(w.Series[1].ShowMCL);
        // MCLText keeps the looked-up text, while MCLValue is converted to the chart's unit.
        EXPECT_EQ(w.Series[1].MCLText, "5");
        EXPECT_DOUBLE_EQ(w.Series[1].MCLValue, 0.005);
        EXPECT_DOUBLE_EQ(ymin, 0.005);
        w.Chart.LeftAxis.LogScale = true;
        // A second Define on the same data is allowed, and with a log axis MCLValue becomes
        // log10(0.005).
        w.Define(xmin, ymin, xmax, ymax);
        EXPECT_NEAR(w.Series[1].MCLValue, std::log10(0.005), 1e-12);
    }
    // Not found: one message, switched off, no message at the next drawing.
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("An MCL value is not available for pH");
        TChartWindowData w;
        w.SetAbscissa({1});
        w.AddSeries("00002", {"7"}).ShowMCL = true;
        w.Series[1].MCLText = "old";
        double xmin = 1e30, ymin = 1e30, xmax = 1e-30, ymax = 1e-30;
        w.Define(xmin, ymin, xmax, ymax);
        // On a miss, ShowMCL is switched off and the old text and value are cleared.
        EXPECT_FALSE(w.Series[1].ShowMCL);
        EXPECT_EQ(w.Series[1].MCLText, "");
        EXPECT_EQ(w.Series[1].MCLValue, 0.0);
        dlg.verifyAndClear();
        // No further message is expected, because ShowMCL is now off and the lookup is not
        // repeated.
        w.Define(xmin, ymin, xmax, ymax);
    }
    // A text that is no number: only its message, ranges untouched.
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR: MCL value not a real number: ChartUtils.DefineChartSeriesValues.");
        TChartWindowData w;
        w.SetAbscissa({1});
        w.AddSeries("00003", {""}).ShowMCL = true;
        double xmin = 1e30, ymin = 1e30, xmax = 1e-30, ymax = 1e-30;
        w.Define(xmin, ymin, xmax, ymax);
        // A non-numeric MCL text switches ShowMCL off, and neither range moves.
        EXPECT_FALSE(w.Series[1].ShowMCL);
        EXPECT_EQ(ymin, 1e30);
        EXPECT_EQ(ymax, 1e-30);
    }
}

TEST_F(ChartProjectTest, CountsAreCutToTheArrays)
{
    TChartWindowData w;
    w.SetAbscissa({1});
    w.AddSeries("00001", {"1"});
    std::vector<TgChartSeriesSpec> two(2);
    two[1] = w.Series[1];
    double xmin = 1e30, ymin = 1e30, xmax = 1e-30, ymax = 1e-30;
    // Both counts exceed the arrays, and the abscissa span holds only two entries, so the call
    // must cut the counts to the sizes it is given.
    DefineChartSeriesValues(500, 9999, w.Chart, two, "00001", std::span(w.Abscissa).first(2), xmin, ymin, xmax, ymax,
                            w.Chart);
    EXPECT_EQ(two[1].PointCount, 1);
}

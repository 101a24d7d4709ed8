/*
 * Tests the writer and reader of the radial-diagram property file against a golden text built by
 * hand. FillGoldenSet loads the global diagram, series and axis settings with one known set.
 * WriteSet serialises those globals through WritePropertyFile, and ReadSet parses bytes back into
 * the same globals. GoldenLines and Join give the expected CRLF text. All state is global, so each
 * test resets it with SetBuiltInDefaults and ResetRadialDiagramProperties, or with FillGoldenSet,
 * before writing or reading, while a pd::ScriptedDialogs object lives across each read.
 */
#include "DiagramProperties.h"
#include "ReadTXT.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Truncated pi. The writer turns a1.Angle = kPi into the "180.0" of the first axis record, and the
// reader turns 180 back into a value that matches kPi to within 1e-12.
constexpr double kPi = 3.14159265358;

// The golden file, line by line (derived by hand from the layout).
QStringList GoldenLines()
{
    QStringList l;
    // Tests edit these lines by index. Index 2 is record M3 (diagram, series and axis counts,
    // NDflag, and the not-measured value). Indexes 3 and 4 are the A1 records of axes 1 and 2, and
    // 5 and 6 their A2 records. Index 7 is record L1, and 8 and 9 are the L2 records of series 1
    // and 2. Index 15 holds the id counts, with the grouping count first and RefAxis fourth.
    // Inserting a line shifts every later index.
    l << "KALDORIN Properties File"
      << "Test site"
      << "         1         2         2         2   -999.00"
      << "     180.0         0  0  10  2.5  5"
      << "      90.0         1  -1  3  1  1"
      << "     20.00    100.00    -5.000    10.000"
      << "     16.00     80.00     4.000     8.000"
      << "         3     1.500         2"
      << "         0     0.000         1"
      << "        15     2.250         3"
      << "MW-1"
      << "        1000.50        2000.25"
      << "0.000012345678  -0.5  "
      << "-999  1.2345679E08  "
      << "2.2"
      << "         1         1         1         2         1"
      << "Monitoring Stations ID List"
      << "00007"
      << "Station Groupings ID List"
      << "00002"
      << "Background"
      << "         0         1         1         1   clNavy"
      << "         1   $00DADADA"
      << "         5         0         1         0   clBlack"
      << "         1         4         0         1   clRed"
      << "         5         0         1         0   clBlack"
      << "         5         0         1         0   clBlack"
      << "         5         0         1         0   clBlack"
      << "Event 2020"
      << "        12         0         0         1   clBlack"
      << "         0   clWhite"
      << "         5         0         1         0   clBlack"
      << "         5         0         1         0   clBlack"
      << "         5         0         1         0   clBlack"
      << "         5         0         1         0   clBlack"
      << "         5         0         1         0   clBlack"
      << "Benzene"
      << "         3         1        10         2   clGreen"
      << ""
      << "         0         1        11         2   clGreen"
      << "NONE"
      << "Site (test.krd)"
      << "#StationName#"
      << "          100.5          200.0          -50.0           75.0   10"
      << "    20.000      90.0       0.0    2    1"
      << "FONTS"
      << "    1    1    1    1    1    0    0    0    1";
    // Each of the eight fonts is a name line, then a line with a four-character flag string, the
    // size right-aligned in ten columns (8 to 15) and the colour. The flag is "1000" only for the
    // first font, which FillGoldenSet makes bold.
    for (int k = 0; k < 8; ++k)
        l << "Arial" << (k == 0 ? "1000" : "0000") + QString("      ") + QString("%1").arg(8 + k, 10) + "   clBlack";
    // The closing pen line holds StationLabelPenID, AxisChemicalLabelPenID and AxisValuePenID (1,
    // 2, 3). TheThreeEndings drops it to test the default pens.
    l << "    1    2    3";
    return l;
}

QByteArray Join(const QStringList& lines)
{
    QByteArray b;
    for (const QString& l : lines)
        b += l.toLatin1() + "\r\n";
    return b;
}

// The set the golden file holds.
void FillGoldenSet()
{
    // Starting from the defaults means every field not set below takes the value whose formatting
    // the golden lines expect.
    SetBuiltInDefaults();
    ResetRadialDiagramProperties();
    PropertyFileTitle1 = "KALDORIN Properties File";
    PropertyFileTitle2 = "Test site";
    NumDiagrams = 1;
    NumDiagramSeries = 2;
    NumDiagramAxes = 2;
    NDflag = 2;
    NMConcValue = -999.0;
    TAxisSpec& a1 = AxisSpecs[1];
    // a1 refers to the slot that SetDefaultAxisSpec then resets, so the assignments below override
    // the defaults in place.
    SetDefaultAxisSpec(1, AxisSpecs);
    a1.Angle = kPi;
    a1.PenID = 3;
    a1.LineWeight = 1.5;
    a1.LineStyle = 2;
    a1.AxisName = "Benzene";
    a1.ChemID = "00003";
    a1.UnitID = "00010";
    a1.NDOption = 2;
    // Colours are stored as 0x00BBGGRR: 0x008000 appears as clGreen, 0x800000 as clNavy and
    // 0x0000FF as clRed in the golden lines.
    a1.Color = 0x008000;
    TAxisSpec& a2 = AxisSpecs[2];
    SetDefaultAxisSpec(2, AxisSpecs);
    a2.Angle = kPi / 2;
    a2.LogScale = true;
    a2.StartValue = -1;
    a2.EndValue = 3;
    a2.MinorUnit = a2.MajorUnit = 1;
    a2.LeadLength = 16;
    a2.TotalLength = 80;
    a2.MinorTickLength = 4;
    a2.MajorTickLength = 8;
    a2.ChemID = "00000";
    a2.UnitID = "00011";
    a2.NDOption = 2;
    a2.Color = 0x008000;
    SetDefaultSeriesSpec(1);
    SetDefaultSeriesSpec(2);
    TSeriesSpec& s1 = SeriesSpecs[1];
    s1.SeriesName = "Background";
    s1.RegionID = "00001";
    s1.LineColor = 0x800000;
    s1.ShowFill = true;
    // Appears as the line "1 4 0 1 clRed". The round-trip test reads the last member back as
    // Solid.
    s1.Symbols[2] = {1, 4, 0x0000FF, false, true};
    TSeriesSpec& s2 = SeriesSpecs[2];
    s2.SeriesName = "Event 2020";
    s2.RoundID = "00012";
    s2.ShowLine = false;
    s2.PenID = 15;
    s2.LineWeight = 2.25;
    s2.LineStyle = 3;
    // Written as the "0 clWhite" line of the second series.
    s2.FillColor = 0xFFFFFF;
    TDiagramSpec& d = DiagramSpecs[1];
    d.StationID = "00007";
    d.StationName = "MW-1";
    d.X = 1000.5;
    d.Y = 2000.25;
    // 0.000012345678 is written in full and -999 as "-999". 123456789 is written as "1.2345679E08"
    // with eight significant digits, so reading it back gives 123456790.
    d.Values[1][1] = 0.000012345678;
    d.Values[1][2] = -0.5;
    d.Values[2][1] = -999;
    d.Values[2][2] = 123456789;
    RDStationIDs[1] = "00007";
    RDStationIDCount = 1;
    RDStnGroupingIDCount = 1;
    RDStnGroupingIDs[1] = "00002";
    RDRegionIDCount = 1;
    RDRegionIDs[1] = "00001";
    RDRoundIDCount = 1;
    RDRoundIDs[1] = "00012";
    // RefAxis 2 lies within the two axes. RefAxisOutsideTheAxesBecomesOne shows that 5 falls back
    // to 1.
    RefAxis = 2;
    RDCountLineFlag = true;
    RDMapBaseMapFile = "NONE";
    RDMapTitle = "Site (test.krd)";
    LegendMapTitle = "#StationName#";
    // These appear as the map record "100.5 200.0 -50.0 75.0 10"; the label settings below appear
    // as "20.000 90.0 0.0 2 1".
    RDMapXMin = 100.5;
    RDMapXMax = 200;
    RDMapYMin = -50;
    RDMapYMax = 75;
    RDMapPanOffset = 10;
    RDMapStnLabelOffset = 20;
    RDMapStnLabelAxisAngle = kPi / 2;
    RDMapStnLabelTextAngle = 0;
    RDMapTextSizeStep = 2;
    RDMapSymbolSize = 1;
    ShowLegendStnLabel = ShowLegendAxisName = ShowLegendLabelUnits = ShowLegendAxisRange = true;
    ShowRDMapStnLabel = true;
    ShowRDMapAxisName = ShowRDMapLabelUnits = ShowRDMapAxisRange = false;
    RDMapStnLabelHalign = 1;
    // Each font gets Arial, size 8 + k and bold only for k = 0, matching the font lines that
    // GoldenLines builds.
    for (int k = 0; k < RDFontCount; ++k) {
        RDFonts[std::size_t(k)] = TFontSpec();
        RDFonts[std::size_t(k)].Name = "Arial";
        RDFonts[std::size_t(k)].Size = 8 + k;
        RDFonts[std::size_t(k)].Bold = k == 0;
    }
    StationLabelPenID = 1;
    AxisChemicalLabelPenID = 2;
    AxisValuePenID = 3;
}

QByteArray WriteSet()
{
    TTextWriter w;
    // Serialises the current globals into a TTextWriter and returns its bytes, CRLF line endings
    // included.
    WritePropertyFile(w, PropertyFileTitle1, PropertyFileTitle2, DiagramSpecs, SeriesSpecs, AxisSpecs, NumDiagrams,
                      NumDiagramSeries, NumDiagramAxes, NDflag, false, NMConcValue);
    return w.Bytes();
}

bool ReadSet(const QByteArray& bytes)
{
    TTextReader r(bytes);
    bool error = false;
    // The reader reports format errors only through the `error` out-parameter, which ReadSet turns
    // into its return value.
    ReadPropertyFile(r, PropertyFileTitle1, PropertyFileTitle2, DiagramSpecs, SeriesSpecs, AxisSpecs, NumDiagrams,
                     NumDiagramSeries, NumDiagramAxes, NDflag, error, NMConcValue);
    return !error;
}

} // namespace

TEST(PropertyFile, WritesTheGoldenFile)
{
    FillGoldenSet();
    // Comparing as Latin-1 strings makes a mismatch print as readable text rather than as bytes.
    EXPECT_EQ(QString::fromLatin1(WriteSet()), QString::fromLatin1(Join(GoldenLines())));
}

TEST(PropertyFile, ReadsTheGoldenFileAndWritesTheSameBytes)
{
    pd::ScriptedDialogs dlg;
    SetBuiltInDefaults();
    ResetRadialDiagramProperties();
    // Set to 3 before reading so the check below shows that a file without model series resets the
    // count to 0.
    RDModelSeriesCount = 3;
    QByteArray golden = Join(GoldenLines());
    // LF alone reads the same.
    QByteArray lf = golden;
    // Bare LF input must parse the same as CRLF.
    lf.replace("\r\n", "\n");
    ASSERT_TRUE(ReadSet(lf));
    EXPECT_EQ(RDModelSeriesCount, 0);
    EXPECT_EQ(NumDiagrams, 1);
    EXPECT_EQ(NumDiagramSeries, 2);
    EXPECT_EQ(NumDiagramAxes, 2);
    EXPECT_EQ(NDflag, 2);
    EXPECT_EQ(DiagramSpecs[1].StationID, "00007");
    EXPECT_EQ(RDStationIDs[1], "00007");
    EXPECT_EQ(RDStationIDCount, 1);
    EXPECT_TRUE(DiagramHasStations);
    EXPECT_TRUE(DiagramHasSeries);
    EXPECT_EQ(RDRegionIDs[1], "00001");
    EXPECT_EQ(RDRoundIDs[1], "00012");
    EXPECT_EQ(SeriesSpecs[2].RoundID, "00012");
    EXPECT_EQ(SeriesSpecs[1].RegionID, "00001");
    EXPECT_EQ(SeriesSpecs[1].LineColor, 0x800000u);
    EXPECT_TRUE(SeriesSpecs[1].Symbols[2].Solid);
    EXPECT_EQ(AxisSpecs[1].ChemID, "00003");
    EXPECT_EQ(AxisSpecs[2].UnitID, "00011");
    EXPECT_EQ(AxisSpecs[2].PenID, 3);
    EXPECT_NEAR(AxisSpecs[2].Angle, kPi / 2, 1e-12);
    EXPECT_TRUE(AxisSpecs[2].LogScale);
    EXPECT_TRUE(AxisSpecs[2].ShowMinorTicks);
    EXPECT_FALSE(AxisSpecs[1].ShowMinorTicks);
    EXPECT_EQ(AxisSpecs[1].MinorTickLength, -5.0);
    EXPECT_EQ(AxisSpecs[1].Direction, 1.0);
    EXPECT_EQ(RefAxis, 2);
    // The value was written as 1.2345679E08, so eight significant digits survive: 123456789 reads
    // back as 123456790.
    EXPECT_DOUBLE_EQ(DiagramSpecs[1].Values[2][2], 123456790.0);
    EXPECT_EQ(RDFonts[0].Bold, true);
    EXPECT_EQ(RDFonts[7].Size, 15);
    EXPECT_EQ(AxisValuePenID, 3);
    // Even though the input used LF, rewriting produces the golden CRLF bytes exactly.
    EXPECT_EQ(WriteSet(), golden);
}

// The file keeps a model series as a series behind the regional and event
// series, named after its save time: read back, the set has it again as a
// model series of that save time.
TEST(PropertyFile, ModelSeriesAreReadBackWithTheirSaveTimes)
{
    pd::ScriptedDialogs dlg;
    FillGoldenSet();
    // The first two names come from ModelSeriesName; the third is the plain text "Other". All
    // three are still expected back as model series, with TimeText equal to these strings.
    const QStringList times{"Time =      30", "Time =     2.5", "Other"};
    // Two regional and event series plus three model series makes five.
    NumDiagramSeries = 2 + int(times.size());
    for (int m = 1; m <= int(times.size()); ++m) {
        SetDefaultSeriesSpec(2 + m);
        SeriesSpecs[std::size_t(2 + m)].SeriesName = m < 3 ? ModelSeriesName(times[m - 1]) : times[m - 1];
        // Axis 1 gets 25.22, 50.44 and 75.66, and axis 2 gets the not-measured -999.
        DiagramSpecs[1].Values[std::size_t(2 + m)][1] = 25.22 * m;
        DiagramSpecs[1].Values[std::size_t(2 + m)][2] = -999;
    }
    const QByteArray bytes = WriteSet();
    // Cleared before reading so the expected count of 3 can only come from the file.
    RDModelSeriesCount = 0;
    ASSERT_TRUE(ReadSet(bytes));
    EXPECT_EQ(RDRegionIDCount, 1);
    EXPECT_EQ(RDRoundIDCount, 1);
    ASSERT_EQ(RDModelSeriesCount, 3);
    for (int m = 1; m <= 3; ++m) {
        EXPECT_EQ(RDModelSeriesTimes[std::size_t(m)].TimeText, times[m - 1]) << m;
        EXPECT_EQ(RDModelSeriesTimes[std::size_t(m)].TimeSaveNo, 0) << m;
    }
    // Series 4 is the second model series, so this checks 25.22 * 2 = 50.44 after the write and
    // read.
    EXPECT_DOUBLE_EQ(DiagramSpecs[1].Values[4][1], 50.44);
    EXPECT_EQ(WriteSet(), bytes);

    // A set without model series reads none, whatever the set held before.
    FillGoldenSet();
    // Set to 3 so the check below shows the reader clears the count rather than keeping it.
    RDModelSeriesCount = 3;
    ASSERT_TRUE(ReadSet(WriteSet()));
    EXPECT_EQ(RDModelSeriesCount, 0);
}

TEST(PropertyFile, RoundsOnlyOnTheFirstWriting)
{
    pd::ScriptedDialogs dlg;
    FillGoldenSet();
    // Values with no short decimal form. 1.234567 rad is about 70.74 degrees and is written as
    // 70.7. 10/3 is written as 3.3333333 and 2/3 as 0.66666667, both with eight significant
    // digits. X = 1.005 lies on a rounding edge of the two-decimal coordinate column.
    AxisSpecs[1].Angle = 1.234567;
    AxisSpecs[1].EndValue = 10.0 / 3.0;
    DiagramSpecs[1].Values[1][1] = 2.0 / 3.0;
    DiagramSpecs[1].X = 1.005;
    const QByteArray first = WriteSet();
    EXPECT_TRUE(first.contains("      70.7         0  0  3.3333333  2.5  5\r\n")) << first.toStdString();
    EXPECT_TRUE(first.contains("0.66666667  -0.5  \r\n"));
    ASSERT_TRUE(ReadSet(first));
    // After reading the rounded text, writing again gives the same bytes, so rounding happens only
    // on the first writing.
    EXPECT_EQ(WriteSet(), first);
}

TEST(PropertyFile, GeneralFormOfReals)
{
    // With up to eight significant digits: 12345678 stays plain but 123456789 switches to an
    // exponent. 0.00001 stays plain but 0.000001 becomes 1E-06. Exponents carry a sign and at
    // least two digits, and 99999999.5 rounds up to 1E08.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},           {1, "1"},           {-2.5, "-2.5"},          {12345678, "12345678"},
        {123456789, "1.2345679E08"}, {0.00001, "0.00001"}, {0.000001, "1E-06"}, {1.5e-7, "1.5E-07"},
        {-999, "-999"},     {99999999.5, "1E08"}, {1e100, "1E100"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(PropertyFileReal(v), text) << v;
}

TEST(PropertyFile, AxisFinishing)
{
    pd::ScriptedDialogs dlg;
    QStringList l = GoldenLines();
    // Axis 1 now has angle 450, start 100 and end 0: the angle reduces to 90 degrees, and an end
    // below the start gives Direction -1.
    l[3] = "     450.0         0  100  0  2.5  5";
    // Axis 2 now has angle -90, LogScale 0 and range 0 to 1: the angle becomes 270 degrees and
    // Direction becomes 1.
    l[4] = "     -90.0         0  0  1  1  1";
    ASSERT_TRUE(ReadSet(Join(l)));
    EXPECT_NEAR(AxisSpecs[1].Angle, 90 * kPi / 180, 1e-12);
    EXPECT_NEAR(AxisSpecs[2].Angle, 270 * kPi / 180, 1e-12);
    EXPECT_EQ(AxisSpecs[1].Direction, -1.0);
    EXPECT_EQ(AxisSpecs[2].Direction, 1.0);
    EXPECT_FALSE(AxisSpecs[2].LogScale);
}

TEST(PropertyFile, TheThreeEndings)
{
    pd::ScriptedDialogs dlg;
    const QStringList full = GoldenLines();
    // Eight fonts and the pen line.
    ASSERT_TRUE(ReadSet(Join(full)));
    EXPECT_EQ(StationLabelPenID, 1);
    // Eight fonts: the pens become the default.
    StationLabelPenID = AxisChemicalLabelPenID = AxisValuePenID = 9;
    // Dropping the last line leaves all eight fonts but no pen line, so the pens set to 9 above
    // fall back to 0.
    ASSERT_TRUE(ReadSet(Join(full.mid(0, full.size() - 1))));
    EXPECT_EQ(StationLabelPenID, 0);
    EXPECT_EQ(AxisChemicalLabelPenID, 0);
    EXPECT_EQ(AxisValuePenID, 0);
    EXPECT_EQ(RDFonts[7].Size, 15);
    // Six fonts: the title fonts stay.
    RDFonts[6].Size = RDFonts[7].Size = 30;
    // Removing five lines drops the pen line and the last two fonts (two lines each), leaving six
    // fonts.
    ASSERT_TRUE(ReadSet(Join(full.mid(0, full.size() - 5))));
    EXPECT_EQ(RDFonts[5].Size, 13);
    EXPECT_EQ(RDFonts[6].Size, 30);
    EXPECT_EQ(RDFonts[7].Size, 30);
    EXPECT_EQ(AxisValuePenID, 0);
}

TEST(PropertyFile, RefAxisOutsideTheAxesBecomesOne)
{
    pd::ScriptedDialogs dlg;
    QStringList l = GoldenLines();
    // The fourth column is RefAxis; 5 lies beyond the two axes.
    l[15] = "         1         1         1         5         1";
    ASSERT_TRUE(ReadSet(Join(l)));
    EXPECT_EQ(RefAxis, 1);
}

// Each format error: the warning shown, the error flag set, no axis finishing.
TEST(PropertyFile, FormatErrorsAreReported)
{
    // Twenty-five characters long.
    const QString longName = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    struct Case {
        const char* name;
        std::function<void(QStringList&)> change;
        QString message;
    };
    // Every truncation after the version 2.2 data begins reports this same message.
    const QString eof22 = "End of File Reached - Version 2.2 data";
    // Each case edits one line by index, or keeps only the first n lines with mid(0, n). The
    // message must match the reader's text exactly, spacing included.
    const std::vector<Case> cases = {
        {"empty", [](QStringList& l) { l.clear(); }, "End of File Reached - Title,  Line No. 1"},
        {"NDflag 4", [](QStringList& l) { l[2] = "         1         2         2         4   -999.00"; },
         "NDflag must be 1, 2, or 3  -  Record M3"},
        {"count not a number", [](QStringList& l) { l[2] = "         1         x         2         2   -999.00"; },
         "Invalid numeric input  -  Record M3"},
        {"LogScale 2", [](QStringList& l) { l[4] = "      90.0         2  -1  3  1  1"; },
         "LogScale must be 0 or 1 - Record A1,  Axis No. 2"},
        {"bad A1 number", [](QStringList& l) { l[3] = "     18x.0         0  0  10  2.5  5"; },
         "Invalid numeric input - Record A1,  AXIS No. 1"},
        {"bad A2 number", [](QStringList& l) { l[6] = "     16.00     80.00     4.0.0     8.000"; },
         "Invalid numeric input - Record A2,  AXIS No. 2"},
        {"bad L1", [](QStringList& l) { l[7] = "         3     1.5x0         2"; }, "Invalid numeric input - Record L1"},
        {"pen 16", [](QStringList& l) { l[9] = "        16     2.250         3"; },
         "Color ID must be between 0 and 15  -  Record L2,  SERIES No. 2"},
        {"pen -1", [](QStringList& l) { l[8] = "        -1     0.000         1"; },
         "Color ID must be between 0 and 15  -  Record L2,  SERIES No. 1"},
        {"end before the diagram", [](QStringList& l) { l = l.mid(0, 10); }, "End of File Reached - Well No. 1"},
        {"end after the name", [](QStringList& l) { l = l.mid(0, 11); },
         "End of File Reached - Well No. 1, Coordinate data"},
        {"end inside the values", [](QStringList& l) { l = l.mid(0, 13); },
         "End of File Reached - Well No. 1, SERIES No. 2"},
        {"bad coordinate", [](QStringList& l) { l[11] = "        1000.50        2000,25"; },
         "Invalid numeric input - Coordinates for MW-1"},
        {"lower-case name upper-cased", [](QStringList& l) {
             // The station name is lower case in the file but upper case in the message, so the
             // reader upper-cases names.
             l[10] = "mw-1b";
             l[12] = "0.000012345678  -0.5q  ";
         },
         "Invalid numeric input - Chemical data for MW-1B, SERIES No. 1"},
        {"context cut at 80", [&](QStringList& l) {
             // A 28-character name. The expected message holds only its first 25 characters and is
             // then cut to 80: 42 + 25 + 14 = 81 characters become 80.
             l[10] = longName + "ZZZ";
             l[13] = "-999  x  ";
         },
         QString("Invalid numeric input - Chemical data for " + longName + ", SERIES No. 2").left(80)},
        // Refused: beyond the limits of the set.
        {"101 diagrams", [](QStringList& l) { l[2] = "       101         2         2         2   -999.00"; },
         "Number of diagrams must be between 0 and 100  -  Record M3"},
        {"11 series", [](QStringList& l) { l[2] = "         1        11         2         2   -999.00"; },
         "Number of series must be between 0 and 10  -  Record M3"},
        {"0 axes", [](QStringList& l) { l[2] = "         1         2         0         2   -999.00"; },
         "Number of axes must be between 1 and 20  -  Record M3"},
        {"21 axes", [](QStringList& l) { l[2] = "         1         2        21         2   -999.00"; },
         "Number of axes must be between 1 and 20  -  Record M3"},
        {"more ids than series", [](QStringList& l) { l[15] = "         1         2         1         2         1"; },
         "Regional and event series exceed the number of series  -  Version 2.2"},
        {"1001 groupings", [](QStringList& l) { l[15] = "      1001         1         1         2         1"; },
         "Station Groupings count must be between 0 and 1000  -  Version 2.2"},
        {"no colour", [](QStringList& l) { l[21] = "         0         1         1         1   navyish"; },
         "Invalid color 'navyish' - SERIES No. 1"},
        {"axis colour", [](QStringList& l) { l[39] = "         0         1        11         2   "; },
         "Invalid color '' - AXIS No. 2"},
        {"no version block", [](QStringList& l) { l = l.mid(0, 14); }, eof22},
        {"end inside the ids", [](QStringList& l) { l = l.mid(0, 17); }, eof22},
        {"end inside the series", [](QStringList& l) { l = l.mid(0, 25); }, eof22},
        {"end before the fonts", [](QStringList& l) { l = l.mid(0, 46); }, eof22},
        {"end inside the six fonts", [](QStringList& l) { l = l.mid(0, 54); }, eof22},
        {"seven fonts", [](QStringList& l) { l = l.mid(0, 61); }, eof22},
        {"font size", [](QStringList& l) { l[48] = "1000      xx   clBlack"; }, "Invalid font record - FONTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBuiltInDefaults();
        // Resetting per case keeps one case's partial read from leaking into the next.
        ResetRadialDiagramProperties();
        QStringList l = GoldenLines();
        c.change(l);
        // Created after the edit and told which single message the read must show.
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(c.message);
        TTextReader r(Join(l));
        bool error = false;
        // A marker value. A completed read would convert axis 1's 180 degrees to kPi; an error
        // stops before that, so the angle stays 0.5 or the degree value as read.
        AxisSpecs[1].Angle = 0.5;
        ReadPropertyFile(r, PropertyFileTitle1, PropertyFileTitle2, DiagramSpecs, SeriesSpecs, AxisSpecs, NumDiagrams,
                         NumDiagramSeries, NumDiagramAxes, NDflag, error, NMConcValue);
        EXPECT_TRUE(error);
        // Even when the file asks for more diagrams, series or axes than fit, the counts stay
        // within the array limits.
        EXPECT_LE(NumDiagrams, MaxDiagrams);
        EXPECT_LE(NumDiagramSeries, MaxDiagramSeries);
        EXPECT_LE(NumDiagramAxes, MaxDiagramAxes);
        // Axes are not finished: a degree value stays as read.
        EXPECT_NE(AxisSpecs[1].Angle, kPi);
    }
}

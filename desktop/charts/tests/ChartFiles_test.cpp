/*
 * Checks the chart file formats: C vs X and C vs T chart files, and the tracer and Buschek rate
 * settings written after a C vs X part. TFileChart holds what a window hands to the writers and
 * readers, and the Write/Read helpers wrap each call over a TTextWriter or TTextReader, so tests
 * pass one record set. Golden files fix the bytes of seven written files; other tests edit single
 * lines of a written file and read it back to check field forms, the handling of damaged records
 * and the bounds on counts. Read errors show through one warning message and the global
 * TableOpenError, which each test checks after reading.
 */
#include "ChartFiles.h"

#include "ChartsTestSupport.h"

#include "ScriptedDialogs.h"

#include <QFile>

#include <functional>

using namespace charts_test;

namespace {

// What a chart window saves: its records, the ids of its data and, for C vs
// T, its events.
struct TFileChart {
    // Series and events are used from index 1 up to their counts, so each array has one more
    // element than its maximum.
    TgChart Chart;
    TgChartLegend Legend;
    std::vector<TgChartSeriesSpec> Series = std::vector<TgChartSeriesSpec>(MaxChartSeries + 1);
    int Count = 0;
    // The four ids are passed to the writers and readers in index order.
    QString IDs[4];
    std::vector<TCvsXAbscissaSpec> Events = std::vector<TCvsXAbscissaSpec>(MaxAbscissaValues + 1);
    int EventCount = 0;
    std::vector<QString> EventIDs = std::vector<QString>(MaxAbscissaValues + 1);

    // The left axis and its title are set at π/2 after the defaults, so every chart built here
    // starts from the same angles.
    TFileChart()
    {
        InitializeChartSettings(Chart, Legend);
        Chart.LeftAxis.Angle = 1.57079632679;
        Chart.LeftAxis.Title.Angle = 1.57079632679;
    }
};

// A new C vs X chart without series.
TFileChart NewChart()
{
    TFileChart c;
    // Written on the second line of the file as the numbers 3, 0, 1 and 10, each in ten
    // characters.
    c.IDs[0] = "00003";
    c.IDs[1] = "00000";
    c.IDs[2] = "00001";
    c.IDs[3] = "00010";
    return c;
}

// A chart with something in every section and two series.
TFileChart FixtureChart()
{
    TFileChart c = NewChart();
    TgChart& C = c.Chart;
    // The blanks around the title check that the writer trims it.
    C.Title.Text = "  Concentration vs. Distance  ";
    C.Title.Font.Bold = true;
    C.NDDesignation = 1;
    C.ShowXAxisLabels = false;
    C.PointLabel.Angle = 0.5;
    C.PointLabel.LeaderLength = 25;
    C.PointLabel.LeaderLine.Color = clNavy;
    C.PointLabel.Font.Italic = true;
    TgChartAxis& L = C.LeftAxis;
    L.Title.Text = "Concentration (ug/L)";
    L.LogScale = true;
    L.AutoMin = false;
    L.NonDetectValues = true;
    L.Min = 0.001;
    L.Max = 1000;
    L.MajorUnit = 1;
    L.FirstTick = -3;
    L.LastTick = 3;
    L.Length = 412;
    L.MajorTickLength = 7.5;
    L.Note = "left note";
    L.ShowMajorGrid = true;
    L.MajorGridLine.Color = 0x00DADADA;
    L.MajorGridLine.Style = Qt::DashLine;
    L.TickLabels.Font.Underline = true;
    L.TickLabels.Font.Size = 9;
    TgChartAxis& B = C.BottomAxis;
    B.Title.Text = "Distance (ft)";
    B.Reverse = true;
    B.Max = 1250.5;
    B.MinorUnit = 62.5;
    B.AxisLine.Width = 2;
    B.MinorGridLine.Style = Qt::DotLine;
    B.ShowMinorGrid = true;
    C.TopAxis.Visible = false;
    C.RightAxis.Title.Font.StrikeOut = true;
    c.Legend.Placement = 1;
    c.Legend.FrameLine.Style = Qt::NoPen;
    c.Legend.Font.Name = "Times New Roman";
    c.Count = 2;
    TgChartSeriesSpec& s = c.Series[1];
    s.Number = 1;
    s.Title = "1.  TCE: MW-1";
    s.LegendTitle = "TCE";
    s.Defined = true;
    s.ChemicalID = "00001";
    s.EventID = "00010";
    s.LineColor = 0x000000FF;
    s.SymbolColor = 0x00808000;
    s.SymbolShape = 3;
    s.SymbolSolid = true;
    s.ShowMCL = true;
    // Series 2 has an empty legend title, no line and non-default line style and width, so empty
    // and changed fields both reach the file.
    TgChartSeriesSpec& t = c.Series[2];
    t.Number = 2;
    t.Title = "2.  undefined";
    t.LegendTitle = "";
    t.LineStyle = 4;
    t.LineWidth = 3;
    t.ShowLine = false;
    return c;
}

// Returns the bytes the writer produced, CR LF line ends included.
QByteArray WriteCx(const TFileChart& c)
{
    TTextWriter F;
    WriteCvsXChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
    return F.Bytes();
}

QByteArray WriteCt(const TFileChart& c)
{
    TTextWriter F;
    WriteCvsTChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3],
                       c.EventCount, c.Events);
    return F.Bytes();
}

// Fills c in place; fields the reader does not reach keep the values c had before.
void ReadCx(const QByteArray& bytes, TFileChart& c)
{
    TTextReader F(bytes);
    ReadCvsXChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
}

void ReadCt(const QByteArray& bytes, TFileChart& c)
{
    TTextReader F(bytes);
    ReadCvsTChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3],
                      c.EventCount, c.EventIDs);
}

// The settings of a first-order rate window.
struct TRateSettings {
    // Every field has its own value, so a read that lands values in the wrong fields shows in a
    // field-by-field check or in the rewritten bytes.
    int Mode = 0, RegressionSeries = 1, RegressionWidth = 2, RegressionStyle = 2, ConcOption = 2;
    double Foc = 0.001, BulkDensity = 1.6, TotalPorosity = 0.3, Dispersivity = 10, SeepageVelocity = 0.25,
           Conductivity = 12.5, Gradient = 0.002, Porosity = 0.25, Discharge = 0.03;
    bool Retardation = true, ReservedFlag = false, OrganicHalogen = true;
    QString Units[6] = {"00001", "00102", "00203", "00104", "00105", "00007"};
    TColor RegressionColor = 0x00008000;
};

// The writer takes mode and regression series first, the reader the doubles first; these helpers
// hide the two orders so tests pass one struct.
void WriteTracer(TTextWriter& F, const TRateSettings& t)
{
    WriteTracerSettings(F, t.Mode, t.RegressionSeries, t.Foc, t.BulkDensity, t.TotalPorosity, t.SeepageVelocity,
                        t.Conductivity, t.Gradient, t.Porosity, t.Discharge, t.RegressionWidth, t.RegressionStyle,
                        t.Retardation, t.ReservedFlag, t.OrganicHalogen, t.Units[0], t.Units[1], t.Units[2],
                        t.Units[3], t.Units[4], t.Units[5], t.RegressionColor, t.ConcOption);
}

void ReadTracer(TTextReader& F, TRateSettings& t)
{
    ReadTracerSettings(F, t.Foc, t.BulkDensity, t.TotalPorosity, t.SeepageVelocity, t.Conductivity, t.Gradient,
                       t.Porosity, t.Discharge, t.Mode, t.RegressionSeries, t.RegressionWidth, t.RegressionStyle,
                       t.Retardation, t.ReservedFlag, t.OrganicHalogen, t.Units[0], t.Units[1], t.Units[2],
                       t.Units[3], t.Units[4], t.Units[5], t.RegressionColor, t.ConcOption);
}

// The Buschek block also holds a dispersivity but only three flags' worth fewer fields: one flag
// and four units.
void WriteBuschek(TTextWriter& F, const TRateSettings& t)
{
    WriteBuschekSettings(F, t.Mode, t.RegressionSeries, t.Foc, t.BulkDensity, t.TotalPorosity, t.Dispersivity,
                         t.SeepageVelocity, t.Conductivity, t.Gradient, t.Porosity, t.Discharge, t.RegressionWidth,
                         t.RegressionStyle, t.Retardation, t.Units[0], t.Units[1], t.Units[2], t.Units[3],
                         t.RegressionColor);
}

void ReadBuschek(TTextReader& F, TRateSettings& t)
{
    ReadBuschekSettings(F, t.Foc, t.BulkDensity, t.TotalPorosity, t.Dispersivity, t.SeepageVelocity,
                        t.Conductivity, t.Gradient, t.Porosity, t.Discharge, t.Mode, t.RegressionSeries,
                        t.RegressionWidth, t.RegressionStyle, t.Retardation, t.Units[0], t.Units[1], t.Units[2],
                        t.Units[3], t.RegressionColor);
}

// A rate chart file: the C vs X part of the fixture's first series, then the settings.
QByteArray WriteRateFile(bool tracer, int mode)
{
    // Only the first series is written, then one settings block; in both kinds the block starts at
    // the line "FO_BUSCHEK SETTINGS".
    TFileChart c = FixtureChart();
    c.Count = 1;
    TTextWriter F;
    WriteCvsXChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
    TRateSettings t;
    t.Mode = mode;
    if (tracer)
        WriteTracer(F, t);
    else
        WriteBuschek(F, t);
    return F.Bytes();
}

QByteArray CtFixture()
{
    TFileChart c = FixtureChart();
    c.Count = 1;
    // The last id is set apart from the event ids so a read that confuses them shows.
    c.IDs[3] = "00104";
    c.EventCount = 3;
    const char* ids[] = {"00002", "00010", "00007"};
    // Events are numbered from 1, like series.
    for (int i = 1; i <= 3; ++i)
        c.Events[i].ID = ids[i - 1];
    return WriteCt(c);
}

QStringList Lines(const QByteArray& bytes)
{
    // The writer ends every line with CR LF, so splitting leaves an empty last piece, which is
    // dropped; FromLines adds the final CR LF back, so the two are inverse for written files.
    QStringList lines = QString::fromLatin1(bytes).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray FromLines(const QStringList& lines)
{
    return (lines.join("\r\n") + "\r\n").toLatin1();
}

struct TGolden {
    const char* file;
    std::function<QByteArray()> write;
};

// Built once; the file extension chooses the reader in ReadAndWriteAgain.
const std::vector<TGolden>& Goldens()
{
    static const std::vector<TGolden> g = {
        {"new.cx", [] { return WriteCx(NewChart()); }},
        {"fixture.cx", [] { return WriteCx(FixtureChart()); }},
        {"fixture.ct", [] { return CtFixture(); }},
        {"mode0.fot", [] { return WriteRateFile(true, 0); }},
        {"mode1.fot", [] { return WriteRateFile(true, 1); }},
        {"mode2.fot", [] { return WriteRateFile(true, 2); }},
        {"mode0.fob", [] { return WriteRateFile(false, 0); }},
    };
    return g;
}

QString GoldenPath(const char* file)
{
    const char* src = std::getenv("PD_SOURCE_DIR");
    // Without PD_SOURCE_DIR the path is taken from the working directory.
    return QString::fromLocal8Bit(src ? src : ".") + "/desktop/charts/tests/golden/" + file;
}

QByteArray ReadGolden(const char* file)
{
    QFile f(GoldenPath(file));
    // A missing file gives empty bytes, which the round trip test refuses.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Reads a golden file back as its window would and writes it again.
QByteArray ReadAndWriteAgain(const char* file, const QByteArray& bytes)
{
    const QString name = QString::fromLatin1(file);
    // Reading into defaults means each rewritten byte must come from the file itself.
    TFileChart c;  // defaults, not the records that wrote the file
    if (name.endsWith(".ct")) {
        ReadCt(bytes, c);
        EXPECT_FALSE(TableOpenError);
        // The C vs T reader returns event ids while the writer takes events, so the ids are copied
        // across before writing.
        for (int i = 1; i <= c.EventCount; ++i)
            c.Events[i].ID = c.EventIDs[i];
        return WriteCt(c);
    }
    TTextReader F(bytes);
    ReadCvsXChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
    EXPECT_FALSE(TableOpenError);
    TTextWriter W;
    WriteCvsXChartFile(W, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
    TRateSettings t;
    // Every value is set to -1 first; a value the block holds but the reader skipped would then be
    // written as -1 and differ from the golden bytes.
    t.Foc = t.BulkDensity = t.TotalPorosity = t.Dispersivity = t.SeepageVelocity = -1;
    t.Conductivity = t.Gradient = t.Porosity = t.Discharge = -1;
    // A .cx file has no settings block, so only the chart part is read and written.
    if (name.endsWith(".fot")) {
        ReadTracer(F, t);
        WriteTracer(W, t);
    } else if (name.endsWith(".fob")) {
        ReadBuschek(F, t);
        WriteBuschek(W, t);
    }
    EXPECT_FALSE(TableOpenError);
    // The whole input must be consumed, so no record is left unread.
    EXPECT_TRUE(F.AtEnd());
    return W.Bytes();
}

class ChartFileTest : public ::testing::Test {
protected:
    // Each test starts from the built-in defaults, which InitializeChartSettings in TFileChart
    // uses.
    void SetUp() override { SetBuiltInDefaults(); }
};

} // namespace

// The files as written, byte for byte; read and written again they stay the
// same, from CR LF or LF-only files. PD_UPDATE_GOLDEN rewrites them.
TEST_F(ChartFileTest, GoldenFilesAndRoundTrips)
{
    for (const TGolden& g : Goldens()) {
        SCOPED_TRACE(g.file);
        const QByteArray written = g.write();
        // With PD_UPDATE_GOLDEN set, the written bytes replace the golden file first, so the
        // comparison after it checks only the round trips.
        if (std::getenv("PD_UPDATE_GOLDEN")) {
            QFile f(GoldenPath(g.file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(written);
        }
        const QByteArray golden = ReadGolden(g.file);
        ASSERT_FALSE(golden.isEmpty());
        EXPECT_EQ(written, golden);
        EXPECT_EQ(ReadAndWriteAgain(g.file, golden), golden);
        // An LF-only copy must read back and be written as the same CR LF bytes as the golden
        // file.
        QByteArray lf = golden;
        lf.replace("\r\n", "\n");
        ASSERT_FALSE(lf.contains('\r'));
        EXPECT_EQ(ReadAndWriteAgain(g.file, lf), golden);
    }
}

TEST_F(ChartFileTest, LineCountsAndFieldForms)
{
    TFileChart c = NewChart();
    QStringList lines = Lines(WriteCx(c));
    // A chart without series writes 88 lines, and each series adds 7; series 1 starts at index 88
    // and series 3 at 88 + 2 × 7 = 102.
    ASSERT_EQ(lines.size(), 88);
    EXPECT_EQ(lines[0], "C vs. X CHART SETTINGS");
    EXPECT_EQ(lines[1], "    1    0");
    EXPECT_EQ(lines[2], "         3         0         1        10");  // "00000" as 0 in ten characters
    EXPECT_EQ(lines[4], "    3    3    4    4    1    1   clNavy");
    EXPECT_EQ(lines[5], "clBtnFace");
    EXPECT_EQ(lines[6], "0    20    0  $00CDFFFF");
    EXPECT_EQ(lines[83], "LEGEND");
    EXPECT_EQ(lines[84], "    1  clWhite");  // Bottom (3) as its position 1
    c.Count = 3;
    lines = Lines(WriteCx(c));
    ASSERT_EQ(lines.size(), 88 + 3 * 7);
    EXPECT_EQ(lines[88], "SERIES No. 1");
    EXPECT_EQ(lines[102], "SERIES No. 3");
    EXPECT_EQ(lines[104], "    1    0    1    0    1    0  clBlack");  // S-2 of a default series
    EXPECT_EQ(lines[105], "         0         0         0");

    // The chart title is written trimmed and read back whole.
    TFileChart f = FixtureChart();
    lines = Lines(WriteCx(f));
    EXPECT_EQ(lines[12], "Concentration vs. Distance");
    // Blanks written back into the file are kept on reading, so only writing trims.
    lines[12] = "  Concentration vs. Distance";
    TFileChart r;
    ReadCx(FromLines(lines), r);
    EXPECT_EQ(r.Chart.Title.Text, "  Concentration vs. Distance");
    EXPECT_EQ(r.Series[1].StationID, "00000");
    EXPECT_EQ(r.Series[1].EventID, "00010");
    EXPECT_EQ(r.Legend.Placement, 1);
    EXPECT_EQ(r.Chart.LeftAxis.MajorGridLine.Color, 0x00DADADAu);
    EXPECT_EQ(r.Chart.LeftAxis.MajorGridLine.Style, Qt::DashLine);
    EXPECT_EQ(r.Chart.BottomAxis.MinorGridLine.Style, Qt::DotLine);
    EXPECT_EQ(r.Legend.FrameLine.Style, Qt::NoPen);
    EXPECT_EQ(r.Chart.PointLabel.BoxColor, 0x00CDFFFFu);
    EXPECT_EQ(r.Chart.NDSymbolColor, clNavy);

    // Position 5 reads as no legend; a style index above 4 as the solid pen;
    // the pen mode keeps its value.
    lines = Lines(WriteCx(NewChart()));
    lines[84] = "    5  clWhite";
    // Style 9 lies above the largest index of 4, and clRed is read as 0x0000FF.
    lines[87] = "    1    1    9  clRed";
    // Dot style and mode 7 are set before reading, so the read is seen to replace the style and
    // keep the mode.
    TFileChart n;
    n.Legend.FrameLine.Style = Qt::DotLine;
    n.Legend.FrameLine.Mode = 7;
    ReadCx(FromLines(lines), n);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(n.Legend.Placement, 4);
    EXPECT_EQ(n.Legend.FrameLine.Style, Qt::SolidLine);
    EXPECT_EQ(n.Legend.FrameLine.Color, 0x0000FFu);
    EXPECT_EQ(n.Legend.FrameLine.Mode, 7);
}

TEST_F(ChartFileTest, RateSettingsLines)
{
    const QStringList fot2 = Lines(ReadGolden("mode2.fot"));
    // The mode line follows this heading and the settings block begins three lines above it; the
    // same offsets hold in each mode's file.
    const int at = static_cast<int>(fot2.indexOf("GW Velocity Settings"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(fot2[at - 3], "FO_BUSCHEK SETTINGS");
    EXPECT_EQ(fot2[at + 1], "         2");
    // In mode 2 no value line comes between the mode and the regression heading.
    EXPECT_EQ(fot2[at + 2], "Regression Line Settings");
    EXPECT_EQ(fot2.last(), "1  102  203  104  105  7");
    const QStringList fot0 = Lines(ReadGolden("mode0.fot"));
    // Mode 0 writes conductivity, gradient and porosity; mode 1 writes discharge and porosity.
    EXPECT_EQ(fot0[at + 2], "12.5 0.002 0.25 ");
    EXPECT_EQ(Lines(ReadGolden("mode1.fot"))[at + 2], "0.03 0.25 ");

    // Values a mode does not hold keep theirs.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        TTextReader F(WriteRateFile(true, mode));
        TFileChart c;
        ReadCvsXChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
        TRateSettings t;
        // -7 and mode -1 mark values the file must or must not replace for each mode.
        t.Conductivity = t.Gradient = t.Porosity = t.Discharge = -7;
        t.Mode = -1;
        ReadTracer(F, t);
        EXPECT_FALSE(TableOpenError);
        EXPECT_EQ(t.Mode, mode);
        EXPECT_EQ(t.Conductivity, mode == 0 ? 12.5 : -7);
        EXPECT_EQ(t.Gradient, mode == 0 ? 0.002 : -7);
        EXPECT_EQ(t.Discharge, mode == 1 ? 0.03 : -7);
        EXPECT_EQ(t.Porosity, mode == 2 ? -7 : 0.25);
        EXPECT_EQ(t.Units[5], "00007");
        EXPECT_EQ(t.RegressionColor, 0x00008000u);
    }
}

TEST_F(ChartFileTest, WrongFormatNumbers)
{
    pd::ScriptedDialogs dlg;
    QStringList lines = Lines(CtFixture());
    // The first number names the file kind: 1 for C vs X, 2 for C vs T. A C vs T file marked 1 is
    // refused.
    lines[1] = "    1    1";
    TFileChart c;
    c.Chart.Title.Text = "kept";
    dlg.expectMessage("ERROR: Invalid C vs. T chart file.");
    ReadCt(FromLines(lines), c);
    dlg.verifyAndClear();
    EXPECT_TRUE(TableOpenError);
    // After the refusal the head is still read: ids, event count and event ids.
    EXPECT_EQ(c.IDs[3], "00104");  // the head is read on
    EXPECT_EQ(c.EventCount, 3);
    EXPECT_EQ(c.EventIDs[3], "00007");
    EXPECT_EQ(c.Chart.Title.Text, "kept");  // the sections are not

    lines = Lines(WriteCx(FixtureChart()));
    // Kind 2 in a C vs X file is refused the same way.
    lines[1] = "    2    2";
    dlg.expectMessage("ERROR: Invalid C vs. X chart file.");
    ReadCx(FromLines(lines), c);
    EXPECT_TRUE(TableOpenError);
}

// Each damaged file names its section and record; what was read before the
// bad record keeps its new value, later sections are skipped.
TEST_F(ChartFileTest, DamagedFiles)
{
    const QByteArray cx = WriteCx(FixtureChart());
    const QStringList good = Lines(cx);
    const int legend = static_cast<int>(good.indexOf("LEGEND"));
    const int left = static_cast<int>(good.indexOf("LEFT AXIS"));
    const int bottom = static_cast<int>(good.indexOf("BOTTOM AXIS"));
    const int top = static_cast<int>(good.indexOf("TOP AXIS"));
    const int series2 = static_cast<int>(good.indexOf("SERIES No. 2"));
    struct Case {
        int line;          // -1: the file ends before this line
        const char* text;
        const char* message;
    };
    // Record numbers count from the section heading; a null text cuts the file before the given
    // index, so case 0 is an empty file and the reader fails at CX-0.
    const Case cases[] = {
        {0, nullptr, "ERROR IN C vs. X CHART SETTINGS: Record CX-0."},
        {1, "    1   51", "ERROR IN C vs. X CHART SETTINGS: Record CX-1."},
        {1, "    1   -1", "ERROR IN C vs. X CHART SETTINGS: Record CX-1."},
        {1, "    1", "ERROR IN C vs. X CHART SETTINGS: Record CX-1."},
        {2, "         3         0         x        10", "ERROR IN C vs. X CHART SETTINGS: Record CX-2."},
        {4, "    3    1    4    4    1    0   clNoSuchColour", "ERROR IN CHART SETTINGS: Record C-1."},
        {8, "0100      ten   clBlack", "ERROR IN CHART SETTINGS: Record C-3."},
        {10, nullptr, "ERROR IN CHART SETTINGS: Record C-3."},
        {14, "Arial", "ERROR IN CHART SETTINGS: Record C-4."},
        {left + 9, "x", "ERROR IN LEFT AXIS SETTINGS: Record X-7."},
        {bottom + 2, "0 0 0 1.5.3 0 ", "ERROR IN BOTTOM AXIS SETTINGS: Record X-2."},
        {top + 16, nullptr, "ERROR IN TOP AXIS SETTINGS: Record X-9."},
        {legend + 1, "    0  clWhite", "ERROR IN LEGEND SETTINGS: Record L-1."},
        {legend + 1, "    6  clWhite", "ERROR IN LEGEND SETTINGS: Record L-1."},
        {series2 + 3, "         0     00001        1x", "ERROR IN SERIES No. 2: Record S-3."},
        {series2, nullptr, "ERROR IN SERIES No. 2: Record S-0."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        QStringList lines = good;
        if (k.text)
            lines[k.line] = QString::fromLatin1(k.text);
        else
            lines = lines.mid(0, k.line);
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(QString::fromLatin1(k.message));
        TFileChart c;
        // A count of 7 shows whether the head's count of 2 was taken; it is for any bad record
        // after index 1.
        c.Count = 7;
        ReadCx(lines.isEmpty() ? QByteArray() : FromLines(lines), c);
        dlg.verifyAndClear();
        EXPECT_TRUE(TableOpenError);
        EXPECT_EQ(dlg.calls().size(), 1u);
        EXPECT_EQ(dlg.calls()[0].messageKind, pd::MessageKind::Warning);
        if (k.line > 1) {
            EXPECT_EQ(c.Count, 2);
        }
        // The title record lies at index 12, so the title is read whenever the bad record comes
        // later.
        if (k.line > 12) {
            EXPECT_EQ(c.Chart.Title.Text, "Concentration vs. Distance");
        }
        // Sections after the bad record are skipped, so the legend keeps its default placement of
        // 3.
        if (k.line < legend) {
            EXPECT_EQ(c.Legend.Placement, 3);  // skipped
        }
    }
    // Fields of a section read before its bad record keep their values.
    QStringList lines = good;
    // Record X-7 of the left axis is bad; fields read before it keep the file's values and the
    // bottom axis after it is skipped.
    lines[left + 9] = "x";
    TFileChart c;
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    ReadCx(FromLines(lines), c);
    EXPECT_TRUE(c.Chart.LeftAxis.LogScale);
    EXPECT_EQ(c.Chart.LeftAxis.Note, "left note");
    EXPECT_TRUE(c.Chart.LeftAxis.ShowMajorGrid);
    EXPECT_FALSE(c.Chart.BottomAxis.Reverse);

    // The event count of a C vs T file.
    lines = Lines(CtFixture());
    // Index 3 holds the event count; 202 is above what the head accepts.
    lines[3] = "       202";
    dlg.clearCalls();
    ReadCt(FromLines(lines), c);
    EXPECT_TRUE(TableOpenError);
    EXPECT_EQ(dlg.texts(), QStringList{"ERROR IN C vs. T CHART SETTINGS: Record CT-2."});
}

// Counts beyond the arrays the file is read into are refused before any
// element is touched (run under AddressSanitizer to see it).
TEST_F(ChartFileTest, CountsBeyondTheArrays)
{
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    TFileChart f = NewChart();
    f.Count = MaxChartSeries;
    // Fifty series give 88 + 50 × 7 = 438 lines.
    QStringList lines = Lines(WriteCx(f));
    ASSERT_EQ(lines.size(), 88 + 50 * 7);
    TFileChart c;
    std::vector<TgChartSeriesSpec> exact(MaxChartSeries + 1);
    TTextReader F(FromLines(lines));
    ReadCvsXChartFile(F, c.Chart, c.Legend, exact, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(c.Count, 50);
    // Series 50 is read into the last element of an exact array; a default series is written with
    // number 0.
    EXPECT_EQ(exact[50].Number, 0);
    // A count of 51 with a full 51st section appended is still refused, so the count and not the
    // missing data causes the error.
    lines[1] = "    1   51";
    for (int i = 0; i < 7; ++i)
        lines << lines[lines.size() - 7];
    TTextReader G(FromLines(lines));
    ReadCvsXChartFile(G, c.Chart, c.Legend, exact, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
    EXPECT_TRUE(TableOpenError);

    // A series array smaller than 50 takes no more than it holds.
    std::vector<TgChartSeriesSpec> small(3);
    f.Count = 3;
    TTextReader H(WriteCx(f));
    c.Count = 0;
    ReadCvsXChartFile(H, c.Chart, c.Legend, small, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
    EXPECT_TRUE(TableOpenError);
    EXPECT_EQ(c.Count, 0);

    // 201 events fit; 202 do not, in an array of exactly 201.
    f.Count = 0;
    f.EventCount = 201;
    lines = Lines(WriteCt(f));
    std::vector<QString> ids(MaxAbscissaValues + 1);
    TTextReader E(FromLines(lines));
    ReadCvsTChartFile(E, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3], c.EventCount,
                      ids);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(c.EventCount, 201);
    lines[3] = "       202";
    // An extra event id line is inserted so the count of 202 is the only fault.
    lines.insert(4, "         1");
    TTextReader E2(FromLines(lines));
    ReadCvsTChartFile(E2, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3], c.EventCount,
                      ids);
    EXPECT_TRUE(TableOpenError);
    // The refused count is not stored; the 201 of the previous read remains.
    EXPECT_EQ(c.EventCount, 201);
}

// A refused series count is not used for the series sections: a huge count
// ends the reading at once, with the head's one message.
TEST_F(ChartFileTest, HugeSeriesCountIsRefusedAtOnce)
{
    for (const bool cvsT : {false, true}) {
        SCOPED_TRACE(cvsT ? "C vs T" : "C vs X");
        QStringList lines = Lines(cvsT ? WriteCt(FixtureChart()) : WriteCx(FixtureChart()));
        // 2147483647 is the largest int, so the count is refused before any section is read.
        lines[1] = cvsT ? "    2 2147483647" : "    1 2147483647";
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(cvsT ? "ERROR IN C vs. T CHART SETTINGS: Record CT-1."
                               : "ERROR IN C vs. X CHART SETTINGS: Record CX-1.");
        TFileChart c;
        c.Count = 7;
        if (cvsT)
            ReadCt(FromLines(lines), c);
        else
            ReadCx(FromLines(lines), c);
        EXPECT_TRUE(TableOpenError);
        // The refused count never reaches c, which keeps the 7 set below.
        EXPECT_EQ(c.Count, 7);
    }
}

TEST_F(ChartFileTest, DamagedRateSettings)
{
    struct Case {
        bool tracer;
        // Record numbers run one above this index: index 2 is record 3.
        int line;  // 0-based within the settings
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {true, 2, "0.001 1.6 x 0.25 ", "ERROR IN TRACER SETTINGS: Record T-3."},
        {true, 1, "    1    0", "ERROR IN TRACER SETTINGS: Record T-2."},
        {true, 5, "12.5 0.002", "ERROR IN TRACER SETTINGS: Record T-6."},
        {true, 7, "         1         2         2  clNoSuch", "ERROR IN TRACER SETTINGS: Record T-8."},
        {true, 9, "1  102  203  104  105", "ERROR IN TRACER SETTINGS: Record T-10."},
        {false, 2, "0.001 1.6 0.3 ten 0.25 ", "ERROR IN BUSCHEK SETTINGS: Record B-3."},
        {false, 9, nullptr, "ERROR IN BUSCHEK SETTINGS: Record B-10."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        QStringList lines = Lines(WriteRateFile(k.tracer, 0));
        const int start = static_cast<int>(lines.indexOf("FO_BUSCHEK SETTINGS"));
        if (k.text)
            lines[start + k.line] = QString::fromLatin1(k.text);
        else
            lines = lines.mid(0, start + k.line);
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(QString::fromLatin1(k.message));
        TTextReader F(FromLines(lines));
        TFileChart c;
        ReadCvsXChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
        // The chart part must read cleanly so the only error comes from the settings.
        ASSERT_FALSE(TableOpenError);
        TRateSettings t;
        // Values marked with -1 and false show which fields the read reached before the bad
        // record.
        t.Foc = t.BulkDensity = -1;
        t.Retardation = false;
        if (k.tracer)
            ReadTracer(F, t);
        else
            ReadBuschek(F, t);
        dlg.verifyAndClear();
        EXPECT_TRUE(TableOpenError);
        EXPECT_TRUE(t.Retardation);  // read before the bad line
        // When the bad record lies past index 2, bulk density has already been read as 1.6.
        if (k.line > 2) {
            EXPECT_EQ(t.BulkDensity, 1.6);
        }
    }
}

/*
 * Writes and reads the chart settings text files: the C vs. X and C vs. T chart files and the
 * tracer and Buscheck settings blocks. Each writer emits lines in a fixed order: integer and flag
 * fields from I5, I10 and B5, reals from FloatToFileText, any colour text last on its line and
 * free text on a line of its own. Each reader walks the same lines in the same order through
 * TChartReader and TLineScan. Reading is split into named sections, and the shared TableOpenError
 * flag is set by the first bad record, which shows a message naming the section and record tag;
 * every later section then reads nothing. Series and event arrays are 1-based, so entry 0 is never
 * written or read.
 */
#include "ChartFiles.h"

#include "DialogSeam.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"

#include <algorithm>

namespace {

// ------------------------------------------------------------ writing

QString I5(long long n)
{
    return FormatIntWidth(n, 5);
}

QString I10(long long n)
{
    return FormatIntWidth(n, 10);
}

// Flags are stored as the integer BooleanToInteger gives. The reader turns them back with
// IntegerToBoolean, so both ends must use the same pair.
QString B5(bool b)
{
    return I5(BooleanToInteger(b));
}

// The text is trimmed before parsing, and any text that does not parse gives 0. For example, " 42
// " gives 42, while "abc" and "" give 0. The explicit reset keeps a value that TryStrToInt may
// have left behind from being used.
int IDToInt(const QString& id)
{
    int n = 0;
    if (!TryStrToInt(id.trimmed(), n))
        n = 0;
    return n;
}

// Shows a line's flag, width, style index and colour. The colour comes last because
// TChartReader::LineRecord reads it with TLineScan::Color, which takes the rest of the line.
QString LineRecordText(const TgChartLine& L)
{
    return B5(L.Show) + I5(L.Width) + I5(GetLineStyleIndex(L.Style)) + QStringLiteral("  ") + ColorToText(L.Color);
}

// Puts the angle and the text on separate lines, so the title text may hold blanks. Title() reads
// it back as a whole line; only the text written here is trimmed.
void WriteTitleRecord(TTextWriter& F, const TgChartTitle& T)
{
    F.WriteLine(FloatToFileText(T.Angle));
    F.WriteLine(T.Text.trimmed());
    WriteFontRecord(F, T.Font);
}

// The line order here is the X-0 to X-9 order ReadAxis expects; a field moved in one must be moved
// in the other. The name line is written but the reader skips it without checking it.
void WriteAxis(TTextWriter& F, const QString& name, const TgChartAxis& A)
{
    F.WriteLine(name);
    F.WriteLine(I10(A.Length) + B5(A.AutoMax) + B5(A.AutoMin) + B5(A.AutoMajorUnit) + B5(A.AutoMinorUnit)
                + B5(A.NonDetectValues) + B5(A.Reverse) + B5(A.LogScale) + B5(A.ShowMajorTicks)
                + B5(A.ShowMinorTicks) + B5(A.Visible));
    F.WriteLine(FloatToFileText(A.Angle) + FloatToFileText(A.FirstTick) + FloatToFileText(A.LastTick)
                + FloatToFileText(A.Max) + FloatToFileText(A.Min));
    F.WriteLine(FloatToFileText(A.MajorUnit) + FloatToFileText(A.MinorUnit) + FloatToFileText(A.MajorTickLength)
                + FloatToFileText(A.MinorTickLength));
    F.WriteLine(A.Note);
    F.WriteLine(B5(A.ShowMajorGrid));
    F.WriteLine(LineRecordText(A.MajorGridLine));
    F.WriteLine(B5(A.ShowMinorGrid));
    F.WriteLine(LineRecordText(A.MinorGridLine));
    F.WriteLine(FloatToFileText(A.TickLabels.Angle) + B5(A.TickLabels.Show));
    WriteFontRecord(F, A.TickLabels.Font);
    F.WriteLine(LineRecordText(A.AxisLine));
    WriteTitleRecord(F, A.Title);
}

// Returns a 1-based index into LegendPositionValues, and 0 when the placement is not in the table.
// The reader maps the index back through the same table and accepts only 1..LegendPositionCount.
int LegendPosition(int placement)
{
    for (int i = 1; i <= LegendPositionCount; ++i)
        if (LegendPositionValues[i] == placement)
            return i;
    return 0;
}

// CHART, the four axes, LEGEND and the series blocks.
void WriteChartSections(TTextWriter& F, const TgChart& C, const TgChartLegend& Legend,
                        std::span<const TgChartSeriesSpec> Series, int Count)
{
    // The section header lines (CHART, the axis names, LEGEND, SERIES No. i) are read back as
    // plain lines and never compared, so the readers depend on line order alone.
    F.WriteLine(QStringLiteral("CHART"));
    F.WriteLine(I5(C.NDOption) + I5(C.NDDesignation) + I5(C.NDSymbolShape) + I5(C.NDSymbolSize)
                + B5(C.NDSymbolSolid) + B5(C.ShowXAxisLabels) + QStringLiteral("   ") + ColorToText(C.NDSymbolColor));
    F.WriteLine(ColorToText(C.Color));
    // The point-label record spans four items: its value line, a font record, the box line and the
    // leader line. ReadChartSections reads all four under the one tag C-3.
    const TgChartPointLabel& P = C.PointLabel;
    F.WriteLine(FloatToFileText(P.Angle) + I5(P.LeaderLength) + B5(P.Show) + QStringLiteral("  ")
                + ColorToText(P.BoxColor));
    WriteFontRecord(F, P.Font);
    F.WriteLine(LineRecordText(P.BoxLine));
    F.WriteLine(LineRecordText(P.LeaderLine));
    WriteTitleRecord(F, C.Title);

    WriteAxis(F, QStringLiteral("LEFT AXIS"), C.LeftAxis);
    WriteAxis(F, QStringLiteral("BOTTOM AXIS"), C.BottomAxis);
    WriteAxis(F, QStringLiteral("RIGHT AXIS"), C.RightAxis);
    WriteAxis(F, QStringLiteral("TOP AXIS"), C.TopAxis);

    F.WriteLine(QStringLiteral("LEGEND"));
    F.WriteLine(I5(LegendPosition(Legend.Placement)) + QStringLiteral("  ") + ColorToText(Legend.Color));
    WriteFontRecord(F, Legend.Font);
    F.WriteLine(LineRecordText(Legend.FrameLine));

    // Series is indexed from 1, so the span must hold at least Count + 1 entries. SeriesToWrite
    // limits Count through ClampListCount against the span size.
    for (int i = 1; i <= Count; ++i) {
        const TgChartSeriesSpec& S = Series[i];
        F.WriteLine(QStringLiteral("SERIES No. ") + QString::number(i));
        F.WriteLine(I5(S.Number) + I5(S.LineWidth) + I5(S.LineStyle) + I5(S.NDOption) + I5(S.SymbolShape)
                    + I5(S.SymbolSize) + QStringLiteral("  ") + ColorToText(S.LineColor));
        F.WriteLine(B5(S.Show) + B5(S.Defined) + B5(S.ShowLine) + B5(S.ShowMCL) + B5(S.ShowSymbols)
                    + B5(S.SymbolSolid) + QStringLiteral("  ") + ColorToText(S.SymbolColor));
        // Ids are stored as integers, and an id that is not numeric is written as 0. The reader
        // rebuilds the text with IntToIDString, so an id comes back in that function's form, not
        // as typed.
        F.WriteLine(I10(IDToInt(S.StationID)) + I10(IDToInt(S.ChemicalID)) + I10(IDToInt(S.EventID)));
        // Both titles take a line of their own, so they may hold blanks. A title holding a line
        // break would shift every later line for the reader.
        F.WriteLine(S.Title);
        F.WriteLine(S.LegendTitle);
        F.WriteLine(LineRecordText(S.MCLLine));
    }
}

// Limits the count to what ClampListCount allows for the array size, and never above
// MaxChartSeries.
int SeriesToWrite(int Count, std::size_t size)
{
    return std::min(ClampListCount(Count, size), MaxChartSeries);
}

// ------------------------------------------------------------ reading

// A bad record: ends the section.
struct EGeneral {};

// One line read free-form: blank-delimited numbers, then the rest.
class TLineScan {
public:
    // Parses one line left to right. Each Token call moves pos_ past one blank-delimited word, so
    // fields must be read in the order they were written.
    explicit TLineScan(QString line) : line_(std::move(line)) {}

    // Skips leading white space and returns the next run of non-blank characters. When the line is
    // used up it throws EGeneral, so a line with too few fields fails its section.
    QString Token()
    {
        while (pos_ < line_.size() && line_[pos_].isSpace())
            ++pos_;
        const qsizetype start = pos_;
        while (pos_ < line_.size() && !line_[pos_].isSpace())
            ++pos_;
        if (pos_ == start)
            throw EGeneral{};
        return line_.mid(start, pos_ - start);
    }
    // A token that is not an integer throws EGeneral. For example, "2.5" fails here even though
    // Real would accept it.
    int Int()
    {
        int v = 0;
        if (!TryStrToInt(Token(), v))
            throw EGeneral{};
        return v;
    }
    bool Flag() { return IntegerToBoolean(Int()); }
    double Real()
    {
        double v = 0;
        if (!TryStrToFloat(Token(), v))
            throw EGeneral{};
        return v;
    }
    // Reads an integer and turns it back into id text, mirroring IDToInt on the writing side.
    QString ID() { return IntToIDString(Int()); }
    // The rest of the line, trimmed, as colour text.
    TColor Color()
    {
        // Everything after the last token read is handed to TextToColor, so a colour must be the
        // last field. Any fields after it would become part of the colour text.
        TColor c = 0;
        if (!TextToColor(line_.mid(pos_), c))
            throw EGeneral{};
        return c;
    }

private:
    QString line_;
    qsizetype pos_ = 0;
};

// Wraps the text reader for the chart readers. Tag is set by the caller before each record, so a
// failure message can name the record that was being read.
class TChartReader {
public:
    explicit TChartReader(TTextReader& f) : f_(f) {}

    QString Tag;

    // Reaching the end of the file throws EGeneral, so a short file fails the section it stops in.
    QString Line()
    {
        QString s;
        if (!f_.ReadLine(s))
            throw EGeneral{};
        return s;
    }
    TLineScan Scan() { return TLineScan(Line()); }

    // ReadFontRecord reports failure through TableOpenError rather than by throwing. The check
    // right after it turns that into EGeneral, so Section shows its message.
    void Font(TFontSpec& font)
    {
        ReadFontRecord(f_, font);
        if (TableOpenError)
            throw EGeneral{};
    }
    // Reads the same field order LineRecordText writes: flag, width, style index, then the colour
    // as the rest of the line.
    void LineRecord(TgChartLine& L)
    {
        TLineScan s = Scan();
        L.Show = s.Flag();
        L.Width = s.Int();
        L.Style = GetLineStyleFromIndex(s.Int());
        L.Color = s.Color();
    }
    // Reads three lines, the angle, the raw text and a font record, matching WriteTitleRecord.
    void Title(TgChartTitle& T)
    {
        T.Angle = Scan().Real();
        T.Text = Line();
        Font(T.Font);
    }

    // Runs one section while no error is set; a bad record shows its message.
    template <class Body>
    void Section(const QString& name, Body body)
    {
        // Once any section has failed, every later section returns at once without reading.
        // Reading can therefore stop partway through the file while the callers still run all
        // their sections.
        if (TableOpenError)
            return;
        // Fields already stored before the failing record keep their new values; nothing is rolled
        // back. EConvertError is caught as well, for conversion failures thrown by the called
        // helpers.
        try {
            body();
        } catch (const EGeneral&) {
            Fail(name);
        } catch (const EConvertError&) {
            Fail(name);
        }
    }

private:
    // The warning reads "ERROR IN <section>: Record <tag>.". For example, a bad legend colour
    // gives "ERROR IN LEGEND SETTINGS: Record L-1.".
    void Fail(const QString& name)
    {
        TableOpenError = true;
        pd::showWarning(QStringLiteral("ERROR IN ") + name + QStringLiteral(": Record ") + Tag + QStringLiteral("."));
    }

    TTextReader& f_;
};

void ReadAxis(TChartReader& r, const QString& name, TgChartAxis& A)
{
    // One section covers the whole axis, so a bad record skips the rest of this axis and all later
    // axes, the legend and the series.
    r.Section(name + QStringLiteral(" SETTINGS"), [&] {
        r.Tag = QStringLiteral("X-0");
        // Skips the axis name line that WriteAxis put first.
        r.Line();
        r.Tag = QStringLiteral("X-1");
        TLineScan s = r.Scan();
        A.Length = s.Int();
        A.AutoMax = s.Flag();
        A.AutoMin = s.Flag();
        A.AutoMajorUnit = s.Flag();
        A.AutoMinorUnit = s.Flag();
        A.NonDetectValues = s.Flag();
        A.Reverse = s.Flag();
        A.LogScale = s.Flag();
        A.ShowMajorTicks = s.Flag();
        A.ShowMinorTicks = s.Flag();
        A.Visible = s.Flag();
        r.Tag = QStringLiteral("X-2");
        s = r.Scan();
        A.Angle = s.Real();
        A.FirstTick = s.Real();
        A.LastTick = s.Real();
        A.Max = s.Real();
        A.Min = s.Real();
        r.Tag = QStringLiteral("X-3");
        s = r.Scan();
        A.MajorUnit = s.Real();
        A.MinorUnit = s.Real();
        A.MajorTickLength = s.Real();
        A.MinorTickLength = s.Real();
        r.Tag = QStringLiteral("X-4");
        A.Note = r.Line();
        r.Tag = QStringLiteral("X-5");
        // X-5 covers both the grid flag line and the grid line record after it. A failure in
        // either is reported as X-5, and the same holds for X-6.
        A.ShowMajorGrid = r.Scan().Flag();
        r.LineRecord(A.MajorGridLine);
        r.Tag = QStringLiteral("X-6");
        A.ShowMinorGrid = r.Scan().Flag();
        r.LineRecord(A.MinorGridLine);
        r.Tag = QStringLiteral("X-7");
        s = r.Scan();
        A.TickLabels.Angle = s.Real();
        A.TickLabels.Show = s.Flag();
        r.Font(A.TickLabels.Font);
        r.Tag = QStringLiteral("X-8");
        r.LineRecord(A.AxisLine);
        r.Tag = QStringLiteral("X-9");
        r.Title(A.Title);
    });
}

void ReadChartSections(TChartReader& r, TgChart& C, TgChartLegend& Legend, std::span<TgChartSeriesSpec> Series,
                       int Count)
{
    // Covers the CHART header, the non-detect line, the background colour, the point-label group
    // and the chart title.
    r.Section(QStringLiteral("CHART SETTINGS"), [&] {
        r.Tag = QStringLiteral("C-0");
        r.Line();
        r.Tag = QStringLiteral("C-1");
        TLineScan s = r.Scan();
        C.NDOption = s.Int();
        C.NDDesignation = s.Int();
        C.NDSymbolShape = s.Int();
        C.NDSymbolSize = s.Int();
        C.NDSymbolSolid = s.Flag();
        C.ShowXAxisLabels = s.Flag();
        C.NDSymbolColor = s.Color();
        r.Tag = QStringLiteral("C-2");
        C.Color = r.Scan().Color();
        r.Tag = QStringLiteral("C-3");
        TgChartPointLabel& P = C.PointLabel;
        s = r.Scan();
        P.Angle = s.Real();
        P.LeaderLength = s.Int();
        P.Show = s.Flag();
        P.BoxColor = s.Color();
        r.Font(P.Font);
        r.LineRecord(P.BoxLine);
        r.LineRecord(P.LeaderLine);
        r.Tag = QStringLiteral("C-4");
        r.Title(C.Title);
    });
    ReadAxis(r, QStringLiteral("LEFT AXIS"), C.LeftAxis);
    ReadAxis(r, QStringLiteral("BOTTOM AXIS"), C.BottomAxis);
    ReadAxis(r, QStringLiteral("RIGHT AXIS"), C.RightAxis);
    ReadAxis(r, QStringLiteral("TOP AXIS"), C.TopAxis);
    // LEGEND SETTINGS runs only if the chart and all four axes read without error, because Section
    // returns early once TableOpenError is set.
    r.Section(QStringLiteral("LEGEND SETTINGS"), [&] {
        r.Tag = QStringLiteral("L-0");
        r.Line();
        r.Tag = QStringLiteral("L-1");
        TLineScan s = r.Scan();
        const int position = s.Int();
        // An index outside the table fails the section, so only placements in LegendPositionValues
        // can be loaded. The written 0 for an unknown placement is refused too.
        if (position < 1 || position > LegendPositionCount)
            throw EGeneral{};
        Legend.Placement = static_cast<quint8>(LegendPositionValues[position]);
        Legend.Color = s.Color();
        r.Tag = QStringLiteral("L-2");
        r.Font(Legend.Font);
        r.Tag = QStringLiteral("L-3");
        r.LineRecord(Legend.FrameLine);
    });
    // Each series is a section of its own, named by its 1-based number. The first bad series
    // therefore stops all the series after it. The loop still runs to Count, but those calls read
    // nothing.
    for (int i = 1; i <= Count; ++i) {
        TgChartSeriesSpec& S = Series[i];
        r.Section(QStringLiteral("SERIES No. ") + QString::number(i), [&] {
            r.Tag = QStringLiteral("S-0");
            r.Line();
            r.Tag = QStringLiteral("S-1");
            TLineScan s = r.Scan();
            S.Number = s.Int();
            S.LineWidth = s.Int();
            S.LineStyle = s.Int();
            S.NDOption = s.Int();
            S.SymbolShape = s.Int();
            S.SymbolSize = s.Int();
            S.LineColor = s.Color();
            r.Tag = QStringLiteral("S-2");
            s = r.Scan();
            S.Show = s.Flag();
            S.Defined = s.Flag();
            S.ShowLine = s.Flag();
            S.ShowMCL = s.Flag();
            S.ShowSymbols = s.Flag();
            S.SymbolSolid = s.Flag();
            S.SymbolColor = s.Color();
            r.Tag = QStringLiteral("S-3");
            s = r.Scan();
            S.StationID = s.ID();
            S.ChemicalID = s.ID();
            S.EventID = s.ID();
            r.Tag = QStringLiteral("S-4");
            S.Title = r.Line();
            r.Tag = QStringLiteral("S-5");
            S.LegendTitle = r.Line();
            r.Tag = QStringLiteral("S-6");
            r.LineRecord(S.MCLLine);
        });
    }
}

// The largest series count the array takes.
int SeriesCapacity(std::span<TgChartSeriesSpec> Series)
{
    // Gives the largest count ReadChartHead accepts. It is MaxChartSeries, lowered by
    // ClampListCount when the span is smaller.
    return std::min(ClampListCount(MaxChartSeries, Series.size()), MaxChartSeries);
}

// The head of a C vs X or C vs T file: title, format and series count, four ids.
void WriteChartHead(TTextWriter& F, const QString& title, int format, int Count, std::initializer_list<QString> ids)
{
    // The title line is never checked when read; the format number on the next line is what tells
    // file kinds apart.
    F.WriteLine(title);
    F.WriteLine(I5(format) + I5(Count));
    QString line;
    for (const QString& id : ids)
        line += I10(IDToInt(id));
    F.WriteLine(line);
}

// Lines <tag>0 to <tag>2 of that head: another format shows `message` and
// sets TableOpenError; the series count goes to Count and n.
void ReadChartHead(TChartReader& r, const QString& tag, int format, const QString& message,
                   std::span<TgChartSeriesSpec> Series, int& Count, int& n, std::initializer_list<QString*> ids)
{
    // Skips the title line.
    r.Tag = tag + QStringLiteral("0");
    r.Line();
    r.Tag = tag + QStringLiteral("1");
    TLineScan s = r.Scan();
    const int fileFormat = s.Int();
    // A refused count is not kept: the series sections are read up to n.
    const int count = s.Int();
    // This check comes before the format check. An out-of-range count fails the section with the
    // "ERROR IN" warning, and the format message is not shown.
    if (count < 0 || count > SeriesCapacity(Series))
        throw EGeneral{};
    n = count;
    Count = count;
    // A wrong format shows its own message rather than the "ERROR IN" warning. The ids line is
    // still read, and only the sections after the head are skipped.
    if (fileFormat != format) {
        ShowMessage(message);
        TableOpenError = true;
    }
    r.Tag = tag + QStringLiteral("2");
    s = r.Scan();
    for (QString* id : ids)
        *id = s.ID();
}

} // namespace

// ------------------------------------------------------------ C vs X

void WriteCvsXChartFile(TTextWriter& F, const TgChart& Chart, const TgChartLegend& Legend,
                        std::span<const TgChartSeriesSpec> Series, int Count, const QString& FlowpathTemplateID,
                        const QString& ChemTemplateID, const QString& ConcUnitID, const QString& LengthUnitID)
{
    // The count written to the head is the clamped one, so the head and the series blocks after it
    // always agree.
    Count = SeriesToWrite(Count, Series.size());
    WriteChartHead(F, QStringLiteral("C vs. X CHART SETTINGS"), 1, Count,
                   {FlowpathTemplateID, ChemTemplateID, ConcUnitID, LengthUnitID});
    WriteChartSections(F, Chart, Legend, Series, Count);
}

void ReadCvsXChartFile(TTextReader& F, TgChart& Chart, TgChartLegend& Legend, std::span<TgChartSeriesSpec> Series,
                       int& Count, QString& FlowpathTemplateID, QString& ChemTemplateID, QString& ConcUnitID,
                       QString& LengthUnitID)
{
    // Cleared first so that an error left from an earlier read does not skip this file's sections.
    TableOpenError = false;
    TChartReader r(F);
    // Stays 0 unless the head accepts the count. If the head fails, no series section reads
    // anything.
    int n = 0;
    r.Section(QStringLiteral("C vs. X CHART SETTINGS"), [&] {
        ReadChartHead(r, QStringLiteral("CX-"), 1, QStringLiteral("ERROR: Invalid C vs. X chart file."), Series, Count,
                      n, {&FlowpathTemplateID, &ChemTemplateID, &ConcUnitID, &LengthUnitID});
    });
    ReadChartSections(r, Chart, Legend, Series, n);
}

// ------------------------------------------------------------ C vs T

void WriteCvsTChartFile(TTextWriter& F, const TgChart& Chart, const TgChartLegend& Legend,
                        std::span<const TgChartSeriesSpec> Series, int Count, const QString& StnTemplateID,
                        const QString& ChemTemplateID, const QString& ConcUnitID, const QString& TimeUnitID,
                        int EventCount, std::span<const TCvsXAbscissaSpec> Events)
{
    // Event ids come after the four head ids: a count line, then one id per line. Events is
    // 1-based, like Series.
    Count = SeriesToWrite(Count, Series.size());
    EventCount = std::min(ClampListCount(EventCount, Events.size()), MaxAbscissaValues);
    WriteChartHead(F, QStringLiteral("C vs. T CHART SETTINGS"), 2, Count,
                   {StnTemplateID, ChemTemplateID, ConcUnitID, TimeUnitID});
    F.WriteLine(I10(EventCount));
    for (int i = 1; i <= EventCount; ++i)
        F.WriteLine(I10(IDToInt(Events[i].ID)));
    WriteChartSections(F, Chart, Legend, Series, Count);
}

void ReadCvsTChartFile(TTextReader& F, TgChart& Chart, TgChartLegend& Legend, std::span<TgChartSeriesSpec> Series,
                       int& Count, QString& StnTemplateID, QString& ChemTemplateID, QString& ConcUnitID,
                       QString& TimeUnitID, int& EventCount, std::span<QString> EventIDs)
{
    TableOpenError = false;
    TChartReader r(F);
    int n = 0;
    r.Section(QStringLiteral("C vs. T CHART SETTINGS"), [&] {
        ReadChartHead(r, QStringLiteral("CT-"), 2, QStringLiteral("ERROR: Invalid C vs. T chart file."), Series, Count,
                      n, {&StnTemplateID, &ChemTemplateID, &ConcUnitID, &TimeUnitID});
        // The event count must be 0..capacity, where capacity is MaxAbscissaValues lowered by
        // ClampListCount for the EventIDs size. A refused count leaves EventCount unchanged.
        const int events = r.Scan().Int();
        if (events < 0 || events > std::min(ClampListCount(MaxAbscissaValues, EventIDs.size()), MaxAbscissaValues))
            throw EGeneral{};
        EventCount = events;
        for (int i = 1; i <= events; ++i)
            EventIDs[i] = r.Scan().ID();
    });
    ReadChartSections(r, Chart, Legend, Series, n);
}

// ------------------------------------------------------------ tracer and Buscheck

namespace {

// Turns each id into its integer value and joins them with two spaces, on one line that the
// readers split with TLineScan. For example, "7" and "x" give "7  0".
QString IDList(std::initializer_list<QString> ids)
{
    QStringList parts;
    for (const QString& id : ids)
        parts << QString::number(IDToInt(id));
    return parts.join(QStringLiteral("  "));
}

void WriteVelocityAndRegression(TTextWriter& F, int Mode, double Conductivity, double Gradient, double Porosity,
                                double Discharge, int RegressionSeries, int RegressionWidth, int RegressionStyle,
                                TColor RegressionColor)
{
    F.WriteLine(QStringLiteral("GW Velocity Settings"));
    F.WriteLine(I10(Mode));
    // Only modes 0 and 1 write a parameter line. Any other mode writes none, and
    // ReadVelocityAndRegression reads none for it.
    if (Mode == 0)
        F.WriteLine(FloatToFileText(Conductivity) + FloatToFileText(Gradient) + FloatToFileText(Porosity));
    else if (Mode == 1)
        F.WriteLine(FloatToFileText(Discharge) + FloatToFileText(Porosity));
    F.WriteLine(QStringLiteral("Regression Line Settings"));
    // The regression colour ends the line so that TLineScan::Color can take the rest of it.
    F.WriteLine(I10(RegressionSeries) + I10(RegressionWidth) + I10(RegressionStyle) + QStringLiteral("  ")
                + ColorToText(RegressionColor));
    // This header is followed by the caller's id line, which the caller writes.
    F.WriteLine(QStringLiteral("Unit Settings"));
}

// Lines 4 to 9 of the tracer and Buscheck settings; r.Tag counts the lines.
void ReadVelocityAndRegression(TChartReader& r, const QString& prefix, int& Mode, double& Conductivity,
                               double& Gradient, double& Porosity, double& Discharge, int& RegressionSeries,
                               int& RegressionWidth, int& RegressionStyle, TColor& RegressionColor)
{
    // Prefix + "4" skips the "GW Velocity Settings" header.
    r.Tag = prefix + QStringLiteral("4");
    r.Line();
    r.Tag = prefix + QStringLiteral("5");
    Mode = r.Scan().Int();
    // For a mode other than 0 or 1, no parameter line is read, and Conductivity, Gradient,
    // Discharge and Porosity keep the values the caller passed in.
    if (Mode == 0 || Mode == 1) {
        r.Tag = prefix + QStringLiteral("6");
        TLineScan s = r.Scan();
        if (Mode == 0) {
            Conductivity = s.Real();
            Gradient = s.Real();
        } else {
            Discharge = s.Real();
        }
        // Porosity is the last value for both modes, matching the writer's order: conductivity,
        // gradient, porosity, or discharge, porosity.
        Porosity = s.Real();
    }
    r.Tag = prefix + QStringLiteral("7");
    r.Line();
    r.Tag = prefix + QStringLiteral("8");
    TLineScan s = r.Scan();
    RegressionSeries = s.Int();
    RegressionWidth = s.Int();
    RegressionStyle = s.Int();
    RegressionColor = s.Color();
    // Skips the "Unit Settings" header; the caller reads the id line that follows as record 10.
    r.Tag = prefix + QStringLiteral("9");
    r.Line();
}

} // namespace

void WriteTracerSettings(TTextWriter& F, int Mode, int RegressionSeries, double Foc, double BulkDensity,
                         double TotalPorosity, double SeepageVelocity, double Conductivity, double Gradient,
                         double Porosity, double Discharge, int RegressionWidth, int RegressionStyle,
                         bool Retardation, bool ReservedFlag, bool OrganicHalogen, const QString& DistanceUnitID,
                         const QString& VelocityUnitID, const QString& RateUnitID, const QString& TimeUnitID,
                         const QString& TravelTimeUnitID, const QString& TracerChemicalID, TColor RegressionColor,
                         int ConcOption)
{
    F.WriteLine(QStringLiteral("FO_BUSCHEK SETTINGS"));
    F.WriteLine(B5(Retardation) + B5(ReservedFlag) + B5(OrganicHalogen) + I5(ConcOption));
    F.WriteLine(FloatToFileText(Foc) + FloatToFileText(BulkDensity) + FloatToFileText(TotalPorosity)
                + FloatToFileText(SeepageVelocity));
    WriteVelocityAndRegression(F, Mode, Conductivity, Gradient, Porosity, Discharge, RegressionSeries,
                               RegressionWidth, RegressionStyle, RegressionColor);
    F.WriteLine(IDList({DistanceUnitID, VelocityUnitID, RateUnitID, TimeUnitID, TravelTimeUnitID, TracerChemicalID}));
}

void ReadTracerSettings(TTextReader& F, double& Foc, double& BulkDensity, double& TotalPorosity,
                        double& SeepageVelocity, double& Conductivity, double& Gradient, double& Porosity,
                        double& Discharge, int& Mode, int& RegressionSeries, int& RegressionWidth,
                        int& RegressionStyle, bool& Retardation, bool& ReservedFlag, bool& OrganicHalogen,
                        QString& DistanceUnitID, QString& VelocityUnitID, QString& RateUnitID, QString& TimeUnitID,
                        QString& TravelTimeUnitID, QString& TracerChemicalID, TColor& RegressionColor,
                        int& ConcOption)
{
    // TableOpenError is not cleared here. If an earlier read left it set, the section returns at
    // once and every output keeps the value it came in with.
    TChartReader r(F);
    const QString T = QStringLiteral("T-");
    r.Section(QStringLiteral("TRACER SETTINGS"), [&] {
        // T-1 skips the header line.
        r.Tag = T + QStringLiteral("1");
        r.Line();
        r.Tag = T + QStringLiteral("2");
        TLineScan s = r.Scan();
        Retardation = s.Flag();
        ReservedFlag = s.Flag();
        OrganicHalogen = s.Flag();
        ConcOption = s.Int();
        r.Tag = T + QStringLiteral("3");
        s = r.Scan();
        Foc = s.Real();
        BulkDensity = s.Real();
        TotalPorosity = s.Real();
        SeepageVelocity = s.Real();
        ReadVelocityAndRegression(r, T, Mode, Conductivity, Gradient, Porosity, Discharge, RegressionSeries,
                                  RegressionWidth, RegressionStyle, RegressionColor);
        r.Tag = T + QStringLiteral("10");
        s = r.Scan();
        DistanceUnitID = s.ID();
        VelocityUnitID = s.ID();
        RateUnitID = s.ID();
        TimeUnitID = s.ID();
        TravelTimeUnitID = s.ID();
        TracerChemicalID = s.ID();
    });
}

void WriteBuschekSettings(TTextWriter& F, int Mode, int RegressionSeries, double Foc, double BulkDensity,
                          double TotalPorosity, double Dispersivity, double SeepageVelocity, double Conductivity,
                          double Gradient, double Porosity, double Discharge, int RegressionWidth,
                          int RegressionStyle, bool Retardation, const QString& DistanceUnitID,
                          const QString& VelocityUnitID, const QString& RateUnitID, const QString& TimeUnitID,
                          TColor RegressionColor)
{
    F.WriteLine(QStringLiteral("FO_BUSCHEK SETTINGS"));
    F.WriteLine(B5(Retardation));
    F.WriteLine(FloatToFileText(Foc) + FloatToFileText(BulkDensity) + FloatToFileText(TotalPorosity)
                + FloatToFileText(Dispersivity) + FloatToFileText(SeepageVelocity));
    WriteVelocityAndRegression(F, Mode, Conductivity, Gradient, Porosity, Discharge, RegressionSeries,
                               RegressionWidth, RegressionStyle, RegressionColor);
    F.WriteLine(IDList({DistanceUnitID, VelocityUnitID, RateUnitID, TimeUnitID}));
}

void ReadBuschekSettings(TTextReader& F, double& Foc, double& BulkDensity, double& TotalPorosity,
                         double& Dispersivity, double& SeepageVelocity, double& Conductivity, double& Gradient,
                         double& Porosity, double& Discharge, int& Mode, int& RegressionSeries,
                         int& RegressionWidth, int& RegressionStyle, bool& Retardation, QString& DistanceUnitID,
                         QString& VelocityUnitID, QString& RateUnitID, QString& TimeUnitID,
                         TColor& RegressionColor)
{
    TChartReader r(F);
    const QString B = QStringLiteral("B-");
    r.Section(QStringLiteral("BUSCHEK SETTINGS"), [&] {
        r.Tag = B + QStringLiteral("1");
        r.Line();
        r.Tag = B + QStringLiteral("2");
        Retardation = r.Scan().Flag();
        r.Tag = B + QStringLiteral("3");
        TLineScan s = r.Scan();
        Foc = s.Real();
        BulkDensity = s.Real();
        TotalPorosity = s.Real();
        Dispersivity = s.Real();
        SeepageVelocity = s.Real();
        ReadVelocityAndRegression(r, B, Mode, Conductivity, Gradient, Porosity, Discharge, RegressionSeries,
                                  RegressionWidth, RegressionStyle, RegressionColor);
        r.Tag = B + QStringLiteral("10");
        s = r.Scan();
        DistanceUnitID = s.ID();
        VelocityUnitID = s.ID();
        RateUnitID = s.ID();
        TimeUnitID = s.ID();
    });
}

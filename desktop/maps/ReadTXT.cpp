/*
 * Converts colours, fonts and flags to and from the text forms the project files use. It also
 * wraps Latin-1 CR LF line files in a writer and a reader, and writes and reads the radial-diagram
 * property file. WritePropertyFile writes a fixed record order, and ReadPropertyFile reads the
 * same order through a cursor that takes numbers as blank-delimited tokens across line ends. The
 * reader fills its out-parameters and many shared globals (map settings, ID lists, fonts, pens),
 * checking counts and ranges as it goes. Any failure is thrown as one of the local exceptions,
 * caught once, shown as a warning and reported through ErrorFlag; values stored before the failure
 * stay set.
 */
#include "ReadTXT.h"

#include "DiagramProperties.h"
#include "DialogSeam.h"
#include "NumberFormat.h"
#include "ShellUtils.h"

#include <CaseFile.h>

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <cmath>
#include <utility>

namespace {

// Pairs a colour name with its value; kNamedColors is searched in order in both directions of the
// conversion.
struct NamedColor {
    const char* name;
    TColor value;
};

// The names a colour may be written as. ColorToText takes the first entry whose value matches, and
// TextToColor takes the first name that matches whatever its case, so a listed value is written by
// its name and read back to the same value.
constexpr std::array<NamedColor, 42> kNamedColors = {{
    {"clBlack", 0x00000000}, {"clMaroon", 0x00000080}, {"clGreen", 0x00008000}, {"clOlive", 0x00008080},
    {"clNavy", 0x00800000}, {"clPurple", 0x00800080}, {"clTeal", 0x00808000}, {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0}, {"clRed", 0x000000FF}, {"clLime", 0x0000FF00}, {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000}, {"clFuchsia", 0x00FF00FF}, {"clAqua", 0x00FFFF00}, {"clWhite", 0x00FFFFFF},
    {"clScrollBar", 0x80000000}, {"clBackground", 0x80000001}, {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003}, {"clMenu", 0x80000004}, {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006}, {"clMenuText", 0x80000007}, {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009}, {"clActiveBorder", 0x8000000A}, {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C}, {"clHighlight", 0x8000000D}, {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F}, {"clBtnShadow", 0x80000010}, {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012}, {"clInactiveCaptionText", 0x80000013}, {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015}, {"cl3DLight", 0x80000016}, {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018}, {"clNone", 0x1FFFFFFF},
}};

} // namespace

// ------------------------------------------------------------ colour text

QString ColorToText(TColor color)
{
    for (const NamedColor& c : kNamedColors)
        if (c.value == color)
            return QString::fromLatin1(c.name);
    // Any value without a name becomes '$' and eight upper-case hex digits, zero-padded:
    // 0x00123456 gives "$00123456", which TextToColor reads back.
    return QStringLiteral("$") + QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

// Accepts a name, '$' with one to eight hex digits, or a decimal number; surrounding blanks are
// ignored. On false, `color` is left unchanged.
bool TextToColor(const QString& text, TColor& color)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const NamedColor& c : kNamedColors) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            color = c.value;
            return true;
        }
    }
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$'))) {
        const QString hex = t.mid(1);
        if (hex.isEmpty() || hex.size() > 8)
            return false;
        v = hex.toLongLong(&ok, 16);
    } else {
        v = t.toLongLong(&ok, 10);
        // Decimal input may be any signed or unsigned 32-bit value, from -2147483648 to
        // 4294967295; anything outside fails.
        if (ok && (v < -2147483648LL || v > 4294967295LL))
            ok = false;
    }
    if (!ok)
        return false;
    // Only the low 32 bits are stored, so "-1" gives the same bits as "$FFFFFFFF".
    color = static_cast<TColor>(static_cast<quint32>(v & 0xFFFFFFFF));
    return true;
}

// Throwing form of TextToColor: an unreadable text raises EConvertError naming the trimmed text.
TColor StringToColor(const QString& text)
{
    TColor c = 0;
    if (!TextToColor(text, c))
        throw EConvertError(QStringLiteral("'") + text.trimmed() + QStringLiteral("' is not a valid colour"));
    return c;
}

// ------------------------------------------------------------ fonts

QFont TFontSpec::ToQFont() const
{
    // A size of zero or below keeps the QFont's own default size; the colour is not part of a
    // QFont and stays in the spec.
    QFont f(Name);
    if (Size > 0)
        f.setPointSize(Size);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    return f;
}

TFontSpec TFontSpec::FromQFont(const QFont& font, const QColor& color)
{
    TFontSpec s;
    s.Name = font.family();
    // Fonts given in pixels report a point size of -1 and get 8 points; other sizes round to the
    // nearest point, so 9.5 becomes 10.
    s.Size = font.pointSizeF() > 0 ? static_cast<int>(std::lround(font.pointSizeF())) : 8;
    s.Color = QColorToTColor(color);
    s.Bold = font.bold();
    s.Italic = font.italic();
    s.Underline = font.underline();
    s.StrikeOut = font.strikeOut();
    return s;
}

// Copies name, size and colour only; the style flags keep the values a fresh TFontSpec has.
TFontSpec TFontSpec::FromDefault(const TFontDefault& font)
{
    TFontSpec s;
    s.Name = font.Name;
    s.Size = font.Size;
    s.Color = font.Color;
    return s;
}

// ------------------------------------------------------------ text files

void TTextWriter::WriteLine(const QString& line)
{
    // Each line is stored as Latin-1 followed by CR LF, the form TTextReader splits back into
    // lines.
    bytes_ += line.toLatin1();
    bytes_ += "\r\n";
}

bool TTextWriter::SaveToFile(const QString& path) const
{
    // The name is matched against existing files whatever their case. QSaveFile writes to a
    // temporary file that replaces the target only on commit.
    QSaveFile file(QString::fromStdString(pd::resolveFileNoCase(path.toStdString())));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write discards the temporary file, so any existing file stays as it was.
    if (file.write(bytes_) != bytes_.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

TTextReader::TTextReader(const QByteArray& bytes)
{
    QByteArray b = bytes;
    // Lines end at LF, and the empty part after a final LF is dropped. So "a\r\nb\r\n" gives two
    // lines, "a\n\n" gives "a" and one empty line, and no bytes give no lines.
    QList<QByteArray> parts = b.split('\n');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (QByteArray& p : parts) {
        // A CR before the LF is removed, so CRLF and LF files read alike.
        if (p.endsWith('\r'))
            p.chop(1);
        lines_ << QString::fromLatin1(p);
    }
}

bool TTextReader::LoadFromFile(const QString& path)
{
    // If the file cannot be opened, the reader keeps its current lines and position. On success it
    // is replaced by a new reader over the whole file.
    QFile file(QString::fromStdString(pd::resolveFileNoCase(path.toStdString())));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *this = TTextReader(file.readAll());
    return true;
}

bool TTextReader::ReadLine(QString& line)
{
    // Past the last line, `line` is cleared and false is returned, so callers can loop on the
    // result.
    if (AtEnd()) {
        line.clear();
        return false;
    }
    line = lines_[pos_++];
    return true;
}

// Writes a font as two lines: the family name, then four style digits (bold, italic, underline,
// strike-out), six blanks, the size through FormatIntWidth in width 10, three blanks and the
// colour text. ReadFontRecord reads the same layout.
void WriteFontRecord(TTextWriter& F, const TFontSpec& Font)
{
    F.WriteLine(Font.Name);
    QString styles;
    for (bool b : {Font.Bold, Font.Italic, Font.Underline, Font.StrikeOut})
        styles += b ? QLatin1Char('1') : QLatin1Char('0');
    F.WriteLine(styles + QStringLiteral("      ") + FormatIntWidth(Font.Size, 10) + QStringLiteral("   ")
                + ColorToText(Font.Color));
}

// Failures set the global TableOpenError and return. A bad size leaves Font untouched, but a bad
// colour comes after Name and Size have already been stored.
void ReadFontRecord(TTextReader& F, TFontSpec& Font)
{
    QString name, line;
    if (!F.ReadLine(name) || !F.ReadLine(line)) {
        TableOpenError = true;
        return;
    }
    // The first four characters are the style digits; a shorter line gives fewer, and the missing
    // flags read as false.
    const QString styles = line.left(4);
    QString rest = line.mid(4);
    // The size: the first blank-delimited word after the style digits.
    qsizetype i = 0;
    // Skips the blanks before the size and stops at the first blank after it. Whatever follows,
    // blanks included, is the colour text, which TextToColor trims.
    while (i < rest.size() && rest[i].isSpace())
        ++i;
    qsizetype j = i;
    while (j < rest.size() && !rest[j].isSpace())
        ++j;
    int size = 0;
    if (!TryStrToInt(rest.mid(i, j - i), size)) {
        TableOpenError = true;
        return;
    }
    Font.Name = name;
    Font.Size = size;
    TColor color = 0;
    if (!TextToColor(rest.mid(j), color)) {
        TableOpenError = true;
        return;
    }
    Font.Color = color;
    Font.Bold = Font.Italic = Font.Underline = Font.StrikeOut = false;
    // A flag is set only by the digit '1'; '0', any other character or a missing position clears
    // it.
    auto set = [&](int k) { return styles.size() > k && styles[k] == QLatin1Char('1'); };
    Font.Bold = set(0);
    Font.Italic = set(1);
    Font.Underline = set(2);
    Font.StrikeOut = set(3);
}

// ------------------------------------------------------------ Booleans

bool IntegerToBoolean(int I)
{
    // Only 1 is true, so 2 or -1 read back as false.
    return I == 1;
}

int BooleanToInteger(bool B)
{
    return B ? 1 : 0;
}

// ------------------------------------------------------------ radial-diagram property file

namespace {

// The reader's own failures; each carries the text shown.
class EPropertyFile : public std::runtime_error {
public:
    // Every reader error but the numeric one derives from this, so one catch shows its text; the
    // subclasses only name the kind.
    explicit EPropertyFile(const QString& text) : std::runtime_error(text.toStdString()) {}
};
class EScaleInvalid : public EPropertyFile {
    using EPropertyFile::EPropertyFile;
};
class Eeof : public EPropertyFile {
    using EPropertyFile::EPropertyFile;
};
class EGeneral : public EPropertyFile {
    using EPropertyFile::EPropertyFile;
};
// A number that cannot be read: shown with the context text.
class EInOutError : public std::runtime_error {
public:
    // Thrown by the cursor for a token that is not a number. The catch shows the context text set
    // before the read, not this message.
    EInOutError() : std::runtime_error("Invalid numeric input") {}
};

// Used for every degree-radian conversion in both the writer (Deg) and the reader, so angles
// convert with the same factor both ways.
constexpr double kPi = 3.14159265358;
// Context and colour-error messages are cut to this many characters.
constexpr int kContextLength = 80;

// Reads numbers and lines as a Pascal text file does: numbers skip blanks
// and line ends, and read as 0 at the end of the file.
class TPropertyFileCursor {
public:
    // Takes every remaining line of the reader at once, so the reader is at its end afterwards.
    explicit TPropertyFileCursor(TTextReader& r)
    {
        QString line;
        while (r.ReadLine(line))
            lines_ << line;
    }
    bool Eof() const { return line_ >= lines_.size(); }
    // At the end of the file this gives 0 instead of failing, so callers that need data check Eof
    // first.
    int ReadInt()
    {
        const QString t = Token();
        if (t.isEmpty())
            return 0;
        int v = 0;
        if (!TryStrToInt(t, v))
            throw EInOutError();
        return v;
    }
    double ReadReal()
    {
        const QString t = Token();
        if (t.isEmpty())
            return 0.0;
        double v = 0.0;
        if (!TryStrToFloat(t, v))
            throw EInOutError();
        return v;
    }
    // The rest of the current line, then the next line.
    QString ReadLnText(int maxLength = -1)
    {
        // At the end of the file nothing is consumed and an empty text is returned.
        if (Eof())
            return {};
        // Starts where the last token stopped, so after reading numbers it returns the rest of
        // that line; a length of -1 means no limit.
        QString t = lines_[line_].mid(col_);
        ++line_;
        col_ = 0;
        return maxLength >= 0 ? t.left(maxLength) : t;
    }
    void ReadLn() { ReadLnText(); }

private:
    QString Token()
    {
        // Skips blanks, tabs and line ends. A line with fewer numbers than expected lets the read
        // take the next line's first number, as a Pascal read does.
        while (!Eof()) {
            const QString& l = lines_[line_];
            while (col_ < l.size() && (l[col_] == QLatin1Char(' ') || l[col_] == QLatin1Char('\t')))
                ++col_;
            if (col_ < l.size())
                break;
            ++line_;
            col_ = 0;
        }
        if (Eof())
            return {};
        const QString& l = lines_[line_];
        const qsizetype start = col_;
        while (col_ < l.size() && l[col_] != QLatin1Char(' ') && l[col_] != QLatin1Char('\t'))
            ++col_;
        return l.mid(start, col_ - start);
    }

    QStringList lines_;
    qsizetype line_ = 0;
    qsizetype col_ = 0;
};

// Turns a stored ID such as "00012" into 12 in width 10. A blank or unreadable ID writes 0, which
// IdFromInteger reads back as "00000".
QString IdAsInteger(const QString& id)
{
    int v = 0;
    if (!TryStrToInt(id.trimmed(), v))
        v = 0;
    return FormatIntWidth(v, 10);
}

QString IdFromInteger(int v)
{
    // Five digits, zero-padded: 12 gives "00012"; larger values keep all their digits.
    return QStringLiteral("%1").arg(v, 5, 10, QLatin1Char('0'));
}

// Upper-cases only ASCII letters; other characters are left as they are.
QString Upper(const QString& s)
{
    QString t = s;
    for (QChar& c : t)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return t;
}

// Writes radians as degrees in width 10 with one decimal; the reader converts back with the same
// kPi.
QString Deg(double radians)
{
    return FormatRealWidth(radians * 180.0 / kPi, 10, 1);
}

} // namespace

// Writes a real with up to eight significant digits and no trailing zeros. Decimal exponents -5 to
// 7 give plain form; others give 'd.dddE' form with the exponent after the E.
QString PropertyFileReal(double value)
{
    // Infinities and NaN go through FloatToStr unchanged. Zero is "0" because its exponent form
    // has no digits to trim.
    if (!std::isfinite(value))
        return FloatToStr(value);
    if (value == 0.0)
        return QStringLiteral("0");
    // Eight significant digits: "d.dddddddE+xx".
    const QString e = FloatToStrF(value, ffExponent, 8, 2);
    const qsizetype ePos = e.indexOf(QLatin1Char('E'));
    QString mant = e.left(ePos);
    const int exponent = e.mid(ePos + 1).toInt();
    const bool negative = mant.startsWith(QLatin1Char('-'));
    if (negative)
        mant.remove(0, 1);
    QString digits = mant;
    digits.remove(QLatin1Char('.'));
    // Trailing zeros of the mantissa are dropped: 1234.5 gives "1.2345000E+03", so digits "12345"
    // and exponent 3.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString t;
    if (exponent >= -5 && exponent < 8) {
        if (exponent >= 0) {
            // The integer part takes exponent+1 digits, padded with zeros. For 1234.5 that is
            // "1234" with fraction "5"; 123000 gives digits "123", padded to "123000".
            QString ip = digits.left(exponent + 1);
            while (ip.size() < exponent + 1)
                ip += QLatin1Char('0');
            const QString fp = digits.mid(exponent + 1);
            t = fp.isEmpty() ? ip : ip + QLatin1Char('.') + fp;
        } else {
            // Small values get exponent-1 zeros after the point: 0.00012 (exponent -4) gives "0."
            // + "000" + "12".
            t = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
    } else {
        // One digit leads and the rest follow the point. The exponent has at least two digits and
        // a sign only when negative: 1e8 gives "1E08", 0.0000015 gives "1.5E-06".
        t = digits.left(1);
        if (digits.size() > 1)
            t += QLatin1Char('.') + digits.mid(1);
        t += QLatin1Char('E');
        if (exponent < 0)
            t += QLatin1Char('-');
        t += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    }
    return negative ? QLatin1Char('-') + t : t;
}

// Writes the records in the order ReadPropertyFile expects: titles, M3 counts, A1 and A2 per axis,
// the shared axis pen L1, and L2 per series. Then, per diagram, its name, coordinates and one
// value line per series. After the "2.2" marker come the IDs, series and axis styles, map
// settings, fonts and pens, taken from the globals the reader fills.
void WritePropertyFile(TTextWriter& F, const QString& Title1, const QString& Title2, const TDiagramSpecs& Diagrams,
                       const TSeriesSpecs& Series, const TAxisSpecs& Axes, int NumDiagrams, int NumSeries,
                       int NumAxes, int NDflag, bool ErrorFlag, double NMConc)
{
    (void)ErrorFlag;
    // Counts are clamped to the array bounds so the loops below stay inside the 1-based arrays.
    NumDiagrams = std::clamp(NumDiagrams, 0, MaxDiagrams);
    NumSeries = std::clamp(NumSeries, 0, MaxDiagramSeries);
    NumAxes = std::clamp(NumAxes, 0, MaxDiagramAxes);
    const auto I = [](long long v, int w) { return FormatIntWidth(v, w); };
    const auto R = [](double v, int w, int d) { return FormatRealWidth(v, w, d); };
    const QString two = QStringLiteral("  "), three = QStringLiteral("   ");

    F.WriteLine(Title1);
    F.WriteLine(Title2);
    // Record M3; the reader rejects NDflag outside 1..3 and counts outside their bounds.
    F.WriteLine(I(NumDiagrams, 10) + I(NumSeries, 10) + I(NumAxes, 10) + I(NDflag, 10) + R(NMConc, 10, 2));
    for (int k = 1; k <= NumAxes; ++k) {
        const TAxisSpec& a = Axes[std::size_t(k)];
        // The angle goes out in degrees. Fields are separated by blanks because the reader splits
        // tokens at blanks and tabs.
        F.WriteLine(Deg(a.Angle) + I(BooleanToInteger(a.LogScale), 10) + two + PropertyFileReal(a.StartValue) + two
                    + PropertyFileReal(a.EndValue) + two + PropertyFileReal(a.MinorUnit) + two
                    + PropertyFileReal(a.MajorUnit));
    }
    for (int k = 1; k <= NumAxes; ++k) {
        const TAxisSpec& a = Axes[std::size_t(k)];
        F.WriteLine(R(a.LeadLength, 10, 2) + R(a.TotalLength, 10, 2) + R(a.MinorTickLength, 10, 3)
                    + R(a.MajorTickLength, 10, 3));
    }
    // Only axis 1's pen, weight and style are written; the reader copies them to every axis.
    F.WriteLine(I(Axes[1].PenID, 10) + R(Axes[1].LineWeight, 10, 3) + I(Axes[1].LineStyle, 10));
    for (int k = 1; k <= NumSeries; ++k) {
        const TSeriesSpec& s = Series[std::size_t(k)];
        F.WriteLine(I(s.PenID, 10) + R(s.LineWeight, 10, 3) + I(s.LineStyle, 10));
    }
    for (int k = 1; k <= NumDiagrams; ++k) {
        const TDiagramSpec& d = Diagrams[std::size_t(k)];
        F.WriteLine(d.StationName);
        F.WriteLine(R(d.X, 15, 2) + R(d.Y, 15, 2));
        for (int m = 1; m <= NumSeries; ++m) {
            // One line per series, holding a value for each axis in axis order.
            QString line;
            for (int a = 1; a <= NumAxes; ++a)
                line += PropertyFileReal(d.Values[std::size_t(m)][std::size_t(a)]) + two;
            F.WriteLine(line);
        }
    }
    // Marks the start of the version-2.2 block; the reader skips this line without checking its
    // text.
    F.WriteLine(QStringLiteral("2.2"));
    F.WriteLine(I(RDStnGroupingIDCount, 10) + I(RDRegionIDCount, 10) + I(RDRoundIDCount, 10) + I(RefAxis, 10)
                + I(BooleanToInteger(RDCountLineFlag), 10));
    // The station ID list and its heading are written only when there are diagrams, matching the
    // reader's w > 0 check.
    if (NumDiagrams > 0) {
        F.WriteLine(QStringLiteral("Monitoring Stations ID List"));
        for (int k = 1; k <= NumDiagrams; ++k)
            F.WriteLine(Diagrams[std::size_t(k)].StationID);
    }
    // Writes at most MaxRDListIDs grouping IDs, cut to five characters; the reader rejects a count
    // above that bound.
    if (RDStnGroupingIDCount > 0) {
        F.WriteLine(QStringLiteral("Station Groupings ID List"));
        for (int k = 1; k <= std::min(RDStnGroupingIDCount, MaxRDListIDs); ++k)
            F.WriteLine(RDStnGroupingIDs[std::size_t(k)].left(5));
    }
    for (int k = 1; k <= NumSeries; ++k) {
        const TSeriesSpec& s = Series[std::size_t(k)];
        F.WriteLine(s.SeriesName);
        // IDs go out as plain integers and the reader rebuilds the five-digit form, so "00012"
        // round-trips.
        F.WriteLine(IdAsInteger(s.RoundID) + IdAsInteger(s.RegionID) + I(BooleanToInteger(s.ShowLine), 10)
                    + I(BooleanToInteger(s.SeriesOption), 10) + three + ColorToText(s.LineColor));
        F.WriteLine(I(BooleanToInteger(s.ShowFill), 10) + three + ColorToText(s.FillColor));
        for (int j = 1; j <= PointCategoryCount; ++j) {
            const TRDSymbolSpec& y = s.Symbols[std::size_t(j)];
            F.WriteLine(I(y.Shape, 10) + I(y.PenID, 10) + I(BooleanToInteger(y.SameAsLineColor), 10)
                        + I(BooleanToInteger(y.Solid), 10) + three + ColorToText(y.Color));
        }
    }
    for (int k = 1; k <= NumAxes; ++k) {
        const TAxisSpec& a = Axes[std::size_t(k)];
        F.WriteLine(a.AxisName);
        F.WriteLine(IdAsInteger(a.ChemID) + I(a.AxisOption, 10) + IdAsInteger(a.UnitID) + I(a.NDOption, 10) + three
                    + ColorToText(a.Color));
    }
    F.WriteLine(RDMapBaseMapFile);
    F.WriteLine(RDMapTitle);
    F.WriteLine(LegendMapTitle);
    F.WriteLine(R(RDMapXMin, 15, 1) + R(RDMapXMax, 15, 1) + R(RDMapYMin, 15, 1) + R(RDMapYMax, 15, 1)
                + R(RDMapPanOffset, 5, 0));
    // The label angles are radians in memory and degrees in the file; the reader converts them
    // back as it reads.
    F.WriteLine(R(RDMapStnLabelOffset, 10, 3) + Deg(RDMapStnLabelAxisAngle) + Deg(RDMapStnLabelTextAngle)
                + I(RDMapTextSizeStep, 5) + I(RDMapSymbolSize, 5));
    F.WriteLine(QStringLiteral("FONTS"));
    QString sw;
    // Eight switches in a fixed order that the reader's switches array repeats, followed by the
    // label alignment.
    for (bool b : {ShowLegendStnLabel, ShowLegendAxisName, ShowLegendLabelUnits, ShowLegendAxisRange,
                   ShowRDMapStnLabel, ShowRDMapAxisName, ShowRDMapLabelUnits, ShowRDMapAxisRange})
        sw += I(BooleanToInteger(b), 5);
    F.WriteLine(sw + I(RDMapStnLabelHalign, 5));
    // Every font in RDFonts, two lines each; the reader needs at least six.
    for (const TFontSpec& f : RDFonts)
        WriteFontRecord(F, f);
    F.WriteLine(I(StationLabelPenID, 5) + I(AxisChemicalLabelPenID, 5) + I(AxisValuePenID, 5));
}

// Reads the file into the out-parameters and the shared globals. ErrorFlag is only ever set here,
// never cleared. Axis angles, directions and tick switches are derived only after a complete read.
void ReadPropertyFile(TTextReader& F, QString& Title1, QString& Title2, TDiagramSpecs& Diagrams,
                      TSeriesSpecs& Series, TAxisSpecs& Axes, int& NumDiagrams, int& NumSeries, int& NumAxes,
                      int& NDflag, bool& ErrorFlag, double& NMConc)
{
    // The cursor copies all lines of F, so F is at its end from here on.
    TPropertyFileCursor in(F);
    QString context;
    // Set before each group of numeric reads. An EInOutError shows this text, so it names the
    // record being read.
    const auto setContext = [&](const QString& text) { context = text.left(kContextLength); };
    const QString eof22 = QStringLiteral("End of File Reached - Version 2.2 data");
    // Lines of the version-2.2 block must be there.
    const auto need = [&] {
        // Inside the version-2.2 block a missing line is an end-of-file error rather than a silent
        // zero from the cursor.
        if (in.Eof())
            throw Eeof(eof22);
    };
    // Parses a colour field, or throws EGeneral naming the text and the series or axis.
    const auto color = [&](const QString& text, const QString& where) {
        TColor c = 0;
        if (!TextToColor(text, c))
            throw EGeneral((QStringLiteral("Invalid color '") + text.trimmed() + QStringLiteral("' - ") + where)
                               .left(kContextLength));
        return c;
    };

    try {
        setContext(QStringLiteral("End of File Reached - Title,  Line No. 1"));
        // An empty file fails here; a file of one line gives an empty Title2.
        if (in.Eof())
            throw Eeof(context);
        Title1 = in.ReadLnText();
        Title2 = in.ReadLnText();

        setContext(QStringLiteral("Invalid numeric input  -  Record M3"));
        const int w = in.ReadInt();
        const int s = in.ReadInt();
        const int n = in.ReadInt();
        const int nd = in.ReadInt();
        const double nm = in.ReadReal();
        // Anything after the five numbers on the M3 line is ignored.
        in.ReadLn();
        // All five values are read before any is checked, and NDflag is checked first; none of the
        // counts is stored until every check passes.
        if (nd < 1 || nd > 3)
            throw EScaleInvalid(QStringLiteral("NDflag must be 1, 2, or 3  -  Record M3"));
        if (w < 0 || w > MaxDiagrams)
            throw EGeneral(QStringLiteral("Number of diagrams must be between 0 and 100  -  Record M3"));
        if (s < 0 || s > MaxDiagramSeries)
            throw EGeneral(QStringLiteral("Number of series must be between 0 and 10  -  Record M3"));
        if (n < 1 || n > MaxDiagramAxes)
            throw EGeneral(QStringLiteral("Number of axes must be between 1 and 20  -  Record M3"));
        // From here the counts are stored, so a later failure leaves them describing the file that
        // failed.
        NumDiagrams = w;
        NumSeries = s;
        NumAxes = n;
        NDflag = nd;
        NMConc = nm;

        for (int k = 1; k <= n; ++k) {
            TAxisSpec& a = Axes[std::size_t(k)];
            setContext(QStringLiteral("Invalid numeric input - Record A1,  AXIS No. ") + QString::number(k));
            a.Angle = in.ReadReal();
            const int log = in.ReadInt();
            a.StartValue = in.ReadReal();
            a.EndValue = in.ReadReal();
            a.MinorUnit = in.ReadReal();
            a.MajorUnit = in.ReadReal();
            in.ReadLn();
            if (log != 0 && log != 1)
                throw EScaleInvalid(QStringLiteral("LogScale must be 0 or 1 - Record A1,  Axis No. ")
                                    + QString::number(k));
            a.LogScale = log == 1;
            // Log axes use units of 1 whatever the file holds.
            if (a.LogScale)
                a.MinorUnit = a.MajorUnit = 1.0;
        }
        for (int k = 1; k <= n; ++k) {
            TAxisSpec& a = Axes[std::size_t(k)];
            setContext(QStringLiteral("Invalid numeric input - Record A2,  AXIS No. ") + QString::number(k));
            a.LeadLength = in.ReadReal();
            a.TotalLength = in.ReadReal();
            a.MinorTickLength = in.ReadReal();
            a.MajorTickLength = in.ReadReal();
            in.ReadLn();
        }
        setContext(QStringLiteral("Invalid numeric input - Record L1"));
        // Record L1 holds one pen for all axes. Axis 1 gets it and black, and the loop copies both
        // to the other axes.
        Axes[1].PenID = in.ReadInt();
        Axes[1].LineWeight = in.ReadReal();
        Axes[1].LineStyle = in.ReadInt();
        in.ReadLn();
        Axes[1].Color = clBlack;
        for (int k = 2; k <= n; ++k) {
            Axes[std::size_t(k)].PenID = Axes[1].PenID;
            Axes[std::size_t(k)].LineWeight = Axes[1].LineWeight;
            Axes[std::size_t(k)].LineStyle = Axes[1].LineStyle;
            Axes[std::size_t(k)].Color = Axes[1].Color;
        }
        for (int k = 1; k <= s; ++k) {
            TSeriesSpec& sr = Series[std::size_t(k)];
            setContext(QStringLiteral("Invalid numeric input - Record L2,  SERIES No. ") + QString::number(k));
            sr.PenID = in.ReadInt();
            sr.LineWeight = in.ReadReal();
            sr.LineStyle = in.ReadInt();
            in.ReadLn();
            // The line colour stays black until the version-2.2 block reads the series' own
            // colour.
            sr.LineColor = clBlack;
            if (sr.PenID < 0 || sr.PenID > 15)
                throw EGeneral(QStringLiteral("Color ID must be between 0 and 15  -  Record L2,  SERIES No. ")
                               + QString::number(k));
        }
        for (int k = 1; k <= w; ++k) {
            TDiagramSpec& d = Diagrams[std::size_t(k)];
            const QString well = QStringLiteral("End of File Reached - Well No. ") + QString::number(k);
            // Checked before each read because the cursor's numbers and texts read as 0 and empty
            // at the end of the file.
            if (in.Eof())
                throw Eeof(well);
            // The name is cut to RDStationNameLength; its trimmed upper-case form names the
            // station in messages.
            d.StationName = in.ReadLnText(RDStationNameLength);
            const QString name = Upper(d.StationName.trimmed());
            setContext(QStringLiteral("Invalid numeric input - Coordinates for ") + name);
            if (in.Eof())
                throw Eeof(well + QStringLiteral(", Coordinate data"));
            d.X = in.ReadReal();
            d.Y = in.ReadReal();
            in.ReadLn();
            for (int m = 1; m <= s; ++m) {
                setContext(QStringLiteral("Invalid numeric input - Chemical data for ") + name
                           + QStringLiteral(", SERIES No. ") + QString::number(m));
                // Each value is checked against the end of the file before it is read. A short
                // line lets the values continue onto the next line.
                for (int a = 1; a <= n; ++a) {
                    if (in.Eof())
                        throw Eeof(well + QStringLiteral(", SERIES No. ") + QString::number(m));
                    d.Values[std::size_t(m)][std::size_t(a)] = in.ReadReal();
                }
                in.ReadLn();
            }
        }

        // Version 2.2 block.
        RDModelSeriesCount = 0;
        // The "2.2" marker line is skipped unchecked. A file that ends before the block fails with
        // the end-of-file message.
        need();
        in.ReadLn();
        need();
        const int groupings = in.ReadInt();
        const int regions = in.ReadInt();
        const int rounds = in.ReadInt();
        const int ref = in.ReadInt();
        const int flag = in.ReadInt();
        in.ReadLn();
        if (groupings < 0 || groupings > MaxRDListIDs)
            throw EGeneral(QStringLiteral("Station Groupings count must be between 0 and 1000  -  Version 2.2"));
        // Regional and event series together may not outnumber the series.
        if (regions < 0 || rounds < 0 || regions + rounds > s)
            throw EGeneral(QStringLiteral("Regional and event series exceed the number of series  -  Version 2.2"));
        RDStnGroupingIDCount = groupings;
        RDRegionIDCount = regions;
        RDRoundIDCount = rounds;
        // A reference axis outside 1..n falls back to axis 1.
        RefAxis = ref >= 1 && ref <= n ? ref : 1;
        RDCountLineFlag = IntegerToBoolean(flag);

        RDStationIDCount = 0;
        if (w > 0) {
            need();
            in.ReadLn();
            for (int k = 1; k <= w; ++k) {
                need();
                const QString id = in.ReadLnText();
                Diagrams[std::size_t(k)].StationID = id;
                // The ID list keeps only the first five characters, while the diagram keeps the
                // full line.
                RDStationIDs[std::size_t(k)] = id.left(5);
            }
        }
        // Set even when there are no diagrams, so no count from an earlier file remains.
        RDStationIDCount = w;
        DiagramHasStations = w > 0;
        if (groupings > 0) {
            need();
            in.ReadLn();
            for (int k = 1; k <= groupings; ++k) {
                need();
                RDStnGroupingIDs[std::size_t(k)] = in.ReadLnText().left(5);
            }
        }
        // Round and region IDs are collected in series order, skipping "00000", with at most
        // MaxRDListIDs of each.
        int roundNo = 0, regionNo = 0;
        for (int k = 1; k <= s; ++k) {
            TSeriesSpec& sr = Series[std::size_t(k)];
            const QString where = QStringLiteral("SERIES No. ") + QString::number(k);
            need();
            // The name line is cut to 80 characters, trimmed, then cut to RDSeriesNameLength.
            sr.SeriesName = in.ReadLnText(80).trimmed().left(RDSeriesNameLength);
            need();
            // IDs come in as integers and are stored as five digits: 12 becomes "00012" and 0
            // becomes "00000".
            sr.RoundID = IdFromInteger(in.ReadInt());
            sr.RegionID = IdFromInteger(in.ReadInt());
            sr.ShowLine = IntegerToBoolean(in.ReadInt());
            sr.SeriesOption = IntegerToBoolean(in.ReadInt());
            // The colour is the rest of the line after the four integers.
            sr.LineColor = color(in.ReadLnText(), where);
            sr.ModelTimeNo = 0;
            sr.FillOption = 1;
            if (sr.RoundID != QLatin1String("00000") && roundNo < MaxRDListIDs)
                RDRoundIDs[std::size_t(++roundNo)] = sr.RoundID;
            if (sr.RegionID != QLatin1String("00000") && regionNo < MaxRDListIDs)
                RDRegionIDs[std::size_t(++regionNo)] = sr.RegionID;
            need();
            sr.ShowFill = IntegerToBoolean(in.ReadInt());
            sr.FillColor = color(in.ReadLnText(), where);
            for (int j = 1; j <= PointCategoryCount; ++j) {
                TRDSymbolSpec& y = sr.Symbols[std::size_t(j)];
                need();
                y.Shape = in.ReadInt();
                y.PenID = in.ReadInt();
                y.SameAsLineColor = IntegerToBoolean(in.ReadInt());
                y.Solid = IntegerToBoolean(in.ReadInt());
                y.Color = color(in.ReadLnText(), where);
            }
        }
        DiagramHasSeries = s > 0;
        // The series behind the regional and event series are the model's
        // save times, named "Model <save time>".
        for (int k = regions + rounds + 1; k <= s; ++k)
            RDModelSeriesTimes[std::size_t(++RDModelSeriesCount)] = {
                ModelSeriesTimeText(Series[std::size_t(k)].SeriesName), 0, 0.0};
        for (int k = 1; k <= n; ++k) {
            TAxisSpec& a = Axes[std::size_t(k)];
            need();
            // Axis names are read up to 80 characters, then cut to RDAxisNameLength.
            a.AxisName = in.ReadLnText(80).left(RDAxisNameLength);
            need();
            a.ChemID = IdFromInteger(in.ReadInt());
            a.AxisOption = in.ReadInt();
            a.UnitID = IdFromInteger(in.ReadInt());
            a.NDOption = in.ReadInt();
            a.Color = color(in.ReadLnText(), QStringLiteral("AXIS No. ") + QString::number(k));
        }
        need();
        RDMapBaseMapFile = in.ReadLnText();
        need();
        RDMapTitle = in.ReadLnText();
        need();
        LegendMapTitle = in.ReadLnText();
        need();
        // Only the line's presence is checked, so numbers missing at the end of the file read as
        // 0.
        RDMapXMin = in.ReadReal();
        RDMapXMax = in.ReadReal();
        RDMapYMin = in.ReadReal();
        RDMapYMax = in.ReadReal();
        RDMapPanOffset = in.ReadReal();
        in.ReadLn();
        need();
        RDMapStnLabelOffset = in.ReadReal();
        // Label angles are stored in radians at once, unlike the axis angles, which are converted
        // after the read.
        RDMapStnLabelAxisAngle = in.ReadReal() * kPi / 180.0;
        RDMapStnLabelTextAngle = in.ReadReal() * kPi / 180.0;
        RDMapTextSizeStep = in.ReadInt();
        RDMapSymbolSize = in.ReadInt();
        in.ReadLn();
        need();
        // Skips the "FONTS" heading without checking it.
        in.ReadLn();
        need();
        // Same order as the writer's switch loop.
        bool* switches[8] = {&ShowLegendStnLabel, &ShowLegendAxisName, &ShowLegendLabelUnits, &ShowLegendAxisRange,
                             &ShowRDMapStnLabel,  &ShowRDMapAxisName,  &ShowRDMapLabelUnits,  &ShowRDMapAxisRange};
        for (bool* b : switches)
            *b = IntegerToBoolean(in.ReadInt());
        const int align = in.ReadInt();
        in.ReadLn();
        // An alignment outside 0..2 leaves the current setting.
        if (align >= 0 && align <= 2)
            RDMapStnLabelHalign = quint8(align);
        // The fonts: read through the text reader's own lines.
        TTextReader rest;
        {
            // The remaining lines are rebuilt into a TTextReader so that ReadFontRecord and a
            // fresh cursor can read them.
            QByteArray b;
            while (!in.Eof())
                b += in.ReadLnText().toLatin1() + "\n";
            rest = TTextReader(b);
        }
        // ReadFontRecord reports through the global TableOpenError. The flag is saved, cleared,
        // checked and restored, so a bad font becomes an exception here and the global is left as
        // it was. A failure with no lines left is reported as end of file.
        const auto readFont = [&](TFontSpec& f) {
            const bool saved = TableOpenError;
            TableOpenError = false;
            ReadFontRecord(rest, f);
            const bool bad = TableOpenError;
            TableOpenError = saved;
            if (bad && rest.AtEnd())
                throw Eeof(eof22);
            if (bad)
                throw EGeneral(QStringLiteral("Invalid font record - FONTS"));
        };
        // Six font records are required.
        for (int k = 0; k < 6; ++k) {
            if (rest.AtEnd())
                throw Eeof(eof22);
            readFont(RDFonts[std::size_t(k)]);
        }
        // The seventh and eighth fonts are optional as a pair: once a seventh is present, a
        // missing eighth is an end-of-file error. Without them, RDFonts[6] and [7] keep their
        // earlier values.
        if (!rest.AtEnd()) {
            readFont(RDFonts[6]);
            readFont(RDFonts[7]);
        }
        if (!rest.AtEnd()) {
            // The pen line is optional; a line with fewer numbers gives 0 for the missing ones.
            TPropertyFileCursor pens(rest);
            StationLabelPenID = pens.ReadInt();
            AxisChemicalLabelPenID = pens.ReadInt();
            AxisValuePenID = pens.ReadInt();
        } else {
            StationLabelPenID = AxisChemicalLabelPenID = AxisValuePenID = DefaultPenID;
        }
    } catch (const EPropertyFile& e) {
        // what() holds the UTF-8 form of the message, so fromStdString restores the original text.
        ErrorFlag = true;
        pd::showWarning(QString::fromStdString(e.what()));
        return;
    } catch (const EInOutError&) {
        ErrorFlag = true;
        pd::showWarning(context);
        return;
    }

    // Runs only after a complete read: brings each axis angle into [0, 360) degrees and stores it
    // in radians.
    for (int k = 1; k <= NumAxes; ++k) {
        TAxisSpec& a = Axes[std::size_t(k)];
        double deg = std::fmod(a.Angle, 360.0);
        if (deg < 0.0)
            deg += 360.0;
        // A tiny negative remainder plus 360 can round to exactly 360, so it is brought back to 0.
        // For example, -90 becomes 270 and 720 becomes 0.
        if (deg >= 360.0)
            deg -= 360.0;
        a.Angle = deg * kPi / 180.0;
        // A start above the end makes the axis run downward (-1); equal values count as upward.
        a.Direction = a.StartValue > a.EndValue ? -1.0 : 1.0;
        // A tick length of zero or less hides those ticks.
        a.ShowMinorTicks = a.MinorTickLength > 0;
        a.ShowMajorTicks = a.MajorTickLength > 0;
    }
}

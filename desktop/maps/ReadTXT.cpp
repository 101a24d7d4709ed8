#include "ReadTXT.h"

#include "NumberFormat.h"

#include <CaseFile.h>

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <utility>

namespace {

struct NamedColor {
    const char* name;
    TColor value;
};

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
    return QStringLiteral("$") + QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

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
        if (ok && (v < -2147483648LL || v > 4294967295LL))
            ok = false;
    }
    if (!ok)
        return false;
    color = static_cast<TColor>(static_cast<quint32>(v & 0xFFFFFFFF));
    return true;
}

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
    s.Size = font.pointSizeF() > 0 ? static_cast<int>(std::lround(font.pointSizeF())) : 8;
    s.Color = QColorToTColor(color);
    s.Bold = font.bold();
    s.Italic = font.italic();
    s.Underline = font.underline();
    s.StrikeOut = font.strikeOut();
    return s;
}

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
    bytes_ += line.toLatin1();
    bytes_ += "\r\n";
}

bool TTextWriter::SaveToFile(const QString& path) const
{
    QSaveFile file(QString::fromStdString(pd::resolveFileNoCase(path.toStdString())));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes_) != bytes_.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

TTextReader::TTextReader(const QByteArray& bytes)
{
    QByteArray b = bytes;
    QList<QByteArray> parts = b.split('\n');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (QByteArray& p : parts) {
        if (p.endsWith('\r'))
            p.chop(1);
        lines_ << QString::fromLatin1(p);
    }
}

bool TTextReader::LoadFromFile(const QString& path)
{
    QFile file(QString::fromStdString(pd::resolveFileNoCase(path.toStdString())));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *this = TTextReader(file.readAll());
    return true;
}

bool TTextReader::ReadLine(QString& line)
{
    if (AtEnd()) {
        line.clear();
        return false;
    }
    line = lines_[pos_++];
    return true;
}

void WriteFontRecord(TTextWriter& F, const TFontSpec& Font)
{
    F.WriteLine(Font.Name);
    QString styles;
    for (bool b : {Font.Bold, Font.Italic, Font.Underline, Font.StrikeOut})
        styles += b ? QLatin1Char('1') : QLatin1Char('0');
    F.WriteLine(styles + QStringLiteral("      ") + FormatIntWidth(Font.Size, 10) + QStringLiteral("   ")
                + ColorToText(Font.Color));
}

void ReadFontRecord(TTextReader& F, TFontSpec& Font)
{
    QString name, line;
    if (!F.ReadLine(name) || !F.ReadLine(line)) {
        TableOpenError = true;
        return;
    }
    const QString styles = line.left(4);
    QString rest = line.mid(4);
    // The size: the first blank-delimited word after the style digits.
    qsizetype i = 0;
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
    auto set = [&](int k) { return styles.size() > k && styles[k] == QLatin1Char('1'); };
    Font.Bold = set(0);
    Font.Italic = set(1);
    Font.Underline = set(2);
    Font.StrikeOut = set(3);
}

// ------------------------------------------------------------ Booleans

bool IntegerToBoolean(int I)
{
    return I == 1;
}

int BooleanToInteger(bool B)
{
    return B ? 1 : 0;
}

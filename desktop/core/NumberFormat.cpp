// Locale-free number formatting and strict parsing.
#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

// Message is stored as a std::string, so what() returns it converted from the QString.
EConvertError::EConvertError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

// A value as decimal digits: |value| = 0.d1d2d3... x 10^exponent.
// No digits means zero. Trailing zeros are dropped.
struct DecimalValue {
    bool negative = false;
    std::string digits;
    // For example, 123.4 is digits "1234" with exponent 3, and 0.05 is digits "5" with exponent
    // -1.
    int exponent = 0;
};

void stripTrailingZeros(DecimalValue& r)
{
    while (!r.digits.empty() && r.digits.back() == '0')
        r.digits.pop_back();
    // A zero keeps exponent 0, so every zero has one representation.
    if (r.digits.empty())
        r.exponent = 0;
}

// Keep `count` significant digits, rounding half away from zero.
void roundDigits(DecimalValue& r, int count)
{
    if (count >= static_cast<int>(r.digits.size()))
        return;
    // A negative count means the value rounds away entirely, e.g. 0.004 to two decimals.
    if (count < 0) {
        r.digits.clear();
        r.exponent = 0;
        return;
    }
    // Only the first dropped digit decides: "1249" kept to 2 digits gives "12". The digits are a
    // magnitude, so rounding up is away from zero.
    const bool up = r.digits[count] >= '5';
    r.digits.resize(count);
    if (up) {
        int i = count - 1;
        // The carry runs through trailing nines: "1999" to 3 digits becomes "200", then "2" after
        // stripping.
        while (i >= 0 && r.digits[i] == '9') {
            r.digits[i] = '0';
            --i;
        }
        // All kept digits were nines: 99.96 to 3 digits ("999", exponent 2) becomes "1" with
        // exponent 3, i.e. 100.
        if (i < 0) {
            r.digits.insert(r.digits.begin(), '1');
            r.exponent += 1;
        } else {
            r.digits[i] += 1;
        }
    }
    stripTrailingZeros(r);
}

// The decimal digits of a finite value, rounded to at most `precision`
// significant digits and at most `decimals` digits after the point. The value
// is first taken to 18 significant digits, as the original platform did.
DecimalValue toDecimal(double value, int precision, int decimals)
{
    DecimalValue r;
    // signbit also catches -0.0; the zero case below drops that sign.
    r.negative = std::signbit(value);
    const double a = std::fabs(value);
    if (a == 0.0) {
        r.negative = false;
        return r;
    }
    char buf[64];
    // Seventeen digits after the point in scientific form give 18 significant digits.
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 17);
    std::string s(buf, res.ptr);
    // s = "d.ddddddddddddddddde+xx"
    const auto epos = s.find('e');
    // The first digit and the fraction digits, without the point.
    r.digits = s.substr(0, 1) + s.substr(2, epos - 2);
    // Scientific text is d.ddd×10^x, while DecimalValue is 0.dddd×10^(x+1): "1.234e+02" gives
    // exponent 3.
    r.exponent = std::atoi(s.c_str() + epos + 1) + 1;
    stripTrailingZeros(r);
    precision = std::clamp(precision, 1, 18);
    // Digits kept is the smaller of the precision and those up to the decimals limit. For 0.6 with
    // 0 decimals, exponent 0 gives keep 0: roundDigits then rounds "6" up to "1", exponent 1, i.e.
    // 1. For 0.06, keep is -1 and the value becomes zero. Callers pass 9999 decimals for no
    // decimal limit; the sum is taken in long long and clamped.
    long long keep = std::min<long long>(precision, static_cast<long long>(r.exponent) + decimals);
    roundDigits(r, static_cast<int>(std::clamp<long long>(keep, -1, 18)));
    // A value rounded to zero loses its sign, so -0.001 at two decimals prints "0.00".
    if (r.digits.empty())
        r.negative = false;
    return r;
}

QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Pads the magnitude with zeros to minDigits: e=5, minDigits 3 and alwaysSign give "+005".
QString exponentText(int e, int minDigits, bool alwaysSign)
{
    QString t;
    if (e < 0)
        t += QLatin1Char('-');
    else if (alwaysSign)
        t += QLatin1Char('+');
    QString d = QString::number(std::abs(e));
    while (d.size() < minDigits)
        d.prepend(QLatin1Char('0'));
    return t + d;
}

// Puts a comma before each group of three counted from the right: "1234567" gives "1,234,567".
QString groupThousands(const QString& intPart)
{
    QString out;
    const int n = intPart.size();
    for (int i = 0; i < n; ++i) {
        out += intPart[i];
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += QLatin1Char(',');
    }
    return out;
}

// Fixed text of a rounded value with exactly `decimals` decimals.
QString fixedText(const DecimalValue& r, int decimals, bool thousands)
{
    QString intPart;
    QString frac;
    const int n = static_cast<int>(r.digits.size());
    // The first `exponent` digits form the integer part, padded with zeros: "12" with exponent 4
    // is "1200".
    if (r.exponent > 0) {
        for (int i = 0; i < r.exponent; ++i)
            intPart += QLatin1Char(i < n ? r.digits[i] : '0');
        for (int i = r.exponent; i < n; ++i)
            frac += QLatin1Char(r.digits[i]);
    } else {
        // Exponent ≤ 0 puts leading zeros in the fraction: "5" with exponent -1 gives fraction
        // "05", i.e. 0.05.
        intPart = QStringLiteral("0");
        if (n > 0) {
            frac = QString(-r.exponent, QLatin1Char('0'));
            for (char c : r.digits)
                frac += QLatin1Char(c);
        }
    }
    while (frac.size() < decimals)
        frac += QLatin1Char('0');
    QString t = r.negative ? QStringLiteral("-") : QString();
    t += thousands ? groupThousands(intPart) : intPart;
    if (decimals > 0)
        t += QLatin1Char('.') + frac.left(decimals);
    return t;
}

QString exponentForm(const DecimalValue& r, int precision, int expDigits, bool padDigits, bool alwaysSign)
{
    std::string d = r.digits;
    // exponent-1 converts from 0.ddd to d.ddd form.
    int e = r.exponent - 1;
    if (d.empty()) {
        d = "0";
        e = 0;
    }
    // With padding, the mantissa shows exactly `precision` digits, trailing zeros included.
    if (padDigits)
        while (static_cast<int>(d.size()) < precision)
            d.push_back('0');
    QString t = r.negative ? QStringLiteral("-") : QString();
    t += QLatin1Char(d[0]);
    if (d.size() > 1) {
        t += QLatin1Char('.');
        t += QString::fromLatin1(d.c_str() + 1);
    }
    return t + QLatin1Char('E') + exponentText(e, expDigits, alwaysSign);
}

// ---------------------------------------------------------------- patterns

std::vector<QString> splitSections(const QString& pattern)
{
    // Splits on ';' outside quotes; the quote characters stay in the section text for later
    // scanning. "0.00;(0.00);'zero'" gives three sections.
    std::vector<QString> sections(1);
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

bool isExponentAt(const QString& s, int i)
{
    // An E counts as an exponent only when a sign follows; otherwise it is a literal letter.
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size()
        && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

struct SectionShape {
    int intCount = 0;       // digit placeholders before the point
    int firstIntZero = -1;  // index of the first '0' among them
    int decCount = 0;       // digit placeholders after the point
    int lastDecZero = -1;   // index of the last '0' among them
    bool thousands = false;
    bool scientific = false;
};

// Counts digit placeholders on each side of the point. Scanning stops at the exponent, so the
// zeros after "E+" are not counted as digits.
SectionShape scanSection(const QString& s)
{
    SectionShape sh;
    bool afterPoint = false;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                if (c == QLatin1Char('0'))
                    sh.lastDecZero = sh.decCount;
                ++sh.decCount;
            } else {
                if (c == QLatin1Char('0') && sh.firstIntZero < 0)
                    sh.firstIntZero = sh.intCount;
                ++sh.intCount;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            // A comma after the point turns on no grouping.
            if (!afterPoint)
                sh.thousands = true;
        } else if (isExponentAt(s, i)) {
            sh.scientific = true;
            break;
        }
    }
    return sh;
}

DecimalValue roundForSection(const SectionShape& sh, double absValue)
{
    if (sh.scientific) {
        // In scientific sections every placeholder is a significant digit, 1 to 18, with no
        // decimal limit; fixed sections round to decCount decimals.
        const int precision = std::max(1, std::min(sh.intCount + sh.decCount, 18));
        return toDecimal(absValue, precision, 9999);
    }
    return toDecimal(absValue, 18, sh.decCount);
}

QString formatSection(const QString& s, const SectionShape& sh, const DecimalValue& r, bool minusFirst)
{
    QString intStr;
    QString frac;
    int dispExp = 0;
    const int n = static_cast<int>(r.digits.size());
    if (sh.scientific) {
        if (n == 0) {
            if (sh.intCount > 0)
                intStr = QStringLiteral("0");
        } else {
            for (int i = 0; i < sh.intCount; ++i)
                intStr += QLatin1Char(i < n ? r.digits[i] : '0');
            for (int i = sh.intCount; i < n; ++i)
                frac += QLatin1Char(r.digits[i]);
            // The first intCount digits go before the point, so the shown exponent shifts by them.
            // "0.00E+00" with 1234: digits "123", exponent 4, gives "1", "23" and exponent 3, i.e.
            // "1.23E+03".
            dispExp = r.exponent - sh.intCount;
        }
    } else if (n > 0) {
        if (r.exponent > 0) {
            for (int i = 0; i < r.exponent; ++i)
                intStr += QLatin1Char(i < n ? r.digits[i] : '0');
            for (int i = r.exponent; i < n; ++i)
                frac += QLatin1Char(r.digits[i]);
        } else {
            frac = QString(-r.exponent, QLatin1Char('0'));
            for (char c : r.digits)
                frac += QLatin1Char(c);
        }
    }
    // Digits from the first '0' placeholder on are forced: "#,##0.00" has intCount 4 and
    // firstIntZero 3, so 0.5 shows "0.50". Fraction zeros up to the last '0' are forced, so "0.0#"
    // shows at least one decimal.
    const int minInt = sh.firstIntZero >= 0 ? sh.intCount - sh.firstIntZero : 0;
    while (intStr.size() < minInt)
        intStr.prepend(QLatin1Char('0'));
    while (frac.size() < sh.lastDecZero + 1)
        frac += QLatin1Char('0');

    QString out = minusFirst ? QStringLiteral("-") : QString();
    const int len = intStr.size();
    // Integer digits beyond the placeholders all come out at the first placeholder. "0" with 1234
    // gives excess 3, and all four digits appear there. Shorter numbers give negative excess, and
    // the leading placeholders emit nothing.
    const int excess = len - sh.intCount;
    auto emitInt = [&](int from, int to) {
        for (int p = std::max(from, 0); p < std::min(to, len); ++p) {
            out += intStr[p];
            const int left = len - 1 - p;
            // Grouping counts from the right end of all integer digits: "#,##0" with 1234567 gives
            // "1,234," at the first placeholder, then "5", "6", "7".
            if (sh.thousands && left > 0 && left % 3 == 0)
                out += QLatin1Char(',');
        }
    };
    int intIndex = 0;
    int decIndex = 0;
    bool afterPoint = false;
    bool intDone = false;
    bool exponentDone = false;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !exponentDone) {
            if (afterPoint) {
                // Decimal placeholders past the fraction digits emit nothing, so unneeded '#'
                // decimals vanish.
                if (decIndex < frac.size())
                    out += frac[decIndex];
                ++decIndex;
            } else {
                const int k = intIndex++;
                emitInt(k == 0 ? 0 : k + excess, k + excess + 1);
                if (intIndex == sh.intCount)
                    intDone = true;
            }
        } else if (c == QLatin1Char('.') && !afterPoint && !exponentDone) {
            if (!intDone) {
                emitInt(0, len); // digits without integer placeholders
                intDone = true;
            }
            afterPoint = true;
            // The point appears only when fraction digits follow: "0.##" with 3 gives "3".
            if (!frac.isEmpty())
                out += QLatin1Char('.');
        } else if (c == QLatin1Char(',') && !afterPoint && !exponentDone) {
            // thousands flag, not a literal
        } else if (!exponentDone && isExponentAt(s, i)) {
            if (!intDone) {
                emitInt(0, len);
                intDone = true;
            }
            // "E+" always shows the exponent sign; "E-" shows only a minus.
            const bool alwaysSign = s[i + 1] == QLatin1Char('+');
            int zeros = 0;
            int j = i + 2;
            // Up to four zeros after the sign set the exponent's minimum digit count; the loop
            // index then jumps past them.
            while (j < s.size() && s[j] == QLatin1Char('0') && zeros < 4) {
                ++zeros;
                ++j;
            }
            out += c;
            out += exponentText(dispExp, zeros, alwaysSign);
            i = j - 1;
            exponentDone = true;
        } else {
            out += c;
        }
    }
    // A section with no placeholders, point or exponent still shows the number, after its literal
    // text: "'Total: '" with 5 gives "Total: 5".
    if (!intDone && sh.intCount == 0 && !afterPoint && len > 0)
        out += intStr;
    return out;
}

// Blanks and control characters count as white space, as the platform's Trim.
std::string trimmedLatin(const QString& text, bool& ok)
{
    ok = true;
    int b = 0;
    int e = text.size();
    // Characters up to U+0020 count as blanks at either end.
    while (b < e && text[b].unicode() <= ' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= ' ')
        --e;
    std::string s;
    s.reserve(e - b);
    for (int i = b; i < e; ++i) {
        // Any character outside ASCII rejects the whole text.
        if (text[i].unicode() > 127) {
            ok = false;
            return {};
        }
        s.push_back(static_cast<char>(text[i].unicode()));
    }
    return s;
}

// Accepts only [sign] digits [. digits] [e|E [sign] digits] after trimming, with at least one
// mantissa digit; "5.", ".5" and "1e-3" pass, while ".", "1e" and "1 2" fail.
bool parseReal(std::string s, double& value)
{
    // trim
    size_t b = 0;
    size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    s = s.substr(b, e - b);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const size_t numStart = i;
    int mantissaDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        int expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != s.size())
        return false;
    double v = 0.0;
    const char* first = s.data() + numStart;
    const char* last = s.data() + s.size();
    // from_chars does not take a leading '.'; give it a '0'.
    std::string body;
    if (*first == '.') {
        body = "0" + std::string(first, last);
        first = body.data();
        last = body.data() + body.size();
    }
    auto res = std::from_chars(first, last, v, std::chars_format::general);
    // Out of range with a negative exponent is underflow and reads as zero; any other out-of-range
    // result, such as "1e400", fails.
    if (res.ec == std::errc::result_out_of_range) {
        if (!negativeExponent)
            return false;
        v = 0.0; // underflow reads as zero
    } else if (res.ec != std::errc() || res.ptr != last) {
        return false;
    }
    // The sign is applied here because parsing starts after it.
    value = negative ? -v : v;
    return true;
}

} // namespace

// ------------------------------------------------------------------ public

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    if (!std::isfinite(value))
        return specialText(value);
    // Precision is clamped to 1–18, the digits toDecimal can give.
    precision = std::clamp(precision, 1, 18);
    switch (format) {
    case ffGeneral: {
        const int expDigits = std::clamp(digits, 0, 4);
        const DecimalValue r = toDecimal(value, precision, 9999);
        if (r.digits.empty())
            return QStringLiteral("0");
        // Exponent form when the integer digits exceed the precision or the value is below 0.0001:
        // 0.0001 (exponent -3) prints fixed, while 0.00001 (exponent -4) prints "1E-5".
        if (r.exponent > precision || r.exponent < -3)
            return exponentForm(r, precision, expDigits, false, false);
        // The integer part comes from fixedText with no decimals; the fraction is built apart,
        // from only the significant digits, so no trailing zeros appear.
        QString t = fixedText(r, 0, false);
        const int n = static_cast<int>(r.digits.size());
        QString frac;
        if (r.exponent > 0) {
            for (int i = r.exponent; i < n; ++i)
                frac += QLatin1Char(r.digits[i]);
        } else {
            frac = QString(-r.exponent, QLatin1Char('0'));
            for (char c : r.digits)
                frac += QLatin1Char(c);
        }
        if (!frac.isEmpty())
            t += QLatin1Char('.') + frac;
        return t;
    }
    case ffExponent: {
        const DecimalValue r = toDecimal(value, precision, 9999);
        // The mantissa is padded to `precision` digits and the exponent always signed: 1234.5 with
        // precision 4 and digits 2 gives "1.235E+03".
        return exponentForm(r, precision, std::clamp(digits, 0, 4), true, true);
    }
    case ffFixed:
    case ffNumber: {
        digits = std::clamp(digits, 0, 18);
        const DecimalValue r = toDecimal(value, 18, digits);
        // When integer digits exceed the precision, the value falls back to exponent form: 123456
        // with precision 5 gives "1.2346E+5".
        if (r.exponent > precision)
            return exponentForm(toDecimal(value, precision, 9999), precision, 0, true, true);
        return fixedText(r, digits, format == ffNumber);
    }
    }
    return QString();
}

QString FloatToStr(double value)
{
    // General format with 15 significant digits and no minimum exponent digits.
    return FloatToStrF(value, ffGeneral, 15, 0);
}

QString FormatFloat(const QString& pattern, double value)
{
    if (!std::isfinite(value))
        return specialText(value);
    if (pattern.isEmpty())
        return FloatToStr(value);
    const std::vector<QString> sections = splitSections(pattern);
    // A missing section reads as empty, which means absent.
    auto sectionAt = [&](size_t i) { return i < sections.size() ? sections[i] : QString(); };
    const QString zeroSection = sectionAt(2);
    const bool hasZero = !zeroSection.isEmpty();

    QString section = sections[0];
    bool minusFirst = false;
    // A negative value uses the second section without a minus, the section supplying its own
    // sign; with none, the first section gets a leading minus.
    if (value < 0) {
        if (!sectionAt(1).isEmpty())
            section = sections[1];
        else
            minusFirst = true;
    }
    if (value == 0.0 && hasZero) {
        const SectionShape sh = scanSection(zeroSection);
        return formatSection(zeroSection, sh, DecimalValue(), false);
    }
    const SectionShape sh = scanSection(section);
    // The magnitude is rounded, because the sign is already settled by the section choice.
    const DecimalValue r = roundForSection(sh, std::fabs(value));
    // A value that rounds to zero shows no minus: -0.01 with "0.0" gives "0.0", or the zero
    // section when there is one.
    if (r.digits.empty()) {
        // zero after rounding
        if (hasZero)
            return formatSection(zeroSection, scanSection(zeroSection), DecimalValue(), false);
        minusFirst = false;
    }
    return formatSection(section, sh, r, minusFirst);
}

QString FormatRealWidth(double value, int width, int decimals)
{
    QString t;
    if (!std::isfinite(value))
        t = specialText(value);
    else
        t = fixedText(toDecimal(value, 18, std::clamp(decimals, 0, 18)), std::clamp(decimals, 0, 18), false);
    // Right-aligns in `width`; longer text is never cut.
    while (t.size() < width)
        t.prepend(QLatin1Char(' '));
    return t;
}

QString FormatIntWidth(long long value, int width)
{
    QString t = QString::number(value);
    while (t.size() < width)
        t.prepend(QLatin1Char(' '));
    return t;
}

bool TryStrToFloat(const std::string& text, double& value)
{
    return parseReal(text, value);
}

bool TryStrToFloat(const QString& text, double& value)
{
    bool ok = false;
    const std::string s = trimmedLatin(text, ok);
    // Trims blanks and rejects non-ASCII text before the strict parse.
    return ok && parseReal(s, value);
}

double StrToFloat(const QString& text)
{
    double v = 0.0;
    if (!TryStrToFloat(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

bool TryStrToInt(const QString& text, int& value)
{
    bool ok = false;
    std::string s = trimmedLatin(text, ok);
    if (!ok || s.empty())
        return false;
    size_t start = 0;
    if (s[0] == '+')
        start = 1;
    // A '-' after a leading '+' is rejected: "+-5" fails.
    if (start < s.size() && s[start] == '-' && start == 1)
        return false;
    if (start >= s.size())
        return false;
    for (size_t i = start + (s[start] == '-' ? 1 : 0); i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    // A lone "-" is rejected.
    if (s[start] == '-' && s.size() - start < 2)
        return false;
    int v = 0;
    // The leading '+' is skipped because from_chars accepts only '-'. Values outside int range
    // fail here.
    auto res = std::from_chars(s.data() + start, s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return false;
    value = v;
    return true;
}

int StrToInt(const QString& text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

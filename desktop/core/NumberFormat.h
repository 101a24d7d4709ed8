#pragma once
// Numbers as text, the one place where the program formats and parses reals
// and integers. The decimal separator is always '.', the thousands separator
// always ',', whatever the user's locale.
//
// Formatting follows the classic rules of the original platform:
//   FormatFloat("0.###; -0.###; 0", x)   pattern with up to three sections
//                                        (positive; negative; zero), digit
//                                        placeholders '0' and '#', '.', ',',
//                                        exponents "E+00", "E-0", "e+00",
//                                        quoted literals '...' and "...";
//                                        every other character is copied.
//   FloatToStr(x)                        general format, 15 significant digits
//                                        ("0.1", "1E20", "1.5E-7").
//   FloatToStrF(x, ffGeneral|ffExponent|ffFixed|ffNumber, precision, digits)
// Rounding is half away from zero on the decimal digits of the value.
//
// Parsing is strict: optional blanks around, an optional sign, digits with an
// optional '.', an optional exponent; nothing else (no thousands separators,
// no "inf"/"nan", no hex).

#include <QString>

#include <stdexcept>
#include <string>

// Raised when a text does not convert to a number.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message);
    QString text() const { return QString::fromUtf8(what()); }
};

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// Pattern formatting as described above.
QString FormatFloat(const QString& pattern, double value);

// General format with 15 significant digits.
QString FloatToStr(double value);

// ffGeneral: shortest text with at most `precision` significant digits, fixed
//   notation while the value has at most `precision` integer digits and is at
//   least 1E-4 in magnitude, else "d.dddE[-]x" with at least `digits` (0..4)
//   exponent digits and no '+'.
// ffExponent: "d.ddddE+xx" with `precision` significant digits and at least
//   `digits` exponent digits.
// ffFixed: `digits` decimals (0..18); exponent form when the value has more
//   integer digits than `precision`.
// ffNumber: ffFixed with thousands separators.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);

// Pascal-style Str(Value:Width:Decimals): fixed with `decimals` decimals,
// blanks on the left up to `width` (a longer text is not cut).
QString FormatRealWidth(double value, int width, int decimals);

// Integer right-aligned in `width` characters (a longer text is not cut).
QString FormatIntWidth(long long value, int width);

// Strict parsing. TryStrTo... return false and leave `value` unchanged on
// failure; StrTo... raise EConvertError ("'<text>' is not a valid floating
// point value" / "'<text>' is not a valid integer value").
bool TryStrToFloat(const QString& text, double& value);
double StrToFloat(const QString& text);
bool TryStrToInt(const QString& text, int& value);
int StrToInt(const QString& text);

// Same parsing rules for std::string (used by table code).
bool TryStrToFloat(const std::string& text, double& value);

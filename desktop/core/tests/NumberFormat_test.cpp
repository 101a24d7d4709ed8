// Number formatting and strict parsing, locale-free.
#include "NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

// One row of the pattern table: the format pattern, the value to format and the exact text
// expected, both strings read with QString::fromUtf8.
struct PatternCase {
    const char* pattern;
    double value;
    const char* expected;
};

TEST(FormatFloat, ClassicPatternTable)
{
    const PatternCase cases[] = {
        {"0", 1234, "1234"},
        {"0", -1234, "-1234"},
        {"0", 0.5, "1"},
        {"0", 0, "0"},
        {"0.00", 1234, "1234.00"},
        {"0.00", -1234, "-1234.00"},
        {"0.00", 0.5, "0.50"},
        {"0.00", 0, "0.00"},
        {"#.##", 1234, "1234"},
        {"#.##", -1234, "-1234"},
        {"#.##", 0.5, ".5"},
        {"#.##", 0, ""},
        {"#,##0.00", 1234, "1,234.00"},
        {"#,##0.00", -1234, "-1,234.00"},
        {"#,##0.00", 0.5, "0.50"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
        {"#,##0.00;;Zero", 1234, "1,234.00"},
        {"#,##0.00;;Zero", -1234, "-1,234.00"},
        {"#,##0.00;;Zero", 0, "Zero"},
        {"#,##0.00;;Zero", 0.001, "Zero"},
        {"0.000E+00", 1234, "1.234E+03"},
        {"0.000E+00", -1234, "-1.234E+03"},
        {"0.000E+00", 0.5, "5.000E-01"},
        {"0.000E+00", 0, "0.000E+00"},
        {"#.###E-0", 1234, "1.234E3"},
        {"#.###E-0", -1234, "-1.234E3"},
        {"#.###E-0", 0.5, "5E-1"},
        {"#.###E-0", 0, "0E0"},
        {"0.00", 0.125, "0.13"},   // half away from zero
        {"0.00", -0.125, "-0.13"},
        {"0.00", 2.675, "2.67"},   // 2.675 is 2.67499999... in binary
        {"0.#", 9.96, "10"},
        {"'x='0.0", 3, "x=3.0"},
        {"00000", 42, "00042"},
    };
    // The pattern and value go into the failure message, so a failing row can be told apart from
    // the others.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
}

// Blanks and the '-' inside the second and third sections print as literals, so -2.5 gives " -2.5"
// with no extra sign.
TEST(FormatFloat, SectionsWithLiteralBlankAndMinus)
{
    EXPECT_EQ(FormatFloat("0.###; -0.###; 0", -2.5), " -2.5");
    EXPECT_EQ(FormatFloat("0.###; -0.###; 0", 2.5), "2.5");
    EXPECT_EQ(FormatFloat("0.###; -0.###; 0", 0), " 0");
    EXPECT_EQ(FormatFloat("0.###; -0.###; 0", -0.0004), " 0"); // rounds to zero
    EXPECT_EQ(FormatFloat("#.#####E+00; -#.#####E+00; 0;", 123456789), "1.23457E+08");
    EXPECT_EQ(FormatFloat("#.#####E+00; -#.#####E+00; 0;", -0.00005), " -5E-05");
    // 1e-300 needs a three-digit exponent, and the two-zero exponent part widens to hold it.
    EXPECT_EQ(FormatFloat("#.####E+00; -#.####E+00; 0", 1e-300), "1E-300");
}

// FloatToStr keeps 15 significant digits: 0.1 + 0.2 is 0.30000000000000004 in binary and prints as
// 0.3. 1234567890123456 has 16 digits and so switches to exponent form, as 0.00001 does while
// 0.0001 stays plain.
TEST(FloatToStr, GeneralFifteenDigits)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {100, "100"},
        {-999, "-999"},
        {-1e31, "-1E31"},
    };
    for (const auto& [v, e] : cases)
        EXPECT_EQ(FloatToStr(v), QString::fromUtf8(e)) << v;
}

// Under ffExponent the precision counts significant digits (4 gives 3.000) and the last argument
// is the least exponent width (E+00, but E+123 when needed); under ffFixed and ffNumber it is the
// count of decimals.
TEST(FloatToStrF, ExponentFixedNumber)
{
    EXPECT_EQ(FloatToStrF(3, ffExponent, 4, 2), "3.000E+00");
    EXPECT_EQ(FloatToStrF(1.23456789e-7, ffExponent, 4, 2), "1.235E-07");
    EXPECT_EQ(FloatToStrF(-1.5e123, ffExponent, 3, 2), "-1.50E+123");
    EXPECT_EQ(FloatToStrF(0, ffExponent, 4, 2), "0.000E+00");
    EXPECT_EQ(FloatToStrF(180.4, ffFixed, 15, 0), "180");
    EXPECT_EQ(FloatToStrF(179.5, ffFixed, 15, 0), "180");
    // -0.004 rounds to 0.00 and is printed without a minus sign.
    EXPECT_EQ(FloatToStrF(-0.004, ffFixed, 15, 2), "0.00");
    EXPECT_EQ(FloatToStrF(1234567.5, ffNumber, 15, 2), "1,234,567.50");
    EXPECT_EQ(FloatToStrF(1.5, ffGeneral, 9, 0), "1.5");
}

// The width right-aligns with blanks, and a result wider than the width is kept whole, as 123456
// in a width of 3.
TEST(FormatWidth, PascalStyle)
{
    EXPECT_EQ(FormatRealWidth(10.4, 5, 0), "   10");
    EXPECT_EQ(FormatRealWidth(-1.25, 8, 3), "  -1.250");
    EXPECT_EQ(FormatRealWidth(123456.0, 3, 0), "123456");
    EXPECT_EQ(FormatIntWidth(42, 10), "        42");
}

// Whitespace around the number, a sign, a bare leading or trailing point and an exponent are
// accepted; the underflowing 1e-400 reads as 0, while the overflowing 1e999, hex, inf, nan and a
// comma decimal are refused.
TEST(Parse, RealsStrict)
{
    const std::pair<const char*, double> good[] = {
        {"1", 1}, {" 2.5 ", 2.5}, {"-3", -3}, {"+4", 4}, {".5", 0.5}, {"5.", 5},
        {"1e3", 1000}, {"1.5E-2", 0.015}, {"-1E+31", -1e31}, {"\t7\r", 7}, {"1e-400", 0.0},
    };
    for (const auto& [t, v] : good) {
        double got = -1;
        EXPECT_TRUE(TryStrToFloat(QString::fromUtf8(t), got)) << t;
        EXPECT_DOUBLE_EQ(got, v) << t;
    }
    const char* bad[] = {"", " ", "-", "+", ".", "1,5", "1.2.3", "12a", "e5", "1e", "1e+",
                         "inf", "nan", "0x10", "1 2", "--1", "1e999", "$10"};
    for (const char* t : bad) {
        // got starts at 99, so each refused text also shows the output is left untouched.
        double got = 99;
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(t), got)) << t;
        EXPECT_EQ(got, 99) << t;
    }
    EXPECT_THROW(StrToFloat("abc"), EConvertError);
}

// Leading zeros read as decimal, and 2147483648, one above the largest 32-bit int, is refused.
TEST(Parse, Integers)
{
    int v = 0;
    EXPECT_TRUE(TryStrToInt(" 42 ", v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(TryStrToInt("-7", v));
    EXPECT_EQ(v, -7);
    EXPECT_TRUE(TryStrToInt("+7", v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(TryStrToInt("00012", v));
    EXPECT_EQ(v, 12);
    for (const char* t : {"", "-", "+-1", "1.0", "1e3", "2147483648", "12 3", "x"})
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(t), v)) << t;
    EXPECT_THROW(StrToInt("1.5"), EConvertError);
}

TEST(NumberFormat, IgnoresProcessLocale)
{
    // A comma-decimal locale must change nothing.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name setlocale returns may be overwritten by the next setlocale call, so it is copied
    // before switching.
    std::string saved = old ? old : "C";
    // If neither comma-decimal locale is installed, the checks run under the locale already set.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QString("1.5"), v));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(TryStrToFloat(QString("1,5"), v));
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_EQ(FormatFloat("0.00", 1.5), "1.50");
    // EXPECT checks do not return early, so this restore always runs and later tests see the old
    // numeric locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace

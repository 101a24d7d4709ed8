/*
 * Checks the fixed-width text forms written for integers, for fixed, exponent and general reals,
 * and for free-form list items, each against an exact expected string. It also checks the
 * float-math casts, which clamp instead of overflowing. Each table test builds FormCase rows whose
 * got string is computed when the vector is built, so every formatting call runs before checkAll
 * compares any of them. The label of each row is streamed into the failure message, so a mismatch
 * names its row.
 */
#include "cio/FloatMath.h"
#include "cio/NumberForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace cio;

namespace {

// One table row: a label for the failure message, the text already formatted, and the exact
// expected text with its leading and trailing blanks.
struct FormCase {
    const char* what;
    std::string got;
    const char* want;
};

// Uses EXPECT_EQ rather than ASSERT, so every mismatch in a table is reported in one run.
// Comparing a std::string with a const char* compares contents.
void checkAll(const std::vector<FormCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

// Shared by the fixed-form and cast tests; negating it gives the minus-infinity cases.
const double inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(NumberForms, IntegerForm)
{
    // Overflow fills the whole field with asterisks: 1000 needs four columns in I3, and so does
    // -100 with its sign, while -99 fits in exactly three. The third argument is a minimum digit
    // count, so 7 in I5.3 gets two leading zeros inside a five-wide field.
    checkAll({
        {"I10 positive", formatI(12345, 10), "     12345"},
        {"I5 negative", formatI(-12, 5), "  -12"},
        {"I3 overflow", formatI(1000, 3), "***"},
        {"I3 negative fits", formatI(-99, 3), "-99"},
        {"I3 negative overflow", formatI(-100, 3), "***"},
        {"I5.3 zero padded", formatI(7, 5, 3), "  007"},
        {"I1 zero", formatI(0, 1), "0"},
        {"I11 min int32", formatI(-2147483648LL, 11), "-2147483648"},
    });
}

TEST(NumberForms, FixedForm)
{
    // Rounding happens before the width test, so 99.999 becomes 100.00, six characters, and
    // overflows F5.2. The zero before the point is printed only when there is room: .500 in F4.3,
    // but 0.25 in F10.2. A negative value that rounds to zero keeps its sign. The exact ties 2.5
    // and 0.125 round to even, giving 2. and 0.12. Non-finite values print right-justified as
    // Infinity, Inf or NaN, or as asterisks when even the short word does not fit.
    checkAll({
        {"F5.0 of 12.4 ends in the point", formatF(12.4f, 5, 0), "  12."},
        {"F7.1 of 1.0E6 is asterisks", formatF(1.0e6f, 7, 1), "*******"},
        {"F15.3 of 12.3456", formatF(12.3456f, 15, 3), "         12.346"},
        {"F15.2 map x", formatF(105.0f, 15, 2), "         105.00"},
        {"F15.1 time", formatF(3.5f, 15, 1), "            3.5"},
        {"F10.2 keeps 0 before point", formatF(0.25, 10, 2), "      0.25"},
        {"F4.3 drops the optional zero", formatF(0.5f, 4, 3), ".500"},
        {"F3.2 drops the optional zero", formatF(0.5f, 3, 2), ".50"},
        {"F5.2 overflow after rounding", formatF(99.999f, 5, 2), "*****"},
        {"F6.2 negative rounding to zero", formatF(-0.001f, 6, 2), " -0.00"},
        {"F5.0 exact tie goes to even", formatF(2.5, 5, 0), "   2."},
        {"F5.2 binary value of 0.125", formatF(0.125, 5, 2), " 0.12"},
        {"F7.4 of -1.5", formatF(-1.5, 7, 4), "-1.5000"},
        {"F8.2 infinity", formatF(inf, 8, 2), "Infinity"},
        {"F5.1 infinity", formatF(inf, 5, 1), "  Inf"},
        {"F5.1 minus infinity", formatF(-inf, 5, 1), " -Inf"},
        {"F5.1 NaN", formatF(std::nan(""), 5, 1), "  NaN"},
        {"F2.1 NaN too narrow", formatF(std::nan(""), 2, 1), "**"},
    });
}

TEST(NumberForms, ExponentForms)
{
    // The mantissa is written as 0.ddd with the exponent adjusted, so 12.3457 in E15.6 becomes
    // 0.123457E+02; the leading 0 is dropped when the width is one short, as in E9.4. A
    // three-digit exponent takes the letter's column, giving 0.1000+101. The fourth argument is a
    // scale factor: with 1, one digit stands before the point and the exponent drops by one, so
    // 123456 in 1PE12.4 gives 1.2346E+05. The fifth argument is the exponent digit count and the
    // sixth the exponent letter.
    checkAll({
        {"E15.6 data file value", formatE(12.3457f, 15, 6), "   0.123457E+02"},
        {"E15.5 post file value", formatE(12.3457f, 15, 5), "    0.12346E+02"},
        {"E13.6", formatE(12.3456f, 13, 6), " 0.123456E+02"},
        {"E14.6 negative small", formatE(-1.0e-5f, 14, 6), " -0.100000E-04"},
        {"E12.4 rounds", formatE(123456.0f, 12, 4), "  0.1235E+06"},
        {"E10.4 exactly fits with the 0", formatE(0.5f, 10, 4), "0.5000E+00"},
        {"E9.4 drops the optional 0", formatE(0.5f, 9, 4), ".5000E+00"},
        {"E12.4 of 1e30", formatE(1.0e30f, 12, 4), "  0.1000E+31"},
        {"E12.4 of 3.4e38", formatE(3.4e38f, 12, 4), "  0.3400E+39"},
        {"E9.3 of 1e-40", formatE(1.0e-40f, 9, 3), "0.100E-39"},
        {"E12.4 of zero", formatE(0.0, 12, 4), "  0.0000E+00"},
        {"E11.4 three-digit exponent drops the letter", formatE(1.0e100, 11, 4), " 0.1000+101"},
        {"E8.4 too narrow", formatE(123.0, 8, 4), "********"},
        {"1PE12.4 scaled", formatE(123456.0f, 12, 4, 1), "  1.2346E+05"},
        {"1PE10.3 scaled 123456", formatE(123456.0, 10, 3, 1), " 1.235E+05"},
        {"1PE13.6 of 0.05", formatE(0.05f, 13, 6, 1), " 5.000000E-02"},
        {"D form", formatE(2.0, 12, 4, 0, 2, 'D'), "  0.2000D+01"},
        {"E12.4E3", formatE(1.0e5, 12, 4, 0, 3), " 0.1000E+006"},
    });
}

TEST(NumberForms, GeneralForms)
{
    // Fixed notation is used when the value, rounded to d significant digits, is at least 0.1 and
    // below 10^d, and four trailing blanks stand where the exponent would go; otherwise the
    // exponent form is used. So 9999.9 in G11.4 rounds to 10000 and switches to 0.1000E+05, while
    // 0.099996 rounds up to 0.1000 and stays fixed. With scale 1 the exponent branch prints d+1
    // digits, as in 9.9999E+03, but the fixed branch is unscaled, as 12.5 shows.
    checkAll({
        // the unscaled general form of width 15 with 7 digits (constant echo)
        {"G15.7 of 2.5E7", formatG(2.5e7f, 15, 7), "  0.2500000E+08"},
        {"G15.7 of 2.5", formatG(2.5f, 15, 7), "   2.500000    "},
        // TIME2: 11 columns, 4 significant digits
        {"G11.4 of 123.4", formatG(123.4f, 11, 4), "  123.4    "},
        {"G11.4 of 0.5", formatG(0.5f, 11, 4), " 0.5000    "},
        {"G11.4 of zero", formatG(0.0f, 11, 4), "  0.000    "},
        {"G11.4 of 1e30 is exponent form", formatG(1.0e30f, 11, 4), " 0.1000E+31"},
        {"G11.4 rounding to 10^d leaves fixed form", formatG(9999.9f, 11, 4), " 0.1000E+05"},
        {"G11.4 just below 0.1", formatG(0.09999f, 11, 4), " 0.9999E-01"},
        {"G11.4 rounding up to 0.1", formatG(0.099996, 11, 4), " 0.1000    "},
        // scaled general forms (layer-array printing)
        {"1PG10.3 of 123456", formatG(123456.0f, 10, 3, 1), " 1.235E+05"},
        {"1PG10.3 of 12.5 fixed", formatG(12.5f, 10, 3, 1), "  12.5    "},
        {"1PG13.6 of 0.05", formatG(0.05f, 13, 6, 1), " 5.000000E-02"},
        {"1PG11.4 of 9999.9: exponent form with d+1 digits", formatG(9999.9f, 11, 4, 1), " 9.9999E+03"},
        {"1PG11.4 of -3.25", formatG(-3.25f, 11, 4, 1), " -3.250    "},
        {"G11.4 of NaN", formatG(std::nan(""), 11, 4), "        NaN"},
        // print code 12 (scaled G11.4) and 2 (scaled G13.6) of 1.0E30 and of 0
        {"1PG11.4 of 1e30", formatG(1.0e30f, 11, 4, 1), " 1.0000E+30"},
        {"1PG13.6 of -1e30", formatG(-1.0e30f, 13, 6, 1), "-1.000000E+30"},
        {"1PG10.3 of zero", formatG(0.0f, 10, 3, 1), "  0.00    "},
    });
}

TEST(NumberForms, FreeFormItems)
{
    // Nonzero floats show nine significant digits, enough to tell any two floats apart, so the
    // nearest floats to 123.456 and 0.1 print as 123.456001 and 0.100000001. Fixed form covers
    // values from 0.1 up to below 1e9, with 1e8 printed as 100000000. and a trailing point; other
    // values go to exponent form. 999999999.9f is stored as 1e9, so it goes to exponent form as
    // well. Doubles show seventeen digits.
    checkAll({
        {"0.5", listReal(0.5f), "0.500000000"},
        {"123.456", listReal(123.456f), "123.456001"},
        {"zero", listReal(0.0f), "0.00000000"},
        {"1e30", listReal(1.0e30f), "1.00000002E+30"},
        {"1e8", listReal(1.0e8f), "100000000."},
        {"1.0", listReal(1.0f), "1.00000000"},
        {"rounds up to 1e9", listReal(999999999.9f), "1.00000000E+09"},
        {"0.1", listReal(0.1f), "0.100000001"},
        {"below 0.1", listReal(0.09999999f), "9.99999866E-02"},
        {"negative", listReal(-2.5f), "-2.50000000"},
        {"smallest normal", listReal(std::numeric_limits<float>::min()), "1.17549435E-38"},
        {"blank grid value", listReal(1.7014110e38f), "1.70141102E+38"},
        {"double 1", listDouble(1.0), "1.0000000000000000"},
        {"double 0.1", listDouble(0.1), "0.10000000000000001"},
        {"integer", listInt(-42), "-42"},
    });
}

TEST(FloatMath, CastsNeverUndefined)
{
    // NaN maps to 0. Infinities and out-of-range values saturate at the limits of the target type,
    // and values in range truncate toward zero, so -111.9 gives -111.
    const double nan = std::nan("");
    EXPECT_EQ(truncToInt(nan), 0);
    EXPECT_EQ(truncToInt(inf), 2147483647);
    EXPECT_EQ(truncToInt(-inf), -2147483647 - 1);
    EXPECT_EQ(truncToInt(1e30), 2147483647);
    EXPECT_EQ(truncToInt(-111.9), -111);
    EXPECT_EQ(truncToInt(-110.9), -110);
    EXPECT_EQ(truncToInt(2147483647.9), 2147483647);
    EXPECT_EQ(truncToInt(-2147483648.9), -2147483647 - 1);
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(roundToInt(2.5), 3);
    EXPECT_EQ(roundToInt(-2.5), -3);
    EXPECT_EQ(roundToInt(nan), 0);
    EXPECT_EQ(truncToInt64(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(roundToInt64(-1e300), std::numeric_limits<std::int64_t>::min());
    // A 64-bit value of 2^40 is clamped to the int32 maximum instead of wrapping.
    EXPECT_EQ(clampToInt(std::int64_t(1) << 40), 2147483647);

    // Doubles beyond float range become float infinities of the same sign, and NaN stays NaN.
    EXPECT_TRUE(std::isinf(toFloat(1e39)));
    EXPECT_TRUE(std::isinf(toFloat(-1e300)));
    EXPECT_LT(toFloat(-1e300), 0.0f);
    EXPECT_TRUE(std::isnan(toFloat(nan)));
    // A double just above the float maximum still rounds to that maximum rather than to infinity.
    EXPECT_EQ(toFloat(double(std::numeric_limits<float>::max()) * (1 + 1e-9)),
              std::numeric_limits<float>::max());
    EXPECT_EQ(toFloat(3.0), 3.0f);
    EXPECT_EQ(toFloat(0.1), 0.1f);
}

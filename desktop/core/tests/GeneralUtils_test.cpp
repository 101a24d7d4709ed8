// Validation, concentration texts, number texts, axis, interval and angle helpers.
#include "CoreTestSupport.h"
#include "Declare.h"
#include "GeneralUtils.h"

#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <utility>

namespace {

// One CheckConcString case: whether non-detects are allowed, the input text, the text expected
// afterwards and whether an error is expected.
struct ConcCase {
    bool allowNonDetect;
    const char* input;
    const char* text;
    bool error;
};

TEST(CheckConcString, NormalisesAndRefuses)
{
    // With non-detects allowed, a leading minus turns into "<", so "-5" becomes "<5". A bare point
    // gains a 0. Zero in any spelling is an error even after normalising, while empty text passes.
    // With non-detects refused, "<5" and "-5" are kept as typed and flagged.
    const ConcCase cases[] = {
        {true, "  <.5  ", "<0.5", false},
        {true, "-5", "<5", false},
        {true, "< 2", "<2", false},
        {true, "+5", "5", false},
        {true, "1.5E-3", "1.5E-3", false},
        {true, "", "", false},
        {true, "0", "0", true},           // zero is no concentration
        {true, "-0.0", "<0.0", true},
        {true, "0.0E5", "0.0E5", true},
        {true, "abc", "abc", true},
        {true, " 5 mg ", "5 mg", true},
        {false, "<5", "<5", true},
        {false, "-5", "-5", true},
        {false, ".25", "0.25", false},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.input);
        // error starts opposite to the expected value so each case shows the call set it.
        bool error = !c.error;
        CheckConcString(c.allowNonDetect, text, error);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.input;
        EXPECT_EQ(error, c.error) << c.input;
    }
}

// Trims, drops a leading plus with the space after it and adds 0 before a bare point; a minus is
// kept, unlike in concentrations.
TEST(CheckRealString, Normalises)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {" .5 ", "0.5", false}, {"+ 3", "3", false}, {"", "", false}, {"abc", "abc", true}, {"-2e3", "-2e3", false},
    };
    for (const auto& [in, out, err] : cases) {
        QString text = QString::fromUtf8(in);
        bool error = !err;
        CheckRealString(text, error);
        EXPECT_EQ(text, QString::fromUtf8(out)) << in;
        EXPECT_EQ(error, err) << in;
    }
}

// Empty text counts as zero; integer ranges include both ends and refuse a decimal point even when
// the value is whole.
TEST(Validation, NumberTests)
{
    EXPECT_TRUE(IsZeroNumberString(""));
    EXPECT_TRUE(IsZeroNumberString(" 0.000E5 "));
    EXPECT_TRUE(IsZeroNumberString("0e12"));
    EXPECT_FALSE(IsZeroNumberString("0.1"));
    EXPECT_FALSE(IsZeroNumberString("1E0"));
    EXPECT_TRUE(IsIntegerInRange("5", 1, 10));
    EXPECT_TRUE(IsIntegerInRange("10", 1, 10));
    EXPECT_FALSE(IsIntegerInRange("11", 1, 10));
    EXPECT_FALSE(IsIntegerInRange("5.0", 1, 10));
    EXPECT_TRUE(IsRealInRange("2.5", 0, 3));
    EXPECT_FALSE(IsRealInRange("3.5", 0, 3));
    EXPECT_FALSE(IsRealInRange("x", 0, 3));
}

TEST(Validation, EditBoxesOnExit)
{
    // Unscripted messages are recorded, so dialogs.texts() lists what would have been shown.
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    QLineEdit edit;
    QString old;
    edit.setText("1.5");
    // SaveEditText copies the box's current text into old, the text put back after a bad entry.
    SaveEditText(&edit, old);
    EXPECT_EQ(old, "1.5");

    // Blank text, spaces, a lone minus and a padded number pass with no message, so part-typed
    // entries are not refused.
    for (const char* ok : {"", "  ", "-", " 2e3 "}) {
        edit.setText(ok);
        EXPECT_TRUE(ValidateRealEditOnExit(&edit, old)) << ok;
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());

    edit.setText("  12a ");
    // A bad real puts the saved text back, and the message quotes the trimmed entry.
    EXPECT_FALSE(ValidateRealEditOnExit(&edit, old));
    EXPECT_EQ(edit.text(), "1.5");
    edit.setText("2.5");
    // The integer check takes its fallback text as an argument; 2.5 is refused and 7 put back.
    EXPECT_FALSE(ValidateIntegerEditOnExit(&edit, "7"));
    EXPECT_EQ(edit.text(), "7");
    EXPECT_EQ(dialogs.texts(), QStringList({"12a is not a valid number.", "2.5 is not a valid integer."}));

    edit.setText("3");
    EXPECT_TRUE(IsValidIntegerEdit(&edit));
    EXPECT_TRUE(IsValidRealEdit(&edit));
    edit.setText("3,5");
    EXPECT_FALSE(IsValidRealEdit(&edit));
}

// Zero and negatives start with a space and positives do not; values too small or too large for
// fixed notation switch to exponent form with a signed two-digit exponent, as 0.005 to 5E-03.
TEST(NumberTexts, FloatToTextForms)
{
    const std::tuple<QString (*)(double), double, const char*> cases[] = {
        {FloatToText3, 0, " 0"},
        {FloatToText3, 1234.56789, "1234.568"},
        {FloatToText3, -0.02, " -0.02"},
        {FloatToText3, 0.005, "5E-03"},
        {FloatToText3, 123456789, "1.2346E+08"},
        {FloatToText4, -2.5, " -2.5"},
        {FloatToText4, 12.5, "12.5"},
        {FloatToText4, 0.00005, "5E-05"},
        {FloatToText4, -0.00005, " -5E-05"},  // magnitude decides the form
        {FloatToText4, -1e9, " -1E+09"},
        {FloatToText4, 0.123456, "0.1235"},
        {FloatToText5, 0.0005, "5E-04"},
        {FloatToText5, 1.234567, "1.23457"},
        {FloatToText5, 0, " 0"},
        {FloatToText7, 0.7374429, "0.7374429"},
        {FloatToText7, -0.83744294, " -0.8374429"},
        {FloatToText7, 0.000001, "1E-06"},
        {FloatToText7, 123456.78, "123456.78"},
    };
    for (const auto& [fn, v, expected] : cases)
        EXPECT_EQ(fn(v), QString::fromUtf8(expected)) << v;
}

// The text is right-aligned in the given width, and whole numbers keep a trailing point. Ten
// columns hold 345.678912 exactly, but its negative needs 11 characters and becomes -3.457E+02.
TEST(NumberTexts, FileNumbers)
{
    EXPECT_EQ(FormatFixedWidthReal(10, 3), "        3.");
    EXPECT_EQ(FormatFixedWidthReal(15, 1234.5), "         1234.5");
    EXPECT_EQ(FormatFixedWidthReal(15, -0.5), "           -0.5");
    EXPECT_EQ(FormatFixedWidthReal(10, 1.23456789e-7), " 1.235E-07");
    EXPECT_EQ(FormatFixedWidthReal(15, 123456789012.0), "  1.23456789E11");
    EXPECT_EQ(FormatFixedWidthReal(15, 1.5e20), "         1.5E20");
    // The run files' ten-column fields.
    const std::pair<double, const char*> tens[] = {
        {100, "      100."}, {0, "        0."}, {1e-5, "      1E-5"}, {1e31, "      1E31"},
        {345.678912, "345.678912"}, {-345.678912, "-3.457E+02"}, {-123456.789, "-1.235E+05"},
    };
    for (const auto& [v, text] : tens)
        EXPECT_EQ(FormatFixedWidthReal(10, v), QLatin1String(text)) << v;
    // Output is the shortest form followed by a space, so 0.1 + 0.2 prints as 0.3.
    EXPECT_EQ(FloatToFileText(2.5), "2.5 ");
    EXPECT_EQ(FloatToFileText(1e-10), "1E-10 ");
    EXPECT_EQ(FloatToFileText(0.1 + 0.2), "0.3 ");
}

TEST(Axis, PowersAndRoundValues)
{
    // Negative input returns -999.9 instead of a power; zero maps to 1 going down and 10 going up;
    // an exact power is its own upper bound.
    EXPECT_DOUBLE_EQ(GetLowerPowerOfTen(-1), -999.9);
    EXPECT_DOUBLE_EQ(GetLowerPowerOfTen(0), 1.0);
    EXPECT_DOUBLE_EQ(GetLowerPowerOfTen(0.034), 0.01);
    EXPECT_DOUBLE_EQ(GetUpperPowerOfTen(0), 10.0);
    EXPECT_DOUBLE_EQ(GetUpperPowerOfTen(100), 100.0);
    EXPECT_DOUBLE_EQ(GetUpperPowerOfTen(101), 1000.0);
    EXPECT_DOUBLE_EQ(GetUpperPowerOfTen(-5), -999.9);
    EXPECT_DOUBLE_EQ(GetLowerRoundValue(123), 0.0);
    EXPECT_DOUBLE_EQ(GetUpperRoundValue(0), 10.0);
    EXPECT_DOUBLE_EQ(GetUpperRoundValue(9.5), 10.0); // a leading 9 rounds up to the next power of ten
    EXPECT_DOUBLE_EQ(GetUpperRoundValue(1.0), 1.0);
    // Upper round values keep one significant digit and raise it by one unless already round: 3.2
    // gives 4, 870 gives 900 and 1.0 stays 1.
    EXPECT_DOUBLE_EQ(GetUpperRoundValue(3.2), 4.0);
    EXPECT_DOUBLE_EQ(GetUpperRoundValue(870), 900.0);
}

// min0 and max0 are the values passed in, kept only for an end that is not automatic; min and max
// are the results expected.
struct RangeCase {
    bool log;
    double dataMin, dataMax;
    bool autoMin, autoMax;
    double min0, max0;
    double min, max;
};

TEST(Axis, CalcAxisRangeValues)
{
    // Data of 1e31 to -1e31 counts as no data and gives 0 to 10 on a linear axis or 1 to 10 on a
    // log one. A log axis widens to whole powers of ten, so 0.034 to 870 becomes 0.01 to 1000. A
    // linear axis uses round values, so 87 becomes 90.
    const RangeCase cases[] = {
        {true, 0.034, 870, true, true, 0, 0, 0.01, 1000},
        {false, 0, 9.5, true, true, 0, 0, 0, 10},
        {false, 0, 87, true, true, 0, 0, 0, 90},
        {false, 1e31, -1e31, true, true, 0, 0, 0, 10},          // no data, linear
        {true, 1e31, -1e31, true, true, 0, 0, 1, 10},           // no data, log
        {false, -3.2, -1, true, true, 0, 0, -4, -1},
        {false, 2, 50, false, true, 100, 0, 100, 110},          // fixed min above the data
        {true, 0, 50, true, true, 0, 0, 1, 100},                // zero data minimum on a log axis
        {false, 1, 7, true, false, 0, 5, 0, 5},
    };
    for (const auto& c : cases) {
        double mn = c.min0, mx = c.max0;
        CalcAxisRangeValues(mn, mx, c.log, c.dataMin, c.dataMax, c.autoMin, c.autoMax);
        EXPECT_DOUBLE_EQ(mn, c.min) << c.dataMin << " " << c.dataMax;
        EXPECT_DOUBLE_EQ(mx, c.max) << c.dataMin << " " << c.dataMax;
    }
}

TEST(Axis, ExtentsAnglesIntervals)
{
    double x0 = 0, x1 = 100, y0 = 0, y1 = 10;
    // The low end moves out by 15% of the width 100, to -15, then the high end by 15% of the new
    // width 115, adding 17.25; y moves by 1.5 then 1.725.
    ExpandExtents(0.15, x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, -15);
    EXPECT_DOUBLE_EQ(x1, 117.25);
    EXPECT_DOUBLE_EQ(y0, -1.5);
    EXPECT_DOUBLE_EQ(y1, 11.725);

    // Arguments read as x1, x2, y1, y2: (0, -1, 0, -1) is direction (-1, -1), 5pi/4. Results lie
    // in [0, 2pi), and a zero-length direction gives 0.
    EXPECT_DOUBLE_EQ(GetDirectionAngle(0, 0, 0, 5), 1.5707963267949);
    EXPECT_NEAR(GetDirectionAngle(0, -1, 0, -1), 3.92699, 1e-5);
    EXPECT_NEAR(GetDirectionAngle(0, 1, 0, -1), 5.49779, 1e-5);
    EXPECT_DOUBLE_EQ(GetDirectionAngle(0, 0, 0, -2), 4.71238898038);
    EXPECT_DOUBLE_EQ(GetDirectionAngle(1, 1, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(GetDirectionAngle(0, 2, 0, 0), 0.0);

    // The count rounds up, so 10 in steps of 3 gives 4. A zero step gives 0, a count too large for
    // int is capped at INT_MAX, and an infinite quotient gives 0.
    EXPECT_EQ(GetIntervalCount(0, 10, 3), 4);
    EXPECT_EQ(GetIntervalCount(0, 9, 3), 3);
    EXPECT_EQ(GetIntervalCount(0, 9, 0), 0);
    EXPECT_EQ(GetIntervalCount(0, 1e20, 1), INT_MAX);
    EXPECT_EQ(GetIntervalCount(0, 1e300, 1e-300), 0); // no finite count
    // The size is the span divided by the count, or 0 when the count is 0.
    EXPECT_DOUBLE_EQ(GetIntervalSize(4, 0, 10), 2.5);
    EXPECT_DOUBLE_EQ(GetIntervalSize(0, 0, 10), 0.0);
}

TEST(Axis, AngleBoxes)
{
    QLineEdit edit;
    double r = -1;
    bool error = true;
    edit.setText("90");
    // Degrees typed in the box come back as radians in [0, 2pi): -90 becomes 3pi/2 and 720 wraps
    // to 0.
    GetAngleFromEdit(&edit, r, error);
    EXPECT_FALSE(error);
    EXPECT_NEAR(r, 1.57079632679, 1e-11);
    edit.setText("-90");
    GetAngleFromEdit(&edit, r, error);
    EXPECT_NEAR(r, 4.71238898037, 1e-10);
    edit.setText("720");
    GetAngleFromEdit(&edit, r, error);
    EXPECT_NEAR(r, 0.0, 1e-9);
    // A huge number ends at once inside [0, 2 pi).
    for (const char* huge : {"1e300", "-1e300", "1.7e308"}) {
        edit.setText(huge);
        GetAngleFromEdit(&edit, r, error);
        EXPECT_GE(r, 0.0) << huge;
        EXPECT_LT(r, 6.28318530716) << huge;
    }
    edit.setText("abc");
    // Text that is not a number leaves the call as an EConvertError exception.
    EXPECT_THROW(GetAngleFromEdit(&edit, r, error), EConvertError);

    // Radians convert back to whole degrees in the box: 3.92699 shows as 225.
    SetEditAngle(&edit, 1.57079632679);
    EXPECT_EQ(edit.text(), "90");
    SetEditAngle(&edit, 3.92699081698);
    EXPECT_EQ(edit.text(), "225");
}

TEST(Misc, IdsColoursStylesSymbols)
{
    SetBuiltInDefaults();
    EXPECT_EQ(IntToIDString(12), "00012");
    // The counter is raised before formatting, so 41 gives "00042" and stays 42.
    int counter = 41;
    EXPECT_EQ(GetNextIDString(counter), "00042");
    EXPECT_EQ(counter, 42);
    EXPECT_EQ(ReplicateString("ab", 3), "ababab");
    EXPECT_EQ(ReplicateString("x", 0), "");
    // Slot 0 is unused; entries are compared after trimming, since " 00002 " matches.
    const QString ids[] = {"", "00001", " 00002 ", "00003"};
    // The search covers entries 1 to count and gives 0 when the id is not among them.
    EXPECT_EQ(GetIDIndex("00002", 3, ids), 2);
    EXPECT_EQ(GetIDIndex("00003", 2, ids), 0);
    EXPECT_EQ(GetIDIndex("00003", 99, ids), 3); // count beyond the array is cut
    // A missing id falls back to index 1.
    EXPECT_EQ(GetIDIndexOrFirst("00009", 3, ids), 1);

    int r = 0, g = 0, b = 0;
    SplitColorToRGB(QColor(10, 20, 30), r, g, b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    SplitColorToRGB(TColor(0x00FF8001), r, g, b); // $00BBGGRR
    EXPECT_EQ(r, 0x01);
    EXPECT_EQ(g, 0x80);
    EXPECT_EQ(b, 0xFF);

    EXPECT_EQ(GetLineStyleIndex(Qt::DotLine), 3);
    EXPECT_EQ(GetLineStyleIndex(Qt::DashDotLine), 1);
    EXPECT_EQ(GetLineStyleFromIndex(4), Qt::NoPen);
    // An index past the style table falls back to a solid line.
    EXPECT_EQ(GetLineStyleFromIndex(9), Qt::SolidLine);

    QComboBox symbols;
    for (int i = 0; i < 9; ++i)
        symbols.addItem(QString::number(i));
    // Shape 2 open selects item 1 and filled selects item 5; shape 0 filled and shape 5 open both
    // select item 8.
    const std::tuple<int, bool, int> picks[] = {{2, false, 1}, {2, true, 5}, {4, true, 7}, {5, false, 8},
                                                {0, true, 8}};
    for (const auto& [shape, filled, item] : picks) {
        SetItemIndexForSymbolComboBox(&symbols, shape, filled);
        EXPECT_EQ(symbols.currentIndex(), item) << shape << filled;
    }
}

} // namespace

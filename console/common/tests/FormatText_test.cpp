/*
 * Tests the format interpreter from both sides. On output it covers repeat counts, nested groups,
 * reversion, tab and scale edits, literals and the colon. It checks that malformed format texts
 * are refused, and that reversion to a part with no data edit throws on both output and input. It
 * tests the fixed-field number rules, including range refusals that leave the destination
 * unchanged. Finally it runs formatted reads that span lines, meet short lines, or end at end of
 * file or on bad text.
 */
#include "cio/FormatText.h"
#include "cio/TextIn.h"
#include "cio/UnitIo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace cio;

TEST(FormatText, OutputRepeatsGroupsAndReversion)
{
    // Each case writes the items under the format and compares the whole text, with every record
    // ending in '\n'. When items remain after the format ends, a new line starts at the last
    // top-level group together with its count. So (2(I3),F5.1) writes 4 and 5 under 2(I3), and the
    // second line of (1X,2(I2,2(1X,F4.1))) begins " 7" without the leading 1X.
    struct Case {
        const char* fmt;
        OutList items;
        const char* want;
    };
    // 1P stays in force until 0P, so 1PE12.4 and the E12.4 after it both give 1.2346E+05, and
    // under F it multiplies 1.5 into 15.00. In (A,T10,A,TL3,A), "cd" goes to columns 10-11 and TL3
    // steps back to column 9 for "X". A5 right-aligns "cd" and A2 keeps "xy" of "xyz". The colon
    // ends the record when no item is left, a trailing 5X writes no blanks, and an empty list
    // still writes one empty line.
    std::vector<Case> cases = {
        {"(3F6.1)", OutList().add(1.0f).add(2.0f).add(3.0f).add(4.0f).add(5.0f),
         "   1.0   2.0   3.0\n   4.0   5.0\n"},
        {"(2(I3),F5.1)", OutList().add(1).add(2).add(3.0f).add(4).add(5), "  1  2  3.0\n  4  5\n"},
        {"(1X,I3,1X,2(1X,F7.2))", OutList().add(7).add(1.5f).add(-2.25f), "   7     1.50   -2.25\n"},
        {"(I10,F15.3)", OutList().add(3).add(12.3456f), "         3         12.346\n"},
        {"(3F15.2)", OutList().add(105.0f).add(135.0f).add(3.5f),
         "         105.00         135.00           3.50\n"},
        {"(2I5/F10.2)", OutList().add(1).add(2).add(3.25), "    1    2\n      3.25\n"},
        {"('A=',I2,' B=',I2)", OutList().add(1).add(2), "A= 1 B= 2\n"},
        {"(I3,' units')", OutList().add(5), "  5 units\n"},
        {"(I3,:,' more')", OutList().add(5), "  5\n"},
        {"(1PE12.4,E12.4)", OutList().add(123456.0f).add(123456.0f), "  1.2346E+05  1.2346E+05\n"},
        {"(1PG10.3,0PG10.3)", OutList().add(123456.0f).add(123456.0f), " 1.235E+05 0.123E+06\n"},
        {"(E15.6)", OutList().add(12.3457f), "   0.123457E+02\n"},
        {"(1PE10.2,F6.2,0PF6.2)", OutList().add(1.5f).add(1.5f).add(1.5f), "  1.50E+00 15.00  1.50\n"},
        {"(I3,5X)", OutList().add(1), "  1\n"},
        {"(I2,2(I3,F5.1))", OutList().add(1).add(2).add(3.f).add(4).add(5.f).add(6).add(7.f).add(8).add(9.f),
         " 1  2  3.0  4  5.0\n  6  7.0  8  9.0\n"},
        {"(1X,2(I2,2(1X,F4.1)))",
         OutList().add(1).add(2.f).add(3.f).add(4).add(5.f).add(6.f).add(7).add(8.f).add(9.f),
         "  1  2.0  3.0 4  5.0  6.0\n 7  8.0  9.0\n"},
        {"(1X,I2/(2F5.1))", OutList().add(1).add(2.f).add(3.f).add(4.f).add(5.f).add(6.f),
         "  1\n  2.0  3.0\n  4.0  5.0\n  6.0\n"},
        {"(A,T10,A,TL3,A)", OutList().add("ab").add("cd").add("X"), "ab      Xcd\n"},
        {"(A,A5,A2)", OutList().add("ab").add("cd").add("xyz"), "ab   cdxy\n"},
        {"(T5,I2,TL4,I1)", OutList().add(12).add(3), "  3 12\n"},
        {"(2HAB,3X,I1)", OutList().add(4), "AB   4\n"},
        {"(8F10.0)", OutList().add(1.0f), "        1.\n"},
        {"(15I5)", OutList().add(std::vector<std::int32_t>{1, -1}), "    1   -1\n"},
        {"(L3,G10.3)", OutList().add(true).add(7), "  T         7\n"},
        {"(I3)", OutList(), "\n"},
    };
    // The Format constructor parses each text. fmtWrite parses and writes in a single call.
    for (auto& c : cases)
        EXPECT_EQ(formatText(Format(c.fmt), c.items), c.want) << c.fmt;
    EXPECT_EQ(fmtWrite("(I5,F8.3)", 42, 0.5), "   42   0.500\n");
}

TEST(FormatText, InvalidTextsAreRefused)
{
    // Each text is refused for a different reason: no parentheses, no closing parenthesis, an
    // unknown edit letter, a width or decimal count left out, a zero repeat, an unclosed quote,
    // text after the closing parenthesis, or T with no position.
    for (const char* bad : {"8F10.0", "(8F10.0", "(8Q10.0)", "(F10.)", "(I)", "(F)", "(0I5)",
                            "('abc)", "(8F10.0)x", "(T)"}) {
        std::string err;
        Format f;
        EXPECT_FALSE(Format::tryParse(bad, f, err)) << bad;
        EXPECT_FALSE(err.empty());
        EXPECT_THROW(Format{bad}, FormatError) << bad;
    }
    // accepted forms
    for (const char* ok : {"(8F10.0)", "(15I5)", "( 8 F10.0 )", "(1P,E12.4)", "(1PE12.4)",
                           "(BN,10F8.3)", "(2(1X,I3)/)", "(A80)", "(G15.7E2)", "(ES12.4)",
                           "(i5,f10.2)"}) {
        std::string err;
        Format f;
        EXPECT_TRUE(Format::tryParse(ok, f, err)) << ok << ": " << err;
    }
}

TEST(FormatText, ReversionWithoutADataEditIsAnError)
{
    // The items outrun the format, and the part it restarts at holds no data
    // edit: an error, on output and on input, instead of endless records.
    for (const char* fmt : {"(I3,(1X))", "(3I3(,1X),T5,3I3(,1X))", "(I3,2(F5.1),(1X,2X))", "(2X)"}) {
        SCOPED_TRACE(fmt);
        const Format f(fmt);
        EXPECT_THROW(formatLines(f, OutList().add(1).add(2).add(3).add(4).add(5).add(6).add(7)),
                     FormatError);
        TextIn in;
        // The text holds more than enough numbers for the seven items, so the throw comes from the
        // format and not from the end of the file. A restart that reaches a data edit goes on as
        // usual: in (I3,(1X,I2)), 3 goes on a new line as 1X then I2, which gives "  3".
        in.attachText("  1  2  3  4  5  6  7\n  8  9 10\n 11 12 13\n");
        std::vector<std::int32_t> v(7);
        EXPECT_THROW(in.readFormatted(f, InList().add(std::span<std::int32_t>(v))), FormatError);
    }
    // A restart that does reach a data edit goes on as usual.
    EXPECT_EQ(formatText(Format("(I3,(1X,I2))"), OutList().add(1).add(2).add(3)), "  1  2\n  3\n");
}

TEST(FormatText, FixedFieldInputRules)
{
    struct Case {
        const char* field;
        int d;
        double want;
    };
    // A field with a letterless signed exponent, "15+2" with d=1, reads as 1.5 times 10^2 = 150.
    // The field "       5  " with d=3 ignores its blanks and reads 5 with three implied decimals,
    // which is 0.005.
    std::vector<Case> cases = {
        {"     12345", 2, 123.45},   // implied decimals
        {"    123.45", 0, 123.45},
        {"     1.5  ", 3, 1.5},      // a written point wins
        {"          ", 2, 0.0},      // all blank
        {"  1 2 3   ", 0, 123.0},    // blanks ignored
        {"   -5     ", 1, -0.5},
        {"       5  ", 3, 0.005},
        {"  1.5E2   ", 0, 150.0},
        {"  1.5D-1  ", 0, 0.15},
        {"   15+2   ", 1, 150.0},    // 1.5 (implied) times 10^2
        {"  2.5e+01 ", 4, 25.0},
        {"   .5     ", 0, 0.5},
    };
    for (const auto& c : cases) {
        double v = -1;
        ASSERT_TRUE(parseFixedReal(c.field, c.d, v)) << c.field;
        EXPECT_DOUBLE_EQ(v, c.want) << c.field << " d=" << c.d;
    }
    double v;
    // Refused: a second point, letters, an exponent with no digits, a lone or trailing sign, nan
    // and inf in any spelling, and 1e309, which is beyond double.
    for (const char* bad : {"  1.2.3", " abc", " 1.5E", "1-", " - ", "  nan", " -inf", "Infinity", " 1e309"})
        EXPECT_FALSE(parseFixedReal(bad, 0, v)) << bad;

    std::int64_t i = -1;
    EXPECT_TRUE(parseFixedInt("   -12", i));
    EXPECT_EQ(i, -12);
    EXPECT_TRUE(parseFixedInt("      ", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(parseFixedInt(" 1 0 ", i));
    EXPECT_EQ(i, 10);
    // An integer field takes no point, even for a whole value.
    EXPECT_FALSE(parseFixedInt(" 1.0", i));

    // Position 2 with width 4 of "abc" gives "bc" padded with blanks, and a position past the end
    // gives only blanks.
    EXPECT_EQ(fixedField("abc", 2, 4), "bc  ");
    EXPECT_EQ(fixedField("abc", 5, 2), "  ");
}

TEST(FormatText, FixedFieldsRefuseValuesBeyondTheirDestination)
{
    // kind: 'i' 32-bit integer, 'f' float, 'd' double; why: "" when the field reads.
    struct Case {
        const char* field;
        char kind;
        double want;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"      1e38", 'f', 1e38, ""},
        {"      1e39", 'f', 0, "real number out of range \"      1e39\""},
        {"     -1e39", 'f', 0, "real number out of range"},
        {"  3.5e+38 ", 'f', 0, "real number out of range"},
        {"      1e39", 'd', 1e39, ""},
        {"     1e309", 'd', 0, "real number out of range"},
        {"       nan", 'f', 0, "bad real number"},
        {"  -12     ", 'i', -12, ""},
        {"  1.0e+38 ", 'i', 0, "bad integer \"  1.0e+38 \""},
        {"3000000000", 'i', 0, "integer out of range"},
        {"-2147483648", 'i', -2147483648.0, ""},
    };
    for (const auto& c : cases) {
        std::string why;
        double got = 0;
        bool ok = false;
        // Every destination starts at 7. got is the value on success, 0 when a refusal left the 7
        // in place, and -1 when a refusal changed it. So a want of 0 with a reason checks that the
        // destination was left alone.
        if (c.kind == 'i') {
            std::int32_t v = 7;
            ok = readFixedInt(c.field, v, why);
            got = ok ? v : (v == 7 ? 0 : -1);
        } else if (c.kind == 'f') {
            float v = 7;
            ok = readFixedReal(c.field, 0, v, why);
            got = ok ? v : (v == 7 ? 0 : -1);
        } else {
            double v = 7;
            ok = readFixedReal(c.field, 0, v, why);
            got = ok ? v : (v == 7 ? 0 : -1);
        }
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ok, *c.why == 0);
        // These are compared as floats because 1e38 as a double is not the float that the field
        // read into.
        if (c.kind == 'f') {
            EXPECT_EQ(float(got), float(c.want)); // a refusal leaves the destination alone
        } else {
            EXPECT_EQ(got, c.want);
        }
        if (*c.why) {
            // The reason quotes the field text, so a message can show which field failed.
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }

    // The fields of the unit-numbered readers follow the same rules.
    float f = 7;
    std::int32_t n = 7;
    std::string why;
    // Position 11 with width 10 takes the second ten-character field, "      1e39", and the first
    // field plays no part.
    EXPECT_FALSE(fieldReal("         0      1e39", 11, 10, 0, f, &why));
    EXPECT_EQ(f, 7.0f);
    EXPECT_NE(why.find("\"      1e39\""), std::string::npos) << why;
    EXPECT_TRUE(fieldReal("         0     2.5e1", 11, 10, 0, f));
    EXPECT_EQ(f, 25.0f);
    EXPECT_FALSE(fieldInt(std::string(10, ' ') + "  1.0e+38 ", 11, 10, n, &why));
    EXPECT_EQ(n, 7);
    EXPECT_NE(why.find("bad integer \"  1.0e+38 \""), std::string::npos) << why;
}

TEST(FormatText, FormattedReadsReversionAndShortLines)
{
    // "(8F10.0)" reads a row of 20 values from three lines of 8, 8 and 4.
    std::string text;
    // The numbers 1 to 20 as ten-wide integers on lines of 8, 8 and 4 values, each line ending in
    // CRLF.
    for (int line = 0; line < 3; ++line) {
        int n = line < 2 ? 8 : 4;
        for (int k = 0; k < n; ++k) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%10d", line * 8 + k + 1);
            text += buf;
        }
        text += "\r\n";
    }
    text += "NEXT\n";
    TextIn in;
    in.attachText(text);
    std::vector<float> row(20);
    // Reversion moves to a new line after every 8 values, and the third line supplies the last 4.
    // The read then stops at that line, which leaves "NEXT" for the next readLine.
    ASSERT_EQ(in.readFormatted(Format("(8F10.0)"), InList().add(std::span<float>(row))), IoStat::Ok);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(row[k], float(k + 1));
    std::string rest;
    ASSERT_EQ(in.readLine(rest), IoStat::Ok);
    EXPECT_EQ(rest, "NEXT");

    // Fields beyond the end of a short line read as zero; rest of line skipped.
    in.attachText("    12    34\n  99\n");
    // The -1 start shows that fields 3 and 4 were filled as blanks (0). The read consumes only its
    // one line, so "  99" is still there.
    std::vector<std::int32_t> iv(4, -1);
    ASSERT_EQ(in.readFormatted(Format("(4I6)"), InList().add(std::span<std::int32_t>(iv))), IoStat::Ok);
    EXPECT_EQ(iv, (std::vector<std::int32_t>{12, 34, 0, 0}));
    ASSERT_EQ(in.readLine(rest), IoStat::Ok);
    EXPECT_EQ(rest, "  99");

    // "(15I5)" reads 20 whole numbers from two lines of 15 and 5.
    {
        std::string t;
        for (int k = 1; k <= 20; ++k) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%5d", -k);
            t += buf;
            if (k == 15) t += "\n";
        }
        in.attachText(t + "\n");
        std::vector<std::int32_t> ib(20);
        ASSERT_EQ(in.readFormatted(Format("(15I5)"), InList().add(std::span<std::int32_t>(ib))), IoStat::Ok);
        for (int k = 0; k < 20; ++k) EXPECT_EQ(ib[std::size_t(k)], -(k + 1));
    }

    // Implied decimals, X, slash, A.
    in.attachText("xxxxx12345  name \n   7\n");
    float f = 0;
    std::string s;
    std::int32_t n = 0;
    // 5X skips "xxxxx" and F5.2 reads "12345" as 123.45. A6 takes "  name" with its blanks, then
    // the slash moves to the next line for I4.
    ASSERT_EQ(in.formatted(Format("(5X,F5.2,A6/I4)"), f, s, n), IoStat::Ok);
    EXPECT_FLOAT_EQ(f, 123.45f);
    EXPECT_EQ(s, "  name");
    EXPECT_EQ(n, 7);

    // Array control record: I10, F10.0, A20, I10 (a real constant without a point
    // is a whole number).
    in.attachText("       100         2(8F10.0)                   3\n");
    std::int32_t iread = 0, iprn = 0;
    float cnst = 0;
    std::string fmtin;
    // chars(fmtin, 20) receives the whole A20 field, trailing blanks included. F10.0 reads "
    // 2" as 2.
    ASSERT_EQ(in.formatted(Format("(I10,F10.0,A20,I10)"), iread, cnst, chars(fmtin, 20), iprn), IoStat::Ok);
    EXPECT_EQ(iread, 100);
    EXPECT_EQ(cnst, 2.0f);
    EXPECT_EQ(fmtin, "(8F10.0)            ");
    EXPECT_EQ(iprn, 3);

    // End of file inside the read; text in a numeric field.
    in.attachText("         1\n");
    std::vector<float> two(2);
    // The second value needs a line that does not exist, so the read reports End and not Error.
    EXPECT_EQ(in.readFormatted(Format("(F10.0)"), InList().add(std::span<float>(two))), IoStat::End);
    in.attachText("       abc\n");
    EXPECT_EQ(in.formatted(Format("(F10.0)"), f), IoStat::Error);
    // The description of the error includes the text found in the numeric field.
    EXPECT_NE(in.describe(IoStat::Error).find("abc"), std::string::npos);
}

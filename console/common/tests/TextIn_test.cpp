/*
 * Checks TextIn, which reads free-form list values, formatted fields and whole lines from memory
 * text, files and pipes, and checks the list output of TextOut. A list read takes values over as
 * many lines as it needs, then discards the rest of its last line. Errors and end of file come
 * back as IoStat values, while mustList and mustOpen throw IoError. Memory and file sources must
 * split lines alike, and decimals must convert to the same bits as std::from_chars.
 */
#include "cio/TextIn.h"
#include "cio/TextOut.h"

#include <Scratch.h>
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace cio;
namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name)
{
    return pdtest::scratchFolder("cio_textin_" + name);
}

} // namespace

TEST(FreeForm, ReadsAcrossLinesAndDiscardsTheRest)
{
    TextIn in;
    in.attachText("  5, 1\r\n\r\n 2.5 3\r\n  -4 extra words\r\n 7\r\n");
    std::int32_t a = 0, b = 0;
    float x = 0, y = 0;
    double z = 0;
    // Both values come from the first line; the read then leaves the reader at the start of the
    // next line.
    ASSERT_EQ(in.list(a, b), IoStat::Ok);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 1);
    // the empty line holds no values; the read goes on over three lines
    ASSERT_EQ(in.list(x, y, z), IoStat::Ok);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(y, 3.0f);
    EXPECT_EQ(z, -4.0);
    // "extra words" was discarded with the rest of its line
    ASSERT_EQ(in.list(a), IoStat::Ok);
    EXPECT_EQ(a, 7);
    // Once the text is used up, another read reports End, not an error.
    EXPECT_EQ(in.list(a), IoStat::End);
}

TEST(FreeForm, SeparatorsSlashRepeatAndNullValues)
{
    struct Case {
        const char* text;
        std::vector<float> want;
    };
    // Every destination starts at -9, so a -9 in want marks a value the read left alone: after a
    // slash, in an empty field between commas, or under an r* null. The last row also shows that
    // exponents may use E or D and that a point may lead or trail.
    std::vector<Case> cases = {
        {"1 2 3 4\n", {1, 2, 3, 4}},
        {"1,2,3,4\n", {1, 2, 3, 4}},
        {"1 , 2 ,3, 4\n", {1, 2, 3, 4}},
        {"1\n2\n3\n4\n", {1, 2, 3, 4}},
        {"1,\n2,3,4\n", {1, 2, 3, 4}},     // comma then line end is one separator
        {"1 2 / 3 4\n", {1, 2, -9, -9}},    // slash ends the read
        {"3*0.5 2\n", {0.5f, 0.5f, 0.5f, 2}},
        {"1,,3,4\n", {1, -9, 3, 4}},        // null value
        {"2* 3 4\n", {-9, -9, 3, 4}},       // r* null values
        {"1.5E2 1.5d-1 .5 -5.\n", {150, 0.15f, 0.5f, -5}},
    };
    for (const auto& c : cases) {
        TextIn in;
        in.attachText(c.text);
        std::vector<float> v(4, -9.0f);
        ASSERT_EQ(in.list(v), IoStat::Ok) << c.text;
        EXPECT_EQ(v, c.want) << c.text;
    }
}

TEST(FreeForm, CharacterValues)
{
    struct Case {
        const char* text;
        std::size_t maxLen;
        const char* want;
    };
    // An unquoted name ends at a blank, comma or slash. Quotes keep those characters, and a
    // doubled quote inside them stands for one. maxLen cuts the result to its length.
    std::vector<Case> cases = {
        {"FENMAR.MT3\r\n", 50, "FENMAR.MT3"},
        {"GWELEVS.grd  trailing\n", 50, "GWELEVS.grd"},
        {"VESK.ftl,other\n", 50, "VESK.ftl"},
        {"dir/name.grd\n", 50, "dir"},  // an unquoted value ends at a slash
        {"'my file.grd' x\n", 50, "my file.grd"},
        {"\"a,b/c\"\n", 50, "a,b/c"},
        {"'it''s'\n", 50, "it's"},
        {"ABCDEFGHIJ\n", 4, "ABCD"},  // cut to its length
        {"\n\n  name\n", 50, "name"},  // empty lines are passed over
    };
    for (const auto& c : cases) {
        TextIn in;
        in.attachText(c.text);
        // Starts as unset, so a read that did not assign would show up.
        std::string s = "unset";
        ASSERT_EQ(in.list(chars(s, c.maxLen)), IoStat::Ok) << c.text;
        EXPECT_EQ(s, c.want) << c.text;
    }
    // mixed numbers and a name on one line
    TextIn in;
    // A quoted value with a blank sits between numbers; list also takes a plain std::string
    // without chars.
    in.attachText("3 'a b' 2.5\n");
    std::int32_t n = 0;
    std::string s;
    float x = 0;
    ASSERT_EQ(in.list(n, s, x), IoStat::Ok);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(s, "a b");
    EXPECT_EQ(x, 2.5f);
}

TEST(FreeForm, ErrorsAndEndOfFile)
{
    TextIn in;
    std::int32_t n = 0, m = 0;
    float x = 0;
    in.attachText("100.0 2\n");
    EXPECT_EQ(in.list(n, m), IoStat::Error);  // a real where an integer is expected
    in.attachText("abc\n");
    EXPECT_EQ(in.list(x), IoStat::Error);
    // describe turns the status into a message that names the line of the error.
    EXPECT_NE(in.describe(IoStat::Error).find("line 1"), std::string::npos);
    in.attachText("1 2\n3\n");
    ASSERT_EQ(in.list(n, m), IoStat::Ok);
    EXPECT_EQ(in.list(n, m), IoStat::End);  // end of file inside the read
    in.attachText("");
    EXPECT_EQ(in.list(n), IoStat::End);
    // mustList turns this End into a thrown IoError.
    EXPECT_THROW(in.mustList(n), IoError);
    // a read with no destinations still consumes one line
    in.attachText("skip me\n5\n");
    ASSERT_EQ(in.readList(InList()), IoStat::Ok);
    ASSERT_EQ(in.list(n), IoStat::Ok);
    EXPECT_EQ(n, 5);
}

TEST(FreeForm, NonFiniteRealsAreInputErrors)
{
    // Reals a program could only carry on as NaN or infinity are errors, in
    // free-form and in formatted reads, for float and double destinations.
    struct Case {
        const char* text;
        bool asDouble;
        const char* error;  // nullptr: read
        double want;
    };
    // Each case is read both free-form and through (F2.0,F20.0) after a leading 1 for f1: F2.0
    // takes " 1" and F20.0 the rest of the line, blanks included. 1e39 overflows a float but fits
    // a double, and 1e-50 underflows a float to zero, which is accepted.
    const Case cases[] = {
        {"nan", false, "bad real number \"nan\"", 0},
        {"-NaN", true, "bad real number \"-NaN\"", 0},
        {"inf", false, "bad real number \"inf\"", 0},
        {"-Infinity", true, "bad real number \"-Infinity\"", 0},
        {"1e39", false, "real number out of range \"1e39\"", 0},
        {"-1.5D39", false, "real number out of range \"-1.5D39\"", 0},
        {"1e309", true, "real number out of range \"1e309\"", 0},
        {"1e39", true, nullptr, 1e39},
        {"1.70141e38", false, nullptr, double(1.70141e38f)},
        {"3.4028234e38", false, nullptr, double(3.4028234e38f)},
        {"1e-50", false, nullptr, 0.0},  // underflow reads as zero
    };
    for (const Case& c : cases) {
        for (bool formatted : {false, true}) {
            TextIn in;
            // The source name given here must appear in the error message together with the line.
            in.attachText(std::string(" 1 ") + c.text + "\n", "grid.grd");
            float f1 = 0, f2 = -7;
            double d2 = -7;
            IoStat st;
            if (formatted)
                st = c.asDouble ? in.formatted(Format("(F2.0,F20.0)"), f1, d2) : in.formatted(Format("(F2.0,F20.0)"), f1, f2);
            else
                st = c.asDouble ? in.list(f1, d2) : in.list(f1, f2);
            const std::string what = std::string(c.text) + (formatted ? " formatted" : " free-form");
            if (!c.error) {
                ASSERT_EQ(st, IoStat::Ok) << what << ": " << in.describe(st);
                EXPECT_EQ(c.asDouble ? d2 : double(f2), c.want) << what;
                continue;
            }
            ASSERT_EQ(st, IoStat::Error) << what;
            const std::string message = in.describe(st);
            EXPECT_NE(message.find("\"grid.grd\", line 1"), std::string::npos) << message;
            // Formatted fields keep their blanks in the message.
            if (!formatted) {
                EXPECT_NE(message.find(c.error), std::string::npos) << message;
            }
            EXPECT_EQ(c.asDouble ? d2 : double(f2), -7.0) << what << ": the destination is kept";
        }
    }
    // A real field read into an integer takes the same rule.
    TextIn in;
    in.attachText("       nan\n");
    std::int32_t n = 5;
    // An F field read into an integer fails by the same rule and leaves it at 5.
    EXPECT_EQ(in.formatted(Format("(F10.0)"), n), IoStat::Error);
    EXPECT_EQ(n, 5);
}

TEST(TextFiles, LinesCaseInsensitiveNamesAndLongLines)
{
    fs::path dir = scratch("files");
    {
        // The file is written under an upper-case name and opened below as HEXLAR.in, so open must
        // match the name regardless of case.
        std::ofstream f(dir / "HEXLAR.IN", std::ios::binary);
        f << "5 1\r\n2.0 3.0\r\n0.5\r\nFENMAR.MT3\r\n";
        // The 200000-character line must come back whole, and the last line, which has no line
        // end, still reads as a line.
        std::string longLine(200000, '7');
        f << longLine << "\nlast line without end";
    }
    TextIn in;
    ASSERT_TRUE(in.open((dir / "HEXLAR.in").string()));
    std::int32_t ncol = 0, nper = 0;
    ASSERT_EQ(in.list(ncol, nper), IoStat::Ok);
    EXPECT_EQ(ncol, 5);
    std::string line;
    ASSERT_EQ(in.readLine(line), IoStat::Ok);
    EXPECT_EQ(line, "2.0 3.0");
    // Passes over the line holding 0.5 without reading its value.
    ASSERT_EQ(in.skipLine(), IoStat::Ok);
    std::string name;
    ASSERT_EQ(in.list(chars(name, 50)), IoStat::Ok);
    EXPECT_EQ(name, "FENMAR.MT3");
    ASSERT_EQ(in.readLine(line), IoStat::Ok);
    EXPECT_EQ(line.size(), 200000u);
    ASSERT_EQ(in.readLine(line), IoStat::Ok);
    EXPECT_EQ(line, "last line without end");
    EXPECT_EQ(in.readLine(line), IoStat::End);
    // rewind restarts the line count, so after the first line is read again lineNumber is 1.
    EXPECT_TRUE(in.rewind());
    ASSERT_EQ(in.list(ncol, nper), IoStat::Ok);
    EXPECT_EQ(in.lineNumber(), 1);

    TextIn missing;
    EXPECT_FALSE(missing.open((dir / "nothere.in").string()));
    // A missing file makes open return false, while mustOpen throws IoError.
    EXPECT_THROW(missing.mustOpen((dir / "nothere.in").string()), IoError);
}

TEST(TextFiles, MemoryAndFileTextsSplitLinesAlike)
{
    // Line ends LF or CR LF, a last line without one, empty lines, a lone CR.
    const char* texts[] = {"", "\n", "a", "a\r\nb", "a\n\nb\r\n", "\r\n\r", "x\ry\n z \r\n"};
    fs::path dir = scratch("split");
    for (const char* t : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::string(t)));
        {
            std::ofstream f(dir / "t.txt", std::ios::binary);
            f << t;
        }
        TextIn mem, file;
        mem.attachText(t);
        ASSERT_TRUE(file.open((dir / "t.txt").string()));
        // Six reads go past the end of every text, so End, lineNumber and atEnd must match after
        // the end as well.
        for (int k = 0; k < 6; ++k) {
            std::string a, b;
            const IoStat sa = mem.readLine(a), sb = file.readLine(b);
            ASSERT_EQ(sa, sb) << k;
            EXPECT_EQ(a, b) << k;
            EXPECT_EQ(mem.lineNumber(), file.lineNumber());
            EXPECT_EQ(mem.atEnd(), file.atEnd());
        }
    }
}

TEST(FreeFormOutput, LinesBeginWithABlank)
{
    // Each line starts with a blank and items are separated by one blank. A string item that
    // starts with a blank keeps it, which gives two leading blanks.
    EXPECT_EQ(listText(3, 2.5f), " 3 2.50000000");
    EXPECT_EQ(listText(" ERROR - number of cols or rows was ", "greater than the maximum number allowed."),
              "  ERROR - number of cols or rows was greater than the maximum number allowed.");
    EXPECT_EQ(listText("n =", 4), " n = 4");
    // Each real takes 11 columns with its blank, so two fit in 30 columns and a third would need
    // 33. The line wraps after two, and the new line also starts with a blank.
    ListLine wrap(30);
    wrap << 1.0f << 2.0f << 3.0f << 4.0f;
    EXPECT_EQ(wrap.str(), " 1.00000000 2.00000000\n 3.00000000 4.00000000");
}

TEST(TextFiles, StreamsAreReadLineByLine)
{
    // popen runs the shell's printf, which writes CR LF after the first line and no line end after
    // 7.
    std::FILE* p = popen("printf '5 6\\r\\n  name.txt  \\n7'", "r");
    ASSERT_NE(p, nullptr);
    TextIn in;
    in.attach(p, "pipe");
    std::int32_t a = 0, b = 0;
    std::string s;
    ASSERT_EQ(in.list(a, b), IoStat::Ok);
    EXPECT_EQ(b, 6);
    ASSERT_EQ(in.list(chars(s, 80)), IoStat::Ok);
    EXPECT_EQ(s, "name.txt");
    // atEnd is still false here because 7 is unread, even though no line end follows it.
    EXPECT_FALSE(in.atEnd());
    ASSERT_EQ(in.list(a), IoStat::Ok);
    EXPECT_EQ(a, 7);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.list(a), IoStat::End);
    pclose(p);
}

// Plain decimals are read to the same bits as the library's correctly rounded
// conversion, whether short enough for the exact quick path or not.
TEST(FreeForm, DecimalsReadAsTheLibraryConvertsThem)
{
    std::mt19937 rng(45);
    auto digits = [&](std::size_t n) {
        std::string d;
        for (std::size_t i = 0; i < n; ++i)
            d += char('0' + rng() % 10);
        return d;
    };
    std::vector<std::string> texts, plain;
    for (int k = 0; k < 20000; ++k) {
        // About a third of the numbers are negative.
        const bool neg = rng() % 3 == 0;
        // Mostly within the quick path (up to 7 digits, 10 decimals), some beyond it.
        const std::string whole = digits(rng() % (k % 5 == 0 ? 20 : 6));
        std::string frac = digits(rng() % (k % 7 == 0 ? 25 : 6));
        if (k % 3 == 1)  // small values: leading zeros, then a few digits
            frac = std::string(rng() % 14, '0') + digits(1 + rng() % 7);
        // A bare point is not a number, so at least one digit is forced.
        if (whole.empty() && frac.empty())
            frac = "0";
        std::string t = (neg ? "-" : "") + whole + "." + frac;
        texts.push_back(t);
        // The reference text for from_chars writes each number with digits on both sides of the
        // point.
        plain.push_back((neg ? "-" : "") + (whole.empty() ? "0" : whole) + "." +
                        (frac.empty() ? "0" : frac));
    }
    // Integers of 20 digits, beyond what the quick path can add up.
    for (const char* big : {"18446744073709551616", "-36893488147419103232", "99999999999999999999"}) {
        texts.push_back(big);
        plain.push_back(std::string(big) + ".0");
    }
    std::string text;
    for (const std::string& t : texts)
        text += " " + t + "\n";
    std::vector<float> f(texts.size());
    std::vector<double> d(texts.size());
    TextIn in;
    // The text appears twice: the first list fills the floats, and the second reads the same
    // numbers again as doubles.
    in.attachText(text + text);
    ASSERT_EQ(in.list(f), IoStat::Ok);
    ASSERT_EQ(in.list(d), IoStat::Ok);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& p = plain[i];
        float rf = 0;
        double rd = 0;
        ASSERT_EQ(std::from_chars(p.data(), p.data() + p.size(), rf).ec, std::errc()) << p;
        ASSERT_EQ(std::from_chars(p.data(), p.data() + p.size(), rd).ec, std::errc()) << p;
        // bit_cast compares exact bit patterns, so a one-ulp difference or a zero with the wrong
        // sign fails.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f[i]), std::bit_cast<std::uint32_t>(rf)) << texts[i];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(d[i]), std::bit_cast<std::uint64_t>(rd)) << texts[i];
    }
}

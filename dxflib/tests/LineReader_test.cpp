// Line reading, token lookup and numbers of value lines.

#include "DxfFixture.h"
#include "Keywords.h"
#include "LineReader.h"
#include "Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

using namespace crellin;

namespace {

// Runs the in-memory reader until read_dxf_line returns false and checks that the stop coincides
// with endOfFile, so a read that quits part-way through the data fails the test.
std::vector<std::string> allLines(const std::string& data)
{
    LineReader in(data.data(), data.size());
    std::vector<std::string> out;
    std::string_view tok;
    while (in.read_dxf_line(tok))
        out.emplace_back(tok);
    EXPECT_TRUE(in.endOfFile());
    return out;
}

// Same loop through the file constructor, after writing the data to a scratch folder, so the
// buffered file path can be compared token for token with the in-memory one. The folder is removed
// again before returning.
std::vector<std::string> allLinesFromFile(const std::string& data)
{
    auto dir = test::scratchDir("linereader_file");
    test::writeFile(dir / "d.dxf", data);
    LineReader in((dir / "d.dxf").string());
    EXPECT_TRUE(in.isOpen());
    std::vector<std::string> out;
    std::string_view tok;
    while (in.read_dxf_line(tok))
        out.emplace_back(tok);
    std::filesystem::remove_all(dir);
    return out;
}

} // namespace

// Leading blanks and tabs are dropped ("  2" gives "2", "\tHEADER" gives "HEADER") but trailing
// blanks are kept; an empty line gives an empty token, and a last line with no line end is still
// returned.
TEST(LineReader, BothLineEndsGiveTheSameTokens)
{
    const std::string text = "0\nSECTION\n  2\n\tHEADER\n\nSite boundary  \nlast";
    const std::vector<std::string> want = {"0", "SECTION", "2", "HEADER", "", "Site boundary  ", "last"};
    EXPECT_EQ(allLines(test::withEol(text, "\n")), want);
    EXPECT_EQ(allLines(test::withEol(text, "\r\n")), want);
    EXPECT_EQ(allLinesFromFile(test::withEol(text, "\r\n")), want);
}

// A "\r" not followed by "\n" stays in the token, in mid-line ("a\rb") and at the very end of the
// data ("c\r").
TEST(LineReader, CarriageReturnOnlyDroppedBeforeLineFeed)
{
    EXPECT_EQ(allLines("a\rb\r\nc\r"), (std::vector<std::string>{"a\rb", "c\r"}));
}

// Worked cut: 255 'b' gives 254 then 1, and 600 'c' gives 254, 254 and 92. A line of exactly 254
// gives one token with no empty piece after it, whatever the line end.
TEST(LineReader, LongLinesComeInPiecesOf254)
{
    const std::string l254(254, 'a'), l255(255, 'b'), l600(600, 'c');
    for (const char* eol : {"\n", "\r\n"}) {
        std::string data = l254 + eol + l255 + eol + l600 + eol + "0" + eol;
        std::vector<std::string> want = {l254, std::string(254, 'b'), "b", std::string(254, 'c'),
                                         std::string(254, 'c'), std::string(92, 'c'), "0"};
        EXPECT_EQ(allLines(data), want) << "eol size " << std::strlen(eol);
        EXPECT_EQ(allLinesFromFile(data), want) << "eol size " << std::strlen(eol);
    }
}

// Lines carry up to 299 padding characters and alternate "\n" and "\r\n", so the data spans many
// buffer refills and some lines straddle a refill. Lines over 254 characters split, which is why
// the token count exceeds the 20000 lines.
TEST(LineReader, FileLargerThanItsBufferReadsWhole)
{
    std::string data;
    std::vector<std::string> want;
    for (int i = 0; i < 20000; ++i) {
        want.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i % 300), 'x'));
        data += want.back() + ((i % 2) ? "\r\n" : "\n");
    }
    // Pieces of long lines follow the same rule in memory and through the buffer.
    EXPECT_EQ(allLinesFromFile(data), allLines(data));
    EXPECT_GT(allLines(data).size(), want.size());
}

// The rest of the line after the NUL ("cd") is dropped, not returned as a token of its own.
TEST(LineReader, NulByteEndsTheToken)
{
    EXPECT_EQ(allLines(std::string("ab\0cd\n0\n", 8)), (std::vector<std::string>{"ab", "0"}));
}

// A file that failed to open yields no tokens: the first read already returns false.
TEST(LineReader, MissingFileIsNotOpen)
{
    LineReader in("/nonexistent/folder/site.dxf");
    EXPECT_FALSE(in.isOpen());
    std::string_view tok;
    EXPECT_FALSE(in.read_dxf_line(tok));
}

TEST(Keywords, AllFortyEightTokensAndNothingElse)
{
    const char* tokens[] = {"0", "2", "9", "8", "62", "6", "70", "10", "20", "30", "11", "21", "31", "12",
                            "22", "32", "13", "23", "33", "40", "41", "50", "51", "72", "1", "66",
                            "SECTION", "ENDSEC", "EOF", "HEADER", "TABLES", "BLOCKS", "ENTITIES",
                            "$EXTMIN", "$EXTMAX", "TABLE", "ENDTAB", "LAYER", "LINE", "ARC", "CIRCLE",
                            "TEXT", "SOLID", "POINT", "POLYLINE", "VERTEX", "SEQEND", "INSERT"};
    // The set reaches 48 only if no two tokens share a Kw value, so it also checks that the lookup
    // keeps them distinct.
    std::set<Kw> seen;
    for (const char* t : tokens) {
        Kw k = lookup_keyword(t);
        EXPECT_NE(k, Kw::None) << t;
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 48u);
    // Lookup is exact: case-sensitive, no trailing blank, no leading zero ("00"), and group codes
    // not in the list ("5", "7", "100") are unknown.
    for (const char* t : {"", "line", "Line", "0 ", "00", "100", "5", "LWPOLYLINE", "MTEXT", "ELLIPSE",
                          "SPLINE", "EOF ", "$EXTMINX", "999", "7", "-1"})
        EXPECT_EQ(lookup_keyword(t), Kw::None) << '"' << t << '"';
}

// Per the cases: leading blanks are skipped, reading stops at the first unusable character
// ("12abc" gives 12, "1,5" gives 1), and hex and "inf"/"nan" give 0. Integers stop at the point or
// exponent ("-2e3" gives -2) and clamp to the int range.
TEST(Numbers, RealsAndIntegersAsTheCLibraryReadsThem)
{
    struct Case { const char* text; double real; int integer; };
    const Case cases[] = {
        {"1.5", 1.5, 1},         {"-2e3", -2000.0, -2},    {"+4", 4.0, 4},
        {".5", 0.5, 0},          {"5.", 5.0, 5},           {"12abc", 12.0, 12},
        {"abc", 0.0, 0},         {"", 0.0, 0},             {"-", 0.0, 0},
        {"1,5", 1.0, 1},         {"0x10", 0.0, 0},         {"inf", 0.0, 0},
        {"nan", 0.0, 0},         {"1e", 1.0, 1},           {"  7", 7.0, 7},
        {"-0.000001", -0.000001, 0}, {"3.25E+02 ", 325.0, 3},
        {"99999999999", 99999999999.0, 2147483647}, {"-99999999999", -99999999999.0, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(parseReal(c.text), c.real) << c.text;
        EXPECT_EQ(parseInt(c.text), c.integer) << c.text;
    }
    // Exponent overflow keeps its sign as infinity; underflow gives exactly 0.
    EXPECT_TRUE(std::isinf(parseReal("1e999")));
    EXPECT_LT(parseReal("-1e999"), 0.0);
    EXPECT_EQ(parseReal("1e-999"), 0.0);
}

TEST(Numbers, PointIsTheSeparatorWhateverTheLocale)
{
    // The name returned by setlocale may be overwritten by the next call, so it is copied before
    // switching.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    // Under a decimal-comma locale the point must still be the separator, and "10,25" must stop at
    // the comma.
    EXPECT_DOUBLE_EQ(parseReal("10.25"), 10.25);
    EXPECT_DOUBLE_EQ(parseReal("10,25"), 10.0);
    Extents e;
    e.minX = 10.5;
    // Extents text begins with minX in six decimals and CRLF: "10.500000\r\n" is 11 characters.
    EXPECT_EQ(formatExtents(e).substr(0, 11), "10.500000\r\n");
    // The locale is restored before any skip, so later tests run in the original locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma installed";
}

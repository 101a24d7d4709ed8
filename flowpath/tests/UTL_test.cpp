// File-name dialogue, layer-array printers and the uniformity test.
#include "BTN.h"
#include "UTL.h"
#include "VeskTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vesk;
using namespace vesk::test;

// Each prompt is " Enter Name for " plus the 30-character label, so the first line is 1 + 15 + 30
// = 46 characters long. An all-blank label switches to the unit form, "Enter Name of Formatted
// File for Unit  7". The answers in the session input are read in prompt order.
TEST(Openfl, QuestionLinesAndOpen)
{
    std::string dir = scratch("openfl-question");
    writeFile(dir + "/a.btn", "x\n");
    Session s(dir, "out.lst\na.btn\nout7.txt\n");
    std::string name;
    openfl(s.io, 16, 0, name, 0, "Standard Output File:         ");
    openfl(s.io, 1, 1, name, 0, "Basic Transport Input File:   ");
    openfl(s.io, 7, 0, name, 0, std::string(30, ' '));
    auto con = lines(s.con.str());
    ASSERT_EQ(con.size(), 3u);
    EXPECT_EQ(con[0], " Enter Name for Standard Output File:         ");
    EXPECT_EQ(con[0].size(), 46u);
    EXPECT_EQ(con[1], " Enter Name for Basic Transport Input File:   ");
    EXPECT_EQ(con[2], " Enter Name of Formatted File for Unit  7: ");
    // The answer comes back padded with blanks to 50 characters: "out7.txt" is 8 characters, plus
    // 42 blanks.
    EXPECT_EQ(name, "out7.txt" + std::string(42, ' '));
    EXPECT_TRUE(s.io.isOpen(16));
    EXPECT_TRUE(s.io.isOpen(1));
    // Unit 7 was opened with a second argument of 0, and it created the file, which did not exist
    // beforehand.
    EXPECT_TRUE(std::filesystem::exists(dir + "/out7.txt"));
}

TEST(Openfl, AsksAgainOnBlankMissingFolderAndNamelessAnswers)
{
    std::string dir = scratch("openfl-again");
    writeFile(dir + "/flow.ftl", "");
    std::filesystem::create_directories(dir + "/afolder");
    const std::string longName(55, 'x');
    // The answers are read one per prompt in order: an empty line, an all-blank line, a missing
    // file, a folder, a name with a leading blank, a 55-character name, and finally a name
    // followed by words and a carriage return.
    Session s(dir, "\n   \nmissing.ftl\nafolder\n lead\n" + longName + "\nflow.ftl  trailing words\r\n");
    std::string name;
    // A negative unit, -12, asks for an unformatted file and opens unit 12.
    openfl(s.io, -12, 1, name, 0, std::string(30, ' '));
    const std::string blankPair = " Error: File Name Not Given.\n Please Try Again =>\n";
    auto failed = [](const std::string& answer50) {
        return " Error: File Cannot Be Found or Opened =>" + answer50 + "\n Please Try Again =>\n";
    };
    // Blank answers give the "Not Given" pair. Each failed name is echoed padded or cut to 50
    // characters, so the leading blank of " lead" is kept and the 55-character name loses its last
    // 5.
    std::string expect = " Enter Name of Unformatted File for Unit 12: \n" + blankPair + blankPair +
                         failed("missing.ftl" + std::string(39, ' ')) + failed("afolder" + std::string(43, ' ')) +
                         failed(" lead" + std::string(45, ' ')) + failed(longName.substr(0, 50));
    EXPECT_EQ(s.con.str(), expect);
    // The returned name keeps the whole answer, trailing words included. Only flow.ftl exists, yet
    // unit 12 is open.
    EXPECT_EQ(name.substr(0, 24), "flow.ftl  trailing words");
    EXPECT_TRUE(s.io.isOpen(12));
}

TEST(Openfl, EndOfInputIsAnInputError)
{
    std::string dir = scratch("openfl-eof");
    Session s(dir, "nothere.btn\n");
    std::string name;
    // After the one answer fails, the repeated prompt finds no more input. status() maps that I/O
    // or format error to 2, and the unit stays closed.
    EXPECT_EQ(status([&] { openfl(s.io, 1, 1, name, 0, "Basic Transport Input File:   "); }), 2);
    EXPECT_FALSE(s.io.isOpen(1));
}

TEST(Openfl, FindsNamesWhateverTheirCase)
{
    std::string dir = scratch("openfl-case");
    writeFile(dir + "/VESK.BTN", "x\n");
    Session s(dir, "vesk.btn\n");
    std::string name;
    // The lower-case answer opens the file stored as VESK.BTN.
    openfl(s.io, 1, 1, name, 0, "Basic Transport Input File:   ");
    EXPECT_TRUE(s.io.isOpen(1));
}

namespace {

// Runs body with unit 16 open on the listing of a scratch folder and returns the listing text once
// every unit is closed.
std::string printed(const std::function<void(Io&)>& body)
{
    std::string dir = scratch("print");
    Session s(dir);
    s.openListing();
    body(s.io);
    return s.listing();
}

} // namespace

TEST(Printers, SmallGoldenGrids)
{
    const std::int32_t ia[6] = {1, -2, 33, 4, 5, -66};
    // Code 2 prints each value in a 3-character field, and -66 does not fit, so it shows as **.
    EXPECT_EQ(printed([&](Io& io) { iprint(io, ia, 3, 2, 2, 16); }),
              " \n"
              "       1  2  3\n"
              " ..................\n"
              "   1   1 -2 33\n"
              "   2   4  5 **\n");

    const float ra[3] = {12.4f, -3.6f, 1.0e6f};
    // Code 7 prints no decimals, so -3.6 rounds to -4.
    EXPECT_EQ(printed([&](Io& io) { rprint(io, ra, 2, 1, 7, 16); }),
              " \n"
              "         1     2\n"
              " ....................\n"
              "   1    12.   -4.\n");
    // 1.0e6 does not fit the code 3 field, so it prints as 7 stars.
    EXPECT_EQ(printed([&](Io& io) { rprint(io, ra + 2, 1, 1, 3, 16); }),
              " \n"
              "           1\n"
              " ................\n"
              "   1  *******\n");

    const float g[3] = {2.0f, 10.0f, 123456.0f};
    // Code 0 keeps about five significant figures, so 123456 becomes 1.2346E+05. Code 1 below
    // gives 1.235E+05.
    EXPECT_EQ(printed([&](Io& io) { rprint(io, g, 3, 1, 0, 16); }),
              " \n"
              "            1           2           3\n"
              " .........................................\n"
              "   1    2.000       10.00      1.2346E+05\n");
    EXPECT_EQ(printed([&](Io& io) { rprint(io, g + 2, 1, 1, 1, 16); }),
              " \n"
              "           1\n"
              " ................\n"
              "   1   1.235E+05\n");
}

TEST(Printers, WrapLayoutAndEmptyLineAfterFullRows)
{
    std::vector<std::int32_t> a(23 * 2);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<std::int32_t>(i);
    // With code 0 each line holds ten 12-character fields, so 23 columns take 10 + 10 + 3 values
    // per row. That makes 3 lines for each of the 2 rows.
    auto l = lines(printed([&](Io& io) { iprint(io, a.data(), 23, 2, 0, 16); }));
    // Empty line, three label lines, the dots, then three lines per row.
    ASSERT_EQ(l.size(), 1u + 3u + 1u + 6u);
    EXPECT_EQ(l[0], " ");
    EXPECT_EQ(l[4], " " + std::string(129, '.'));
    EXPECT_EQ(l[3], " " + std::string(14, ' ') + "21" + std::string(10, ' ') + "22" + std::string(10, ' ') + "23");
    EXPECT_EQ(l[5].size(), 5u + 10u * 12u);
    EXPECT_EQ(l[6].substr(0, 5), "     ");
    EXPECT_EQ(l[7], "     " + std::string(10, ' ') + "20" + std::string(10, ' ') + "21" + std::string(10, ' ') + "22");

    // An empty line follows a row only when its values end exactly on a full line. Here that is
    // ncol 10, giving one empty line per row and 2 in all; 9 and 11 give none.
    for (int ncol : {9, 10, 11}) {
        auto r = lines(printed([&](Io& io) { iprint(io, a.data(), ncol, 2, 0, 16); }));
        int empties = 0;
        for (auto& s : r)
            empties += s.empty() ? 1 : 0;
        EXPECT_EQ(empties, ncol == 10 ? 2 : 0) << ncol;
    }
    // Codes outside the table print like code 0 (IPRINT) and 12 (RPRINT).
    EXPECT_EQ(printed([&](Io& io) { iprint(io, a.data(), 11, 1, 7, 16); }),
              printed([&](Io& io) { iprint(io, a.data(), 11, 1, 0, 16); }));
    EXPECT_EQ(printed([&](Io& io) { iprint(io, a.data(), 11, 1, -9, 16); }),
              printed([&](Io& io) { iprint(io, a.data(), 11, 1, 0, 16); }));
    std::vector<float> f(a.begin(), a.end());
    EXPECT_EQ(printed([&](Io& io) { rprint(io, f.data(), 11, 1, 15, 16); }),
              printed([&](Io& io) { rprint(io, f.data(), 11, 1, 12, 16); }));
    // A negative code outside the table prints like -12, with the sign kept.
    EXPECT_EQ(printed([&](Io& io) { rprint(io, f.data(), 11, 1, -20, 16); }),
              printed([&](Io& io) { rprint(io, f.data(), 11, 1, -12, 16); }));
}

TEST(Printers, StripLayout)
{
    std::vector<std::int32_t> a(100, 7);
    // A negative code prints strips, each with its own ruler: an empty line, the labels and the
    // dots, then the row. With 3-character fields, 100 columns make strips of 40, 40 and 20,
    // giving 3 × 4 = 12 lines.
    auto strips = lines(printed([&](Io& io) { iprint(io, a.data(), 100, 1, -2, 16); }));
    // Three strips of 40, 40 and 20 columns: ruler (empty, label, dots) and the row.
    ASSERT_EQ(strips.size(), 12u);
    EXPECT_EQ(strips[3].size(), 5u + 40u * 3u);
    EXPECT_EQ(strips[11].size(), 5u + 20u * 3u);
    EXPECT_EQ(strips[9].substr(strips[9].size() - 3), "100");
    // The positive code 2 prints one ruler and wraps the row over 40 + 40 + 20 values.
    auto wrap = lines(printed([&](Io& io) { iprint(io, a.data(), 100, 1, 2, 16); }));
    // One ruler of three label lines, then the row on 40 + 40 + 20 values.
    ASSERT_EQ(wrap.size(), 1u + 3u + 1u + 3u);
    EXPECT_EQ(wrap[7].size(), 5u + 20u * 3u);

    std::vector<float> r(25, 1.0f);
    // Code -12 uses 12-character fields, so 25 columns make strips of 10, 10 and 5.
    auto rs = lines(printed([&](Io& io) { rprint(io, r.data(), 25, 1, -12, 16); }));
    ASSERT_EQ(rs.size(), 12u);
    EXPECT_EQ(rs[11].size(), 5u + 5u * 12u);
}

TEST(Printers, RulerLabels)
{
    EXPECT_EQ(printed([](Io& io) { ucolno(io, 104, 105, 4, 60, 2, 16); }), " \n    10105\n .............\n");
    EXPECT_EQ(printed([](Io& io) { ucolno(io, 1234, 1234, 0, 10, 12, 16); }),
              " \n" + std::string(10, ' ') + "234\n " + std::string(17, '.') + "\n");
    // This layout writes no label line, only the empty line and 130 dots.
    EXPECT_EQ(printed([](Io& io) { ucolno(io, 1, 30, 10, 30, 5, 16); }), " \n " + std::string(130, '.') + "\n");
}

// Uniformity is judged relative to the values. A difference of 4e-7 on 1.0 passes, while 2e-6
// fails.
TEST(Unifor, RelativeTolerance)
{
    struct Case {
        std::vector<float> a;
        bool uniform;
    } cases[] = {
        {{1.0f, 1.0000004f}, true},
        {{1.0f, 1.000002f}, false},
        {{0.0f, 0.0f, 0.0f}, true},
        {{0.0f, 1.0e-30f}, false},
        {{10.0f, 10.0f, 10.0f}, true},
        {{10.0f, 20.0f, 30.0f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unifor(c.a.data(), static_cast<std::int64_t>(c.a.size()), 1, 1), c.uniform) << c.a[1];
    const float none = 5.0f;
    // With no elements (n = 0) the array counts as uniform.
    EXPECT_TRUE(unifor(&none, 0, 1, 1));
}

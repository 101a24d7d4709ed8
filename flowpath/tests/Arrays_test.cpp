// Array control records: every input form, the echo headings, the multiplier,
// the print code and the refused records.
#include "UTL.h"
#include "VeskTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vesk;
using namespace vesk::test;

namespace {

// Test fixture: writes the given input to in.txt in a fresh scratch directory, builds a Session
// there and opens the listing and unit 1. Every rarray and iarray call that reads unit 1 then
// starts at the top of that text.
struct Reader {
    // The comma expression in the initializer of s writes in.txt before the Session is built, then
    // passes dir on. This works only because dir is declared, and so initialized, before s.
    // answers goes to the Session as console replies, used where a record asks for a file name.
    Reader(const std::string& name, const std::string& input, const std::string& answers = {})
        : dir(scratch(name)), s((writeFile(dir + "/in.txt", input), dir), answers)
    {
        s.openListing();
        // Unit 1 is the input unit passed to every rarray and iarray call below.
        s.io.openIn(1, "in.txt");
    }
    std::string dir;
    Session s;
};

const std::string kName = "POROSITY";

// An array control record: read flag, constant, format text, print code.
std::string ctl(const std::string& iread, const std::string& cnst, const std::string& fmt, const std::string& iprn)
{
    // Right-justifies v in a field of w columns. Callers keep each value within its field, since
    // the blank count is an unsigned difference. Example: ctl("0", "2.5", "(8F10.0)", "0") gives 9
    // blanks and 0, 7 blanks and 2.5, 12 blanks and (8F10.0), then 9 blanks and 0, which is 50
    // columns.
    auto right = [](const std::string& v, std::size_t w) { return std::string(w - v.size(), ' ') + v; };
    return right(iread, 10) + right(cnst, 10) + right(fmt, 20) + right(iprn, 10) + "\n";
}
// The listing echoes each array name padded to 24 columns. Other names appear the same way, such
// as "CONCN. BOUNDARY ARRAY" followed by three blanks.
const std::string kName24 = "POROSITY                ";

} // namespace

// Read flag 0 fills every element with the constant and echoes one line, whatever the print code.
// A layer of 0 drops the FOR LAYER suffix.
TEST(ArrayRecords, ConstantFormWritesOneLineAndNoPrint)
{
    Reader r("arr-const", ctl("0", "2.5", "(8F10.0)", "0") +
                          ctl("0", "2.5E7", "(8F10.0)", "0") +
                          ctl("0", "-3", "(15I5)", "5"));
    std::vector<float> a(12, -1.0f);
    // After the name come rows, columns, layer, the input unit 1, then 16. Here that is a 3-by-4
    // array of layer 2.
    rarray(r.s.io, a.data(), kName, 3, 4, 2, 1, 16);
    for (float v : a)
        EXPECT_EQ(v, 2.5f);
    rarray(r.s.io, a.data(), "TOP ELEV. OF 1ST LAYER", 3, 4, 0, 1, 16);
    // The large constant is echoed in exponent form, 0.2500000E+08, where 2.5 was echoed as
    // 2.500000.
    EXPECT_EQ(a[11], 2.5e7f);
    std::vector<std::int32_t> ia(6, 9);
    // iarray takes the same argument order. The constant -3 fills all six elements even under
    // print code 5.
    iarray(r.s.io, ia.data(), "CONCN. BOUNDARY ARRAY", 2, 3, 1, 1, 16);
    EXPECT_EQ(ia[5], -3);
    EXPECT_EQ(r.s.listing(), std::string(39, ' ') + kName24 + " =   2.500000     FOR LAYER  2\n" +
                                 std::string(39, ' ') + "TOP ELEV. OF 1ST LAYER   =  0.2500000E+08\n" +
                                 std::string(39, ' ') + "CONCN. BOUNDARY ARRAY    =             -3 FOR LAYER  1\n");
}

// Read flag 100 reads with the record's format text and scales by the constant. Print code 0 lists
// the real array as a table; print code -1 gives only the heading.
TEST(ArrayRecords, FormattedFormWithMultiplierAndPrint)
{
    // Each row starts on a new line, so the 2-by-3 array takes three values from each line. F10.0
    // reads "4" with no decimal point as 4.0. With multiplier 2 the values 1 to 6 become 2, 4,
    // ..., 12.
    Reader r("arr-fmt", ctl("100", "2.", "(8F10.0)", "0") +
                        "       1.0       2.0       3.0\n"
                        "         4         5        6.\n" +
                        ctl("100", "0", "(2I5)", "-1") +
                        "    1    2\n"
                        "    3\n");
    std::vector<float> a(6);
    rarray(r.s.io, a.data(), kName, 2, 3, 1, 1, 16);
    EXPECT_EQ(a, (std::vector<float>{2, 4, 6, 8, 10, 12}));
    std::vector<std::int32_t> ia(3);
    // The integer constant 0 leaves the values as read, 1, 2, 3. The format (2I5) moves to a new
    // line after two values of the single row of three.
    iarray(r.s.io, ia.data(), "CONCN. BOUNDARY ARRAY", 1, 3, 0, 1, 16);
    EXPECT_EQ(ia, (std::vector<std::int32_t>{1, 2, 3}));
    // Formatted headings quote the format right-justified in 20 columns. The dash line under each
    // is as long as its heading: 90 and 77 columns here, with 21 and 27 leading blanks.
    const std::string head = kName24 + " FOR LAYER  1 READ ON UNIT  1 USING FORMAT: \"            (8F10.0)\"";
    ASSERT_EQ(head.size(), 90u);
    const std::string ihead = "CONCN. BOUNDARY ARRAY    READ ON UNIT  1 USING FORMAT: \"               (2I5)\"";
    ASSERT_EQ(ihead.size(), 77u);
    EXPECT_EQ(r.s.listing(), " \n" + std::string(21, ' ') + head + "\n" + std::string(21, ' ') +
                                 std::string(90, '-') + "\n"
                                 " \n"
                                 "            1           2           3\n"
                                 " .........................................\n"
                                 "   1    2.000       4.000       6.000    \n"
                                 "   2    8.000       10.00       12.00    \n"
                                 " \n" +
                                 std::string(27, ' ') + ihead + "\n" + std::string(27, ' ') + std::string(77, '-') +
                                 "\n");
}

// A 1-by-20 array read with (8F10.0) takes 8, 8 and then 4 values from three lines. The constant
// record after them yields 7 only if exactly those three lines were used.
TEST(ArrayRecords, FormatRevertsOverLines)
{
    std::string data = ctl("101", "0.", "(8F10.0)", "-1");
    data = ctl("100", "0.", "(8F10.0)", "-1");
    // Builds the three data lines holding 1 to 20. Each value is written with a decimal point,
    // right-justified in 10 columns, 8 values on each of the first two lines and 4 on the last.
    for (int l = 0; l < 3; ++l) {
        std::string line;
        for (int v = 0; v < (l < 2 ? 8 : 4); ++v) {
            std::string f = std::to_string(l * 8 + v + 1) + ".";
            line += std::string(10 - f.size(), ' ') + f;
        }
        data += line + "\n";
    }
    data += ctl("0", "7.", "(8F10.0)", "-1");
    Reader r("arr-revert", data);
    std::vector<float> a(20);
    rarray(r.s.io, a.data(), kName, 1, 20, 0, 1, 16);
    EXPECT_EQ(a[19], 20.0f);
    std::vector<float> b(1);
    rarray(r.s.io, b.data(), kName, 1, 1, 0, 1, 16);
    EXPECT_EQ(b[0], 7.0f);
}

TEST(ArrayRecords, BlockZonalAndFreeForms)
{
    // Block form: a count of blocks, then for each block its first row, last row, first column,
    // last column and value, free-form with blanks or commas. The second block (row 2, columns 1
    // to 2, value 9) overwrites part of the first (rows 2 to 3, all columns, value 7). Row 1 keeps
    // its zeros.
    Reader r("arr-forms", ctl("101", "0", "", "-1") +
                          "2\n"
                          "2 3 1 5 7\n"
                          "2,2,1,2,9\n" +
                          ctl("102", "2.", "(4F10.0)", "-1") +
                          "3\n"
                          "1.5 2.5\n"
                          "3.5\n"
                          "        0.        1.        3.       2.9\n" +
                          ctl("103", "0", "", "0") +
                          "1,2 3\n"
                          "4\n"
                          "5 6 7\n"
                          "         0         0\n");
    std::vector<std::int32_t> ia(15, 0);
    iarray(r.s.io, ia.data(), "CONCN. BOUNDARY ARRAY", 3, 5, 2, 1, 16);
    EXPECT_EQ(ia, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 9, 9, 7, 7, 7, 7, 7, 7, 7, 7}));
    std::vector<float> z(4);
    // Zonal form: a count of zones, the zone values free-form across lines, then the zone codes
    // read with the record's format. Code 0 gives 0. Codes 1 and 3 give 1.5 and 3.5 times the
    // constant 2, that is 3 and 7. The code 2.9 selects zone 2, giving 2.5 times 2 = 5.
    rarray(r.s.io, z.data(), kName, 1, 4, 0, 1, 16);
    EXPECT_EQ(z, (std::vector<float>{0.0f, 3.0f, 7.0f, 5.0f}));
    std::vector<float> f(6);
    // Free form reads the six values of a 2-by-3 array of layer 3 from "1,2 3", "4" and "5 6 7".
    // The real constant 0 leaves them unscaled.
    rarray(r.s.io, f.data(), kName, 2, 3, 3, 1, 16);
    EXPECT_EQ(f, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // The rest of the last line read is skipped: the next record is read.
    std::vector<float> c(1, 5.0f);
    // The expected 0 is the constant of the control record that follows the free-form lines.
    rarray(r.s.io, c.data(), kName, 1, 1, 0, 1, 16);
    EXPECT_EQ(c[0], 0.0f);

    // The listing starts with a blank line, so l[1], l[4] and l[7] are the three headings. l[2],
    // l[5] and l[8] are their dash lines, each as long as its heading: 72, 59 and 71 columns.
    auto l = lines(r.s.listing());
    ASSERT_GE(l.size(), 9u);
    EXPECT_EQ(l[1], std::string(29, ' ') + "CONCN. BOUNDARY ARRAY    FOR LAYER  2 READ ON UNIT  1 USING BLOCK FORMAT");
    EXPECT_EQ(l[2], std::string(29, ' ') + std::string(72, '-'));
    EXPECT_EQ(l[4], std::string(35, ' ') + kName24 + " READ ON UNIT  1 USING ZONAL FORMAT");
    EXPECT_EQ(l[5], std::string(35, ' ') + std::string(59, '-'));
    EXPECT_EQ(l[7], std::string(29, ' ') + kName24 + " FOR LAYER  3 READ ON UNIT  1 USING FREE FORMAT");
    EXPECT_EQ(l[8], std::string(29, ' ') + std::string(71, '-'));
    // Printed with code 0 under the free-form heading.
    EXPECT_EQ(l[9], " ");
    // After the blank line come the column numbers and the dotted line, so l[12] is row 1 of the
    // table.
    EXPECT_EQ(l[12], "   1    1.000       2.000       3.000    ");
}

// Read flags 33 and -44 name units other than 1. A positive flag reads formatted and a negative
// one unformatted, from the unit of that number, and the console asks once for that unit's file
// name.
TEST(ArrayRecords, FileFormsAskForTheirFileAndReadOn)
{
    std::string dir = scratch("arr-files");
    writeFile(dir + "/rows.txt", "  1  2  3\n  4  5  6\n  7  8  9\n");
    // Unformatted: a first record of any length is skipped, then the values.
    std::string payload;
    for (float v : {1.5f, 2.5f, 3.5f, 4.5f, 9.9f})
        payload += f32(v);
    // vals.bin holds two records. The first is skipped; the second holds five floats, of which the
    // 2-by-2 array takes the first four.
    writeFile(dir + "/vals.bin", record("skip me") + record(payload));
    writeFile(dir + "/in.txt", ctl("33", "0", "(3I3)", "-1") +
                               ctl("33", "2.", "(3F3.0)", "-1") +
                               ctl("-44", "0", "", "-1"));
    // The console answers give the file names in the order the units are first met: rows.txt for
    // unit 33, vals.bin for unit 44.
    Session s(dir, "rows.txt\nvals.bin\n");
    s.openListing();
    s.io.openIn(1, "in.txt");
    std::vector<std::int32_t> ia(6);
    iarray(s.io, ia.data(), "CONCN. BOUNDARY ARRAY", 2, 3, 1, 1, 16);
    EXPECT_EQ(ia, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    std::vector<float> a(3);
    // The second record on unit 33 reads on from the third line of rows.txt, 7 8 9, and doubles it
    // to 14, 16, 18. Only one prompt for unit 33 appears on the console.
    rarray(s.io, a.data(), kName, 1, 3, 0, 1, 16);
    EXPECT_EQ(a, (std::vector<float>{14, 16, 18}));
    std::vector<float> u(4);
    rarray(s.io, u.data(), kName, 2, 2, 0, 1, 16);
    EXPECT_EQ(u, (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f}));
    EXPECT_EQ(s.con.str(), " Enter Name of Formatted File for Unit 33: \n"
                           " Enter Name of Unformatted File for Unit 44: \n");
    auto l = lines(s.listing());
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[1], std::string(21, ' ') +
                        "CONCN. BOUNDARY ARRAY    FOR LAYER  1 READ ON UNIT 33 USING FORMAT: \"               (3I3)\"");
    // Unformatted headings name no format: 52 columns here, with 40 leading blanks.
    EXPECT_EQ(l[7], std::string(40, ' ') + kName24 + " READ UNFORMATTED ON UNIT 44");
    EXPECT_EQ(l[8], std::string(40, ' ') + std::string(52, '-'));
}

// The heading is written before the values are read. A record holding one float for two elements
// then stops the read with status 2.
TEST(ArrayRecords, UnformattedHeadingWithLayerAndShortRecord)
{
    std::string dir = scratch("arr-unf-short");
    writeFile(dir + "/vals.bin", record("") + record(f32(1.0f)));
    writeFile(dir + "/in.txt", ctl("-7", "0", "", "-1"));
    Session s(dir, "vals.bin\n");
    s.openListing();
    s.io.openIn(1, "in.txt");
    std::vector<float> a(2);
    EXPECT_EQ(status([&] { rarray(s.io, a.data(), kName, 1, 2, 4, 1, 16); }), 2);
    auto l = lines(s.listing());
    ASSERT_EQ(l.size(), 3u);
    // Layer 4 adds " FOR LAYER  4", making the heading 65 columns, indented 33.
    EXPECT_EQ(l[1], std::string(33, ' ') + kName24 + " FOR LAYER  4 READ UNFORMATTED ON UNIT  7");
    EXPECT_EQ(l[2], std::string(33, ' ') + std::string(65, '-'));
}

TEST(ArrayRecords, ZoneLimits)
{
    // "200*1.5" sets all 200 zone values to 1.5 through a repeat count. The single zone code 200
    // then selects the last of them.
    std::string many = ctl("102", "0", "(1F10.0)", "-1") + "200\n200*1.5\n       200.\n";
    Reader ok("arr-zones-200", many);
    std::vector<float> a(1);
    rarray(ok.s.io, a.data(), kName, 1, 1, 0, 1, 16);
    EXPECT_EQ(a[0], 1.5f);

    Reader r("arr-zones-201", ctl("102", "0", "(1F10.0)", "-1") + "201\n");
    // A count of 201 zones is refused with status 1 before any zone value is read.
    EXPECT_EQ(status([&] { rarray(r.s.io, a.data(), kName, 1, 1, 0, 1, 16); }), 1);
    EXPECT_EQ(r.s.con.str(), " ERROR: MAXIMUM NUMBER OF ZONES EXCEEDED\n"
                             " INCREASE DIMENSION OF [NZMAX] IN SUBROUTINE [RARRAY]\n");
    Reader ri("arr-izones-201", ctl("102", "0", "(1I10)", "-1") + "201\n");
    std::vector<std::int32_t> ia(1);
    EXPECT_EQ(status([&] { iarray(ri.s.io, ia.data(), "CONCN. BOUNDARY ARRAY", 1, 1, 0, 1, 16); }), 1);
    // The integer message begins with a blank line and names IARRAY; the real one starts directly
    // and names RARRAY.
    EXPECT_EQ(ri.s.con.str(), "\n ERROR: MAXIMUM NUMBER OF ZONES EXCEEDED\n"
                              " INCREASE DIMENSION OF [NZMAX] IN SUBROUTINE [IARRAY]\n");
}

TEST(ArrayRecords, OutOfRangeBlocksAndZoneCodesAreRefused)
{
    // Each case reads a 3-by-2 integer array. Rows 2 to 4 pass row 3, and column 0 lies below
    // column 1. Zone code 3 exceeds the two zones and -1 lies below 0. Every case stops with
    // status 1 and its message on the console.
    struct Case {
        const char* name;
        std::string input;
        const char* message;
    } cases[] = {
        {"arr-block-row", ctl("101", "0", "", "-1") + "1\n2 4 1 2 5\n", "BLOCK OUTSIDE"},
        {"arr-block-col", ctl("101", "0", "", "-1") + "1\n1 1 0 2 5\n", "BLOCK OUTSIDE"},
        {"arr-zone-high", ctl("102", "0", "(2I10)", "-1") + "2\n5 6\n         1         3\n         0         0\n         0         0\n",
         "ZONE CODE OUTSIDE"},
        {"arr-zone-neg", ctl("102", "0", "(2I10)", "-1") + "2\n5 6\n        -1         1\n         0         0\n         0         0\n",
         "ZONE CODE OUTSIDE"},
    };
    for (const auto& c : cases) {
        Reader r(c.name, c.input);
        std::vector<std::int32_t> ia(6, 0);
        EXPECT_EQ(status([&] { iarray(r.s.io, ia.data(), "CONCN. BOUNDARY ARRAY", 3, 2, 0, 1, 16); }), 1) << c.name;
        EXPECT_NE(r.s.con.str().find(c.message), std::string::npos) << c.name << r.s.con.str();
    }
    // A block with its limits reversed sets nothing and is no error.
    Reader e("arr-block-empty", ctl("101", "0", "", "-1") + "1\n9 1 1 1 5\n");
    std::vector<std::int32_t> ia(6, 0);
    iarray(e.s.io, ia.data(), "CONCN. BOUNDARY ARRAY", 3, 2, 0, 1, 16);
    EXPECT_EQ(ia, std::vector<std::int32_t>(6, 0));
}

TEST(ArrayRecords, BadRecordsAreInputErrors)
{
    // Each record stops the read with status 2: a read flag that is no number, a flag-100 record
    // with no data line after it, a format with an unknown letter, and a free-form value that is
    // no number.
    const char* inputs[] = {
        "      abcd         0\n",
        "       100         0            (8F10.0)\n",
        "       100         0            (8Q10.0)\n       1.0       2.0\n",
        "       103         0\n1 x\n",
    };
    int n = 0;
    for (const char* in : inputs) {
        Reader r("arr-bad-" + std::to_string(n++), in);
        std::vector<float> a(2);
        EXPECT_EQ(status([&] { rarray(r.s.io, a.data(), kName, 1, 2, 0, 1, 16); }), 2) << in;
    }
}

// The text import's plain routines: reading the file, the delimited splitter,
// the fixed-width widths and cutter, the presets of a run and the column records.
#include "ImportUtils.h"

#include <Scratch.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A scratch folder named after the running test, so the files of one test do not meet those of
// another.
QString TestFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromStdString(pdtest::scratchFolder(std::string("import_") + info->name()).string());
}

// The file is truncated first and its path returned, so a test can write and pass a file in one
// expression; a failed open is recorded as a test failure.
QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

// The imported lines are read from index 1 to ImportLineCount; index 0 is not part of the text.
QStringList Lines(const TImportWizardState& s)
{
    QStringList l;
    for (int i = 1; i <= s.ImportLineCount; ++i)
        l << s.ImportLines[std::size_t(i)];
    return l;
}

// Lines are appended after whatever a default state already holds in ImportLines, and the count is
// set to match. Since Lines reads from index 1, this relies on that default holding one entry.
TImportWizardState WithLines(const QStringList& lines)
{
    TImportWizardState s;
    for (const QString& l : lines)
        s.ImportLines.push_back(l);
    s.ImportLineCount = int(lines.size());
    return s;
}

} // namespace

// Traced: with ', ' and consecutive on, 'a, b' gives a and b because the comma and blank form one
// separator; with consecutive off, an empty field appears between them. A trailing delimiter
// leaves an empty last field, and an empty or blank line gives no field. A quote other than the
// chosen qualifier stays as text.
TEST(ImportSplit, DelimitedLinesFollowTheDelimiterRules)
{
    struct Case {
        const char* line;
        const char* delimiters;
        bool consecutive;
        QChar qualifier;
        QStringList fields;
    };
    const QChar dq = u'"', sq = u'\'', none;
    const Case cases[] = {
        {"a,,c", ",", true, dq, {"a", "", "c"}},
        {"a, b", ", ", true, dq, {"a", "b"}},
        {"a, b", ", ", false, dq, {"a", "", "b"}},
        {"a  b", " ", false, dq, {"a", "b"}},           // a blank after a blank never gives a field
        {"a;;b", ";", false, dq, {"a", "", "b"}},
        {"a,;b", ",;", true, dq, {"a", "b"}},           // different delimiters in a run: one separator
        {"a,;b", ",;", false, dq, {"a", "", "b"}},
        {"\"x, y\",z", ",", true, dq, {"x, y", "z"}},  // quoted comma stays, quotes dropped
        {"'x,y',z", ",", true, sq, {"x,y", "z"}},
        {"'x,y',z", ",", true, dq, {"'x", "y'", "z"}},
        {"\"x,y\",z", ",", true, none, {"\"x", "y\"", "z"}},
        {"\tA\tB", "\t", true, dq, {"", "A", "B"}},    // a leading Tab keeps an empty first field
        {"   A\tB  ", "\t", true, dq, {"A", "B"}},     // a leading blank is trimmed first
        {",a", ",", true, dq, {"", "a"}},
        {"a|b|", "|", true, dq, {"a", "b", ""}},
        {"", ",", true, dq, {}},
        {"    ", ",", true, dq, {}},
        {"one field", "", true, dq, {"one field"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitDelimitedLine(QString::fromLatin1(c.line), QString::fromLatin1(c.delimiters), c.consecutive,
                                     c.qualifier),
                  c.fields)
            << c.line << " [" << c.delimiters << "] consecutive " << c.consecutive;
}

TEST(ImportSplit, LayoutGivesDelimitersQualifierAndStartRow)
{
    // ImportDelimiters lists the checked boxes in the order Tab, Space, Semicolon, Comma, Other.
    // Other counts only when it is checked and its text is not blank.
    TImportLayout l;
    l.Tab = true;
    l.Space = true;
    l.SemiColon = true;
    l.Comma = true;
    l.Other = true;
    l.OtherText = "|";
    EXPECT_EQ(ImportDelimiters(l), "\t ;,|");
    l.OtherText = " ";   // a blank Other box does not count
    EXPECT_EQ(ImportDelimiters(l), "\t ;,");
    l.Other = false;
    l.OtherText = "|";
    EXPECT_EQ(ImportDelimiters(l), "\t ;,");
    // Selection 2 clears the other boxes and leaves only the semicolon, following that same order.
    SetSingleDelimiterSelection(l, 2);
    EXPECT_EQ(ImportDelimiters(l), ";");

    // A default layout qualifies with double quotes; QualifierNone gives a null QChar, which the
    // splitter treats as no qualifier.
    EXPECT_EQ(ImportQualifier(l), QChar(u'"'));
    l.QualifierIndex = QualifierSingleQuote;
    EXPECT_EQ(ImportQualifier(l), QChar(u'\''));
    l.QualifierIndex = QualifierNone;
    EXPECT_TRUE(ImportQualifier(l).isNull());

    // The start row text is trimmed and read against 5 lines. Text that is empty, not a number, 0
    // or past the last line falls back to row 1.
    for (auto [text, row] : std::initializer_list<std::pair<const char*, int>>{
             {"3", 3}, {" 2 ", 2}, {"", 1}, {"x", 1}, {"0", 1}, {"6", 1}, {"5", 5}})
    {
        l.StartRowText = text;
        EXPECT_EQ(ImportStartRow(l, 5), row) << text;
    }
}

// The start row fixes the column count: with row 2, 'a,b,c' gives three fields and the row count
// runs from there to the end (3). Longer rows are cut and shorter ones padded with empty fields.
TEST(ImportSplit, DelimitedTableTakesItsColumnsFromTheStartRow)
{
    TImportWizardState s = WithLines({"title line", "a,b,c", "1,2,3,4,5", "x,y"});
    s.Layout.Delimited = true;
    SetSingleDelimiterSelection(s.Layout, 3);
    s.Layout.StartRowText = "2";
    const TImportTable t = DefineImportTable(s);
    EXPECT_EQ(t.StartRow, 2);
    EXPECT_EQ(t.FieldCount, 3);
    EXPECT_EQ(t.RowCount, 3);
    EXPECT_EQ(ImportRowFields(s, t, 1), QStringList({"a", "b", "c"}));   // line 1 is not seen
    EXPECT_EQ(ImportRowFields(s, t, 2), QStringList({"1", "2", "3"}));   // fourth and fifth dropped
    EXPECT_EQ(ImportRowFields(s, t, 3), QStringList({"x", "y", ""}));    // third column empty
    EXPECT_EQ(CheckImportColumnLimit(t), "");
}

// Widths run from one column's start to the next. The start line's values begin at 0, 10 and 20,
// so the first two are 10 wide and the last takes the 10 of the one before.
TEST(ImportSplit, FixedWidthWidthsAndCutter)
{
    const QChar dq = u'"';
    const QString start = "MW-1      12.5      0.003";
    EXPECT_EQ(CalculateFixedColWidths(start, dq), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(CountFixedWidthColumns(start, dq), 3);
    // A longer third value loses its excess; a short line leaves columns empty.
    const std::vector<int> w{10, 10, 10};
    // Each cut is trimmed, and the 13-character third value keeps its first 10 characters.
    EXPECT_EQ(CutFixedWidthLine("MW-12     7.25      0.00012345678", w, dq),
              QStringList({"MW-12", "7.25", "0.00012345"}));
    EXPECT_EQ(CutFixedWidthLine("MW-3", w, dq), QStringList({"MW-3", "", ""}));
    EXPECT_EQ(CutFixedWidthLine("", w, dq), QStringList({"", "", ""}));

    // Leading blanks belong to the first column; the last column takes the one before.
    EXPECT_EQ(CalculateFixedColWidths("  ab  cde   f", dq), (std::vector<int>{6, 6, 6}));
    // One column keeps its own length; trailing blanks do not count.
    EXPECT_EQ(CalculateFixedColWidths("abc   ", dq), (std::vector<int>{3}));
    // An empty line still gives one column, of width 0.
    EXPECT_EQ(CalculateFixedColWidths("", dq), (std::vector<int>{0}));
    // Blanks inside qualifiers do not separate; qualifiers are not counted.
    EXPECT_EQ(CalculateFixedColWidths("\"a b\"  cc  d", dq), (std::vector<int>{5, 4, 4}));
    // Traced: the quoted first column spans 7 characters up to cc, and dropping its two qualifiers
    // leaves 5. The cutter skips qualifiers the same way, so widths 5, 4, 4 return 'a b' without
    // quotes.
    EXPECT_EQ(CountFixedWidthColumns("\"a b\"  cc  d", dq), 3);
    EXPECT_EQ(CutFixedWidthLine("\"a b\"  cc  d", {5, 4, 4}, dq), QStringList({"a b", "cc", "d"}));
    // The width list stops at its capacity.
    EXPECT_EQ(CalculateFixedColWidths("a b c d e", dq, 3).size(), 3u);
}

// Widths come from the start row, not the header; the 15-character last value of row 2 is cut to
// its first 10.
TEST(ImportSplit, FixedWidthTableAndStartRow)
{
    TImportWizardState s = WithLines({"Well      Conc      Unit", "MW-1      12.5      0.003",
                                      "MW-2      8         0.0045678901234"});
    s.Layout.Delimited = false;
    s.Layout.StartRowText = "2";
    const TImportTable t = DefineImportTable(s);
    EXPECT_EQ(t.FieldCount, 3);
    EXPECT_EQ(t.Widths, (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(t.RowCount, 2);
    EXPECT_EQ(ImportRowFields(s, t, 1), QStringList({"MW-1", "12.5", "0.003"}));
    EXPECT_EQ(ImportRowFields(s, t, 2), QStringList({"MW-2", "8", "0.00456789"}));
}

// Traced: a start row of 101 comma fields is refused, and moving the start row to the 100-field
// line clears the message. A fixed-width start row of 1001 columns keeps its true field count but
// reads only 1000 columns and widths; 101 fixed-width columns are readable but exceed the 100
// column records.
TEST(ImportSplit, ColumnLimitsAreNamedAtStepTwo)
{
    QStringList words;
    for (int i = 1; i <= 101; ++i)
        words << QString::number(i);
    TImportWizardState s = WithLines({words.join(','), words.mid(0, 100).join(',')});
    SetSingleDelimiterSelection(s.Layout, 3);
    s.Layout.Delimited = true;
    EXPECT_EQ(CheckImportColumnLimit(DefineImportTable(s)),
              "The start row has 101 fields: at most 100 columns can be imported.");
    s.Layout.StartRowText = "2";
    EXPECT_EQ(CheckImportColumnLimit(DefineImportTable(s)), "");

    QStringList many;
    for (int i = 1; i <= 1001; ++i)
        many << "x";
    s = WithLines({many.join(' ')});
    s.Layout.Delimited = false;
    const TImportTable t = DefineImportTable(s);
    EXPECT_EQ(t.FieldCount, 1001);
    EXPECT_EQ(t.ColumnCount, 1000);
    EXPECT_EQ(t.Widths.size(), 1000u);
    EXPECT_EQ(ImportRowFields(s, t, 1).size(), 1000);
    EXPECT_EQ(CheckImportColumnLimit(t), "The start row has 1001 fixed-width columns: at most 1000 can be read.");
    // Fixed-width columns beyond the 100 column records are refused too.
    s = WithLines({many.mid(0, 101).join(' ')});
    s.Layout.Delimited = false;
    EXPECT_EQ(CheckImportColumnLimit(DefineImportTable(s)),
              "The start row has 101 fields: at most 100 columns can be imported.");
}

// CRLF and LF files read alike. Trailing blanks and the 0x1A byte at a line's end are dropped, an
// empty line stays empty, and a last line without a line end is still read.
TEST(ImportRead, LineEndsBlanksAndCodePage)
{
    const QString dir = TestFolder();
    TImportWizardState a, b;
    bool failed = true;
    QString msg;
    ReadImportFile(a, WriteFile(dir + "/crlf.txt", "MW-1\t5 \r\n\r\nMW-2\t7\x1a\r\n"), failed, msg);
    EXPECT_FALSE(failed) << msg.toStdString();
    ReadImportFile(b, WriteFile(dir + "/lf.txt", "MW-1\t5\n\nMW-2\t7"), failed, msg);
    EXPECT_FALSE(failed);
    EXPECT_EQ(Lines(a), QStringList({"MW-1\t5", "", "MW-2\t7"}));
    EXPECT_EQ(Lines(b), Lines(a));
    EXPECT_EQ(a.LongestImportLine, 1);  // the first of the longest

    ReadImportFile(a, WriteFile(dir + "/blank.txt", "\r\n  \r\n\t\r\n"), failed, msg);
    EXPECT_FALSE(failed);
    EXPECT_EQ(Lines(a), QStringList({"", "", ""}));
    EXPECT_EQ(a.LongestImportLine, 1);

    // A lone 0xE9 byte, not valid UTF-8, is read as é, and the second line becomes the longest.
    ReadImportFile(a, WriteFile(dir + "/latin1.csv", "ab\n\xe9t\xe9 X,3\n"), failed, msg);
    EXPECT_EQ(Lines(a), QStringList({"ab", QString::fromUtf8("\xc3\xa9t\xc3\xa9 X,3")}));
    EXPECT_EQ(a.LongestImportLine, 2);
}

// The path is trimmed before use, so the message names the file without the blanks around it; an
// empty file is refused for having no records.
TEST(ImportRead, RefusalsNameTheFile)
{
    const QString dir = TestFolder();
    TImportWizardState s;
    bool failed = false;
    QString msg;
    const QString empty = WriteFile(dir + "/empty.txt", "");
    ReadImportFile(s, " " + empty + " ", failed, msg);
    EXPECT_TRUE(failed);
    EXPECT_EQ(msg, "There are no records in " + empty);

    // A missing file and a folder both fail to open and give the same access message.
    for (const QString& path : {dir + "/missing.txt", dir})
    {
        ReadImportFile(s, path, failed, msg);
        EXPECT_TRUE(failed);
        EXPECT_EQ(msg, "ERROR:  Could not access " + path);
    }
    // A table, an image or a UTF-16 export holds NUL bytes.
    const QString utf16 = WriteFile(dir + "/utf16.txt", QByteArray("M\0W\0-\0" "1\0\r\0\n\0", 12));
    ReadImportFile(s, utf16, failed, msg);
    EXPECT_TRUE(failed);
    EXPECT_EQ(msg, "ERROR:  Could not access " + utf16);
    // After the refusal the state holds no lines.
    EXPECT_EQ(s.ImportLineCount, 0);
}

// Exactly MaxImportLines lines are read; one more line, even without a line end, refuses the whole
// file.
TEST(ImportRead, LineLimit)
{
    const QString dir = TestFolder();
    QByteArray text;
    for (int i = 0; i < MaxImportLines; ++i)
        text += "MW,1\r\n";
    TImportWizardState s;
    bool failed = true;
    QString msg;
    ReadImportFile(s, WriteFile(dir + "/full.txt", text), failed, msg);
    EXPECT_FALSE(failed);
    EXPECT_EQ(s.ImportLineCount, MaxImportLines);
    const QString over = WriteFile(dir + "/over.txt", text + "x");
    ReadImportFile(s, over, failed, msg);
    EXPECT_TRUE(failed);
    EXPECT_EQ(msg, over + " has more than 100000 lines: the text import reads at most 100000 lines.");
}

// Each preset starts from a layout and options changed away from their defaults, to show what is
// reset. Delimiting follows the extension regardless of letter case, while .dat and a name without
// an extension switch to fixed width and leave the delimiter boxes as they were.
TEST(ImportPresets, ByExtension)
{
    struct Case {
        const char* name;
        bool delimited;
        const char* delimiters;  // after starting from Semicolon + Other "|"
    };
    const Case cases[] = {
        {"/d/data.csv", true, ","}, {"/d/DATA.TXT", true, "\t"}, {"/d/x.prn", false, " "},
        {"/d/x.dat", false, ";|"},  {"/d/noext", false, ";|"},
    };
    for (const Case& c : cases) {
        TImportWizardState s;
        s.Layout.Tab = false;
        s.Layout.SemiColon = true;
        s.Layout.Other = true;
        s.Layout.OtherText = "|";
        s.Layout.Consecutive = false;
        s.Layout.QualifierIndex = QualifierNone;
        s.Layout.StartRowText = "4";
        s.StationColumn = 3;
        s.NewStationOption = 2;
        s.DuplicateOption = 1;
        SetImportColumnToSTNS(s, 3);
        PresetImportWizard(s, c.name);
        EXPECT_EQ(s.Layout.Delimited, c.delimited) << c.name;
        EXPECT_EQ(ImportDelimiters(s.Layout), c.delimiters) << c.name;
        // Whatever the extension, the start row, consecutive handling, qualifier, station column,
        // both options and the sampled columns are reset.
        EXPECT_EQ(s.Layout.StartRowText, "1");
        EXPECT_TRUE(s.Layout.Consecutive);
        EXPECT_EQ(s.Layout.QualifierIndex, QualifierDoubleQuote);
        EXPECT_EQ(s.StationColumn, 0);
        EXPECT_EQ(s.NewStationOption, 1);
        EXPECT_EQ(s.DuplicateOption, 2);
        EXPECT_EQ(s.CoordSysID, "00001");
        for (int n : {1, 3, 100}) {
            const TImportColumnSpec& col = s.ImportColumns[std::size_t(n)];
            EXPECT_EQ(col.ColType, ImportColSkip);
            EXPECT_EQ(col.ItemID + col.GroupID + col.UnitID, "000000000000000");
            EXPECT_EQ(col.ColDesc, QString::number(n) + " - SKIP");
        }
    }
}

// Traced: the chemical description trims the chemical name, event name and ID, giving '3 - PCE
// (ug/L):   Event 3' and ItemID 00007. A coordinate number of 2 becomes ItemID 00002 with its unit
// ID, and an untouched column stays SKIP from the preset.
TEST(ImportColumns, DescriptionsTitlesAndTheStationColumn)
{
    TImportWizardState s;
    PresetImportWizard(s, "x.csv");
    s.ImportFieldCount = 4;
    SetImportColumnToSTNS(s, 1);
    SetImportColumnToCRDS(s, 2, 2, "Northing  ", "00022");
    SetImportColumnToCHEM(s, 3, " 00007 ", "00003", "00011", "PCE ", "ug/L", "Event 3  ");
    EXPECT_EQ(s.ImportColumns[1].ColDesc, "1 - Monitoring Stations");
    EXPECT_EQ(s.ImportColumns[2].ColDesc, "2 - Northing Coordinates ");
    EXPECT_EQ(s.ImportColumns[3].ColDesc, "3 - PCE (ug/L):   Event 3");
    const TImportColumnSpec& crd = s.ImportColumns[2];
    EXPECT_EQ(crd.ColType, ImportColCoords);
    EXPECT_EQ(crd.ItemID + "|" + crd.GroupID + "|" + crd.UnitID, "00002|00001|00022");
    const TImportColumnSpec& chem = s.ImportColumns[3];
    EXPECT_EQ(chem.ColType, ImportColChem);
    EXPECT_EQ(chem.ItemID + "|" + chem.GroupID + "|" + chem.UnitID, "00007|00003|00011");
    EXPECT_EQ(ImportColumnTitle(s, 1), "1 - STNS");
    EXPECT_EQ(ImportColumnTitle(s, 2), "2 - CRDS");
    EXPECT_EQ(ImportColumnTitle(s, 3), "3 - CHEM");
    EXPECT_EQ(ImportColumnTitle(s, 4), "4 - SKIP");

    EXPECT_EQ(s.StationColumn, 1);
    EXPECT_TRUE(ImportStationColumnDefined(s));
    // Any other type given to the STNS column clears it.
    SetImportColumnToCHEM(s, 1, "00007", "00003", "00011", "PCE", "ug/L", "Event 3");
    EXPECT_EQ(s.StationColumn, 0);
    EXPECT_FALSE(ImportStationColumnDefined(s));
    // Setting STNS elsewhere moves the station column, and skipping a column that is not the
    // station column leaves it in place.
    SetImportColumnToSTNS(s, 4);
    SetImportColumnToSKIP(s, 2);
    EXPECT_EQ(s.StationColumn, 4);
    // A STNS column beyond the columns of a changed split blocks Next.
    s.ImportFieldCount = 3;
    EXPECT_FALSE(ImportStationColumnDefined(s));
    // Skipping the station column itself clears it and resets its description.
    SetImportColumnToSKIP(s, 4);
    EXPECT_EQ(s.StationColumn, 0);
    EXPECT_EQ(s.ImportColumns[4].ColDesc, "4 - SKIP");
}

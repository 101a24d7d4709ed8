/*
 * Tests the text conversions the map settings files rely on. Colour values convert to names or "$"
 * hex and back. The two-line font record is written by TTextWriter and read by TTextReader. Only
 * the integer 1 counts as true. A save cut short by a full disk leaves the earlier file whole. The
 * font-record tests share the global TableOpenError flag, so each clears it before reading, and
 * the error test clears it again when done.
 */
#include "NumberFormat.h"
#include "ReadTXT.h"
#include "FileSizeLimit.h"
#include "Scratch.h"

#include <QDir>
#include <QFontInfo>

#include <gtest/gtest.h>

TEST(ColourText, NamesHexAndDecimal)
{
    struct Case {
        TColor color;
        const char* text;
    };
    // Each pair round-trips. A value with a name prints as the name, any other prints as "$" and
    // eight hex digits, and both forms parse back to the same value.
    const Case cases[] = {
        {0x00000000, "clBlack"}, {0x00800000, "clNavy"}, {0x00FFFFFF, "clWhite"}, {0x8000000F, "clBtnFace"},
        {0x80000018, "clInfoBk"}, {0x1FFFFFFF, "clNone"}, {0x00DADADA, "$00DADADA"}, {0x00010203, "$00010203"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToText(c.color), c.text);
        // Starts nonzero so that a parse which never writes its output cannot pass the clBlack
        // case.
        TColor back = 1;
        ASSERT_TRUE(TextToColor(c.text, back)) << c.text;
        EXPECT_EQ(back, c.color) << c.text;
    }
    TColor c = 0;
    // Names are matched without regard to case or surrounding blanks, and a plain decimal such as
    // "255" is read as a number.
    EXPECT_TRUE(TextToColor("  CLNAVY ", c));
    EXPECT_EQ(c, 0x00800000u);
    EXPECT_TRUE(TextToColor("$00dadada", c));
    EXPECT_EQ(c, 0x00DADADAu);
    EXPECT_TRUE(TextToColor("255", c));
    EXPECT_EQ(c, 0x000000FFu);
    // Each is rejected: empty text, a name with extra letters, "$" with no digits or with nine, a
    // decimal with a letter, and a name lacking its "cl" prefix.
    for (const char* bad : {"", "clNavyBlue", "$", "$123456789", "12a", "navy"})
        EXPECT_FALSE(TextToColor(bad, c)) << bad;
    // The throwing form raises EConvertError where TextToColor returns false.
    EXPECT_THROW(StringToColor("navy"), EConvertError);
}

TEST(FontRecord, WritesTwoLinesAndReadsThemBack)
{
    TFontSpec f;
    f.Name = "Arial";
    f.Size = 12;
    f.Color = 0x00800000;
    f.Bold = true;
    f.Underline = true;
    TTextWriter w;
    WriteFontRecord(w, f);
    // The second line holds four style characters in the order bold, italic, underline, strikeout,
    // then the size right-aligned in a fixed field, then the colour name.
    EXPECT_EQ(w.Bytes(), QByteArray("Arial\r\n1010              12   clNavy\r\n"));
    TTextReader r(w.Bytes());
    TFontSpec g;
    // Failure is reported only through this global, so it is cleared first to make the check below
    // mean something.
    TableOpenError = false;
    ReadFontRecord(r, g);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(g, f);
    // Colour names in any case, LF line ends, other style characters unset.
    TTextReader r2(QByteArray("Times New Roman\n01x1 9 CLRED\n"));
    ReadFontRecord(r2, g);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(g.Name, "Times New Roman");
    EXPECT_EQ(g.Size, 9);
    EXPECT_EQ(g.Color, 0x000000FFu);
    EXPECT_FALSE(g.Bold);
    EXPECT_TRUE(g.Italic);
    EXPECT_FALSE(g.Underline);
    EXPECT_TRUE(g.StrikeOut);
}

TEST(FontRecord, ErrorsSetTheFlagAndKeepWhatWasSet)
{
    struct Case {
        const char* bytes;
        const char* name;   // the name afterwards
        int size;
    };
    // The name is not replaced unless the second line's size parses, so the first two cases keep
    // "Arial" and 8. An unknown colour is found after the name and size are stored, so only that
    // case changes them. The colour stays clBlack in every case.
    const Case cases[] = {
        {"Courier\r\n", "Arial", 8},                       // second line missing
        {"Courier\r\n1000   big   clRed\r\n", "Arial", 8},  // size no integer
        {"Courier\r\n1000   10   purple\r\n", "Courier", 10},  // colour unknown: name and size set
    };
    for (const Case& c : cases) {
        TFontSpec f;
        f.Name = "Arial";
        f.Size = 8;
        f.Bold = true;
        TTextReader r{QByteArray(c.bytes)};
        TableOpenError = false;
        ReadFontRecord(r, f);
        EXPECT_TRUE(TableOpenError) << c.bytes;
        EXPECT_EQ(f.Name, c.name);
        EXPECT_EQ(f.Size, c.size);
        EXPECT_TRUE(f.Bold);
        EXPECT_EQ(f.Color, clBlack);
    }
    // Leaves the shared flag clear for later tests.
    TableOpenError = false;
}

TEST(FontRecord, KeepsTheStoredNameNotTheSubstitute)
{
    TFontSpec f;
    f.Name = "Arial";
    f.Size = 8;
    // The system may draw with another family, but FromQFont must still give back the stored name.
    const QFont q = f.ToQFont();
    // Whatever family the system draws with, the record keeps "Arial".
    EXPECT_EQ(TFontSpec::FromQFont(q, Qt::black).Name, "Arial");
    f.Name = "No Such Font Family";
    EXPECT_EQ(TFontSpec::FromQFont(f.ToQFont(), Qt::black).Name, "No Such Font Family");
    // Shows that a substitute family really is used for an unknown name, so the check above tests
    // the kept name and not the drawn one.
    EXPECT_NE(QFontInfo(f.ToQFont()).family(), "No Such Font Family");
}

TEST(BooleanNumbers, OnlyOneIsTrue)
{
    // Only 1 maps to true, so 2 and -1 are false as well as 0.
    EXPECT_TRUE(IntegerToBoolean(1));
    for (int i : {0, 2, -1})
        EXPECT_FALSE(IntegerToBoolean(i));
    EXPECT_EQ(BooleanToInteger(true), 1);
    EXPECT_EQ(BooleanToInteger(false), 0);
}

// A text file saved over an old one on a disk that fills part-way (the
// table export, the chart settings): refused, and the old file stays whole,
// whether the new text is small enough to wait in the write buffer until the
// end or not.
TEST(TextWriter, SaveCutShortKeepsTheOldFile)
{
    // Three lines stay in the write buffer until the end, while 20000 lines are flushed during the
    // save. Each line is "1.5\t2.5" plus CR LF, 9 bytes.
    const QString dir = QString::fromStdString(pdtest::scratchFolder("textwriter_full").string());
    const QString path = dir + "/Table.txt";
    const std::string old(2000, 'o');
    for (const int lines : {3, 20000}) {
        SCOPED_TRACE(lines);
        pdtest::writeFile(path.toStdString(), old);
        TTextWriter w;
        for (int i = 0; i < lines; ++i)
            w.WriteLine(QStringLiteral("1.5\t2.5"));
        {
            // Within this block files are limited to 8 bytes, less than one 9-byte line, so the
            // save must fail part-way.
            pdtest::FileSizeLimit limit(8);
            ASSERT_TRUE(limit.set()) << "the file size limit cannot be set here";
            EXPECT_FALSE(w.SaveToFile(path));
        }
        const std::string left = pdtest::readFile(path.toStdString());
        EXPECT_TRUE(left == old) << "the old file is now " << left.size() << " bytes long";
        // The folder holds nothing but Table.txt, so the failed save leaves no extra file behind.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files).join(" ").toStdString(), "Table.txt");
        // Once the limit's scope has ended, the same writer saves in full: 3 lines give 27 bytes,
        // and 20000 lines give 180000.
        ASSERT_TRUE(w.SaveToFile(path));
        EXPECT_EQ(pdtest::readFile(path.toStdString()).size(), size_t(lines) * 9);
    }
}

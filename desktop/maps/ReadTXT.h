#pragma once
// Conventions of the program's own text files: colours as colour text, fonts
// as a two-line font record, Booleans as 1 and 0. Files are Latin-1 bytes with
// CR LF line ends; readers accept LF alone too.

#include "Declare.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

// ------------------------------------------------------------ colour text
// A named colour ("clNavy") or "$" and 8 upper-case hex digits ("$00DADADA").
QString ColorToText(TColor color);
// Reads a colour name (any case) or a number ("$" hex or decimal), blanks
// around ignored. False when the text is neither.
bool TextToColor(const QString& text, TColor& color);
// The same, raising EConvertError for a text that is no colour.
TColor StringToColor(const QString& text);

// ------------------------------------------------------------ fonts
// A font as the text files keep it: the stored name (never the family the
// system substitutes), size in points, colour and styles.
struct TFontSpec {
    QString Name;
    int Size = 8;
    TColor Color = clBlack;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const TFontSpec&) const = default;

    QFont ToQFont() const;
    QColor ToQColor() const { return TColorToQColor(Color); }
    // Name, size and styles of a QFont (its requested family), with a colour.
    static TFontSpec FromQFont(const QFont& font, const QColor& color);
    static TFontSpec FromDefault(const TFontDefault& font);
};

// ------------------------------------------------------------ text files
// Lines of a text file being written (CR LF after each).
class TTextWriter {
public:
    void WriteLine(const QString& line);
    const QByteArray& Bytes() const { return bytes_; }
    // Writes the bytes to the file; false when it cannot be written.
    bool SaveToFile(const QString& path) const;

private:
    QByteArray bytes_;
};

// Lines of a text file being read (CR LF or LF).
class TTextReader {
public:
    TTextReader() = default;
    explicit TTextReader(const QByteArray& bytes);
    // False when the file cannot be opened.
    bool LoadFromFile(const QString& path);
    bool AtEnd() const { return pos_ >= lines_.size(); }
    // The next line; false (line empty) at the end.
    bool ReadLine(QString& line);

private:
    QStringList lines_;
    qsizetype pos_ = 0;
};

// Line 1 the font name; line 2 the four style digits (bold, italic,
// underline, strike-out), six blanks, the size right-aligned in 10, three
// blanks, the colour text.
void WriteFontRecord(TTextWriter& F, const TFontSpec& Font);
// Reads a font record into Font: name, size and colour in that order, then
// the styles. Any error sets TableOpenError and leaves what was set before.
void ReadFontRecord(TTextReader& F, TFontSpec& Font);

// ------------------------------------------------------------ Booleans
bool IntegerToBoolean(int I);
int BooleanToInteger(bool B);

// ------------------------------------------------------------ radial-diagram property file
// The .krd file of the radial-diagram property set. The map settings, id
// lists, fonts and pens come from (and go to) the property set's globals.
// ErrorFlag of the writer is not used.
void WritePropertyFile(TTextWriter& F, const QString& Title1, const QString& Title2, const TDiagramSpecs& Diagrams,
                       const TSeriesSpecs& Series, const TAxisSpecs& Axes, int NumDiagrams, int NumSeries,
                       int NumAxes, int NDflag, bool ErrorFlag, double NMConc);
// Reads the file; a format error shows its context text in a warning, sets
// ErrorFlag and stops (what was read stays; the axes are not finished).
void ReadPropertyFile(TTextReader& F, QString& Title1, QString& Title2, TDiagramSpecs& Diagrams,
                      TSeriesSpecs& Series, TAxisSpecs& Axes, int& NumDiagrams, int& NumSeries, int& NumAxes,
                      int& NDflag, bool& ErrorFlag, double& NMConc);
// A real in the file's general form: at most 8 significant digits, plain
// from 0.00001 up to 8 integer digits, else scientific ("1.5E-07").
QString PropertyFileReal(double value);

#pragma once
// The model file (*.QV): a plain text file of sections, each opened by a
// header line, with numbered records. WriteModelFile writes the model globals,
// ReadModelFile reads them back. Lines end with CR LF; the reader takes CR LF
// and LF alike. Texts are Latin-1.
//
// Reading: numbers are blank-separated tokens from the current position (a
// token may lie on a following line); after a record's numbers the rest of
// its line is passed over; a text record is a whole line. A number missing at
// the end of the file reads as 0 and a missing text as empty. Any other bad
// record stops the reading with "ERROR IN <section>: Record <tag>." and sets
// TableOpenError; the values read so far stay.

#include "QuorvantisGlobals.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <vector>

class QIODevice;

// The file dialog of the model file.
struct TModelFileDialogSettings {
    QString Title = QStringLiteral("Save As");
    QString DefaultExt = QStringLiteral("QV");
    QString Filter = QStringLiteral("Text Document (*.QV)|*.QV|All Files (*.*)|*.*");
    QString RegistryValue = QStringLiteral("LastQuorvantisInputFile");
};

// Builds the text of a model file.
class TModelFileWriter {
public:
    void Line(const QString& text);      // a text line
    void Int(long long value, int width); // right-justified integer field
    void ID(const QString& id);          // a 5-digit id as an integer of width 10
    void Bool(bool value);               // 0 or 1, width 5
    void Real(double value);             // FloatToFileText: the value and one blank
    void Text(const QString& text);      // raw text within the current line
    void EndLine();
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Reads a model file's tokens and lines, keeping the section and record tag
// that an error message names.
class TModelFileReader {
public:
    explicit TModelFileReader(QByteArray bytes);
    QString Section;
    QString Tag;
    bool Failed = false;

    // Each returns false (and marks the reader failed) for a token that is not
    // a number of its kind; at the end of the file the value is 0.
    bool ReadReal(double& value);
    bool ReadInt(int& value);
    bool ReadBool(bool& value);          // 1 True, any other integer False
    bool ReadID(QString& id);            // an integer 0..99999 as a 5-digit id
    // The rest of the current line (no CR or LF); empty at the end.
    QString ReadLine();
    void SkipLine() { ReadLine(); }
    // Marks the reader failed at the current record.
    bool Fail();
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    bool NextToken(QString& token);
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

// One species: four lines (title; ids; Co, shut-off time, MW, Koc, rate;
// transformation and halogen flags).
void WriteSpeciesRecord(TModelFileWriter& file, int n, std::span<const TModelSpeciesSpec> species);
bool ReadSpeciesRecord(TModelFileReader& file, int n, std::span<TModelSpeciesSpec> species);

// An association list: the number of used slots among 1..cellCount, then one
// line per used slot: slot, station id, X. `prefix` is the record tag's
// section letters ("SA" or "ON"). Reading refuses a count above 1000 or a slot
// outside 1..1000; slots not named keep their contents.
void WriteCellAssocList(TModelFileWriter& file, std::span<const TCellStnAssocSpec> list, int cellCount);
bool ReadCellAssocList(TModelFileReader& file, const QString& prefix, std::span<TCellStnAssocSpec> list,
                       int& count);

// The whole model from the model globals, the save times (at most 1001
// written) and the species. False when the device did not take the text.
bool WriteModelFile(QIODevice& file, std::span<const double> saveTimes);
// The text WriteModelFile writes.
QByteArray ModelFileText(std::span<const double> saveTimes);

// Reads the whole file from the device into the model globals and the save
// times. On a bad record shows the message and sets TableOpenError (it never
// clears it). The section of sorbed-phase flags is read under its own guard:
// any failure there sets every SorbedDegradation False without a message.
void ReadModelFile(QIODevice& file, std::vector<double>& saveTimes);
void ReadModelFileText(const QByteArray& text, std::vector<double>& saveTimes);

// Reads n1 + n2 reals into values[1..n1 + n2] from a line whose first field
// (when it is a number) is passed over. A line that runs out of fields repeats
// its last field; a field that does not convert gives 1e31 for it and every
// later value. The line is trimmed and cut as it is read.
void ParseBlankSeparatedReals(QString& line, int n1, int n2, std::span<double> values);

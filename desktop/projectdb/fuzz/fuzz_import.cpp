// Fuzz target of the text import: arbitrary bytes through the reader, then the
// delimited splitter and the fixed-width widths and cutter, with the split
// settings taken from the first byte. Checks what the later steps rely on.
#include "ImportUtils.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints what failed and aborts, which the fuzzing engine reports as a crash on this input.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "import fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte sets the split options bit by bit and the second byte sets the start row and
    // qualifier; the remaining bytes are the file.
    if (size < 2)
        return 0;
    const uint8_t control = data[0];
    const uint8_t startRow = data[1];
    QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    TImportWizardState state;
    bool failed = true;
    QString message;
    ReadImportLines(state, buffer, QStringLiteral("fuzz.txt"), failed, message);
    if (failed) {
        // A refused file must come with a message and must leave no lines.
        Check(!message.isEmpty() && state.ImportLineCount == 0, "refusal without message");
        return 0;
    }
    Check(!bytes.contains('\0'), "NUL bytes read");
    Check(state.ImportLineCount >= 1 && state.ImportLineCount <= MaxImportLines, "line count");
    // ImportLines holds entries 1..ImportLineCount and index 0 goes unused, hence the +1.
    // LongestImportLine is an index into this array.
    Check(int(state.ImportLines.size()) == state.ImportLineCount + 1, "line array");
    Check(state.LongestImportLine >= 1 && state.LongestImportLine <= state.ImportLineCount, "longest line");
    for (int i = 1; i <= state.ImportLineCount; ++i) {
        const QString& line = state.ImportLines[std::size_t(i)];
        // Every stored line is trimmed on the right, so its last character is above a space.
        Check(line.isEmpty() || line.back().unicode() > ' ', "trailing blank or control character");
        Check(line.size() <= state.ImportLines[std::size_t(state.LongestImportLine)].size(), "longest line");
    }

    TImportLayout& l = state.Layout;
    // Example: control 0x45 gives Delimited, Space and Consecutive. The qualifier index adds bit 7
    // to startRow's low bit, so it ranges over 0..2.
    l.Delimited = control & 1;
    l.Tab = control & 2;
    l.Space = control & 4;
    l.SemiColon = control & 8;
    l.Comma = control & 16;
    l.Other = control & 32;
    l.OtherText = QString(QChar(u'|'));
    l.Consecutive = control & 64;
    l.QualifierIndex = (control >> 7) + (startRow & 1);
    // startRow 7 gives the text "3". DefineImportTable must bring any value from 0 to 127 into
    // 1..ImportLineCount, as checked below.
    l.StartRowText = QString::number(startRow >> 1);

    const TImportTable table = DefineImportTable(state);
    Check(table.StartRow >= 1 && table.StartRow <= state.ImportLineCount, "start row");
    Check(table.RowCount == state.ImportLineCount - table.StartRow + 1, "row count");
    Check(table.ColumnCount <= table.FieldCount, "column count");
    if (!table.Delimited) {
        Check(table.ColumnCount <= MaxFixedWidthColumns, "fixed-width capacity");
        Check(int(table.Widths.size()) == table.ColumnCount, "width list");
        for (int w : table.Widths)
            Check(w >= 0, "negative width");
    }
    const bool accepted = CheckImportColumnLimit(table).isEmpty();
    Check(accepted == (table.FieldCount <= MaxImportColumns), "column limit");
    // Every row of a table that step 2 accepts; a few rows of one it refuses.
    const int rows = accepted ? table.RowCount : std::min(table.RowCount, 3);
    for (int r = 1; r <= rows; ++r) {
        // Every row must split into exactly ColumnCount fields, whether delimited or cut by the
        // fixed widths.
        const QStringList fields = ImportRowFields(state, table, r);
        Check(fields.size() == table.ColumnCount, "row width");
    }
    return 0;
}

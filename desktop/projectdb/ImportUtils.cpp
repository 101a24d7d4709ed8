/*
 * Reads a text file into the global wizard state line by line, then turns each line into fields,
 * either at delimiters or by fixed column widths taken from the start row, and keeps the
 * per-column records that the steps assign. ReadImportFile or ReadImportLines fills ImportLines
 * first; DefineImportTable then describes the table from the start row, and ImportRowFields cuts
 * any row with the table that call returned. PresetImportWizard resets the layout and the column
 * records 1 to 100 for a new run. The SetImportColumnTo functions then change one record at a time
 * and keep StationColumn pointing at the column typed as stations.
 */
#include "ImportUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

// The one state shared by the wizard's steps and dialogs; each run refills it through
// ReadImportFile and PresetImportWizard.
TImportWizardState ImportWizard;

namespace {

// Bytes asked of the device per read: 65536. A line may span blocks, so ReadImportLines carries a
// partial line over to the next block.
constexpr qint64 kReadBlock = 1 << 16;

// A line of the file: trailing blanks and control characters removed.
QString LineFromBytes(const QByteArray& bytes)
{
    // Every byte up to and including space is cut from the end, so CR, tabs and blanks go and "ab
    // \r" becomes "ab". The rest is read as Latin-1, one character per byte, so no byte sequence
    // fails to decode.
    qsizetype n = bytes.size();
    while (n > 0 && static_cast<unsigned char>(bytes[n - 1]) <= ' ')
        --n;
    return QString::fromLatin1(bytes.constData(), n);
}

} // namespace

QString ImportLineLimitMessage(const QString& path)
{
    // With the limit 100000 and the path in.txt: "in.txt has more than 100000 lines: the text
    // import reads at most 100000 lines."
    const QString limit = QString::number(MaxImportLines);
    return path + QStringLiteral(" has more than ") + limit + QStringLiteral(" lines: the text import reads at most ") +
           limit + QStringLiteral(" lines.");
}

void ReadImportFile(TImportWizardState& state, const QString& FileName, bool& Failed, QString& Message)
{
    // The name is trimmed so a path typed with blanks around it still opens; a directory counts as
    // inaccessible.
    const QString path = FileName.trimmed();
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        Failed = true;
        state.ImportLines.assign(1, QString());
        state.ImportLineCount = 0;
        state.LongestImportLine = 1;
        Message = QStringLiteral("ERROR:  Could not access ") + path;
        return;
    }
    ReadImportLines(state, file, path, Failed, Message);
}

void ReadImportLines(TImportWizardState& state, QIODevice& device, const QString& path, bool& Failed,
                     QString& Message)
{
    // Failure is assumed and the state emptied first, so every early return below leaves Failed
    // true and no lines from an earlier read; only the last step sets Failed false.
    Failed = true;
    Message.clear();
    state.ImportLines.assign(1, QString());
    state.ImportLineCount = 0;
    state.LongestImportLine = 1;
    const QString accessError = QStringLiteral("ERROR:  Could not access ") + path;

    // Slot 0 is a placeholder so that lines[k] is line k counting from 1, as ImportLines requires.
    std::vector<QString> lines(1);
    int longest = 1;
    // -1 makes the first line, even an empty one, the longest; later lines replace it only when
    // strictly longer, so a tie keeps the earlier line number.
    qsizetype longestLength = -1;
    QByteArray current;
    bool open = false;  // bytes read since the last line end
    // Closes the pending bytes as the next line, updates the longest line and clears the
    // carry-over.
    auto endLine = [&]() {
        lines.push_back(LineFromBytes(current));
        const int number = int(lines.size()) - 1;
        if (lines.back().size() > longestLength) {
            longestLength = lines.back().size();
            longest = number;
        }
        current.clear();
        open = false;
    };
    QByteArray block(kReadBlock, Qt::Uninitialized);
    for (;;) {
        // The previous pass shrank the block to the bytes it got, so it is grown back before each
        // read.
        block.resize(kReadBlock);
        const qint64 got = device.read(block.data(), kReadBlock);
        // A read error is reported as inaccessible, with the state already emptied.
        if (got < 0) {
            Message = accessError;
            return;
        }
        // Zero bytes means the end of the data.
        if (got == 0)
            break;
        block.resize(got);
        // A file holding NUL bytes is no text file.
        if (block.contains('\0')) {
            Message = accessError;
            return;
        }
        qsizetype start = 0;
        for (;;) {
            // Each LF ends a line; a CR before it is dropped later by LineFromBytes. Bytes after
            // the block's last LF wait in current for the next block.
            const qsizetype lf = block.indexOf('\n', start);
            if (lf < 0) {
                current.append(block.constData() + start, block.size() - start);
                // open records that a line has begun without its LF, so the end of data can close
                // it; an empty remainder leaves open as it was.
                open = open || block.size() > start;
                break;
            }
            current.append(block.constData() + start, lf - start);
            // The count of lines already stored is checked before adding one: with the limit
            // 100000, the 100000th line is still stored and the 100001st fails.
            if (int(lines.size()) - 1 >= MaxImportLines) {
                Message = ImportLineLimitMessage(path);
                return;
            }
            endLine();
            start = lf + 1;
        }
    }
    // Bytes after the final LF form a last line, and a file ending in LF gets no extra empty line,
    // so "a\nb\n" and "a\nb" both give two lines.
    if (open) {
        if (int(lines.size()) - 1 >= MaxImportLines) {
            Message = ImportLineLimitMessage(path);
            return;
        }
        endLine();
    }
    const int count = int(lines.size()) - 1;
    // Only data with no line at all, such as an empty file, has no records; a lone LF gives one
    // empty line and succeeds.
    if (count == 0) {
        Message = QStringLiteral("There are no records in ") + path;
        return;
    }
    state.ImportLines = std::move(lines);
    state.ImportLineCount = count;
    // When every line is empty, the longest line is reported as 1.
    state.LongestImportLine = longestLength > 0 ? longest : 1;
    Failed = false;
}

// ------------------------------------------------------------ presets

void SetSingleDelimiterSelection(TImportLayout& layout, int delimiter)
{
    layout.Tab = delimiter == 0;
    layout.Space = delimiter == 1;
    layout.SemiColon = delimiter == 2;
    layout.Comma = delimiter == 3;
    layout.Other = delimiter == 4;
}

void PresetImportWizard(TImportWizardState& state, const QString& FileName)
{
    // The upper-case suffix with a dot: " data.csv " gives ".CSV". Only .TXT and .CSV start
    // delimited; .PRN and every other name start as fixed width.
    const QString ext = QStringLiteral(".") + QFileInfo(FileName.trimmed()).suffix().toUpper();
    TImportLayout& layout = state.Layout;
    layout.Delimited = ext == QLatin1String(".TXT") || ext == QLatin1String(".CSV");
    layout.StartRowText = QStringLiteral("1");
    // Any other extension keeps the delimiter ticks the state already held, and OtherText is never
    // reset here.
    if (ext == QLatin1String(".TXT"))
        SetSingleDelimiterSelection(layout, 0);
    else if (ext == QLatin1String(".CSV"))
        SetSingleDelimiterSelection(layout, 3);
    else if (ext == QLatin1String(".PRN"))
        SetSingleDelimiterSelection(layout, 1);
    layout.Consecutive = true;
    layout.QualifierIndex = QualifierDoubleQuote;
    // Records 1 to 100 become SKIP columns titled like "7 - SKIP"; slot 0 is left as it is.
    for (int n = 1; n <= MaxImportColumns; ++n) {
        state.ImportColumns[n] = TImportColumnSpec{};
        state.ImportColumns[n].ColDesc = QStringLiteral("%1 - SKIP").arg(n);
    }
    // No station column yet; for step 4, new stations are ignored and existing data overwritten,
    // and the station-ID list is cut back to its placeholder.
    state.StationColumn = 0;
    state.NewStationOption = 1;
    state.DuplicateOption = 2;
    state.CoordSysID = QStringLiteral("00001");
    state.ImportStationIDs.assign(1, QString());
}

// ------------------------------------------------------------ splitting

QString TrimBlanks(const QString& text)
{
    // Only the space character counts as blank; tabs and other whitespace stay.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

QChar ImportQualifier(const TImportLayout& layout)
{
    // A double quote, a single quote, or a null QChar for None and any other index, which the
    // splitters read as no qualifier.
    switch (layout.QualifierIndex) {
    case QualifierDoubleQuote:
        return u'"';
    case QualifierSingleQuote:
        return u'\'';
    default:
        return QChar();
    }
}

// Tab and Comma ticked give "\t,". Other adds only the first character of its box, and nothing
// when that is a space, which the Space tick covers.
QString ImportDelimiters(const TImportLayout& layout)
{
    QString d;
    if (layout.Tab)
        d += u'\t';
    if (layout.Space)
        d += u' ';
    if (layout.SemiColon)
        d += u';';
    if (layout.Comma)
        d += u',';
    if (layout.Other && !layout.OtherText.isEmpty() && layout.OtherText[0] != u' ')
        d += layout.OtherText[0];
    return d;
}

int ImportStartRow(const TImportLayout& layout, int lineCount)
{
    // A value that is not a number, below 1 or past the last line falls back to 1: " 5 " gives 5
    // for a 10-line file and 1 for a 3-line file.
    bool ok = false;
    const int row = layout.StartRowText.trimmed().toInt(&ok);
    return ok && row >= 1 && row <= lineCount ? row : 1;
}

QStringList SplitDelimitedLine(const QString& line, const QString& delimiters, bool consecutive, QChar qualifier)
{
    // A line opening with a tab is kept whole, so that tab splits off an empty first field; other
    // lines lose their outer blanks first.
    const QString text = line.startsWith(u'\t') ? line : TrimBlanks(line);
    QStringList fields;
    if (text.isEmpty())
        return fields;
    // A qualifier is never copied into a field; it only toggles whether delimiters count, so with
    // comma and double quote, "\"x,y\",z" gives x,y and z.
    const bool hasQualifier = !qualifier.isNull();
    bool inQuotes = false, afterDelimiter = false;
    QChar last;  // null: none yet
    QString field;
    auto endField = [&] {
        fields.append(field);
        field.clear();
    };
    for (const QChar c : text) {
        if (hasQualifier && c == qualifier) {
            inQuotes = !inQuotes;
            afterDelimiter = false;
            continue;
        }
        // The first delimiter after text always ends the field. In consecutive mode later spaces
        // are skipped and a different delimiter only replaces last, so "a , ;b" with space, comma
        // and semicolon gives a and b, while the same non-space delimiter again ends an empty
        // field: "a,,b" gives a, empty, b. Without consecutive, each non-space delimiter ends a
        // field, and a space does so only after a non-space delimiter, so a run of spaces counts
        // once.
        if (!inQuotes && delimiters.contains(c)) {
            if (!afterDelimiter) {
                endField();
                last = c;
                afterDelimiter = true;
            } else if (consecutive) {
                if (c != u' ') {
                    if (c == last)
                        endField();
                    else
                        last = c;
                }
            } else if (c != u' ') {
                endField();
                last = c;
            } else if (last != u' ') {
                endField();
                last = c;
            }
            continue;
        }
        afterDelimiter = false;
        field += c;
    }
    // The last field is always added, so a trailing delimiter leaves an empty last field: "a,"
    // gives a and an empty field.
    endField();
    return fields;
}

std::vector<int> CalculateFixedColWidths(const QString& startRow, QChar qualifier, int maxColumns)
{
    // Trailing spaces of the start row add no width.
    qsizetype n = startRow.size();
    while (n > 0 && startRow[n - 1] == u' ')
        --n;
    std::vector<int> widths;
    if (maxColumns < 1)
        return widths;
    // A column begins at a non-space that follows a blank outside quotes after some text. Leading
    // blanks therefore belong to the first column, and each column spans its text plus the blanks
    // after it.
    widths.push_back(0);
    const bool hasQualifier = !qualifier.isNull();
    bool inQuotes = false, afterBlank = false, seenText = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = startRow[i];
        if (!inQuotes && c != u' ' && afterBlank && seenText) {
            // At maxColumns the rest of the row adds to no width.
            if (int(widths.size()) >= maxColumns)
                break;
            widths.push_back(0);
        }
        afterBlank = false;
        // Qualifier characters add no width, matching CutFixedWidthLine, which skips them too;
        // blanks inside quotes start no new column.
        if (hasQualifier && c == qualifier) {
            inQuotes = !inQuotes;
            seenText = true;
            continue;
        }
        ++widths.back();
        if (c == u' ')
            afterBlank = !inQuotes;
        else
            seenText = true;
    }
    // The last word has no blanks after it, so its column takes the width of the one before: "AB
    // CD  E" gives 5, 4, 1 and then 5, 4, 4.
    if (widths.size() > 1)
        widths.back() = widths[widths.size() - 2];
    return widths;
}

int CountFixedWidthColumns(const QString& startRow, QChar qualifier)
{
    // Words are counted by a consecutive split at spaces, so a quoted phrase with blanks counts
    // once.
    return int(SplitDelimitedLine(TrimBlanks(startRow), QStringLiteral(" "), true, qualifier).size());
}

QStringList CutFixedWidthLine(const QString& line, const std::vector<int>& widths, QChar qualifier)
{
    // Trailing spaces are cut, and every field exists even when the line is short, so the result
    // has one entry per width.
    qsizetype n = line.size();
    while (n > 0 && line[n - 1] == u' ')
        --n;
    QStringList fields;
    fields.reserve(qsizetype(widths.size()));
    for (std::size_t i = 0; i < widths.size(); ++i)
        fields.append(QString());
    const bool hasQualifier = !qualifier.isNull();
    std::size_t col = 0;
    int filled = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (hasQualifier && c == qualifier)
            continue;
        // Filled columns and columns of width 0 are passed over, and characters past the sum of
        // the widths are dropped: with widths 5, 4, 4, "AB   CD  EFGHIJ" gives AB, CD and EFGH.
        while (col < widths.size() && filled >= widths[col]) {
            ++col;
            filled = 0;
        }
        if (col >= widths.size())
            break;
        fields[qsizetype(col)] += c;
        ++filled;
    }
    for (QString& f : fields)
        f = TrimBlanks(f);
    return fields;
}

TImportTable DefineImportTable(const TImportWizardState& state)
{
    // The settings are copied whatever the line count; with no lines the counts stay 0 and
    // StartRow stays 1.
    TImportTable t;
    const TImportLayout& layout = state.Layout;
    t.Delimited = layout.Delimited;
    t.Qualifier = ImportQualifier(layout);
    t.Consecutive = layout.Consecutive;
    t.Delimiters = ImportDelimiters(layout);
    if (state.ImportLineCount < 1)
        return t;
    t.StartRow = ImportStartRow(layout, state.ImportLineCount);
    // 10 lines from start row 3 give 8 rows.
    t.RowCount = state.ImportLineCount - t.StartRow + 1;
    const QString& startRow = state.ImportLines[std::size_t(t.StartRow)];
    if (t.Delimited) {
        // A delimited table shows every field of the start row with no cap; CheckImportColumnLimit
        // reports a count over 100.
        t.FieldCount = int(SplitDelimitedLine(startRow, t.Delimiters, t.Consecutive, t.Qualifier).size());
        t.ColumnCount = t.FieldCount;
    } else {
        t.FieldCount = CountFixedWidthColumns(startRow, t.Qualifier);
        // Fixed width shows at most 1000 columns, and the widths are padded with zeros to exactly
        // ColumnCount, so CutFixedWidthLine returns one field per shown column.
        t.ColumnCount = std::min(t.FieldCount, MaxFixedWidthColumns);
        t.Widths = CalculateFixedColWidths(startRow, t.Qualifier, t.ColumnCount);
        t.Widths.resize(std::size_t(t.ColumnCount), 0);
    }
    return t;
}

QStringList ImportRowFields(const TImportWizardState& state, const TImportTable& table, int row)
{
    const int lineNo = table.StartRow + row - 1;
    QStringList fields;
    if (row >= 1 && lineNo <= state.ImportLineCount) {
        const QString& line = state.ImportLines[std::size_t(lineNo)];
        fields = table.Delimited ? SplitDelimitedLine(line, table.Delimiters, table.Consecutive, table.Qualifier)
                                 : CutFixedWidthLine(line, table.Widths, table.Qualifier);
    }
    // Extra fields are dropped and missing ones added empty, so every row has exactly ColumnCount
    // fields.
    if (fields.size() > table.ColumnCount)
        fields.resize(table.ColumnCount);
    while (fields.size() < table.ColumnCount)
        fields.append(QString());
    return fields;
}

QString CheckImportColumnLimit(const TImportTable& table)
{
    // The fixed-width limit is tested first: 1500 fixed-width words report the 1000 limit, while
    // 150 words report the 100-column limit.
    if (!table.Delimited && table.FieldCount > MaxFixedWidthColumns)
        return QStringLiteral("The start row has %1 fixed-width columns: at most %2 can be read.")
            .arg(table.FieldCount)
            .arg(MaxFixedWidthColumns);
    if (table.FieldCount > MaxImportColumns)
        return QStringLiteral("The start row has %1 fields: at most %2 columns can be imported.")
            .arg(table.FieldCount)
            .arg(MaxImportColumns);
    return QString();
}

// ------------------------------------------------------------ column records

namespace {

// Null for n outside 1..100, which turns each SetImportColumnTo call into a no-op there.
TImportColumnSpec* Column(TImportWizardState& state, int n)
{
    return n >= 1 && n <= MaxImportColumns ? &state.ImportColumns[std::size_t(n)] : nullptr;
}

// Retyping the station column as anything else clears StationColumn, so ImportStationColumnDefined
// turns false.
void LeaveStationColumn(TImportWizardState& state, int n)
{
    if (state.StationColumn == n)
        state.StationColumn = 0;
}

} // namespace

QString ImportColumnTitle(const TImportWizardState& state, int n)
{
    // Indexed by ColType. The clamp keeps the index within these four names, and an n outside
    // 1..100 shows SKIP; column 3 of type ImportColCoords gives "3 - CRDS".
    static const char* const kinds[] = {"SKIP", "STNS", "CRDS", "CHEM"};
    int type = ImportColSkip;
    if (n >= 1 && n <= MaxImportColumns)
        type = std::clamp(state.ImportColumns[std::size_t(n)].ColType, ImportColSkip, ImportColChem);
    return QStringLiteral("%1 - %2").arg(n).arg(QLatin1String(kinds[type]));
}

void SetImportColumnToSKIP(TImportWizardState& state, int n)
{
    TImportColumnSpec* c = Column(state, n);
    if (!c)
        return;
    LeaveStationColumn(state, n);
    c->ColType = ImportColSkip;
    c->ItemID = c->GroupID = c->UnitID = QStringLiteral("00000");
    c->ColDesc = QStringLiteral("%1 - SKIP").arg(n);
}

void SetImportColumnToSTNS(TImportWizardState& state, int n)
{
    TImportColumnSpec* c = Column(state, n);
    if (!c)
        return;
    c->ColType = ImportColStations;
    c->ItemID = c->GroupID = c->UnitID = QStringLiteral("00000");
    c->ColDesc = QStringLiteral("%1 - Monitoring Stations").arg(n);
    // This column becomes the one that StationColumn names.
    state.StationColumn = n;
}

void SetImportColumnToCRDS(TImportWizardState& state, int n, int field, const QString& fieldName,
                           const QString& unitID)
{
    TImportColumnSpec* c = Column(state, n);
    if (!c)
        return;
    LeaveStationColumn(state, n);
    c->ColType = ImportColCoords;
    // Item 00002 for field 2 and 00001 for any other value. The group is the coordinate system
    // held at the time of the call, so CoordSysID must be current first. n 4 with fieldName "
    // Easting " gives "4 - Easting Coordinates ", trailing blank included.
    c->ItemID = field == 2 ? QStringLiteral("00002") : QStringLiteral("00001");
    c->GroupID = state.CoordSysID;
    c->UnitID = unitID;
    c->ColDesc = QString::number(n) + QStringLiteral(" - ") + fieldName.trimmed() + QStringLiteral(" Coordinates ");
}

void SetImportColumnToCHEM(TImportWizardState& state, int n, const QString& chemID, const QString& roundID,
                           const QString& unitID, const QString& chemName, const QString& unitName,
                           const QString& eventName)
{
    TImportColumnSpec* c = Column(state, n);
    if (!c)
        return;
    LeaveStationColumn(state, n);
    c->ColType = ImportColChem;
    // Column 5 with chemical Lead, unit mg/L and event Spring gives "5 - Lead (mg/L):   Spring".
    c->ItemID = chemID.trimmed();
    c->GroupID = roundID;
    c->UnitID = unitID;
    c->ColDesc = QString::number(n) + QStringLiteral(" - ") + chemName.trimmed() + QStringLiteral(" (") +
                 unitName.trimmed() + QStringLiteral("):   ") + eventName.trimmed();
}

bool ImportStationColumnDefined(const TImportWizardState& state)
{
    // False when no station column is set (0) or when it lies past ImportFieldCount.
    return state.StationColumn >= 1 && state.StationColumn <= state.ImportFieldCount;
}

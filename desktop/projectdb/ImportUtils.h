#pragma once
// The text import: the wizard state of one run, reading the import file, the
// splitting of its lines into fields (delimited or fixed width), the presets
// of every run and the column records that the steps fill.
//
// Plain routines on QtCore only; the step windows (ImportForm1..3 and the two
// column dialogs) and the driver (ImportWizard) call them.

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// Fixed sizes of the wizard.
inline constexpr int MaxImportLines = 100000;
inline constexpr int MaxImportColumns = 100;       // column records (ImportColumnCount)
inline constexpr int MaxFixedWidthColumns = 1000;  // fixed-width column widths
inline constexpr int ImportPreviewPieceWidth = 10;  // characters per column of step 1

// Modal results of the steps.
inline constexpr int ImportResultNext = 1;
inline constexpr int ImportResultCancel = 2;
inline constexpr int ImportResultBack = 4;
inline constexpr int ImportResultDone = 6;

// Column types.
inline constexpr int ImportColSkip = 0;
inline constexpr int ImportColStations = 1;
inline constexpr int ImportColCoords = 2;
inline constexpr int ImportColChem = 3;

// The definition of one column of the file.
struct TImportColumnSpec {
    int ColType = ImportColSkip;
    QString ItemID = QStringLiteral("00000");
    QString GroupID = QStringLiteral("00000");
    QString UnitID = QStringLiteral("00000");
    QString ColDesc;
    int TableCol = 0;
};

// Entries of the qualifier list, in list order.
inline constexpr int QualifierDoubleQuote = 0;
inline constexpr int QualifierSingleQuote = 1;
inline constexpr int QualifierNone = 2;

// How lines become fields: the settings of steps 1 and 2.
struct TImportLayout {
    bool Delimited = true;
    QString StartRowText = QStringLiteral("1");
    bool Tab = true, Space = false, SemiColon = false, Comma = false, Other = false;
    QString OtherText;            // the "Other:" box, one character
    bool Consecutive = true;
    int QualifierIndex = QualifierDoubleQuote;
};

// The state of one import run (reset or refilled by each run).
struct TImportWizardState {
    QString ImportFileName;
    std::vector<QString> ImportLines{QString()};  // [1..ImportLineCount]; [0] unused
    int ImportLineCount = 0;
    int LongestImportLine = 1;
    int ImportFieldCount = 0;
    int ImportRowCount = 0;
    std::array<TImportColumnSpec, MaxImportColumns + 1> ImportColumns;  // [1..100]
    int StationColumn = 0;
    int NewStationOption = 1;   // 1 "Ignore all", 2 "Add all"
    int DuplicateOption = 2;    // 1 "Do not overwrite existing data", 2 "Overwrite existing data"
    std::vector<QString> ImportRoundIDs{QString()};    // parallel to the event list, from [1]
    std::vector<QString> ImportStationIDs{QString()};  // parallel to step 4's station list, from [1]
    QString CoordSysID = QStringLiteral("00001");
    TImportLayout Layout;
};

extern TImportWizardState ImportWizard;

// ------------------------------------------------------------ reading
// Reads the file's lines (Latin-1; CR LF or LF; trailing blanks and control
// characters removed) into the state. On failure Failed is set and Message
// holds the text to show: "ERROR:  Could not access <path>" (also for a file
// holding NUL bytes), "There are no records in <path>", or the line limit.
void ReadImportFile(TImportWizardState& state, const QString& FileName, bool& Failed, QString& Message);
// The same on an open device; `path` names it in the messages.
void ReadImportLines(TImportWizardState& state, QIODevice& device, const QString& path, bool& Failed,
                     QString& Message);
QString ImportLineLimitMessage(const QString& path);

// ------------------------------------------------------------ presets
// The presets of a new run for FileName (data type, start row, delimiters,
// consecutive box, qualifier, the column records and the step-4 options).
void PresetImportWizard(TImportWizardState& state, const QString& FileName);
// Ticks one delimiter and clears the other four (0 Tab, 1 Space, 2 Semicolon, 3 Comma, 4 Other).
void SetSingleDelimiterSelection(TImportLayout& layout, int delimiter);

// ------------------------------------------------------------ splitting
// Blanks (spaces) removed at both ends.
QString TrimBlanks(const QString& text);
// The qualifier character of the layout; a null QChar for "none".
QChar ImportQualifier(const TImportLayout& layout);
// The ticked delimiters in test order (Tab, Space, Semicolon, Comma, Other).
QString ImportDelimiters(const TImportLayout& layout);
// The start row of the layout: the box's integer, 1 when it holds none.
int ImportStartRow(const TImportLayout& layout, int lineCount);

// The fields of one line split at the delimiters (an empty line gives none).
QStringList SplitDelimitedLine(const QString& line, const QString& delimiters, bool consecutive, QChar qualifier);
// Column widths of a fixed-width start row, at most maxColumns of them.
std::vector<int> CalculateFixedColWidths(const QString& startRow, QChar qualifier,
                                         int maxColumns = MaxFixedWidthColumns);
// The number of blank-separated words of a fixed-width start row.
int CountFixedWidthColumns(const QString& startRow, QChar qualifier);
// A line cut by the widths; each field trimmed, one field per width.
QStringList CutFixedWidthLine(const QString& line, const std::vector<int>& widths, QChar qualifier);

// The split table of the current layout: its columns from the start row.
struct TImportTable {
    int StartRow = 1;
    int FieldCount = 0;        // fields of the start row (words for fixed width)
    int ColumnCount = 0;       // columns shown: FieldCount, at most 1000 for fixed width
    int RowCount = 0;          // lines from the start row to the last
    std::vector<int> Widths;   // fixed width only
    bool Delimited = true;
    QString Delimiters;
    bool Consecutive = true;
    QChar Qualifier;
};
TImportTable DefineImportTable(const TImportWizardState& state);
// The ColumnCount fields of review row `row` (1 = the start row).
QStringList ImportRowFields(const TImportWizardState& state, const TImportTable& table, int row);
// Step 2's check before Next: the message naming the limit, or empty.
QString CheckImportColumnLimit(const TImportTable& table);

// ------------------------------------------------------------ column records
QString ImportColumnTitle(const TImportWizardState& state, int n);  // "<n> - SKIP", ... "<n> - CHEM"
void SetImportColumnToSKIP(TImportWizardState& state, int n);
void SetImportColumnToSTNS(TImportWizardState& state, int n);
// field 1 or 2 of the coordinate system; fieldName as listed.
void SetImportColumnToCRDS(TImportWizardState& state, int n, int field, const QString& fieldName,
                           const QString& unitID);
void SetImportColumnToCHEM(TImportWizardState& state, int n, const QString& chemID, const QString& roundID,
                           const QString& unitID, const QString& chemName, const QString& unitName,
                           const QString& eventName);
// The STNS column lies within the columns of the table.
bool ImportStationColumnDefined(const TImportWizardState& state);

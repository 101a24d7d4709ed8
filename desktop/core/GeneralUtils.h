#pragma once
// Routines shared by every window: table access, id helpers, list fillers and
// lookups, edit-box validation, number and concentration texts, axis, interval
// and angle helpers.
//
// Tables are pd::DbfTable components re-pointed through SetTableProperties.
// Field texts cross between the tables and the program as Latin-1 (the
// Windows code page of the shipped tables), see FieldText / SetFieldText.

#include "NumberFormat.h"

#include <DbfTable.h>

#include <QColor>
#include <QString>
#include <Qt>

#include <exception>
#include <span>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// ------------------------------------------------------------ messages
// Every message of these routines goes through here (the dialog seam; while
// a paint-message scope is open, to its collector: PaintMessages.h).
void ShowMessage(const QString& text);

// ------------------------------------------------------------ field texts
QString FieldText(const pd::DbfTable& table, const QString& field);          // not trimmed
QString FieldTextTrimmed(const pd::DbfTable& table, const QString& field);
void SetFieldText(pd::DbfTable& table, const QString& field, const QString& value);
std::string ToTableText(const QString& text);
QString FromTableText(const std::string& text);

// Locate on one field, optionally ignoring case.
bool LocateField(pd::DbfTable& table, const QString& field, const QString& value, bool caseInsensitive);

// ------------------------------------------------------------ table access
// Closes the table, then sets folder, file name, index tag, type and cached
// updates, in this order.
void SetTableProperties(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                        const QString& indexName, pd::DbfTableType tableType = pd::DbfTableType::DBase,
                        bool cachedUpdates = false);

// Opens the table. On failure shows "ERROR: Could not open <TableName> - file
// may be missing or in use by another program." and sets openError; on
// success resets openError. Never throws.
void OpenTable(pd::DbfTable& table, bool& openError);

// Points the table at the open project's folder and opens it; false (after
// OpenTable's message) when it cannot be opened.
bool OpenTableInProject(pd::DbfTable& table, const QString& name, const QString& tag,
                        bool cachedUpdates = false);

// The scratch table's name: TempTableName, "TEMPTABL.dbf" until it is set.
QString ScratchTableName();

// A field of a table the program creates itself.
inline pd::DbfFieldDef ScratchField(const char* name, pd::DbfFieldType type, int width, bool required = false)
{
    pd::DbfFieldDef f;
    f.name = name;
    f.type = type;
    f.width = width;
    f.required = required;
    return f;
}
inline pd::DbfFieldDef CharField(const char* name, int width, bool required = false)
{
    return ScratchField(name, pd::DbfFieldType::Character, width, required);
}

// The work tables the program deletes or recreates itself: the scratch table
// "TEMPTABL.dbf" (the import's review table among its uses), the list
// editors' "InsRecs.dbf" and "DelRecs.dbf", and the import's staging tables
// PNC<id>.dbf (no case). The table engine writes them without fsync
// (pd::setDbfWorkTableRule).
bool IsWorkTableFile(const std::string& fileName);

// True for an empty id or "00000" (no item).
bool IsNoID(const QString& id);

// Closes the table and clears its index tag (the end of every use).
void CloseAndClearIndex(pd::DbfTable& table);
// Closes the table and clears its tag when the scope ends.
struct TableCloser {
    pd::DbfTable& table;
    ~TableCloser()
    {
        try {
            CloseAndClearIndex(table);
        } catch (...) {
        }
    }
};

// The folder of the open project (folder of ProjectFileName).
QString ProjectFolder();
// The program folder (global tables).
QString GlobalFolder();

bool TableHasRecords(pd::DbfTable& table, const QString& databaseName, const QString& tableName);
int GetRecordNumberOfFieldValue(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                                const QString& indexName, pd::DbfTableType tableType, bool cachedUpdates,
                                const QString& fieldName, const QString& value);
int GetMaxTableIDValue(const QString& fieldName, pd::DbfTable& table, const QString& databaseName,
                       const QString& tableName, const QString& indexName, pd::DbfTableType tableType,
                       bool cachedUpdates);
void SetDefaultItemInDescTable(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                               const QString& indexName, pd::DbfTableType tableType, const QString& keyField,
                               const QString& id, bool& error);

// ------------------------------------------------------------ id helpers
// Arrays of ids are 1-based: element 0 is not used. Counts beyond the array
// are cut to its size.
// A count of entries used from 1, cut to what a 1-based array of `size` slots holds.
int ClampListCount(int count, std::size_t size);
QString GetNextIDString(int& counter);
QString IncrementIDString(int& counter);
QString IntToIDString(int n);
int GetIDIndex(const QString& id, int count, std::span<const QString> ids);
int GetIDIndexOrFirst(const QString& id, int count, std::span<const QString> ids);
QString ReplicateString(const QString& s, int n);

// ------------------------------------------------------------ list fillers
void CopyComboBoxItems(const QComboBox* source, QComboBox* dest);
void FillProjectChemicalComboBox(QComboBox* comboBox);
// The project chemical short names: the main window's hidden
// ChemicalListComboBox (a hidden box of its own while there is no main window).
QComboBox* ChemicalListComboBox();

void FillComboBoxFromTable(std::span<QString> ids, QComboBox* comboBox, pd::DbfTable& table,
                           const QString& databaseName, const QString& tableName, const QString& indexName,
                           pd::DbfTableType tableType, const QString& displayField, const QString& idField);
void FillComboBoxAndIDsFromTable(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                                 const QString& indexName, pd::DbfTableType tableType, bool cachedUpdates,
                                 const QString& nameField, const QString& idField, QComboBox* comboBox,
                                 QString& selectedID, std::span<QString> ids, const QString& allText);
void FillComboBoxWithTableFields(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                                 const QString& indexName, pd::DbfTableType tableType, bool cachedUpdates,
                                 const QString& nameField, const QString& idField, const QString& extraField,
                                 QComboBox* comboBox, std::span<QString> ids, std::span<QString> names,
                                 std::span<QString> extras);
// The chemistry events in start-date order as "<start date>: <description>",
// each line's Qt::UserRole data its RNC_ID; the events whose ids are among
// selectedIDs[1..count] go to selectedList.
void FillRoundListBoxes(int count, std::span<const QString> selectedIDs, QListWidget* availableList,
                        QListWidget* selectedList);

// ------------------------------------------------------------ lookups
QString GetGroupDescBasedOnID(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                              const QString& indexName, pd::DbfTableType tableType, const QString& descField,
                              const QString& idField, const QString& id);
QString GetStationNameFromID(const QString& stnID);
void GetCoordFieldNames(const QString& coordSysID, QString& field1Name, QString& field2Name);
void FillCoordFieldComboBox(QComboBox* comboBox, const QString& coordSysID);
void GetProjectCoordUnitID(QString& unitID);
void GetChemicalMCL(const QString& chemID, bool& found, QString& conc, QString& unitID);
QString GetStationConcInRound(const QString& stnID, const QString& chemID, const QString& roundID,
                              const QString& toUnitID);
// A missing station, or a blank or non-numeric coordinate, throws SilentAbort:
// the calling command ends without a message.
double GetStationSeparationDistance(const QString& stnID1, const QString& stnID2);
void GetCurrentStationCoords(pd::DbfTable& coordsTable, double& x, double& y, bool& valid);
void GetStationCoordExtents(double& xMin, double& xMax, double& yMin, double& yMax);

// A silent abort of the calling command (no message): the command boundary
// (Commands.h) catches it and simply returns.
struct SilentAbort : std::exception {
    const char* what() const noexcept override { return "SilentAbort"; }
};

// ------------------------------------------------------------ validation
bool IsIntegerInRange(const QString& text, int low, int high);
bool IsRealInRange(const QString& text, double low, double high);
bool IsValidIntegerEdit(const QLineEdit* edit);
bool IsValidRealEdit(const QLineEdit* edit);
bool IsZeroNumberString(const QString& text);
void CheckRealString(QString& text, bool& error);
void CheckConcString(bool allowNonDetect, QString& text, bool& error);
void SaveEditText(QLineEdit* edit, QString& oldText);
// Return false when the text was refused (message shown, old text put back,
// box focused and selected).
bool ValidateRealEditOnExit(QLineEdit* edit, const QString& oldText);
bool ValidateIntegerEditOnExit(QLineEdit* edit, const QString& oldText);
void SetEditReadOnly(QLineEdit* edit, bool readOnly);

// ------------------------------------------------------------ controls
// A push button with its object name (like every push button, no auto-default one).
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption);
// A named line edit; maxLength 0 keeps the default length.
QLineEdit* NamedEdit(QWidget* parent, const char* name, int maxLength);

// ------------------------------------------------------------ number texts
QString FloatToText3(double value);
QString FloatToText4(double value);
QString FloatToText5(double value);
QString FloatToText7(double value);
QString FormatFixedWidthReal(int width, double value);
QString FloatToFileText(double value);

// ------------------------------------------------------------ axes, angles
double GetLowerPowerOfTen(double x);
double GetUpperPowerOfTen(double x);
double GetLowerRoundValue(double x);
double GetUpperRoundValue(double x);
void CalcAxisRangeValues(double& min, double& max, bool logScale, double dataMin, double dataMax, bool autoMin,
                         bool autoMax);
void ExpandExtents(double fraction, double& xMin, double& xMax, double& yMin, double& yMax);
double GetDirectionAngle(double x1, double x2, double y1, double y2);
double GetIntervalSize(int n, double min, double max);
int GetIntervalCount(double min, double max, double interval);
// Degrees typed in the box, in radians within [0, 2 pi). A text that is not a
// number raises EConvertError.
void GetAngleFromEdit(const QLineEdit* edit, double& radians, bool& error);
double NormalizeAngle(double radians);
void SetEditAngle(QLineEdit* edit, double radians);
void SplitColorToRGB(const QColor& color, int& red, int& green, int& blue);
// A colour as the platform keeps it ($00BBGGRR, or a system colour, resolved first).
void SplitColorToRGB(quint32 color, int& red, int& green, int& blue);
int GetLineStyleIndex(Qt::PenStyle penStyle);
Qt::PenStyle GetLineStyleFromIndex(int index);
void SetItemIndexForSymbolComboBox(QComboBox* comboBox, int shapeIndex, bool filled);

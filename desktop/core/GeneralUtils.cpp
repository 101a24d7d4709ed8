// Table access, id helpers, list fillers, lookups, validation and number texts.
#include "GeneralUtils.h"

#include "Declare.h"
#include "DialogSeam.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "PaintMessages.h"
#include "Units.h"

#include "ProgramFolder.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Pi and two pi as the angle helpers use them; NormalizeAngle wraps at this kTwoPi, so its results
// lie in [0, kTwoPi).
constexpr double kPi = 3.14159265358;
constexpr double kTwoPi = 6.28318530716;

// Closes a table and clears its index when a routine leaves, also on a throw.
struct CloseGuard {
    pd::DbfTable& table;
    ~CloseGuard()
    {
        try {
            table.close();
            table.setIndexName("");
        } catch (...) {
        }
    }
};

} // namespace

// ------------------------------------------------------------ messages

void ShowMessage(const QString& text)
{
    // A message that CollectPaintMessage takes is not shown in a box.
    if (CollectPaintMessage(text))
        return;
    pd::showMessage(text);
}

// ------------------------------------------------------------ field texts

std::string ToTableText(const QString& text)
{
    // Table texts are Latin-1; characters outside it are turned into '?' by toLatin1 and do not
    // come back.
    return text.toLatin1().toStdString();
}

QString FromTableText(const std::string& text)
{
    // The size is passed explicitly, so a zero byte inside the field does not cut the text short.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString FieldText(const pd::DbfTable& table, const QString& field)
{
    return FromTableText(table.getString(ToTableText(field)));
}

QString FieldTextTrimmed(const pd::DbfTable& table, const QString& field)
{
    return FieldText(table, field).trimmed();
}

void SetFieldText(pd::DbfTable& table, const QString& field, const QString& value)
{
    table.setString(ToTableText(field), ToTableText(value));
}

bool LocateField(pd::DbfTable& table, const QString& field, const QString& value, bool caseInsensitive)
{
    pd::DbfLocateOptions options;
    options.caseInsensitive = caseInsensitive;
    // Matches one field against one value; when it returns true the table is on the matching
    // record, which the callers then read.
    return table.locate(ToTableText(field), {ToTableText(value)}, options);
}

// ------------------------------------------------------------ table access

void SetTableProperties(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                        const QString& indexName, pd::DbfTableType tableType, bool cachedUpdates)
{
    // Closed first because the properties are set on a closed table; whatever the previous table
    // was is dropped.
    table.close();
    table.setDatabaseName(databaseName.toStdString());
    table.setTableName(tableName.toStdString());
    table.setIndexName(indexName.toStdString());
    table.setTableType(tableType);
    table.setCachedUpdates(cachedUpdates);
}

void OpenTable(pd::DbfTable& table, bool& openError)
{
    openError = false;
    try {
        // Only a std::exception is caught: it sets openError and names the table, and any other
        // exception passes on. Callers must check openError before using the table.
        table.open();
    } catch (const std::exception&) {
        openError = true;
        ShowMessage(QStringLiteral("ERROR: Could not open %1 - file may be missing or in use by another program.")
                        .arg(QString::fromStdString(table.tableName())));
    }
}

void CloseAndClearIndex(pd::DbfTable& table)
{
    table.close();
    table.setIndexName("");
}

QString ProjectFolder()
{
    // The folder of ProjectFileName; a relative name is resolved against the current folder.
    return QFileInfo(ProjectFileName).absolutePath();
}

QString GlobalFolder()
{
    return pd::programFolderPath();
}

bool TableHasRecords(pd::DbfTable& table, const QString& databaseName, const QString& tableName)
{
    // Opened without an index and left open for the caller; an open failure also shows in
    // TableOpenError.
    SetTableProperties(table, databaseName, tableName, QString(), pd::DbfTableType::DBase, false);
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return false;
    return table.recordCount() > 0;
}

int GetRecordNumberOfFieldValue(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                                const QString& indexName, pd::DbfTableType tableType, bool cachedUpdates,
                                const QString& fieldName, const QString& value)
{
    SetTableProperties(table, databaseName, tableName, indexName, tableType, cachedUpdates);
    OpenTable(table, TableOpenError);
    // Zero stands for both an open failure and no match, since the positions counted below start
    // at 1.
    if (TableOpenError)
        return 0;
    CloseGuard guard{table};
    const QString wanted = value.trimmed();
    int n = 0;
    // Counts in the order of indexName, so the result is a position in that order: a match on the
    // third record gives 3.
    for (table.first(); !table.eof(); table.next()) {
        ++n;
        if (FieldTextTrimmed(table, fieldName) == wanted)
            return n;
    }
    return 0;
}

int GetMaxTableIDValue(const QString& fieldName, pd::DbfTable& table, const QString& databaseName,
                       const QString& tableName, const QString& indexName, pd::DbfTableType tableType,
                       bool cachedUpdates)
{
    SetTableProperties(table, databaseName, tableName, indexName, tableType, cachedUpdates);
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return 0;
    CloseGuard guard{table};
    if (table.isEmpty())
        return 0;
    // Reads the id field of the record that findNearest reaches for the key 99999; with five-digit
    // ids under an id index that is the highest id.
    table.findNearest({"99999"});
    const QString text = FieldTextTrimmed(table, fieldName);
    if (text.isEmpty())
        return 0;
    return StrToInt(text);
}

void SetDefaultItemInDescTable(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                               const QString& indexName, pd::DbfTableType tableType, const QString& keyField,
                               const QString& id, bool& error)
{
    error = false;
    SetTableProperties(table, databaseName, tableName, indexName, tableType, false);
    OpenTable(table, error);
    if (error)
        return;
    CloseGuard guard{table};
    try {
        // DEFAULT is cleared on every record first, so at most one record ends up marked; when id
        // is absent all of them stay cleared and the error below is reported.
        for (table.first(); !table.eof(); table.next()) {
            table.edit();
            table.setBool("DEFAULT", false);
            table.post();
        }
        if (LocateField(table, keyField, id.trimmed(), true)) {
            table.edit();
            table.setBool("DEFAULT", true);
            table.post();
            table.close(); // writes what a post left for later
            return;
        }
    } catch (const pd::DbfError& e) {
        // A choice that cannot be stored (a full disk, a save not undone) is told; the caller goes on.
        table.cancel();
        ShowMessage(QString::fromLocal8Bit(e.what()));
        error = true;
        return;
    }
    ShowMessage(QStringLiteral("ERROR - Item ID %1 not found in %2: SetDefaultItemInDescTable.").arg(id, tableName));
    error = true;
}

// ------------------------------------------------------------ id helpers

int ClampListCount(int count, std::size_t size)
{
    // The last usable slot of an array used from 1: size 11 allows a count of at most 10, and an
    // empty span allows 0. The INT_MAX bound keeps the cast from overflowing.
    if (size == 0)
        return 0;
    return std::clamp(count, 0, static_cast<int>(std::min<std::size_t>(size - 1, INT_MAX)));
}

QString ReplicateString(const QString& s, int n)
{
    return n <= 0 ? QString() : s.repeated(n);
}

QString GetNextIDString(int& counter)
{
    ++counter;
    const QString digits = QString::number(counter);
    // Increments first, then left-pads with zeros to five digits: counter 41 gives "00042". Beyond
    // 99999 no padding is added and the id grows to six digits.
    return ReplicateString(QStringLiteral("0"), 5 - digits.size()) + digits;
}

QString IncrementIDString(int& counter)
{
    return GetNextIDString(counter);
}

QString IntToIDString(int n)
{
    // The pattern pads to five digits: 7 gives "00007".
    return FormatFloat(QStringLiteral("00000"), n);
}

int GetIDIndex(const QString& id, int count, std::span<const QString> ids)
{
    count = ClampListCount(count, ids.size());
    const QString wanted = id.trimmed();
    // Trimmed texts are compared over slots 1..count; 0 means not found because slot 0 is unused.
    for (int i = 1; i <= count; ++i)
        if (ids[i].trimmed() == wanted)
            return i;
    return 0;
}

int GetIDIndexOrFirst(const QString& id, int count, std::span<const QString> ids)
{
    const int i = GetIDIndex(id, count, ids);
    // A missing id falls back to slot 1, the first entry.
    return i == 0 ? 1 : i;
}

// ------------------------------------------------------------ list fillers

void CopyComboBoxItems(const QComboBox* source, QComboBox* dest)
{
    dest->clear();
    for (int i = 0; i < source->count(); ++i)
        dest->addItem(source->itemText(i));
}

QComboBox* ChemicalListComboBox()
{
    if (MainForm != nullptr && MainForm->ChemicalListComboBox != nullptr)
        return MainForm->ChemicalListComboBox;
    // Without a main window (tests, tools) a hidden box of our own serves.
    static QComboBox* box = nullptr;
    // Made once, never shown, and kept for the rest of the program.
    if (box == nullptr)
        box = new QComboBox();
    return box;
}

void FillProjectChemicalComboBox(QComboBox* comboBox)
{
    CopyComboBoxItems(ChemicalListComboBox(), comboBox);
}

void FillComboBoxFromTable(std::span<QString> ids, QComboBox* comboBox, pd::DbfTable& table,
                           const QString& databaseName, const QString& tableName, const QString& indexName,
                           pd::DbfTableType tableType, const QString& displayField, const QString& idField)
{
    SetTableProperties(table, databaseName, tableName, indexName, tableType, false);
    OpenTable(table, TableOpenError);
    comboBox->clear();
    if (TableOpenError)
        return;
    CloseGuard guard{table};
    // An empty table still gives one "None" entry, and ids[1] gets "00000" to match it; box index
    // i always pairs with ids[i + 1].
    if (table.isEmpty()) {
        comboBox->addItem(QStringLiteral("None"));
        if (ids.size() > 1)
            ids[1] = QStringLiteral("00000");
        return;
    }
    int k = 0;
    // Stops when ids is full, so records beyond the last slot are left out of the box.
    for (table.first(); !table.eof() && k + 1 < static_cast<int>(ids.size()); table.next()) {
        ++k;
        comboBox->addItem(FieldText(table, displayField));
        ids[k] = FieldTextTrimmed(table, idField);
    }
}

void FillComboBoxAndIDsFromTable(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                                 const QString& indexName, pd::DbfTableType tableType, bool cachedUpdates,
                                 const QString& nameField, const QString& idField, QComboBox* comboBox,
                                 QString& selectedID, std::span<QString> ids, const QString& allText)
{
    comboBox->clear();
    SetTableProperties(table, databaseName, tableName, indexName, tableType, cachedUpdates);
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return;
    CloseGuard guard{table};
    if (table.isEmpty()) {
        comboBox->addItem(allText);
        comboBox->setCurrentIndex(0);
        if (ids.size() > 1)
            ids[1] = QStringLiteral("00000");
        selectedID = QStringLiteral("00000");
        return;
    }
    if (selectedID.trimmed().isEmpty())
        selectedID = QStringLiteral("00000");
    // With 11 slots at most 9 records are taken: slot 0 is unused and slot 10 is kept for the
    // "all" entry.
    const int capacity = static_cast<int>(ids.size()) - 2; // leave room for the "all" entry
    int selected = -1;
    int k = 0;
    for (table.first(); !table.eof() && k < capacity; table.next()) {
        ++k;
        comboBox->addItem(FieldTextTrimmed(table, nameField));
        ids[k] = FieldTextTrimmed(table, idField);
        if (FieldText(table, idField) == selectedID)
            selected = k - 1;
    }
    // The "all" entry is always last and gets the id "00000".
    comboBox->addItem(allText);
    if (comboBox->count() < static_cast<int>(ids.size()))
        ids[comboBox->count()] = QStringLiteral("00000");
    if (selected < 0)
        selected = comboBox->count() - 1;
    comboBox->setCurrentIndex(selected);
    // Box index i pairs with ids[i + 1]: selecting index 0 gives ids[1].
    selectedID = ids[selected + 1];
}

void FillComboBoxWithTableFields(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                                 const QString& indexName, pd::DbfTableType tableType, bool cachedUpdates,
                                 const QString& nameField, const QString& idField, const QString& extraField,
                                 QComboBox* comboBox, std::span<QString> ids, std::span<QString> names,
                                 std::span<QString> extras)
{
    comboBox->clear();
    SetTableProperties(table, databaseName, tableName, indexName, tableType, cachedUpdates);
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return;
    CloseGuard guard{table};
    // Bounded by the smallest of the three spans, less the unused slot 0, so all three stay in
    // step.
    const int capacity = static_cast<int>(std::min({ids.size(), names.size(), extras.size()})) - 1;
    if (table.isEmpty()) {
        comboBox->addItem(QStringLiteral("none"));
        if (capacity >= 1) {
            ids[1] = QStringLiteral("00000");
            names[1].clear();
            extras[1].clear();
        }
        return;
    }
    int k = 0;
    for (table.first(); !table.eof() && k < capacity; table.next()) {
        ++k;
        comboBox->addItem(FieldTextTrimmed(table, nameField));
        ids[k] = FieldTextTrimmed(table, idField);
        names[k] = FieldTextTrimmed(table, nameField);
        extras[k] = FieldTextTrimmed(table, extraField);
    }
}

void FillRoundListBoxes(int count, std::span<const QString> selectedIDs, QListWidget* availableList,
                        QListWidget* selectedList)
{
    availableList->clear();
    selectedList->clear();
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncSD"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return;
    CloseGuard guard{table};
    // With no rounds in the project both lists stay empty, whatever the table holds.
    if (ChemRoundCount <= 0)
        return;
    count = ClampListCount(count, selectedIDs.size());
    for (table.first(); !table.eof(); table.next()) {
        const QString text = FieldTextTrimmed(table, QStringLiteral("RNC_SDATE")) + QStringLiteral(": ")
            + FieldTextTrimmed(table, QStringLiteral("RNC_DESC"));
        const QString id = FieldText(table, QStringLiteral("RNC_ID"));
        bool chosen = false;
        // An event goes to the selected list when its id is among selectedIDs[1..count].
        for (int i = 1; i <= count && !chosen; ++i)
            chosen = selectedIDs[i] == id;
        // Each line carries its event id, so that events sharing a
        // description stay apart.
        auto* item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, id.trimmed());
        (chosen ? selectedList : availableList)->addItem(item);
    }
}

// ------------------------------------------------------------ lookups

QString GetGroupDescBasedOnID(pd::DbfTable& table, const QString& databaseName, const QString& tableName,
                              const QString& indexName, pd::DbfTableType tableType, const QString& descField,
                              const QString& idField, const QString& id)
{
    SetTableProperties(table, databaseName, tableName, indexName, tableType, false);
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return QString();
    CloseGuard guard{table};
    // Case-insensitive and on the trimmed id; when no record matches, the message is shown and ""
    // returned.
    if (LocateField(table, idField, id.trimmed(), true))
        return FieldText(table, descField);
    ShowMessage(QStringLiteral("ERROR - Round ID %1 was not found in%2: GeneralUtils.GetGroupDescBasedOnID.")
                    .arg(id.trimmed(), tableName));
    return QString();
}

QString GetStationNameFromID(const QString& stnID)
{
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnID"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return QString();
    CloseGuard guard{table};
    // Unlike most lookups here, this search is case sensitive and the id is not trimmed.
    if (LocateField(table, QStringLiteral("STN_ID"), stnID, false))
        return FieldText(table, QStringLiteral("STN_NAME"));
    return QString();
}

namespace {

bool findCoordSys(pd::DbfTable& table, const QString& coordSysID)
{
    SetTableProperties(table, ProjectFolder(), QStringLiteral("COORDSYS.dbf"), QString());
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return false;
    // Leaves the table open on the found record; the caller's guard closes it.
    return LocateField(table, QStringLiteral("CRD_ID"), coordSysID.trimmed(), true);
}

} // namespace

void GetCoordFieldNames(const QString& coordSysID, QString& field1Name, QString& field2Name)
{
    pd::DbfTable table;
    // The guard is declared before findCoordSys opens the table, so it closes it on every return,
    // the fallback included.
    CloseGuard guard{table};
    if (findCoordSys(table, coordSysID)) {
        field1Name = FieldText(table, QStringLiteral("CRD_FIELD1"));
        field2Name = FieldText(table, QStringLiteral("CRD_FIELD2"));
        return;
    }
    // An open failure was already reported by OpenTable, so only a missing system adds a message;
    // either way X and Y become the field names.
    if (!TableOpenError)
        ShowMessage(QStringLiteral("ERROR - Coordinate System %1 not found.").arg(coordSysID));
    field1Name = QStringLiteral("X");
    field2Name = QStringLiteral("Y");
}

void FillCoordFieldComboBox(QComboBox* comboBox, const QString& coordSysID)
{
    comboBox->clear();
    pd::DbfTable table;
    CloseGuard guard{table};
    if (findCoordSys(table, coordSysID)) {
        comboBox->addItem(FieldText(table, QStringLiteral("CRD_FIELD1")));
        comboBox->addItem(FieldText(table, QStringLiteral("CRD_FIELD2")));
        return;
    }
    if (!TableOpenError)
        ShowMessage(QStringLiteral("ERROR - Coordinate System %1 not found.").arg(coordSysID));
    comboBox->addItem(QStringLiteral("None"));
}

void GetProjectCoordUnitID(QString& unitID)
{
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("COORDSYS.dbf"), QString());
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return;
    CloseGuard guard{table};
    // An empty table gives DefaultLengthUnitID; an open failure leaves unitID as it was. Only the
    // first record is read.
    if (table.isEmpty()) {
        unitID = DefaultLengthUnitID;
        return;
    }
    table.first();
    unitID = FieldText(table, QStringLiteral("UNIT_ID"));
}

void GetChemicalMCL(const QString& chemID, bool& found, QString& conc, QString& unitID)
{
    found = false;
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("MCL00001.dbf"), QStringLiteral("ByChemID"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return;
    CloseGuard guard{table};
    // found also stays false on an open failure; conc and unitID are changed only when it is true.
    found = LocateField(table, QStringLiteral("CHEM_ID"), chemID.trimmed(), true);
    if (found) {
        conc = FieldTextTrimmed(table, QStringLiteral("CONC"));
        unitID = FieldTextTrimmed(table, QStringLiteral("UNIT_ID"));
    }
}

QString GetStationConcInRound(const QString& stnID, const QString& chemID, const QString& roundID,
                              const QString& toUnitID)
{
    pd::DbfTable table;
    // Each round has its own table, named from the round id: round "00003" uses "RNC00003.dbf".
    SetTableProperties(table, ProjectFolder(), QStringLiteral("RNC") + roundID.trimmed() + QStringLiteral(".dbf"),
                       QStringLiteral("ByChemID"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return QString();
    CloseGuard guard{table};
    // Limits the ByChemID index to records of this chemical before the station is searched; the
    // range is cancelled on both paths out.
    table.setRange({ToTableText(chemID)}, {ToTableText(chemID)});
    if (!LocateField(table, QStringLiteral("STN_ID"), stnID.trimmed(), true)) {
        table.cancelRange();
        return QString();
    }
    const double value = ConvertConcString(FieldText(table, QStringLiteral("CONC")),
                                           FieldText(table, QStringLiteral("UNIT_ID")), toUnitID);
    table.cancelRange();
    // A value that IsNotMeasuredConc flags gives "".
    if (IsNotMeasuredConc(value))
        return QString();
    QString text = FloatToStr(value);
    // A negative value marks a non-detect and is shown with '<': -0.5 gives "<0.5".
    if (text.startsWith(QLatin1Char('-')))
        text[0] = QLatin1Char('<');
    return text.trimmed();
}

namespace {

bool readCoord(const pd::DbfTable& table, const QString& field, double& value)
{
    const QString text = FieldTextTrimmed(table, field);
    // An empty field is invalid and no conversion is tried.
    return !text.isEmpty() && TryStrToFloat(text, value);
}

} // namespace

double GetStationSeparationDistance(const QString& stnID1, const QString& stnID2)
{
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("CRD00001.dbf"), QStringLiteral("ByStnID"));
    OpenTable(table, TableOpenError);
    // Every failure throws SilentAbort: open error, unknown station, or an empty or non-numeric
    // coordinate, so callers must catch it.
    if (TableOpenError)
        throw SilentAbort{};
    CloseGuard guard{table};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Station ids are matched case sensitive and untrimmed.
    if (!LocateField(table, QStringLiteral("STN_ID"), stnID1, false)
        || !readCoord(table, QStringLiteral("CRD_FIELD1"), x1) || !readCoord(table, QStringLiteral("CRD_FIELD2"), y1))
        throw SilentAbort{};
    if (!LocateField(table, QStringLiteral("STN_ID"), stnID2, false)
        || !readCoord(table, QStringLiteral("CRD_FIELD1"), x2) || !readCoord(table, QStringLiteral("CRD_FIELD2"), y2))
        throw SilentAbort{};
    // Straight-line distance: stations at (0, 0) and (3, 4) are 5 apart.
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

void GetCurrentStationCoords(pd::DbfTable& coordsTable, double& x, double& y, bool& valid)
{
    valid = true;
    // An empty field only marks the pair invalid and keeps value; text that does not parse is also
    // erased from the record, so coordsTable must be open for editing. Both fields are read even
    // when the first fails.
    auto readOne = [&](const QString& field, double& value) {
        const QString text = FieldTextTrimmed(coordsTable, field);
        if (text.isEmpty()) {
            valid = false;
        } else if (!TryStrToFloat(text, value)) {
            coordsTable.edit();
            SetFieldText(coordsTable, field, QString());
            coordsTable.post();
            valid = false;
        }
    };
    readOne(QStringLiteral("CRD_FIELD1"), x);
    readOne(QStringLiteral("CRD_FIELD2"), y);
}

void GetStationCoordExtents(double& xMin, double& xMax, double& yMin, double& yMax)
{
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("CRD00001.dbf"), QString());
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return;
    CloseGuard guard{table};
    // Extents are only widened, so the caller must seed them, minima high and maxima low; records
    // without valid coordinates are skipped and may have bad text erased on the way.
    for (table.first(); !table.eof(); table.next()) {
        double x = 0, y = 0;
        bool valid = false;
        GetCurrentStationCoords(table, x, y, valid);
        if (!valid)
            continue;
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    }
}

// ------------------------------------------------------------ validation

bool IsIntegerInRange(const QString& text, int low, int high)
{
    int n = 0;
    // Both bounds are inclusive: "5" is within 1..5.
    return TryStrToInt(text, n) && low <= n && n <= high;
}

bool IsRealInRange(const QString& text, double low, double high)
{
    double x = 0;
    return TryStrToFloat(text, x) && low <= x && x <= high;
}

bool IsValidIntegerEdit(const QLineEdit* edit)
{
    int n = 0;
    return TryStrToInt(edit->text(), n);
}

bool IsValidRealEdit(const QLineEdit* edit)
{
    double x = 0;
    return TryStrToFloat(edit->text(), x);
}

namespace {

QString mantissaOf(const QString& text)
{
    const int e = text.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    return e < 0 ? text : text.left(e);
}

bool hasNonZeroDigit(const QString& text)
{
    for (QChar c : text)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    return false;
}

} // namespace

bool IsZeroNumberString(const QString& text)
{
    // Counts as zero when the mantissa has no digit 1 to 9: "0.000E+12", "" and "abc" are zero,
    // and "0.01" is not.
    return !hasNonZeroDigit(mantissaOf(text.trimmed()));
}

void CheckRealString(QString& text, bool& error)
{
    text = text.trimmed();
    error = false;
    if (text.isEmpty())
        return;
    // ".5" becomes "0.5" and "+3" becomes "3"; empty text is not an error.
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    if (text.startsWith(QLatin1Char('+')))
        text = text.mid(1).trimmed();
    double x = 0;
    error = !TryStrToFloat(text, x);
}

void CheckConcString(bool allowNonDetect, QString& text, bool& error)
{
    text = text.trimmed();
    error = false;
    if (text.isEmpty())
        return;
    // A leading '<' or '-' marks a non-detect only when allowed; "< .5" becomes "<0.5". Without
    // it, "-1" keeps its sign and fails the test below.
    const bool nonDetect = allowNonDetect && (text[0] == QLatin1Char('<') || text[0] == QLatin1Char('-'));
    QString number = nonDetect ? text.mid(1).trimmed() : text;
    if (number.startsWith(QLatin1Char('.')))
        number.prepend(QLatin1Char('0'));
    else if (number.startsWith(QLatin1Char('+')))
        number = number.mid(1).trimmed();
    // Zero and negative numbers are errors, yet text is still rewritten when it parses: "0" gives
    // error with text "0".
    if (!hasNonZeroDigit(mantissaOf(number)) || number.startsWith(QLatin1Char('-')))
        error = true;
    double x = 0;
    if (TryStrToFloat(number, x))
        text = nonDetect ? QStringLiteral("<") + number : number;
    else
        error = true;
}

void SaveEditText(QLineEdit* edit, QString& oldText)
{
    // Kept so that a refused entry can be put back.
    oldText = edit->text();
    edit->selectAll();
}

namespace {

void refuseEdit(QLineEdit* edit, const QString& oldText, const QString& message)
{
    ShowMessage(message);
    edit->setText(oldText);
    edit->setFocus();
    edit->selectAll();
}

} // namespace

bool ValidateRealEditOnExit(QLineEdit* edit, const QString& oldText)
{
    const QString t = edit->text().trimmed();
    double x = 0;
    // A blank field and a lone minus pass; any other text must parse.
    if (t.isEmpty() || t == QLatin1String("-") || TryStrToFloat(t, x))
        return true;
    refuseEdit(edit, oldText, t + QStringLiteral(" is not a valid number."));
    return false;
}

bool ValidateIntegerEditOnExit(QLineEdit* edit, const QString& oldText)
{
    const QString t = edit->text().trimmed();
    int n = 0;
    if (t.isEmpty() || t == QLatin1String("-") || TryStrToInt(t, n))
        return true;
    refuseEdit(edit, oldText, t + QStringLiteral(" is not a valid integer."));
    return false;
}

void SetEditReadOnly(QLineEdit* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    QPalette p = edit->palette();
    // Grey base for read-only, white for editable.
    p.setColor(QPalette::Base, readOnly ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xFF, 0xFF, 0xFF));
    edit->setPalette(p);
}

// ------------------------------------------------------------ controls

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    // The object name lets findChild find the control.
    b->setObjectName(QLatin1String(name));
    return b;
}

QLineEdit* NamedEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Zero or less keeps QLineEdit's own maximum.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// ------------------------------------------------------------ number texts

QString FloatToText3(double value)
{
    const double a = std::fabs(value);
    // Exponent form outside [0.01, 1e8), plain with up to three decimals inside it.
    if (a >= 1e8 || a < 0.01)
        return FormatFloat(QStringLiteral("#.####E+00; -#.####E+00; 0"), value);
    return FormatFloat(QStringLiteral("0.###; -0.###; 0"), value);
}

QString FloatToText4(double value)
{
    const double a = std::fabs(value);
    // Exponent form outside [1e-4, 1e8), plain with up to four decimals inside it.
    if (a >= 1e8 || a < 1e-4)
        return FormatFloat(QStringLiteral("#.#####E+00; -#.#####E+00; 0"), value);
    return FormatFloat(QStringLiteral("0.####; -0.####; 0"), value);
}

QString FloatToText5(double value)
{
    const double a = std::fabs(value);
    // Exponent form outside [0.001, 1e8), plain with up to five decimals inside it.
    if (a >= 1e8 || a < 0.001)
        return FormatFloat(QStringLiteral("#.#####E+00; -#.#####E+00; 0;"), value);
    return FormatFloat(QStringLiteral("0.#####; -0.#####; 0"), value);
}

QString FloatToText7(double value)
{
    const double a = std::fabs(value);
    // Exponent form outside [1e-5, 1e8), plain with up to seven decimals inside it.
    if (a >= 1e8 || a < 1e-5)
        return FormatFloat(QStringLiteral("#.####E+00; -#.####E+00; 0;"), value);
    return FormatFloat(QStringLiteral("0.#######; -0.#######; 0"), value);
}

QString FormatFixedWidthReal(int width, double value)
{
    QString t = FloatToStrF(value, ffGeneral, 9, 0);
    // A whole number gets a trailing dot so it reads as real: 42 gives "42.".
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('E')))
        t += QLatin1Char('.');
    // Text wider than width is redone in exponent form with width - 6 digits; shorter text is then
    // right-aligned with leading spaces, and nothing is cut.
    if (t.size() > width)
        t = FloatToStrF(value, ffExponent, width - 6, 2);
    while (t.size() < width)
        t.prepend(QLatin1Char(' '));
    return t;
}

QString FloatToFileText(double value)
{
    // The trailing space keeps values apart when written one after another.
    return FloatToStr(value) + QLatin1Char(' ');
}

// ------------------------------------------------------------ axes, angles

namespace {

// X in exponent form with 4 significant digits and 4 exponent digits.
void splitExponentForm(double x, QString& mantissa, int& exponent)
{
    const QString t = FloatToStrF(x, ffExponent, 4, 4);
    const int e = t.indexOf(QLatin1Char('E'));
    mantissa = t.left(e);
    // The decimal power of x: 350 gives mantissa "3.500" and exponent 2.
    exponent = t.mid(e + 1).toInt();
}

} // namespace

double GetLowerPowerOfTen(double x)
{
    if (x < 0)
        return -999.9;
    QString m;
    int e = 0;
    splitExponentForm(x, m, e);
    // The power of ten at or below x: 350 gives 100. A negative x gives the -999.9 marker.
    return std::pow(10.0, e);
}

double GetUpperPowerOfTen(double x)
{
    if (x < 0)
        return -999.9;
    QString m;
    int e = 0;
    splitExponentForm(x, m, e);
    // An exact power stays: 1000 gives 1000, while 350 gives 1000 too.
    if (m.startsWith(QLatin1String("1.00")))
        return std::pow(10.0, e);
    return std::pow(10.0, e + 1);
}

double GetLowerRoundValue(double)
{
    return 0.0;
}

double GetUpperRoundValue(double x)
{
    QString m;
    int e = 0;
    splitExponentForm(x, m, e);
    // A mantissa starting "1.00" keeps the power: 100 gives 100.
    if (m.startsWith(QLatin1String("1.00")))
        return 1.0 * std::pow(10.0, e);
    const int d = m.isEmpty() ? 0 : m[0].digitValue();
    // Leading digits 1 to 8 round up to the next digit, 350 giving 400; leading 9 goes to the next
    // power, 950 giving 1000.
    if (d >= 1 && d <= 8)
        return (d + 1) * std::pow(10.0, e);
    return 1.0 * std::pow(10.0, e + 1);
}

void CalcAxisRangeValues(double& min, double& max, bool logScale, double dataMin, double dataMax, bool autoMin,
                         bool autoMax)
{
    // Only the ends flagged auto are computed. Log axes use whole decades, data 3..350 giving
    // 1..1000; linear axes start at 0 for non-negative data, data 3..350 giving 0..400.
    if (logScale) {
        if (autoMin)
            min = GetLowerPowerOfTen(dataMin);
        if (autoMax)
            max = GetUpperPowerOfTen(dataMax);
    } else {
        if (autoMin)
            min = dataMin >= 0 ? 0.0 : -GetUpperRoundValue(std::fabs(dataMin));
        if (autoMax) {
            if (dataMax >= 0)
                max = GetUpperRoundValue(dataMax);
            else if (dataMax > -1e29)
                max = -GetUpperRoundValue(std::fabs(dataMax));
            else
                max = dataMax; // no data: replaced below
        }
    }
    // A min above 1e29 means no data was seen; a start is derived from max, or max is set to 10.
    if (min > 1e29 && max > -1e29) {
        if (logScale) {
            if (autoMin)
                min = max / 10;
            else if (autoMax)
                max = 10.0;
        } else {
            if (autoMin)
                min = 0.0;
            else if (autoMax)
                max = 10.0;
        }
    }
    // A log axis cannot start at zero.
    if (logScale && min == 0)
        min = 1.0;
    // A max below -1e29 or not above min is replaced: one decade above min on log axes, min + 10
    // on linear, so 5..5 becomes 5..15.
    if (max < -1e29 || max <= min)
        max = logScale ? min * 10 : min + 10;
    // A log axis with a non-positive end falls back to 1..10.
    if (logScale && (min <= 0 || max <= 0)) {
        min = 1.0;
        max = 10.0;
    }
}

void ExpandExtents(double fraction, double& xMin, double& xMax, double& yMin, double& yMax)
{
    xMin = xMin - fraction * (xMax - xMin);
    xMax = xMax + fraction * (xMax - xMin);
    yMin = yMin - fraction * (yMax - yMin);
    yMax = yMax + fraction * (yMax - yMin);
}

double GetDirectionAngle(double x1, double x2, double y1, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // Vertical cases avoid dividing by zero: up gives pi/2, down 3 pi/2, and two equal points give
    // 0.
    if (dx == 0) {
        if (dy > 0)
            return 1.5707963267949;
        if (dy < 0)
            return 4.71238898038;
        return 0.0;
    }
    const double a = std::atan(dy / dx);
    // atan only covers the right half; the left half is shifted by pi and the lower right by 2 pi,
    // so (0, 0) to (-1, -1) gives 5 pi/4.
    if (dx < 0)
        return a + kPi;
    if (dy >= 0)
        return a;
    return a + kTwoPi;
}

double GetIntervalSize(int n, double min, double max)
{
    // No intervals give a size of 0.
    return n <= 0 ? 0.0 : (max - min) / n;
}

int GetIntervalCount(double min, double max, double interval)
{
    if (interval <= 0)
        return 0;
    const double d = (max - min) / interval;
    if (!std::isfinite(d))
        return 0;
    const double whole = std::trunc(d);
    // Rounds up unless the remainder is below 1e-5: 0..10 in steps of 3 gives 4, and 0..9 gives 3.
    double n = (d - whole < 1e-5) ? whole : whole + 1;
    // Clamped before the cast, so a huge ratio cannot overflow int.
    n = std::clamp(n, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return static_cast<int>(n);
}

double NormalizeAngle(double radians)
{
    if (!std::isfinite(radians))
        return 0.0;
    // fmod keeps the sign, so negative angles are moved up by 2 pi: -pi/2 becomes 3 pi/2. A tiny
    // negative can round to exactly 2 pi, which is set to 0.
    double r = std::fmod(radians, kTwoPi);
    if (r < 0)
        r += kTwoPi;
    if (r >= kTwoPi)
        r = 0.0;
    return r;
}

void GetAngleFromEdit(const QLineEdit* edit, double& radians, bool& error)
{
    const double degrees = StrToFloat(edit->text());
    // The text is in degrees: 450 becomes pi/2 after normalising.
    radians = NormalizeAngle(degrees * kPi / 180);
    error = false;
}

void SetEditAngle(QLineEdit* edit, double radians)
{
    // Back to degrees with no decimals: pi/2 gives "90".
    edit->setText(FloatToStrF(radians / kPi * 180, ffFixed, 15, 0));
}

void SplitColorToRGB(const QColor& color, int& red, int& green, int& blue)
{
    // Packed in the $00BBGGRR order of TColor and then split again.
    int c = (color.blue() << 16) | (color.green() << 8) | color.red();
    blue = c / 65536;
    c = c % 65536;
    green = c / 256;
    c = c % 256;
    red = c;
}

void SplitColorToRGB(quint32 color, int& red, int& green, int& blue)
{
    // Goes through TColorToQColor, so system colours are resolved through the palette first.
    SplitColorToRGB(TColorToQColor(color), red, green, blue);
}

int GetLineStyleIndex(Qt::PenStyle penStyle)
{
    for (int i = 1; i <= LineStyleCount; ++i)
        if (LineStylePenStyles[i] == penStyle)
            return i;
    // A style not in the table gives index 1.
    return 1;
}

Qt::PenStyle GetLineStyleFromIndex(int index)
{
    // An index outside 1..LineStyleCount gives a solid line.
    if (index < 1 || index > LineStyleCount)
        return Qt::SolidLine;
    return LineStylePenStyles[index];
}

void SetItemIndexForSymbolComboBox(QComboBox* comboBox, int shapeIndex, bool filled)
{
    // Clearing first makes the final setCurrentIndex a real change even for the same index, so
    // currentIndexChanged is emitted.
    comboBox->setCurrentIndex(-1);
    // Open shapes take 0..3, filled shapes 4..7, and 8 means none: shape 2 filled gives 5, and
    // shape 5 gives 8.
    int index = 2 * SymbolShapeCount;
    if (shapeIndex >= 1 && shapeIndex <= SymbolShapeCount)
        index = shapeIndex - 1 + (filled ? SymbolShapeCount : 0);
    comboBox->setCurrentIndex(index);
}

bool OpenTableInProject(pd::DbfTable& table, const QString& name, const QString& tag, bool cachedUpdates)
{
    SetTableProperties(table, ProjectFolder(), name, tag, pd::DbfTableType::DBase, cachedUpdates);
    bool error = false;
    OpenTable(table, error);
    // True on success; a failure has already been reported by OpenTable.
    return !error;
}

QString ScratchTableName()
{
    // An empty TempTableName falls back to "TEMPTABL.dbf".
    return TempTableName.isEmpty() ? QStringLiteral("TEMPTABL.dbf") : TempTableName;
}

bool IsWorkTableFile(const std::string& fileName)
{
    // Only ASCII letters are raised to capitals.
    const auto upper = [](std::string s) {
        for (char& c : s)
            c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        return s;
    };
    const std::string n = upper(fileName);
    if (n == "TEMPTABL.DBF" || n == "INSRECS.DBF" || n == "DELRECS.DBF")
        return true;
    // Exactly "PNC", five digits and ".DBF" in twelve characters, such as "pnc00012.dbf".
    if (n.size() != 12 || n.compare(0, 3, "PNC") != 0 || n.compare(8, 4, ".DBF") != 0)
        return false;
    return std::all_of(n.begin() + 3, n.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

bool IsNoID(const QString& id)
{
    const QString t = id.trimmed();
    // A blank id and "00000" both mean no id.
    return t.isEmpty() || t == QLatin1String("00000");
}

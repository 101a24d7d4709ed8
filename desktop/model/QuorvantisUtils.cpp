/*
 * Gathers helpers for the Quorvantis model screens: combo fillers backed by the project's dBase
 * tables, checks for numeric edit boxes, and the mapping of grid positions to 1-based cell blocks.
 * Further helpers move station and observation-node associations when the grid changes, allocate
 * species indexes, keep save-time lists, read the simulated .DAT output files, chain the solver
 * input writers and fill the output data table. The global TableOpenError serves as the shared
 * failure flag of table opening and of the model run. The file readers share ReadDataFile, whose
 * TDataFileReport records missing and corrupt files for callers to merge or show. Many spans here
 * are used from index 1, leaving element 0 unused, while the interval list and cell concentrations
 * are 0-based.
 */
#include "QuorvantisUtils.h"

#include "DataModules.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ModelHooks.h"
#include "NumberFormat.h"
#include "PerIDTables.h"
#include "ProjectUtils.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisInput.h"
#include "QuorvantisMapUtils.h"
#include "TrendUtils.h"
#include "Units.h"

#include <CaseFile.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// The ID placed in a combo's single "none" entry and in cleared association slots.
const QString NoID = QStringLiteral("00000");

// Fills the combo from the list table, or from a template's rows in order.
void FillComboBasedOnTemplate(QComboBox* comboBox, std::vector<QString>& ids, std::vector<QString>& names,
                              const QString& templateID, pd::DbfTable& listTable, const QString& listName,
                              const QString& listIndex, const QString& idField, const QString& nameField,
                              pd::DbfTable& templateTable, const QString& templatePrefix, bool skipProperties,
                              const QString& notFoundText)
{
    // TableOpenError is cleared first so that a failure seen afterwards belongs to this fill. On
    // any open failure the combo and both vectors stay empty.
    comboBox->clear();
    ids.clear();
    names.clear();
    TableOpenError = false;
    SetTableProperties(listTable, ProjectFolder(), listName, listIndex);
    OpenTable(listTable, TableOpenError);
    if (TableOpenError)
        return;
    // Closes the list table on every return below.
    TableCloser closeList{listTable};
    // An empty list gives one "none" row with NoID and an empty name, keeping the combo and both
    // vectors the same length.
    if (listTable.isEmpty()) {
        comboBox->addItem(QStringLiteral("none"));
        ids.push_back(NoID);
        names.push_back(QString());
        return;
    }
    // Reads the name from the list table's current record, so the table must already sit on the
    // ID's row.
    auto add = [&](const QString& id) {
        const QString name = FieldTextTrimmed(listTable, nameField);
        comboBox->addItem(name);
        ids.push_back(id);
        names.push_back(name);
    };
    // Without a template, every list row is added in the order of the given list index, leaving
    // out chemical properties when skipProperties is set.
    if (IsNoID(templateID)) {
        for (listTable.first(); !listTable.eof(); listTable.next()) {
            const QString id = FieldTextTrimmed(listTable, idField);
            if (!skipProperties || !IsChemicalAProperty(id))
                add(id);
        }
        return;
    }
    // A template is a per-ID table named from the prefix and the template ID. If no name results,
    // the combo stays empty even though the list table has rows.
    const QString templateName = PerIDTableName(templatePrefix, templateID.trimmed());
    if (templateName.isEmpty())
        return;
    // Opened on its ByOrder index, so the combo follows the template's row order.
    SetTableProperties(templateTable, ProjectFolder(), templateName, QStringLiteral("ByOrder"));
    OpenTable(templateTable, TableOpenError);
    if (TableOpenError)
        return;
    TableCloser closeTemplate{templateTable};
    for (templateTable.first(); !templateTable.eof(); templateTable.next()) {
        const QString id = FieldTextTrimmed(templateTable, idField);
        if (skipProperties && IsChemicalAProperty(id))
            continue;
        // LocateField moves the list table onto the template's ID, which is what lets add read the
        // matching name. IDs absent from the list table are reported and left out, so ids, names
        // and combo rows stay aligned.
        if (LocateField(listTable, idField, id, false))
            add(id);
        else
            ShowMessage(notFoundText.arg(id));
    }
}

// One line of a data file: its first three fields must be numbers.
bool ParseDataLine(const QByteArray& line, double (&v)[3])
{
    // simplified() turns every run of whitespace, tabs and line end included, into one space, so
    // splitting on a space yields the fields. All three fields must parse, although the reader
    // only passes on the third.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!TryStrToFloat(fields[i].toStdString(), v[i]))
            return false;
    return true;
}

// Reads the data file line by line, calling each(k, concentration) for line
// k (1-based) until it returns false. Blank lines are passed over; a line
// without three numbers stops the reading as a corrupt file. Without a
// folder (outputs that no longer belong to the inputs) every file is missing.
template <class Each>
void ReadDataFile(const QString& folder, const QString& fileName, const QString& routine, TDataFileReport& report,
                  Each each)
{
    // An empty folder counts as a missing file without touching the file system.
    if (folder.isEmpty()) {
        report.Missing = true;
        return;
    }
    QFile file(QString::fromStdString(pd::resolveFileNoCase(fileName.toStdString())));
    if (!file.open(QIODevice::ReadOnly)) {
        report.Missing = true;
        return;
    }
    // k counts non-blank lines only, so the line number in the corrupt message and in LineCount
    // skips blank lines.
    int k = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.trimmed().isEmpty())
            continue;
        double v[3];
        // The first bad line ends the reading, and values handed to each before it stay with the
        // caller. CorruptMessage is kept apart so that a caller can drop the duplicate when two
        // readers hit the same file.
        if (!ParseDataLine(line, v)) {
            report.Corrupt = true;
            report.CorruptMessage = QStringLiteral("ERROR - ") + fileName + QStringLiteral(" is corrupt: line ")
                                    + QString::number(k + 1) + QStringLiteral(" does not hold three numbers; ")
                                    + routine + QLatin1Char('.');
            report.Messages << report.CorruptMessage;
            break;
        }
        ++k;
        // LineCount is the number of good lines so far, set before each call, so it includes the
        // line being handed over.
        report.LineCount = k;
        if (!each(k, v[2]))
            break;
    }
}

} // namespace

// ------------------------------------------------------------ combo fillers

void FillChemicalComboBoxBasedOnTemplate(QComboBox* comboBox, std::vector<QString>& ids,
                                         std::vector<QString>& names, const QString& templateID)
{
    // Chemicals come from CHEMLIST.dbf in ByChemAN order or from a TMC template, with properties
    // skipped.
    FillComboBasedOnTemplate(
        comboBox, ids, names, templateID, ProjBaseDM->ChemListTable, QStringLiteral("CHEMLIST.dbf"),
        QStringLiteral("ByChemAN"), QStringLiteral("CHEM_ID"), QStringLiteral("CHEM_SNAME"), ProjBaseDM->TemplateTable,
        QStringLiteral("TMC"), true,
        QStringLiteral("ERROR - Chemical ID %1not found in CHEMLIST.dbf: "
                       "QuorvantisUtils.FillChemicalComboBoxBasedOnTemplate"));
}

void FillStationComboBoxBasedOnTemplate(QComboBox* comboBox, std::vector<QString>& ids,
                                        std::vector<QString>& names, const QString& templateID)
{
    // Stations come from STATIONS.dbf in ByStnAN order or from a TMF template, with nothing
    // skipped.
    FillComboBasedOnTemplate(
        comboBox, ids, names, templateID, ProjBaseDM->StationsTable, QStringLiteral("STATIONS.dbf"),
        QStringLiteral("ByStnAN"), QStringLiteral("STN_ID"), QStringLiteral("STN_NAME"), ProjBaseDM->TemplateTable,
        QStringLiteral("TMF"), false,
        QStringLiteral("ERROR - Station ID %1not found in STATIONS.dbf: "
                       "QuorvantisUtils.FillStationComboBoxBasedOnTemplate"));
}

void FillObsNodeStationComboBox(QComboBox* comboBox, std::span<const TCellStnAssocSpec> assocs, int cellCount,
                                std::vector<double>& xs, std::vector<QString>& ids)
{
    comboBox->clear();
    xs.clear();
    ids.clear();
    // Reads slots 1..cellCount, bounded by the span. Slots without a station, or whose station
    // name is not found, add no row, so a combo row matches its xs and ids entries but not its
    // slot number.
    const int last = std::min(cellCount, static_cast<int>(assocs.size()) - 1);
    for (int b = 1; b <= last; ++b) {
        const TCellStnAssocSpec& a = assocs[static_cast<std::size_t>(b)];
        if (IsNoID(a.StnID))
            continue;
        const QString name = GetStationNameFromID(a.StnID).trimmed();
        if (name.isEmpty())
            continue;
        comboBox->addItem(name);
        ids.push_back(a.StnID);
        xs.push_back(a.GridX);
    }
}

// ------------------------------------------------------------ edit validation

namespace {

// Always returns false so that callers can return its result. The old text is restored and
// selected for retyping.
bool RefuseModelEdit(QLineEdit* edit, const QString& oldText, const QString& message)
{
    ShowMessage(message);
    edit->setText(oldText);
    edit->setFocus();
    edit->selectAll();
    return false;
}

template <class Parse>
bool ValidateModelEdit(QLineEdit* edit, bool zeroNotAllowed, bool nonNegative, const QString& oldText,
                       Parse parse, const QString& notValidText)
{
    // The checks run in order (empty text, parse, sign, zero) and the first failure refuses. Empty
    // text when the old text was empty too is declined without a message or any change.
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        if (!oldText.trimmed().isEmpty())
            return RefuseModelEdit(edit, oldText, QStringLiteral("You must enter a valid number in this box."));
        return false;
    }
    double value = 0.0;
    if (!parse(text, value))
        return RefuseModelEdit(edit, oldText, text + notValidText);
    // Refuses only values below zero; zero passes here and is refused only under zeroNotAllowed.
    if (nonNegative && value < 0)
        return RefuseModelEdit(edit, oldText, QStringLiteral("This property must be assigned a positive number."));
    // The zero test is made on the text through IsZeroNumberString, not on the parsed value.
    if (zeroNotAllowed && IsZeroNumberString(text))
        return RefuseModelEdit(edit, oldText, QStringLiteral("Zero is not a valid number for this property."));
    return true;
}

} // namespace

bool ValidateModelRealEdit(QLineEdit* edit, bool zeroNotAllowed, bool nonNegative, const QString& oldText)
{
    return ValidateModelEdit(
        edit, zeroNotAllowed, nonNegative, oldText,
        [](const QString& t, double& v) { return TryStrToFloat(t, v); }, QStringLiteral(" is not a valid number."));
}

bool ValidateModelIntegerEdit(QLineEdit* edit, bool zeroNotAllowed, bool nonNegative, const QString& oldText)
{
    return ValidateModelEdit(
        edit, zeroNotAllowed, nonNegative, oldText,
        [](const QString& t, double& v) {
            // The integer is widened to double so that both checks share the same sign test.
            int n = 0;
            if (!TryStrToInt(t, n))
                return false;
            v = n;
            return true;
        },
        QStringLiteral(" is not a valid integer."));
}

// ------------------------------------------------------------ cell blocks

int GetCellBlockNumber(int cellCount, double gridLength, double x)
{
    // Without a positive length or any cells no block can be computed, so 0 is returned with a
    // message. The !(gridLength > 0) form also catches a NaN length.
    if (!(gridLength > 0) || cellCount <= 0) {
        ShowMessage(QStringLiteral("Please define the grid dimensions before adding station associations."));
        return 0;
    }
    // Blocks are 1-based and of equal length gridLength / cellCount. With 10 cells over 100, x =
    // 35 gives 3.5, truncated to 3, so block 4; x = 100 gives 11, which the end rule below turns
    // into 10.
    const double q = x / (gridLength / cellCount);
    // Quotients that are not finite, or too large to truncate into an int, give 0 instead.
    if (!std::isfinite(q) || std::fabs(q) >= static_cast<double>(std::numeric_limits<int>::max() - 1))
        return 0;
    const int block = static_cast<int>(std::trunc(q)) + 1;
    // The grid's end belongs to the last block.
    if (block == cellCount + 1 && x <= gridLength)
        return cellCount;
    // Past the grid the result exceeds cellCount (x = 120 above gives 13), and callers check the
    // range.
    return block;
}

void GetStnAssocTitle(int number, const QString& stationID, QString& title, double x)
{
    // An unknown station clears the title and reports the ID. Otherwise the title is the number,
    // two spaces, the name, " at X = " and the position formatted by FloatToText3.
    const QString name = GetStationNameFromID(stationID).trimmed();
    if (name.isEmpty()) {
        title.clear();
        ShowMessage(QStringLiteral("ERROR: Station ID ") + stationID
                    + QStringLiteral(" was not found in the project database; QuorvantisUtils.GetStnAssocTitle"));
        return;
    }
    title = (QString::number(number) + QStringLiteral(".  ") + name + QStringLiteral(" at X = ") + FloatToText3(x))
                .trimmed();
}

void GetObsNodeTitle(int number, const QString& stationID, QString& title, double x)
{
    // The station name is added in parentheses only when a station ID is set.
    title = QString::number(number) + QStringLiteral(".  X = ") + FloatToText3(x);
    if (!IsNoID(stationID))
        title += QStringLiteral("  (") + GetStationNameFromID(stationID).trimmed() + QLatin1Char(')');
}

namespace {

void ClearSlot(TCellStnAssocSpec& a)
{
    // Marks a slot empty for both kinds of association: no station and an undefined position.
    a.StnID = NoID;
    a.GridX = UndefinedReal;
}

template <class Present, class BeyondText, class LostText>
void Reassociate(int cellCount, std::span<TCellStnAssocSpec> list, int slotCount, int& count, bool ascending,
                 double gridLength, Present present, BeyondText beyondText, LostText lostText)
{
    // Walks slots 1..last once in the given direction. Each present entry beyond the new grid
    // length is dropped with a message, and any other is moved to the block its position now falls
    // in.
    const int last = std::min(slotCount, static_cast<int>(list.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        // With ascending false the slots are visited from last down to 1.
        const int b = ascending ? i : last + 1 - i;
        TCellStnAssocSpec& a = list[static_cast<std::size_t>(b)];
        if (!present(a))
            continue;
        // Dropping the entry lowers the caller's count.
        if (a.GridX > gridLength) {
            ShowMessage(beyondText(a));
            ClearSlot(a);
            --count;
            continue;
        }
        const int k = GetCellBlockNumber(cellCount, gridLength, a.GridX);
        // Entries already in their block stay put, and so do those whose block is 0 or past the
        // slots.
        if (k == b || k < 1 || k > last)
            continue;
        TCellStnAssocSpec& target = list[static_cast<std::size_t>(k)];
        const bool occupied = present(target);
        const TCellStnAssocSpec lost = target;
        // The moved entry overwrites the target even when it is occupied. An occupant not yet
        // visited is lost rather than moved, which is why the walking direction matters, and only
        // such a displaced entry lowers the count. A moved entry met again later is already in its
        // own block and is skipped.
        target = a;
        ClearSlot(a);
        if (occupied) {
            ShowMessage(lostText(lost));
            --count;
        }
    }
}

} // namespace

void ReassociateStations(int cellCount, std::span<TCellStnAssocSpec> assocs, int slotCount, int& assocCount,
                         bool ascending, double gridLength)
{
    // A station association is present when its station ID is set.
    Reassociate(
        cellCount, assocs, slotCount, assocCount, ascending, gridLength,
        [](const TCellStnAssocSpec& a) { return !IsNoID(a.StnID); },
        [](const TCellStnAssocSpec& a) {
            return QStringLiteral("The new total grid length is too small for the association assigned to ")
                   + GetStationNameFromID(a.StnID).trimmed() + QStringLiteral(" (X = ") + FloatToText3(a.GridX)
                   + QStringLiteral(").");
        },
        [](const TCellStnAssocSpec& lost) {
            return QStringLiteral("Changes to the grid dimensions resulted in the replacement of the station "
                                  "association for ")
                   + GetStationNameFromID(lost.StnID).trimmed() + QLatin1Char('.');
        });
}

void ReassociateObsNodes(int cellCount, std::span<TCellStnAssocSpec> nodes, int slotCount, int& nodeCount,
                         bool ascending, double gridLength)
{
    // An observation node is present when its position is not negative; no station ID is tested.
    Reassociate(
        cellCount, nodes, slotCount, nodeCount, ascending, gridLength,
        [](const TCellStnAssocSpec& a) { return a.GridX >= 0; },
        [](const TCellStnAssocSpec& a) {
            return QStringLiteral("The new total grid length is too small for the observation nodes assigned to  X = ")
                   + FloatToText3(a.GridX) + QLatin1Char('.');
        },
        [](const TCellStnAssocSpec& lost) {
            return QStringLiteral("Changes to the grid dimensions resulted in a duplication of the observation "
                                  "node at X = ")
                   + FloatToText3(lost.GridX) + QLatin1Char('.');
        });
}

// ------------------------------------------------------------ solute lookups

void InitializeModelSpecies(int position, std::span<TModelSpeciesSpec> species, const QString& concUnitID)
{
    // Puts the species at the given position into the undefined state: NoID for all four IDs,
    // undefined numeric properties, transformation on and the other flags off. The position is not
    // range-checked here.
    TModelSpeciesSpec& s = species[static_cast<std::size_t>(position)];
    s.Title = QStringLiteral("undefined");
    s.ChemID = s.DaughterID = s.HalogenID = s.SpareID = NoID;
    s.Defined = s.SorbedDegradation = s.Halogen = false;
    s.Transformation = true;
    s.SourceConc = s.SourceOffTime = s.Koc = s.Rate = UndefinedReal;
    s.ConcUnitID = concUnitID;
}

bool IsModelSpecies(const QString& chemID, int count, std::span<const TModelSpeciesSpec> species)
{
    // A chemical is a model species when GetSpeciesIndex finds it at index 1 or higher.
    return GetSpeciesIndex(chemID, count, species) > 0;
}

int GetSpeciesIndex(const QString& chemID, int count, std::span<const TModelSpeciesSpec> species)
{
    // Compares trimmed IDs over species 1..count, bounded by the span. The first match wins, and 0
    // means not found.
    const QString id = chemID.trimmed();
    const int last = std::min(count, static_cast<int>(species.size()) - 1);
    for (int n = 1; n <= last; ++n)
        if (species[static_cast<std::size_t>(n)].ChemID.trimmed() == id)
            return n;
    return 0;
}

int GetStringListIndex(const QString& text, int count, std::span<const QString> list)
{
    // Exact text match over entries 1..count without trimming; 0 means not found.
    const int last = std::min(count, static_cast<int>(list.size()) - 1);
    for (int n = 1; n <= last; ++n)
        if (list[static_cast<std::size_t>(n)] == text)
            return n;
    return 0;
}

int GetSpeciesListPosition(const QString& chemID, std::span<const TModelSpeciesSpec> species,
                           std::span<const int> indexList, int count)
{
    // Searches the index list rather than the species array and returns -1 when the ID is absent,
    // unlike the 0 of GetSpeciesIndex. Index list entries outside the species span are skipped.
    const QString id = chemID.trimmed();
    const int last = std::min(count, static_cast<int>(indexList.size()) - 1);
    for (int k = 1; k <= last; ++k) {
        const int n = indexList[static_cast<std::size_t>(k)];
        if (n >= 1 && n < static_cast<int>(species.size()) && species[static_cast<std::size_t>(n)].ChemID.trimmed() == id)
            return k;
    }
    return -1;
}

// ------------------------------------------------------------ species allocation

void DefineSpeciesIndexList(int speciesCount, std::span<const TModelSpeciesSpec> species,
                            std::span<int> indexList, bool& error, int& productCount, int& primaryCount,
                            std::vector<QString>& productIDs, std::vector<QString>& primaryIDs)
{
    // count is clamped so that positions 1..count are valid in both spans.
    const int count = std::clamp(speciesCount, 0,
                                 std::min(static_cast<int>(species.size()), static_cast<int>(indexList.size())) - 1);
    // The counts and ID lists are rebuilt from scratch, while error is only ever set here, never
    // cleared.
    productCount = primaryCount = 0;
    productIDs.clear();
    primaryIDs.clear();
    // The index list is zeroed first, so positions beyond the primaries and products end as 0.
    for (int n = 1; n <= count; ++n)
        indexList[static_cast<std::size_t>(n)] = 0;
    int defined = 0;
    for (int n = 1; n <= count; ++n)
        if (!IsNoID(species[static_cast<std::size_t>(n)].ChemID))
            ++defined;
    // Products are the halogen IDs of defined species that transform and carry the Halogen flag,
    // each listed once in the order first met.
    for (int n = 1; n <= count; ++n) {
        const TModelSpeciesSpec& s = species[static_cast<std::size_t>(n)];
        if (IsNoID(s.ChemID) || !s.Transformation || !s.Halogen)
            continue;
        const QString h = s.HalogenID.trimmed();
        if (!IsNoID(h) && std::find(productIDs.begin(), productIDs.end(), h) == productIDs.end())
            productIDs.push_back(h);
    }
    // Primaries are the defined species whose ID is not a product, in species order; duplicates
    // are not merged here.
    for (int n = 1; n <= count; ++n) {
        const QString id = species[static_cast<std::size_t>(n)].ChemID.trimmed();
        if (!IsNoID(id) && std::find(productIDs.begin(), productIDs.end(), id) == productIDs.end())
            primaryIDs.push_back(id);
    }
    primaryCount = static_cast<int>(primaryIDs.size());
    productCount = static_cast<int>(productIDs.size());
    // Primaries fill the index list first, then products, each mapped back to its species index,
    // so a product ID that is no species gets 0. Example: A with halogen product B, plus species B
    // and C, gives primaries A and C and product B, so the list holds the indexes of A, C and B.
    int k = 0;
    for (const std::vector<QString>* ids : {&primaryIDs, &productIDs})
        for (const QString& id : *ids)
            if (++k <= count)
                indexList[static_cast<std::size_t>(k)] = GetSpeciesIndex(id, count, species);
    // Every defined species must land in exactly one list. If A's product were an ID D that is no
    // species, the lists would hold A, B, C and D: four against three defined, so the error is
    // raised.
    if (primaryCount + productCount != defined) {
        error = true;
        ShowMessage(QStringLiteral("ERROR: Invalid species allocation - contact programmer; "
                                   "QuorvantisUtils.DefineSpeciesIndexList"));
    }
}

// ------------------------------------------------------------ save times

QString FormatTimeSaveEntry(const QString& text)
{
    // Pads the entry so that the decimal point, or the end of a number without one, sits at the
    // same column after "Time = ". "12.5" gets five blanks and "100" four; integer parts of seven
    // or more characters get none.
    const QString t = text.trimmed();
    const qsizetype p = t.indexOf(QLatin1Char('.'));
    const qsizetype blanks = p < 0 ? 7 - t.size() : 7 - p;
    return QStringLiteral("Time = ") + QString(std::max<qsizetype>(blanks, 0), QLatin1Char(' ')) + t;
}

double GetTimeSaveValue(const QString& line)
{
    // Reads the number after the first '='. A line without '=', or with a non-numeric remainder,
    // gives UndefinedReal.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    double v = 0.0;
    if (eq < 0 || !TryStrToFloat(line.mid(eq + 1).trimmed(), v))
        return UndefinedReal;
    return v;
}

namespace {

// Item data role that holds the numeric time, so ordering does not depend on reparsing formatted
// text.
constexpr int TimeValueRole = Qt::UserRole + 1;

} // namespace

double TimeSaveLineValue(const QListWidget* listBox, int row)
{
    const QListWidgetItem* item = listBox->item(row);
    if (!item)
        return UndefinedReal;
    const QVariant v = item->data(TimeValueRole);
    // A missing row gives UndefinedReal. Items added without the role fall back to parsing their
    // text.
    return v.isValid() ? v.toDouble() : GetTimeSaveValue(item->text());
}

void AddTimeSaveLine(QListWidget* listBox, const QString& text, double value)
{
    // Inserts after every row whose time is not larger, so the list stays ascending and an equal
    // time goes after those already there. Adding 5 to 1, 5, 10 puts it at row 2.
    int row = 0;
    while (row < listBox->count() && TimeSaveLineValue(listBox, row) <= value)
        ++row;
    auto* item = new QListWidgetItem(FormatTimeSaveEntry(text));
    item->setData(TimeValueRole, value);
    listBox->insertItem(row, item);
}

void ReadTimeSaveList(const QListWidget* listBox, int& count, std::vector<double>& times)
{
    // At most MaxTimeSaves rows are read, and times is resized to exactly that count.
    count = std::min(listBox->count(), MaxTimeSaves);
    times.assign(static_cast<std::size_t>(count), 0.0);
    for (int k = 0; k < count; ++k)
        times[static_cast<std::size_t>(k)] = TimeSaveLineValue(listBox, k);
}

void FillTimeSaveListBox(QListWidget* listBox, int count, std::span<const double> times, double simulationTime)
{
    listBox->clear();
    // count is clamped to the span's size. Times above the simulation time are left out, and the
    // rest are inserted in ascending order.
    const int n = std::clamp(count, 0, static_cast<int>(times.size()));
    for (int k = 0; k < n; ++k) {
        const double t = times[static_cast<std::size_t>(k)];
        if (!(t > simulationTime))
            AddTimeSaveLine(listBox, FloatToText3(t), t);
    }
}

// ------------------------------------------------------------ simulated data files

QString SimulatedDataFileName(const QString& folder, int speciesPosition, int saveTimeIndex)
{
    // The folder is used as given, with no separator added. It is followed by "S", the species
    // position in pattern "00", an underscore, the save-time index in pattern "0000" and ".DAT".
    return folder + QStringLiteral("S") + FormatFloat(QStringLiteral("00"), speciesPosition) + QLatin1Char('_')
           + FormatFloat(QStringLiteral("0000"), saveTimeIndex) + QStringLiteral(".DAT");
}

double GetSimulatedCmax(int saveTimeIndex, int speciesPosition, const QString& folder, TDataFileReport& report)
{
    // TableOpenError and the report are cleared at the start, so the report describes this read
    // alone.
    TableOpenError = false;
    report = {};
    const QString name = SimulatedDataFileName(folder, speciesPosition, saveTimeIndex);
    double cmax = 0.0;
    bool any = false;
    ReadDataFile(folder, name, QStringLiteral("QuorvantisUtils.GetSimulatedCmax"), report, [&](int, double c) {
        // The first value seeds the maximum, so a file of only negative values still yields its
        // largest before the final test.
        cmax = any ? std::max(cmax, c) : c;
        any = true;
        return true;
    });
    // A missing file returns 0 with an error message. A corrupt file keeps the maximum of the
    // lines read before the bad one.
    if (report.Missing) {
        report.Messages << QStringLiteral("ERROR: ") + name
                               + QStringLiteral(" file does not exist; QuorvantisUtils.GetSimulatedCmax");
        return 0.0;
    }
    // No lines, or a negative maximum, give 0. For values 0.2, 1.5 and 0.7 the result is 1.5; for
    // -3 and -1 it is 0.
    return any && cmax >= 0 ? cmax : 0.0;
}

void GetStreamtubeCellConcs(int saveTimeIndex, int speciesPosition, const QString& folder, std::span<double> concs,
                            int cellCount, TDataFileReport& report)
{
    report = {};
    // Only the first cellCount entries, bounded by the span, are reset and written; file line k
    // goes to entry k - 1.
    const int n = std::clamp(cellCount, 0, static_cast<int>(concs.size()));
    for (int k = 0; k < n; ++k)
        concs[static_cast<std::size_t>(k)] = UndefinedReal;
    const QString name = SimulatedDataFileName(folder, speciesPosition, saveTimeIndex);
    bool surplus = false;
    ReadDataFile(folder, name, QStringLiteral("QuorvantisUtils.GetStreamtubeCellConcs"), report, [&](int k, double c) {
        // Lines past the cell count are still read to the end but only flagged, giving a single
        // inconsistency message rather than one per line.
        if (k <= n)
            concs[static_cast<std::size_t>(k - 1)] = c;
        else
            surplus = true;
        return true;
    });
    if (report.Missing)
        report.Messages << QStringLiteral("ERROR - ") + name
                               + QStringLiteral(" not found; QuorvantisUtils.GetStreamtubeCellConcs.");
    if (surplus)
        report.Messages << QStringLiteral("ERROR - output file is corrupt: no. of grid block cells is inconsistent; "
                                          "QuorvantisUtils.GetStreamtubeCellConcs.");
}

void GetAssocStnConcStr(int saveTimeIndex, int cellBlock, int speciesPosition, QString& text,
                        TDataFileReport& report)
{
    report = {};
    text.clear();
    // Reads from the global ModelRunFolder, where an empty folder counts as a missing file.
    const QString name = SimulatedDataFileName(ModelRunFolder, speciesPosition, saveTimeIndex);
    const QString routine = QStringLiteral("QuorvantisUtils.GetAssocStnConcStr");
    ReadDataFile(ModelRunFolder, name, routine, report, [&](int k, double c) {
        // A block below 1 stops at the first line with an empty text. Otherwise lines before the
        // block are passed over, and the block's line gives the text, after which reading stops. A
        // file shorter than the block leaves the text empty.
        if (cellBlock < 1)
            return false;
        if (k < cellBlock)
            return true;
        text = FloatToText4(c).trimmed();
        return false;
    });
    if (report.Missing)
        report.Messages << QStringLiteral("Error - Quorvantis ") + name
                               + QStringLiteral(" file does not exist; QuorvantisUtils.GetAssocStnConcStr.");
}

// ------------------------------------------------------------ intervals and grids

int FindConcInterval(const TSTintervalList& intervals, int count, double value)
{
    // Intervals are closed at both ends and searched in order, so a value on a shared boundary
    // belongs to the earlier one: with [0, 1] and [1, 2], 1 gives 0. -1 means no interval holds
    // the value.
    const int n = std::clamp(count, 0, static_cast<int>(intervals.size()));
    for (int i = 0; i < n; ++i) {
        const TSTintervalSpecs& s = intervals[static_cast<std::size_t>(i)];
        if (s.Low <= value && value <= s.High)
            return i;
    }
    return -1;
}

bool GetGridContourLevels(const QString& gridFile, int levelCount, double& lowest, double& highest,
                          double& interval)
{
    int nx = 0, ny = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    // Only the grid's z range is used; the sizes and x and y bounds read alongside are not.
    if (!GetGRDproperties(gridFile, nx, ny, xmin, xmax, ymin, ymax, zmin, zmax))
        return false;
    lowest = zmin;
    highest = zmax;
    // levelCount levels span zmin to zmax inclusive, so 0 to 10 with 5 levels gives an interval of
    // 2.5. Fewer than two levels give 0.
    interval = levelCount > 1 ? (highest - lowest) / (levelCount - 1) : 0.0;
    return true;
}

// ------------------------------------------------------------ hooks of the radial diagrams

void SetModelOutputMenuItems(bool stale)
{
    // Does nothing before the main form exists.
    if (!MainForm)
        return;
    // The domain map stays visible; the streamtube map, the C-vs-X chart and both export entries
    // show only for outputs that are not stale.
    MainForm->BMP_DomainMap->setVisible(true);
    for (QAction* a : {MainForm->BMP_StreamtubeMap, MainForm->BMP_CvsXChart, MainForm->BM_Export->menuAction(),
                       MainForm->BM_ExportLine})
        a->setVisible(!stale);
}

void RegisterModelHooks()
{
    TModelHooks& h = ModelHooks();
    // Registers this file's functions as the hooks that other code calls through ModelHooks().
    h.GetSpeciesListPosition = [](const QString& chemID, std::span<const TModelSpeciesSpec> species,
                                  std::span<const int> indexList, int count) {
        return GetSpeciesListPosition(chemID, species, indexList, count);
    };
    h.GetAssocStnConcStr = [](int saveTimeIndex, int cellBlock, int speciesPosition, QString& text,
                              QStringList& messages) {
        // The hook's caller gets only the message list; the report's missing and corrupt flags are
        // dropped.
        TDataFileReport report;
        GetAssocStnConcStr(saveTimeIndex, cellBlock, speciesPosition, text, report);
        messages << report.Messages;
    };
    h.GetStnAssocTitle = [](int number, const QString& stationID, QString& title, double x) {
        GetStnAssocTitle(number, stationID, title, x);
    };
    // The save times as the model editor lists them.
    h.TimeSaveTexts = [] {
        QStringList texts;
        // Empty when the editor form does not exist.
        if (QuorvantisInputForm)
            for (int i = 0; i < QuorvantisInputForm->TimeSaveListBox->count(); ++i)
                texts << QuorvantisInputForm->TimeSaveListBox->item(i)->text();
        return texts;
    };
}

// ------------------------------------------------------------ model run

bool ExecuteModelRun(std::span<const double> saveTimes, const QString& runFolder, const QString& projectName,
                     const QString& dateText, const QString& timeText)
{
    // TableOpenError doubles as the run's failure flag: cleared here, set by any failed step, and
    // returned negated.
    TableOpenError = false;
    // Nothing is written while a program of an earlier run still runs there.
    if (!RunFolderFree(runFolder, ModelRunFailureMessage)) {
        TableOpenError = true;
        return false;
    }
    TModelRunFileNames n;
    BuildModelRunFileNames(runFolder, n);
    std::vector<QString> productIDs, primaryIDs;
    // Allocating species may set TableOpenError, which stops the loop below before any file is
    // written.
    DefineSpeciesIndexList(ModelSpeciesCount, ModelSpecies, SpeciesIndexList, TableOpenError, ProductSpeciesCount,
                           PrimarySpeciesCount, productIDs, primaryIDs);
    const int np = PrimarySpeciesCount, nh = ProductSpeciesCount;
    // Save times beyond MaxTimeSaves are not passed to the writers.
    const std::span<const double> times = saveTimes.first(std::min<std::size_t>(saveTimes.size(), MaxTimeSaves));
    // The steps run in this order. StartModelRun comes last, so the batch starts only once every
    // input file and the postprocessor answers are written.
    const std::function<bool()> steps[] = {
        [&] {
            return WriteSolverBtnFile(n.Btn, GridCellCount, ModelLengthUnitID, ModelTimeUnitID, GridLength,
                                      GridWidth, GridHeight, TotalPorosity, ModelSpeciesCount, ModelSpecies,
                                      SpeciesIndexList, times, ObsNodes, SimulationTime, TimeStep, projectName,
                                      dateText, timeText);
        },
        [&] { return WriteSolverAdvFile(n.Adv); },
        [&] { return WriteSolverDspFile(n.Dsp, Dispersivity, Diffusion); },
        [&] { return WriteSolverSsmFile(n.Ssm, ModelSpeciesCount, ModelSpecies, SpeciesIndexList); },
        [&] {
            return WriteSolverRctFile(n.Rct, np, nh, ModelSpecies, SpeciesIndexList, primaryIDs, productIDs, Foc,
                                      BulkDensity, RetardationIncluded, ModelTimeUnitID, ModelLengthUnitID,
                                      ModelConcUnitID);
        },
        [&] { return WriteSolverSdbFile(n.Sdb, np, nh, SpeciesIndexList, ModelSpecies); },
        [&] { return WriteSolverRdbFile(n.Rdb); },
        [&] {
            return CreateHEXLARFile(n.HexlarIn, GridCellCount, GridWidth, GridHeight, VelocityInputMode,
                                    SpecificDischarge, Velocity, TotalPorosity, VelocityLengthUnitID,
                                    VelocityTimeUnitID, ModelLengthUnitID, ModelTimeUnitID);
        },
        [&] { return WriteSolverNameFile(n.NameFile); },
        [&] { return WriteModelRunBatch(n.Batch); },
        [&] { return WritePostprocessorAnswers(n.OstraIn, np, nh, times, GridCellCount, SimulationTime); },
        [&] { return StartModelRun(n.Batch, runFolder); },
    };
    // The first failing step ends the chain, and later files are not written.
    for (const auto& step : steps) {
        if (TableOpenError)
            break;
        if (!step())
            TableOpenError = true;
    }
    return !TableOpenError;
}

// ------------------------------------------------------------ output data table

void SelectDataTableColumns(int maxColumns, int cellCount, std::span<const TCellStnAssocSpec> assocs,
                            std::span<TAbscissaValuesSpec> abscissaValues, std::span<TCvsXAbscissaSpec> abscissas,
                            int& columnCount, double cellLength)
{
    columnCount = 0;
    // Columns are stored from index 1, so capacity is one less than the smallest of maxColumns and
    // the two span sizes.
    const int capacity = std::min({maxColumns - 1, static_cast<int>(abscissaValues.size()) - 1,
                                   static_cast<int>(abscissas.size()) - 1});
    // Fewer than two cells, or no room, gives no columns.
    if (cellCount < 2 || capacity < 1)
        return;
    // Regular columns are spread by a step of ceil((cellCount - 2) / (maxColumns - 2)), at least
    // 1. For 100 cells and 12 columns, 98 / 10 rounds up to 10, giving regular blocks 1, 11, ...,
    // 91.
    const int step = cellCount == 2 || maxColumns <= 2
                         ? 1
                         : std::max(1, (cellCount - 2 + maxColumns - 3) / (maxColumns - 2));
    int next = 1;
    // Scans blocks 1..cellCount-1, so the last block never gets a column. A block gets a column
    // when it is the next regular one or holds a station, until capacity is reached.
    for (int block = 1; block <= cellCount - 1 && columnCount < capacity; ++block) {
        const bool inAssocs = block < static_cast<int>(assocs.size());
        const QString stnID = inAssocs ? assocs[static_cast<std::size_t>(block)].StnID.trimmed() : QString();
        const bool station = inAssocs && !stnID.isEmpty() && !IsNoID(stnID);
        const bool regular = block == next;
        // next moves on at each regular block, even when that block also holds a station.
        if (regular)
            next += step;
        if (!regular && !station)
            continue;
        ++columnCount;
        const QString name = station ? GetStationNameFromID(stnID) : QString();
        TAbscissaValuesSpec& a = abscissaValues[static_cast<std::size_t>(columnCount)];
        a.Label = name;
        // X is the cell centre: block 3 with cells of length 2 gives 5.
        a.X = (block - 1) * cellLength + cellLength / 2;
        a.MaxY = UndefinedReal;
        TCvsXAbscissaSpec& s = abscissas[static_cast<std::size_t>(columnCount)];
        s = TCvsXAbscissaSpec{};
        s.ID = station ? stnID : QStringLiteral("00000");
        s.Name = station ? name : QStringLiteral("undefined");
        // Extra keeps the block number so that FillSimulatedSeriesValues can index the cell
        // concentrations.
        s.Extra = block;
    }
}

namespace {

void FillSimulatedSeriesValues(TgChartSeriesSpec& s, int columnCount, int cellCount, int speciesCount,
                               std::span<const int> indexList, std::span<const TModelSpeciesSpec> species,
                               std::span<const TCvsXAbscissaSpec> abscissas, const QString& folder,
                               QStringList& messages)
{
    // Reserved is used as the save-time index. A series without one, or without a chemical, is
    // left blank.
    if (s.Reserved < 1 || IsNoID(s.ChemicalID))
        return;
    // The data file is named by the species' position in the index list, not by its species index.
    const int jj = GetSpeciesListPosition(s.ChemicalID, species, indexList, speciesCount);
    if (jj < 1)
        return;
    // Without a folder the missing-file message is built here and names the file without a folder.
    if (folder.isEmpty()) {
        messages << QStringLiteral("ERROR - ") + SimulatedDataFileName(QString(), jj, s.Reserved)
                        + QStringLiteral(" not found; QuorvantisUtils.GetStreamtubeCellConcs.");
        return;
    }
    std::vector<double> concs(static_cast<std::size_t>(std::max(cellCount, 0)), UndefinedReal);
    TDataFileReport report;
    GetStreamtubeCellConcs(s.Reserved, jj, folder, concs, cellCount, report);
    messages << report.Messages;
    for (int c = 1; c <= columnCount; ++c) {
        const int block = abscissas[static_cast<std::size_t>(c)].Extra;
        // Columns whose block lies outside the cells are skipped.
        if (block < 1 || block > cellCount)
            continue;
        const double v = concs[static_cast<std::size_t>(block - 1)];
        // A cell the file does not reach has no value.
        if (IsUndefinedReal(v))
            continue;
        // Texts are cut to 15 characters.
        s.ConcTexts[static_cast<std::size_t>(c)] = FloatToStr(v).left(15);
    }
}

void FillMeasuredSeriesValues(TgChartSeriesSpec& s, int columnCount, const QString& concUnitID,
                              std::span<const TCvsXAbscissaSpec> abscissas)
{
    // Measured values need both an event and a chemical, and they come from that event's RNC
    // table.
    if (IsNoID(s.EventID) || IsNoID(s.ChemicalID))
        return;
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("RNC") + s.EventID.trimmed() + QStringLiteral(".dbf"),
                       QStringLiteral("ByChemID"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return;
    // The range is set to the series' chemical on the ByChemID index before each column's station
    // is located.
    table.setRange({ToTableText(s.ChemicalID.trimmed())}, {ToTableText(s.ChemicalID.trimmed())});
    const bool property = IsChemicalAProperty(s.ChemicalID);
    for (int c = 1; c <= columnCount; ++c) {
        const TCvsXAbscissaSpec& a = abscissas[static_cast<std::size_t>(c)];
        if (IsNoID(a.ID) || !LocateField(table, QStringLiteral("STN_ID"), a.ID.trimmed(), true))
            continue;
        double v = 0.0;
        try {
            // Each value is converted to the model's unit; a conversion error is shown and the
            // column left blank.
            v = ConvertConcString(FieldText(table, QStringLiteral("CONC")), FieldText(table, QStringLiteral("UNIT_ID")),
                                  concUnitID);
        } catch (const EConvertError& e) {
            ShowMessage(e.text());
            continue;
        }
        // An empty CONC is no measurement: no point.
        if (IsNotMeasuredConc(v))
            continue;
        s.ConcTexts[static_cast<std::size_t>(c)] = ConcValueText(v, property);
    }
    // The range is lifted before the table is closed and its index cleared.
    table.cancelRange();
    CloseAndClearIndex(table);
}

} // namespace

void FillDataTableSeriesValues(int seriesCount, int columnCount, int cellCount, int speciesCount,
                               std::span<const int> indexList, std::span<const TModelSpeciesSpec> species,
                               const QString& concUnitID, std::span<const TCvsXAbscissaSpec> abscissas,
                               std::span<TgChartSeriesSpec> chartSeries, const QString& folder, QStringList& messages)
{
    // Series and columns are used from index 1, and the column count is also bounded by
    // MaxChartPoints.
    const int ns = std::clamp(seriesCount, 0, static_cast<int>(chartSeries.size()) - 1);
    const int nc = std::clamp(columnCount, 0,
                              std::min(static_cast<int>(abscissas.size()), MaxChartPoints + 1) - 1);
    for (int n = 1; n <= ns; ++n) {
        TgChartSeriesSpec& s = chartSeries[static_cast<std::size_t>(n)];
        // Texts are cleared first, so columns without a value show blank rather than an earlier
        // result.
        for (int c = 1; c <= nc; ++c)
            s.ConcTexts[static_cast<std::size_t>(c)].clear();
        // Kind 1 marks measured series; every other kind is read from the simulated files.
        if (s.Kind == 1)
            FillMeasuredSeriesValues(s, nc, concUnitID, abscissas);
        else
            FillSimulatedSeriesValues(s, nc, cellCount, speciesCount, indexList, species, abscissas, folder, messages);
    }
}

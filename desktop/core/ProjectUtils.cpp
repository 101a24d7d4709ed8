// Project arrays, list-editing protocol, association lists, natural sort key.
#include "ProjectUtils.h"

#include "PerIDTables.h"

#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"
#include "Units.h"
#include "WorkTables.h"

#include <QComboBox>

#include <algorithm>
#include <memory>

// Slot 0 is unused: entries run from 1, and GetIDIndex returning 0 is treated as not found
// throughout.
std::array<QString, MaxProjectChemicals + 1> ProjChemID, ProjChemGlobalID, ProjChemName, ProjChemUnitID,
    ProjChemParamID, ProjChemHaloID;
std::array<double, MaxProjectChemicals + 1> ProjChemNHalogens, ProjChemMW;
std::array<bool, MaxProjectChemicals + 1> ProjChemIsHalogen;

// Entries 1..HalogenCount are valid; DefineHALObaseArrays sets them.
int HalogenCount = 0;
std::array<QString, MaxHalogens + 1> HalogenIDs, HalogenNames;
// Entries 1..RefCount are valid; DefineREFbaseArrays sets them.
int RefCount = 0;
std::array<QString, MaxReferences + 1> RefIDs, RefNames;

int EditListCount = 0;
std::array<QString, MaxEditList + 1> EditListIDs, EditListNames;
// A state above 0 counts as live. CommitEditListStates turns 2 into 1. MultiplyEditListState
// scales one entry; for example, factor -1 turns 2 into -2, which IsDuplicateListName then
// ignores.
std::array<int, MaxEditList + 1> EditListStates;

namespace {

// The none-id used wherever a project array has no id.
const QString kNoID = QStringLiteral("00000");

} // namespace

// ------------------------------------------------------------ project arrays

void DefineProjectChemicalArrays(bool& openError)
{
    // Works in two phases: names and ids come from the project's CHEMLIST, then properties come
    // from three global tables. openError reports a failure of either phase.
    openError = false;
    pd::DbfTable chemList;
    SetTableProperties(chemList, ProjectFolder(), QStringLiteral("CHEMLIST.dbf"), QStringLiteral("ByChemAN"));
    OpenTable(chemList, openError);
    QComboBox* names = ChemicalListComboBox();
    // Cleared even when the open fails, so the box never shows the previous project's names.
    names->clear();
    if (openError)
        return;
    // An empty list still gets one "None" item, and slot 1 is set to the none-id.
    if (chemList.isEmpty()) {
        names->addItem(QStringLiteral("None"));
        ProjChemID[1] = kNoID;
    } else if (chemList.recordCount() > MaxProjectChemicals) {
        // Too many rows are refused before any slot is written, because the arrays hold only
        // MaxProjectChemicals entries.
        ShowMessage(QStringLiteral("ERROR - The project holds %1 chemicals; at most %2 can be loaded; "
                                   "GeneralUtils.DefineProjectChemicalArrays.")
                        .arg(chemList.recordCount())
                        .arg(MaxProjectChemicals));
        names->addItem(QStringLiteral("None"));
        ProjChemID[1] = kNoID;
        CloseAndClearIndex(chemList);
        openError = true;
        return;
    } else {
        // Slots are filled from 1 in the order the open index gives.
        int k = 0;
        for (chemList.first(); !chemList.eof(); chemList.next()) {
            ++k;
            ProjChemID[k] = FieldText(chemList, QStringLiteral("CHEM_ID"));
            ProjChemGlobalID[k] = FieldText(chemList, QStringLiteral("G_CHEMID"));
            ProjChemName[k] = FieldText(chemList, QStringLiteral("CHEM_SNAME"));
            names->addItem(ProjChemName[k]);
            ProjChemUnitID[k] = FieldText(chemList, QStringLiteral("D_UNITID"));
            // A unit id with no known name falls back to the default concentration unit.
            if (GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, ProjChemUnitID[k]).isEmpty())
                ProjChemUnitID[k] = DefaultConcUnitID;
        }
    }
    CloseAndClearIndex(chemList);

    // Every property starts missing, so a CHEMbase table that cannot be opened
    // leaves nothing of the previous project.
    ProjChemParamID.fill(kNoID);
    ProjChemHaloID.fill(kNoID);
    ProjChemNHalogens.fill(MissingProperty);
    ProjChemIsHalogen.fill(false);
    ProjChemMW.fill(MissingProperty);

    pd::DbfTable chemBase;
    pd::DbfTable organic;
    pd::DbfTable inorganic;
    const QString folder = GlobalFolder();
    SetTableProperties(chemBase, folder, QStringLiteral("CHEMbase.dbf"), QStringLiteral("ByChemID"));
    SetTableProperties(organic, folder, QStringLiteral("CHB00001.dbf"), QStringLiteral("ByChemID"));
    SetTableProperties(inorganic, folder, QStringLiteral("CHB00002.dbf"), QStringLiteral("ByChemID"));
    // Each OpenTable overwrites openError, so the three results are OR-ed. All three opens are
    // tried even after one fails, and all three are closed on failure.
    bool failed = false;
    OpenTable(chemBase, openError);
    failed |= openError;
    OpenTable(organic, openError);
    failed |= openError;
    OpenTable(inorganic, openError);
    failed |= openError;
    openError = failed;
    if (failed) {
        CloseAndClearIndex(chemBase);
        CloseAndClearIndex(organic);
        CloseAndClearIndex(inorganic);
        return;
    }

    auto readMW = [&](pd::DbfTable& table, int k) {
        const QString mw = FieldTextTrimmed(table, QStringLiteral("MW"));
        // A blank or zero MW leaves the slot missing. An unparsable MW is reported and also left
        // missing.
        if (mw.isEmpty() || IsZeroNumberString(mw))
            return;
        double value = 0;
        if (TryStrToFloat(mw, value))
            ProjChemMW[k] = value;
        else
            ShowMessage(QStringLiteral("ERROR - Invalid MW field in CHEMbase, Chemical = %1; "
                                       "GeneralUtils.DefineProjectChemicalArrays.")
                            .arg(ProjChemName[k]));
    };

    // ChemicalCount, clamped to 0..MaxProjectChemicals, bounds the loop. For example, -1 gives no
    // pass, and a count above the maximum stops at the last slot.
    const int count = std::clamp(ChemicalCount, 0, MaxProjectChemicals);
    for (int k = 1; k <= count; ++k) {
        const QString globalID = ProjChemGlobalID[k].trimmed();
        // A chemical that already lacks a global id keeps every property missing.
        if (globalID == kNoID)
            continue;
        if (LocateField(chemBase, QStringLiteral("G_CHEMID"), globalID, false)) {
            ProjChemParamID[k] = FieldText(chemBase, QStringLiteral("PARAM_ID"));
        } else {
            // ParamID stays the none-id here, so neither branch below runs and all other
            // properties stay missing.
            ProjChemGlobalID[k] = kNoID;
        }
        const QString param = ProjChemParamID[k].trimmed();
        // Param 00001 is read from the organic table and 00002 from the inorganic one. Any other
        // param leaves only ParamID set.
        if (param == QLatin1String("00001")) {
            // Missing from that table: the chemical loses its global id and keeps its other
            // properties missing.
            if (!LocateField(organic, QStringLiteral("G_CHEMID"), globalID, false)) {
                ProjChemGlobalID[k] = kNoID;
                continue;
            }
            const QString halo = FieldTextTrimmed(organic, QStringLiteral("HALO_ID"));
            ProjChemHaloID[k] = halo.isEmpty() ? kNoID : halo;
            const QString nHalogens = FieldTextTrimmed(organic, QStringLiteral("NHALOGENS"));
            // NHALOGENS is read only for a real halogen id. For example, a blank HALO_ID gives the
            // none-id and NHALOGENS stays missing.
            if (!halo.isEmpty() && halo != kNoID && !nHalogens.isEmpty()) {
                double value = 0;
                if (TryStrToFloat(nHalogens, value))
                    ProjChemNHalogens[k] = value;
                else
                    ShowMessage(QStringLiteral("ERROR - Invalid NHALOGENS field in CHEMbase, Chemical = %1; "
                                               "GeneralUtils.DefineProjectChemicalArrays.")
                                    .arg(ProjChemName[k]));
            }
            readMW(organic, k);
        } else if (param == QLatin1String("00002")) {
            ProjChemIsHalogen[k] = false;
            // Matches the ids DefineHALObaseArrays loaded, so that routine must run first for any
            // chemical to be flagged.
            const int halogens = std::clamp(HalogenCount, 0, MaxHalogens);
            for (int h = 1; h <= halogens; ++h)
                if (HalogenIDs[h].trimmed() == globalID)
                    ProjChemIsHalogen[k] = true;
            if (LocateField(inorganic, QStringLiteral("G_CHEMID"), globalID, false)) {
                readMW(inorganic, k);
            } else {
                // Not found: the global id and the halogen flag are both dropped.
                ProjChemGlobalID[k] = kNoID;
                ProjChemIsHalogen[k] = false;
            }
        }
    }
    CloseAndClearIndex(chemBase);
    CloseAndClearIndex(organic);
    CloseAndClearIndex(inorganic);
}

void DefineHALObaseArrays(bool& openError)
{
    // The count is reset before the open, so a failed open leaves no halogens.
    HalogenCount = 0;
    pd::DbfTable table;
    SetTableProperties(table, GlobalFolder(), QStringLiteral("CHEMbase.dbf"), QString());
    OpenTable(table, openError);
    if (openError)
        return;
    // Looks up the three ZMR_INDEX values one by one, and each row found adds one halogen, so
    // HalogenCount ends between 0 and 3. Ids are cut to 5 characters and names to 30.
    for (int value : {12, 13, 14}) {
        if (!LocateField(table, QStringLiteral("ZMR_INDEX"), QString::number(value), true))
            continue;
        ++HalogenCount;
        HalogenIDs[HalogenCount] = FieldTextTrimmed(table, QStringLiteral("G_CHEMID")).left(5);
        HalogenNames[HalogenCount] = FieldTextTrimmed(table, QStringLiteral("SHORT_NAME")).left(30);
    }
    CloseAndClearIndex(table);
}

void DefineREFbaseArrays(bool& openError)
{
    // The count is reset first. A failed open or too many rows leaves the list empty, because the
    // oversize check refuses the whole table before anything is loaded.
    RefCount = 0;
    pd::DbfTable table;
    SetTableProperties(table, GlobalFolder(), QStringLiteral("REFbase.dbf"), QStringLiteral("BySName"));
    OpenTable(table, openError);
    if (openError)
        return;
    if (table.recordCount() > MaxReferences) {
        ShowMessage(QStringLiteral("ERROR - REFbase holds %1 references; at most %2 can be loaded; "
                                   "GeneralUtils.DefineREFbaseArrays.")
                        .arg(table.recordCount())
                        .arg(MaxReferences));
        CloseAndClearIndex(table);
        openError = true;
        return;
    }
    // Rows come in the order of the short-name index. Ids are cut to 5 characters and names to 50.
    for (table.first(); !table.eof(); table.next()) {
        ++RefCount;
        RefIDs[RefCount] = FieldTextTrimmed(table, QStringLiteral("REF_ID")).left(5);
        RefNames[RefCount] = FieldTextTrimmed(table, QStringLiteral("SHORT_NAME")).left(50);
    }
    CloseAndClearIndex(table);
}

int GetProjectChemicalIndex(const QString& chemID)
{
    // Searches as many slots as the combo box holds. After DefineProjectChemicalArrays that is the
    // number of rows loaded, 1 for the "None" item, or 0 after a failed open.
    return GetIDIndex(chemID, ChemicalListComboBox()->count(), ProjChemID);
}

QString GetChemShortNameFromID(const QString& chemID)
{
    const int i = GetProjectChemicalIndex(chemID);
    // Returns the name trimmed, unlike GetChemicalShortNameFromID, which is also bounded by
    // ChemicalCount instead of the box.
    return i == 0 ? QString() : ProjChemName[i].trimmed();
}

QString GetChemicalShortNameFromID(const QString& chemID)
{
    const int i = GetIDIndex(chemID, ChemicalCount, ProjChemID);
    return i == 0 ? QString() : ProjChemName[i];
}

QString GetGlobalChemIDFromProjectChemID(const QString& chemID)
{
    const int i = GetIDIndex(chemID, ChemicalCount, ProjChemID);
    // Gives the none-id, not an empty text, for an unknown chemical.
    return i == 0 ? kNoID : ProjChemGlobalID[i];
}

QString GetProjectChemIDFromGlobalID(const QString& gChemID)
{
    const int n = std::clamp(ChemicalCount, 0, MaxProjectChemicals);
    const QString wanted = gChemID.trimmed();
    // A linear scan over trimmed global ids; the first match wins.
    for (int i = 1; i <= n; ++i)
        if (ProjChemGlobalID[i].trimmed() == wanted)
            return ProjChemID[i];
    return kNoID;
}

bool IsChemicalAProperty(const QString& chemID)
{
    const int i = GetProjectChemicalIndex(chemID);
    return i > 0 && ProjChemParamID[i].trimmed() == QLatin1String("00003");
}

// ------------------------------------------------------------ scratch tables

namespace {


// The data module's tables; a table of our own while there is no data module.
pd::DbfTable& projectTable(pd::DbfTable TProjBaseDM::*member)
{
    // A default TProjBaseDM built on first use and shared by every call made while ProjBaseDM is
    // null.
    static TProjBaseDM fallback;
    return ProjBaseDM != nullptr ? ProjBaseDM->*member : fallback.*member;
}

} // namespace

void CreateGeneralTempTable(pd::DbfTable*)
{
    // The pointer argument is ignored; the scratch table is always GeneralTable. Any old scratch
    // table is deleted, so each call starts it empty with one field.
    pd::DbfTable& table = projectTable(&TProjBaseDM::GeneralTable);
    PointAtWorkTable(table, ScratchTableName());
    if (table.exists())
        table.deleteTable();
    table.createTable({CharField("TEMP_FLD", 1)});
}

void DeleteTempTable()
{
    pd::DbfTable& table = projectTable(&TProjBaseDM::GeneralTable);
    PointAtWorkTable(table, ScratchTableName());
    if (table.exists())
        table.deleteTable();
}

void BatchCopyTable(pd::DbfTable& source, pd::DbfTable& dest)
{
    // Reports through the global TableOpenError. An empty source copies nothing and leaves dest as
    // it was; otherwise dest is closed before the copy.
    OpenTable(source, TableOpenError);
    if (TableOpenError)
        return;
    if (source.recordCount() > 0) {
        dest.close();
        pd::dbfBatchMove(source, dest, pd::DbfBatchMode::Copy);
    }
    source.close();
}

void CreateDeletedRecordsTable()
{
    // Recreated empty on each call; CreateInsertedRecordsTable does the same with one field.
    pd::DbfTable& table = projectTable(&TProjBaseDM::DeletedRecordsTable);
    PointAtWorkTable(table, QStringLiteral("DelRecs.dbf"));
    if (table.exists())
        table.deleteTable();
    table.createTable({CharField("ID_FIELD", 5, true), CharField("ID_NAME", 30, true)});
}

void CreateInsertedRecordsTable()
{
    pd::DbfTable& table = projectTable(&TProjBaseDM::InsertedRecordsTable);
    PointAtWorkTable(table, QStringLiteral("InsRecs.dbf"));
    if (table.exists())
        table.deleteTable();
    table.createTable({CharField("ID_FIELD", 5, true)});
}

// ------------------------------------------------------------ edit list

int GetEditListIndex(const QString& id, std::span<const QString> ids, int count)
{
    return GetIDIndex(id, count, ids);
}

bool IsDuplicateListName(const QString& name, const QString& id, std::span<const QString> ids,
                         std::span<const QString> names, std::span<const int> states, int count)
{
    count = ClampListCount(count, std::min({ids.size(), names.size(), states.size()}));
    const QString wantedName = name.trimmed();
    const QString ownID = id.trimmed();
    // A name is a duplicate only when another id holds it in a live entry (state above 0),
    // ignoring case and blanks. For example, "Lake A" against " lake a " under a different id
    // matches with state 1 but not with state -1.
    for (int i = 1; i <= count; ++i)
        if (names[i].trimmed().compare(wantedName, Qt::CaseInsensitive) == 0 && ids[i].trimmed() != ownID
            && states[i] > 0)
            return true;
    return false;
}

void SetEditListName(const QString& name, const QString& id, std::span<const QString> ids, int count,
                     std::span<QString> names)
{
    const int i = GetEditListIndex(id, ids, std::min(count, ClampListCount(count, names.size())));
    // An unknown id changes nothing; the stored name is trimmed.
    if (i > 0)
        names[i] = name.trimmed();
}

void MultiplyEditListState(const QString& id, std::span<const QString> ids, int count, int factor,
                           std::span<int> states)
{
    const int i = GetEditListIndex(id, ids, std::min(count, ClampListCount(count, states.size())));
    if (i > 0)
        states[i] *= factor;
}

void CommitEditListStates(std::span<const QString> ids, int count, std::span<int> states)
{
    count = ClampListCount(count, std::min(ids.size(), states.size()));
    // Turns every state 2 into 1 and leaves all other states, negatives included.
    for (int i = 1; i <= count; ++i)
        if (states[i] == 2)
            states[i] = 1;
}

// ------------------------------------------------------------ association lists

namespace {

QString plainID(const QString& id)
{
    // StrToInt drops leading zeros and raises EConvertError for a non-integer id. For example,
    // "00042" becomes "42.".
    return QString::number(StrToInt(id)) + QLatin1Char('.');
}

} // namespace

// Lists look like ".3.42.": every id ends with a dot and the list starts with one, so a search for
// ".42." cannot match inside ".142.". A blank list becomes ".42.", and an id already present
// returns the list unchanged.
QString AddIDToAssociationList(const QString& id, const QString& list)
{
    const QString t = plainID(id);
    if (list.trimmed().isEmpty())
        return QLatin1Char('.') + t;
    if (list.contains(QLatin1Char('.') + t))
        return list;
    return list + t;
}

QString RemoveIDFromAssociationList(const QString& id, const QString& list)
{
    const QString t = plainID(id);
    const int p = list.indexOf(QLatin1Char('.') + t);
    if (p < 0)
        return list;
    // Keeps the leading dot of the match and drops the id with its own dot. For example, ".3.42."
    // minus 42 gives p=2, left(3)=".3." plus mid(6)="", so ".3.". Removing the last id leaves ".",
    // which is cleared.
    QString result = list.left(p + 1) + list.mid(p + 1 + t.size());
    if (result.trimmed() == QLatin1String("."))
        result.clear();
    return result;
}

bool AssociationListFits(const QString& list)
{
    return list.size() <= AssocListWidth;
}

bool TryAddIDToAssociationList(const QString& id, QString& list, const QString& itemName)
{
    // The list changes only when the result fits AssocListWidth; otherwise the user is told and
    // the list is left as it was.
    const QString result = AddIDToAssociationList(id, list);
    if (!AssociationListFits(result)) {
        ShowMessage(QStringLiteral("ERROR - The association list of %1 is full: ID %2 cannot be added "
                                   "(at most %3 characters). Nothing was saved.")
                        .arg(itemName.trimmed(), id.trimmed())
                        .arg(AssocListWidth));
        return false;
    }
    list = result;
    return true;
}

namespace {

bool isDigits(const QString& s)
{
    // Allows one to five ASCII digits, so the id can be zero-padded to a five-digit table id.
    if (s.isEmpty() || s.size() > 5)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// A table that does not exist holds no rows: lists keep the ids of events,
// series and groups deleted earlier.
void TAssociationDeletions::Add(const QString& id, const QString& assocList, const QString& keyField,
                                const QString& tablePrefix, const QString& indexName, bool everyRow)
{
    const char* routine = everyRow ? "DeleteRoundAssociations" : "DeleteGroupingAssociations";
    // Drops the leading dot, so ".3.42." becomes "3.42.", then takes one dot-ended id per pass.
    QString s = assocList.trimmed().mid(1);
    while (!s.isEmpty()) {
        const int p = s.indexOf(QLatin1Char('.'));
        // Text with no final dot ends the walk, because what remains is not a complete id.
        if (p < 0) {
            ShowMessage(QStringLiteral("ERROR - Loop terminated with possible Associations remaining: %1.")
                            .arg(QLatin1String(routine)));
            break;
        }
        const QString idText = s.left(p);
        s = s.mid(p + 1);
        // "3" is padded to "00003" before PerIDTableName, which also rejects an unknown prefix.
        const QString tableName =
            isDigits(idText) ? PerIDTableName(tablePrefix, QString(5 - idText.size(), QLatin1Char('0')) + idText)
                             : QString();
        if (tableName.isEmpty()) {
            ShowMessage(QStringLiteral("ERROR - Invalid ID \"%1\" in association list: %2.")
                            .arg(idText, QLatin1String(routine)));
            continue;
        }
        // Items for one table, with names compared case-insensitively, gather under one entry, so
        // each table is opened only once in ApplyTables.
        auto t = std::find_if(tables_.begin(), tables_.end(),
                              [&](const Table& x) { return x.Name.compare(tableName, Qt::CaseInsensitive) == 0; });
        if (t == tables_.end()) {
            tables_.push_back({tableName, keyField, indexName, {}});
            t = tables_.end() - 1;
        }
        t->Items.push_back({id, everyRow});
    }
}

void TAssociationDeletions::Apply()
{
    ApplyTables(false);
}

void TAssociationDeletions::ApplyInCommit()
{
    ApplyTables(true);
}

void TAssociationDeletions::ApplyTables(bool inCommit)
{
    // The first pass only finds which tables exist, so a commit can journal all of them together
    // before any row changes. Missing tables are skipped.
    std::vector<std::unique_ptr<pd::DbfTable>> present(tables_.size());
    std::vector<std::string> paths;
    for (size_t i = 0; i < tables_.size(); ++i) {
        auto table = std::make_unique<pd::DbfTable>();
        SetTableProperties(*table, ProjectFolder(), tables_[i].Name, tables_[i].IndexName, pd::DbfTableType::DBase,
                           true);
        if (!table->exists())
            continue;
        paths.push_back(table->path());
        present[i] = std::move(table);
    }
    if (inCommit)
        pd::dbfJournalTables(paths); // named in the commit's journal at once
    for (size_t i = 0; i < tables_.size(); ++i) {
        if (!present[i])
            continue;
        const Table& t = tables_[i];
        pd::DbfTable& table = *present[i];
        // Inside a commit, open and write exceptions pass to the caller so the commit can roll
        // back. Outside one, errors are reported and the next table is tried.
        if (inCommit) {
            table.open();
        } else {
            OpenTable(table, TableOpenError);
            if (TableOpenError)
                continue;
        }
        for (const Item& item : t.Items) {
            const QString itemID = item.ID.trimmed();
            // EveryRow deletes every row with the key. Otherwise only the first match is deleted,
            // and a missing key is reported.
            if (item.EveryRow) {
                while (LocateField(table, t.KeyField, itemID, true))
                    table.deleteRecord();
            } else if (LocateField(table, t.KeyField, itemID, true)) {
                table.deleteRecord();
            } else {
                ShowMessage(QStringLiteral("ERROR - ID %1 not found in %2 file: DeleteGroupingAssociations.")
                                .arg(item.ID, t.Name));
            }
        }
        if (inCommit) {
            table.applyUpdates();
        } else {
            try {
                table.applyUpdates();
            } catch (const pd::DbfError& e) {
                ShowMessage(QString::fromStdString(e.what()));
            }
        }
        CloseAndClearIndex(table);
    }
    // Emptied after a full pass, so the object can collect again.
    tables_.clear();
}

void DeleteGroupingAssociations(const QString& id, const QString& assocList, const QString& keyField,
                                const QString& tablePrefix, const QString& indexName)
{
    TAssociationDeletions d;
    // Removes at most one row per listed table.
    d.Add(id, assocList, keyField, tablePrefix, indexName, false);
    d.Apply();
}

void DeleteRoundAssociations(const QString& id, const QString& assocList, const QString& keyField,
                             const QString& tablePrefix, const QString& indexName)
{
    TAssociationDeletions d;
    // Removes every row with the id from each listed table.
    d.Add(id, assocList, keyField, tablePrefix, indexName, true);
    d.Apply();
}

// ------------------------------------------------------------ natural sort key

QString GetAlphaOrderString(const QString& name)
{
    // Each digit run is left-padded with zeros to seven characters so numbers sort by value: "Well
    // 9" gives "WELL0000009" and "Well 10" gives "WELL0000010". Runs of seven or more digits are
    // kept as they are.
    const QString upper = name.toUpper();
    QString padded;
    int i = 0;
    while (i < upper.size()) {
        if (upper[i] >= QLatin1Char('0') && upper[i] <= QLatin1Char('9')) {
            int j = i;
            while (j < upper.size() && upper[j] >= QLatin1Char('0') && upper[j] <= QLatin1Char('9'))
                ++j;
            const int run = j - i;
            if (run < 7)
                padded += QString(7 - run, QLatin1Char('0'));
            padded += upper.mid(i, run);
            i = j;
        } else {
            padded += upper[i];
            ++i;
        }
    }
    QString key;
    // Everything but ASCII A–Z and 0–9 is dropped, blanks and accented letters included, and the
    // key is cut to 100 characters.
    for (QChar c : padded)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            key += c;
    return key.left(100);
}

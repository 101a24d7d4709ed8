#pragma once
// Project arrays (project chemicals with their CHEMbase properties, the
// halogen list and the reference list), the list-editing protocol (scratch,
// inserted-ids and deleted-ids tables, the edit list), association lists and
// the natural sort key.
//
// All arrays are 1-based: element 0 is not used.

#include <DbfTable.h>

#include <QString>

#include <array>
#include <span>
#include <vector>

// ------------------------------------------------------------ project arrays
inline constexpr int MaxProjectChemicals = 10000;
inline constexpr int MaxHalogens = 100;
inline constexpr int MaxReferences = 1000;
inline constexpr double MissingProperty = -1e31;

extern std::array<QString, MaxProjectChemicals + 1> ProjChemID, ProjChemGlobalID, ProjChemName, ProjChemUnitID,
    ProjChemParamID, ProjChemHaloID;
extern std::array<double, MaxProjectChemicals + 1> ProjChemNHalogens, ProjChemMW;
extern std::array<bool, MaxProjectChemicals + 1> ProjChemIsHalogen;

extern int HalogenCount;
extern std::array<QString, MaxHalogens + 1> HalogenIDs, HalogenNames;
extern int RefCount;
extern std::array<QString, MaxReferences + 1> RefIDs, RefNames;

// Loads CHEMLIST.dbf of the project (order ByChemAN) into the arrays and the
// hidden ChemicalListComboBox, then the CHEMbase properties of entries
// 1..ChemicalCount. openError is True when any of the tables failed to open;
// the load then stops before using a table that is not open.
void DefineProjectChemicalArrays(bool& openError);
// The halogen chemicals of CHEMbase (ZMR_INDEX 12, 13, 14 in that order).
void DefineHALObaseArrays(bool& openError);
// The references of REFbase.dbf in the order of its tag BySName.
void DefineREFbaseArrays(bool& openError);

int GetProjectChemicalIndex(const QString& chemID);
QString GetChemShortNameFromID(const QString& chemID);
QString GetChemicalShortNameFromID(const QString& chemID);
QString GetGlobalChemIDFromProjectChemID(const QString& chemID);
QString GetProjectChemIDFromGlobalID(const QString& gChemID);
bool IsChemicalAProperty(const QString& chemID);

// ------------------------------------------------------------ scratch tables
// The scratch table TEMPTABL.dbf (of this process's work-table folder) made empty (one field TEMP_FLD C 1)
// through the project data module's GeneralTable; the argument is not used.
void CreateGeneralTempTable(pd::DbfTable* unused = nullptr);
inline void CreateGeneralTempTable(pd::DbfTable&) { CreateGeneralTempTable(); }
// Deletes TEMPTABL.dbf when it exists (through the same GeneralTable).
void DeleteTempTable();
// Dest is replaced by a copy of Source when Source has records.
void BatchCopyTable(pd::DbfTable& source, pd::DbfTable& dest);
// DelRecs.dbf (ID_FIELD C 5, ID_NAME C 30) / InsRecs.dbf (ID_FIELD C 5) of
// this process's work-table folder made empty, through the data module's DeletedRecordsTable /
// InsertedRecordsTable.
void CreateDeletedRecordsTable();
void CreateInsertedRecordsTable();

// ------------------------------------------------------------ edit list
inline constexpr int MaxEditList = 10000;
extern int EditListCount;
extern std::array<QString, MaxEditList + 1> EditListIDs, EditListNames;
extern std::array<int, MaxEditList + 1> EditListStates;

int GetEditListIndex(const QString& id, std::span<const QString> ids, int count);
bool IsDuplicateListName(const QString& name, const QString& id, std::span<const QString> ids,
                         std::span<const QString> names, std::span<const int> states, int count);
void SetEditListName(const QString& name, const QString& id, std::span<const QString> ids, int count,
                     std::span<QString> names);
void MultiplyEditListState(const QString& id, std::span<const QString> ids, int count, int factor,
                           std::span<int> states);
void CommitEditListStates(std::span<const QString> ids, int count, std::span<int> states);

// ------------------------------------------------------------ association lists
// Width of the ASSOC_ID field.
inline constexpr int AssocListWidth = 250;

// ".1.12." style lists. Ids are given as 5-digit texts; a text that is not an
// integer raises EConvertError.
QString AddIDToAssociationList(const QString& id, const QString& list);
QString RemoveIDFromAssociationList(const QString& id, const QString& list);
// AddIDToAssociationList that refuses a list longer than ASSOC_ID holds: shows
// a message naming the item and returns false with `list` unchanged. Callers
// check every list before writing any of them.
bool TryAddIDToAssociationList(const QString& id, QString& list, const QString& itemName);
bool AssociationListFits(const QString& list);

// Removes the item ID from the per-id tables TablePrefix<id>.dbf of the ids in
// AssocList (one row / every row). Ids in the list must be digits only; any
// other entry is reported and skipped, so no other file can be named. A
// table that does not exist is passed over without a message.
void DeleteGroupingAssociations(const QString& id, const QString& assocList, const QString& keyField,
                                const QString& tablePrefix, const QString& indexName);
void DeleteRoundAssociations(const QString& id, const QString& assocList, const QString& keyField,
                             const QString& tablePrefix, const QString& indexName);

// The same removals for many items, each per-id table changed in its cache
// and written once by Apply.
class TAssociationDeletions {
public:
    // everyRow: the round walker (every row of the item); otherwise the
    // grouping walker (its one member row, reported when missing).
    void Add(const QString& id, const QString& assocList, const QString& keyField, const QString& tablePrefix,
             const QString& indexName, bool everyRow);
    void Apply();
    // Apply within a commit: a table that exists but cannot be opened or
    // written stops it with its DbfError, so the commit fails whole.
    void ApplyInCommit();

private:
    void ApplyTables(bool inCommit);
    struct Item {
        QString ID;
        bool EveryRow = false;
    };
    struct Table {
        QString Name, KeyField, IndexName;
        std::vector<Item> Items;
    };
    std::vector<Table> tables_;
};

// ------------------------------------------------------------ natural sort key
// Upper case, every run of digits padded to 7 digits (a longer run kept
// whole), every character but A-Z and 0-9 removed, cut to 100 characters.
QString GetAlphaOrderString(const QString& name);

#pragma once
// The global chemical database of the program folder (CHEMbase.dbf,
// CHB00001.dbf, CHB00002.dbf, RDXbase.dbf, REFbase.dbf): the working copies
// through which the CHEMbase window edits it, the all-or-nothing commit, the
// CHEMbase name lists with their uniqueness tests, the halogen and reference
// combos, and the two lookups of the transport model.
//
// The working copies TMP_CHEM.dbf, TMP00001.dbf, TMP00002.dbf and TMP_RDX.dbf
// live in a folder of their own inside the program folder, made afresh for
// each opening (CHEMbaseWorkFolder) and removed by DeleteCHEMbaseTempTables.
// CHEMbase.max beside CHEMbase.dbf keeps the highest chemical id ever given.

#include <DbfTable.h>

#include <QString>

#include <array>

class QComboBox;

inline constexpr int MaxCHEMbaseChemicals = 10000;

// ---- CHEMbase name lists (the ids and long names are EditListIDs and
// EditListNames of ProjectUtils.h), trimmed, in physical order.
extern int CHEMbaseCount;
extern std::array<QString, MaxCHEMbaseChemicals + 1> CHEMbaseShortNames, CHEMbaseCasIDs;

// ---- Editing state of the CHEMbase window.
extern QString CurrentParamID, CurrentChemID, CHEMbaseSortIndex, CASNoChemName, CASNoValue;
extern int MaxChemID;
extern bool CHEMbaseListPending, CHEMbaseModified, RDXbaseModified, OrganicPropsModified, InorganicPropsModified;

// ---- Working copies
inline const QString TmpChemName = QStringLiteral("TMP_CHEM.dbf");
inline const QString TmpRdxName = QStringLiteral("TMP_RDX.dbf");
inline const QString TmpOrganicName = QStringLiteral("TMP00001.dbf");
inline const QString TmpInorganicName = QStringLiteral("TMP00002.dbf");
// The working tags of TMP_CHEM.dbf: the class first, then the sort key.
inline const QString TmpChemByName = QStringLiteral("ByParamAN");
inline const QString TmpChemByCas = QStringLiteral("ByParamCas");

// The folder of the working copies of this opening (empty while none exists).
QString CHEMbaseWorkFolder();
// Makes a new, empty work folder inside the program folder; false (with a
// message) when it cannot be made.
bool CreateCHEMbaseWorkFolder();

// Each creates its working copy in the work folder from the global table;
// openError is set (OpenTable's message shown) when the table cannot be read.
void CreateCHEMbaseTempTable(bool& openError);
void CreateRDXbaseTempTable(bool& openError);
void CreatePROPbaseTempTables(bool& openError);
// Writes every flagged, non-empty working copy over its table: all of them or
// none. False after a message naming the table that stopped it; the global
// tables are then as they were.
bool CopyTempTablesToCHEMbase();
// Removes the working copies and their folder.
void DeleteCHEMbaseTempTables();
// Closes the table, switches off its cached updates and clears its tag.
void ResetTempTable(pd::DbfTable& table);

// ---- Highest id ever given (CHEMbase.max; missing or unreadable counts 0).
int ReadCHEMbaseMax();
// The larger of CHEMbase.max and the highest stored G_CHEMID.
int GetCHEMbaseMaxChemID(bool& openError);

// ---- Lists
void DefineCHEMbaseArrays(bool& openError);
void FillHalogenComboBox(QComboBox* comboBox);
void FillRefComboBox(QComboBox* comboBox);
void SetItemIndexForHalogenComboBox(QComboBox* comboBox, const QString& id);
void SetItemIndexForRefComboBox(QComboBox* comboBox, const QString& id);
// The id of a combo item ("None" or no selection gives "00000").
QString HalogenIDOfItem(int itemIndex);
QString RefIDOfItem(int itemIndex);

bool LongNameExistsInCHEMbase(const QString& chemID, const QString& name, int count);
bool ShortNameExistsInCHEMbase(const QString& chemID, const QString& name, int count);
bool CasIDExistsInCHEMbase(const QString& chemID, const QString& casID, int count);
// After a posted rename or CAS change: the lists follow the chemical.
void UpdateCHEMbaseListEntry(const QString& chemID, const QString* longName, const QString* shortName,
                             const QString* casID);

void DeleteChemicalProperties(const QString& chemID);

// ---- Lookups of the transport model
QString GetCHEMbaseShortName(const QString& gChemID);
// -1e31 when the class id is not five digits, the row is missing or the
// field is blank or not a number.
double GetCHEMbasePropertyValue(const QString& gChemID, const QString& paramID, const QString& fieldName);

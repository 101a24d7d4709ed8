/*
 * Keeps editable working copies of the global chemical tables in a locked folder of the program
 * folder, and copies them back to the global tables in one step: every changed table is replaced,
 * or none is. CreateCHEMbaseWorkFolder must run first, because each Create…TempTable writes into
 * CHEMbaseWorkFolder(). Each working copy is built from the layout and tags in WorkTables and
 * filled with the rows of its global table. Editing sets the Modified flags.
 * CopyTempTablesToCHEMbase writes back each flagged table that is not empty, using NEW_ and OLD_
 * files and a commit journal. DeleteCHEMbaseTempTables closes the tables still open on the folder
 * and removes it. Separately, DefineCHEMbaseArrays fills 1-based parallel name lists, which the
 * uniqueness tests and UpdateCHEMbaseListEntry read.
 */
#include "CHEMbaseUtils.h"

#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"
#include "PerIDTables.h"
#include "ProjectUtils.h"
#include "ShellUtils.h"
#include "WorkTables.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

// Number of filled slots in the parallel lists; slot 0 is never used, so entries run from 1 to
// CHEMbaseCount.
int CHEMbaseCount = 0;
std::array<QString, MaxCHEMbaseChemicals + 1> CHEMbaseShortNames, CHEMbaseCasIDs;

QString CurrentParamID, CurrentChemID, CHEMbaseSortIndex, CASNoChemName, CASNoValue;
// CopyTempTablesToCHEMbase writes the larger of this and the stored CHEMbase.max, so the file
// never goes down.
int MaxChemID = 0;
bool CHEMbaseListPending = false, CHEMbaseModified = false, RDXbaseModified = false, OrganicPropsModified = false,
     InorganicPropsModified = false;

namespace {

// Empty while no working folder exists; DeleteCHEMbaseTempTables and CreateCHEMbaseWorkFolder test
// it.
QString g_workFolder;
// The descriptor returned by MakeLockedFolder, held open for as long as the folder is in use; -1
// when none is held.
int g_workFolderLock = -1;

const QString kChemBase = QStringLiteral("CHEMbase.dbf");
const QString kRdxBase = QStringLiteral("RDXbase.dbf");
const QString kOrganic = QStringLiteral("CHB00001.dbf");
const QString kInorganic = QStringLiteral("CHB00002.dbf");
// A single text line holding the highest chemical id ever given out.
const QString kMaxFile = QStringLiteral("CHEMbase.max");

std::vector<pd::DbfFieldDef> ChemFields()
{
    // Layout of TMP_CHEM.dbf; ZMR_INDEX is a scratch integer column that exists only in this
    // layout.
    return {CharField("G_CHEMID", 5, true), CharField("CAS_NO", 20),
            CharField("CAS_ID", 50),            CharField("SHORT_NAME", 30),
            CharField("LONG_NAME", 75, true),   CharField("D_UNITID", 5),
            CharField("PARAM_ID", 5, true),     CharField("ALPH_ORD", 100),
            ScratchField("ZMR_INDEX", pd::DbfFieldType::Integer, 0)};
}

std::vector<pd::DbfFieldDef> InorganicFields()
{
    return {CharField("G_CHEMID", 5, true), CharField("FORMULA", 60), CharField("FORM_REFID", 5),
            CharField("MW", 15),                CharField("MW_REFID", 5), CharField("KOC", 15),
            CharField("KOC_REFID", 5)};
}

std::vector<pd::DbfFieldDef> OrganicFields()
{
    // The inorganic columns come first, and the four organic-only columns are appended after
    // KOC_REFID in the order shown.
    auto f = InorganicFields();
    for (auto x :
         {CharField("SOL", 15), CharField("SOL_REFID", 5), CharField("NHALOGENS", 10), CharField("HALO_ID", 5)})
        f.push_back(x);
    return f;
}

std::vector<pd::DbfFieldDef> RdxFields()
{
    return {CharField("G_CHEMID", 5, true),
            ScratchField("RDC_VAR", pd::DbfFieldType::Logical, 0),
            ScratchField("OXC_VAR", pd::DbfFieldType::Logical, 0),
            CharField("RDC_NELEC", 15),
            CharField("OXC_NELEC", 15),
            CharField("RDC_REFID", 5),
            CharField("OXC_REFID", 5)};
}

// CHEMbase keeps four tags; the other three tables are only indexed by G_CHEMID.
const std::vector<pd::DbfIndexDef> kChemTags = {
    {"ByChemID", "G_CHEMID"}, {"ByCasID", "CAS_ID"}, {"ByChemAN", "ALPH_ORD"}, {"ByParam", "PARAM_ID"}};
const std::vector<pd::DbfIndexDef> kIdTag = {{"ByChemID", "G_CHEMID"}};

// One working copy and the global table it copies.
struct TWorkTable {
    // Global is the file name in the program folder; Copy is the file name in the working folder.
    QString Global, Copy;
    // Builds the column layout used when the working copy is created.
    std::vector<pd::DbfFieldDef> (*Fields)();
    const std::vector<pd::DbfIndexDef>* Tags;
    // Points at the Modified flag that decides whether CopyTempTablesToCHEMbase writes this table
    // back.
    bool* Flag;
};

// Order matters: the Create…TempTable functions pick entries by position, with 0 chem, 1 RDX, 2
// organic and 3 inorganic.
const std::vector<TWorkTable>& WorkTables()
{
    static const std::vector<TWorkTable> tables = {
        {kChemBase, TmpChemName, ChemFields, &kChemTags, &CHEMbaseModified},
        {kRdxBase, TmpRdxName, RdxFields, &kIdTag, &RDXbaseModified},
        {kOrganic, TmpOrganicName, OrganicFields, &kIdTag, &OrganicPropsModified},
        {kInorganic, TmpInorganicName, InorganicFields, &kIdTag, &InorganicPropsModified},
    };
    return tables;
}

// Any earlier copy is deleted and a fresh one created before the global rows are appended. A
// failure while creating the copy or appending rows shows the exception text. A failure to open
// the global table leaves openError set by OpenTable. Either way the copy may then hold no rows.
void CreateTempTable(pd::DbfTable& copy, const TWorkTable& work, bool& openError)
{
    openError = false;
    SetTableProperties(copy, CHEMbaseWorkFolder(), work.Copy, QString());
    std::vector<pd::DbfIndexDef> tags = *work.Tags;
    // Only TMP_CHEM gets two extra compound tags, PARAM_ID then ALPH_ORD or CAS_ID, so rows can be
    // ordered within one class.
    if (work.Copy == TmpChemName) {
        tags.push_back({TmpChemByName.toStdString(), "PARAM_ID;ALPH_ORD"});
        tags.push_back({TmpChemByCas.toStdString(), "PARAM_ID;CAS_ID"});
    }
    try {
        if (copy.exists())
            copy.deleteTable();
        copy.createTable(work.Fields(), tags);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()));
        openError = true;
        return;
    }
    pd::DbfTable global;
    SetTableProperties(global, GlobalFolder(), work.Global, QString());
    OpenTable(global, openError);
    if (openError)
        return;
    try {
        // An empty global table skips the batch move, and the copy keeps only its layout.
        if (!global.isEmpty())
            pd::dbfBatchMove(global, copy, pd::DbfBatchMode::Append);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()));
        openError = true;
    }
    // Both tables are closed even after a failed append, leaving the shared table objects free for
    // the next call.
    global.close();
    copy.close();
}

// Files of a table: the table and its sidecar, found whatever the case.
QString FindNoCase(const QString& folder, const QString& name)
{
    // QDir name filters match without regard to case by default, so this lists e.g. "chembase.DBF"
    // for "CHEMbase.dbf"; the compare then keeps only an exact case-insensitive match, and the
    // first one wins.
    const QStringList hits = QDir(folder).entryList({name}, QDir::Files | QDir::Hidden);
    for (const QString& h : hits)
        if (h.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(h);
    return {};
}

// Moves a table with its sidecar; false when the table could not be moved.
bool MoveTableFiles(const QString& from, const QString& to)
{
    const QFileInfo fi(from);
    // The sidecar is looked up under the source name before the rename, whatever case it has on
    // disk.
    const QString side = FindNoCase(fi.absolutePath(), fi.fileName() + QLatin1String(pd::kDbfSidecarSuffix));
    // If the table itself cannot be renamed, nothing has moved and the caller gets false.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    const QString toSide = to + QLatin1String(pd::kDbfSidecarSuffix);
    // Any sidecar already at the destination is removed so it cannot pair with the moved table;
    // the sidecar's own rename result is ignored.
    QFile::remove(toSide);
    if (!side.isEmpty())
        ::rename(QFile::encodeName(side).constData(), QFile::encodeName(toSide).constData());
    return true;
}

void RemoveTableFiles(const QString& path)
{
    // Missing files are ignored, so this can run on paths that were never written.
    QFile::remove(path);
    QFile::remove(path + QLatin1String(pd::kDbfSidecarSuffix));
}

// Compares trimmed, upper-cased text over slots 1..count, with count clamped to the list size. A
// match on the chemical's own entry does not count. E.g. "benzene " matches "BENZENE" only when
// EditListIDs at that slot differs from chemID. The ids come from EditListIDs because all lists
// are filled slot by slot together.
bool NameExists(std::span<const QString> values, const QString& chemID, const QString& value, int count)
{
    const QString wanted = value.trimmed().toUpper();
    const QString id = chemID.trimmed();
    count = ClampListCount(count, values.size());
    for (int i = 1; i <= count; ++i)
        if (values[i].trimmed().toUpper() == wanted && EditListIDs[i].trimmed() != id)
            return true;
    return false;
}

void SelectItemOfID(QComboBox* comboBox, const QString& id, int count, std::span<const QString> ids)
{
    // A first item of "None" means the list added no names before it, so that item is chosen.
    if (comboBox->count() > 0 && comboBox->itemText(0).trimmed().toUpper() == QLatin1String("NONE")) {
        comboBox->setCurrentIndex(0);
        return;
    }
    for (int i = 1; i <= count; ++i)
        if (ids[i].trimmed() == id.trimmed()) {
            // The combo is 0-based and the id list 1-based: an id at slot 3 selects item 2.
            comboBox->setCurrentIndex(i - 1);
            return;
        }
    // No match selects the last item, which is "None" for combos filled by FillHalogenComboBox or
    // FillRefComboBox.
    comboBox->setCurrentIndex(comboBox->count() - 1);
}

} // namespace

// ------------------------------------------------------------ working copies
QString CHEMbaseWorkFolder()
{
    return g_workFolder;
}

bool CreateCHEMbaseWorkFolder()
{
    // Any earlier folder is removed first, so at most one working folder belongs to this run.
    if (!g_workFolder.isEmpty())
        DeleteCHEMbaseTempTables();
    // "~" and "@" keep the folder apart from any project's tables.
    // Locked while it is ours: a start finding it free removes it.
    int lock = -1;
    const QString made = MakeLockedFolder(GlobalFolder(), QStringLiteral("~CHEMbase@edit-"), lock);
    if (made.isEmpty()) {
        ShowMessage(QStringLiteral("ERROR: Could not create the working copies of CHEMbase in %1.")
                        .arg(QDir::toNativeSeparators(GlobalFolder())));
        return false;
    }
    // State changes only on success; after a failure both globals stay cleared by the deletion
    // above.
    g_workFolder = made;
    g_workFolderLock = lock;
    return true;
}

void CreateCHEMbaseTempTable(bool& openError)
{
    CreateTempTable(GlobalBaseDM->CHEMbaseBackupTable, WorkTables()[0], openError);
}

void CreateRDXbaseTempTable(bool& openError)
{
    CreateTempTable(GlobalBaseDM->RDXbaseBackupTable, WorkTables()[1], openError);
}

// Both working copies are built through the same GeneralTable object, one after the other; the
// inorganic copy is made only if the organic one succeeded.
void CreatePROPbaseTempTables(bool& openError)
{
    CreateTempTable(GlobalBaseDM->GeneralTable, WorkTables()[2], openError);
    if (!openError)
        CreateTempTable(GlobalBaseDM->GeneralTable, WorkTables()[3], openError);
}

void ResetTempTable(pd::DbfTable& table)
{
    table.close();
    table.setCachedUpdates(false);
    table.setIndexName("");
}

void DeleteCHEMbaseTempTables()
{
    // Only tables still pointing at the working folder are reset; tables pointing elsewhere are
    // left as they are.
    for (pd::DbfTable* t : {&GlobalBaseDM->CHEMbaseBackupTable, &GlobalBaseDM->RDXbaseBackupTable,
                            &GlobalBaseDM->GeneralTable})
        if (QString::fromStdString(t->databaseName()) == g_workFolder)
            ResetTempTable(*t);
    if (!g_workFolder.isEmpty())
        QDir(g_workFolder).removeRecursively();
    g_workFolder.clear();
    // The lock is released only after the folder has been removed. Calling this with no folder is
    // harmless.
    if (g_workFolderLock >= 0)
        ::close(g_workFolderLock);
    g_workFolderLock = -1;
}

int ReadCHEMbaseMax()
{
    QFile f(QDir(GlobalFolder()).filePath(kMaxFile));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int value = 0;
    // Reads at most 63 bytes of the first line; "135\r\n" trims to 135, while text that is not a
    // number, or a negative value, gives 0.
    if (!TryStrToInt(QString::fromLatin1(f.readLine(64)).trimmed(), value) || value < 0)
        return 0;
    return value;
}

int GetCHEMbaseMaxChemID(bool& openError)
{
    // GetMaxTableIDValue reports failure through the global TableOpenError, so it is cleared first
    // and copied out afterwards.
    TableOpenError = false;
    pd::DbfTable table;
    const int stored = GetMaxTableIDValue(QStringLiteral("G_CHEMID"), table, GlobalFolder(), kChemBase,
                                          QStringLiteral("ByChemID"), pd::DbfTableType::DBase, false);
    openError = TableOpenError;
    // E.g. stored maximum 120 and file 135 give 135, so ids whose rows were deleted are not handed
    // out again.
    return std::max(stored, ReadCHEMbaseMax());
}

bool CopyTempTablesToCHEMbase()
{
    // One changed table: its open global table and three paths, e.g. …/CHEMbase.dbf,
    // work/NEW_CHEMbase.dbf and work/OLD_CHEMbase.dbf.
    struct TJob {
        const TWorkTable* Work;
        std::unique_ptr<pd::DbfTable> Global;
        QString GlobalPath, NewPath, OldPath;
    };
    std::vector<TJob> jobs;
    const QString folder = CHEMbaseWorkFolder();
    if (folder.isEmpty())
        return false;
    // An empty working copy is not copied: its table keeps its rows.
    for (const TWorkTable& w : WorkTables()) {
        if (!*w.Flag)
            continue;
        pd::DbfTable copy;
        SetTableProperties(copy, folder, w.Copy, QString());
        bool error = false;
        OpenTable(copy, error);
        // A working copy that cannot be opened stops everything before any global file is touched.
        if (error)
            return false;
        const bool empty = copy.isEmpty();
        copy.close();
        if (!empty)
            jobs.push_back({&w, nullptr, {}, {}, {}});
    }
    // No changed, non-empty copy means there is nothing to write, and that counts as success.
    if (jobs.empty())
        return true;

    // Every changed table is held first, so none is replaced while another is in use.
    for (TJob& j : jobs) {
        j.Global = std::make_unique<pd::DbfTable>();
        SetTableProperties(*j.Global, GlobalFolder(), j.Work->Global, QString());
        bool error = false;
        OpenTable(*j.Global, error);
        if (error)
            return false;
        // The path is taken from the opened table, so later renames use the file name as it really
        // is on disk.
        j.GlobalPath = QString::fromStdString(j.Global->path());
        j.NewPath = QDir(folder).filePath(QStringLiteral("NEW_") + j.Work->Global);
        j.OldPath = QDir(folder).filePath(QStringLiteral("OLD_") + j.Work->Global);
    }

    // The highest id ever given is kept before any table changes.
    {
        QSaveFile max(QDir(GlobalFolder()).filePath(kMaxFile));
        // QSaveFile replaces the file only on commit, so a failed write leaves the old maximum in
        // place.
        if (!max.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || max.write(QByteArray::number(std::max(MaxChemID, ReadCHEMbaseMax())) + "\r\n") < 0
            || !CommitSaveFile(max)) {
            ShowMessage(QStringLiteral("ERROR: Could not write %1 - CHEMbase was not changed.").arg(kMaxFile));
            return false;
        }
    }

    // The replacements, written in full beside the working copies.
    for (TJob& j : jobs) {
        try {
            pd::DbfTable copy, fresh;
            SetTableProperties(copy, folder, j.Work->Copy, QString());
            SetTableProperties(fresh, folder, QFileInfo(j.NewPath).fileName(), QString());
            copy.open();
            // The new table takes the working copy's own columns, but only the global table's
            // tags, not TMP_CHEM's extra two.
            std::vector<pd::DbfFieldDef> fields = copy.fields();
            copy.close();
            fresh.createTable(fields, *j.Work->Tags);
            pd::dbfBatchMove(copy, fresh, pd::DbfBatchMode::Append);
        } catch (const std::exception&) {
            // NEW_ files of every job are removed, including those of jobs that had already
            // succeeded.
            for (TJob& k : jobs)
                RemoveTableFiles(k.NewPath);
            ShowMessage(QStringLiteral("ERROR: Could not write %1 - CHEMbase was not changed.").arg(j.Work->Global));
            return false;
        }
    }

    // Swap them in; the old files are kept until every table succeeded, and
    // a crash meanwhile leaves every table old (the commit journal).
    for (TJob& j : jobs)
        j.Global->close();
    // The journal lives in the program folder, beside the tables it protects.
    pd::DbfCommitGroup commit(GlobalFolder().toStdString());
    // Any failure puts every table back through the journal. An undo that
    // fails (or an earlier one still not done) says so instead: the tables
    // may then be part old, part new, and the old files are kept.
    const auto notUndone = [&](const pd::DbfUndoError& e) {
        try {
            commit.rollBack();
        } catch (const pd::DbfError&) {
            // the journal stays for the next try
        }
        for (TJob& k : jobs)
            RemoveTableFiles(k.NewPath);
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    };
    // A normal failure: the rollback restores every table and then both NEW_ and OLD_ files are
    // removed. A rollback that raises an undo error falls through to notUndone instead.
    const auto rolledBack = [&](const QString& message) {
        try {
            commit.rollBack();
        } catch (const pd::DbfUndoError& e) {
            return notUndone(e);
        }
        for (TJob& k : jobs) {
            RemoveTableFiles(k.NewPath);
            RemoveTableFiles(k.OldPath);
        }
        ShowMessage(message + QStringLiteral(" - CHEMbase was not changed."));
        return false;
    };
    try {
        for (TJob& j : jobs)
            pd::dbfJournalTable(j.GlobalPath.toStdString());
    } catch (const pd::DbfUndoError& e) {
        return notUndone(e);
    } catch (const pd::DbfError& e) {
        return rolledBack(QString::fromStdString(e.what()));
    }
    for (TJob& j : jobs)
        if (!MoveTableFiles(j.GlobalPath, j.OldPath) || !MoveTableFiles(j.NewPath, j.GlobalPath))
            return rolledBack(QStringLiteral("ERROR: Could not write %1").arg(j.Work->Global));
    try {
        // Only after the commit succeeds are the OLD_ files dropped.
        commit.commit();
    } catch (const pd::DbfUndoError& e) {
        return notUndone(e);
    } catch (const pd::DbfError& e) {
        return rolledBack(QString::fromStdString(e.what()));
    }
    for (TJob& j : jobs)
        RemoveTableFiles(j.OldPath);
    return true;
}

// ------------------------------------------------------------ lists
void DefineCHEMbaseArrays(bool& openError)
{
    // Reset first, so a failed open or an oversize table leaves the lists empty.
    CHEMbaseCount = 0;
    pd::DbfTable table;
    SetTableProperties(table, GlobalFolder(), kChemBase, QString());
    OpenTable(table, openError);
    if (openError)
        return;
    // More rows than the lists can hold loads nothing at all rather than a truncated list.
    if (table.recordCount() > MaxCHEMbaseChemicals) {
        ShowMessage(QStringLiteral("ERROR - CHEMbase holds %1 chemicals; at most %2 can be loaded; "
                                   "CHEMbaseUtils.DefineCHEMbaseArrays.")
                        .arg(table.recordCount())
                        .arg(MaxCHEMbaseChemicals));
        table.close();
        openError = true;
        return;
    }
    // The table is opened without a tag, so slots follow the physical row order.
    for (table.first(); !table.eof(); table.next()) {
        ++CHEMbaseCount;
        EditListIDs[CHEMbaseCount] = FieldTextTrimmed(table, QStringLiteral("G_CHEMID"));
        EditListNames[CHEMbaseCount] = FieldTextTrimmed(table, QStringLiteral("LONG_NAME"));
        CHEMbaseShortNames[CHEMbaseCount] = FieldTextTrimmed(table, QStringLiteral("SHORT_NAME"));
        CHEMbaseCasIDs[CHEMbaseCount] = FieldTextTrimmed(table, QStringLiteral("CAS_ID"));
    }
    table.close();
}

void FillHalogenComboBox(QComboBox* comboBox)
{
    comboBox->clear();
    // Names take items 0..HalogenCount-1 and "None" takes item HalogenCount; the ref combo below
    // follows the same pattern.
    for (int i = 1; i <= HalogenCount; ++i)
        comboBox->addItem(HalogenNames[i]);
    comboBox->addItem(QStringLiteral("None"));
}

void FillRefComboBox(QComboBox* comboBox)
{
    comboBox->clear();
    for (int i = 1; i <= RefCount; ++i)
        comboBox->addItem(RefNames[i]);
    comboBox->addItem(QStringLiteral("None"));
}

void SetItemIndexForHalogenComboBox(QComboBox* comboBox, const QString& id)
{
    SelectItemOfID(comboBox, id, HalogenCount, HalogenIDs);
}

void SetItemIndexForRefComboBox(QComboBox* comboBox, const QString& id)
{
    SelectItemOfID(comboBox, id, RefCount, RefIDs);
}

QString HalogenIDOfItem(int itemIndex)
{
    // With HalogenCount 4, item 2 gives HalogenIDs[3], while item 4 ("None") and item -1 (no
    // selection) both give "00000".
    return itemIndex < 0 || itemIndex + 1 > HalogenCount ? QStringLiteral("00000") : HalogenIDs[itemIndex + 1];
}

QString RefIDOfItem(int itemIndex)
{
    return itemIndex < 0 || itemIndex + 1 > RefCount ? QStringLiteral("00000") : RefIDs[itemIndex + 1];
}

// count is passed on to NameExists, which clamps it; the other two tests differ only in which list
// they search.
bool LongNameExistsInCHEMbase(const QString& chemID, const QString& name, int count)
{
    return NameExists(EditListNames, chemID, name, count);
}

bool ShortNameExistsInCHEMbase(const QString& chemID, const QString& name, int count)
{
    return NameExists(CHEMbaseShortNames, chemID, name, count);
}

bool CasIDExistsInCHEMbase(const QString& chemID, const QString& casID, int count)
{
    return NameExists(CHEMbaseCasIDs, chemID, casID, count);
}

// Only the first entry with this id is updated; a null pointer leaves that list unchanged, and an
// unknown id changes nothing.
void UpdateCHEMbaseListEntry(const QString& chemID, const QString* longName, const QString* shortName,
                             const QString* casID)
{
    const int n = ClampListCount(CHEMbaseCount, EditListIDs.size());
    for (int i = 1; i <= n; ++i) {
        if (EditListIDs[i].trimmed() != chemID.trimmed())
            continue;
        if (longName)
            EditListNames[i] = longName->trimmed();
        if (shortName)
            CHEMbaseShortNames[i] = shortName->trimmed();
        if (casID)
            CHEMbaseCasIDs[i] = casID->trimmed();
        return;
    }
}

void DeleteChemicalProperties(const QString& chemID)
{
    // Removes the row from the three property working copies, not from TMP_CHEM. Both property
    // copies go through the shared GeneralTable, so each one is closed and its tag cleared before
    // the next is opened.
    const QString id = chemID.trimmed();
    struct TPart {
        pd::DbfTable* Table;
        QString Name, Tag, Missing;
    };
    const TPart parts[] = {
        {&GlobalBaseDM->RDXbaseBackupTable, TmpRdxName, QStringLiteral("ByChemID"),
         QStringLiteral("ERROR: ID %1 was not found in the RDXbaseBackupTable.")},
        {&GlobalBaseDM->GeneralTable, TmpOrganicName, QString(),
         QStringLiteral("ERROR: ID %1 was not found in the Organic chemical properties table.")},
        {&GlobalBaseDM->GeneralTable, TmpInorganicName, QString(),
         QStringLiteral("ERROR: ID %1 was not found in the Inorganic chemical properties .")},
    };
    for (const TPart& p : parts) {
        SetTableProperties(*p.Table, CHEMbaseWorkFolder(), p.Name, p.Tag);
        bool error = false;
        OpenTable(*p.Table, error);
        // A table that cannot be opened is skipped and the other two are still processed.
        if (error)
            continue;
        if (LocateField(*p.Table, QStringLiteral("G_CHEMID"), id, true))
            p.Table->deleteRecord();
        else
            ShowMessage(p.Missing.arg(id));
        CloseAndClearIndex(*p.Table);
    }
}

// ------------------------------------------------------------ lookups
QString GetCHEMbaseShortName(const QString& gChemID)
{
    // Returned unchanged when the table cannot be opened or the id is not found.
    QString result = QStringLiteral("undefined");
    pd::DbfTable table;
    SetTableProperties(table, GlobalFolder(), kChemBase, QStringLiteral("ByChemID"));
    bool error = false;
    OpenTable(table, error);
    if (error)
        return result;
    if (LocateField(table, QStringLiteral("G_CHEMID"), gChemID.trimmed(), true))
        result = FieldTextTrimmed(table, QStringLiteral("SHORT_NAME"));
    table.close();
    return result;
}

double GetCHEMbasePropertyValue(const QString& gChemID, const QString& paramID, const QString& fieldName)
{
    // Returned for a missing table, row or field, blank or non-numeric text, or any exception
    // while reading.
    double result = MissingProperty;
    // The class id names the table: only five digits can form its name.
    if (!IsPerIDText(paramID.trimmed()))
        return result;
    pd::DbfTable table;
    // E.g. class "00001" reads CHB00001.dbf, the organic properties table.
    SetTableProperties(table, GlobalFolder(), QStringLiteral("CHB") + paramID.trimmed() + QStringLiteral(".dbf"),
                       QStringLiteral("ByChemID"));
    bool error = false;
    OpenTable(table, error);
    if (error)
        return result;
    try {
        if (LocateField(table, QStringLiteral("G_CHEMID"), gChemID.trimmed(), true)
            && table.hasField(fieldName.toStdString())) {
            const QString text = FieldTextTrimmed(table, fieldName);
            double value = 0;
            if (!text.isEmpty() && TryStrToFloat(text, value))
                result = value;
        }
    } catch (const std::exception&) {
        result = MissingProperty;
    }
    table.close();
    return result;
}

/*
 * Edits one stored dBase list through a scratch work table. FormShow copies the stored rows into
 * the scratch; rows are then inserted, renamed and deleted there through a grid's hooks or the
 * direct calls, and OKBtnClick or CancelBtnClick writes the result back. The Before/After
 * procedures check names and hand out new ids from a counter started at the stored maximum. They
 * also keep the edit-list arrays of ids, names and states in step with the rows.
 * PostUpdatesToTempTable records added and deleted ids in the InsRecs and DelRecs work tables, and
 * CommitStored rewrites the stored list and updates the associated tables inside one commit.
 */
#include "ListEditor.h"

#include "DataModules.h"
#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "ProjectUtils.h"
#include "RefreshFlags.h"
#include "WorkTables.h"
#include "ProjectLock.h"

#include <DialogSeam.h>

#include <algorithm>
#include <memory>

namespace {

// Creates the data module on first use, so the InsRecs and DelRecs tables can be reached before
// anything else has made it.
pd::DbfTable& DM(pd::DbfTable TProjBaseDM::*member)
{
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    return ProjBaseDM->*member;
}


// Blank, "0" or "00000" count as no id yet. Text that is not a number counts as an id already
// given, so BeforePostProc leaves it unchanged.
bool BlankOrZeroID(const QString& id)
{
    const QString t = id.trimmed();
    if (t.isEmpty())
        return true;
    int n = 0;
    return TryStrToInt(t, n) && n == 0;
}

} // namespace

TListEditor::TListEditor(TListEditorConfig config) : cfg_(std::move(config)) {}

TListEditor::~TListEditor() = default;

void TListEditor::SetGrid(TDbfGrid* grid)
{
    grid_ = grid;
    if (!grid_)
        return;
    // Each grid hook calls back into this editor, so edits typed in the grid pass the same checks
    // as the direct calls; with no grid, the methods below drive the scratch table themselves.
    grid_->BeforeInsert = [this] { return BeforeInsertProc(); };
    grid_->BeforeDelete = [this] { return BeforeDeleteProc(); };
    grid_->BeforePost = [this] { return BeforePostProc(); };
    grid_->AfterInsert = [this] { AfterInsertProc(); };
    grid_->AfterDelete = [this] { AfterDeleteProc(); };
    grid_->AfterPost = [this] { AfterPostProc(); };
    grid_->FieldSetText = cfg_.FieldSetText;
}

int TListEditor::RowCount()
{
    pd::DbfTable& s = ScratchTable();
    return s.active() ? s.recordCount() : 0;
}

QString TListEditor::CurrentID()
{
    pd::DbfTable& s = ScratchTable();
    if (!s.active() || s.isEmpty() || s.eof())
        return {};
    return FieldTextTrimmed(s, cfg_.IDField);
}

// ------------------------------------------------------------ id counter

int TListEditor::GetMaxIDValue(const QString& folder, const QString& tableName, const QString& tag,
                               const QString& idField)
{
    // On an open error this returns 0 with TableOpenError set, which FormShow checks.
    pd::DbfTable t;
    SetTableProperties(t, folder, tableName, tag);
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        return 0;
    int n = 0;
    if (!t.isEmpty()) {
        // The search for "99999" places the table at the nearest key in the tag's order. The id
        // read there starts the counter, and one that is not a number counts as 0: "00042" gives
        // 42, so the next new id is built from 43.
        t.findNearest({"99999"});
        const QString id = FieldTextTrimmed(t, idField);
        if (!id.isEmpty() && !TryStrToInt(id, n))
            n = 0;
    }
    CloseAndClearIndex(t);
    return n;
}

QString TListEditor::GetNewIDValue()
{
    // Pre-increment: the counter holds the last id handed out.
    return IntToIDString(++counter_);
}

// ------------------------------------------------------------ showing

bool TListEditor::FormShow()
{
    // Every flag is cleared, so a second showing starts like the first.
    posted_ = modified_ = insertAllowed_ = deleteAllowed_ = restorable_ = restoreEnabled_ = notUndone_ = false;
    // The index is on unless the config sets another default.
    indexOn_ = cfg_.IndexOnDefault ? *cfg_.IndexOnDefault : true;
    counter_ = GetMaxIDValue(ProjectFolder(), cfg_.TableName, cfg_.IDTag, cfg_.IDField);
    if (TableOpenError)
        return false;

    // The stored list, bounded by the edit list.
    pd::DbfTable stored;
    // Opened without a tag only to count the rows; the count bounds the editor and fills
    // ItemCount.
    SetTableProperties(stored, ProjectFolder(), cfg_.TableName, QString());
    OpenTable(stored, TableOpenError);
    if (TableOpenError)
        return false;
    const int count = stored.recordCount();
    stored.close();
    if (count > MaxListEditorRows) {
        ShowMessage(QStringLiteral("%1 holds %2 rows; this editor handles at most %3 rows.")
                        .arg(cfg_.TableName)
                        .arg(count)
                        .arg(MaxListEditorRows));
        return false;
    }

    try {
        // The scratch is rebuilt from the config's fields and tags on each showing, so no rows of
        // an earlier showing remain; the stored rows are appended only when there are some.
        CreateDeletedRecordsTable();
        CreateInsertedRecordsTable();
        pd::DbfTable& s = ScratchTable();
        PointAtWorkTable(s, ScratchTableName());
        if (s.exists())
            s.deleteTable();
        s.createTable(cfg_.ScratchFields, cfg_.ScratchTags);
        if (cfg_.ItemCount)
            *cfg_.ItemCount = count;
        if (count > 0) {
            SetTableProperties(stored, ProjectFolder(), cfg_.TableName, QString());
            pd::dbfBatchMove(stored, s, pd::DbfBatchMode::Append);
        }
        // PrepareScratch may change the copied rows; applyUpdates writes those changes before the
        // table is closed and reopened for editing.
        if (cfg_.PrepareScratch) {
            PointAtWorkTable(s, ScratchTableName(), QString(), true);
            s.open();
            cfg_.PrepareScratch(s);
            s.applyUpdates();
            s.close();
        }
    } catch (const pd::DbfError& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    if (!OpenTempTableForEditing())
        return false;
    open_ = true;
    Notify();
    return true;
}

bool TListEditor::OpenTempTableForEditing()
{
    pd::DbfTable& s = ScratchTable();
    // With the index on, rows come in NameTag order; with it off, in record order.
    PointAtWorkTable(s, ScratchTableName(), indexOn_ ? cfg_.NameTag : QString(), true);
    OpenTable(s, TableOpenError);
    if (TableOpenError)
        return false;
    // The edit list is rebuilt from the scratch, at most MaxEditList rows, each with state 1.
    // BeforePostProc adds new rows with state 2.
    EditListCount = 0;
    for (s.first(); !s.eof() && EditListCount < MaxEditList; s.next()) {
        ++EditListCount;
        EditListIDs[EditListCount] = FieldTextTrimmed(s, cfg_.IDField);
        EditListNames[EditListCount] = FieldTextTrimmed(s, cfg_.NameField);
        EditListStates[EditListCount] = 1;
    }
    s.first();
    if (grid_)
        grid_->SetTable(&s);
    pendingTouched_ = false;
    if (s.isEmpty()) {
        // A blank row ready for typing; nothing is modified until it is typed in.
        AppendBtnClick();
        // AppendBtnClick marked the editor modified; that is undone, so an untouched blank row
        // does not count as a change.
        modified_ = false;
        Notify();
    }
    return true;
}

void TListEditor::FormClose()
{
    // The stored table is recounted for ItemCount, so a showing that stored nothing reports the
    // stored count again; all three work tables are then removed.
    CloseTempTableForEditing();
    pd::DbfTable stored;
    SetTableProperties(stored, ProjectFolder(), cfg_.TableName, QString());
    OpenTable(stored, TableOpenError);
    if (!TableOpenError && cfg_.ItemCount)
        *cfg_.ItemCount = stored.recordCount();
    stored.close();
    stored.setCachedUpdates(false);
    RemoveWorkTable(ScratchTable(), ScratchTableName());
    RemoveWorkTable(DM(&TProjBaseDM::InsertedRecordsTable), QStringLiteral("InsRecs.dbf"));
    RemoveWorkTable(DM(&TProjBaseDM::DeletedRecordsTable), QStringLiteral("DelRecs.dbf"));
    open_ = false;
}

// ------------------------------------------------------------ rows

bool TListEditor::PostCurrentRow()
{
    // With a grid, the grid posts and runs the Before/After hooks itself.
    if (grid_)
        return grid_->PostRow();
    pd::DbfTable& s = ScratchTable();
    if (!s.active() || s.state() == pd::DbfState::Browse)
        return true;
    // A new row never filled through SetCurrentFields is dropped rather than posted, so the blank
    // row from AppendBtnClick leaves no trace.
    if (s.state() == pd::DbfState::Insert && !pendingTouched_) {
        s.cancel();
        return true;
    }
    pendingTouched_ = false;
    // A refused row is cancelled, losing the typed values, and false tells the caller it stayed
    // unposted.
    if (!BeforePostProc()) {
        s.cancel();
        return false;
    }
    s.post();
    AfterPostProc();
    return true;
}

bool TListEditor::SetCurrentField(const QString& field, const QString& text)
{
    return SetCurrentFields({{field, text}});
}

bool TListEditor::SetCurrentFields(const std::vector<std::pair<QString, QString>>& values)
{
    pd::DbfTable& s = ScratchTable();
    if (!s.active())
        return false;
    if (grid_) {
        // With no current row, row 0 is used.
        int row = grid_->CurrentRow();
        if (row < 0)
            row = 0;
        return grid_->SetCells(row, values);
    }
    std::vector<std::pair<QString, QString>> texts = values;
    // FieldSetText may rewrite each text or refuse it. All texts are checked before any field is
    // written, so a refusal leaves the row unchanged.
    if (cfg_.FieldSetText)
        for (auto& [field, text] : texts)
            if (!cfg_.FieldSetText(field, text))
                return false;
    // A row in Browse is put into Edit; an empty table has no row to edit, so the call fails.
    if (s.state() == pd::DbfState::Browse) {
        if (s.isEmpty())
            return false;
        s.edit();
    }
    for (const auto& [field, text] : texts)
        SetFieldText(s, field, text);
    // Marking the row touched makes PostCurrentRow post it instead of cancelling it; each call
    // posts at once.
    pendingTouched_ = true;
    return PostCurrentRow();
}

bool TListEditor::SetCurrentName(const QString& name)
{
    return SetCurrentField(cfg_.NameField, name);
}

bool TListEditor::GoToName(const QString& name)
{
    // The current row is posted first; if that is refused, the position is left unchanged.
    if (!PostCurrentRow())
        return false;
    pd::DbfTable& s = ScratchTable();
    const bool found = LocateField(s, cfg_.NameField, name.trimmed(), true);
    Reload();
    return found;
}

bool TListEditor::BeforeInsertProc()
{
    // Only InsertRow raises insertAllowed_, so an insert the grid starts on its own is refused
    // without a message.
    if (!insertAllowed_)
        return false;
    if (ScratchTable().recordCount() >= MaxListEditorRows) {
        ShowMessage(QStringLiteral("This list holds at most %1 rows.").arg(MaxListEditorRows));
        return false;
    }
    return true;
}

bool TListEditor::BeforeDeleteProc()
{
    // Only DeleteBtnClick raises deleteAllowed_; any other delete is refused with this message.
    if (!deleteAllowed_) {
        ShowMessage(QStringLiteral("You must press the \"Delete\" button to delete records from this table."));
        return false;
    }
    // The row's edit-list state goes through MultiplyEditListState with -1; RestoreBtnClick passes
    // it through again with -1 when the row comes back.
    MultiplyEditListState(CurrentID(), EditListIDs, EditListCount, -1, EditListStates);
    return true;
}

bool TListEditor::BeforePostProc()
{
    pd::DbfTable& s = ScratchTable();
    // The name is trimmed and written back, so posted names carry no outer blanks.
    const QString name = FieldText(s, cfg_.NameField).trimmed();
    SetFieldText(s, cfg_.NameField, name);
    if (name.isEmpty()) {
        ShowMessage(cfg_.BlankNameMessage);
        s.cancel();
        return false;
    }
    QString id = FieldTextTrimmed(s, cfg_.IDField);
    // IsDuplicateListName receives the row's own id along with the name; each refusal here cancels
    // the row.
    if (IsDuplicateListName(name, id, EditListIDs, EditListNames, EditListStates, EditListCount)) {
        ShowMessage(name + QStringLiteral(" has already been entered into this list."));
        s.cancel();
        return false;
    }
    if (cfg_.PrepareRow && !cfg_.PrepareRow(s)) {
        s.cancel();
        return false;
    }
    // Only a row without a real id gets one, so a renamed row keeps its id. The cap is tested
    // against the edit list, which holds the loaded rows plus every new one.
    if (BlankOrZeroID(id)) {
        if (EditListCount >= MaxListEditorRows) {
            ShowMessage(QStringLiteral("This list holds at most %1 rows.").arg(MaxListEditorRows));
            s.cancel();
            return false;
        }
        id = GetNewIDValue();
        SetFieldText(s, cfg_.IDField, id);
        // A new row starts with both flags cleared, in tables that have them.
        for (const char* flag : {"SELECT_FLD", "FILTER_FLD"})
            if (s.hasField(flag))
                s.setBool(flag, false);
        ++EditListCount;
        EditListIDs[EditListCount] = id;
        EditListNames[EditListCount] = name;
        EditListStates[EditListCount] = 2;
    }
    // ALPH_ORD, where present, is rebuilt on every post so it follows renames.
    if (s.hasField("ALPH_ORD"))
        SetFieldText(s, QStringLiteral("ALPH_ORD"), GetAlphaOrderString(name));
    // The edit list takes the posted name, so later duplicate checks see renames.
    SetEditListName(name, id, EditListIDs, EditListCount, EditListNames);
    SetModified();
    return true;
}

void TListEditor::AfterInsertProc()
{
    SetModified();
}

void TListEditor::AfterDeleteProc()
{
    if (cfg_.ItemCount)
        *cfg_.ItemCount = RowCount();
    // Restore turns on only when DeleteBtnClick found the row restorable, that is, not in
    // edit-list state 2.
    if (!restoreEnabled_ && restorable_)
        restoreEnabled_ = true;
    SetModified();
}

void TListEditor::AfterPostProc()
{
    if (cfg_.ItemCount)
        *cfg_.ItemCount = RowCount();
    Notify();
}

// ------------------------------------------------------------ buttons

bool TListEditor::InsBeforeBtnClick()
{
    return InsertRow(false);
}

bool TListEditor::AppendBtnClick()
{
    return InsertRow(true);
}

// A new row before the current one or after the last, through the grid when
// there is one.
bool TListEditor::InsertRow(bool append)
{
    // insertAllowed_ is raised only for this call so that BeforeInsertProc passes. Without a grid
    // the current row is posted first, and a refusal there stops the insert.
    insertAllowed_ = true;
    bool ok = false;
    if (grid_) {
        ok = grid_->InsertRow(append);
    } else if (PostCurrentRow() && BeforeInsertProc()) {
        if (append)
            ScratchTable().append();
        else
            ScratchTable().insert();
        pendingTouched_ = false;
        AfterInsertProc();
        ok = true;
    }
    insertAllowed_ = false;
    if (grid_)
        grid_->setFocus();
    return ok;
}

void TListEditor::DeleteBtnClick()
{
    pd::DbfTable& s = ScratchTable();
    if (!s.active())
        return;
    if (s.state() == pd::DbfState::Insert) {
        // A row not yet posted is simply dropped.
        if (grid_)
            grid_->DeleteRow();
        else
            s.cancel();
        return;
    }
    if (!PostCurrentRow() || s.isEmpty())
        return;
    const int i = GetEditListIndex(CurrentID(), EditListIDs, EditListCount);
    // A row in edit-list state 2, added through BeforePostProc, does not make Restore available.
    restorable_ = i > 0 && EditListStates[i] != 2;
    deleteAllowed_ = true;
    if (grid_) {
        grid_->DeleteRow();
    } else if (BeforeDeleteProc()) {
        s.deleteRecord();
        AfterDeleteProc();
    }
    deleteAllowed_ = false;
    if (grid_)
        grid_->setFocus();
}

bool TListEditor::PostUpdatesToTempTable()
{
    // Any open row is posted first; if that is refused, nothing is written.
    if (!PostCurrentRow())
        return false;
    pd::DbfTable& s = ScratchTable();
    const QString keep = CurrentID();
    if (grid_)
        grid_->Freeze();
    bool ok = true;
    try {
        std::vector<std::pair<QString, QString>> deleted;
        QStringList inserted;
        // The scratch lists only the pending deleted rows while the record types are DbfDeleted,
        // then only the inserted ones. Both lists are taken before s.applyUpdates below makes
        // those changes final.
        s.setUpdateRecordTypes(pd::DbfDeleted);
        for (s.first(); !s.eof(); s.next())
            deleted.emplace_back(FieldTextTrimmed(s, cfg_.IDField), FieldTextTrimmed(s, cfg_.NameField));
        s.setUpdateRecordTypes(pd::DbfInserted);
        for (s.first(); !s.eof(); s.next())
            inserted << FieldTextTrimmed(s, cfg_.IDField);
        s.setUpdateRecordTypes(pd::DbfUnmodified | pd::DbfModified | pd::DbfInserted);
        std::sort(inserted.begin(), inserted.end());

        pd::DbfTable& ins = DM(&TProjBaseDM::InsertedRecordsTable);
        pd::DbfTable& del = DM(&TProjBaseDM::DeletedRecordsTable);
        PointAtWorkTable(ins, QStringLiteral("InsRecs.dbf"), QString(), true);
        PointAtWorkTable(del, QStringLiteral("DelRecs.dbf"), QString(), true);
        ins.open();
        del.open();
        // An id that an earlier post of this showing added and that is now deleted is struck from
        // InsRecs, so the commit neither adds nor removes rows for it; any other deleted id is
        // written to DelRecs once.
        for (const auto& [id, name] : deleted) {
            if (LocateField(ins, QStringLiteral("ID_FIELD"), id, true)) {
                ins.deleteRecord(); // added and deleted in one showing: no trace
            } else if (!LocateField(del, QStringLiteral("ID_FIELD"), id, true)) {
                del.append();
                SetFieldText(del, QStringLiteral("ID_FIELD"), id);
                SetFieldText(del, QStringLiteral("ID_NAME"), name);
                del.post();
            }
        }
        // Each inserted id is written to InsRecs once, even when a later post sees it again.
        for (const QString& id : inserted)
            if (!LocateField(ins, QStringLiteral("ID_FIELD"), id, true)) {
                ins.append();
                SetFieldText(ins, QStringLiteral("ID_FIELD"), id);
                ins.post();
            }
        ins.applyUpdates();
        del.applyUpdates();
        ins.close();
        del.close();
        ins.setCachedUpdates(false);
        del.setCachedUpdates(false);
        s.applyUpdates();
    } catch (const pd::DbfError& e) {
        ShowMessage(QString::fromStdString(e.what()));
        ok = false;
    }
    // The cursor returns to the row that was current, or goes to the last row when it had no id or
    // is gone.
    if (!keep.isEmpty() && !LocateField(s, cfg_.IDField, keep, true))
        s.last();
    else if (keep.isEmpty())
        s.last();
    if (grid_)
        grid_->Unfreeze();
    if (!ok)
        return false;
    // The deletions are now final in the scratch, so Restore has nothing left to revert.
    restoreEnabled_ = false;
    SetPosted();
    return true;
}

bool TListEditor::PostAndCommitEditList()
{
    if (!PostUpdatesToTempTable())
        return false;
    CommitEditListStates(EditListIDs, EditListCount, EditListStates);
    return true;
}

void TListEditor::AfterPostBtn()
{
    CommitEditListStates(EditListIDs, EditListCount, EditListStates);
}

void TListEditor::RestoreBtnClick()
{
    pd::DbfTable& s = ScratchTable();
    if (!PostCurrentRow())
        return;
    const QString keep = CurrentID();
    if (grid_)
        grid_->Freeze();
    restoreEnabled_ = false;
    std::vector<std::pair<QString, QString>> deleted;
    // Only rows deleted since the last post are listed and can be reverted.
    s.setUpdateRecordTypes(pd::DbfDeleted);
    for (s.first(); !s.eof(); s.next())
        deleted.emplace_back(FieldTextTrimmed(s, cfg_.IDField), FieldTextTrimmed(s, cfg_.NameField));
    const auto nameTaken = [&](const QString& name, const QString& id) {
        if (!IsDuplicateListName(name, id, EditListIDs, EditListNames, EditListStates, EditListCount))
            return false;
        ShowMessage(QStringLiteral("A new record with the name \"%1\" has been added to the project "
                                   "database.  It is recommended that you CANCEL this edit session to "
                                   "preserve the original monitoring station data.")
                        .arg(name));
        return true;
    };
    const auto allRows = pd::DbfUnmodified | pd::DbfModified | pd::DbfInserted;
    for (const auto& [id, name] : deleted) {
        // The record types are set back to DbfDeleted on each pass, since a restore below switches
        // them to all rows.
        s.setUpdateRecordTypes(pd::DbfDeleted);
        if (!LocateField(s, cfg_.IDField, id, true))
            continue;
        if (pd::askYesNo(cfg_.RestoreQuestion.arg(name)) == pd::Answer::Yes) {
            // A name now used by another row blocks the restore, with the warning from nameTaken.
            if (nameTaken(name, id))
                continue;
            // Reverting also drops a rename made before the deletion: the
            // row comes back with its earlier name.
            s.revertRecord();
            s.setUpdateRecordTypes(allRows);
            if (!LocateField(s, cfg_.IDField, id, true))
                continue;
            const QString restored = FieldTextTrimmed(s, cfg_.NameField);
            // A row that comes back under an earlier name that another row now uses is deleted
            // again. "Well A" renamed "Well B" and then deleted returns as "Well A"; if a new row
            // has taken "Well A" meanwhile, it stays deleted.
            if (restored.compare(name, Qt::CaseInsensitive) != 0 && nameTaken(restored, id)) {
                s.deleteRecord();
                continue;
            }
            MultiplyEditListState(id, EditListIDs, EditListCount, -1, EditListStates);
            SetEditListName(restored, id, EditListIDs, EditListCount, EditListNames);
        } else {
            // A declined row stays deleted and keeps Restore available.
            restoreEnabled_ = true;
        }
    }
    s.setUpdateRecordTypes(pd::DbfUnmodified | pd::DbfModified | pd::DbfInserted);
    // Back to the row that was current, or to the last row.
    if (keep.isEmpty() || !LocateField(s, cfg_.IDField, keep, true))
        s.last();
    if (grid_) {
        grid_->Unfreeze();
        grid_->setFocus();
    }
    if (cfg_.ItemCount)
        *cfg_.ItemCount = RowCount();
    SetModified();
}

void TListEditor::IndexToggleBtnClick(bool checked)
{
    // A click that matches the current state does nothing.
    if (checked == indexOn_)
        return;
    // Pending edits are posted first because the scratch is closed and reopened under the other
    // tag below; declining leaves the index as it was.
    if (modified_) {
        const QString q = QStringLiteral("You must Post all database updates prior to turning the Index %1.  Do "
                                         "you wish to Post the updates?")
                              .arg(indexOn_ ? QStringLiteral("off") : QStringLiteral("on"));
        if (pd::askYesNo(q) != pd::Answer::Yes) {
            Notify(); // the check box shows the index state again
            return;
        }
    }
    if (grid_)
        grid_->Freeze();
    bool ok = true;
    if (modified_)
        ok = PostAndCommitEditList();
    if (ok) {
        indexOn_ = checked;
        pd::DbfTable& s = ScratchTable();
        s.close();
        // NameTag when on, no tag when off.
        s.setIndexName((indexOn_ ? cfg_.NameTag : QString()).toStdString());
        OpenTable(s, TableOpenError);
        if (!TableOpenError)
            s.first();
    }
    if (grid_) {
        grid_->Unfreeze();
        grid_->setFocus();
    }
    // An empty list gets its blank row again.
    if (ok && ScratchTable().active() && ScratchTable().isEmpty())
        AppendBtnClick();
    Notify();
}

void TListEditor::SortBtnClick()
{
    // Unposted changes are posted only after the user agrees; declining does nothing else.
    if (modified_ && pd::askYesNo(cfg_.SortQuestion) != pd::Answer::Yes)
        return;
    if (grid_)
        grid_->Freeze();
    if (modified_)
        PostAndCommitEditList();
    if (grid_) {
        grid_->Unfreeze();
        grid_->setFocus();
    }
    if (ScratchTable().active() && ScratchTable().isEmpty())
        AppendBtnClick();
    Notify();
}

bool TListEditor::OKBtnClick()
{
    if (!PostAndCommitEditList())
        return false; // the refusal was shown; nothing stored, the window stays
    return CommitStored();
}

bool TListEditor::CancelBtnClick()
{
    pendingTouched_ = false;
    // False means nothing is stored: the scratch is closed and Cancel succeeds. True stores
    // everything the same way OK does.
    if (!DropUnpostedAndAskToSave()) {
        CloseTempTableForEditing();
        return true;
    }
    return CommitStored();
}

// ------------------------------------------------------------ storing

// The fixed tables of one commit, each opened with cached updates before any
// is written.
struct TListEditor::Opened {
    // The destructor closes each table, so a return before applyUpdates leaves the stored files
    // unchanged.
    std::vector<std::unique_ptr<pd::DbfTable>> Tables;
    // Null when the open fails, with TableOpenError set and the table discarded.
    pd::DbfTable* Open(const QString& name)
    {
        auto t = std::make_unique<pd::DbfTable>();
        SetTableProperties(*t, ProjectFolder(), name, QString(), pd::DbfTableType::DBase, true);
        OpenTable(*t, TableOpenError);
        if (TableOpenError)
            return nullptr;
        Tables.push_back(std::move(t));
        return Tables.back().get();
    }
    ~Opened()
    {
        for (auto& t : Tables)
            t->close(); // cached changes not applied are dropped
    }
};

bool TListEditor::CommitStored()
{
    // The ids added and deleted in this showing.
    QStringList insIDs;
    std::vector<std::pair<QString, QString>> dels;
    {
        // The ids come from the work tables that PostUpdatesToTempTable filled; each table is read
        // and closed before the fixed tables are opened.
        pd::DbfTable& ins = DM(&TProjBaseDM::InsertedRecordsTable);
        pd::DbfTable& del = DM(&TProjBaseDM::DeletedRecordsTable);
        PointAtWorkTable(ins, QStringLiteral("InsRecs.dbf"));
        PointAtWorkTable(del, QStringLiteral("DelRecs.dbf"));
        OpenTable(ins, TableOpenError);
        if (TableOpenError)
            return false;
        for (ins.first(); !ins.eof(); ins.next())
            insIDs << FieldTextTrimmed(ins, QStringLiteral("ID_FIELD"));
        ins.close();
        OpenTable(del, TableOpenError);
        if (TableOpenError)
            return false;
        for (del.first(); !del.eof(); del.next())
            dels.emplace_back(FieldTextTrimmed(del, QStringLiteral("ID_FIELD")),
                              FieldTextTrimmed(del, QStringLiteral("ID_NAME")));
        del.close();
    }

    // Every fixed table is opened before any is written.
    Opened opened;
    // The stored list is opened first; if it or any associated table fails to open, the call
    // returns before any write.
    pd::DbfTable* target = opened.Open(cfg_.TableName);
    if (!target)
        return false;
    std::vector<std::pair<const TAssocTableSpec*, pd::DbfTable*>> insTables, delTables;
    // With no id added or deleted, no associated table is opened.
    if (!insIDs.isEmpty() || !dels.empty()) {
        auto openAll = [&](const std::vector<TAssocTableSpec>& tables, auto& out) {
            for (const TAssocTableSpec& assoc : tables) {
                pd::DbfTable* t = nullptr;
                // A table already opened for the insert specs is reused by name, so a table named
                // in both lists is opened once and written through one object.
                for (auto& [sp, tb] : insTables)
                    if (sp->Name == assoc.Name)
                        t = tb;
                if (!t && !(t = opened.Open(assoc.Name)))
                    return false;
                out.emplace_back(&assoc, t);
            }
            return true;
        };
        if (!openAll(cfg_.InsertTables, insTables) || !openAll(cfg_.DeleteTables, delTables))
            return false;
    }

    TProjectCommit commit; // the list and every table kept in step with it, whole
    // The scratch is closed before the write and AfterScratchClosed runs; on failure the catch
    // below reopens it.
    CloseTempTableForEditing();
    if (AfterScratchClosed)
        AfterScratchClosed();
    pd::DbfTable& scratch = ScratchTable();
    try {
        // Every fixed table named in the journal at once.
        std::vector<std::string> paths;
        for (const auto& t : opened.Tables)
            paths.push_back(t->path());
        pd::dbfJournalTables(paths);
        // The list, replaced in one rewrite.
        for (target->first(); !target->isEmpty();)
            target->deleteRecord();
        // The scratch is pointed at again only to be read by the batch move into the emptied list.
        PointAtWorkTable(scratch, ScratchTableName());
        pd::dbfBatchMove(scratch, *target, pd::DbfBatchMode::Append);
        target->applyUpdates();

        TAssociationDeletions perID;
        // Each insert table gets one row per added id, with the id in the spec's key field.
        for (auto& [assoc, t] : insTables)
            for (const QString& id : insIDs) {
                t->append();
                SetFieldText(*t, assoc->KeyField, id);
                t->post();
            }
        for (auto& [assoc, t] : delTables)
            for (const auto& [id, name] : dels) {
                // A deleted id missing from an associated table is reported with the table, the
                // name and the id, and then skipped.
                if (!LocateField(*t, assoc->KeyField, id, true)) {
                    ShowMessage(cfg_.NotFoundMessage.arg(assoc->Name, name, id));
                    continue;
                }
                // When the spec has a prefix and the row has a non-empty ASSOC_ID list, that list
                // goes to perID, which applies it inside the same commit.
                if (!assoc->Prefix.isEmpty() && t->hasField("ASSOC_ID")) {
                    const QString list = FieldTextTrimmed(*t, QStringLiteral("ASSOC_ID"));
                    if (!list.isEmpty())
                        perID.Add(id, list, cfg_.PerIDKeyField, assoc->Prefix, cfg_.PerIDTag, assoc->EveryRow);
                }
                t->deleteRecord();
            }
        // The stored list was applied above; the associated tables are applied once every row has
        // been added and removed.
        for (auto& t : opened.Tables)
            if (t.get() != target)
                t->applyUpdates();
        perID.ApplyInCommit();
        if (cfg_.AfterStore) {
            QStringList delIDs;
            for (const auto& d : dels)
                delIDs << d.first;
            cfg_.AfterStore(insIDs, delIDs);
        }
        // Nothing is final until the group commits; AfterStore runs before that, inside the
        // commit.
        commit.Group.commit();
    } catch (const pd::DbfError& e) {
        // All of it rolled back: the edits stay in the scratch table for a retry.
        ShowMessage(commit.RollBack(e));
        // notUndone_ stays set once any rollback reports NotUndone.
        notUndone_ = notUndone_ || commit.NotUndone;
        OpenTempTableForEditing();
        return false;
    }

    // ItemCount takes the new stored count.
    if (cfg_.ItemCount)
        *cfg_.ItemCount = target->recordCount();
    for (auto& t : opened.Tables)
        t->close();
    // The refresh flags of the config's category are set only after a successful commit.
    SetRefreshFlags(cfg_.RefreshCategory);
    if (cfg_.AfterCommit)
        cfg_.AfterCommit();
    return true;
}

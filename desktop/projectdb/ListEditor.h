#pragma once
// The list-editing protocol of the description-list editors (stations,
// chemicals, ...), without a window: the scratch copy TEMPTABL.dbf with cached
// updates, the added-ids and deleted-ids tables, the edit list, the id
// counter, the row handlers, Post, Restore, the index and sort buttons, OK and
// Cancel. Each editor configures it with its table, fields, messages and
// association tables; its window binds a TDbfGrid to ScratchTable() and calls
// the routines below from its buttons. The scratch copy and the id tables are
// work tables of this process (WorkTableFolder): another program never
// touches them.
//
// Storing: OK first opens every fixed table it writes (a failure stops it
// with OpenTable's message and nothing stored), then changes each one in its
// cache and writes it once; the list is replaced within that one rewrite. The
// whole store is one commit (TProjectCommit): after a crash the project holds
// all of it or none. A store that fails part-way (disk full, a read-only
// table) is rolled back at once: one message names the table and the cause,
// and the window stays with the user's edits for a retry. When the undo
// fails too (or an earlier one is not done), the message says so; every
// store is then refused until the project is opened again, and Cancel drops
// the posted updates without asking to save them.

#include "CachedEditor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TDbfGrid;

// One association table of the stored items: its rows are keyed by the item
// id; the per-id tables of its ASSOC_ID list lose the item's rows when the
// item is deleted.
struct TAssocTableSpec {
    QString Name;        // "StnA_RNC.dbf"
    QString KeyField;    // "ID_FLD"
    QString Prefix;      // per-id tables of the list ("RNC"); empty: no list
    bool EveryRow = false; // round walker (every row) or grouping walker (one row)
};

struct TListEditorConfig {
    QString TableName;   // "STATIONS.dbf"
    QString IDField;     // "STN_ID"
    QString NameField;   // "STN_NAME"
    QString IDTag;       // "ByStnID": the id counter's nearest-key search
    QString NameTag;     // "ByStnAN": the order with the index on
    std::vector<pd::DbfFieldDef> ScratchFields;
    std::vector<pd::DbfIndexDef> ScratchTags;
    QString BlankNameMessage;  // "Warning - Station names must not be left blank."
    QString RestoreQuestion;   // "Restore %1?"
    QString SortQuestion;
    QString NotFoundMessage;   // "ERROR - Table Association File: %1; Station: %2; Station ID: %3"
    QString PerIDKeyField;     // "STN_ID": the item's field in the per-id tables
    QString PerIDTag;          // "ByStnID"
    std::vector<TAssocTableSpec> InsertTables; // in the order of the insertions
    std::vector<TAssocTableSpec> DeleteTables; // in the order of the deletions
    int RefreshCategory = 0;
    bool* IndexOnDefault = nullptr; // StnEditorIndexOn, ChemEditorIndexOn
    int* ItemCount = nullptr;       // StationCount, ChemicalCount
    // Before post, after the name checks: the editor's own fields. False refuses.
    std::function<bool(pd::DbfTable& scratch)> PrepareRow;
    // After the scratch table is filled, before it is opened for editing.
    std::function<void(pd::DbfTable& scratch)> PrepareScratch;
    // After a commit (the radial-diagram call, the chemical arrays).
    std::function<void()> AfterCommit;
    // A typed field text checked (and normalised) by the field itself, e.g. a
    // date; false refuses the cell with the hook's message.
    std::function<bool(const QString& field, QString& text)> FieldSetText;
    // After the list is stored, before the refresh flags: the editor's own
    // work for the ids added and deleted in the showing (the per-id tables).
    std::function<void(const QStringList& inserted, const QStringList& deleted)> AfterStore;
};

class TListEditor : public TCachedEditor {
public:
    explicit TListEditor(TListEditorConfig config);
    ~TListEditor() override;

    // For tests: runs in OK after the scratch table is closed, before it is
    // copied back into the list (another program acts there).
    static inline std::function<void()> AfterScratchClosed;

    const TListEditorConfig& Config() const { return cfg_; }
    // A grid bound to the scratch table (row handlers attached); may be null.
    void SetGrid(TDbfGrid* grid);

    // ---- Showing ----------------------------------------------------------------
    // FormShow: flags, id counter, work tables, scratch copy opened for editing.
    // False (with a message) when the window must not open.
    bool FormShow();
    // FormClose: count of the stored table, work tables removed.
    void FormClose();
    bool IsOpen() const { return open_; }

    // ---- Buttons ----------------------------------------------------------------
    bool InsBeforeBtnClick();
    bool AppendBtnClick();
    void DeleteBtnClick();
    void RestoreBtnClick();
    void IndexToggleBtnClick(bool checked);
    void SortBtnClick();
    // True when the window may close (stored, or nothing to store).
    bool OKBtnClick() override;
    bool CancelBtnClick() override;

    // ---- Rows -------------------------------------------------------------------
    // Types a name into the current row (the blank row being added, or a
    // stored one) and posts it; false when refused.
    bool SetCurrentName(const QString& name);
    // A field of the current row, as typing into its cell.
    bool SetCurrentField(const QString& field, const QString& text);
    bool SetCurrentFields(const std::vector<std::pair<QString, QString>>& values);
    // Puts the cursor on the row with this name (case-insensitive); false when absent.
    bool GoToName(const QString& name);
    // Posts a row being edited through the before-post checks.
    bool PostCurrentRow();

    // Row handlers.
    bool BeforeInsertProc();
    bool BeforeDeleteProc();
    bool BeforePostProc();
    void AfterInsertProc();
    void AfterDeleteProc();
    void AfterPostProc();

    // ---- Steps ------------------------------------------------------------------
    // The highest stored id (nearest-key search for "99999"); 0 when empty or blank.
    static int GetMaxIDValue(const QString& folder, const QString& tableName, const QString& tag,
                             const QString& idField);
    QString GetNewIDValue();
    bool PostUpdatesToTempTable() override;
    using TCachedEditor::CloseTempTableForEditing;

    // ---- State ------------------------------------------------------------------
    bool RestoreEnabled() const { return restoreEnabled_; }
    bool IndexOn() const { return indexOn_; }
    int RowCount();

private:
    struct Opened;
    bool OpenTempTableForEditing();
    bool InsertRow(bool append);
    // Post, then the edit list takes the posted states.
    bool PostAndCommitEditList();
    void AfterPostBtn() override;
    bool CommitStored();
    QString CurrentID();

    TListEditorConfig cfg_;
    bool open_ = false;
    bool insertAllowed_ = false, deleteAllowed_ = false;
    bool restorable_ = false, restoreEnabled_ = false, indexOn_ = true;
    bool pendingTouched_ = false;
    int counter_ = 0;
};

// The edit list holds at most this many rows.
inline constexpr int MaxListEditorRows = 10000;

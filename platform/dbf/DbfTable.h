#pragma once
// dBASE table engine: a table component that is re-pointed at many files.
// Plain C++20, no Qt.
//
// Files
//   A table is a dBASE III file (version byte 0x03, no memo) with any extension
//   (".dbf", ".prj", ...). Field types on disk: C (1..254), N (width 1..20,
//   decimals 0..15), D (8, "YYYYMMDD"), L (1). An I (integer) field is stored as
//   a standard N 11.0 field and marked as I in the sidecar, so any dBASE reader
//   sees an ordinary number.
//   Beside each table lies a sidecar "<file name>.pdx" (e.g. "STATIONS.dbf.pdx",
//   "Site.prj.pdx") that keeps what dBASE III cannot: the named index tags, the
//   required flags and the I marks. It is a small text file of our own; it is
//   found whatever the case of its name. A table without a sidecar opens fine
//   (no tags, nothing required). Index orders are built in memory at open.
//   Tag order: C by bytes (upper case before lower case), N and I by value, D by
//   date, L false before true; a blank field comes first; equal keys keep their
//   stored order. An expression tag "A;B" orders by A, then by B.
//   Table and sidecar names are matched without regard to case.
//
// Writes and crash safety
//   A table is never patched in place: it is written as a complete new file in
//   the same folder, flushed with fsync, and renamed over the old one, so a crash
//   at any moment leaves either the old or the new table whole.
//   When the file is written:
//   - applyUpdates(), emptyTable(), createTable(), addIndex(), flush(): at once;
//   - a post or delete outside cached updates: at once, unless the table was
//     rewritten very recently (within ~20 times the time the last rewrite took,
//     half a second at most); then the change waits until that time is over
//     and is written by the engine's own flusher thread (or sooner by a post,
//     flush() or close()), so it reaches the disk within a second without a
//     further call (at a normal exit too, even with the table still open). A
//     tight import loop thus costs a few rewrites, not one per row, and an
//     interactive post reaches the disk at once;
//   - close() (and the destructor) writes anything not yet written. Changes
//     cached and not applied are never written; close() discards them.
//   After the rename the folder is synced too, so the new table is on disk
//   when the call returns (within a DbfSyncBatch: when the batch ends; within
//   a DbfCommitGroup of the folder: when the group ends).
//   A file this process may not write (a read-only table, also one made
//   read-only after it was opened) is never replaced: the write throws
//   DbfError ("the table is read-only").
//   Work tables (setDbfWorkTableRule) are written and removed the same way
//   but without any fsync: after a crash such a table may be old, damaged or
//   missing; the program deletes or recreates it anyway.
//   A table and its sidecar change together: the table carries a stamp (in
//   reserved header bytes) that its sidecar repeats, and createTable,
//   renameTable and deleteTable order their steps so that a crash between any
//   two leaves the old or the new table with its own tags and flags.
//
// Locking
//   open() locks the file exclusively (flock) for as long as the table is open.
//   A table that is open in another process cannot be opened: open() throws
//   DbfError ("... is in use by another program"), exactly like a missing file
//   ("... file not found"). Callers show their own "could not open" message.
//   Within one process, a second DbfTable opening a file that another DbfTable
//   already has open shares the one in-memory table: each DbfTable keeps its own
//   cursor, index tag, range and filter; a post through one is seen by the other
//   at once; the file is written by the rules above and finally when the last of
//   them closes. Nothing is lost and nothing blocks. One exception keeps cached
//   updates sound: a table with cached updates on cannot share, i.e. open()
//   throws DbfError ("in use") when cached updates are on and another DbfTable
//   has the file open, or when the other one has cached updates on.
//   The usual pattern (TableHasRecords leaves a table open; the next user
//   re-points the same DbfTable) closes it first in setTableName() etc.
//   Table-level operations (createTable, deleteTable, renameTable, a copy batch
//   move onto it) refuse a file that is open anywhere.
//
// Errors
//   Every failure throws pd::DbfError, whose message names the table file.
//   Bad files (not dBASE III, damaged header, truncated, bad field), a number
//   that does not fit its field, an unknown field or tag name, a call in the
//   wrong state: all DbfError. Nothing is silently changed, except that a text
//   longer than a C field is cut to the field's width (as the dBASE driver does)
//   and an N value is rounded to the field's decimals.
//   Numbers are written and read with '.' whatever the locale.
//   Texts are stored as the bytes given (the caller picks the code page) and
//   cut at the field's width in bytes.
//
// Cursor (as in the desktop's dataset component)
//   first/last/next/prior, eof/bof: after first() bof() is true; next() on the
//   last record sets eof() and stays there; an empty view has both true. A walk
//   is `for (t.first(); !t.eof(); t.next())`.
//   Navigation, searches, setRange and applyUpdates post a pending edit first;
//   cancel() and close() discard it. Field writes need edit(), insert() or
//   append() first.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pd {

// The sidecar of a table is its file name followed by this suffix.
inline constexpr const char* kDbfSidecarSuffix = ".pdx";

class DbfError : public std::runtime_error {
public:
    DbfError(const std::string& table, const std::string& message);
    // The table's file name (no folder), e.g. "STATIONS.dbf".
    const std::string& table() const { return table_; }

private:
    std::string table_;
};

// A commit that failed and whose undo failed too (or a change refused because
// such an undo is still not done): the tables may be part old, part new. Its
// journal stays; the folder takes no change until a recovery
// (dbfRecoverFolder) undoes it.
class DbfUndoError : public DbfError {
public:
    using DbfError::DbfError;
};

// A folder another program kept locked (a save or a recovery under way
// there) for as long as a commit can take: nothing was done.
class DbfFolderBusy : public DbfError {
public:
    using DbfError::DbfError;
};

// A crashed save this user may not undo: in a folder with the sticky bit a
// file its undo must replace or remove is another user's. table() is the
// journal's file name; cause() says whose file and which folder rule. Its
// journal and the files it names are left as they are.
class DbfOthersSaveError : public DbfError {
public:
    DbfOthersSaveError(const std::string& journal, const std::string& cause)
        : DbfError(journal, cause + "; only that user can undo the save"), cause_(cause)
    {
    }
    const std::string& cause() const { return cause_; }

private:
    std::string cause_;
};

enum class DbfFieldType : char {
    Character = 'C',
    Numeric = 'N',
    Date = 'D',
    Logical = 'L',
    Integer = 'I', // stored as N 11.0
};

struct DbfFieldDef {
    std::string name;        // 1..10 characters: letters, digits, '_'; case kept as given
                             // (a file may hold 11; such a name is read and written as is)
    DbfFieldType type = DbfFieldType::Character;
    int width = 0;           // C: 1..254; N: 1..20; D, L, I: ignored on create (8, 1, 11)
    int decimals = 0;        // N only: 0..15, and below width - 1 when not 0
    bool required = false;   // recorded with the table, not enforced
};

struct DbfIndexDef {
    std::string name;        // tag name, e.g. "ByStnID" (matched without case)
    std::string expression;  // one field name, or "A;B" for the key of A then B
};

// A table that a commit creates (DbfTable::applyUpdatesTogether): what
// createTable takes, and where.
struct DbfNewTable {
    std::string folder, name; // as setDatabaseName and setTableName take them
    std::vector<DbfFieldDef> fields;
    std::vector<DbfIndexDef> indexes;
    std::vector<std::vector<std::string>> rows;
};

// A date. year 0 means no date (a blank field).
struct DbfDate {
    int year = 0, month = 0, day = 0;
    bool isNull() const { return year == 0; }
    bool operator==(const DbfDate&) const = default;
};

enum class DbfTableType { Default, DBase }; // every table is dBASE

enum class DbfState { Inactive, Browse, Edit, Insert };

// Update kinds of cached rows; combine as a mask for setUpdateRecordTypes.
enum DbfUpdateKind : unsigned {
    DbfUnmodified = 1,
    DbfModified = 2,
    DbfInserted = 4,
    DbfDeleted = 8,
};

struct DbfLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // the field's text starts with the value
};

enum class DbfBatchMode {
    Copy,   // dest (closed) is replaced by a table with the source's fields
            // (required flags included, no tags) and the source's rows
    Append, // the source's rows are appended to dest (open or closed)
};

class DbfTable;
// Moves the rows of the source's view (opened and closed again when it is
// closed), in view order, matching fields by position. Returns the row count.
int dbfBatchMove(DbfTable& source, DbfTable& dest, DbfBatchMode mode);

class DbfTable {
public:
    DbfTable();
    ~DbfTable(); // close() without throwing
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // ---- Properties. Setting the folder, name or type closes an open table. ----
    void setDatabaseName(const std::string& folder);
    const std::string& databaseName() const;
    void setTableName(const std::string& fileName); // with extension, e.g. "STATIONS.dbf"
    const std::string& tableName() const;
    void setTableType(DbfTableType type);
    DbfTableType tableType() const;
    // Empty for natural (stored) order. May be changed while open: the view is
    // re-sorted, a range is cancelled and the cursor stays on its record.
    // An unknown tag throws at open() (or at once when open).
    void setIndexName(const std::string& tag);
    const std::string& indexName() const;
    // May be changed while open; switching off discards pending cached changes.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const;

    // The full path of the table: the existing file's spelling when one matches
    // without case, otherwise folder + "/" + name.
    std::string path() const;
    bool exists() const;

    // ---- Open and close ----
    void open();  // throws DbfError (missing, in use, not a table we read, damaged)
    void close(); // writes pending posts; discards a pending edit and cached changes
    bool active() const;
    DbfState state() const;

    // ---- Structure ----
    const std::vector<DbfFieldDef>& fields() const; // open only
    int fieldCount() const;
    int fieldIndex(const std::string& name) const;  // -1 when absent (no case)
    bool hasField(const std::string& name) const;
    std::vector<DbfIndexDef> indexDefs() const;     // open only

    // ---- Walk (the view: active tag order, range and update-kind filter) ----
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    int recordCount() const; // rows in the view
    bool isEmpty() const;

    // ---- Field read (current record, or the edit buffer while editing) ----
    // getString: C without trailing blanks; N and I as the shortest text of the
    // number ("12.5"); D as "yyyy-mm-dd"; L as "True"/"False"; blank gives "".
    std::string getString(const std::string& field) const;
    double getDouble(const std::string& field) const; // blank gives 0
    int getInt(const std::string& field) const;       // blank gives 0; N must be whole
    bool getBool(const std::string& field) const;     // blank gives false
    DbfDate getDate(const std::string& field) const;  // blank gives a null date
    bool isNull(const std::string& field) const;      // the field is all blanks

    // ---- Field write (needs edit, insert or append) ----
    // setString: C cut to width; N and I parse the text ('.'); D takes
    // "yyyy-mm-dd" or "yyyymmdd"; L takes T/F/Y/N/True/False/1/0 (no case);
    // an empty or all-blank text clears the field.
    void setString(const std::string& field, const std::string& value);
    void setDouble(const std::string& field, double value);
    void setInt(const std::string& field, long long value);
    void setBool(const std::string& field, bool value);
    void setDate(const std::string& field, const DbfDate& value); // null clears
    void setNull(const std::string& field);

    // ---- Editing ----
    void insert();       // a new blank record; stored at the end of natural order
    void append();       // the same
    void edit();         // edit the current record; on an empty view: insert()
    void post();         // store the edit buffer; the cursor stays on that record
    void cancel();       // drop the edit buffer
    void deleteRecord(); // delete the current record; the cursor goes to the next one

    // ---- Searches on the active tag (values are texts, one per tag field) ----
    // Fewer values than tag fields compare only the leading fields. A C value is
    // compared blank-padded to its width; D as "yyyy-mm-dd" or "yyyymmdd".
    bool findKey(const std::vector<std::string>& values);     // exact; false leaves the cursor
    void findNearest(const std::vector<std::string>& values); // first key >= values; past the
                                                              // last key: the last record
    // Rows whose key lies between start and end (inclusive, leading fields).
    void setRange(const std::vector<std::string>& start, const std::vector<std::string>& end);
    void cancelRange();
    bool rangeActive() const;
    // First row of the view, in view order, whose fields (names joined by ';')
    // equal the values. C compares without trailing blanks; N, I, D, L compare
    // as values. False leaves the cursor where it was.
    bool locate(const std::string& fields, const std::vector<std::string>& values,
                DbfLocateOptions options = {});

    // ---- Cached updates ----
    // With cached updates on, post and delete change only this table's cache;
    // applyUpdates() writes them to the table and its file and clears the cache
    // (it also commits, so commitUpdates() afterwards has nothing left to do).
    void applyUpdates();
    // applyUpdates for several tables at once, as one commit: every new file
    // is written and flushed before the first is renamed into place, within a
    // DbfCommitGroup of each table's folder, so that after a crash the tables
    // of a folder are all old or all new (each folder's commit ends on its own). The tables in `made` are created in the same
    // commit, as createTable makes them (before the tables, in the order
    // given). The tables are journaled together, and their files flushed
    // together. When a new file cannot be written, no table changes and the
    // error is thrown.
    static void applyUpdatesTogether(const std::vector<DbfTable*>& tables,
                                     const std::vector<DbfNewTable>& made = {});
    void commitUpdates();
    void cancelUpdates();  // drop every cached change
    // Drops the cached change of the current record. When that takes the record
    // out of the view (e.g. a reverted deletion under a Deleted-only filter), the
    // cursor is on the record that followed it, as after deleteRecord().
    void revertRecord();
    bool updatesPending() const;
    DbfUpdateKind updateStatus() const; // of the current record
    // Which cached rows the view shows; default Unmodified | Modified | Inserted.
    // Setting it moves the cursor to the first row.
    void setUpdateRecordTypes(unsigned mask);
    unsigned updateRecordTypes() const;

    // ---- Table operations ----
    // Creates the table (replacing an existing one, with its sidecar) from the
    // field list and tags. The table must be closed and not open elsewhere.
    // rows: its first rows, written in the same new file (texts as setString
    // takes them, in field order; fields beyond a row's texts stay blank).
    void createTable(const std::vector<DbfFieldDef>& fields,
                     const std::vector<DbfIndexDef>& indexes = {},
                     const std::vector<std::vector<std::string>>& rows = {});
    // Deletes every row at once (open or closed; cached changes are dropped).
    void emptyTable();
    void deleteTable();                          // closed; removes the sidecar too
    void renameTable(const std::string& newName); // closed; afterwards tableName() is newName
    // Adds (or redefines) a tag; open or closed.
    void addIndex(const std::string& name, const std::string& expression);
    // Writes pending posts now.
    void flush();

private:
    friend int dbfBatchMove(DbfTable&, DbfTable&, DbfBatchMode);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- Table files by path (folder + "/" + file name, matched without case) ----
// The existing files of a table: the table file and its sidecar.
std::vector<std::string> dbfTableFiles(const std::string& path);
// Removes the table file and its sidecar, whichever exist; true when none is left.
bool dbfRemoveTableFiles(const std::string& path);
// True when the table is open: in this process, or by another program.
bool dbfTableInUse(const std::string& path);

// ---- Durability ----
// Names the work tables: tables whose files only hold data the program
// deletes or recreates itself (review and staging tables). It gets a table's
// file name ("TEMPTABL.dbf"). nullptr (the default): no table is one.
void setDbfWorkTableRule(bool (*isWorkTable)(const std::string& fileName));

// While one lives, this thread's writes still flush every new file before
// renaming it into place, but sync the folders the renames changed once, when
// the outermost batch ends, not after each rename; the steps whose order
// matters (a table's sidecar before the table) still sync in between. For
// tables stored together: when the batch ends all of them are on disk; a
// crash before that may keep some of them new and others old, each one whole.
class DbfSyncBatch {
public:
    DbfSyncBatch();
    ~DbfSyncBatch();
    DbfSyncBatch(const DbfSyncBatch&) = delete;
    DbfSyncBatch& operator=(const DbfSyncBatch&) = delete;
};

// ---- Commits of several tables ----
// While a group lives, every table of its folder that this process changes
// (written, created, emptied, deleted, renamed; work tables aside) is first
// kept in an undo journal in that folder: a hard link of its files, or a copy
// (synced) where the folder takes no links. When the group ends, the changes
// are on disk and the journal goes. After a crash within a group,
// dbfRecoverFolder puts every table the group had changed back as it was, so
// the tables are all old or all new. Groups of one folder nest (the outermost
// one commits); posts written before the group are written when it starts.
//
// A failure within the group rolls it back before the group ends: any write,
// rename or sync of the engine that fails in its folder (even when the caller
// catches the error), and any exception that leaves the group's scope. The
// tables open in this process whose files went back are read again (their
// cached changes are dropped; tables whose files the group did not replace
// keep theirs), so a retry starts from the stored state. Deferred posts of the
// folder are written before the undo or not at all. A table whose file
// another user owns in a folder with the sticky bit, where only its owner may
// replace it, fails the group before anything of it is kept or written.
//
// When the undo itself fails part-way, commit() (or rollBack()) throws
// DbfUndoError ("...; the save could not be undone (cause): open the project
// again", or the folder's advice of setDbfUndoAdviceRule) and the journal
// stays. The destructor swallows it: a caller that
// must tell the user ends the group itself. From then on no table of that
// folder changes in this process, and a group made meanwhile takes no change:
// each change and its commit() throw DbfUndoError ("the earlier save could
// not be undone (cause): ..."). So does a group made while the folder holds
// the journal of a program that ended while saving (no program holds it, and
// it names changes). Only dbfRecoverFolder finishes such an undo (it reloads
// the tables it put back); commits go on after it.
class DbfCommitGroup {
public:
    explicit DbfCommitGroup(const std::string& folder);
    // A group not committed when its scope ends is rolled back.
    ~DbfCommitGroup();
    DbfCommitGroup(const DbfCommitGroup&) = delete;
    DbfCommitGroup& operator=(const DbfCommitGroup&) = delete;

    // Ends the group. The outermost one makes every change whole on disk
    // (deferred posts written, folder and journal synced); when that or any
    // earlier step of the group failed, it rolls back and throws the first
    // failure (DbfError naming the table and the cause). An inner group only
    // throws an earlier failure of the commit.
    void commit();
    // Ends the group by rolling the whole commit back (an inner group leaves
    // that to the outermost, which then rolls back whatever it is asked).
    // Throws DbfUndoError when the undo fails.
    void rollBack();

private:
    void end(bool keep);
    std::string key_;
    int unwinding_ = 0;
    bool ended_ = false;
};

// Records the table at `path` in the journal of the commit group of its
// folder (if one is active) before the caller changes its files itself.
void dbfJournalTable(const std::string& path);
// Records several tables at once: one flush of each journal names them all,
// and their later writes in the group flush no journal.
void dbfJournalTables(const std::vector<std::string>& paths);

// Finishes what a crash left in `folder`, before any table of it is read:
// rolls back every journal whose writer is gone (one whose commit was whole on
// disk is only removed), and removes temporary files
// of unfinished writes and backups of finished commits. Journals of a living
// writer and the files they name are left alone; a commit that names a
// journal or a temporary file meanwhile waits until the scan ends. Returns the
// journals rolled back. Throws DbfError, after doing what it could, when a
// journal that may name tables can be neither read nor locked (one too short
// to name any has nothing to undo), or a step of an undo failed: that
// journal and its backups stay for a later try; DbfOthersSaveError when an
// undo would replace or remove another user's file in a folder with the
// sticky bit (nothing of that journal is touched); DbfFolderBusy when another
// program kept the folder locked all the while. A failed undo of this
// process's own commit in the folder is tried again the same way, and once
// done the folder takes commits again.
int dbfRecoverFolder(const std::string& folder);
// The journals in `folder` that dbfRecoverFolder would roll back (their writer
// is gone, their commit was not whole on disk). Changes nothing.
int dbfUnfinishedCommits(const std::string& folder);
// The advice that ends the message of a save in `folder` that could not be
// undone: what `advice` gives for the folder, or "open the project again"
// when it gives nothing or no rule is set (nullptr).
void setDbfUndoAdviceRule(std::string (*advice)(const std::string& folder));

// For tests: called in the middle of writing a table's new file (after part of
// the rows, before the rename), and between the steps of createTable,
// renameTable and deleteTable. nullptr (the default) calls nothing.
void setDbfMidWriteHook(void (*hook)());
// For tests: called with its path as soon as a commit journal or a temporary
// file has its name in the folder. nullptr (the default) calls nothing.
void setDbfNamingHook(void (*hook)(const std::string& path));

// For tests: the longest wait for a folder another program keeps locked
// before DbfFolderBusy (120 s; 0 restores that), and a hook called when such
// a wait starts. nullptr (the default) calls nothing.
void setDbfFolderLockWait(int milliseconds);
void setDbfFolderWaitHook(void (*hook)());

// The steps of the engine's writes that a failure can stop.
enum class DbfWriteStep {
    Create,     // a new file (table, sidecar, journal, backup copy)
    Write,      // its bytes
    Sync,       // fsync of a file
    Rename,     // a new file renamed into place
    Remove,     // a table file deleted or renamed away
    Link,       // a backup kept as a hard link
    SyncFolder, // fsync of a folder
    Exists,     // whether a file is there (a backup before it is put back)
    Mode,       // a backup copy given its table's mode
};
// For tests: called before each such step with the path it works on; a
// non-zero errno it returns makes the step fail with that error. nullptr (the
// default) calls nothing.
void setDbfWriteFaultHook(int (*hook)(DbfWriteStep step, const std::string& path));

} // namespace pd

#pragma once
// One program at a time on a project: Open and New lock the project's folder
// (flock on the hidden file ".kaldorin.lock" in it) for as long as the project
// is open. The operating system drops the lock when the process ends, so a
// crash never leaves a project locked. A second program is refused. The lock
// file is removed with the last hold of the lock: a folder only tried, or a
// project closed, keeps no trace of it.

#include <DbfTable.h>

#include <QString>

#include <exception>
#include <memory>

// A lock on a project folder, or none.
class TProjectLock {
public:
    TProjectLock() = default;
    ~TProjectLock();
    TProjectLock(TProjectLock&& other) noexcept;
    TProjectLock& operator=(TProjectLock&& other) noexcept;
    TProjectLock(const TProjectLock&) = delete;
    TProjectLock& operator=(const TProjectLock&) = delete;

    // Locks `folder` for this process. False when another program holds it,
    // or when its lock file cannot be opened, made or locked here
    // (UnopenableLockFile). A folder this user cannot write, or one on a file
    // system without locks, is not locked and gives true: this program cannot
    // write its tables there, or no program can lock them.
    bool Acquire(const QString& folder);
    void Release();
    // A second hold of this lock (the lock lives while either does).
    TProjectLock Duplicate() const;
    const QString& Folder() const { return folder_; }
    // False for a folder that could not be locked (read-only, or no locks).
    bool Locked() const;
    // After a refused Acquire: the lock file that cannot be opened or locked
    // here (another user's), or made (LockFileNotMade: a link to nothing too),
    // and why; empty when another program holds it.
    const QString& UnopenableLockFile() const { return unopenable_; }
    const QString& UnopenableWhy() const { return unopenableWhy_; }
    bool LockFileNotMade() const { return notMade_; }

private:
    struct THold;
    std::shared_ptr<THold> hold_; // shared by the duplicates
    QString folder_;
    QString unopenable_, unopenableWhy_;
    bool notMade_ = false;
};

// The lock of the open project; released when the project closes.
void HoldProjectLock(TProjectLock lock);
void ReleaseProjectLock();
// A lock on `folder`: a second hold of the open project's lock when it is
// that folder, otherwise a new one (false when another program holds it).
bool LockProjectFolder(const QString& folder, TProjectLock& lock);

// "<file name as written> may be open in another program: its lock file ..."
// for a lock refused because its file cannot be opened here.
QString ProjectLockUnopenableMessage(const QString& prjPath, const TProjectLock& lock);
// "<file name as written> was not opened: its lock file ... cannot be made
// here (<cause>)." for a lock refused because its file cannot be made.
QString ProjectLockNotMadeMessage(const QString& prjPath, const TProjectLock& lock);
// "<file name as written> is open in another program. ..."
QString ProjectOpenElsewhereMessage(const QString& prjPath);

// A save a crash interrupted is undone (dbfRecoverFolder) only under the
// folder's lock and where this program can write the folder.
bool CanUndoInterruptedSaves(const QString& folder, const TProjectLock& lock);

// "<file name as written> holds an unfinished save. ..."
QString ProjectUnfinishedSaveMessage(const QString& prjPath);
// "<file name as written> holds an unfinished save whose journal (<its
// name>, of user <its owner>) cannot be read here (<cause>) ..." for a journal
// another user's save left in a folder this program can write.
QString ProjectUnreadableJournalMessage(const QString& prjPath, const QString& journal, const QString& cause);
// "<file name as written> holds an unfinished save whose journal (<its
// name>, of user <its owner>) only another user can undo here (<cause>) ..."
// for a save another user's program left in a folder with the sticky bit,
// where only a file's owner may replace or remove it (DbfOthersSaveError).
QString ProjectOthersSaveMessage(const QString& prjPath, const QString& journal, const QString& cause);
// "<file name as written> holds an unfinished save that could not be undone ..."
QString ProjectSaveNotUndoneMessage(const QString& prjPath, const QString& cause);
// "<file name as written> was not opened: <cause>." for a folder another
// program kept locked (DbfFolderBusy).
QString ProjectFolderBusyMessage(const QString& prjPath, const QString& cause);

// A commit of several project tables: within its scope every table of the
// project folder it changes is in one undo journal, so that after a crash the
// tables are all old or all new (the next Open finishes the journal).
struct TProjectCommit {
    TProjectCommit();
    // Ends the commit after `failure`, thrown within it, by rolling it back.
    // The text to show: the failure's, or the undo's when that failed too
    // (it names the failure and says the save could not be undone). Throws
    // nothing.
    QString RollBack(const std::exception& failure);
    // Ends the commit by rolling it back when nothing failed within it: the
    // undo's text when that failed (NotUndone set), otherwise empty.
    QString RollBack();
    // The failure or the undo said that a save could not be undone: nothing
    // can be stored in the project before it is opened again.
    bool NotUndone = false;
    pd::DbfCommitGroup Group;
};

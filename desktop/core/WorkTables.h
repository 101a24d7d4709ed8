#pragma once
// The process's own folder of work tables: the scratch table TEMPTABL.dbf,
// the added-ids and deleted-ids tables InsRecs.dbf and DelRecs.dbf, the
// import's review and staging tables, SEQRATES.dbf and the other tables the
// program deletes and recreates itself. No other program sees, deletes or
// recreates them. The folder is made at first use (anew in a forked child)
// and removed when the process ends; one whose process is gone (its lock is
// free) is removed by the next start.

#include <QString>

#include <string>

namespace pd {
class DbfTable;
}

// The folder of this process's work tables.
QString WorkTableFolder();

// Points the table at the work table `name` of this process's folder.
void PointAtWorkTable(pd::DbfTable& table, const QString& name, const QString& tag = QString(),
                      bool cachedUpdates = false);

// Points the table at the work table `name` and deletes it when it exists
// (one still open elsewhere stays).
void RemoveWorkTable(pd::DbfTable& table, const QString& name);

// Locks a folder this process owns for as long as it lives; the descriptor,
// or -1 when it cannot be locked.
int LockOwnedFolder(const QString& folder);

// Makes the folder `parent`/<namePrefix><6 characters>, locked as
// LockOwnedFolder locks it before it carries that name (so the clean-up never
// finds it free); its path, or "" when it cannot be made.
QString MakeLockedFolder(const QString& parent, const QString& namePrefix, int& fd);

// Removes the folders in `parent` whose names match `pattern` (e.g.
// "kaldorin-work-*") and whose owner is gone; returns how many.
int RemoveAbandonedFolders(const QString& parent, const QString& pattern);

// The advice for a save of the program folder's tables that could not be
// undone: only a new start recovers them ("start the program again"); empty
// for other folders (the table engine's undo advice rule).
std::string ProgramFolderUndoAdvice(const std::string& folder);

// At start-up, before any global table is read: finishes the global tables'
// commits a crash left in the program folder.
void FinishProgramFolderCommits();
// Removes the work folders and CHEMbase working folders of processes that
// are gone (the program runs it once its main window shows).
void RemoveAbandonedWorkFolders();
// Both of the above.
void PrepareProgramFolders();

#pragma once
// The table's file on disk: the exclusive lock an open table holds, the atomic
// replace every write goes through, and the temporary files a crash leaves.
// Internal to the engine.

#include "DbfTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pd::dbf {

// Part of the name of a new file while it is written: ".<name>.pdtmp-XXXXXX".
inline constexpr const char* kTempMark = ".pdtmp-";

std::string fileNameOf(const std::string& path);
std::string folderOf(const std::string& path); // "." for a bare name
std::string errnoText();
// Writes all n bytes (again after an interruption); false on an error.
bool writeAll(int fd, const char* p, size_t n);
// False when the folder could not be synced (errno tells why).
bool fsyncFolder(const std::string& folder);

// The recovery lock of a folder (flock on the folder itself): names of
// journals and temporary files are made under it shared, dbfRecoverFolder
// works under it exclusively. So a recovery never finds such a name whose file
// is not locked yet. A folder that cannot be opened (nor scanned) is not
// locked. Its holders keep it for moments; one that waited as long as a
// commit can take throws DbfFolderBusy.
constexpr int kCommitSecs = 120; // as long as a commit can take
class FolderLock {
public:
    FolderLock(const std::string& folder, bool exclusive);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// Makes the new file "<folder>/<prefix>XXXXXX" with `mode`, locked (flock)
// before a recovery can see its name; returns its descriptor and sets `path`,
// or -1 with errno set. Where flock is not supported the file is made
// unlocked, unless mustLock.
int createLockedFile(const std::string& folder, const std::string& prefix, bool mustLock, mode_t mode,
                     std::string& path);

// The mode of a new file: 0666 less the umask.
mode_t newFileMode();

// Why this user may not replace or remove the file at `path`: in a folder
// with the sticky bit only the file's owner, the folder's owner or a
// privileged program may. Empty when it may, or when there is no such file.
std::string stickyRefusal(const std::string& path);

// True for a table the work-table rule names (setDbfWorkTableRule): its files
// are written and removed without any fsync.
bool isWorkTable(const std::string& table);
// A name in `folder` changed: syncs the folder now, or, within a DbfSyncBatch
// of this thread, when the batch ends. Not at all while a commit journal of
// this process stands in the folder: the commit syncs it when it ends, and a
// crash before that puts the folder back as it was.
void folderChanged(const std::string& folder);
// Where the order of two renames matters: within a batch, syncs the folder
// now (outside one it was synced at once; under a commit journal the order
// does not matter).
void syncFolderIfDeferred(const std::string& folder);

// The descriptor of a locked file; closing it releases the lock.
struct Lock {
    int fd = -1;
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { release(); }
    void release();
};

// Opens `path` and locks it exclusively; throws DbfError when missing or in use.
// readOnly tells whether only reading was allowed.
int lockTableFile(const std::string& table, const std::string& path, bool& readOnly);
// The size of an open file.
uint64_t lockedFileSize(const std::string& table, int fd);
// Reads n bytes at offset `at` of an open file into `into`.
void readLocked(const std::string& table, int fd, uint64_t at, size_t n, char* into);

// Writes `bytes` as a new file beside `path`, flushes it (fsync) and renames
// it over `path`, then syncs the folder (folderChanged). For a work table
// (table: its file name) neither is synced.
// The mid-write hook runs after hookAt bytes (npos: never). With keepLockedFd
// the new file is locked before it becomes visible and its descriptor is
// returned (the caller owns it); otherwise it is closed and -1 returned.
int replaceFile(const std::string& table, const std::string& path, const std::string& bytes, size_t hookAt,
                bool keepLockedFd);

// replaceFile in two steps, so that several new files can be flushed before
// the first of them is renamed: prepareReplace writes and flushes the new file
// (locked when keepLockedFd); commitReplace renames it over `path` and returns
// its descriptor as replaceFile does; discardReplace removes an uncommitted one.
// With flush false the new file's writing to disk is only started and its
// table is not yet recorded in a commit journal: flushPrepared does both for
// several such files at once (one journal flush names them all, their data is
// written meanwhile), and must succeed before they are committed.
struct PreparedFile {
    std::string table, path, tmp;
    int fd = -1;
    bool keepLockedFd = false;
};
PreparedFile prepareReplace(const std::string& table, const std::string& path, const std::string& bytes,
                            size_t hookAt, bool keepLockedFd, bool flush = true);
void flushPrepared(const std::vector<PreparedFile>& files);
int commitReplace(PreparedFile& f);
void discardReplace(PreparedFile& f);

// Removes temporary files a crashed write left beside `path` (and its sidecar).
void removeLeftovers(const std::string& path, const char* sidecarSuffix);

// Before a table file or sidecar at `path` changes: records the table in the
// journal of a DbfCommitGroup of its folder, if one is active.
void journalTouch(const std::string& path);
// journalTouch for several paths, with one flush of each journal for all.
void journalTouchAll(const std::vector<std::string>& paths);
// True while a commit journal of this process stands in `folder` (the commit
// syncs the folder when it ends).
bool journalCovers(const std::string& folder);

// Runs the mid-write hook (tests kill the process there).
void midWriteHook();

// True (errno set) when the test's fault hook fails this step.
bool faultAt(DbfWriteStep step, const std::string& path);
// A write of a table file at `path` failed: the commit journal of its folder,
// if one stands, rolls back when its group ends. Throws DbfError(table, what).
[[noreturn]] void writeFailed(const std::string& table, const std::string& path, const std::string& what);
// Records a failure in the commit journal of `folder`, if one stands.
void journalFailed(const std::string& folder, const DbfError& error);
// After a rollback in `folder`: every table open in this process whose file
// went back (or that holds posts not yet written) is read again.
void reloadStoresIn(const std::string& folder);
// Before a rollback in `folder`: a deferred write being made there ends, and
// those not begun are dropped (their stores stay dirty and are read again).
void dropPendingWrites(const std::string& folder);

} // namespace pd::dbf

/*
 * Handles table files on disk for the engine: opening and locking them, reading from the locked
 * descriptor, and replacing a table's file by writing a locked temporary file beside it and
 * renaming it over. A replace runs prepareReplace (write, and sync or start writeback), then
 * flushPrepared for several files when they were not flushed, then commitReplace or
 * discardReplace; replaceFile does the first and last in one call. After a rename, folderChanged
 * syncs the folder unless the journal covers it; inside a DbfSyncBatch on the same thread it
 * defers the sync to the outermost batch's end. Process-wide hooks held in atomic pointers can
 * inject errno faults, pauses and naming notices into these steps, and a FolderLock keeps the
 * naming of temporary files apart from recovery scans.
 */
#include "DbfFile.h"

#include "CaseFile.h"
#include "LockedFile.h"
#include "DbfTable.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pd {

namespace {
// A null pointer means no hook; being atomic, a hook can be set from any thread.
std::atomic<void (*)()> g_midWriteHook{nullptr};
std::atomic<int (*)(DbfWriteStep, const std::string&)> g_faultHook{nullptr};
std::atomic<void (*)(const std::string&)> g_namingHook{nullptr};
std::atomic<bool (*)(const std::string&)> g_workTableRule{nullptr};
// By default the wait for the folder lock lasts as long as a commit may take.
constexpr int kFolderLockWaitMs = dbf::kCommitSecs * 1000;
std::atomic<int> g_folderLockWaitMs{kFolderLockWaitMs};
std::atomic<void (*)()> g_folderWaitHook{nullptr};

// The folders whose sync this thread's batch deferred.
thread_local int t_batchDepth = 0;
// Thread-local, so one thread's batch never defers or syncs another thread's folders.
thread_local std::vector<std::string> t_deferredFolders;
} // namespace

void setDbfMidWriteHook(void (*hook)()) { g_midWriteHook = hook; }

void setDbfWriteFaultHook(int (*hook)(DbfWriteStep step, const std::string& path)) { g_faultHook = hook; }
void setDbfNamingHook(void (*hook)(const std::string& path)) { g_namingHook = hook; }

// A value of zero or below restores the default wait.
void setDbfFolderLockWait(int milliseconds) { g_folderLockWaitMs = milliseconds > 0 ? milliseconds : kFolderLockWaitMs; }
void setDbfFolderWaitHook(void (*hook)()) { g_folderWaitHook = hook; }

void setDbfWorkTableRule(bool (*isWorkTable)(const std::string& fileName)) { g_workTableRule = isWorkTable; }

// Batches nest; only the outermost one's destructor syncs the deferred folders.
DbfSyncBatch::DbfSyncBatch() { ++t_batchDepth; }

DbfSyncBatch::~DbfSyncBatch()
{
    if (--t_batchDepth > 0)
        return;
    std::vector<std::string> folders;
    // The list is swapped out before syncing, so it is empty again even if a sync fails.
    folders.swap(t_deferredFolders);
    for (const std::string& f : folders)
        dbf::fsyncFolder(f);
}

namespace dbf {

void midWriteHook()
{
    if (auto h = g_midWriteHook.load())
        h();
}

// The hook returns an errno value, with 0 meaning go on. A nonzero value is put into errno so the
// caller's error text reports it as a real failure.
bool faultAt(DbfWriteStep step, const std::string& path)
{
    auto h = g_faultHook.load();
    if (!h)
        return false;
    const int e = h(step, path);
    if (e == 0)
        return false;
    errno = e;
    return true;
}

void writeFailed(const std::string& table, const std::string& path, const std::string& what)
{
    DbfError e(table, what);
    // The failure is recorded with the journal of the file's folder before it is thrown.
    journalFailed(folderOf(path), e);
    throw e;
}

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

std::string folderOf(const std::string& path)
{
    std::string f = fs::path(path).parent_path().string();
    // A bare file name gives ".", so the folder can still be opened and synced.
    return f.empty() ? "." : f;
}

std::string errnoText() { return std::strerror(errno); }

// Retries short writes and EINTR. On false, errno holds the error from write().
bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

mode_t newFileMode()
{
    // umask can only be read by setting it, so it is set and put back once, and the result is kept
    // for the process. A umask of 022 gives 0644.
    static mode_t mode = [] {
        mode_t m = ::umask(0);
        ::umask(m);
        return mode_t(0666 & ~m);
    }();
    return mode;
}

namespace {

// CAP_FOWNER: removes and renames any file of a sticky folder.
bool mayActForOwners()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    // If capget fails, only an effective root user counts as able to act for owners.
    if (::syscall(SYS_capget, &header, data) != 0)
        return ::geteuid() == 0;
    // Capability bits are split into 32-bit words: bit CAP_FOWNER % 32 of word CAP_FOWNER / 32.
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

std::string userNamed(uid_t uid)
{
    passwd pw{}, *found = nullptr;
    char buf[1024];
    // An unknown user is named by its number.
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found)
        return std::string("user ") + found->pw_name;
    return "user " + std::to_string(uid);
}

} // namespace

// Returns an empty text when no refusal is expected: the folder is not sticky, either stat fails,
// this user owns the file or the folder, or it holds CAP_FOWNER. Otherwise it returns the reason,
// with the folder's mode as four octal digits such as 1777.
std::string stickyRefusal(const std::string& path)
{
    struct stat dir{}, file{};
    if (::stat(folderOf(path).c_str(), &dir) != 0 || !(dir.st_mode & S_ISVTX) ||
        ::lstat(path.c_str(), &file) != 0)
        return {};
    const uid_t me = ::geteuid();
    if (file.st_uid == me || dir.st_uid == me || mayActForOwners())
        return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(dir.st_mode & 07777));
    return fileNameOf(path) + " is " + userNamed(file.st_uid) + "'s, and in its folder (mode " + mode +
           ", sticky) only a file's owner may replace or remove it";
}

bool fsyncFolder(const std::string& folder)
{
    if (faultAt(DbfWriteStep::SyncFolder, folder))
        return false;
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    // A file system that cannot sync a folder has nothing to sync there.
    const bool ok = ::fsync(dfd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int e = errno;
    ::close(dfd);
    // errno is kept across close, so a caller sees the error from fsync.
    errno = e;
    return ok;
}

FolderLock::FolderLock(const std::string& folder, bool exclusive)
{
    // If the folder cannot be opened, or flock fails for a reason other than being busy, the
    // object holds no lock and construction still succeeds; only the timeout throws.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // Others hold it for moments (a scan, the rollback of a crashed commit),
    // but under load those can be long: wait as long as a commit can take.
    // Where flock does not work nobody holds it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_folderLockWaitMs.load());
    bool waiting = false;
    // Polls without blocking every 2 ms until the deadline. The wait hook runs once, at the first
    // busy try.
    while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        if (!waiting) {
            waiting = true;
            if (auto h = g_folderWaitHook.load())
                h();
        }
        if (std::chrono::steady_clock::now() >= until) {
            ::close(fd_);
            fd_ = -1;
            throw DbfFolderBusy("", "another program is saving in this folder (" + folder +
                                        "); try again when it has finished");
        }
        ::usleep(2000);
    }
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Makes the new file "<stem>XXXXXX" with its mode and lock before it has its
// name: a file left by a process killed at once is as readable, and as
// lockable, as its table.
int createExclusive(const std::string& stem, mode_t mode, bool mustLock, std::string& made)
{
    // Each of the six random bytes picks one of 62 letters; the -1 drops the terminating NUL from
    // the count.
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char r[6];
        // When getrandom gives fewer bytes, the time, pid and attempt number are mixed in their
        // place.
        if (::getrandom(r, sizeof r, 0) != ssize_t(sizeof r)) {
            const auto t = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           (uint64_t(::getpid()) << 20) ^ uint64_t(attempt);
            std::memcpy(r, &t, sizeof r);
        }
        made = stem;
        for (const unsigned char c : r)
            made += kLetters[c % (sizeof kLetters - 1)];
        const int fd = makeLockedFile(made, mode, mustLock);
        // Only a name that already exists leads to another try, up to 100 names. Any other error
        // returns at once with errno set.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int createLockedFile(const std::string& folder, const std::string& prefix, bool mustLock, mode_t mode,
                     std::string& path)
{
    int fd = -1, error = 0;
    std::string made;
    {
        // No recovery scans while the folder lock is held, so nobody else
        // opens the file before its lock is taken.
        FolderLock naming(folder, false);
        fd = createExclusive(folder + "/" + prefix, mode, mustLock, made);
        // errno is saved inside the scope because the FolderLock's close at the end of it may
        // change errno.
        error = errno;
    }
    if (fd < 0) {
        errno = error;
        return -1;
    }
    path = made;
    // The naming hook sees the path only after the folder lock is gone.
    if (auto h = g_namingHook.load())
        h(path);
    return fd;
}

bool isWorkTable(const std::string& table)
{
    auto rule = g_workTableRule.load();
    return rule && rule(table);
}

void folderChanged(const std::string& folder)
{
    if (journalCovers(folder))
        return;
    if (t_batchDepth == 0) {
        fsyncFolder(folder);
        return;
    }
    if (std::find(t_deferredFolders.begin(), t_deferredFolders.end(), folder) == t_deferredFolders.end())
        t_deferredFolders.push_back(folder);
}

void syncFolderIfDeferred(const std::string& folder)
{
    if (t_batchDepth == 0 || journalCovers(folder))
        return; // synced at once already, or the commit's end syncs it
    auto it = std::find(t_deferredFolders.begin(), t_deferredFolders.end(), folder);
    if (it != t_deferredFolders.end())
        t_deferredFolders.erase(it);
    fsyncFolder(folder);
}

void Lock::release()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int lockTableFile(const std::string& table, const std::string& path, bool& readOnly)
{
    // Opens read-write, falling back to read-only on EACCES or EROFS, and reports which one
    // through readOnly.
    for (int attempt = 0; attempt < 10; ++attempt) {
        readOnly = false;
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            readOnly = true;
        }
        if (fd < 0) {
            if (errno == ENOENT)
                throw DbfError(table, "file not found");
            throw DbfError(table, "cannot open the file: " + errnoText());
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throw DbfError(table, "not a table file");
        }
        // The lock is exclusive and does not wait: a file another holder has locked is reported as
        // in use.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK)
                throw DbfError(table, "file is in use by another program");
            throw DbfError(table, "cannot lock the file: " + std::string(std::strerror(e)));
        }
        // The file may have been replaced between open and lock: lock the current one.
        struct stat now{};
        // The path is checked again after locking, and the open is kept only if the same inode and
        // device are still there. After 10 replacements in a row it gives up as in use.
        if (::stat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            return fd;
        ::close(fd);
    }
    throw DbfError(table, "file is in use by another program");
}

uint64_t lockedFileSize(const std::string& table, int fd)
{
    struct stat sb{};
    if (::fstat(fd, &sb) != 0)
        throw DbfError(table, "cannot read the file: " + errnoText());
    return uint64_t(sb.st_size);
}

void readLocked(const std::string& table, int fd, uint64_t at, size_t n, char* into)
{
    size_t got = 0;
    while (got < n) {
        // A read of 0 bytes before n bytes were read means the file is shorter than expected.
        ssize_t r = ::pread(fd, into + got, n - got, off_t(at + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            throw DbfError(table, "cannot read the file: " + (r < 0 ? errnoText() : std::string("it ended early")));
        got += size_t(r);
    }
}

PreparedFile prepareReplace(const std::string& table, const std::string& path, const std::string& bytes,
                            size_t hookAt, bool keepLockedFd, bool flush)
{
    // A file made read-only after its table was opened is not renamed over.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        writeFailed(table, path, "the table is read-only");
    if (const std::string why = stickyRefusal(path); !why.empty())
        writeFailed(table, path, "the save was refused: " + why);
    if (flush)
        journalTouch(path);
    std::string folder = folderOf(path);
    // Locked from the moment it has its name, so that a recovery never takes
    // it for a leftover.
    std::string tmp;
    int fd = -1;
    struct stat old{};
    // The temporary file takes the old file's permission bits, including special bits, or the
    // umask default when there is no old file.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? mode_t(old.st_mode & 07777) : newFileMode();
    try {
        fd = faultAt(DbfWriteStep::Create, path)
                 ? -1
                 : createLockedFile(folder, "." + fileNameOf(path) + kTempMark, keepLockedFd, mode, tmp);
    } catch (const DbfError& e) {
        writeFailed(table, path, std::string("cannot write a new file: ") + e.what());
    }
    if (fd < 0)
        writeFailed(table, path, "cannot write a new file in " + folder + ": " + errnoText());
    // errno is read before close and unlink can change it; the temporary file is removed before
    // the throw.
    auto fail = [&](const std::string& what) {
        std::string why = errnoText();
        ::close(fd);
        ::unlink(tmp.c_str());
        writeFailed(table, path, what + ": " + why);
    };
    // hookAt splits the write so the mid-write hook runs between the parts; npos means no hook. It
    // is clamped, so hookAt 100 with 60 bytes writes everything before the hook.
    bool hook = hookAt != std::string::npos;
    hookAt = std::min(hookAt, bytes.size());
    if (faultAt(DbfWriteStep::Write, path) || !writeAll(fd, bytes.data(), hookAt))
        fail("cannot write the table");
    if (hook)
        midWriteHook();
    if (!writeAll(fd, bytes.data() + hookAt, bytes.size() - hookAt))
        fail("cannot write the table");
    // Work tables are never synced. Without flush, writeback is only started here, and
    // flushPrepared later waits for it with fdatasync.
    if (!isWorkTable(table)) {
        if (!flush)
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); // flushPrepared waits for it
        else if (faultAt(DbfWriteStep::Sync, path) || ::fsync(fd) != 0)
            fail("cannot write the table to disk");
    }
    // The returned PreparedFile owns the descriptor and the temporary file until commitReplace or
    // discardReplace.
    return {table, path, tmp, fd, keepLockedFd};
}

void flushPrepared(const std::vector<PreparedFile>& files)
{
    std::vector<std::string> paths;
    for (const PreparedFile& f : files)
        paths.push_back(f.path);
    // Every path is touched in the journal before any file is synced.
    journalTouchAll(paths);
    for (const PreparedFile& f : files)
        if (!isWorkTable(f.table) && (faultAt(DbfWriteStep::Sync, f.path) || ::fdatasync(f.fd) != 0))
            writeFailed(f.table, f.path, "cannot write the table to disk: " + errnoText());
}

// A failed rename discards the temporary file before throwing.
int commitReplace(PreparedFile& f)
{
    if (faultAt(DbfWriteStep::Rename, f.path) || ::rename(f.tmp.c_str(), f.path.c_str()) != 0) {
        std::string why = errnoText();
        discardReplace(f);
        writeFailed(f.table, f.path, "cannot replace the table file: " + why);
    }
    // Clearing tmp keeps a later discardReplace from unlinking the file that now has the table's
    // name.
    f.tmp.clear();
    if (!isWorkTable(f.table))
        folderChanged(folderOf(f.path));
    int fd = f.fd;
    f.fd = -1;
    // With keepLockedFd the caller gets the descriptor, still locked, of the new table file;
    // otherwise -1.
    if (f.keepLockedFd)
        return fd;
    ::close(fd);
    return -1;
}

// Can be called more than once: the descriptor and path are cleared after the first call.
void discardReplace(PreparedFile& f)
{
    if (f.fd >= 0)
        ::close(f.fd);
    f.fd = -1;
    if (!f.tmp.empty())
        ::unlink(f.tmp.c_str());
    f.tmp.clear();
}

int replaceFile(const std::string& table, const std::string& path, const std::string& bytes, size_t hookAt,
                bool keepLockedFd)
{
    PreparedFile f = prepareReplace(table, path, bytes, hookAt, keepLockedFd);
    return commitReplace(f);
}

void removeLeftovers(const std::string& path, const char* sidecarSuffix)
{
    std::string folder = folderOf(path);
    std::string prefixes[] = {"." + fileNameOf(path) + kTempMark,
                              "." + fileNameOf(path) + sidecarSuffix + kTempMark};
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> gone;
    while (dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        for (const std::string& prefix : prefixes)
            if (n.size() == prefix.size() + 6 && equalNoCase(std::string_view(n).substr(0, prefix.size()), prefix))
                gone.push_back(folder + "/" + n);
    }
    ::closedir(dir);
    // Names are collected first and unlinked only after the folder listing is closed.
    for (const auto& g : gone)
        ::unlink(g.c_str());
}

} // namespace dbf
} // namespace pd

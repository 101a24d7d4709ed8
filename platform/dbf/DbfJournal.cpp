// Commits of several tables (DbfCommitGroup) and the recovery of a folder.
//
// The journal is an undo record. The first time a group changes a table of its
// folder, the table file and its sidecar are hard-linked to backup names
// (".<name>.pdold-<id>"; copied and synced where the folder takes no hard
// links), a line naming each file ("K <name>": kept in a
// backup; "N <name>": did not exist) is appended to the journal
// ".pdjournal-<id>", and the folder and the journal are synced (once for all
// the tables a commit names at once). Only then is the table changed. Within
// the group the folder is not synced after each change: when the group ends,
// every change is on disk (folder synced), then the journal's first line is
// marked done (synced), and the journal and the backups go (a mark whose sync
// failed is taken back, synced, before anything is undone). A journal found by
// dbfRecoverFolder whose writer is gone (its flock is free) is rolled back:
// each backup renamed over its file, each new file removed; one marked done is
// only removed. So after a crash the tables of a group are all as before it or
// all as after it. A failure while the process lives is rolled back the same
// way (one routine, undoCommit) when the group ends, before its caller goes
// on. An undo that fails part-way keeps its journal (unlocked, for the next
// recovery). While a journal that is not undone stands in a folder (this
// process's failed undo, or the journal of a program that ended while
// saving), no group of the folder takes a change: what it would store was
// read before that undo puts the tables back. Only the recovery
// (dbfRecoverFolder) finishes the undo and lets commits go on.
#include "DbfFile.h"
#include "DbfStore.h"
#include "DbfTable.h"
#include "DbfText.h"

#include "CaseFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pd {

namespace {

constexpr const char* kJournalPrefix = ".pdjournal-";
// The journal's first line; its last character becomes 'D' when the commit is
// whole on disk.
constexpr std::string_view kHeader = "PDJOURNAL 1\n", kDoneHeader = "PDJOURNAL D\n";
constexpr size_t kDoneAt = 10;
constexpr const char* kBackupMark = ".pdold-";
constexpr size_t kIdLength = 6;

std::string upper(std::string s)
{
    for (char& c : s)
        c = dbf::upperAscii(c);
    return s;
}

std::string folderKey(const std::string& folder) { return dbf::registryKey(folder); }

bool writeAllTo(int fd, std::string_view s) { return dbf::writeAll(fd, s.data(), s.size()); }

// A backup where the folder takes no hard link (FAT, exFAT, SMB): a copy of
// the file, with its mode where the folder keeps modes, on disk before the
// journal names it.
bool copyForBackup(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat sb{};
    const mode_t mode = ::fstat(in, &sb) == 0 ? mode_t(sb.st_mode & 07777) : mode_t(0644);
    const int out = dbf::faultAt(DbfWriteStep::Create, to)
                        ? -1
                        : ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode | S_IWUSR);
    bool ok = out >= 0;
    if (ok && dbf::faultAt(DbfWriteStep::Write, to))
        ok = false;
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = dbf::writeAll(out, buf, size_t(n));
    }
    if (ok)
        ok = !dbf::faultAt(DbfWriteStep::Sync, to) && ::fsync(out) == 0;
    // A file system that keeps no modes refuses the change (FUSE FAT: ENOSYS).
    if (ok && !dbf::faultAt(DbfWriteStep::Mode, to))
        ::fchmod(out, mode);
    const int e = errno;
    ::close(in);
    if (out >= 0) {
        ::close(out);
        if (!ok)
            ::unlink(to.c_str());
    }
    errno = e;
    return ok;
}

// Puts back what a commit changed (its journal lines, newest first): each
// kept file renamed back from its backup, each new file removed, the folder
// synced; then the journal goes and the folder is synced again. The undo of a
// failed commit and the recovery of a crashed one. False (why: the first
// failed step) when a step failed: the journal and the backups still needed
// stay, and a later try does what is left.
bool undoCommit(const std::string& folder, const std::string& journal, const std::string& id,
                const std::vector<std::string>& lines, std::string& why)
{
    bool ok = true;
    const auto failed = [&](const std::string& what) {
        if (ok)
            why = what + ": " + dbf::errnoText();
        ok = false;
    };
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::string& l = *it;
        if (l.size() < 3 || l[1] != ' ' || l.find('/') != std::string::npos)
            continue; // the header, or not a line of ours
        const std::string name = l.substr(2);
        const std::string file = folder + "/" + name;
        if (l[0] == 'K') {
            const std::string backup = folder + "/." + name + kBackupMark + id;
            if (dbf::faultAt(DbfWriteStep::Exists, backup) || ::access(backup.c_str(), F_OK) != 0) {
                if (errno == ENOENT)
                    continue; // put back already
                failed("cannot put back " + name);
                continue;
            }
            if (dbf::faultAt(DbfWriteStep::Rename, file) || ::rename(backup.c_str(), file.c_str()) != 0)
                failed("cannot put back " + name);
            else if (::access(backup.c_str(), F_OK) == 0 && // a link of the file itself: it never changed
                     (dbf::faultAt(DbfWriteStep::Remove, backup) || ::unlink(backup.c_str()) != 0))
                failed("cannot remove the backup of " + name);
        } else if (l[0] == 'N') {
            if (dbf::faultAt(DbfWriteStep::Remove, file) || (::unlink(file.c_str()) != 0 && errno != ENOENT))
                failed("cannot remove " + name);
        }
    }
    if (!dbf::fsyncFolder(folder))
        failed("cannot sync the folder " + folder);
    if (!ok)
        return false;
    if (dbf::faultAt(DbfWriteStep::Remove, journal) || (::unlink(journal.c_str()) != 0 && errno != ENOENT))
        failed("cannot remove the commit journal");
    else if (!dbf::fsyncFolder(folder))
        failed("cannot sync the folder " + folder);
    return ok;
}

std::atomic<std::string (*)(const std::string&)> g_undoAdvice{nullptr};

// earlier: said of a later change the failed undo refuses.
std::string undoFailedText(const std::string& folder, const std::string& why, bool earlier)
{
    const auto rule = g_undoAdvice.load();
    std::string advice = rule ? rule(folder) : std::string();
    if (advice.empty())
        advice = "open the project again";
    return std::string(earlier ? "the earlier save" : "the save") + " could not be undone (" + why + "): " + advice;
}

struct Journal {
    std::string folder, key;
    pid_t pid = 0;
    int depth = 0;
    int fd = -1; // the journal file, made at the first change
    std::string path, id;
    std::set<std::string> touched; // upper-case table names
    std::vector<std::string> backups;
    std::vector<std::string> recorded; // "K name" / "N name", in order
    std::string firstTable;
    // The first failure within the group: the group rolls back at its end.
    bool failed = false;
    std::string failedTable, failedWhy; // the error's table and its message without it
    std::string undoWhy; // why its undo failed; empty when it did not
    // Made while a journal of the folder was not undone: it takes no change.
    bool refused = false;
    bool markWritten = false; // the done mark was written: the disk may say done

    void markFailed(const DbfError& e)
    {
        if (failed)
            return;
        failed = true;
        failedTable = e.table();
        failedWhy = std::string(e.what()).substr(failedTable.empty() ? 0 : failedTable.size() + 2);
    }

    [[noreturn]] void throwFailure() const
    {
        if (!undoWhy.empty())
            throw DbfUndoError(failedTable, failedWhy);
        throw DbfError(failedTable, failedWhy);
    }

    [[noreturn]] void fail(const std::string& table, const std::string& what)
    {
        DbfError e(table, what + ": " + dbf::errnoText());
        markFailed(e);
        throw e;
    }

    void create(const std::string& table)
    {
        // Locked from the moment it has its name: a recovery leaves it alone.
        const std::string tmpl = folder + "/" + kJournalPrefix + "XXXXXX";
        // The mode the tables have: whoever may undo their changes reads it.
        struct stat sb{};
        const std::string existing = findFileNoCase(folder + "/" + table);
        const bool known = !existing.empty() && ::stat(existing.c_str(), &sb) == 0;
        const mode_t mode = known ? mode_t(sb.st_mode & 0666) : dbf::newFileMode();
        int f = -1;
        try {
            f = dbf::faultAt(DbfWriteStep::Create, tmpl)
                    ? -1
                    : dbf::createLockedFile(folder, kJournalPrefix, true, mode, path);
        } catch (const DbfError& e) {
            DbfError x(table, std::string("cannot write the commit journal: ") + e.what());
            markFailed(x);
            throw x;
        }
        if (f < 0)
            fail(table, "cannot write the commit journal in " + folder);
        id = path.substr(path.size() - kIdLength);
        if (dbf::faultAt(DbfWriteStep::Write, path) || !writeAllTo(f, kHeader)) {
            const int e = errno;
            ::close(f);
            ::unlink(path.c_str());
            errno = e;
            fail(table, "cannot write the commit journal");
        }
        fd = f;
        firstTable = table;
    }

    // Keeps the table's files in backups and adds their journal lines to
    // `lines`, which the caller flushes; false when the table was named
    // already.
    bool add(const std::string& table, std::string& lines)
    {
        if (touched.count(upper(table)))
            return false;
        // A file only its owner may replace could not be put back either.
        for (const std::string& file : {table, table + kDbfSidecarSuffix}) {
            const std::string existing = findFileNoCase(folder + "/" + file);
            if (const std::string why = existing.empty() ? std::string() : dbf::stickyRefusal(existing); !why.empty()) {
                DbfError e(table, "the save was refused: " + why);
                markFailed(e);
                throw e;
            }
        }
        if (fd < 0)
            create(table);
        std::string mine;
        for (const std::string& file : {table, table + kDbfSidecarSuffix}) {
            const std::string existing = findFileNoCase(folder + "/" + file);
            if (existing.empty()) {
                recorded.push_back("N " + file);
                mine += "N " + file + "\n";
                continue;
            }
            const std::string name = dbf::fileNameOf(existing);
            const std::string backup = folder + "/." + name + kBackupMark + id;
            ::unlink(backup.c_str());
            const bool linked = !dbf::faultAt(DbfWriteStep::Link, backup) && ::link(existing.c_str(), backup.c_str()) == 0;
            if (!linked && !copyForBackup(existing, backup))
                fail(table, "cannot keep the old table for the commit journal");
            backups.push_back(backup);
            recorded.push_back("K " + name);
            mine += "K " + name + "\n";
        }
        touched.insert(upper(table));
        lines += mine;
        return true;
    }

    // The lines and the backups on disk before any recorded file changes. A
    // line whose backup a crash lost names a file that had not changed yet.
    void flush(const std::string& table, const std::string& lines)
    {
        if (dbf::faultAt(DbfWriteStep::Write, path) || !writeAllTo(fd, lines))
            fail(table, "cannot write the commit journal");
        // Its writing started first, so that the folder's sync takes it along.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (!dbf::fsyncFolder(folder))
            fail(table, "cannot sync the folder " + folder);
        if (dbf::faultAt(DbfWriteStep::Sync, path) || ::fsync(fd) != 0)
            fail(table, "cannot write the commit journal");
    }

    // Makes the commit whole on disk; throws DbfError (nothing undone yet)
    // when a step fails.
    void finish()
    {
        if (fd < 0)
            return;
        if (!dbf::fsyncFolder(folder))
            fail(firstTable, "cannot sync the folder " + folder);
        // The commit point: the journal marked done, in place (no size or
        // block changes, so its sync writes one block). A done journal found
        // after a crash is removed, not rolled back; so its removal and the
        // backups' need no sync.
        if (dbf::faultAt(DbfWriteStep::Write, path))
            fail(firstTable, "cannot write the commit journal");
        markWritten = true;
        if (::pwrite(fd, &kDoneHeader[kDoneAt], 1, off_t(kDoneAt)) != 1 || dbf::faultAt(DbfWriteStep::Sync, path) ||
            ::fdatasync(fd) != 0)
            fail(firstTable, "cannot write the commit journal");
        ::unlink(path.c_str());
        ::close(fd);
        fd = -1;
        for (const std::string& b : backups)
            ::unlink(b.c_str());
        backups.clear();
    }

    // The done mark taken back, on disk before anything is put back.
    bool unmark(std::string& why)
    {
        const int f = fd >= 0 ? fd : ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        const bool ok = f >= 0 && !dbf::faultAt(DbfWriteStep::Write, path) &&
                        ::pwrite(f, &kHeader[kDoneAt], 1, off_t(kDoneAt)) == 1 &&
                        !dbf::faultAt(DbfWriteStep::Sync, path) && ::fdatasync(f) == 0;
        if (!ok)
            why = "cannot write the commit journal: " + dbf::errnoText();
        if (f >= 0 && f != fd)
            ::close(f);
        return ok;
    }

    // Puts back every file the group changed (undoCommit). When a step fails
    // the journal stays.
    //
    // A done mark whose write or sync failed may be on disk or not, while the
    // tables are all new (synced before it): a crash, or a recovery that reads
    // the mark, keeps them; one that does not rolls them back. Whole either
    // way, as long as nothing is put back. So the mark is first taken back
    // and synced; from then on a crash or a recovery during the undo rolls
    // back the rest. When that fails nothing is put back: the journal stays
    // as a failed undo, whoever reads it next decides, and a retry here takes
    // the mark back first again.
    bool undo(std::string& why)
    {
        if (fd < 0 && recorded.empty())
            return true; // nothing was changed
        if (markWritten) {
            if (!unmark(why))
                return false;
            markWritten = false;
        }
        if (!undoCommit(folder, path, id, recorded, why))
            return false;
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        backups.clear();
        return true;
    }
};

std::mutex g_mu;
std::atomic<int> g_active{0};
std::vector<std::unique_ptr<Journal>> g_journals;
// Journals of this process whose undo failed (at most one per folder), no
// longer locked: their folders take no change here until a retry, or a
// recovery, undoes them.
std::atomic<int> g_stuckCount{0};
std::vector<std::unique_ptr<Journal>> g_stuck;

// This process's journal of a folder, or end(); under g_mu.
std::vector<std::unique_ptr<Journal>>::iterator ownJournal(const std::string& key)
{
    return std::find_if(g_journals.begin(), g_journals.end(),
                        [&](const auto& j) { return j->key == key && j->pid == ::getpid(); });
}

// This process's journal of a folder whose undo failed, or nullptr; under g_mu.
Journal* stuckJournal(const std::string& key)
{
    for (auto& j : g_stuck)
        if (j->key == key && j->pid == ::getpid())
            return j.get();
    return nullptr;
}

// Tries a failed undo of this process in the folder again; false (why set)
// while it still fails. Only the recovery calls it. Not under g_mu:
// reloading takes the stores' locks.
bool retryUndo(const std::string& key, std::string& why)
{
    if (g_stuckCount.load() == 0)
        return true;
    Journal* j = nullptr;
    {
        std::lock_guard<std::mutex> g(g_mu);
        j = stuckJournal(key);
        if (!j)
            return true;
    }
    // It stays listed meanwhile: the folder takes no change until it is done.
    bool undone = false;
    try {
        const dbf::FolderLock recovery(j->folder, true);
        // Gone: a recovery of another program finished it.
        undone = (::access(j->path.c_str(), F_OK) != 0 && errno == ENOENT) || j->undo(why);
    } catch (const DbfError& e) {
        why = e.what();
    }
    dbf::reloadStoresIn(j->folder);
    std::lock_guard<std::mutex> g(g_mu);
    if (!undone) {
        j->undoWhy = why;
        return false;
    }
    g_stuck.erase(std::find_if(g_stuck.begin(), g_stuck.end(), [&](const auto& s) { return s.get() == j; }));
    g_stuckCount = int(g_stuck.size());
    return true;
}

// A crashed commit's journal whose recovery failed: kept as this process's
// failed undo, so that no change of the folder is taken here before it is
// undone.
void adoptJournal(const std::string& folder, const std::string& path, const std::string& id,
                  std::vector<std::string> lines, const std::string& why)
{
    std::lock_guard<std::mutex> g(g_mu);
    const std::string key = folderKey(folder);
    if (stuckJournal(key))
        return;
    auto j = std::make_unique<Journal>();
    j->folder = folder;
    j->key = key;
    j->pid = ::getpid();
    j->path = path;
    j->id = id;
    j->recorded = std::move(lines);
    j->undoWhy = why;
    g_stuck.push_back(std::move(j));
    g_stuckCount = int(g_stuck.size());
}

bool hasSuffixNoCase(const std::string& s, std::string_view suffix)
{
    return s.size() >= suffix.size() && equalNoCase(std::string_view(s).substr(s.size() - suffix.size()), suffix);
}

// ".<name><mark><6 characters>": the name, or empty.
std::string markedName(const std::string& file, std::string_view mark)
{
    if (file.size() < 2 + mark.size() + kIdLength || file[0] != '.')
        return {};
    const size_t at = file.size() - kIdLength - mark.size();
    if (file.compare(at, mark.size(), mark) != 0)
        return {};
    return file.substr(1, at - 1);
}

enum class Holder {
    None,    // no process holds the file's lock: its writer is gone
    Live,    // a process holds it, or its file was removed or replaced meanwhile
    Gone,    // no such file
    Unknown, // it can be neither read nor locked (errno tells why)
};

// Who holds the lock of the file. A file its writer removed or replaced
// meanwhile (a commit that just ended) is not free: its name is no longer the
// file that was locked. keepFd: the open file when it is free.
Holder holderOf(const std::string& path, int* keepFd = nullptr)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Holder::Gone : Holder::Unknown;
    Holder h = Holder::None;
    struct stat locked{}, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        h = errno == EWOULDBLOCK ? Holder::Live : Holder::Unknown;
    else if (::fstat(fd, &locked) != 0 || ::stat(path.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
             locked.st_dev != named.st_dev)
        h = Holder::Live;
    const int e = errno;
    if (h == Holder::None && keepFd)
        *keepFd = fd;
    else
        ::close(fd);
    errno = e;
    return h;
}

std::string readAll(int fd)
{
    std::string text;
    char buf[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buf, size_t(n));
        at += n;
    }
}

bool markedDone(const std::string& text) { return text.compare(0, kDoneHeader.size(), kDoneHeader) == 0; }

// Not marked done, and a file recorded after the header: a table may have changed.
bool namesChanges(const std::string& text)
{
    const size_t nl = text.find('\n');
    return !markedDone(text) && nl != std::string::npos && nl + 1 < text.size();
}

// A file this user can neither read nor lock (another user's, left 0600 by
// an earlier version): only its size and age tell about it. Untouched for
// longer than a commit takes, it is no live writer's.

struct Unopened {
    bool recordsNothing = false; // a journal of its header at most: it names no table
    bool untouched = false;
};

Unopened unopened(const std::string& path)
{
    Unopened u;
    struct stat sb{};
    if (::stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode))
        return u;
    u.recordsNothing = size_t(sb.st_size) <= kHeader.size();
    u.untouched = ::time(nullptr) - sb.st_mtime > dbf::kCommitSecs;
    return u;
}

// Why this user may not undo what the journal's lines record: a file the undo
// would rename or remove (a backup, the file it goes back over, a new file,
// the journal) is another user's in a folder with the sticky bit. Empty when
// it may.
std::string undoRefusal(const std::string& folder, const std::string& journal, const std::string& id,
                        const std::vector<std::string>& lines)
{
    for (const std::string& l : lines) {
        if (l.size() < 3 || l[1] != ' ' || l.find('/') != std::string::npos)
            continue;
        const std::string name = l.substr(2);
        const std::string file = folder + "/" + name;
        std::string why;
        if (l[0] == 'K') {
            const std::string backup = folder + "/." + name + kBackupMark + id;
            if (::access(backup.c_str(), F_OK) == 0) {
                why = dbf::stickyRefusal(backup);
                if (why.empty())
                    why = dbf::stickyRefusal(file);
            }
        } else if (l[0] == 'N') {
            why = dbf::stickyRefusal(file);
        }
        if (!why.empty())
            return why;
    }
    return dbf::stickyRefusal(journal);
}

// The names of the journals in the folder.
std::vector<std::string> journalsIn(const std::vector<std::string>& names)
{
    const std::string prefix = kJournalPrefix;
    std::vector<std::string> found;
    for (const std::string& n : names)
        if (n.size() == prefix.size() + kIdLength && n.compare(0, prefix.size(), prefix) == 0)
            found.push_back(n);
    return found;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir))
            names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    return lines;
}

} // namespace

namespace dbf {

void journalTouch(const std::string& path)
{
    journalTouchAll({path});
}

void journalTouchAll(const std::vector<std::string>& paths)
{
    if (g_active.load() == 0 && g_stuckCount.load() == 0)
        return;
    // Per journal: the tables it records, then one flush for them all.
    std::vector<std::pair<std::string, std::string>> wanted; // folder key, table
    for (const std::string& path : paths) {
        std::string table = fileNameOf(path);
        if (hasSuffixNoCase(table, kDbfSidecarSuffix))
            table.resize(table.size() - std::string_view(kDbfSidecarSuffix).size());
        if (!isWorkTable(table))
            wanted.emplace_back(folderKey(folderOf(path)), table);
    }
    std::lock_guard<std::mutex> g(g_mu);
    // A folder whose earlier commit is not undone takes no change.
    for (const auto& [key, table] : wanted) {
        const Journal* s = stuckJournal(key);
        const auto own = ownJournal(key);
        const bool refused = own != g_journals.end() && (*own)->refused;
        if (!s && !refused)
            continue;
        const std::string why = s ? s->undoWhy : (*own)->undoWhy;
        DbfUndoError e(table, undoFailedText(key, why, true));
        if (own != g_journals.end()) {
            (*own)->markFailed(e);
            (*own)->undoWhy = why;
        }
        throw e;
    }
    for (auto& j : g_journals) {
        if (j->pid != ::getpid())
            continue;
        std::string lines;
        std::vector<std::string> added;
        try {
            for (const auto& [key, table] : wanted)
                if (key == j->key && j->add(table, lines))
                    added.push_back(table);
            if (!added.empty())
                j->flush(added.front(), lines);
        } catch (...) {
            // Not recorded: a later change records them again.
            for (const std::string& t : added)
                j->touched.erase(upper(t));
            throw;
        }
    }
}

bool journalCovers(const std::string& folder)
{
    if (g_active.load() == 0)
        return false;
    const std::string key = folderKey(folder);
    std::lock_guard<std::mutex> g(g_mu);
    for (auto& j : g_journals)
        if (j->pid == ::getpid() && j->key == key && j->fd >= 0)
            return true;
    return false;
}

} // namespace dbf

void dbfJournalTable(const std::string& path)
{
    dbf::journalTouch(path);
}

void dbfJournalTables(const std::vector<std::string>& paths)
{
    dbf::journalTouchAll(paths);
}

namespace {

// Why a commit in the folder is refused: an undo of this process that failed,
// or a journal that no living program holds and that names changes (a program
// ended while saving); empty when neither stands. A journal just named is
// still empty; one that can be neither read nor locked is left to the
// recovery, which says so.
std::string undoPendingIn(const std::string& folder, const std::string& key)
{
    {
        std::lock_guard<std::mutex> g(g_mu);
        if (const Journal* s = stuckJournal(key))
            return s->undoWhy;
    }
    for (const std::string& n : journalsIn(namesIn(folder))) {
        int fd = -1;
        if (holderOf(folder + "/" + n, &fd) != Holder::None)
            continue;
        const bool hot = namesChanges(readAll(fd));
        ::close(fd);
        if (hot)
            return "a program ended while saving";
    }
    return {};
}

} // namespace

DbfCommitGroup::DbfCommitGroup(const std::string& folder) : unwinding_(std::uncaught_exceptions())
{
    const std::string key = folderKey(folder);
    {
        std::lock_guard<std::mutex> g(g_mu);
        g_journals.erase(std::remove_if(g_journals.begin(), g_journals.end(),
                                        [](const auto& j) { return j->pid != ::getpid(); }),
                         g_journals.end());
        g_active = int(g_journals.size()); // those of a parent process are not ours
        for (auto& j : g_journals)
            if (j->key == key) {
                ++j->depth;
                key_ = key;
                return;
            }
    }
    // While an earlier commit of the folder is not undone, the group takes no
    // change and commit() says why; the recovery finishes that undo.
    const std::string dir = folder.empty() ? "." : folder;
    const std::string why = undoPendingIn(dir, key);
    const bool refused = !why.empty();
    // Posts made before the group are written outside it.
    try {
        dbf::flushDirtyStores();
    } catch (const DbfError&) {
        if (!refused)
            throw;
    }
    auto j = std::make_unique<Journal>();
    j->folder = dir;
    j->key = key;
    j->pid = ::getpid();
    j->depth = 1;
    if (refused) {
        j->markFailed(DbfError("", undoFailedText(dir, why, true)));
        j->undoWhy = why;
        j->refused = true;
    }
    std::lock_guard<std::mutex> g(g_mu);
    g_journals.push_back(std::move(j));
    g_active = int(g_journals.size());
    key_ = key;
}

DbfCommitGroup::~DbfCommitGroup()
{
    if (ended_)
        return;
    try {
        end(false);
    } catch (...) {
        // A failed undo keeps the folder from further commits, which say so;
        // a caller that tells it ends the group itself.
    }
}

void DbfCommitGroup::commit() { end(true); }

void DbfCommitGroup::rollBack() { end(false); }

void DbfCommitGroup::end(bool keep)
{
    if (ended_)
        return;
    ended_ = true;
    std::string folder;
    {
        std::lock_guard<std::mutex> g(g_mu);
        auto it = ownJournal(key_);
        if (it == g_journals.end())
            return;
        Journal& j = **it;
        if (j.depth > 1) {
            --j.depth;
            if (!keep)
                j.markFailed(DbfError("", "the commit was interrupted"));
            if (keep && j.failed)
                j.throwFailure();
            return;
        }
        folder = j.folder;
    }
    if (keep) {
        try {
            // Deferred posts of the group are written while its journal still stands.
            dbf::flushDirtyStores();
        } catch (const DbfError& e) {
            dbf::journalFailed(key_, e);
        }
    }
    {
        std::lock_guard<std::mutex> g(g_mu);
        auto it = ownJournal(key_);
        if (it == g_journals.end())
            return;
        Journal& j = **it;
        if (keep && !j.failed) {
            try {
                j.finish();
            } catch (const DbfError&) {
                // recorded in the journal: rolled back below
            }
        }
        if (keep && !j.failed) {
            g_journals.erase(it);
            g_active = int(g_journals.size());
            return; // committed
        }
    }
    // A deferred write of the folder that is being made ends first (its table
    // is in the journal), and those not yet begun are dropped: nothing of the
    // group is written after its undo.
    dbf::dropPendingWrites(folder);
    std::unique_ptr<Journal> mine;
    {
        std::lock_guard<std::mutex> g(g_mu);
        auto it = ownJournal(key_);
        if (it == g_journals.end())
            return;
        mine = std::move(*it);
        g_journals.erase(it);
        g_active = int(g_journals.size());
    }
    // Outside the journals' lock: reloading takes the stores' own locks.
    std::string why;
    const bool undone = mine->undo(why);
    dbf::reloadStoresIn(mine->folder);
    if (!undone) {
        const std::string table = mine->failed ? mine->failedTable : mine->firstTable;
        const std::string what = (mine->failed ? mine->failedWhy + "; " : std::string()) + undoFailedText(mine->folder, why, false);
        mine->undoWhy = why;
        // Unlocked: a recovery at the next Open, here or in another program, finishes it.
        ::close(mine->fd);
        mine->fd = -1;
        {
            std::lock_guard<std::mutex> g(g_mu);
            g_stuck.push_back(std::move(mine));
            g_stuckCount = int(g_stuck.size());
        }
        throw DbfUndoError(table, what);
    }
    if (keep)
        mine->throwFailure();
}

namespace dbf {

void journalFailed(const std::string& folder, const DbfError& error)
{
    if (g_active.load() == 0)
        return;
    const std::string key = folderKey(folder);
    std::lock_guard<std::mutex> g(g_mu);
    for (auto& j : g_journals)
        if (j->pid == ::getpid() && j->key == key)
            j->markFailed(error);
}

} // namespace dbf

void setDbfUndoAdviceRule(std::string (*advice)(const std::string& folder)) { g_undoAdvice = advice; }

int dbfUnfinishedCommits(const std::string& folder)
{
    int unfinished = 0;
    for (const std::string& n : journalsIn(namesIn(folder))) {
        const std::string path = folder + "/" + n;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // One that cannot be read cannot be told finished, unless it names nothing.
            unfinished += errno == ENOENT || unopened(path).recordsNothing ? 0 : 1;
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            unfinished += namesChanges(readAll(fd)) ? 1 : 0;
        ::close(fd);
    }
    return unfinished;
}

int dbfRecoverFolder(const std::string& folder)
{
    // The first step that failed; its journal and backups stay.
    std::unique_ptr<DbfError> failure;
    const auto failed = [&](auto e) {
        if (!failure)
            failure = std::make_unique<decltype(e)>(e);
    };
    // This program's own failed undo in the folder is tried again first.
    std::string why;
    if (!retryUndo(folderKey(folder), why))
        failed(DbfUndoError("", "the interrupted save could not be undone: " + why));
    int rolledBack = 0;
    std::set<std::string> keptIds;
    std::vector<std::string> names;
    {
        // No journal or temporary file gets its name while the folder is scanned.
        const dbf::FolderLock scan(folder, true);
        names = namesIn(folder);
        for (const std::string& n : journalsIn(names)) {
            const std::string path = folder + "/" + n;
            const std::string id = n.substr(n.size() - kIdLength);
            int fd = -1;
            const Holder h = holderOf(path, &fd);
            if (h == Holder::Gone)
                continue;
            const int error = errno;
            if (h == Holder::Unknown) {
                // One that names no table has nothing to undo. Its writer may
                // be about to name them: it goes only once untouched.
                if (const Unopened u = unopened(path); u.recordsNothing) {
                    if (!u.untouched || ::unlink(path.c_str()) != 0)
                        keptIds.insert(id);
                    continue;
                }
            }
            errno = error;
            if (h != Holder::None) {
                keptIds.insert(id);
                if (h == Holder::Unknown) // it may be a live writer's: nothing is touched
                    failed(DbfError(n, "the commit journal can be neither read nor locked: " + dbf::errnoText()));
                continue;
            }
            const std::string text = readAll(fd);
            const std::vector<std::string> lines = linesOf(text);
            if (markedDone(text)) {
                ::unlink(path.c_str());
            } else if (const std::string others = undoRefusal(folder, path, id, lines); !others.empty()) {
                // Only that user's program can undo it: nothing of it is touched.
                keptIds.insert(id);
                failed(DbfOthersSaveError(n, others));
            } else if (undoCommit(folder, path, id, lines, why)) {
                ++rolledBack;
            } else {
                keptIds.insert(id);
                failed(DbfUndoError("", "the interrupted save could not be undone: " + why));
                adoptJournal(folder, path, id, lines, why);
            }
            ::close(fd);
        }
        // Temporary files no writer holds, and backups no journal still needs.
        // A temporary file whose lock cannot be tested goes once untouched:
        // were it a live writer's after all, its rename fails and its commit
        // rolls back.
        for (const std::string& n : names) {
            const std::string path = folder + "/" + n;
            if (!markedName(n, dbf::kTempMark).empty()) {
                const Holder h = holderOf(path);
                if (h == Holder::None || (h == Holder::Unknown && unopened(path).untouched))
                    ::unlink(path.c_str());
            } else if (!markedName(n, kBackupMark).empty()) {
                if (!keptIds.count(n.substr(n.size() - kIdLength)))
                    ::unlink(path.c_str());
            }
        }
    }
    if (auto* undo = dynamic_cast<DbfUndoError*>(failure.get()))
        throw *undo;
    if (auto* others = dynamic_cast<DbfOthersSaveError*>(failure.get()))
        throw *others;
    if (failure)
        throw *failure;
    return rolledBack;
}

} // namespace pd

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
// marked done (synced), and the journal and the backups go. A journal found by
// dbfRecoverFolder whose writer is gone (its flock is free) is rolled back:
// each backup renamed over its file, each new file removed; one marked done is
// only removed. So after a crash the tables of a group are all as before it or
// all as after it. A failure while the process lives is rolled back the same
// way when the group ends, before its caller goes on.
#include "DbfFile.h"
#include "DbfStore.h"
#include "DbfTable.h"
#include "DbfText.h"

#include "CaseFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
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
// the file, with its mode, on disk before the journal names it.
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
        ok = !dbf::faultAt(DbfWriteStep::Sync, to) && ::fsync(out) == 0 && ::fchmod(out, mode) == 0;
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

    void markFailed(const DbfError& e)
    {
        if (failed)
            return;
        failed = true;
        failedTable = e.table();
        failedWhy = std::string(e.what()).substr(failedTable.empty() ? 0 : failedTable.size() + 2);
    }

    [[noreturn]] void throwFailure() const { throw DbfError(failedTable, failedWhy); }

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
        const int f = dbf::faultAt(DbfWriteStep::Create, tmpl) ? -1 : dbf::createLockedFile(folder, kJournalPrefix, true, path);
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
        if (dbf::faultAt(DbfWriteStep::Write, path) || ::pwrite(fd, &kDoneHeader[kDoneAt], 1, off_t(kDoneAt)) != 1 ||
            dbf::faultAt(DbfWriteStep::Sync, path) || ::fdatasync(fd) != 0)
            fail(firstTable, "cannot write the commit journal");
        ::unlink(path.c_str());
        ::close(fd);
        fd = -1;
        for (const std::string& b : backups)
            ::unlink(b.c_str());
        backups.clear();
    }

    // Puts back every file the group changed, newest first, and removes the
    // journal. When a step fails the journal stays (unlocked) for the
    // recovery at the next Open.
    void undo()
    {
        if (fd < 0)
            return;
        bool ok = true;
        for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
            const std::string name = it->substr(2);
            const std::string file = folder + "/" + name;
            if ((*it)[0] == 'K') {
                const std::string backup = folder + "/." + name + kBackupMark + id;
                if (::access(backup.c_str(), F_OK) != 0)
                    continue;
                if (::rename(backup.c_str(), file.c_str()) != 0)
                    ok = false;
                else if (::access(backup.c_str(), F_OK) == 0)
                    ::unlink(backup.c_str()); // a link of the file itself: it never changed
            } else if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
                ok = false;
            }
        }
        ok = dbf::fsyncFolder(folder) && ok;
        if (ok) {
            ::unlink(path.c_str());
            dbf::fsyncFolder(folder);
        }
        ::close(fd);
        fd = -1;
        backups.clear();
    }
};

std::mutex g_mu;
std::atomic<int> g_active{0};
std::vector<std::unique_ptr<Journal>> g_journals;

// This process's journal of a folder, or end(); under g_mu.
std::vector<std::unique_ptr<Journal>>::iterator ownJournal(const std::string& key)
{
    return std::find_if(g_journals.begin(), g_journals.end(),
                        [&](const auto& j) { return j->key == key && j->pid == ::getpid(); });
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

// True when no process holds the lock of the file (its writer is gone). A
// file its writer removed or replaced meanwhile (a commit that just ended)
// is not free: its name is no longer the file that was locked.
bool lockFree(const std::string& path, int* keepFd = nullptr)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat locked{}, named{};
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 &&
                      ::stat(path.c_str(), &named) == 0 && locked.st_ino == named.st_ino &&
                      locked.st_dev == named.st_dev;
    if (free && keepFd)
        *keepFd = fd;
    else
        ::close(fd);
    return free;
}

std::string readJournal(const std::string& journal)
{
    std::string text;
    if (std::FILE* f = std::fopen(journal.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

bool markedDone(const std::string& text) { return text.compare(0, kDoneHeader.size(), kDoneHeader) == 0; }

// Not marked done, and a file recorded after the header: a table may have changed.
bool namesChanges(const std::string& text)
{
    const size_t nl = text.find('\n');
    return !markedDone(text) && nl != std::string::npos && nl + 1 < text.size();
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

// Puts back what the journal's commit changed; only removes the journal of a
// commit that was whole on disk. True when it rolled back.
bool rollBack(const std::string& folder, const std::string& journal, const std::string& id)
{
    const std::string text = readJournal(journal);
    if (markedDone(text)) {
        ::unlink(journal.c_str());
        return false;
    }
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::string& l = *it;
        if (l.size() < 3 || l[1] != ' ' || l.find('/') != std::string::npos)
            continue; // the header, or not a line of ours
        const std::string name = l.substr(2);
        const std::string file = folder + "/" + name;
        if (l[0] == 'K') {
            const std::string backup = folder + "/." + name + kBackupMark + id;
            if (::access(backup.c_str(), F_OK) == 0)
                ::rename(backup.c_str(), file.c_str());
        } else if (l[0] == 'N') {
            ::unlink(file.c_str());
        }
    }
    dbf::fsyncFolder(folder);
    ::unlink(journal.c_str());
    dbf::fsyncFolder(folder);
    return true;
}

} // namespace

namespace dbf {

void journalTouch(const std::string& path)
{
    journalTouchAll({path});
}

void journalTouchAll(const std::vector<std::string>& paths)
{
    if (g_active.load() == 0)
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
    // Posts made before the group are written outside it.
    dbf::flushDirtyStores();
    auto j = std::make_unique<Journal>();
    j->folder = folder.empty() ? "." : folder;
    j->key = key;
    j->pid = ::getpid();
    j->depth = 1;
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
        end(std::uncaught_exceptions() <= unwinding_);
    } catch (...) {
        // rolled back; only commit() reports it
    }
}

void DbfCommitGroup::commit() { end(true); }

void DbfCommitGroup::rollBack() { end(false); }

void DbfCommitGroup::end(bool keep)
{
    if (ended_)
        return;
    ended_ = true;
    std::unique_ptr<Journal> mine;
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
        if (!keep || j.failed)
            mine = std::move(*it);
        g_journals.erase(it);
        g_active = int(g_journals.size());
        if (!mine)
            return; // committed
    }
    // Outside the journals' lock: reloading takes the stores' own locks.
    mine->undo();
    dbf::reloadStoresIn(mine->folder);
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

int dbfUnfinishedCommits(const std::string& folder)
{
    int unfinished = 0;
    for (const std::string& n : journalsIn(namesIn(folder))) {
        const std::string path = folder + "/" + n;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            unfinished += errno == ENOENT ? 0 : 1; // one that cannot be read cannot be told finished
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            unfinished += namesChanges(readJournal(path)) ? 1 : 0;
        ::close(fd);
    }
    return unfinished;
}

int dbfRecoverFolder(const std::string& folder)
{
    // No journal or temporary file gets its name while the folder is scanned.
    const dbf::FolderLock scan(folder, true);
    const std::vector<std::string> names = namesIn(folder);
    int rolledBack = 0;
    std::set<std::string> liveIds;
    for (const std::string& n : journalsIn(names)) {
        const std::string path = folder + "/" + n;
        const std::string id = n.substr(n.size() - kIdLength);
        int fd = -1;
        if (!lockFree(path, &fd)) {
            liveIds.insert(id);
            continue;
        }
        rolledBack += rollBack(folder, path, id) ? 1 : 0;
        ::close(fd);
    }
    // Temporary files no writer holds, and backups of no live journal.
    for (const std::string& n : names) {
        const std::string path = folder + "/" + n;
        if (!markedName(n, dbf::kTempMark).empty()) {
            if (lockFree(path))
                ::unlink(path.c_str());
        } else if (!markedName(n, kBackupMark).empty()) {
            if (!liveIds.count(n.substr(n.size() - kIdLength)))
                ::unlink(path.c_str());
        }
    }
    return rolledBack;
}

} // namespace pd

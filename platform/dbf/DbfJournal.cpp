// Commits of several tables (DbfCommitGroup) and the recovery of a folder.
//
// The journal is an undo record. The first time a group changes a table of its
// folder, the table file and its sidecar are hard-linked to backup names
// (".<name>.pdold-<id>"), a line naming each file ("K <name>": kept in a
// backup; "N <name>": did not exist) is appended to the journal
// ".pdjournal-<id>", and the folder and the journal are synced (once for all
// the tables a commit names at once). Only then is the table changed. Within
// the group the folder is not synced after each change: when the group ends,
// every change is on disk (folder synced), then the journal's first line is
// marked done (synced), and the journal and the backups go. A journal found by
// dbfRecoverFolder whose writer is gone (its flock is free) is rolled back:
// each backup renamed over its file, each new file removed; one marked done is
// only removed. So after a crash the tables of a group are all as before it or
// all as after it.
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

struct Journal {
    std::string folder, key;
    pid_t pid = 0;
    int depth = 0;
    int fd = -1; // the journal file, made at the first change
    std::string path, id;
    std::set<std::string> touched; // upper-case table names
    std::vector<std::string> backups;

    [[noreturn]] void fail(const std::string& table, const std::string& what) const
    {
        throw DbfError(table, what + ": " + dbf::errnoText());
    }

    void create(const std::string& table)
    {
        // Locked from the moment it has its name: a recovery leaves it alone.
        const int f = dbf::createLockedFile(folder, kJournalPrefix, true, path);
        if (f < 0)
            fail(table, "cannot write the commit journal in " + folder);
        id = path.substr(path.size() - kIdLength);
        if (!writeAllTo(f, kHeader)) {
            ::close(f);
            ::unlink(path.c_str());
            fail(table, "cannot write the commit journal");
        }
        fd = f;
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
                mine += "N " + file + "\n";
                continue;
            }
            const std::string name = dbf::fileNameOf(existing);
            const std::string backup = folder + "/." + name + kBackupMark + id;
            ::unlink(backup.c_str());
            if (::link(existing.c_str(), backup.c_str()) != 0)
                fail(table, "cannot keep the old table for the commit journal");
            backups.push_back(backup);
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
        if (!writeAllTo(fd, lines))
            fail(table, "cannot write the commit journal");
        // Its writing started first, so that the folder's sync takes it along.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        dbf::fsyncFolder(folder);
        if (::fsync(fd) != 0)
            fail(table, "cannot write the commit journal");
    }

    void finish()
    {
        if (fd < 0)
            return;
        dbf::fsyncFolder(folder);
        // The commit point: the journal marked done, in place (no size or
        // block changes, so its sync writes one block). A done journal found
        // after a crash is removed, not rolled back; so its removal and the
        // backups' need no sync.
        const bool marked = ::pwrite(fd, &kDoneHeader[kDoneAt], 1, off_t(kDoneAt)) == 1 && ::fdatasync(fd) == 0;
        ::unlink(path.c_str());
        if (!marked)
            dbf::fsyncFolder(folder); // gone for sure before the backups go
        ::close(fd);
        fd = -1;
        for (const std::string& b : backups)
            ::unlink(b.c_str());
        backups.clear();
    }
};

std::mutex g_mu;
std::atomic<int> g_active{0};
std::vector<std::unique_ptr<Journal>> g_journals;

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

DbfCommitGroup::DbfCommitGroup(const std::string& folder)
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
    try {
        {
            std::lock_guard<std::mutex> g(g_mu);
            for (auto& j : g_journals)
                if (j->key == key_ && j->pid == ::getpid() && j->depth > 1) {
                    --j->depth;
                    return;
                }
        }
        // Deferred posts of the group are written while its journal still stands.
        dbf::flushDirtyStores();
    } catch (...) {
        // a table left dirty is written by its next post, flush or close
    }
    std::lock_guard<std::mutex> g(g_mu);
    for (auto it = g_journals.begin(); it != g_journals.end(); ++it)
        if ((*it)->key == key_ && (*it)->pid == ::getpid()) {
            (*it)->finish();
            g_journals.erase(it);
            g_active = int(g_journals.size());
            return;
        }
}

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

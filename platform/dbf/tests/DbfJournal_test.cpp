// Commits of several tables: killed at any moment, a folder is all old or all
// new after dbfRecoverFolder, and no temporary file is left.
#include "DbfTable.h"

#include <Child.h>
#include <Scratch.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pd;

namespace {

using Rows = std::vector<std::string>;
using Snapshot = std::map<std::string, Rows>; // table file -> rows ("a|b")

DbfFieldDef field(const char* name, int width)
{
    DbfFieldDef f;
    f.name = name;
    f.width = width;
    return f;
}

void make(const std::string& dir, const std::string& name, const std::vector<std::vector<std::string>>& rows)
{
    DbfTable t;
    t.setDatabaseName(dir);
    t.setTableName(name);
    t.createTable({field("ID", 5), field("TXT", 20)}, {{"ByID", "ID"}}, rows);
}

Rows rowsOf(const std::string& dir, const std::string& name)
{
    DbfTable t;
    t.setDatabaseName(dir);
    t.setTableName(name);
    t.setIndexName("ByID"); // the sidecar belongs to the table
    t.open();
    Rows r;
    for (t.first(); !t.eof(); t.next())
        r.push_back(t.getString("ID") + "|" + t.getString("TXT"));
    return r;
}

Snapshot snapshot(const std::string& dir)
{
    Snapshot s;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dbf") == 0)
            s[n] = rowsOf(dir, n);
    }
    return s;
}

std::vector<std::string> strayFiles(const std::string& dir)
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n[0] == '.')
            found.push_back(n);
    }
    return found;
}

// The commit: rows changed in one table, another emptied, one deleted, one
// created, one renamed, and a change through applyUpdatesTogether that makes
// a table too.
void commit(const std::string& dir)
{
    DbfCommitGroup group(dir);
    DbfTable a, b;
    for (auto [t, n] : {std::pair{&a, "A.dbf"}, std::pair{&b, "B.dbf"}}) {
        t->setDatabaseName(dir);
        t->setTableName(n);
        t->setCachedUpdates(true);
        t->open();
    }
    for (a.first(); !a.eof(); a.next()) {
        a.edit();
        a.setString("TXT", "new " + a.getString("ID"));
        a.post();
    }
    b.first();
    b.deleteRecord();
    DbfTable::applyUpdatesTogether(
        {&a, &b}, {{dir, "M.dbf", {field("ID", 5), field("TXT", 20)}, {{"ByID", "ID"}}, {{"00001", "made"}}}});
    a.close();
    b.close();
    DbfTable c;
    c.setDatabaseName(dir);
    c.setTableName("C.dbf");
    c.emptyTable();
    DbfTable d;
    d.setDatabaseName(dir);
    d.setTableName("D.dbf");
    d.deleteTable();
    make(dir, "E.dbf", {{"00009", "made"}});
    DbfTable f;
    f.setDatabaseName(dir);
    f.setTableName("F.dbf");
    f.renameTable("G.dbf");
    DbfTable h; // posts outside cached updates, written by the group's end at the latest
    h.setDatabaseName(dir);
    h.setTableName("H.dbf");
    h.open();
    for (int i = 0; i < 5; ++i) {
        h.append();
        h.setString("ID", std::to_string(10000 + i));
        h.post();
    }
    h.close();
    group.commit();
}

void seed(const std::string& dir)
{
    make(dir, "A.dbf", {{"00001", "old"}, {"00002", "old"}});
    make(dir, "B.dbf", {{"00001", "b1"}, {"00002", "b2"}});
    make(dir, "C.dbf", {{"00001", "c"}});
    make(dir, "D.dbf", {{"00001", "d"}});
    make(dir, "F.dbf", {{"00001", "f"}});
    make(dir, "H.dbf", {});
}

int g_hookCalls = 0, g_killAt = -1;
void countOrKill()
{
    if (++g_hookCalls == g_killAt)
        ::raise(SIGKILL);
}

// A folder that takes no hard links (FAT, exFAT, an SMB share).
int noLinks(DbfWriteStep step, const std::string&)
{
    return step == DbfWriteStep::Link ? EPERM : 0;
}

// Runs the commit in a child killed at the killAt-th write step, or after
// `delay` (or not at all when both are unset); true when it was killed.
bool runChild(const std::string& dir, int killAt, std::chrono::microseconds delay, bool links = true)
{
    const pid_t child = pdtest::forkChild([&] {
        g_hookCalls = 0;
        g_killAt = killAt;
        setDbfMidWriteHook(countOrKill);
        if (!links)
            setDbfWriteFaultHook(noLinks);
        try {
            commit(dir);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(g_killAt < 0 ? 0 : 4);
    });
    if (delay.count() > 0) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
        EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 4) << WEXITSTATUS(status);
    }
    return WIFSIGNALED(status);
}

struct Outcome {
    int old = 0, fresh = 0, killed = 0;
};

void checkWhole(const std::string& dir, const Snapshot& before, const Snapshot& after, Outcome& o,
                const std::string& what)
{
    dbfRecoverFolder(dir);
    EXPECT_EQ(strayFiles(dir), std::vector<std::string>{}) << what;
    const Snapshot now = snapshot(dir);
    if (now == before)
        ++o.old;
    else if (now == after)
        ++o.fresh;
    else
        ADD_FAILURE() << what << ": the tables are neither all old nor all new";
}

} // namespace

TEST(DbfJournal, AKilledCommitIsAllOldOrAllNewAfterRecovery)
{
    const std::string dir = pdtest::scratchFolder("journal_kill").string();
    const std::string work = dir + "/p";
    fs::create_directories(work);
    seed(work);
    const Snapshot before = snapshot(work);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_FALSE(runChild(work, -1, {}));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_EQ(dbfRecoverFolder(work), 0);
    EXPECT_EQ(strayFiles(work), std::vector<std::string>{});
    const Snapshot after = snapshot(work);
    ASSERT_NE(before, after);
    ASSERT_EQ(after.count("G.dbf"), 1u);
    ASSERT_EQ(after.count("D.dbf"), 0u);
    ASSERT_EQ(after.at("H.dbf").size(), 5u);
    ASSERT_EQ(after.at("M.dbf"), Rows{"00001|made"});

    // Every write step, then moments drawn at random over the commit's time.
    Outcome o;
    const auto reseed = [&] {
        fs::remove_all(work);
        fs::create_directories(work);
        seed(work);
    };
    for (int k = 1;; ++k) {
        reseed();
        const bool killed = runChild(work, k, {});
        checkWhole(work, before, after, o, "write step " + std::to_string(k));
        if (!killed)
            break;
        ++o.killed;
    }
    EXPECT_GT(o.killed, 8);
    std::mt19937 rng(51);
    std::uniform_int_distribution<long> at(1, std::max<long>(2, long(took.count())));
    for (int i = 0; i < 12; ++i) {
        reseed();
        o.killed += runChild(work, -1, std::chrono::microseconds(at(rng))) ? 1 : 0;
        checkWhole(work, before, after, o, "random kill " + std::to_string(i));
    }
    EXPECT_GT(o.old, 0);
    EXPECT_GT(o.fresh, 0);
}

TEST(DbfJournal, RecoveryLeavesALiveCommitAndLockedFilesAlone)
{
    const std::string dir = pdtest::scratchFolder("journal_live").string();
    make(dir, "A.dbf", {{"00001", "old"}});
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = pdtest::forkChild([&] {
        {
            DbfCommitGroup group(dir);
            DbfTable a;
            a.setDatabaseName(dir);
            a.setTableName("A.dbf");
            a.emptyTable();
            char c = 'x';
            (void)!::write(toParent[1], &c, 1);
            (void)!::read(toChild[0], &c, 1); // the parent recovers meanwhile
            group.commit();
        }
        ::_exit(0);
    });
    // The child's ends: a child that ends before it writes ends the read.
    ::close(toParent[1]);
    ::close(toChild[0]);
    char c = 0;
    if (::read(toParent[0], &c, 1) != 1)
        FAIL() << "the child ended before its commit: " << pdtest::waitChild(child);
    EXPECT_EQ(dbfRecoverFolder(dir), 0);
    EXPECT_EQ(strayFiles(dir).size(), 3u); // the journal and the backups of A and its sidecar
    EXPECT_TRUE(rowsOf(dir, "A.dbf").empty());
    (void)!::write(toChild[1], &c, 1);
    EXPECT_EQ(pdtest::waitChild(child), "exit 0");
    EXPECT_EQ(strayFiles(dir), std::vector<std::string>{});

    // A temporary file of a finished write goes; one being written stays.
    pdtest::writeFile(dir + "/.A.dbf.pdtmp-abc123", "x");
    pdtest::writeFile(dir + "/.A.dbf.pdold-zzz999", "x");
    EXPECT_EQ(dbfRecoverFolder(dir), 0);
    EXPECT_EQ(strayFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{});
}

// A journal a crash left: rolled back, unless it was marked done (the commit
// was whole on disk before it went); either way it and its backup go.
TEST(DbfJournal, RecoveryRollsBackAnOpenJournalAndRemovesADoneOne)
{
    const struct {
        const char* header;
        int rolledBack;
        Rows rows;
    } cases[] = {
        {"PDJOURNAL 1", 1, {"00001|old"}},
        {"PDJOURNAL D", 0, {"00001|new"}},
    };
    for (const auto& c : cases) {
        const std::string dir = pdtest::scratchFolder(std::string("journal_left_") + c.header[10]).string();
        make(dir, "A.dbf", {{"00001", "old"}});
        fs::rename(dir + "/A.dbf", dir + "/.A.dbf.pdold-abc123");
        fs::rename(dir + "/A.dbf.pdx", dir + "/.A.dbf.pdx.pdold-abc123");
        make(dir, "A.dbf", {{"00001", "new"}});
        make(dir, "N.dbf", {{"00002", "made"}});
        pdtest::writeFile(dir + "/.pdjournal-abc123",
                          std::string(c.header) + "\nK A.dbf\nK A.dbf.pdx\nN N.dbf\nN N.dbf.pdx\n");
        EXPECT_EQ(dbfRecoverFolder(dir), c.rolledBack) << c.header;
        EXPECT_EQ(strayFiles(dir), std::vector<std::string>{}) << c.header;
        EXPECT_EQ(rowsOf(dir, "A.dbf"), c.rows) << c.header;
        EXPECT_EQ(fs::exists(dir + "/N.dbf"), c.rolledBack == 0) << c.header;
    }
}

namespace {

// The fault hook of the tests below: counts the steps, fails the failAt-th
// one (and every link when links are off). A failed link is no failure: the
// backup is then a copy; nor is a failed mode change of that copy.
std::atomic<int> g_steps{0}, g_failAt{-1}, g_failedSteps{0}, g_failedLinks{0};
std::atomic<bool> g_links{true};
int failAtStep(DbfWriteStep step, const std::string&)
{
    if (step == DbfWriteStep::Link && !g_links)
        return EPERM;
    if (++g_steps == g_failAt) {
        ++(step == DbfWriteStep::Link || step == DbfWriteStep::Mode ? g_failedLinks : g_failedSteps);
        return ENOSPC;
    }
    return 0;
}

struct FaultHook {
    FaultHook(int failAt, bool links)
    {
        g_steps = 0;
        g_failedSteps = 0;
        g_failedLinks = 0;
        g_failAt = failAt;
        g_links = links;
        setDbfWriteFaultHook(failAtStep);
    }
    ~FaultHook() { setDbfWriteFaultHook(nullptr); }
};

} // namespace

// A failure at any write of a commit (a file, its sync, a rename, the journal,
// a backup, a folder sync) rolls it back before the commit returns: all old,
// nothing left behind, the error names the table and the cause, and a retry
// stores all of it. With and without hard links (backups then are copies).
TEST(DbfJournal, AFailureAtAnyWriteOfACommitRollsItBack)
{
    const std::string dir = pdtest::scratchFolder("journal_fault").string();
    const std::string work = dir + "/p";
    const auto reseed = [&] {
        fs::remove_all(work);
        fs::create_directories(work);
        seed(work);
    };
    reseed();
    const Snapshot before = snapshot(work);
    commit(work);
    const Snapshot after = snapshot(work);
    ASSERT_NE(before, after);

    for (const bool links : {true, false}) {
        int failures = 0;
        for (int k = 1;; ++k) {
            const std::string what = std::string(links ? "links" : "copies") + ", step " + std::to_string(k);
            reseed();
            std::string error;
            {
                FaultHook hook(k, links);
                try {
                    commit(work);
                } catch (const DbfError& e) {
                    error = e.what();
                }
            }
            if (g_failedSteps == 0) {
                EXPECT_EQ(error, "") << what;
                EXPECT_EQ(strayFiles(work), std::vector<std::string>{}) << what;
                EXPECT_EQ(snapshot(work), after) << what;
                if (g_failedLinks == 0)
                    break;
                continue;
            }
            ++failures;
            EXPECT_NE(error.find(".dbf"), std::string::npos) << what << ": " << error;
            EXPECT_NE(error.find("No space left on device"), std::string::npos) << what << ": " << error;
            EXPECT_EQ(strayFiles(work), std::vector<std::string>{}) << what;
            EXPECT_EQ(snapshot(work), before) << what;
            EXPECT_EQ(dbfRecoverFolder(work), 0) << what;
            commit(work);
            EXPECT_EQ(snapshot(work), after) << what;
            ASSERT_LT(k, 500) << "the commit never ends";
        }
        EXPECT_GT(failures, 20) << (links ? "links" : "copies");
    }
}

// A write that fails while the caller catches the error and goes on still
// rolls the whole commit back; commit() reports that first failure, and the
// tables open in the process show the stored rows again.
TEST(DbfJournal, ACaughtFailureStillRollsTheCommitBack)
{
    const std::string dir = pdtest::scratchFolder("journal_caught").string();
    make(dir, "A.dbf", {{"00001", "old"}});
    make(dir, "B.dbf", {{"00001", "old"}});
    DbfTable a, b;
    for (auto [t, n] : {std::pair{&a, "A.dbf"}, std::pair{&b, "B.dbf"}}) {
        t->setDatabaseName(dir);
        t->setTableName(n);
        t->setCachedUpdates(true);
        t->open();
        t->edit();
        t->setString("TXT", "new");
        t->post();
    }
    std::string error;
    {
        DbfCommitGroup group(dir);
        a.applyUpdates();
        setDbfWriteFaultHook([](DbfWriteStep step, const std::string& path) {
            return step == DbfWriteStep::Create && path.find("B.dbf") != std::string::npos ? ENOSPC : 0;
        });
        EXPECT_THROW(b.applyUpdates(), DbfError);
        setDbfWriteFaultHook(nullptr);
        try {
            group.commit();
        } catch (const DbfError& e) {
            error = e.what();
        }
    }
    EXPECT_EQ(error, "B.dbf: cannot write a new file in " + dir + ": No space left on device");
    EXPECT_EQ(strayFiles(dir), std::vector<std::string>{});
    // A went back on disk and in memory; B keeps its cached change for a retry.
    a.first();
    EXPECT_EQ(a.getString("TXT"), "old");
    EXPECT_FALSE(a.updatesPending());
    EXPECT_TRUE(b.updatesPending());
    a.close();
    EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|old"});
    b.applyUpdates();
    b.close();
    EXPECT_EQ(rowsOf(dir, "B.dbf"), Rows{"00001|new"});
}

// Where no hard link can be made, the backups are copies, and a commit killed
// at any write step is still all old or all new after recovery.
TEST(DbfJournal, AKilledCommitWithoutHardLinksIsAllOldOrAllNew)
{
    const std::string dir = pdtest::scratchFolder("journal_nolinks").string();
    const std::string work = dir + "/p";
    fs::create_directories(work);
    seed(work);
    const Snapshot before = snapshot(work);
    ASSERT_FALSE(runChild(work, -1, {}, false));
    const Snapshot after = snapshot(work);
    ASSERT_NE(before, after);
    Outcome o;
    for (int k = 1;; ++k) {
        fs::remove_all(work);
        fs::create_directories(work);
        seed(work);
        const bool killed = runChild(work, k, {}, false);
        checkWhole(work, before, after, o, "write step " + std::to_string(k));
        if (!killed)
            break;
        ++o.killed;
    }
    EXPECT_GT(o.killed, 8);
    EXPECT_GT(o.old, 0);
    EXPECT_GT(o.fresh, 0);
}

namespace {

// Each name a commit makes, and whether it was still there after a recovery
// another program ran the moment it appeared.
std::vector<std::pair<std::string, bool>> g_named;

void recoverElsewhere(const std::string& path)
{
    const pid_t child = pdtest::forkChild([&] {
        dbfRecoverFolder(fs::path(path).parent_path().string());
    });
    EXPECT_EQ(pdtest::waitChild(child), "exit 0");
    g_named.emplace_back(fs::path(path).filename().string(), fs::exists(path));
}

} // namespace

// Another program starting up recovers the folder while this one commits:
// the journal and the new table files are never taken for leftovers.
TEST(DbfJournal, ARecoveryAsACommitNamesItsFilesLeavesThemAlone)
{
    const std::string dir = pdtest::scratchFolder("journal_naming").string();
    const std::string plain = dir + "/plain", raced = dir + "/raced";
    for (const std::string& d : {plain, raced}) {
        fs::create_directories(d);
        seed(d);
    }
    commit(plain);
    const Snapshot after = snapshot(plain);

    g_named.clear();
    setDbfNamingHook(recoverElsewhere);
    EXPECT_NO_THROW(commit(raced));
    setDbfNamingHook(nullptr);
    int journals = 0, temps = 0;
    for (const auto& [name, there] : g_named) {
        EXPECT_TRUE(there) << name << " was removed by the recovery";
        journals += name.rfind(".pdjournal-", 0) == 0 ? 1 : 0;
        temps += name.find(".pdtmp-") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(journals, 1);
    EXPECT_GT(temps, 3);
    EXPECT_EQ(dbfRecoverFolder(raced), 0);
    EXPECT_EQ(strayFiles(raced), std::vector<std::string>{});
    EXPECT_EQ(snapshot(raced), after);
}

// What a recovery would roll back, told without changing anything: only a
// journal no writer holds that names files and is not marked done.
TEST(DbfJournal, UnfinishedCommitsCountsWhatARecoveryWouldRollBack)
{
    const struct {
        const char* text;
        bool held;
        int unfinished;
    } cases[] = {
        {"PDJOURNAL 1\nK A.dbf\n", false, 1},
        {"PDJOURNAL 1\nK A.dbf\n", true, 0},
        {"PDJOURNAL D\nK A.dbf\n", false, 0},
        {"PDJOURNAL 1\n", false, 0},
        {"", false, 0},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string dir = pdtest::scratchFolder("journal_count_" + std::to_string(i++)).string();
        make(dir, "A.dbf", {{"00001", "new"}});
        pdtest::writeFile(dir + "/.A.dbf.pdold-abc123", "old");
        const std::string journal = dir + "/.pdjournal-abc123";
        pdtest::writeFile(journal, c.text);
        // Another program's commit holds its journal.
        const int holder = c.held ? ::open(journal.c_str(), O_RDONLY) : -1;
        if (c.held) {
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        }
        const auto files = strayFiles(dir);
        EXPECT_EQ(dbfUnfinishedCommits(dir), c.unfinished) << c.text;
        EXPECT_EQ(strayFiles(dir), files) << c.text;
        EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|new"}) << c.text;
        if (holder >= 0)
            ::close(holder);
    }
}

namespace {

// Fails the first write of FAIL.dbf (the commit then rolls back) and, from
// then on while armed, every step of one kind on a path that holds `part`.
struct UndoFault {
    DbfWriteStep step;
    const char* part;
};
UndoFault g_undoFault{};
std::atomic<bool> g_undoArmed{false}, g_undoOff{false};
int failTheUndo(DbfWriteStep step, const std::string& path)
{
    if (step == DbfWriteStep::Create && path.find("FAIL.dbf") != std::string::npos) {
        g_undoArmed = !g_undoOff;
        return EIO;
    }
    return g_undoArmed && step == g_undoFault.step && path.find(g_undoFault.part) != std::string::npos ? EIO : 0;
}

bool hasJournal(const std::string& dir)
{
    for (const std::string& n : strayFiles(dir))
        if (n.rfind(".pdjournal-", 0) == 0)
            return true;
    return false;
}

// A commit that lists a new table in LIST.dbf and makes it.
void listAndMake(const std::string& dir, const std::string& id)
{
    DbfCommitGroup group(dir);
    DbfTable list;
    list.setDatabaseName(dir);
    list.setTableName("LIST.dbf");
    list.open();
    list.append();
    list.setString("ID", id);
    list.post();
    list.close();
    make(dir, "T" + id + ".dbf", {{id, "made"}});
    group.commit();
}

// The steps an undo takes, for the cases below.
const UndoFault kUndoSteps[] = {
    {DbfWriteStep::Exists, ".A.dbf.pdold-"}, // the old table's backup looked for
    {DbfWriteStep::Rename, "/A.dbf"},        // the old table renamed back
    {DbfWriteStep::Remove, "/N.dbf"},        // a new table removed
    {DbfWriteStep::Remove, ".pdjournal-"},   // the journal removed
    {DbfWriteStep::SyncFolder, ""},          // the folder synced
};

std::string stepName(const UndoFault& f)
{
    return std::to_string(int(f.step)) + " " + f.part;
}

} // namespace

// A commit fails and its undo fails part-way (at each of its steps): commit()
// says the save could not be undone, the journal stays, and no later commit
// of the folder is taken, even once the undo could be done: what it stores
// was read before the undo puts the tables back. The recovery (the next
// Open) finishes the undo; then a commit stores all, and a later recovery
// leaves it alone.
TEST(DbfJournal, AnUndoThatFailsPartWayKeepsTheFolderFromCommitsUntilARecovery)
{
    int i = 0;
    for (const UndoFault& f : kUndoSteps) {
        const std::string dir = pdtest::scratchFolder("journal_undo_fails_" + std::to_string(i++)).string();
        make(dir, "A.dbf", {{"00001", "old"}});
        make(dir, "LIST.dbf", {});
        g_undoFault = f;
        g_undoArmed = false;
        g_undoOff = false;
        setDbfWriteFaultHook(failTheUndo);
        std::string error;
        try {
            DbfCommitGroup group(dir);
            make(dir, "N.dbf", {{"00001", "made"}});
            make(dir, "A.dbf", {{"00001", "new"}});
            EXPECT_THROW(make(dir, "FAIL.dbf", {}), DbfError);
            group.commit();
        } catch (const DbfUndoError& e) {
            error = e.what();
        } catch (const DbfError& e) {
            ADD_FAILURE() << stepName(f) << ": reported as undone: " << e.what();
        }
        EXPECT_NE(error.find("FAIL.dbf: cannot write a new file"), std::string::npos) << stepName(f) << ": " << error;
        EXPECT_NE(error.find("the save could not be undone"), std::string::npos) << stepName(f) << ": " << error;
        EXPECT_NE(error.find("Input/output error"), std::string::npos) << stepName(f) << ": " << error;
        EXPECT_TRUE(hasJournal(dir)) << stepName(f);

        // A commit refused with the earlier save's message, nothing written.
        const auto refusedWhole = [&] {
            std::string refused;
            try {
                listAndMake(dir, "00007");
            } catch (const DbfUndoError& e) {
                refused = e.what();
            }
            EXPECT_NE(refused.find("the earlier save could not be undone"), std::string::npos)
                << stepName(f) << ": " << refused;
            EXPECT_EQ(rowsOf(dir, "LIST.dbf"), Rows{}) << stepName(f);
            EXPECT_FALSE(fs::exists(dir + "/T00007.dbf")) << stepName(f);
        };
        // While the undo still fails, nothing more is written.
        refusedWhole();

        // The cause is gone; still only the recovery undoes it.
        g_undoArmed = false;
        g_undoOff = true;
        refusedWhole();
        EXPECT_TRUE(hasJournal(dir)) << stepName(f);

        EXPECT_NO_THROW(dbfRecoverFolder(dir)) << stepName(f);
        EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|old"}) << stepName(f);
        EXPECT_FALSE(fs::exists(dir + "/N.dbf")) << stepName(f);
        EXPECT_EQ(strayFiles(dir), std::vector<std::string>{}) << stepName(f);
        EXPECT_NO_THROW(listAndMake(dir, "00008")) << stepName(f);
        setDbfWriteFaultHook(nullptr);
        EXPECT_EQ(dbfRecoverFolder(dir), 0) << stepName(f);
        EXPECT_EQ(rowsOf(dir, "LIST.dbf"), Rows{"00008|"}) << stepName(f);
        EXPECT_EQ(rowsOf(dir, "T00008.dbf"), Rows{"00008|made"}) << stepName(f);
    }
}

// A journal that no program holds and that names changes (a program ended
// while saving in a shared folder) refuses every commit of the folder until a
// recovery rolls it back; one a living program holds, or one that names no
// table yet, refuses nothing.
TEST(DbfJournal, AJournalNoProgramHoldsKeepsTheFolderFromCommitsUntilARecovery)
{
    const struct {
        const char* text;
        bool held;
        bool refused;
    } cases[] = {
        {"PDJOURNAL 1\nK A.dbf\nK A.dbf.pdx\nN N.dbf\nN N.dbf.pdx\n", false, true},
        {"PDJOURNAL 1\nK A.dbf\nK A.dbf.pdx\nN N.dbf\nN N.dbf.pdx\n", true, false},
        {"PDJOURNAL 1\n", false, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string what = std::to_string(i);
        const std::string dir = pdtest::scratchFolder("journal_other_" + std::to_string(i++)).string();
        make(dir, "A.dbf", {{"00001", "old"}});
        make(dir, "LIST.dbf", {});
        fs::rename(dir + "/A.dbf", dir + "/.A.dbf.pdold-abc123");
        fs::rename(dir + "/A.dbf.pdx", dir + "/.A.dbf.pdx.pdold-abc123");
        make(dir, "A.dbf", {{"00001", "new"}});
        make(dir, "N.dbf", {{"00002", "made"}});
        const std::string journal = dir + "/.pdjournal-abc123";
        pdtest::writeFile(journal, c.text);
        const int holder = c.held ? ::open(journal.c_str(), O_RDONLY) : -1;
        if (c.held) {
            ASSERT_EQ(::flock(holder, LOCK_EX), 0) << what;
        }
        std::string refused;
        try {
            listAndMake(dir, "00007");
        } catch (const DbfUndoError& e) {
            refused = e.what();
        }
        if (holder >= 0)
            ::close(holder);
        if (!c.refused) {
            EXPECT_EQ(refused, "") << what;
            EXPECT_EQ(rowsOf(dir, "LIST.dbf"), Rows{"00007|"}) << what;
            continue;
        }
        EXPECT_EQ(refused, "LIST.dbf: the earlier save could not be undone (a program ended while saving): open the "
                           "project again")
            << what;
        EXPECT_EQ(rowsOf(dir, "LIST.dbf"), Rows{}) << what;
        EXPECT_FALSE(fs::exists(dir + "/T00007.dbf")) << what;
        EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|new"}) << what;

        EXPECT_EQ(dbfRecoverFolder(dir), 1) << what;
        EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|old"}) << what;
        EXPECT_FALSE(fs::exists(dir + "/N.dbf")) << what;
        EXPECT_NO_THROW(listAndMake(dir, "00008")) << what;
        EXPECT_EQ(rowsOf(dir, "LIST.dbf"), Rows{"00008|"}) << what;
        EXPECT_EQ(rowsOf(dir, "T00008.dbf"), Rows{"00008|made"}) << what;
        EXPECT_EQ(strayFiles(dir), std::vector<std::string>{}) << what;
    }
}

// A recovery that fails at any step of its undo, or meets a journal it can
// neither read nor lock, says so and keeps that journal and the backups it
// still needs; once the cause is gone, a recovery puts every table back.
TEST(DbfJournal, ARecoveryThatFailsKeepsItsJournalAndBackups)
{
    struct Case {
        UndoFault fault;
        bool unreadable;
    };
    std::vector<Case> cases;
    for (const UndoFault& f : kUndoSteps)
        cases.push_back({f, false});
    cases.push_back({{DbfWriteStep::Create, "-"}, true});
    int i = 0;
    for (const Case& c : cases) {
        const std::string what = c.unreadable ? "unreadable" : stepName(c.fault);
        const std::string dir = pdtest::scratchFolder("journal_recovery_fails_" + std::to_string(i++)).string();
        make(dir, "A.dbf", {{"00001", "old"}});
        fs::rename(dir + "/A.dbf", dir + "/.A.dbf.pdold-abc123");
        fs::rename(dir + "/A.dbf.pdx", dir + "/.A.dbf.pdx.pdold-abc123");
        make(dir, "A.dbf", {{"00001", "new"}});
        make(dir, "N.dbf", {{"00002", "made"}});
        const std::string journal = dir + "/.pdjournal-abc123";
        const std::string text = "PDJOURNAL 1\nK A.dbf\nK A.dbf.pdx\nN N.dbf\nN N.dbf.pdx\n";
        if (c.unreadable)
            fs::create_symlink(".pdjournal-abc123", journal); // opens fail (ELOOP), even as root
        else
            pdtest::writeFile(journal, text);
        g_undoFault = c.fault;
        g_undoArmed = !c.unreadable;
        setDbfWriteFaultHook(failTheUndo);
        std::string error;
        try {
            dbfRecoverFolder(dir);
        } catch (const DbfUndoError& e) {
            error = e.what();
            EXPECT_FALSE(c.unreadable) << what;
        } catch (const DbfError& e) {
            error = e.what();
            EXPECT_TRUE(c.unreadable) << what;
        }
        g_undoArmed = false;
        setDbfWriteFaultHook(nullptr);
        EXPECT_NE(error, "") << what;
        EXPECT_TRUE(fs::is_symlink(journal) || fs::exists(journal)) << what;
        if (c.unreadable || c.fault.step == DbfWriteStep::Rename || c.fault.step == DbfWriteStep::Exists) {
            EXPECT_TRUE(fs::exists(dir + "/.A.dbf.pdold-abc123")) << what;
        }
        if (c.unreadable) {
            EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|new"}) << what;
            fs::remove(journal);
            pdtest::writeFile(journal, text);
        }
        EXPECT_NO_THROW(dbfRecoverFolder(dir)) << what;
        EXPECT_EQ(strayFiles(dir), std::vector<std::string>{}) << what;
        EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|old"}) << what;
        EXPECT_FALSE(fs::exists(dir + "/N.dbf")) << what;
    }
}

namespace {

// The commit's done mark fails (its sync, with EIO); then, as chosen, its
// taking back fails too, or the undo's rename of A fails or the program is
// killed there.
struct MarkFault {
    bool unmarkFails, killInUndo;
};
MarkFault g_markFault{};
std::atomic<bool> g_markArmed{false};
std::atomic<int> g_journalSyncs{0};
int failTheMark(DbfWriteStep step, const std::string& path)
{
    if (!g_markArmed)
        return 0;
    if (step == DbfWriteStep::Sync && path.find("/.pdjournal-") != std::string::npos)
        return ++g_journalSyncs == 1 || g_markFault.unmarkFails ? EIO : 0;
    if (step == DbfWriteStep::Rename && fs::path(path).filename() == "A.dbf") {
        if (g_markFault.killInUndo)
            ::_exit(9);
        return EIO;
    }
    return 0;
}

} // namespace

// A done mark whose sync fails is taken back before the commit is undone: when
// that undo then fails part-way, or the program is killed in it, the recovery
// of another program rolls the whole commit back (never A new and N gone).
// When even taking it back fails, nothing is put back: the tables stay all new
// and the failure is told, and the recovery rolls them back whole.
TEST(DbfJournal, ADoneMarkThatFailsIsTakenBackBeforeTheUndo)
{
    const struct {
        const char* what;
        MarkFault fault;
    } cases[] = {
        {"the undo fails part-way", {false, false}},
        {"killed during the undo", {false, true}},
        {"the mark cannot be taken back", {true, false}},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string dir = pdtest::scratchFolder("journal_mark_" + std::to_string(i++)).string();
        make(dir, "A.dbf", {{"00001", "old"}});
        const auto rowsOfA = [&] { // a table whose sidecar is of another commit says so
            try {
                return rowsOf(dir, "A.dbf");
            } catch (const DbfError& e) {
                return Rows{e.what()};
            }
        };
        const pid_t child = pdtest::forkChild([&] {
            g_markFault = c.fault;
            g_markArmed = false;
            g_journalSyncs = 0;
            setDbfWriteFaultHook(failTheMark);
            std::string error;
            try {
                DbfCommitGroup group(dir);
                make(dir, "A.dbf", {{"00001", "new"}});
                make(dir, "N.dbf", {{"00002", "made"}});
                g_markArmed = true;
                group.commit();
            } catch (const DbfUndoError& e) {
                error = e.what();
            }
            EXPECT_NE(error.find("the save could not be undone"), std::string::npos) << error;
            EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
            if (c.fault.unmarkFails) { // nothing was put back
                EXPECT_EQ(rowsOfA(), Rows{"00001|new"});
                EXPECT_TRUE(fs::exists(dir + "/N.dbf"));
            }
        });
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), c.fault.killInUndo ? 9 : 0) << c.what;
        EXPECT_EQ(dbfRecoverFolder(dir), 1) << c.what;
        EXPECT_EQ(strayFiles(dir), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(rowsOfA(), Rows{"00001|old"}) << c.what;
        EXPECT_FALSE(fs::exists(dir + "/N.dbf")) << c.what;
    }
}

namespace {
std::thread::id g_mainThread;
std::atomic<bool> g_flusherWriting{false};
void holdTheFlusher()
{
    if (std::this_thread::get_id() == g_mainThread)
        return;
    g_flusherWriting = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}
} // namespace

// A group rolled back while the engine's flusher writes one of its deferred
// posts: the rollback waits for that write and undoes it too, and drops the
// posts not yet written. Nothing of the group stays, in the file or in memory.
TEST(DbfJournal, ARollbackWaitsForADeferredWriteAndDropsTheRest)
{
    const std::string dir = pdtest::scratchFolder("journal_deferred").string();
    make(dir, "A.dbf", {{"00001", "old"}});
    g_mainThread = std::this_thread::get_id();
    g_flusherWriting = false;
    DbfTable a;
    a.setDatabaseName(dir);
    a.setTableName("A.dbf");
    a.open();
    setDbfMidWriteHook(holdTheFlusher);
    {
        DbfCommitGroup group(dir);
        // A post right after a write is deferred; on a stalled machine it may
        // be written at once, and another pair is tried.
        for (int i = 2; i < 50 && !g_flusherWriting; i += 2) {
            for (int k = i; k < i + 2; ++k) {
                a.append();
                a.setString("ID", std::to_string(10000 + k));
                a.post();
            }
            for (int waited = 0; !g_flusherWriting && waited < 1000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(g_flusherWriting) << "no deferred write";
        group.rollBack();
    }
    setDbfMidWriteHook(nullptr);
    EXPECT_EQ(a.recordCount(), 1);
    a.close();
    EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|old"});
    EXPECT_EQ(strayFiles(dir), std::vector<std::string>{});
}

// A group that was not committed when its scope ends rolls back, as a
// transaction does; an inner one left so rolls the whole commit back.
TEST(DbfJournal, AGroupLeftWithoutCommitRollsBack)
{
    const std::string dir = pdtest::scratchFolder("journal_scope").string();
    make(dir, "A.dbf", {{"00001", "old"}});
    const auto empty = [&] {
        DbfTable t;
        t.setDatabaseName(dir);
        t.setTableName("A.dbf");
        t.emptyTable();
    };
    {
        DbfCommitGroup group(dir);
        empty();
    }
    EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|old"});
    {
        DbfCommitGroup outer(dir);
        {
            DbfCommitGroup inner(dir);
            empty();
        }
        EXPECT_THROW(outer.commit(), DbfError);
    }
    EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|old"});
    EXPECT_EQ(strayFiles(dir), std::vector<std::string>{});
}

// While a recovery holds the folder (exclusively), a write names no new file
// there: it waits, and goes on once the folder is free.
TEST(DbfJournal, AWriteWaitsWhileARecoveryHoldsTheFolder)
{
    const std::string dir = pdtest::scratchFolder("journal_folder_lock").string();
    const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::atomic<bool> done{false};
    std::string failed; // what the writer threw
    std::thread writer([&] {
        try {
            make(dir, "A.dbf", {{"00001", "new"}});
            done = true;
        } catch (const std::exception& e) {
            failed = e.what();
        } catch (...) {
            failed = "an exception";
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(done);
    EXPECT_EQ(strayFiles(dir), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir + "/A.dbf"));
    ::close(held);
    writer.join();
    ASSERT_EQ(failed, "");
    EXPECT_TRUE(done);
    EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|new"});
}

namespace {
std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%o", unsigned(mode));
    return text;
}
} // namespace

// A journal and its backups have the mode of the tables they keep, so that
// whoever may change the tables can also undo a commit of them. The journal
// and the table's new file have it from the moment they have their names: a
// program killed then leaves nothing another user cannot read and lock.
TEST(DbfJournal, AJournalHasTheModeOfItsTables)
{
    static std::string g_dir;
    static mode_t g_journalMode;
    static std::vector<std::string> g_named; // "<journal or A's new file> <its mode then>"
    for (const mode_t mode : {mode_t(0644), mode_t(0664), mode_t(0640)}) {
        g_dir = pdtest::scratchFolder("journal_mode_" + std::to_string(mode)).string();
        make(g_dir, "A.dbf", {{"00001", "old"}});
        fs::permissions(g_dir + "/A.dbf", fs::perms(mode));
        g_journalMode = 0;
        g_named.clear();
        setDbfMidWriteHook([] {
            for (const auto& e : fs::directory_iterator(g_dir))
                if (e.path().filename().string().rfind(".pdjournal-", 0) == 0)
                    g_journalMode = mode_t(fs::status(e.path()).permissions());
        });
        setDbfNamingHook([](const std::string& path) {
            const std::string name = fs::path(path).filename().string();
            const mode_t now = mode_t(fs::status(path).permissions());
            if (name.rfind(".pdjournal-", 0) == 0 || name.rfind(".A.dbf.pdtmp-", 0) == 0)
                g_named.push_back(name.substr(0, name.size() - 6) + " " + octal(now));
        });
        {
            DbfCommitGroup group(g_dir);
            make(g_dir, "A.dbf", {{"00001", "new"}});
            group.commit();
        }
        setDbfMidWriteHook(nullptr);
        setDbfNamingHook(nullptr);
        EXPECT_EQ(g_journalMode, mode) << std::oct << mode;
        EXPECT_EQ(mode_t(fs::status(g_dir + "/A.dbf").permissions()), mode) << std::oct << mode;
        EXPECT_EQ(g_named, (std::vector<std::string>{".pdjournal- " + octal(mode), ".A.dbf.pdtmp- " + octal(mode)}));
    }
}

// What another user left that this one can neither read nor lock (made 0600
// and given its mode later, by a program killed in between): a journal that
// names no table has nothing to undo and refuses nothing; it goes once it has
// been untouched for a while (its writer may be about to name its tables),
// and the backups of a journal that stays stay. One that names a table still
// cannot be told finished. A temporary file goes once untouched for a while.
// As root the other user is nobody; otherwise the files are ones that even
// their owner cannot open.
TEST(DbfJournal, AnotherUsersUnreadableLeftoversRefuseNothing)
{
    const passwd* nobody = ::getpwnam("nobody");
    const bool root = ::geteuid() == 0;
    if (root && !nobody)
        GTEST_SKIP() << "no user to run as";
    const struct {
        const char* what;
        const char* file;
        const char* text;
        bool untouched, gone;
        int unfinished;
    } cases[] = {
        {"an empty journal", ".pdjournal-abc123", "", false, false, 0},
        {"a journal of its header, untouched", ".pdjournal-abc123", "PDJOURNAL 1\n", true, true, 0},
        {"a journal of its header, just made", ".pdjournal-abc123", "PDJOURNAL 1\n", false, false, 0},
        {"a journal that names a table", ".pdjournal-abc123", "PDJOURNAL 1\nK A.dbf\n", true, false, 1},
        {"a temporary file, untouched", ".A.dbf.pdtmp-abc123", "part", true, true, 0},
        {"a temporary file, just written", ".A.dbf.pdtmp-abc123", "part", false, false, 0},
    };
    const fs::path base = pdtest::reachableFolder("journal_other_user");
    int i = 0;
    for (const auto& c : cases) {
        const std::string dir = (base / std::to_string(i++)).string();
        fs::create_directory(dir);
        make(dir, "A.dbf", {{"00001", "new"}});
        const std::string backup = dir + "/.A.dbf.pdold-abc123";
        pdtest::writeFile(backup, "old");
        const std::string file = dir + "/" + c.file;
        pdtest::writeFile(file, c.text);
        if (c.untouched)
            fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
        fs::permissions(file, root ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
        if (root) {
            for (const std::string& p : {dir, dir + "/A.dbf", dir + "/A.dbf.pdx", backup})
                ASSERT_EQ(::chown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << p;
        }
        const pid_t child = pdtest::forkChild([&] {
            if (root &&
                (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
                ::_exit(77);
            EXPECT_EQ(dbfUnfinishedCommits(dir), c.unfinished) << c.what;
            std::string refused;
            try {
                EXPECT_EQ(dbfRecoverFolder(dir), 0) << c.what;
            } catch (const DbfError& e) {
                refused = e.what();
            }
            EXPECT_EQ(refused.empty(), c.unfinished == 0) << c.what << ": " << refused;
        });
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "privileges cannot be dropped here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        EXPECT_EQ(fs::exists(file), !c.gone) << c.what;
        const bool journalStays = std::string(c.file).rfind(".pdjournal-", 0) == 0 && !c.gone;
        EXPECT_EQ(fs::exists(backup), journalStays) << c.what;
        EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|new"}) << c.what;
    }
}

namespace {

// As root: a folder of mode 1777 (a shared scratch folder) under one that
// user nobody reaches, with A (root's) and C (nobody's), each 0666 so that
// both users may write them. Empty when it cannot be made.
std::string stickyFolderOfTwoUsers(const std::string& name, const passwd* nobody)
{
    const std::string dir = (pdtest::reachableFolder(name) / "shared").string();
    fs::create_directory(dir);
    if (::chmod(dir.c_str(), 01777) != 0)
        return {};
    make(dir, "A.dbf", {{"00001", "old"}});
    make(dir, "C.dbf", {{"00001", "old"}});
    for (const char* f : {"A.dbf", "A.dbf.pdx", "C.dbf", "C.dbf.pdx"})
        if (::chmod((dir + "/" + f).c_str(), 0666) != 0)
            return {};
    for (const char* f : {"C.dbf", "C.dbf.pdx"})
        if (::chown((dir + "/" + f).c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            return {};
    return dir;
}

bool becomeUser(const passwd* user)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(user->pw_gid) == 0 && ::setuid(user->pw_uid) == 0;
}

const char* const kOnlyItsOwner = " is user root's, and in its folder (mode 1777, sticky) only a file's owner may "
                                  "replace or remove it";

} // namespace

// In a folder with the sticky bit only a file's owner may replace or remove
// it. Another user's save of a table it does not own is refused before any
// file of that table changes, and says whose file it is and which rule of the
// folder refuses it; what the group changed before goes back, nothing is
// left behind, and that user's next recovery and saves of its own table work.
TEST(DbfJournal, AnotherUsersTableInAStickyFolderIsRefusedBeforeAnyChange)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and user nobody to save as another user";
    const struct {
        const char* what;
        bool inGroup;
        void (*change)(const std::string& dir);
        const char* refused; // the file the message names
    } cases[] = {
        {"replaced in a group", true, [](const std::string& d) { make(d, "A.dbf", {{"00001", "new"}}); }, "A.dbf.pdx"},
        {"deleted in a group", true,
         [](const std::string& d) {
             DbfTable t;
             t.setDatabaseName(d);
             t.setTableName("A.dbf");
             t.deleteTable();
         },
         "A.dbf"},
        {"replaced alone", false, [](const std::string& d) { make(d, "A.dbf", {{"00001", "new"}}); }, "A.dbf.pdx"},
    };
    for (const auto& c : cases) {
        const std::string dir = stickyFolderOfTwoUsers("journal_sticky", nobody);
        ASSERT_FALSE(dir.empty()) << c.what << ": " << std::strerror(errno);
        const std::string before = pdtest::treeState(dir);
        const pid_t child = pdtest::forkChild([&] {
            if (!becomeUser(nobody))
                ::_exit(77);
            std::string error;
            try {
                if (c.inGroup) {
                    DbfCommitGroup group(dir);
                    make(dir, "C.dbf", {{"00001", "new"}}); // its own table
                    make(dir, "N.dbf", {{"00001", "made"}});
                    c.change(dir);
                    group.commit();
                } else {
                    c.change(dir);
                }
            } catch (const DbfError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, std::string("A.dbf: the save was refused: ") + c.refused + kOnlyItsOwner) << c.what;
            EXPECT_EQ(strayFiles(dir), std::vector<std::string>{}) << c.what;
            EXPECT_FALSE(fs::exists(dir + "/N.dbf")) << c.what;
            EXPECT_EQ(dbfUnfinishedCommits(dir), 0) << c.what;
            EXPECT_NO_THROW(dbfRecoverFolder(dir)) << c.what;
            DbfCommitGroup group(dir);
            make(dir, "C.dbf", {{"00001", "mine"}});
            group.commit();
            EXPECT_EQ(rowsOf(dir, "C.dbf"), Rows{"00001|mine"}) << c.what;
        });
        const std::string ended = pdtest::waitChild(child);
        if (ended == "exit 77")
            GTEST_SKIP() << "privileges cannot be dropped here";
        EXPECT_EQ(ended, "exit 0") << c.what;
        EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|old"}) << c.what;
        EXPECT_EQ(strayFiles(dir), std::vector<std::string>{}) << c.what;
    }
}

// A save of the tables' owner killed in a folder with the sticky bit leaves
// its journal and backups, which another user may read but not rename or
// remove: that user's recovery changes nothing and says that only the owner
// can undo the save (whose file, which folder rule); the owner's recovery
// then puts the old tables back.
TEST(DbfJournal, AKilledSaveInAStickyFolderIsLeftToItsOwner)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and user nobody to recover as another user";
    const std::string dir = stickyFolderOfTwoUsers("journal_sticky_killed", nobody);
    ASSERT_FALSE(dir.empty()) << std::strerror(errno);
    const pid_t owner = pdtest::forkChild([&] {
        DbfCommitGroup group(dir);
        make(dir, "A.dbf", {{"00001", "new"}});
        make(dir, "N.dbf", {{"00001", "made"}});
        ::raise(SIGKILL);
    });
    ASSERT_EQ(pdtest::waitChild(owner), "signal 9");
    std::vector<std::string> journals;
    for (const std::string& n : strayFiles(dir))
        if (n.rfind(".pdjournal-", 0) == 0)
            journals.push_back(n);
    ASSERT_EQ(journals.size(), 1u) << ::testing::PrintToString(strayFiles(dir));
    const std::string journal = journals[0], id = journal.substr(journal.size() - 6);
    const std::string before = pdtest::treeState(dir);

    const pid_t other = pdtest::forkChild([&] {
        if (!becomeUser(nobody))
            ::_exit(77);
        EXPECT_EQ(dbfUnfinishedCommits(dir), 1);
        std::string table, cause, said;
        try {
            dbfRecoverFolder(dir);
        } catch (const DbfOthersSaveError& e) {
            table = e.table();
            cause = e.cause();
            said = e.what();
        } catch (const DbfError& e) {
            ADD_FAILURE() << "not told as another user's save: " << e.what();
        }
        EXPECT_EQ(table, journal);
        EXPECT_EQ(cause, ".A.dbf.pdold-" + id + kOnlyItsOwner);
        EXPECT_EQ(said, journal + ": " + cause + "; only that user can undo the save");
    });
    const std::string ended = pdtest::waitChild(other);
    if (ended == "exit 77")
        GTEST_SKIP() << "privileges cannot be dropped here";
    EXPECT_EQ(ended, "exit 0");
    EXPECT_EQ(pdtest::treeState(dir), before);

    EXPECT_EQ(dbfRecoverFolder(dir), 1);
    EXPECT_EQ(rowsOf(dir, "A.dbf"), Rows{"00001|old"});
    EXPECT_FALSE(fs::exists(dir + "/N.dbf"));
    EXPECT_EQ(strayFiles(dir), std::vector<std::string>{});
}

namespace {

// FAT through FUSE: no hard links, and every mode change refused.
std::atomic<int> g_modeChanges{0};
int fuseFat(DbfWriteStep step, const std::string&)
{
    if (step == DbfWriteStep::Mode) {
        ++g_modeChanges;
        return ENOSYS;
    }
    return step == DbfWriteStep::Link ? EPERM : 0;
}

} // namespace

// Where the folder keeps no modes (FAT through FUSE refuses every mode change
// with ENOSYS), a backup copy without its mode still serves: the commit
// stores all, a commit rolled back puts the old tables back, and nothing is
// left.
TEST(DbfJournal, ACommitWhereModesCannotBeSetStoresAndRollsBack)
{
    const std::string dir = pdtest::scratchFolder("journal_no_modes").string();
    const std::string work = dir + "/p", plain = dir + "/q";
    for (const std::string& d : {work, plain}) {
        fs::create_directories(d);
        seed(d);
    }
    const Snapshot before = snapshot(work);
    commit(plain);
    const Snapshot after = snapshot(plain);
    g_modeChanges = 0;
    setDbfWriteFaultHook(fuseFat);
    std::string error;
    try {
        commit(work);
    } catch (const DbfError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(snapshot(work), after);
    EXPECT_EQ(strayFiles(work), std::vector<std::string>{});
    EXPECT_GT(g_modeChanges, 0);

    fs::remove_all(work);
    fs::create_directories(work);
    seed(work);
    {
        DbfCommitGroup group(work);
        make(work, "A.dbf", {{"00001", "new"}});
        DbfTable d;
        d.setDatabaseName(work);
        d.setTableName("D.dbf");
        d.deleteTable();
        EXPECT_NO_THROW(group.rollBack());
    }
    setDbfWriteFaultHook(nullptr);
    EXPECT_EQ(snapshot(work), before);
    EXPECT_EQ(strayFiles(work), std::vector<std::string>{});
}

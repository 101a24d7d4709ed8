// Commits of several project tables killed at random moments: the import's
// Accept and the station list editor's OK with deletions run in a child that
// is killed (SIGKILL) at a random moment of its commit. After the recovery
// that Open runs, the project is all old or all new (every table's rows
// compared) and no temporary file is left. PD_COMMIT_KILLS sets the kills per
// commit (default 12); scripts/commit_kill_loop.sh runs it with more.
// The same commits failing while the program lives (a write failed through
// the engine's fault hook, a full disk, a read-only table) are rolled back at
// once, show one message, and a retry stores all of it.
#include "../../testsupport/SaveFaults.h"
#include "EditorTestSupport.h"
#include "ImportStatus.h"
#include "ProjCoords.h"
#include "ProjGroupings.h"
#include "ProjRounds.h"
#include "ProjStations.h"
#include "ProjTemplateItems.h"
#include "RoundSingleColumn.h"

#include <Child.h>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace projdb_test;

namespace {

using TProjectRows = std::map<QString, std::vector<std::string>>;

// Every table of the project folder with its rows.
TProjectRows ProjectRows(const QString& folder)
{
    TProjectRows rows;
    for (const QFileInfo& fi : QDir(folder).entryInfoList({"*.dbf", "*.prj"}, QDir::Files))
        rows[fi.fileName()] = Rows(folder, fi.fileName());
    return rows;
}

// Files a write or a commit left behind (the lock file aside).
QStringList Leftovers(const QString& folder)
{
    QStringList left = QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden);
    left.removeAll(".kaldorin.lock");
    return left;
}

int KillsPerCommit()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("PD_COMMIT_KILLS", &ok);
    return ok && n > 0 ? n : 12;
}

// The review table of the import tests, in the work folder: MW-1 and two new
// wells, made anew and opened.
void OpenNewReview(pd::DbfTable& review)
{
    review.close();
    MakeTable(WorkTableFolder(), "TEMPTABL.dbf",
              {Fc("STN_ID", 5), Fc("STN_NAME", 30), Fc("FIELD002", 15), Fc("FIELD003", 15), Fc("FIELD004", 15),
               Fc("FIELD005", 15)},
              {},
              {{"00001", "MW-1", "999", "<0.02", "", "7"},
               {"00000", "NEW-A", "100", "5", "6", "8"},
               {"00000", "NEW-B", "200", "3", "", ""}});
    PointAtWorkTable(review, "TEMPTABL.dbf");
    review.open();
}

} // namespace

class CommitCrashTest : public EditorTest {
protected:
    QString pristine;

    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
        QStringList names;
        for (int i = 1; i <= 20; ++i)
            names << QString("MW-%1").arg(i);
        TListEditor e(StationListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        for (int i = 0; i < names.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(e.AppendBtnClick());
            }
            ASSERT_TRUE(e.SetCurrentName(names[i]));
        }
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
        // Two chemicals, two events; values of event 1 for the first five wells.
        AddRows("CHEMLIST.dbf", {"CHEM_ID", "CHEM_SNAME", "G_CHEMID", "D_UNITID", "ALPH_ORD"},
                {{"00002", "PCE", "00002", "00011", "PCE"}, {"00003", "TCE", "00003", "00011", "TCE"}});
        AddRows("ChmA_RNC.dbf", {"ID_FLD", "ASSOC_ID"}, {{"00002", ".1."}, {"00003", ""}});
        AddRows("RND_CHEM.dbf", {"RNC_ID", "RNC_DESC"}, {{"00001", "Spring"}, {"00002", "Fall"}});
        ASSERT_TRUE(CreatePerIDTable("RNC", "00001"));
        std::vector<std::vector<std::string>> values;
        for (int i = 1; i <= 5; ++i)
            values.push_back({IntToIDString(i).toStdString(), "00002", std::to_string(i), "00011"});
        AddRows("RNC00001.dbf", {"STN_ID", "CHEM_ID", "CONC", "UNIT_ID"}, values);
        {
            pd::DbfTable t;
            SetTableProperties(t, proj, "StnA_RNC.dbf", QString());
            t.open();
            for (t.first(); !t.eof(); t.next())
                if (t.getString("ID_FLD") <= "00005") {
                    t.edit();
                    t.setString("ASSOC_ID", ".1.");
                    t.post();
                }
            t.close();
        }
        pristine = root + "/pristine";
        ASSERT_TRUE(projectcopy::CopyProject(proj, pristine));
    }
    void AddRows(const QString& table, const std::vector<std::string>& fields,
                 const std::vector<std::vector<std::string>>& rows)
    {
        AddTableRows(proj, table, fields, rows);
    }
    void Reset()
    {
        QDir(proj).removeRecursively();
        ASSERT_TRUE(projectcopy::CopyProject(pristine, proj));
    }

    // The import of two new wells, coordinates and values of both events.
    static void ImportAccept(const std::function<void()>& ready)
    {
        const TImportWizardState state = TwoEventImportState();
        pd::DbfTable review;
        OpenNewReview(review);
        TImportRun run(state, review, {true, true, true});
        if (!run.Start())
            ::_exit(5);
        ready();
        if (!run.Accept())
            ::_exit(6);
    }
    // Deletes MW-1 and MW-2 (their values and association rows go too) and adds MW-21.
    static void StationsOK(const std::function<void()>& ready)
    {
        TListEditor e(StationListEditorConfig());
        if (!e.FormShow())
            ::_exit(5);
        for (const char* name : {"MW-1", "MW-2"}) {
            e.GoToName(name);
            e.DeleteBtnClick();
        }
        e.AppendBtnClick();
        e.SetCurrentName("MW-21");
        e.PostBtnClick();
        ready();
        if (!e.OKBtnClick())
            ::_exit(6);
    }

    // Runs the commit in a child; delay < 0: not killed. True when it was killed.
    bool RunChild(void (*commit)(const std::function<void()>&), std::chrono::microseconds delay,
                  std::chrono::microseconds* took = nullptr)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        const pid_t child = pdtest::forkChild([&] {
            ::close(ready[0]);
            pd::ScriptedDialogs quiet;
            commit([&] {
                const char c = 'r';
                (void)!::write(ready[1], &c, 1);
            });
        });
        ::close(ready[1]);
        char c = 0;
        const bool started = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        const auto t0 = std::chrono::steady_clock::now();
        if (started && delay.count() >= 0) {
            std::this_thread::sleep_for(delay);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (took)
            *took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        EXPECT_TRUE(started);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        return WIFSIGNALED(status);
    }

    void KillLoop(const char* what, void (*commit)(const std::function<void()>&))
    {
        Reset();
        const TProjectRows before = ProjectRows(proj);
        std::chrono::microseconds took{};
        ASSERT_FALSE(RunChild(commit, std::chrono::microseconds(-1), &took));
        pd::dbfRecoverFolder(proj.toStdString());
        const TProjectRows after = ProjectRows(proj);
        ASSERT_NE(before, after);
        ASSERT_EQ(Leftovers(proj), QStringList());

        std::mt19937 rng(51);
        std::uniform_int_distribution<long> at(0, long(took.count() * 11 / 10));
        int killed = 0, old = 0, fresh = 0, mixed = 0, leftovers = 0;
        const int kills = KillsPerCommit();
        for (int i = 0; i < kills; ++i) {
            Reset();
            killed += RunChild(commit, std::chrono::microseconds(at(rng))) ? 1 : 0;
            // What Open does first.
            pd::dbfRecoverFolder(proj.toStdString());
            const QStringList left = Leftovers(proj);
            leftovers += left.isEmpty() ? 0 : 1;
            EXPECT_EQ(left, QStringList()) << what << " run " << i;
            const TProjectRows now = ProjectRows(proj);
            if (now == before) {
                ++old;
            } else if (now == after) {
                ++fresh;
            } else {
                ++mixed;
                for (const auto& [table, rows] : now)
                    if ((!before.count(table) || rows != before.at(table)) &&
                        (!after.count(table) || rows != after.at(table)))
                        ADD_FAILURE() << what << " run " << i << ": " << table.toStdString()
                                      << " is neither old nor new";
            }
        }
        std::printf("%s: %d runs, %d killed, %d all old, %d all new, %d mixed, %d with temporary files; "
                    "commit %.1f ms\n",
                    what, kills, killed, old, fresh, mixed, leftovers, double(took.count()) / 1000);
        EXPECT_EQ(mixed, 0);
        EXPECT_GT(killed, 0);
        // The killed children's work folders go at the next start.
        EXPECT_GE(RemoveAbandonedFolders(QDir::tempPath(), "kaldorin-work-*"), 1);
    }
};

TEST_F(CommitCrashTest, ImportAcceptKilledAtRandomIsAllOldOrAllNew)
{
    KillLoop("import Accept", ImportAccept);
}

TEST_F(CommitCrashTest, StationListOKWithDeletionsKilledAtRandomIsAllOldOrAllNew)
{
    KillLoop("station list OK", StationsOK);
}

namespace {

// Fails the failAt-th write step of the engine in the project folder (links
// aside: a failed link only makes the backup a copy) with ENOSPC. The work
// tables of the process lie elsewhere.
int g_step = 0, g_failAt = -1, g_failed = 0;
int FailAtStep(pd::DbfWriteStep step, const std::string& path)
{
    if (step == pd::DbfWriteStep::Link || !QString::fromStdString(path).startsWith(ProjectFolder()))
        return 0;
    if (++g_step != g_failAt)
        return 0;
    ++g_failed;
    return ENOSPC;
}

// The station list edits of StationsOK, in an editor left open.
void EditStations(TListEditor& e)
{
    ASSERT_TRUE(e.FormShow());
    for (const char* name : {"MW-1", "MW-2"}) {
        ASSERT_TRUE(e.GoToName(name));
        e.DeleteBtnClick();
    }
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("MW-21"));
    e.PostBtnClick();
}

// The project's rows before and after the edits of EditStations, stored by OK.
void StoreStationEdits(const QString& proj, TProjectRows& before, TProjectRows& after)
{
    before = ProjectRows(proj);
    {
        TListEditor e(StationListEditorConfig());
        EditStations(e);
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    after = ProjectRows(proj);
}

} // namespace

// OK failing at any write step of its commit: refused with one message naming
// the table and the cause, the project all old and nothing left behind, the
// window open with its edits; OK again stores all of it.
TEST_F(CommitCrashTest, StationListOKFailingAtAnyWriteIsAllOldAndARetryStoresAll)
{
    pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
    Reset();
    TProjectRows before, after;
    ASSERT_NO_FATAL_FAILURE(StoreStationEdits(proj, before, after));
    ASSERT_NE(before, after);
    int failures = 0;
    for (int k = 1;; ++k) {
        const std::string what = "write step " + std::to_string(k);
        Reset();
        TListEditor e(StationListEditorConfig());
        EditStations(e);
        rec.clearCalls();
        g_step = g_failed = 0;
        g_failAt = k;
        pd::setDbfWriteFaultHook(FailAtStep);
        const bool stored = e.OKBtnClick();
        pd::setDbfWriteFaultHook(nullptr);
        if (g_failed == 0) {
            EXPECT_TRUE(stored) << what;
            EXPECT_EQ(ProjectRows(proj), after) << what;
            break;
        }
        ++failures;
        EXPECT_FALSE(stored) << what;
        const QStringList shown = rec.texts();
        ASSERT_EQ(shown.size(), 1) << what << ": " << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown[0].contains(".dbf: ") && shown[0].endsWith("No space left on device"))
            << what << ": " << shown[0].toStdString();
        EXPECT_EQ(Leftovers(proj), QStringList()) << what;
        EXPECT_EQ(ProjectRows(proj), before) << what;
        rec.clearCalls();
        EXPECT_TRUE(e.OKBtnClick()) << what;
        EXPECT_EQ(rec.texts(), QStringList()) << what;
        EXPECT_EQ(ProjectRows(proj), after) << what;
        e.FormClose();
        ASSERT_LT(k, 1000);
    }
    EXPECT_GT(failures, 10);
}

namespace {

// A small tmpfs mounted at `at` while it lives (needs root: else not mounted).
struct SmallDisk {
    explicit SmallDisk(const QString& folder) : at(folder)
    {
        QDir().mkpath(at);
        mounted = ::geteuid() == 0 && ::mount("tmpfs", at.toLocal8Bit().constData(), "tmpfs", 0, "size=4m") == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(at.toLocal8Bit().constData(), MNT_DETACH);
    }
    long FreeKB() const
    {
        struct statvfs v{};
        ::statvfs(at.toLocal8Bit().constData(), &v);
        return long(v.f_bavail * v.f_frsize / 1024);
    }
    // Writes the file `filler` until leaveKB are left free.
    bool FillLeaving(const QString& filler, long leaveKB) const
    {
        QFile f(filler);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (FreeKB() > leaveKB && f.write(block) == block.size())
            f.flush();
        return f.resize(f.size() - std::max<qint64>(0, (leaveKB - FreeKB()) * 1024));
    }
    QString at;
    bool mounted = false;
};

} // namespace

// A real full disk: the project on a small tmpfs filled to a few kB short of
// what OK needs. Needs root (mount); skipped elsewhere.
TEST_F(CommitCrashTest, StationListOKOnAFullDiskIsAllOldAndStoresAllOnceThereIsRoom)
{
    const QString small = root + "/small";
    const SmallDisk disk(small);
    if (!disk.mounted)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    const QString site = small + "/site";
    ASSERT_TRUE(projectcopy::CopyProject(pristine, site));
    const QString keepProject = ProjectFileName;
    ProjectFileName = site + "/Site.prj";
    const TProjectRows before = ProjectRows(site);
    pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
    const QString filler = small + "/filler";
    int refused = 0;
    for (const long leave : {8L, 24L, 64L, 128L, 196L}) {
        QDir(site).removeRecursively();
        QFile::remove(filler);
        ASSERT_TRUE(projectcopy::CopyProject(pristine, site));
        ASSERT_TRUE(disk.FillLeaving(filler, leave));
        TListEditor e(StationListEditorConfig());
        EditStations(e);
        rec.clearCalls();
        const bool stored = e.OKBtnClick();
        const QStringList shown = rec.texts();
        if (!stored) {
            ++refused;
            EXPECT_EQ(shown.size(), 1) << leave << " kB: " << shown.join(" | ").toStdString();
            EXPECT_EQ(ProjectRows(site), before) << leave << " kB";
            EXPECT_EQ(Leftovers(site), QStringList()) << leave << " kB";
        } else {
            EXPECT_EQ(shown, QStringList()) << leave << " kB";
        }
        // Room again: OK stores all of it.
        QFile::remove(filler);
        if (!stored) {
            rec.clearCalls();
            EXPECT_TRUE(e.OKBtnClick()) << leave << " kB";
            EXPECT_EQ(rec.texts(), QStringList()) << leave << " kB";
        }
        e.FormClose();
        const TProjectRows now = ProjectRows(site);
        EXPECT_NE(now, before) << leave << " kB";
        EXPECT_EQ(now.at("STATIONS.dbf").size(), before.at("STATIONS.dbf").size() - 1) << leave << " kB";
    }
    ProjectFileName = keepProject;
    EXPECT_GT(refused, 0);
}

// A read-only table (mode 444, for a user other than root) in the middle of
// OK, or one that cannot be opened at all (mode 000): refused with one
// message, all old; made writable, OK stores all. Run as nobody in a child;
// skipped where privileges cannot be dropped.
TEST_F(CommitCrashTest, StationListOKWithAReadOnlyTableIsAllOldAndARetryStoresAll)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root to run a part as another user";
    // nobody must reach the project, the program, settings and work folders
    // whatever the folders above the checkout allow: they move into a folder
    // every user can enter.
    const QString reach = QString::fromStdString(pdtest::reachableFolder("commit_crash").string());
    ASSERT_TRUE(projectcopy::CopyProject(prog, reach + "/prog"));
    prog = reach + "/prog";
    pd::setProgramFolderOverride(prog);
    for (const char* d : {"/settings", "/tmp"})
        ASSERT_TRUE(QDir().mkpath(reach + d));
    pd::setRegistryFolder(reach + "/settings");
    proj = reach + "/proj";
    ProjectFileName = proj + "/Site.prj";
    Reset();
    const TProjectRows before = ProjectRows(proj);
    const struct {
        const char* table;
        mode_t mode;
        const char* message;
    } cases[] = {
        {"StnA_RNC.dbf", 0444, "StnA_RNC.dbf: the table is read-only"},
        {"RNC00001.dbf", 0444, "RNC00001.dbf: the table is read-only"},
        {"RNC00001.dbf", 0000, "RNC00001.dbf: cannot open the file: Permission denied"},
    };
    for (const auto& c : cases) {
        const char* table = c.table;
        Reset();
        const pid_t child = pdtest::forkChild([&] {
            const auto give = [&](const QString& dir) {
                QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDirIterator::Subdirectories);
                (void)!::chown(dir.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid);
                while (it.hasNext())
                    (void)!::chown(it.next().toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid);
            };
            qputenv("TMPDIR", QFile::encodeName(reach + "/tmp")); // the child's work folder
            give(proj);
            give(WorkTableFolder());
            give(reach + "/settings");
            ::chmod((proj + "/" + table).toLocal8Bit().constData(), c.mode);
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                ::_exit(10);
            pd::ScriptedDialogs shown(pd::ScriptedDialogs::Unscripted::Record);
            TListEditor e(StationListEditorConfig());
            EditStations(e);
            if (e.OKBtnClick())
                ::_exit(11);
            if (shown.texts() != QStringList{QString(c.message)}) {
                std::fprintf(stderr, "%s\n", qPrintable(shown.texts().join(" | ")));
                ::_exit(12);
            }
            ::chmod((proj + "/" + table).toLocal8Bit().constData(), 0644);
            if (ProjectRows(proj) != before || !Leftovers(proj).isEmpty())
                ::_exit(13);
            if (!e.OKBtnClick() || shown.texts().size() != 1)
                ::_exit(14);
            e.FormClose();
            ::_exit(0);
        });
        ASSERT_GE(child, 0);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << table;
        if (WEXITSTATUS(status) == 10)
            GTEST_SKIP() << "privileges cannot be dropped here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << table << " mode " << std::oct << c.mode;
        const TProjectRows now = ProjectRows(proj);
        EXPECT_NE(now, before) << table;
        EXPECT_EQ(now.at("STATIONS.dbf").size(), before.at("STATIONS.dbf").size() - 1) << table;
    }
}

// The import's Accept failing at any write step of its commit: refused with
// one message, the project all old (no new station without its association
// rows), nothing left behind; the import run again from the same review
// table stores all of it.
TEST_F(CommitCrashTest, ImportAcceptFailingAtAnyWriteIsAllOldAndARunAgainStoresAll)
{
    pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
    const auto accept = [&](int failAt) {
        const TImportWizardState state = TwoEventImportState();
        pd::DbfTable review;
        PointAtWorkTable(review, "TEMPTABL.dbf");
        review.open();
        TImportRun run(state, review, {true, true, true});
        EXPECT_TRUE(run.Start());
        g_step = g_failed = 0;
        g_failAt = failAt;
        pd::setDbfWriteFaultHook(FailAtStep);
        const bool stored = run.Accept();
        pd::setDbfWriteFaultHook(nullptr);
        return stored;
    };
    const auto makeReview = [] {
        MakeTable(WorkTableFolder(), "TEMPTABL.dbf",
                  {Fc("STN_ID", 5), Fc("STN_NAME", 30), Fc("FIELD002", 15), Fc("FIELD003", 15), Fc("FIELD004", 15),
                   Fc("FIELD005", 15)},
                  {},
                  {{"00001", "MW-1", "999", "<0.02", "", "7"},
                   {"00000", "NEW-A", "100", "5", "6", "8"},
                   {"00000", "NEW-B", "200", "3", "", ""}});
    };
    Reset();
    const TProjectRows before = ProjectRows(proj);
    makeReview();
    ASSERT_TRUE(accept(-1));
    const TProjectRows after = ProjectRows(proj);
    ASSERT_NE(before, after);
    int failures = 0;
    for (int k = 1;; ++k) {
        const std::string what = "write step " + std::to_string(k);
        Reset();
        makeReview();
        rec.clearCalls();
        const bool stored = accept(k);
        if (g_failed == 0) {
            EXPECT_TRUE(stored) << what;
            EXPECT_EQ(ProjectRows(proj), after) << what;
            break;
        }
        ++failures;
        EXPECT_FALSE(stored) << what;
        const QStringList shown = rec.texts();
        ASSERT_EQ(shown.size(), 1) << what << ": " << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown[0].endsWith("No space left on device")) << what << ": " << shown[0].toStdString();
        EXPECT_EQ(Leftovers(proj), QStringList()) << what;
        EXPECT_EQ(ProjectRows(proj), before) << what;
        rec.clearCalls();
        EXPECT_TRUE(accept(-1)) << what;
        EXPECT_EQ(rec.texts(), QStringList()) << what;
        EXPECT_EQ(ProjectRows(proj), after) << what;
        ASSERT_LT(k, 1000);
    }
    EXPECT_GT(failures, 10);
}

namespace {


// A run of the import of new wells, coordinates and values on the open review
// table: Start, then `then` with the run (Accept, Cancel, a fault) before the
// run ends. False when Start failed.
bool StartThen(pd::DbfTable& review, const std::function<void(TImportRun&)>& then)
{
    const TImportWizardState state = TwoEventImportState();
    TImportRun run(state, review, {true, true, true});
    if (!run.Start())
        return false;
    then(run);
    return true;
}

bool StartAndAccept(pd::DbfTable& review)
{
    bool stored = false;
    return StartThen(review, [&](TImportRun& run) { stored = run.Accept(); }) && stored;
}

// The project's rows before and after the import of a new review table.
struct TImportRows {
    TProjectRows before, after;
};
TImportRows RowsAroundImport(const QString& proj, pd::DbfTable& review)
{
    TImportRows rows;
    rows.before = ProjectRows(proj);
    OpenNewReview(review);
    EXPECT_TRUE(StartAndAccept(review));
    rows.after = ProjectRows(proj);
    EXPECT_NE(rows.before, rows.after);
    return rows;
}

std::vector<std::string> ReviewIDs(pd::DbfTable& review)
{
    std::vector<std::string> ids;
    for (review.first(); !review.eof(); review.next())
        ids.push_back(review.getString("STN_ID"));
    return ids;
}

// Runs body in a forked child that ends in _exit whatever happens in it: the
// child's exit code (99 for an exception), or 128 + the signal that ended it.
int ExitOfChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Accept pressed a moment after Start, as a user does: a post to the review
// table is then written at once, not left to the engine's deferred write.
void AMomentLater()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

// Every write of the engine fails with ENOSPC, in the project and in the work
// folder alike: a full disk under both.
int FailEveryWrite(pd::DbfWriteStep step, const std::string&)
{
    return step == pd::DbfWriteStep::Link ? 0 : ENOSPC;
}

} // namespace

// The disk full under the project and the work folder once Start is done:
// Accept, Cancel and a run dropped without either keep the program up (no
// write of the drop throws), Accept says what failed in one message, the
// project is all old and the run's wells are new again in the review table;
// with room again the import stores all. In a child, so that an abort shows.
TEST_F(CommitCrashTest, ImportOnAFullDiskKeepsTheProgramUpAndARunAgainStoresAll)
{
    Reset();
    pd::DbfTable firstReview;
    const TImportRows rows = RowsAroundImport(proj, firstReview);
    const TProjectRows &before = rows.before, &after = rows.after;
    const struct {
        const char* end;
        int messages;
    } cases[] = {{"Accept", 1}, {"Cancel", 1}, {"dropped", 0}};
    for (const auto& c : cases) {
        const std::string end = c.end;
        Reset();
        const int code = ExitOfChild([&] {
            pd::ScriptedDialogs shown(pd::ScriptedDialogs::Unscripted::Record);
            pd::DbfTable review;
            OpenNewReview(review);
            bool accepted = false;
            const bool started = StartThen(review, [&](TImportRun& run) {
                AMomentLater();
                pd::setDbfWriteFaultHook(FailEveryWrite);
                if (end == "Accept")
                    accepted = run.Accept();
                else if (end == "Cancel")
                    run.Cancel();
            });
            pd::setDbfWriteFaultHook(nullptr);
            if (!started || accepted)
                return 3;
            const QStringList texts = shown.texts();
            if (texts.size() != c.messages ||
                (end == "Accept" && !texts[0].endsWith("No space left on device")) ||
                (end == "Cancel" && texts[0] != "The table was not imported to the project database.")) {
                std::fprintf(stderr, "%s: %s\n", c.end, qPrintable(texts.join(" | ")));
                return 4;
            }
            if (ProjectRows(proj) != before || !Leftovers(proj).isEmpty())
                return 5;
            if (ReviewIDs(review) != std::vector<std::string>{"00001", "00000", "00000"})
                return 6;
            shown.clearCalls();
            if (!StartAndAccept(review) || !shown.texts().isEmpty())
                return 7;
            return ProjectRows(proj) == after ? 0 : 8;
        });
        EXPECT_EQ(code, 0) << end << " (above 128: ended by signal " << code - 128 << ")";
    }
}

// A table of Accept that cannot be opened (held by another program, or cut
// short): the whole import is refused with one message naming the table, the
// project all old and nothing left behind; once the table is sound again the
// import run again stores all of it.
TEST_F(CommitCrashTest, ImportAcceptWithATableItCannotOpenIsAllOldAndARunAgainStoresAll)
{
    pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
    Reset();
    pd::DbfTable review;
    const TImportRows rows = RowsAroundImport(proj, review);
    const TProjectRows &before = rows.before, &after = rows.after;
    const struct {
        const char* table;
        bool held; // otherwise cut short
    } cases[] = {{"RNC00001.dbf", true}, {"RNC00001.dbf", false}, {"StnA_RNC.dbf", true},
                 {"StnA_GRS.dbf", true}, {"ChmA_RNC.dbf", false}};
    for (const auto& c : cases) {
        const QString table = c.table;
        const std::string what = table.toStdString() + (c.held ? " held" : " cut short");
        Reset();
        OpenNewReview(review);
        const QString path = proj + "/" + table;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << what;
        const QByteArray bytes = file.readAll();
        file.close();
        int holder = -1;
        ASSERT_TRUE(StartThen(review, [&](TImportRun& run) {
            if (c.held) {
                holder = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
                ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0) << what;
            } else {
                ASSERT_TRUE(file.resize(bytes.size() - 40)) << what;
            }
            rec.clearCalls();
            EXPECT_FALSE(run.Accept()) << what;
        })) << what;
        const QStringList shown = rec.texts();
        ASSERT_EQ(shown.size(), 1) << what << ": " << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown[0].startsWith(table + ": ")) << what << ": " << shown[0].toStdString();
        if (holder >= 0)
            ::close(holder);
        else
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << what;
        file.close();
        EXPECT_EQ(ProjectRows(proj), before) << what;
        EXPECT_EQ(Leftovers(proj), QStringList()) << what;
        EXPECT_EQ(ReviewIDs(review), (std::vector<std::string>{"00001", "00000", "00000"})) << what;
        rec.clearCalls();
        EXPECT_TRUE(StartAndAccept(review)) << what;
        EXPECT_EQ(rec.texts(), QStringList()) << what;
        EXPECT_EQ(ProjectRows(proj), after) << what;
    }
}

// A table made read-only (mode 444) between Start and Accept, among them the
// two whose changes Start holds open: Accept refuses with "X.dbf: the table is
// read-only", the project all old; made writable, a run again stores all. As
// nobody in a child, on a copy under a 0755 folder of its own that nobody can
// reach; skipped where privileges cannot be dropped.
TEST_F(CommitCrashTest, ImportAcceptWithATableMadeReadOnlyAfterStartIsAllOldAndARunAgainStoresAll)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root to run a part as another user";
    char base[] = "/tmp/pd-import-readonly-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    struct Remove {
        QString at;
        ~Remove() { QDir(at).removeRecursively(); }
    } remove{base};
    ASSERT_EQ(::chmod(base, 0755), 0);
    const QString site = QString(base) + "/site", tmp = QString(base) + "/tmp";
    for (const char* table : {"STATIONS.dbf", "CRD00001.dbf", "RNC00001.dbf"}) {
        QDir(site).removeRecursively();
        QDir(tmp).removeRecursively();
        ASSERT_TRUE(projectcopy::CopyProject(pristine, site));
        ASSERT_TRUE(QDir().mkpath(tmp));
        for (const QString& dir : {site, tmp}) {
            ASSERT_EQ(::chown(dir.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid), 0);
            for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::Hidden))
                ASSERT_EQ(::chown((dir + "/" + f).toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        const int code = ExitOfChild([&] {
            qputenv("TMPDIR", tmp.toLocal8Bit());
            ProjectFileName = site + "/Site.prj";
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                return 10;
            const QByteArray file = (site + "/" + table).toLocal8Bit();
            const TProjectRows before = ProjectRows(site);
            pd::ScriptedDialogs shown(pd::ScriptedDialogs::Unscripted::Record);
            pd::DbfTable review;
            OpenNewReview(review);
            bool accepted = true;
            if (!StartThen(review, [&](TImportRun& run) {
                    ::chmod(file.constData(), 0444);
                    accepted = run.Accept();
                }))
                return 11;
            if (accepted)
                return 12;
            if (shown.texts() != QStringList{QString(table) + ": the table is read-only"}) {
                std::fprintf(stderr, "%s: %s\n", table, qPrintable(shown.texts().join(" | ")));
                return 13;
            }
            ::chmod(file.constData(), 0644);
            if (ProjectRows(site) != before || !Leftovers(site).isEmpty())
                return 14;
            shown.clearCalls();
            if (!StartAndAccept(review) || !shown.texts().isEmpty())
                return 15;
            return ProjectRows(site).at("STATIONS.dbf").size() == before.at("STATIONS.dbf").size() + 2 ? 0 : 16;
        });
        if (code == 10)
            GTEST_SKIP() << "privileges cannot be dropped here";
        EXPECT_EQ(code, 0) << table;
    }
}

// A real full disk: the project and the work folder on one small tmpfs,
// filled after Start (Accept pressed a moment later) to nothing left or a
// few kB short of what Accept needs. Accept refuses with one message and the
// project is all old, or it stores all; the program stays up either way, and
// once there is room a run again stores all. In a child (its work folder on
// the tmpfs). Needs root (mount); skipped elsewhere.
TEST_F(CommitCrashTest, ImportAcceptOnAFullDiskKeepsTheProgramUpAndStoresAllOnceThereIsRoom)
{
    const QString small = root + "/small";
    const SmallDisk disk(small);
    if (!disk.mounted)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    const QString site = small + "/site", tmp = small + "/tmp", filler = small + "/filler";
    const TProjectRows before = ProjectRows(pristine);
    int refused = 0;
    for (const long leave : {0L, 8L, 24L, 64L, 128L, 196L}) {
        QDir(site).removeRecursively();
        QDir(tmp).removeRecursively();
        QFile::remove(filler);
        ASSERT_TRUE(projectcopy::CopyProject(pristine, site));
        ASSERT_TRUE(QDir().mkpath(tmp));
        const int code = ExitOfChild([&] {
            qputenv("TMPDIR", tmp.toLocal8Bit());
            ProjectFileName = site + "/Site.prj";
            pd::ScriptedDialogs shown(pd::ScriptedDialogs::Unscripted::Record);
            pd::DbfTable review;
            OpenNewReview(review);
            bool filled = false, stored = false;
            if (!StartThen(review, [&](TImportRun& run) {
                    AMomentLater();
                    filled = disk.FillLeaving(filler, leave);
                    stored = filled && run.Accept();
                }))
                return 2;
            if (!filled)
                return 3;
            const QStringList texts = shown.texts();
            if (!stored) {
                if (texts.size() != 1 || ProjectRows(site) != before || !Leftovers(site).isEmpty() ||
                    ReviewIDs(review) != std::vector<std::string>{"00001", "00000", "00000"}) {
                    std::fprintf(stderr, "%ld kB: %s\n", leave, qPrintable(texts.join(" | ")));
                    return 4;
                }
                QFile::remove(filler);
                shown.clearCalls();
                if (!StartAndAccept(review) || !shown.texts().isEmpty())
                    return 5;
            } else if (!texts.isEmpty()) {
                return 6;
            }
            if (ProjectRows(site).at("STATIONS.dbf").size() != before.at("STATIONS.dbf").size() + 2)
                return 7;
            return stored ? 0 : 1;
        });
        EXPECT_TRUE(code == 0 || code == 1) << leave << " kB: " << code << " (above 128: ended by signal "
                                            << code - 128 << ")";
        refused += code == 1 ? 1 : 0;
    }
    EXPECT_GT(refused, 0);
}

namespace {

// FailAtStep, and once it failed a step every rename in the project folder
// fails with EIO: the undo cannot put a table back.
int FailThenTheUndo(pd::DbfWriteStep step, const std::string& path)
{
    if (g_failed > 0 && step == pd::DbfWriteStep::Rename && QString::fromStdString(path).startsWith(ProjectFolder()))
        return EIO;
    return FailAtStep(step, path);
}

bool HasJournal(const QString& folder)
{
    return !QDir(folder).entryList({".pdjournal-*"}, QDir::Files | QDir::Hidden).isEmpty();
}

using savefaults::RefusesOverAnUndoneSave;
using savefaults::SaysTheSaveWasNotUndone;

} // namespace

// Accept failing at any write step of its commit, and its undo failing too:
// the one message says that the save could not be undone. Until the project
// is opened again nothing is stored over the part-old, part-new tables: the
// import run again and the station list's OK are refused with the earlier
// save's message (never a success) and change nothing, the station list
// stays usable and its Cancel asks nothing. The recovery of the next Open
// makes the project all old, and the import run again stores all of it.
TEST_F(CommitCrashTest, AnImportWhoseUndoFailsIsToldAndNothingIsStoredOverItUntilAnOpen)
{
    pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
    Reset();
    pd::DbfTable review;
    const TImportRows rows = RowsAroundImport(proj, review);
    const TProjectRows &before = rows.before, &after = rows.after;
    int notUndone = 0;
    for (int k = 1;; ++k) {
        const std::string what = "write step " + std::to_string(k);
        Reset();
        OpenNewReview(review);
        rec.clearCalls();
        bool stored = true;
        ASSERT_TRUE(StartThen(review, [&](TImportRun& run) {
            g_step = g_failed = 0;
            g_failAt = k;
            pd::setDbfWriteFaultHook(FailThenTheUndo);
            stored = run.Accept();
            pd::setDbfWriteFaultHook(nullptr);
        })) << what;
        if (g_failed == 0) {
            EXPECT_TRUE(stored) << what;
            EXPECT_EQ(ProjectRows(proj), after) << what;
            break;
        }
        EXPECT_FALSE(stored) << what;
        QStringList shown = rec.texts();
        ASSERT_EQ(shown.size(), 1) << what << ": " << shown.join(" | ").toStdString();
        if (!HasJournal(proj)) {
            // Nothing was replaced yet: the undo had nothing to put back.
            EXPECT_TRUE(shown[0].endsWith("No space left on device")) << what << ": " << shown[0].toStdString();
            EXPECT_EQ(ProjectRows(proj), before) << what;
            continue;
        }
        ++notUndone;
        EXPECT_TRUE(SaysTheSaveWasNotUndone(shown[0])) << what << ": " << shown[0].toStdString();
        const TProjectRows mixed = ProjectRows(proj);

        // Import pressed again.
        rec.clearCalls();
        OpenNewReview(review);
        EXPECT_FALSE(StartAndAccept(review)) << what;
        shown = rec.texts();
        ASSERT_EQ(shown.size(), 1) << what << ": " << shown.join(" | ").toStdString();
        EXPECT_TRUE(RefusesOverAnUndoneSave(shown[0])) << what << ": " << shown[0].toStdString();
        EXPECT_EQ(ProjectRows(proj), mixed) << what;

        // The station list: OK refused twice, the window usable, Cancel without a question.
        review.close(); // the list's scratch table takes its name
        {
            TListEditor e(StationListEditorConfig());
            EditStations(e);
            const int edited = e.RowCount();
            for (int press = 1; press <= 2; ++press) {
                rec.clearCalls();
                EXPECT_FALSE(e.OKBtnClick()) << what;
                shown = rec.texts();
                ASSERT_EQ(shown.size(), 1) << what << " OK " << press << ": " << shown.join(" | ").toStdString();
                EXPECT_TRUE(RefusesOverAnUndoneSave(shown[0])) << what << " OK " << press << ": "
                                                               << shown[0].toStdString();
                EXPECT_TRUE(e.ScratchTable().active()) << what;
                EXPECT_EQ(e.RowCount(), edited) << what;
            }
            rec.clearCalls();
            EXPECT_TRUE(e.CancelBtnClick()) << what;
            EXPECT_EQ(rec.texts(), QStringList()) << what;
            e.FormClose();
        }
        EXPECT_EQ(ProjectRows(proj), mixed) << what;

        // The next Open.
        EXPECT_NO_THROW(pd::dbfRecoverFolder(proj.toStdString())) << what;
        EXPECT_EQ(ProjectRows(proj), before) << what;
        EXPECT_EQ(Leftovers(proj), QStringList()) << what;
        rec.clearCalls();
        OpenNewReview(review);
        EXPECT_TRUE(StartAndAccept(review)) << what;
        EXPECT_EQ(rec.texts(), QStringList()) << what;
        EXPECT_EQ(ProjectRows(proj), after) << what;
        ASSERT_LT(k, 1000);
    }
    EXPECT_GT(notUndone, 10);
}

// The station list's OK failing at any write step, and its undo failing too:
// one message says so; the window keeps its edits and its scratch table, a
// second OK is refused with the earlier save's message and stores nothing,
// and Cancel closes it without asking to save. After the next Open's
// recovery the project is all old and OK stores all.
TEST_F(CommitCrashTest, AStationListWhoseUndoFailsStaysUsableAndCancelAsksNothing)
{
    pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
    Reset();
    TProjectRows before, after;
    ASSERT_NO_FATAL_FAILURE(StoreStationEdits(proj, before, after));
    int notUndone = 0;
    for (int k = 1;; ++k) {
        const std::string what = "write step " + std::to_string(k);
        Reset();
        TListEditor e(StationListEditorConfig());
        EditStations(e);
        rec.clearCalls();
        g_step = g_failed = 0;
        g_failAt = k;
        pd::setDbfWriteFaultHook(FailThenTheUndo);
        bool stored = true;
        EXPECT_NO_THROW(stored = e.OKBtnClick()) << what;
        pd::setDbfWriteFaultHook(nullptr);
        if (g_failed == 0) {
            EXPECT_TRUE(stored) << what;
            EXPECT_EQ(ProjectRows(proj), after) << what;
            e.FormClose();
            break;
        }
        EXPECT_FALSE(stored) << what;
        QStringList shown = rec.texts();
        ASSERT_EQ(shown.size(), 1) << what << ": " << shown.join(" | ").toStdString();
        EXPECT_TRUE(e.ScratchTable().active()) << what;
        if (!HasJournal(proj)) {
            EXPECT_TRUE(shown[0].endsWith("No space left on device")) << what << ": " << shown[0].toStdString();
            e.FormClose();
            continue;
        }
        ++notUndone;
        EXPECT_TRUE(SaysTheSaveWasNotUndone(shown[0])) << what << ": " << shown[0].toStdString();
        const TProjectRows mixed = ProjectRows(proj);
        rec.clearCalls();
        EXPECT_FALSE(e.OKBtnClick()) << what;
        shown = rec.texts();
        ASSERT_EQ(shown.size(), 1) << what << ": " << shown.join(" | ").toStdString();
        EXPECT_TRUE(RefusesOverAnUndoneSave(shown[0])) << what << ": " << shown[0].toStdString();
        EXPECT_TRUE(e.ScratchTable().active()) << what;
        EXPECT_EQ(e.RowCount(), 19) << what;
        EXPECT_EQ(ProjectRows(proj), mixed) << what;
        rec.clearCalls();
        EXPECT_TRUE(e.CancelBtnClick()) << what;
        EXPECT_EQ(rec.texts(), QStringList()) << what;
        e.FormClose();

        EXPECT_NO_THROW(pd::dbfRecoverFolder(proj.toStdString())) << what;
        EXPECT_EQ(ProjectRows(proj), before) << what;
        EXPECT_EQ(Leftovers(proj), QStringList()) << what;
        TListEditor again(StationListEditorConfig());
        EditStations(again);
        rec.clearCalls();
        EXPECT_TRUE(again.OKBtnClick()) << what;
        EXPECT_EQ(rec.texts(), QStringList()) << what;
        again.FormClose();
        EXPECT_EQ(ProjectRows(proj), after) << what;
        ASSERT_LT(k, 1000);
    }
    EXPECT_GT(notUndone, 5);
}

namespace {

using savefaults::FailAfterAReplace;

} // namespace

// The windows that save several tables in one commit, on a copy of the example site.
class SaveNotUndoneTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        rec = std::make_unique<pd::ScriptedDialogs>(pd::ScriptedDialogs::Unscripted::Record);
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "the build has not written the example project";
        ASSERT_NO_FATAL_FAILURE(ExampleCopy());
        bool err = false;
        DefineProjectChemicalArrays(err);
        ASSERT_FALSE(err);
    }
    void TearDown() override
    {
        rec.reset();
        EditorTest::TearDown();
    }
    // Runs a save with the fault of FailAfterAReplace armed: nothing is
    // thrown, nothing stored, and one message tells that the save could not
    // be undone.
    void SaveFails(const std::function<bool()>& save)
    {
        rec->clearCalls();
        savefaults::Replaced = savefaults::Struck = false;
        pd::setDbfWriteFaultHook(FailAfterAReplace);
        bool stored = true;
        EXPECT_NO_THROW(stored = save());
        pd::setDbfWriteFaultHook(nullptr);
        ASSERT_TRUE(savefaults::Struck) << "no table was replaced before a write";
        EXPECT_FALSE(stored);
        const QStringList shown = rec->texts();
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        EXPECT_TRUE(SaysTheSaveWasNotUndone(shown[0])) << shown[0].toStdString();
        EXPECT_TRUE(HasJournal(proj));
    }
    // The station list's OK with MW-1 deleted, its save and its undo failing
    // (SaveFails): the project is left part old, part new.
    void FailAStationListSave()
    {
        TListEditor e(StationListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        ASSERT_TRUE(e.GoToName("MW-1"));
        e.DeleteBtnClick();
        e.PostBtnClick();
        SaveFails([&] { return e.OKBtnClick(); });
        CancelAsksNothing(e);
        e.FormClose();
    }
    // Cancel of a window with a scratch copy: it closes and asks nothing.
    void CancelAsksNothing(TCachedEditor& e)
    {
        EXPECT_TRUE(e.ScratchTable().active());
        rec->clearCalls();
        EXPECT_TRUE(e.CancelBtnClick());
        EXPECT_EQ(rec->texts(), QStringList());
    }
    // The station templates in a manager, one of them selected (its default
    // mark, which choosing it writes, left alone).
    static void StationTemplates(TGroupingsManager& m, const QString& selected = {})
    {
        GrpState().Mode = "TEMPLATE";
        GrpState().TypeIndex = 0;
        m.CreateSettingsForNewGroupType();
        m.OpenMemberEditor = [] { return false; };
        if (!selected.isEmpty()) {
            ASSERT_GE(m.Names.indexOf(selected), 0) << selected.toStdString();
            m.Selected = int(m.Names.indexOf(selected));
        }
    }
    // The members of "Transect at 80 m", MW-1 added.
    static void TransectWithMW1(TGrpItemsEditor& e)
    {
        TGroupingsManager m;
        StationTemplates(m);
        GrpState().CurrentGrpID = "00002";
        ASSERT_TRUE(e.DefineItemListArrays());
        e.FillSrcDestListBoxes();
        int line = -1;
        for (size_t i = 0; i < e.SrcMap.size(); ++i)
            if (e.Items[size_t(e.SrcMap[i])].Name == "MW-1")
                line = int(i);
        ASSERT_GE(line, 0);
        e.SetSrcSelected(line, true);
        e.StnIncludeBtnClick();
    }
    std::unique_ptr<pd::ScriptedDialogs> rec;
};

// Each window whose save fails and whose undo then fails too says so in its
// one message and stays up (no exception leaves it); a window with a scratch
// copy keeps it and closes on Cancel without asking to save. The next Open's
// recovery puts the project back as it was.
TEST_F(SaveNotUndoneTest, EveryWindowThatSavesTellsAFailedUndoAndStaysUp)
{
    const struct {
        const char* window;
        std::function<void()> run;
    } cases[] = {
        {"station list OK", [&] { FailAStationListSave(); }},
        {"coordinates OK",
         [&] {
             TCoordsEditor e;
             ASSERT_TRUE(e.FormShow());
             e.SetCoordName(1, "East");
             ASSERT_TRUE(e.SetCoords("00001", "5", "6"));
             e.PostBtnClick();
             SaveFails([&] { return e.OKBtnClick(); });
             CancelAsksNothing(e);
             e.FormClose();
         }},
        {"MCL values OK",
         [&] {
             TColumnGrid g(MCLGridConfig());
             ASSERT_TRUE(g.FormShow());
             ASSERT_TRUE(g.SetRowValue("00005", "3")); // Ethene: a value and its association, new
             SaveFails([&] { return g.OKBtnClick(); });
             CancelAsksNothing(g);
         }},
        {"template New",
         [&] {
             TGroupingsManager m;
             StationTemplates(m);
             SaveFails([&] { return m.NewEntry("Zeta"); });
         }},
        {"template Delete",
         [&] {
             TGroupingsManager m;
             StationTemplates(m, "Source Area Wells");
             SaveFails([&] { return m.DeleteEntry(); });
         }},
        {"template members OK",
         [&] {
             TGrpItemsEditor e(true);
             TransectWithMW1(e);
             SaveFails([&] { return e.OKBtnClick(); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const TProjectRows before = ProjectRows(proj);
        c.run();
        EXPECT_NO_THROW(pd::dbfRecoverFolder(proj.toStdString()));
        EXPECT_TRUE(ProjectRows(proj) == before);
        EXPECT_EQ(Leftovers(proj), QStringList());
    }
}

// While a save of the project is not undone, every window's save is refused
// with that save's message: nothing is thrown, nothing stored over the part
// old, part new tables. The next Open's recovery puts the project back.
TEST_F(SaveNotUndoneTest, EveryWindowRefusesToSaveOverASaveNotUndone)
{
    const TProjectRows before = ProjectRows(proj);
    ASSERT_NO_FATAL_FAILURE(FailAStationListSave());
    const TProjectRows mixed = ProjectRows(proj);
    ASSERT_NE(mixed, before);
    const struct {
        const char* window;
        std::function<bool()> save;
    } cases[] = {
        {"template Edit Name",
         [] {
             TGroupingsManager m;
             StationTemplates(m, "Plume Centerline");
             return m.EditEntryName("Plume Axis");
         }},
        {"template New",
         [] {
             TGroupingsManager m;
             StationTemplates(m);
             return m.NewEntry("Zeta");
         }},
        {"template Delete",
         [] {
             TGroupingsManager m;
             StationTemplates(m, "Source Area Wells");
             return m.DeleteEntry();
         }},
        {"template chosen",
         [] {
             TGroupingsManager m;
             StationTemplates(m, "Source Area Wells");
             m.ChooseEntry(0);
             return false;
         }},
        {"template members shown",
         [] {
             TGroupingsManager m;
             StationTemplates(m);
             GrpState().CurrentGrpID = "00002";
             TGrpItemsEditor e(true);
             return e.DefineItemListArrays();
         }},
        {"MCL values OK",
         [] {
             TColumnGrid g(MCLGridConfig());
             g.FormShow();
             g.SetRowValue("00005", "3");
             const bool stored = g.OKBtnClick();
             g.CancelBtnClick();
             return stored;
         }},
        {"coordinates OK",
         [] {
             TCoordsEditor e;
             e.FormShow();
             e.SetCoords("00002", "5", "6"); // MW-1 may be gone
             e.PostBtnClick();
             const bool stored = e.OKBtnClick();
             e.CancelBtnClick();
             e.FormClose();
             return stored;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        rec->clearCalls();
        bool stored = true;
        EXPECT_NO_THROW(stored = c.save());
        EXPECT_FALSE(stored);
        const QStringList shown = rec->texts();
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        EXPECT_TRUE(RefusesOverAnUndoneSave(shown[0])) << shown[0].toStdString();
        EXPECT_TRUE(ProjectRows(proj) == mixed);
    }
    EXPECT_NO_THROW(pd::dbfRecoverFolder(proj.toStdString()));
    EXPECT_TRUE(ProjectRows(proj) == before);
}

// The events window while a save of the project is not undone, used with keys
// and the mouse: choosing a template or an orientation says so once and lets
// nothing out of the window (a template box returns to the stored choice);
// Close closes it, storing nothing.
TEST_F(SaveNotUndoneTest, TheEventsWindowTellsARefusalOnceAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(FailAStationListSave());
    const TProjectRows mixed = ProjectRows(proj);
    TProjRoundsForm form;
    form.FormShow();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const auto toldOnce = [&](const char* what) {
        const QStringList shown = rec->texts();
        ASSERT_EQ(shown.size(), 1) << what << ": " << shown.join(" | ").toStdString();
        EXPECT_TRUE(RefusesOverAnUndoneSave(shown[0])) << what << ": " << shown[0].toStdString();
        rec->clearCalls();
    };
    for (QComboBox* box : {form.StnTemplateComboBox, form.ChemTemplateComboBox}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_GE(box->count(), 2);
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        const int was = box->currentIndex();
        rec->clearCalls();
        QTest::keyClick(QApplication::focusWidget(), was > 0 ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(box->currentIndex(), was);
        toldOnce("template chosen");
    }
    QTest::mouseClick(form.StationsRadio, Qt::LeftButton, {}, QPoint(6, form.StationsRadio->height() / 2));
    ASSERT_TRUE(form.StationsRadio->isChecked());
    toldOnce("orientation clicked");
    QTest::mouseClick(form.CloseBtn, Qt::LeftButton);
    toldOnce("Close");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(ProjectRows(proj) == mixed);
    EXPECT_NO_THROW(pd::dbfRecoverFolder(proj.toStdString()));
}

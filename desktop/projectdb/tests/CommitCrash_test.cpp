// Commits of several project tables killed at random moments: the import's
// Accept and the station list editor's OK with deletions run in a child that
// is killed (SIGKILL) at a random moment of its commit. After the recovery
// that Open runs, the project is all old or all new (every table's rows
// compared) and no temporary file is left. PD_COMMIT_KILLS sets the kills per
// commit (default 12); scripts/commit_kill_loop.sh runs it with more.
// The same commits failing while the program lives (a write failed through
// the engine's fault hook, a full disk, a read-only table) are rolled back at
// once, show one message, and a retry stores all of it.
#include "EditorTestSupport.h"
#include "ImportStatus.h"
#include "ProjStations.h"

#include <Child.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include <grp.h>
#include <pwd.h>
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
        ASSERT_TRUE(CopyFiles(proj, pristine));
    }
    void AddRows(const QString& table, const std::vector<std::string>& fields,
                 const std::vector<std::vector<std::string>>& rows)
    {
        AddTableRows(proj, table, fields, rows);
    }
    void Reset()
    {
        QDir(proj).removeRecursively();
        ASSERT_TRUE(CopyFiles(pristine, proj));
    }

    // The import of two new wells, coordinates and values of both events.
    static void ImportAccept(const std::function<void()>& ready)
    {
        const TImportWizardState state = TwoEventImportState();
        MakeTable(WorkTableFolder(), "TEMPTABL.dbf",
                  {Fc("STN_ID", 5), Fc("STN_NAME", 30), Fc("FIELD002", 15), Fc("FIELD003", 15), Fc("FIELD004", 15),
                   Fc("FIELD005", 15)},
                  {},
                  {{"00001", "MW-1", "999", "<0.02", "", "7"},
                   {"00000", "NEW-A", "100", "5", "6", "8"},
                   {"00000", "NEW-B", "200", "3", "", ""}});
        pd::DbfTable review;
        PointAtWorkTable(review, "TEMPTABL.dbf");
        review.open();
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
            ::_exit(0);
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

} // namespace

// OK failing at any write step of its commit: refused with one message naming
// the table and the cause, the project all old and nothing left behind, the
// window open with its edits; OK again stores all of it.
TEST_F(CommitCrashTest, StationListOKFailingAtAnyWriteIsAllOldAndARetryStoresAll)
{
    pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
    Reset();
    const TProjectRows before = ProjectRows(proj);
    {
        TListEditor e(StationListEditorConfig());
        EditStations(e);
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    const TProjectRows after = ProjectRows(proj);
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

// A real full disk: the project on a small tmpfs filled to a few kB short of
// what OK needs. Needs root (mount); skipped elsewhere.
TEST_F(CommitCrashTest, StationListOKOnAFullDiskIsAllOldAndStoresAllOnceThereIsRoom)
{
    const QString small = root + "/small";
    QDir().mkpath(small);
    if (::geteuid() != 0 || ::mount("tmpfs", small.toLocal8Bit().constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    struct Unmount {
        QString at;
        ~Unmount() { ::umount2(at.toLocal8Bit().constData(), MNT_DETACH); }
    } unmount{small};
    const QString site = small + "/site";
    ASSERT_TRUE(CopyFiles(pristine, site));
    const QString keepProject = ProjectFileName;
    ProjectFileName = site + "/Site.prj";
    const TProjectRows before = ProjectRows(site);
    pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
    const QString filler = small + "/filler";
    const auto freeKB = [&] {
        struct statvfs v{};
        ::statvfs(small.toLocal8Bit().constData(), &v);
        return long(v.f_bavail * v.f_frsize / 1024);
    };
    int refused = 0;
    for (const long leave : {8L, 24L, 64L, 128L, 196L}) {
        QDir(site).removeRecursively();
        QFile::remove(filler);
        ASSERT_TRUE(CopyFiles(pristine, site));
        {
            QFile f(filler);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (freeKB() > leave && f.write(block) == block.size())
                f.flush();
            f.resize(f.size() - std::max<qint64>(0, (leave - freeKB()) * 1024));
        }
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
    ASSERT_TRUE(CopyFiles(prog, reach + "/prog"));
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

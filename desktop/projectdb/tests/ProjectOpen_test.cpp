// Project > Open: the file loop, the upgrade of older databases, the load
// steps and their failures, tables held by another program, the
// range-selection digits.
#include "ProjDbTestSupport.h"
#include "ProjectLock.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "RefreshFlags.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include "../../testsupport/FolderWaits.h"

#include <Child.h>
#include <LockedFile.h>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QMdiArea>
#include <QProgressBar>
#include <QThreadPool>


#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace projdb_test;

namespace {

const QString kOpenFailed = " - file may be missing or in use by another program.";

// The files of the folders with their hashes, hidden ones too. SiteMap.set is
// left out: the project window writes its settings file when it opens.
std::map<QString, QByteArray> Snapshot(const QStringList& folders)
{
    std::map<QString, QByteArray> files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QFileInfo(path).fileName();
            if (name.compare(QStringLiteral("SiteMap.set"), Qt::CaseInsensitive) == 0)
                continue;
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            files[f.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
        }
    }
    return files;
}

} // namespace

class ProjectOpenTest : public ProjDbTest {
protected:
    QString prjPath() const { return proj + "/Site.prj"; }

    // A project of database version `version`: the .prj, the tables of the
    // creation steps (with2_2: also the four version-2.2 tables), two stations
    // and one chemistry event.
    void MakeProjectFiles(const QString& version, bool with2_2, const QString& siteMapFl = "0100")
    {
        MakeTable(proj, "Site.prj", ProjectDescFields(TProjDescRequired::None), {},
                  {{"", "R-1", "Old Site", "", "", "", "", version.toStdString(), siteMapFl.toStdString(), ""}});
        for (const TCreationStep& s : ProjectCreationSteps())
            if (!s.Table.Name.isEmpty())
                CreateTableFromSchema(proj, s.Table);
        if (with2_2)
            for (const TTableSchema& t : Version22Tables())
                CreateTableFromSchema(proj, t);
        AddRows("STATIONS.dbf", {"STN_ID", "STN_NAME"}, {{"00001", "MW-1"}, {"00002", "MW-2"}});
        AddRows("RND_CHEM.dbf", {"RNC_ID", "RNC_DESC"}, {{"00001", "Spring"}});
        AddRows("CHEMLIST.dbf", {"CHEM_ID", "CHEM_SNAME", "G_CHEMID", "D_UNITID", "ALPH_ORD"},
                {{"00001", "TCE", "00001", "00011", "TCE"}});
    }
    // The program and project folders moved under a folder of `name` that
    // user nobody reaches, whatever the folders above the checkout allow.
    void MoveToReachableFolders(const char* name)
    {
        const QString reach = QString::fromStdString(pdtest::reachableFolder(name).string());
        ASSERT_TRUE(QDir().mkpath(reach + "/prog"));
        for (const QFileInfo& fi : QDir(prog).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fi.filePath(), reach + "/prog/" + fi.fileName()));
        prog = reach + "/prog";
        pd::setProgramFolderOverride(prog);
        proj = reach + "/proj";
        ASSERT_TRUE(QDir().mkpath(proj));
        ProjectFileName = prjPath();
    }
    // As root the second user of a shared project is nobody, and the folders
    // move where nobody reaches them (`name`); otherwise this user is the
    // second one. Skips the test where there is no nobody.
    void PrepareSecondUser(const char* name)
    {
        root = ::geteuid() == 0;
        nobody = ::getpwnam("nobody");
        if (root && !nobody)
            GTEST_SKIP() << "no user to run as";
        if (root) {
            ASSERT_NO_FATAL_FAILURE(MoveToReachableFolders(name));
        }
    }
    // A project both users may change: its folder (of `folderMode`) and
    // its files every user may write.
    void ShareProjectFiles(mode_t folderMode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(proj).constData(), folderMode), 0) << std::strerror(errno);
        for (const QFileInfo& fi : QDir(proj).entryInfoList(QDir::Files | QDir::Hidden))
            ASSERT_EQ(::chmod(QFile::encodeName(fi.filePath()).constData(), 0666), 0) << fi.fileName().toStdString();
    }
    // Project > Open by the second user in a forked child, with `messages`
    // expected: the child's exit code, 1 for a test failure, 2 when the
    // project opened, 77 when it cannot run as nobody.
    int OpenAsSecondUser(const std::vector<QString>& messages = {})
    {
        // The pool's threads do not live on in the child, whose painting would
        // wait for them: emptied, the pool makes threads of the child's own.
        QThreadPool::globalInstance()->waitForDone();
        const pid_t child = pdtest::forkChild([&] {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                         ::setuid(nobody->pw_uid) != 0))
                ::_exit(77);
            ::alarm(120); // a child that hangs ends, and the test fails saying so
            Open(messages);
            ::_exit((::testing::Test::HasFailure() ? 1 : 0) | (SiteMapFormIsOpen ? 2 : 0));
        });
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool root = false;
    const passwd* nobody = nullptr;
    void AddRows(const QString& table, const std::vector<std::string>& fields,
                 const std::vector<std::vector<std::string>>& rows)
    {
        AddTableRows(proj, table, fields, rows);
    }
    // A commit of the project's tables killed before it ends: STATIONS emptied,
    // a row added to StnA_RNC; the journal stays in the folder.
    void CrashACommit()
    {
        const pid_t child = pdtest::forkChild([&] {
            pd::DbfCommitGroup commit(proj.toStdString());
            pd::DbfTable t;
            t.setDatabaseName(proj.toStdString());
            t.setTableName("STATIONS.dbf");
            t.emptyTable();
            t.setTableName("StnA_RNC.dbf");
            t.open();
            t.append();
            t.setString("ID_FLD", "00009");
            t.post();
            t.close();
            ::raise(SIGKILL); // before the commit ends
            ::_exit(0);
        });
        EXPECT_EQ(pdtest::waitChild(child), "signal 9");
    }
    void Open(const std::vector<QString>& messages = {})
    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile(prjPath());
        for (const QString& m : messages)
            dlg.expectMessage(m);
        PM_OpenClick(false);
    }
};

// The same, with the project commands behind the main window's menus.
class ProjectOpenMenuTest : public WithProjectDbCommands<ProjectOpenTest> {};

TEST_F(ProjectOpenTest, OpenLoadsTheProject)
{
    MakeProjectFiles("2.2", true, "1021");
    RefreshFlags[1][1] = true;
    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile([&](const pd::FileDialogRequest& r) {
               EXPECT_EQ(r.title, "Select Project to Open");
               return pd::FileDialogResult{true, proj + "/Nope.prj", 1};
           })
            .expectMessage("NOPE.PRJ could not be found.")
            .expectFile(prjPath());
        PM_OpenClick(false);
    }
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(MainForm->PanelText(0), "Old Site");
    EXPECT_FALSE(RefreshFlags[1][1]);
    EXPECT_EQ(StationCount, 2);
    EXPECT_EQ(ChemRoundCount, 1);
    EXPECT_EQ(ChemicalCount, 1);
    EXPECT_EQ(ProjectCoordUnitID, "00022");
    EXPECT_EQ(ConcUnitCount, 2);
    EXPECT_EQ(HalogenCount, 1);
    EXPECT_EQ(RefCount, 1);
    EXPECT_EQ(MainForm->ChemicalListComboBox->itemText(0), "TCE");
    EXPECT_DOUBLE_EQ(ProjChemMW[1], 131.4);
    EXPECT_EQ(RangeSelectionText(RangeSelectionSettings), "1021");
    EXPECT_TRUE(MainForm->PM_Close->isEnabled());

    // The next Open starts in the last project's folder with its file name.
    TSiteMapForm* first = SiteMapForm;
    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile([&](const pd::FileDialogRequest& r) {
            EXPECT_EQ(r.initialDir, proj);
            EXPECT_EQ(r.fileName, "Site.prj");
            return pd::FileDialogResult{true, prjPath(), 1};
        });
        PM_OpenClick(false);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(SiteMapFormIsOpen);
    EXPECT_NE(SiteMapForm, nullptr);
    EXPECT_NE(SiteMapForm, first);
    EXPECT_EQ(MainForm->MdiArea->subWindowList().size(), 1);

    PM_CloseClick();
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_EQ(MainForm->PanelText(0), "");
    EXPECT_FALSE(MainForm->PM_Close->isEnabled());
}

TEST_F(ProjectOpenTest, PathLongerThanTheProgramKeepsIsRefused)
{
    QString deep = proj;
    while (deep.size() <= 250)
        deep += "/folder_of_some_length";
    QDir().mkpath(deep);
    MakeProjectFiles("2.2", true);
    QFile::copy(prjPath(), deep + "/Site.prj");
    ProjectFileName = "unchanged";
    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile(deep + "/Site.prj")
            .expectMessage("The project path is longer than 250 characters; please choose a shorter one.")
            .expectFile(std::nullopt);
        PM_OpenClick(false);
    }
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_EQ(ProjectFileName, "unchanged");
}

TEST_F(ProjectOpenTest, Version21IsUpgradedWithItsDataKept)
{
    MakeProjectFiles("2.1", false);
    const auto stations = Rows(proj, "STATIONS.dbf");
    Open();
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(Rows(proj, "Site.prj"), std::vector<std::string>({"|R-1|Old Site|||||2.2|0100|"}));
    for (const char* t : {"StnA_RNG.dbf", "StnA_TMF.dbf"})
        EXPECT_EQ(Rows(proj, t, "ByID"), std::vector<std::string>({"00001|", "00002|"})) << t;
    EXPECT_TRUE(Rows(proj, "RND_GWE.dbf").empty());
    EXPECT_TRUE(Rows(proj, "TMP_FLWP.dbf").empty());
    EXPECT_EQ(Rows(proj, "STATIONS.dbf"), stations);
    EXPECT_EQ(Rows(proj, "RND_CHEM.dbf").size(), 1u);
    EXPECT_EQ(FilesIn(proj).size(), 25);
}

TEST_F(ProjectOpenTest, UpgradeNeverDestroysDataOfTheNewerTables)
{
    for (const QString& version : {QString(""), QString("  "), QString("x")}) {
        QDir(proj).removeRecursively();
        QDir().mkpath(proj);
        MakeProjectFiles(version, true);
        AddRows("RND_GWE.dbf", {"RNG_ID", "RNG_DESC"}, {{"00001", "March"}});
        AddRows("TMP_FLWP.dbf", {"TMF_ID", "TMF_DESC"}, {{"00001", "Path A"}});
        AddRows("StnA_RNG.dbf", {"ID_FLD", "ASSOC_ID"}, {{"00001", ".1."}});
        Open();
        PM_CloseClick();
        EXPECT_EQ(Rows(proj, "RND_GWE.dbf").size(), 1u);
        EXPECT_EQ(Rows(proj, "TMP_FLWP.dbf").size(), 1u);
        EXPECT_EQ(Rows(proj, "StnA_RNG.dbf", "ByID"), std::vector<std::string>({"00001|.1.", "00002|"}));
        EXPECT_EQ(Rows(proj, "StnA_TMF.dbf", "ByID"), std::vector<std::string>({"00001|", "00002|"}));
        EXPECT_EQ(Rows(proj, "Site.prj").at(0), "|R-1|Old Site|||||2.2|0100|");
    }
}

TEST_F(ProjectOpenTest, UpgradeThatCannotFinishIsTriedAgain)
{
    MakeProjectFiles("", true);
    {
        LockHolder lock(proj + "/StnA_TMF.dbf");
        ASSERT_TRUE(lock.locked());
        Open({"ERROR: Could not open StnA_TMF.dbf" + kOpenFailed});
        EXPECT_EQ(Rows(proj, "Site.prj").at(0), "|R-1|Old Site||||||0100|"); // version not yet written
        EXPECT_EQ(ChemicalListComboBox()->count(), 0);                     // the load stopped
        PM_CloseClick();
    }
    Open();
    EXPECT_EQ(Rows(proj, "Site.prj").at(0), "|R-1|Old Site|||||2.2|0100|");
    EXPECT_EQ(Rows(proj, "StnA_RNG.dbf", "ByID"), std::vector<std::string>({"00001|", "00002|"}));
    EXPECT_EQ(Rows(proj, "StnA_TMF.dbf", "ByID"), std::vector<std::string>({"00001|", "00002|"}));
}

TEST_F(ProjectOpenTest, VersionComparison)
{
    const std::pair<const char*, bool> cases[] = {
        {"2.1", true}, {"2.2", false}, {" 2.2 ", false}, {"", true}, {"abc", true},
        {"2", true},   {"2.10", false}, {"10.0", false}, {"3", false},
    };
    for (const auto& [v, below] : cases)
        EXPECT_EQ(DatabaseVersionBelow(v, "2.2"), below) << v;
}

TEST_F(ProjectOpenTest, EachLoadFailureStopsWithItsMessage)
{
    struct Case {
        const char* missing;
        const char* abort;
    };
    const Case cases[] = {
        {"CN_UNITS.dbf", "ERROR in Unit arrays - opening of Project Database was aborted."},
        {"CHEMbase.dbf", "ERROR in HALObase arrays - opening of Project Database was aborted."},
        {"REFbase.dbf", "ERROR in REFbase arrays - opening of Project Database was aborted."},
        {"CHB00002.dbf", "ERROR in Chemical array - opening of Project Database was aborted."},
    };
    MakeProjectFiles("2.2", true);
    for (const Case& c : cases) {
        MakeGlobalTables(prog);
        QFile::remove(prog + "/" + c.missing);
        RefCount = -7;
        ChemicalListComboBox()->clear();
        Open({QString("ERROR: Could not open ") + c.missing + kOpenFailed, c.abort});
        EXPECT_TRUE(SiteMapFormIsOpen) << c.missing; // the window stays open
        const QString missing = c.missing;
        if (missing != "CHB00002.dbf") {
            EXPECT_EQ(ChemicalListComboBox()->count(), 0) << c.missing; // later loads did not run
        }
        if (missing == "CN_UNITS.dbf" || missing == "CHEMbase.dbf") {
            EXPECT_EQ(RefCount, -7);
        }
        PM_CloseClick();
    }
}

TEST_F(ProjectOpenTest, TableHeldByAnotherProgram)
{
    MakeProjectFiles("2.2", true);
    // A global table: its load step fails, the window stays, nothing changes.
    {
        const auto before = Snapshot({proj, prog});
        LockHolder lock(prog + "/REFbase.dbf");
        ASSERT_TRUE(lock.locked());
        Open({"ERROR: Could not open REFbase.dbf" + kOpenFailed,
              "ERROR in REFbase arrays - opening of Project Database was aborted."});
        EXPECT_TRUE(SiteMapFormIsOpen);
        PM_CloseClick();
        EXPECT_EQ(Snapshot({proj, prog}), before);
    }
    // A project table: the project window is not made.
    for (const char* table : {"CHEMLIST.dbf", "Site.prj"}) {
        const auto before = Snapshot({proj, prog});
        LockHolder lock(proj + "/" + table);
        ASSERT_TRUE(lock.locked());
        Open({QString("ERROR: Could not open ") + table + kOpenFailed});
        EXPECT_FALSE(SiteMapFormIsOpen) << table;
        EXPECT_EQ(SiteMapForm, nullptr);
        EXPECT_EQ(MainForm->MdiArea->subWindowList().size(), 0);
        EXPECT_FALSE(MainForm->ProgressBar->isVisible());
        EXPECT_EQ(Snapshot({proj, prog}), before);
    }
}

namespace {
// Ends a test's child program on every way out of the test, and closes the
// parent's end of the pipe it reports on. pid 0: already ended.
struct EndChild {
    pid_t pid;
    int fd;
    ~EndChild()
    {
        ::close(fd);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            pdtest::waitChild(pid);
        }
    }
};
} // namespace

TEST_F(ProjectOpenMenuTest, AProjectOpenInAnotherProgramIsRefusedWithNothingChanged)
{
    MakeProjectFiles("2.2", true);
    // Another program opens the project (takes the lock Open takes) and holds it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0) << std::strerror(errno);
    const pid_t other = pdtest::forkChild([&] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(ready[0]);
        TProjectLock lock;
        const char ok = LockProjectFolder(proj, lock) ? 'y' : 'n';
        HoldProjectLock(std::move(lock));
        (void)!::write(ready[1], &ok, 1);
        if (ok == 'y')
            ::pause();
        ::_exit(0);
    });
    ::close(ready[1]);
    EndChild otherEnds{other, ready[0]};
    ASSERT_GT(other, 0) << std::strerror(errno);
    char ok = 'n';
    if (::read(ready[0], &ok, 1) != 1) {
        otherEnds.pid = 0;
        FAIL() << "the other program ended before it locked the project: " << pdtest::waitChild(other);
    }
    ASSERT_EQ(ok, 'y') << "the other program did not lock the project";
    // The held project is named as its file is written, whatever the case typed.
    const QString message =
        "Site.prj is open in another program. It can be opened here only after that program closes it.";
    const auto before = Snapshot({proj, prog});
    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile(proj + "/SITE.PRJ").expectMessage(message);
        MainForm->PM_Open->trigger();
    }
    EXPECT_FALSE(SiteMapFormIsOpen);
    // New over it, or beside it in its folder: refused before any delete question.
    for (const QString& name : {QStringLiteral("Site.prj"), QStringLiteral("Other.prj")}) {
        pd::ScriptedDialogs dlg;
        dlg.expectFile(proj + "/" + name).expectMessage(message);
        MainForm->PM_New->trigger();
        EXPECT_FALSE(SiteMapFormIsOpen) << name.toStdString();
    }
    EXPECT_EQ(Snapshot({proj, prog}), before);

    // The other program is killed: the system dropped its lock, the project opens.
    ::kill(other, SIGKILL);
    otherEnds.pid = 0;
    EXPECT_EQ(pdtest::waitChild(other), "signal 9");
    Open();
    ASSERT_TRUE(SiteMapFormIsOpen);
    // Now this program holds it: another one is refused; Close lets it in.
    const auto tryLock = [&] {
        const pid_t p = pdtest::forkChild([&] {
            TProjectLock lock;
            ::_exit(lock.Acquire(proj) ? 0 : 1);
        });
        int status = 0;
        ::waitpid(p, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_FALSE(tryLock());
    Open(); // the same project again: closed and reopened, still held
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_FALSE(tryLock());
    MainForm->PM_Close->trigger();
    EXPECT_FALSE(QFileInfo::exists(proj + "/.kaldorin.lock")); // gone with the lock
    EXPECT_TRUE(tryLock());
}

// A user whose umask shares nothing opens a project in a folder every user
// may write: its lock file can still be opened and tested by the others, so a
// second user is told the project is open elsewhere (may that user write the
// folder or not), and opens it once the first user's program was killed. A lock file that exists but cannot be
// opened here (left 0600 by another user's program) refuses Open with a
// message naming it, and nothing changes: it is never taken for a folder with
// nowhere to lock. As root the second user is nobody; otherwise the lock file
// is one even its owner cannot open.
TEST_F(ProjectOpenTest, TheProjectLockHoldsForEveryUmask)
{
    ASSERT_NO_FATAL_FAILURE(PrepareSecondUser("project_open_umask"));
    if (IsSkipped())
        return;
    MakeProjectFiles("2.2", true);
    ASSERT_NO_FATAL_FAILURE(ShareProjectFiles(0777));
    const QString lockFile = proj + "/.kaldorin.lock";

    // The first user's program holds the project. It says whether it took
    // the lock, or why not, and ends with the test (or with this process).
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0) << std::strerror(errno);
    const pid_t first = pdtest::forkChild([&] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(ready[0]);
        ::umask(077);
        TProjectLock lock;
        const bool ok = LockProjectFolder(proj, lock);
        const std::string said = ok ? "y"
                                 : lock.UnopenableLockFile().isEmpty()
                                     ? "n: another program holds it"
                                     : "n: " + (lock.UnopenableLockFile() + ": " + lock.UnopenableWhy()).toStdString();
        HoldProjectLock(std::move(lock));
        (void)!::write(ready[1], said.data(), said.size());
        if (ok)
            ::pause();
        ::_exit(0);
    });
    ::close(ready[1]);
    EndChild firstEnds{first, ready[0]};
    ASSERT_GT(first, 0) << std::strerror(errno);
    char said[512] = {};
    const ssize_t n = ::read(ready[0], said, sizeof said - 1);
    if (n <= 0) {
        firstEnds.pid = 0;
        FAIL() << "the first user's program ended before it locked the project: " << pdtest::waitChild(first);
    }
    ASSERT_EQ(std::string(said), "y") << "the first user's program did not lock the project";
    struct stat sb{};
    ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0666u);

    const auto before = Snapshot({proj, prog});
    // Whether or not the second user may write the folder.
    int held[2] = {};
    for (const mode_t folderMode : {0777, 0555}) {
        ::chmod(QFile::encodeName(proj).constData(), folderMode);
        held[folderMode == 0555] = OpenAsSecondUser({ProjectOpenElsewhereMessage("Site.prj")});
    }
    ::chmod(QFile::encodeName(proj).constData(), 0777);
    ::kill(first, SIGKILL);
    firstEnds.pid = 0;
    EXPECT_EQ(pdtest::waitChild(first), "signal 9");
    if (held[0] == 77)
        GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(held[0], 0) << "1: another message, 2: the project opened";
    EXPECT_EQ(held[1], 0) << "read-only folder; 1: another message, 2: the project opened";
    EXPECT_EQ(Snapshot({proj, prog}), before);
    ASSERT_TRUE(QFile::exists(lockFile)); // the killed program's
    EXPECT_EQ(OpenAsSecondUser({}), 2) << "1: a message, 0: the project was not opened";

    // A lock file this user cannot open.
    pdtest::writeFile(QFile::encodeName(lockFile).toStdString(), "");
    ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), root ? 0600 : 0), 0);
    const auto left = Snapshot({proj, prog});
    const QString message = "Site.prj may be open in another program: its lock file " + lockFile +
                            " cannot be opened here (Permission denied). Open it once that program has closed it; "
                            "if no program has it open, the lock file's owner can remove it.";
    EXPECT_EQ(OpenAsSecondUser({message}), 0) << "1: another message, 2: the project opened";
    EXPECT_EQ(Snapshot({proj, prog}), left);
    EXPECT_TRUE(QFile::exists(lockFile));
    if (!root) {
        TProjectLock refused;
        EXPECT_FALSE(refused.Acquire(proj));
        EXPECT_EQ(refused.UnopenableLockFile(), lockFile);
        ::chmod(QFile::encodeName(lockFile).constData(), 0600);
    }
}

// The lock file made under its name, as where the folder takes no unnamed
// file: between its create and its lock another program opens the project
// and closes it, which removes the name. The lock this program then takes
// on a file without a name guards nothing: it looks the name up again, so
// that no third program finds the project free while it is open here. Close
// removes the name only while it is still this program's file.
namespace {
bool IsLockFile(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName() == ".kaldorin.lock";
}
struct LetAnotherProgramIn {
    static inline QString folder;
    static inline int entered = 0;
    static inline std::string otherEnded;
    static int Hook(pd::LockedFileStep step, const std::string& path)
    {
        if (step != pd::LockedFileStep::Lock || !IsLockFile(path) || entered++ > 0)
            return 0;
        const pid_t other = pdtest::forkChild([] {
            TProjectLock lock;
            const bool took = lock.Acquire(folder);
            lock.Release(); // the project closed again
            ::_exit(took ? 0 : 1);
        });
        otherEnded = pdtest::waitChild(other);
        return 0;
    }
};
struct HookReset {
    ~HookReset() { pd::setLockedFileHook(nullptr); }
};
// Whether another program may take the lock of `folder` now.
bool AnotherProgramLocks(const QString& folder)
{
    const pid_t p = pdtest::forkChild([&] {
        TProjectLock lock;
        const bool took = lock.Acquire(folder);
        lock.Release();
        ::_exit(took ? 0 : 1);
    });
    return pdtest::waitChild(p) == "exit 0";
}
} // namespace

TEST_F(ProjectOpenTest, ALockFileAnotherProgramTookAndRemovedBeforeItWasLockedIsNotHeld)
{
    MakeProjectFiles("2.2", true);
    const QString lockFile = proj + "/.kaldorin.lock";
    LetAnotherProgramIn::folder = proj;
    LetAnotherProgramIn::entered = 0;
    LetAnotherProgramIn::otherEnded.clear();
    {
        const HookReset reset;
        pd::setLockedFileHook(LetAnotherProgramIn::Hook);
        Open();
    }
    ASSERT_GT(LetAnotherProgramIn::entered, 0) << "the lock file was not made under its name";
    EXPECT_EQ(LetAnotherProgramIn::otherEnded, "exit 0") << "the other program did not take the new file's lock";
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_TRUE(pd::fileLockHeld(QFile::encodeName(lockFile).toStdString())) << "the held file has no name";
    EXPECT_FALSE(AnotherProgramLocks(proj)) << "two programs hold the project";
    PM_CloseClick();
    EXPECT_FALSE(QFile::exists(lockFile));
    EXPECT_TRUE(AnotherProgramLocks(proj));

    // The name taken by another file while the project is open: Close leaves it.
    Open();
    ASSERT_TRUE(SiteMapFormIsOpen);
    const QString other = proj + "/.kaldorin.lock.other";
    pdtest::writeFile(QFile::encodeName(other).toStdString(), "another program's");
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(lockFile).constData()), 0);
    PM_CloseClick();
    EXPECT_EQ(pdtest::readFile(QFile::encodeName(lockFile).toStdString()), "another program's");
}

// A lock file that cannot be made or locked here refuses Open with the cause
// and names the file, and nothing changes; only where no file system lock
// exists does the project open unlocked. A link to nothing under the lock
// file's name is named as what is in the way.
namespace {
struct LockFaults {
    static inline pd::LockedFileStep step{};
    static inline int error = 0;
    static int Hook(pd::LockedFileStep s, const std::string& path) { return s == step && IsLockFile(path) ? error : 0; }
};
} // namespace

TEST_F(ProjectOpenTest, ALockFileThatCannotBeMadeOrLockedRefusesOpenWithItsCause)
{
    MakeProjectFiles("2.2", true);
    const QString lockFile = proj + "/.kaldorin.lock";
    const auto before = Snapshot({proj, prog});
    struct Case {
        pd::LockedFileStep step;
        int error;
        const char* cause; // empty: the project opens, unlocked
    };
    const Case cases[] = {
        {pd::LockedFileStep::Create, ENOSPC, "No space left on device"},
        {pd::LockedFileStep::Create, EDQUOT, "Disk quota exceeded"},
        {pd::LockedFileStep::Create, EIO, "Input/output error"},
        {pd::LockedFileStep::Create, EMFILE, "Too many open files"},
        {pd::LockedFileStep::Create, EACCES, "Permission denied"},
        {pd::LockedFileStep::Lock, EIO, "Input/output error"},
        {pd::LockedFileStep::Lock, ENOLCK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        LockFaults::step = c.step;
        LockFaults::error = c.error;
        {
            const HookReset reset;
            pd::setLockedFileHook(LockFaults::Hook);
            const QString message =
                "Site.prj was not opened: its lock file " + lockFile + " cannot be made here (" + c.cause + ").";
            Open(*c.cause ? std::vector<QString>{message} : std::vector<QString>{});
        }
        EXPECT_EQ(SiteMapFormIsOpen, !*c.cause);
        EXPECT_FALSE(QFile::exists(lockFile));
        PM_CloseClick();
        EXPECT_EQ(Snapshot({proj, prog}), before);
    }

    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(lockFile).constData()), 0);
    Open({"Site.prj was not opened: its lock file " + lockFile +
          " cannot be made here (a link to a missing file stands in its place)."});
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_EQ(Snapshot({proj, prog}), before);
    ASSERT_TRUE(QFile::remove(lockFile));
    Open();
    EXPECT_TRUE(SiteMapFormIsOpen);
}

// A lock file that can be opened here only for reading, on a file system
// that locks only files open for writing (NFS answers EBADF): the lock
// cannot be tested, so Open is refused with why the file cannot be opened
// for writing. As root the second user is nobody; otherwise the lock file is
// one its owner may only read.
TEST_F(ProjectOpenTest, ALockFileThatCanBeOpenedOnlyForReadingWhereLocksNeedWritingRefusesOpen)
{
    ASSERT_NO_FATAL_FAILURE(PrepareSecondUser("project_open_readonly_lock"));
    if (IsSkipped())
        return;
    MakeProjectFiles("2.2", true);
    ASSERT_NO_FATAL_FAILURE(ShareProjectFiles(0777));
    const QString lockFile = proj + "/.kaldorin.lock";
    pdtest::writeFile(QFile::encodeName(lockFile).toStdString(), "");
    ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0444), 0);
    const auto before = Snapshot({proj, prog});
    LockFaults::step = pd::LockedFileStep::Lock;
    LockFaults::error = EBADF;
    const HookReset reset;
    pd::setLockedFileHook(LockFaults::Hook);
    const int outcome = OpenAsSecondUser(
        {"Site.prj may be open in another program: its lock file " + lockFile +
         " cannot be opened here (Permission denied). Open it once that program has closed it; if no program has "
         "it open, the lock file's owner can remove it."});
    if (outcome == 77)
        GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(outcome, 0) << "1: another message, 2: the project opened";
    EXPECT_EQ(Snapshot({proj, prog}), before);
    EXPECT_TRUE(QFile::exists(lockFile));
}

TEST_F(ProjectOpenTest, OpenFinishesACommitACrashInterrupted)
{
    MakeProjectFiles("2.2", true);
    const auto stations = Rows(proj, "STATIONS.dbf");
    const auto rnc = Rows(proj, "StnA_RNC.dbf");
    CrashACommit();
    ASSERT_TRUE(Rows(proj, "STATIONS.dbf").empty());
    // The journal and the kept old tables of the crashed commit.
    const auto crashLeft = [&] {
        QStringList left = QDir(proj).entryList({".*"}, QDir::Files | QDir::Hidden);
        left.removeAll(".kaldorin.lock");
        return left;
    };
    ASSERT_FALSE(crashLeft().isEmpty());
    Open();
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(StationCount, 2);
    EXPECT_EQ(Rows(proj, "STATIONS.dbf"), stations);
    EXPECT_EQ(Rows(proj, "StnA_RNC.dbf"), rnc);
    EXPECT_EQ(crashLeft(), QStringList());
}

TEST_F(ProjectOpenTest, RangeSelectionDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0100", "0100"}, {"1121", "1121"}, {" 0012 ", "0012"}, {"12", "1111"}, {"", "1111"},
        {"01000", "1111"}, {"ab12", "1111"}, {"2000", "1111"}, {"0030", "1111"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(RangeSelectionText(ParseRangeSelectionText(text)), expected) << text;

    MakeProjectFiles("2.2", true, "12");
    LoadRangeSelectionSettings();
    EXPECT_EQ(RangeSelectionText(RangeSelectionSettings), "1111");
    RangeSelectionSettings = {1, 0, 2, 1};
    SaveRangeSelectionSettings();
    EXPECT_EQ(Rows(proj, "Site.prj").at(0), "|R-1|Old Site|||||2.2|1021|");
    RangeSelectionSettings = {};
    LoadRangeSelectionSettings();
    EXPECT_EQ(RangeSelectionText(RangeSelectionSettings), "1021");
}

// A copy of a project whose save a crash interrupted, in a folder this program
// cannot write (a read-only copy; another user's folder that holds its lock
// file): Open refuses it with a message, reads and changes nothing. Where the
// folder can be written, the next Open undoes the save.
TEST_F(ProjectOpenTest, AnUnfinishedSaveInAFolderThatCannotBeWrittenIsRefused)
{
    if (::geteuid() == 0) {
        ASSERT_NO_FATAL_FAILURE(MoveToReachableFolders("project_open"));
    }
    MakeProjectFiles("2.2", true);
    const auto stations = Rows(proj, "STATIONS.dbf");
    CrashACommit();
    ASSERT_TRUE(Rows(proj, "STATIONS.dbf").empty());
    const QString lockFile = proj + "/.kaldorin.lock";
    const QString message =
        "Site.prj holds an unfinished save: a program ended while saving it, so its tables may be part old, part "
        "new. Its folder cannot be written here, so the save cannot be undone. Open it where its folder can be "
        "written.";
    const bool root = ::geteuid() == 0;
    for (const bool withLockFile : {false, true}) {
        SCOPED_TRACE(withLockFile ? "lock file present" : "no lock file");
        if (withLockFile)
            QFile(lockFile).open(QIODevice::WriteOnly);
        else
            QFile::remove(lockFile);
        const auto before = Snapshot({proj, prog});
        // Open as a user who cannot write the folder: root ignores modes, so a
        // child drops to nobody; another user changes the folder's mode.
        int outcome = 0; // 1: a test failure, 2: the project opened
        if (root) {
            const pid_t child = pdtest::forkChild([&] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
                    ::access(QFile::encodeName(prjPath()).constData(), R_OK) != 0)
                    ::_exit(77);
                Open({message});
                ::_exit((::testing::Test::HasFailure() ? 1 : 0) | (SiteMapFormIsOpen ? 2 : 0));
            });
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 77)
                GTEST_SKIP() << "cannot run as an unprivileged user here";
            outcome = WEXITSTATUS(status);
        } else {
            const auto mode = QFile::permissions(proj);
            QFile::setPermissions(proj, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            Open({message});
            QFile::setPermissions(proj, mode);
            outcome = SiteMapFormIsOpen ? 2 : 0;
        }
        EXPECT_EQ(outcome & 1, 0) << "the message was not the expected one";
        EXPECT_EQ(outcome & 2, 0) << "the project opened";
        EXPECT_EQ(Snapshot({proj, prog}), before);
        EXPECT_EQ(QFile::exists(lockFile), withLockFile);
        EXPECT_TRUE(Rows(proj, "STATIONS.dbf").empty());
    }
    Open();
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(Rows(proj, "STATIONS.dbf"), stations);
}

// A crashed save whose undo cannot be done now: a step of it fails (an I/O
// error), or its journal can be neither read nor locked (another user's).
// Open says so and refuses the project, keeping the journal and the old
// tables; once the cause is gone, the next Open undoes the save.
TEST_F(ProjectOpenTest, AnUnfinishedSaveThatCannotBeUndoneNowIsRefusedAndKept)
{
    MakeProjectFiles("2.2", true);
    const auto stations = Rows(proj, "STATIONS.dbf");
    CrashACommit();
    ASSERT_TRUE(Rows(proj, "STATIONS.dbf").empty());
    const QStringList journals = QDir(proj).entryList({".pdjournal-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(journals.size(), 1);
    const QString journal = proj + "/" + journals[0];
    const QString stationsBackup = proj + "/.STATIONS.dbf.pdold-" + journals[0].right(6);
    ASSERT_TRUE(QFile::exists(stationsBackup));

    // The journal as another user's, which this one cannot read: a link to
    // itself fails to open even as root.
    const QString aside = journal + "-aside";
    ASSERT_TRUE(QFile::rename(journal, aside));
    ASSERT_EQ(::symlink(QFile::encodeName(journals[0]).constData(), QFile::encodeName(journal).constData()), 0);
    // The folder can be written: the message says whose journal cannot be read.
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    Open({"Site.prj holds an unfinished save whose journal (" + journals[0] + ", of user " +
          QString::fromLocal8Bit(me->pw_name) +
          ") cannot be read here (Too many levels of symbolic links), so its tables may be part old, part new. It "
          "was not opened; nothing in it was changed. Open it as that user, whose program can undo the save."});
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_TRUE(Rows(proj, "STATIONS.dbf").empty());
    EXPECT_TRUE(QFile::exists(stationsBackup));
    ASSERT_TRUE(QFile::remove(journal));
    ASSERT_TRUE(QFile::rename(aside, journal));

    // The old STATIONS cannot be put back.
    pd::setDbfWriteFaultHook([](pd::DbfWriteStep step, const std::string& path) {
        const std::string name = "/STATIONS.dbf";
        return step == pd::DbfWriteStep::Rename && path.size() > name.size() &&
                       path.compare(path.size() - name.size(), name.size(), name) == 0
                   ? EIO
                   : 0;
    });
    Open({ProjectSaveNotUndoneMessage(
        "Site.prj", "the interrupted save could not be undone: cannot put back STATIONS.dbf: Input/output error")});
    pd::setDbfWriteFaultHook(nullptr);
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_TRUE(QFile::exists(journal));
    EXPECT_TRUE(QFile::exists(stationsBackup));

    Open();
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(Rows(proj, "STATIONS.dbf"), stations);
    QStringList left = QDir(proj).entryList({".*"}, QDir::Files | QDir::Hidden);
    left.removeAll(".kaldorin.lock");
    EXPECT_EQ(left, QStringList());
}

// Another user's program killed as it made its journal, or a table's new
// file, left them 0600, the journal empty: this user, who may write the
// folder, opens the project without a message, and the temporary file,
// untouched for an hour, goes. As root the other user is root and this one
// nobody; otherwise the files are ones that even their owner cannot open.
TEST_F(ProjectOpenTest, AnotherUsersEmptyJournalAndTemporaryFileRefuseNoOpen)
{
    ASSERT_NO_FATAL_FAILURE(PrepareSecondUser("project_open_other"));
    if (IsSkipped())
        return;
    MakeProjectFiles("2.2", true);
    const auto stations = Rows(proj, "STATIONS.dbf");
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(proj).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        for (const QFileInfo& fi : QDir(proj).entryInfoList(QDir::Files | QDir::Hidden))
            ASSERT_EQ(::chown(QFile::encodeName(fi.filePath()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const QString journal = proj + "/.pdjournal-Ab12Cd", temp = proj + "/.STATIONS.dbf.pdtmp-Ab12Cd";
    pdtest::writeFile(QFile::encodeName(journal).toStdString(), "");
    pdtest::writeFile(QFile::encodeName(temp).toStdString(), "part of a table");
    std::filesystem::last_write_time(QFile::encodeName(temp).toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    for (const QString& f : {journal, temp})
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), root ? 0600 : 0), 0);
    const int outcome = OpenAsSecondUser();
    if (outcome == 77)
        GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(outcome, 2) << "1: a message, 2: the project opened";
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(QFile::exists(journal)); // it may be a live writer's for all this user knows
    EXPECT_EQ(Rows(proj, "STATIONS.dbf"), stations);
}

// The tables' owner's save killed in a shared folder with the sticky bit
// (mode 1777, tables 0666): another user may write the folder but may not
// rename or remove the owner's files there, so only the owner can undo the
// save. That user's Open says so (whose file, which folder rule) and changes
// nothing; the owner's next Open undoes the save. As root the owner is root
// and the other user nobody; otherwise there is no other user to be.
TEST_F(ProjectOpenTest, AnotherUsersUnfinishedSaveInAStickyFolderIsLeftToThatUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to save as one user and open as another";
    ASSERT_NO_FATAL_FAILURE(PrepareSecondUser("project_open_sticky"));
    if (IsSkipped())
        return;
    MakeProjectFiles("2.2", true);
    const auto stations = Rows(proj, "STATIONS.dbf");
    ASSERT_NO_FATAL_FAILURE(ShareProjectFiles(01777));
    CrashACommit();
    const QStringList journals = QDir(proj).entryList({".pdjournal-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(journals.size(), 1);
    const auto before = Snapshot({proj, prog});
    const int outcome = OpenAsSecondUser(
        {"Site.prj holds an unfinished save whose journal (" + journals[0] +
         ", of user root) only another user can undo here (.STATIONS.dbf.pdold-" + journals[0].right(6) +
         " is user root's, and in its folder (mode 1777, sticky) only a file's owner may replace or remove it), so "
         "its tables may be part old, part new. It was not opened; nothing in it was changed. Open it as that user, "
         "whose program can undo the save."});
    if (outcome == 77)
        GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(outcome, 0) << "1: not that message, 2: the project opened";
    EXPECT_EQ(Snapshot({proj, prog}), before);
    EXPECT_TRUE(Rows(proj, "STATIONS.dbf").empty());

    Open();
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(Rows(proj, "STATIONS.dbf"), stations);
    QStringList left = QDir(proj).entryList({".*"}, QDir::Files | QDir::Hidden);
    left.removeAll(".kaldorin.lock");
    EXPECT_EQ(left, QStringList());
}

// A write of SiteMap.set a crash stopped where no unnamed temporary file
// could be made (exFAT) leaves "SiteMap.set.XXXXXX": Open removes it, as it
// removes the engine's temporary files.
TEST_F(ProjectOpenTest, OpenRemovesTheTemporaryFilesOfSiteMapSettings)
{
    MakeProjectFiles("2.2", true);
    for (const char* name : {"SiteMap.set.a1B2c3", "sitemap.SET.Zz9Yy8", "SiteMap.set.bak", "SiteMap.settings"})
        QFile(proj + "/" + name).open(QIODevice::WriteOnly);
    Open();
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_FALSE(QFile::exists(proj + "/SiteMap.set.a1B2c3"));
    EXPECT_FALSE(QFile::exists(proj + "/sitemap.SET.Zz9Yy8"));
    EXPECT_TRUE(QFile::exists(proj + "/SiteMap.set.bak"));
    EXPECT_TRUE(QFile::exists(proj + "/SiteMap.settings"));
}

// Another program saving in the project's folder holds its folder lock: Open
// waits under the wait cursor, then says so (not that a save is unfinished),
// and opens the project once that program is done.
TEST_F(ProjectOpenTest, AFolderAnotherProgramIsSavingInIsToldAsSuchAndOpensAfterwards)
{
    MakeProjectFiles("2.2", true);
    const foldertest::ShortFolderWaits waits;
    {
        foldertest::FolderLockHolder other(proj);
        ASSERT_TRUE(other.locked());
        const auto before = Snapshot({proj, prog});
        Open({"Site.prj was not opened: another program is saving in this folder (" + proj +
              "); try again when it has finished."});
        EXPECT_FALSE(SiteMapFormIsOpen);
        EXPECT_EQ(Snapshot({proj, prog}), before);
    }
    EXPECT_EQ(waits.count(), 1);
    EXPECT_EQ(waits.countUnderWaitCursor(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Open();
    EXPECT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(waits.count(), 1);
}

// The process's own work-table folder (a forked child gets its own), the
// removal of folders whose process is gone, and the start-up recovery of the
// global tables' commits.
#include "CoreTestSupport.h"
#include "WorkTables.h"

#include "../../testsupport/FolderWaits.h"

#include <Child.h>
#include <ProgramFolder.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `body` in a child and returns what it wrote to the pipe.
template <class F>
QString InChild(F body, bool killAfter)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t child = pdtest::forkChild([&] {
        ::close(out[0]);
        const QByteArray text = body().toUtf8();
        (void)!::write(out[1], text.constData(), size_t(text.size()));
        ::close(out[1]);
        if (killAfter)
            ::raise(SIGKILL);
    });
    ::close(out[1]);
    QByteArray text;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, int(n));
    ::close(out[0]);
    EXPECT_EQ(pdtest::waitChild(child), killAfter ? "signal 9" : "exit 0");
    return QString::fromUtf8(text);
}

} // namespace

TEST(WorkTables, EachProcessHasItsOwnFolderAndAGoneOnesFolderIsRemoved)
{
    const QString mine = WorkTableFolder();
    ASSERT_TRUE(QFileInfo(mine).isDir());
    EXPECT_EQ(WorkTableFolder(), mine);
    EXPECT_TRUE(QFileInfo(mine).fileName().startsWith("kaldorin-work-"));

    // A child that is killed leaves its folder; the next start removes it,
    // but never the folder of a process that lives (ours).
    const QString childs = InChild([] { return WorkTableFolder(); }, true);
    ASSERT_FALSE(childs.isEmpty());
    EXPECT_NE(childs, mine);
    ASSERT_TRUE(QFileInfo(childs).isDir());
    EXPECT_GE(RemoveAbandonedFolders(QDir::tempPath(), "kaldorin-work-*"), 1);
    EXPECT_FALSE(QFileInfo::exists(childs));
    EXPECT_TRUE(QFileInfo(mine).isDir());
    EXPECT_EQ(WorkTableFolder(), mine);
}

// The sweep above removes every unlocked work folder of the temporary folder:
// under ctest that folder is the test's own, so it never meets the folders of
// a test running beside it (nor does that test's sweep meet ours).
TEST(WorkTables, TheSweptTemporaryFolderIsNotShared)
{
    if (qEnvironmentVariableIsEmpty("PD_TEST_TMP"))
        GTEST_SKIP() << "not started by ctest";
    const QString own = QDir(QDir::tempPath()).canonicalPath();
    EXPECT_NE(own, QDir("/tmp").canonicalPath());
    EXPECT_NE(own, QDir(qEnvironmentVariable("PD_TEST_TMP")).canonicalPath());
}

namespace {

// A commit of the global tables killed before it ends: CHEMbase emptied.
void CrashAGlobalCommit(const QString& prog)
{
    InChild(
        [&] {
            pd::DbfCommitGroup commit(prog.toStdString());
            pd::DbfTable t;
            t.setDatabaseName(prog.toStdString());
            t.setTableName("CHEMbase.dbf");
            t.emptyTable();
            ::raise(SIGKILL); // before the commit ends
            return QString();
        },
        true);
}

} // namespace

TEST(WorkTables, TheStartFinishesAGlobalCommitACrashInterrupted)
{
    const QString prog = MakeScratchFolder("work_tables_prog");
    pd::setProgramFolderOverride(prog);
    MakeTable(prog, "CHEMbase.dbf", {C("G_CHEMID", 5)}, {}, {{"00001"}, {"00002"}});
    MakeTable(prog, "RDXbase.dbf", {C("G_CHEMID", 5)}, {}, {{"00001"}});
    QDir(prog).mkpath("~CHEMbase@edit-abc123"); // a working folder whose process is gone
    CrashAGlobalCommit(prog);
    EXPECT_EQ(RowCount(prog, "CHEMbase.dbf"), 0);
    PrepareProgramFolders();
    EXPECT_EQ(RowCount(prog, "CHEMbase.dbf"), 2);
    EXPECT_EQ(RowCount(prog, "RDXbase.dbf"), 1);
    EXPECT_EQ(QDir(prog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(
                  QRegularExpression("^[.~]")),
              QStringList());
    pd::setProgramFolderOverride({});
}

// A start whose recovery of the global tables fails says so, and keeps the
// journal and the old tables; the next start puts them back.
TEST(WorkTables, AStartWhoseRecoveryFailsSaysSoAndKeepsTheOldTables)
{
    const QString prog = MakeScratchFolder("work_tables_recovery_fails");
    pd::setProgramFolderOverride(prog);
    MakeTable(prog, "CHEMbase.dbf", {C("G_CHEMID", 5)}, {}, {{"00001"}, {"00002"}});
    CrashAGlobalCommit(prog);
    const auto hidden = [&] { return QDir(prog).entryList({".*"}, QDir::Files | QDir::Hidden); };
    const QStringList left = hidden();
    ASSERT_FALSE(left.isEmpty());
    pd::setDbfWriteFaultHook([](pd::DbfWriteStep step, const std::string& path) {
        return step == pd::DbfWriteStep::Rename && QString::fromStdString(path).endsWith("/CHEMbase.dbf") ? EIO : 0;
    });
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR: The program's tables hold an unfinished save: the interrupted save could not be "
                          "undone: cannot put back CHEMbase.dbf: Input/output error");
        FinishProgramFolderCommits();
    }
    pd::setDbfWriteFaultHook(nullptr);
    EXPECT_EQ(RowCount(prog, "CHEMbase.dbf"), 0);
    EXPECT_EQ(hidden(), left);
    FinishProgramFolderCommits();
    EXPECT_EQ(RowCount(prog, "CHEMbase.dbf"), 2);
    EXPECT_EQ(hidden(), QStringList());
    pd::setProgramFolderOverride({});
}

// Another program saving in the program folder holds its folder lock: the
// start waits under the wait cursor, then says so (not that a save is
// unfinished) and changes nothing.
TEST(WorkTables, AStartWhileAnotherProgramSavesTheGlobalTablesSaysSo)
{
    const QString prog = MakeScratchFolder("work_tables_busy");
    pd::setProgramFolderOverride(prog);
    MakeTable(prog, "CHEMbase.dbf", {C("G_CHEMID", 5)}, {}, {{"00001"}, {"00002"}});
    CrashAGlobalCommit(prog);
    const QStringList left = QDir(prog).entryList(QDir::Files | QDir::Hidden);
    {
        const foldertest::ShortFolderWaits waits;
        foldertest::FolderLockHolder other(prog);
        ASSERT_TRUE(other.locked());
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR: The program's tables could not be checked: another program is saving in this "
                          "folder (" +
                          prog + "); try again when it has finished.");
        FinishProgramFolderCommits();
        EXPECT_EQ(waits.count(), 1);
        EXPECT_EQ(waits.countUnderWaitCursor(), 1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QDir(prog).entryList(QDir::Files | QDir::Hidden), left);
    FinishProgramFolderCommits();
    EXPECT_EQ(RowCount(prog, "CHEMbase.dbf"), 2);
    pd::setProgramFolderOverride({});
}

// The list editors' added-ids and deleted-ids tables are work tables like
// the scratch table: written without any sync, where a project table is synced.
TEST(WorkTables, TheListEditorsIdTablesAreWrittenWithoutSyncs)
{
    static std::atomic<int> syncs{0};
    const QString dir = MakeScratchFolder("work_tables_syncs");
    const struct {
        const char* table;
        bool synced;
    } cases[] = {{"InsRecs.dbf", false}, {"DelRecs.dbf", false}, {"TEMPTABL.dbf", false}, {"STATIONS.dbf", true}};
    pd::setDbfWriteFaultHook([](pd::DbfWriteStep step, const std::string&) {
        if (step == pd::DbfWriteStep::Sync || step == pd::DbfWriteStep::SyncFolder)
            ++syncs;
        return 0;
    });
    for (const auto& c : cases) {
        syncs = 0;
        MakeTable(dir, c.table, {C("ID_FIELD", 5)}, {}, {{"00001"}});
        pd::DbfTable t;
        t.setDatabaseName(dir.toStdString());
        t.setTableName(c.table);
        t.open();
        t.append();
        t.setString("ID_FIELD", "00002");
        t.post();
        t.close();
        EXPECT_EQ(syncs > 0, c.synced) << c.table << ": " << syncs;
    }
    pd::setDbfWriteFaultHook(nullptr);
}

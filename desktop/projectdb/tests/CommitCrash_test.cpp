// Commits of several project tables killed at random moments: the import's
// Accept and the station list editor's OK with deletions run in a child that
// is killed (SIGKILL) at a random moment of its commit. After the recovery
// that Open runs, the project is all old or all new (every table's rows
// compared) and no temporary file is left. PD_COMMIT_KILLS sets the kills per
// commit (default 12); scripts/commit_kill_loop.sh runs it with more.
#include "EditorTestSupport.h"
#include "ImportStatus.h"
#include "ProjStations.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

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
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            pd::ScriptedDialogs quiet;
            commit([&] {
                const char c = 'r';
                (void)!::write(ready[1], &c, 1);
            });
            ::_exit(0);
        }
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

// Project > New: the folder questions, the description, the creation window
// with Cancel and Stop, overwriting an existing project.
#include "ProjDbTestSupport.h"
#include "ProjectSchema.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QTest>

using namespace projdb_test;

namespace {

// The scripted dialogs compare these texts exactly, including the double blank after the full
// stop.
const QString kNotCreated = "New Project was not created.";
const QString kNotCreatedIntact = "New Project was not created.  Original Project was left intact.";
const QString kCreated = "New Project created successfully!";
const QString kExists = "A project already exists in this directory. Do you wish to delete this existing project?";
const QString kSure = "Are you sure that you wish to delete this existing Project?";
const QString kPickOther = "Please select a directory that does not contain an existing Project.";

} // namespace

class ProjectNewTest : public ProjDbTest {
protected:
    QString prjPath() const { return proj + "/Site.prj"; }

    // A complete New of Site.prj named `name`, with a station added afterwards.
    void MakeProject(const QString& name)
    {
        {
            pd::ScriptedDialogs dlg;
            ModalDriver modal;
            dlg.expectFile(prjPath()).expectMessage(kCreated);
            modal.Expect("ProjectDescForm", DescAnswer("R-1", name));
            modal.Expect("CreateProjectForm", CreationAnswer());
            PM_OpenClick(true);
        }
        ASSERT_TRUE(SiteMapFormIsOpen);
        PM_CloseClick();
        pd::DbfTable t;
        t.setDatabaseName(proj.toStdString());
        t.setTableName("STATIONS.dbf");
        t.open();
        t.append();
        t.setString("STN_ID", "00001");
        t.setString("STN_NAME", "MW-1");
        t.post();
        t.close();
    }
    // Returns the whole first row of the .prj, not only its name field.
    std::string PrjName() { return Rows(proj, "Site.prj").at(0); }
};

// The same, with the project commands behind the main window's menus.
class ProjectNewMenuTest : public WithProjectDbCommands<ProjectNewTest> {};

namespace {
// Notes where the creation window's progress bar stands when a message shows.
class BarAtMessage : public pd::ScriptedDialogs {
public:
    // The value -1 stays in place when no message appeared while a progress bar was on screen.
    int value = -1, maximum = -1;
    void message(pd::MessageKind kind, const QString& text, const QString& caption) override
    {
        // Finds the progress bar by object name inside the active modal widget. It records where
        // the bar stands, then passes the message on so the scripted expectations are still
        // checked.
        if (QWidget* w = QApplication::activeModalWidget())
            if (auto* bar = w->findChild<QProgressBar*>("ProgressBar")) {
                value = bar->value();
                maximum = bar->maximum();
            }
        ScriptedDialogs::message(kind, text, caption);
    }
};
} // namespace

TEST_F(ProjectNewTest, NewProjectIsCreatedAndOpened)
{
    {
        BarAtMessage dlg;
        ModalDriver modal;
        dlg.expectFile([&](const pd::FileDialogRequest& r) {
               EXPECT_EQ(r.title, "Select Directory and Enter New Project Name");
               EXPECT_EQ(r.acceptLabel, "Create");
               EXPECT_EQ(r.defaultExt, "prj");
               EXPECT_EQ(r.filter, "Project (*.prj)|*.prj|All Files (*.*)|*.*");
               // The dialog answers "accepted" with Site.prj and filter index 1.
               return pd::FileDialogResult{true, prjPath(), 1};
           })
            .expectMessage(kCreated);
        modal.Expect("ProjectDescForm", DescAnswer("R-1", "Site A"));
        modal.Expect("CreateProjectForm", CreationAnswer());
        PM_OpenClick(true);
        // Both values being 100 shows the success message came only after the bar was full.
        EXPECT_EQ(dlg.value, 100) << "the bar is full when the success message shows";
        EXPECT_EQ(dlg.maximum, 100);
    }
    EXPECT_TRUE(SiteMapFormIsOpen);
    ASSERT_NE(SiteMapForm, nullptr);
    EXPECT_EQ(MainForm->PanelText(0), "Site A");
    EXPECT_EQ(SiteMapTitle, "Site A  (All Stations)");
    EXPECT_EQ(ProjectFileName, prjPath());
    EXPECT_EQ(Rows(proj, "Site.prj"),
              std::vector<std::string>({"|R-1|Site A|||||2.2|0100|"}));
    EXPECT_EQ(FilesIn(proj).size(), 25); // the .prj and the 24 tables; no scratch table
    EXPECT_FALSE(TableFileExists(proj, "TEMPTABL.dbf"));
    // A new project starts with one coordinate system, one MCL group and no stations. The chemical
    // list offers "None" and the range setting MinMax is 1.
    EXPECT_EQ(CoordSysCount, 1);
    EXPECT_EQ(MCLGroupCount, 1);
    EXPECT_EQ(StationCount, 0);
    EXPECT_EQ(MainForm->ChemicalListComboBox->itemText(0), "None");
    EXPECT_EQ(RangeSelectionSettings.MinMax, 1);
    EXPECT_TRUE(MainForm->PM_Close->isEnabled());
    // The new .prj path is saved under "LastProject".
    pd::Registry reg;
    ASSERT_TRUE(reg.OpenKey(RegistryKeyPath, false));
    EXPECT_EQ(reg.ReadString("LastProject"), prjPath());
}

// Return presses the focused Start button of the creation window.
TEST_F(ProjectNewTest, ReturnOnTheFocusedStartButtonCreatesTheProject)
{
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    dlg.expectFile(prjPath()).expectMessage(kCreated);
    modal.Expect("ProjectDescForm", DescAnswer("R-1", "Site A"));
    modal.Expect("CreateProjectForm", [](QWidget* w) {
        auto* f = static_cast<TCreateProjectForm*>(w);
        // The creation form is made active and the focus is put on Start before Return is sent, so
        // the key reaches the button.
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        f->StartBtn->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([f] { return f->StartBtn->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    PM_OpenClick(true);
    // Pending() being zero means both modal expectations were used.
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(ProjectFileName, prjPath());
}

TEST_F(ProjectNewTest, FolderWithAProjectAsksTwiceAndNoPicksAgain)
{
    // A STATIONS.dbf alone is enough for the folder to count as holding a project. No leads to the
    // other-folder message and a new file dialog. Yes followed by No to the second question does
    // the same, and Cancel ends New.
    MakeTable(proj, "STATIONS.dbf", {Fc("STN_ID", 5)}, {}, {{"00009"}});
    pd::ScriptedDialogs dlg;
    dlg.expectFile(prjPath())
        .expectQuestion(kExists, pd::Answer::No)
        .expectMessage(kPickOther)
        .expectFile(prjPath())
        .expectQuestion(kExists, pd::Answer::Yes)
        .expectQuestion(kSure, pd::Answer::No)
        .expectMessage(kPickOther)
        .expectFile(prjPath())
        .expectQuestion(kExists, pd::Answer::Cancel);
    PM_OpenClick(true);
    EXPECT_FALSE(SiteMapFormIsOpen);
    // Nothing in the folder is added, removed or rewritten.
    EXPECT_EQ(FilesIn(proj), QStringList({"STATIONS.dbf"}));
    EXPECT_EQ(Rows(proj, "STATIONS.dbf"), std::vector<std::string>({"00009"}));
}

TEST_F(ProjectNewTest, CancelledDescriptionLeavesNoProjectFile)
{
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    dlg.expectFile(prjPath()).expectMessage(kNotCreated);
    // The third argument false makes the description form be cancelled, after which no file is
    // written.
    modal.Expect("ProjectDescForm", DescAnswer("R", "X", false));
    PM_OpenClick(true);
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_TRUE(FilesIn(proj).isEmpty());
}

TEST_F(ProjectNewMenuTest, AnAbandonedNewLeavesNoLockFileAndKeepsTheLastProject)
{
    // LastProject points to a project in another folder, and none of the four abandoned runs may
    // change it.
    const QString last = proj + "/Earlier/Old.prj";
    {
        pd::Registry reg;
        ASSERT_TRUE(reg.OpenKey(RegistryKeyPath, true));
        reg.WriteString("LastProject", last);
    }
    enum How { DescriptionCancelled, CreationCancelled, QuestionCancelled, NoThenDialogCancelled };
    for (How how : {DescriptionCancelled, CreationCancelled, QuestionCancelled, NoThenDialogCancelled}) {
        SCOPED_TRACE(int(how));
        // Each way gets its own folder, try0 to try3, so one run's files cannot affect the next.
        const QString dir = proj + "/try" + QString::number(int(how));
        QDir().mkpath(dir);
        // The existing-project question only comes up where a STATIONS.dbf is present.
        if (how == QuestionCancelled || how == NoThenDialogCancelled)
            MakeTable(dir, "STATIONS.dbf", {Fc("STN_ID", 5)}, {}, {{"00009"}});
        {
            pd::ScriptedDialogs dlg;
            ModalDriver modal;
            dlg.expectFile(dir + "/Site.prj");
            switch (how) {
            case DescriptionCancelled:
                modal.Expect("ProjectDescForm", DescAnswer("R", "X", false));
                dlg.expectMessage(kNotCreated);
                break;
            case CreationCancelled:
                modal.Expect("ProjectDescForm", DescAnswer("R", "X"));
                modal.Expect("CreateProjectForm", CreationAnswer(false));
                dlg.expectMessage(kNotCreated);
                break;
            case QuestionCancelled:
                dlg.expectQuestion(kExists, pd::Answer::Cancel);
                break;
            case NoThenDialogCancelled:
                dlg.expectQuestion(kExists, pd::Answer::No)
                    .expectMessage(kPickOther)
                    .expectFile([](const pd::FileDialogRequest&) { return pd::FileDialogResult{false, QString(), 0}; });
                break;
            }
            MainForm->PM_New->trigger();
        }
        EXPECT_FALSE(SiteMapFormIsOpen);
        // filter() matches on a substring, so no file at all whose name contains that text may be
        // left behind.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(".kaldorin"), QStringList());
        // The next Open offers the last project that was made.
        pd::ScriptedDialogs dlg;
        // The following Open still starts in the Earlier folder with Old.prj, which shows
        // LastProject was kept.
        dlg.expectFile([&](const pd::FileDialogRequest& r) {
            EXPECT_EQ(r.initialDir, proj + "/Earlier");
            EXPECT_EQ(r.fileName, "Old.prj");
            return pd::FileDialogResult{false, QString(), 0};
        });
        MainForm->PM_Open->trigger();
    }
}

TEST_F(ProjectNewTest, OverwriteCancelledKeepsTheOldProject)
{
    MakeProject("Old");
    // With false the description is cancelled. With true it is accepted and the creation form is
    // cancelled instead. In both cases the old row, its station and all 25 files stay as they
    // were.
    for (bool cancelInCreation : {false, true}) {
        pd::ScriptedDialogs dlg;
        ModalDriver modal;
        dlg.expectFile(prjPath())
            .expectQuestion("Overwrite SITE.PRJ?", pd::Answer::Yes)
            .expectQuestion(kSure, pd::Answer::Yes)
            .expectMessage(kNotCreatedIntact);
        modal.Expect("ProjectDescForm", DescAnswer("R-2", "New", cancelInCreation));
        if (cancelInCreation)
            modal.Expect("CreateProjectForm", CreationAnswer(false));
        PM_OpenClick(true);
        EXPECT_FALSE(SiteMapFormIsOpen);
        EXPECT_EQ(PrjName(), "|R-1|Old|||||2.2|0100|");
        EXPECT_EQ(Rows(proj, "STATIONS.dbf"), std::vector<std::string>({"00001|MW-1|||"}));
        EXPECT_FALSE(TableFileExists(proj, "TEMPTABL.dbf"));
        EXPECT_EQ(FilesIn(proj).size(), 25);
    }
}

TEST_F(ProjectNewTest, StopInAFreshFolderRemovesTheNumberedStepsTables)
{
    struct Case {
        int stopAfter;
        QStringList left;
    };
    const Case cases[] = {
        {20, {"RND_GWE.dbf", "StnA_RNG.dbf", "StnA_TMF.dbf", "TMP_FLWP.dbf"}},
        {4, {}},
    };
    for (const Case& c : cases) {
        // The folder is recreated for each case, so it is empty before New.
        QDir(proj).removeRecursively();
        QDir().mkpath(proj);
        int lastStep = 0;
        // The hook is called after each creation step, and here it clicks Stop at the chosen one.
        // The test expects the hook to reach step 22 in both cases.
        TCreateProjectForm::AfterCreationStep = [&](int step) {
            lastStep = step;
            if (step == c.stopAfter)
                CreateProjectForm->StopBtn->click();
        };
        pd::ScriptedDialogs dlg;
        ModalDriver modal;
        dlg.expectFile(prjPath()).expectQuestion("Abandon Project creation?", pd::Answer::Yes);
        modal.Expect("ProjectDescForm", DescAnswer("R", "X"));
        modal.Expect("CreateProjectForm", CreationAnswer());
        PM_OpenClick(true);
        EXPECT_EQ(lastStep, 22);
        EXPECT_FALSE(SiteMapFormIsOpen);
        // Stopping after step 20 leaves these four tables, and stopping after step 4 leaves none.
        // The list is sorted case-insensitively to match the order FilesIn gives.
        QStringList expected = c.left;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(FilesIn(proj), expected) << "stop after " << c.stopAfter;
        EXPECT_EQ(MainForm->PanelText(0), "");
    }
}

TEST_F(ProjectNewTest, StopWhileOverwritingPutsTheOldProjectBack)
{
    MakeProject("Old");
    QFile notes(proj + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("keep");
    notes.close();
    // A table and a text file that the new project's steps would not write. Both must be back,
    // with the table's row, after the stop.
    MakeTable(proj, "RND_GWE.dbf", {Fc("RNG_ID", 5)}, {}, {{"00003"}}); // the old project's events
    const QStringList before = FilesIn(proj);

    TCreateProjectForm::AfterCreationStep = [&](int step) {
        if (step == 20)
            CreateProjectForm->StopBtn->click();
    };
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    dlg.expectFile(prjPath())
        .expectQuestion("Overwrite SITE.PRJ?", pd::Answer::Yes)
        .expectQuestion(kSure, pd::Answer::Yes)
        .expectQuestion("Abandon Project creation?", pd::Answer::Yes);
    modal.Expect("ProjectDescForm", DescAnswer("R-2", "New"));
    modal.Expect("CreateProjectForm", CreationAnswer());
    PM_OpenClick(true);

    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_EQ(FilesIn(proj), before);
    EXPECT_EQ(PrjName(), "|R-1|Old|||||2.2|0100|");
    EXPECT_EQ(Rows(proj, "STATIONS.dbf"), std::vector<std::string>({"00001|MW-1|||"}));
    EXPECT_EQ(Rows(proj, "RND_GWE.dbf"), std::vector<std::string>({"00003"}));
    // No subfolder, hidden or not, is left in the project folder.
    EXPECT_EQ(QDir(proj).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(ProjectNewTest, OverwriteOfATableHeldByAnotherProgramStopsAndKeepsTheOldProject)
{
    MakeProject("Old");
    const QStringList before = FilesIn(proj);
    // The table is held open by another holder during the overwrite. The overwrite stops with a
    // message naming the table, and the old project and its coordinate system survive.
    LockHolder lock(proj + "/CHEMLIST.dbf");
    ASSERT_TRUE(lock.locked());
    pd::ScriptedDialogs dlg;
    ModalDriver modal;
    dlg.expectFile(prjPath())
        .expectQuestion("Overwrite SITE.PRJ?", pd::Answer::Yes)
        .expectQuestion(kSure, pd::Answer::Yes)
        .expectMessage("CHEMLIST.dbf: is in use by another program");
    modal.Expect("ProjectDescForm", DescAnswer("R-2", "New"));
    modal.Expect("CreateProjectForm", CreationAnswer());
    PM_OpenClick(true);
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_EQ(FilesIn(proj), before);
    EXPECT_EQ(PrjName(), "|R-1|Old|||||2.2|0100|");
    EXPECT_EQ(Rows(proj, "STATIONS.dbf"), std::vector<std::string>({"00001|MW-1|||"}));
    EXPECT_EQ(Rows(proj, "COORDSYS.dbf").size(), 1u);
}

TEST_F(ProjectNewTest, CompletedOverwriteReplacesOnlyTheProjectTables)
{
    MakeProject("Old");
    // An RNC table and a notes file lie outside the project's tables. The old .prj is marked
    // version 2.1 before it is replaced.
    MakeTable(proj, "RNC00001.dbf", {Fc("STN_ID", 5)}, {}, {{"00001"}});
    QFile notes(proj + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    {
        pd::DbfTable t; // an old version in the .prj being replaced
        t.setDatabaseName(proj.toStdString());
        t.setTableName("Site.prj");
        t.open();
        t.first();
        t.edit();
        t.setString("DMS_VERNO", "2.1");
        t.post();
        t.close();
    }
    {
        pd::ScriptedDialogs dlg;
        ModalDriver modal;
        dlg.expectFile(prjPath())
            .expectQuestion("Overwrite SITE.PRJ?", pd::Answer::Yes)
            .expectQuestion(kSure, pd::Answer::Yes)
            .expectMessage(kCreated);
        modal.Expect("ProjectDescForm", DescAnswer("R-2", "New"));
        modal.Expect("CreateProjectForm", CreationAnswer());
        PM_OpenClick(true);
    }
    EXPECT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(PrjName(), "|R-2|New|||||2.2|0100|");
    EXPECT_TRUE(Rows(proj, "STATIONS.dbf").empty());
    EXPECT_EQ(Rows(proj, "RNC00001.dbf").size(), 1u);
    EXPECT_TRUE(QFile::exists(proj + "/notes.txt"));
    // The count is the 25 files of a new project plus the two kept files.
    EXPECT_EQ(FilesIn(proj).size(), 27);
    EXPECT_EQ(QDir(proj).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(ProjectNewTest, StaleScratchTableNeverBecomesTheProjectFile)
{
    // A scratch table of some earlier editing, in a folder without a .prj.
    const std::vector<std::vector<std::string>> stale = {{"00001", "MW-1"}};
    // The three ways are: the description cancelled, the creation cancelled, and Stop after step 3
    // with the abandon answered Yes.
    for (int how = 0; how < 3; ++how) { // 0 description cancelled, 1 creation cancelled, 2 stopped
        QDir(proj).removeRecursively();
        QDir().mkpath(proj);
        MakeTable(proj, "TEMPTABL.dbf", {Fc("STN_ID", 5), Fc("STN_NAME", 30)}, {}, stale);
        TCreateProjectForm::AfterCreationStep = [&](int step) {
            if (how == 2 && step == 3)
                CreateProjectForm->StopBtn->click();
        };
        pd::ScriptedDialogs dlg;
        ModalDriver modal;
        dlg.expectFile(prjPath());
        modal.Expect("ProjectDescForm", DescAnswer("R", "X", how != 0));
        if (how == 0)
            dlg.expectMessage(kNotCreated);
        if (how == 1) {
            modal.Expect("CreateProjectForm", CreationAnswer(false));
            dlg.expectMessage(kNotCreated);
        }
        if (how == 2) {
            modal.Expect("CreateProjectForm", CreationAnswer());
            dlg.expectQuestion("Abandon Project creation?", pd::Answer::Yes);
        }
        PM_OpenClick(true);
        // In every way the stale table stays under its own name with its row, and no Site.prj
        // appears.
        EXPECT_FALSE(TableFileExists(proj, "Site.prj")) << how;
        EXPECT_EQ(FilesIn(proj), QStringList({"TEMPTABL.dbf"})) << how;
        EXPECT_EQ(Rows(proj, "TEMPTABL.dbf"), std::vector<std::string>({"00001|MW-1"}));
    }
}

TEST_F(ProjectNewTest, DialogStartsFromTheLastProjectWithAnEmptyName)
{
    auto expectStart = [&](pd::ScriptedDialogs& dlg, const QString& dir) {
        dlg.expectFile([dir](const pd::FileDialogRequest& r) {
            EXPECT_EQ(r.initialDir, dir);
            EXPECT_EQ(r.fileName, "");
            return pd::FileDialogResult{false, QString(), 0};
        });
    };
    // The key exists without "LastProject": the value is made empty.
    {
        pd::Registry reg;
        ASSERT_TRUE(reg.OpenKey(RegistryKeyPath, true));
        reg.WriteString("Other", "x");
    }
    {
        pd::ScriptedDialogs dlg;
        expectStart(dlg, "");
        PM_OpenClick(true);
    }
    {
        pd::Registry reg;
        ASSERT_TRUE(reg.OpenKey(RegistryKeyPath, false));
        EXPECT_TRUE(reg.ValueExists("LastProject"));
        EXPECT_EQ(reg.ReadString("LastProject"), "");
        // Once the value is set, New opens in that project's folder with an empty file name.
        reg.WriteString("LastProject", prjPath());
    }
    // New starts in the last project's folder but never offers its name.
    pd::ScriptedDialogs dlg;
    expectStart(dlg, proj);
    PM_OpenClick(true);
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_TRUE(FilesIn(proj).isEmpty());
}

TEST_F(ProjectNewTest, NoToAbandonGoesOnToACompleteProject)
{
    // Stop is clicked after step 10, and the abandon question is answered No.
    TCreateProjectForm::AfterCreationStep = [&](int step) {
        if (step == 10)
            CreateProjectForm->StopBtn->click();
    };
    {
        pd::ScriptedDialogs dlg;
        ModalDriver modal;
        dlg.expectFile(prjPath()).expectQuestion("Abandon Project creation?", pd::Answer::No).expectMessage(kCreated);
        modal.Expect("ProjectDescForm", DescAnswer("R", "X"));
        modal.Expect("CreateProjectForm", CreationAnswer());
        PM_OpenClick(true);
        // The three calls are the file dialog, the abandon question with Yes and No buttons, and
        // the success message.
        ASSERT_EQ(dlg.calls().size(), 3u);
        EXPECT_EQ(dlg.calls()[1].buttons, pd::Buttons::YesNo);
    }
    EXPECT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(FilesIn(proj).size(), 25);
    // Creation continues to a complete project of 25 files, and the creation form's Regions box is
    // checked at the end.
    EXPECT_TRUE(CreateProjectForm->RegionsCheckBox->isChecked());
}

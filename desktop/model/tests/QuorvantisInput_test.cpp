/*
 * Drives the model input editor through its commands, buttons, dialogs and the main window's
 * menus, then checks the globals it edits, the files it writes and the keyboard order of its
 * controls. The ModelEditor fixture builds small dBase tables for chemicals, stations, coordinates
 * and templates in a scratch folder and sets the project globals. It also installs a
 * ScriptedDialogs guard, so any dialog a test did not script fails it, and registers the editor's
 * commands. Start then opens the editor and runs New or Open, the order the main window uses.
 * ModelRun adds a program folder and a batch handler that counts starts, so a run can be followed
 * by writing its status file and polling. The free tests cover pure rules: save-time trimming, the
 * solute limit, retardation and velocity arithmetic, and which output menu items show.
 */
#include "QuorvantisInput.h"
#include "ModelTestSupport.h"

#include "../../maps/tests/MapsTestSupport.h"
#include "../../testsupport/FailOnQtWarnings.h"
#include "../../testsupport/TabWalk.h"

#include "Commands.h"
#include "DataModules.h"
#include "FirstOrderRates.h"
#include "MainForm.h"
#include "ModelHooks.h"
#include "GeneralUtils.h"
#include "ProjectUtils.h"
#include "QuorvantisCheck.h"
#include "QuorvantisEditorDialogs.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisOutput.h"
#include "QuorvantisUtils.h"
#include "ScriptedDialogs.h"
#include "ShellUtils.h"
#include "SiteMapView.h"
#include "Units.h"

#include <ProgramFolder.h>

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace model_test;
using maps_test::C;
using maps_test::L;

namespace {

// Fixture shared by most tests. Each SetUp gives a fresh scratch folder whose tables are what the
// editor's lookups read. The tests rely on their exact rows: two chemicals, two stations at (100,
// 200) and (300, 600), and one chemical template holding only Benzene.
class ModelEditor : public ::testing::Test {
protected:
    // Scratch folder for this test. Every path below is made by appending a bare name to it, so it
    // is expected to end with a separator.
    QString folder;
    // Any dialog a test does not script fails it.
    std::unique_ptr<pd::ScriptedDialogs> guard;
    void SetUp() override
    {
        // The project data module is created only on the first SetUp and is reused by every later
        // test in the process.
        if (!ProjBaseDM)
            ProjBaseDM = new TProjBaseDM;
        ResetModel();
        folder = TestScratchFolder();
        // Toluene is 00001 and Benzene 00003, the IDs the species tests assign. The two index
        // definitions give the ID and the alphabetical orders.
        maps_test::MakeTable(folder, "CHEMLIST.dbf", {C("CHEM_ID", 5), C("CHEM_SNAME", 30), C("ALPH_ORD", 100)},
                             {{"ByChemID", "CHEM_ID"}, {"ByChemAN", "ALPH_ORD"}},
                             {{"00001", "Toluene", "TOLUENE"}, {"00003", "Benzene", "BENZENE"}});
        // MW-1 is 00001 and MW-2 is 00002, both unselected. The station dialog answers below pick
        // these stations by name.
        maps_test::MakeTable(folder, "STATIONS.dbf",
                             {C("STN_ID", 5), C("STN_NAME", 30), C("ALPH_ORD", 100), L("SELECT_FLD")},
                             {{"ByStnID", "STN_ID"}, {"ByStnAN", "ALPH_ORD"}},
                             {{"00001", "MW-1", "MW-1", "F"}, {"00002", "MW-2", "MW-2", "F"}});
        // Station coordinates in coordinate system 00001: MW-1 at (100, 200) and MW-2 at (300,
        // 600). MapExtentsAndMissingBaseMap derives the map extents from these two points.
        maps_test::MakeTable(folder, "CRD00001.dbf", {C("STN_ID", 5), C("CRD_FIELD1", 15), C("CRD_FIELD2", 15)},
                             {{"ByStnID", "STN_ID"}}, {{"00001", "100", "200"}, {"00002", "300", "600"}});
        // A single chemical template, Aromatics as 00001. Together with "all chemicals" it makes
        // the two items of the template combo.
        maps_test::MakeTable(folder, "TMP_CHEM.dbf", {C("TMC_ID", 5), C("TMC_DESC", 40), L("DEFAULT"), L("SORT_FLD")},
                             {{"ByGrpID", "TMC_ID"}, {"ByGrpDsc", "TMC_DESC"}}, {{"00001", "Aromatics", "F", "F"}});
        // Flowpath template table with no rows.
        maps_test::MakeTable(folder, "TMP_FLWP.dbf", {C("TMF_ID", 5), C("TMF_DESC", 40), L("DEFAULT"), L("SORT_FLD")},
                             {{"ByGrpID", "TMF_ID"}, {"ByGrpDsc", "TMF_DESC"}}, {});
        // Station template table with no rows.
        maps_test::MakeTable(folder, "TMP_STN.dbf", {C("TMS_ID", 5), C("TMS_DESC", 40), L("DEFAULT"), L("SORT_FLD")},
                             {{"ByGrpID", "TMS_ID"}, {"ByGrpDsc", "TMS_DESC"}}, {});
        // The one coordinate system the CRD00001 table belongs to.
        maps_test::MakeTable(folder, "COORDSYS.dbf",
                             {C("CRD_ID", 5), C("CRD_DESC", 40), C("UNIT_ID", 5), C("CRD_FIELD1", 15),
                              C("CRD_FIELD2", 15)},
                             {{"ByCrdID", "CRD_ID"}}, {{"00001", "Default", "00022", "Easting", "Northing"}});
        // Member list of template 00001: only Benzene (00003). Choosing Aromatics therefore leaves
        // a single chemical in the chemical combo.
        maps_test::MakeTable(folder, "TMC00001.dbf", {C("CHEM_ID", 5), C("ORDER_FLD", 5)}, {{"ByOrder", "ORDER_FLD"}},
                             {{"00003", "00001"}});
        // The guard is created before any command runs, so a dialog raised while the editor opens
        // is already checked.
        guard = std::make_unique<pd::ScriptedDialogs>();
        // The project chemicals as the project arrays hold them.
        SetProjectChemicals({{"00003", "Benzene"}, {"00001", "Toluene"}});
        // The project file sits in the scratch folder too, so nothing outside it is touched.
        ProjectFileName = folder + "site.prj";
        SiteMapBaseMapFile = "NONE";
        // This is the same ID that NewModelDefaults expects as a new model's length unit.
        ProjectCoordUnitID = "00031";
        // Registers the named commands that Start and the menu tests run through RunCommand.
        RegisterQuorvantisInputCommands();
    }
    void TearDown() override
    {
        // ModelModified is cleared first so that close() asks no save question, which the guard
        // would reject as unscripted.
        if (QuorvantisInputForm) {
            ModelModified = false;
            QuorvantisInputForm->close();
        }
        // Cleared whether or not a form exists, so the next test's Start begins with the editor
        // marked closed.
        QuorvantisInputFormIsOpen = false;
        // Runs pending deleteLater requests so the closed form is destroyed. SaveQuestionOnClose
        // shows that QuorvantisInputForm reads null once this has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The guard goes last, after anything the teardown could have shown.
        guard.reset();
    }
    // Model > New or Open of `name` as the main window runs them.
    void Start(bool isNew, const QString& name)
    {
        // The editor's file box later shows exactly this path, as NewModelDefaults checks.
        ModelInputFileName = folder + name;
        // An ASSERT in a void helper only returns from Start. The calling test goes on after a
        // failure, and its own checks on QuorvantisInputForm then fail.
        ASSERT_TRUE(RunCommand("QuorvantisInputFormOpen"));
        ASSERT_TRUE(QuorvantisInputForm);
        // New leaves the file unwritten until a save. Open reads the file named above.
        ASSERT_TRUE(RunCommand(isNew ? "QuorvantisInputForm.NewFile" : "QuorvantisInputForm.OpenFile"));
    }
    // The main window shown with its project menus, its settings kept in the
    // scratch folder.
    std::unique_ptr<TMainForm> ShowMainWindow()
    {
        // The registry folder is moved into the scratch folder, so the window's settings are
        // neither read from nor written to the user's own.
        QDir().mkpath(folder + "settings");
        pd::setRegistryFolder(folder + "settings");
        auto main = std::make_unique<TMainForm>();
        // MainForm is the global through which the model code reaches the window. Callers set it
        // back to null after destroying the window, or it would dangle.
        MainForm = main.get();
        main->show();
        // Turns on the project menu options that the menu tests trigger.
        main->SetMenuOptions(true);
        return main;
    }
    // Model > New through the main window's menu, the file dialog answered
    // with `name`.
    void NewFromMenu(TMainForm& main, const QString& name)
    {
        const QString path = folder + name;
        // The next file dialog is answered as accepted with this path, whatever it asks for.
        guard->expectFile([path](const pd::FileDialogRequest&) { return pd::FileDialogResult{true, path, 1}; });
        main.findChild<QAction*>("BM_New")->trigger();
        // Fails the test if the dialog was never shown, then clears the script for the next step.
        guard->verifyAndClear();
    }
    // A small model of one solute and two save times, saved as `name`.
    QByteArray SavedModel(const QString& name)
    {
        Start(true, name);
        // Ten cells over a length of 100, so each cell block is 10 long.
        GridCellCount = 10;
        GridLength = 100;
        GridWidth = GridHeight = 10;
        // Both slots are initialised before their fields are set, so the rest of each species has
        // the values InitializeModelSpecies gives.
        ModelSpeciesCount = 2;
        InitializeModelSpecies(1, ModelSpecies, ModelConcUnitID);
        InitializeModelSpecies(2, ModelSpecies, ModelConcUnitID);
        ModelSpecies[1].ChemID = "00003";
        ModelSpecies[1].Title = "1.  Benzene (no source)";
        ModelSpecies[1].Rate = -0.1;
        ModelSpecies[2].ChemID = "00007";   // a chemical the project no longer has
        ModelSpecies[2].Title = "2.  Lost (no source)";
        // Cell block 3 holds station MW-2 at X 25, which lies inside block 3 for 10-long cells (20
        // to 30).
        CellStnAssocs[3] = {"00002", 25};
        StnAssocCount = 1;
        SimulationTime = 50;
        // Added out of order. The list keeps its lines sorted, so SaveAndReopen finds 2.5 first.
        AddTimeSaveLine(QuorvantisInputForm->TimeSaveListBox, "10", 10);
        AddTimeSaveLine(QuorvantisInputForm->TimeSaveListBox, "2.5", 2.5);
        // Marks the input changed, so the save has something to write. SaveAndReopen then expects
        // the flag cleared by the save.
        QuorvantisInputForm->MarkRunInputChanged();
        EXPECT_TRUE(RunCommand("QuorvantisInputForm.SaveFile"));
        QFile f(folder + name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The bytes of the first save, kept so a later save can be compared with them.
        return f.readAll();
    }
};

} // namespace

TEST_F(ModelEditor, NewModelDefaults)
{
    RetardationIncluded = true;   // as last used
    Start(true, "new.QV");
    EXPECT_EQ(ModelSpeciesCount, 0);
    // A new model starts in velocity input mode 2, with diffusion and time step at zero and
    // velocity and simulation time undefined.
    EXPECT_EQ(VelocityInputMode, 2);
    EXPECT_EQ(Diffusion, 0);
    EXPECT_EQ(TimeStep, 0);
    EXPECT_EQ(Velocity, UndefinedReal);
    EXPECT_EQ(SimulationTime, UndefinedReal);
    EXPECT_EQ(ModelLengthUnitID, "00031");
    // Retardation keeps its last-used setting across New instead of being reset.
    EXPECT_TRUE(RetardationIncluded);
    EXPECT_FALSE(ModelBaseMapDefined);
    // A new model counts as modified with stale outputs, so Run is enabled and Output is not until
    // a run ends.
    EXPECT_TRUE(ModelModified);
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_EQ(QuorvantisInputForm->FileEditBox->text(), folder + "new.QV");
    EXPECT_TRUE(QuorvantisInputForm->RunBtn->isEnabled());
    EXPECT_FALSE(QuorvantisInputForm->OutputBtn->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(folder + "new.QV"));   // written only by a save
}

TEST_F(ModelEditor, SaveQuestionOnClose)
{
    // One row per answer to the save question: whether close() succeeds and whether the file gets
    // written.
    struct Case {
        const char* name;
        pd::Answer answer;
        bool closed, written;
    } cases[] = {{"Cancel", pd::Answer::Cancel, false, false},
                 {"No", pd::Answer::No, true, false},
                 {"Yes", pd::Answer::Yes, true, true}};
    for (const Case& c : cases) {
        // Each case uses its own file name, so a file written by one case cannot satisfy another.
        Start(true, QString("q%1.QV").arg(c.name));
        {
            // The question is scripted in an inner scope so it applies only to this close.
            pd::ScriptedDialogs dlg;
            dlg.expectQuestion(QString("Save changes to q%1.QV?").arg(c.name), c.answer);
            // Cancel keeps the form open. No closes without writing. Yes writes and then closes.
            EXPECT_EQ(QuorvantisInputForm->close(), c.closed) << c.name;
        }
        EXPECT_EQ(QuorvantisInputFormIsOpen, !c.closed) << c.name;
        EXPECT_EQ(QFileInfo::exists(folder + QString("q%1.QV").arg(c.name)), c.written) << c.name;
        // A cancelled close leaves the model modified. Clearing the flag lets the second close go
        // through with no question.
        if (!c.closed) {
            EXPECT_TRUE(ModelModified);
            ModelModified = false;
            EXPECT_TRUE(QuorvantisInputForm->close());
        }
        // QuorvantisInputForm reads null only after the deferred delete has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QuorvantisInputForm, nullptr);
    }
    // An unmodified model closes without a question.
    Start(true, "plain.QV");
    ModelModified = false;
    // An empty script: any question asked here would fail the test.
    pd::ScriptedDialogs dlg;
    EXPECT_TRUE(QuorvantisInputForm->close());
}

TEST_F(ModelEditor, SaveAndReopen)
{
    const QByteArray saved = SavedModel("m.QV");
    // The save cleared the modified flag.
    EXPECT_FALSE(ModelModified);
    ASSERT_FALSE(saved.isEmpty());
    // Cleared again so the close below asks nothing, even if the expectation above failed.
    ModelModified = false;
    QuorvantisInputForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Reopened, the model is not modified, but its outputs are still stale because no run has
    // happened.
    Start(false, "m.QV");
    EXPECT_FALSE(ModelModified);
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(QuorvantisInputForm->RunBtn->isEnabled());
    EXPECT_FALSE(QuorvantisInputForm->OutputBtn->isEnabled());
    EXPECT_EQ(QuorvantisInputForm->TimeSaveListBox->count(), 2);
    // Entries read "Time =" followed by the right-aligned value, in ascending order, so 2.5 comes
    // before 10.
    EXPECT_EQ(QuorvantisInputForm->TimeSaveListBox->item(0)->text(), "Time =       2.5");
    // The lost chemical opens undefined.
    EXPECT_EQ(ModelSpecies[1].ChemName, "Benzene");
    EXPECT_TRUE(ModelSpecies[1].Defined);
    // Chemical 00007 is not in the project, so species 2 is reset to 00000 with an undefined
    // title. Species 1 (00003) takes its name from the chemical list.
    EXPECT_EQ(ModelSpecies[2].ChemID, "00000");
    EXPECT_EQ(ModelSpecies[2].Title, "2.  undefined");
    EXPECT_EQ(CellStnAssocs[3].StnID, "00002");

    // Saved again unchanged apart from the repair: the same bytes once the
    // lost chemical is put back.
    ModelSpecies[2].ChemID = "00007";
    ModelSpecies[2].Title = "2.  Lost (no source)";
    ModelSpecies[2].Defined = false;
    ASSERT_TRUE(RunCommand("QuorvantisInputForm.SaveFile"));
    QFile f(folder + "m.QV");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
}

TEST_F(ModelEditor, FailedSaveKeepsOldFile)
{
    const QString name = "full.QV";
    const QByteArray saved = SavedModel(name);
    ASSERT_FALSE(saved.isEmpty());
    // The good file is overwritten with a marker, so the test can tell whether the failed save
    // touched it.
    QFile old(folder + name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("OLD MODEL\r\n");
    old.close();
    // A real change, so the save below has new content to write.
    SimulationTime = 60;
    QuorvantisInputForm->MarkRunInputChanged();
    {
        // A disk that takes no more than 64 bytes per file.
        std::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ was ignored above, so exceeding the size limit makes the write fail with an
        // error instead of ending the process. The current limits are saved so they can be
        // restored right after the save.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered, so the restore below may raise it again.
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        // Records dialogs instead of failing on them, so the error message can be checked
        // afterwards.
        pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
        // This bool shadows the outer QByteArray named saved inside this block.
        const bool saved = QuorvantisInputForm->SaveFile();
        // Restored before any expectation, so an early return cannot leave the whole test run
        // under the 64-byte limit.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(saved);
        ASSERT_EQ(dlg.calls().size(), 1u);
        // The error names the full target path.
        EXPECT_TRUE(dlg.calls()[0].text.startsWith("ERROR - Could not write " + folder + name));
    }
    // A failed save leaves the model modified.
    EXPECT_TRUE(ModelModified);
    // No name.~new side file is left behind, and the original still holds the marker. The failed
    // save therefore did not replace the old file.
    EXPECT_FALSE(QFileInfo::exists(folder + name + ".~new"));
    QFile f(folder + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("OLD MODEL\r\n"));
}

TEST_F(ModelEditor, UnreadableModelOpensNew)
{
    // A header line followed by text where a number is expected.
    WriteText(folder + "bad.QV", "QUORVANTIS\r\nnot a number\r\n");
    // Records dialogs, since opening a bad file is expected to show a message.
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    Start(false, "bad.QV");
    ASSERT_FALSE(dlg.calls().empty());
    // The last dialog says a new file was created in place of the unreadable one.
    EXPECT_EQ(dlg.calls().back().text, "The Quorvantis file was not opened - a new file was created.");
    EXPECT_EQ(ModelSpeciesCount, 0);
    // The fallback model is not marked modified, unlike a model made by New, and no table error is
    // flagged.
    EXPECT_FALSE(ModelModified);
    EXPECT_FALSE(TableOpenError);
}

TEST_F(ModelEditor, CheckButton)
{
    Start(true, "c.QV");
    // Only the success message is scripted, so any complaint from the check fails the test.
    pd::ScriptedDialogs dlg;
    // Grid, one defined solute with a decay rate, velocity, porosity, dispersivity and simulation
    // time, with retardation off. The check accepts this set.
    GridCellCount = 10;
    GridLength = GridWidth = GridHeight = 10;
    ModelSpeciesCount = 1;
    InitializeModelSpecies(1, ModelSpecies, ModelConcUnitID);
    ModelSpecies[1].ChemID = "00001";
    ModelSpecies[1].Defined = true;
    ModelSpecies[1].Rate = -1;
    Velocity = 1;
    TotalPorosity = 0.3;
    Dispersivity = 1;
    SimulationTime = 5;
    RetardationIncluded = false;
    dlg.expectMessage("All input parameters are valid.");
    QuorvantisInputForm->CheckBtn->click();
}

namespace {

// Fills a unit table from rows of ID, base ID and conversion text. Rows start at index 1 because
// count is raised before each write, and count ends as the number of rows given. Entries past
// count keep whatever they held.
void SetUnits(TUnitArray& ids, TUnitArray& bases, TUnitArray& convs, int& count,
              std::initializer_list<std::array<const char*, 3>> rows)
{
    count = 0;
    for (const auto& r : rows) {
        ++count;
        ids[count] = QLatin1String(r[0]);
        bases[count] = QLatin1String(r[1]);
        convs[count] = QLatin1String(r[2]);
    }
}

// A model that passes the check, run in a program folder of its own whose
// batch starts answer `startResult`.
class ModelRun : public ModelEditor {
protected:
    // Program folder with a trailing separator. The override below is given it without the
    // separator.
    QString program;
    // Returned by the batch handler. With this default a run goes pending;
    // FailuresLeaveTheOutputsStale sets 2 to make the start fail.
    int startResult = 42;
    // Number of batch starts the handler has seen.
    int starts = 0;
    void SetUp() override
    {
        ModelEditor::SetUp();
        program = folder + "prog/";
        // Creates prog/FENMAR, the folder that ModelRunFolder points at and where the run's batch
        // and status files go.
        QDir(folder).mkpath("prog/FENMAR");
        pd::setProgramFolderOverride(program.chopped(1));
        // Stands in place of launching a batch: it counts the start and returns startResult, so no
        // program is run.
        SetBatchHandler([this](const QString&, const QString&, const QString&, int) {
            ++starts;
            return startResult;
        });
        // The editor opens after the program folder exists, and the model values below are then
        // set on its new model.
        Start(true, "run.QV");
        ModelRunFolder = program + "FENMAR/";
        // One concentration and one length unit, each its own base with factor 1.0, and two time
        // units likewise. Every conversion therefore leaves numbers unchanged.
        SetUnits(ConcUnitID, ConcUnitBase, ConcUnitConv, ConcUnitCount, {{{"00010", "00010", "1.0"}}});
        SetUnits(LengthUnitID, LengthUnitBase, LengthUnitConv, LengthUnitCount, {{{"00022", "00022", "1.0"}}});
        SetUnits(TimeUnitID, TimeUnitBase, TimeUnitConv, TimeUnitCount,
                 {{{"00103", "00103", "1.0"}}, {{"00133", "00133", "1.0"}}});
        ModelConcUnitID = "00010";
        // Model and velocity lengths share the one length unit. Velocity time uses the second time
        // unit.
        ModelLengthUnitID = VelocityLengthUnitID = "00022";
        ModelTimeUnitID = "00103";
        VelocityTimeUnitID = "00133";
        // A model the check accepts: grid, one defined Benzene solute with a source concentration,
        // velocity, porosity, dispersivity and simulation time.
        GridCellCount = 10;
        GridLength = 100;
        GridWidth = 20;
        GridHeight = 5;
        ModelSpeciesCount = 1;
        InitializeModelSpecies(1, ModelSpecies, ModelConcUnitID);
        ModelSpecies[1].ChemID = "00003";
        ModelSpecies[1].ChemName = "Benzene";
        ModelSpecies[1].Defined = true;
        ModelSpecies[1].SourceConc = 5;
        ModelSpecies[1].Rate = -0.01;
        ModelSpecies[1].Koc = 80;
        ModelSpecies[1].MW = 78;
        RetardationIncluded = false;
        Velocity = 1;
        TotalPorosity = 0.3;
        Dispersivity = 10;
        SimulationTime = 100;
        // One save time before the simulation end.
        AddTimeSaveLine(QuorvantisInputForm->TimeSaveListBox, "50", 50);
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is cleared before the fixture is destroyed.
        SetBatchHandler({});
        pd::setProgramFolderOverride(QString());
        ModelEditor::TearDown();
    }
    // Run's enabled state, the sign that tells whether a run can be started.
    bool RunEnabled() const { return QuorvantisInputForm->RunBtn->isEnabled(); }
    // Writes the status file that PollRunStatus reads: a first line of OK or FAILED, then the line
    // a failure message quotes.
    void Status(const char* text) { WriteText(ModelRunFolder + "BATCHRUN.STS", text); }
};

} // namespace

TEST_F(ModelRun, PendingUntilTheBatchEnds)
{
    // Run writes FENMAR.BTN into the run folder and starts the batch exactly once.
    QuorvantisInputForm->RunBtn->click();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(QFileInfo::exists(ModelRunFolder + "FENMAR.BTN"));
    EXPECT_TRUE(QuorvantisInputForm->RunPending());
    EXPECT_TRUE(ModelOutputsStale);
    // Run stays disabled while the run is pending.
    EXPECT_FALSE(RunEnabled());
    QuorvantisInputForm->PollRunStatus();   // no status yet
    EXPECT_TRUE(QuorvantisInputForm->RunPending());
    Status("OK\nall programs ended\n");
    // An OK status ends the pending run and makes the outputs current, so Run stays off until the
    // next edit.
    QuorvantisInputForm->PollRunStatus();
    EXPECT_FALSE(QuorvantisInputForm->RunPending());
    EXPECT_FALSE(ModelOutputsStale);
    EXPECT_FALSE(RunEnabled());
    // Any edit makes the outputs stale again.
    QuorvantisInputForm->MarkRunInputChanged();
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(RunEnabled());
}

TEST_F(ModelRun, FailuresLeaveTheOutputsStale)
{
    // The batch reports a failure: one message quoting it.
    QuorvantisInputForm->RunBtn->click();
    // A failure message quotes the line that follows FAILED.
    Status("FAILED\nFENMAR ended with status 1\n");
    guard->expectMessage("The Quorvantis model run failed: FENMAR ended with status 1");
    QuorvantisInputForm->PollRunStatus();
    guard->verifyAndClear();
    EXPECT_TRUE(ModelOutputsStale);
    // After a failure the outputs stay stale and Run is enabled again.
    EXPECT_TRUE(RunEnabled());

    // An edit while pending: a good end still leaves the outputs stale.
    QuorvantisInputForm->RunBtn->click();
    // An edit during a pending run keeps Run off until the run ends. The OK end then leaves the
    // outputs stale, because they no longer match the input.
    QuorvantisInputForm->MarkRunInputChanged();
    EXPECT_FALSE(RunEnabled());
    Status("OK\nall programs ended\n");
    QuorvantisInputForm->PollRunStatus();
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(RunEnabled());

    // A failed start.
    startResult = 2;
    guard->expectMessage("ERROR running Quorvantis model simulation.");
    QuorvantisInputForm->RunBtn->click();
    guard->verifyAndClear();
    EXPECT_FALSE(QuorvantisInputForm->RunPending());
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(RunEnabled());
}

// A run started from the model menu, not the Run button: its end, good or
// failed, marks the viewer's chart outdated.
TEST_F(ModelRun, RunFromTheMenuMarksTheChartOutdatedWhenItEnds)
{
    // The two endings: OK needs no message, FAILED shows one quoting the status.
    const struct {
        const char* status;
        const char* message;
    } cases[] = {
        {"OK\nall programs ended\n", nullptr},
        {"FAILED\nFENMAR ended with status 1\n", "The Quorvantis model run failed: FENMAR ended with status 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Reset per case, so each case shows its own ending setting the flag.
        OutputChartOutdated = false;
        QuorvantisInputForm->RunQuorvantisSimulation();
        ASSERT_TRUE(QuorvantisInputForm->RunPending());
        // The chart is not marked when the run starts.
        EXPECT_FALSE(OutputChartOutdated);
        Status(c.status);
        // Only the failure case scripts a message; verifyAndClear then confirms nothing else was
        // shown.
        if (c.message)
            guard->expectMessage(c.message);
        QuorvantisInputForm->PollRunStatus();
        guard->verifyAndClear();
        EXPECT_FALSE(QuorvantisInputForm->RunPending());
        EXPECT_TRUE(OutputChartOutdated);
        // Marks an edit, so the next case starts again from stale outputs.
        QuorvantisInputForm->MarkRunInputChanged();
    }
}

TEST_F(ModelRun, ErrorsRunNothing)
{
    // Zero dispersivity fails the check, so Run opens the check form instead of starting.
    Dispersivity = 0;
    // The check form is modal. This queued click cancels it once its event loop runs, and then the
    // click below returns.
    QTimer::singleShot(0, [] { QuorvantisCheckForm()->CancelBtn->click(); });
    QuorvantisInputForm->RunBtn->click();
    // Cancelling the check starts no batch and writes no batch file.
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(QFileInfo::exists(ModelRunFolder + "FENMAR.BTN"));
    EXPECT_TRUE(RunEnabled());
}

TEST(ModelPageRules, SimulationTimeTrimsSaveTimes)
{
    struct Case {
        std::vector<double> times;
        double simulationTime;
        std::vector<double> after;
    } cases[] = {
        {{10, 20, 50}, 30, {10, 30}},   // beyond removed, the last becomes the time
        {{10, 20, 50}, 80, {10, 20, 80}},
        {{40, 50}, 30, {30}},           // none left: the time is the only line
        {{}, 25, {25}},
    };
    // Each case gets a fresh list.
    for (const Case& c : cases) {
        QListWidget list;
        for (double t : c.times)
            AddTimeSaveLine(&list, FloatToText3(t), t);
        ApplySimulationTimeToSaveTimes(&list, c.simulationTime, FloatToText3(c.simulationTime));
        int count = 0;
        std::vector<double> got;
        // count receives the number of lines read; only the values are compared.
        ReadTimeSaveList(&list, count, got);
        EXPECT_EQ(got, c.after) << c.simulationTime;
    }
}

TEST(ModelPageRules, SoluteListEditing)
{
    // Runs without the fixture, so it resets the model itself.
    ResetModel();
    pd::ScriptedDialogs dlg;
    // The first solute is titled undefined and becomes the selection.
    ASSERT_TRUE(AddModelSpecies());
    EXPECT_EQ(ModelSpecies[1].Title, "1.  undefined");
    EXPECT_EQ(SelectedSpecies, 1);
    // Fills the list to 31 solutes. The next add shows the limit message, returns false and leaves
    // the count at 31.
    for (int n = 2; n <= 31; ++n)
        ASSERT_TRUE(AddModelSpecies());
    dlg.expectMessage("A model can hold no more than 31 solutes.");
    EXPECT_FALSE(AddModelSpecies());
    EXPECT_EQ(ModelSpeciesCount, 31);
    dlg.verifyAndClear();

    // Three solutes with the third selected. Deleting the second shifts the third down and keeps
    // the selection on it, now number 2. Its title prefix is renumbered, and the freed slot 3 is
    // reset to chemical 00000.
    ModelSpeciesCount = 3;
    SelectedSpecies = 3;
    ModelSpecies[1].Title = "1.  PCE (no source)";
    ModelSpecies[2].Title = "2.  TCE (no source)";
    ModelSpecies[3].Title = "3.  VC (Co = 5 mg/L)";
    ModelSpecies[3].ChemID = "00013";
    DeleteModelSpecies(2);
    EXPECT_EQ(ModelSpeciesCount, 2);
    EXPECT_EQ(SelectedSpecies, 2);
    EXPECT_EQ(ModelSpecies[2].Title, "2.  VC (Co = 5 mg/L)");
    EXPECT_EQ(ModelSpecies[2].ChemID, "00013");
    EXPECT_EQ(ModelSpecies[3].ChemID, "00000");
}

TEST(ModelPageRules, RetardationAndVelocity)
{
    // R is 1 with retardation off or Koc undefined. With Koc 100, bulk density 1.5, foc 0.002 and
    // porosity 0.3, R = 1 + 1.5 × 100 × 0.002 / 0.3 = 2. An undefined foc gives -1.
    EXPECT_EQ(RetardationFactor(false, 100, 1.7, 0.001, 0.3), 1);
    EXPECT_EQ(RetardationFactor(true, UndefinedReal, 1.7, 0.001, 0.3), 1);
    EXPECT_DOUBLE_EQ(RetardationFactor(true, 100, 1.5, 0.002, 0.3), 2);
    EXPECT_EQ(RetardationFactor(true, 100, 1.5, UndefinedReal, 0.3), -1);
    // Mode 0 gives V = K i / n, so 10 × 0.01 / 0.25 = 0.4. Mode 1 gives V = q / n, so 0.5 / 0.25 =
    // 2. A zero or negative K, gradient or porosity, or an undefined term, sets the refusal text
    // and leaves v alone.
    struct Case {
        int mode;
        double k, i, q, n;
        const char* refusal;
        double velocity;
    } cases[] = {
        {0, 10, 0.01, 0, 0.25, "", 0.4},
        {0, 0, 0.01, 0, 0.25, "Please enter a value for the hydraulic conductivity.", 7},
        {0, 10, -1, 0, 0.25, "Please enter a value for the hydraulic gradient.", 7},
        {0, 10, 0.01, 0, 0, "Please enter a value for the effective porosity.", 7},
        {1, 0, 0, 0.5, 0.25, "", 2},
        {1, 0, 0, UndefinedReal, 0.25, "Please enter a value for the specific discharge.", 7},
        {1, 0, 0, 0.5, UndefinedReal, "Please enter a value for the effective porosity.", 7},
        {1, 0, 0, 1e308, 1e-10, "", -1},   // overflow: the velocity becomes -1
    };
    for (const Case& c : cases) {
        // v starts at 7, so a refused case can show it was left unchanged.
        double v = 7;
        QString refusal;
        CalculateVelocity(c.mode, c.k, c.i, c.q, c.n, v, refusal);
        EXPECT_EQ(refusal.toStdString(), c.refusal) << c.mode << " " << c.k << " " << c.q;
        EXPECT_DOUBLE_EQ(v, c.velocity) << c.mode << " " << c.k << " " << c.q;
    }
}

TEST_F(ModelEditor, GeneralPage)
{
    Start(true, "g.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    f->show();
    QApplication::setActiveWindow(f);
    f->PageControl->setCurrentWidget(f->Pg_General);
    // Cleared so the check below shows that committing the box alone marks the model modified.
    ModelModified = false;
    // Save times need a simulation time.
    guard->expectMessage("Please define the simulation time before adding times for saving C vs. X profiles.");
    f->TimeSaveAddBtn->click();
    guard->verifyAndClear();

    // A simulation time entered and committed as a save would: it becomes the only line.
    f->SimulationTimeEditBox->setFocus();
    f->SimulationTimeEditBox->setText("40");
    // ChangeControlFocus commits the focused box's text, as leaving the box would.
    f->ChangeControlFocus();
    EXPECT_EQ(SimulationTime, 40);
    EXPECT_TRUE(ModelModified);
    // With no earlier save times, the simulation time becomes the single line.
    ASSERT_EQ(f->TimeSaveListBox->count(), 1);

    // Add through the dialog.
    QTimer::singleShot(0, [] {
        // Runs inside the dialog's modal loop, once the click has opened it.
        auto* d = SingleDialog<TQuorvantisTimeSaveForm>();
        EXPECT_EQ(d->windowTitle(), "Add New Time for Plotting C vs. X Profile");
        d->TimeSaveEditBox->setText("15");
        d->done(mrOK);
    });
    f->TimeSaveAddBtn->click();
    ASSERT_EQ(f->TimeSaveListBox->count(), 2);
    // 15 sorts before 40, so it is the first line.
    EXPECT_EQ(f->TimeSaveListBox->item(0)->text(), FormatTimeSaveEntry("15"));

    // The last line is the simulation time: neither edited nor deleted.
    f->TimeSaveListBox->setCurrentRow(1);
    // Both refusals are scripted in the order the clicks below give them: delete first, then edit.
    guard->expectMessage("The final save-time cannot be deleted - this value is equal to the total simulation time.")
        .expectMessage("The final save-time cannot be edited - this value is equal to the total simulation time.");
    f->TimeSaveDeleteBtn->click();
    f->TimeSaveEditBtn->click();
    guard->verifyAndClear();

    // A shorter simulation time trims the save times.
    QApplication::setActiveWindow(f);
    f->SimulationTimeEditBox->setFocus();
    f->SimulationTimeEditBox->setText("10");
    // 10 is below both 15 and 40, so both go and 10 becomes the single line, as in the trimming
    // rule test.
    f->ChangeControlFocus();
    int count = 0;
    std::vector<double> times;
    ReadTimeSaveList(f->TimeSaveListBox, count, times);
    EXPECT_EQ(times, std::vector<double>{10});

    // A refused entry keeps the old value.
    QApplication::setActiveWindow(f);
    f->TimeStepEditBox->setFocus();
    // A negative time step is refused, and TimeStep keeps the new model's 0.
    f->TimeStepEditBox->setText("-2");
    guard->expectMessage("This property must be assigned a positive number.");
    f->ChangeControlFocus();
    guard->verifyAndClear();
    EXPECT_EQ(TimeStep, 0);
}

TEST(ModelMenu, OutputItemsFollowTheStaleFlag)
{
    // Built without the fixture. The global MainForm is swapped to this window and restored at the
    // end.
    TMainForm form;
    TMainForm* saved = MainForm;
    MainForm = &form;
    for (bool stale : {true, false}) {
        // The domain map item shows either way. The streamtube map, C vs. X chart and export items
        // show only when the outputs are current.
        SetModelOutputMenuItems(stale);
        EXPECT_TRUE(form.BMP_DomainMap->isVisible());
        EXPECT_EQ(form.BMP_StreamtubeMap->isVisible(), !stale);
        EXPECT_EQ(form.BMP_CvsXChart->isVisible(), !stale);
        EXPECT_EQ(form.BM_Export->menuAction()->isVisible(), !stale);
        EXPECT_EQ(form.BM_ExportLine->isVisible(), !stale);
    }
    MainForm = saved;
}

TEST_F(ModelEditor, VelocityPage)
{
    Start(true, "v.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    ModelSpeciesCount = 2;
    InitializeModelSpecies(1, ModelSpecies, ModelConcUnitID);
    InitializeModelSpecies(2, ModelSpecies, ModelConcUnitID);
    ModelSpecies[1].ChemID = "00003";
    ModelSpecies[1].Koc = 100;
    Velocity = 4;
    BulkDensity = 1.5;
    Foc = 0.002;
    TotalPorosity = 0.3;
    RetardationIncluded = false;
    // Showing the page fills the Koc grid: two heading rows, then one row per solute.
    f->PageControl->setCurrentWidget(f->Pg_Velocity);
    ASSERT_EQ(f->KocGrid->rowCount(), 4);
    auto cell = [f](int r, int c) { return f->KocGrid->item(r, c)->text().toStdString(); };
    // With retardation off, Koc shows n/a and R is 1. The undefined second solute shows n/a for R.
    EXPECT_EQ(cell(2, 0), "Benzene");
    EXPECT_EQ(cell(2, 1), "n/a");
    EXPECT_EQ(cell(2, 2), "1");
    EXPECT_EQ(cell(3, 0), "undefined");
    EXPECT_EQ(cell(3, 2), "n/a");
    // Turning retardation on gives R = 1 + 1.5 × 100 × 0.002 / 0.3 = 2. The contaminant velocity 4
    // / 2 = 2 then fills column 3 and ContaminantVelocities[1].
    f->RetardationCheckBox1->click();
    EXPECT_TRUE(RetardationIncluded);
    EXPECT_EQ(cell(2, 1), "100");
    EXPECT_EQ(cell(2, 2), "2");
    EXPECT_EQ(cell(2, 3), "2");
    EXPECT_DOUBLE_EQ(f->ContaminantVelocities[1], 2);

    // The calculators refuse a missing term.
    f->vInputK->click();
    // Mode 0 shows the K, i, n group and hides the direct velocity group.
    EXPECT_EQ(VelocityInputMode, 0);
    EXPECT_FALSE(f->kinGroupBox->isHidden());
    EXPECT_TRUE(f->vGroupBox->isHidden());
    guard->expectMessage("Please enter a value for the hydraulic conductivity.");
    // Conductivity has not been set for this new model, so the calculator refuses and leaves
    // Velocity at 4.
    f->SB_kinVelocityCalc->click();
    guard->verifyAndClear();
    Conductivity = 10;
    Gradient = 0.01;
    EffectivePorosity = 0.25;
    // 10 × 0.01 / 0.25 = 0.4 goes into Velocity and into the box, formatted by FloatToText7.
    f->SB_kinVelocityCalc->click();
    EXPECT_DOUBLE_EQ(Velocity, 0.4);
    EXPECT_EQ(f->kinVelocityEditBox->text(), FloatToText7(0.4));
}

namespace {

// Unit tables with names: four concentration units, two lengths, days and
// years with their inverses.
void SetNamedUnits()
{
    // Like SetUnits, but fills names, plus types when an array is given. Only the time table has
    // types: TIME and INVERSE TIME decide which combo each unit appears in.
    auto fill = [](TUnitArray& ids, TUnitArray& names, TUnitArray* types, int& count,
                   std::initializer_list<std::array<const char*, 3>> rows) {
        count = 0;
        for (const auto& r : rows) {
            ++count;
            ids[count] = QLatin1String(r[0]);
            names[count] = QLatin1String(r[1]);
            if (types)
                (*types)[count] = QLatin1String(r[2]);
        }
    };
    // Four concentration units, although the species page's combo offers only the first three.
    fill(ConcUnitID, ConcUnitName, nullptr, ConcUnitCount,
         {{"00010", "mg/L", ""}, {"00011", "ug/L", ""}, {"00012", "ng/L", ""}, {"00013", "ppm", ""}});
    fill(LengthUnitID, LengthUnitName, nullptr, LengthUnitCount, {{"00021", "m", ""}, {"00031", "ft", ""}});
    fill(TimeUnitID, TimeUnitName, &TimeUnitType, TimeUnitCount,
         {{"00103", "days", "TIME"}, {"00104", "years", "TIME"}, {"00133", "per day", "INVERSE TIME"},
          {"00134", "per year", "INVERSE TIME"}});
    // Defaults a new model takes: mg/L, days, ft and per day, as the label checks in SpeciesPage
    // and VelocityUnitsAndLabels show.
    DefaultConcUnitID = "00010";
    DefaultModelTimeUnitID = "00103";
    DefaultDistanceUnitID = "00031";
    DefaultVelocityTimeUnitID = "00133";
}

// Index of the item whose text matches exactly, or -1 when no item does.
int ItemOf(const QComboBox* combo, const QString& text)
{
    return combo->findText(text);
}

} // namespace

TEST_F(ModelEditor, SpeciesPage)
{
    // Units are set before Start, so the new model takes the named defaults and its labels show
    // their names.
    SetNamedUnits();
    Start(true, "s.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    f->show();
    QApplication::setActiveWindow(f);
    // With no solute yet, the properties are hidden and Delete is off.
    EXPECT_TRUE(f->SpeciesPropsGroupBox->isHidden());
    EXPECT_FALSE(f->DeleteBtn->isEnabled());
    // Only the first three concentration units; the units' labels.
    ASSERT_EQ(f->ConcUnitsComboBox1->count(), 3);
    EXPECT_EQ(f->ConcUnitsComboBox1->itemText(2), "ng/L");
    EXPECT_EQ(f->SourceConcCheckBox->text(), "Source concentration, Co (mg/L):");
    EXPECT_EQ(f->RateLabel->text(), "Rate (per day):");
    EXPECT_EQ(f->DispersivityLabel->text(), "dispersivity (ft):");
    EXPECT_EQ(f->DiffusionLabel->text(), "diffusion (ft^2/day):");
    // Setting the index emits no activated signal, so the test emits it as a user's pick would.
    // Index 1 is years, ID 00104.
    f->TimeUnitsComboBox1->setCurrentIndex(1);
    emit f->TimeUnitsComboBox1->activated(1);
    EXPECT_EQ(ModelTimeUnitID, "00104");
    EXPECT_EQ(f->RateLabel->text(), "Rate (per year):");
    // The template combo: the project's templates, "all chemicals" last.
    ASSERT_EQ(f->ChemTemplateComboBox->count(), 2);
    EXPECT_EQ(f->ChemTemplateComboBox->currentText(), "all chemicals");

    // Add creates the solute, selects it and shows its properties.
    f->AddBtn->click();
    EXPECT_EQ(ModelSpeciesCount, 1);
    EXPECT_EQ(f->SpeciesListBox->item(0)->text(), "1.  undefined");
    EXPECT_EQ(f->SpeciesNameEditBox->text(), "1.  undefined");
    EXPECT_FALSE(f->SpeciesPropsGroupBox->isHidden());
    EXPECT_TRUE(f->DeleteBtn->isEnabled());
    // A new solute transforms: its rate and daughter boxes show.
    EXPECT_FALSE(f->RateEditBox->isHidden());
    // The halogen box stays hidden for a new solute.
    EXPECT_TRUE(f->HalogenEditBox->isHidden());

    // A chemical named; the daughter combo holds the same items and "none".
    const int benzene = ItemOf(f->ChemicalComboBox, "Benzene");
    ASSERT_GE(benzene, 0);
    // The daughter combo has one more item than the chemical combo, with "none" last. The same
    // index therefore names the same chemical in both.
    EXPECT_EQ(f->dpComboBox->count(), f->ChemicalComboBox->count() + 1);
    EXPECT_EQ(f->dpComboBox->itemText(f->dpComboBox->count() - 1), "none");
    f->ChemicalComboBox->setCurrentIndex(benzene);
    emit f->ChemicalComboBox->activated(benzene);
    EXPECT_EQ(ModelSpecies[1].ChemID, "00003");
    // The list title now carries the chemical's name and "no source".
    EXPECT_EQ(f->SpeciesListBox->item(0)->text(), "1.  Benzene (no source)");
    // Itself as daughter: refused, "none" selected.
    guard->expectMessage("Warning - A solute can not have itself as a daughter product.");
    // Picking Benzene as its own daughter is refused; the guard checks the warning is shown once.
    f->dpComboBox->setCurrentIndex(benzene);
    emit f->dpComboBox->activated(benzene);
    guard->verifyAndClear();
    // The refused daughter is reset to 00000.
    EXPECT_EQ(ModelSpecies[1].DaughterID, "00000");
    EXPECT_EQ(f->dpComboBox->currentText(), "none");

    // The source concentration: box writable once checked, stored on leaving.
    EXPECT_TRUE(f->SourceConcEditBox->isReadOnly());
    f->SourceConcCheckBox->click();
    EXPECT_FALSE(f->SourceConcEditBox->isReadOnly());
    f->SourceConcEditBox->setFocus();
    f->SourceConcEditBox->setText("10");
    // The text is committed as leaving the box would, giving SourceConc 10.
    f->ChangeControlFocus();
    EXPECT_EQ(ModelSpecies[1].SourceConc, 10);
    // The title shows Co formatted by FloatToText4 and the model's concentration unit name.
    EXPECT_EQ(f->SpeciesListBox->item(0)->text(), "1.  Benzene (Co = " + FloatToText4(10) + " mg/L)");

    // Three solutes; deleting the second renumbers the third.
    f->AddBtn->click();
    f->AddBtn->click();
    const int toluene = ItemOf(f->ChemicalComboBox, "Toluene");
    f->ChemicalComboBox->setCurrentIndex(toluene);
    emit f->ChemicalComboBox->activated(toluene);
    // The third solute is selected, so it can move up but not down.
    EXPECT_EQ(f->SpeciesListBox->item(2)->text(), "3.  Toluene (no source)");
    EXPECT_TRUE(f->SB_Up->isEnabled());
    EXPECT_FALSE(f->SB_Down->isEnabled());
    f->SpeciesListBox->setCurrentRow(1);
    // Deleting row 1 (solute 2) moves Toluene to number 2 and renumbers its title.
    f->DeleteBtn->click();
    EXPECT_EQ(ModelSpeciesCount, 2);
    ASSERT_EQ(f->SpeciesListBox->count(), 2);
    EXPECT_EQ(f->SpeciesListBox->item(1)->text(), "2.  Toluene (no source)");
    EXPECT_EQ(ModelSpecies[2].ChemID, "00001");
    // Up swaps it with the first; the selection follows.
    f->SB_Up->click();
    EXPECT_EQ(ModelSpecies[1].ChemID, "00001");
    EXPECT_EQ(f->SpeciesListBox->item(0)->text(), "1.  Toluene (no source)");
    EXPECT_EQ(f->SpeciesListBox->item(1)->text(), "2.  Benzene (Co = " + FloatToText4(10) + " mg/L)");
    // The selection moves with the solute to 1, and the list is flagged as changed.
    EXPECT_EQ(SelectedSpecies, 1);
    EXPECT_TRUE(SpeciesListChanged);

    // Transformation off hides the rate and daughter.
    f->TransformationsCheckBox->click();
    // The solute no longer transforms, so its rate and daughter controls go hidden.
    EXPECT_FALSE(ModelSpecies[1].Transformation);
    EXPECT_TRUE(f->RateEditBox->isHidden());
    EXPECT_TRUE(f->dpComboBox->isHidden());

    // The 32nd solute is refused.
    while (ModelSpeciesCount < MaxModelSpecies)
        f->AddBtn->click();
    // At the 31-solute limit the next Add only shows the message; the list stays at 31 lines.
    guard->expectMessage("A model can hold no more than 31 solutes.");
    f->AddBtn->click();
    guard->verifyAndClear();
    EXPECT_EQ(ModelSpeciesCount, 31);
    EXPECT_EQ(f->SpeciesListBox->count(), 31);
}

TEST_F(ModelEditor, TemplateLimitsTheChemicals)
{
    SetNamedUnits();
    Start(true, "t.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    // With "all chemicals" chosen, both project chemicals are offered.
    EXPECT_EQ(f->ChemicalComboBox->count(), 2);
    // Index 0 is Aromatics, template 00001, whose member table holds only Benzene.
    f->ChemTemplateComboBox->setCurrentIndex(0);
    emit f->ChemTemplateComboBox->activated(0);
    EXPECT_EQ(ModelChemTemplateID, "00001");
    ASSERT_EQ(f->ChemicalComboBox->count(), 1);
    EXPECT_EQ(f->ChemicalComboBox->itemText(0), "Benzene");
    // Saved and reopened, the template is chosen again.
    ModelModified = false;
    // The save succeeds even with ModelModified cleared just before it.
    ASSERT_TRUE(f->SaveFile());
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cleared so that only the file can restore it on reopen.
    ModelChemTemplateID = "00000";
    Start(false, "t.QV");
    EXPECT_EQ(ModelChemTemplateID, "00001");
    EXPECT_EQ(QuorvantisInputForm->ChemTemplateComboBox->currentText(), "Aromatics");

    // A template the project no longer lists opens with the first item; so does "all chemicals".
    for (const char* id : {"00009", "00000"}) {
        // 00009 is not in TMP_CHEM, so opening falls back to the first item, 00001. 00000 ("all
        // chemicals") is kept as saved.
        ModelChemTemplateID = id;
        ModelModified = true;
        ASSERT_TRUE(QuorvantisInputForm->SaveFile());
        QuorvantisInputForm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Start(false, "t.QV");
        // The message names the template ID of the failing case.
        EXPECT_EQ(ModelChemTemplateID, std::string(id) == "00000" ? "00000" : "00001") << id;
    }
}

TEST_F(ModelEditor, VelocityUnitsAndLabels)
{
    SetNamedUnits();
    Start(true, "vu.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    ModelSpeciesCount = 1;
    InitializeModelSpecies(1, ModelSpecies, ModelConcUnitID);
    f->PageControl->setCurrentWidget(f->Pg_Velocity);
    // The new model takes ft and per day. The velocity time combo holds only the two inverse-time
    // units.
    EXPECT_EQ(f->vInputLengthUnitsComboBox->currentText(), "ft");
    EXPECT_EQ(f->vInputTimeUnitsComboBox->count(), 2);
    EXPECT_EQ(f->vInputTimeUnitsComboBox->currentText(), "per day");
    // Each label joins the length unit name with the time unit, per day becoming "/day".
    EXPECT_EQ(f->vVelocityLabel->text(), "V (ft/day):");
    EXPECT_EQ(f->kinConductivityLabel->text(), "K (ft/day):");
    EXPECT_EQ(f->qnDischargeLabel->text(), "q (ft/day):");
    EXPECT_EQ(f->KocGrid->item(1, 3)->text(), "(ft/day)");
    ModelModified = false;
    // Index 1 of the time combo is per year (00134), and index 0 of the length combo is m (00021).
    // Each pick marks the model modified.
    f->vInputTimeUnitsComboBox->setCurrentIndex(1);
    emit f->vInputTimeUnitsComboBox->activated(1);
    f->vInputLengthUnitsComboBox->setCurrentIndex(0);
    emit f->vInputLengthUnitsComboBox->activated(0);
    EXPECT_EQ(VelocityTimeUnitID, "00134");
    EXPECT_EQ(VelocityLengthUnitID, "00021");
    EXPECT_TRUE(ModelModified);
    // The K, i, n velocity label and the Koc grid heading both follow the new units.
    EXPECT_EQ(f->kinVelocityLabel->text(), "V (m/year):");
    EXPECT_EQ(f->KocGrid->item(1, 3)->text(), "(m/year)");
}

TEST_F(ModelEditor, MapExtentsAndMissingBaseMap)
{
    Start(true, "map.QV");
    // The stations (100, 200) and (300, 600) with the margin of 0.15.
    EXPECT_DOUBLE_EQ(ModelMapXMin, 70);
    EXPECT_DOUBLE_EQ(ModelMapYMin, 140);
    // A model whose drawing is gone opens without it.
    ModelBaseMapFile = folder + "gone.dxf";
    ModelBaseMapDefined = true;
    // Saved with a base map that does not exist, then reopened.
    ASSERT_TRUE(QuorvantisInputForm->SaveFile());
    QuorvantisInputForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Start(false, "map.QV");
    // A missing drawing clears both the flag and the file name on open.
    EXPECT_FALSE(ModelBaseMapDefined);
    EXPECT_TRUE(ModelBaseMapFile.isEmpty());
}

TEST_F(ModelEditor, SaveTimesReachTheDiagramsThroughTheHook)
{
    Start(true, "h.QV");
    // Installs the hooks other windows call. TimeSaveTexts reads the open editor's list.
    RegisterModelHooks();
    ASSERT_TRUE(ModelHooks().TimeSaveTexts);
    AddTimeSaveLine(QuorvantisInputForm->TimeSaveListBox, "10", 10);
    AddTimeSaveLine(QuorvantisInputForm->TimeSaveListBox, "2.5", 2.5);
    // The texts are returned in the list's ascending order.
    EXPECT_EQ(ModelHooks().TimeSaveTexts(), (QStringList{"Time =       2.5", "Time =      10"}));
    ModelModified = false;
    QuorvantisInputForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the editor closed, the hook returns an empty list.
    EXPECT_TRUE(ModelHooks().TimeSaveTexts().isEmpty());
}

TEST_F(ModelEditor, ObservationNodesStayHidden)
{
    Start(true, "o.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    f->PageControl->setCurrentWidget(f->Pg_General);
    // The node group is hidden, yet its handlers still give their messages.
    EXPECT_TRUE(f->ObsNodeGroupBox->isHidden());
    guard->expectMessage("Please define the grid dimensions before adding observation nodes.");
    f->ObsNodeAddBtn->click();
    guard->expectMessage("Please click on the desired observation node before pressing the Delete button.");
    // Called directly; no node is selected.
    f->ObsNodeDeleteBtnClick();
    guard->verifyAndClear();
    // A node read from a model shows in cell-block order.
    GridCellCount = 10;
    GridLength = 100;
    // Nodes in slots 4 and 2. The list shows slot 2's node first, since it goes by cell block.
    ObsNodes[4] = {"00000", 35};
    ObsNodes[2] = {"00001", 15};
    ObsNodeCount = 2;
    // Refills the page, and with it the node list, from ObsNodes.
    f->Pg_GeneralShow();
    ASSERT_EQ(f->ObsNodeListBox->count(), 2);
    QString first;
    // The expected text comes from GetObsNodeTitle itself, so only the order is under test, not
    // the format.
    GetObsNodeTitle(1, "00001", first, 15);
    EXPECT_EQ(f->ObsNodeListBox->item(0)->text(), first);
    f->ObsNodeListBox->setCurrentRow(1);
    // Deleting row 1 clears slot 4: station 00000 and a negative X mark it empty, and the count
    // drops to 1.
    f->ObsNodeDeleteBtn->click();
    EXPECT_EQ(ObsNodes[4].StnID, "00000");
    EXPECT_LT(ObsNodes[4].GridX, 0);
    EXPECT_EQ(ObsNodeCount, 1);
    EXPECT_EQ(f->ObsNodeListBox->count(), 1);
    // The domain map's pop-up menu.
    EXPECT_TRUE(f->IMPM_Print->isEnabled());
    EXPECT_TRUE(f->IMPM_Export->isEnabled());
    EXPECT_TRUE(f->IMPM_Close->isEnabled());
}

TEST_F(ModelEditor, MainWindowCancelKeepsTheModel)
{
    auto main = ShowMainWindow();
    // Looks up a main window action by its object name.
    auto action = [&](const char* name) { return main->findChild<QAction*>(name); };
    // Model > New through the menu and its file dialog.
    NewFromMenu(*main, "main.QV");
    ASSERT_TRUE(QuorvantisInputForm);
    ASSERT_TRUE(QuorvantisInputFormIsOpen);
    // A new model enables Run but not Output, as in NewModelDefaults.
    EXPECT_TRUE(action("BM_Run")->isEnabled());
    EXPECT_FALSE(action("BM_Output")->isEnabled());
    // Save from the menu stores the edit pending in the focused box first.
    QApplication::setActiveWindow(main.get());
    TQuorvantisInputForm* f = QuorvantisInputForm;
    f->PageControl->setCurrentWidget(f->Pg_General);
    f->SimulationTimeEditBox->setFocus();
    f->SimulationTimeEditBox->setText("12");
    // Save from the menu first commits the pending text 12, then writes the file and clears the
    // modified flag.
    action("BM_Save")->trigger();
    EXPECT_EQ(SimulationTime, 12);
    EXPECT_FALSE(ModelModified);
    ASSERT_TRUE(QFileInfo::exists(folder + "main.QV"));
    // The file is removed so that a later No can be seen to write nothing.
    QFile::remove(folder + "main.QV");
    // Marks the model changed, so every close path below asks the question.
    QuorvantisInputForm->MarkRunInputChanged();

    // Cancel at Close, at exit and at Model > New: the model stays.
    guard->expectQuestion("Save changes to main.QV?", pd::Answer::Cancel);
    action("BM_Close")->trigger();
    guard->expectQuestion("Save changes to main.QV?", pd::Answer::Cancel);
    // FormCloseQuery returns false when the question is cancelled, so the main window stays open.
    EXPECT_FALSE(main->FormCloseQuery());
    guard->expectQuestion("Save changes to main.QV?", pd::Answer::Cancel);
    // New asks the same question first; Cancel keeps the open model and its edit.
    action("BM_New")->trigger();
    guard->verifyAndClear();
    ASSERT_TRUE(QuorvantisInputForm);
    EXPECT_TRUE(QuorvantisInputFormIsOpen);
    EXPECT_EQ(SimulationTime, 12);
    EXPECT_TRUE(ModelModified);
    // The editor is still one of the main window's children.
    EXPECT_NE(main->FindChild(TChildKind::ModelInput), nullptr);

    // No saves nothing and closes it.
    guard->expectQuestion("Save changes to main.QV?", pd::Answer::No);
    action("BM_Close")->trigger();
    guard->verifyAndClear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QuorvantisInputFormIsOpen);
    EXPECT_FALSE(QFileInfo::exists(folder + "main.QV"));
    // The window is destroyed before MainForm is cleared.
    main.reset();
    MainForm = nullptr;
}

// Closing the output viewer closes the editor with its save question;
// Cancel there keeps both windows.
TEST_F(ModelEditor, ClosingTheViewerClosesTheEditorUnlessCancelled)
{
    auto main = ShowMainWindow();
    // With the output commands registered, New also opens the output viewer next to the editor.
    RegisterQuorvantisOutputCommands();
    NewFromMenu(*main, "pair.QV");
    ASSERT_TRUE(QuorvantisInputForm);
    ASSERT_TRUE(QuorvantisOutputForm);
    ASSERT_NE(main->FindChild(TChildKind::ModelOutput), nullptr);
    // A change, so closing asks the save question.
    QuorvantisInputForm->MarkRunInputChanged();
    ASSERT_TRUE(ModelModified);

    guard->expectQuestion("Save changes to pair.QV?", pd::Answer::Cancel);
    // Closing the viewer asks the editor's question. Cancel makes CloseChild return false and
    // keeps both windows.
    EXPECT_FALSE(main->CloseChild(TChildKind::ModelOutput));
    guard->verifyAndClear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(main->FindChild(TChildKind::ModelOutput), nullptr);
    EXPECT_NE(main->FindChild(TChildKind::ModelInput), nullptr);
    EXPECT_TRUE(QuorvantisOutputFormExists);
    EXPECT_TRUE(QuorvantisInputFormExists);
    EXPECT_TRUE(QuorvantisInputFormIsOpen);
    EXPECT_TRUE(ModelModified);

    // No: both windows close, nothing is saved.
    guard->expectQuestion("Save changes to pair.QV?", pd::Answer::No);
    // No closes both windows and leaves no file.
    EXPECT_TRUE(main->CloseChild(TChildKind::ModelOutput));
    guard->verifyAndClear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->FindChild(TChildKind::ModelOutput), nullptr);
    EXPECT_EQ(main->FindChild(TChildKind::ModelInput), nullptr);
    EXPECT_FALSE(QuorvantisOutputFormExists);
    EXPECT_FALSE(QuorvantisInputFormExists);
    EXPECT_FALSE(QuorvantisInputFormIsOpen);
    EXPECT_FALSE(QFileInfo::exists(folder + "pair.QV"));
    main.reset();
    MainForm = nullptr;
}

// New and Save As show the model file in both windows; the map's Close
// closes the viewer and, with it, the editor.
TEST_F(ModelEditor, ViewerShowsTheModelFileAndTheMapCloseClosesBoth)
{
    auto main = ShowMainWindow();
    RegisterQuorvantisOutputCommands();
    NewFromMenu(*main, "first.QV");
    ASSERT_TRUE(QuorvantisInputForm && QuorvantisOutputForm);
    EXPECT_EQ(QuorvantisOutputForm->FileNameEdit->text(), folder + "first.QV");

    // The Save As file dialog is answered with second.QV.
    guard->expectFile([&](const pd::FileDialogRequest&) {
        return pd::FileDialogResult{true, folder + "second.QV", 1};
    });
    main->findChild<QAction*>("BM_SaveAs")->trigger();
    guard->verifyAndClear();
    // Both the editor's and the viewer's file boxes show the new name.
    EXPECT_EQ(QuorvantisInputForm->FileEditBox->text(), folder + "second.QV");
    EXPECT_EQ(QuorvantisOutputForm->FileNameEdit->text(), folder + "second.QV");
    ASSERT_TRUE(QFileInfo::exists(folder + "second.QV"));
    ASSERT_FALSE(ModelModified);

    // The domain map's pop-up Close item. The model is unmodified after Save As, so no question is
    // asked.
    QuorvantisInputForm->IMPM_Close->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->FindChild(TChildKind::ModelOutput), nullptr);
    EXPECT_EQ(main->FindChild(TChildKind::ModelInput), nullptr);
    EXPECT_FALSE(QuorvantisOutputFormExists);
    EXPECT_FALSE(QuorvantisInputFormExists);
    main.reset();
    MainForm = nullptr;
}

namespace {

// The station dialog answered with a station and an X.
void AnswerStationForm(const QString& station, const QString& x)
{
    // Queued so it runs inside the modal dialog's loop once the click opens it.
    // StationComboBoxChange and UpdateCellBlock are called by hand, since setting values from code
    // fires no user signals.
    QTimer::singleShot(0, [station, x] {
        auto* d = SingleDialog<TQuorvantisStationsForm>();
        d->StationComboBox->setCurrentIndex(d->StationComboBox->findText(station));
        d->StationComboBoxChange();
        d->xEditBox->setText(x);
        // The cell block is recomputed from the X just entered, before OK.
        d->UpdateCellBlock();
        d->done(mrOK);
    });
}

// The grid dialog answered with a new number of cells.
void AnswerGridForm(const QString& cells)
{
    // Queued like the station answer; only the cell count is changed.
    QTimer::singleShot(0, [cells] {
        auto* d = SingleDialog<TQuorvantisGridForm>();
        d->nGridCellsEditBox->setText(cells);
        d->done(mrOK);
    });
}

} // namespace

TEST_F(ModelEditor, StationAssociationsFollowTheGrid)
{
    Start(true, "d.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    f->PageControl->setCurrentWidget(f->Pg_Domain);
    // With no grid defined, Add only shows the message.
    guard->expectMessage("Please define the grid dimensions before adding station associations.");
    f->StnAssocAddBtn->click();
    guard->verifyAndClear();
    // Ten cells over 100, each block 10 long: X 5 falls in block 1 and X 15 in block 2.
    GridLength = 100;
    GridWidth = GridHeight = 10;
    GridCellCount = 10;
    SourceX = 500;
    SourceY = 300;

    AnswerStationForm("MW-1", "5");
    f->StnAssocAddBtn->click();
    AnswerStationForm("MW-2", "15");
    f->StnAssocAddBtn->click();
    EXPECT_EQ(StnAssocCount, 2);
    EXPECT_EQ(CellStnAssocs[1].StnID, "00001");
    EXPECT_EQ(CellStnAssocs[2].StnID, "00002");
    ASSERT_EQ(f->StnAssocListBox->count(), 2);
    EXPECT_TRUE(ModelModified);

    // Finer and coarser cells keep both stations (no collision).
    struct Case {
        const char* cells;
        int blockA, blockB;
    } cases[] = {{"20", 2, 4}, {"10", 1, 2}, {"40", 3, 7}, {"10", 1, 2}};
    for (const Case& c : cases) {
        AnswerGridForm(c.cells);
        f->GridBtn->click();
        EXPECT_EQ(StnAssocCount, 2) << c.cells;
        EXPECT_EQ(CellStnAssocs[static_cast<std::size_t>(c.blockA)].StnID, "00001") << c.cells;
        EXPECT_EQ(CellStnAssocs[static_cast<std::size_t>(c.blockB)].StnID, "00002") << c.cells;
        EXPECT_EQ(f->StnAssocListBox->count(), 2) << c.cells;
    }
    // Coarser still: the two meet in one block, the one moved there wins.
    guard->expectMessage("Changes to the grid dimensions resulted in the replacement of the station association for "
                         "MW-1.");
    // Two cells of 50 put X 5 and X 15 both in block 1. MW-1's association is the one dropped, as
    // the message says.
    AnswerGridForm("2");
    f->GridBtn->click();
    guard->verifyAndClear();
    EXPECT_EQ(StnAssocCount, 1);
    EXPECT_EQ(CellStnAssocs[1].StnID, "00002");

    // An association edited into an occupied block names both stations.
    AnswerGridForm("10");
    f->GridBtn->click();
    AnswerStationForm("MW-1", "5");
    f->StnAssocAddBtn->click();
    ASSERT_EQ(f->StnAssocListBox->count(), 2);
    f->StnAssocListBox->setCurrentRow(1);   // MW-2 in block 2
    guard->expectMessage("The previous association of MW-1 to Cell Block No. 1 has been replaced with MW-2");
    // X 8 moves MW-2 into block 1. It replaces MW-1 there, and block 2 is emptied.
    AnswerStationForm("MW-2", "8");
    f->StnAssocEditBtn->click();
    guard->verifyAndClear();
    EXPECT_EQ(CellStnAssocs[1].StnID, "00002");
    EXPECT_EQ(CellStnAssocs[2].StnID, "00000");

    // Delete clears the selected slot.
    f->StnAssocListBox->setCurrentRow(0);
    const int before = StnAssocCount;
    // Delete clears one association and empties the list, so Edit goes off.
    f->StnAssocDeleteBtn->click();
    EXPECT_EQ(StnAssocCount, before - 1);
    EXPECT_EQ(CellStnAssocs[1].StnID, "00000");
    EXPECT_EQ(f->StnAssocListBox->count(), 0);
    EXPECT_FALSE(f->StnAssocEditBtn->isEnabled());
}

TEST_F(ModelEditor, FlowpathAndMapOptions)
{
    Start(true, "fp.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    const QString grid = folder + "heads.grd";
    // A text grid: header line, 2 by 2 nodes, X and Y ranges 0 to 100, z range 10 to 12, then the
    // node values.
    WriteText(grid, "DSAA\r\n2 2\r\n0 100\r\n0 100\r\n10 12\r\n10 11\r\n11 12\r\n");
    // Cleared so each flag the dialog sets can be seen.
    ModelModified = false;
    ModelOutputsStale = false;
    FlowpathRunPending = false;
    // Option 2 with a grid: the flowpath run becomes due; the outputs stay current.
    QTimer::singleShot(0, [grid] {
        auto* d = SingleDialog<TQuorvantisFlowpathForm>();
        // Item 1 is flowpath option 2, the one that takes a grid file.
        d->SetItemIndex(1);
        d->FlowpathFileEditBox->setText(grid);
        d->done(mrOK);
    });
    f->FlowpathBtn->click();
    EXPECT_EQ(FlowpathOption, 2);
    EXPECT_EQ(FlowpathGridFile, grid);
    EXPECT_TRUE(FlowpathGridChanged);
    EXPECT_TRUE(FlowpathRunPending);
    EXPECT_TRUE(ModelModified);
    // A flowpath change makes a flowpath run due, while the outputs stay current.
    EXPECT_FALSE(ModelOutputsStale);
    // A missing grid falls back to the uniform direction.
    QTimer::singleShot(0, [this] {
        auto* d = SingleDialog<TQuorvantisFlowpathForm>();
        d->SetItemIndex(1);
        d->FlowpathFileEditBox->setText(folder + "gone.grd");
        d->done(mrOK);
    });
    f->FlowpathBtn->click();
    // The missing file sets option 1 and clears the grid file.
    EXPECT_EQ(FlowpathOption, 1);
    EXPECT_TRUE(FlowpathGridFile.isEmpty());

    // Map options: title, grid blocks, contours of the grid; a missing base map changes nothing.
    ContourRunPending = false;
    QTimer::singleShot(0, [this, grid] {
        auto* d = SingleDialog<TQuorvantisInputMapForm>();
        // The title is padded with spaces and stored trimmed.
        d->MapTitleEditBox->setText("  Plume  ");
        // Radio 2 is display option 3.
        d->DomainRadios[2]->setChecked(true);
        d->GWContoursCheckBox->setChecked(true);
        d->GWContoursEditBox->setText(grid);
        // UpdateContourBoxes is called by hand. The min and max expected below are the grid's z
        // range, 10 and 12.
        d->UpdateContourBoxes();
        d->BaseMapEditBox->setText(folder + "gone.dxf");
        d->done(mrOK);
    });
    f->OptionsBtn->click();
    EXPECT_EQ(ModelMapTitle, "Plume");
    EXPECT_EQ(DomainDisplayOption, 3);
    EXPECT_TRUE(ShowGWContours);
    EXPECT_EQ(ContourGridFile, grid);
    EXPECT_DOUBLE_EQ(ContourMin, 10);
    EXPECT_DOUBLE_EQ(ContourMax, 12);
    // Showing contours makes a contour run due; the missing base map leaves ModelBaseMapDefined
    // false and the outputs current.
    EXPECT_TRUE(ContourRunPending);
    EXPECT_FALSE(ModelBaseMapDefined);
    EXPECT_FALSE(ModelOutputsStale);
}

namespace {

// Waits until the focus is on a control of `window` (shown, becoming active).
bool FocusInWindow(QWidget* window)
{
    const auto inWindow = [window] {
        return QApplication::focusWidget() && QApplication::focusWidget()->window() == window;
    };
    // Waits for the window to become active, then for focus to land inside it. Returns false if
    // either wait times out.
    return QTest::qWaitForWindowActive(window) && QTest::qWaitFor(inWindow);
}

} // namespace

// Keyboard paths through the editor's dialogs, opened by their buttons: the
// focus they start on, and Tab once round every control (Cancel too) in the
// order the window shows them, and Shift+Tab back. Escape then cancels.
TEST_F(ModelEditor, TabFollowsTheScreenInTheEditorDialogs)
{
    Start(true, "keys.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    GridLength = 100;
    GridWidth = GridHeight = 10;
    GridCellCount = 10;
    SourceX = 500;
    SourceY = 300;
    // With contours shown, the contour boxes are among the controls the Map Options walk expects.
    ShowGWContours = true;
    SimulationTime = 50;
    AddTimeSaveLine(f->TimeSaveListBox, "10", 10);
    AddTimeSaveLine(f->TimeSaveListBox, "50", 50);
    // A row is selected, so Edit opens the time dialog for it.
    f->TimeSaveListBox->setCurrentRow(0);
    // The template manager is there to be opened.
    RegisterCommand("ProjGroupingsForm.ShowModal", [] {});
    struct Case {
        const char* window;
        QPushButton* opener;
        QWidget* page;
        const char* first;  // the control the window starts on
        QStringList order;  // from the top left control round to it again
    } cases[] = {
        {"Grid Properties", f->GridBtn, f->Pg_Domain, "TotalLengthEditBox",
         {"TotalLengthEditBox", "nGridCellsEditBox", "CellLengthEditBox", "TotalWidthEditBox", "TotalHeightEditBox",
          "xEditBox", "yEditBox", "OKBtn", "CancelBtn", "TotalLengthEditBox"}},
        {"Flowpath Definition", f->FlowpathBtn, f->Pg_Domain, "uniform direction",
         {"uniform direction", "FlowpathAngleEditBox", "OKBtn", "CancelBtn", "uniform direction"}},
        {"Map Options", f->OptionsBtn, f->Pg_Domain, "MapTitleEditBox",
         {"MapTitleEditBox", "station symbols", "station labels", "gw elevation contours", "source + flowpath",
          "StnTemplateComboBox", "BaseMapEditBox", "BaseMapBrowseBtn", "GWContoursEditBox", "GWContoursBrowseBtn",
          "MinElevEditBox", "MinContourEditBox", "MaxElevEditBox", "MaxContourEditBox", "ContourIntervalEditBox",
          "OKBtn", "CancelBtn", "MapTitleEditBox"}},
        {"Add Station Associations", f->StnAssocAddBtn, f->Pg_Domain, "StationComboBox",
         {"TemplateComboBox", "EditTemplatesBtn", "StationComboBox", "xEditBox", "CellBlockEditBox", "CalcBtn",
          "TotalLengthEditBox", "nGridCellsEditBox", "OKBtn", "CancelBtn", "TemplateComboBox"}},
        {"Edit Time for Plotting C vs. X Profile", f->TimeSaveEditBtn, f->Pg_General, "TimeSaveEditBox",
         {"TimeSaveEditBox", "SimulationTimeEditBox", "OKBtn", "CancelBtn", "TimeSaveEditBox"}},
    };
    // SCOPED_TRACE tags each failure with the window under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        f->PageControl->setCurrentWidget(c.page);
        QString title, started, again;
        tabwalk::TWalk walk;
        bool closed = false;
        // Queued before the click, so it runs inside the modal dialog's loop. It records the title
        // and starting focus, walks Tab and Shift+Tab, then presses Escape.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // With no modal dialog, the title stays empty and the expectations below fail.
            if (!d)
                return;
            title = d->windowTitle();
            // Rejected, so the click returns even when focus never arrives.
            if (!FocusInWindow(d)) {
                d->reject();
                return;
            }
            started = tabwalk::FocusName();
            QWidget* first = nullptr;
            // The walk starts from the control named first in the order, matched by object name
            // or, for buttons, by their text. The last match wins.
            for (QWidget* w : d->findChildren<QWidget*>())
                if (w->isVisible() && (w->objectName() == c.order.front() ||
                                       (qobject_cast<QAbstractButton*>(w) &&
                                        static_cast<QAbstractButton*>(w)->text() == c.order.front())))
                    first = w;
            // size − 1 steps lead back to the start, which the order lists at both ends.
            walk = tabwalk::Walk(first, int(c.order.size()) - 1);
            // Left with the focus on OK, as a click leaves it.
            if (QWidget* ok = d->findChild<QWidget*>("OKBtn"))
                ok->setFocus(Qt::MouseFocusReason);
            // Escape must cancel even with OK focused.
            gridkeys::Press(Qt::Key_Escape);
            closed = !d->isVisible();
        });
        c.opener->click();
        EXPECT_EQ(title, c.window);
        EXPECT_EQ(started, c.first);
        EXPECT_EQ(walk.forward, c.order);
        EXPECT_EQ(walk.backward, tabwalk::Reversed(c.order));
        EXPECT_TRUE(closed) << "Escape did not cancel";
        // The next showing starts there again.
        QTimer::singleShot(0, [&] {
            // The second opening only records where focus starts, then rejects.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (FocusInWindow(d))
                    again = tabwalk::FocusName();
                d->reject();
            }
        });
        c.opener->click();
        EXPECT_EQ(again, c.first) << "on the next showing";
    }
    // Unregistered so later tests find no ProjGroupingsForm command.
    UnregisterCommand("ProjGroupingsForm.ShowModal");
}

// Tab on the Domain and Velocity pages goes down the page as it reads.
TEST_F(ModelEditor, TabFollowsTheScreenOnTheDomainAndVelocityPages)
{
    Start(true, "pages.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    f->show();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // An association and velocity mode 0 put the list entry and the K, i, n boxes on the pages
    // being walked.
    StnAssocCount = 1;
    CellStnAssocs[3] = {"00002", 25};
    VelocityInputMode = 0;
    struct Case {
        QWidget* page;
        QWidget* first;
        QStringList order;
    } cases[] = {
        {f->Pg_Domain, f->OptionsBtn,
         {"OptionsBtn", "RefreshBtn", "StnAssocListBox", "StnAssocAddBtn", "StnAssocEditBtn", "StnAssocDeleteBtn",
          "GridBtn", "FlowpathBtn", "SB_ZoomFull", "SB_MapExtents", "SB_ZoomIn", "SB_ZoomOut", "SB_PanUp",
          "SB_PanLeft", "SB_PanRight", "SB_PanDown", "PanOffsetEditBox"}},
        {f->Pg_Velocity, f->vInputLengthUnitsComboBox,
         {"vInputLengthUnitsComboBox", "vInputTimeUnitsComboBox", "K, i, n", "kinConductivityEditBox",
          "kinGradientEditBox", "kinPorosityEditBox", "kinVelocityEditBox", "=", "DispersivityEditBox1",
          "DiffusionEditBox", "Include Retardation", "focEditBox1", "BulkDensityEditBox", "TotalPorosityEditBox",
          "KocGrid", "Apply"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page->objectName().toStdString());
        f->PageControl->setCurrentWidget(c.page);
        // Walks size − 1 Tabs forward and as many Shift+Tabs back from the page's first control.
        const tabwalk::TWalk walk = tabwalk::Walk(c.first, int(c.order.size()) - 1);
        EXPECT_EQ(walk.forward, c.order);
        EXPECT_EQ(walk.backward, tabwalk::Reversed(c.order));
    }
}

// Tab from the last cell of the Koc grid goes on to its Apply button,
// Shift+Tab from its first cell back to the box above it.
TEST_F(ModelEditor, TabLeavesTheKocGrid)
{
    // Any Qt warning during this test fails it.
    FailOnQtWarnings warnings;
    Start(true, "koc.QV");
    TQuorvantisInputForm* f = QuorvantisInputForm;
    ModelSpeciesCount = 2;
    InitializeModelSpecies(1, ModelSpecies, ModelConcUnitID);
    InitializeModelSpecies(2, ModelSpecies, ModelConcUnitID);
    ModelSpecies[1].ChemID = "00003";
    f->show();
    f->PageControl->setCurrentWidget(f->Pg_Velocity);
    // Two heading rows plus the two solute rows.
    ASSERT_EQ(f->KocGrid->rowCount(), 4);
    tabwalk::TGridExits exits;
    // LeaveGrid tabs past the last cell and back before the first, recording where focus lands
    // each way.
    ASSERT_TRUE(tabwalk::LeaveGrid(f->KocGrid, exits));
    EXPECT_EQ(exits.after, f->KocGridApplyBtn) << tabwalk::ControlName(exits.after).toStdString();
    EXPECT_EQ(exits.before, f->TotalPorosityEditBox) << tabwalk::ControlName(exits.before).toStdString();
}

// The model editor on the example site: the example model opened, checked and
// run from the window in a private copy of the program folder (the editor
// watching BATCHRUN.STS), and the example's solutes, velocity, soil and times
// entered on the pages of a model that holds only its grid, source,
// associations and map settings.
#include "Commands.h"
#include "DataModules.h"
#include "ExampleTestSupport.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "ProgramFolder.h"
#include "ProjectUtils.h"
#include "QuorvantisCheck.h"
#include "QuorvantisEditorDialogs.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisDomainMap.h"
#include "QuorvantisInput.h"
#include "QuorvantisUtils.h"
#include "ScriptedDialogs.h"
#include "ShellUtils.h"
#include "SiteMapSettings.h"
#include "SiteMapView.h"
#include "Units.h"

#include <Scratch.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <BatchRunner.h>

#include <array>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

using example_test::ReadAll;

class ExampleModelEditorTest : public example_test::ExampleModelTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpModel("example_editor_")); }
    void TearDown() override
    {
        TearDownModel();
        SetBatchHandler({});
        pd::setProgramFolderOverride(QString());
        ChemicalListComboBox()->clear();
    }

    // Model > Open of a model file of the project.
    TQuorvantisInputForm* Open(const QString& name)
    {
        ModelInputFileName = project + "/" + name;
        EXPECT_TRUE(RunCommand("QuorvantisInputFormOpen"));
        EXPECT_TRUE(RunCommand("QuorvantisInputForm.OpenFile"));
        TQuorvantisInputForm* f = QuorvantisInputForm;
        f->show();
        QApplication::setActiveWindow(f);
        return f;
    }

    // With PD_GRAB_DIR set, the window's pages and the check report are kept
    // as pictures there.
    static QString GrabDir() { return qEnvironmentVariable("PD_GRAB_DIR"); }
    static void GrabPages(TQuorvantisInputForm* f)
    {
        if (GrabDir().isEmpty())
            return;
        f->resize(1000, 720);
        for (QWidget* page : {f->Pg_Species, f->Pg_Velocity, f->Pg_General}) {
            f->PageControl->setCurrentWidget(page);
            QCoreApplication::processEvents();
            f->grab().save(GrabDir() + "/" + page->objectName() + ".png");
        }
        // The Domain page once its flowpath and contour runs have ended.
        f->PageControl->setCurrentWidget(f->Pg_Domain);
        QElapsedTimer timer;
        timer.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        } while ((f->InputMapPaintBox->FlowpathRunState() == TLineRunState::Running ||
                  f->InputMapPaintBox->ContourRunState() == TLineRunState::Running ||
                  timer.elapsed() < 500) &&
                 timer.elapsed() < 60000);
        QCoreApplication::processEvents();
        f->grab().save(GrabDir() + "/Pg_Domain.png");
        f->PageControl->setCurrentWidget(f->Pg_Species);
        // The check report of the model with one Koc undefined.
        const double koc = ModelSpecies[5].Koc;
        ModelSpecies[5].Koc = UndefinedReal;
        QTimer::singleShot(0, [] {
            TQuorvantisCheckForm* c = QuorvantisCheckForm();
            c->grab().save(GrabDir() + "/CheckReport.png");
            c->OKBtn->click();
        });
        f->CheckBtn->click();
        ModelSpecies[5].Koc = koc;
        QApplication::setActiveWindow(f);
    }

    // Run pressed, the check's warnings passed with Continue.
    static void RunWithContinue(TQuorvantisInputForm* f, QStringList* rows = nullptr)
    {
        // The report shows only with warnings or errors.
        QTimer::singleShot(0, [rows] {
            TQuorvantisCheckForm* c = QuorvantisCheckForm();
            if (!c->isVisible())
                return;
            EXPECT_EQ(c->OKBtn->text(), "Continue");
            if (rows)
                for (int r = 0; r < c->StringGrid->rowCount(); ++r)
                    if (QTableWidgetItem* item = c->StringGrid->item(r, 0))
                        *rows << item->text().trimmed();
            c->OKBtn->click();
        });
        f->RunBtn->click();
    }

    // Events processed until the editor's run is no longer pending.
    static bool AwaitRun(TQuorvantisInputForm* f)
    {
        QElapsedTimer timer;
        timer.start();
        while (f->RunPending() && timer.elapsed() < 300000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return !f->RunPending();
    }
};

} // namespace

TEST_F(ExampleModelEditorTest, ExampleRunsFromTheEditor)
{
    pd::ScriptedDialogs dlg;
    TQuorvantisInputForm* f = Open("AttenuationSite.QV");
    ASSERT_EQ(ModelSpeciesCount, 5);
    EXPECT_TRUE(f->RunBtn->isEnabled());
    EXPECT_FALSE(f->OutputBtn->isEnabled());
    EXPECT_EQ(ModelRunFolder, program + "/FENMAR/");

    GrabPages(f);
    QStringList rows;
    RunWithContinue(f, &rows);
    EXPECT_FALSE(rows.contains("ERROR")) << rows.join('|').toStdString();
    ASSERT_TRUE(f->RunPending());
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_FALSE(f->RunBtn->isEnabled());
    ASSERT_TRUE(AwaitRun(f)) << ReadAll(ModelRunFolder + "BATCHRUN.LOG").toStdString();
    EXPECT_FALSE(ModelOutputsStale) << ReadAll(ModelRunFolder + "BATCHRUN.STS").toStdString();
    EXPECT_FALSE(f->RunBtn->isEnabled());
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 5; ++j)
            EXPECT_TRUE(QFileInfo::exists(SimulatedDataFileName(ModelRunFolder, j, i))) << j << " " << i;

    // Any edit makes the outputs stale.
    f->PageControl->setCurrentWidget(f->Pg_General);
    f->TimeStepEditBox->setFocus();
    f->TimeStepEditBox->setText("0.5");
    f->ChangeControlFocus();
    EXPECT_EQ(TimeStep, 0.5);
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(f->RunBtn->isEnabled());

    // An edit while the run is pending leaves the outputs stale after a good end.
    RunWithContinue(f);
    ASSERT_TRUE(f->RunPending());
    f->TimeStepEditBox->setFocus();
    f->TimeStepEditBox->setText("0");
    f->ChangeControlFocus();
    EXPECT_FALSE(f->RunBtn->isEnabled());
    ASSERT_TRUE(AwaitRun(f));
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(f->RunBtn->isEnabled());
}

// A copy of the example is a project of its own: its site map and model name
// the copy's drawing and grid, and the editor converts the copy's drawing,
// leaving the build's example as the build wrote it.
TEST_F(ExampleModelEditorTest, ACopyConvertsOnlyItsOwnDrawing)
{
    const std::string built = pdtest::treeState(PD_EXAMPLE_DIR);
    const QString drawing = project + "/SiteBase.dxf";
    TSiteMapSettings settings;
    ASSERT_EQ(ReadSiteMapSettings(project + "/SiteMap.set", settings), TSettingsRead::Read);
    EXPECT_EQ(settings.BaseMapFile.toStdString(), drawing.toStdString());
    // Without its converted files the drawing is converted again.
    const QStringList converted{project + "/SiteBase.map", project + "/SiteBase.ext"};
    for (const QString& file : converted)
        ASSERT_TRUE(QFile::remove(file));
    // The editor starts from the site map's drawing, then reads the model's.
    SiteMapBaseMapFile = settings.BaseMapFile;
    pd::ScriptedDialogs dlg;
    Open("AttenuationSite.QV");
    EXPECT_EQ(ModelBaseMapFile.toStdString(), drawing.toStdString());
    const std::string grid = (project + "/GWElevations.grd").toStdString();
    EXPECT_EQ(ContourGridFile.toStdString(), grid);
    EXPECT_EQ(FlowpathGridFile.toStdString(), grid);
    for (const QString& file : converted)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(pdtest::treeState(PD_EXAMPLE_DIR), built);
}

TEST_F(ExampleModelEditorTest, FailingBatchAndFailedStart)
{
    TQuorvantisInputForm* f = Open("AttenuationSite.QV");
    ASSERT_TRUE(QFile::remove(ModelRunFolder + "FENMAR.RDB"));
    {
        pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
        RunWithContinue(f);
        ASSERT_TRUE(f->RunPending());
        ASSERT_TRUE(AwaitRun(f));
        ASSERT_EQ(dlg.calls().size(), 1u);
        EXPECT_TRUE(dlg.calls()[0].text.startsWith("The Quorvantis model run failed: "));
        EXPECT_TRUE(dlg.calls()[0].text.contains("FENMAR")) << dlg.calls()[0].text.toStdString();
    }
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(f->RunBtn->isEnabled());
    EXPECT_FALSE(f->OutputBtn->isEnabled());

    // The batch does not start.
    SetBatchHandler([](const QString&, const QString&, const QString&, int) { return 2; });
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR running Quorvantis model simulation.");
    RunWithContinue(f);
    dlg.verifyAndClear();
    EXPECT_FALSE(f->RunPending());
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(f->RunBtn->isEnabled());
    EXPECT_FALSE(f->OutputBtn->isEnabled());
}

// The batch runner killed while the model program runs: the program ends with
// it, the run counts as failed, the message names the run folder, and Run is
// offered again.
TEST_F(ExampleModelEditorTest, KilledBatchRunnerFailsTheRunAndRunIsOfferedAgain)
{
    TQuorvantisInputForm* f = Open("AttenuationSite.QV");
    // A model program that waits, noting its process id.
    const QString fenmar = program + "/FENMAR.exe";
    ASSERT_TRUE(QFile::remove(fenmar));
    {
        QFile script(fenmar);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho $$ > FENMAR.PID\nexec sleep 60\n");
    }
    QFile(fenmar).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    RunWithContinue(f);
    ASSERT_TRUE(f->RunPending());
    EXPECT_FALSE(f->RunBtn->isEnabled());
    // The runner names itself in its lock file; the program is running once
    // it has written its id.
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(ModelRunFolder + "FENMAR.PID") && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    const qint64 runner = ReadAll(ModelRunFolder + "BATCHRUN.LCK").trimmed().toLongLong();
    const qint64 model = ReadAll(ModelRunFolder + "FENMAR.PID").trimmed().toLongLong();
    ASSERT_GT(runner, 1);
    ASSERT_GT(model, 1);
    ASSERT_TRUE(f->RunPending());
    ASSERT_EQ(::kill(pid_t(runner), SIGKILL), 0);

    ASSERT_TRUE(AwaitRun(f));
    // The model program went with its runner.
    timer.restart();
    while (::kill(pid_t(model), 0) == 0 && timer.elapsed() < 10000)
        QThread::msleep(20);
    const bool modelGone = ::kill(pid_t(model), 0) != 0;
    if (!modelGone)
        ::kill(pid_t(model), SIGKILL);
    EXPECT_TRUE(modelGone);
    ASSERT_EQ(dlg.calls().size(), 1u);
    const QString text = dlg.calls()[0].text;
    EXPECT_TRUE(text.startsWith("The Quorvantis model run failed: ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(ModelRunFolder))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ModelRunFolder + "BATCHRUN.STS"));
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(f->RunBtn->isEnabled());
    EXPECT_FALSE(f->OutputBtn->isEnabled());
}

// A program of an earlier run still holding the run folder: Run is refused with
// a message, nothing of the folder is written or removed, and Run is offered
// again; so is a start the runner refuses.
TEST_F(ExampleModelEditorTest, RunRefusedWhileAProgramOfAnEarlierRunStillRuns)
{
    TQuorvantisInputForm* f = Open("AttenuationSite.QV");
    const QString busy = "ERROR running Quorvantis model simulation.  A program of an earlier run is still running in "
                         + QDir::toNativeSeparators(ModelRunFolder)
                         + " - please wait until it has ended, then start the run again.";
    // An earlier run's outputs, and its lock held as a program of it would.
    ASSERT_TRUE(example_test::WriteAll(ModelRunFolder + "FENMAR.MAS", "earlier\n"));
    ASSERT_TRUE(example_test::WriteAll(ModelRunFolder + "FENMAR.IN", "earlier\n"));
    const int lock = ::open(QFile::encodeName(ModelRunFolder + "BATCHRUN.LCK").constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(busy);
        RunWithContinue(f);
        dlg.verifyAndClear();
    }
    ::close(lock);
    EXPECT_FALSE(f->RunPending());
    EXPECT_EQ(ReadAll(ModelRunFolder + "FENMAR.MAS"), "earlier\n");
    EXPECT_EQ(ReadAll(ModelRunFolder + "FENMAR.IN"), "earlier\n");
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(f->RunBtn->isEnabled());
    EXPECT_FALSE(f->OutputBtn->isEnabled());

    // The lock taken by another program between the check and the start.
    SetBatchHandler([](const QString&, const QString&, const QString&, int) { return pd::kBatchBusyResult; });
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(busy);
        RunWithContinue(f);
        dlg.verifyAndClear();
    }
    EXPECT_FALSE(f->RunPending());
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_TRUE(f->RunBtn->isEnabled());
}

TEST_F(ExampleModelEditorTest, PagesEnteredGiveTheExampleFile)
{
    // The example's values, then a model of its grid, source, associations
    // and map settings only.
    const QByteArray example = ReadAll(project + "/AttenuationSite.QV");
    ASSERT_FALSE(example.isEmpty());
    std::vector<double> times;
    TableOpenError = false;
    ReadModelFileText(example, times);
    ASSERT_FALSE(TableOpenError);
    const int count = ModelSpeciesCount;
    ASSERT_EQ(count, 5);
    const std::vector<TModelSpeciesSpec> solutes(ModelSpecies.begin(), ModelSpecies.begin() + count + 1);
    const std::array<QString, 6> units{ModelConcUnitID,     ModelLengthUnitID,    ModelTimeUnitID,
                                       ModelChemTemplateID, VelocityLengthUnitID, VelocityTimeUnitID};
    const int mode = VelocityInputMode;
    const double k = Conductivity, i = Gradient, n = EffectivePorosity, foc = Foc, rho = BulkDensity,
                 porosity = TotalPorosity, alpha = Dispersivity, diffusion = Diffusion, total = SimulationTime,
                 step = TimeStep;
    const bool retardation = RetardationIncluded;
    ASSERT_EQ(mode, 0);
    ASSERT_TRUE(retardation);
    ASSERT_EQ(diffusion, 0);
    ASSERT_EQ(step, 0);
    ModelSpeciesCount = 0;
    for (TModelSpeciesSpec& s : ModelSpecies)
        s = TModelSpeciesSpec{};
    ModelConcUnitID = DefaultConcUnitID;
    ModelTimeUnitID = DefaultModelTimeUnitID;
    ModelChemTemplateID = QStringLiteral("00000");
    VelocityLengthUnitID = QStringLiteral("00021");
    VelocityTimeUnitID = DefaultVelocityTimeUnitID;
    VelocityInputMode = 2;
    Velocity = Conductivity = Gradient = EffectivePorosity = SpecificDischarge = UndefinedReal;
    Foc = BulkDensity = TotalPorosity = Dispersivity = SimulationTime = UndefinedReal;
    Diffusion = TimeStep = 0;
    RetardationIncluded = false;
    {
        QFile partial(project + "/Partial.QV");
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteModelFile(partial, {}));
    }

    pd::ScriptedDialogs dlg;
    TQuorvantisInputForm* f = Open("Partial.QV");
    ASSERT_EQ(ModelSpeciesCount, 0);
    auto enter = [f](QLineEdit* box, double value) {
        ASSERT_TRUE(box->isVisibleTo(f)) << box->objectName().toStdString();
        box->setFocus();
        box->setText(QString::number(value, 'g', 15));
        f->ChangeControlFocus();
    };
    auto choose = [](QComboBox* combo, const QString& text) {
        const int item = combo->findText(text.trimmed());
        ASSERT_GE(item, 0) << combo->objectName().toStdString() << " " << text.toStdString();
        combo->setCurrentIndex(item);
        emit combo->activated(item);
    };
    auto unitName = [](const TUnitArray& names, const TUnitArray& ids, int unitCount, const QString& id) {
        return GetUnitNameFromID(names, ids, unitCount, id).trimmed();
    };

    // Species page: template, units, solutes.
    f->PageControl->setCurrentWidget(f->Pg_Species);
    pd::DbfTable templates;
    choose(f->ChemTemplateComboBox,
           GetGroupDescBasedOnID(templates, ProjectFolder(), QStringLiteral("TMP_CHEM.dbf"),
                                 QStringLiteral("ByGrpID"), pd::DbfTableType::DBase, QStringLiteral("TMC_DESC"),
                                 QStringLiteral("TMC_ID"), units[3]));
    choose(f->ConcUnitsComboBox1, unitName(ConcUnitName, ConcUnitID, ConcUnitCount, units[0]));
    choose(f->LengthUnitsComboBox1, unitName(LengthUnitName, LengthUnitID, LengthUnitCount, units[1]));
    choose(f->TimeUnitsComboBox1, unitName(TimeUnitName, TimeUnitID, TimeUnitCount, units[2]));
    for (int s = 1; s <= count; ++s) {
        const TModelSpeciesSpec& e = solutes[static_cast<std::size_t>(s)];
        f->AddBtn->click();
        choose(f->ChemicalComboBox, GetChemShortNameFromID(e.ChemID));
        choose(f->dpComboBox, IsNoID(e.DaughterID) ? QStringLiteral("none") : GetChemShortNameFromID(e.DaughterID));
        f->SourceConcCheckBox->click();
        enter(f->SourceConcEditBox, e.SourceConc);
        enter(f->mwEditBox, e.MW);
        enter(f->KocEditBox, e.Koc);
        ASSERT_EQ(f->TransformationsCheckBox->isChecked(), e.Transformation);
        enter(f->RateEditBox, e.Rate);
        if (e.SorbedDegradation)
            f->SorbedDegradationCheckBox->click();
        EXPECT_EQ(f->SpeciesListBox->item(s - 1)->text(), e.Title);
    }

    // Velocity page.
    f->PageControl->setCurrentWidget(f->Pg_Velocity);
    choose(f->vInputLengthUnitsComboBox, unitName(LengthUnitName, LengthUnitID, LengthUnitCount, units[4]));
    choose(f->vInputTimeUnitsComboBox, unitName(TimeUnitName, TimeUnitID, TimeUnitCount, units[5]));
    f->vInputK->click();
    enter(f->kinConductivityEditBox, k);
    enter(f->kinGradientEditBox, i);
    enter(f->kinPorosityEditBox, n);
    f->SB_kinVelocityCalc->click();
    enter(f->DispersivityEditBox1, alpha);
    f->RetardationCheckBox1->click();
    enter(f->focEditBox1, foc);
    enter(f->BulkDensityEditBox, rho);
    enter(f->TotalPorosityEditBox, porosity);

    // General page: the simulation length, then the other save times.
    f->PageControl->setCurrentWidget(f->Pg_General);
    enter(f->SimulationTimeEditBox, total);
    for (double t : times) {
        if (t == total)
            continue;
        QTimer::singleShot(0, [t] {
            auto* d = SingleDialog<TQuorvantisTimeSaveForm>();
            d->TimeSaveEditBox->setText(QString::number(t, 'g', 15));
            d->done(mrOK);
        });
        f->TimeSaveAddBtn->click();
    }
    EXPECT_EQ(f->TimeSaveValues(), times);

    ModelInputFileName = project + "/Entered.QV";
    ASSERT_TRUE(f->SaveFile());
    EXPECT_EQ(QString::fromLatin1(ReadAll(project + "/Entered.QV")).toStdString(),
              QString::fromLatin1(example).toStdString());
}

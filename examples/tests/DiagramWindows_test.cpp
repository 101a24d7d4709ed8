// The radial-diagram windows on a copy of the example site opened through
// Project > Open: the model series of the example model's run at the wells it
// associates with its cell blocks, reached through the property window's
// series dialog and the diagram map window; and a switch of projects that the
// property window's save question refuses.
#include "Commands.h"
#include "DiagramFileCommands.h"
#include "DiagramProperties.h"
#include "ExampleTestSupport.h"
#include "GeneralUtils.h"
#include "KaldorinModelSeriesForm.h"
#include "MapUnit.h"
#include "PropertyForm.h"
#include "QuorvantisCheck.h"
#include "QuorvantisEditorDialogs.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisInput.h"
#include "QuorvantisUtils.h"
#include "RoundsListForm.h"
#include "TwoListChooser.h"
#include "Units.h"
#include "../../desktop/testsupport/GridKeys.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

using example_test::ProcessUntil;
using example_test::ReadAll;
using example_test::TypeGridCellCount;

// The time of a save-time line as the model editor lists it ("Time =     30").
QString SaveTimeText(const QString& line)
{
    return (line.contains('=') ? line.section('=', 1) : line).trimmed();
}

// The example site opened through Project > Open with the main window, the
// diagram menu and the model editor's commands registered, and a private
// program folder for the model run.
class ExampleDiagramTest : public example_test::ExampleSiteTest {
protected:
    QString runProgram;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpSite("diagram_"));
        runProgram = root + "/runprog";
        QDir().mkpath(runProgram);
        const QDir bin(qEnvironmentVariable("PD_BIN_DIR"));
        ASSERT_TRUE(bin.exists());
        ASSERT_NO_FATAL_FAILURE(example_test::LinkProgramFolder(bin, runProgram));
        pd::setProgramFolderOverride(runProgram);
        RegisterProjectDbCommands();
        RegisterModelHooks();
        RegisterQuorvantisInputCommands();
        RegisterDiagramCommands();
        mainForm->resize(1200, 860);
        mainForm->show();
        QApplication::setActiveWindow(mainForm.get());
        OpenSite();
        ASSERT_TRUE(SiteMapFormIsOpen);
    }
    void TearDown() override
    {
        {
            pd::ScriptedDialogs quiet(pd::ScriptedDialogs::Unscripted::Record);
            PropertiesModified = false;
            ModelModified = false;
            // No main window when the set-up stopped before making it.
            if (QMdiSubWindow* w = mainForm ? mainForm->FindChild(TChildKind::ModelInput) : nullptr)
                w->close();
            if (QMdiSubWindow* w = mainForm ? mainForm->FindChild(TChildKind::RDProperties) : nullptr)
                w->close();
        }
        ExampleSiteTest::TearDown();
    }
    QAction* Action(const char* name) const { return mainForm->findChild<QAction*>(name); }
    QString PrjPath() const { return proj + "/AttenuationSite.prj"; }

    // The example model opened in the editor (or opened again) and run to its
    // end through the Run button.
    void OpenModel()
    {
        ModelInputFileName = proj + "/AttenuationSite.QV";
        if (!QuorvantisInputForm) {
            ASSERT_TRUE(RunCommand("QuorvantisInputFormOpen"));
        }
        ASSERT_TRUE(RunCommand("QuorvantisInputForm.OpenFile"));
        ASSERT_TRUE(QuorvantisInputForm);
    }
    void RunModel()
    {
        TQuorvantisInputForm* editor = QuorvantisInputForm;
        ASSERT_TRUE(editor);
        QTimer::singleShot(0, [] {
            TQuorvantisCheckForm* c = QuorvantisCheckForm();
            if (c->isVisible())
                c->OKBtn->click();
        });
        editor->RunBtn->click();
        ASSERT_TRUE(editor->RunPending());
        ASSERT_TRUE(ProcessUntil([editor] { return !editor->RunPending(); }, 300000))
            << ReadAll(ModelRunFolder + "BATCHRUN.LOG").toStdString();
        ASSERT_FALSE(ModelOutputsStale) << ReadAll(ModelRunFolder + "BATCHRUN.STS").toStdString();
        QCoreApplication::processEvents();
    }
    // Station id -> the first cell block the model associates with it now.
    static std::map<QString, int> AssociatedWells()
    {
        std::map<QString, int> blocks;
        for (int c = 1; c <= GridCellCount; ++c) {
            const QString id = CellStnAssocs[std::size_t(c)].StnID.trimmed();
            if (!id.isEmpty() && !IsNoID(id) && !blocks.count(id))
                blocks[id] = c;
        }
        return blocks;
    }
    // A diagram file of the wells `blocks` names with a PCE axis, saved as
    // model.krd and opened through the diagram menu.
    void OpenWellSet(const std::map<QString, int>& blocks, pd::ScriptedDialogs& dlg)
    {
        ResetRadialDiagramProperties();
        PropertyFileName = proj + "/model.krd";
        NumDiagrams = RDStationIDCount = 0;
        for (const auto& [id, block] : blocks) {
            const int k = ++NumDiagrams;
            RDStationIDCount = k;
            DiagramSpecs[std::size_t(k)] = TDiagramSpec();
            DiagramSpecs[std::size_t(k)].StationID = id;
            DiagramSpecs[std::size_t(k)].StationName = GetStationNameFromID(id);
            RDStationIDs[std::size_t(k)] = id;
        }
        NumDiagramAxes = 1;
        SetDefaultAxisSpec(1, AxisSpecs);
        AxisSpecs[1].ChemID = "00001";
        AxisSpecs[1].AxisName = "PCE";
        DiagramHasStations = true;
        SavePropertiesFile();
        ResetRadialDiagramProperties();
        dlg.expectFile(proj + "/model.krd");
        Action("DM_Open")->trigger();
        ASSERT_TRUE(PropertyForm);
        ASSERT_EQ(RDStationIDCount, int(blocks.size()));
    }
    // "Edit Series List", its OK pressed; with `chooser`, the model-series
    // chooser is opened first and handed to it.
    static void EditSeriesListOK(std::function<void(TKaldorinModelSeriesForm*)> chooser = {})
    {
        QTimer::singleShot(0, [chooser] {
            auto* d = qobject_cast<TRoundsListForm*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (chooser) {
                ASSERT_TRUE(d->SB_ModelSeries->isEnabled());
                QTimer::singleShot(0, [chooser] {
                    auto* m = qobject_cast<TKaldorinModelSeriesForm*>(QApplication::activeModalWidget());
                    ASSERT_NE(m, nullptr);
                    chooser(m);
                    m->OKBtn->click();
                });
                d->SB_ModelSeries->click();
            }
            d->OKBtn->click();
        });
        PropertyForm->SB_SeriesList[0]->click();
    }
    // The PCE value of a cell block at the save time of model series 1, as
    // the data file of the last run holds it, in the axis's unit.
    static double DataFileValue(int block)
    {
        const int pce = GetSpeciesListPosition("00001", ModelSpecies, SpeciesIndexList,
                                               PrimarySpeciesCount + ProductSpeciesCount);
        const QString file = SimulatedDataFileName(ModelRunFolder, pce, RDModelSeriesTimes[1].TimeSaveNo);
        const QStringList lines = QString::fromLatin1(ReadAll(file)).split('\n', Qt::SkipEmptyParts);
        EXPECT_GE(pce, 1);
        EXPECT_LE(block, lines.size()) << file.toStdString();
        if (block < 1 || block > lines.size())
            return NMConcValue;
        bool ok = false;
        const double v = lines[block - 1].simplified().section(' ', 2, 2).toDouble(&ok);
        EXPECT_TRUE(ok) << block;
        return ConvertConcString(FloatToText4(v).trimmed(), ModelConcUnitID, AxisSpecs[1].UnitID);
    }
    // The model series chosen in the chooser: the last save time (30 years).
    static void ChooseLastSaveTime(TKaldorinModelSeriesForm* m)
    {
        TChooserList* src = m->Chooser->SrcList;
        for (int i = 0; i < src->count(); ++i)
            src->item(i)->setSelected(SaveTimeText(src->item(i)->text()) == "30");
        m->Chooser->IncludeBtn->click();
    }
    // The example model run, a set of the wells it associates (`before`: their
    // cell blocks) with the model series at the last save time, and its map.
    void ShowModelSeriesOfARun(std::map<QString, int>& before, pd::ScriptedDialogs& dlg)
    {
        ASSERT_NO_FATAL_FAILURE(OpenModel());
        ASSERT_NO_FATAL_FAILURE(RunModel());
        before = AssociatedWells();
        ASSERT_EQ(before.size(), 8u);
        ASSERT_NO_FATAL_FAILURE(OpenWellSet(before, dlg));
        EditSeriesListOK(ChooseLastSaveTime);
        ASSERT_EQ(RDModelSeriesCount, 1);
        Action("DM_Map")->trigger();
        ASSERT_TRUE(MapFormIsOpen);
        QCoreApplication::processEvents();
    }
    // Domain > Grid with `cells` cell blocks: every well but the one of the
    // first block moves to another block (`after`).
    static void ChangeGridCells(int cells, const std::map<QString, int>& before, std::map<QString, int>& after)
    {
        ASSERT_NO_FATAL_FAILURE(TypeGridCellCount(QString::number(cells)));
        ASSERT_EQ(GridCellCount, cells);
        after = AssociatedWells();
        ASSERT_EQ(after.size(), 8u);
        int moved = 0;
        for (const auto& [id, block] : after)
            moved += block != before.at(id) ? 1 : 0;
        ASSERT_GE(moved, 7);
    }
    // Station name -> the model value (series 1) of its diagram in the saved file.
    std::map<QString, double> SavedModelValues() const
    {
        const QStringList lines = QString::fromLatin1(ReadAll(proj + "/model.krd")).split("\r\n");
        std::map<QString, double> values;
        for (int k = 1; k <= NumDiagrams; ++k) {
            const QString name = DiagramSpecs[std::size_t(k)].StationName;
            const int at = int(lines.indexOf(name));
            EXPECT_GE(at, 0) << name.toStdString();
            bool ok = false;
            const double v = lines.value(at + 2).trimmed().toDouble(&ok);
            EXPECT_TRUE(ok) << lines.value(at + 2).toStdString();
            values[name] = v;
        }
        return values;
    }
    // Every diagram's model value (series 1) is its well's line of the data
    // file for the cell block the model associates with it now.
    static void ExpectModelValuesOfPresentBlocks(const char* when)
    {
        const std::map<QString, int> blocks = AssociatedWells();
        const int j = RDRegionIDCount + RDRoundIDCount + 1;
        ASSERT_EQ(NumDiagramSeries, j) << when;
        for (int k = 1; k <= NumDiagrams; ++k) {
            const QString id = RDStationIDs[std::size_t(k)].trimmed();
            ASSERT_TRUE(blocks.count(id)) << when;
            EXPECT_DOUBLE_EQ(DiagramSpecs[std::size_t(k)].Values[std::size_t(j)][1], DataFileValue(blocks.at(id)))
                << when << ": " << DiagramSpecs[std::size_t(k)].StationName.toStdString() << " at block "
                << blocks.at(id);
        }
    }
};

} // namespace

// Every associated well's model value is the data file's line of its cell
// block (MW-7 is the 6th association, at block 52; MW-3 the 2nd).
TEST_F(ExampleDiagramTest, ModelSeriesShowTheLineOfEachWellsCellBlock)
{
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    // The example model run from the editor, and a diagram file of the wells
    // it associates, by cell block, with a PCE axis, opened through the
    // diagram menu.
    ASSERT_NO_FATAL_FAILURE(OpenModel());
    ASSERT_NO_FATAL_FAILURE(RunModel());
    std::map<QString, int> blocks = AssociatedWells(); // station id -> cell block
    ASSERT_EQ(blocks.size(), 8u);
    ASSERT_NO_FATAL_FAILURE(OpenWellSet(blocks, dlg));

    // The series dialog: the model series at the last save time (30 years).
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TRoundsListForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ModelStatusEditBox->text(), "open");
        ASSERT_TRUE(d->SB_ModelSeries->isEnabled());
        QTimer::singleShot(0, [] {
            auto* m = qobject_cast<TKaldorinModelSeriesForm*>(QApplication::activeModalWidget());
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->StationsListBox->count(), 8);
            ChooseLastSaveTime(m);
            m->OKBtn->click();
        });
        d->SB_ModelSeries->click();
        d->OKBtn->click();
    });
    PropertyForm->SB_SeriesList[0]->click();
    ASSERT_EQ(RDModelSeriesCount, 1);
    ASSERT_EQ(SaveTimeText(RDModelSeriesTimes[1].TimeText), "30");
    const int j = RDRegionIDCount + RDRoundIDCount + 1;
    ASSERT_EQ(NumDiagramSeries, j);

    // The diagram map window reads the values.
    Action("DM_Map")->trigger();
    ASSERT_TRUE(MapFormIsOpen);
    QCoreApplication::processEvents();

    const int time = RDModelSeriesTimes[1].TimeSaveNo;
    const int pce = GetSpeciesListPosition("00001", ModelSpecies, SpeciesIndexList,
                                           PrimarySpeciesCount + ProductSpeciesCount);
    ASSERT_GE(pce, 1);
    const QStringList lines = QString::fromLatin1(ReadAll(SimulatedDataFileName(ModelRunFolder, pce, time)))
                                  .split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), GridCellCount);
    auto lineValue = [&](int block) {
        bool ok = false;
        const double v = lines[block - 1].simplified().section(' ', 2, 2).toDouble(&ok);
        EXPECT_TRUE(ok) << block;
        return ConvertConcString(FloatToText4(v).trimmed(), ModelConcUnitID, AxisSpecs[1].UnitID);
    };
    std::map<QString, double> shown;
    for (int k = 1; k <= NumDiagrams; ++k) {
        const QString id = RDStationIDs[std::size_t(k)].trimmed();
        const double value = DiagramSpecs[std::size_t(k)].Values[std::size_t(j)][1];
        EXPECT_DOUBLE_EQ(value, lineValue(blocks[id])) << DiagramSpecs[std::size_t(k)].StationName.toStdString();
        shown[DiagramSpecs[std::size_t(k)].StationName.trimmed()] = value;
    }
    ASSERT_TRUE(shown.count("MW-3") && shown.count("MW-7"));
    // MW-7 lies far down the plume: not the source's PCE of cell 6, nor
    // MW-3 that of cell 2.
    EXPECT_NE(shown["MW-7"], lineValue(6));
    EXPECT_NE(shown["MW-3"], lineValue(2));
    EXPECT_LT(shown["MW-7"], shown["MW-3"]);
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
}

// Open and New stop when the project window refuses to close (the property
// window's save question cancelled): the open project stays whole.
TEST_F(ExampleDiagramTest, CancelledSaveQuestionKeepsTheProjectOnOpenAndNew)
{
    const QString other = root + "/Other";
    ASSERT_TRUE(projectcopy::CopyProject(proj, other));
    pd::ScriptedDialogs dlg;
    dlg.expectFile(proj + "/first.krd");
    Action("DM_New")->trigger();
    dlg.verifyAndClear();
    ASSERT_TRUE(PropertyFormIsOpen);
    PropertiesModified = true;
    TSiteMapForm* window = SiteMapForm;
    const QString panel = mainForm->PanelText(0);
    const int stations = StationCount;
    const int windows = mainForm->MdiArea->subWindowList().size();

    auto expectKept = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(SiteMapFormIsOpen);
        EXPECT_EQ(SiteMapForm, window);
        EXPECT_EQ(ProjectFileName, PrjPath());
        EXPECT_EQ(mainForm->PanelText(0), panel);
        EXPECT_EQ(StationCount, stations);
        EXPECT_TRUE(PropertyFormIsOpen);
        EXPECT_EQ(mainForm->MdiArea->subWindowList().size(), windows);
        EXPECT_TRUE(mainForm->PM_Close->isEnabled());
    };

    // Project > Open of another project, the save question cancelled.
    dlg.expectFile(other + "/AttenuationSite.prj").expectQuestion("Save changes to first.krd?", pd::Answer::Cancel);
    Action("PM_Open")->trigger();
    dlg.verifyAndClear();
    expectKept();

    // Project > New in an empty folder: nothing is created. A window the
    // command should not reach is closed so that the test cannot hang.
    const QString fresh = root + "/Fresh";
    QDir().mkpath(fresh);
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    guard.start(200);
    dlg.expectFile(fresh + "/Fresh.prj").expectQuestion("Save changes to first.krd?", pd::Answer::Cancel);
    Action("PM_New")->trigger();
    guard.stop();
    dlg.verifyAndClear();
    expectKept();
    EXPECT_TRUE(QDir(fresh).entryList(QDir::Files).isEmpty());

    // Answered No: the other project opens.
    dlg.expectFile(other + "/AttenuationSite.prj").expectQuestion("Save changes to first.krd?", pd::Answer::No);
    Action("PM_Open")->trigger();
    dlg.verifyAndClear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(SiteMapFormIsOpen);
    EXPECT_NE(SiteMapForm, nullptr);
    EXPECT_EQ(ProjectFileName, other + "/AttenuationSite.prj");
    EXPECT_FALSE(PropertyFormIsOpen);
}

// A grid change in the model editor moves the wells to other cell blocks; the
// run that follows gives the diagrams' model series the lines of the blocks
// the wells have now, on the open map, after the series dialog's OK and in
// the saved file.
TEST_F(ExampleDiagramTest, ModelSeriesFollowTheCellsOfTheLastRun)
{
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    std::map<QString, int> before;
    ASSERT_NO_FATAL_FAILURE(ShowModelSeriesOfARun(before, dlg));
    ASSERT_NO_FATAL_FAILURE(ExpectModelValuesOfPresentBlocks("first run"));

    // Domain > Grid: ten times the cells, typed into the dialog's box.
    std::map<QString, int> after;
    ASSERT_NO_FATAL_FAILURE(ChangeGridCells(1000, before, after));

    // The run's end reads the model series again: the open map shows them.
    ASSERT_NO_FATAL_FAILURE(RunModel());
    ASSERT_NO_FATAL_FAILURE(ExpectModelValuesOfPresentBlocks("after the run"));

    // The series dialog's OK keeps them.
    EditSeriesListOK();
    ASSERT_EQ(RDModelSeriesCount, 1);
    Action("DM_Map")->trigger();
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectModelValuesOfPresentBlocks("after the series dialog"));

    // The saved file holds them: each well's value line.
    SavePropertiesFile();
    const std::map<QString, double> saved = SavedModelValues();
    for (int k = 1; k <= NumDiagrams; ++k) {
        const QString name = DiagramSpecs[std::size_t(k)].StationName;
        const double v = saved.at(name);
        const double expected = DataFileValue(after.at(RDStationIDs[std::size_t(k)].trimmed()));
        EXPECT_NE(v, NMConcValue) << name.toStdString();
        EXPECT_NEAR(v, expected, std::abs(expected) * 1e-7) << name.toStdString();
    }
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
}

// A grid change without a run: the run's data files hold the cell blocks of
// the grid it was run on, and the wells lie in other blocks now. Until the
// next run, the diagrams' model series show no value (as for a missing run):
// on the open map, after the series dialog's OK, on a map opened again and in
// the saved file. No value of another cell is shown or saved.
TEST_F(ExampleDiagramTest, GridChangeWithoutARunGivesTheModelSeriesNoValue)
{
    example_test::QtWarnings warnings;
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    std::map<QString, int> before;
    ASSERT_NO_FATAL_FAILURE(ShowModelSeriesOfARun(before, dlg));
    ASSERT_NO_FATAL_FAILURE(ExpectModelValuesOfPresentBlocks("the run"));

    // Domain > Grid: 40 cells, every well in a block of a smaller number
    // whose line the run's files still hold. The editor asks for a run.
    std::map<QString, int> after;
    ASSERT_NO_FATAL_FAILURE(ChangeGridCells(40, before, after));
    EXPECT_TRUE(QuorvantisInputForm->RunBtn->isEnabled());
    EXPECT_FALSE(QuorvantisInputForm->OutputBtn->isEnabled());

    const int j = RDRegionIDCount + RDRoundIDCount + 1;
    auto expectNoValue = [j](const char* when) {
        ASSERT_EQ(NumDiagramSeries, j) << when;
        for (int k = 1; k <= NumDiagrams; ++k)
            EXPECT_EQ(DiagramSpecs[std::size_t(k)].Values[std::size_t(j)][1], NMConcValue)
                << when << ": " << DiagramSpecs[std::size_t(k)].StationName.toStdString();
    };
    QCoreApplication::processEvents();
    expectNoValue("on the open map");
    EditSeriesListOK();
    ASSERT_EQ(RDModelSeriesCount, 1);
    QCoreApplication::processEvents();
    expectNoValue("after the series dialog");
    mainForm->FindChild(TChildKind::RDMap)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(MapFormIsOpen);
    Action("DM_Map")->trigger();
    ASSERT_TRUE(MapFormIsOpen);
    QCoreApplication::processEvents();
    expectNoValue("on a map opened again");
    SavePropertiesFile();
    for (const auto& [name, value] : SavedModelValues())
        EXPECT_EQ(value, NMConcValue) << "saved: " << name.toStdString();
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
    EXPECT_TRUE(warnings.Seen().isEmpty()) << warnings.Seen().join(" | ").toStdString();
}

// A set with a model series saved and opened again (after the model was
// opened again and run): the series dialog and the model-series chooser show
// the set's model series, and their OK keeps it with its values.
TEST_F(ExampleDiagramTest, ReopenedSetKeepsItsModelSeries)
{
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    ASSERT_NO_FATAL_FAILURE(OpenModel());
    ASSERT_NO_FATAL_FAILURE(RunModel());
    ASSERT_NO_FATAL_FAILURE(OpenWellSet(AssociatedWells(), dlg));
    EditSeriesListOK(ChooseLastSaveTime);
    ASSERT_EQ(RDModelSeriesCount, 1);
    const TTimeSaveListSpec chosen = RDModelSeriesTimes[1];
    const QString seriesName = SeriesSpecs[1].SeriesName;
    SavePropertiesFile();
    const QByteArray saved = ReadAll(proj + "/model.krd");
    mainForm->FindChild(TChildKind::RDProperties)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(PropertyFormIsOpen);

    // The model opened again and run; then KALDORIN > Open of the set.
    ASSERT_NO_FATAL_FAILURE(OpenModel());
    ASSERT_NO_FATAL_FAILURE(RunModel());
    ResetRadialDiagramProperties();
    dlg.expectFile(proj + "/model.krd");
    Action("DM_Open")->trigger();
    ASSERT_TRUE(PropertyForm);
    ASSERT_EQ(NumDiagramSeries, 1);
    EXPECT_EQ(SeriesSpecs[1].SeriesName, seriesName);
    ASSERT_EQ(RDModelSeriesCount, 1);
    EXPECT_EQ(RDModelSeriesTimes[1].TimeText, chosen.TimeText);

    // The series dialog shows it; OK alone keeps it.
    QString shownCount;
    QTimer::singleShot(0, [&shownCount] {
        if (auto* d = qobject_cast<TRoundsListForm*>(QApplication::activeModalWidget()))
            shownCount = d->NumModelSeriesEditBox->text();
    });
    EditSeriesListOK();
    EXPECT_EQ(shownCount, "1");
    ASSERT_EQ(RDModelSeriesCount, 1);
    ASSERT_EQ(NumDiagramSeries, 1);
    EXPECT_EQ(SeriesSpecs[1].SeriesName, seriesName);

    // The chooser shows it selected; its OK keeps it too.
    QStringList selected;
    EditSeriesListOK([&selected](TKaldorinModelSeriesForm* m) {
        for (int i = 0; i < m->Chooser->DestList->count(); ++i)
            selected << m->Chooser->DestList->item(i)->text();
    });
    EXPECT_EQ(selected, QStringList{chosen.TimeText});
    ASSERT_EQ(RDModelSeriesCount, 1);
    EXPECT_EQ(RDModelSeriesTimes[1].TimeSaveNo, chosen.TimeSaveNo);

    Action("DM_Map")->trigger();
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectModelValuesOfPresentBlocks("reopened"));
    // Saved again, the file is the same.
    SavePropertiesFile();
    EXPECT_EQ(ReadAll(proj + "/model.krd"), saved);
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
}

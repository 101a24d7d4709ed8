// The model output viewer on the example site: the example model run from the
// editor in a private copy of the program folder, then the viewer opened by
// the editor's Output button: its pages, a chart of the simulated PCE profile
// at the last save time and the PCE of the last chemistry event at the wells
// of the flowpath template "Plume Axis" (the model's station associations).
// With PD_SCREENSHOT_DIR set, the Chart and Contours pages are saved there.
#include "Commands.h"
#include "DataModules.h"
#include "Declare.h"
#include "ExampleTestSupport.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProgramFolder.h"
#include "ProjectOpen.h"
#include "QuorvantisCheck.h"
#include "QuorvantisDomainMap.h"
#include "QuorvantisMapUtils.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisInput.h"
#include "QuorvantisOutput.h"
#include "QuorvantisStreamtubeState.h"
#include "QuorvantisUtils.h"
#include "ScriptedDialogs.h"
#include "SiteMapView.h"
#include "../../desktop/testsupport/GridKeys.h"

#include <Scratch.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using example_test::ReadAll;

// With PD_SCREENSHOT_DIR set, the window is saved there as <name>.png.
void SaveScreenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("PD_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    w->grab().save(dir + "/" + name + ".png");
}

class ExampleModelOutputTest : public example_test::ExampleModelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpModel("example_output_"));
        RegisterQuorvantisOutputCommands();
    }
};

int ItemIndex(const QComboBox* combo, const QString& text)
{
    return combo->findText(text);
}

} // namespace

TEST_F(ExampleModelOutputTest, RunFromTheEditorThenTheViewersPages)
{
    pd::ScriptedDialogs dlg;
    ModelInputFileName = project + "/AttenuationSite.QV";
    ASSERT_TRUE(RunCommand("QuorvantisInputFormOpen"));
    ASSERT_TRUE(RunCommand("QuorvantisInputForm.OpenFile"));
    TQuorvantisInputForm* f = QuorvantisInputForm;
    ASSERT_TRUE(f);
    TQuorvantisOutputForm* out = QuorvantisOutputForm;
    ASSERT_TRUE(out);
    f->show();
    QApplication::setActiveWindow(f);
    // The model's own base map, converted beside its drawing.
    EXPECT_TRUE(ModelBaseMapDefined);
    EXPECT_TRUE(MapFileExists(ModelBaseMapMapFile)) << ModelBaseMapMapFile.toStdString();

    // The Domain page starts the flowpath and contour runs the maps draw.
    f->PageControl->setCurrentWidget(f->Pg_Domain);
    EXPECT_TRUE(example_test::ProcessUntil(
        [f] {
            return f->InputMapPaintBox->FlowpathRunState() != TLineRunState::Running
                   && f->InputMapPaintBox->ContourRunState() != TLineRunState::Running;
        },
        120000));
    EXPECT_EQ(f->InputMapPaintBox->FlowpathRunState(), TLineRunState::Ended);

    // Run, the check's warnings passed with Continue.
    QTimer::singleShot(0, [] {
        TQuorvantisCheckForm* c = QuorvantisCheckForm();
        if (c->isVisible())
            c->OKBtn->click();
    });
    f->RunBtn->click();
    ASSERT_TRUE(f->RunPending());
    ASSERT_TRUE(example_test::ProcessUntil([f] { return !f->RunPending(); }, 300000))
        << ReadAll(ModelRunFolder + "BATCHRUN.LOG").toStdString();
    ASSERT_FALSE(ModelOutputsStale) << ReadAll(ModelRunFolder + "BATCHRUN.STS").toStdString();
    ASSERT_TRUE(f->OutputBtn->isEnabled());

    f->OutputBtn->click();
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
    out->resize(1280, 860);
    out->show();
    QApplication::setActiveWindow(out);
    QStringList pages;
    for (int i = 0; i < out->PageControl->count(); ++i)
        pages << out->PageControl->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Mass Balance", "Contours", "Chart Series", "Chart", "Table"}));
    EXPECT_EQ(out->PageControl->currentWidget(), out->Pg_MassBalance);
    ASSERT_EQ(out->MassBalanceGrid->rowCount(), 6);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NE(out->MassBalanceGrid->item(k, 1)->text(), "undefined") << k;

    // A model series of PCE at the last save time (30 years).
    const QStringList times = EditorTimeSaveLines();
    ASSERT_EQ(times.size(), 3);
    out->PageControl->setCurrentWidget(out->Pg_Series);
    out->AddBtnClick();
    out->SoluteComboBox->setCurrentIndex(ItemIndex(out->SoluteComboBox, "PCE"));
    ASSERT_EQ(out->SeriesCount, 1);
    EXPECT_EQ(out->ChartTimeSaveComboBox->currentText(), "30");
    EXPECT_EQ(out->Series[1].Title, "1.  [MODEL] PCE:  30");
    // A field series of PCE at the last chemistry event.
    out->AddBtnClick();
    out->FieldRadioButton->click();
    out->ChemicalComboBox->setCurrentIndex(ItemIndex(out->ChemicalComboBox, "PCE"));
    ASSERT_GT(out->EventComboBox->count(), 0);
    out->EventComboBox->setCurrentIndex(out->EventComboBox->count() - 1);
    EXPECT_EQ(out->EventComboBox->currentText(), "2024 Q2");
    EXPECT_EQ(out->Series[2].Title, "2.  [FIELD] PCE:  2024 Q2");
    EXPECT_TRUE(out->Series[2].Defined);

    // The chart: the profile at every plotted cell block, the field values at
    // the blocks of the associated wells only.
    out->PageControl->setCurrentWidget(out->Pg_Chart);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
    ASSERT_GT(out->AbscissaCount, 8);
    const QStringList axis{"MW-2", "MW-3", "MW-4", "MW-5", "MW-6", "MW-7", "MW-8", "MW-9"};
    QStringList wells;
    double previous = 1e30;
    for (int i = 1; i <= out->AbscissaCount; ++i) {
        const QString model = out->Series[1].ConcTexts[i], field = out->Series[2].ConcTexts[i];
        bool ok = false;
        const double c = model.toDouble(&ok);
        ASSERT_TRUE(ok) << i << " " << model.toStdString();
        EXPECT_LE(c, previous) << i;
        previous = c;
        const bool well = !IsNoID(out->Stations[i].ID);
        if (well)
            wells << out->AbscissaValues[i].Label.trimmed();
        EXPECT_EQ(!field.isEmpty(), well) << i << " " << field.toStdString();
    }
    EXPECT_EQ(wells, axis);
    EXPECT_TRUE(out->Stored.Valid);
    SaveScreenshot(out, "OutputChart");

    // The Contours page: the last save time of the first solute.
    out->PageControl->setCurrentWidget(out->Pg_Contours);
    QCoreApplication::processEvents();
    EXPECT_EQ(out->ContoursTimeSaveComboBox->currentText(), "30");
    EXPECT_EQ(out->ContoursSoluteComboBox->currentText(), "PCE");
    EXPECT_TRUE(out->OutputMapPaintBox->Title().startsWith("Simulated PCE Concentrations (t = 30"))
        << out->OutputMapPaintBox->Title().toStdString();
    EXPECT_EQ(out->OutputMapPaintBox->CellConcs().size(), 100u);
    // The cursor over the map: its coordinates in the page's status bar.
    out->OutputMapPaintBox->repaint();
    const TMapFrame frame = out->OutputMapPaintBox->Frame();
    out->OutputMapPaintBox->MapMouseMove((frame.Left + frame.Right) / 2, (frame.Top + frame.Bottom) / 2);
    EXPECT_TRUE(out->StatusPanel1->text().startsWith("X = ")) << out->StatusPanel1->text().toStdString();
    SaveScreenshot(out, "OutputContours");

    // The Table page: the last save time, a row per cell block.
    out->PageControl->setCurrentWidget(out->Pg_Table);
    EXPECT_EQ(out->TableTimeSaveComboBox->currentText(), "30");
    EXPECT_EQ(out->OutputDataGrid->rowCount(), 102);
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
}

// ------------------------------------------------------------ runs from the model menu

namespace {

// The example project opened and its model opened from the model menu of a
// shown main window, in a private program folder whose flowpath run folder
// holds a track another model left there.
class ExampleMenuRunTest : public ::testing::Test {
protected:
    QString program, project;
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<pd::ScriptedDialogs> dlg;
    TQuorvantisInputForm* f = nullptr;
    TQuorvantisOutputForm* out = nullptr;

    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        program = QString::fromStdString(pdtest::scratchFolder("menu_run_prog_" + name).string());
        project = QString::fromStdString(pdtest::scratchFolder("menu_run_proj_" + name).string());
        const QDir bin(qEnvironmentVariable("PD_BIN_DIR"));
        ASSERT_TRUE(bin.exists());
        ASSERT_NO_FATAL_FAILURE(example_test::LinkProgramFolder(bin, program));
        ASSERT_TRUE(projectcopy::CopyProject(PD_EXAMPLE_DIR, project));
        ASSERT_TRUE(example_test::WriteAll(program + "/Quorvant/VESK.bln",
                                           "         2\r\n 5.0 5.0 0.0\r\n 9.0 9.0 0.0\r\n"));
        QDir().mkpath(program + "/settings");
        pd::setRegistryFolder(program + "/settings");
        pd::setProgramFolderOverride(program);
        SetBuiltInDefaults();
        example_test::MakeMainWindow(mainForm);
        RegisterProjectDbCommands();
        RegisterQuorvantisInputCommands();
        RegisterQuorvantisOutputCommands();
        RegisterModelHooks();
        MainForm->setGeometry(0, 0, 1400, 950);
        MainForm->show();
        QApplication::setActiveWindow(MainForm);
        dlg = std::make_unique<pd::ScriptedDialogs>(pd::ScriptedDialogs::Unscripted::Record);
        dlg->expectFile(project + "/AttenuationSite.prj");
        MainForm->PM_Open->trigger();
        ASSERT_TRUE(SiteMapFormIsOpen);
        dlg->expectFile(project + "/AttenuationSite.QV");
        MainForm->BM_Open->trigger();
        f = QuorvantisInputForm;
        out = QuorvantisOutputForm;
        ASSERT_TRUE(f && out);
        ASSERT_EQ(dlg->pending(), 0u);
        dlg->clearCalls();
    }
    void TearDown() override
    {
        if (MainForm) {
            ModelModified = false;
            MainForm->MdiArea->closeAllSubWindows();
            QCoreApplication::processEvents();
        }
        CloseProjectWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dlg.reset();
        mainForm.reset();
        MainForm = nullptr;
        SiteMapFormIsOpen = false;
        pd::setProgramFolderOverride({});
    }

    // Quorvantis > Run, the check's warnings passed with Continue, until the
    // run has ended well.
    void RunFromTheMenu()
    {
        ASSERT_TRUE(MainForm->BM_Run->isEnabled());
        QTimer::singleShot(0, [] {
            TQuorvantisCheckForm* c = QuorvantisCheckForm();
            if (c->isVisible())
                c->OKBtn->click();
        });
        MainForm->BM_Run->trigger();
        ASSERT_TRUE(f->RunPending());
        ASSERT_TRUE(example_test::ProcessUntil([this] { return !f->RunPending(); }, 300000));
        ASSERT_FALSE(ModelOutputsStale) << ReadAll(ModelRunFolder + "BATCHRUN.STS").toStdString();
        EXPECT_TRUE(dlg->texts().isEmpty()) << dlg->texts().join(" | ").toStdString();
    }
    // Quorvantis > Output: the viewer brought forward.
    void ShowOutput()
    {
        ASSERT_TRUE(MainForm->BM_Output->isEnabled());
        MainForm->BM_Output->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(MainForm->ActiveChildKind(), TChildKind::ModelOutput);
    }
    void Show(QWidget* page)
    {
        out->PageControl->setCurrentWidget(page);
        QCoreApplication::processEvents();
    }

    // The mass balance figures of the run folder's FENMAR.MAS, one per solute.
    static std::vector<double> MassBalanceOfTheFile()
    {
        const QStringList lines =
            QString::fromLatin1(ReadAll(ModelRunFolder + "FENMAR.MAS")).split('\n', Qt::SkipEmptyParts);
        std::vector<double> v;
        if (lines.isEmpty())
            return v;
        const QStringList fields = lines.last().simplified().split(' ');
        for (int k = 1; k < fields.size(); ++k)
            v.push_back(fields[k].toDouble());
        return v;
    }
    std::vector<double> MassBalanceShown() const
    {
        std::vector<double> v;
        for (int r = 1; r < out->MassBalanceGrid->rowCount(); ++r) {
            const QTableWidgetItem* item = out->MassBalanceGrid->item(r, 1);
            v.push_back(item ? item->text().toDouble() : -1e30);
        }
        return v;
    }
    // The simulated PCE of each cell block at the last save time, from its data file.
    static std::vector<double> PceOfTheFile()
    {
        const int pce = GetSpeciesListPosition("00001", ModelSpecies, SpeciesIndexList,
                                               PrimarySpeciesCount + ProductSpeciesCount);
        const QStringList lines =
            QString::fromLatin1(ReadAll(SimulatedDataFileName(ModelRunFolder, pce, EditorTimeSaveLines().size())))
                .split('\n', Qt::SkipEmptyParts);
        std::vector<double> v;
        for (const QString& l : lines)
            v.push_back(l.simplified().section(' ', 2, 2).toDouble());
        return v;
    }
    double ChartEndPoint() const { return out->Series[1].ConcTexts[out->AbscissaCount].toDouble(); }
    // The cell block (1-based) of the chart's last point.
    int ChartEndBlock() const { return out->Stations[out->AbscissaCount].Extra; }
};

void ExpectNear(const std::vector<double>& shown, const std::vector<double>& file, const char* what)
{
    ASSERT_EQ(shown.size(), file.size()) << what;
    for (std::size_t k = 0; k < file.size(); ++k)
        EXPECT_NEAR(shown[k], file[k], 1e-3 * std::max(std::abs(file[k]), 1e-6)) << what << " " << k;
}

} // namespace

// Runs started from the model menu, never from the editor's buttons, and the
// viewer brought forward by the model menu: every page shows the run that
// ended last, and the Contours page draws the streamtube along this model's
// own flowpath, the flowpath run started by its map (the Domain page never shown).
TEST_F(ExampleMenuRunTest, EveryPageShowsTheLastRunStartedFromTheMenu)
{
    ASSERT_EQ(FlowpathOption, 2);
    ASSERT_TRUE(FlowpathRunPending);
    ASSERT_NO_FATAL_FAILURE(RunFromTheMenu());
    ASSERT_NO_FATAL_FAILURE(ShowOutput());
    EXPECT_EQ(out->PageControl->currentWidget(), out->Pg_MassBalance);
    const std::vector<double> firstBalance = MassBalanceOfTheFile();
    ASSERT_EQ(firstBalance.size(), 5u);
    ExpectNear(MassBalanceShown(), firstBalance, "mass balance of the first run");

    // The Contours page starts the flowpath run its streamtube follows.
    Show(out->Pg_Contours);
    EXPECT_FALSE(FlowpathRunPending);
    ASSERT_TRUE(example_test::ProcessUntil(
        [] { return ModelFlowpathRunState() != TLineRunState::Running; }, 120000));
    ASSERT_EQ(ModelFlowpathRunState(), TLineRunState::Ended) << dlg->texts().join(" | ").toStdString();
    QCoreApplication::processEvents();
    const TMapPolyline& track = ModelFlowpathTrack();
    ASSERT_GE(track.size(), 2u);
    EXPECT_LT(std::hypot(track.front().x() - SourceX, track.front().y() - SourceY), 0.05 * GridLength);
    const std::vector<double> firstPce = PceOfTheFile();
    ASSERT_EQ(firstPce.size(), std::size_t(GridCellCount));
    ExpectNear(out->OutputMapPaintBox->CellConcs(), firstPce, "cells of the first run");
    // The source block's colour fills part of the map.
    TColor sourceColor = 0;
    ASSERT_TRUE(GetIntervalColor(StreamtubeIntervals, StreamtubeIntervalCount, firstPce.front(), sourceColor));
    const QImage map = out->OutputMapPaintBox->grab().toImage();
    int filled = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            filled += QColor(map.pixel(x, y)) == TColorToQColor(sourceColor);
    EXPECT_GT(filled, 20);
    SaveScreenshot(out, "MenuRunContours");

    // A model series of PCE at the last save time, on the Chart page.
    Show(out->Pg_Series);
    out->AddBtnClick();
    out->SoluteComboBox->setCurrentIndex(out->SoluteComboBox->findText("PCE"));
    Show(out->Pg_Chart);
    ASSERT_GT(out->AbscissaCount, 2);
    const double firstEnd = ChartEndPoint();

    // A longer dispersivity typed on the editor's page, then Run from the menu.
    MainForm->BM_Input->trigger();
    QCoreApplication::processEvents();
    QWidget* page = nullptr;
    for (int i = 0; i < f->PageControl->count(); ++i)
        if (f->PageControl->widget(i)->isAncestorOf(f->DispersivityEditBox1))
            page = f->PageControl->widget(i);
    ASSERT_TRUE(page);
    f->PageControl->setCurrentWidget(page);
    QCoreApplication::processEvents();
    ASSERT_TRUE(gridkeys::FocusReady(f->DispersivityEditBox1));
    f->DispersivityEditBox1->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QString::number(Dispersivity * 4));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_TRUE(ModelOutputsStale);
    ASSERT_NO_FATAL_FAILURE(RunFromTheMenu());

    // The viewer comes forward on its Chart page: the new profile.
    ASSERT_NO_FATAL_FAILURE(ShowOutput());
    EXPECT_EQ(out->PageControl->currentWidget(), out->Pg_Chart);
    const std::vector<double> pce = PceOfTheFile();
    ASSERT_EQ(pce.size(), std::size_t(GridCellCount));
    const std::size_t end = std::size_t(ChartEndBlock() - 1);
    ASSERT_LT(end, pce.size());
    ASSERT_GT(std::abs(pce[end] - firstPce[end]), 1e-3 * std::abs(firstPce[end]));
    EXPECT_NEAR(firstEnd, firstPce[end], 1e-3 * std::abs(firstPce[end]));
    EXPECT_NEAR(ChartEndPoint(), pce[end], 1e-3 * std::abs(pce[end]));
    SaveScreenshot(out, "MenuRunChart");

    const std::vector<double> balance = MassBalanceOfTheFile();
    ASSERT_NE(balance, firstBalance);
    Show(out->Pg_MassBalance);
    ExpectNear(MassBalanceShown(), balance, "mass balance of the second run");
    SaveScreenshot(out, "MenuRunMassBalance");
    Show(out->Pg_Contours);
    ExpectNear(out->OutputMapPaintBox->CellConcs(), pce, "cells of the second run");
    Show(out->Pg_Table);
    ASSERT_EQ(out->OutputDataGrid->rowCount(), GridCellCount + 2);
    EXPECT_NEAR(out->OutputDataGrid->item(GridCellCount + 1, 2)->text().toDouble(), pce.back(),
                1e-3 * std::abs(pce.back()) + 1e-4);
    EXPECT_TRUE(dlg->texts().isEmpty()) << dlg->texts().join(" | ").toStdString();
}

// A grid change after a run, without another run: the editor asks for a run
// (Output disabled) and the viewer, brought forward by its window, shows no
// value of the old run on any page: the mass balance, the streamtube's cells
// and legend, the chart's points and the table stay empty until the next run.
TEST_F(ExampleMenuRunTest, GridChangeWithoutARunLeavesEveryPageWithoutAValue)
{
    example_test::QtWarnings warnings;
    ASSERT_NO_FATAL_FAILURE(RunFromTheMenu());
    ASSERT_NO_FATAL_FAILURE(ShowOutput());
    ExpectNear(MassBalanceShown(), MassBalanceOfTheFile(), "mass balance of the run");
    Show(out->Pg_Contours);
    ASSERT_TRUE(example_test::ProcessUntil(
        [] { return ModelFlowpathRunState() != TLineRunState::Running; }, 120000));
    QCoreApplication::processEvents();
    ExpectNear(out->OutputMapPaintBox->CellConcs(), PceOfTheFile(), "cells of the run");
    Show(out->Pg_Series);
    out->AddBtnClick();
    out->SoluteComboBox->setCurrentIndex(out->SoluteComboBox->findText("PCE"));
    Show(out->Pg_Chart);
    ASSERT_GT(out->AbscissaCount, 2);
    Show(out->Pg_Table);
    ASSERT_EQ(out->OutputDataGrid->rowCount(), GridCellCount + 2);

    // The editor: Domain > Grid, 40 cells typed.
    MainForm->BM_Input->trigger();
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(example_test::TypeGridCellCount("40"));
    ASSERT_EQ(GridCellCount, 40);
    ASSERT_TRUE(ModelOutputsStale);
    EXPECT_FALSE(MainForm->BM_Output->isEnabled());
    MainForm->BringForward(TChildKind::ModelOutput);
    QCoreApplication::processEvents();
    ASSERT_EQ(MainForm->ActiveChildKind(), TChildKind::ModelOutput);

    auto filled = [](const QTableWidget* grid, int firstColumn) {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = firstColumn; c < grid->columnCount(); ++c)
                if (const QTableWidgetItem* item = grid->item(r, c); item && !item->text().trimmed().isEmpty())
                    texts << item->text();
        return texts.join(" | ").toStdString();
    };
    for (QWidget* page : {out->Pg_Table, out->Pg_Chart, out->Pg_Contours, out->Pg_MassBalance}) {
        Show(page);
        SCOPED_TRACE(out->PageControl->tabText(out->PageControl->indexOf(page)).toStdString());
        QCoreApplication::processEvents();
        // Mass balance: the solutes named, no figure under "% Error".
        EXPECT_EQ(out->MassBalanceGrid->rowCount(), 6);
        EXPECT_EQ(filled(out->MassBalanceGrid, 1), "% Error");
        EXPECT_EQ(filled(out->OutputDataGrid, 0), "");
        EXPECT_EQ(out->AbscissaCount, 0);
        const std::vector<double>& cells = out->OutputMapPaintBox->CellConcs();
        EXPECT_EQ(cells.size(), 40u);
        EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [](double c) { return IsUndefinedReal(c); }));
    }
    // The chart drew its series without a point.
    EXPECT_EQ(out->Series[1].PointCount, 0);
    ASSERT_TRUE(example_test::ProcessUntil(
        [] { return ModelFlowpathRunState() != TLineRunState::Running; }, 120000));
    EXPECT_TRUE(dlg->texts().isEmpty()) << dlg->texts().join(" | ").toStdString();
    EXPECT_TRUE(warnings.Seen().isEmpty()) << warnings.Seen().join(" | ").toStdString();
}

// The output viewer's Contours page: zoom, pan and extents of the streamtube
// map, its options dialog, and the save time it shares with the Table page.
#include "QuorvantisOutput.h"
#include "QuorvantisOutputMapForm.h"
#include "OutputViewerTestSupport.h"
#include "RefreshFlags.h"

#include "../../testsupport/FailOnQtWarnings.h"
#include "../../testsupport/TabWalk.h"

#include "Declare.h"
#include "DxfUtils.h"
#include "MapExtentsForm.h"
#include "MapNavPanel.h"
#include "MapUtils.h"

#include <crellin.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace model_test;

namespace {

// The viewer of the fixture's run, with a straight streamtube over a map of
// 0..1000 by 0..500, its Contours page shown in a window of 1000 x 800.
class OutputPage : public OutputViewer {
protected:
    std::unique_ptr<TQuorvantisOutputForm> form;

    void SetUp() override
    {
        OutputViewer::SetUp();
        SetStraightStreamtube();
        form = std::make_unique<TQuorvantisOutputForm>();
        form->InitializeComponents();
        form->resize(1000, 800);
        form->show();
        ShowContours();
        Messages();
    }
    void TearDown() override
    {
        form.reset();
        GridDefined = SourceDefined = false;
        ModelBaseMapDefined = false;
        SetExtents({0, 0, 0, 0});
        OutputViewer::TearDown();
    }
    static void SetExtents(const TMapExtents& e)
    {
        OutputMapXMin = e.XMin;
        OutputMapXMax = e.XMax;
        OutputMapYMin = e.YMin;
        OutputMapYMax = e.YMax;
    }
    static TMapExtents Extents() { return {OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax}; }
    // The map's cells without a run: one undefined value per cell block.
    static std::vector<double> NoRunCells() { return std::vector<double>(std::size_t(GridCellCount), UndefinedReal); }
    TOutputMapPaintBox* Box() const { return form->OutputMapPaintBox; }
    void ShowContours()
    {
        form->PageControl->setCurrentWidget(form->Pg_Contours);
        Paint();
    }
    void Paint()
    {
        QCoreApplication::processEvents();
        Box()->repaint();
    }
    // Chooses the combo's item as the user does.
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The options dialog, once it shows, is set up by `edit` and closed with
    // OK or Cancel.
    void RunOptions(std::function<void(TQuorvantisOutputMapForm*)> edit, bool ok)
    {
        bool seen = false;
        QTimer::singleShot(0, [&seen, edit, ok] {
            auto* d = qobject_cast<TQuorvantisOutputMapForm*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            seen = true;
            // No box keeps the focus: OK checks none of them again.
            d->OKBtn->setFocus();
            edit(d);
            (ok ? d->OKBtn : d->CancelBtn)->click();
        });
        form->ContoursBtn->click();
        EXPECT_TRUE(seen);
    }
};

void ExpectExtents(const TMapExtents& got, const TMapExtents& expected)
{
    EXPECT_NEAR(got.XMin, expected.XMin, 1e-6);
    EXPECT_NEAR(got.XMax, expected.XMax, 1e-6);
    EXPECT_NEAR(got.YMin, expected.YMin, 1e-6);
    EXPECT_NEAR(got.YMax, expected.YMax, 1e-6);
}

} // namespace

TEST_F(OutputPage, PageControlsAndStatusBar)
{
    EXPECT_EQ(form->ContoursBtn->text(), "Options");
    EXPECT_EQ(form->ContoursTimeLabel->text(), "Simulation time (days):");
    const std::pair<QToolButton*, const char*> hints[] = {{form->MapPanel->SB_MapExtents, "Edit Map Extents"},
                                                          {form->MapPanel->SB_ZoomFull, "Zoom to Full Screen"},
                                                          {form->MapPanel->SB_ZoomOut, "Zoom Out"},
                                                          {form->MapPanel->SB_ZoomIn, "Zoom In"}};
    for (const auto& [button, hint] : hints)
        EXPECT_EQ(button->toolTip(), hint);
    EXPECT_TRUE(form->MapPanel->PanOffsetEditBox->isReadOnly());
    EXPECT_EQ(form->MapPanel->PanOffsetEditBox->text(), "10");

    // The cursor read-out and the zoom state go to the page's own status bar.
    const TMapFrame f = Box()->Frame();
    const QPoint centre((f.Left + f.Right) / 2, (f.Top + f.Bottom) / 2);
    Box()->MapMouseMove(centre.x(), centre.y());
    EXPECT_TRUE(form->StatusPanel1->text().startsWith("X = ")) << form->StatusPanel1->text().toStdString();
    EXPECT_EQ(form->StatusPanel1->text(), MouseCoordinatesText(Box()->Transform(), centre));
    form->MapPanel->SB_ZoomIn->click();
    EXPECT_TRUE(form->MapPanel->SB_ZoomIn->isChecked());
    EXPECT_EQ(form->StatusPanel2->text(), "Zoom Window");
    form->MapPanel->SB_ZoomIn->click();
    EXPECT_FALSE(Box()->ZoomWindowMode());
    EXPECT_EQ(form->StatusPanel2->text(), "");
}

TEST_F(OutputPage, ZoomWindowZoomOutAndPanRepaintWithoutReadingTheRunAgain)
{
    const std::vector<double> shown{12.5, 9, 6, 3};
    ASSERT_EQ(Box()->CellConcs(), shown);
    // Another run's file: only a reading of the map would pick it up.
    WriteText(run + "S01_0003.DAT", DataFile({1, 1, 1, 1}));

    // A zoom window: the extents of the rectangle, kept as the map's, level 1.
    form->SB_ZoomInClick();
    const TMapFrame f = Box()->Frame();
    const TMapTransform t = Box()->Transform();
    const int w = f.Right - f.Left, h = f.Bottom - f.Top;
    const QPoint a(f.Left + w / 5, f.Top + h / 4), b(f.Left + 3 * w / 5, f.Top + 3 * h / 4);
    Box()->ZoomWindowMouseDown(Qt::LeftButton, a.x(), a.y());
    Box()->ZoomWindowMouseUp(b.x(), b.y());
    const TMapExtents zoomed{ScreenToWorldX(t, a.x()), ScreenToWorldX(t, b.x()), ScreenToWorldY(t, b.y()),
                             ScreenToWorldY(t, a.y())};
    ExpectExtents(Extents(), zoomed);
    EXPECT_EQ(OutputMapZoomLevel, 1);
    EXPECT_FALSE(Box()->ZoomWindowMode());
    Paint();
    EXPECT_EQ(Box()->CellConcs(), shown);

    // Pan right then left by the step (10 % of the visible width).
    const double scale = Box()->Transform().Scale;
    ASSERT_GT(scale, 0);
    form->MapPanel->SB_PanRight->click();
    const double step = 0.1 * Box()->width() / scale;
    ExpectExtents(Extents(), {zoomed.XMin + step, zoomed.XMax + step, zoomed.YMin, zoomed.YMax});
    Paint();
    form->MapPanel->SB_PanLeft->click();
    ExpectExtents(Extents(), zoomed);
    Paint();
    form->MapPanel->SB_PanUp->click();
    const double vstep = 0.1 * Box()->height() / Box()->Transform().Scale;
    ExpectExtents(Extents(), {zoomed.XMin, zoomed.XMax, zoomed.YMin + vstep, zoomed.YMax + vstep});
    Paint();
    form->MapPanel->SB_PanDown->click();
    ExpectExtents(Extents(), zoomed);
    Paint();
    EXPECT_EQ(Box()->CellConcs(), shown);

    // Zoom Out: back to the first view; at level 0 it does nothing.
    form->MapPanel->SB_ZoomOut->click();
    ExpectExtents(Extents(), {0, 1000, 0, 500});
    EXPECT_EQ(OutputMapZoomLevel, 0);
    form->SB_ZoomOutClick();
    ExpectExtents(Extents(), {0, 1000, 0, 500});
    Paint();
    EXPECT_EQ(Box()->CellConcs(), shown);
    EXPECT_TRUE(Messages().isEmpty());

    // Zoom Full reads the run again.
    form->MapPanel->SB_ZoomFull->click();
    EXPECT_EQ(Box()->CellConcs(), (std::vector<double>{1, 1, 1, 1}));
}

TEST_F(OutputPage, ZoomFullAndExtentsAcrossInitialisations)
{
    // A base map of 0..1000 by 0..500 and two stations inside it.
    maps_test::MakeProject(folder, {{"00001", "MW-1", "100", "200"}, {"00002", "MW-2", "900", "480"}});
    QByteArray dxf;
    WriteDxfHeader(dxf, 0, 1000, 0, 500);
    WriteDxfLine(dxf, 0, 1, 0, 0, 1000, 500, 0);
    WriteDxfEnd(dxf);
    const QString base = folder + "base.dxf";
    QString error;
    ASSERT_TRUE(SaveDxfFile(base, dxf, error)) << error.toStdString();
    ASSERT_EQ(dxf_2_bin(base.toLocal8Bit().constData()), 1);
    ModelBaseMapFile = base;
    ModelBaseMapExtFile = BaseMapExtFileName(base);
    ModelBaseMapMapFile = BaseMapMapFileName(base);
    ModelBaseMapDefined = true;
    // The stations with a margin of 0.15, widened to the base map.
    const TMapExtents full{-20, 1038, 0, 528.3};

    form->SB_ZoomFullClick();
    ExpectExtents(Extents(), full);
    EXPECT_TRUE(ModelBaseMapDefined);
    Paint();

    // A zoomed view survives a new initialisation, which returns to level 0
    // and the default pan step.
    form->SB_ZoomInClick();
    const TMapFrame f = Box()->Frame();
    Box()->ZoomWindowMouseDown(Qt::LeftButton, f.Left + 10, f.Top + 10);
    Box()->ZoomWindowMouseUp(f.Left + 200, f.Top + 150);
    const TMapExtents zoomed = Extents();
    EXPECT_LT(zoomed.XMax - zoomed.XMin, 1000);
    ASSERT_EQ(OutputMapZoomLevel, 1);
    OutputMapPanOffset = 25;
    form->MapPanel->PanOffsetEditBox->setText("25");
    form->InitializeComponents();
    ExpectExtents(Extents(), zoomed);
    EXPECT_EQ(OutputMapZoomLevel, 0);
    EXPECT_EQ(OutputMapPanOffset, DefaultPanOffset);
    EXPECT_EQ(form->MapPanel->PanOffsetEditBox->text(), "10");
    // Zoom Out has no earlier view after it.
    form->SB_ZoomOutClick();
    ExpectExtents(Extents(), zoomed);

    // Invalid extents are computed by the initialisation.
    SetExtents({0, 0, 0, 0});
    form->InitializeComponents();
    ExpectExtents(Extents(), full);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(OutputPage, MapExtentsDialog)
{
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TMapExtentsForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->Easting2EditBox->setText("600");
        d->accept();
    });
    form->MapPanel->SB_MapExtents->click();
    ExpectExtents(Extents(), {0, 600, 0, 500});
    EXPECT_EQ(Box()->Extents().XMax, 600);
}

TEST_F(OutputPage, OptionsOkTakesTitleSaveTimeSoluteAndLevels)
{
    RunOptions(
        [](TQuorvantisOutputMapForm* d) {
            EXPECT_EQ(d->TimeSaveComboBox->currentIndex(), 2);
            d->MapTitleEditBox->setText("  #CHEMICAL-NAME# at #SIMULATION-TIME#  ");
            d->TimeSaveComboBox->setCurrentIndex(1);
            d->SoluteComboBox->setCurrentIndex(1);
            d->MinConcEditBox->setText("0.2");
            d->MaxConcEditBox->setText("0.8");
            d->IntervalEditBox->setText("0.3");
        },
        true);
    EXPECT_EQ(OutputMapTitle, "#CHEMICAL-NAME# at #SIMULATION-TIME#");
    EXPECT_EQ(OutputTimeSaveIndex, 2);
    EXPECT_EQ(OutputSoluteIndex, 2);
    EXPECT_DOUBLE_EQ(StreamtubeCmin, 0.2);
    EXPECT_DOUBLE_EQ(StreamtubeCmax, 0.8);
    EXPECT_DOUBLE_EQ(StreamtubeInterval, 0.3);
    EXPECT_EQ(StreamtubeIntervalCount, 2);
    // The page shows the chosen save time and solute, the map their values.
    EXPECT_EQ(form->ContoursTimeSaveComboBox->currentIndex(), 1);
    EXPECT_EQ(form->ContoursSoluteComboBox->currentText(), "DCE");
    EXPECT_EQ(Box()->Title(), "DCE at 200days");
    EXPECT_EQ(Box()->CellConcs(), (std::vector<double>{0.8, 0.6, 0.4, 0.2}));

    // Cancel keeps the title, save time and solute.
    RunOptions(
        [](TQuorvantisOutputMapForm* d) {
            EXPECT_EQ(d->SoluteComboBox->currentIndex(), 1);
            d->MapTitleEditBox->setText("Another");
            d->TimeSaveComboBox->setCurrentIndex(0);
            d->SoluteComboBox->setCurrentIndex(0);
        },
        false);
    EXPECT_EQ(OutputMapTitle, "#CHEMICAL-NAME# at #SIMULATION-TIME#");
    EXPECT_EQ(OutputTimeSaveIndex, 2);
    EXPECT_EQ(OutputSoluteIndex, 2);
    EXPECT_EQ(form->ContoursSoluteComboBox->currentText(), "DCE");
    EXPECT_EQ(Box()->Title(), "DCE at 200days");
}

TEST_F(OutputPage, OptionsOkWithALevelThatIsNoNumberReturnsAllToTheDefaults)
{
    Choose(form->ContoursTimeSaveComboBox, 1);
    const char* const boxes[] = {"MinConcEditBox", "MaxConcEditBox", "IntervalEditBox"};
    for (const char* box : boxes) {
        SCOPED_TRACE(box);
        StreamtubeCmin = 1;
        StreamtubeCmax = 9;
        StreamtubeInterval = 4;
        RunOptions(
            [box](TQuorvantisOutputMapForm* d) {
                d->MinConcEditBox->setText("1");
                d->MaxConcEditBox->setText("9");
                d->IntervalEditBox->setText("4");
                d->findChild<QLineEdit*>(box)->setText("");
            },
            true);
        // The defaults of the shown solute and save time: 0, its maximum, five intervals.
        EXPECT_DOUBLE_EQ(StreamtubeCmin, 0);
        EXPECT_DOUBLE_EQ(StreamtubeCmax, 8);
        EXPECT_DOUBLE_EQ(StreamtubeInterval, 1.6);
        EXPECT_EQ(StreamtubeIntervalCount, 5);
    }
}

TEST_F(OutputPage, ChosenSaveTimeIsKeptForTheNextVisitAndFirstShownOnTheTablePage)
{
    EXPECT_EQ(form->ContoursTimeSaveComboBox->currentIndex(), 2);
    Choose(form->ContoursTimeSaveComboBox, 0);
    EXPECT_EQ(OutputTimeSaveIndex, 1);
    EXPECT_EQ(Box()->CellConcs(), (std::vector<double>{4, 3, 2, 1}));
    Choose(form->ContoursSoluteComboBox, 1);
    EXPECT_EQ(OutputSoluteIndex, 2);

    form->PageControl->setCurrentWidget(form->Pg_Table);
    EXPECT_EQ(form->TableTimeSaveComboBox->currentIndex(), 0);
    EXPECT_EQ(Cell(form->OutputDataGrid, 2, 2), FloatToText4(4).trimmed());
    // A save time chosen on the Table page is not kept.
    form->TableTimeSaveComboBox->setCurrentIndex(1);
    EXPECT_EQ(OutputTimeSaveIndex, 1);

    ShowContours();
    EXPECT_EQ(form->ContoursTimeSaveComboBox->currentIndex(), 0);
    EXPECT_EQ(form->ContoursSoluteComboBox->currentIndex(), 1);
    EXPECT_EQ(Box()->CellConcs(), (std::vector<double>{0.4, 0.3, 0.2, 0.1}));
    EXPECT_EQ(Box()->Title(), "Simulated DCE Concentrations (t = 100days)");
    EXPECT_TRUE(Messages().isEmpty());

    // A new initialisation shows the last save time and the first solute again.
    form->InitializeComponents();
    ShowContours();
    EXPECT_EQ(form->ContoursTimeSaveComboBox->currentIndex(), 2);
    EXPECT_EQ(form->ContoursSoluteComboBox->currentIndex(), 0);
}

// An input edit makes the outputs stale while the last run's files are still
// there: the map shows no cell value, nothing is read, no message.
TEST_F(OutputPage, StaleOutputsKeepTheMapsChoicesAfterOptions)
{
    ShowContours();
    Choose(form->ContoursTimeSaveComboBox, 0);
    const std::vector<double> map{4, 3, 2, 1};
    ASSERT_EQ(Box()->CellConcs(), map);
    Messages();
    ModelOutputsStale = true;
    // Another save time and solute chosen in the options: the page's combos
    // keep naming what the map shows.
    RunOptions([](TQuorvantisOutputMapForm* d) {
        d->TimeSaveComboBox->setCurrentIndex(2);
        d->SoluteComboBox->setCurrentIndex(1);
    }, true);
    Paint();
    EXPECT_EQ(form->ContoursTimeSaveComboBox->currentIndex(), 0);
    EXPECT_EQ(form->ContoursSoluteComboBox->currentIndex(), 0);
    EXPECT_EQ(Box()->CellConcs(), NoRunCells());
    // Once the outputs are current, the choices made take effect.
    ModelOutputsStale = false;
    form->PageControl->setCurrentWidget(form->Pg_Table);
    ShowContours();
    EXPECT_EQ(form->ContoursTimeSaveComboBox->currentIndex(), 2);
    EXPECT_EQ(form->ContoursSoluteComboBox->currentIndex(), 1);
    Messages(); // the fixture holds no outputs for that choice
}

// An input edit makes the outputs stale while the last run's files are still
// there: no page shows a value of the run, nothing is read, no message.
TEST_F(OutputPage, StaleOutputsShowNoValueOnAnyPageWithoutAMessage)
{
    // What the pages show: the map at the first save time, the table, a chart
    // of TCE at the last save time.
    Choose(form->ContoursTimeSaveComboBox, 0);
    const std::vector<double> map{4, 3, 2, 1};
    ASSERT_EQ(Box()->CellConcs(), map);
    const QString title = Box()->Title();
    form->PageControl->setCurrentWidget(form->Pg_Table);
    ASSERT_EQ(Cell(form->OutputDataGrid, 2, 2), FloatToText4(4).trimmed());
    form->PageControl->setCurrentWidget(form->Pg_Series);
    form->AddBtnClick();
    form->SoluteComboBox->setCurrentIndex(0);
    form->PageControl->setCurrentWidget(form->Pg_Chart);
    ASSERT_EQ(form->Series[1].ConcTexts[1], "12.5");
    Messages();

    QString cmax;
    RunOptions([&cmax](TQuorvantisOutputMapForm* d) { cmax = d->SimulatedCmaxEditBox->text(); }, false);
    ASSERT_EQ(cmax, FloatToText4(4));
    ModelOutputsStale = true;
    OutputChartOutdated = true;
    // The pages visited again, their choices changed, the map's options and
    // zoom, the viewer activated after a project edit.
    form->PageControl->setCurrentWidget(form->Pg_Table);
    EXPECT_EQ(Cell(form->OutputDataGrid, 2, 2), "");
    EXPECT_EQ(Cell(form->OutputDataGrid, 0, 2), "");
    form->TableTimeSaveComboBox->setCurrentIndex(2);
    EXPECT_EQ(form->TableTimeSaveComboBox->currentIndex(), 0);
    EXPECT_EQ(Cell(form->OutputDataGrid, 2, 2), "");
    ShowContours();
    Choose(form->ContoursTimeSaveComboBox, 2);
    Choose(form->ContoursSoluteComboBox, 1);
    EXPECT_EQ(form->ContoursTimeSaveComboBox->currentIndex(), 0);
    EXPECT_EQ(form->ContoursSoluteComboBox->currentIndex(), 0);
    form->MapPanel->SB_ZoomFull->click();
    RunOptions([&cmax](TQuorvantisOutputMapForm* d) { EXPECT_EQ(d->SimulatedCmaxEditBox->text(), cmax); }, false);
    Paint();
    EXPECT_EQ(Box()->CellConcs(), NoRunCells());
    EXPECT_EQ(Box()->Title(), title);
    form->PageControl->setCurrentWidget(form->Pg_MassBalance);
    EXPECT_EQ(Cell(form->MassBalanceGrid, 0, 1), "TCE");
    EXPECT_EQ(Cell(form->MassBalanceGrid, 1, 1), "");
    form->PageControl->setCurrentWidget(form->Pg_Chart);
    RefreshFlags[rcChemicals][rwModelInput] = true;
    form->FormActivate();
    EXPECT_EQ(form->AbscissaCount, 0);
    EXPECT_TRUE(form->Stored.Valid);
    EXPECT_EQ(form->Series[1].PointCount, 0);
    {
        const QStringList m = Messages();
        EXPECT_TRUE(m.isEmpty()) << m.join(" | ").toStdString();
    }

    // A completed run: the pages read the run folder again.
    ModelOutputsStale = false;
    WriteText(run + "S01_0001.DAT", DataFile({40, 30, 20, 10}));
    form->PageControl->setCurrentWidget(form->Pg_Table);
    EXPECT_EQ(Cell(form->OutputDataGrid, 2, 2), FloatToText4(40).trimmed());
    form->PageControl->setCurrentWidget(form->Pg_Chart);
    EXPECT_EQ(form->Series[1].ConcTexts[1], "12.5");
}

// Tab from the last cell of the mass balance or of the table goes on round
// to the file name at the top, Shift+Tab from the first cell back to the
// control before the grid.
TEST_F(OutputPage, TabLeavesTheMassBalanceAndTheTable)
{
    FailOnQtWarnings warnings;
    const struct {
        QWidget* page;
        QTableWidget* grid;
        int rows;
        QWidget* before;
    } cases[] = {
        {form->Pg_MassBalance, form->MassBalanceGrid, 3, form->InputBtn},
        {form->Pg_Table, form->OutputDataGrid, 6, form->TableTimeSaveComboBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid->objectName().toStdString());
        form->PageControl->setCurrentWidget(c.page);
        ASSERT_EQ(c.grid->rowCount(), c.rows);
        Messages(); // what the page reported of the fixture's run
        tabwalk::TGridExits exits;
        ASSERT_TRUE(tabwalk::LeaveGrid(c.grid, exits));
        EXPECT_EQ(exits.after, form->FileNameEdit) << tabwalk::ControlName(exits.after).toStdString();
        EXPECT_EQ(exits.before, c.before) << tabwalk::ControlName(exits.before).toStdString();
        EXPECT_TRUE(Messages().isEmpty());
    }
}

// The output viewer on odd run folders and models: stale outputs, corrupt
// and short files, no save times, no cell blocks; a new viewer, a new run.
#include "QuorvantisOutput.h"
#include "OutputViewerTestSupport.h"

#include "MainForm.h"
#include "MapUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace model_test;

namespace {

// The fixture's run with a straight streamtube over a map of 0..1000 by 0..500.
class OutputEdges : public OutputViewer {
protected:
    // The base setup runs first, so the straight streamtube is set over the base fixture's state.
    void SetUp() override
    {
        OutputViewer::SetUp();
        SetStraightStreamtube();
    }
    void TearDown() override
    {
        // The grid and source flags and the output map extents are globals. Clearing them here
        // keeps the next test from inheriting this one's map.
        GridDefined = SourceDefined = false;
        OutputMapXMin = OutputMapXMax = OutputMapYMin = OutputMapYMax = 0;
        OutputViewer::TearDown();
    }
    // A paint of the Contours page's map, and the messages after it.
    QStringList PaintedMessages(TQuorvantisOutputForm& form)
    {
        QImage image(1000, 800, QImage::Format_RGB32);
        QPainter p(&image);
        TMapTransform t;
        TMapFrame f;
        form.OutputMapPaintBox->RenderMap(p, 1000, 800, t, f);
        // Lets messages posted during the render arrive before Messages() collects them.
        QCoreApplication::processEvents();
        return Messages();
    }
};

TEST_F(OutputEdges, StaleOutputsReadNothingWhateverTheWorkingFolder)
{
    // The run folder is the working folder: a file name without a folder
    // would find the old run's files there.
    const QString keep = QDir::currentPath();
    // The working folder is the run folder, and it is put back before the checks. The ASSERT keeps
    // the rest from running in the wrong folder.
    ASSERT_TRUE(QDir::setCurrent(run));
    ModelOutputsStale = true;
    ResetStreamtubeState();
    std::vector<double> concs;
    QStringList messages;
    // With stale outputs nothing is read. Each of the grid's four cells stays UndefinedReal, one
    // error names the file without a folder, and Cmax and the interval count stay zero.
    CheckStreamtubeSpecs(2, 1, ReadableModelRunFolder(), GridCellCount, concs, messages);
    QDir::setCurrent(keep);
    EXPECT_EQ(concs, std::vector<double>(4, UndefinedReal));
    EXPECT_EQ(messages,
              QStringList{"ERROR: S01_0002.DAT file does not exist; QuorvantisUtils.GetSimulatedCmax"});
    EXPECT_EQ(StreamtubeCmax, 0.0);
    EXPECT_EQ(StreamtubeIntervalCount, 0);
}

TEST_F(OutputEdges, CorruptDataFileReportedOnceTheLinesBeforeItKept)
{
    // Two good values, then a line of text, then more data. The values before the text are kept
    // and the ones after it are dropped.
    WriteText(run + "S01_0003.DAT", DataFile({12.5, 9}) + "  abc def ghi\r\n" + DataFile({6, 3}));
    const QString corrupt = "ERROR - " + run + "S01_0003.DAT is corrupt: line 3 does not hold three numbers; ";
    TQuorvantisOutputForm form;
    form.resize(1000, 800);
    form.InitializeComponents();
    // Clears the messages left by initialisation, so the paint's messages are counted alone.
    Messages();

    form.PageControl->setCurrentWidget(form.Pg_Contours);
    // The first paint reports the corrupt file once, naming GetSimulatedCmax. The refresh below
    // repaints without telling it again.
    EXPECT_EQ(PaintedMessages(form), QStringList{corrupt + "QuorvantisUtils.GetSimulatedCmax."});
    EXPECT_EQ(form.OutputMapPaintBox->CellConcs(), (std::vector<double>{12.5, 9, UndefinedReal, UndefinedReal}));
    EXPECT_DOUBLE_EQ(StreamtubeCmax, 12.5);
    form.RefreshMap();
    EXPECT_TRUE(PaintedMessages(form).isEmpty());

    // The Table page reads the file through GetStreamtubeCellConcs and reports the fault anew. It
    // also reports a second message naming S02_0003.DAT, a file this test does not write.
    form.PageControl->setCurrentWidget(form.Pg_Table);
    const QStringList table = Messages();
    ASSERT_EQ(table.size(), 2) << table.join('|').toStdString();
    EXPECT_EQ(table[0], corrupt + "QuorvantisUtils.GetStreamtubeCellConcs.");
    EXPECT_TRUE(table[1].contains("S02_0003.DAT")) << table[1].toStdString();
    // The second cell's 9, read before the bad line, is shown. The next cell's value was not read,
    // so its cell is empty.
    EXPECT_EQ(Cell(form.OutputDataGrid, 2, 3), FloatToText4(9).trimmed());
    EXPECT_EQ(Cell(form.OutputDataGrid, 2, 4), "");
}

TEST_F(OutputEdges, MassBalanceLineWithFewerFieldsThanSolutes)
{
    // The cases cover a full line, a missing DCE field, a time only, and a non-numeric TCE field.
    // In the last case DCE is undefined too, although its 2.0 is a number. Values show four
    // significant digits, so 1.23449E+01 gives 1.234E+01.
    const struct {
        const char* line;
        const char* tce;
        const char* dce;
    } cases[] = {
        {"   365.0  1.23449E+01  -2.5\r\n", "1.234E+01", "-2.500E+00"},
        {"   365.0  1.23449E+01\r\n", "1.234E+01", "undefined"},
        {"   365.0\r\n", "undefined", "undefined"},
        {"   365.0  abc  2.0\r\n", "undefined", "undefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteText(run + "FENMAR.MAS", QByteArray("  Time   TCE   DCE\r\n") + c.line);
        QTableWidget grid;
        // Missing or bad fields still return true and raise no message; the cells read
        // "undefined".
        EXPECT_TRUE(DrawMassBalanceGrid(&grid));
        EXPECT_EQ(Cell(&grid, 1, 1), c.tce);
        EXPECT_EQ(Cell(&grid, 1, 2), c.dce);
        EXPECT_TRUE(Messages().isEmpty());
    }
}

TEST_F(OutputEdges, NoSaveTimes)
{
    // The editor offers no save times at all.
    SetEditorTimeSaveLines([] { return QStringList{}; });
    TQuorvantisOutputForm form;
    form.resize(1000, 800);
    form.InitializeComponents();
    // The mass balance grid is still filled; it does not depend on the save times.
    EXPECT_EQ(Cell(form.MassBalanceGrid, 1, 1), "1.234E+01");

    // The map: no save time, nothing read, no interval.
    form.PageControl->setCurrentWidget(form.Pg_Contours);
    EXPECT_TRUE(PaintedMessages(form).isEmpty());
    EXPECT_EQ(form.ContoursTimeSaveComboBox->count(), 0);
    // With no save time the title keeps an empty time: "t = days".
    EXPECT_EQ(form.OutputMapPaintBox->Title(), "Simulated TCE Concentrations (t = days)");
    EXPECT_EQ(form.OutputMapPaintBox->CellConcs(), std::vector<double>(4, UndefinedReal));
    EXPECT_TRUE(StreamtubeIntervals.empty());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + "map.pdf");
    // Printing still succeeds on a map with nothing read.
    EXPECT_TRUE(form.PrintMap(printer));

    // The table: titles, distances and stations, no values.
    form.PageControl->setCurrentWidget(form.Pg_Table);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Cell(form.OutputDataGrid, 0, 2), "  " + FloatToText3(12.5));
    EXPECT_EQ(Cell(form.OutputDataGrid, 1, 3), "MW-1");
    EXPECT_EQ(Cell(form.OutputDataGrid, 2, 2), "");

    // A model series finds no save time: it stays undefined.
    form.AddBtnClick();
    form.SoluteComboBox->setCurrentIndex(0);
    // The model series finds no time to read, so its title shows "undefined" and its show box is
    // disabled.
    EXPECT_EQ(form.Series[1].Title, "1.  undefined");
    EXPECT_FALSE(form.SeriesShowCheckBox->isEnabled());
    form.PageControl->setCurrentWidget(form.Pg_Chart);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(form.Series[1].ConcTexts[1], "");
}

TEST_F(OutputEdges, NoCellBlocks)
{
    // With zero cells, empty data files are written so that no missing-file message is raised. The
    // map, the table and the chart all come out empty, with no message.
    GridCellCount = 0;
    GridDefined = false;
    for (const char* name : {"S01_0001.DAT", "S02_0001.DAT", "S01_0002.DAT", "S02_0002.DAT", "S01_0003.DAT"})
        WriteText(run + name, "");
    TQuorvantisOutputForm form;
    form.resize(1000, 800);
    form.InitializeComponents();
    form.PageControl->setCurrentWidget(form.Pg_Contours);
    EXPECT_TRUE(PaintedMessages(form).isEmpty());
    EXPECT_TRUE(form.OutputMapPaintBox->CellConcs().empty());
    form.PageControl->setCurrentWidget(form.Pg_Table);
    EXPECT_EQ(form.OutputDataGrid->rowCount(), 0);
    form.AddBtnClick();
    form.SoluteComboBox->setCurrentIndex(0);
    form.PageControl->setCurrentWidget(form.Pg_Chart);
    EXPECT_EQ(form.AbscissaCount, 0);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(OutputEdges, ANewViewerComputesItsMapExtentsAgain)
{
    // Opening resets the output map extents to zero, so a new viewer computes them again. Deleting
    // the viewer clears QuorvantisOutputFormExists.
    ASSERT_FALSE(QuorvantisOutputFormExists);
    QuorvantisOutputFormOpen();
    ASSERT_NE(QuorvantisOutputForm, nullptr);
    EXPECT_EQ(OutputMapXMin, 0.0);
    EXPECT_EQ(OutputMapXMax, 0.0);
    EXPECT_EQ(OutputMapYMin, 0.0);
    EXPECT_EQ(OutputMapYMax, 0.0);
    delete QuorvantisOutputForm;
    EXPECT_FALSE(QuorvantisOutputFormExists);
}

TEST_F(OutputEdges, ThePopupMenusCloseClosesTheViewersWindow)
{
    // The global MainForm points at a local form for this test and is restored at the end.
    TMainForm main;
    TMainForm* saved = MainForm;
    MainForm = &main;
    main.show();
    QuorvantisOutputFormOpen();
    ASSERT_NE(main.FindChild(TChildKind::ModelOutput), nullptr);
    QuorvantisOutputForm->SMPM_Close->trigger();
    QCoreApplication::processEvents();
    // Runs deferred deletions, so the closed child is gone before FindChild looks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.FindChild(TChildKind::ModelOutput), nullptr);
    EXPECT_FALSE(QuorvantisOutputFormExists);
    MainForm = saved;
}

TEST_F(OutputEdges, PrintChartShowsTheValuesOfTheLatestRun)
{
    TQuorvantisOutputForm form;
    form.InitializeComponents();
    form.AddBtnClick();
    form.SoluteComboBox->setCurrentIndex(0);
    form.PageControl->setCurrentWidget(form.Pg_Chart);
    ASSERT_EQ(form.Series[1].ConcTexts[1], "12.5");
    Messages();

    // A new run, then Output and Print > C vs. X Chart without the Chart page.
    WriteText(run + "S01_0003.DAT", DataFile({20, 10, 5, 1}));
    OutputChartOutdated = true;
    form.InitializeComponents();
    form.PrintChart();
    EXPECT_EQ(form.Series[1].ConcTexts[1], "20");
    EXPECT_FALSE(OutputChartOutdated);
}

TEST_F(OutputEdges, AFullChartKeepsItsLastSeries)
{
    TQuorvantisOutputForm form;
    form.InitializeComponents();
    // The chart is filled to MaxChartSeries. One more add raises one message and leaves the last
    // series' chemical and title unchanged.
    for (int n = 1; n <= MaxChartSeries; ++n)
        form.AddBtnClick();
    ASSERT_EQ(form.SeriesCount, MaxChartSeries);
    form.SoluteComboBox->setCurrentIndex(0);
    const QString title = form.Series[MaxChartSeries].Title;
    ASSERT_TRUE(title.contains("[MODEL] TCE")) << title.toStdString();
    Messages();
    form.AddBtnClick();
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(form.SeriesCount, MaxChartSeries);
    EXPECT_EQ(form.Series[MaxChartSeries].ChemicalID, "00010");
    EXPECT_EQ(form.Series[MaxChartSeries].Title, title);
}

TEST_F(OutputEdges, MapReportsAgainAfterANewInitialisation)
{
    TQuorvantisOutputForm form;
    form.resize(1000, 800);
    form.InitializeComponents();
    form.PageControl->setCurrentWidget(form.Pg_Contours);
    // The fixture's fault is told on the first paint and not on the refresh. A new
    // InitializeComponents makes the same fault reported again, this time naming
    // GetStreamtubeCellConcs.
    EXPECT_EQ(PaintedMessages(form).size(), 1);
    form.RefreshMap();
    EXPECT_TRUE(PaintedMessages(form).isEmpty());

    // Output after a new run whose file has the same fault.
    form.InitializeComponents();
    form.PageControl->setCurrentWidget(form.Pg_Contours);
    EXPECT_EQ(PaintedMessages(form),
              QStringList{"ERROR - output file is corrupt: no. of grid block cells is inconsistent; "
                          "QuorvantisUtils.GetStreamtubeCellConcs."});
}

} // namespace

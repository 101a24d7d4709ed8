#include "QuorvantisDomainMap.h"
#include "QuorvantisOutput.h"
#include "QuorvantisStreamtubeState.h"
#include "ModelTestSupport.h"

#include "../../maps/tests/MapsTestSupport.h"

#include "Commands.h"
#include "DataModules.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "ShellUtils.h"
#include "Units.h"

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QElapsedTimer>
#include <QPrinter>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace model_test;

namespace {

QByteArray DataFile(std::initializer_list<double> concs)
{
    return StreamtubeDataFile(concs, 100, 200);
}

QColor Qc(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// One solute (TCE) in three cell blocks of 200 x 100 laid east from the
// source (100, 200); save times 100, 200 and 365 days with the concentrations
// {3, 2, 1}, {6, 4, 2} and {30, 28, 10}. The map shows 0..1100 by 0..400: in
// a 1000 x 800 box the scale is 0.5, the frame (150, 300, 700, 500), world
// (x, y) at pixel (150 + x / 2, 500 - y / 2). A contour grid and a CONTOUR.bln
// of two lines, a flowpath grid and a straight VESK.bln along the cells, and
// MW-1 at (900, 50).
class OutputMap : public ::testing::Test {
protected:
    QString folder, run, program;
    std::unique_ptr<pd::ScriptedDialogs> dialogs;
    std::unique_ptr<TQuorvantisOutputForm> form;

    void SetUp() override
    {
        if (!ProjBaseDM)
            ProjBaseDM = new TProjBaseDM;
        ResetModel();
        folder = TestScratchFolder();
        run = folder + "run/";
        program = folder + "prog/";
        QDir().mkpath(run);
        QDir().mkpath(program + "Contour");
        QDir().mkpath(program + "Quorvant");
        pd::setProgramFolderOverride(program.chopped(1));
        maps_test::MakeProject(folder, {{"00001", "MW-1", "900", "50"}});
        SetDaysTimeUnit();
        ConcUnitCount = 1;
        ConcUnitID[1] = "00010";
        ConcUnitName[1] = "ug/L";
        ModelConcUnitID = "00010";

        DefinePrimarySpecies({{"00010", "TCE"}});

        GridCellCount = 3;
        GridCellLength = 200;
        GridLength = 600;
        GridWidth = 100;
        GridDefined = true;
        SourceX = 100;
        SourceY = 200;
        SourceDefined = true;
        FlowpathOption = 1;
        FlowpathAngle = 0;
        ShowStnSymbols = true;
        ShowStnLabels = false;
        ModelMapStnTemplateID = "00000";
        ModelBaseMapDefined = false;
        ShowGWContours = true;
        ContourGridFile = folder + "gw.grd";
        ContourRunPending = false;
        FlowpathGridFile = folder + "flow.grd";
        WriteText(ContourGridFile, "DSAA\r\n");
        WriteText(FlowpathGridFile, "DSAA\r\n");
        WriteText(program + "Contour/CONTOUR.bln", "3 10.0\r\n100 100\r\n300 120\r\n500 100\r\n2 20.0\r\n"
                                                   "100 300\r\n700 300\r\n");
        WriteText(program + "Quorvant/VESK.bln", "3 0\r\n100 200\r\n400 200\r\n700 200\r\n");
        // The track is this model's: its flowpath run has ended.
        WriteText(program + "Quorvant/BATCHRUN.STS", "OK\r\n");
        FlowpathRunPending = false;
        ResetModelFlowpathRun();

        ModelRunFolder = run;
        ModelOutputsStale = false;
        WriteText(run + "S01_0001.DAT", DataFile({3, 2, 1}));
        WriteText(run + "S01_0002.DAT", DataFile({6, 4, 2}));
        WriteText(run + "S01_0003.DAT", DataFile({30, 28, 10}));
        QuorvantisInputFormExists = true;
        SetEditorTimeSaveLines([] { return QStringList{"Time =     100", "Time =     200", "Time =     365"}; });
        OutputMapXMin = 0;
        OutputMapXMax = 1100;
        OutputMapYMin = 0;
        OutputMapYMax = 400;
        OutputMapTitle = DefaultOutputMapTitle;
        ResetStreamtubeState();
        dialogs = std::make_unique<pd::ScriptedDialogs>(pd::ScriptedDialogs::Unscripted::Record);
        form = std::make_unique<TQuorvantisOutputForm>();
        form->resize(1000, 800);
    }
    // Contours 0 to 20 by 10 waiting for a run, the Contours page shown:
    // the run starts, each batch start counted in `starts`.
    void ShowContoursWithARunPending(int& starts)
    {
        SetBatchHandler([&starts](const QString&, const QString&, const QString&, int) {
            ++starts;
            return 42;
        });
        ContourRunPending = true;
        ContourMin = 0;
        ContourMax = 20;
        ContourInterval = 10;
        form->PageControl->setCurrentWidget(form->Pg_Contours);
        form->show();
        form->Pg_ContoursShow();
    }
    void TearDown() override
    {
        form.reset();
        dialogs.reset();
        pd::setProgramFolderOverride(QString());
        QuorvantisInputFormExists = false;
        ModelOutputsStale = true;
        GridDefined = SourceDefined = false;
        ShowGWContours = false;
        OutputMapXMin = OutputMapXMax = OutputMapYMin = OutputMapYMax = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList Messages()
    {
        QCoreApplication::processEvents();
        const QStringList t = dialogs->texts();
        dialogs->clearCalls();
        return t;
    }
    QImage Render()
    {
        bool drawn = false;
        const QImage img = maps_test::RenderCanvas(*form->OutputMapPaintBox, 1000, 800, Qt::gray, &drawn);
        EXPECT_TRUE(drawn);
        return img;
    }
    // The colour the map gives a concentration.
    QColor IntervalColor(double c)
    {
        TColor color = 0;
        EXPECT_TRUE(GetIntervalColor(StreamtubeIntervals, StreamtubeIntervalCount, c, color));
        return Qc(color);
    }
};

} // namespace

TEST_F(OutputMap, LayersInTheirPlaces)
{
    const QColor navy(0, 0, 128), blue(0, 0, 255);
    struct Case {
        const char* what;
        std::function<void()> set;
        bool station, contours, tube;
    };
    const Case cases[] = {
        {"all layers", [] {}, true, true, true},
        {"no station symbols", [] { ShowStnSymbols = false; }, false, true, true},
        {"contours off", [] { ShowGWContours = false; }, true, false, true},
        {"no contour grid", [] { QFile::remove(ContourGridFile); }, true, false, true},
        {"no CONTOUR.bln", [this] { QFile::remove(program + "Contour/CONTOUR.bln"); }, true, false, true},
        {"option 2 along VESK.bln", [] { FlowpathOption = 2; }, true, true, true},
        {"option 2 without VESK.bln", [this] {
             FlowpathOption = 2;
             QFile::remove(program + "Quorvant/VESK.bln");
         }, true, true, false},
        {"no source", [] { SourceDefined = false; }, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.set();
        form->Pg_ContoursShow();
        EXPECT_TRUE(Messages().isEmpty());
        EXPECT_EQ(form->OutputMapPaintBox->CellConcs(), (std::vector<double>{30, 28, 10}));
        const QImage img = Render();
        // Outside the frame white, the frame black.
        EXPECT_EQ(QColor(img.pixel(100, 100)), QColor(Qt::white));
        EXPECT_EQ(QColor(img.pixel(400, 300)), QColor(Qt::black));
        // MW-1 at (600, 475): its navy ring 4 pixels left.
        EXPECT_EQ(QColor(img.pixel(596, 475)) == navy, c.station);
        // The contour at y = 300: pixel row 350.
        EXPECT_EQ(QColor(img.pixel(300, 350)) == blue, c.contours);
        // Cell centres at (250, 400) and (450, 400).
        if (c.tube) {
            EXPECT_EQ(QColor(img.pixel(250, 400)), IntervalColor(30));
            EXPECT_EQ(QColor(img.pixel(450, 400)), IntervalColor(10));
        } else {
            EXPECT_EQ(QColor(img.pixel(250, 400)), QColor(Qt::white));
        }
        // The title above the frame and the legend right of it.
        bool titleInked = false;
        for (int x = 150; x < 700 && !titleInked; ++x)
            for (int y = 200; y < 299 && !titleInked; ++y)
                titleInked = QColor(img.pixel(x, y)) != QColor(Qt::white);
        EXPECT_TRUE(titleInked);
        EXPECT_EQ(QColor(img.pixel(730, 327)), IntervalColor(30));
    }
}

TEST_F(OutputMap, MissingFlowpathGridReportedOncePerSoluteAndSaveTime)
{
    FlowpathOption = 2;
    QFile::remove(FlowpathGridFile);
    FlowpathGridFile = " " + folder + "flow.grd ";
    const QString missing = "GW Contours file (" + folder + "flow.grd) was not found.";
    form->PageControl->setCurrentWidget(form->Pg_Contours);
    form->show();
    form->Pg_ContoursShow();
    EXPECT_EQ(Messages(), QStringList{missing});
    const QImage img = Render();
    EXPECT_EQ(QColor(img.pixel(250, 400)), QColor(Qt::white));
    // Repaints, a refresh and print and export report nothing again.
    for (int i = 0; i < 3; ++i) {
        form->OutputMapPaintBox->Invalidate();
        form->OutputMapPaintBox->repaint();
    }
    form->RefreshMap();
    EXPECT_FALSE(form->OutputMapPaintBox->MapDxf().isEmpty());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + "map.pdf");
    EXPECT_TRUE(form->PrintMap(printer));
    EXPECT_TRUE(Messages().isEmpty());
    // Another save time: reported once more.
    form->ContoursTimeSaveComboBox->setCurrentIndex(0);
    emit form->ContoursTimeSaveComboBox->activated(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(OutputTimeSaveIndex, 1);
    EXPECT_EQ(Messages(), QStringList{missing});
    form->RefreshMap();
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(OutputMap, PrintBeforeThePageWasShownPrintsTheLastSaveTime)
{
    // The model menu's Print > Streamtube Map on a viewer whose Contours page
    // was never shown.
    RegisterQuorvantisOutputCommands();
    SetEditorTimeSaveLines([] { return QStringList{"Time =     100", "Time =     200", "Time =     365"}; });
    QuorvantisOutputForm = form.get();
    ASSERT_EQ(form->ContoursTimeSaveComboBox->count(), 0);
    ASSERT_EQ(OutputTimeSaveIndex, -1);
    const QString pdf = folder + "streamtube.pdf";
    form->Printer->setOutputFormat(QPrinter::PdfFormat);
    form->Printer->setOutputFileName(pdf);
    const int resolution = form->Printer->resolution();
    dialogs->expectPrint(true);
    ASSERT_TRUE(HasCommand("QuorvantisOutputForm.PrintMap"));
    RunCommand("QuorvantisOutputForm.PrintMap");
    EXPECT_EQ(dialogs->pending(), 0u);
    EXPECT_TRUE(maps_test::ReadBytes(pdf).startsWith("%PDF"));
    // The page was laid out in the screen's resolution; the printer keeps its own.
    EXPECT_EQ(form->Printer->resolution(), resolution);
    EXPECT_EQ(form->ContoursTimeSaveComboBox->currentIndex(), 2);
    EXPECT_EQ(form->ContoursSoluteComboBox->currentText(), "TCE");
    EXPECT_EQ(form->OutputMapPaintBox->Title(), "Simulated TCE Concentrations (t = 365days)");
    EXPECT_EQ(form->OutputMapPaintBox->CellConcs(), (std::vector<double>{30, 28, 10}));
    EXPECT_DOUBLE_EQ(StreamtubeCmax, 30);
    EXPECT_TRUE(Messages().isEmpty());

    // A cancelled print dialog prints nothing.
    QFile::remove(pdf);
    dialogs->expectPrint(false);
    RunCommand("QuorvantisOutputForm.PrintMap");
    EXPECT_FALSE(QFile::exists(pdf));
    QuorvantisOutputForm = nullptr;
}

TEST_F(OutputMap, PrintedLegendBoxesAreTwiceTheScreens)
{
    form->Pg_ContoursShow();
    // The top legend box (the last interval) right of the frame (x from 700):
    // its filled inside from left to right and top to bottom.
    auto topBox = [this](const QImage& img) {
        const QColor c = IntervalColor(30);
        QRect r;
        for (int y = 300; y < 500; ++y)
            for (int x = 701; x < 1000; ++x)
                if (QColor(img.pixel(x, y)) == c)
                    r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
        return r;
    };
    const QRect screen = topBox(Render());
    QImage page(1000, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        ASSERT_TRUE(form->OutputMapPaintBox->PrintMapOn(p, 1000, 800));
    }
    const QRect printed = topBox(page);
    // Boxes of 40 x 15 at 10 right of the frame and 20 below its top on the
    // screen, 80 x 30 at 20 and 40 on the page (inside the one-pixel outline).
    EXPECT_EQ(screen, QRect(711, 321, 39, 14));
    EXPECT_EQ(printed, QRect(721, 341, 79, 29));
    // The next box down: 20 below on the screen; on the page the five rows of
    // 30 + 40 close up to fit above the frame's bottom (500): (500 - 340 - 30) / 4.
    EXPECT_EQ(QColor(Render().pixel(730, 321 + 35)), IntervalColor(20));
    EXPECT_EQ(QColor(page.pixel(740, 341 + 32)), IntervalColor(20));
    EXPECT_EQ(QColor(page.pixel(740, 341 + 4 * 32)), IntervalColor(1));

    // A real printer page: the PDF is written.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + "map.pdf");
    EXPECT_TRUE(form->PrintMap(printer));
    EXPECT_TRUE(maps_test::ReadBytes(folder + "map.pdf").startsWith("%PDF"));
}

TEST_F(OutputMap, LegendRowsCloseUpAboveTheFramesBottom)
{
    TSTintervalList intervals;
    BuildConcIntervals(10, 0x00FFFF, 0x000080, intervals, 1, 10, 0);
    auto color = [&](int k) { return Qc(intervals[static_cast<std::size_t>(k)].Color); };
    QFont font;
    font.setPixelSize(10);
    auto draw = [&](int frameBottom) {
        QImage img(400, 500, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        DrawIntervalLegend(p, 320, 100, frameBottom, 340, TLegendMetrics{}, font, "ug/L", intervals, 10);
        return img;
    };
    // Ten rows of 35 from 120 do not fit above 300: they close up to 18. The
    // boxes keep left of 340: from 300, not from 330.
    QImage img = draw(300);
    EXPECT_EQ(QColor(img.pixel(305, 125)), color(9));
    EXPECT_EQ(QColor(img.pixel(305, 125 + 18)), color(8));
    EXPECT_EQ(QColor(img.pixel(305, 125 + 9 * 18)), color(0));
    EXPECT_EQ(QColor(img.pixel(305, 305)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(299, 125)), QColor(Qt::white));
    // Above 200 they would overlap: boxes touch (15) and the last rows go on
    // below the frame's bottom.
    img = draw(200);
    EXPECT_EQ(QColor(img.pixel(305, 125 + 15)), color(8));
    EXPECT_EQ(QColor(img.pixel(305, 125 + 9 * 15)), color(0));
}

TEST_F(OutputMap, DxfExportMatchesTheGoldenFile)
{
    // outputmap.dxf was written by hand: the fixed head with the extents
    // 0.00, 0.00 and 1100.00, 400.00; the contour segments (100, 100)-(300, 120),
    // (300, 120)-(500, 100) and (100, 300)-(700, 300); then the cells of 200 x 100
    // centred at (200, 200), (400, 200), (600, 200): each cell's north side
    // front corner - mid-side - back corner (y 250), then its south side
    // (y 150); the back end of cell 1 (x 100); none for cell 2, whose 28 lies
    // in the interval of cell 1's 30 (24 to 30 of five intervals of 6); the back
    // end of cell 3 (x 500, 10 in 6 to 12) and its front end (x 700). Every line
    // pen 0, CONTINUOUS, width 0, vertices with 5 decimals.
    const QByteArray golden =
        maps_test::ReadBytes(qEnvironmentVariable("PD_SOURCE_DIR") + "/desktop/model/tests/golden/outputmap.dxf");
    ASSERT_FALSE(golden.isEmpty());
    const QString out = folder + "map.dxf";
    dialogs->expectFile(out);
    form->ExportMapToDXF();
    EXPECT_EQ(dialogs->pending(), 0u);
    EXPECT_EQ(maps_test::ReadBytes(out), golden);
    EXPECT_EQ(form->OutputMapPaintBox->Title(), "Simulated TCE Concentrations (t = 365days)");

    // Option 2 along the straight VESK.bln gives the same cells.
    FlowpathOption = 2;
    form->RefreshMap();
    EXPECT_EQ(form->OutputMapPaintBox->MapDxf(), golden);
    EXPECT_TRUE(Messages().isEmpty());
    // Without its grid: the contours only, and the message once.
    QFile::remove(FlowpathGridFile);
    form->RefreshMap();
    const QByteArray contoursOnly = form->OutputMapPaintBox->MapDxf();
    EXPECT_EQ(contoursOnly.count("POLYLINE"), 3);
    EXPECT_EQ(Messages(), QStringList{"GW Contours file (" + FlowpathGridFile + ") was not found."});
    dialogs->expectFile(folder + "contours.dxf");
    form->ExportMapToDXF();
    EXPECT_EQ(maps_test::ReadBytes(folder + "contours.dxf"), contoursOnly);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(OutputMap, UnusableExtentsPrintAndExportNothing)
{
    OutputMapXMin = OutputMapXMax = OutputMapYMin = OutputMapYMax = 0;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + "none.pdf");
    EXPECT_FALSE(form->PrintMap(printer));
    EXPECT_FALSE(QFile::exists(folder + "none.pdf"));
    // Neither the print dialog nor the file dialog is asked for.
    form->PrintMap();
    form->ExportMapToDXF();
    EXPECT_TRUE(form->OutputMapPaintBox->MapDxf().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->calls().empty());
    QImage img(1000, 800, QImage::Format_RGB32);
    QPainter p(&img);
    TMapTransform t;
    TMapFrame f;
    EXPECT_FALSE(form->OutputMapPaintBox->RenderMap(p, 1000, 800, t, f));
}

TEST_F(OutputMap, PanAndZoomBeforeTheFirstPaintUseTheStreamtubeFitting)
{
    // 0..1000 by 0..500 in 1000 x 800: scale 0.55, offsets 150 and 262.5.
    TOutputMapPaintBox box;
    box.resize(1000, 800);
    box.SetExtents({0, 1000, 0, 500});
    ASSERT_TRUE(box.FitToCanvas());
    EXPECT_DOUBLE_EQ(box.Transform().Scale, 0.55);
    EXPECT_DOUBLE_EQ(box.Transform().XOffset, 150);
    EXPECT_DOUBLE_EQ(box.Transform().YOffset, 262.5);
    EXPECT_EQ(box.Frame().Left, 150);
    EXPECT_EQ(box.Frame().Top, 262);
    EXPECT_EQ(box.Frame().Right, 700);
    EXPECT_EQ(box.Frame().Bottom, 537);
    // A pan before any paint moves by 10 % of 1000 / 0.55 (the 0.7 rule would
    // give 1000 / 0.7).
    TOutputMapPaintBox fresh;
    fresh.resize(1000, 800);
    fresh.SetExtents({0, 1000, 0, 500});
    ASSERT_TRUE(fresh.PanBy(TPanDirection::Left, 10));
    EXPECT_NEAR(fresh.Extents().XMin, -100 / 0.55, 1e-9);
    EXPECT_NEAR(fresh.Extents().XMax, 1000 - 100 / 0.55, 1e-9);
}

TEST_F(OutputMap, PendingContourRunStartsBeforeThePaintAndItsLinesFollow)
{
    int starts = 0;
    ShowContoursWithARunPending(starts);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(ContourRunPending);
    // The run removed the old lines: none are drawn, and paints start nothing.
    const QColor blue(0, 0, 255);
    EXPECT_NE(QColor(Render().pixel(300, 350)), blue);
    for (int i = 0; i < 3; ++i) {
        form->OutputMapPaintBox->Invalidate();
        form->OutputMapPaintBox->repaint();
    }
    EXPECT_EQ(starts, 1);
    // The run ends: its lines are read and drawn.
    WriteText(program + "Contour/CONTOUR.bln", "2 20.0\r\n100 300\r\n700 300\r\n");
    WriteText(program + "Contour/BATCHRUN.STS", "OK\r\n");
    QElapsedTimer clock;
    clock.start();
    while (QColor(Render().pixel(300, 350)) != blue && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_EQ(QColor(Render().pixel(300, 350)), blue);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(Messages().isEmpty());

    // The editor's domain map draws the lines of that run too, without a run
    // of its own.
    ModelMapXMin = OutputMapXMin;
    ModelMapXMax = OutputMapXMax;
    ModelMapYMin = OutputMapYMin;
    ModelMapYMax = OutputMapYMax;
    TInputMapPaintBox domain;
    domain.resize(1000, 800);
    domain.show();
    domain.PaintMap();
    clock.restart();
    while (domain.Contours().empty() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_EQ(domain.Contours().size(), 1u);
    EXPECT_EQ(starts, 1);
    SetBatchHandler({});
}

// Option 2 with the flowpath run pending: a paint, a print and an export each
// start the run first. The map draws no streamtube until that run has ended,
// then the one along its track; the domain map follows the same run.
TEST_F(OutputMap, PendingFlowpathRunStartedByTheMapAndItsTrackDrawnOnceItEnded)
{
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"paint", [this] { form->Pg_ContoursShow(); }},
        {"print",
         [this] {
             QPrinter printer;
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(folder + "map.pdf");
             EXPECT_TRUE(form->PrintMap(printer));
         }},
        {"export",
         [this] {
             dialogs->expectFile(folder + "map.dxf");
             form->ExportMapToDXF();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        WriteText(FlowpathGridFile, "DSAA\r\n3 3\r\n0 1000\r\n0 400\r\n10 12\r\n10 11 12\r\n\r\n10 11 12\r\n\r\n"
                                    "10 11 12\r\n");
        FlowpathOption = 2;
        FlowpathRunPending = true;
        int starts = 0;
        SetBatchHandler([&starts, this](const QString&, const QString& , const QString& runFolder, int) {
            ++starts;
            EXPECT_EQ(QDir(runFolder), QDir(program + "Quorvant"));
            return 42;
        });
        form->PageControl->setCurrentWidget(form->Pg_Contours);
        form->show();
        c.act();
        EXPECT_EQ(starts, 1);
        EXPECT_FALSE(FlowpathRunPending);
        EXPECT_EQ(ModelFlowpathRunState(), TLineRunState::Running);
        // The track another run left was removed: no streamtube yet.
        EXPECT_FALSE(QFile::exists(program + "Quorvant/VESK.bln"));
        EXPECT_EQ(QColor(Render().pixel(250, 400)), QColor(Qt::white));
        // The run ends: its track is read and the streamtube drawn along it.
        WriteText(program + "Quorvant/VESK.bln", "3 0\r\n100 200\r\n400 200\r\n700 200\r\n");
        WriteText(program + "Quorvant/BATCHRUN.STS", "OK\r\n");
        QElapsedTimer clock;
        clock.start();
        while (ModelFlowpathRunState() == TLineRunState::Running && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        EXPECT_EQ(ModelFlowpathRunState(), TLineRunState::Ended);
        EXPECT_EQ(QColor(Render().pixel(250, 400)), IntervalColor(30));
        EXPECT_EQ(starts, 1);
        EXPECT_TRUE(Messages().isEmpty());
        // The domain map draws that run's track without a run of its own.
        TInputMapPaintBox domain;
        domain.PaintMap();
        EXPECT_EQ(domain.FlowpathRunState(), TLineRunState::Ended);
        EXPECT_EQ(domain.Track().size(), 3u);
        EXPECT_EQ(starts, 1);
        SetBatchHandler({});
    }
}

TEST_F(OutputMap, PopupMenuItems)
{
    QStringList texts;
    for (QAction* a : form->OutputMapPopupMenu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Printer Set&up", "&Print", "E&xport", "&Close"}));
    // Printer setup on the viewer's printer, the print and export dialogs.
    dialogs->expectPrinterSetup(false).expectPrint(false).expectFile(std::nullopt);
    form->OMPM_PrinterSetup->trigger();
    form->OMPM_Print->trigger();
    form->OMPM_Export->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->pending(), 0u);
    EXPECT_FALSE(QFile::exists(folder + "map.dxf"));
}

namespace {

class OutputMapContourRun : public OutputMap {};

} // namespace

// A contour run the map started fails (a full disk cut its line file short):
// the map tells it once, and draws none of the lines that run left.
TEST_F(OutputMapContourRun, FailedRunIsToldAndItsLinesAreNotDrawn)
{
    int starts = 0;
    ShowContoursWithARunPending(starts);
    ASSERT_EQ(starts, 1);
    // The run ends badly, its last line cut after one point.
    WriteText(program + "Contour/CONTOUR.bln", "2 20.0\r\n100 300\r\n700 300\r\n2 10.0\r\n100 100\r\n");
    WriteText(program + "Contour/BATCHRUN.STS", "FAILED\r\nCONTOUR.exe failed with exit status 2\r\n");
    QStringList told;
    QElapsedTimer clock;
    clock.start();
    while (told.isEmpty() && clock.elapsed() < 5000) {
        QThread::msleep(20);
        told = Messages();
    }
    EXPECT_EQ(told.join(" | ").toStdString(), "The contour run failed: CONTOUR.exe failed with exit status 2");
    const QColor blue(0, 0, 255);
    EXPECT_NE(QColor(Render().pixel(300, 350)), blue);
    form->OutputMapPaintBox->PaintMap();
    EXPECT_NE(QColor(Render().pixel(300, 350)), blue);
    EXPECT_EQ(Messages().join(" | ").toStdString(), "");
    EXPECT_EQ(starts, 1);
    SetBatchHandler({});
}

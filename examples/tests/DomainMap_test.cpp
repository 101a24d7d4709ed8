// The Domain page's map on the example site with the flowpath and contour
// runs through the batch runner, in a private copy of the program folder:
// lines are drawn only after a run of this map ended well.

#include "Declare.h"
#include "ExampleTestSupport.h"
#include "GeneralUtils.h"
#include "ProgramFolder.h"
#include "QuorvantisDomainMap.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisUtils.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include "../../desktop/maps/tests/MapsTestSupport.h"

#include <Scratch.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Lets the map poll its runs until none is running.
void AwaitRuns(TInputMapPaintBox& view)
{
    // The wait is capped at 300000 ms (five minutes). Each pass sleeps 50 ms and then calls
    // PollRuns, so the run states are read again. The loop ends when neither run reports Running
    // or the cap is reached. After a timeout a run can still be Running, so callers assert the
    // state they expect once this returns.
    QElapsedTimer timer;
    timer.start();
    while ((view.FlowpathRunState() == TLineRunState::Running ||
            view.ContourRunState() == TLineRunState::Running) &&
           timer.elapsed() < 300000) {
        QThread::msleep(50);
        view.PollRuns();
    }
}

// Counts pixels whose colour equals `c` exactly. The tests use it to detect the flowpath track
// (green 0,128,0) and the contour lines (blue 0,0,255). Blended edge pixels of another shade are
// not counted, so a nonzero count needs at least some pixels drawn in the plain colour.
int CountPixels(const QImage& img, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += QColor(img.pixel(x, y)) == c;
    return n;
}

class DomainMapRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scratch folder is named after the running test, so each test links its own program
        // folder and runs of one test cannot leave files for another.
        program = QString::fromStdString(
            pdtest::scratchFolder(std::string("domain_map_") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name())
                .string());
        const QDir bin(QString::fromLocal8Bit(qgetenv("PD_BIN_DIR")));
        ASSERT_TRUE(bin.exists());
        // Only the two names listed are linked into the private folder; the override below makes
        // the map start its runs from there.
        ASSERT_NO_FATAL_FAILURE(example_test::LinkProgramFolder(bin, program, {"Quorvant", "Contour"}));
        pd::setProgramFolderOverride(program);
        // The order matters: defaults and unit arrays come before the model globals, and the
        // globals are derived only after ReadModelFile has filled them from the example model.
        SetBuiltInDefaults();
        bool unitError = false;
        DefineUnitArrays(unitError);
        ASSERT_FALSE(unitError);
        InitializeModelGlobals(QString());
        std::vector<double> times;
        QFile qv(QStringLiteral(PD_EXAMPLE_DIR "/AttenuationSite.QV"));
        ASSERT_TRUE(qv.open(QIODevice::ReadOnly));
        // The flag is cleared first so that a value left by an earlier test cannot fail the check
        // after the read.
        TableOpenError = false;
        ReadModelFile(qv, times);
        ASSERT_FALSE(TableOpenError);
        DeriveModelGlobals();
        ProjectFileName = QString();
        ShowStnLabels = ShowStnSymbols = false;
        ModelBaseMapDefined = false;
        // The view gets the same 800 x 600 size that Render draws, so pixel counts cover the whole
        // map.
        view = std::make_unique<TInputMapPaintBox>();
        view->resize(800, 600);
        view->show();
    }
    void TearDown() override
    {
        // The view is destroyed before the override is cleared, so nothing it owns outlives the
        // program folder setting.
        view.reset();
        pd::setProgramFolderOverride(QString());
    }

    QImage Render()
    {
        return maps_test::RenderCanvas(*view, 800, 600, Qt::white);
    }

    QString program;
    std::unique_ptr<TInputMapPaintBox> view;
};

} // namespace

TEST_F(DomainMapRuns, FlowpathTrackDrawnOnceTheRunEnded)
{
    ASSERT_TRUE(QFile::exists(FlowpathGridFile)) << FlowpathGridFile.toStdString();
    ShowGWContours = false;
    FlowpathOption = 2;
    DomainDisplayOption = 3;
    // PaintMap consumes this flag and starts the run; the flag is expected false right after.
    FlowpathRunPending = true;
    pd::ScriptedDialogs dlg;
    view->PaintMap();
    EXPECT_FALSE(FlowpathRunPending);
    EXPECT_EQ(view->FlowpathRunState(), TLineRunState::Running);
    // No track is drawn while the run is still going.
    EXPECT_EQ(CountPixels(Render(), QColor(0, 128, 0)), 0);
    AwaitRuns(*view);
    ASSERT_EQ(view->FlowpathRunState(), TLineRunState::Ended);
    EXPECT_GE(view->Track().size(), 2u);
    EXPECT_GT(CountPixels(Render(), QColor(0, 128, 0)), 0);
    EXPECT_TRUE(view->MapDxf().contains("POLYLINE"));
}

TEST_F(DomainMapRuns, FailedFlowpathRunDrawsNoTrack)
{
    // A header that reads, values that do not.
    const QString damaged = program + "/damaged.grd";
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("DSAA\r\n3 3\r\n0 200\r\n0 200\r\n10 12\r\n10 x 12\r\n");
    }
    // An earlier track in the run folder.
    {
        // A stale track file from an earlier run. After the failed run it must not show up as a
        // track or in the DXF.
        QFile f(FlowpathRunFolder() + "VESK.bln");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("         2\r\n 0.0 0.0 0.0\r\n 100.0 100.0 0.0\r\n");
    }
    ShowGWContours = false;
    FlowpathOption = 2;
    FlowpathGridFile = damaged;
    DomainDisplayOption = 1;
    SourceX = SourceY = 100;
    FlowpathRunPending = true;
    pd::ScriptedDialogs dlg;
    view->PaintMap();
    dlg.expectMessage();
    AwaitRuns(*view);
    ASSERT_EQ(view->FlowpathRunState(), TLineRunState::Failed);
    // One message quoting the runner's status.
    ASSERT_EQ(dlg.texts().size(), 1);
    EXPECT_TRUE(dlg.texts()[0].startsWith("The flowpath run failed: ")) << dlg.texts()[0].toStdString();
    // The prefix "The flowpath run failed: " is 25 characters, so a size above 26 means at least
    // two characters of runner status follow it.
    EXPECT_GT(dlg.texts()[0].size(), 26);
    dlg.verifyAndClear();
    EXPECT_TRUE(view->Track().empty());
    EXPECT_FALSE(view->MapDxf().contains("POLYLINE"));
    // Not retried until the grid changes.
    view->PaintMap();
    EXPECT_EQ(view->FlowpathRunState(), TLineRunState::Failed);
}

TEST_F(DomainMapRuns, ContourLinesAfterTheirRun)
{
    ASSERT_TRUE(QFile::exists(ContourGridFile)) << ContourGridFile.toStdString();
    ShowGWContours = true;
    DomainDisplayOption = 4;
    ContourRunPending = true;
    pd::ScriptedDialogs dlg;
    view->PaintMap();
    EXPECT_EQ(view->ContourRunState(), TLineRunState::Running);
    AwaitRuns(*view);
    ASSERT_EQ(view->ContourRunState(), TLineRunState::Ended);
    EXPECT_FALSE(view->Contours().empty());
    EXPECT_GT(CountPixels(Render(), QColor(0, 0, 255)), 0);
}

/*
 * Tests the model domain map view, TInputMapPaintBox. The fixture builds a two-station project,
 * map extents of 1000 by 500, and a straight two-cell grid running east from the source at (100,
 * 50), then shows the view at 1000 by 800 pixels. PaintMap prepares the map and reports problems;
 * a problem is reported once until SettingsChanged. RenderMap draws into a QImage and returns the
 * transform and frame used, so tests can check pixels at known map points. Further tests cover the
 * DXF text, zoom and pan through the global extents, PDF printing and the extents dialog.
 */
#include "QuorvantisDomainMap.h"
#include "ModelTestSupport.h"

#include "../../maps/tests/MapsTestSupport.h"

#include "DxfUtils.h"
#include "MapExtentsForm.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

using namespace model_test;

namespace {

class DomainMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetModel();
        folder = TestScratchFolder();
        maps_test::MakeProject(folder, {{"00001", "MW-1", "500", "250"}, {"00002", "MW-2", "100", "400"}});
        ModelMapXMin = 0;
        ModelMapXMax = 1000;
        ModelMapYMin = 0;
        ModelMapYMax = 500;
        ModelMapPanOffset = 10;
        // With no base map, contours or labels, the pixels checked belong only to the domain, the
        // source and the station symbols.
        ModelBaseMapDefined = false;
        ShowStnLabels = false;
        ShowStnSymbols = true;
        ShowGWContours = false;
        // "00000" selects no station template, so all project stations are drawn.
        ModelMapStnTemplateID = "00000";
        // A straight model east of the first station.
        SourceX = 100;
        SourceY = 50;
        SourceDefined = true;
        GridLength = 20;
        GridCellCount = 2;
        GridCellLength = 10;
        GridWidth = 4;
        GridHeight = 5;
        GridDefined = true;
        FlowpathOption = 1;
        FlowpathAngle = 0;
        DomainDisplayOption = 1;
        // The view is shown at a fixed size because the transform depends on the widget size.
        view = std::make_unique<TInputMapPaintBox>();
        view->resize(1000, 800);
        view->show();
    }
    void TearDown() override { view.reset(); }

    // Draws into a white image of the view's size; t and f receive the scale, offsets and frame
    // the view used.
    QImage Render(TMapTransform& t, TMapFrame& f)
    {
        QImage img(1000, 800, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        view->RenderMap(p, 1000, 800, t, f);
        return img;
    }

    // Counts exact pixels of the green (0, 128, 0) the domain is drawn in; antialiased edges of
    // another shade are not counted.
    int GreenPixels(const QImage& img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += QColor(img.pixel(x, y)) == QColor(0, 128, 0);
        return n;
    }

    QString folder;
    std::unique_ptr<TInputMapPaintBox> view;
};

} // namespace

TEST_F(DomainMap, TransformAndStations)
{
    pd::ScriptedDialogs dlg;
    view->PaintMap();
    TMapTransform t;
    TMapFrame f;
    const QImage img = Render(t, f);
    // The 1000 by 500 map at scale 0.7 takes 700 by 350 pixels, centred: left (1000 - 700) / 2 =
    // 150, top (800 - 350) / 2 = 225, right 850, bottom 575.
    EXPECT_DOUBLE_EQ(t.Scale, 0.7);
    EXPECT_DOUBLE_EQ(t.XOffset, 150);
    EXPECT_DOUBLE_EQ(t.YOffset, 225);
    EXPECT_EQ(f.Left, 150);
    EXPECT_EQ(f.Top, 225);
    EXPECT_EQ(f.Right, 850);
    EXPECT_EQ(f.Bottom, 575);
    // MW-1 at (500, 250) is at pixel (500, 400): its navy ring 4 pixels left.
    EXPECT_EQ(QColor(img.pixel(496, 400)), QColor(0, 0, 128));
    // The centre pixel itself stays uninked: only the ring around the station is drawn.
    EXPECT_FALSE(maps_test::Inked(img, 500, 400));
}

TEST_F(DomainMap, DisplayOptions)
{
    pd::ScriptedDialogs dlg;
    view->PaintMap();
    TMapTransform t;
    TMapFrame f;
    DomainDisplayOption = 1;
    EXPECT_GT(GreenPixels(Render(t, f)), 0);
    DomainDisplayOption = 3;
    EXPECT_GT(GreenPixels(Render(t, f)), 0);
    // Option 4: base map, stations and contours only.
    DomainDisplayOption = 4;
    const QImage img = Render(t, f);
    EXPECT_EQ(GreenPixels(img), 0);
    EXPECT_EQ(QColor(img.pixel(496, 400)), QColor(0, 0, 128));
    // No source symbol either.
    EXPECT_FALSE(maps_test::Inked(img, 220, 540));
}

TEST_F(DomainMap, MissingTemplateReportedOnce)
{
    ModelMapStnTemplateID = "00009";
    pd::ScriptedDialogs dlg;
    // The missing TMS00009.dbf must be reported exactly once over two paints.
    dlg.expectMessage("ERROR - Station Template Table TMS00009.dbf does not exist.");
    view->PaintMap();
    view->PaintMap();
    dlg.verifyAndClear();
    TMapTransform t;
    TMapFrame f;
    const QImage img = Render(t, f);
    // With the template missing, no station ring is drawn.
    EXPECT_FALSE(maps_test::Inked(img, 496, 400));
}

TEST_F(DomainMap, MissingFlowpathGridReportedOnce)
{
    FlowpathOption = 2;
    FlowpathGridFile = folder + "gone.grd";
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("GW Contours file (" + folder + "gone.grd) was not found.");
    view->PaintMap();
    view->PaintMap();
    // With the flowpath grid missing, the DXF holds no polylines.
    EXPECT_FALSE(view->MapDxf().contains("POLYLINE"));
    dlg.verifyAndClear();
    // Changed settings may report it again.
    view->SettingsChanged();
    dlg.expectMessage("GW Contours file (" + folder + "gone.grd) was not found.");
    view->PaintMap();
    dlg.verifyAndClear();
}

TEST_F(DomainMap, ZoomAndPan)
{
    pd::ScriptedDialogs dlg;
    view->PaintMap();
    // The events are processed and the view repainted so the transform used to turn mouse pixels
    // into map points is current.
    QApplication::processEvents();
    view->repaint();
    const TMapExtents full{0, 1000, 0, 500};
    auto current = [] { return TMapExtents{ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax}; };

    // Zoom out at level 0 does nothing.
    view->SB_ZoomOutClick();
    EXPECT_EQ(current(), full);
    EXPECT_EQ(DomainZoomLevel, 0);

    // A window reaching beyond the extents never widens the view.
    view->SB_ZoomInClick();
    EXPECT_EQ(view->StatusText(2), "Zoom Window");
    view->ZoomWindowMouseDown(Qt::LeftButton, 0, 0);
    // Pixel (0, 0) lies outside the frame and is clipped: x (0 - 150) / 0.7 < 0 becomes 0, and y
    // above the top becomes 500. Pixel (500, 400) maps to x 500 and y 250.
    view->ZoomWindowMouseUp(500, 400);
    view->repaint();
    EXPECT_EQ(DomainZoomLevel, 1);
    EXPECT_DOUBLE_EQ(ModelMapXMin, 0);
    EXPECT_DOUBLE_EQ(ModelMapYMax, 500);
    EXPECT_NEAR(ModelMapXMax, 500, 1e-9);
    EXPECT_NEAR(ModelMapYMin, 250, 1e-9);
    const TMapExtents first = current();
    view->SB_ZoomInClick();
    view->ZoomWindowMouseDown(Qt::LeftButton, 300, 300);
    view->ZoomWindowMouseUp(600, 500);
    view->repaint();
    EXPECT_EQ(DomainZoomLevel, 2);
    EXPECT_NE(current(), first);
    // Two Zoom Out presses restore the first view.
    view->SB_ZoomOutClick();
    EXPECT_EQ(current(), first);
    view->SB_ZoomOutClick();
    EXPECT_EQ(current(), full);
    EXPECT_EQ(DomainZoomLevel, 0);

    // Pan left then right returns to the same extents.
    view->repaint();
    // A pan shifts both edges by the same amount, so Left then Right returns to the start within
    // rounding, and Up keeps the height of 500.
    view->Pan(TPanDirection::Left);
    EXPECT_LT(ModelMapXMin, 0);
    view->repaint();
    view->Pan(TPanDirection::Right);
    EXPECT_NEAR(ModelMapXMin, 0, 1e-9);
    EXPECT_NEAR(ModelMapXMax, 1000, 1e-9);
    view->Pan(TPanDirection::Up);
    EXPECT_GT(ModelMapYMin, 0);
    EXPECT_NEAR(ModelMapYMax - ModelMapYMin, 500, 1e-9);
}

TEST_F(DomainMap, DxfOfAStraightModel)
{
    DomainDisplayOption = 2;
    ShowStnSymbols = false;
    pd::ScriptedDialogs dlg;
    // Two cells of 10 x 4 east of (100, 50): both long sides through their
    // mid points, the back of the first and the front of the last cell.
    const double segments[][4] = {
        {110, 52, 105, 52}, {105, 52, 100, 52}, {110, 48, 105, 48}, {105, 48, 100, 48}, {100, 52, 100, 48},
        {120, 52, 115, 52}, {115, 52, 110, 52}, {120, 48, 115, 48}, {115, 48, 110, 48}, {120, 52, 120, 48},
    };
    QByteArray golden;
    // The expected bytes are written with the same DXF writer, so the comparison is byte for byte,
    // header extents included.
    WriteDxfHeader(golden, 0, 1000, 0, 500);
    for (const auto& s : segments)
        WriteDxfLine(golden, 0, 1, s[0], s[1], s[2], s[3], 0);
    WriteDxfEnd(golden);
    EXPECT_EQ(view->MapDxf(), golden);

    // The export writes it where the user chose.
    const QString out = folder + "domain.dxf";
    // The scripted file dialog answers the save request with this path.
    dlg.expectFile(out);
    view->ExportMapToDXF();
    EXPECT_EQ(maps_test::ReadBytes(out), golden);

    // The straight flowpath of option 1 is one line of the grid length.
    DomainDisplayOption = 1;
    QByteArray line;
    WriteDxfHeader(line, 0, 1000, 0, 500);
    WriteDxfLine(line, 0, 1, 100, 50, 120, 50, 0);
    WriteDxfEnd(line);
    EXPECT_EQ(view->MapDxf(), line);
}

TEST_F(DomainMap, PrintGivesAPdfPage)
{
    pd::ScriptedDialogs dlg;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = folder + "domain.pdf";
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(view->PrintMap(printer));
    EXPECT_TRUE(maps_test::ReadBytes(pdf).startsWith("%PDF"));
    // Unusable extents print nothing.
    ModelMapXMin = ModelMapXMax = ModelMapYMin = ModelMapYMax = 0;
    EXPECT_FALSE(view->PrintMap(printer));
}

TEST_F(DomainMap, ExtentsDialog)
{
    pd::ScriptedDialogs dlg;
    // Queued before the modal call: the timer finds the extents form as the active modal widget,
    // checks the shown east edge (one decimal), enters x2 and accepts or rejects.
    auto answer = [](const char* x2, bool ok) {
        QTimer::singleShot(0, [x2, ok] {
            auto* form = qobject_cast<TMapExtentsForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->Easting2EditBox->text(), ok ? "1000.0" : "600.0");
            form->Easting2EditBox->setText(x2);
            ok ? form->accept() : form->reject();
        });
    };
    answer("600", true);
    view->SB_MapExtentsClick();
    EXPECT_DOUBLE_EQ(ModelMapXMax, 600);
    // Cancel changes nothing.
    answer("700", false);
    view->SB_MapExtentsClick();
    EXPECT_DOUBLE_EQ(ModelMapXMax, 600);
}

#include "MapUnit.h"

#include "Commands.h"
#include "DiagramFileCommands.h"
#include "DiagramTestSupport.h"
#include "FileDialogs.h"
#include "MainForm.h"
#include "MapExtentsForm.h"
#include "PropertyUtilityHooks.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

using namespace diagram_test;

namespace {

void ExpectExtents(const TMapExtents& e, double xMin, double xMax, double yMin, double yMax)
{
    EXPECT_NEAR(e.XMin, xMin, 1e-9);
    EXPECT_NEAR(e.XMax, xMax, 1e-9);
    EXPECT_NEAR(e.YMin, yMin, 1e-9);
    EXPECT_NEAR(e.YMax, yMax, 1e-9);
}

} // namespace

// The main window on a copy of the example site, with the fixture set
// (rdmap.krd: one diagram at (100, 100), four axes of length 10 pointing
// east, north, west and south, two series) opened through the diagram menu.
class MapFormTest : public DiagramWindowTest {
protected:
    QString krd;

    void SetUp() override
    {
        DiagramWindowTest::SetUp();
        if (IsSkipped())
            return;
        MakeMainWindow();
        form->resize(1000, 800);
        form->show();
        RegisterDiagramCommands();
        // The map window alone: the property window (which brings the set's
        // values and positions up to date from the project) has its own tests.
        DropPropertyWindowCommands();
        form->SetMenuOptions(true);
        krd = proj + "/rdmap.krd";
        ASSERT_TRUE(QFile::copy(GoldenFile("rdmap.krd"), krd));
        dlg->expectFile(krd);
        action("DM_Open")->trigger();
        dlg->verifyAndClear();
        ASSERT_FALSE(TableOpenError);
        ASSERT_EQ(NumDiagrams, 1);
        // The set's own values and position, not the project's.
        DiagramValuesOutdated = DiagramCoordsOutdated = false;
    }
    void TearDown() override
    {
        if (form)
            form->CloseDiagramFile();
        DiagramWindowTest::TearDown();
    }
    // Opens the map through the diagram menu; its paint box 500 x 400 pixels.
    TMapForm* OpenMap()
    {
        action("DM_Map")->trigger();
        EXPECT_NE(MapForm, nullptr);
        if (MapForm && MapForm->PaintBox->size() != QSize(500, 400)) {
            MapForm->PaintBox->setFixedSize(500, 400);
            MapForm->PaintRadialDiagramMap();
        }
        return MapForm;
    }
    void CloseMap() { form->CloseChild(TChildKind::RDMap); }
};

TEST_F(MapFormTest, OpensOnceWithComputedOrStoredExtents)
{
    InputErrorFlag = true;
    TMapForm* map = OpenMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(MapFormIsOpen);
    EXPECT_FALSE(InputErrorFlag);
    EXPECT_FALSE(PropertiesModified);
    EXPECT_EQ(form->ActiveChildKind(), TChildKind::RDMap);
    EXPECT_EQ(map->windowTitle(), "KALDORIN Map");
    // 90..110 widened: 87 = 90 - 0.15 x 20, 113.45 = 110 + 0.15 x 23.
    ExpectExtents(map->Extents(), 87, 113.45, 87, 113.45);
    EXPECT_NEAR(RDMapXMax, 113.45, 1e-9);
    EXPECT_EQ(RDMapPanOffset, 10.0);
    EXPECT_EQ(map->PanOffsetEditBox->text(), "10");

    // The menu again activates the same window.
    action("DM_Map")->trigger();
    EXPECT_EQ(MapForm, map);
    EXPECT_EQ(form->MdiArea->subWindowList().size(), 1);

    // Valid stored extents are shown exactly.
    CloseMap();
    EXPECT_FALSE(MapFormIsOpen);
    EXPECT_EQ(MapForm, nullptr);
    RDMapXMin = 50.25;
    RDMapXMax = 150.5;
    RDMapYMin = -60;
    RDMapYMax = 140.125;
    map = OpenMap();
    ExpectExtents(map->Extents(), 50.25, 150.5, -60, 140.125);
    EXPECT_FALSE(PropertiesModified);

    // Closing the property file closes the map.
    form->CloseDiagramFile();
    EXPECT_FALSE(MapFormIsOpen);
}

TEST_F(MapFormTest, PanZoomAndSizes)
{
    // 175 x 100 units in a 500 x 400 box: 2 pixels per unit.
    RDMapXMin = 0;
    RDMapXMax = 175;
    RDMapYMin = 0;
    RDMapYMax = 100;
    TMapForm* map = OpenMap();
    ASSERT_NE(map, nullptr);
    EXPECT_DOUBLE_EQ(map->PaintBox->Transform().Scale, 2.0);
    EXPECT_FALSE(PropertiesModified);
    map->SB_PanRight->click();
    ExpectExtents(map->Extents(), 25, 200, 0, 100);
    EXPECT_EQ(RDMapXMin, 25.0);
    EXPECT_TRUE(PropertiesModified);
    map->SB_PanLeftClick();
    ExpectExtents(map->Extents(), 0, 175, 0, 100);

    // A zoom rectangle that is only a vertical line keeps the view and is
    // remembered; Zoom Out returns to it.
    PropertiesModified = false;
    map->SB_ZoomIn->click();
    EXPECT_TRUE(map->SB_ZoomIn->isChecked());
    EXPECT_EQ(map->PaintBox->StatusText(2), "Zoom Window");
    EXPECT_TRUE(PropertiesModified);
    map->PaintBox->ZoomWindowMouseDown(Qt::LeftButton, 200, 150);
    map->PaintBox->ZoomWindowMouseUp(200, 250);
    EXPECT_FALSE(map->SB_ZoomIn->isChecked());
    EXPECT_EQ(map->PaintBox->StatusText(2), "");
    EXPECT_EQ(map->ZoomLevel(), 1);
    ExpectExtents(map->Extents(), 0, 175, 0, 100);
    map->SB_ZoomOut->click();
    EXPECT_EQ(map->ZoomLevel(), 0);
    ExpectExtents(map->Extents(), 0, 175, 0, 100);

    // 1001 zooms in a row: the last is drawn but not remembered; Zoom Out
    // steps back through the 1000 remembered views.
    std::vector<TMapExtents> views{map->Extents()};
    for (int k = 1; k <= 1001; ++k) {
        map->SB_ZoomInClick();
        const TMapFrame& f = map->PaintBox->Frame();
        map->PaintBox->ZoomWindowMouseDown(Qt::LeftButton, f.Left + 1, f.Top + 1);
        map->PaintBox->ZoomWindowMouseUp(f.Right - 1, f.Bottom - 1);
        views.push_back(map->Extents());
        ASSERT_NE(views[std::size_t(k)], views[std::size_t(k - 1)]) << k;
    }
    EXPECT_EQ(map->ZoomLevel(), 1000);
    EXPECT_EQ(map->Extents(), views[1001]);
    map->SB_ZoomOutClick();
    EXPECT_EQ(map->Extents(), views[999]);
    for (int k = 0; k < 999; ++k)
        map->SB_ZoomOutClick();
    EXPECT_EQ(map->Extents(), views[0]);
    map->SB_ZoomOutClick();
    EXPECT_EQ(map->Extents(), views[0]);
    EXPECT_EQ(map->ZoomLevel(), 0);

    // Zoom to full computes the extents again.
    PropertiesModified = false;
    map->SB_ZoomFull->click();
    ExpectExtents(map->Extents(), 87, 113.45, 87, 113.45);
    EXPECT_TRUE(PropertiesModified);

    // Text and symbol sizes: nothing below the defaults, no upper limit.
    struct Case {
        QToolButton* button;
        int text, symbol;
        bool modified;
    };
    const Case cases[] = {
        {map->SB_TextDown, 0, 1, false},   {map->SB_SymbolDown, 0, 1, false}, {map->SB_TextDefault, 0, 1, false},
        {map->SB_SymbolDefault, 0, 1, false}, {map->SB_TextUp, 1, 1, true},   {map->SB_SymbolUp, 1, 2, true},
        {map->SB_SymbolUp, 1, 3, true},   {map->SB_SymbolDown, 1, 2, true},  {map->SB_TextDown, 0, 2, true},
        {map->SB_SymbolDefault, 0, 1, true},
    };
    RDMapTextSizeStep = 0;
    RDMapSymbolSize = 1;
    for (const Case& c : cases) {
        PropertiesModified = false;
        c.button->click();
        EXPECT_EQ(RDMapTextSizeStep, c.text) << c.button->objectName().toStdString();
        EXPECT_EQ(RDMapSymbolSize, c.symbol) << c.button->objectName().toStdString();
        EXPECT_EQ(PropertiesModified, c.modified) << c.button->objectName().toStdString();
    }
    for (int k = 0; k < 50; ++k)
        map->SB_TextUpClick();
    EXPECT_EQ(RDMapTextSizeStep, 50);

    // The pan offset as typed, shown rounded; a text that is no number gives
    // the default.
    PropertiesModified = false;
    map->PanOffsetEditBox->setText("12.6");
    EXPECT_EQ(RDMapPanOffset, 12.6);
    EXPECT_EQ(map->PanOffsetEditBox->text(), "13");
    EXPECT_EQ(map->PanOffsetUpDown->value(), 13);
    EXPECT_TRUE(PropertiesModified);
    map->PanOffsetEditBox->setText("x");
    EXPECT_EQ(RDMapPanOffset, 10.0);
    EXPECT_EQ(map->PanOffsetEditBox->text(), "10");
    map->PanOffsetUpDown->stepUp();
    EXPECT_EQ(RDMapPanOffset, 20.0);
}

TEST_F(MapFormTest, MapExtentsDialog)
{
    TMapForm* map = OpenMap();
    ASSERT_NE(map, nullptr);
    auto answer = [](const QString& xMax, bool accept) {
        QTimer::singleShot(0, [=] {
            auto* d = qobject_cast<TMapExtentsForm*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Easting1EditBox->text(), "87.0");
            d->Easting2EditBox->setText(xMax);
            d->Northing1EditBox->setText("-5");
            if (accept)
                d->accept();
            else
                d->reject();
        });
    };
    // A text that is no number changes nothing.
    PropertiesModified = false;
    answer("abc", true);
    dlg->expectMessage("abc is not a valid number.");
    map->SB_MapExtentsClick();
    dlg->verifyAndClear();
    ExpectExtents(map->Extents(), 87, 113.45, 87, 113.45);
    EXPECT_FALSE(PropertiesModified);
    answer("300", false);
    map->SB_MapExtentsClick();
    ExpectExtents(map->Extents(), 87, 113.45, 87, 113.45);
    // The texts as shown (one decimal) become the extents.
    answer("300", true);
    map->SB_MapExtentsClick();
    ExpectExtents(map->Extents(), 87, 300, -5, 113.5);
    EXPECT_EQ(RDMapXMax, 300.0);
    EXPECT_EQ(RDMapYMin, -5.0);
    EXPECT_TRUE(PropertiesModified);
}

TEST_F(MapFormTest, BaseMapChosenMissingOrDamaged)
{
    // A drawing in a folder whose path is longer than 80 characters.
    const QString deep = proj + "/a folder with a rather long name for the base map drawing of the site/and one more";
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString dxf = deep + "/SiteBase.dxf";
    ASSERT_GT(dxf.size(), 80);
    ASSERT_TRUE(QFile::copy(proj + "/SiteBase.dxf", dxf));
    TMapForm* map = OpenMap();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->BaseMapAvailable);

    // A missing choice is asked again; the existing one is converted and drawn.
    dlg->expectFile(deep + "/none.dxf").expectMessage("NONE.DXF could not be found.").expectFile(dxf);
    map->SB_BaseMap->click();
    dlg->verifyAndClear();
    EXPECT_TRUE(QFileInfo::exists(deep + "/SiteBase.map"));
    EXPECT_TRUE(map->BaseMapAvailable);
    EXPECT_FALSE(map->BaseMap().IsEmpty());
    EXPECT_EQ(RDMapBaseMapFile, dxf);
    EXPECT_EQ(map->BaseMapEditBox->text(), dxf);
    EXPECT_EQ(ReadRegistryString(RV_LastRDBaseMap), dxf);
    // The extents take in the base map's (290..1130, 90..610).
    EXPECT_LE(map->Extents().XMin, 87.0);
    EXPECT_EQ(map->Extents().XMax, 1130.0);
    EXPECT_EQ(map->Extents().YMax, 610.0);
    const QImage withMap = map->PaintBox->grab().toImage();

    // Leaving the box with a name that is no file.
    map->BaseMapEditBox->setText(proj + "/nothing.dxf");
    dlg->expectMessage(proj + "/nothing.dxf does not exist.");
    map->BaseMapEditBoxExit();
    dlg->verifyAndClear();
    EXPECT_EQ(RDMapBaseMapFile, "NONE");
    EXPECT_FALSE(map->BaseMapAvailable);
    EXPECT_EQ(map->BaseMapEditBox->text(), "");
    ExpectExtents(map->Extents(), 87, 113.45, 87, 113.45);
    CloseMap();

    // A base map that is gone becomes "NONE"; the map draws without it.
    RDMapBaseMapFile = proj + "/gone.dxf";
    RDMapXMin = RDMapXMax = RDMapYMin = RDMapYMax = 0;
    map = OpenMap();
    EXPECT_EQ(RDMapBaseMapFile, "NONE");
    EXPECT_FALSE(map->BaseMapAvailable);
    ExpectExtents(map->Extents(), 87, 113.45, 87, 113.45);
    CloseMap();

    // A damaged map file: its message once, the map drawn without it.
    {
        QFile f(deep + "/SiteBase.map");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("\x00\x00\x00\x00\x07\x00\x00\x00\x01", 9));
    }
    RDMapBaseMapFile = dxf;
    RDMapXMin = RDMapXMax = RDMapYMin = RDMapYMax = 0;
    dlg->expectMessage();
    map = OpenMap();
    map->PaintRadialDiagramMap();
    map->SB_ZoomFullClick();
    dlg->verifyAndClear();
    EXPECT_FALSE(map->BaseMapAvailable);
    EXPECT_EQ(RDMapBaseMapFile, dxf);
    const QImage withoutMap = map->PaintBox->grab().toImage();
    EXPECT_FALSE(withoutMap.isNull());
    EXPECT_NE(withMap, withoutMap);
}

TEST_F(MapFormTest, DxfExportOfTheWholeMap)
{
    TMapForm* map = OpenMap();
    ASSERT_NE(map, nullptr);
    const QString out = proj + "/map.dxf";

    // The property file must exist.
    const QString saved = PropertyFileName;
    PropertyFileName = proj + "/missing.krd";
    dlg->expectMessage("MISSING.KRD could not be found.");
    map->MPM_Export->trigger();
    PropertyFileName.clear();
    dlg->expectMessage("Please select an input file.");
    map->ExportRadialDiagramMapAsDxfFile();
    dlg->verifyAndClear();
    PropertyFileName = saved;
    // A cancelled dialog writes nothing.
    dlg->expectFile(std::nullopt);
    map->ExportRadialDiagramMapAsDxfFile();
    dlg->verifyAndClear();
    EXPECT_FALSE(QFileInfo::exists(out));

    dlg->expectFile([&](const pd::FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Export to DXF File");
        EXPECT_EQ(r.fileName, "rdmap");
        return pd::FileDialogResult{true, out, 1};
    });
    map->ExportRadialDiagramMapAsDxfFile();
    dlg->verifyAndClear();
    const QByteArray written = FileBytes(out);
    const QByteArray golden = FileBytes(GoldenFile("rdmap.dxf"));
    if (golden.isEmpty() && qEnvironmentVariableIsSet("PD_WRITE_GOLDEN")) {
        QFile g(GoldenFile("rdmap.dxf"));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(written);
    }
    EXPECT_EQ(written, golden);

    // With the labels shown: the station name, four axis names with units
    // and three values per axis.
    ShowRDMapStnLabel = ShowRDMapAxisName = ShowRDMapLabelUnits = ShowRDMapAxisRange = true;
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter p(&image);
    const QByteArray labelled = RadialDiagramMapDxf(map->Extents(), map->PaintBox->Transform().Scale, p);
    EXPECT_EQ(labelled.count("\r\nTEXT\r\n"), 1 + 4 + 12);
    EXPECT_TRUE(labelled.contains("\r\nMW-1\r\n"));
    EXPECT_TRUE(labelled.contains("\r\nPCE  (mg/L)\r\n"));
    EXPECT_TRUE(labelled.contains("\r\n10\r\n"));
}

TEST_F(MapFormTest, PrintsOnePageWithTheTitle)
{
    TMapForm* map = OpenMap();
    ASSERT_NE(map, nullptr);
    const QString pdf = proj + "/map.pdf";
    map->Printer().setOutputFormat(QPrinter::PdfFormat);
    map->Printer().setOutputFileName(pdf);
    dlg->expectPrint(false);
    map->MPM_Print->trigger();
    dlg->verifyAndClear();
    EXPECT_FALSE(QFileInfo::exists(pdf));

    dlg->expectPrint(true);
    map->MPM_PrintClick();
    dlg->verifyAndClear();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // Kept for review with PD_SCREENSHOT_DIR set.
    if (qEnvironmentVariableIsSet("PD_SCREENSHOT_DIR"))
        QFile::copy(pdf, qEnvironmentVariable("PD_SCREENSHOT_DIR") + "/RadialDiagramMap.pdf");
    QProcess info;
    info.start("pdfinfo", {pdf});
    if (!info.waitForFinished(10000) || info.exitCode() != 0)
        GTEST_SKIP() << "pdfinfo is not available";
    EXPECT_TRUE(QString::fromLatin1(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(10000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("Attenuation Site (rdmap.krd)"));
}

// A failed logarithm while painting is shown after the paint, once, and not
// again on later paints until the window is opened again (MapFormOpen on
// the open window, as the property window calls it).
TEST_F(MapFormTest, PaintMessagesAfterThePaint)
{
    AxisSpecs[1].LogScale = true;
    AxisSpecs[1].StartValue = 0;
    AxisSpecs[1].EndValue = 2;
    DiagramSpecs[1].Values[1][1] = 0;
    const QString text = "ERROR in Log(C) calculation - Chemical = PCE, Series: 2019 Q1; MapUtils.DrawRadialDiagramSeries.";
    TMapForm* map = OpenMap();
    ASSERT_NE(map, nullptr);
    dlg->expectMessage(text);
    map->PaintBox->grab();
    QApplication::processEvents();
    dlg->verifyAndClear();
    map->PaintRadialDiagramMap();
    map->PaintBox->grab();
    QApplication::processEvents();
    dlg->expectMessage(text);
    EXPECT_TRUE(RunCommand("MapFormOpen"));
    EXPECT_EQ(MapForm, map);
    map->PaintBox->grab();
    QApplication::processEvents();
    dlg->verifyAndClear();
}

// The map over the example site's base map, kept as an image (under Xvfb with
// QT_QPA_PLATFORM=xcb for a screenshot of the window).
TEST_F(MapFormTest, ScreenshotOverTheBaseMap)
{
    RDMapBaseMapFile = proj + "/SiteBase.dxf";
    // The set's diagram moved onto the site, its axes lengthened.
    DiagramSpecs[1].X = 600;
    DiagramSpecs[1].Y = 350;
    for (int a = 1; a <= NumDiagramAxes; ++a) {
        AxisSpecs[a].TotalLength = 150;
        AxisSpecs[a].LeadLength = 20;
        AxisSpecs[a].MajorTickLength = 8;
        AxisSpecs[a].MinorTickLength = 4;
    }
    ShowRDMapStnLabel = ShowRDMapAxisName = ShowRDMapLabelUnits = ShowRDMapAxisRange = true;
    action("DM_Map")->trigger();
    TMapForm* map = MapForm;
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->BaseMapAvailable);
    QMdiSubWindow* frame = form->FindChild(TChildKind::RDMap);
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    QApplication::processEvents();
    const QImage shot = form->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("PD_SCREENSHOT_DIR", QCoreApplication::applicationDirPath());
    shot.save(dir + "/RadialDiagramMap.png");
}

/*
 * Exercises the site map window end to end against scratch projects built by MakeProject. It
 * covers reading and writing SiteMap.set, fitting extents around the stations, station templates,
 * zooming, panning, the extents dialog, printing, the DXF base map and the label font. Much of the
 * window's state lives in SiteMap globals that outlive a test, so the fixture resets them in SetUp
 * and gives each test its own folder, removed in TearDown. Opening follows the order
 * OpenSiteMapSettings then FinishSiteMapOpening. A ScriptedDialogs held by the fixture fails any
 * unscripted dialog, and a test that expects one adds its own guard for that scope.
 */
#include "MapsTestSupport.h"
#include "SiteMapView.h"

#include "MapExtentsForm.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QDateTime>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace maps_test;

namespace {

// The settings bytes as FormatSiteMapSettings writes them. The lines are the base map path, then
// XMin, XMax, YMin, YMax each in 15 columns with the pan step in 5, then the station template ID,
// then the label font record. The flags "1001" are bold and strikeout.
const QByteArray kSettings = "NONE\r\n"
                             "          1000.          2000.           500.          1500.   10\r\n"
                             "00001\r\n"
                             "Arial\r\n"
                             "1001               9   clNavy\r\n";

// A site boundary, a circle and a text, in drawing units.
const char* kDrawing = "0\nSECTION\n2\nENTITIES\n"
                       "0\nLINE\n8\n0\n62\n1\n10\n-50\n20\n-20\n30\n0\n11\n150\n21\n-20\n31\n0\n"
                       "0\nLINE\n8\n0\n62\n1\n10\n150\n20\n-20\n30\n0\n11\n150\n21\n80\n31\n0\n"
                       "0\nLINE\n8\n0\n62\n1\n10\n150\n20\n80\n30\n0\n11\n-50\n21\n80\n31\n0\n"
                       "0\nLINE\n8\n0\n62\n1\n10\n-50\n20\n80\n30\n0\n11\n-50\n21\n-20\n31\n0\n"
                       "0\nLINE\n8\n0\n62\n3\n10\n-50\n20\n30\n30\n0\n11\n150\n21\n30\n31\n0\n"
                       "0\nCIRCLE\n8\n0\n62\n5\n10\n50\n20\n60\n30\n0\n40\n8\n"
                       "0\nTEXT\n8\n0\n62\n3\n10\n-45\n20\n75\n30\n0\n40\n4\n1\nSITE BOUNDARY\n"
                       "0\nTEXT\n8\n0\n62\n3\n10\n-10\n20\n33\n30\n0\n40\n3\n1\nCREEK\n"
                       "0\nENDSEC\n0\nEOF\n";

class SiteMapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Puts the shared globals back to an unopened map, so no test inherits zoom, drag,
        // template or base map state from an earlier one.
        SiteMapZoomLevel = 0;
        SiteMapDragging = false;
        SiteMapSkipPaint = false;
        SiteMapStnTemplateID = "00000";
        SiteMapBaseMapFile = "NONE";
        SiteMapBaseMapValid = false;
        SiteMapExtFile.clear();
        SiteMapMapFile.clear();
        SiteMapTitle = "Site A  (All Stations)";
        TFontSpec f;
        f.Name = "Arial";
        f.Size = 8;
        SetSiteMapLabelFont(f);
        // A folder named after the running test keeps tables and settings of different tests
        // apart.
        dir = ScratchFolder(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Any dialog a test does not script fails it (instead of waiting for a user).
        unexpected = std::make_unique<pd::ScriptedDialogs>();
    }
    void TearDown() override
    {
        unexpected.reset();
        QDir(dir).removeRecursively();
    }
    QString SetPath() const { return dir + "/SiteMap.set"; }
    QStringList SetLines() const
    {
        // Splits on CR LF and drops empty pieces, so value(n) is line n of the file, or an empty
        // string when the file is shorter.
        return QString::fromLatin1(ReadBytes(SetPath())).split("\r\n", Qt::SkipEmptyParts);
    }
    // Opens the map as the project window does.
    void Open(TSiteMapView& view)
    {
        // Sized before opening because the fitted transform depends on the widget size; expected
        // pixels below assume 600 by 400.
        view.resize(600, 400);
        view.OpenSiteMapSettings();
        view.FinishSiteMapOpening();
    }
    QString dir;
    std::unique_ptr<pd::ScriptedDialogs> unexpected;
};

} // namespace

TEST_F(SiteMapViewTest, SettingsFileRoundTripByteForByte)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}});
    // Line 2 of the worked example: 4 x 15 + 5 characters.
    TSiteMapSettings s;
    s.XMin = 1000;
    s.XMax = 2000;
    s.YMin = 500;
    s.YMax = 1500;
    s.PanOffset = 10;
    s.StnTemplateID = "00001";
    s.LabelFont.Name = "Arial";
    s.LabelFont.Size = 9;
    s.LabelFont.Color = clNavy;
    s.LabelFont.Bold = true;
    s.LabelFont.StrikeOut = true;
    EXPECT_EQ(FormatSiteMapSettings(s), kSettings);
    // Splitting on LF leaves the CR on the line, hence 65 + 1.
    EXPECT_EQ(kSettings.split('\n')[1].size(), 65 + 1);

    // Through the window's reader and writer: the same bytes come back.
    WriteBytes(SetPath(), kSettings);
    TSiteMapView view;
    // Reads the file into the SiteMap globals without opening the map.
    view.LoadSiteBaseMapSpecs();
    EXPECT_EQ(SiteMapXMin, 1000);
    EXPECT_EQ(SiteMapYMax, 1500);
    EXPECT_EQ(SiteMapPanOffset, 10);
    EXPECT_EQ(SiteMapStnTemplateID, "00001");
    EXPECT_EQ(SiteMapLabelFont().Name, "Arial");
    EXPECT_TRUE(SiteMapLabelFont().Bold);
    // Removing the file first makes sure the comparison sees bytes this save wrote.
    QFile::remove(SetPath());
    view.SaveSiteBaseMapSpecs();
    EXPECT_EQ(ReadBytes(SetPath()), kSettings);

    // A base map path with blanks is kept whole; LF-only files read too.
    const QString dxf = dir + "/base map.dxf";
    WriteBytes(dxf, kDrawing);
    QByteArray withPath = kSettings;
    withPath.replace("NONE", dxf.toLatin1());
    // The file is written with LF only, and the later save must still restore CR LF to match
    // withPath.
    WriteBytes(SetPath(), QByteArray(withPath).replace("\r\n", "\n"));
    view.LoadSiteBaseMapSpecs();
    EXPECT_EQ(SiteMapBaseMapFile, dxf);
    view.SaveSiteBaseMapSpecs();
    EXPECT_EQ(ReadBytes(SetPath()), withPath);
}

TEST_F(SiteMapViewTest, UnreadableSettingsFileFallsBackToDefaults)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}});
    // Each case breaks one thing: only the first line, a non-number extent, four extents with no
    // pan step, and an unknown colour in the font record.
    const QByteArray cases[] = {
        "NONE\r\n",                                                          // lines missing
        "NONE\r\n  1000.  abc  500.  1500.  10\r\n00000\r\nArial\r\n0000 8 clBlack\r\n",
        "NONE\r\n  1000.  2000.  500.  1500.\r\n00000\r\nArial\r\n0000 8 clBlack\r\n",
        "NONE\r\n  1000.  2000.  500.  1500.  10\r\n00000\r\nArial\r\n0000 8 nocolour\r\n",
    };
    for (const QByteArray& bytes : cases) {
        WriteBytes(SetPath(), bytes);
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(SetPath() + " could not be read - the site map starts with its default settings.");
        TSiteMapView view;
        Open(view);
        // The stations' box widened by 15% on each side.
        EXPECT_EQ(view.Extents(), (TMapExtents{-15, 117.25, -7.5, 58.625})) << bytes.constData();
        EXPECT_EQ(SiteMapPanOffset, 10);
        EXPECT_EQ(SiteMapStnTemplateID, "00000");
    }
}

TEST_F(SiteMapViewTest, OpeningWithoutSettingsFileWritesItAndFitsTheStations)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}});
    TSiteMapView view;
    view.resize(600, 400);
    // Opening alone creates the file when none exists, before any fitting.
    view.OpenSiteMapSettings();
    // Written at once: no base map, zero extents and pan step, all stations.
    EXPECT_EQ(SetLines().value(0), "NONE");
    // Each zero extent is "0." right-aligned in 15 columns, and the pan step "0" fills the last 5.
    EXPECT_EQ(SetLines().value(1), QString(15 - 2, ' ') + "0." + QString(13, ' ') + "0." + QString(13, ' ') + "0."
                                       + QString(13, ' ') + "0." + "    0");
    EXPECT_EQ(SetLines().value(2), "00000");
    // The file holds a zero step, yet the step in use is 10.
    EXPECT_EQ(SiteMapPanOffset, 10);   // the pan step in use
    view.FinishSiteMapOpening();
    EXPECT_EQ(view.Extents(), (TMapExtents{-15, 117.25, -7.5, 58.625}));
    EXPECT_EQ(SiteMapXMax, 117.25);
    EXPECT_EQ(view.Stations().size(), 2u);

    // Stored extents that are usable come back exactly at the next opening.
    view.SaveSiteBaseMapSpecs();
    TSiteMapView again;
    Open(again);
    EXPECT_EQ(again.Extents(), (TMapExtents{-15, 117.25, -7.5, 58.625}));
}

TEST_F(SiteMapViewTest, BadCoordinatesAreBlankedWhenTheListIsBuiltNeverInAPaint)
{
    // Station 00002 has a non-number easting and 00003 a non-number northing.
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "12a", "5"}, {"00003", "MW-3", "100", "x9"}});
    TSiteMapView view;
    Open(view);
    // Building the list blanks only the bad field in the coordinates table, keeps the good one,
    // and leaves those stations off the map.
    EXPECT_EQ(CoordField(dir, "00002", "CRD_FIELD1"), "");
    EXPECT_EQ(CoordField(dir, "00002", "CRD_FIELD2"), "5");
    EXPECT_EQ(CoordField(dir, "00003", "CRD_FIELD2"), "");
    ASSERT_EQ(view.Stations().size(), 1u);
    EXPECT_EQ(view.Stations()[0].Name, "MW-1");

    // A paint only draws: a bad text written meanwhile stays in the table.
    {
        // Writes a new bad easting straight into the table after the map is open.
        pd::DbfTable t;
        t.setDatabaseName(dir.toStdString());
        t.setTableName("CRD00001.dbf");
        t.open();
        for (t.first(); !t.eof(); t.next())
            if (t.getString("STN_ID") == "00002") {
                t.edit();
                t.setString("CRD_FIELD1", "12b");
                t.post();
            }
        t.close();
    }
    pd::ScriptedDialogs dlg;   // no dialog may come up
    // Paint events only draw, so they neither show a dialog nor touch the table.
    view.grab();
    view.repaint();
    EXPECT_EQ(CoordField(dir, "00002", "CRD_FIELD1"), "12b");
    // PaintSiteMap rebuilds the station list, and so blanks the field again.
    view.PaintSiteMap();
    EXPECT_EQ(CoordField(dir, "00002", "CRD_FIELD1"), "");
}

TEST_F(SiteMapViewTest, StationSymbolsAtTheirTransformedPixels)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}, {"00003", "MW-3", "40", "30"}});
    TSiteMapView view;
    Open(view);
    const QImage img = view.grab().toImage();
    TMapTransform t;
    TMapFrame f;
    // Recomputes the fit with the view's size and extents to predict where each symbol lands.
    ASSERT_TRUE(FitMapExtents(600, 400, 0.7, view.Extents(), t, f));
    EXPECT_DOUBLE_EQ(view.Transform().Scale, t.Scale);
    for (const TMapStation& s : view.Stations()) {
        const QPoint p = WorldToScreen(t, s.X, s.Y);
        // The symbol centre is navy, and 8 pixels down and right is white background.
        EXPECT_EQ(QColor(img.pixel(p)), QColor(0, 0, 128)) << s.Name.toStdString();
        EXPECT_EQ(QColor(img.pixel(p + QPoint(8, 8))), QColor(Qt::white)) << s.Name.toStdString();
    }
    // White background inside, margins masked, the outer frame black.
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(599, 399)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(f.Left, (f.Top + f.Bottom) / 2)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(f.Left - 5, (f.Top + f.Bottom) / 2)), QColor(Qt::white));
}

TEST_F(SiteMapViewTest, TemplatesDrawTheirMembersInOrder)
{
    // Template 00002 has no member table, so choosing it must fail.
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}, {"00003", "MW-3", "40", "30"}},
                {{"00001", "North wells", "F"}, {"00002", "Gone", "F"}});
    // Members in ORDER_FLD order: 00003, an unknown 00009, then 00001.
    MakeTable(dir, "TMS00001.dbf", {C("Stn_ID", 5), N("ORDER_FLD")}, {{"ByStnID", "Stn_ID"}},
              {{"00003", "1"}, {"00009", "2"}, {"00001", "3"}});
    TSiteMapView view;
    Open(view);
    QComboBox combo;
    FillStnGrpComboBox(&combo);
    // Both templates plus "All Stations" last. The index 2 is selected while the template ID is
    // still "00000", and SiteMapTemplateIDs maps combo index to template ID.
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Gone");
    EXPECT_EQ(combo.itemText(2), "All Stations");
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(SiteMapTemplateIDs[1], "00001");
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR - Station ID 00009 not found in Coordinates Table: "
                          "SiteMapForm.DrawStationSymbolsAndLabels");
        view.ChooseStationTemplate("00001", "Site A  (North wells)");
        dlg.verifyAndClear();
        ASSERT_EQ(view.Stations().size(), 2u);
        EXPECT_EQ(view.Stations()[0].ID, "00003");
        EXPECT_EQ(view.Stations()[1].ID, "00001");
        EXPECT_EQ(SetLines().value(2), "00001");
        // Once per rebuild, never from a paint.
        view.grab();
        dlg.expectMessage("ERROR - Station ID 00009 not found in Coordinates Table: "
                          "SiteMapForm.DrawStationSymbolsAndLabels");
        view.PaintSiteMap();
    }
    {
        pd::DbfTable t;
        t.setDatabaseName(dir.toStdString());
        t.setTableName("TMP_STN.dbf");
        t.open();
        for (t.first(); !t.eof(); t.next())
            EXPECT_EQ(t.getBool("DEFAULT"), t.getString("TMS_ID") == "00001");
        t.close();
    }
    FillStnGrpComboBox(&combo);
    // Index 1 now follows the default template.
    EXPECT_EQ(combo.currentIndex(), 1);
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR - Station Template Table TMS00002.DBF does not exist.");
        // A template without its table gives a message and an empty station list.
        view.ChooseStationTemplate("00002", "Site A  (Gone)");
        EXPECT_TRUE(view.Stations().empty());
    }
}

TEST_F(SiteMapViewTest, ZoomWindowZoomOutAndFullExtents)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}});
    TSiteMapView view;
    Open(view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const TMapExtents full = view.Extents();
    const TMapTransform t = view.Transform();

    // Mouse coordinates only over the frame.
    QTest::mouseMove(&view, QPoint(view.Frame().Left + 10, view.Frame().Top + 10));
    // Moving inside the frame shows the world coordinates in status field 1. Moving to (2, 2),
    // outside the frame, leaves the last text in place.
    EXPECT_EQ(view.StatusText(1), MouseCoordinatesText(t, {view.Frame().Left + 10, view.Frame().Top + 10}));
    QTest::mouseMove(&view, QPoint(2, 2));
    EXPECT_EQ(view.StatusText(1), MouseCoordinatesText(t, {view.Frame().Left + 10, view.Frame().Top + 10}));

    view.SB_ZoomInClick();
    EXPECT_EQ(view.StatusText(2), "Zoom Window");
    const QPoint a(200, 150), b(320, 260);
    // In zoom window mode a press starts a drag through the shared SiteMapDragging.
    QTest::mousePress(&view, Qt::LeftButton, {}, a);
    EXPECT_TRUE(SiteMapDragging);
    QTest::mouseMove(&view, b);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, b);
    EXPECT_FALSE(SiteMapDragging);
    EXPECT_FALSE(view.ZoomWindowMode());
    EXPECT_EQ(view.StatusText(2), "");
    EXPECT_EQ(SiteMapZoomLevel, 1);
    // The new extents come from the two corners under the pre-zoom transform and are written to
    // SiteMap.set at once.
    const TMapExtents zoomed = ZoomWindowExtents(t, a, b, full);
    EXPECT_EQ(view.Extents(), zoomed);
    EXPECT_EQ(SiteMapXMin, zoomed.XMin);
    const QByteArray afterZoom = ReadBytes(SetPath());
    EXPECT_TRUE(afterZoom.contains(FormatFixedWidthReal(15, zoomed.XMin).toLatin1()));

    // A click without moving adds a level and keeps the map.
    view.SB_ZoomInClick();
    // A click without moving still pushes a level holding the same extents, so the first zoom out
    // below shows no change.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(250, 200));
    EXPECT_EQ(SiteMapZoomLevel, 2);
    EXPECT_EQ(view.Extents(), zoomed);

    // Zoom out walks back; SiteMap.set keeps the last extents written.
    view.SB_ZoomOutClick();
    EXPECT_EQ(view.Extents(), zoomed);
    view.SB_ZoomOutClick();
    EXPECT_EQ(view.Extents(), full);
    EXPECT_EQ(SiteMapZoomLevel, 0);
    EXPECT_EQ(ReadBytes(SetPath()), afterZoom);
    view.SB_ZoomOutClick();
    EXPECT_EQ(view.Extents(), full);

    // Zoom to full screen refits but keeps the history.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(250, 200));   // not in zoom mode: nothing
    EXPECT_EQ(SiteMapZoomLevel, 0);
    view.SB_ZoomInClick();
    // A right press leaves the mode without zooming.
    QTest::mousePress(&view, Qt::RightButton, {}, a);                   // right button ends the mode
    EXPECT_FALSE(view.ZoomWindowMode());
    EXPECT_EQ(SiteMapZoomLevel, 0);
    view.SetExtents({1, 2, 3, 4});
    // Zoom full refits to the stations whatever the current extents.
    view.SB_ZoomFullClick();
    EXPECT_EQ(view.Extents(), full);
}

TEST_F(SiteMapViewTest, PanMovesByTheStepAndWorksBeforeTheFirstPaint)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}});
    // Extents 0..100 on both axes with a pan step of 10.
    WriteBytes(SetPath(), "NONE\r\n  0.  100.  0.  100.  10\r\n00000\r\nArial\r\n0000 8 clBlack\r\n");
    TSiteMapView view;
    view.resize(600, 400);
    view.OpenSiteMapSettings();
    view.CheckMapExtents();
    // Scale is still zero, so the pan has to fit a transform of its own rather than divide by
    // zero.
    ASSERT_EQ(view.Transform().Scale, 0.0);   // nothing painted yet
    view.SB_PanLeftClick();
    TMapTransform t;
    TMapFrame f;
    ASSERT_TRUE(FitMapExtents(600, 400, 0.7, {0, 100, 0, 100}, t, f));
    const TMapExtents e = view.Extents();
    EXPECT_TRUE(std::isfinite(e.XMin));
    // The step is a percentage of the widget: 10% of 600 pixels is 60 pixels, divided by the scale
    // to give world units. The span stays 100.
    EXPECT_DOUBLE_EQ(e.XMin, -0.1 * 600 / t.Scale);
    EXPECT_DOUBLE_EQ(e.XMax - e.XMin, 100);
    EXPECT_EQ(e.YMin, 0);
    // Pan up and back down returns to the same northing.
    view.SB_PanUpClick();
    // A pan up moves by 10% of the 400-pixel height.
    EXPECT_DOUBLE_EQ(view.Extents().YMin, 0.1 * 400 / view.Transform().Scale);
    view.SB_PanDownClick();
    EXPECT_NEAR(view.Extents().YMin, 0, 1e-9);
    EXPECT_EQ(SetLines().value(1).mid(60), "   10");

    // Unusable extents: a pan changes nothing.
    TSiteMapView blank;
    blank.resize(600, 400);
    blank.SB_PanRightClick();
    EXPECT_EQ(blank.Extents(), TMapExtents{});
}

TEST_F(SiteMapViewTest, ExtentsDialogSetsTheExtentsOrRefusesBadNumbers)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}});
    TSiteMapView view;
    Open(view);
    // The zero-delay timer fires inside the dialog's modal loop. It checks the title, focus and
    // first box, fills the boxes in the order easting 1, easting 2, northing 1, northing 2, then
    // presses OK or Cancel. The first argument is the expected text of the first box.
    auto answer = [](QStringList texts, bool ok, QString first = "-15.0") {
        QTimer::singleShot(0, [texts, ok, first] {
            auto* form = qobject_cast<TMapExtentsForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), "Map Extents");
            EXPECT_EQ(form->focusWidget(), form->OKBtn);
            EXPECT_EQ(form->Easting1EditBox->text(), first);
            QLineEdit* boxes[] = {form->Easting1EditBox, form->Easting2EditBox, form->Northing1EditBox,
                                  form->Northing2EditBox};
            for (int i = 0; i < 4 && i < texts.size(); ++i)
                boxes[i]->setText(texts[i]);
            (ok ? form->OKBtn : form->CancelBtn)->click();
        });
    };
    const TMapExtents before = view.Extents();
    answer({"1", "2", "3", "4"}, false);
    view.SB_MapExtentsClick();
    EXPECT_EQ(view.Extents(), before);
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("abc is not a valid number.");
        // A northing that is no number is refused with a message, and the extents stay.
        answer({"0", "10", "abc", "20"}, true);
        view.SB_MapExtentsClick();
        EXPECT_EQ(view.Extents(), before);
    }
    answer({"10", "110", "-5", "45"}, true);
    view.SB_MapExtentsClick();
    EXPECT_EQ(view.Extents(), (TMapExtents{10, 110, -5, 45}));
    EXPECT_EQ(SiteMapYMax, 45);
    EXPECT_TRUE(SiteMapSkipPaint);
    // Minimum above maximum blanks the map; the next opening recomputes.
    answer({"500", "100", "-5", "45"}, true, "10.0");
    view.SB_MapExtentsClick();
    EXPECT_FALSE(MapExtentsUsable(view.Extents()));
    const QImage img = view.grab().toImage();
    // With unusable extents no black frame is drawn.
    EXPECT_NE(QColor(img.pixel(0, 0)), QColor(Qt::black));
    TSiteMapView again;
    Open(again);
    // Saved unusable extents are refitted at the next opening.
    EXPECT_EQ(again.Extents(), (TMapExtents{-15, 117.25, -7.5, 58.625}));
}

TEST_F(SiteMapViewTest, PrintingToAPdfFileMakesAPage)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}});
    TSiteMapView view;
    Open(view);
    const QString pdf = dir + "/map.pdf";
    view.Printer().setOutputFormat(QPrinter::PdfFormat);
    view.Printer().setOutputFileName(pdf);
    {
        pd::ScriptedDialogs dlg;
        // A cancelled print dialog writes nothing. After an accepted setup, an accepted print
        // writes the PDF.
        dlg.expectPrint(false);
        view.SMPM_PrintClick();
        EXPECT_FALSE(QFile::exists(pdf));
        dlg.expectPrinterSetup(true);
        view.SMPM_PrinterSetupClick();
        dlg.expectPrint(true);
        view.SMPM_PrintClick();
    }
    const QByteArray bytes = ReadBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts "/Type /Page" only when a newline, CR or blank follows, so "/Type /Pages" is not
    // counted and exactly one page must be found.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << bytes.left(2000).constData();
    // Unusable extents: no dialog, nothing printed.
    QFile::remove(pdf);
    view.SetExtents({});
    // This guard fails any dialog, so printing with unusable extents must return before asking.
    pd::ScriptedDialogs none;
    view.SMPM_PrintClick();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(SiteMapViewTest, BaseMapConvertedDrawnAndDamagedFilesLeftOut)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}, {"00003", "MW-3", "40", "30"}});
    const QString dxf = dir + "/Site.dxf";
    WriteBytes(dxf, kDrawing);
    TSiteMapView view;
    Open(view);
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(dir + "/nothing.dxf does not exist.");
        // Surrounding blanks are trimmed before the check. A file that does not exist is reported,
        // the box is cleared and the base map stays NONE.
        view.SetBaseMapBoxText(" " + dir + "/nothing.dxf ");
        view.BaseMapEditBoxExit();
        EXPECT_EQ(view.BaseMapBoxText(), "");
        EXPECT_EQ(SiteMapBaseMapFile, "NONE");
    }
    view.SetBaseMapBoxText(dxf);
    view.BaseMapEditBoxExit();
    EXPECT_TRUE(QFile::exists(dir + "/Site.map"));
    EXPECT_TRUE(SiteMapBaseMapValid);
    EXPECT_EQ(SiteMapBaseMapFile, dxf);
    EXPECT_EQ(SiteMapMapFile, dir + "/Site.MAP");
    // One record for each of the drawing's eight entities.
    EXPECT_EQ(view.BaseMap().Records.size(), 8u);
    EXPECT_EQ(SetLines().value(0), dxf);
    // The base map's extents widen the stations' box.
    EXPECT_EQ(view.Extents().XMin, -50);
    EXPECT_EQ(view.Extents().XMax, 150);
    EXPECT_EQ(view.Extents().YMin, -20);
    EXPECT_EQ(view.Extents().YMax, 80);
    // Leaving the box with the same text converts nothing again.
    const QDateTime mapTime = QFileInfo(dir + "/Site.map").lastModified();
    view.BaseMapEditBoxExit();
    EXPECT_EQ(QFileInfo(dir + "/Site.map").lastModified(), mapTime);

    view.resize(800, 560);
    view.PaintSiteMap();
    const QImage img = view.grab().toImage();
    const TMapTransform t = view.Transform();
    // The circle (blue, radius in proportion to the width) and the creek (green) are drawn.
    const int R = int(std::trunc(8 * int(0.7 * 800) / 200.0));
    EXPECT_EQ(QColor(img.pixel(WorldToScreen(t, 50, 60) - QPoint(R, 0))), QColor(0, 0, 255));
    EXPECT_EQ(QColor(img.pixel(WorldToScreen(t, 120, 30))), QColor(0, 128, 0));
    for (const TMapStation& s : view.Stations())
        EXPECT_EQ(QColor(img.pixel(WorldToScreen(t, s.X, s.Y))), QColor(0, 0, 128));
    // The image and the PDF are kept in the scratch root to be looked at; only PrintSiteMap's
    // result is checked.
    const QString tmp = QString::fromStdString(pdtest::scratchRoot().string());
    img.save(tmp + "/sitemap_view.png");
    // The printed page, with the base map.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp + "/sitemap_print.pdf");
    EXPECT_TRUE(view.PrintSiteMap(printer));

    // A damaged map file: reported when checked, the map draws without it.
    QByteArray bytes = ReadBytes(dir + "/Site.map");
    // Cutting the last 3 bytes damages the converted file.
    WriteBytes(dir + "/Site.map", bytes.left(bytes.size() - 3));
    {
        pd::ScriptedDialogs dlg;
        // Accepts a message of any text, which is checked once the call returns.
        dlg.expectMessage();
        view.SB_ZoomFullClick();
        EXPECT_TRUE(dlg.texts().value(0).contains("is damaged")) << dlg.texts().value(0).toStdString();
    }
    EXPECT_FALSE(SiteMapBaseMapValid);
    EXPECT_TRUE(view.BaseMap().IsEmpty());
    const QImage without = view.grab().toImage();
    // The creek's pixel is white, so the base map is no longer drawn.
    EXPECT_EQ(QColor(without.pixel(WorldToScreen(view.Transform(), 120, 30))), QColor(Qt::white));
}

TEST_F(SiteMapViewTest, BaseMapDialogInsistsOnAnExistingFile)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}});
    const QString dxf = dir + "/site.dxf";
    WriteBytes(dxf, kDrawing);
    TSiteMapView view;
    Open(view);
    pd::ScriptedDialogs dlg;
    // The first answer names a file that does not exist. The message uses its upper-cased name
    // alone, and the dialog is asked again and given the real file.
    dlg.expectFile([](const pd::FileDialogRequest& r) {
           EXPECT_EQ(r.title, "Select DXF Base Map File to Import");
           EXPECT_EQ(r.filter, "DXF Files|*.dxf|All Files (*.*)|*.*");
           EXPECT_EQ(r.defaultExt, "dxf");
           return pd::FileDialogResult{true, "/no/such/folder/gone.dxf", 1};
       })
        .expectMessage("GONE.DXF could not be found.")
        .expectFile(dxf);
    view.SB_BaseMapClick();
    EXPECT_EQ(view.BaseMapBoxText(), dxf);
    EXPECT_TRUE(SiteMapBaseMapValid);
    dlg.expectFile([dxf](const pd::FileDialogRequest& r) {
        // The second dialog starts at the last base map's name, and an empty result cancels.
        EXPECT_EQ(r.fileName, "site.dxf");   // starts at the last base map
        return pd::FileDialogResult{};
    });
    view.SB_BaseMapClick();
}

TEST_F(SiteMapViewTest, LabelFontChosenInTheDialogIsStored)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}});
    TSiteMapView view;
    Open(view);
    QFont f("Times New Roman");
    f.setPointSize(14);
    f.setItalic(true);
    pd::ScriptedDialogs dlg;
    // The font dialog returns Times New Roman 14 italic. The record stores the flags "0100" and
    // keeps the colour clBlack.
    dlg.expectFont(f);
    view.SB_SiteMapFontClick();
    EXPECT_EQ(SetLines().value(3), "Times New Roman");
    EXPECT_EQ(SetLines().value(4), "0100              14   clBlack");
}

namespace {

// Another map on the shared canvas: one point in the middle of its extents.
class DotMap : public TMapCanvas {
protected:
    bool RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f) override
    {
        TMapLayers layers;
        layers.Contents = [this](QPainter& painter, const TMapTransform& tr) {
            DrawCircleSymbol(painter, 3, 0x0000FF, (extents_.XMin + extents_.XMax) / 2,
                             (extents_.YMin + extents_.YMax) / 2, tr, 0x0000FF, Qt::SolidPattern);
        };
        layers.Title = "Dot";
        layers.TitleFont = {QFont("Arial"), Qt::black};
        // PaintMapLayers fits the extents and fills the transform and frame that the canvas keeps.
        return PaintMapLayers(p, W, H, extents_, layers, t, f);
    }
};

} // namespace

TEST_F(SiteMapViewTest, OtherMapsKeepTheirOwnZoomHistory)
{
    DotMap map;
    map.resize(400, 300);
    map.SetExtents({0, 100, 0, 100});
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    const QImage img = map.grab().toImage();
    EXPECT_EQ(QColor(img.pixel(WorldToScreen(map.Transform(), 50, 50))), QColor(255, 0, 0));
    map.SetZoomWindowMode(true);
    QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mouseMove(&map, QPoint(250, 200));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(250, 200));
    // The map keeps its own zoom level and drag state, so the site map globals stay untouched.
    EXPECT_EQ(map.ZoomLevel(), 1);
    EXPECT_EQ(SiteMapZoomLevel, 0);
    EXPECT_FALSE(SiteMapDragging);
    EXPECT_LT(map.Extents().XMax - map.Extents().XMin, 100);
    // Zooming out returns to the extents set before the zoom.
    EXPECT_TRUE(map.ZoomOutOneLevel());
    EXPECT_EQ(map.Extents(), (TMapExtents{0, 100, 0, 100}));
}

TEST_F(SiteMapViewTest, EditorsRefitOnlyWhenNotZoomedAndPanStepBox)
{
    MakeProject(dir, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "100", "50"}});
    TSiteMapView view;
    TSiteMapNavPanel panel(&view);
    Open(view);
    EXPECT_EQ(panel.PanOffsetEditBox->text(), "10");
    // The box starts with the step from the settings and is read-only to the user, but text set in
    // code is still taken.
    EXPECT_TRUE(panel.PanOffsetEditBox->isReadOnly());
    // A text that is no number gives the default step; a number is rounded in the box.
    panel.PanOffsetEditBox->setText("x");
    EXPECT_EQ(panel.PanOffsetEditBox->text(), "10");
    EXPECT_EQ(SiteMapPanOffset, 10);
    panel.PanOffsetEditBox->setText("12.6");
    EXPECT_EQ(panel.PanOffsetEditBox->text(), "13");
    // The global keeps 12.6, while the box and the settings file show it rounded to 13.
    EXPECT_EQ(SiteMapPanOffset, 12.6);
    EXPECT_EQ(SetLines().value(1).mid(60), "   13");

    const TMapExtents zoomed{10, 20, 10, 20};
    SiteMapZoomLevel = 1;
    view.SetExtents(zoomed);
    // At zoom level 1 an edit keeps the extents and sets SkipPaint. At level 0 the map refits to
    // the stations.
    view.RefitAfterEdit();
    EXPECT_EQ(view.Extents(), zoomed);
    EXPECT_TRUE(SiteMapSkipPaint);
    SiteMapZoomLevel = 0;
    view.RefitAfterEdit();
    EXPECT_EQ(view.Extents(), (TMapExtents{-15, 117.25, -7.5, 58.625}));

    // The zoom button follows the mode.
    panel.SB_ZoomIn->click();
    EXPECT_TRUE(view.ZoomWindowMode());
    EXPECT_TRUE(panel.SB_ZoomIn->isChecked());
    panel.SB_ZoomOut->click();
    EXPECT_FALSE(view.ZoomWindowMode());
    EXPECT_FALSE(panel.SB_ZoomIn->isChecked());
}

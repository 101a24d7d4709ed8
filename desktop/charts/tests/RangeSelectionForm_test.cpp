/*
 * Tests the axis range search and its dialog, the legend's title, extents, painting, printing and
 * DXF export, and the station label offset dialog. SetConc edits event rows directly, and
 * PceNonDetects builds a set whose only PCE values are two non-detects. Modal dialogs are driven
 * from QTimer::singleShot callbacks queued just before the command that opens them, since that
 * command blocks until the dialog closes.
 */
#include "PropertyFormTestSupport.h"

#include "GeneralUtils.h"
#include "LegendUtils.h"
#include "ProjectOpen.h"
#include "RangeSelectionForm.h"
#include "StnLabelForm.h"

#include <QCheckBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace diagram_test;

class RangeSelectionTest : public PropertyFormTest {
protected:
    // CONC of the rows of an event table for a station and chemical.
    void SetConc(const QString& table, const QString& stn, const QString& chem, const QString& conc)
    {
        // Edits the first row matching station and chemical, or appends a new row with unit 00011
        // if none matches.
        pd::DbfTable t;
        SetTableProperties(t, proj, table, QString());
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            if (FieldTextTrimmed(t, "STN_ID") == stn && FieldTextTrimmed(t, "CHEM_ID") == chem) {
                t.edit();
                SetFieldText(t, "CONC", conc);
                t.post();
                t.close();
                return;
            }
        }
        t.append();
        SetFieldText(t, "STN_ID", stn);
        SetFieldText(t, "CHEM_ID", chem);
        SetFieldText(t, "CONC", conc);
        SetFieldText(t, "UNIT_ID", "00011");
        t.post();
        t.close();
    }
    // PCE (ug/L) of the set's three stations in both of its events.
    void PceNonDetects()
    {
        // Blanks PCE at every station in both events, then sets the two non-detects, so nothing
        // measured remains.
        MakeSet();
        AxisSpecs[1].UnitID = "00011";
        for (const char* event : {"RNC00001.dbf", "RNC00002.dbf"})
            for (const char* stn : {"00001", "00002", "00020"})
                SetConc(event, stn, "00001", "");
        SetConc("RNC00001.dbf", "00001", "00001", "<5");
        SetConc("RNC00002.dbf", "00002", "00001", "<50");
    }
};

TEST_F(RangeSelectionTest, NonDetectsEnterTheRangeOnlyWhenAsked)
{
    PceNonDetects();
    // A value equal to the not-measured value is never counted.
    SetConc("RNC00001.dbf", "00020", "00001", QString::number(NMConcValue));
    TRangeSelectionSettings s{0, 1, 0, 2};
    const TRangeExtremes e = SearchAxisRangeExtremes(1, s);
    EXPECT_DOUBLE_EQ(e.MinND, 5.0);
    EXPECT_DOUBLE_EQ(e.MaxND, 50.0);
    // With nothing measured, MinMeasured stays at a large negative sentinel.
    EXPECT_LT(e.MinMeasured, -1e29);
    QString t[4];
    RangeExtremeTexts(e, false, t[0], t[1], t[2], t[3]);
    // Measured extremes show N/A and the non-detects show their magnitudes 5 and 50.
    EXPECT_EQ(QStringList({t[0], t[1], t[2], t[3]}), QStringList({"N/A", "N/A", "5", "50"}));

    double mn = 0, mx = 0, emn = 0, emx = 0;
    // Including non-detects must give the same range as CalcAxisRangeValues over 0 to 50.
    CalcRangeFromTexts(t[0], t[1], t[2], t[3], true, false, mn, mx);
    CalcAxisRangeValues(emn, emx, false, 0, 50, true, true);
    EXPECT_DOUBLE_EQ(mn, emn);
    EXPECT_DOUBLE_EQ(mx, emx);
    EXPECT_GE(mx, 50.0);
    // "Measured Values Only" proposes from 0 and 0.
    CalcRangeFromTexts(t[0], t[1], t[2], t[3], false, false, mn, mx);
    CalcAxisRangeValues(emn, emx, false, 0, 0, true, true);
    EXPECT_DOUBLE_EQ(mn, emn);
    EXPECT_DOUBLE_EQ(mx, emx);

    // A measured value counts as measured.
    SetConc("RNC00002.dbf", "00020", "00001", "12.5");
    const TRangeExtremes m = SearchAxisRangeExtremes(1, s);
    EXPECT_DOUBLE_EQ(m.MinMeasured, 12.5);
    EXPECT_DOUBLE_EQ(m.MaxMeasured, 12.5);
}

TEST_F(RangeSelectionTest, PropertyWithoutValuesShowsNotAvailable)
{
    TRangeExtremes e;
    QString t[4];
    // A fresh TRangeExtremes has no values, so all four texts read N/A.
    RangeExtremeTexts(e, true, t[0], t[1], t[2], t[3]);
    EXPECT_EQ(QStringList({t[0], t[1], t[2], t[3]}), QStringList({"N/A", "N/A", "N/A", "N/A"}));
    // A property takes every value, a negative one too.
    CompareRangeValue(e, -120, true);
    CompareRangeValue(e, 35, true);
    RangeExtremeTexts(e, true, t[0], t[1], t[2], t[3]);
    EXPECT_EQ(QStringList({t[0], t[1], t[2], t[3]}), QStringList({"-120", "35", "N/A", "N/A"}));
    // Zero is no value for a chemical.
    TRangeExtremes c;
    // For a chemical, zero is ignored and leaves both sentinels unchanged.
    CompareRangeValue(c, 0, false);
    EXPECT_LT(c.MinMeasured, -1e29);
    EXPECT_LT(c.MinND, -1e29);
}

TEST_F(RangeSelectionTest, WithoutSeriesEveryEventAndRegionIsSearched)
{
    PceNonDetects();
    DiagramHasSeries = false;
    DiagramHasStations = false;
    TRangeSelectionSettings s{0, 1, 0, 0};
    const TRangeExtremes e = SearchAxisRangeExtremes(1, s);
    // Without series or stations on the diagram, the search widens its settings to all stations,
    // rounds and regions.
    EXPECT_EQ(s.Stations, 1);
    EXPECT_EQ(s.Rounds, 1);
    EXPECT_EQ(s.Regions, 1);
    // Every station of every event: the other stations' PCE values count.
    EXPECT_GT(e.MaxMeasured, 0.0);
}

TEST_F(RangeSelectionTest, MissingTableIsNamedAndTheSearchGoesOn)
{
    PceNonDetects();
    RemoveTable("RNC00001.dbf");
    TRangeSelectionSettings s{0, 1, 0, 2};
    dlg->expectMessage("ERROR: Could not open RNC00001.dbf - file may be missing or in use by another program.");
    // The missing first event is named once; the search goes on, so only event 2's 50 is found.
    const TRangeExtremes e = SearchAxisRangeExtremes(1, s);
    dlg->verifyAndClear();
    EXPECT_DOUBLE_EQ(e.MinND, 50.0);
    EXPECT_DOUBLE_EQ(e.MaxND, 50.0);
}

TEST_F(RangeSelectionTest, RangeEditsRefuseBadRanges)
{
    // Each case has min and max texts, log scale, whether the min box is checked, and the expected
    // message (empty means accepted).
    const struct {
        const char *mn, *mx;
        bool log, isMin;
        const char* message;
    } cases[] = {
        {"1", "10", false, true, ""},
        {"", "10", false, true, "You must enter a valid number in this box."},
        {"a", "10", false, true, "a is not a valid number."},
        {"10", "10", false, true, "The MIN range must be less than the MAX range."},
        {"10", "10", false, false, "The MAX range must be greater than the MIN range."},
        {"0", "10", true, true, "The MIN range cannot be zero when Log Scale is ON."},
        {"-1", "10", true, true, "The MIN range cannot be negative when Log Scale is ON."},
        {"-1", "10", false, true, ""},
        {"-10", "-1", true, false, "The MAX range cannot be negative when Log Scale is ON."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckRangeTexts(c.mn, c.mx, c.log, c.isMin), c.message) << c.mn << " " << c.mx;
}

TEST_F(RangeSelectionTest, DialogRestoresSavesAndWritesTheRangeBack)
{
    SetField("AttenuationSite.prj", "PRJ_REFNO", "EX-1", "SITEMAP_FL", "1012");
    OpenExampleSet();
    ShowPage(ppRange);
    ASSERT_TRUE(W()->SB_RangeSelection->isEnabled());
    PropertiesModified = false;

    // Runs once the modal dialog's event loop starts, then checks its restored choices and enters
    // a 2 to 40 range.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TRangeSelectionForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Axis Range Selection");
        EXPECT_EQ(d->StationsComboBox->currentText(), "All Stations");
        EXPECT_EQ(d->MinMaxComboBox->currentText(), "Measured Values Only");
        EXPECT_EQ(d->RoundsComboBox->currentText(), "All Rounds");
        EXPECT_EQ(d->RegionsComboBox->currentText(), "No Regions");
        EXPECT_EQ(d->ChemicalEditBox->text(), "PCE");
        EXPECT_EQ(d->nSelStnEditBox->text(), "3");
        EXPECT_NE(d->MaxMeasuredBox->text(), "N/A");
        Screenshot(d, "range_selection_dialog");
        d->MinMaxComboBox->setCurrentIndex(1);
        EXPECT_TRUE(d->SB_CalcRange->isEnabled());
        d->MinRangeBox->setText("2");
        d->MaxRangeBox->setText("40");
        d->OKBtn->click();
    });
    W()->SB_RangeSelection->click();
    EXPECT_DOUBLE_EQ(AxisSpecs[1].StartValue, 2.0);
    EXPECT_DOUBLE_EQ(AxisSpecs[1].EndValue, 40.0);
    EXPECT_EQ(W()->MinRangeEditBox->text(), "2");
    EXPECT_EQ(W()->MaxRangeEditBox->text(), "40");
    // The major unit follows the new range: (40 - 2) / DefaultAxisIntervalCount.
    EXPECT_DOUBLE_EQ(AxisSpecs[1].MajorUnit, 38.0 / DefaultAxisIntervalCount);
    EXPECT_TRUE(PropertiesModified);
    LoadRangeSelectionSettings();
    // The saved selection after OK reads "1112".
    EXPECT_EQ(RangeSelectionText(RangeSelectionSettings), "1112");

    // Cancel keeps the choice for the next showing but does not save it.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TRangeSelectionForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->RegionsComboBox->setCurrentIndex(1);
        d->CancelBtn->click();
    });
    W()->SB_RangeSelection->click();
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TRangeSelectionForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->RegionsComboBox->currentText(), "All Regions");
        // The log box proposes a log range at once.
        d->LogCheckBox->click();
        double mn = 0;
        EXPECT_TRUE(TryStrToFloat(d->MinRangeBox->text(), mn));
        EXPECT_GT(mn, 0.0);
        EXPECT_FALSE(d->SB_CalcRange->isEnabled());
        d->reject();
    });
    W()->SB_RangeSelection->click();
    LoadRangeSelectionSettings();
    // Neither Cancel nor reject saves: the stored selection and the end value 40 are unchanged.
    EXPECT_EQ(RangeSelectionText(RangeSelectionSettings), "1112");
    EXPECT_DOUBLE_EQ(AxisSpecs[1].EndValue, 40.0);
}

// ------------------------------------------------------------ legend

TEST_F(RangeSelectionTest, LegendTitleAndExtents)
{
    // The title is trimmed and "#stationname#" is matched in any case and replaced with the
    // trimmed station name.
    EXPECT_EQ(LegendTitleText("  Well #stationname# in 2019 ", " MW-1 "), "Well MW-1 in 2019");
    EXPECT_EQ(LegendTitleText("#StationName#", "MW-20"), "MW-20");
    EXPECT_EQ(LegendTitleText("Plume wells", "MW-1"), "Plume wells");

    ResetRadialDiagramProperties();
    NumDiagrams = 1;
    DiagramSpecs[1].X = 500;
    DiagramSpecs[1].Y = 300;
    NumDiagramAxes = 4;
    for (int a = 1; a <= 4; ++a) {
        SetDefaultAxisSpec(a, AxisSpecs);
        AxisSpecs[a].TotalLength = 100;
        // Angles 0, a quarter, a half and three quarters of a turn at length 100 around (500, 300)
        // give extents of 100 on each side.
        AxisSpecs[a].Angle = (a - 1) * kPi / 2;
    }
    double x0, x1, y0, y1;
    GetDiagramExtents(1, x0, x1, y0, y1);
    EXPECT_NEAR(x0, 400, 1e-6);
    EXPECT_NEAR(x1, 600, 1e-6);
    EXPECT_NEAR(y0, 200, 1e-6);
    EXPECT_NEAR(y1, 400, 1e-6);

    // Every axis pointing east: no height, nothing drawn.
    for (int a = 1; a <= 4; ++a)
        AxisSpecs[a].Angle = 0;
    GetDiagramExtents(1, x0, x1, y0, y1);
    EXPECT_NEAR(x1 - x0, 100, 1e-9);
    EXPECT_NEAR(y1 - y0, 0, 1e-9);
    QImage img(300, 300, QImage::Format_RGB32);
    // An odd fill colour, so any drawn pixel would lower the count below.
    img.fill(qRgb(1, 2, 3));
    {
        QPainter p(&img);
        PaintLegend(p, 300, 300, 1, true);
    }
    EXPECT_EQ(CountColor(img, qRgb(1, 2, 3)), 300 * 300);
}

TEST_F(RangeSelectionTest, LegendHighlightsTheCurrentAxisAndPrintsAndExports)
{
    MakeSet();
    DiagramHasSeries = false;
    PrepareLegendData();
    // All axes black except axis 2, so red pixels measure how axis 2 is drawn.
    for (int a = 1; a <= NumDiagramAxes; ++a)
        AxisSpecs[a].Color = clBlack;
    AxisSpecs[2].Color = 0x0000FF; // red
    CurrentAxis = 1;
    auto paint = [](bool highlight) {
        QImage img(400, 400, QImage::Format_RGB32);
        QPainter p(&img);
        PaintLegend(p, 400, 400, 1, highlight);
        return img;
    };
    const QImage plain = paint(false);
    const QImage lit = paint(true);
    const int red = CountColor(plain, qRgb(255, 0, 0));
    EXPECT_GT(red, 0);
    EXPECT_GT(CountColor(lit, qRgb(255, 0, 0)), red + 40); // axis 1 red, doubled width
    CurrentAxis = 2;
    const QImage navy = paint(true);
    EXPECT_GT(CountColor(navy, qRgb(0, 0, 128)), red); // a red axis turns navy
    EXPECT_EQ(CountColor(navy, qRgb(255, 0, 0)), 0);

    // Printed to PDF through the print dialog.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(root + "/legend.pdf");
    // true accepts the print dialog and writes the PDF; false cancels it.
    dlg->expectPrint(true);
    PrintLegend(1, printer);
    dlg->verifyAndClear();
    EXPECT_GT(QFileInfo(root + "/legend.pdf").size(), 500);
    dlg->expectPrint(false);
    PrintLegend(2, printer);
    dlg->verifyAndClear();

    // The DXF export equals its golden file (labels off: no font measures).
    ShowLegendAxisName = ShowLegendAxisRange = false;
    DiagramHasSeries = true;
    SeriesSpecs[2].Symbols[1].Shape = 3;
    PrepareLegendData();
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    const QByteArray dxf = LegendDxf(1, 500, 400, canvas);
    // Setting this variable rewrites the golden file from the current output before the
    // comparison.
    if (qEnvironmentVariableIsSet("PD_UPDATE_GOLDEN")) {
        QFile g(GoldenFile("legend.dxf"));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(dxf);
    }
    EXPECT_EQ(dxf, FileBytes(GoldenFile("legend.dxf")));
    // Through the export dialog, only for a property file that exists.
    ExportLegendAsDxf(1, 500, 400, canvas); // test.krd does not exist: nothing
    // Saving creates the property file, so the export now runs and writes the file that dlg
    // supplies.
    SavePropertiesFile();
    dlg->expectFile(root + "/legend.dxf");
    ExportLegendAsDxf(1, 500, 400, canvas);
    dlg->verifyAndClear();
    EXPECT_EQ(FileBytes(root + "/legend.dxf"), dxf);
}

// ------------------------------------------------------------ station label dialog

TEST_F(RangeSelectionTest, StationLabelAnglesAndBadTexts)
{
    // Angles are entered in degrees and stored in radians, wrapped into one turn: -90 becomes 270
    // degrees and 450 becomes 90.
    EXPECT_EQ(StoreStnLabelTexts("12.5", "-90", "450"), "");
    EXPECT_DOUBLE_EQ(RDMapStnLabelOffset, 12.5);
    EXPECT_NEAR(RDMapStnLabelAxisAngle, 4.71238898037, 1e-9);
    EXPECT_NEAR(RDMapStnLabelTextAngle, kPi / 2, 1e-9);
    // A bad text in any box changes nothing.
    EXPECT_EQ(StoreStnLabelTexts("7", "30", "x"), "x is not a valid number.");
    EXPECT_EQ(StoreStnLabelTexts("7", "", "0"), "You must enter a valid number in this box.");
    EXPECT_DOUBLE_EQ(RDMapStnLabelOffset, 12.5);
    EXPECT_NEAR(RDMapStnLabelAxisAngle, 4.71238898037, 1e-9);

    // The dialog through its command: a bad text keeps it open.
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<TStnLabelForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Station Label Offset");
        // The stored angles come back in degrees with one decimal.
        EXPECT_EQ(d->AxisAngleEditBox->text(), "270.0");
        EXPECT_EQ(d->TextAngleEditBox->text(), "90.0");
        Screenshot(d, "station_label_dialog");
        d->OffsetEditBox->setText("abc");
        dlg->expectMessage("abc is not a valid number.");
        d->OKBtn->click();
        EXPECT_TRUE(d->isVisible());
        d->OffsetEditBox->setText("20");
        // 360 degrees wraps to 0.
        d->AxisAngleEditBox->setText("360");
        d->OKBtn->click();
    });
    // Registers the command so RunCommand opens the dialog the same way the application does.
    RegisterCommand("StnLabelForm.ShowModal", [] { ShowStnLabelForm(); });
    EXPECT_TRUE(RunCommand("StnLabelForm.ShowModal"));
    EXPECT_DOUBLE_EQ(RDMapStnLabelOffset, 20.0);
    EXPECT_NEAR(RDMapStnLabelAxisAngle, 0.0, 1e-9);
}

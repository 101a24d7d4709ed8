/*
 * Drives a chart window harness through its widgets and checks how the chart records, the
 * owner-drawn list items and the chart files follow from them. The fixture fills the harness
 * records with titles, five abscissa values and two series, loads them into the controls with
 * ShowChart and waits until the window is exposed, so widget visibility and focus can be checked.
 * Edits go through Type, which leaves the edit so its leave handling runs. Dialogs are answered by
 * ScriptedDialogs, and pictures of the paint box are compared pixel for pixel across a save and a
 * reopen.
 */
#include "ChartHarness.h"

#include "ScriptedDialogs.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace charts_test;

namespace {

// Gives each test its own harness on top of the project fixture; the harness is built after the
// base SetUp and destroyed before the base TearDown, so it lives wholly inside the base setup.
class ChartControlsTest : public ChartProjectTest {
protected:
    void SetUp() override
    {
        ChartProjectTest::SetUp();
        h = std::make_unique<TChartHarness>();
        TChartWindowData& w = h->Data;
        w.Chart.Title.Text = "TCE along the flowpath";
        w.Chart.LeftAxis.Title.Text = "Concentration (mg/L)";
        w.Chart.BottomAxis.Title.Text = "Distance (ft)";
        // Abscissa entries are numbered from 1, so entry 1 is 0 ft and entry 5 is 40 ft; each
        // series below gives one value per entry in the same order.
        w.SetAbscissa({0, 10, 20, 30, 40});
        // Values are kept as text: "<50" stays as written and an empty string exports as an empty
        // cell, as the export check at the end shows (0 ft gives "100" and an empty cell).
        TgChartSeriesSpec& s = w.AddSeries("00001", {"100", "<50", "20", "8", "3"});
        s.LineColor = 0x0000FF;
        s.SymbolColor = 0xFF0000;
        s.SymbolShape = 3;
        s.SymbolSolid = true;
        TgChartSeriesSpec& t = w.AddSeries("00003", {"", "30", "", "6", ""});
        t.LineColor = 0x008000;
        w.Series[3].Title = "3.  undefined";  // not defined: not listed
        // ShowChart loads the records into the controls; it runs before show() so the first
        // exposed frame already shows the chart.
        h->ShowChart();
        h->resize(1100, 700);
        h->show();
        // Without an active window, setFocus in Type would not change the application focus
        // widget, and hasFocus checks after a refused entry would fail.
        QApplication::setActiveWindow(h.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(h.get()));
    }
    void TearDown() override
    {
        // Reset first so the window and its controls are gone before the base fixture cleans up.
        h.reset();
        ChartProjectTest::TearDown();
    }
    // Types into an edit and leaves it.
    void Type(QLineEdit* edit, const QString& text)
    {
        // Focus moves onto the edit, then away to ChartTitleEdit, with events processed after each
        // move; setText alone fires no leave handling, so the value is checked only when focus
        // leaves. A refused value can pull focus back onto the edit.
        edit->setFocus();
        QApplication::processEvents();
        edit->setText(text);
        h->ChartTitleEdit->setFocus();
        QApplication::processEvents();
    }
    // Converted to RGB32 so two grabs compare by pixel value whatever format the grab returns.
    QImage Picture() { return h->PaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<TChartHarness> h;
};

} // namespace

TEST_F(ChartControlsTest, FilledFromTheRecords)
{
    // Index 0 of AxisCombo is the X axis and index 1 the Y axis; the window opens on the Y axis,
    // so the range edits show the left axis.
    EXPECT_EQ(h->AxisCombo->currentText(), "Y-axis");
    EXPECT_EQ(h->PlacementCombo->count(), 4);
    EXPECT_EQ(h->PlacementCombo->currentText(), "Bottom");
    // Only series 1 and 2 are listed; the title set on Series[3] is not, because the series count
    // is 2.
    ASSERT_EQ(h->SeriesCombo->count(), 2);
    EXPECT_EQ(h->SeriesCombo->itemText(1), "2.  Benzene: MW-1");
    // The edit shows the legend title of the first listed series.
    EXPECT_EQ(h->LegendTitleEdit->text(), "Series title 1");
    EXPECT_EQ(h->NDPlotCombo->currentText(), "MDL");
    EXPECT_EQ(h->NDDesignationCombo->currentText(), "unique ND symbol");
    EXPECT_EQ(h->NDSymbolCombo->currentText(), "SOLID TRIANGLE");
    EXPECT_TRUE(h->NDSymbolGroupBox->isVisible());
    EXPECT_EQ(PanelColor(h->NDSymbolColorPanel), clNavy);
    EXPECT_EQ(h->YTitleEdit->text(), "Concentration (mg/L)");
    EXPECT_EQ(h->XTitleEdit->text(), "Distance (ft)");
    EXPECT_TRUE(h->ShowLegendCheck->isChecked());
    // Filling the controls from the records must not mark the chart modified.
    EXPECT_FALSE(h->Modified);

    // The number is read from the text before the first dot, leading blanks allowed; an empty item
    // or one without a leading number gives 0.
    EXPECT_EQ(GetSeriesNumberFromItem(" 12.  TCE"), 12);
    EXPECT_EQ(GetSeriesNumberFromItem(""), 0);
    EXPECT_EQ(GetSeriesNumberFromItem("TCE. x"), 0);
    // Placement 4 (no legend) maps to position 5 and a value outside the placements maps to 0.
    EXPECT_EQ(LegendPlacementPosition(4), 5);
    EXPECT_EQ(LegendPlacementPosition(9), 0);
}

TEST_F(ChartControlsTest, LogScaleCheckAndFlags)
{
    // Log scale is disabled for the X axis and enabled for the Y axis.
    h->AxisCombo->setCurrentIndex(0);
    EXPECT_FALSE(h->LogScaleCheck->isEnabled());
    h->AxisCombo->setCurrentIndex(1);
    EXPECT_TRUE(h->LogScaleCheck->isEnabled());

    TgChartAxis& L = h->Data.Chart.LeftAxis;
    // The auto flags are cleared first so the click can be seen turning all four back on.
    L.AutoMin = L.AutoMax = L.AutoMajorUnit = L.AutoMinorUnit = false;
    for (int i = 1; i <= 5; ++i)
        h->Data.Abscissa[i].MaxY = 7;
    // Entry 6 lies past the five abscissa values, so the reset below must leave it at 7.
    h->Data.Abscissa[6].MaxY = 7;  // beyond the count
    // Turning log scale on sets every auto flag, resets MaxY of entries 1 to 5 to -1e30, makes the
    // major unit edit read-only, disables the auto minor unit check and marks the chart modified.
    h->LogScaleCheck->click();
    EXPECT_TRUE(L.LogScale);
    EXPECT_TRUE(L.AutoMin && L.AutoMax && L.AutoMajorUnit && L.AutoMinorUnit);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(h->Data.Abscissa[i].MaxY, -1e30);
    EXPECT_EQ(h->Data.Abscissa[6].MaxY, 7);
    EXPECT_FALSE(h->Data.Chart.BottomAxis.LogScale);
    EXPECT_TRUE(h->MajorUnitEdit->isReadOnly());
    EXPECT_FALSE(h->AutoMinorUnitCheck->isEnabled());
    EXPECT_TRUE(h->AutoMinCheck->isChecked());
    EXPECT_TRUE(h->Modified);

    // Checks set from the records fire nothing.
    h->Modified = false;
    L.ShowMajorGrid = true;
    // ShowAxis copies ShowMajorGrid into the check without firing its handler.
    h->ShowAxis();
    EXPECT_TRUE(h->MajorGridCheck->isChecked());
    EXPECT_FALSE(h->Modified);
    h->MajorGridCheck->click();
    EXPECT_FALSE(L.ShowMajorGrid);
    // After switching to the X axis, Reverse changes only the bottom axis.
    h->AxisCombo->setCurrentIndex(0);
    h->ReverseCheck->click();
    EXPECT_TRUE(h->Data.Chart.BottomAxis.Reverse);
    EXPECT_FALSE(L.Reverse);
}

TEST_F(ChartControlsTest, RangeAndUnitEdits)
{
    // Each expected message is matched at verifyAndClear, which then starts the next case afresh.
    pd::ScriptedDialogs dlg;
    TgChartAxis& L = h->Data.Chart.LeftAxis;
    EXPECT_EQ(h->MinEdit->text(), "0");
    EXPECT_EQ(h->MaxEdit->text(), "10");

    // The same minimum with blanks only keeps the auto flag.
    Type(h->MinEdit, "  0 ");
    EXPECT_TRUE(L.AutoMin);
    Type(h->MinEdit, "2");
    EXPECT_EQ(L.Min, 2);
    EXPECT_FALSE(L.AutoMin);
    EXPECT_FALSE(h->AutoMinCheck->isChecked());

    struct Case {
        QLineEdit* edit;
        const char* text;
        const char* message;
    };
    // Every refusal shows its message, puts back the text the edit had, keeps focus on the edit
    // and selects that text. "10" is refused for the minimum because it equals the maximum, and
    // "2" for the maximum because it equals the minimum of 2; the message quotes "1x" with its
    // blanks trimmed.
    const Case refused[] = {
        {h->MinEdit, "", "You must enter a valid number in this box."},
        {h->MinEdit, " 1x ", "1x is not a valid number."},
        {h->MinEdit, "10", "The MIN range must be less than the MAX range."},
        {h->MaxEdit, "2", "The MAX range must be greater than the MIN range."},
        {h->MajorUnitEdit, "0", "The major unit must be greater than zero."},
        {h->MinorUnitEdit, "-2.5", "The minor unit must be greater than zero."},
        {h->MajorUnitEdit, "five", "five is not a valid number."},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.message);
        const QString before = k.edit->text();
        dlg.expectMessage(QString::fromLatin1(k.message));
        Type(k.edit, QString::fromLatin1(k.text));
        dlg.verifyAndClear();
        EXPECT_EQ(k.edit->text(), before);
        EXPECT_TRUE(k.edit->hasFocus());
        EXPECT_EQ(k.edit->selectedText(), before);
    }
    // None of the refused entries reached the records.
    EXPECT_EQ(L.Min, 2);
    EXPECT_EQ(L.Max, 10);
    EXPECT_EQ(L.MajorUnit, 5);
    EXPECT_EQ(L.MinorUnit, 2.5);
    Type(h->MajorUnitEdit, "4");
    EXPECT_EQ(L.MajorUnit, 4);
    EXPECT_FALSE(L.AutoMajorUnit);

    // On a log axis a minimum of 0 is refused, a negative one taken.
    h->LogScaleCheck->click();
    h->MinEdit->setText("2");
    dlg.expectMessage("The MIN range cannot be zero when Log Scale is ON.");
    Type(h->MinEdit, "0.000");
    dlg.verifyAndClear();
    EXPECT_EQ(h->MinEdit->text(), "2");
    Type(h->MinEdit, "-1");
    EXPECT_EQ(L.Min, -1);
    dlg.expectMessage("The MAX range cannot be zero when Log Scale is ON.");
    // Called directly: the lambda writes "0E5", which parses as zero, into the maximum edit and
    // passes that edit in, and the call returns false after the log scale message.
    EXPECT_FALSE(SetAxisMaxFromEdit(h->Data.Chart, h->MinEdit, [&] {
        h->MaxEdit->setText("0E5");
        return h->MaxEdit;
    }(), h->AxisCombo, "10", h->AutoMaxCheck));
    // The X axis is untouched by all of it.
    EXPECT_EQ(h->Data.Chart.BottomAxis.Min, 0);
    EXPECT_TRUE(h->Data.Chart.BottomAxis.AutoMin);
}

TEST_F(ChartControlsTest, TitlesAndFonts)
{
    pd::ScriptedDialogs dlg;
    // editingFinished is emitted by hand; the stored title has its outer blanks trimmed.
    h->ChartTitleEdit->setText("  New title ");
    emit h->ChartTitleEdit->editingFinished();
    EXPECT_EQ(h->Data.Chart.Title.Text, "New title");
    h->XTitleEdit->setText(" X ");
    emit h->XTitleEdit->editingFinished();
    EXPECT_EQ(h->Data.Chart.BottomAxis.Title.Text, "X");

    QFont courier("Courier New");
    courier.setPointSize(14);
    courier.setBold(true);
    dlg.expectFont(courier);
    // The axis font button sets the title font of both axes; the chart title and the tick labels
    // keep Arial.
    h->AxisFontButton->click();
    dlg.verifyAndClear();
    for (const TgChartAxis* a : {&h->Data.Chart.LeftAxis, &h->Data.Chart.BottomAxis}) {
        EXPECT_EQ(a->Title.Font.Name, "Courier New");
        EXPECT_EQ(a->Title.Font.Size, 14);
        EXPECT_TRUE(a->Title.Font.Bold);
    }
    EXPECT_EQ(h->Data.Chart.Title.Font.Name, "Arial");
    EXPECT_EQ(h->Data.Chart.LeftAxis.TickLabels.Font.Name, "Arial");
    dlg.expectFont(std::nullopt);  // cancelled
    // A cancelled font dialog leaves the chart title at its size of 12.
    h->TitleFontButton->click();
    EXPECT_EQ(h->Data.Chart.Title.Font.Size, 12);
    dlg.expectFont(courier);
    h->TitleFontButton->click();
    EXPECT_EQ(h->Data.Chart.Title.Font.Size, 14);
    // Changing the chart title font does not split the two axis title fonts.
    EXPECT_EQ(h->Data.Chart.LeftAxis.Title.Font, h->Data.Chart.BottomAxis.Title.Font);
}

TEST_F(ChartControlsTest, LegendSwitchPlacementAndCaptions)
{
    TgChartLegend& G = h->Data.Legend;
    // Index 3 of the placement list is Top, stored as placement 2.
    h->PlacementCombo->setCurrentIndex(3);
    EXPECT_EQ(G.Placement, 2);  // Top
    // Unchecking the legend stores placement 4, clears the placement list selection and hides the
    // list, the captions group and Apply.
    h->ShowLegendCheck->click();
    EXPECT_EQ(G.Placement, 4);
    EXPECT_FALSE(h->PlacementCombo->isVisible());
    EXPECT_EQ(h->PlacementCombo->currentIndex(), -1);
    EXPECT_FALSE(h->CaptionsGroupBox->isVisible());
    EXPECT_FALSE(h->ApplyButton->isVisible());
    // Checking it again gives Bottom (3), not the Top chosen before the legend was turned off.
    h->ShowLegendCheck->click();
    EXPECT_EQ(G.Placement, 3);  // Bottom again, not Top
    EXPECT_EQ(h->PlacementCombo->currentText(), "Bottom");
    EXPECT_TRUE(h->PlacementLabel->isVisible());
    EXPECT_TRUE(h->CaptionsGroupBox->isVisible());

    h->SeriesCombo->setCurrentIndex(1);
    EXPECT_EQ(h->LegendTitleEdit->text(), "Series title 2");
    h->LegendTitleEdit->setText("  Benzene ");
    // Apply stores the edit text, trimmed, as the legend title of the selected series.
    h->ApplyButton->click();
    EXPECT_EQ(h->Data.Series[2].LegendTitle, "Benzene");

    // No item selected, or an item without a series number 1..count: nothing.
    h->LegendTitleEdit->setText("kept");
    for (const char* item : {"", "x.  junk", "3.  undefined", "0.  none"}) {
        SCOPED_TRACE(item);
        // A fresh list with no item or a single item; neither call may change the edit, since no
        // item gives a series number from 1 to the count of 2.
        QComboBox combo;
        if (*item)
            combo.addItem(QString::fromLatin1(item));
        ShowSeriesLegendTitle(&combo, h->Data.Series, h->Data.SeriesCount, h->LegendTitleEdit);
        SetSeriesLegendTitle(&combo, h->Data.Series, h->Data.SeriesCount, h->LegendTitleEdit);
        EXPECT_EQ(h->LegendTitleEdit->text(), "kept");
    }
    // Series 3 and series 1 keep their own legend titles, so "kept" was written to no series.
    EXPECT_EQ(h->Data.Series[3].LegendTitle, "undefined");
    EXPECT_EQ(h->Data.Series[1].LegendTitle, "Series title 1");
}

TEST_F(ChartControlsTest, NonDetectOptions)
{
    pd::ScriptedDialogs dlg;
    TgChart& C = h->Data.Chart;
    // The list index gives shape and fill: item 8 ("NONE") stores shape 5 hollow, item 5 stores
    // shape 2 solid, and item 2 stores shape 3 hollow.
    h->NDSymbolCombo->setCurrentIndex(8);
    EXPECT_EQ(h->NDSymbolCombo->currentText(), "NONE");
    EXPECT_EQ(C.NDSymbolShape, 5);
    EXPECT_FALSE(C.NDSymbolSolid);
    h->NDSymbolCombo->setCurrentIndex(5);
    EXPECT_EQ(C.NDSymbolShape, 2);
    EXPECT_TRUE(C.NDSymbolSolid);
    h->NDSymbolCombo->setCurrentIndex(2);
    EXPECT_EQ(C.NDSymbolShape, 3);
    EXPECT_FALSE(C.NDSymbolSolid);

    // Designation item 0 stores 1 and hides the symbol group; item 2 shows it again.
    h->NDDesignationCombo->setCurrentIndex(0);
    EXPECT_EQ(C.NDDesignation, 1);
    EXPECT_FALSE(h->NDSymbolGroupBox->isVisible());
    h->NDDesignationCombo->setCurrentIndex(2);
    EXPECT_TRUE(h->NDSymbolGroupBox->isVisible());

    // The chosen colour QColor(0, 128, 0) is stored as 0x008000 in the record and shown in the
    // panel; a cancelled colour dialog then leaves it as it was.
    dlg.expectColor(QColor(0, 128, 0));
    h->NDColorButton->click();
    EXPECT_EQ(C.NDSymbolColor, 0x008000u);
    EXPECT_EQ(PanelColor(h->NDSymbolColorPanel), 0x008000u);
    dlg.expectColor(std::nullopt);
    h->NDColorButton->click();
    EXPECT_EQ(C.NDSymbolColor, 0x008000u);

    // The check starts on, so one click clears ShowXAxisLabels.
    h->ShowXLabelsCheck->click();
    EXPECT_FALSE(C.ShowXAxisLabels);
}

TEST(ComboItems, LineStyleAndSymbolItems)
{
    // There is no harness here, so the built-in defaults are set for the drawing routines.
    SetBuiltInDefaults();
    const QRect r(0, 0, 80, 16);
    // Each item is drawn on a gray background, so white or black pixels can only come from the
    // routine.
    auto draw = [&](auto routine) {
        QImage img(80, 16, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QPainter p(&img);
        routine(p);
        return img;
    };
    auto count = [](const QImage& img, QRect area, QRgb c) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += img.pixel(x, y) == c;
        return n;
    };
    // Pixels of text (anti-aliased, so dark rather than black).
    auto dark = [](const QImage& img, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // White is drawn black, across the whole item.
    QImage solid = draw([&](QPainter& p) { DrawLineStyleComboItem(p, "solid", r, false, clWhite, 1); });
    // The line runs from x 2 to 77 at the middle row, while the rest of the item inside the frame
    // is white.
    EXPECT_EQ(solid.pixel(2, 8), black);
    EXPECT_EQ(solid.pixel(77, 8), black);
    EXPECT_EQ(solid.pixel(40, 3), white);
    EXPECT_EQ(solid.pixel(0, 0), white);  // framed white when not selected
    QImage selected = draw([&](QPainter& p) { DrawLineStyleComboItem(p, "Dash", r, true, clNavy, 2); });
    EXPECT_EQ(selected.pixel(0, 0), black);
    EXPECT_EQ(selected.pixel(40, 3), white);
    // A width-2 navy dash line covers rows 7 and 8; more than 20 navy pixels and more than 10
    // white ones there show both dashes and gaps.
    EXPECT_GT(count(selected, QRect(1, 7, 78, 2), TColorToQColor(clNavy).rgb()), 20);
    EXPECT_GT(count(selected, QRect(1, 7, 78, 2), white), 10);  // the gaps of the dashes
    // "None" shows its text at the top-left and no line.
    QImage none = draw([&](QPainter& p) { DrawLineStyleComboItem(p, "None", r, false, 0x0000FF, 1); });
    EXPECT_GT(dark(none, QRect(0, 0, 30, 16)), 5);
    EXPECT_EQ(dark(none, QRect(40, 0, 40, 16)), 0);
    EXPECT_EQ(none.pixel(70, 8), white);

    // Symbols: hollow for the first four items, filled for items 4 to 7.
    const int s = SymbolComboItemSize(20);
    EXPECT_EQ(s, 4);
    QImage open = draw([&](QPainter& p) { DrawSymbolComboItem(p, "SQUARE", 2, r, false, clWhite, s); });
    EXPECT_EQ(open.pixel(40 - s, 8), black);
    EXPECT_EQ(open.pixel(40, 8), white);
    // TColor 0x0000FF draws as qRgb(255, 0, 0), so its low byte holds red; the filled square is
    // red at its centre.
    QImage filled = draw([&](QPainter& p) { DrawSymbolComboItem(p, "Solid Square", 6, r, false, 0x0000FF, s); });
    EXPECT_EQ(filled.pixel(40, 8), qRgb(255, 0, 0));
    QImage nosymbol = draw([&](QPainter& p) { DrawSymbolComboItem(p, "NONE", 8, r, false, clBlack, s); });
    EXPECT_GT(dark(nosymbol, QRect(0, 0, 30, 16)), 5);
}

// Saved and opened again, the chart draws the same picture; a damaged file
// gives a new chart.
TEST_F(ChartControlsTest, SaveOpenAndExport)
{
    // Dialogs without an expectation are recorded instead of answered from a script.
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    h->Data.Chart.LeftAxis.LogScale = true;
    h->Data.Chart.LeftAxis.ShowMajorGrid = true;
    h->Data.Legend.Placement = 1;
    h->ShowChart();
    // The reference picture is taken with log scale, a major grid and legend placement 1.
    const QImage before = Picture();
    const QString path = folder + "/harness chart.cx";
    dlg.expectFile(path);
    // The save dialog returns the path, the chart is written there and the path is stored as the
    // last C vs X chart.
    h->SaveButton->click();
    dlg.verifyAndClear();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(ReadRegistryString(RV_LastCvsXChart), path);

    // Title, log scale and placement are changed so the picture differs before the file is opened
    // again.
    h->Data.Chart.Title.Text = "changed";
    h->Data.Chart.LeftAxis.LogScale = false;
    h->Data.Legend.Placement = 4;
    h->ShowChart();
    EXPECT_NE(Picture(), before);
    dlg.expectFile(path);
    h->OpenButton->click();
    dlg.verifyAndClear();
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(h->ChartTitleEdit->text(), "TCE along the flowpath");
    // Placement 1 as saved is shown as "Right", and the reopened chart draws the reference picture
    // again.
    EXPECT_EQ(h->PlacementCombo->currentText(), "Right");
    EXPECT_EQ(Picture(), before);

    // Export of the data grid: the heading row and one row per station.
    const QString table = folder + "/table.txt";
    dlg.expectFile(table);
    h->ExportButton->click();
    dlg.verifyAndClear();
    QFile t(table);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray bytes = t.readAll();
    // Cells are tab-separated, each row ends with a tab and CR LF, and a blank value is an empty
    // cell.
    EXPECT_TRUE(bytes.startsWith("X\tSeries title 1\tSeries title 2\t\r\n0\t100\t\t\r\n10\t<50\t30\t\r\n"));

    // A damaged file: the message of the reader, then a new chart.
    QFile bad(folder + "/bad.cx");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The head is intact but the next record is not, so the reader fails at CX-2 before any
    // section is read.
    bad.write("C vs. X CHART SETTINGS\r\n    1    0\r\nnot ids\r\n");
    bad.close();
    dlg.expectFile(folder + "/bad.cx");
    dlg.expectMessage("ERROR IN C vs. X CHART SETTINGS: Record CX-2.");
    dlg.expectMessage("The chart file was not opened - a new chart was created.");
    h->OpenButton->click();
    dlg.verifyAndClear();
    // After the failure the window holds a new chart: empty title and no series.
    EXPECT_TRUE(h->Data.Chart.Title.Text.isEmpty());
    EXPECT_EQ(h->Data.SeriesCount, 0);
}

// The harness as a user sees it. With PD_CHART_HARNESS_SCREENSHOT set (a PNG
// path) the screen is saved, for a run under a real X server (Xvfb).
TEST_F(ChartControlsTest, HarnessScreenshot)
{
    h->Data.Chart.LeftAxis.LogScale = true;
    h->Data.Chart.LeftAxis.ShowMajorGrid = true;
    h->ShowChart();
    // Only with the variable set are screens saved; the waits of 300 ms let the window and each
    // popup paint first.
    if (const char* path = std::getenv("PD_CHART_HARNESS_SCREENSHOT")) {
        const QString png = QString::fromLocal8Bit(path);
        QTest::qWait(300);
        h->screen()->grabWindow(0).save(png);
        // The owner-drawn items of the line-style and symbol lists.
        for (QComboBox* combo : {h->LineStyleCombo, h->NDSymbolCombo}) {
            combo->showPopup();
            QTest::qWait(300);
            // Each popup screen gets the PNG path with the current item text added before ".png".
            h->screen()->grabWindow(0).save(QString(png).replace(".png", "_" + combo->currentText() + ".png"));
            combo->hidePopup();
        }
    }
    // Runs with or without the variable; the paint box of the 1100-pixel-wide window must be wider
    // than 500.
    const QImage pic = Picture();
    EXPECT_GT(pic.width(), 500);
}

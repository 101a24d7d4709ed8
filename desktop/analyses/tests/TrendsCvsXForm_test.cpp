// The C vs X window on a private copy of the example site, opened through the
// analyses menu and driven through the scripted dialog seam: the series list,
// the Data page, the chart file, activation, printing, export and closing.
#include "TrendsCvsXForm.h"

#include "ChartControls.h"
#include "Commands.h"
#include "RefreshFlags.h"
#include "ScriptedDialogs.h"

#include "ExampleSiteTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <unistd.h>

using namespace projdb_test;
using analyses_test::Select;

namespace {

// Each test works on its own copy of the example site, opened as the project. The helpers open the
// C vs X window, fill it with series and read results back from the grid, from DBF tables and from
// files.
class CvsXTest : public ProjDbTest {
protected:
    // Commands are registered and refresh flags cleared before the project opens, so flags left by
    // an earlier test cannot leak into this one. The test is skipped when the example site was
    // never built. The copy must succeed before the project is opened.
    void SetUp() override
    {
        ProjDbTest::SetUp();
        RegisterProjectDbCommands();
        RegisterTrendsCvsXCommands();
        ClearRefreshFlags();
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "the build has not written the example site";
        ASSERT_NO_FATAL_FAILURE(analyses_test::CopyExampleSite(proj, prog));
        ASSERT_NO_FATAL_FAILURE(analyses_test::OpenExampleProject(proj));
    }
    void TearDown() override
    {
        // The window is closed first. Flushing DeferredDelete then destroys objects queued with
        // deleteLater, so the window is gone before the base class tears the project down.
        analyses_test::CloseChartWindow(TrendsCvsXForm, TChildKind::CvsX);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only the command named "TrendsCvsXFormOpen" is unregistered here. The flags are cleared
        // again so the next test starts with none set.
        UnregisterCommand("TrendsCvsXFormOpen");
        ClearRefreshFlags();
        ProjDbTest::TearDown();
    }

    // Goes through the menu action as a user would. It returns the global window pointer, which
    // the tests expect to stay the same window when the menu is used again.
    TTrendsCvsXForm* OpenWindow()
    {
        MainForm->MM_CvsX->trigger();
        return TrendsCvsXForm;
    }
    // A window on "Plume Axis" with series of the given chemicals in "2019 Q1".
    TTrendsCvsXForm* PlumeAxis(std::initializer_list<const char*> chemicals)
    {
        // Add makes the new series current, so the two Selects that follow fill that series. For
        // example, {"PCE", "TCE"} gives series 1 and 2, both on event "2019 Q1".
        TTrendsCvsXForm* w = OpenWindow();
        Select(w->StnTemplateComboBox, "Plume Axis");
        for (const char* chem : chemicals) {
            w->AddBtn->click();
            Select(w->ChemicalComboBox, chem);
            Select(w->EventComboBox, "2019 Q1");
        }
        return w;
    }
    // Takes (col, row), the reverse of QTableWidget::item(row, col). It returns an empty string
    // when the cell has no item.
    static QString Cell(const QTableWidget* g, int col, int row)
    {
        const QTableWidgetItem* it = g->item(row, col);
        return it ? it->text() : QString();
    }
    // The descriptions of the rows marked DEFAULT.
    QStringList DefaultRows(const QString& table)
    {
        // The second field of each row is read as its description. Only rows whose DEFAULT field
        // is true are returned, so a single chosen template yields a one-item list.
        pd::DbfTable t;
        t.setDatabaseName(proj.toStdString());
        t.setTableName(table.toStdString());
        t.open();
        QStringList rows;
        for (t.first(); !t.eof(); t.next())
            if (t.getBool("DEFAULT"))
                rows << QString::fromStdString(t.getString(t.fields()[1].name));
        t.close();
        return rows;
    }
    // A missing or unreadable file gives an empty array. Two missing files therefore compare
    // equal, which is why later tests also check for non-empty content.
    QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(CvsXTest, AtMostOneWindowAndTheMenuBringsItForward)
{
    TTrendsCvsXForm* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(TrendsCvsXFormIsOpen);
    EXPECT_EQ(w->windowTitle(), "Trend Analysis:  C vs. X");
    EXPECT_EQ(w->ChartFileName, "Untitled");
    EXPECT_EQ(w->PageControl->currentWidget(), w->Pg_Series);
    EXPECT_TRUE(w->AxisReverseCheckBox->isHidden());
    // The site map is made active first, so the second menu trigger has to bring the existing
    // window forward rather than find it already active.
    MainForm->MdiArea->setActiveSubWindow(MainForm->FindChild(TChildKind::SiteMap));
    EXPECT_EQ(OpenWindow(), w);
    // Counts the MDI sub-windows that host this window. Exactly one is expected after two triggers
    // of the menu.
    int count = 0;
    for (QMdiSubWindow* s : MainForm->MdiArea->subWindowList())
        count += s->widget() == w ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(MainForm->ActiveChildKind(), TChildKind::CvsX);
    // Its File menu is merged while it is active.
    EXPECT_TRUE(MainForm->menuBar()->actions().contains(w->FileMenu->menuAction()));
}

// The distances along "Plume Axis" and PCE in "2019 Q1", in metres and feet.
TEST_F(CvsXTest, DataPageOfTheExampleSite)
{
    TTrendsCvsXForm* w = PlumeAxis({"PCE"});
    w->PageControl->setCurrentWidget(w->Pg_Data);
    const QTableWidget* g = w->DataGrid;
    // Rows 0 to 2 are headers: the event date, then the names, then the units. Rows 3 to 10 hold
    // the eight stations MW-2 to MW-9 along the flowpath.
    ASSERT_EQ(g->rowCount(), 8 + 3);
    EXPECT_EQ(Cell(g, 0, 1), "Stations");
    EXPECT_EQ(Cell(g, 1, 1), "Distance");
    EXPECT_EQ(Cell(g, 1, 2), "(meters)");
    EXPECT_EQ(Cell(g, 2, 1), "PCE");
    EXPECT_EQ(Cell(g, 2, 2), "(mg/L)");
    // These are the expected distances from the first station, compared with a tolerance of 5e-4.
    const double metres[] = {0, 40.018, 80.036, 130.05, 189.966, 259.973, 340.009, 430.041};
    for (int k = 0; k < 8; ++k) {
        // Row k+3 holds station MW-(k+2); for example, k=0 is row 3 and MW-2, at distance 0.
        EXPECT_EQ(Cell(g, 0, k + 3), QString("MW-%1").arg(k + 2));
        EXPECT_NEAR(Cell(g, 1, k + 3).toDouble(), metres[k], 5e-4) << k;
    }
    EXPECT_EQ(Cell(g, 2, 3), "41.7");
    EXPECT_FALSE(w->Regenerate);

    EXPECT_EQ(w->Chart.BottomAxis.Title.Text, "Distance (meters)");
    // Choosing feet on the Data page combo also sets the Series page combo. It relabels the column
    // and the axis title and converts each distance: row 10, MW-9, goes from 430.041 m to 430.041
    // / 0.3048 ≈ 1410.896 ft. The concentrations do not change, and the window is marked modified.
    Select(w->LengthUnitsComboBox2, "feet");
    EXPECT_EQ(w->LengthUnitsComboBox->currentText(), "feet");
    EXPECT_EQ(Cell(g, 1, 2), "(feet)");
    EXPECT_NEAR(Cell(g, 1, 10).toDouble(), 1410.896, 5e-4);
    EXPECT_EQ(Cell(g, 2, 3), "41.7");
    EXPECT_EQ(w->Chart.BottomAxis.Title.Text, "Distance (feet)");
    EXPECT_TRUE(w->Modified);
}

TEST_F(CvsXTest, ApplyToAllAndUnitChoices)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = PlumeAxis({"PCE", "TCE"});
    // A third series gets a chemical but no event, so it stays undefined.
    w->AddBtn->click();
    Select(w->ChemicalComboBox, "PCE");  // no event yet
    w->PageControl->setCurrentWidget(w->Pg_Data);
    const QTableWidget* g = w->DataGrid;
    // Columns 2 to 4 belong to series 1 to 3. Row 0 holds a date for a defined series and
    // "undefined" for the third one, which has no event.
    EXPECT_EQ(Cell(g, 4, 0), "undefined");
    EXPECT_EQ(Cell(g, 4, 1), "PCE");
    EXPECT_EQ(Cell(g, 4, 3), "");
    EXPECT_EQ(Cell(g, 2, 0), "2019-03-12");

    // An event applied to all series.
    QComboBox* events = w->DataApplyEventComboBox;
    // Picks an event other than "2019 Q1", so applying it changes every title. Index 1 is used
    // when "2019 Q1" is first, index 0 otherwise. The activated signal is emitted by hand because
    // setCurrentIndex does not emit it.
    const int other = events->findText("2019 Q1") == 0 ? 1 : 0;
    const QString desc = events->itemText(other);
    events->setCurrentIndex(other);
    emit events->activated(other);
    // All three series take the event, including the one that had none.
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(w->Series[n].Title.endsWith(":  " + desc)) << n;
    EXPECT_EQ(w->Chart.Title.Text, "Concentration vs. Distance (" + desc + ")");
    // A chemical applied to all series from the Chart page.
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    QComboBox* chems = w->ChartApplyChemComboBox;
    const int tce = chems->findText("TCE");
    chems->setCurrentIndex(tce);
    emit chems->activated(tce);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(w->Series[n].Title, QString("%1.  TCE:  %2").arg(n).arg(desc));
    EXPECT_EQ(w->ChartTitleEdit->text(), "Concentration vs. Distance (TCE)");
    // Applying to all series must not raise a single message box.
    EXPECT_TRUE(dlg.texts().isEmpty());

    // A unit that does not suit the series is refused; another one is taken.
    w->PageControl->setCurrentWidget(w->Pg_Series);
    // The expected message is queued before the Select that raises it. The refused unit puts the
    // combo back to mg/L and leaves the chart's unit ID as it was.
    dlg.expectMessage("pH units are invalid units for the chart series.");
    Select(w->ConcUnitsComboBox, "pH units");
    EXPECT_EQ(w->ConcUnitsComboBox->currentText(), "mg/L");
    EXPECT_EQ(w->ChartConcUnitID, "00010");
    // An accepted unit is mirrored into the second units combo and into the left axis title.
    Select(w->ConcUnitsComboBox, "ug/L");
    EXPECT_EQ(w->ConcUnitsComboBox2->currentText(), "ug/L");
    EXPECT_EQ(w->Chart.LeftAxis.Title.Text, "Concentration (ug/L)");
    // A chemical whose unit does not suit the chart unit is refused.
    dlg.expectMessage("pH is not compatible with the current units (ug/L).");
    Select(w->ChemicalComboBox, "pH");
    EXPECT_EQ(w->ChemicalComboBox->currentText(), "TCE");
    EXPECT_EQ(w->Series[w->CurrentSeries].ChemicalID, w->Series[1].ChemicalID);
}

TEST_F(CvsXTest, SeriesListEditing)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = OpenWindow();
    Select(w->StnTemplateComboBox, "Plume Axis");
    // No series: the controls hidden, Delete, Up and Down disabled.
    EXPECT_TRUE(w->DefinitionGroupBox->isHidden());
    EXPECT_FALSE(w->DeleteBtn->isEnabled());
    EXPECT_FALSE(w->SB_Up->isEnabled());
    EXPECT_FALSE(w->SB_Down->isEnabled());

    // A new series is undefined, shown, and its show box waits for both choices.
    w->AddBtn->click();
    EXPECT_EQ(w->Series[1].Title, "1.  undefined");
    EXPECT_TRUE(w->Series[1].Show);
    // The Show box stays disabled until both the chemical and the event are chosen. Once both are
    // set, it is enabled and checked, and the series becomes defined.
    EXPECT_FALSE(w->SeriesShowCheckBox->isEnabled());
    Select(w->ChemicalComboBox, "PCE");
    EXPECT_FALSE(w->SeriesShowCheckBox->isEnabled());
    Select(w->EventComboBox, "2019 Q1");
    EXPECT_TRUE(w->SeriesShowCheckBox->isEnabled());
    EXPECT_TRUE(w->SeriesShowCheckBox->isChecked());
    EXPECT_EQ(w->Series[1].Title, "1.  PCE:  2019 Q1");
    EXPECT_EQ(w->Series[1].LegendTitle, "PCE");
    EXPECT_TRUE(w->Series[1].Defined);

    for (const char* chem : {"TCE", "cis-1,2-DCE", "Vinyl chloride"}) {
        w->AddBtn->click();
        Select(w->ChemicalComboBox, chem);
        Select(w->EventComboBox, "2019 Q1");
    }
    ASSERT_EQ(w->SeriesCount, 4);
    // Deleting series 2 of 4 renumbers 3 and 4.
    w->SeriesListBox->setCurrentRow(1);
    EXPECT_EQ(w->CurrentSeries, 2);
    // Deleting series 2 of 4 moves series 3 and 4 down to 2 and 3 with new numbers in their
    // titles. The current index stays at 2, which now points at cis-1,2-DCE.
    w->DeleteBtn->click();
    ASSERT_EQ(w->SeriesCount, 3);
    const char* titles[] = {"1.  PCE:  2019 Q1", "2.  cis-1,2-DCE:  2019 Q1", "3.  Vinyl chloride:  2019 Q1"};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(w->Series[n].Title, titles[n - 1]);
        EXPECT_EQ(w->SeriesListBox->item(n - 1)->text(), titles[n - 1]);
    }
    EXPECT_EQ(w->CurrentSeries, 2);
    // Up and Down move whole records and renumber.
    w->SB_UpClick();
    EXPECT_EQ(w->Series[1].Title, "1.  cis-1,2-DCE:  2019 Q1");
    EXPECT_EQ(w->Series[2].Title, "2.  PCE:  2019 Q1");
    EXPECT_EQ(w->CurrentSeries, 1);
    EXPECT_FALSE(w->SB_Up->isEnabled());
    EXPECT_TRUE(w->SB_Down->isEnabled());

    // The last Delete disables Delete and focuses Add.
    w->activateWindow();
    while (w->SeriesCount > 0)
        w->DeleteBtn->click();
    EXPECT_FALSE(w->DeleteBtn->isEnabled());
    EXPECT_EQ(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == w->AddBtn, true);
    EXPECT_TRUE(w->AddBtn->hasFocus() || !w->isActiveWindow());
    EXPECT_TRUE(w->DefinitionGroupBox->isHidden());
    // After a rebuild with no series left, the Chart page series combo holds only "none defined"
    // and the legend title cannot be edited.
    w->RegenerateAllChartParams();
    EXPECT_EQ(w->SeriesComboBox->count(), 1);
    EXPECT_EQ(w->SeriesComboBox->currentText(), "none defined");
    EXPECT_TRUE(w->LegendTitleEdit->isReadOnly());
}

TEST_F(CvsXTest, LineWidthsAndTheSeriesLimit)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = OpenWindow();
    w->AddBtn->click();
    w->AddBtn->click();
    w->SeriesListBox->setCurrentRow(0);
    // Width starts at 1, so Down is disabled. Each Up adds 2 and stops at 10: 1→3→5→7→9→10. Down
    // mirrors this and stops at 1: 10→8→6→4→2→1.
    EXPECT_FALSE(w->SB_LineWeightDown->isEnabled());
    std::vector<int> widths;
    for (int i = 0; i < 5; ++i) {
        w->SB_LineWeightUp->click();
        widths.push_back(w->Series[1].LineWidth);
    }
    EXPECT_EQ(widths, (std::vector<int>{3, 5, 7, 9, 10}));
    EXPECT_FALSE(w->SB_LineWeightUp->isEnabled());
    // Another series sets the buttons by its own width.
    w->SeriesListBox->setCurrentRow(1);
    EXPECT_TRUE(w->SB_LineWeightUp->isEnabled());
    EXPECT_FALSE(w->SB_LineWeightDown->isEnabled());
    w->SeriesListBox->setCurrentRow(0);
    widths.clear();
    for (int i = 0; i < 5; ++i) {
        w->SB_LineWeightDown->click();
        widths.push_back(w->Series[1].LineWidth);
    }
    EXPECT_EQ(widths, (std::vector<int>{8, 6, 4, 2, 1}));
    EXPECT_FALSE(w->SB_LineWeightDown->isEnabled());

    // Fifty series: Add is disabled; a 51st is refused and never stored.
    while (w->SeriesCount < MaxChartSeries)
        w->AddBtn->click();
    EXPECT_FALSE(w->AddBtn->isEnabled());
    dlg.expectMessage("A chart holds at most 50 series.");
    // Called directly because the disabled button ignores click(). The 51st series is refused with
    // a message, and neither the series count nor the list grows.
    w->AddBtnClick();
    EXPECT_EQ(w->SeriesCount, MaxChartSeries);
    EXPECT_EQ(w->SeriesListBox->count(), MaxChartSeries);
    w->DeleteBtn->click();
    EXPECT_TRUE(w->AddBtn->isEnabled());
}

TEST_F(CvsXTest, ColoursAndATitleBeingTyped)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = PlumeAxis({"PCE"});
    TgChartSeriesSpec& s = w->Series[1];
    // A new defined series starts with symbols shown and their colour tied to the line colour.
    ASSERT_TRUE(s.ShowSymbols);
    EXPECT_TRUE(w->SymSameAsLineColor->isChecked());
    // The symbol follows the line colour while the box is set.
    dlg.expectColor(QColor(255, 0, 0));
    w->SeriesLineColorPanelClick();
    EXPECT_EQ(s.LineColor, QColorToTColor(QColor(255, 0, 0)));
    EXPECT_EQ(s.SymbolColor, s.LineColor);
    // No colour is queued for this call: while the symbol colour follows the line, no dialog is
    // expected to open.
    w->SymColorPanelClick();  // ignored: no dialog
    w->SymSameAsLineColor->click();
    EXPECT_FALSE(s.ShowSymbols);
    // With the link cleared, blue goes to the symbol alone and the line stays red.
    dlg.expectColor(QColor(0, 0, 255));
    w->SymColorPanelClick();
    EXPECT_EQ(s.SymbolColor, QColorToTColor(QColor(0, 0, 255)));
    EXPECT_EQ(s.LineColor, QColorToTColor(QColor(255, 0, 0)));
    // A cancelled colour dialog leaves the line colour unchanged.
    dlg.expectColor(std::nullopt);
    w->SeriesLineColorPanelClick();
    EXPECT_EQ(s.LineColor, QColorToTColor(QColor(255, 0, 0)));

    // A title still being typed is taken before the file is written.
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    w->ChartPages->setCurrentWidget(w->Pg_Titles);
    // The main window is made active because this form is an MDI child inside it. The test is
    // skipped where focus cannot be placed in the title edit, for example on a headless display.
    QApplication::setActiveWindow(MainForm);
    w->ChartTitleEdit->setFocus();
    QCoreApplication::processEvents();
    if (!w->ChartTitleEdit->hasFocus())
        GTEST_SKIP() << "no focus on this platform";
    w->ChartTitleEdit->setText("Typed Title");
    // Save As must take the text still in the focused edit. The written file then contains it, and
    // the modified flag is cleared.
    dlg.expectFile(proj + "/typed.cx");
    ASSERT_TRUE(w->HM_SaveAsClick());
    EXPECT_EQ(w->Chart.Title.Text, "Typed Title");
    EXPECT_TRUE(Bytes(proj + "/typed.cx").contains("Typed Title"));
    EXPECT_FALSE(w->Modified);
}

TEST_F(CvsXTest, CombosOfTheWindow)
{
    TTrendsCvsXForm* w = OpenWindow();
    // The non-detect symbol combo has no "None"; the series symbol combo has it last.
    EXPECT_EQ(w->NDsymbolComboBox->count(), 2 * SymbolShapeCount);
    EXPECT_EQ(w->NDsymbolComboBox->findText("None"), -1);
    w->AddBtn->click();
    EXPECT_EQ(w->SymShapeComboBox->itemText(w->SymShapeComboBox->count() - 1), "None");
    // "All chemicals" is last and lists every chemical by name.
    const QComboBox* t = w->ChemTemplateComboBox;
    EXPECT_EQ(t->itemText(t->count() - 1), "All chemicals");
    EXPECT_EQ(t->currentText(), "All chemicals");
    // Under "All chemicals" the list holds one entry per CHEMLIST.dbf row, sorted alphabetically
    // with case ignored.
    EXPECT_EQ(w->ChemicalComboBox->count(), int(Rows(proj, "CHEMLIST.dbf").size()));
    QStringList names;
    for (int i = 0; i < w->ChemicalComboBox->count(); ++i)
        names << w->ChemicalComboBox->itemText(i);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(names, sorted);
    // A chemical template narrows the list and becomes the table's default.
    Select(w->ChemTemplateComboBox, "Chlorinated Ethenes");
    // The "Chlorinated Ethenes" template narrows the list to 5 chemicals, with PCE first, and
    // becomes the only DEFAULT row of TMP_CHEM.dbf.
    EXPECT_EQ(w->ChemicalComboBox->count(), 5);
    EXPECT_EQ(w->ChemicalComboBox->itemText(0), "PCE");
    EXPECT_EQ(DefaultRows("TMP_CHEM.dbf"), QStringList{"Chlorinated Ethenes"});
    // A template member missing from CHEMLIST.dbf is named and left out.
    const QString id = w->ChemTemplateIDs[size_t(w->ChemTemplateComboBox->currentIndex()) + 1];
    {
        // Appends a member with CHEM_ID 99999 to the template's TMC table. No CHEMLIST.dbf row
        // exists for that ID.
        pd::DbfTable t;
        t.setDatabaseName(proj.toStdString());
        t.setTableName(("TMC" + id + ".dbf").toStdString());
        t.open();
        t.append();
        t.setString("CHEM_ID", "99999");
        t.setInt("ORDER_FLD", 99);
        t.post();
        t.close();
    }
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR - Chemical ID 99999not found in CHEMLIST.dbf: TrendsCvsXForm.FillChemicalComboBox");
    // Switching away and back refills the list from the table. The unknown ID is reported once and
    // left out, so the count stays at 5.
    Select(w->ChemTemplateComboBox, "All chemicals");
    Select(w->ChemTemplateComboBox, "Chlorinated Ethenes");
    EXPECT_EQ(w->ChemicalComboBox->count(), 5);
    // Choosing a flowpath template marks it the default row.
    Select(w->StnTemplateComboBox, "Plume Axis");
    EXPECT_EQ(w->ChartStnTemplateComboBox->currentText(), "Plume Axis");
    EXPECT_EQ(DefaultRows("TMP_FLWP.dbf"), QStringList{"Plume Axis"});
    EXPECT_EQ(w->Regenerate, true);
}

TEST_F(CvsXTest, ActivationConsumesTheChemicalsFlagOnce)
{
    TTrendsCvsXForm* w = PlumeAxis({"PCE", "TCE"});
    // Series 2 points at a chemical ID that CHEMLIST.dbf does not hold. The modified flag is
    // cleared so the test can see whether activation sets it.
    w->Series[2].ChemicalID = "99999";  // a chemical since deleted
    w->Modified = false;
    // Refresh flags form a table indexed by kind of change and by window. Both the C vs X and the
    // C vs T columns are set for chemicals.
    RefreshFlags[rcChemicals][rwCvsX] = true;
    RefreshFlags[rcChemicals][rwCvsT] = true;
    // Activation clears only its own column. The series with the unknown chemical is reset to ID
    // "00000", made undefined and retitled in both the record and the list, and the chart is
    // marked modified.
    w->FormActivate();
    EXPECT_FALSE(RefreshFlags[rcChemicals][rwCvsX]);
    EXPECT_TRUE(RefreshFlags[rcChemicals][rwCvsT]);  // another window's column
    EXPECT_EQ(w->Series[2].ChemicalID, "00000");
    EXPECT_FALSE(w->Series[2].Defined);
    EXPECT_EQ(w->Series[2].Title, "2.  undefined");
    EXPECT_EQ(w->SeriesListBox->item(1)->text(), "2.  undefined");
    EXPECT_TRUE(w->Series[1].Defined);
    EXPECT_TRUE(w->Modified);
    // A second activation finds its flag already consumed, so nothing changes and the chart stays
    // unmodified.
    w->Modified = false;
    w->FormActivate();
    EXPECT_FALSE(w->Modified);

    // The MDI frame runs the activation when the window comes forward.
    MainForm->MdiArea->setActiveSubWindow(MainForm->FindChild(TChildKind::SiteMap));
    RefreshFlags[rcChemistryEvents][rwCvsX] = true;
    MainForm->MM_CvsX->trigger();
    EXPECT_EQ(MainForm->ActiveChildKind(), TChildKind::CvsX);
    EXPECT_FALSE(RefreshFlags[rcChemistryEvents][rwCvsX]);
    EXPECT_TRUE(w->Modified);
    EXPECT_TRUE(TMainForm::MenuVisible(MainForm->PelkDozaRorMenu));
}

TEST_F(CvsXTest, ChartFileSavedReopenedAndSavedAgainIsTheSame)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = PlumeAxis({"PCE", "TCE"});
    // A non-default line width goes through the file, so the round trip covers more than the
    // defaults.
    w->SB_LineWeightUp->click();
    const QString a = proj + "/a.cx", b = proj + "/b.cx";
    dlg.expectFile(a);
    ASSERT_TRUE(w->HM_SaveAsClick());
    EXPECT_FALSE(w->Modified);
    EXPECT_EQ(w->FileNameEdit->text(), a);
    dlg.expectFile(a);
    // Reopening restores the series, their titles and the flowpath template, and leaves the chart
    // unmodified.
    ASSERT_TRUE(w->HM_OpenClick());
    EXPECT_EQ(w->SeriesCount, 2);
    EXPECT_EQ(w->Series[2].Title, "2.  TCE:  2019 Q1");
    EXPECT_EQ(w->StnTemplateComboBox->currentText(), "Plume Axis");
    EXPECT_FALSE(w->Modified);
    dlg.expectFile(b);
    ASSERT_TRUE(w->HM_SaveAsClick());
    // Saving the reopened chart must give a byte-identical file. The non-empty check keeps two
    // missing files from passing.
    EXPECT_EQ(Bytes(a), Bytes(b));
    EXPECT_FALSE(Bytes(a).isEmpty());

    // A flowpath template no longer there selects the first one.
    w->FlowpathTemplateID = "99999";
    w->ChartFileName = proj + "/gone.cx";
    ASSERT_TRUE(w->SaveChartFile());
    dlg.expectFile(proj + "/gone.cx");
    w->HM_OpenClick();
    EXPECT_EQ(w->StnTemplateComboBox->currentIndex(), 0);
    EXPECT_EQ(w->FlowpathTemplateID, w->TemplateIDs[1]);
}

TEST_F(CvsXTest, DamagedChartFileGivesANewChart)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = PlumeAxis({"PCE"});
    const QString bad = proj + "/bad.cx";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Any content that the chart reader rejects will do here.
        f.write("not a chart\r\n");
    }
    w->Modified = false;
    dlg.expectFile(bad);
    dlg.expectMessage();  // the reader's own message
    dlg.expectMessage("The chart file was not opened - a new chart was created.");
    // The failed open returns false and leaves a fresh chart: no series, "Untitled", unmodified
    // and carrying the default title. TableOpenError stays false.
    EXPECT_FALSE(w->HM_OpenClick());
    EXPECT_EQ(w->SeriesCount, 0);
    EXPECT_EQ(w->ChartFileName, "Untitled");
    EXPECT_FALSE(w->Modified);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(w->Chart.Title.Text, "Concentration vs. Distance");
}

TEST_F(CvsXTest, SaveQuestionNewAndUntitled)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = PlumeAxis({"PCE"});
    Select(w->ChemTemplateComboBox, "Chlorinated Ethenes");
    // The templates are kept so the test can check that New does not reset them.
    const QString flowpath = w->FlowpathTemplateID, chemTemplate = w->ChemTemplateID;
    // Save of an "Untitled" chart asks for a name; Cancel saves nothing.
    dlg.expectFile(std::nullopt);
    EXPECT_FALSE(w->HM_SaveClick());
    EXPECT_TRUE(w->Modified);
    EXPECT_EQ(w->ChartFileName, "Untitled");
    // New: the save question (No), then the new name; the templates stay.
    dlg.expectQuestion("Save changes to Untitled?", pd::Answer::No);
    dlg.expectFile(proj + "/new.cx");
    ASSERT_TRUE(w->HM_NewClick());
    EXPECT_EQ(w->SeriesCount, 0);
    EXPECT_EQ(w->FlowpathTemplateID, flowpath);
    EXPECT_EQ(w->ChemTemplateID, chemTemplate);
    EXPECT_EQ(w->ChartFileName, proj + "/new.cx");
    EXPECT_EQ(w->ChartConcUnitID, DefaultConcUnitID);
    EXPECT_EQ(w->ChartLengthUnitID, ProjectCoordUnitID);
    EXPECT_TRUE(w->Modified);
    EXPECT_FALSE(QFileInfo::exists(proj + "/new.cx"));
    // Cancel in the save question abandons the command.
    dlg.expectQuestion("Save changes to new.cx?", pd::Answer::Cancel);
    EXPECT_FALSE(w->HM_OpenClick());
    EXPECT_EQ(w->ChartFileName, proj + "/new.cx");
}

// Makes a folder refuse new files; false when this user cannot be refused.
bool LockFolder(const QString& folder, bool lock)
{
    // A non-root user loses write permission on the folder. Root ignores permissions, so the
    // immutable flag is set with chattr instead, and whether chattr worked is left to the probe
    // below.
    if (geteuid() != 0) {
        QFile::setPermissions(folder, lock ? QFile::ReadOwner | QFile::ExeOwner
                                           : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        QProcess::execute("chattr", {lock ? "+i" : "-i", folder});
    }
    // Unlocking needs no check, so it always reports true.
    if (!lock)
        return true;
    // If a file can still be created, the lock did not hold. The probe file is then removed and
    // false is returned.
    QFile probe(folder + "/probe");
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        return false;
    }
    return true;
}

TEST_F(CvsXTest, FailedWriteKeepsTheOldFileAndTheModifiedFlag)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = PlumeAxis({"PCE"});
    // A folder of its own, so the lock affects only the chart file.
    const QString folder = root + "/charts";
    QDir().mkpath(folder);
    const QString path = folder + "/keep.cx";
    dlg.expectFile(path);
    ASSERT_TRUE(w->HM_SaveAsClick());
    const QByteArray old = Bytes(path);
    // Adding a series marks the chart modified. The next Save goes straight to the named file
    // without a dialog.
    w->AddBtn->click();
    ASSERT_TRUE(w->Modified);
    // If the lock cannot hold for this user, the folder is unlocked and the test is skipped.
    if (!LockFolder(folder, true)) {
        LockFolder(folder, false);
        GTEST_SKIP() << "this user cannot be kept from writing";
    }
    dlg.expectMessage("ERROR: Could not write " + path + ".");
    // The result is kept and the folder unlocked before the checks, so the folder is writable
    // again whatever the checks find.
    const bool saved = w->HM_SaveClick();
    LockFolder(folder, false);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(w->Modified);
    // The failed write leaves the earlier file's bytes untouched, and the chart stays modified.
    EXPECT_EQ(Bytes(path), old);
}

TEST_F(CvsXTest, PropertySeriesWarningOnceAndQuietRepaints)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = PlumeAxis({"PCE", "TCE", "cis-1,2-DCE"});
    // A larger main window gives the Chart page room to paint.
    MainForm->resize(1400, 900);
    QCoreApplication::processEvents();
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    ASSERT_TRUE(w->Stored.Valid);
    // Repeated repaints of a valid chart must show no message and must set HasDrawn.
    for (int i = 0; i < 3; ++i)
        w->PaintBox->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join("|").toStdString();
    EXPECT_TRUE(w->HasDrawn);
    // With PD_CVSX_SCREENSHOT set (a file name), the window is saved there.
    if (const char* file = std::getenv("PD_CVSX_SCREENSHOT"))
        w->grab().save(QString::fromLocal8Bit(file));

    // A property series on the log axis: the warning once, the axis linear.
    const int ph = w->ChemicalComboBox->findText("pH");
    ASSERT_GE(ph, 0);
    // pH is set straight into the record, bypassing the unit check that refused pH through the
    // combo.
    w->Series[3].ChemicalID = w->ChemIDs[size_t(ph) + 1];
    w->Series[3].Defined = true;
    ASSERT_TRUE(IsChemicalAProperty(w->Series[3].ChemicalID));
    ASSERT_TRUE(w->Chart.LeftAxis.LogScale);
    dlg.expectMessage(
        "Warning - At least one data series is based on a Property, not a chemical.  Therefore, the Concentration "
        "axis cannot be specified as having a log scale.  This has been changed automatically.");
    // Apply shows the warning and turns the left axis and its checkbox to linear. The second Apply
    // and the repaints must not repeat it, so only the one queued message is used.
    w->ApplyBtn->click();
    EXPECT_FALSE(w->Chart.LeftAxis.LogScale);
    EXPECT_FALSE(w->AxisLogScaleCheckBox->isChecked());
    w->ApplyBtn->click();
    for (int i = 0; i < 3; ++i)
        w->PaintBox->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.pending(), 0u);
}

TEST_F(CvsXTest, PrintGivesOnePageAndExportLinesEndInTab)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = PlumeAxis({"PCE", "TCE"});
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    const QString pdf = root + "/chart.pdf";
    // Printing goes to a PDF file, and the scripted print dialog is accepted.
    w->Printer->setOutputFormat(QPrinter::PdfFormat);
    w->Printer->setOutputFileName(pdf);
    dlg.expectPrint(true);
    w->HM_PrintChart->trigger();
    const QByteArray doc = Bytes(pdf);
    ASSERT_FALSE(doc.isEmpty());
    // Counts page objects: "/Type /Page" followed by a newline, a CR, ">>" or a space, so "/Type
    // /Pages" is not counted. The chart must fill exactly one page.
    EXPECT_EQ(doc.count("/Type /Page\n") + doc.count("/Type /Page\r") + doc.count("/Type /Page>>") +
                  doc.count("/Type /Page "),
              1);

    const QString txt = root + "/table.txt";
    // The callback checks the title, extension and filter of the export dialog, then answers with
    // the text file and filter index 1.
    dlg.expectFile([&](const pd::FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Export Chart Table");
        EXPECT_EQ(r.defaultExt, "txt");
        EXPECT_EQ(r.filter, "C vs X Table (*.txt)|*.txt|All Files (*.*)|*.*");
        return pd::FileDialogResult{true, txt, 1};
    });
    w->HM_ExportTable->trigger();
    // Splitting on '\n' shows that each line ends in a tab and then CR LF. The last piece, after
    // the final newline, is not checked.
    const QList<QByteArray> lines = Bytes(txt).split('\n');
    ASSERT_GE(lines.size(), 11);
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith("\t\r")) << i;
    // Row 3 is the first station row, as on the Data page: MW-2 at distance 0 with PCE at 41.7.
    EXPECT_TRUE(lines[3].startsWith("MW-2\t0\t41.7\t"));
}

TEST_F(CvsXTest, ClosingAsksOnlyWhenModified)
{
    {
        // An unmodified window closes without any question. Once deferred deletes are flushed, the
        // open flag and the global pointer are cleared.
        pd::ScriptedDialogs dlg;  // no question
        TTrendsCvsXForm* w = OpenWindow();
        w->Modified = false;
        EXPECT_TRUE(MainForm->CloseChild(TChildKind::CvsX));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(TrendsCvsXFormIsOpen);
        EXPECT_EQ(TrendsCvsXForm, nullptr);
    }
    // Exit with a modified chart: Cancel keeps the program and the window.
    pd::ScriptedDialogs dlg;
    TTrendsCvsXForm* w = PlumeAxis({"PCE"});
    ASSERT_TRUE(w->Modified);
    // Exiting with a modified chart asks about saving. Cancel makes close return false, and both
    // the main window and the chart window stay open.
    dlg.expectQuestion("Save changes to Untitled?", pd::Answer::Cancel);
    EXPECT_FALSE(MainForm->close());
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(TrendsCvsXFormIsOpen);
    EXPECT_NE(MainForm->FindChild(TChildKind::CvsX), nullptr);
}

} // namespace

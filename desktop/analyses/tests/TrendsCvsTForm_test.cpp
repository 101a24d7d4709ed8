// The C vs T window on a private copy of the example site (with a few events
// added where a case needs them), opened through the analyses menu and driven
// through the scripted dialog seam: the event lists, the abscissa, the data
// grid, the chart file, activation and the source decay of the example.
#include "TrendsCvsTForm.h"

#include "ChartControls.h"
#include "Commands.h"
#include "RefreshFlags.h"
#include "ScriptedDialogs.h"
#include "TrendUtils.h"
#include "TwoListChooser.h"

#include "ExampleSiteTestSupport.h"

#include "../../testsupport/GridKeys.h"

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cmath>

using namespace projdb_test;
using analyses_test::Select;

namespace {

class CvsTTest : public ProjDbTest {
protected:
    void SetUp() override
    {
        ProjDbTest::SetUp();
        RegisterProjectDbCommands();
        RegisterTrendsCvsTCommands();
        ClearRefreshFlags();
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "the build has not written the example site";
        ASSERT_NO_FATAL_FAILURE(analyses_test::CopyExampleSite(proj, prog));
        OpenProject();
    }
    void OpenProject() { analyses_test::OpenExampleProject(proj); }
    void TearDown() override
    {
        analyses_test::CloseChartWindow(TrendsCvsTForm, TChildKind::CvsT);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnregisterCommand("TrendsCvsTFormOpen");
        ClearRefreshFlags();
        ProjDbTest::TearDown();
    }

    TTrendsCvsTForm* OpenWindow()
    {
        MainForm->MM_CvsT->trigger();
        return TrendsCvsTForm;
    }
    // Adds a series of a chemical at a station.
    static void AddSeries(TTrendsCvsTForm* w, const QString& chem, const QString& station)
    {
        w->AddBtn->click();
        Select(w->ChemicalComboBox, chem);
        Select(w->StationComboBox, station);
    }
    // Highlights the lines of a list whose text ends with one of the names.
    static void Highlight(QListWidget* list, const QStringList& names)
    {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            for (const QString& n : names)
                if (list->item(i)->text().endsWith(": " + n))
                    list->item(i)->setSelected(true);
    }
    static QStringList Lines(const QListWidget* list)
    {
        QStringList l;
        for (int i = 0; i < list->count(); ++i)
            l << list->item(i)->text();
        return l;
    }
    static QString Cell(const QTableWidget* g, int col, int row)
    {
        const QTableWidgetItem* it = g->item(row, col);
        return it ? it->text() : QString();
    }
    QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString EventID(const QString& desc)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "RND_CHEM.dbf", QString());
        t.open();
        QString id;
        for (t.first(); !t.eof() && id.isEmpty(); t.next())
            if (FieldTextTrimmed(t, "RNC_DESC") == desc)
                id = FieldTextTrimmed(t, "RNC_ID");
        t.close();
        return id;
    }
    // A new event: a copy of the RNC table of `like`, its CONC values scaled.
    QString AddEvent(const QString& like, const QString& desc, const QString& date, double scale)
    {
        const QString from = EventID(like);
        QString id;
        {
            pd::DbfTable t;
            SetTableProperties(t, proj, "RND_CHEM.dbf", QString());
            t.open();
            int last = 0;
            for (t.first(); !t.eof(); t.next())
                last = std::max(last, FieldTextTrimmed(t, "RNC_ID").toInt());
            id = QString("%1").arg(last + 1, 5, 10, QChar('0'));
            t.append();
            SetFieldText(t, "RNC_ID", id);
            SetFieldText(t, "RNC_DESC", desc);
            SetFieldText(t, "RNC_SDATE", date);
            t.post();
            t.close();
        }
        for (const char* ext : {".dbf", ".dbf.pdx"}) {
            QFile::remove(proj + "/RNC" + id + ext);
            QFile::copy(proj + "/RNC" + from + ext, proj + "/RNC" + id + ext);
        }
        pd::DbfTable r;
        SetTableProperties(r, proj, "RNC" + id + ".dbf", QString());
        r.open();
        for (r.first(); !r.eof(); r.next()) {
            const double v = FieldTextTrimmed(r, "CONC").toDouble();
            r.edit();
            SetFieldText(r, "CONC", QString::number(v * scale, 'g', 8));
            r.post();
        }
        r.close();
        ++ChemRoundCount;
        return id;
    }
    // Sets CONC (and UNIT_ID) of a station's row of a chemical in an event.
    void SetConc(const QString& event, const QString& stnName, const QString& chem, const QString& conc,
                 const QString& unit = {})
    {
        const QString stn = StationID(stnName);
        const QString chemID = RowID("CHEMLIST.dbf", "CHEM_SNAME", chem, "CHEM_ID");
        pd::DbfTable r;
        SetTableProperties(r, proj, "RNC" + EventID(event) + ".dbf", QString());
        r.open();
        bool found = false;
        for (r.first(); !r.eof() && !found; r.next()) {
            if (FieldTextTrimmed(r, "STN_ID") == stn && FieldTextTrimmed(r, "CHEM_ID") == chemID) {
                r.edit();
                SetFieldText(r, "CONC", conc);
                if (!unit.isEmpty())
                    SetFieldText(r, "UNIT_ID", unit);
                r.post();
                found = true;
            }
        }
        r.close();
        ASSERT_TRUE(found);
    }
    QString StationID(const QString& name) { return RowID("STATIONS.dbf", "STN_NAME", name, "STN_ID"); }
    // The id of the first row whose field holds the text.
    QString RowID(const QString& table, const char* field, const QString& text, const char* idField)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, table, QString());
        t.open();
        QString id;
        for (t.first(); !t.eof() && id.isEmpty(); t.next())
            if (FieldTextTrimmed(t, field) == text)
                id = FieldTextTrimmed(t, idField);
        t.close();
        return id;
    }
    // Shows the Chart page and lets the paint run.
    static void ShowChart(TTrendsCvsTForm* w)
    {
        w->PageControl->setCurrentWidget(w->Pg_Chart);
        QCoreApplication::processEvents();
    }
};

TEST_F(CvsTTest, OpensOnceWithItsPagesAndDefaults)
{
    pd::ScriptedDialogs dlg;  // an unscripted box fails the test
    TTrendsCvsTForm* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(TrendsCvsTFormIsOpen);
    EXPECT_EQ(w->windowTitle(), "Trend Analysis:  C vs. T");
    EXPECT_EQ(w->PageControl->tabText(1), "Events");
    EXPECT_EQ(w->PageControl->currentWidget(), w->Pg_Series);
    EXPECT_EQ(w->ChartPages->currentWidget(), w->Pg_Axis);
    EXPECT_EQ(w->ChartTimeUnitID, "00106");
    EXPECT_EQ(w->EventLabelComboBox->currentText(), "Event Date");
    EXPECT_EQ(w->Chart.Title.Text, "Concentration vs. Time");
    EXPECT_TRUE(w->Chart.BottomAxis.Title.Text.startsWith("Time ("));
    EXPECT_EQ(w->StnTemplateComboBox->itemText(w->StnTemplateComboBox->count() - 1), "All stations");
    EXPECT_EQ(w->RndSrcList->count(), 10);
    EXPECT_EQ(w->RndDestList->count(), 0);
    EXPECT_FALSE(w->DeleteBtn->isEnabled());
    MainForm->MdiArea->setActiveSubWindow(MainForm->FindChild(TChildKind::SiteMap));
    EXPECT_EQ(OpenWindow(), w);
    EXPECT_EQ(MainForm->ActiveChildKind(), TChildKind::CvsT);
}

// Tab on the Series page goes through the series' definition as its controls
// stand: the chemical, the station, "Show Series?", then the Series Line
// box; Shift+Tab goes back the same way.
TEST_F(CvsTTest, TabReachesTheSeriesStation)
{
    pd::ScriptedDialogs dlg;  // an unscripted box fails the test
    TTrendsCvsTForm* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    AddSeries(w, "PCE", "MW-2");
    ASSERT_TRUE(w->SeriesShowCheckBox->isEnabled());
    ASSERT_TRUE(gridkeys::FocusReady(w->ChemicalComboBox));
    const std::vector<QWidget*> chain = {w->ChemicalComboBox, w->StationComboBox, w->SeriesShowCheckBox,
                                         w->SeriesLinesCheckBox};
    const auto focusName = [] {
        const QWidget* f = QApplication::focusWidget();
        if (!f)
            return std::string("no widget");
        QString text;
        if (auto* c = qobject_cast<const QComboBox*>(f))
            text = c->currentText();
        else if (auto* b = qobject_cast<const QAbstractButton*>(f))
            text = b->text();
        return std::string(f->metaObject()->className()) + " \"" + text.toStdString() + "\"";
    };
    for (size_t i = 1; i < chain.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(gridkeys::Press(Qt::Key_Tab));
        EXPECT_EQ(QApplication::focusWidget(), chain[i]) << "Tab " << i << " went to " << focusName();
    }
    for (size_t i = chain.size() - 1; i-- > 0;) {
        ASSERT_NO_FATAL_FAILURE(gridkeys::Press(Qt::Key_Tab, Qt::ShiftModifier));
        EXPECT_EQ(QApplication::focusWidget(), chain[i]) << "Shift+Tab to " << i << " went to " << focusName();
    }
    EXPECT_EQ(w->StationComboBox->currentText(), "MW-2");
}

// The buttons, their enabling, the line highlighted after a move, and a drop.
TEST_F(CvsTTest, EventListButtonsAndDragging)
{
    pd::ScriptedDialogs dlg;  // an unscripted box fails the test
    TTrendsCvsTForm* w = OpenWindow();
    QPushButton *inc = w->EventChooser->IncludeBtn, *incAll = w->EventChooser->IncAllBtn,
                *exc = w->EventChooser->ExcludeBtn, *excAll = w->EventChooser->ExcAllBtn;
    EXPECT_TRUE(inc->isEnabled() && incAll->isEnabled());
    EXPECT_FALSE(exc->isEnabled() || excAll->isEnabled());
    w->Modified = false;
    Highlight(w->RndSrcList, {"2019 Q3", "2020 Q2"});
    inc->click();
    EXPECT_EQ(Lines(w->RndDestList), QStringList({"2019-09-17: 2019 Q3", "2020-06-16: 2020 Q2"}));
    // The source keeps one highlighted line where the first moved one was.
    ASSERT_EQ(w->RndSrcList->selectedItems().size(), 1);
    EXPECT_EQ(w->RndSrcList->selectedItems()[0]->text(), "2019-12-10: 2019 Q4");
    EXPECT_TRUE(exc->isEnabled() && excAll->isEnabled());
    // The last line moved: the new last line is highlighted.
    Highlight(w->RndSrcList, {"2024 Q2"});
    inc->click();
    ASSERT_EQ(w->RndSrcList->selectedItems().size(), 1);
    EXPECT_EQ(w->RndSrcList->selectedItems()[0]->text(), "2023-06-13: 2023 Q2");
    // Nothing highlighted: nothing moves, the first line is highlighted.
    w->RndSrcList->clearSelection();
    inc->click();
    EXPECT_EQ(w->RndDestList->count(), 3);
    EXPECT_EQ(w->RndSrcList->selectedItems()[0]->text(), "2019-03-12: 2019 Q1");
    // Each line keeps its event id.
    EXPECT_EQ(w->RndDestList->item(0)->data(Qt::UserRole).toString(), EventID("2019 Q3"));
    Highlight(w->RndDestList, {"2020 Q2"});
    exc->click();
    EXPECT_EQ(w->RndDestList->count(), 2);
    EXPECT_EQ(Lines(w->RndSrcList).indexOf("2020-06-16: 2020 Q2"), 3);  // back in date order
    incAll->click();
    EXPECT_EQ(w->RndSrcList->count(), 0);
    EXPECT_EQ(w->RndDestList->count(), 10);
    EXPECT_FALSE(inc->isEnabled() || incAll->isEnabled());
    excAll->click();
    EXPECT_EQ(w->RndSrcList->count(), 10);
    EXPECT_FALSE(exc->isEnabled() || excAll->isEnabled());
    // A drop on "Selected:" acts as ">"; one on "Available:" as "<".
    Highlight(w->RndSrcList, {"2022 Q2"});
    emit static_cast<TChooserList*>(w->RndDestList)->droppedFromOther();
    EXPECT_EQ(Lines(w->RndDestList), QStringList{"2022-06-14: 2022 Q2"});
    Highlight(w->RndDestList, {"2022 Q2"});
    emit static_cast<TChooserList*>(w->RndSrcList)->droppedFromOther();
    EXPECT_EQ(w->RndDestList->count(), 0);
    // Moving events neither marks the chart modified nor regenerates it.
    EXPECT_FALSE(w->Modified);
}

TEST_F(CvsTTest, PleaseMessagesSwitchPages)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsTForm* w = OpenWindow();
    dlg.expectMessage("Please define at least one data series before viewing the chart.");
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    EXPECT_EQ(w->PageControl->currentWidget(), w->Pg_Series);
    AddSeries(w, "PCE", "MW-2");
    dlg.expectMessage("Please select at least one monitoring event before viewing the chart.");
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    EXPECT_EQ(w->PageControl->currentWidget(), w->Pg_Events);
    EXPECT_EQ(dlg.pending(), 0u);
}

// The abscissa: date order whatever the order of picking, years since the
// first event, labels that move no point.
TEST_F(CvsTTest, AbscissaInDateOrderAndYears)
{
    pd::ScriptedDialogs dlg;  // an unscripted box fails the test
    TTrendsCvsTForm* w = OpenWindow();
    AddSeries(w, "PCE", "MW-2");
    Highlight(w->RndSrcList, {"2024 Q2"});
    w->EventChooser->IncludeBtn->click();
    Highlight(w->RndSrcList, {"2019 Q1", "2020 Q2"});
    w->EventChooser->IncludeBtn->click();
    w->DefineEventsForAbscissaArray();
    std::vector<double> a;
    for (int k = 1; k <= w->AbscissaCount; ++k)
        a.push_back(w->AbscissaValues[size_t(k)].X);
    w->RndDestList->clear();
    w->FillMonitoringEventListBoxes();
    Highlight(w->RndSrcList, {"2020 Q2", "2019 Q1", "2024 Q2"});
    w->EventChooser->IncludeBtn->click();
    w->DefineEventsForAbscissaArray();
    ASSERT_EQ(w->AbscissaCount, 3);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(w->AbscissaValues[size_t(k)].X, a[size_t(k - 1)]);
    EXPECT_EQ(w->EventEntries[1].Name, "2019 Q1");
    EXPECT_EQ(w->AbscissaValues[1].X, 0.0);
    const double days = QDate(2019, 3, 12).daysTo(QDate(2020, 6, 16));
    EXPECT_NEAR(w->AbscissaValues[2].X, days / 365.25, 1e-12);
    EXPECT_EQ(w->AbscissaValues[2].Label, "2020-06-16");

    // Relabelling: event names, then none; no x moves.
    Select(w->EventLabelComboBox, "Event Name");
    EXPECT_EQ(w->AbscissaValues[2].Label, "2020 Q2");
    Select(w->EventLabelComboBox, "none");
    EXPECT_EQ(w->AbscissaValues[3].Label, "");
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(w->AbscissaValues[size_t(k)].X, a[size_t(k - 1)]);

    // Days: the time-unit combo rebuilds the abscissa and the axis title.
    w->PageControl->setCurrentWidget(w->Pg_Data);
    Select(w->TimeUnitsComboBox2, "days");
    EXPECT_EQ(w->TimeUnitsComboBox->currentText(), "days");
    EXPECT_EQ(w->Chart.BottomAxis.Title.Text, "Time (days)");
    EXPECT_EQ(w->AbscissaValues[2].X, days);
    EXPECT_TRUE(w->Modified);
}

// An event 365 days after the first sits at 365 days in years; events of one
// date go by description; an undated one comes last with no point.
TEST_F(CvsTTest, SameDateAndUndatedEvents)
{
    pd::ScriptedDialogs dlg;  // an unscripted box fails the test
    AddEvent("2019 Q1", "Year Later", "2020-03-11", 0.5);
    AddEvent("2019 Q1", "B same day", "2020-06-16", 2.0);
    AddEvent("2019 Q1", "A same day", "2020-06-16", 3.0);
    AddEvent("2019 Q1", "Undated", "", 4.0);
    TTrendsCvsTForm* w = OpenWindow();
    AddSeries(w, "PCE", "MW-2");
    Highlight(w->RndSrcList, {"Undated", "B same day", "2019 Q1", "A same day", "Year Later"});
    w->EventChooser->IncludeBtn->click();
    EXPECT_EQ(w->RndDestList->count(), 5);
    w->PageControl->setCurrentWidget(w->Pg_Data);
    const QTableWidget* g = w->DataGrid;
    ASSERT_EQ(g->rowCount(), 8);
    EXPECT_EQ(Cell(g, 0, 1), "Monitoring Event");
    EXPECT_EQ(Cell(g, 1, 1), "Date");
    EXPECT_EQ(Cell(g, 2, 0), "MW-2");
    EXPECT_EQ(Cell(g, 2, 1), "PCE");
    const QStringList names = {"2019 Q1", "Year Later", "A same day", "B same day", "Undated"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Cell(g, 0, k + 3), names[k]) << k;
    EXPECT_EQ(Cell(g, 1, 7), "undefined");
    EXPECT_EQ(Cell(g, 2, 7), "n/a");
    EXPECT_EQ(w->AbscissaCount, 4);
    EXPECT_NEAR(w->AbscissaValues[2].X, 365.0 / 365.25, 1e-12);
    // Each event charts its own values.
    const double first = Cell(g, 2, 3).toDouble();
    EXPECT_GT(first, 0);
    EXPECT_NEAR(Cell(g, 2, 4).toDouble(), 0.5 * first, 1e-6 * first);
    EXPECT_NEAR(Cell(g, 2, 5).toDouble(), 3.0 * first, 1e-6 * first);
    EXPECT_NEAR(Cell(g, 2, 6).toDouble(), 2.0 * first, 1e-6 * first);
}

// Two events with one description chart their own values, and a saved file
// holds both ids.
TEST_F(CvsTTest, EventsSharingADescription)
{
    pd::ScriptedDialogs dlg;
    const QString twin = AddEvent("2019 Q1", "2019 Q1", "2019-04-01", 2.0);
    TTrendsCvsTForm* w = OpenWindow();
    AddSeries(w, "PCE", "MW-2");
    Highlight(w->RndSrcList, {"2019 Q1"});
    ASSERT_EQ(w->RndSrcList->selectedItems().size(), 2);
    w->EventChooser->IncludeBtn->click();
    w->PageControl->setCurrentWidget(w->Pg_Data);
    const double a = Cell(w->DataGrid, 2, 3).toDouble(), b = Cell(w->DataGrid, 2, 4).toDouble();
    EXPECT_GT(a, 0);
    EXPECT_NEAR(b, 2 * a, 1e-6 * a);
    EXPECT_EQ(w->EventEntries[1].ID, EventID("2019 Q1"));
    EXPECT_EQ(w->EventEntries[2].ID, twin);
    const QString path = proj + "/twin.ct";
    dlg.expectFile(path);
    ASSERT_TRUE(w->HM_SaveAsClick());
    const QString text = QString::fromLatin1(Bytes(path));
    EXPECT_TRUE(text.contains(QString::number(twin.toInt())));
    EXPECT_TRUE(text.contains(QString::number(EventID("2019 Q1").toInt())));
    // Reopened: both events are selected again.
    dlg.expectFile(path);
    ASSERT_TRUE(w->HM_OpenClick());
    EXPECT_EQ(w->RndDestList->count(), 2);

    // An event deleted since it was selected: the message and "00000".
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "RND_CHEM.dbf", QString());
        t.open();
        ASSERT_TRUE(LocateField(t, "RNC_ID", twin, false));
        t.deleteRecord();
        t.close();
    }
    dlg.expectMessage("ERROR - Event 2019 Q1 was not found in RND_CHEM.dbf: "
                      "TrendsCvsTForm.DefineEventsForAbscissaArray");
    w->DefineEventsForAbscissaArray();
    EXPECT_EQ(w->EventEntryCount, 2);
    EXPECT_EQ(w->AbscissaCount, 1);
    EXPECT_EQ(w->EventEntries[2].ID, "00000");
    EXPECT_EQ(w->EventEntries[2].DateText, "undefined");
    EXPECT_EQ(dlg.pending(), 0u);
}

// A non-detect charted in ug/L keeps its "<" with the limit converted; an
// empty CONC is no point, never "<999".
TEST_F(CvsTTest, NonDetectsAndEmptyValues)
{
    pd::ScriptedDialogs dlg;  // an unscripted box fails the test
    SetConc("2019 Q2", "MW-2", "PCE", "<1", "00010");
    SetConc("2019 Q3", "MW-2", "PCE", "");
    TTrendsCvsTForm* w = OpenWindow();
    AddSeries(w, "PCE", "MW-2");
    Highlight(w->RndSrcList, {"2019 Q1", "2019 Q2", "2019 Q3"});
    w->EventChooser->IncludeBtn->click();
    w->PageControl->setCurrentWidget(w->Pg_Data);
    Select(w->ConcUnitsComboBox2, "ug/L");
    EXPECT_EQ(Cell(w->DataGrid, 2, 4), "<1000");
    EXPECT_EQ(Cell(w->DataGrid, 2, 5), "");
    EXPECT_EQ(w->Series[1].ConcTexts[3], "");
}

TEST_F(CvsTTest, ChartFileSavedReopenedAndSavedAgainIsTheSame)
{
    pd::ScriptedDialogs dlg;
    TTrendsCvsTForm* w = OpenWindow();
    AddSeries(w, "PCE", "MW-2");
    AddSeries(w, "TCE", "MW-4");
    Highlight(w->RndSrcList, {"2019 Q1", "2021 Q2", "2024 Q2"});
    w->EventChooser->IncludeBtn->click();
    Select(w->TimeUnitsComboBox, "days");
    const QString a = proj + "/a.ct", b = proj + "/b.ct";
    dlg.expectFile(a);
    ASSERT_TRUE(w->HM_SaveAsClick());
    dlg.expectFile(a);
    ASSERT_TRUE(w->HM_OpenClick());
    EXPECT_FALSE(w->Modified);
    EXPECT_EQ(w->SeriesCount, 2);
    EXPECT_EQ(w->Series[2].Title, "2.  TCE:  MW-4");
    EXPECT_EQ(w->Series[2].LegendTitle, "TCE: MW-4");
    EXPECT_EQ(w->TimeUnitsComboBox->currentText(), "days");
    EXPECT_EQ(Lines(w->RndDestList),
              QStringList({"2019-03-12: 2019 Q1", "2021-06-15: 2021 Q2", "2024-06-11: 2024 Q2"}));
    EXPECT_EQ(w->PageControl->currentWidget(), w->Pg_Series);
    dlg.expectFile(b);
    ASSERT_TRUE(w->HM_SaveAsClick());
    EXPECT_FALSE(Bytes(a).isEmpty());
    EXPECT_EQ(Bytes(a), Bytes(b));

    // Another format number: the reader's message, then a new chart.
    QByteArray bad = Bytes(a);
    const int eol = bad.indexOf('\n');
    bad.replace(eol + 1, 5, "    3");
    const QString c = proj + "/c.ct";
    {
        QFile f(c);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
    }
    dlg.expectFile(c);
    dlg.expectMessage("ERROR: Invalid C vs. T chart file.");
    dlg.expectMessage("The chart file was not opened - a new chart was created.");
    EXPECT_FALSE(w->HM_OpenClick());
    EXPECT_EQ(w->SeriesCount, 0);
    EXPECT_EQ(w->RndDestList->count(), 0);
    EXPECT_EQ(w->ChartFileName, "Untitled");
    EXPECT_EQ(dlg.pending(), 0u);
}

// Station templates, an empty station table, and the change flags.
TEST_F(CvsTTest, StationsTemplatesAndActivation)
{
    pd::ScriptedDialogs dlg;  // an unscripted box fails the test
    TTrendsCvsTForm* w = OpenWindow();
    AddSeries(w, "PCE", "MW-2");
    Highlight(w->RndSrcList, {"2019 Q1", "2020 Q2"});
    w->EventChooser->IncludeBtn->click();
    ShowChart(w);
    ASSERT_TRUE(w->Stored.Valid);
    // A flowpath template flag does not hold up the drawing; a station one does
    // until activation consumes it.
    RefreshFlags[rcFlowpathTemplates][rwCvsT] = true;
    w->RefreshChart();
    EXPECT_TRUE(w->Stored.Valid);
    RefreshFlags[rcStationTemplates][rwCvsT] = true;
    w->RefreshChart();
    EXPECT_FALSE(w->Stored.Valid);
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "TMP_STN.dbf", QString());
        t.open();
        t.append();
        SetFieldText(t, "TMS_ID", "00077");
        SetFieldText(t, "TMS_DESC", "Added Later");
        t.post();
        t.close();
    }
    w->Modified = false;
    w->FormActivate();
    EXPECT_FALSE(RefreshFlags[rcStationTemplates][rwCvsT]);
    EXPECT_TRUE(RefreshFlags[rcFlowpathTemplates][rwCvsT]);
    EXPECT_GE(w->StnTemplateComboBox->findText("Added Later"), 0);
    EXPECT_TRUE(w->Modified);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->Stored.Valid);

    // Stations deleted: the station list is "none" and the series undefined.
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "STATIONS.dbf", QString());
        t.open();
        t.emptyTable();
        t.close();
    }
    RefreshFlags[rcStations][rwCvsT] = true;
    w->FormActivate();
    ASSERT_EQ(w->StationComboBox->count(), 1);
    EXPECT_EQ(w->StationComboBox->itemText(0), "none");
    EXPECT_EQ(w->StnIDs[1], "00000");
    EXPECT_EQ(w->Series[1].StationID, "00000");
    EXPECT_FALSE(w->Series[1].Defined);
    EXPECT_EQ(w->SeriesListBox->item(0)->text(), "1.  undefined");
}

// The source decay of the example site: the trend of ln C over time of PCE at
// MW-2 over the ten events, by the window's own series and abscissa.
double SourceDecay(TTrendsCvsTForm* w)
{
    w->EventChooser->IncAllBtn->click();
    w->RegenerateAllChartParams();
    double r2 = 0, slope = 0, intercept = 0;
    int code = -1;
    CalcRegressionCoefficients(w->Series, w->SeriesCount, w->AbscissaCount, 1, r2, slope, intercept,
                               w->AbscissaValues, code);
    EXPECT_EQ(code, RegressionDone);
    EXPECT_EQ(w->AbscissaCount, 10);
    return slope;
}

TEST_F(CvsTTest, SourceDecayOfTheExampleSite)
{
    pd::ScriptedDialogs dlg;  // an unscripted box fails the test
    TTrendsCvsTForm* w = OpenWindow();
    AddSeries(w, "PCE", "MW-2");
    EXPECT_NEAR(SourceDecay(w), -0.15, 0.015);
}

TEST_F(CvsTTest, SourceDecayWithoutNoise)
{
    pd::ScriptedDialogs dlg;  // an unscripted box fails the test
    const QString maker = BuildFolder() + "/tools/pd_make_example";
    const QString params = qEnvironmentVariable("PD_SOURCE_DIR") + "/examples/AttenuationSite.params";
    if (!QFileInfo::exists(maker) || !QFileInfo::exists(params))
        GTEST_SKIP() << "no example generator in this build";
    MainForm->CloseChild(TChildKind::SiteMap);
    const QString gen = root + "/gen";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(maker, {"--params", params, "--bin", prog, "--out", gen, "--set", "noise/concentration_percent=0"});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    QDir(proj).removeRecursively();
    ASSERT_TRUE(projectcopy::CopyProject(gen, proj));
    OpenProject();
    TTrendsCvsTForm* w = OpenWindow();
    AddSeries(w, "PCE", "MW-2");
    EXPECT_NEAR(SourceDecay(w), -0.150, 0.001);
}

} // namespace

// The chemistry event windows driven offscreen from the project window on a
// copy of the example site: Events, the chooser, the list editor through its
// button, Edit Data, values typed, Next, OK.
#include "Commands.h"
#include "DbfGrid.h"
#include "EditorTestSupport.h"
#include "GWElevRound.h"
#include "ProjGWElevRounds.h"
#include "ProjGWElevRoundsDesc.h"
#include "ProjMCLs.h"
#include "ProjRegions.h"
#include "ProjRegionsDesc.h"
#include "RegionsData.h"
#include "ProjRounds.h"
#include "ProjRoundsDesc.h"
#include "RoundSingleColumn.h"
#include "SiteMapForm.h"
#include "SiteMapView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace projdb_test;

// Fixture for the event-window tests; it adds only a row lookup to the shared editor fixture.
class EventWindowsTest : public WithProjectDbCommands<EditorTest> {
protected:
    // Returns the first row whose trimmed text in `field` equals `text`, scanning top down, or -1
    // when none does.
    static int RowNamed(TDbfGrid* grid, const QString& field, const QString& text)
    {
        for (int r = 0; r < grid->RowCount(); ++r)
            if (grid->CellText(r, field).trimmed() == text)
                return r;
        return -1;
    }
};

// Adds a chemistry event through the chooser and its list editor, fills two chemical values for
// the first station, then checks every table the save touched.
TEST_F(EventWindowsTest, AnEventAddedAndFilledThroughTheWindows)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    // The example is copied and then opened through Project > Open, with the file dialog answered
    // with ProjectFileName.
    ASSERT_NO_FATAL_FAILURE(ExampleCopy());
    dlg->expectFile(ProjectFileName);
    MainForm->PM_Open->trigger();
    ASSERT_TRUE(SiteMapFormIsOpen);
    ASSERT_TRUE(SiteMapForm->SB_RndData->isEnabled());
    const int events = ChemRoundCount;
    // At least one event must already exist, because the new event's id is computed as events + 1.
    ASSERT_GT(events, 0);

    ModalDriver modal;
    QString firstStation, firstChemical, secondChemical;
    modal.Expect("ProjRoundsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjRoundsForm*>(w);
        // The chooser's combo lists one entry per existing event.
        EXPECT_EQ(f->RoundComboBox->count(), events);
        EXPECT_TRUE(f->DataBtn->isEnabled());
        // The last station template entry is "All stations".
        EXPECT_EQ(f->StnTemplateComboBox->itemText(f->StnTemplateComboBox->count() - 1), "All stations");
        SaveScreenshot(f, "EventChooser");
        // The rest runs in the chooser's own loop, so its windows can come up.
        QTimer::singleShot(0, f, [&, f] {
            modal.Expect("ProjRoundsDescForm", [&](QWidget* w2) {
                auto* e = static_cast<TProjRoundsDescForm*>(w2);
                TDbfGrid* grid = e->RoundDBGrid;
                EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Event Name");
                EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Event Date");
                // Append then edit row 0 (name) and row 1 (date) of the new line, as the header
                // checks above confirm.
                e->AppendBtn->click();
                const int row = grid->CurrentRow();
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 0), "Autumn 2030"));
                dlg->expectMessage("'2030-9-31' is not a valid date.");
                // An impossible date is refused and setData returns false. The valid date, typed
                // without leading zeros, is stored padded as 2030-09-30.
                EXPECT_FALSE(grid->model()->setData(grid->model()->index(row, 1), "2030-9-31"));
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 1), "2030-9-30"));
                EXPECT_EQ(e->StatusPanel0->text(), "Modified");
                SaveScreenshot(e, "EventListEditor");
                e->OKBtn->click();
            });
            f->SB_Rounds->click();
            // After the list editor's OK, the chooser's combo has gained the new event.
            EXPECT_EQ(f->RoundComboBox->count(), events + 1);
            const int i = f->RoundComboBox->findText("Autumn 2030");
            ASSERT_GE(i, 0);
            f->RoundComboBox->setCurrentIndex(i);
            // The index is set and the change handler is called explicitly, so the chooser acts on
            // the new event before Edit Data.
            f->RoundComboBoxChange(i);
            modal.Expect("RoundSingleColumnForm", [&](QWidget* w3) {
                auto* g = static_cast<TRoundSingleColumnForm*>(w3);
                TDbfGrid* grid = g->RoundDBGrid;
                EXPECT_EQ(g->windowTitle(), "Autumn 2030");
                EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Station");
                // The first two chemicals are remembered. Grid column 1 shows the selected one,
                // which starts as the first.
                firstChemical = g->ColumnComboBox->itemText(0);
                secondChemical = g->ColumnComboBox->itemText(1);
                EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), firstChemical);
                firstStation = grid->CellText(0, "NAME_FLD").trimmed();
                dlg->expectMessage("0 is not a valid concentration value.");
                // Zero is refused as a concentration with the expected message.
                EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 1), "0"));
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 1), "-.25"));
                // A negative entry is stored as a less-than value: "-.25" becomes "<0.25".
                EXPECT_EQ(grid->CellText(0, "CONC"), "<0.25");
                // Next moves the column combo to index 1. The grid then shows the second chemical,
                // and the same station row is filled for it.
                g->NextBtn->click();
                EXPECT_EQ(g->ColumnComboBox->currentIndex(), 1);
                EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), secondChemical);
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 1), "3.5"));
                SaveScreenshot(g, "EventGrid");
                g->OKBtn->click();
            });
            // Edit Data raises the grid window. Close then ends the chooser after that window's
            // OK.
            f->DataBtn->click();
            f->CloseBtn->click();
        });
    });
    SiteMapForm->SB_RndData->click();
    EXPECT_EQ(modal.Pending(), 0u);

    const QString id = StoredField("RND_CHEM.dbf", "RNC_DESC", "Autumn 2030", "RNC_ID");
    // The new event takes the next id after the existing ones. With 5 events, the expected value
    // is IntToIDString(6).
    ASSERT_EQ(id, IntToIDString(events + 1));
    EXPECT_EQ(StoredField("RND_CHEM.dbf", "RNC_ID", id, "RNC_SDATE"), "2030-09-30");
    EXPECT_EQ(StoredField("RND_CHEM.dbf", "RNC_ID", id, "DEFAULT"), "True");
    // A new event is stored as the default, with its columns set to chemicals.
    EXPECT_EQ(StoredField("RND_CHEM.dbf", "RNC_ID", id, "COL_FLDS"), "CHEMICALS");
    EXPECT_EQ(ChemRoundCount, events + 1);
    const QString stn = StoredField("STATIONS.dbf", "STN_NAME", firstStation, "STN_ID");
    const QString chem1 = StoredField("CHEMLIST.dbf", "CHEM_SNAME", firstChemical, "CHEM_ID");
    const QString chem2 = StoredField("CHEMLIST.dbf", "CHEM_SNAME", secondChemical, "CHEM_ID");
    const std::vector<std::string> rows = Stored("RNC" + id + ".dbf");
    // The event's own table holds exactly two rows, one per chemical typed. Each row begins
    // "station id|chemical id|value|".
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].starts_with((stn + "|" + chem1 + "|<0.25|").toStdString())) << rows[0];
    EXPECT_TRUE(rows[1].starts_with((stn + "|" + chem2 + "|3.5|").toStdString())) << rows[1];
    // Association tables carry event numbers between dots in ASSOC_ID. With 5 existing events the
    // new mark is ".6.", and the station and both chemicals must contain it.
    const QString mark = "." + QString::number(events + 1) + ".";
    EXPECT_TRUE(StoredField("StnA_RNC.dbf", "ID_FLD", stn, "ASSOC_ID").contains(mark));
    EXPECT_TRUE(StoredField("ChmA_RNC.dbf", "ID_FLD", chem1, "ASSOC_ID").contains(mark));
    EXPECT_TRUE(StoredField("ChmA_RNC.dbf", "ID_FLD", chem2, "ASSOC_ID").contains(mark));
    // No InsRecs table may remain in the project folder after the save.
    EXPECT_FALSE(TableFileExists(proj, "InsRecs.dbf"));
}

// Opens the chooser from the Chemistry menu four times, faking empty station and chemical lists
// through the globals, and checks which warning each case shows.
TEST_F(EventWindowsTest, TheMenuOpensTheChooserAfterTheWarnings)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(ExampleCopy());
    dlg->expectFile(ProjectFileName);
    MainForm->PM_Open->trigger();
    ASSERT_TRUE(SiteMapFormIsOpen);
    ASSERT_TRUE(MainForm->CM_Rounds->isEnabled());
    // The real counts are kept so they can be restored after the loop overwrites the globals.
    const int stations = StationCount, chemicals = ChemicalCount;
    struct Case {
        int stations, chemicals;
        const char* warning; // nullptr: none
    };
    const Case cases[] = {
        {stations, chemicals, nullptr},
        {stations, 0, "Warning - there are no chemicals defined in the project list."},
        {0, chemicals, "Warning - there are no monitoring stations defined in the project list."},
        {0, 0, "Warning - there are no monitoring stations or chemicals defined in the project list."}};
    for (const Case& c : cases) {
        StationCount = c.stations;
        ChemicalCount = c.chemicals;
        // A message is expected only for cases that carry a warning; the first case, with both
        // lists present, raises none.
        if (c.warning)
            dlg->expectMessage(c.warning);
        ModalDriver modal;
        // The chooser is closed at once; only its appearing is being tested.
        modal.Expect("ProjRoundsForm", [](QWidget* w) { static_cast<TProjRoundsForm*>(w)->CloseBtn->click(); });
        MainForm->CM_Rounds->trigger(); // the warning does not stop the chooser
        EXPECT_EQ(modal.Pending(), 0u);
    }
    // Restoring the globals keeps later steps and tests from seeing the faked counts.
    StationCount = stations;
    ChemicalCount = chemicals;
    // Opening and closing the chooser four times leaves the scratch table empty.
    EXPECT_EQ(Rows(WorkTableFolder(), "TEMPTABL.dbf").size(), 0u);
}

// Enters one MCL through the project window and checks the stored value, the chemical association,
// the single repaint and the refusal when no chemicals exist.
TEST_F(EventWindowsTest, MCLsTypedThroughTheProjectWindow)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(ExampleCopy());
    dlg->expectFile(ProjectFileName);
    MainForm->PM_Open->trigger();
    ASSERT_TRUE(SiteMapFormIsOpen);
    ASSERT_TRUE(SiteMapForm->SB_ProjMCLs->isEnabled());
    ASSERT_GT(ChemicalCount, 0);
    ModalDriver modal;
    QString chemical;
    modal.Expect("ProjMCLsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjMCLsForm*>(w);
        TDbfGrid* grid = f->MCLDBGrid;
        EXPECT_EQ(f->windowTitle(), "Project MCLs");
        // The column group is hidden, and the apply button reads "Apply to All".
        EXPECT_FALSE(f->ColumnGroupBox->isVisible());
        EXPECT_TRUE(f->ApplyBtn->isVisible());
        EXPECT_EQ(f->ApplyBtn->text(), "Apply to All");
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Chemical");
        EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "MCL Value");
        EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Units");
        chemical = grid->CellText(0, "NAME_FLD").trimmed();
        dlg->expectMessage("-0.5 is not a valid concentration value.");
        // A negative MCL is refused here, unlike the regional grid below, where "-0.5" is accepted
        // as "<0.5".
        EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 1), "-0.5"));
        // ".75" is accepted and stored as "0.75".
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 1), ".75"));
        EXPECT_EQ(f->StatusPanel0->text(), "Modified");
        SaveScreenshot(f, "MCLGrid");
        f->OKBtn->click();
    });
    // OK repaints the site map once.
    QApplication::processEvents();
    // The counter watches MapView's events through an event filter.
    PaintCounter paints;
    SiteMapForm->MapView->installEventFilter(&paints);
    SiteMapForm->SB_ProjMCLs->click();
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_TRUE(SiteMapSkipPaint);
    QApplication::processEvents();
    // Once events are processed after OK, exactly one paint has reached the map view.
    EXPECT_EQ(paints.count, 1);
    SiteMapForm->MapView->removeEventFilter(&paints);
    const QString id = StoredField("CHEMLIST.dbf", "CHEM_SNAME", chemical, "CHEM_ID");
    EXPECT_EQ(StoredField("MCL00001.dbf", "CHEM_ID", id, "CONC"), "0.75");
    // The first MCL table's number is marked in the chemical's ASSOC_ID as ".1.".
    EXPECT_TRUE(StoredField("ChmA_MCL.dbf", "ID_FLD", id, "ASSOC_ID").contains(".1."));

    // Without chemicals the button refuses.
    const int chemicals = ChemicalCount;
    // Zeroing the global makes the menu refuse with the expected message. The real count is
    // restored right after.
    ChemicalCount = 0;
    dlg->expectMessage("There are no chemicals in the Project Database.");
    MainForm->CM_MCLs->trigger();
    ChemicalCount = chemicals;
}

// Adds a regional series through the regions chooser and its list editor, then enters one
// concentration and checks the stored series, its table and the chemical association.
TEST_F(EventWindowsTest, ARegionalSeriesAddedAndFilledThroughTheWindows)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(ExampleCopy());
    dlg->expectFile(ProjectFileName);
    MainForm->PM_Open->trigger();
    ASSERT_TRUE(SiteMapFormIsOpen);
    ASSERT_TRUE(SiteMapForm->SB_RegData->isEnabled());
    ASSERT_TRUE(MainForm->CM_Regions->isEnabled());
    const int series = RegionCount;
    ModalDriver modal;
    QString chemical;
    modal.Expect("ProjRegionsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjRegionsForm*>(w);
        EXPECT_EQ(f->windowTitle(), "Edit Regional Concentration Data");
        // The chooser lists one entry per existing series, with the station template and column
        // choice hidden.
        EXPECT_EQ(f->RoundComboBox->count(), series);
        EXPECT_EQ(f->SB_Rounds->toolTip(), "Edit Monitoring Round Descriptions");
        EXPECT_FALSE(f->StnTemplateGroupBox->isVisible());
        EXPECT_FALSE(f->ColumnRadioGroup->isVisible());
        SaveScreenshot(f, "RegionChooser");
        // As in the event test, the rest runs from a zero-delay timer, so the chooser's windows
        // can come up inside it.
        QTimer::singleShot(0, f, [&, f] {
            modal.Expect("ProjRegionsDescForm", [&](QWidget* w2) {
                auto* e = static_cast<TProjRegionsDescForm*>(w2);
                TDbfGrid* grid = e->RoundDBGrid;
                EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                          "Regional Series Name");
                e->AppendBtn->click();
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(grid->CurrentRow(), 0), "Far field"));
                SaveScreenshot(e, "RegionListEditor");
                e->OKBtn->click();
            });
            // After the list editor's OK, the new series can be found by name in the chooser's
            // combo.
            f->SB_Rounds->click();
            const int i = f->RoundComboBox->findText("Far field");
            ASSERT_GE(i, 0);
            f->RoundComboBox->setCurrentIndex(i);
            f->RoundComboBoxChange(i);
            modal.Expect("RegionsDataForm", [&](QWidget* w3) {
                auto* g = static_cast<TRegionsDataForm*>(w3);
                TDbfGrid* grid = g->RegionDBGrid;
                EXPECT_EQ(g->windowTitle(), "Far field");
                EXPECT_FALSE(g->ColumnGroupBox->isVisible());
                EXPECT_EQ(g->DefaultUnitsGroupBox->title(), "Default Concentration Units");
                EXPECT_FALSE(g->ApplyBtn->isVisible());
                // Column 1 of the data grid is headed by the series name rather than by a
                // chemical.
                EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Far field");
                chemical = grid->CellText(0, "NAME_FLD").trimmed();
                // Here a negative value is accepted and shown as a less-than value: "-0.5" becomes
                // "<0.5".
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 1), "-0.5"));
                EXPECT_EQ(grid->CellText(0, "CONC"), "<0.5");
                SaveScreenshot(g, "RegionalGrid");
                g->OKBtn->click();
            });
            f->DataBtn->click();
            f->CloseBtn->click();
        });
    });
    MainForm->CM_Regions->trigger();
    EXPECT_EQ(modal.Pending(), 0u);
    const QString id = StoredField("GRP_REG.dbf", "GRR_DESC", "Far field", "GRR_ID");
    // The new series takes the id after the existing ones, as with events.
    ASSERT_EQ(id, IntToIDString(series + 1));
    EXPECT_EQ(RegionCount, series + 1);
    EXPECT_EQ(StoredField("GRP_REG.dbf", "GRR_ID", id, "DEFAULT"), "True");
    const QString chem = StoredField("CHEMLIST.dbf", "CHEM_SNAME", chemical, "CHEM_ID");
    // The series' own table stores the value as "<0.5" for the chemical of row 0.
    EXPECT_EQ(StoredField("GRR" + id + ".dbf", "CHEM_ID", chem, "CONC"), "<0.5");
    // With 3 existing series, the chemical's ASSOC_ID must contain ".4.".
    EXPECT_TRUE(StoredField("ChmA_GRR.dbf", "ID_FLD", chem, "ASSOC_ID").contains("." + QString::number(series + 1) + "."));
    EXPECT_EQ(Rows(WorkTableFolder(), "TEMPTABL.dbf").size(), 0u);
}

// Adds a groundwater elevation event through its chooser and list editor, enters one elevation
// with a unit, and checks the stored event, its table and the station association.
TEST_F(EventWindowsTest, AnElevationEventAddedAndFilledThroughTheWindows)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(ExampleCopy());
    dlg->expectFile(ProjectFileName);
    MainForm->PM_Open->trigger();
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_FALSE(SiteMapForm->SB_GWElevs->isVisible()); // reached through its open routine only
    // The event count is read from the chooser's combo, since this test uses no global count for
    // elevation events.
    int events = 0;
    ModalDriver modal;
    QString station;
    modal.Expect("ProjGWElevRoundsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjGWElevRoundsForm*>(w);
        events = f->RoundComboBox->count();
        EXPECT_EQ(f->windowTitle(), "Groundwater Elevation Monitoring Events");
        EXPECT_FALSE(f->ChemTemplateGroupBox->isVisible());
        SaveScreenshot(f, "GWElevChooser");
        QTimer::singleShot(0, f, [&, f] {
            modal.Expect("ProjGWElevRoundsDescForm", [&](QWidget* w2) {
                auto* e = static_cast<TProjGWElevRoundsDescForm*>(w2);
                TDbfGrid* grid = e->RoundDBGrid;
                EXPECT_EQ(e->windowTitle(), "Groundwater Elevation Monitoring Event Descriptions");
                EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Event Date");
                e->AppendBtn->click();
                const int row = grid->CurrentRow();
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 0), "Low water 2031"));
                // A date without zero padding is accepted and stored as 2031-10-02.
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 1), "2031-10-2"));
                SaveScreenshot(e, "GWElevListEditor");
                e->OKBtn->click();
            });
            f->SB_Rounds->click();
            const int i = f->RoundComboBox->findText("Low water 2031");
            ASSERT_GE(i, 0);
            f->RoundComboBox->setCurrentIndex(i);
            f->RoundComboBoxChange(i);
            modal.Expect("GWElevRoundForm", [&](QWidget* w3) {
                auto* g = static_cast<TGWElevRoundForm*>(w3);
                TDbfGrid* grid = g->RoundDBGrid;
                EXPECT_EQ(g->windowTitle(), "Low water 2031");
                EXPECT_EQ(g->DefaultUnitsGroupBox->title(), "Default Units");
                EXPECT_EQ(g->ApplyBtn->text(), "Apply");
                EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Station");
                EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "GW Elevation");
                station = grid->CellText(0, "NAME_FLD").trimmed();
                // Row 0 starts in meters, the default units.
                EXPECT_EQ(grid->CellText(0, "UNIT_NAME").trimmed(), "meters");
                dlg->expectMessage("12a is not a valid real number.");
                // A non-numeric elevation is refused as "not a valid real number"; "+101.25" is
                // then accepted.
                EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 1), "12a"));
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 1), "+101.25"));
                // The unit cell is changed by typing the unit's name.
                EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 2), "feet"));
                SaveScreenshot(g, "GWElevGrid");
                g->OKBtn->click();
            });
            f->DataBtn->click();
            f->CloseBtn->click();
        });
    });
    MainForm->SM_GWElevs->trigger();
    EXPECT_EQ(modal.Pending(), 0u);
    const QString id = StoredField("RND_GWE.dbf", "RNG_DESC", "Low water 2031", "RNG_ID");
    ASSERT_EQ(id, IntToIDString(events + 1));
    EXPECT_EQ(StoredField("RND_GWE.dbf", "RNG_ID", id, "RNG_SDATE"), "2031-10-02");
    EXPECT_EQ(StoredField("RND_GWE.dbf", "RNG_ID", id, "DEFAULT"), "True");
    const QString stn = StoredField("STATIONS.dbf", "STN_NAME", station, "STN_ID");
    // The event table holds exactly one row, pinned in full: station id, an empty second field,
    // 101.25, and the id recorded for the chosen unit.
    EXPECT_EQ(Stored("RNG" + id + ".dbf"), (std::vector<std::string>{(stn + "||101.25|00031|").toStdString()}));
    EXPECT_TRUE(StoredField("StnA_RNG.dbf", "ID_FLD", stn, "ASSOC_ID").contains("." + QString::number(events + 1) + "."));
    // The scratch table is empty once the windows close.
    EXPECT_EQ(Rows(WorkTableFolder(), "TEMPTABL.dbf").size(), 0u);
}

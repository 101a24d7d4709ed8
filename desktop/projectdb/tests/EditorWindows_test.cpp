// The three editors driven offscreen through the project window, its
// buttons and the main window's menus, on a copy of the example site.
#include "../../testsupport/GridKeys.h"
#include "../../testsupport/SaveFaults.h"
#include "Commands.h"
#include "DbfGrid.h"
#include "EditorTestSupport.h"
#include "ProjChemicals.h"
#include "ProjCoords.h"
#include "ProjStations.h"
#include "SiteMapView.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <cerrno>
#include <map>

using namespace projdb_test;

// The grid row of the station named `name` (STN_NAME trimmed); -1 when none.
int StationRow(TDbfGrid* grid, const QString& name)
{
    // Scans rows top to bottom and returns the first match, so if two stations trim to the same
    // name the lower row index wins. Trimming drops surrounding spaces from the cell before
    // comparing, so a padded cell still equals the bare name.
    for (int r = 0; r < grid->RowCount(); ++r)
        if (grid->CellText(r, "STN_NAME").trimmed() == name)
            return r;
    return -1;
}

// Fixture for the editor tests. It layers the project-database commands over EditorTest and adds
// the cleanup check that several tests run last, to show an editor closed without leaving work
// tables behind.
class EditorWindowsTest : public WithProjectDbCommands<EditorTest> {
protected:
    // The project window leaves an empty scratch table (TEMP_FLD alone) and no id tables.
    bool OnlyEmptyScratchLeft()
    {
        const QString work = WorkTableFolder();
        // If either of these tables is still on disk, the check fails before the scratch table is
        // read at all.
        if (TableFileExists(work, "InsRecs.dbf") || TableFileExists(work, "DelRecs.dbf"))
            return false;
        // Both halves are required. The scratch table must have no rows, and the shared
        // GeneralTable must be bound to TEMPTABL.dbf rather than to a table an editor opened.
        return Rows(work, "TEMPTABL.dbf").empty() && ProjBaseDM->GeneralTable.tableName() == "TEMPTABL.dbf";
    }
};

// Adds a station in the station editor, then gives it an easting beyond the current map extent. It
// checks that the stored tables, the station count and the map's largest X all follow.
TEST_F(EditorWindowsTest, AStationTypedInAndPlacedMovesTheMapExtents)
{
    // Every step needs the copied example project, so the test is skipped rather than failed when
    // the build did not write it.
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    ASSERT_TRUE(SiteMapForm->SB_Stations->isEnabled());
    ASSERT_TRUE(SiteMapForm->SB_Coords->isEnabled());
    ASSERT_TRUE(SiteMapForm->SB_ProjChemicals->isEnabled());
    // The counts and the extent are captured before editing so that later checks can compare
    // against them.
    const int stations = StationCount;
    const double xMax = SiteMapXMax;
    // Each Expect pairs a window's object name with the steps to run while it is up. Pending()
    // equal to zero after the triggering click is how these tests confirm that window appeared and
    // its steps ran.
    ModalDriver modal;
    modal.Expect("ProjStationsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjStationsForm*>(w);
        TDbfGrid* grid = f->StationsDBGrid;
        EXPECT_EQ(f->nStationsBox->text(), QString::number(stations));
        EXPECT_FALSE(f->RestoreBtn->isEnabled());
        // Append puts the cursor on a new last row. With N stations its zero-based index is N:
        // with 12 stations, row 12.
        f->AppendBtn->click();
        const int row = grid->CurrentRow();
        EXPECT_EQ(row, stations);
        // The name goes in through the model as an edit would. The status panel and the count box
        // change at once, before anything is saved.
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 0), "MW-FAR"));
        EXPECT_EQ(f->StatusPanel0->text(), "Modified");
        EXPECT_EQ(f->nStationsBox->text(), QString::number(stations + 1));
        ASSERT_TRUE(gridkeys::FocusReady(grid));
        // Insert is pressed with the grid focused. The row count staying at N+1 shows the key adds
        // no second row.
        QTest::keyClick(grid, Qt::Key_Insert);
        EXPECT_EQ(grid->RowCount(), stations + 1);
        dlg->expectMessage("You must press the \"Delete\" button to delete records from this table.");
        // Ctrl+Delete in the grid is refused with the message above, and the row count is
        // unchanged.
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(grid->RowCount(), stations + 1);
        f->OKBtn->click();
    });
    SiteMapForm->SB_Stations->click();
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(StationCount, stations + 1);
    // The test treats "?" from StoredField as "no matching row". A real id proves OK stored the
    // new station.
    const QString id = StoredField("STATIONS.dbf", "STN_NAME", "MW-FAR", "STN_ID");
    ASSERT_NE(id, "?");
    // Storing the station also gave it a coordinates row, with CRD_FIELD1 still blank.
    EXPECT_EQ(StoredField("CRD00001.dbf", "STN_ID", id, "CRD_FIELD1"), "");

    // Stations > Coordinates: the new well far to the east.
    modal.Expect("ProjCoordsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjCoordsForm*>(w);
        TDbfGrid* grid = f->CoordsDBGrid;
        // Unlike StationRow, this loop compares the untrimmed cell and keeps the last match rather
        // than the first.
        int row = -1;
        for (int r = 0; r < grid->RowCount(); ++r)
            if (grid->CellText(r, "STN_NAME") == "MW-FAR")
                row = r;
        ASSERT_GE(row, 0);
        dlg->expectMessage("12a is not a valid coordinate value.");
        // A non-numeric coordinate makes setData return false and shows the message that was
        // expected just before.
        EXPECT_FALSE(grid->model()->setData(grid->model()->index(row, 1), "12a"));
        // The easting is written with one decimal. If xMax is 1200, the cell receives "6200.0".
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 1), QString::number(xMax + 5000, 'f', 1)));
        // The leading plus sign is accepted; the value is read back after OK as "100" in
        // CRD_FIELD2.
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 2), "+100"));
        EXPECT_EQ(f->StatusPanel0->text(), "Modified Table");
        // The unit combo is read but not changed, so the Easting axis keeps unit id 00022, as
        // checked after OK.
        EXPECT_EQ(f->LengthUnitComboBox->currentText(), "meters");
        f->OKBtn->click();
    });
    MainForm->SM_Coords->trigger();
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(StoredField("CRD00001.dbf", "STN_ID", id, "CRD_FIELD2"), "100");
    EXPECT_EQ(StoredField("COORDSYS.dbf", "CRD_FIELD1", "Easting", "UNIT_ID"), "00022");
    // The map extents are recomputed from stored coordinates. The maximum must be strictly greater
    // than the new well's X, so the extent reaches past the point itself.
    EXPECT_GT(SiteMapXMax, xMax + 5000);
    EXPECT_TRUE(OnlyEmptyScratchLeft());
}

// Cancel with "Save Posted Updates?" answered Yes stores the changes as OK
// does, and the map shows them at once.
TEST_F(EditorWindowsTest, UpdatesSavedOnCancelRepaintTheMap)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    // Looks a station up in the map view's own list rather than the tables, so the checks see what
    // the map holds. Returns null when no station has that trimmed name.
    auto mapped = [](const QString& name) -> const TMapStation* {
        for (const TMapStation& s : SiteMapForm->MapView->Stations())
            if (s.Name.trimmed() == name)
                return &s;
        return nullptr;
    };
    ASSERT_NE(mapped("MW-1"), nullptr);
    const double xMax = SiteMapXMax;
    ModalDriver modal;
    modal.Expect("ProjStationsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjStationsForm*>(w);
        TDbfGrid* grid = f->StationsDBGrid;
        const int row = StationRow(grid, "MW-1");
        ASSERT_GE(row, 0);
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 0), "MW-1A"));
        // Post commits the rename into the window first. Cancel then asks "Save Posted Updates?",
        // and Yes stores it.
        f->PostBtn->click();
        dlg->expectQuestion("Save Posted Updates?", pd::Answer::Yes);
        f->CancelBtn->click();
    });
    SiteMapForm->SB_Stations->click();
    EXPECT_EQ(modal.Pending(), 0u);
    // The map reflects the rename at once, without reopening the project: the old name is gone and
    // the new one is present.
    EXPECT_EQ(mapped("MW-1"), nullptr);
    EXPECT_NE(mapped("MW-1A"), nullptr);

    modal.Expect("ProjCoordsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjCoordsForm*>(w);
        TDbfGrid* grid = f->CoordsDBGrid;
        const int row = StationRow(grid, "MW-1A");
        ASSERT_GE(row, 0);
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 1), QString::number(xMax + 5000, 'f', 1)));
        f->PostBtn->click();
        dlg->expectQuestion("Save Posted Updates?", pd::Answer::Yes);
        f->CancelBtn->click();
    });
    SiteMapForm->SB_Coords->click();
    EXPECT_EQ(modal.Pending(), 0u);
    ASSERT_NE(mapped("MW-1A"), nullptr);
    // An exact double comparison holds because the typed value had one decimal and the map's X is
    // checked against the same expression.
    EXPECT_DOUBLE_EQ(mapped("MW-1A")->X, xMax + 5000);
    EXPECT_GT(SiteMapXMax, xMax + 5000);

    // Answered No: nothing stored, the map as it was.
    modal.Expect("ProjStationsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjStationsForm*>(w);
        TDbfGrid* grid = f->StationsDBGrid;
        const int row = StationRow(grid, "MW-1A");
        ASSERT_GE(row, 0);
        // This rename is posted too, but No on Cancel drops it.
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 0), "MW-1B"));
        f->PostBtn->click();
        dlg->expectQuestion("Save Posted Updates?", pd::Answer::No);
        f->CancelBtn->click();
    });
    SiteMapForm->SB_Stations->click();
    EXPECT_EQ(modal.Pending(), 0u);
    // MW-1A is still on the map, and the editor still leaves only the empty scratch table.
    EXPECT_NE(mapped("MW-1A"), nullptr);
    EXPECT_TRUE(OnlyEmptyScratchLeft());
}

// Appends a chemical through Chemistry > List and links it to the first CHEMbase entry, checking
// the stored long name and the project's chemical combo.
TEST_F(EditorWindowsTest, AChemicalLinkedThroughTheChemistryMenu)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    const int chemicals = ChemicalCount;
    QString linkedName;
    ModalDriver modal;
    modal.Expect("ProjChemicalsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjChemicalsForm*>(w);
        TDbfGrid* grid = f->ChemicalsDBGrid;
        // The category combo opens on organic chemicals, and the list must have at least one entry
        // to pick.
        EXPECT_EQ(f->ListItemsComboBox->currentText(), "organic chemicals");
        ASSERT_GT(f->ChemicalListBox->count(), 0);
        f->AppendBtn->click();
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(grid->CurrentRow(), 0), "Linked-1"));
        dlg->expectMessage("Please select a chemical from the CHEMbase list.");
        // Select with no list entry chosen is refused with the expected message.
        f->SelectBtn->click();
        f->ChemicalListBox->setCurrentRow(0);
        linkedName = f->CHEMbase.LongNames[0];
        // With the first entry chosen, Select copies its long name into CHEM_LNAME of the appended
        // row.
        f->SelectBtn->click();
        EXPECT_EQ(grid->CellText(grid->CurrentRow(), "CHEM_LNAME"), linkedName);
        f->OKBtn->click();
    });
    MainForm->CM_List->trigger();
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(ChemicalCount, chemicals + 1);
    EXPECT_EQ(StoredField("CHEMLIST.dbf", "CHEM_SNAME", "Linked-1", "CHEM_LNAME"), linkedName);
    // The project-wide chemical combo grows by one along with ChemicalCount.
    EXPECT_EQ(ChemicalListComboBox()->count(), chemicals + 1);
}

TEST_F(EditorWindowsTest, TheCoordinatesNeedStations)
{
    // A fresh project whose Site.prj holds a single description row; no stations are added.
    NewProject();
    MakeTable(proj, "Site.prj", ProjectDescFields(TProjDescRequired::None), {},
              {{"", "R-1", "Site", "", "", "", "", "2.2", "0100", ""}});
    // ProjectFileName must name Site.prj before the site map form can open on it.
    ProjectFileName = proj + "/Site.prj";
    ASSERT_TRUE(TSiteMapForm::SiteMapFormOpen());
    dlg->expectMessage("There are no monitoring stations in the Project Database.");
    // The coordinates menu stops at the message when there are no stations. No ModalDriver
    // expectation is set for a coordinates window.
    MainForm->SM_Coords->trigger();
    // Cancel leaves no work table behind.
    ModalDriver modal;
    modal.Expect("ProjStationsForm", [&](QWidget* w) { static_cast<TProjStationsForm*>(w)->CancelBtn->click(); });
    MainForm->SM_List->trigger();
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_TRUE(OnlyEmptyScratchLeft());
    // Cancelling the station list on an empty project leaves STATIONS.dbf with no rows.
    EXPECT_EQ(Stored("STATIONS.dbf").size(), 0u);
}

namespace {

using savefaults::FailAfterAReplace;

// Every table of the project folder with its rows.
std::map<QString, std::vector<std::string>> ProjectTables(const QString& folder)
{
    // Maps each .dbf file name in the folder to its rows. Comparing two snapshots with == catches
    // a changed row and also a table added or removed.
    std::map<QString, std::vector<std::string>> rows;
    for (const QFileInfo& fi : QDir(folder).entryInfoList({"*.dbf"}, QDir::Files))
        rows[fi.fileName()] = Rows(folder, fi.fileName());
    return rows;
}

} // namespace

// The station list's OK failing while its undo fails too: the window says so
// and stays with its edits, a second OK is refused with the earlier save's
// message, and Cancel closes it without asking to save. Project > Open puts
// the project back as it was; then the station list stores again.
TEST_F(EditorWindowsTest, AStationListWhoseUndoFailsIsToldAndTheNextOpenPutsTheProjectBack)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    // The snapshot taken here is what Project > Open must restore exactly.
    const auto before = ProjectTables(proj);
    const int stations = StationCount;
    QStringList shown, onCancel;
    ModalDriver modal;
    modal.Expect("ProjStationsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjStationsForm*>(w);
        TDbfGrid* grid = f->StationsDBGrid;
        // Real mouse clicks are sent instead of click(), so the buttons see press and release
        // events.
        QTest::mouseClick(f->AppendBtn, Qt::LeftButton);
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(grid->CurrentRow(), 0), "MW-NEW"));
        // Records every dialog raised from here on instead of answering from a script, so the
        // messages can be read afterwards.
        pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
        // Both flags are cleared first, so Struck afterwards reflects only this OK.
        savefaults::Replaced = savefaults::Struck = false;
        // The fault hook is installed only around the first OK and removed right after it. The
        // second OK and the later save therefore write normally.
        pd::setDbfWriteFaultHook(FailAfterAReplace);
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        pd::setDbfWriteFaultHook(nullptr);
        EXPECT_TRUE(savefaults::Struck);
        EXPECT_TRUE(f->isVisible());
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        // The window keeps its edits: N+1 rows, including MW-NEW.
        EXPECT_EQ(grid->RowCount(), stations + 1);
        EXPECT_NE(StationRow(grid, "MW-NEW"), -1);
        shown = rec.texts();
        // Clearing the record means onCancel holds only what Cancel raised; an empty list shows no
        // save question was asked.
        rec.clearCalls();
        QTest::mouseClick(f->CancelBtn, Qt::LeftButton);
        onCancel = rec.texts();
        EXPECT_FALSE(f->isVisible());
    });
    SiteMapForm->SB_Stations->click();
    EXPECT_EQ(modal.Pending(), 0u);
    // Exactly two dialogs are expected: the one from the failed save and the refusal of the second
    // OK.
    ASSERT_EQ(shown.size(), 2) << shown.join(" | ").toStdString();
    EXPECT_TRUE(savefaults::SaysTheSaveWasNotUndone(shown[0])) << shown[0].toStdString();
    EXPECT_TRUE(savefaults::RefusesOverAnUndoneSave(shown[1])) << shown[1].toStdString();
    EXPECT_EQ(onCancel, QStringList());
    // The project tables now differ from the snapshot.
    EXPECT_NE(ProjectTables(proj), before); // part old, part new

    dlg->expectFile(ProjectFileName);
    MainForm->PM_Open->trigger();
    ASSERT_TRUE(SiteMapFormIsOpen);
    // Reopening the project brings every table back to the snapshot and the station count back to
    // N.
    EXPECT_EQ(ProjectTables(proj), before);
    EXPECT_EQ(StationCount, stations);

    modal.Expect("ProjStationsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjStationsForm*>(w);
        TDbfGrid* grid = f->StationsDBGrid;
        QTest::mouseClick(f->AppendBtn, Qt::LeftButton);
        EXPECT_TRUE(grid->model()->setData(grid->model()->index(grid->CurrentRow(), 0), "MW-NEW"));
        // The same append and OK now save normally, since the hook is gone.
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
    });
    SiteMapForm->SB_Stations->click();
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(StationCount, stations + 1);
    EXPECT_NE(StoredField("STATIONS.dbf", "STN_NAME", "MW-NEW", "STN_ID"), "?");
}

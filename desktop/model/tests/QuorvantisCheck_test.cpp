/*
 * Tests the model input checks against scratch projects and the shared model globals.
 * CheckModelInputs fills a TCheckReport with ERROR and Warning rows in a fixed order.
 * CheckCellStationAssociations checks association slots against STATIONS.dbf and rewrites each
 * SELECT_FLD. CheckQuorvantisInputParams shows the report form modally and decides whether a run
 * goes on. CheckSpeciesPropsWithDMS and CheckStationAssociations repair solutes and associations
 * against the project lists. The globals carry over between tests, so each test rebuilds them
 * through ResetModel or MakeValidModel, and a modal form is answered by a zero-delay timer queued
 * before the blocking call.
 */
#include "QuorvantisCheck.h"
#include "ModelTestSupport.h"

#include "../../maps/tests/MapsTestSupport.h"
#include "../../testsupport/FailOnQtWarnings.h"
#include "../../testsupport/TabWalk.h"

#include "GeneralUtils.h"
#include "ProjectUtils.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace model_test;
using maps_test::C;
using maps_test::L;

namespace {

// A project whose STATIONS.dbf holds three stations with SELECT_FLD.
QString MakeCheckProject(const QString& name)
{
    const QString folder = ScratchFolder(name);
    // The fourth station, "Old", starts with SELECT_FLD true, so StationAssociations can show that
    // a check pass rewrites every flag and does not only add to them.
    maps_test::MakeTable(folder, "STATIONS.dbf", {C("STN_ID", 5), C("STN_NAME", 30), L("SELECT_FLD")},
                         {{"ByStnID", "STN_ID"}}, {{"00001", "MW-1", "F"}, {"00002", "MW 2", "F"},
                                                    {"00003", "Well 3", "F"}, {"00004", "Old", "T"}});
    // The code under test is pointed at this folder through ProjectFileName;
    // MissingStationsTableGoesOn points it at a folder without the table to get the open failures.
    ProjectFileName = QDir(folder).filePath("site.prj");
    return folder;
}

// Reads the table back in file order and returns the STN_ID of each row whose SELECT_FLD is true,
// so a test can see which flags a check stored.
std::vector<std::string> SelectedStations(const QString& folder)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName("STATIONS.dbf");
    t.open();
    std::vector<std::string> ids;
    for (t.first(); !t.eof(); t.next())
        if (t.getBool("SELECT_FLD"))
            ids.push_back(t.getString("STN_ID"));
    return ids;
}

// Builds a defined, transforming solute with Koc 50, so the Koc test under retardation passes
// unless a test clears it. The daughter "00000" is the no-daughter value the checks skip.
// DaughterName is "D-" plus the ID, so an error text shows which daughter was meant, e.g.
// "D-00099".
TModelSpeciesSpec Solute(const char* id, const char* name, double rate, const char* daughter = "00000")
{
    TModelSpeciesSpec s;
    s.ChemID = id;
    s.ChemName = name;
    s.Defined = true;
    s.Transformation = true;
    s.Rate = rate;
    s.Koc = 50;
    s.DaughterID = daughter;
    s.DaughterName = QStringLiteral("D-%1").arg(daughter);
    s.HalogenID = "00000";
    return s;
}

// A model that passes every test.
void MakeValidModel()
{
    // ResetModel clears what an earlier test left; every value the checks test is then set to
    // something that passes.
    ResetModel();
    GridCellCount = 10;
    GridLength = 100;
    GridWidth = 10;
    GridHeight = 5;
    ModelSpeciesCount = 1;
    // A negative rate avoids the "Rate >= 0" warning that FindingsInOrder gets for PCE at 0.1.
    ModelSpecies[1] = Solute("00011", "PCE", -0.01);
    Velocity = 1;
    BulkDensity = 1.7;
    Foc = 0.001;
    TotalPorosity = 0.3;
    Dispersivity = 10;
    SimulationTime = 20;
    // With retardation on, bulk density, foc and each solute's Koc are tested too, so all three
    // are set above.
    RetardationIncluded = true;
}

using Rows = std::vector<std::pair<std::string, std::string>>;

// Flattens a report into (kind text, message) pairs so a whole report compares in one EXPECT_EQ.
// CheckKindText gives the indented "   ERROR" and "   Warning" texts shown in the report grid.
Rows Findings(const TCheckReport& r)
{
    Rows rows;
    for (const TCheckReportLine& l : r.Lines)
        rows.emplace_back(CheckKindText(l.Kind).toStdString(), l.Text.toStdString());
    return rows;
}

// Answers the next modal dialog by clicking a button, noting what it showed.
struct ModalAnswer {
    // What the form showed just before the click, read back by the test after the modal call
    // returns.
    QString okText;
    bool okVisible = false;
    int rows = 0;
    // Must be called before the blocking call: the zero-delay timer fires inside the form's modal
    // event loop, records the OK text, its visibility and the row count, then clicks OK or Cancel.
    // The lambda captures this, so the ModalAnswer must outlive that call.
    void Click(bool ok)
    {
        QTimer::singleShot(0, [this, ok] {
            TQuorvantisCheckForm* f = QuorvantisCheckForm();
            okText = f->OKBtn->text();
            okVisible = f->OKBtn->isVisible();
            rows = f->StringGrid->rowCount();
            (ok ? f->OKBtn : f->CancelBtn)->click();
        });
    }
};

} // namespace

TEST(ModelInputCheck, FindingsInOrder)
{
    MakeCheckProject("check_order");
    MakeValidModel();
    {
        TCheckReport r;
        // The save time 10 is below the simulation time 20, and everything else is valid, so no
        // row and neither flag is set.
        CheckModelInputs({"Time =      10"}, r);
        EXPECT_TRUE(r.Lines.empty()) << r.Lines.front().Text.toStdString();
        EXPECT_FALSE(r.ErrorsFound || r.WarningsFound);
    }
    {
        // A line shows its time rounded: the time itself is tested.
        SimulationTime = 9.9996;
        TCheckReport r;
        const std::vector<double> values{9.9996};
        // With the values vector the check compares 9.9996 with the simulation time 9.9996 and
        // finds nothing. Without it, the "10" read from the text exceeds 9.9996 and one row is
        // added to the same report.
        CheckModelInputs({"Time =      10"}, r, values);
        EXPECT_TRUE(r.Lines.empty());
        CheckModelInputs({"Time =      10"}, r);
        EXPECT_EQ(r.Lines.size(), 1u);
        // Restored so the failing model below starts from the valid simulation time.
        SimulationTime = 20;
    }
    GridLength = 0;
    GridCellCount = 0;
    ModelSpeciesCount = 4;
    // A rate of 0.1 gives the warning, and the daughter 00099 matches no solute slot, so it is
    // also an error.
    ModelSpecies[1] = Solute("00011", "PCE", 0.1, "00099");   // rate >= 0 and daughter missing
    ModelSpecies[2] = TModelSpeciesSpec{};                     // undefined
    ModelSpecies[3] = Solute("00012", "TCE", -0.1, "00098");  // daughter missing, no rate warning
    ModelSpecies[3].Koc = UndefinedReal;
    ModelSpecies[4] = Solute("00013", "VC", -0.1);
    ModelSpecies[4].Halogen = true;
    ModelSpecies[4].HalogenID = "00050";
    ModelSpecies[4].HalogenName = "Chloride";
    // UndefinedReal and 0 are both taken as undefined by these checks; each gets its own ERROR
    // row.
    Velocity = UndefinedReal;
    BulkDensity = 0;
    Foc = UndefinedReal;
    TotalPorosity = 0;
    Dispersivity = 0;
    TCheckReport r;
    // Three save times: 10 passes, 30 exceeds the simulation time 20, and "Time = x" does not
    // parse.
    CheckModelInputs({"Time =      10", "Time =      30", "Time = x"}, r);
    // The order is grid, then each solute slot in index order with its own findings (slot 2 is
    // named by number because it has no name), then the flow and soil values, then the save times.
    // A save-time row quotes the whole entered line.
    const Rows expected = {
        {"   ERROR", "Total grid length is undefined"},
        {"   ERROR", "number of grid cells is undefined"},
        {"   Warning", "PCE: Rate >= 0, daughter product will never be produced"},
        {"   ERROR", "PCE: daughter product (D-00099) is not included as a model solute"},
        {"   ERROR", "Solute No. 2 has not been defined"},
        {"   ERROR", "TCE: daughter product (D-00098) is not included as a model solute"},
        {"   Warning", "TCE: Koc is not defined (retardation is included in the simulation)"},
        {"   ERROR", "VC: halogen (Chloride) is not included as a model solute"},
        {"   ERROR", "Groundwater velocity is undefined"},
        {"   ERROR", "Bulk density is undefined"},
        {"   ERROR", "foc is undefined"},
        {"   ERROR", "Total porosity is undefined"},
        {"   ERROR", "Dispersion is undefined"},
        {"   ERROR", "Time-save value (General Parameters page) = Time =      30) is greater than the total "
                    "simulation time"},
        {"   ERROR", "An invalid time value (Time = x) was entered for the time-save operation on the General "
                    "Parameters page"},
    };
    EXPECT_EQ(Findings(r), expected);
    EXPECT_TRUE(r.ErrorsFound);
    EXPECT_TRUE(r.WarningsFound);

    // Without retardation neither soil value nor Koc is tested; no solute
    // defined and no simulation time: the save times are not tested.
    ResetModel();
    GridCellCount = 10;
    GridLength = GridWidth = GridHeight = 10;
    RetardationIncluded = false;
    Velocity = 1;
    TotalPorosity = 0.3;
    Dispersivity = 1;
    // A zero simulation time counts as undefined. With it undefined, the unparsable save time
    // gives no row.
    SimulationTime = 0;
    TCheckReport r2;
    CheckModelInputs({"Time = x"}, r2);
    EXPECT_EQ(Findings(r2), (Rows{{"   ERROR", "no solutes have been defined"},
                                  {"   ERROR", "Total simulation time is undefined"}}));
}

// An undefined rate with transformation is an error for a primary solute; a
// halogen product released by another solute gets none.
TEST(ModelInputCheck, UndefinedRate)
{
    MakeCheckProject("check_rate");
    struct Case {
        bool transformation, released;
        bool error;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        MakeValidModel();
        ModelSpeciesCount = 2;
        ModelSpecies[1] = Solute("00011", "PCE", -0.01);
        ModelSpecies[1].Halogen = c.released;
        ModelSpecies[1].HalogenID = c.released ? "00020" : "00000";
        // Chloride is the solute under test: its rate is undefined in every case.
        ModelSpecies[2] = Solute("00020", "Chloride", UndefinedReal);
        ModelSpecies[2].Transformation = c.transformation;
        TCheckReport r;
        CheckModelInputs({}, r);
        const Rows expected = c.error ? Rows{{"   ERROR", "Chloride: Rate is undefined (transformation is included "
                                                        "in the simulation)"}}
                                      : Rows{};
        // The case flags go into the failure text so the failing case can be told apart.
        EXPECT_EQ(Findings(r), expected) << c.transformation << c.released;
    }
}

TEST(ModelInputCheck, StationAssociations)
{
    const QString folder = MakeCheckProject("check_stations");
    // Slots are 1-based; slot 0 is unused, hence the extra element. ClearCellAssocList empties
    // every slot and resets the count.
    std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1> a;
    int count = 0;
    ClearCellAssocList(a, count);
    a[1] = {"00002", 5};
    a[3] = {"00002", 25};     // the same station again: one warning
    a[4] = {"00003", 120};    // beyond the grid
    a[5] = {"00001", -1};     // a station without X: cleared
    a[6] = {"00000", 55};     // an X without station: cleared
    a[7] = {"00009", 65};     // not in the project: a message
    a[12] = {"00001", 5};     // beyond the cell count: left alone
    TCheckReport r;
    {
        // The scripted dialogs expect exactly the not-found message for 00009; any other dialog or
        // a missing one fails the test.
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR: Station ID 00009 was not found in the Project Stations List; "
                          "QuorvantisUtils.CheckCellStationAssociations.");
        // The cell count 10 bounds the slots checked, so slot 12 is left alone; the grid length
        // 100 is what X 120 exceeds.
        CheckCellStationAssociations(a, 10, 100, r);
    }
    // The rows follow slot order: the duplicate in slot 3 warns before slot 4's X error. The
    // station not found gets a message box, not a row.
    EXPECT_EQ(Findings(r),
              (Rows{{"   Warning", "MW 2 is associated with more than one grid cell"},
                    {"   ERROR", "The x-coordinate for the Well 3 association is larger than the total grid length"}}));
    // A cleared slot gets StnID "00000" and an undefined X. A station missing from the project
    // keeps its slot.
    EXPECT_EQ(a[5].StnID, "00000");
    EXPECT_EQ(a[5].GridX, UndefinedReal);
    EXPECT_EQ(a[6].GridX, UndefinedReal);
    EXPECT_EQ(a[1].StnID, "00002");
    EXPECT_EQ(a[7].StnID, "00009");
    EXPECT_EQ(a[12].StnID, "00001");
    // The flags of this pass are stored (the cleared slot's station was
    // marked before it was cleared); the earlier True of "Old" is gone.
    EXPECT_EQ(SelectedStations(folder), (std::vector<std::string>{"00001", "00002", "00003"}));
}

TEST(ModelInputCheck, MissingStationsTableGoesOn)
{
    // The folder has no STATIONS.dbf, so each table open fails with a message instead of stopping
    // the check.
    ScratchFolder("check_notable");
    ProjectFileName = QDir(ScratchFolder("check_notable")).filePath("site.prj");
    MakeValidModel();
    CellStnAssocs[2] = {"00001", -5};
    TCheckReport r;
    // Record mode collects the unscripted messages instead of failing on them, so they can be
    // counted.
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    CheckModelInputs({}, r);
    EXPECT_EQ(dlg.calls().size(), 2u);   // one OpenTable message per list
    // A missing table adds no report rows. The negative X is still cleared.
    EXPECT_TRUE(r.Lines.empty());
    EXPECT_EQ(CellStnAssocs[2].StnID, "00000");
}

TEST(ModelInputCheck, ReportWindow)
{
    MakeCheckProject("check_report");
    struct Case {
        const char* name;
        bool warning, error, run, pressOK;
        const char* okText;
        bool okVisible, runAfter;
    } cases[] = {
        {"warnings on Check", true, false, false, true, "OK", true, false},
        {"warnings, Continue", true, false, true, true, "Continue", true, true},
        {"warnings, Cancel", true, false, true, false, "Continue", true, false},
        {"error on Run", false, true, true, false, "Continue", false, false},
        {"error on Check", false, true, false, true, "OK", true, false},
    };
    for (const Case& c : cases) {
        MakeValidModel();
        if (c.warning)
            ModelSpecies[1].Koc = UndefinedReal;
        if (c.error)
            Dispersivity = 0;
        ModalAnswer answer;
        answer.Click(c.pressOK);
        bool errors = false, warnings = false, run = c.run;
        CheckQuorvantisInputParams({}, errors, warnings, run);
        EXPECT_EQ(answer.okText.toStdString(), c.okText) << c.name;
        EXPECT_EQ(answer.okVisible, c.okVisible) << c.name;
        // Two rows: the header and the single finding.
        EXPECT_EQ(answer.rows, 2) << c.name;
        EXPECT_EQ(run, c.runAfter) << c.name;
        EXPECT_EQ(errors, c.error) << c.name;
        EXPECT_EQ(warnings, c.warning) << c.name;
        // After each case the OK button is visible again, so a hidden OK from an error on Run does
        // not carry into the next showing.
        EXPECT_TRUE(QuorvantisCheckForm()->OKBtn->isVisibleTo(QuorvantisCheckForm())) << c.name;
    }
    // The grid still holds the last case's report, the dispersion error, under the header row.
    const QTableWidget* grid = QuorvantisCheckForm()->StringGrid;
    EXPECT_EQ(grid->item(0, 1)->text(), "Description");
    EXPECT_EQ(grid->item(1, 0)->text(), "   ERROR");
    EXPECT_EQ(grid->item(1, 1)->text(), "Dispersion is undefined");

    // Nothing found: nothing shown and the run stands.
    MakeValidModel();
    // The flags start true to show they are overwritten. No answer is queued, so if the form were
    // shown here the test would block.
    bool errors = true, warnings = true, run = true;
    CheckQuorvantisInputParams({}, errors, warnings, run);
    EXPECT_FALSE(errors || warnings);
    EXPECT_TRUE(run);
}

// Tab from the report's last cell goes on to OK, Shift+Tab from its first
// cell back round to Cancel.
TEST(ModelInputCheck, TabLeavesTheReport)
{
    // Any Qt warning raised during the walk fails the test.
    FailOnQtWarnings warnings;
    MakeCheckProject("check_keys");
    MakeValidModel();
    ModelSpecies[1].Koc = UndefinedReal;
    TQuorvantisCheckForm* f = QuorvantisCheckForm();
    tabwalk::TGridExits exits;
    ::testing::AssertionResult walked = ::testing::AssertionFailure() << "the report did not show";
    // The walk runs inside the modal loop. It tabs past both ends of the grid, records the widgets
    // reached, then Cancel ends the call.
    QTimer::singleShot(0, [&] {
        walked = tabwalk::LeaveGrid(f->StringGrid, exits);
        f->CancelBtn->click();
    });
    bool errors = false, warned = false, run = false;
    CheckQuorvantisInputParams({}, errors, warned, run);
    ASSERT_TRUE(walked);
    EXPECT_EQ(f->StringGrid->rowCount(), 2);
    EXPECT_EQ(exits.after, f->OKBtn) << tabwalk::ControlName(exits.after).toStdString();
    EXPECT_EQ(exits.before, f->CancelBtn) << tabwalk::ControlName(exits.before).toStdString();
}

TEST(ModelLoadCheck, SolutesAndAssociations)
{
    MakeCheckProject("check_load");
    SetBuiltInDefaults();
    ChemicalListComboBox()->clear();
    // Each row holds an ID, a name, a global ID and a halogen global ID. The halogen G0050 is
    // Chloride's global ID, while VC's G0051 is only in the halogen list as Fluoride.
    const char* chems[][4] = {{"00011", "PCE", "G0011", "G0050"}, {"00012", "TCE", "G0012", "G0050"},
                              {"00050", "Chloride", "G0050", "00000"}, {"00013", "VC", "G0013", "G0051"}};
    ChemicalCount = 4;
    for (int i = 0; i < 4; ++i) {
        ProjChemID[i + 1] = chems[i][0];
        ProjChemName[i + 1] = chems[i][1];
        ProjChemGlobalID[i + 1] = chems[i][2];
        ProjChemHaloID[i + 1] = chems[i][3];
        // The halogen counts are 4, 3, 2 and 1, so a copied count shows which project row a solute
        // was matched to.
        ProjChemNHalogens[i + 1] = 4 - i;
        ChemicalListComboBox()->addItem(chems[i][1]);
    }
    HalogenCount = 1;
    HalogenIDs[1] = "G0051";
    HalogenNames[1] = "Fluoride";
    ModelSpeciesCount = 4;
    // PCE's stale name and a daughter 00077 that is not a project chemical: the name is refreshed,
    // the daughter cleared, and the halogen filled from the project row.
    ModelSpecies[1] = Solute("00011", "old", -1, "00077");
    ModelSpecies[1].Halogen = true;
    // 00066 is not in the project list, so the slot is made undefined and retitled. Its daughter
    // field is left as it was.
    ModelSpecies[2] = Solute("00066", "Lost", -1, "00012");
    ModelSpecies[3] = Solute("00013", "VC", -1);
    ModelSpecies[3].Halogen = true;
    ModelSpecies[3].HalogenID = "00050";
    ModelSpecies[4] = Solute("00012", "TCE", -1, "00011");
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("The halogen for VC (i.e. Fluoride) does not exist in the Project Chemical List, or has "
                          "not been cross-referenced to CHEMbase.");
        // VC's halogen G0051 resolves to Fluoride, which no project row carries, so one message is
        // shown and VC's halogen is switched off.
        CheckSpeciesPropsWithDMS({"00011", "00012", "00050", "00013"});
    }
    EXPECT_EQ(ModelSpecies[1].ChemName, "PCE");
    EXPECT_EQ(ModelSpecies[1].DaughterID, "00000");
    EXPECT_EQ(ModelSpecies[1].HalogenID, "00050");
    EXPECT_EQ(ModelSpecies[1].HalogenName, "Chloride");
    EXPECT_EQ(ModelSpecies[1].NHalogens, 4);
    EXPECT_EQ(ModelSpecies[2].ChemID, "00000");
    EXPECT_FALSE(ModelSpecies[2].Defined);
    EXPECT_EQ(ModelSpecies[2].Title, "2.  undefined");
    EXPECT_EQ(ModelSpecies[2].DaughterID, "00012");
    EXPECT_FALSE(ModelSpecies[3].Halogen);
    EXPECT_EQ(ModelSpecies[3].HalogenID, "00000");
    // -1 is what the check leaves in NHalogens when the halogen is switched off.
    EXPECT_EQ(ModelSpecies[3].NHalogens, -1);
    EXPECT_EQ(ModelSpecies[4].DaughterID, "00011");

    GridCellCount = 5;
    int count = 0;
    // The same count variable serves both clears; only the lists matter here.
    ClearCellAssocList(CellStnAssocs, count);
    ClearCellAssocList(ObsNodes, count);
    CellStnAssocs[1] = {"00001", 5};
    CellStnAssocs[2] = {"00008", 15};   // lost station: cleared
    CellStnAssocs[3] = {"00002", 25};
    // The association of 00008 is cleared because the station is not in STATIONS.dbf, so the node
    // with that station is cleared too and its X made undefined.
    ObsNodes[2] = {"00008", 15};        // follows the cleared association
    // X 22 lies in the block of the association at X 25, which belongs to 00002, so the node takes
    // that station and X 25.
    ObsNodes[3] = {"00001", 22};        // takes the block's station
    ObsNodes[4] = {"00000", 35};        // a node without station stays
    CheckStationAssociations();
    EXPECT_EQ(CellStnAssocs[2].StnID, "00000");
    EXPECT_EQ(ObsNodes[2].StnID, "00000");
    EXPECT_EQ(ObsNodes[2].GridX, UndefinedReal);
    EXPECT_EQ(ObsNodes[3].StnID, "00002");
    EXPECT_EQ(ObsNodes[3].GridX, 25);
    EXPECT_EQ(ObsNodes[4].GridX, 35);
    EXPECT_EQ(CellStnAssocs[1].StnID, "00001");
}

// The groundwater-elevation events: the list editor (event tables, the
// stations' lists of a deleted event, fields carried through), the elevation
// grid (entry rules, length units, the store) and the chooser.
#include "EditorTestSupport.h"
#include "GWElevRound.h"
#include "ProjGWElevRounds.h"
#include "ProjGWElevRoundsDesc.h"
#include "ProjRoundsDesc.h"
#include "RefreshFlags.h"

#include <QComboBox>
#include <QPushButton>

using namespace projdb_test;

// Fixture for every test in this file: a new project holding three stations with one StnA_RNG row
// each and empty association lists, plus a three-entry length-unit table that DefineUnitArrays
// must read without error before any test runs.
class GWElevTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
        // The names MW-10 and MW-2 check the ALPH_ORD ordering: the grid test expects B-1, MW-2,
        // MW-10, not the plain text order.
        for (const auto& [id, name] :
             std::vector<std::pair<QString, QString>>{{"00001", "MW-10"}, {"00002", "MW-2"}, {"00003", "B-1"}}) {
            AddRow("STATIONS.dbf", {{"STN_ID", id}, {"STN_NAME", name}, {"ALPH_ORD", GetAlphaOrderString(name)}});
            // Each station starts with an empty ASSOC_ID, which is why untouched stations read
            // back as "00002|" and "00003|".
            AddRow("StnA_RNG.dbf", {{"ID_FLD", id}});
        }
        // Kept equal to the three rows above; the chooser test sets it to 0 to make Edit Data
        // refuse.
        StationCount = 3;
        // Length units with the default among them.
        MakeTable(prog, "LN_UNITS.dbf",
                  {Fi("ORDER_FLD"), Fc("UNIT_ID", 5), Fc("UNIT_TYPE", 30), Fc("UNIT_NAME", 30), Fc("UNIT_BASE", 5),
                   Fc("UNIT_CONV", 15)},
                  {{"ByOrdFld", "ORDER_FLD"}},
                  {{"1", "00021", "LENGTH", "centimeters", "00022", "1.0E-02"},
                   {"2", "00022", "LENGTH", "meters", "00022", "1.0"},
                   {"3", "00031", "LENGTH", "feet", "00022", "0.3048"}});
        // A failed unit load stops SetUp here, so no test runs with empty unit arrays.
        bool err = false;
        DefineUnitArrays(err);
        ASSERT_FALSE(err);
    }
    // Adds the event row and its per-event value table, named RNG plus the id (RNG00001.dbf for
    // "00001"); DEFAULT is stored as "T" or "F".
    void AddEvent(const QString& id, const QString& name, bool isDefault = false, const QString& tmpl = {})
    {
        AddRow("RND_GWE.dbf",
               {{"RNG_ID", id}, {"RNG_DESC", name}, {"DEFAULT", isDefault ? "T" : "F"}, {"TMPL_STN", tmpl}});
        ASSERT_TRUE(CreatePerIDTable("RNG", id));
    }
    void TearDown() override
    {
        // These flags are globals that some tests set, so they are reset here to keep them from
        // reaching the next test.
        TrendsCvsTFormIsOpen = false;
        PropertyFormIsOpen = false;
        EditorTest::TearDown();
    }
    // The flags are cleared and set for an open C vs T window.
    static void WatchRefresh()
    {
        ClearRefreshFlags();
        TrendsCvsTFormIsOpen = true;
    }
    // Reads only the C vs T column of the flags, the one WatchRefresh makes the code fill.
    static bool RefreshFlagSet(int category) { return RefreshFlags[category][rwCvsT]; }
    // Rows come back pipe-joined in the field order
    // RNG_ID|RNG_SDATE|RNG_FDATE|RNG_DESC|DEFAULT|UNIT_ID|TMPL_STN|DATESTR, sorted by ByRngID.
    std::vector<std::string> Events() { return Stored("RND_GWE.dbf", "ByRngID"); }
    std::vector<std::string> Tags(const QString& table)
    {
        // The table is opened with the project's properties only to read its index definitions,
        // and is closed again before the names are returned.
        pd::DbfTable t;
        SetTableProperties(t, proj, table, QString());
        t.open();
        std::vector<std::string> tags;
        for (const auto& d : t.indexDefs())
            tags.push_back(d.name);
        t.close();
        return tags;
    }
};

// ------------------------------------------------------------ list editor

TEST_F(GWElevTest, FirstEventGetsAnEmptyTableWithItsTwoTags)
{
    TListEditor e(GWElevRoundListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    // The name is trimmed (" Spring " becomes "Spring") and the date "2021-4-2" is stored
    // zero-padded as "2021-04-02".
    ASSERT_TRUE(e.SetCurrentFields({{"RNG_DESC", " Spring "}, {"RNG_SDATE", "2021-4-2"}}));
    WatchRefresh();
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|2021-04-02||Spring|False|||"}));
    EXPECT_TRUE(Stored("RNG00001.dbf").empty());
    // The first event gets id 00001, and its value table is created empty with the two index tags
    // ByStnID and ByUnitID.
    EXPECT_EQ(Tags("RNG00001.dbf"), (std::vector<std::string>{"ByStnID", "ByUnitID"}));
    EXPECT_TRUE(RefreshFlagSet(rcGWElevEvents));
    EXPECT_FALSE(WorkTablesLeft());
}

TEST_F(GWElevTest, ListEditsCarryTheOtherFieldsThroughByPosition)
{
    // Only the name is edited below; RNG_FDATE, UNIT_ID, TMPL_STN and DATESTR must come back with
    // the same values in the stored row.
    AddRow("RND_GWE.dbf", {{"RNG_ID", "00001"},
                           {"RNG_DESC", "Spring"},
                           {"RNG_FDATE", "2021-04-09"},
                           {"DEFAULT", "T"},
                           {"UNIT_ID", "00022"},
                           {"TMPL_STN", "00004"},
                           {"DATESTR", "Apr 2021"}});
    TListEditor e(GWElevRoundListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("Spring"));
    ASSERT_TRUE(e.SetCurrentName("Spring 2021"));
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"00001||2021-04-09|Spring 2021|False|00022|00004|Apr 2021"}));
}

TEST_F(GWElevTest, DeletingAnEventCleansEveryStationListAndKeepsItsTable)
{
    AddEvent("00001", "A");
    AddEvent("00002", "B");
    // MW-10 and MW-2 have elevations in event 2; B-1's was cleared.
    SetField("StnA_RNG.dbf", "ID_FLD", "00001", "ASSOC_ID", ".1.2.");
    SetField("StnA_RNG.dbf", "ID_FLD", "00002", "ASSOC_ID", ".2.");
    SetField("StnA_RNG.dbf", "ID_FLD", "00003", "ASSOC_ID", ".2.");
    AddRow("RNG00002.dbf", {{"STN_ID", "00001"}, {"GWE_ELEV", "101.5"}, {"UNIT_ID", "00022"}});
    AddRow("RNG00002.dbf", {{"STN_ID", "00002"}, {"GWE_ELEV", "99"}, {"UNIT_ID", "00022"}});
    WatchRefresh();
    {
        TListEditor e(GWElevRoundListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        ASSERT_TRUE(e.GoToName("B"));
        e.DeleteBtnClick();
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    // Deleting event 2 strips ".2" from every list: ".1.2." becomes ".1.", and ".2." becomes
    // empty.
    EXPECT_EQ(Stored("StnA_RNG.dbf"), (std::vector<std::string>{"00001|.1.", "00002|", "00003|"}));
    // The deleted event's value table keeps both of its rows on disk.
    EXPECT_EQ(Stored("RNG00002.dbf").size(), 2u); // left on disk
    EXPECT_TRUE(RefreshFlagSet(rcGWElevEvents));
    // The next event gets the id again: a fresh table, no station lists it.
    {
        TListEditor e(GWElevRoundListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        ASSERT_TRUE(e.AppendBtnClick());
        ASSERT_TRUE(e.SetCurrentName("C"));
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||A|False|||", "00002|||C|False|||"}));
    // Appending reuses id 00002, and the two rows left behind by the deleted event are gone from
    // the new table.
    EXPECT_TRUE(Stored("RNG00002.dbf").empty());
    EXPECT_EQ(Stored("StnA_RNG.dbf"), (std::vector<std::string>{"00001|.1.", "00002|", "00003|"}));
}

TEST_F(GWElevTest, ChemistryAndElevationEventsMayShareAName)
{
    // A chemistry event of the same name lives in RND_CHEM, so the elevation editor still accepts
    // "Spring".
    AddRow("RND_CHEM.dbf", {{"RNC_ID", "00001"}, {"RNC_DESC", "Spring"}});
    TListEditor e(GWElevRoundListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.SetCurrentName("Spring"));
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||Spring|False|||"}));
}

// ------------------------------------------------------------ grid

TEST_F(GWElevTest, GridRowsUnitsAndEntryRules)
{
    AddEvent("00001", "Spring");
    // Station 00002 is stored in feet (00031), while the other two stations have no row in this
    // event.
    AddRow("RNG00001.dbf", {{"STN_ID", "00002"}, {"GWE_ELEV", "330.5"}, {"UNIT_ID", "00031"}});
    TColumnGrid g(GWElevGridConfig("00001", "00000"));
    ASSERT_TRUE(g.FormShow());
    // Rows follow ALPH_ORD, not station id: B-1 (00003), MW-2 (00002), MW-10 (00001).
    EXPECT_EQ(g.RowIDs(), (QStringList{"00003", "00002", "00001"})); // B-1, MW-2, MW-10
    EXPECT_EQ(g.RowTitle(), "Station");
    EXPECT_EQ(g.ValueTitle(), "GW Elevation");
    EXPECT_EQ(g.UnitNames().size(), LengthUnitCount);
    EXPECT_EQ(g.RowText("00002", "GWE_ELEV"), "330.5");
    EXPECT_EQ(g.RowText("00002", "UNIT_NAME"), "feet");
    EXPECT_EQ(g.RowText("00001", "UNIT_NAME"), "meters"); // DefaultLengthUnitID
    struct Case {
        const char* typed;
        const char* stored; // nullptr: refused
    };
    // Every case first sets a valid 7, so a refused entry shows up as the 7 still standing;
    // accepted entries are normalised, e.g. ".5" becomes "0.5" and "+12.3" becomes "12.3".
    for (const Case& c : {Case{".5", "0.5"}, Case{"+12.3", "12.3"}, Case{"-3", "-3"}, Case{"0", "0"},
                          Case{"12a", nullptr}, Case{"<4", nullptr}}) {
        ASSERT_TRUE(g.SetRowValue("00003", "7"));
        if (!c.stored)
            dlg->expectMessage(QString(c.typed) + " is not a valid real number.");
        EXPECT_EQ(g.SetRowValue("00003", c.typed), c.stored != nullptr) << c.typed;
        EXPECT_EQ(g.RowText("00003", "GWE_ELEV"), c.stored ? c.stored : "7") << c.typed;
    }
    // Length units only, in any case.
    dlg->expectMessage("mg/L is not a valid unit.");
    EXPECT_FALSE(g.SetRowUnit("00003", "mg/L"));
    // Unit names are matched without regard to case, so "FEET" maps to id 00031.
    EXPECT_TRUE(g.SetRowUnit("00003", "FEET"));
    EXPECT_EQ(g.RowText("00003", "UNIT_ID"), "00031");
    // Apply changes every row's unit and converts nothing.
    g.ApplyBtnClick("centimeters");
    EXPECT_EQ(g.RowText("00002", "GWE_ELEV"), "330.5");
    EXPECT_EQ(g.RowText("00002", "UNIT_NAME"), "centimeters");
    EXPECT_EQ(g.RowText("00001", "UNIT_NAME"), "centimeters");
    // A unit name that is not in the table leaves the rows as they are and only shows this
    // message.
    dlg->expectMessage("ERROR: Unit ID not found in database (TGWElevRoundForm.ApplyBtnClick)");
    g.ApplyBtnClick("ug/L");
    // After Cancel the file still holds only the original row (fields
    // STN_ID|GWE_DEPTH|GWE_ELEV|UNIT_ID|COMMENT), so nothing typed above was written.
    ASSERT_TRUE(g.CancelBtnClick());
    EXPECT_EQ(Stored("RNG00001.dbf"), (std::vector<std::string>{"00002||330.5|00031|"}));
}

TEST_F(GWElevTest, StoringAddsStationsToTheirListsAndClearingKeepsThem)
{
    AddEvent("00003", "Spring");
    AddRow("RNG00003.dbf",
           {{"STN_ID", "00001"}, {"GWE_DEPTH", "12"}, {"GWE_ELEV", "101"}, {"UNIT_ID", "00022"}, {"COMMENT", "x"}});
    // Unit 00099 is not in LN_UNITS, so its name shows empty; because 00002 is never edited, its
    // row must be written back as it was.
    AddRow("RNG00003.dbf", {{"STN_ID", "00002"}, {"GWE_ELEV", "98"}, {"UNIT_ID", "00099"}});
    SetField("StnA_RNG.dbf", "ID_FLD", "00001", "ASSOC_ID", ".3.");
    WatchRefresh();
    // With the property window marked open, storing values is expected to mark the diagram values
    // outdated as well.
    PropertyFormIsOpen = true;
    DiagramValuesOutdated = false;
    {
        TColumnGrid g(GWElevGridConfig("00003", "00000"));
        ASSERT_TRUE(g.FormShow());
        EXPECT_EQ(g.RowText("00002", "UNIT_NAME"), ""); // not a length unit
        // A station that had no row gets a new one in the default unit 00022, and ".3." is added
        // to its association list.
        ASSERT_TRUE(g.SetRowValue("00003", "97.25"));
        ASSERT_TRUE(g.SetRowValue("00001", "100.5")); // GWE_DEPTH and COMMENT kept
        ASSERT_TRUE(g.OKBtnClick());
    }
    PropertyFormIsOpen = false;
    EXPECT_EQ(Stored("RNG00003.dbf"),
              (std::vector<std::string>{"00001|12|100.5|00022|x", "00002||98|00099|", "00003||97.25|00022|"}));
    EXPECT_EQ(Stored("StnA_RNG.dbf"), (std::vector<std::string>{"00001|.3.", "00002|", "00003|.3."}));
    EXPECT_TRUE(RefreshFlagSet(rcGWElevData));
    EXPECT_TRUE(DiagramValuesOutdated);
    {
        TColumnGrid g(GWElevGridConfig("00003", "00000"));
        ASSERT_TRUE(g.FormShow());
        // An emptied value deletes the station's row, but the station's ".3." association is left
        // in place.
        ASSERT_TRUE(g.SetRowValue("00001", ""));
        ASSERT_TRUE(g.OKBtnClick());
    }
    EXPECT_EQ(Stored("RNG00003.dbf"), (std::vector<std::string>{"00002||98|00099|", "00003||97.25|00022|"}));
    EXPECT_EQ(Stored("StnA_RNG.dbf"), (std::vector<std::string>{"00001|.3.", "00002|", "00003|.3."}));
}

TEST_F(GWElevTest, GridWithAStationTemplate)
{
    AddEvent("00001", "Spring");
    // The template lists station 00009, which is not a project station; ORDER_FLD and not the id
    // sets the row order.
    ASSERT_TRUE(CreatePerIDTable("TMS", "00002"));
    for (const auto& [id, order] :
         std::vector<std::pair<QString, QString>>{{"00001", "1"}, {"00009", "2"}, {"00003", "3"}})
        AddRow("TMS00002.dbf", {{"STN_ID", id}, {"ORDER_FLD", order}});
    {
        TColumnGrid g(GWElevGridConfig("00001", "00002"));
        // The unknown station only raises this message: it still gets a grid row, placed second by
        // its order.
        dlg->expectMessage("ERROR - Station ID 00009 not located in ID Table: FillColumnComboBox.");
        ASSERT_TRUE(g.FormShow());
        EXPECT_EQ(g.RowIDs(), (QStringList{"00001", "00009", "00003"}));
        ASSERT_TRUE(g.CancelBtnClick());
    }
    ASSERT_TRUE(CreatePerIDTable("TMS", "00003"));
    // An empty template leaves the grid with no rows, so FormShow refuses to open it.
    TColumnGrid g(GWElevGridConfig("00001", "00003"));
    dlg->expectMessage("There are no rows in this table.");
    EXPECT_FALSE(g.FormShow());
}

// ------------------------------------------------------------ chooser

class GWElevChooserTest : public ChooserTestBase<TProjGWElevRoundsForm, GWElevTest> {
protected:
    void SetUp() override
    {
        GWElevTest::SetUp();
        // The chooser is made only after the base SetUp, so that it is built over a project that
        // already has its stations and length units.
        MakeChooser();
    }
};

TEST_F(GWElevChooserTest, WithoutEventsNoneAndNothingWritten)
{
    form->FormShow();
    // With no events the chooser offers only "None" and disables Data; the current event id falls
    // back to "00000".
    EXPECT_EQ(form->RoundComboBox->count(), 1);
    EXPECT_EQ(form->RoundComboBox->itemText(0), "None");
    EXPECT_FALSE(form->DataBtn->isEnabled());
    EXPECT_EQ(CurrentGWRoundID, "00000");
    EXPECT_EQ(form->StnTemplateComboBox->currentText(), "All stations");
    form->CloseBtnClick();
    // Closing without events writes no event row.
    EXPECT_TRUE(Events().empty());
}

TEST_F(GWElevChooserTest, TheLastDefaultIsChosenAndTemplatesAreKeptPerEvent)
{
    // Both events are marked default; the later one in id order, 00002, is the one chosen, and its
    // TMPL_STN 00001 selects the template North.
    AddEvent("00001", "Autumn", true);
    AddEvent("00002", "Spring", true, "00001");
    AddTemplate(true, "00001", "North", {"00002"});
    form->FormShow();
    EXPECT_EQ(CurrentGWRoundID, "00002");
    EXPECT_EQ(form->StnTemplateComboBox->currentText(), "North");
    // Autumn has no template of its own, so choosing it shows "All stations".
    Choose(0);
    EXPECT_EQ(form->StnTemplateComboBox->currentText(), "All stations");
    form->StnTemplateComboBoxChange(0);
    // The default moves to the chosen event (Autumn True, Spring False), and each event keeps its
    // own TMPL_STN; the template table itself is untouched.
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||Autumn|True||00001|", "00002|||Spring|False||00001|"}));
    EXPECT_EQ(Stored("TMP_STN.dbf"), (std::vector<std::string>{"00001|North|True|"}));
    form->DataBtnClick();
    ASSERT_EQ(grids.size(), 1u);
    // Data opens the chosen event's value table with its template, under the event's name as
    // caption.
    EXPECT_EQ(grids[0].DataTable, "RNG00001.dbf");
    EXPECT_EQ(grids[0].StnTemplateID, "00001");
    EXPECT_EQ(captions, (QStringList{"Autumn"}));
    // Without stations Edit Data stops.
    StationCount = 0;
    dlg->expectMessage("Warning - there are no monitoring stations defined in the project list.");
    form->DataBtnClick();
    EXPECT_EQ(grids.size(), 1u);
    // A template without members stops it too.
    StationCount = 3;
    // Recreating the per-template table leaves template 00001 with no members, which Data must
    // refuse with this message.
    DeletePerIDTable("TMS", "00001");
    ASSERT_TRUE(CreatePerIDTable("TMS", "00001"));
    dlg->expectMessage("The stations template does not contain any records - please add your station selections "
                       "using the template editor, or select a new template.");
    form->DataBtnClick();
    EXPECT_EQ(grids.size(), 1u);
    form->CloseBtnClick();
}

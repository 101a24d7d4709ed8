// The monitoring event list editor: ids, event tables, dates, names, and a
// deleted event's ids in the association lists.
#include "EditorTestSupport.h"
#include "ProjRoundsDesc.h"
#include "RefreshFlags.h"

using namespace projdb_test;

// Fixture on a new project. AddEvent stores an event row without the DEFAULT mark and creates its
// RNC table.
class RoundEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
    }
    void AddEvent(const QString& id, const QString& name)
    {
        AddRow("RND_CHEM.dbf", {{"RNC_ID", id}, {"RNC_DESC", name}, {"DEFAULT", "F"}});
        ASSERT_TRUE(CreatePerIDTable("RNC", id));
    }
    // Rows are read through the ByRncID index, so events come back in id order.
    std::vector<std::string> Events() { return Stored("RND_CHEM.dbf", "ByRncID"); }
};

TEST_F(RoundEditorTest, FirstEventGetsItsIdAndAnEmptyTableWithTags)
{
    // An old file of that name is replaced.
    MakeTable(proj, "RNC00001.dbf", {Fc("OLD", 3)}, {}, {{"x"}});
    // An RNC00001.dbf with a different field and one row already exists. The expectations below
    // find it empty, with a CONC field and new tags, so the first event's table replaces it.
    TListEditor e(RoundListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    EXPECT_EQ(e.ScratchTable().state(), pd::DbfState::Insert); // one blank row, ready for typing
    // The name is stored trimmed and the date "2019-3-7" is stored padded as 2019-03-07.
    ASSERT_TRUE(e.SetCurrentFields({{"RNC_DESC", "  Spring 2019 "}, {"RNC_SDATE", "2019-3-7"}}));
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // In the stored row only the id, date, name and a cleared DEFAULT are filled; the other fields
    // are empty.
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|2019-03-07||Spring 2019|False|||||"}));
    EXPECT_TRUE(Stored("RNC00001.dbf").empty());
    pd::DbfTable t;
    SetTableProperties(t, proj, "RNC00001.dbf", QString());
    t.open();
    std::vector<std::string> tags;
    for (const auto& d : t.indexDefs())
        tags.push_back(d.name);
    EXPECT_EQ(tags, (std::vector<std::string>{"ByStnID", "ByChemID", "ByUnitID"}));
    EXPECT_TRUE(t.hasField("CONC"));
    t.close();
    // ChemRoundCount follows the stored events once OK has run.
    EXPECT_EQ(ChemRoundCount, 1);
    EXPECT_FALSE(WorkTablesLeft());
}

TEST_F(RoundEditorTest, DatesAreTypedAsYearMonthDay)
{
    struct Case {
        const char* typed;
        bool accepted;
        const char* stored;
    };
    // Each case gives the typed text, whether it is accepted and the text it becomes. Month 13 and
    // the dotted day-first form are refused, and empty text is accepted and stays empty.
    const Case cases[] = {{"2019-03-07", true, "2019-03-07"}, {"2019-3-7", true, "2019-03-07"},
                          {" 2020-12-31 ", true, "2020-12-31"}, {"", true, ""},
                          {"2019-13-01", false, ""},            {"07.03.2019", false, ""}};
    for (const Case& c : cases) {
        QString text = c.typed;
        if (!c.accepted)
            dlg->expectMessage(QStringLiteral("'%1' is not a valid date.").arg(QString(c.typed).trimmed()));
        // CheckEventDateText rewrites text in place when it accepts it, so text is compared after
        // the call.
        EXPECT_EQ(CheckEventDateText(text), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(text, c.stored) << c.typed;
        }
    }
    // In the editor a refused date leaves the row as it was.
    TListEditor e(RoundListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.SetCurrentFields({{"RNC_DESC", "A"}, {"RNC_SDATE", "2019-03-07"}}));
    dlg->expectMessage("'2019-13-01' is not a valid date.");
    // The refused date leaves the row with the 2019-03-07 it already had.
    EXPECT_FALSE(e.SetCurrentField("RNC_SDATE", "2019-13-01"));
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("B")); // no date: stays empty
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|2019-03-07||A|False|||||", "00002|||B|False|||||"}));
}

TEST_F(RoundEditorTest, IdsAreNotReusedAndAnAddedThenDeletedEventLeavesNoTrace)
{
    AddEvent("00001", "Jan");
    AddEvent("00002", "Feb");
    TListEditor e(RoundListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("Feb"));
    dlg->expectMessage("You must press the \"Delete\" button to delete records from this table.");
    // BeforeDeleteProc refuses any delete that did not come from the Delete button.
    EXPECT_FALSE(e.BeforeDeleteProc());
    e.DeleteBtnClick();
    ASSERT_TRUE(e.AppendBtnClick());
    // Mar takes 00003, not the freed 00002, and Temp takes the next id, 00004.
    ASSERT_TRUE(e.SetCurrentName("Mar"));
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("Temp"));
    ASSERT_TRUE(e.GoToName("Temp"));
    e.DeleteBtnClick();
    // After posting, the work tables hold what OK will apply. DelRecs.dbf lists the stored Feb
    // with its id and name, and InsRecs.dbf lists only 00003, because Temp was added and deleted
    // before anything was stored.
    e.PostBtnClick();
    EXPECT_EQ(WorkRows("DelRecs.dbf"), (std::vector<std::string>{"00002|Feb"}));
    EXPECT_EQ(WorkRows("InsRecs.dbf"), (std::vector<std::string>{"00003"}));
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||Jan|False|||||", "00003|||Mar|False|||||"}));
    EXPECT_TRUE(TableFileExists(proj, "RNC00003.dbf"));
    EXPECT_FALSE(TableFileExists(proj, "RNC00002.dbf"));
    EXPECT_FALSE(TableFileExists(proj, "RNC00004.dbf"));
}

TEST_F(RoundEditorTest, NamesAreUniqueAsPostedAndNeverBlank)
{
    AddEvent("00001", "A");
    AddEvent("00002", "B");
    TListEditor e(RoundListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("A"));
    // Renaming A to C leaves the name "A" free for another row.
    ASSERT_TRUE(e.SetCurrentName("C"));
    ASSERT_TRUE(e.GoToName("B"));
    // Uniqueness is checked against the names as they now stand, ignoring case and blanks, so "  c
    // " clashes with the row just renamed to C.
    dlg->expectMessage("c has already been entered into this list.");
    EXPECT_FALSE(e.SetCurrentName("  c "));
    ASSERT_TRUE(e.SetCurrentName("a")); // A's former name is free
    dlg->expectMessage("WARNING - Round descriptions must not be left blank.");
    EXPECT_FALSE(e.SetCurrentName("   "));
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||C|False|||||", "00002|||a|False|||||"}));
}

TEST_F(RoundEditorTest, DeletingAnEventTakesItsIdOutOfEveryAssociationList)
{
    // Three events with ids 3, 7 and 12, so the association lists hold ids that share digits.
    for (const char* id : {"00003", "00007", "00012"})
        AddEvent(id, QStringLiteral("E") + id);
    // S1 and C1 have values in event 7; S2's value was cleared; S3 never had one.
    AddRow("StnA_RNC.dbf", {{"ID_FLD", "S0001"}, {"ASSOC_ID", ".3.7.12."}});
    // S0003 holds ".3.70.", which contains the digit 7 only inside 70. The expectation leaves it
    // untouched, so ids are matched as whole entries between dots.
    AddRow("StnA_RNC.dbf", {{"ID_FLD", "S0002"}, {"ASSOC_ID", ".7."}});
    AddRow("StnA_RNC.dbf", {{"ID_FLD", "S0003"}, {"ASSOC_ID", ".3.70."}});
    AddRow("ChmA_RNC.dbf", {{"ID_FLD", "C0001"}, {"ASSOC_ID", ".3.7.12."}});
    // S0009 has data in event 7 but no StnA_RNC row. The delete reports it and still goes on to
    // clean the lists and drop the table.
    AddRow("RNC00007.dbf", {{"STN_ID", "S0001"}, {"CHEM_ID", "C0001"}, {"CONC", "5"}, {"UNIT_ID", "00010"}});
    AddRow("RNC00007.dbf", {{"STN_ID", "S0009"}, {"CHEM_ID", "C0001"}, {"CONC", "6"}, {"UNIT_ID", "00010"}});
    TListEditor e(RoundListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("E00007"));
    e.DeleteBtnClick();
    dlg->expectMessage("ERROR - Station ID S0009 not found in StnA_RNC: DeleteStnGrpTables.");
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // S0002 loses its only id and is left with an empty list.
    EXPECT_EQ(Stored("StnA_RNC.dbf"), (std::vector<std::string>{"S0001|.3.12.", "S0002|", "S0003|.3.70."}));
    EXPECT_EQ(Stored("ChmA_RNC.dbf"), (std::vector<std::string>{"C0001|.3.12."}));
    EXPECT_FALSE(TableFileExists(proj, "RNC00007.dbf"));
    EXPECT_TRUE(TableFileExists(proj, "RNC00012.dbf"));
}

TEST_F(RoundEditorTest, DeletingAnEventWithoutItsTableStillCleansTheLists)
{
    AddEvent("00001", "A");
    DeletePerIDTable("RNC", "00001");
    AddRow("StnA_RNC.dbf", {{"ID_FLD", "S0001"}, {"ASSOC_ID", ".1."}});
    // The delete is called directly after the event table is already gone, and the station list is
    // still cleaned.
    DeletePerIDDataTables("RNC", {"00001"}, RoundDataAssocSpecs());
    EXPECT_EQ(Stored("StnA_RNC.dbf"), (std::vector<std::string>{"S0001|"}));
}

TEST_F(RoundEditorTest, CancelWithYesStoresThePostedListAsOKDoes)
{
    AddEvent("00001", "A");
    PropertyFormIsOpen = false;
    ClearRefreshFlags();
    TrendsCvsTFormIsOpen = true;
    // The outcome shows event A and its table gone and B stored under 00002 with its table, the
    // same as OK would leave them.
    ASSERT_NO_FATAL_FAILURE(CancelAfterPosting(RoundListEditorConfig(), "A", "B"));
    TrendsCvsTFormIsOpen = false;
    EXPECT_EQ(Events(), (std::vector<std::string>{"00002|||B|False|||||"}));
    EXPECT_TRUE(TableFileExists(proj, "RNC00002.dbf"));
    EXPECT_FALSE(TableFileExists(proj, "RNC00001.dbf"));
    // With the CvsT form marked open, storing the list sets the chemistry-events refresh flag.
    EXPECT_TRUE(RefreshFlags[rcChemistryEvents][rwCvsT]);
}

TEST_F(RoundEditorTest, PostingClearsDefaultAndKeepsTheChooserFields)
{
    // The row starts marked DEFAULT with the chooser fields COL_FLDS, TMPL_STN and TMPL_CHEM
    // filled.
    AddRow("RND_CHEM.dbf", {{"RNC_ID", "00001"}, {"RNC_DESC", "A"}, {"DEFAULT", "T"}, {"COL_FLDS", "STATIONS"},
                            {"TMPL_STN", "00002"}, {"TMPL_CHEM", "00003"}});
    TListEditor e(RoundListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("A"));
    ASSERT_TRUE(e.SetCurrentName("Renamed"));
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // After posting, the row has lost its DEFAULT mark, but the renamed row keeps all three
    // chooser fields.
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||Renamed|False||STATIONS|00002|00003|"}));
}

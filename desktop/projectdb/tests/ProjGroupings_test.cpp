// The groupings and templates manager on a copy of the example site: the
// list, New, Edit Name, Delete, the template count and the refresh flags.
#include "EditorTestSupport.h"
#include "ProjGroupings.h"
#include "RefreshFlags.h"

using namespace projdb_test;

// Fixture for each test: a fresh copy of the example project and a TGroupingsManager m. The
// manager's member editor is replaced by a stub that records the current grouping id and returns
// false, so no window opens and tests can check which id New assigned.
class GroupingsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Without the example project there is nothing to copy, so the test is skipped rather than
        // failed.
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "the build has not written the example project";
        ASSERT_NO_FATAL_FAILURE(ExampleCopy());
        // StnTemplateCount is global and starts at 3 here. A test that still sees 3 at its end
        // shows the count was left alone, and New and Delete on station templates move it to 4 and
        // back.
        StnTemplateCount = 3;
        // The refresh flags are global, so they are cleared first; otherwise a flag set by an
        // earlier test could make an expectation on RefreshFlags pass.
        ClearRefreshFlags();
        m.OpenMemberEditor = [this] {
            editorIDs << GrpState().CurrentGrpID;
            return false;
        };
    }
    void TearDown() override
    {
        // TrendsCvsTFormIsOpen is global and some tests set it to true; resetting it keeps it from
        // reaching the next test.
        TrendsCvsTFormIsOpen = false;
        EditorTest::TearDown();
    }
    // Mode and type index go into the shared grouping state before CreateSettingsForNewGroupType
    // reads them. Calling Show again reloads the lists from the tables, which is how tests see
    // what was stored.
    void Show(const QString& mode, int type)
    {
        GrpState().Mode = mode;
        GrpState().TypeIndex = type;
        m.CreateSettingsForNewGroupType();
    }
    // Yields -1 for a name not listed, as QStringList::indexOf does.
    int IndexOf(const QString& name) const { return int(m.Names.indexOf(name)); }
    TGroupingsManager m;
    QStringList editorIDs;
};

TEST_F(GroupingsTest, AnEmptyTypeShowsNoneAndTheFirstNewEntryIs00001)
{
    Show("GROUPING", 0);
    EXPECT_EQ(GrpState().GrpTypeName, "Station Grouping");
    EXPECT_EQ(m.Names, QStringList{"None"});
    EXPECT_EQ(m.IDs, QStringList{"00000"});
    // With only the placeholder "None" listed, the options stay off at width 120; after the first
    // real entry they turn on and the width becomes 315.
    EXPECT_FALSE(m.AllOptions());
    EXPECT_EQ(m.OptionsWidth(), 120);
    // "None" stands in the comparison list while the type is empty.
    dlg->expectMessage("none already exists as a Station Grouping.");
    EXPECT_FALSE(TGroupingsManager::CheckItemName(" none", m.OtherNames(true), GrpState().GrpTypeName));

    // Surrounding blanks are trimmed before storing, so "  North Wells " is stored as "North
    // Wells" under the first real id, 00001.
    ASSERT_TRUE(m.NewEntry("  North Wells "));
    EXPECT_EQ(editorIDs, QStringList{"00001"});
    EXPECT_EQ(GrpState().CurrentGrpName, "North Wells");
    EXPECT_EQ(Stored("GRP_STN.dbf"), (std::vector<std::string>{"00001|North Wells|True"}));
    EXPECT_TRUE(TableFileExists(proj, "GRS00001.dbf"));
    EXPECT_EQ(m.Selected, 0);
    EXPECT_TRUE(m.AllOptions());
    EXPECT_EQ(m.OptionsWidth(), 315);
    // Groupings count no templates and mark nothing.
    EXPECT_EQ(StnTemplateCount, 3);
}

TEST_F(GroupingsTest, FlowpathsAreTemplatesOnly)
{
    EXPECT_EQ(GrpTypeNames("GROUPING"), (QStringList{"Stations", "Chemicals"}));
    EXPECT_EQ(GrpTypeNames("TEMPLATE"), (QStringList{"Stations", "Chemicals", "Flowpaths"}));
    // Groupings offer only two types, so index 2 is out of range; the expectations show it falling
    // back to type 0 and the station grouping file.
    Show("GROUPING", 2);
    EXPECT_EQ(GrpState().TypeIndex, 0);
    EXPECT_EQ(GrpState().GrpDescFile, "GRP_STN.dbf");
    Show("TEMPLATE", 2);
    EXPECT_EQ(GrpState().GrpTypeName, "Flowpath Template");
    // Flowpath templates keep their members in a station association file, StnA_TMF.dbf.
    EXPECT_EQ(GrpState().GrpAssocFile, "StnA_TMF.dbf");
    EXPECT_EQ(m.Names, QStringList{"Plume Axis"});
    Show("TEMPLATE", 1);
    EXPECT_EQ(GrpState().GrpAssocFile, "ChmA_TMC.dbf");
    EXPECT_EQ(GrpState().GrpItemListTitle, "Project Chemicals");
}

TEST_F(GroupingsTest, NamesAreComparedWithoutCaseAndBlanks)
{
    Show("TEMPLATE", 0);
    // Names are listed by name, not by id: the stored ids run 00001, 00002, 00003 but the list
    // reads Plume, Source, Transect.
    EXPECT_EQ(m.Names, (QStringList{"Plume Centerline", "Source Area Wells", "Transect at 80 m"}));
    EXPECT_EQ(m.Selected, 1); // the DEFAULT row
    dlg->expectMessage("plume CENTERLINE already exists as a Station Template.");
    EXPECT_FALSE(TGroupingsManager::CheckItemName(" plume CENTERLINE  ", m.OtherNames(true), "Station Template"));
    dlg->expectMessage("Please enter a NAME or press the Cancel button.");
    EXPECT_FALSE(TGroupingsManager::CheckItemName("   ", m.OtherNames(true), "Station Template"));

    // Renaming to its own name in another case: its name is not compared.
    m.ChooseEntry(IndexOf("Plume Centerline"));
    // OtherNames(false) leaves the chosen entry's own name out of the comparison list, while
    // OtherNames(true) keeps every listed name, as the clash at the start of this test shows.
    EXPECT_TRUE(TGroupingsManager::CheckItemName("PLUME CENTERLINE", m.OtherNames(false), "Station Template"));
    ASSERT_TRUE(m.EditEntryName(" PLUME CENTERLINE "));
    EXPECT_EQ(Stored("TMP_STN.dbf"),
              (std::vector<std::string>{"00001|PLUME CENTERLINE|True|False", "00002|Transect at 80 m|False|False",
                                        "00003|Source Area Wells|False|True"}));
    EXPECT_EQ(m.Names[m.Selected], "PLUME CENTERLINE");
}

TEST_F(GroupingsTest, NewAndDeleteKeepTheTemplateCountAndTheLists)
{
    Show("TEMPLATE", 0);
    // With the CvsT form marked open, adding a station template is expected to set that form's
    // station-template refresh flag.
    TrendsCvsTFormIsOpen = true;
    ASSERT_TRUE(m.NewEntry("Zeta"));
    // Ids go on from the highest stored one, 00003, so the new template gets 00004 and its own
    // item table TMS00004.dbf.
    EXPECT_EQ(editorIDs, QStringList{"00004"});
    EXPECT_EQ(StnTemplateCount, 4);
    EXPECT_TRUE(RefreshFlags[rcStationTemplates][rwCvsT]);
    EXPECT_TRUE(TableFileExists(proj, "TMS00004.dbf"));
    // Snapshot taken before the delete so the association table can be compared row by row
    // afterwards.
    const auto assocBefore = Stored("StnA_TMS.dbf");

    // No keeps everything.
    m.ChooseEntry(IndexOf("Source Area Wells"));
    dlg->expectQuestion("Delete this Station Template?", pd::Answer::No);
    // Answering No returns false and leaves all four description rows, including the one just
    // added.
    EXPECT_FALSE(m.DeleteBtnClick());
    EXPECT_EQ(Stored("TMP_STN.dbf").size(), 4u);

    // Deleting the DEFAULT entry: the first by name becomes DEFAULT, nothing is selected.
    dlg->expectQuestion("Delete this Station Template?", pd::Answer::Yes);
    // The chosen entry is still "Source Area Wells", id 00003, so Yes deletes it, its item table
    // TMS00003.dbf and its id in the association list.
    ASSERT_TRUE(m.DeleteBtnClick());
    // Rows are read through the ByGrpDsc index, so they come back in name order.
    EXPECT_EQ(Stored("TMP_STN.dbf", "ByGrpDsc"),
              (std::vector<std::string>{"00001|Plume Centerline|True|False", "00002|Transect at 80 m|False|False",
                                        "00004|Zeta|False|True"}));
    EXPECT_EQ(m.Selected, -1);
    EXPECT_FALSE(m.AllOptions());
    EXPECT_FALSE(TableFileExists(proj, "TMS00003.dbf"));
    // Back to 3: New raised the count to 4 and this delete took it down by one.
    EXPECT_EQ(StnTemplateCount, 3);
    // Exactly its four members lose ".3.".
    const auto assoc = Stored("StnA_TMS.dbf");
    ASSERT_EQ(assoc.size(), assocBefore.size());
    // Only rows that differ are kept, so the check names exactly the members that lost the id and
    // proves no other row changed.
    std::vector<std::string> changed;
    for (size_t i = 0; i < assoc.size(); ++i)
        if (assoc[i] != assocBefore[i])
            changed.push_back(assoc[i]);
    // Each of the four changed rows now lists a single remaining id, ".1." or ".2.".
    EXPECT_EQ(changed, (std::vector<std::string>{"00002|.1.", "00003|.1.", "00010|.2.", "00011|.2."}));

    // The next New in this showing goes on from the counter.
    ASSERT_TRUE(m.NewEntry("Omega"));
    // The expected id is 00005. Within this showing, ids go on after 00004 even though 00003 has
    // just been freed.
    EXPECT_EQ(editorIDs.last(), "00005");
}

TEST_F(GroupingsTest, DeleteWithoutItsItemTableCleansEveryList)
{
    Show("TEMPLATE", 0);
    // The item table of 00002 is removed first, so the delete has to succeed and clean the
    // association lists without it.
    DeleteTableFiles(proj, "TMS00002.dbf");
    m.ChooseEntry(IndexOf("Transect at 80 m"));
    ASSERT_TRUE(m.DeleteEntry());
    EXPECT_EQ(Stored("TMP_STN.dbf").size(), 2u);
    // After the delete no association row names id 2, whether alone or together with 1 or 3; rows
    // naming other ids are untouched.
    EXPECT_EQ(RowsWith("StnA_TMS.dbf", 1, ".1.2."), 0);
    EXPECT_EQ(RowsWith("StnA_TMS.dbf", 1, ".2.3."), 0);
    EXPECT_EQ(RowsWith("StnA_TMS.dbf", 1, ".2."), 0);
    EXPECT_EQ(RowsWith("StnA_TMS.dbf", 1, ".3."), 2); // MW-10, MW-11
    EXPECT_EQ(RowsWith("StnA_TMS.dbf", 1, ".1."), 7);

    // A new entry given a freed id inherits nothing.
    Show("TEMPLATE", 0);
    m.ChooseEntry(IndexOf("Source Area Wells"));
    ASSERT_TRUE(m.DeleteEntry());
    // Showing again reloads the ids from the table. With 00002 and 00003 both deleted the highest
    // left is 00001, so New hands out 00002 again.
    Show("TEMPLATE", 0);
    ASSERT_TRUE(m.NewEntry("Reused"));
    EXPECT_EQ(editorIDs.last(), "00002");
    // Because the delete cleaned id 2 out of every row, the reused id starts with no members.
    EXPECT_EQ(RowsWith("StnA_TMS.dbf", 1, ".2."), 0);
}

TEST_F(GroupingsTest, DeleteStopsBeforeTheDescriptionRowWhenATableIsInUse)
{
    Show("TEMPLATE", 0);
    m.ChooseEntry(IndexOf("Transect at 80 m"));
    const auto desc = Stored("TMP_STN.dbf");
    // LockHolder keeps the association table held elsewhere. The delete must fail there, before it
    // touches the description rows or the item table, as the next two checks show.
    LockHolder lock(proj + "/StnA_TMS.dbf");
    ASSERT_TRUE(lock.locked());
    dlg->expectMessage("ERROR: Could not open StnA_TMS.dbf - file may be missing or in use by another program.");
    EXPECT_FALSE(m.DeleteEntry());
    EXPECT_EQ(Stored("TMP_STN.dbf"), desc);
    EXPECT_TRUE(TableFileExists(proj, "TMS00002.dbf"));
}

TEST_F(GroupingsTest, OkMarksTheTemplateTypeAndGroupingsMarkNothing)
{
    TrendsCvsTFormIsOpen = true;
    // Each case gives the mode, the type index, the refresh category to look at and whether OK is
    // expected to mark it.
    const struct {
        const char* mode;
        int type, category;
        bool marked;
    } cases[] = {{"TEMPLATE", 0, rcStationTemplates, true},
                 {"TEMPLATE", 1, rcChemicalTemplates, true},
                 {"TEMPLATE", 2, rcFlowpathTemplates, true},
                 {"GROUPING", 0, rcStationTemplates, false}};
    for (const auto& c : cases) {
        // The flags are cleared per case, so a mark from an earlier case cannot satisfy a later
        // one.
        ClearRefreshFlags();
        Show(c.mode, c.type);
        m.OKBtnClick();
        EXPECT_EQ(RefreshFlags[c.category][rwCvsT], c.marked) << c.mode << c.type;
    }
    // OK changes no template count in any mode.
    EXPECT_EQ(StnTemplateCount, 3);
}

TEST_F(GroupingsTest, ChoosingAnEntryMovesDefault)
{
    Show("TEMPLATE", 1);
    // Choosing an entry stores it as the marked row at once, so a fresh showing selects it again.
    m.ChooseEntry(IndexOf("Chlorinated Ethenes"));
    EXPECT_EQ(Stored("TMP_CHEM.dbf"),
              (std::vector<std::string>{"00001|Chlorinated Ethenes|True|False", "00002|Geochemistry|False|False"}));
    Show("TEMPLATE", 1);
    EXPECT_EQ(m.Selected, IndexOf("Chlorinated Ethenes"));
}

TEST_F(GroupingsTest, AListStopsAtItsLimit)
{
    {
        // One row more than the list may hold is written straight into GRP_CHEM.dbf. Names are
        // padded to four digits so that name order matches id order.
        pd::DbfTable t;
        SetTableProperties(t, proj, "GRP_CHEM.dbf", QString());
        t.open();
        for (int i = 1; i <= MaxGrpDescEntries + 1; ++i) {
            t.append();
            SetFieldText(t, "GRC_ID", IntToIDString(i));
            SetFieldText(t, "GRC_DESC", QString("G%1").arg(i, 4, 10, QChar('0')));
        }
        t.post();
        t.close();
    }
    dlg->expectMessage("Only the first 1000 entries of GRP_CHEM.dbf are listed.");
    Show("GROUPING", 1);
    EXPECT_EQ(m.Names.size(), MaxGrpDescEntries);
    // GrpMaxID counts every stored row, including the one left out of Names, so it is 1001 while
    // Names holds 1000.
    EXPECT_EQ(m.GrpMaxID, MaxGrpDescEntries + 1);
    EXPECT_EQ(m.Selected, -1);
}

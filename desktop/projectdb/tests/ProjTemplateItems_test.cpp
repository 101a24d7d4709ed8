// The member editors' logic on a copy of the example site: transfers, the
// order of a template, the renumbering at opening and what OK stores.
#include "EditorTestSupport.h"
#include "ProjGroupings.h"
#include "ProjTemplateItems.h"

using namespace projdb_test;

// Each test works on a fresh copy of the example project. The example comes from the build, so the
// test is skipped when it is missing rather than failed.
class TemplateItemsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "the build has not written the example project";
        // A fatal failure while copying ends SetUp, and gtest then skips the test body, so no test
        // runs against a half-made copy.
        ASSERT_NO_FATAL_FAILURE(ExampleCopy());
    }
    // The editor of an entry of the example (station templates by default).
    void Open(TGrpItemsEditor& e, const QString& id, const QString& mode = "TEMPLATE", int type = 0)
    {
        // The editor is constructed without arguments, so it works from the shared GrpState(). The
        // mode and type are set first, then the manager builds settings for that type, then the
        // entry id is set, and only after that are the item arrays defined.
        GrpState().Mode = mode;
        GrpState().TypeIndex = type;
        TGroupingsManager m;
        m.CreateSettingsForNewGroupType();
        GrpState().CurrentGrpID = id;
        // A refused definition records a fatal failure and leaves Open before the list boxes are
        // filled. The caller still continues unless it checks for the failure.
        ASSERT_TRUE(e.DefineItemListArrays());
        e.FillSrcDestListBoxes();
    }
    static QStringList Names(const TGrpItemsEditor& e)
    {
        QStringList n;
        // DestMap holds, for each destination line, an index into Items, so the names come out in
        // display order.
        for (int d : e.DestMap)
            n << e.Items[size_t(d)].Name;
        return n;
    }
    static int SrcLine(const TGrpItemsEditor& e, const QString& name)
    {
        // Returns -1 when the name is not in the available list, for example when the station is
        // already a member.
        for (size_t i = 0; i < e.SrcMap.size(); ++i)
            if (e.Items[size_t(e.SrcMap[i])].Name == name)
                return int(i);
        return -1;
    }
    std::string AssocOf(const QString& stn)
    {
        // The rfind(..., 0) == 0 idiom tests whether a row starts with the station id plus "|".
        // substr(6) skips the five-character id and the separator, so "00004|.1.2." gives ".1.2.".
        // The result is "?" when no row matches.
        for (const std::string& r : Stored("StnA_TMS.dbf"))
            if (r.rfind(stn.toStdString() + "|", 0) == 0)
                return r.substr(6);
        return "?";
    }
};

// "Transect at 80 m" (00002): MW-13, MW-11, MW-4, MW-10, MW-12; the third highlighted.
TEST_F(TemplateItemsTest, TheHighlightedMemberMovesToItsLine)
{
    using M = TGrpItemsEditor::TMoveMode;
    // These are the stored members in order, and c (MW-4, line index 2) is the one highlighted.
    // For "Position 4", MW-4 is taken out of index 2 and put in at 1-based place 4, giving a, b,
    // d, c, e5. The " 2" case shows that a leading blank is accepted.
    const QString a = "MW-13", b = "MW-11", c = "MW-4", d = "MW-10", e5 = "MW-12";
    const struct {
        const char* what;
        std::function<void(TGrpItemsEditor&)> act;
        QStringList order;
    } cases[] = {
        {"Top", [](TGrpItemsEditor& e) { QString t; e.ApplyBtnClick(M::Top, t); }, {c, a, b, d, e5}},
        {"Bottom", [](TGrpItemsEditor& e) { QString t; e.ApplyBtnClick(M::Bottom, t); }, {a, b, d, e5, c}},
        {"Position 4", [](TGrpItemsEditor& e) { QString t = "4"; e.ApplyBtnClick(M::Position, t); }, {a, b, d, c, e5}},
        {"Position 2", [](TGrpItemsEditor& e) { QString t = " 2"; e.ApplyBtnClick(M::Position, t); }, {a, c, b, d, e5}},
        {"up", [](TGrpItemsEditor& e) { e.SB_UpRowClick(); }, {a, c, b, d, e5}},
        {"down", [](TGrpItemsEditor& e) { e.SB_DownRowClick(); }, {a, b, d, c, e5}},
        {"drop on line 5", [](TGrpItemsEditor& e) { e.DropOnDest(4); }, {a, b, d, e5, c}},
        {"drop below the last line", [](TGrpItemsEditor& e) { e.DropOnDest(-1); }, {a, b, d, e5, c}},
        {"drop on line 1", [](TGrpItemsEditor& e) { e.DropOnDest(0); }, {c, a, b, d, e5}},
    };
    // Each case opens a new editor, so the moves never build on one another.
    for (const auto& k : cases) {
        TGrpItemsEditor e(true);
        Open(e, "00002");
        ASSERT_EQ(Names(e), (QStringList{a, b, c, d, e5}));
        e.SelectDestOnly(2);
        EXPECT_TRUE(e.ApplyEnabled());
        k.act(e);
        EXPECT_EQ(Names(e), k.order) << k.what;
        // The line of the moved member reads "n - MW-4", where n is its 1-based place. After Top
        // it is at index 0, so the line is "1 - MW-4".
        EXPECT_EQ(e.DestLines()[int(k.order.indexOf(c))], QString("%1 - MW-4").arg(k.order.indexOf(c) + 1)) << k.what;
        // The expected value is one more than the 0-based index, so the highlight must follow MW-4
        // to its new place.
        EXPECT_EQ(e.FirstDestSelection(), k.order.indexOf(c) + 1) << k.what;
    }
}

TEST_F(TemplateItemsTest, OnlyTheTopmostHighlightedMemberMoves)
{
    TGrpItemsEditor e(true);
    Open(e, "00002");
    e.SetDestSelected(1, true);
    e.SetDestSelected(3, true);
    QString t;
    ASSERT_TRUE(e.ApplyBtnClick(TGrpItemsEditor::TMoveMode::Top, t));
    EXPECT_EQ(Names(e), (QStringList{"MW-11", "MW-13", "MW-4", "MW-10", "MW-12"}));
    for (int line = 0; line < e.MemberCount(); ++line)
        EXPECT_EQ(e.DestSelected(line), line == 0) << line;
}

TEST_F(TemplateItemsTest, PositionsOutsideTheMembersAreRefused)
{
    TGrpItemsEditor e(true);
    Open(e, "00002");
    e.SelectDestOnly(2);
    // With five members, 0 and 6 are out of range, and "x" and "" are not numbers. After each
    // refusal the box is put back to "1" and the order stays the same.
    for (const char* typed : {"0", "6", "x", ""}) {
        QString t = typed;
        dlg->expectMessage("Please enter an integer value between 1 and 5.");
        EXPECT_FALSE(e.ApplyBtnClick(TGrpItemsEditor::TMoveMode::Position, t)) << typed;
        EXPECT_EQ(t, "1");
    }
    EXPECT_EQ(Names(e), (QStringList{"MW-13", "MW-11", "MW-4", "MW-10", "MW-12"}));
    // While typing: no full stop; a blank box is left alone.
    QString t = "7";
    dlg->expectMessage("Please enter an integer value between 1 and 5");
    EXPECT_FALSE(e.PosnEditBoxChange(t));
    EXPECT_EQ(t, "1");
    t = "";
    EXPECT_TRUE(e.PosnEditBoxChange(t));
}

// The stored orders 9, 2, 5 and 7 sort to 00003, 00010, 00011, 00002. Opening the editor rewrites
// them as 1 to 4.
TEST_F(TemplateItemsTest, OpeningRenumbersTheStoredOrderEvenWithoutOk)
{
    for (const auto& [stn, order] : std::vector<std::pair<QString, QString>>{
             {"00002", "9"}, {"00003", "2"}, {"00010", "5"}, {"00011", "7"}})
        SetField("TMS00003.dbf", "Stn_ID", stn, "ORDER_FLD", order);
    {
        // The editor is destroyed at the end of this block without OK. The rewritten numbers are
        // still in the table afterwards.
        TGrpItemsEditor e(true);
        Open(e, "00003");
        EXPECT_EQ(Names(e), (QStringList{"MW-3", "MW-10", "MW-11", "MW-2"}));
    }
    EXPECT_EQ(Stored("TMS00003.dbf", "ByOrder"),
              (std::vector<std::string>{"00003|1||", "00010|2||", "00011|3||", "00002|4||"}));
}

TEST_F(TemplateItemsTest, IncludedStationsGoToTheEndInNameOrder)
{
    TGrpItemsEditor e(true);
    Open(e, "00002");
    e.SetSrcSelected(SrcLine(e, "MW-20"), true);
    e.SetSrcSelected(SrcLine(e, "MW-1"), true);
    e.SetDestSelected(0, true);
    e.StnIncludeBtnClick();
    EXPECT_EQ(Names(e), (QStringList{"MW-13", "MW-11", "MW-4", "MW-10", "MW-12", "MW-1", "MW-20"}));
    for (int line = 0; line < e.MemberCount(); ++line)
        EXPECT_EQ(e.DestSelected(line), line >= 5) << line;
    // Back again: they are highlighted in the available list, nothing else.
    e.StnExcludeBtnClick();
    EXPECT_EQ(e.MemberCount(), 5);
    EXPECT_TRUE(e.SrcSelected(SrcLine(e, "MW-1")));
    EXPECT_FALSE(e.SrcSelected(SrcLine(e, "MW-2")));
    e.StnExcAllBtnClick();
    EXPECT_EQ(e.MemberCount(), 0);
    // The test expects 20 members once every station is included, after which nothing is left
    // available.
    e.StnIncAllBtnClick();
    EXPECT_EQ(e.MemberCount(), 20);
    EXPECT_TRUE(e.SrcMap.empty());
}

TEST_F(TemplateItemsTest, SortingThenOkStoresNameRanksAndTheSortFlag)
{
    GrpState().Mode = "TEMPLATE";
    GrpState().TypeIndex = 0;
    TGroupingsManager m;
    m.CreateSettingsForNewGroupType();
    // The entry is chosen by finding its name in the manager's list. SB_SelectionsClick then calls
    // the OpenMemberEditor lambda in place of the real editor.
    m.ChooseEntry(int(m.Names.indexOf("Transect at 80 m")));
    m.OpenMemberEditor = [&] {
        TGrpItemsEditor e(true);
        // Sorted is copied into the editor from GrpState and back again after OK, the same way the
        // manager's caller would do it.
        e.Sorted = GrpState().CurrentGrpSorted;
        EXPECT_FALSE(e.Sorted);
        EXPECT_TRUE(e.DefineItemListArrays());
        e.FillSrcDestListBoxes();
        e.SelectDestOnly(2);
        e.SetSorted(true);
        EXPECT_FALSE(e.ApplyEnabled());
        // MW-4 comes before MW-10, so the name sort compares the numbers in the names and not
        // plain character order, which would put "MW-10" first. Sorting also disables Apply.
        EXPECT_EQ(Names(e), (QStringList{"MW-4", "MW-10", "MW-11", "MW-12", "MW-13"}));
        EXPECT_TRUE(e.OKBtnClick());
        GrpState().CurrentGrpSorted = e.Sorted;
        return true;
    };
    EXPECT_TRUE(m.SB_SelectionsClick());
    EXPECT_EQ(Stored("TMS00002.dbf", "ByOrder"),
              (std::vector<std::string>{"00004|1||", "00010|2||", "00011|3||", "00012|4||", "00013|5||"}));
    // Two template rows carry "True" in field 3, and the last field of this entry's row is also
    // "True".
    EXPECT_EQ(RowsWith("TMP_STN.dbf", 3, "True"), 2);
    EXPECT_EQ(Stored("TMP_STN.dbf")[1], "00002|Transect at 80 m|True|True");

    // Cleared again, the name order stays the order.
    TGrpItemsEditor e(true);
    // Sorted is set before Open, so the lists are filled already sorted. Clearing the flag keeps
    // the name order as the stored order.
    e.Sorted = true;
    Open(e, "00002");
    e.SetSorted(false);
    EXPECT_EQ(Names(e), (QStringList{"MW-4", "MW-10", "MW-11", "MW-12", "MW-13"}));
}

TEST_F(TemplateItemsTest, RemovingAStoredMemberTakesTheIdFromItsList)
{
    TGrpItemsEditor e(true);
    Open(e, "00002");
    e.SetSrcSelected(SrcLine(e, "MW-1"), true);
    e.StnIncludeBtnClick();
    // MW-1 (added in this showing) and MW-13 (stored) go back.
    e.SelectDestOnly(0);
    e.SetDestSelected(5, true);
    e.StnExcludeBtnClick();
    ASSERT_TRUE(e.OKBtnClick());
    // The association text lists the template numbers between dots. Removing a member clears its
    // entry for this template, while MW-4 keeps ".1.2." and MW-12 keeps ".2.".
    EXPECT_EQ(AssocOf("00001"), "");
    EXPECT_EQ(AssocOf("00013"), "");
    EXPECT_EQ(AssocOf("00004"), ".1.2.");
    EXPECT_EQ(AssocOf("00012"), ".2.");
    EXPECT_EQ(Stored("TMS00002.dbf", "ByOrder"),
              (std::vector<std::string>{"00011|1||", "00004|2||", "00010|3||", "00012|4||"}));
}

TEST_F(TemplateItemsTest, AGroupingListsItsMembersByNameAndStoresNoPositions)
{
    // In grouping mode the editor is built with false. Its lines carry no number prefix and are
    // shown in name order whatever order the stations were added in. Apply stays disabled.
    GrpState().Mode = "GROUPING";
    GrpState().TypeIndex = 0;
    TGroupingsManager m;
    m.CreateSettingsForNewGroupType();
    m.OpenMemberEditor = [&] {
        TGrpItemsEditor e(false);
        EXPECT_TRUE(e.DefineItemListArrays());
        e.FillSrcDestListBoxes();
        e.SetSrcSelected(SrcLine(e, "MW-3"), true);
        e.SetSrcSelected(SrcLine(e, "MW-12"), true);
        e.StnIncludeBtnClick();
        e.SetSrcSelected(SrcLine(e, "MW-1"), true);
        e.StnIncludeBtnClick();
        EXPECT_EQ(e.DestLines(), (QStringList{"MW-1", "MW-3", "MW-12"}));
        EXPECT_FALSE(e.ApplyEnabled());
        return e.OKBtnClick();
    };
    ASSERT_TRUE(m.NewEntry("Shallow"));
    // Only the ids are stored, and three station rows gain ".1." in field 1.
    EXPECT_EQ(Stored("GRS00001.dbf"), (std::vector<std::string>{"00001", "00003", "00012"}));
    EXPECT_EQ(RowsWith("StnA_GRS.dbf", 1, ".1."), 3);
}

TEST_F(TemplateItemsTest, NoEntryAndTooManyStations)
{
    TGrpItemsEditor e(true);
    // Id "00000" gives an empty item list, and OK still succeeds on it.
    Open(e, "00000");
    EXPECT_TRUE(e.Items.empty());
    EXPECT_TRUE(e.OKBtnClick());

    // More stations than the editor holds: it does not open.
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "STATIONS.dbf", QString());
        t.open();
        // MaxGrpItems stations are appended with ids from 100 up. Together with the example's
        // stations, the expected message counts 1020.
        for (int i = 0; i < MaxGrpItems; ++i) {
            t.append();
            SetFieldText(t, "STN_ID", IntToIDString(100 + i));
            SetFieldText(t, "STN_NAME", QString("X-%1").arg(i));
        }
        t.post();
        t.close();
    }
    // Open is not called again, so the entry id is set by hand before the arrays are redefined.
    GrpState().CurrentGrpID = "00002";
    dlg->expectMessage("The member editor lists at most 1000 stations; this project has 1020.");
    EXPECT_FALSE(e.DefineItemListArrays());
}

// The regional series list editor: ids, series tables, names, and a deleted
// series' id in the chemicals' lists.
#include "EditorTestSupport.h"
#include "ProjRegionsDesc.h"

using namespace projdb_test;

// Fixture on a new, empty project. AddSeries stores a series row marked DEFAULT with chemical
// template 00004 and creates its GRR table, so each test starts from stored series.
class RegionEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
    }
    void AddSeries(const QString& id, const QString& name)
    {
        AddRow("GRP_REG.dbf", {{"GRR_ID", id}, {"GRR_DESC", name}, {"DEFAULT", "T"}, {"TMPL_CHEM", "00004"}});
        // An ASSERT inside this helper returns only from the helper; the calling test goes on
        // unless it checks for fatal failures.
        ASSERT_TRUE(CreatePerIDTable("GRR", id));
    }
    // Rows are read through the ByGrpID index, so series come back in id order.
    std::vector<std::string> Series() { return Stored("GRP_REG.dbf", "ByGrpID"); }
};

TEST_F(RegionEditorTest, AddedSeriesGetIdsAndTablesNamesChecked)
{
    AddSeries("00002", "North");
    TListEditor e(RegionListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.AppendBtnClick());
    // The appended row takes 00003, one past the stored 00002, and its name is stored trimmed as
    // "South".
    ASSERT_TRUE(e.SetCurrentName(" South "));
    ASSERT_TRUE(e.GoToName("North"));
    // Names are compared without case and surrounding blanks, so " south " clashes with the
    // "South" already entered.
    dlg->expectMessage("south has already been entered into this list.");
    EXPECT_FALSE(e.SetCurrentName(" south "));
    dlg->expectMessage("WARNING - Region descriptions must not be left blank.");
    EXPECT_FALSE(e.SetCurrentName("  "));
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // A posted row loses DEFAULT; TMPL_CHEM is carried through.
    EXPECT_EQ(Series(), (std::vector<std::string>{"00002|North|True||00004", "00003|South|False||"}));
    // The new series table is created empty but already carries the ByChemID and ByUnitID tags
    // checked below.
    EXPECT_TRUE(Stored("GRR00003.dbf").empty());
    pd::DbfTable t;
    SetTableProperties(t, proj, "GRR00003.dbf", QString());
    t.open();
    std::vector<std::string> tags;
    for (const auto& d : t.indexDefs())
        tags.push_back(d.name);
    EXPECT_EQ(tags, (std::vector<std::string>{"ByChemID", "ByUnitID"}));
    t.close();
    // After OK, RegionCount matches the two stored series, and no scratch table of the editor
    // remains.
    EXPECT_EQ(RegionCount, 2);
    EXPECT_FALSE(WorkTablesLeft());
}

TEST_F(RegionEditorTest, DeletingASeriesCleansEveryChemicalListAndItsTable)
{
    AddSeries("00001", "North");
    AddSeries("00002", "South");
    // C1 has a value in series 2, C2's was cleared, C3 is in series 1 only.
    AddRow("ChmA_GRR.dbf", {{"ID_FLD", "C0001"}, {"ASSOC_ID", ".1.2."}});
    // ASSOC_ID lists series ids between dots. Deleting 00002 must turn ".1.2." into ".1." and
    // ".2." into an empty field, and leave ".1." as it is.
    AddRow("ChmA_GRR.dbf", {{"ID_FLD", "C0002"}, {"ASSOC_ID", ".2."}});
    AddRow("ChmA_GRR.dbf", {{"ID_FLD", "C0003"}, {"ASSOC_ID", ".1."}});
    // A data row in GRR00002.dbf shows that the table is removed even when it holds values.
    AddRow("GRR00002.dbf", {{"CHEM_ID", "C0001"}, {"CONC", "5"}, {"UNIT_ID", "00010"}});
    TListEditor e(RegionListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("South"));
    e.DeleteBtnClick();
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("Temp"));
    ASSERT_TRUE(e.GoToName("Temp"));
    e.DeleteBtnClick(); // added and deleted: no table
    // The series typed as Temp would have taken 00003; since it was deleted before OK, no
    // GRR00003.dbf is written.
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(Series(), (std::vector<std::string>{"00001|North|True||00004"}));
    EXPECT_EQ(Stored("ChmA_GRR.dbf"), (std::vector<std::string>{"C0001|.1.", "C0002|", "C0003|.1."}));
    EXPECT_FALSE(TableFileExists(proj, "GRR00002.dbf"));
    EXPECT_FALSE(TableFileExists(proj, "GRR00003.dbf"));
    EXPECT_TRUE(TableFileExists(proj, "GRR00001.dbf"));
}

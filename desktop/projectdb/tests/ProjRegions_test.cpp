// The regional series chooser: the DEFAULT series, its chemical template, the
// list editor through the speed button, and the preconditions of Edit Data.
#include "EditorTestSupport.h"
#include "ProjRegions.h"
#include "ProjRegionsDesc.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

using namespace projdb_test;

// Fixture on a new project with a region chooser form. ChemicalCount is set to 2 so the chemical
// check of Edit Data passes until a test sets it to 0.
class RegionChooserTest : public ChooserTestBase<TProjRegionsForm> {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
        ChemicalCount = 2;
        MakeChooser();
    }
    // Without a template id TMPL_CHEM stays blank, which shows as an empty field in the stored
    // rows.
    void AddSeries(const QString& id, const QString& name, bool isDefault = false, const QString& tmpl = {})
    {
        AddRow("GRP_REG.dbf",
               {{"GRR_ID", id}, {"GRR_DESC", name}, {"DEFAULT", isDefault ? "T" : "F"}, {"TMPL_CHEM", tmpl}});
        ASSERT_TRUE(CreatePerIDTable("GRR", id));
    }
    std::vector<std::string> Series() { return Stored("GRP_REG.dbf", "ByGrpID"); }
};

TEST_F(RegionChooserTest, TheFirstSeriesAddedIsChosenAndMarked)
{
    form->FormShow();
    EXPECT_EQ(form->windowTitle(), "Edit Regional Concentration Data");
    EXPECT_EQ(form->RegionGroupBox->title(), "Regional Concentration Series");
    // With no series stored, the combo holds only "None" under id 00000 and Edit Data stays
    // disabled.
    EXPECT_EQ(form->RoundComboBox->count(), 1);
    EXPECT_EQ(form->RoundComboBox->currentText(), "None");
    EXPECT_FALSE(form->DataBtn->isEnabled());
    EXPECT_EQ(CurrentRegionID, "00000");
    EXPECT_EQ(form->ChemTemplateComboBox->currentText(), "All chemicals");
    // The list editor from the speed button: one series typed, OK.
    form->ShowRoundDescForm = [] {
        TListEditor e(RegionListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        ASSERT_TRUE(e.SetCurrentName("Upgradient"));
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    };
    // The speed button runs the scripted editor given above in place of the dialog. The chooser
    // then reloads, and the only series, 00001, is chosen, marked DEFAULT, and enables Edit Data.
    form->SB_RoundsClick();
    EXPECT_EQ(form->RoundComboBox->currentText(), "Upgradient");
    EXPECT_TRUE(form->DataBtn->isEnabled());
    EXPECT_EQ(CurrentRegionID, "00001");
    EXPECT_EQ(RegionCount, 1);
    EXPECT_EQ(Series(), (std::vector<std::string>{"00001|Upgradient|True||"}));
    EXPECT_TRUE(TableFileExists(proj, "GRR00001.dbf"));
    form->DataBtnClick(); // stores the template first
    ASSERT_EQ(grids.size(), 1u);
    // grids records each data grid that Edit Data requests and captions records each window
    // caption, so the test can read what would have opened.
    EXPECT_EQ(grids[0].DataTable, "GRR00001.dbf");
    EXPECT_EQ(grids[0].ListID, "00001");
    EXPECT_EQ(grids[0].SingleTitle, "Upgradient");
    EXPECT_EQ(grids[0].ChemAssocTable, "ChmA_GRR.dbf");
    EXPECT_EQ(captions, (QStringList{"Upgradient"}));
    // The "All chemicals" choice is stored as template id 00000.
    EXPECT_EQ(Series(), (std::vector<std::string>{"00001|Upgradient|True||00000"}));
    form->CloseBtnClick();
    EXPECT_FALSE(WorkTablesLeft());
}

TEST_F(RegionChooserTest, EachSeriesKeepsItsTemplateAndAMissingOneFallsBack)
{
    // Template 00001 "Metals" has one member; North refers to it while South has no template
    // stored.
    AddTemplate(false, "00001", "Metals", {"00002"});
    AddSeries("00001", "North", true, "00001");
    AddSeries("00002", "South");
    form->FormShow();
    EXPECT_EQ(form->RoundComboBox->currentText(), "North");
    EXPECT_EQ(form->ChemTemplateComboBox->currentText(), "Metals");
    EXPECT_EQ(CurrentChemTemplateID, "00001");
    // Choose(1) picks South, which has no stored template, so the box shows "All chemicals".
    Choose(1);
    EXPECT_EQ(form->ChemTemplateComboBox->currentText(), "All chemicals");
    // Picking Metals for South stores 00001 on South's row, and South, being the chosen series,
    // now holds the DEFAULT mark.
    form->ChemTemplateComboBoxChange(0);
    EXPECT_EQ(Series(), (std::vector<std::string>{"00001|North|False||00001", "00002|South|True||00001"}));
    EXPECT_EQ(Stored("TMP_CHEM.dbf"), (std::vector<std::string>{"00001|Metals|True|"}));
    form->DataBtnClick();
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0].ChemTemplateID, "00001");
    // The template deleted: the next showing offers "All chemicals".
    SetField("GRP_REG.dbf", "GRR_ID", "00001", "TMPL_CHEM", "00007");
    form->FormShow();
    // South still holds the mark, so the new showing opens on it.
    EXPECT_EQ(form->RoundComboBox->currentText(), "South");
    Choose(0); // North names template 7: the selection stays, the id is kept
    EXPECT_EQ(CurrentChemTemplateID, "00007");
    EXPECT_EQ(form->ChemTemplateComboBox->currentText(), "Metals");
    dlg->expectMessage("The chemicals template does not contain any records - please add your chemical selections "
                       "using the template editor, or select a new template.");
    // Template 00007 has no members to read, so Edit Data refuses and grids still holds only the
    // earlier request.
    form->DataBtnClick();
    EXPECT_EQ(grids.size(), 1u);
    // This showing opens on North, which Choose(0) marked. Finding template 00007 missing, it
    // falls back to "All chemicals" with id 00000, and Close stores that id.
    form->FormShow();
    EXPECT_EQ(form->RoundComboBox->currentText(), "North");
    EXPECT_EQ(form->ChemTemplateComboBox->currentText(), "All chemicals");
    EXPECT_EQ(CurrentChemTemplateID, "00000");
    form->CloseBtnClick();
    EXPECT_EQ(Series(), (std::vector<std::string>{"00001|North|True||00000", "00002|South|False||00001"}));
}

TEST_F(RegionChooserTest, EditDataNeedsChemicalsAndAFilledTemplate)
{
    // Template "Empty" has no members, so the first Edit Data is refused with the template
    // message.
    AddTemplate(false, "00001", "Empty", {});
    AddSeries("00001", "North", true, "00001");
    form->FormShow();
    dlg->expectMessage("The chemicals template does not contain any records - please add your chemical selections "
                       "using the template editor, or select a new template.");
    form->DataBtnClick();
    form->ChemTemplateComboBoxChange(1); // "All chemicals"
    // With "All chemicals" chosen the template check passes, so the refusal now comes from the
    // empty project chemical list and no grid opens.
    ChemicalCount = 0;
    dlg->expectMessage("You must define chemicals in the project list before adding regional concentrations.");
    form->DataBtnClick();
    EXPECT_TRUE(grids.empty());
    // A series no longer listed is reported on Close with the table's old name.
    CurrentRegionID = "00009";
    dlg->expectMessage("ERROR - Region ID 00009 not found in GRR_REG.dbf: CloseBtnClick.");
    form->CloseBtnClick();
}

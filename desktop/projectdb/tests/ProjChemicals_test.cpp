// The chemical list editor: ids and units, CHEMbase links, the class list,
// and a deleted chemical's rows in MCLs, events, series and templates.
#include "EditorTestSupport.h"
#include "ProjChemicals.h"
#include "PropertyUtilityHooks.h"
#include "RefreshFlags.h"

#include <QComboBox>

using namespace projdb_test;

// Fixture whose CHEMbase has long names, default units and an alphabetical key, which linking and
// the class lists read; the PARAM_ID values 00001, 00002 and 00003 put the four chemicals into
// three classes.
class ChemicalEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // CHEMbase with its classes: organic, inorganic, properties.
        MakeTable(prog, "CHEMbase.dbf",
                  {Fc("G_CHEMID", 5), Fc("SHORT_NAME", 30), Fc("LONG_NAME", 75), Fc("D_UNITID", 5),
                   Fc("PARAM_ID", 5), Fc("ALPH_ORD", 100), Fi("ZMR_INDEX")},
                  {{"ByChemID", "G_CHEMID"}, {"ByChemAN", "ALPH_ORD"}},
                  {{"00001", "TCE", "Trichloroethene", "00011", "00001", "TRICHLOROETHENE", ""},
                   {"00003", "PCE", "Tetrachloroethene", "00011", "00001", "TETRACHLOROETHENE", ""},
                   {"00002", "Chloride", "Chloride", "00010", "00002", "CHLORIDE", "12"},
                   {"00004", "pH", "pH value", "00011", "00003", "PH", ""}});
        // The CHEMbase is written before the project is made, so every editor in these tests reads
        // these four chemicals.
        NewProject();
    }
    // CHEMLIST rows as "|"-joined texts in field order; tests compare whole rows, so the ids, the
    // unit id, the alphabetical key and the two trailing flags are all checked together.
    std::vector<std::string> ChemRows() { return Stored("CHEMLIST.dbf"); }
};

TEST_F(ChemicalEditorTest, FirstChemicalGetsTheDefaultUnitAndItsAssociationRows)
{
    TListEditor e(ChemicalListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.SetCurrentName("Benzene"));
    // The default unit is in the row as soon as a name is typed, before anything is stored.
    EXPECT_EQ(FieldTextTrimmed(e.ScratchTable(), "UNIT_NAME"), "mg/L");
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // 00010 is mg/L's UNIT_ID in CN_UNITS, and BENZENE is the name's alphabetical key; the first
    // chemical of a new project gets id 00001.
    EXPECT_EQ(ChemRows(), (std::vector<std::string>{"00001|Benzene||||00010|BENZENE|False|False"}));
    // Each of the five association tables gets one row for the new id, with an empty ASSOC_ID.
    for (const char* t : {"ChmA_RNC.dbf", "ChmA_TMC.dbf", "ChmA_GRR.dbf", "ChmA_MCL.dbf", "ChmA_GRC.dbf"})
        EXPECT_EQ(Stored(t), (std::vector<std::string>{"00001|"})) << t;
    // The arrays and the main window's list show the stored list at once.
    EXPECT_EQ(ChemicalCount, 1);
    EXPECT_EQ(ChemicalListComboBox()->count(), 1);
    // ProjChemID counts from 1, so entry 1 is the only chemical.
    EXPECT_EQ(ProjChemID[1], "00001");
    // Closing the editor leaves no work tables behind.
    EXPECT_FALSE(WorkTablesLeft());
}

TEST_F(ChemicalEditorTest, LinksKeepOrSetTheUnit)
{
    TListEditor e(ChemicalListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    TCHEMbaseList organic, properties;
    // ByChemAN orders a class by ALPH_ORD, so PCE comes before TCE although TCE's id is lower.
    ASSERT_TRUE(LoadCHEMbaseClass(0, organic));
    ASSERT_TRUE(LoadCHEMbaseClass(2, properties));
    EXPECT_EQ(organic.ShortNames, (QStringList{"PCE", "TCE"})); // ByChemAN
    EXPECT_EQ(properties.ShortNames, (QStringList{"pH"}));

    dlg->expectMessage("Please select a chemical from the CHEMbase list.");
    // Index -1 means nothing is selected in the CHEMbase list: one message, and the link is
    // refused.
    EXPECT_FALSE(LinkCurrentChemical(e, organic, -1, false));
    ASSERT_TRUE(e.SetCurrentFields({{"CHEM_SNAME", "TCE"}, {"UNIT_NAME", "mg/L"}}));
    // Index 1 of the organic list is TCE; with false the typed mg/L stays, while G_CHEMID 00001
    // and the long name come from CHEMbase (first stored row).
    ASSERT_TRUE(LinkCurrentChemical(e, organic, 1, false)); // keeps mg/L
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentFields({{"CHEM_SNAME", "pH"}, {"UNIT_NAME", "mg/L"}}));
    // With true the row takes pH's CHEMbase unit 00011 (ug/L) in place of the typed mg/L, as the
    // second stored row shows.
    ASSERT_TRUE(LinkCurrentChemical(e, properties, 0, true)); // takes ug/L
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentFields({{"CHEM_SNAME", "Odd"}, {"UNIT_NAME", "furlongs"}}));
    // "furlongs" is no CN_UNITS name, so the unit is not taken and the row keeps mg/L (stored as
    // 00010).
    EXPECT_EQ(FieldTextTrimmed(e.ScratchTable(), "UNIT_NAME"), "mg/L");
    // Remove Link on a linked row, and on an unlinked one (nothing happens).
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("Unlinked"));
    ASSERT_TRUE(LinkCurrentChemical(e, organic, 0, false));
    RemoveCurrentChemicalLink(e);
    // The second removal acts on a row that is no longer linked; the stored row has neither
    // G_CHEMID nor the long name PCE's link brought.
    RemoveCurrentChemicalLink(e);
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(ChemRows(), (std::vector<std::string>{"00001|TCE|Trichloroethene||00001|00010|TCE|False|False",
                                                    "00002|pH|pH value||00004|00011|PH|False|False",
                                                    "00003|Odd||||00010|ODD|False|False",
                                                    "00004|Unlinked||||00010|UNLINKED|False|False"}));
}

TEST_F(ChemicalEditorTest, RowsWithoutAUnitShowTheDefaultAndAreStoredWithIt)
{
    // Written straight into CHEMLIST: A has D_UNITID 00000 (no unit) and a long name although
    // G_CHEMID is 00000; B has ug/L.
    AddRow("CHEMLIST.dbf", {{"CHEM_ID", "00001"}, {"CHEM_SNAME", "A"}, {"D_UNITID", "00000"},
                            {"G_CHEMID", "00000"}, {"CHEM_LNAME", "stale"}, {"ALPH_ORD", "A"}});
    AddRow("CHEMLIST.dbf", {{"CHEM_ID", "00002"}, {"CHEM_SNAME", "B"}, {"D_UNITID", "00011"}, {"ALPH_ORD", "B"}});
    TListEditor e(ChemicalListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    pd::DbfTable& s = e.ScratchTable();
    s.first();
    EXPECT_EQ(FieldTextTrimmed(s, "UNIT_NAME"), "mg/L");
    // An unlinked row shows no long name, so "stale" is dropped.
    EXPECT_EQ(FieldTextTrimmed(s, "CHEM_LNAME"), "");
    s.next();
    EXPECT_EQ(FieldTextTrimmed(s, "UNIT_NAME"), "ug/L");
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // A is stored with mg/L (00010) and no long name; the two trailing fields stay blank as AddRow
    // left them.
    EXPECT_EQ(ChemRows(), (std::vector<std::string>{"00001|A|||00000|00010|A||", "00002|B||||00011|B||"}));
}

TEST_F(ChemicalEditorTest, DeletingAChemicalRemovesExactlyItsRows)
{
    {
        // Makes TCE (00001) and PCE (00002) through the editor, so both get their association
        // rows.
        TListEditor e(ChemicalListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        ASSERT_TRUE(e.SetCurrentName("TCE"));
        ASSERT_TRUE(e.AppendBtnClick());
        ASSERT_TRUE(e.SetCurrentName("PCE"));
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    // TCE (00001): an MCL, values in event 00002, series 00001, template 00001,
    // grouping 00003; PCE (00002) likewise in each, so its rows must stay.
    AddRow("MCL00001.dbf", {{"CHEM_ID", "00001"}, {"CONC", "0.005"}, {"UNIT_ID", "00010"}});
    AddRow("MCL00001.dbf", {{"CHEM_ID", "00002"}, {"CONC", "0.005"}, {"UNIT_ID", "00010"}});
    // Makes RNC00002.dbf, the per-id table that the rows below fill.
    ASSERT_TRUE(CreatePerIDTable("RNC", "00002"));
    ASSERT_TRUE(CreatePerIDTable("GRR", "00001"));
    ASSERT_TRUE(CreatePerIDTable("TMC", "00001"));
    ASSERT_TRUE(CreatePerIDTable("GRC", "00003"));
    for (const QString chem : {"00001", "00002"}) {
        for (const QString stn : {"00001", "00002"})
            AddRow("RNC00002.dbf", {{"STN_ID", stn}, {"CHEM_ID", chem}, {"CONC", "3"}});
        AddRow("GRR00001.dbf", {{"CHEM_ID", chem}, {"CONC", "2"}});
        AddRow("TMC00001.dbf", {{"CHEM_ID", chem}, {"ORDER_FLD", chem == "00001" ? "1" : "2"}});
        AddRow("GRC00003.dbf", {{"CHEM_ID", chem}});
        // ASSOC_ID lists the per-id tables that hold this chemical (".1." for MCL00001); both
        // chemicals are listed in each, so deletion must pick rows by CHEM_ID.
        SetField("ChmA_MCL.dbf", "ID_FLD", chem, "ASSOC_ID", ".1.");
        SetField("ChmA_RNC.dbf", "ID_FLD", chem, "ASSOC_ID", ".2.");
        SetField("ChmA_GRR.dbf", "ID_FLD", chem, "ASSOC_ID", ".1.");
        SetField("ChmA_TMC.dbf", "ID_FLD", chem, "ASSOC_ID", ".1.");
        SetField("ChmA_GRC.dbf", "ID_FLD", chem, "ASSOC_ID", ".3.");
    }
    // With the property window marked open, deletion calls the hook below; the count shows it runs
    // once.
    PropertyFormIsOpen = true;
    int removed = 0;
    PropertyUtilityHooks().RemoveDeletedChemicalsFromProperties = [&] { ++removed; };
    TListEditor e(ChemicalListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("TCE"));
    e.DeleteBtnClick();
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    PropertyFormIsOpen = false;
    // Both globals are reset so later tests neither see the open window nor call this lambda.
    PropertyUtilityHooks().RemoveDeletedChemicalsFromProperties = nullptr;

    EXPECT_EQ(removed, 1);
    EXPECT_EQ(Stored("MCL00001.dbf"), (std::vector<std::string>{"00002|0.005|00010"}));
    // Both stations' PCE values in event 00002 stay; both TCE rows are gone.
    EXPECT_EQ(Stored("RNC00002.dbf"), (std::vector<std::string>{"00001|00002|3|", "00002|00002|3|"}));
    EXPECT_EQ(Stored("GRR00001.dbf"), (std::vector<std::string>{"00002|2|"}));
    // PCE's ORDER_FLD stays 2; the remaining rows are not renumbered.
    EXPECT_EQ(Stored("TMC00001.dbf"), (std::vector<std::string>{"00002|2||"}));
    EXPECT_EQ(Stored("GRC00003.dbf"), (std::vector<std::string>{"00002"}));
    for (const char* t : {"ChmA_RNC.dbf", "ChmA_TMC.dbf", "ChmA_GRR.dbf", "ChmA_MCL.dbf", "ChmA_GRC.dbf"})
        EXPECT_EQ(Stored(t).size(), 1u) << t;
    EXPECT_EQ(ChemRows().size(), 1u);
    EXPECT_EQ(ChemicalListComboBox()->count(), 1);
}

TEST_F(ChemicalEditorTest, ALongCHEMbaseClassStopsAtTheLimit)
{
    std::vector<std::vector<std::string>> rows;
    // MaxCHEMbaseListEntries + 1 chemicals, all with PARAM_ID 00001, so a single class is one over
    // the limit.
    for (int i = 1; i <= MaxCHEMbaseListEntries + 1; ++i)
        rows.push_back({IntToIDString(i).toStdString(), "C" + std::to_string(i), "Chem " + std::to_string(i),
                        "00010", "00001", GetAlphaOrderString(QString("C%1").arg(i)).toStdString(), ""});
    MakeTable(prog, "CHEMbase.dbf",
              {Fc("G_CHEMID", 5), Fc("SHORT_NAME", 30), Fc("LONG_NAME", 75), Fc("D_UNITID", 5), Fc("PARAM_ID", 5),
               Fc("ALPH_ORD", 100), Fi("ZMR_INDEX")},
              {{"ByChemID", "G_CHEMID"}, {"ByChemAN", "ALPH_ORD"}}, rows);
    TCHEMbaseList list;
    dlg->expectMessage("The CHEMbase list shows at most 10000 chemicals of one class; the others are left out.");
    // Going over the limit gives one message but the load still succeeds.
    ASSERT_TRUE(LoadCHEMbaseClass(0, list));
    // The list is cut to exactly the limit.
    EXPECT_EQ(list.ShortNames.size(), MaxCHEMbaseListEntries);
}

// The event value grid: columns and rows, the entry rules, units, moving
// between columns, and the store with its association lists.
#include "EditorTestSupport.h"
#include "RefreshFlags.h"
#include "RoundSingleColumn.h"

#include <QApplication>
#include <QCursor>

using namespace projdb_test;

// Fixture for the two-way grid: three stations and three chemicals whose stored IDs run against
// their name order, one round list "00004" with its own data table, and pH marked as a property so
// that its entry rules differ from those of the other chemicals.
class ValueGridTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
        // Stations and chemicals, stored in an order other than their names'.
        for (const auto& [id, name] : std::vector<std::pair<QString, QString>>{
                 {"00001", "MW-10"}, {"00002", "MW-2"}, {"00003", "B-1"}}) {
            // ALPH_ORD is derived from the name, and the rows follow it, so "MW-2" comes before
            // "MW-10" even though its ID and plain text order say otherwise.
            AddRow("STATIONS.dbf", {{"STN_ID", id}, {"STN_NAME", name}, {"ALPH_ORD", GetAlphaOrderString(name)}});
            // Each station gets an empty association entry; the tests expect ".4." there once a
            // value is stored for it in list 00004.
            AddRow("StnA_RNC.dbf", {{"ID_FLD", id}});
        }
        for (const auto& [id, name, unit] : std::vector<std::tuple<QString, QString, QString>>{
                 {"00001", "TCE", "00011"}, {"00002", "pH", "00010"}, {"00003", "Benzene", "00010"}}) {
            // D_UNITID is the default unit a row shows before it has a value; the tests show 00010
            // as "mg/L" and 00011 as "ug/L".
            AddRow("CHEMLIST.dbf",
                   {{"CHEM_ID", id}, {"CHEM_SNAME", name}, {"D_UNITID", unit}, {"ALPH_ORD", GetAlphaOrderString(name)}});
            AddRow("ChmA_RNC.dbf", {{"ID_FLD", id}});
        }
        AddRow("RND_CHEM.dbf", {{"RNC_ID", "00004"}, {"RNC_DESC", "Spring"}});
        // RNC00004.dbf is the table the grid reads and writes for this list.
        ASSERT_TRUE(CreatePerIDTable("RNC", "00004"));
        // The rows went in through AddRow, so the counts are set by hand to match the three of
        // each.
        StationCount = ChemicalCount = 3;
        bool err = false;
        DefineProjectChemicalArrays(err);
        // Giving pH a parameter ID makes it a property: negatives and zero are accepted, but
        // blanks and "<" values are refused.
        ProjChemParamID[size_t(GetProjectChemicalIndex("00002"))] = "00003"; // pH is a property
    }
    // The template ID "00000" selects no template, so every station and chemical appears.
    TColumnGridConfig Config(const QString& kind = "CHEMICALS")
    {
        TColumnGridConfig c;
        c.DataTable = "RNC00004.dbf";
        c.ListID = "00004";
        c.ColumnKind = kind;
        c.StnTemplateID = "00000";
        c.ChemTemplateID = "00000";
        return c;
    }
    // Writes a template table named prefix+id. ORDER_FLD is 1-based in list order, so the grid
    // follows the order of `members`, not the names. A TMS template holds STN_ID and any other
    // holds CHEM_ID.
    void MakeTemplate(const QString& prefix, const QString& id, const QStringList& members)
    {
        ASSERT_TRUE(CreatePerIDTable(prefix, id));
        for (int i = 0; i < members.size(); ++i)
            AddRow(prefix + id + ".dbf",
                   {{prefix == "TMS" ? "STN_ID" : "CHEM_ID", members[i]}, {"ORDER_FLD", QString::number(i + 1)}});
    }
    // Rows of the list's data table as "STN|CHEM|CONC|UNIT" strings.
    std::vector<std::string> Data() { return Stored("RNC00004.dbf"); }
};

// Chemical columns sort by name (Benzene, pH, TCE = 00003, 00002, 00001), and the station rows
// come in natural order.
TEST_F(ValueGridTest, ChemicalColumnsOverStationRowsInNaturalOrder)
{
    TColumnGrid g(Config());
    ASSERT_TRUE(g.FormShow());
    EXPECT_EQ(g.ColumnNames(), (QStringList{"Benzene", "pH", "TCE"}));
    EXPECT_EQ(g.ColumnIDs(), (QStringList{"00003", "00002", "00001"}));
    EXPECT_EQ(g.RowIDs(), (QStringList{"00003", "00002", "00001"})); // B-1, MW-2, MW-10
    EXPECT_EQ(g.RowTitle(), "Station");
    EXPECT_EQ(g.ValueTitle(), "Benzene");
    EXPECT_EQ(g.GroupCaption(), "Chemical Selection:");
    // Rows without a value show the chemical's default unit.
    EXPECT_EQ(g.RowText("00001", "UNIT_NAME"), "mg/L");
    // Two steps from Benzene reach TCE, whose default unit 00011 then shows in an empty row.
    ASSERT_TRUE(g.NextBtnClick());
    ASSERT_TRUE(g.NextBtnClick());
    EXPECT_EQ(g.ValueTitle(), "TCE");
    EXPECT_EQ(g.RowText("00001", "UNIT_NAME"), "ug/L");
    // Next and Prev wrap at both ends rather than stopping.
    ASSERT_TRUE(g.NextBtnClick()); // from the last to the first
    EXPECT_EQ(g.ValueTitle(), "Benzene");
    ASSERT_TRUE(g.PrevBtnClick()); // from the first to the last
    EXPECT_EQ(g.ValueTitle(), "TCE");
    ASSERT_TRUE(g.CancelBtnClick());
    // Cancel with nothing entered writes no rows.
    EXPECT_TRUE(Data().empty());
}

// For an ordinary chemical, a leading minus means "below" and is stored as "<"; "<.5" is
// normalised to "<0.5"; a plus is dropped; any zero is refused; and a blank clears the cell. The
// property pH keeps negatives and zero but refuses blanks and "<".
TEST_F(ValueGridTest, EntryRules)
{
    struct Case {
        const char* column; // chemical id
        const char* typed;
        const char* stored; // nullptr: refused
    };
    const Case cases[] = {
        {"00003", "-0.5", "<0.5"}, {"00003", "<.5", "<0.5"}, {"00003", "+12", "12"}, {"00003", "0", nullptr},
        {"00003", "0.000", nullptr}, {"00003", "abc", nullptr}, {"00003", "", ""},
        {"00002", "-150", "-150"},   {"00002", "0", "0"},       {"00002", "", nullptr}, {"00002", "<5", nullptr},
    };
    TColumnGrid g(Config());
    ASSERT_TRUE(g.FormShow());
    for (const Case& c : cases) {
        ASSERT_TRUE(g.ColumnComboBoxChange(int(g.ColumnIDs().indexOf(c.column))));
        // Setting 7 first means a refused entry can be seen to leave the old value in place.
        ASSERT_TRUE(g.SetRowValue("00001", "7")); // a value to keep or replace
        if (!c.stored)
            dlg->expectMessage(QString(c.typed).trimmed() + " is not a valid concentration value.");
        EXPECT_EQ(g.SetRowValue("00001", c.typed), c.stored != nullptr) << c.column << " " << c.typed;
        EXPECT_EQ(g.RowText("00001", "CONC"), c.stored ? c.stored : "7") << c.column << " " << c.typed;
    }
    ASSERT_TRUE(g.CancelBtnClick());
}

// Unit names match in any case ("UG/l" gives 00011). Apply rewrites every row's unit but no value.
TEST_F(ValueGridTest, UnitsByNameInAnyCaseAndApplyChangesOnlyUnits)
{
    TColumnGrid g(Config());
    ASSERT_TRUE(g.FormShow());
    ASSERT_TRUE(g.SetRowValue("00001", "5"));
    ASSERT_TRUE(g.SetRowUnit("00001", "UG/l"));
    EXPECT_EQ(g.RowText("00001", "UNIT_ID"), "00011");
    dlg->expectMessage("furlongs is not a valid unit.");
    EXPECT_FALSE(g.SetRowUnit("00001", " furlongs "));
    // A refused unit leaves the cell with the text that was last accepted.
    EXPECT_EQ(g.RowText("00001", "UNIT_NAME"), "UG/l"); // as typed
    g.ApplyBtnClick("mg/L");
    for (const QString& row : g.RowIDs())
        EXPECT_EQ(g.RowText(row, "UNIT_ID"), "00010") << row.toStdString();
    EXPECT_EQ(g.RowText("00001", "CONC"), "5");
    // Apply counts as a change here, where a value was also entered.
    EXPECT_TRUE(g.Modified());
    dlg->expectMessage("ERROR: Unit ID not found in database (TRoundSingleColumnForm.ApplyBtnClick)");
    g.ApplyBtnClick("furlongs");
    ASSERT_TRUE(g.OKBtnClick());
    // Only the row that has a value is stored, even though Apply changed the unit of all three
    // rows.
    EXPECT_EQ(Data(), (std::vector<std::string>{"00001|00003|5|00010"}));
}

// Leaving a column stores it at once. The association marks are added but never removed when a
// value is later cleared.
TEST_F(ValueGridTest, MovingStoresTheColumnAndTheAssociationsStay)
{
    ClearRefreshFlags();
    TColumnGrid g(Config());
    ASSERT_TRUE(g.FormShow());
    ASSERT_TRUE(g.SetRowValue("00001", "5"));
    ASSERT_TRUE(g.SetRowValue("00002", "<1"));
    ASSERT_TRUE(g.GoToRowID("00002"));
    ASSERT_TRUE(g.NextBtnClick()); // stored without a question
    EXPECT_EQ(g.CurrentRowID(), "00002"); // the row stays current
    // Stored in grid order: MW-2 before MW-10.
    EXPECT_EQ(Data(), (std::vector<std::string>{"00002|00003|<1|00010", "00001|00003|5|00010"}));
    EXPECT_EQ(Stored("StnA_RNC.dbf"), (std::vector<std::string>{"00001|.4.", "00002|.4.", "00003|"}));
    EXPECT_EQ(Stored("ChmA_RNC.dbf"), (std::vector<std::string>{"00001|", "00002|", "00003|.4."}));
    ASSERT_TRUE(g.SetRowValue("00003", "7.5"));
    // The 7.5 was never posted, and without a posted change Cancel asks nothing and drops it.
    ASSERT_TRUE(g.CancelBtnClick()); // nothing posted: no question, Benzene stays stored
    EXPECT_EQ(Data().size(), 2u);

    // Changing and clearing: the row is replaced or deleted, the lists stay.
    TColumnGrid h(Config());
    ASSERT_TRUE(h.FormShow());
    EXPECT_EQ(h.RowText("00002", "CONC"), "<1");
    ASSERT_TRUE(h.SetRowValue("00001", "6"));
    ASSERT_TRUE(h.SetRowValue("00002", ""));
    // Post keeps the change to 00001 and the clearing of 00002. The 9 entered afterwards is lost
    // when Cancel is answered Yes.
    h.PostBtnClick();
    EXPECT_TRUE(h.Posted());
    ASSERT_TRUE(h.SetRowValue("00003", "9")); // not posted: cancelled
    dlg->expectQuestion("Save Posted Updates?", pd::Answer::Yes);
    ASSERT_TRUE(h.CancelBtnClick());
    // Station 00002's row is deleted, but its ".4." mark stays in StnA_RNC.
    EXPECT_EQ(Data(), (std::vector<std::string>{"00001|00003|6|00010"}));
    EXPECT_EQ(Stored("StnA_RNC.dbf"), (std::vector<std::string>{"00001|.4.", "00002|.4.", "00003|"}));
}

// A stored row whose unit ID matches no unit shows a blank unit name and is written back
// unchanged. A new row still gets Benzene's default unit.
TEST_F(ValueGridTest, RowsWithAnUnknownUnitAreLeftAlone)
{
    AddRow("RNC00004.dbf", {{"STN_ID", "00001"}, {"CHEM_ID", "00003"}, {"CONC", "3"}, {"UNIT_ID", "00099"}});
    TColumnGrid g(Config());
    ASSERT_TRUE(g.FormShow());
    EXPECT_EQ(g.RowText("00001", "CONC"), "3");
    EXPECT_EQ(g.RowText("00001", "UNIT_NAME"), "");
    ASSERT_TRUE(g.SetRowValue("00002", "1"));
    ASSERT_TRUE(g.OKBtnClick());
    EXPECT_EQ(Data(), (std::vector<std::string>{"00001|00003|3|00099", "00002|00003|1|00010"}));
}

// With templates, both the columns and the rows follow ORDER_FLD. Here the rows are TCE then
// Benzene, which is the opposite of their name order.
TEST_F(ValueGridTest, StationColumnsAndTemplatesInTemplateOrder)
{
    MakeTemplate("TMS", "00001", {"00002", "00001"});
    MakeTemplate("TMC", "00001", {"00001", "00003"});
    TColumnGridConfig c = Config("STATIONS");
    c.StnTemplateID = "00001";
    c.ChemTemplateID = "00001";
    TColumnGrid g(c);
    ASSERT_TRUE(g.FormShow());
    EXPECT_EQ(g.ColumnNames(), (QStringList{"MW-2", "MW-10"}));
    EXPECT_EQ(g.RowIDs(), (QStringList{"00001", "00003"}));
    EXPECT_EQ(g.RowTitle(), "Chemical");
    EXPECT_EQ(g.GroupCaption(), "Monitoring Station Selection:");
    ASSERT_TRUE(g.SetRowValue("00001", "2"));
    ASSERT_TRUE(g.OKBtnClick());
    // The column is station 00002 (MW-2), and the value takes TCE's default unit 00011.
    EXPECT_EQ(Data(), (std::vector<std::string>{"00002|00001|2|00011"}));
    EXPECT_EQ(Stored("StnA_RNC.dbf"), (std::vector<std::string>{"00001|", "00002|.4.", "00003|"}));
    EXPECT_EQ(Stored("ChmA_RNC.dbf"), (std::vector<std::string>{"00001|.4.", "00002|", "00003|"}));
}

// An empty or missing template refuses to open the grid. Whether the message speaks of rows or
// columns depends on which side the template fills: a station template fills the columns for
// STATIONS but the rows for CHEMICALS.
TEST_F(ValueGridTest, AnEmptyTemplateClosesTheGrid)
{
    ASSERT_TRUE(CreatePerIDTable("TMS", "00001"));
    {
        TColumnGridConfig c = Config("STATIONS");
        c.StnTemplateID = "00001";
        TColumnGrid g(c);
        dlg->expectMessage("There are no columns in this table.");
        EXPECT_FALSE(g.FormShow());
    }
    {
        TColumnGridConfig c = Config("CHEMICALS");
        c.StnTemplateID = "00001";
        TColumnGrid g(c);
        dlg->expectMessage("There are no rows in this table.");
        EXPECT_FALSE(g.FormShow());
    }
    {
        TColumnGridConfig c = Config("CHEMICALS");
        c.ChemTemplateID = "00009"; // no member table at all
        TColumnGrid g(c);
        dlg->expectMessage("There are no columns in this table.");
        EXPECT_FALSE(g.FormShow());
    }
}

// Adds stations 4 up to MaxGridColumns+1, so there is exactly one station more than the column
// limit.
TEST_F(ValueGridTest, MoreColumnsThanTheListHoldsKeepTheGridClosed)
{
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "STATIONS.dbf", QString());
        // The table is opened once and all rows are appended before it is closed.
        t.open();
        for (int i = 4; i <= MaxGridColumns + 1; ++i) {
            t.append();
            SetFieldText(t, "STN_ID", IntToIDString(i));
            SetFieldText(t, "STN_NAME", "W" + QString::number(i));
            SetFieldText(t, "ALPH_ORD", GetAlphaOrderString("W" + QString::number(i)));
            t.post();
        }
        t.close();
    }
    TColumnGrid g(Config("STATIONS"));
    dlg->expectMessage("The grid shows at most 1000 columns; choose a template with fewer entries.");
    EXPECT_FALSE(g.FormShow());
    // After the refusal the scratch table is left closed.
    EXPECT_FALSE(g.ScratchTable().active());
    // As rows there is no limit.
    TColumnGrid h(Config("CHEMICALS"));
    ASSERT_TRUE(h.FormShow());
    // The same count of stations is accepted as rows.
    EXPECT_EQ(h.RowCount(), MaxGridColumns + 1);
    ASSERT_TRUE(h.CancelBtnClick());
}

// The single-column configurations: the regional series grid and the MCL grid.
class SingleColumnGridTest : public EditorTest {
protected:
    // "Benzene 10" and "Benzene 2" check that numbers in names sort by value. Each chemical is
    // listed in both association tables, and the regional series 00002 gets its own data table.
    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
        for (const auto& [id, name, unit] : std::vector<std::tuple<QString, QString, QString>>{
                 {"00001", "Benzene 10", "00011"}, {"00002", "pH", "00010"}, {"00003", "Benzene 2", "00010"}}) {
            AddRow("CHEMLIST.dbf",
                   {{"CHEM_ID", id}, {"CHEM_SNAME", name}, {"D_UNITID", unit}, {"ALPH_ORD", GetAlphaOrderString(name)}});
            AddRow("ChmA_GRR.dbf", {{"ID_FLD", id}});
            AddRow("ChmA_MCL.dbf", {{"ID_FLD", id}});
        }
        AddRow("GRP_REG.dbf", {{"GRR_ID", "00002"}, {"GRR_DESC", "Upgradient"}});
        ASSERT_TRUE(CreatePerIDTable("GRR", "00002"));
        ChemicalCount = 3;
        bool err = false;
        DefineProjectChemicalArrays(err);
        ProjChemParamID[size_t(GetProjectChemicalIndex("00002"))] = "00003"; // pH is a property
    }
};

TEST_F(SingleColumnGridTest, RowsTitlesAndTemplates)
{
    {
        // The padded description shows trimmed as the value title.
        TColumnGrid g(RegionalGridConfig("00002", " Upgradient ", "00000"));
        ASSERT_TRUE(g.FormShow());
        EXPECT_EQ(g.RowIDs(), (QStringList{"00003", "00001", "00002"})); // Benzene 2, Benzene 10, pH
        EXPECT_EQ(g.RowTitle(), "Chemical");
        EXPECT_EQ(g.ValueTitle(), "Upgradient");
        EXPECT_EQ(g.RowText("00001", "UNIT_NAME"), "ug/L"); // the chemical's default unit
        ASSERT_TRUE(g.CancelBtnClick());
    }
    {
        TColumnGrid g(MCLGridConfig());
        ASSERT_TRUE(g.FormShow());
        EXPECT_EQ(g.RowIDs(), (QStringList{"00003", "00001", "00002"}));
        EXPECT_EQ(g.ValueTitle(), "MCL Value");
        ASSERT_TRUE(g.CancelBtnClick());
    }
    // A template: its order; a member no longer listed keeps an empty name.
    ASSERT_TRUE(CreatePerIDTable("TMC", "00001"));
    for (const auto& [id, order] : std::vector<std::pair<QString, QString>>{{"00002", "1"}, {"00009", "2"}, {"00001", "3"}})
        AddRow("TMC00001.dbf", {{"CHEM_ID", id}, {"ORDER_FLD", order}});
    {
        TColumnGrid g(RegionalGridConfig("00002", "Upgradient", "00001"));
        // A template member that is missing from CHEMLIST gets a message but is kept as a row with
        // an empty name, in template order.
        dlg->expectMessage("ERROR - ID 00009 not located in ID Table: FillColumnComboBox.");
        ASSERT_TRUE(g.FormShow());
        EXPECT_EQ(g.RowIDs(), (QStringList{"00002", "00009", "00001"}));
        EXPECT_EQ(g.RowText("00009", "NAME_FLD"), "");
        ASSERT_TRUE(g.CancelBtnClick());
    }
    ASSERT_TRUE(CreatePerIDTable("TMC", "00002"));
    TColumnGrid g(RegionalGridConfig("00002", "Upgradient", "00002"));
    dlg->expectMessage("There are no rows in this table.");
    EXPECT_FALSE(g.FormShow());
}

// Both grids use the same refusal message. The MCL grid refuses negatives, "<" and zero for every
// chemical, including pH, and accepts a blank for pH as well.
TEST_F(SingleColumnGridTest, EntryRulesOfTheTwoGrids)
{
    struct Case {
        bool mcl;
        const char* row;
        const char* typed;
        const char* stored; // nullptr: refused
    };
    const Case cases[] = {
        {false, "00001", "-0.5", "<0.5"}, {false, "00001", ".5", "0.5"}, {false, "00001", "0", nullptr},
        {false, "00002", "-150", "-150"}, {false, "00002", "", nullptr},  {false, "00001", "", ""},
        {true, "00001", "-0.5", nullptr}, {true, "00001", "<1", nullptr}, {true, "00001", "0", nullptr},
        {true, "00001", "+5", "5"},       {true, "00002", "-150", nullptr}, {true, "00002", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh grid for each case, so no case sees another's value.
        TColumnGrid g(c.mcl ? MCLGridConfig() : RegionalGridConfig("00002", "Upgradient", "00000"));
        ASSERT_TRUE(g.FormShow());
        ASSERT_TRUE(g.SetRowValue(c.row, "7"));
        if (!c.stored)
            dlg->expectMessage(QString(c.typed).trimmed() + " is not a valid concentration value.");
        EXPECT_EQ(g.SetRowValue(c.row, c.typed), c.stored != nullptr) << c.mcl << " " << c.typed;
        EXPECT_EQ(g.RowText(c.row, "CONC"), c.stored ? c.stored : "7") << c.mcl << " " << c.typed;
        ASSERT_TRUE(g.CancelBtnClick());
    }
}

TEST_F(SingleColumnGridTest, StoreAssociationsAndRefresh)
{
    ClearRefreshFlags();
    // Set before the store; the regional store is then expected to set DiagramValuesOutdated and
    // the MCL store is not.
    PropertyFormIsOpen = true;
    DiagramValuesOutdated = false;
    {
        TColumnGrid g(RegionalGridConfig("00002", "Upgradient", "00000"));
        ASSERT_TRUE(g.FormShow());
        ASSERT_TRUE(g.SetRowValue("00001", "-0.5"));
        ASSERT_TRUE(g.SetRowValue("00002", "-150"));
        ASSERT_TRUE(g.OKBtnClick());
    }
    // The regional table stores CHEM|CONC|UNIT, with "-0.5" turned into "<0.5" and each chemical's
    // default unit.
    EXPECT_EQ(Stored("GRR00002.dbf"), (std::vector<std::string>{"00001|<0.5|00011", "00002|-150|00010"}));
    // The regional list marks the stored chemicals with ".2.", while the MCL grid uses ".1.".
    EXPECT_EQ(Stored("ChmA_GRR.dbf"), (std::vector<std::string>{"00001|.2.", "00002|.2.", "00003|"}));
    EXPECT_TRUE(DiagramValuesOutdated);
    // The MCL grid: ".1." in ChmA_MCL, no diagram flag; a row
    // without a value adds nothing.
    ClearRefreshFlags();
    DiagramValuesOutdated = false;
    {
        TColumnGrid g(MCLGridConfig());
        ASSERT_TRUE(g.FormShow());
        ASSERT_TRUE(g.SetRowValue("00003", "5"));
        ASSERT_TRUE(g.SetRowUnit("00003", "UG/L"));
        ASSERT_TRUE(g.OKBtnClick());
    }
    // The unit typed as "UG/L" is stored by its ID 00011.
    EXPECT_EQ(Stored("MCL00001.dbf"), (std::vector<std::string>{"00003|5|00011"}));
    EXPECT_EQ(Stored("ChmA_MCL.dbf"), (std::vector<std::string>{"00001|", "00002|", "00003|.1."}));
    EXPECT_FALSE(DiagramValuesOutdated);
    PropertyFormIsOpen = false;
    // Clearing deletes the row and keeps the list.
    {
        TColumnGrid g(MCLGridConfig());
        ASSERT_TRUE(g.FormShow());
        EXPECT_EQ(g.RowText("00003", "UNIT_NAME"), "ug/L");
        ASSERT_TRUE(g.SetRowValue("00003", ""));
        ASSERT_TRUE(g.OKBtnClick());
    }
    EXPECT_TRUE(Stored("MCL00001.dbf").empty());
    // Clearing the value deletes the MCL row but leaves the ".1." mark.
    EXPECT_EQ(Stored("ChmA_MCL.dbf"), (std::vector<std::string>{"00001|", "00002|", "00003|.1."}));
}

TEST_F(SingleColumnGridTest, ApplyToAllPostOKAndCancel)
{
    AddRow("MCL00001.dbf", {{"CHEM_ID", "00001"}, {"CONC", "5"}, {"UNIT_ID", "00011"}});
    {
        TColumnGrid g(MCLGridConfig());
        ASSERT_TRUE(g.FormShow());
        // Apply alone does not set Modified here, so Post refuses with a message and Cancel
        // discards the new unit.
        g.ApplyBtnClick("mg/L");
        EXPECT_FALSE(g.Modified());
        dlg->expectMessage("Table has not been modified.");
        g.PostBtnClick();
        EXPECT_FALSE(g.Posted());
        ASSERT_TRUE(g.CancelBtnClick()); // discarded
    }
    EXPECT_EQ(Stored("MCL00001.dbf"), (std::vector<std::string>{"00001|5|00011"}));
    {
        TColumnGrid g(MCLGridConfig());
        ASSERT_TRUE(g.FormShow());
        g.ApplyBtnClick("mg/L");
        // After Apply, OK still writes the new unit for the one chemical that has a value.
        ASSERT_TRUE(g.OKBtnClick()); // stored for every chemical with a value
    }
    EXPECT_EQ(Stored("MCL00001.dbf"), (std::vector<std::string>{"00001|5|00010"}));
    // Cancel-Yes stores the posted state only.
    {
        TColumnGrid g(MCLGridConfig());
        ASSERT_TRUE(g.FormShow());
        ASSERT_TRUE(g.SetRowValue("00001", "6"));
        g.PostBtnClick();
        ASSERT_TRUE(g.SetRowValue("00003", "9"));
        dlg->expectQuestion("Save Posted Updates?", pd::Answer::Yes);
        // Yes stores what was posted (6) and drops the unposted 9.
        ASSERT_TRUE(g.CancelBtnClick());
    }
    EXPECT_EQ(Stored("MCL00001.dbf"), (std::vector<std::string>{"00001|6|00010"}));
    // No association mark is expected for 00001 here, although its row is stored.
    EXPECT_EQ(Stored("ChmA_MCL.dbf"), (std::vector<std::string>{"00001|", "00002|", "00003|"}));
}

// Notes the override cursor at each message.
class CursorNotingDialogs : public pd::ScriptedDialogs {
public:
    // Records whether a wait cursor was overriding the normal one when each message came, then
    // lets the scripted dialogs handle the message.
    void message(pd::MessageKind kind, const QString& text, const QString& caption) override
    {
        const QCursor* c = QApplication::overrideCursor();
        // overrideCursor() is null when no override is set, which counts as no wait cursor.
        waitCursor << (c && c->shape() == Qt::WaitCursor);
        ScriptedDialogs::message(kind, text, caption);
    }
    // One entry for each message, in the order the messages came.
    QList<bool> waitCursor;
};

// Deleting each grid's data table makes opening it report exactly one message. The regional grid
// reports it under the wait cursor and the MCL grid does not, and no override cursor is left
// behind afterwards.
TEST_F(SingleColumnGridTest, TheRegionalGridOpensUnderTheHourglassTheMCLGridWithout)
{
    // A missing data table is reported while the window opens.
    DeletePerIDTable("GRR", "00002");
    DeleteTableFiles(proj, "MCL00001.dbf");
    for (const bool mcl : {false, true}) {
        CursorNotingDialogs noted;
        noted.expectMessage();
        TRoundSingleColumnForm form;
        // Cancelling as soon as the window is shown lets Execute return without any user.
        form.AfterShow = [](TRoundSingleColumnForm* f) { f->CancelBtnClick(); };
        form.Execute(mcl ? MCLGridConfig() : RegionalGridConfig("00002", "Upgradient", "00000"), "x");
        ASSERT_EQ(noted.waitCursor.size(), 1) << mcl;
        EXPECT_EQ(noted.waitCursor[0], !mcl);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

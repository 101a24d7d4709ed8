// Project arrays from fixture tables, association lists, sort keys, edit list,
// scratch tables and the removal of an item from its groups and events.
#include "CoreTestSupport.h"
#include "Declare.h"
#include "PerIDTables.h"
#include "ProjectUtils.h"
#include "Units.h"
#include "WorkTables.h"

#include <QComboBox>
#include <QFile>

namespace {

// ------------------------------------------------------------ pure parts

TEST(AssociationList, AddAndRemove)
{
    // The five-digit id becomes its number, so "00012" is stored as 12, and the list holds each
    // number between dots; a blank list counts as empty.
    EXPECT_EQ(AddIDToAssociationList("00012", ""), ".12.");
    EXPECT_EQ(AddIDToAssociationList("00012", "   "), ".12.");
    EXPECT_EQ(AddIDToAssociationList("00001", ".12."), ".12.1.");
    // An id already in the list is not added a second time.
    EXPECT_EQ(AddIDToAssociationList("00012", ".12.1."), ".12.1.");
    EXPECT_EQ(AddIDToAssociationList("00002", ".12."), ".12.2."); // ".2." is not in ".12."
    EXPECT_EQ(RemoveIDFromAssociationList("00001", ".1.12."), ".12.");
    EXPECT_EQ(RemoveIDFromAssociationList("00012", ".1.12."), ".1.");
    // Removing the last entry leaves an empty string, not a lone dot.
    EXPECT_EQ(RemoveIDFromAssociationList("00012", ".12."), "");
    EXPECT_EQ(RemoveIDFromAssociationList("00002", ".12."), ".12.");
    EXPECT_EQ(RemoveIDFromAssociationList("00002", ""), "");
    // An id that is not a number is refused with EConvertError.
    EXPECT_THROW(AddIDToAssociationList("abc", ""), EConvertError);
}

TEST(AssociationList, RefusedWhenItWouldOverflowTheField)
{
    // With Unscripted::Record the messages are kept for texts() instead of failing the test, so
    // the refusal message can be checked.
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    QString list;
    // Each id from 10000 on adds five digits and a dot, so the list grows by six characters per
    // step until the next one would pass AssocListWidth.
    int id = 10000;
    while (true) {
        const QString next = AddIDToAssociationList(QString::number(id), list);
        // The loop stops before keeping the list that is too long, so full is the longest list of
        // this kind that still fits.
        if (next.size() > AssocListWidth)
            break;
        list = next;
        ++id;
    }
    const QString full = list;
    EXPECT_TRUE(AssociationListFits(full));
    // The third argument names the item in the message; it is passed with blanks, and the test
    // only requires MW-1 in the text.
    EXPECT_FALSE(TryAddIDToAssociationList(QString::number(id), list, " MW-1 "));
    EXPECT_EQ(list, full); // unchanged, never cut
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains("MW-1"));
    QString small = ".1.";
    // A successful add returns true, changes the list in place and shows no message, so the count
    // of texts stays at one.
    EXPECT_TRUE(TryAddIDToAssociationList("00002", small, "MW-1"));
    EXPECT_EQ(small, ".1.2.");
    EXPECT_EQ(dialogs.texts().size(), 1);
}

// The key is upper case, keeps only letters and digits, and pads each run of digits with leading
// zeros to seven places, so "1-2" gives 0000001 then 0000002; a run of seven or more digits, as
// 123456789, stays unchanged.
TEST(AlphaOrder, NaturalSortKey)
{
    const std::pair<const char*, const char*> cases[] = {
        {"mw-12b", "MW0000012B"},
        {"Well 7", "WELL0000007"},
        {"1-2", "00000010000002"},
        {"abc123456789x", "ABC123456789X"},
        {"B-7 (deep)", "B0000007DEEP"},
        {"", ""},
        {"1234567", "1234567"},
        {"12345678", "12345678"},
        {"trans-1,2-DCE", "TRANS00000010000002DCE"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(GetAlphaOrderString(QString::fromUtf8(name)), QString::fromUtf8(key)) << name;
    EXPECT_EQ(GetAlphaOrderString(QString(60, QLatin1Char('7'))).size(), 60);
    // Thirty runs of the digit 1 become thirty seven-digit runs, 210 characters, and the key is
    // cut to 100.
    EXPECT_EQ(GetAlphaOrderString(QString("1 ").repeated(30)).size(), 100); // cut to the field
}

TEST(EditList, StatesNamesAndDuplicates)
{
    // The edit-list arrays are 1-based: element 0 is unused, and index 0 is what a lookup returns
    // for an id not in the list.
    QString ids[] = {"", "00001", "00002", "00003"};
    QString names[] = {"", "MW-1", "MW-2", "MW-3"};
    int states[] = {0, 1, 1, 2};
    // The id is trimmed before the lookup, so " 00002 " finds row 2.
    EXPECT_EQ(GetEditListIndex(" 00002 ", ids, 3), 2);
    EXPECT_EQ(GetEditListIndex("00004", ids, 3), 0);

    // Names are compared trimmed and regardless of case, and 00003 is another row, so " mw-2 "
    // counts as a duplicate of MW-2.
    EXPECT_TRUE(IsDuplicateListName(" mw-2 ", "00003", ids, names, states, 3));
    EXPECT_FALSE(IsDuplicateListName("MW-2", "00002", ids, names, states, 3)); // the row itself
    // The state is multiplied by the factor: 1 becomes -1, which marks the row deleted, and a
    // second call with -1 brings it back to 1.
    MultiplyEditListState("00002", ids, 3, -1, states);
    EXPECT_EQ(states[2], -1);
    EXPECT_FALSE(IsDuplicateListName("MW-2", "00003", ids, names, states, 3)); // deleted row
    MultiplyEditListState("00002", ids, 3, -1, states);
    EXPECT_EQ(states[2], 1);

    // The new name is stored trimmed in the row of the given id.
    SetEditListName("  MW-9 ", "00001", ids, 3, names);
    EXPECT_EQ(names[1], "MW-9");
    states[1] = -2;
    // After the commit the negative state -2 is kept and row 3's state 2 becomes 1.
    CommitEditListStates(ids, 3, states);
    EXPECT_EQ(states[1], -2);
    EXPECT_EQ(states[3], 1);
    // Counts beyond the arrays are cut.
    EXPECT_EQ(GetEditListIndex("00003", ids, 500), 3);
}

// ------------------------------------------------------------ fixtures

class ProjectTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from the built-in defaults and from two scratch folders named after the
        // test, so no two tests share files.
        SetBuiltInDefaults();
        const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        globalFolder = MakeScratchFolder(name + "_global");
        projectFolder = MakeScratchFolder(name + "_project");
        // Global tables are looked up in the program folder, which this override points at the
        // test's global folder.
        pd::setProgramFolderOverride(globalFolder);
        ProjectFileName = projectFolder + "/Site.prj";
        // Two units fill the 1-based unit arrays; a project chemical whose unit is neither 00010
        // nor 00011 does not match either of them.
        ConcUnitCount = 2;
        ConcUnitID[1] = "00010";
        ConcUnitName[1] = "mg/L";
        ConcUnitID[2] = "00011";
        ConcUnitName[2] = "ug/L";
    }
    // Clearing the override keeps later tests from reading this test's global folder.
    void TearDown() override { pd::setProgramFolderOverride(QString()); }

    void makeGlobalTables(bool withOrganic = true)
    {
        // CHEMbase rows with a ZMR_INDEX form the halogen list, ordered by that index: Chloride
        // 12, Fluoride 13, Bromide 14. PARAM_ID 00001 rows take properties from CHB00001.dbf,
        // 00002 rows from CHB00002.dbf, and 00003 marks a property such as pH.
        MakeTable(globalFolder, "CHEMbase.dbf",
                  {C("G_CHEMID", 5), C("CAS_NO", 20), C("CAS_ID", 50), C("SHORT_NAME", 30), C("LONG_NAME", 75),
                   C("D_UNITID", 5), C("PARAM_ID", 5), C("ALPH_ORD", 100), I("ZMR_INDEX")},
                  {{"ByChemID", "G_CHEMID"}},
                  {{"00001", "", "", "TCE", "Trichloroethene", "00011", "00001", "", ""},
                   {"00002", "", "", "Chloride", "Chloride", "00010", "00002", "", "12"},
                   {"00003", "", "", "Bromide", "Bromide", "00010", "00002", "", "14"},
                   {"00004", "", "", "pH", "pH", "00010", "00003", "", ""},
                   {"00005", "", "", "Benzene", "Benzene", "00010", "00001", "", ""},
                   {"00006", "", "", "Fluoride", "Fluoride", "00010", "00002", "", "13"},
                   {"00007", "", "", "Xylene", "Xylene", "00010", "00001", "", ""},
                   {"00008", "", "", "Bad", "Bad", "00010", "00001", "", ""}});
        // Leaving out CHB00001.dbf lets a test see a failed open of that table. Benzene's MW 0.0E5
        // and Bad's MW 1x5 and NHALOGENS x are the values the tests expect to stay missing.
        if (withOrganic)
            MakeTable(globalFolder, "CHB00001.dbf",
                      {C("G_CHEMID", 5), C("FORMULA", 60), C("FORM_REFID", 5), C("MW", 15), C("MW_REFID", 5),
                       C("KOC", 15), C("KOC_REFID", 5), C("SOL", 15), C("SOL_REFID", 5), C("NHALOGENS", 10),
                       C("HALO_ID", 5)},
                      {{"ByChemID", "G_CHEMID"}},
                      {{"00001", "C2HCl3", "00000", "131.4", "", "", "", "", "", "3", "00002"},
                       {"00005", "C6H6", "00000", "0.0E5", "", "", "", "", "", "", ""},
                       {"00008", "", "", "1x5", "", "", "", "", "", "x", "00002"}});
        MakeTable(globalFolder, "CHB00002.dbf",
                  {C("G_CHEMID", 5), C("FORMULA", 60), C("FORM_REFID", 5), C("MW", 15), C("MW_REFID", 5),
                   C("KOC", 15), C("KOC_REFID", 5)},
                  {{"ByChemID", "G_CHEMID"}},
                  {{"00002", "Cl", "", "35.45", "", "", ""}, {"00003", "Br", "", "79.9", "", "", ""}});
    }

    void makeChemList(const std::vector<std::vector<std::string>>& rows)
    {
        std::vector<std::vector<std::string>> full;
        for (auto row : rows) {
            // The ALPH_ORD column is computed with GetAlphaOrderString from the short name, so the
            // ByChemAN index orders rows by that natural key.
            row.push_back(GetAlphaOrderString(QString::fromStdString(row[1])).toStdString());
            full.push_back(row);
        }
        MakeTable(projectFolder, "CHEMLIST.dbf",
                  {C("CHEM_ID", 5), C("CHEM_SNAME", 30), C("G_CHEMID", 5), C("D_UNITID", 5), C("ALPH_ORD", 100)},
                  {{"ByChemID", "CHEM_ID"}, {"ByChemAN", "ALPH_ORD"}}, full);
    }

    void makeProjectChemicals()
    {
        // Rows cover the odd cases: Bromide's unit 00077 is not a known unit, Unknown has global
        // id 00000, Ghost points at global id 00042 that CHEMbase lacks, and project id 00010 is
        // Fluoride with global id 00006.
        makeChemList({{"00001", "TCE", "00001", "00011"},
                      {"00002", "Chloride", "00002", "00010"},
                      {"00003", "Bromide", "00003", "00077"},
                      {"00004", "pH", "00004", "00010"},
                      {"00005", "Benzene", "00005", "00010"},
                      {"00006", "Unknown", "00000", "00010"},
                      {"00007", "Xylene", "00007", "00010"},
                      {"00008", "Bad", "00008", "00010"},
                      {"00009", "Ghost", "00042", "00010"},
                      {"00010", "Fluoride", "00006", "00010"}});
        // ChemicalCount is set to the ten rows written above.
        ChemicalCount = 10;
    }

    QString globalFolder;
    QString projectFolder;
};

TEST_F(ProjectTablesTest, ChemicalArraysWithProperties)
{
    makeGlobalTables();
    makeProjectChemicals();
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    bool error = true;
    DefineHALObaseArrays(error);
    ASSERT_FALSE(error);
    // Three CHEMbase rows carry a ZMR_INDEX, and they come back ordered by it, not by chemical id.
    ASSERT_EQ(HalogenCount, 3);
    EXPECT_EQ(HalogenIDs[1], "00002");
    EXPECT_EQ(HalogenIDs[2], "00006");
    EXPECT_EQ(HalogenNames[3], "Bromide");

    DefineProjectChemicalArrays(error);
    EXPECT_FALSE(error);
    // The arrays follow the ALPH_ORD key, which is upper case, so pH sorts between Ghost and TCE;
    // index k is the sort position, not the project id.
    const QStringList order = {"Bad", "Benzene", "Bromide", "Chloride", "Fluoride", "Ghost", "pH", "TCE", "Unknown",
                               "Xylene"};
    ASSERT_EQ(ChemicalListComboBox()->count(), 10);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(ProjChemName[k], order[k - 1]);
        EXPECT_EQ(ChemicalListComboBox()->itemText(k - 1), order[k - 1]);
    }
    // Bad: unreadable NHALOGENS and MW give messages and stay missing.
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR - Invalid NHALOGENS field in CHEMbase, Chemical = Bad; "
                           "GeneralUtils.DefineProjectChemicalArrays.",
                           "ERROR - Invalid MW field in CHEMbase, Chemical = Bad; "
                           "GeneralUtils.DefineProjectChemicalArrays."}));
    // A missing value is held as a number below -1e29.
    EXPECT_LT(ProjChemNHalogens[1], -1e29);
    EXPECT_LT(ProjChemMW[1], -1e29);
    // Benzene: MW of zero written with an exponent stays missing; no halogen.
    EXPECT_LT(ProjChemMW[2], -1e29);
    EXPECT_EQ(ProjChemHaloID[2], "00000");
    // Bromide: inorganic halogen; unknown default unit replaced.
    EXPECT_TRUE(ProjChemIsHalogen[3]);
    EXPECT_DOUBLE_EQ(ProjChemMW[3], 79.9);
    EXPECT_EQ(ProjChemUnitID[3], "00010");
    // Index 4 is Chloride, whose PARAM_ID is 00002.
    EXPECT_EQ(ProjChemParamID[4], "00002");
    // Fluoride: halogen list entry, but no inorganic row.
    EXPECT_FALSE(ProjChemIsHalogen[5]);
    // Fluoride and Xylene have CHEMbase rows but no row in their property table, and the test
    // expects a global id of 00000 for both.
    EXPECT_EQ(ProjChemGlobalID[5], "00000");
    // Ghost: not in CHEMbase.
    EXPECT_EQ(ProjChemGlobalID[6], "00000");
    EXPECT_EQ(ProjChemParamID[6], "00000");
    // pH: a property.
    EXPECT_EQ(ProjChemParamID[7], "00003");
    EXPECT_TRUE(IsChemicalAProperty("00004"));
    EXPECT_FALSE(IsChemicalAProperty("00001"));
    // TCE: organic with halogen.
    EXPECT_EQ(ProjChemHaloID[8], "00002");
    EXPECT_DOUBLE_EQ(ProjChemNHalogens[8], 3.0);
    EXPECT_DOUBLE_EQ(ProjChemMW[8], 131.4);
    EXPECT_EQ(ProjChemUnitID[8], "00011");
    // Xylene: organic without property row.
    EXPECT_EQ(ProjChemGlobalID[10], "00000");
    EXPECT_EQ(ProjChemParamID[10], "00001");

    // Xylene, project id 00007, is last in sort order and so sits at index 10; the id matches
    // after trimming.
    EXPECT_EQ(GetProjectChemicalIndex(" 00007"), 10);
    EXPECT_EQ(GetProjectChemicalIndex("00099"), 0);
    EXPECT_EQ(GetChemShortNameFromID("00001"), "TCE");
    EXPECT_EQ(GetChemicalShortNameFromID("00004"), "pH");
    EXPECT_EQ(GetGlobalChemIDFromProjectChemID("00001"), "00001");
    EXPECT_EQ(GetGlobalChemIDFromProjectChemID("00099"), "00000");
    // Fluoride, at index 5, is the first in sort order whose stored global id is 00000, so its
    // project id 00010 is returned.
    EXPECT_EQ(GetProjectChemIDFromGlobalID("00000"), "00010"); // first chemical not in CHEMbase
    EXPECT_EQ(GetProjectChemIDFromGlobalID("00003"), "00003");

    // Then a project without chemicals.
    makeChemList({});
    // An empty project list leaves one combo entry, None, and index 1 then answers for id 00000.
    ChemicalCount = 0;
    DefineProjectChemicalArrays(error);
    EXPECT_FALSE(error);
    ASSERT_EQ(ChemicalListComboBox()->count(), 1);
    EXPECT_EQ(ChemicalListComboBox()->itemText(0), "None");
    EXPECT_EQ(GetProjectChemicalIndex("00000"), 1);
    EXPECT_EQ(GetProjectChemicalIndex("00001"), 0);
    EXPECT_EQ(GetChemShortNameFromID("00008"), "");
}

TEST_F(ProjectTablesTest, AnyFailedOpenStopsTheLoad)
{
    makeGlobalTables(false); // no CHB00001.dbf; CHB00002.dbf (opened last) is fine
    makeProjectChemicals();
    // What a project opened before left in the property arrays.
    for (int k = 1; k <= 10; ++k) {
        // Each property array holds another chemical's values, so the checks below show that a
        // failed load leaves none of them behind.
        ProjChemParamID[k] = "00001";
        ProjChemHaloID[k] = "00002";
        ProjChemNHalogens[k] = 3.0;
        ProjChemIsHalogen[k] = true;
        ProjChemMW[k] = 131.4;
    }
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    bool error = false;
    DefineProjectChemicalArrays(error);
    // One failed open sets error and shows one message naming the table, even though CHB00002.dbf
    // opens.
    EXPECT_TRUE(error);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR: Could not open CHB00001.dbf - file may be missing or in use by another program."}));
    // The properties of the new list are missing, none is the old project's.
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ProjChemParamID[k], "00000");
        EXPECT_EQ(ProjChemHaloID[k], "00000");
        EXPECT_LT(ProjChemNHalogens[k], -1e29);
        EXPECT_FALSE(ProjChemIsHalogen[k]);
        EXPECT_LT(ProjChemMW[k], -1e29);
    }
    EXPECT_FALSE(IsChemicalAProperty("00004"));

    // Removing CHEMLIST.dbf and its .pdx index makes the project list itself fail to open, which
    // is reported the same way.
    QFile::remove(projectFolder + "/CHEMLIST.dbf");
    QFile::remove(projectFolder + "/CHEMLIST.dbf.pdx");
    dialogs.clearCalls();
    error = false;
    DefineProjectChemicalArrays(error);
    EXPECT_TRUE(error);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR: Could not open CHEMLIST.dbf - file may be missing or in use by another program."}));
}

TEST_F(ProjectTablesTest, HalogensAndReferences)
{
    // Here CHEMbase has no index and its rows are out of order; TCE, with a blank ZMR_INDEX, is
    // left out of the halogen list.
    MakeTable(globalFolder, "CHEMbase.dbf", {C("G_CHEMID", 5), C("SHORT_NAME", 30), I("ZMR_INDEX")}, {},
              {{"00014", "Bromide", "14"}, {"00003", "TCE", ""}, {"00012", "Chloride", "12"}});
    bool error = true;
    DefineHALObaseArrays(error);
    EXPECT_FALSE(error);
    ASSERT_EQ(HalogenCount, 2);
    EXPECT_EQ(HalogenNames[1], "Chloride");
    EXPECT_EQ(HalogenNames[2], "Bromide");

    // The references come back in BySName order, so Alpha 1987 is first.
    MakeTable(globalFolder, "REFbase.dbf", {C("REF_ID", 5), C("SHORT_NAME", 50)}, {{"BySName", "SHORT_NAME"}},
              {{"00002", "Zeta 1999"}, {"00001", "Alpha 1987"}});
    DefineREFbaseArrays(error);
    EXPECT_FALSE(error);
    ASSERT_EQ(RefCount, 2);
    EXPECT_EQ(RefIDs[1], "00001");
    EXPECT_EQ(RefNames[2], "Zeta 1999");

    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    // After a failed open the count is 0, so no earlier entries stay in use.
    QFile::remove(globalFolder + "/REFbase.dbf");
    DefineREFbaseArrays(error);
    EXPECT_TRUE(error);
    EXPECT_EQ(RefCount, 0);
    QFile::remove(globalFolder + "/CHEMbase.dbf");
    DefineHALObaseArrays(error);
    EXPECT_TRUE(error);
    EXPECT_EQ(HalogenCount, 0);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR: Could not open REFbase.dbf - file may be missing or in use by another program.",
                           "ERROR: Could not open CHEMbase.dbf - file may be missing or in use by another program."}));
}

// ------------------------------------------------------------ scratch and id tables

TEST_F(ProjectTablesTest, ScratchAndIdTables)
{
    pd::DbfTable general;
    // The scratch table takes its name from TempTableName and is made in WorkTableFolder with one
    // field, TEMP_FLD, of width 1.
    TempTableName = "TEMPTABL.dbf";
    CreateGeneralTempTable(general); // the argument is not used
    const QString work = WorkTableFolder(); // the work tables are this process's own
    EXPECT_NE(work, projectFolder);
    {
        pd::DbfTable t;
        t.setDatabaseName(work.toStdString());
        t.setTableName("TEMPTABL.dbf");
        t.open();
        ASSERT_EQ(t.fieldCount(), 1);
        EXPECT_EQ(t.fields()[0].name, "TEMP_FLD");
        EXPECT_EQ(t.fields()[0].width, 1);
        t.close();
    }
    // The table object passed in is left closed and without a name.
    EXPECT_FALSE(general.active());
    EXPECT_EQ(general.tableName(), "");
    CreateGeneralTempTable(); // replaces the existing one
    // DeleteTempTable removes the file; the second call runs with the file already gone.
    DeleteTempTable();
    EXPECT_FALSE(QFile::exists(work + "/TEMPTABL.dbf"));
    DeleteTempTable(); // nothing to delete

    pd::DbfTable ids;
    // The deleted-records table has two fields, the first required and the second ID_NAME of width
    // 30; the inserted-records table has one field and starts empty.
    CreateDeletedRecordsTable();
    SetTableProperties(ids, work, "DelRecs.dbf", "");
    ids.open();
    ASSERT_EQ(ids.fieldCount(), 2);
    EXPECT_EQ(ids.fields()[1].name, "ID_NAME");
    EXPECT_EQ(ids.fields()[1].width, 30);
    EXPECT_TRUE(ids.fields()[0].required);
    ids.close();
    CreateInsertedRecordsTable();
    SetTableProperties(ids, work, "InsRecs.dbf", "");
    ids.open();
    EXPECT_EQ(ids.fieldCount(), 1);
    EXPECT_EQ(ids.recordCount(), 0);
    ids.close();

    MakeTable(projectFolder, "STATIONS.dbf", {C("STN_ID", 5), C("STN_NAME", 30)}, {},
              {{"00001", "MW-1"}, {"00002", "MW-2"}});
    pd::DbfTable source, dest;
    SetTableProperties(source, projectFolder, "STATIONS.dbf", "");
    SetTableProperties(dest, work, "TEMPTABL.dbf", "");
    // BatchCopyTable copies both station rows into the scratch table and leaves TableOpenError
    // false.
    BatchCopyTable(source, dest);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(RowCount(work, "TEMPTABL.dbf"), 2);
}

// ------------------------------------------------------------ group and event tables

void makeGroupTable(const QString& folder, const QString& name, const std::vector<std::vector<std::string>>& rows)
{
    // A per-id group table: Stn_ID indexed by ByStnID, with TEMP_FLD as filler so rows differ.
    MakeTable(folder, name, {C("Stn_ID", 5), C("TEMP_FLD", 10)}, {{"ByStnID", "Stn_ID"}}, rows);
}

TEST_F(ProjectTablesTest, DeleteGroupingAssociations)
{
    // Each number in the list names one table, TMS plus the id padded to five digits, so 1 reaches
    // TMS00001.dbf and 12 TMS00012.dbf.
    makeGroupTable(projectFolder, "TMS00001.dbf", {{"00007", "a"}, {"00008", "b"}, {"00007", "c"}});
    makeGroupTable(projectFolder, "TMS00012.dbf", {{"00007", "a"}});
    makeGroupTable(projectFolder, "TMS00003.dbf", {{"00008", "a"}});
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    // An empty list touches no table and shows no message.
    DeleteGroupingAssociations("00007", "", "STN_ID", "TMS", "ByStnID");
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Blanks around the list are ignored; only one matching row is removed per table, and
    // TMS00003, which lacks 00007, gives one message while the walk goes on.
    DeleteGroupingAssociations("00007", " .1.12.3. ", "STN_ID", "TMS", "ByStnID");
    EXPECT_EQ(RowCount(projectFolder, "TMS00001.dbf"), 2); // one row only
    EXPECT_EQ(RowCount(projectFolder, "TMS00012.dbf"), 0);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR - ID 00007 not found in TMS00003.dbf file: DeleteGroupingAssociations."}));

    dialogs.clearCalls();
    // Without the closing dot the list ends in the loop message, though the 00008 row of TMS00001
    // is still removed.
    DeleteGroupingAssociations("00008", ".1.12", "STN_ID", "TMS", "ByStnID");
    EXPECT_EQ(RowCount(projectFolder, "TMS00001.dbf"), 1);
    EXPECT_EQ(dialogs.texts(), QStringList({"ERROR - Loop terminated with possible Associations remaining: "
                                             "DeleteGroupingAssociations."}));
}

TEST_F(ProjectTablesTest, DamagedListNamesNoOtherFile)
{
    // A file that a damaged list could try to reach.
    const QString outside = MakeScratchFolder("outside");
    // A table outside the project folder that a path-like entry in the list could name.
    makeGroupTable(outside, "TMSevil.dbf", {{"00007", "a"}});
    makeGroupTable(projectFolder, "TMS00002.dbf", {{"00007", "a"}});
    const QString rel = QDir(projectFolder).relativeFilePath(outside + "/TMSevil");
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    // Of the seven entries only the last 2 is a plain number; -1, 1e1, the path, +2, the six-digit
    // 123456 and the blank-led 2 each give one Invalid ID message, and the outside table keeps its
    // row.
    DeleteGroupingAssociations("00007", ".-1.1e1./" + rel.mid(3) + ".+2.123456. 2.2.", "STN_ID", "TMS", "ByStnID");
    EXPECT_EQ(RowCount(outside, "TMSevil.dbf"), 1);
    EXPECT_EQ(RowCount(projectFolder, "TMS00002.dbf"), 0); // the sound entry is still done
    EXPECT_EQ(dialogs.texts().size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(dialogs.texts()[i].startsWith("ERROR - Invalid ID")) << dialogs.texts()[i].toStdString();
}

TEST_F(ProjectTablesTest, DeleteRoundAssociationsRemovesEveryRow)
{
    // RNC00002.dbf holds two rows for station 00007.
    MakeTable(projectFolder, "RNC00002.dbf", {C("STN_ID", 5), C("CHEM_ID", 5), C("CONC", 15), C("UNIT_ID", 5)},
              {{"ByStnID", "STN_ID"}},
              {{"00007", "00001", "1", "00010"}, {"00008", "00001", "2", "00010"}, {"00007", "00002", "3", "00010"}});
    MakeTable(projectFolder, "RNC00005.dbf", {C("STN_ID", 5), C("CHEM_ID", 5), C("CONC", 15), C("UNIT_ID", 5)},
              {{"ByStnID", "STN_ID"}}, {{"00008", "00001", "1", "00010"}});
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    // Unlike the grouping case, every matching row is removed, so RNC00002 drops both 00007 rows
    // and keeps one; RNC00005 has none and stays as it is.
    DeleteRoundAssociations("00007", ".2.5.", "STN_ID", "RNC", "ByStnID");
    EXPECT_EQ(RowCount(projectFolder, "RNC00002.dbf"), 1);
    EXPECT_EQ(RowCount(projectFolder, "RNC00005.dbf"), 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // Without the closing dot the loop message is shown.
    DeleteRoundAssociations("00007", ".2.5", "STN_ID", "RNC", "ByStnID");
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR - Loop terminated with possible Associations remaining: DeleteRoundAssociations."}));
}

TEST_F(ProjectTablesTest, AMissingPerIDTableHoldsNoRowsAnOpenFailureIsReported)
{
    // Event 00003 was deleted earlier; its id stays in the list.
    MakeTable(projectFolder, "RNC00002.dbf", {C("STN_ID", 5), C("CHEM_ID", 5)}, {{"ByStnID", "STN_ID"}},
              {{"00007", "00001"}, {"00008", "00001"}});
    MakeTable(projectFolder, "RNC00004.dbf", {C("STN_ID", 5), C("CHEM_ID", 5)}, {{"ByStnID", "STN_ID"}},
              {{"00007", "00001"}});
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    // No RNC00003.dbf exists; a missing per-id table is treated as holding no rows and gives no
    // message.
    DeleteRoundAssociations("00007", ".2.3.4.", "STN_ID", "RNC", "ByStnID");
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(RowCount(projectFolder, "RNC00002.dbf"), 1);
    EXPECT_EQ(RowCount(projectFolder, "RNC00004.dbf"), 0);

    // A table that exists but cannot be opened keeps its message; the walk goes on.
    MakeTable(projectFolder, "RNC00004.dbf", {C("STN_ID", 5), C("CHEM_ID", 5)}, {{"ByStnID", "STN_ID"}},
              {{"00008", "00001"}});
    pd::DbfTable held;
    // Holding RNC00002.dbf open through another table object makes the routine's own open fail.
    SetTableProperties(held, projectFolder, "RNC00002.dbf", "", pd::DbfTableType::DBase, true);
    held.open();
    DeleteRoundAssociations("00008", ".2.4.", "STN_ID", "RNC", "ByStnID");
    held.close();
    // The failed open gives one message, and the walk goes on to RNC00004, which loses its 00008
    // row.
    EXPECT_EQ(dialogs.texts(), QStringList({"ERROR: Could not open RNC00002.dbf - file may be missing or in use "
                                             "by another program."}));
    EXPECT_EQ(RowCount(projectFolder, "RNC00002.dbf"), 1);
    EXPECT_EQ(RowCount(projectFolder, "RNC00004.dbf"), 0);
}

// The prefix is upper-cased, and only a listed prefix with an id of exactly five digits gives a
// name; a blank, a path, a letter or six digits give an empty name.
TEST(PerIDTables, NamesAreAKnownPrefixAndFiveDigits)
{
    const struct {
        const char* prefix;
        const char* id;
        const char* name;
    } cases[] = {
        {"RNC", "00001", "RNC00001.dbf"}, {"tms", "12345", "TMS12345.dbf"}, {"PNC", "99999", "PNC99999.dbf"},
        {"RNC", "1", ""},                 {"RNC", "000001", ""},            {"RNC", "0000a", ""},
        {"RNC", "../01", ""},             {"XYZ", "00001", ""},             {"", "00001", ""},
        {"RNC/", "00001", ""},            {"RNC", " 0001", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerIDTableName(c.prefix, c.id), QString(c.name)) << c.prefix << " " << c.id;
    // PerIDTablePrefixList holds eleven prefixes.
    EXPECT_EQ(PerIDTablePrefixList().size(), 11);
}

} // namespace

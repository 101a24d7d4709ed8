// Table access layer, id lookups, combo fillers and lookups on fixture tables.
#include "CoreTestSupport.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "Units.h"

#include <QComboBox>
#include <QListWidget>

namespace {

// Restores the built-in default settings and gives each test its own scratch folder, named after
// the test. ProjectFileName points into that folder, so lookups that take no folder argument, such
// as GetStationConcInRound, find the tables made here.
class TableAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetBuiltInDefaults();
        folder = MakeScratchFolder(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ProjectFileName = folder + "/Site.prj";
    }
    QString folder;
};

TEST_F(TableAccessTest, OpenTableReportsAndResets)
{
    // In Record mode, the dialogs are collected as texts instead of shown, so the messages can be
    // compared.
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    pd::DbfTable t;
    SetTableProperties(t, folder, "MISSING.dbf", "");
    bool error = false;
    // Failure is reported twice: through the error flag and through a dialog naming the file.
    OpenTable(t, error);
    EXPECT_TRUE(error);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR: Could not open MISSING.dbf - file may be missing or in use by another program."}));

    MakeTable(folder, "GRP_STN.dbf", {C("GRS_ID", 5), C("GRS_DESC", 40)}, {{"ByGrpID", "GRS_ID"}},
              {{"00001", "North"}});
    SetTableProperties(t, folder, "GRP_STN.dbf", "ByGrpID");
    OpenTable(t, error);
    EXPECT_FALSE(error);
    EXPECT_TRUE(t.active());
    // Setting the properties again closes an open table and clears its index name.
    SetTableProperties(t, folder, "GRP_STN.dbf", "");
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.indexName(), "");

    // TableHasRecords opens the table and leaves it open, so the caller has to close it.
    EXPECT_TRUE(TableHasRecords(t, folder, "GRP_STN.dbf"));
    EXPECT_TRUE(t.active()); // left open
    t.close();
}

TEST_F(TableAccessTest, IdValuesAndPositions)
{
    MakeTable(folder, "TMP_STN.dbf", {C("TMS_ID", 5), C("TMS_DESC", 40), pd::DbfFieldDef{"DEFAULT", pd::DbfFieldType::Logical}},
              {{"ByGrpID", "TMS_ID"}},
              {{"00001", "A", "T"}, {"00007", "B", "F"}, {"00003", "C", "F"}});
    pd::DbfTable t;
    // The largest of 00001, 00007 and 00003 is 7. Afterwards the table is closed and its index
    // cleared.
    EXPECT_EQ(GetMaxTableIDValue("TMS_ID", t, folder, "TMP_STN.dbf", "ByGrpID", pd::DbfTableType::DBase, false), 7);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.indexName(), "");
    // " C " matches the stored "C" once blanks are trimmed. Record numbers start at 1, so the
    // third row added but the second in the index ("00001","00003","00007" by ID? no, by physical
    // order) would be ambiguous; the call returns 2, and 0 when nothing matches.
    EXPECT_EQ(GetRecordNumberOfFieldValue(t, folder, "TMP_STN.dbf", "ByGrpID", pd::DbfTableType::DBase, false,
                                          "TMS_DESC", " C "),
              2);
    EXPECT_EQ(GetRecordNumberOfFieldValue(t, folder, "TMP_STN.dbf", "", pd::DbfTableType::DBase, false, "TMS_DESC",
                                          "Z"),
              0);

    // A blank ID and a table with no rows both give a maximum of 0.
    MakeTable(folder, "BLANKID.dbf", {C("TMS_ID", 5)}, {{"ByGrpID", "TMS_ID"}}, {{""}});
    EXPECT_EQ(GetMaxTableIDValue("TMS_ID", t, folder, "BLANKID.dbf", "ByGrpID", pd::DbfTableType::DBase, false), 0);
    MakeTable(folder, "EMPTY.dbf", {C("TMS_ID", 5)}, {{"ByGrpID", "TMS_ID"}}, {});
    EXPECT_EQ(GetMaxTableIDValue("TMS_ID", t, folder, "EMPTY.dbf", "ByGrpID", pd::DbfTableType::DBase, false), 0);

    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    bool error = true;
    // The error flag starts out true so the call is seen to clear it. Row 00001 starts with
    // DEFAULT true, and afterwards only 00003 is true, so the other rows are reset.
    SetDefaultItemInDescTable(t, folder, "TMP_STN.dbf", "ByGrpID", pd::DbfTableType::DBase, "TMS_ID", "00003", error);
    EXPECT_FALSE(error);
    t.setDatabaseName(folder.toStdString());
    t.setTableName("TMP_STN.dbf");
    t.open();
    int trueRows = 0;
    for (t.first(); !t.eof(); t.next())
        if (t.getBool("DEFAULT")) {
            ++trueRows;
            EXPECT_EQ(t.getString("TMS_ID"), "00003");
        }
    t.close();
    EXPECT_EQ(trueRows, 1);
    // An unknown ID sets the flag and shows a message naming the ID, the table and the function.
    SetDefaultItemInDescTable(t, folder, "TMP_STN.dbf", "ByGrpID", pd::DbfTableType::DBase, "TMS_ID", "00009", error);
    EXPECT_TRUE(error);
    EXPECT_EQ(dialogs.texts(), QStringList({"ERROR - Item ID 00009 not found in TMP_STN.dbf: SetDefaultItemInDescTable."}));
}

TEST_F(TableAccessTest, ComboFillers)
{
    MakeTable(folder, "GRP_STN.dbf", {C("GRS_ID", 5), C("GRS_DESC", 40)}, {{"ByGrpDsc", "GRS_DESC"}},
              {{"00002", "South"}, {"00001", "North"}});
    pd::DbfTable t;
    QComboBox box;
    // The ids array is filled from index 1: item 2 ("All Stations") maps to ids[3]. The selection
    // 00009 is not in the table, so the last item is chosen and selected becomes "00000".
    QString ids[10];
    QString selected = "00009";
    // The ByGrpDsc index orders the items by description, so North comes before South even though
    // South was added first.
    FillComboBoxAndIDsFromTable(t, folder, "GRP_STN.dbf", "ByGrpDsc", pd::DbfTableType::DBase, false, "GRS_DESC",
                                "GRS_ID", &box, selected, ids, "All Stations");
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), "North");
    EXPECT_EQ(box.itemText(2), "All Stations");
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(selected, "00000");
    EXPECT_EQ(ids[3], "00000");
    // A selection that exists picks its item and is left unchanged.
    selected = "00002";
    FillComboBoxAndIDsFromTable(t, folder, "GRP_STN.dbf", "ByGrpDsc", pd::DbfTableType::DBase, false, "GRS_DESC",
                                "GRS_ID", &box, selected, ids, "All Stations");
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.itemText(1), "South");
    EXPECT_EQ(selected, "00002");

    // With no index the rows come in file order, so South (00002) is first and lands in ids[1]; no
    // "All" item is added.
    FillComboBoxFromTable(ids, &box, t, folder, "GRP_STN.dbf", "", pd::DbfTableType::DBase, "GRS_DESC", "GRS_ID");
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(ids[1], "00002");
    // A short id array is never written past.
    QString two[2];
    // Two slots with filling from index 1 leave room for only one item, so the second row is
    // dropped.
    FillComboBoxFromTable(two, &box, t, folder, "GRP_STN.dbf", "", pd::DbfTableType::DBase, "GRS_DESC", "GRS_ID");
    EXPECT_EQ(box.count(), 1);

    // On an empty table, the ID filler leaves only the "All" item and resets the selection. The
    // plain filler shows "None" with ID "00000", and the field filler shows "none".
    MakeTable(folder, "EMPTY.dbf", {C("GRS_ID", 5), C("GRS_DESC", 40)}, {}, {});
    selected = "00002";
    FillComboBoxAndIDsFromTable(t, folder, "EMPTY.dbf", "", pd::DbfTableType::DBase, false, "GRS_DESC", "GRS_ID",
                                &box, selected, ids, "All Stations");
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(selected, "00000");
    FillComboBoxFromTable(ids, &box, t, folder, "EMPTY.dbf", "", pd::DbfTableType::DBase, "GRS_DESC", "GRS_ID");
    EXPECT_EQ(box.itemText(0), "None");
    EXPECT_EQ(ids[1], "00000");

    QString names[10], extras[10];
    FillComboBoxWithTableFields(t, folder, "EMPTY.dbf", "", pd::DbfTableType::DBase, false, "GRS_DESC", "GRS_ID",
                                "GRS_ID", &box, ids, names, extras);
    EXPECT_EQ(box.itemText(0), "none");

    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    EXPECT_EQ(GetGroupDescBasedOnID(t, folder, "GRP_STN.dbf", "", pd::DbfTableType::DBase, "GRS_DESC", "GRS_ID",
                                    "00001"),
              "North");
    // The blanks around the ID are trimmed before the message is built; a missing ID gives an
    // empty description.
    EXPECT_EQ(GetGroupDescBasedOnID(t, folder, "GRP_STN.dbf", "", pd::DbfTableType::DBase, "GRS_DESC", "GRS_ID",
                                    " 00005 "),
              "");
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR - Round ID 00005 was not found inGRP_STN.dbf: GeneralUtils.GetGroupDescBasedOnID."}));
}

TEST_F(TableAccessTest, StationConcInRound)
{
    // Unit 00011 has base 00010 and a factor of 1.0E-03. A stored 0.5 in 00010, requested in
    // 00011, becomes 0.5 / 0.001 = 500. A "<0.5" requested in its own unit comes back as stored.
    ConcUnitCount = 2;
    ConcUnitID[1] = "00010";
    ConcUnitBase[1] = "00010";
    ConcUnitConv[1] = "1.0";
    ConcUnitID[2] = "00011";
    ConcUnitBase[2] = "00010";
    ConcUnitConv[2] = "1.0E-03";
    NMConcValue = -999.0;
    // The table name RNC00004 is built from the round ID "00004" passed to each lookup.
    MakeTable(folder, "RNC00004.dbf", {C("STN_ID", 5), C("CHEM_ID", 5), C("CONC", 15), C("UNIT_ID", 5)},
              {{"ByChemID", "CHEM_ID"}},
              {{"00001", "00002", "<0.5", "00010"},
               {"00002", "00002", "0.5", "00010"},
               {"00001", "00003", "7", "00010"},
               {"00003", "00002", "", "00010"}});
    EXPECT_EQ(GetStationConcInRound("00001", "00002", "00004", "00010"), "<0.5");
    EXPECT_EQ(GetStationConcInRound("00002", "00002", "00004", "00011"), "500");
    EXPECT_EQ(GetStationConcInRound("00003", "00002", "00004", "00010"), "");     // not measured
    EXPECT_EQ(GetStationConcInRound("00002", "00003", "00004", "00010"), "");     // other chemical only
    EXPECT_EQ(GetStationConcInRound("00009", "00002", "00004", "00010"), "");
}

TEST_F(TableAccessTest, CoordinatesAndStations)
{
    MakeTable(folder, "CRD00001.dbf", {C("STN_ID", 5), C("CRD_FIELD1", 15), C("CRD_FIELD2", 15)},
              {{"ByStnID", "STN_ID"}},
              {{"00001", "0", "0"}, {"00002", "3", "4"}, {"00003", "12a", "5"}, {"00004", "", "1"}, {"00005", "-2", "9"}});
    // Station 00001 is at (0,0) and 00002 at (3,4), so the distance is sqrt(9+16) = 5.
    EXPECT_DOUBLE_EQ(GetStationSeparationDistance("00001", "00002"), 5.0);
    // A station with a blank X, or a station that does not exist, stops the calculation with
    // SilentAbort.
    EXPECT_THROW(GetStationSeparationDistance("00001", "00004"), SilentAbort);
    EXPECT_THROW(GetStationSeparationDistance("00001", "00099"), SilentAbort);

    // The bounds start at ±1e31 so the first readable coordinate replaces them. The unreadable
    // "12a" and the blank X are skipped, which leaves X from -2 to 3 and Y from 0 to 9.
    double x0 = 1e31, x1 = -1e31, y0 = 1e31, y1 = -1e31;
    GetStationCoordExtents(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, -2);
    EXPECT_DOUBLE_EQ(x1, 3);
    EXPECT_DOUBLE_EQ(y0, 0);
    EXPECT_DOUBLE_EQ(y1, 9);
    // The unreadable X was erased while walking.
    pd::DbfTable t;
    SetTableProperties(t, folder, "CRD00001.dbf", "ByStnID");
    t.open();
    ASSERT_TRUE(LocateField(t, "STN_ID", "00003", false));
    EXPECT_EQ(FieldText(t, "CRD_FIELD1"), "");
    EXPECT_EQ(FieldText(t, "CRD_FIELD2"), "5");
    t.close();

    MakeTable(folder, "STATIONS.dbf", {C("STN_ID", 5), C("STN_NAME", 30)}, {{"ByStnID", "STN_ID"}},
              {{"00001", "MW-1"}, {"00002", "MW-2"}});
    EXPECT_EQ(GetStationNameFromID("00002"), "MW-2");
    EXPECT_EQ(GetStationNameFromID("00009"), "");

    MakeTable(folder, "COORDSYS.dbf", {C("CRD_ID", 5), C("CRD_DESC", 40), C("UNIT_ID", 5), C("CRD_FIELD1", 15),
                                       C("CRD_FIELD2", 15)},
              {}, {{"00001", "Default", "00031", "Easting", "Northing"}});
    QString f1, f2, unit;
    GetCoordFieldNames("00001", f1, f2);
    EXPECT_EQ(f1, "Easting");
    EXPECT_EQ(f2, "Northing");
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    // When the coordinate system is not found, the names fall back to X and Y and a message is
    // shown.
    GetCoordFieldNames("00002", f1, f2);
    EXPECT_EQ(f1, "X");
    EXPECT_EQ(f2, "Y");
    EXPECT_EQ(dialogs.texts(), QStringList({"ERROR - Coordinate System 00002 not found."}));
    GetProjectCoordUnitID(unit);
    EXPECT_EQ(unit, "00031");
    MakeTable(folder, "COORDSYS.dbf", {C("CRD_ID", 5), C("UNIT_ID", 5)}, {}, {});
    // With no rows in COORDSYS, the unit falls back to 00022.
    GetProjectCoordUnitID(unit);
    EXPECT_EQ(unit, "00022");

    MakeTable(folder, "MCL00001.dbf", {C("CHEM_ID", 5), C("CONC", 15), C("UNIT_ID", 5)}, {{"ByChemID", "CHEM_ID"}},
              {{"00002", " 0.005 ", "00010"}});
    bool found = false;
    QString conc = "keep", cunit = "keep";
    // When the chemical is not found, the output strings are left untouched. The leading blank in
    // " 00002" is ignored, and the stored " 0.005 " comes back trimmed.
    GetChemicalMCL("00003", found, conc, cunit);
    EXPECT_FALSE(found);
    EXPECT_EQ(conc, "keep");
    GetChemicalMCL(" 00002", found, conc, cunit);
    EXPECT_TRUE(found);
    EXPECT_EQ(conc, "0.005");
    EXPECT_EQ(cunit, "00010");
}

TEST_F(TableAccessTest, RoundListBoxes)
{
    // The ByRncSD index is on the date field, so the rounds are listed by sample date. Each item
    // reads "date: description" and stores its ID under Qt::UserRole.
    pd::DbfFieldDef date{"RNC_SDATE", pd::DbfFieldType::Date};
    MakeTable(folder, "RND_CHEM.dbf", {C("RNC_ID", 5), date, C("RNC_DESC", 40)}, {{"ByRncSD", "RNC_SDATE"}},
              {{"00001", "2001-05-01", "Spring"}, {"00002", "1999-10-12", "Fall"}, {"00003", "2003-01-02", "Winter"}});
    ChemRoundCount = 3;
    QListWidget available, chosen;
    const QString selected[] = {"", "00003"};
    // The selected array is read from index 1 up to the count given; round 00003 goes to chosen
    // and the rest to available.
    FillRoundListBoxes(1, selected, &available, &chosen);
    ASSERT_EQ(available.count(), 2);
    EXPECT_EQ(available.item(0)->text(), "1999-10-12: Fall");
    EXPECT_EQ(available.item(1)->text(), "2001-05-01: Spring");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.item(0)->text(), "2003-01-02: Winter");
    EXPECT_EQ(chosen.item(0)->data(Qt::UserRole).toString(), "00003");
    EXPECT_EQ(available.item(0)->data(Qt::UserRole).toString(), "00002");
}

} // namespace

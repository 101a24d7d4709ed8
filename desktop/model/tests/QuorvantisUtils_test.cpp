/*
 * Tests the model utilities with GoogleTest. The areas covered are global defaults and derived
 * values, save-time list text, grid-block numbers and re-association of stations and observation
 * nodes after grid changes, and species lookups and ordering. They also cover edit validation,
 * concentration intervals, ASCII grid headers, streamtube output files, the registered model hooks
 * and template-ordered combo boxes. The tests share process globals such as the model globals,
 * ModelRunFolder, ProjectFileName and ProjBaseDM, so each test sets the ones it reads. Fixture
 * files go into per-test scratch folders. Each pd::ScriptedDialogs scope lists, in order, the
 * messages the calls inside it are expected to show.
 */
#include "QuorvantisUtils.h"
#include "ModelHooks.h"
#include "QuorvantisMapUtils.h"
#include "ModelTestSupport.h"

#include "../../maps/tests/MapsTestSupport.h"

#include "DataModules.h"
#include "GeneralUtils.h"
#include "ProjectUtils.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace model_test;

namespace {

// A project with three stations (names given by STATIONS.dbf).
QString MakeStationsProject(const QString& name)
{
    // The returned folder is joined to file names directly (folder + "site.dxf"), so it ends with
    // a separator. The titles tests rely on these exact names: "MW-1", "MW 2" with a space, and
    // "Well 3".
    const QString folder = ScratchFolder(name);
    maps_test::MakeProject(folder, {{"00001", "MW-1", "100", "200"},
                                    {"00002", "MW 2", "300", "600"},
                                    {"00003", "Well 3", "200", "400"}});
    return folder;
}

// An OSTRA data line: x and y F10.2, the concentration E15.6, the zone text.
QByteArray DataLine(double x, double c)
{
    // A row needs 10 + 10 + 15 characters of numbers plus 22 of zone text and CRLF, which is 57 in
    // all, well inside 120. DataLine(5, 1.5) gives "      5.00      0.00   1.500000E+00
    // Insufficient EAs\r\n".
    char buf[120];
    // The y column is always 0.0, so only x and the concentration vary between rows.
    std::snprintf(buf, sizeof buf, "%10.2f%10.2f%15.6E    Insufficient EAs\r\n", x, 0.0, c);
    return buf;
}

// Builds one row per concentration, so the number of rows equals the number of cells the file
// claims to hold.
QByteArray DataFile(std::initializer_list<double> concs)
{
    QByteArray b;
    // Rows sit at x = 5, 15, 25, ...; the S04 fixture continues this sequence with its
    // hand-written row at 25.00 and DataLine(35, 9).
    double x = 5;
    for (double c : concs) {
        b += DataLine(x, c);
        x += 10;
    }
    return b;
}

} // namespace

TEST(ModelGlobals, NewModelValues)
{
    // Each global is first set away from its default, so the test can tell which values
    // InitializeModelGlobals resets and which it keeps.
    SetBuiltInDefaults();
    ProjectCoordUnitID = "00031";
    ModelChemTemplateID = "00004";
    FlowpathGridFile = "flow.grd";
    RetardationIncluded = true;
    ModelMapXMax = 77;
    Velocity = Diffusion = TimeStep = 5;
    CellStnAssocs[7] = {"00003", 4.0};
    StnAssocCount = ObsNodeCount = 1;
    ShowGWContours = true;
    // An empty base-map name leaves ModelBaseMapDefined false and the file name empty.
    InitializeModelGlobals(QString());
    // The length unit is copied from ProjectCoordUnitID. The other unit IDs come back as fixed
    // values whatever they were before.
    EXPECT_EQ(ModelLengthUnitID, "00031");
    EXPECT_EQ(ModelTimeUnitID, "00103");
    EXPECT_EQ(ModelConcUnitID, "00010");
    EXPECT_EQ(VelocityLengthUnitID, "00022");
    EXPECT_EQ(VelocityTimeUnitID, "00133");
    EXPECT_EQ(VelocityInputMode, 2);
    // -1e31 is the value these utilities use for an unset or unreadable number, here and
    // throughout the file.
    EXPECT_EQ(Velocity, -1e31);
    EXPECT_EQ(Diffusion, 0.0);
    EXPECT_EQ(TimeStep, 0.0);
    EXPECT_EQ(SimulationTime, -1e31);
    EXPECT_EQ(GridCellCount, 0);
    EXPECT_EQ(CellStnAssocs[7].StnID, "00000");
    EXPECT_EQ(CellStnAssocs[7].GridX, -1e31);
    EXPECT_EQ(StnAssocCount + ObsNodeCount, 0);
    EXPECT_FALSE(ShowGWContours);
    EXPECT_TRUE(ShowStnLabels && ShowStnSymbols);
    EXPECT_EQ(ModelMapTitle, "Model Domain");
    EXPECT_EQ(ModelMapPanOffset, DefaultPanOffset);
    EXPECT_EQ(FlowpathOption, 1);
    EXPECT_EQ(DomainDisplayOption, 1);
    EXPECT_EQ(ContourMin, -1e31);
    EXPECT_TRUE(ModelOutputsStale && ModelTimeSavesChanged && SpeciesListChanged);
    EXPECT_TRUE(ModelRunFolder.endsWith("/FENMAR/"));
    // Kept.
    EXPECT_EQ(ModelChemTemplateID, "00004");
    EXPECT_EQ(FlowpathGridFile, "flow.grd");
    EXPECT_TRUE(RetardationIncluded);
    EXPECT_EQ(ModelMapXMax, 77.0);
    // No base map.
    EXPECT_FALSE(ModelBaseMapDefined);
    EXPECT_TRUE(ModelBaseMapFile.isEmpty());

    const QString folder = ScratchFolder("globals");
    WriteText(folder + "site.dxf", "0\nEOF\n");
    // The name is trimmed of the spaces around it. The companion names swap the extension for
    // upper-case .EXT and .MAP, so site.dxf gives site.EXT and site.MAP.
    InitializeModelGlobals("  " + folder + "site.dxf ");
    EXPECT_TRUE(ModelBaseMapDefined);
    EXPECT_EQ(ModelBaseMapFile, folder + "site.dxf");
    EXPECT_EQ(ModelBaseMapExtFile, folder + "site.EXT");
    EXPECT_EQ(ModelBaseMapMapFile, folder + "site.MAP");
    // A base-map file that does not exist clears the earlier definition instead of keeping it.
    InitializeModelGlobals(folder + "gone.dxf");
    EXPECT_FALSE(ModelBaseMapDefined);
    EXPECT_TRUE(ModelBaseMapFile.isEmpty());

    GridLength = 100;
    GridWidth = 10;
    GridHeight = 2;
    GridCellCount = 40;
    SourceX = 5;
    // With a length of 100 and 40 cells, GridCellLength is 100 / 40 = 2.5. SourceX alone is not
    // enough to make SourceDefined true.
    DeriveModelGlobals();
    EXPECT_TRUE(GridDefined);
    EXPECT_FALSE(SourceDefined);
    EXPECT_EQ(GridCellLength, 2.5);
}

TEST(SaveTimes, FormatTimeSaveEntry)
{
    // The input is trimmed, and the integer part is right-aligned so the decimal point falls 8
    // characters after "Time =". "12.5" gets six spaces and "0.005" gets seven. A longer integer
    // part still keeps one space, as "123456789" and "12345678.5" show.
    const std::pair<const char*, const char*> cases[] = {
        {"12.5", "Time =      12.5"},
        {"1000", "Time =    1000"},
        {"123456789", "Time = 123456789"},
        {" 0.005 ", "Time =       0.005"},
        {"1.5E-03", "Time =       1.5E-03"},
        {"12345678.5", "Time = 12345678.5"},
    };
    for (const auto& [text, line] : cases)
        EXPECT_EQ(FormatTimeSaveEntry(text), line) << text;
}

TEST(SaveTimes, GetTimeSaveValue)
{
    // The number must follow "Time =" and be a plain decimal. A missing prefix, empty text,
    // letters or a comma decimal all give -1e31.
    const std::pair<const char*, double> cases[] = {
        {"Time =      12.5", 12.5}, {"Time = 5E-03", 0.005}, {"Time = abc", -1e31},
        {"Time =", -1e31},          {"12.5", -1e31},         {"Time = 1,5", -1e31},
    };
    for (const auto& [line, value] : cases)
        EXPECT_EQ(GetTimeSaveValue(line), value) << line;
}

TEST(SaveTimes, ListKeepsNumericOrderAndFullValues)
{
    QListWidget list;
    const std::vector<double> times = {12.3456, 0.005, 1, 25, 1e8};
    // Times above the limit of 20 are dropped, so 25 and 1e8 do not appear. The rest are sorted
    // ascending, which leaves three items.
    FillTimeSaveListBox(&list, 5, times, 20);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), FormatTimeSaveEntry(FloatToText3(0.005)));
    EXPECT_EQ(list.item(2)->text(), "Time =      12.346");
    int count = 0;
    std::vector<double> back;
    ReadTimeSaveList(&list, count, back);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(back, (std::vector<double>{0.005, 1, 12.3456}));

    // A line added by the editor goes to its numeric place.
    AddTimeSaveLine(&list, "2", 2);
    // Each added line is inserted at its numeric place, not appended. 2 lands between 1 and
    // 12.3456, and 20 goes last.
    AddTimeSaveLine(&list, "20", 20);
    ReadTimeSaveList(&list, count, back);
    EXPECT_EQ(back, (std::vector<double>{0.005, 1, 2, 12.3456, 20}));
    EXPECT_EQ(list.item(4)->text(), "Time =      20");

    // Lines without a kept value are read from their text.
    list.addItem("Time =      30");
    // This item was added without a kept value, so its value is parsed from the text "Time =
    // 30".
    EXPECT_EQ(TimeSaveLineValue(&list, 5), 30.0);

    // At most 1001 times are read.
    QListWidget big;
    // 1005 lines are written so that the 1001-entry cap on reading shows in both the count and the
    // vector size.
    for (int k = 0; k < 1005; ++k)
        big.addItem(FormatTimeSaveEntry(QString::number(k + 1)));
    ReadTimeSaveList(&big, count, back);
    EXPECT_EQ(count, 1001);
    EXPECT_EQ(back.size(), 1001u);
}

TEST(CellBlocks, GetCellBlockNumber)
{
    struct Case {
        int cells;
        double length, x;
        int block;
        bool message;
    };
    // The block is the integer part of x / (length / cells) plus one. With 10 cells over 100, x =
    // 9.99 gives 1 and x = 10 gives 2. x = 100 would give 11 and is held at the last block, 10.
    // With 1000 cells over 500, 499.75 / 0.5 = 999.5 gives 1000. A zero cell count or an unset
    // length gives 0 and shows the grid-dimensions message.
    const Case cases[] = {
        {10, 100, 0, 1, false},       {10, 100, 9.99, 1, false},  {10, 100, 10, 2, false},
        {10, 100, 99.9, 10, false},   {10, 100, 100, 10, false},  // the grid's end: last block
        {1000, 500, 500, 1000, false}, {1000, 500, 499.75, 1000, false},
        {10, 100, 1e300, 0, false},   // a failed division
        {0, 100, 5, 0, true},         {10, -1e31, 5, 0, true},
    };
    for (const Case& c : cases) {
        // A fresh dialog script per case keeps one case's expected message from applying to the
        // next.
        pd::ScriptedDialogs dlg;
        if (c.message)
            dlg.expectMessage("Please define the grid dimensions before adding station associations.");
        EXPECT_EQ(GetCellBlockNumber(c.cells, c.length, c.x), c.block) << c.cells << " " << c.length << " " << c.x;
    }
}

TEST(CellBlocks, ReassociateStations)
{
    MakeStationsProject("reassoc");
    // Association arrays are indexed from 1 by block number, so the size is MaxCellStnAssocs + 1
    // and index 0 is unused.
    std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1> a;
    int count = 0;
    auto setUp = [&] {
        ClearCellAssocList(a, count);
        a[1] = {"00001", 5.0};    // 10 blocks of 10: block 1
        a[3] = {"00002", 25.0};   // block 3
        a[9] = {"00003", 85.0};   // block 9
        count = 3;
    };
    // The grid shrinks to 50 in 5 blocks of 10: MW 2 stays, Well 3 is beyond.
    setUp();
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("The new total grid length is too small for the association assigned to Well 3 (X = 85).");
        // New grid of 5 cells over 50, so each block is 10 long. X = 25 still maps to block 3, but
        // X = 85 lies past 50. That entry is cleared to "00000" / -1e31 and the count drops to 2.
        ReassociateStations(5, a, 1000, count, true, 50);
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(a[9].StnID, "00000");
    EXPECT_EQ(a[9].GridX, -1e31);
    EXPECT_EQ(a[3].StnID, "00002");

    // 100 in 2 blocks of 50: MW-1 and MW 2 both go to block 1; MW 2 comes later upwards.
    setUp();
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("Changes to the grid dimensions resulted in the replacement of the station association "
                          "for MW-1.");
        // New grid of 2 cells over 100, so each block is 50 long. X = 5 and X = 25 both map to
        // block 1, and X = 85 maps to block 2. Going upwards, MW 2 is handled after MW-1 and
        // overwrites it, so the message names MW-1 as replaced.
        ReassociateStations(2, a, 1000, count, true, 100);
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(a[1].StnID, "00002");
    EXPECT_EQ(a[1].GridX, 25.0);
    EXPECT_EQ(a[2].StnID, "00003");
    EXPECT_EQ(a[3].StnID, "00000");
    EXPECT_EQ(a[9].StnID, "00000");

    // 100 in 20 blocks of 5: block 2 moves to 4 and block 4 to 8. Upwards the
    // first move lands on a station not yet moved; downwards nothing is lost.
    for (bool ascending : {true, false}) {
        ClearCellAssocList(a, count);
        a[2] = {"00001", 15.0};
        a[4] = {"00002", 35.0};
        count = 2;
        pd::ScriptedDialogs dlg;
        if (ascending)
            dlg.expectMessage("Changes to the grid dimensions resulted in the replacement of the station "
                              "association for MW 2.");
        // Each block is 5 long, so X = 15 maps to block 4 and X = 35 to block 8. Upwards, block 2
        // moves into block 4 before MW 2 has left it, and MW 2 is lost. Downwards, block 4 empties
        // into block 8 first, so both stations survive.
        ReassociateStations(20, a, 1000, count, ascending, 100);
        EXPECT_EQ(count, ascending ? 1 : 2);
        EXPECT_EQ(a[4].StnID, "00001");
        EXPECT_EQ(a[8].StnID, ascending ? "00000" : "00002");
        EXPECT_EQ(a[2].StnID, "00000");
    }
}

TEST(CellBlocks, ReassociateObsNodes)
{
    std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1> n;
    int count = 0;
    ClearCellAssocList(n, count);
    n[2] = {"00000", 15.0};
    n[4] = {"00000", 18.0};
    n[10] = {"00000", 100.0};   // at the old grid's end
    count = 3;
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("Changes to the grid dimensions resulted in a duplication of the observation node at X = 15.")
        .expectMessage("The new total grid length is too small for the observation nodes assigned to  X = 100.");
    // New grid of 2 blocks over 40, so each block is 20 long. X = 15 and X = 18 both map to block
    // 1. The later node, 18, ends up in block 1 and the message names X = 15 as duplicated. X =
    // 100 is past 40 and is cleared, leaving a count of 1.
    ReassociateObsNodes(2, n, 1000, count, true, 40);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(n[1].GridX, 18.0);
    EXPECT_EQ(n[2].GridX, -1e31);
    EXPECT_EQ(n[4].GridX, -1e31);
    EXPECT_EQ(n[10].GridX, -1e31);
}

TEST(Titles, StationAssociationAndObservationNode)
{
    MakeStationsProject("titles");
    QString title = "old";
    // The title is "n.  name at X = x". The name is looked up by station ID in the project that
    // MakeStationsProject built.
    GetStnAssocTitle(3, "00002", title, 12.5);
    EXPECT_EQ(title, "3.  MW 2 at X = 12.5");
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR: Station ID 00009 was not found in the project database; "
                          "QuorvantisUtils.GetStnAssocTitle");
        // An ID missing from the project database shows an error and leaves the title empty, not
        // "old".
        GetStnAssocTitle(4, "00009", title, 1);
        EXPECT_TRUE(title.isEmpty());
    }
    // With station "00000" no name is appended. 1234.5678 is shown to three decimals as 1234.568.
    GetObsNodeTitle(2, "00000", title, 1234.5678);
    EXPECT_EQ(title, "2.  X = 1234.568");
    // Other station IDs append "  (name)". A small value such as 0.001 switches to exponent form,
    // 1E-03.
    GetObsNodeTitle(2, "00001", title, 0.001);
    EXPECT_EQ(title, "2.  X = 1E-03  (MW-1)");
}

TEST(Solutes, LookupsAndSpeciesListPosition)
{
    std::array<TModelSpeciesSpec, MaxModelSpecies + 1> s;
    for (int n = 1; n <= 3; ++n)
        InitializeModelSpecies(n, s, "00010");
    EXPECT_EQ(s[2].Title, "undefined");
    EXPECT_TRUE(s[2].Transformation);
    EXPECT_EQ(s[2].Rate, -1e31);
    EXPECT_EQ(s[2].ConcUnitID, "00010");
    s[1].ChemID = "00050";
    s[2].ChemID = " 00007";
    s[3].ChemID = "00012";
    // Stored IDs are trimmed before comparing, so " 00007" matches. Only the first count entries
    // are searched, so "00012" in entry 3 is not found with a count of 2 and gives 0.
    EXPECT_EQ(GetSpeciesIndex("00007", 3, s), 2);
    EXPECT_EQ(GetSpeciesIndex("00012", 2, s), 0);
    EXPECT_TRUE(IsModelSpecies("00012", 3, s));
    EXPECT_FALSE(IsModelSpecies("00099", 3, s));

    std::array<int, MaxModelSpecies + 1> index{};
    index[1] = 2;
    index[2] = 3;
    index[3] = 1;
    // index maps a list position to a species number: index[1] = 2 puts species 2 ("00007") at
    // position 1. "00012 " is trimmed, matches species 3 and is found at position 2.
    const std::pair<const char*, int> cases[] = {{"00007", 1}, {"00012 ", 2}, {"00050", 3}, {"00099", -1}};
    for (const auto& [id, pos] : cases)
        EXPECT_EQ(GetSpeciesListPosition(id, s, index, 3), pos) << id;
    // Species 1 sits at position 3, which lies outside a count of 2, so the lookup gives -1.
    EXPECT_EQ(GetSpeciesListPosition("00050", s, index, 2), -1);   // not simulated

    std::array<QString, 32> list;
    list[1] = "a";
    list[2] = "b";
    // The string list is 1-based, and 0 means not found.
    EXPECT_EQ(GetStringListIndex("b", 2, list), 2);
    EXPECT_EQ(GetStringListIndex("c", 2, list), 0);
}

TEST(Solutes, DefineSpeciesIndexList)
{
    std::array<TModelSpeciesSpec, MaxModelSpecies + 1> s;
    for (int n = 1; n <= 3; ++n)
        InitializeModelSpecies(n, s, "00010");
    s[1].ChemID = "00050";   // chloride, the halogen
    s[2].ChemID = "00007";   // TCE, releases chloride
    s[2].Halogen = true;
    s[2].HalogenID = "00050";
    s[3].ChemID = "00012";   // benzene
    std::array<int, MaxModelSpecies + 1> index{};
    bool error = false;
    int np = -1, nh = -1;
    std::vector<QString> products, primaries;
    {
        pd::ScriptedDialogs dlg;
        DefineSpeciesIndexList(3, s, index, error, nh, np, products, primaries);
    }
    EXPECT_FALSE(error);
    // Primaries are placed first and halogen products after them. Species 2 and 3 are the
    // primaries (np = 2), and species 1 is the halogen released by species 2 (nh = 1). This gives
    // index = 2, 3, 1, and the halogen sits at position np + nh = 3.
    EXPECT_EQ(np, 2);
    EXPECT_EQ(nh, 1);
    EXPECT_EQ(index[1], 2);
    EXPECT_EQ(index[2], 3);
    EXPECT_EQ(index[3], 1);
    EXPECT_EQ(GetSpeciesListPosition("00050", s, index, np + nh), 3);

    // Without transformation the halogen is no product: three primaries.
    s[2].Transformation = false;
    DefineSpeciesIndexList(3, s, index, error, nh, np, products, primaries);
    EXPECT_EQ(np, 3);
    EXPECT_EQ(nh, 0);
    EXPECT_EQ(index[1], 1);

    // The halogen is no model solute.
    s[2].Transformation = true;
    s[1].ChemID = "00000";
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR: Invalid species allocation - contact programmer; "
                      "QuorvantisUtils.DefineSpeciesIndexList");
    // HalogenID "00050" no longer matches any species ChemID. The call reports an error, still
    // counts the halogen in nh, and leaves its slot index[3] at 0.
    DefineSpeciesIndexList(3, s, index, error, nh, np, products, primaries);
    EXPECT_TRUE(error);
    EXPECT_EQ(np, 2);
    EXPECT_EQ(nh, 1);
    EXPECT_EQ(index[3], 0);
}

TEST(EditValidation, RealAndIntegerEdits)
{
    struct Case {
        bool integer;
        const char* old;
        const char* text;
        bool zeroNotAllowed, nonNegative;
        bool result;
        const char* message;   // empty: none
    };
    // On a failure that shows a message, the box is reset to the old text. An empty entry with an
    // empty old value fails silently and is left as typed. A zero passes when only nonNegative is
    // set. The comma entry is trimmed in its message.
    const Case cases[] = {
        {false, "1", "2.5", true, true, true, ""},
        {false, "1", "", false, false, false, "You must enter a valid number in this box."},
        {false, "", "  ", false, false, false, ""},
        {false, "1", "-2", false, true, false, "This property must be assigned a positive number."},
        {false, "1", "0.000", true, false, false, "Zero is not a valid number for this property."},
        {false, "1", "0", false, true, true, ""},
        {false, "1", " 1,5 ", false, false, false, "1,5 is not a valid number."},
        {true, "3", "12", true, true, true, ""},
        {true, "3", "1.5", false, false, false, "1.5 is not a valid integer."},
        {true, "3", "0", true, false, false, "Zero is not a valid number for this property."},
        {true, "3", "-4", false, true, false, "This property must be assigned a positive number."},
    };
    for (const Case& c : cases) {
        QLineEdit edit;
        edit.setText(c.text);
        pd::ScriptedDialogs dlg;
        if (*c.message)
            dlg.expectMessage(c.message);
        const bool ok = c.integer ? ValidateModelIntegerEdit(&edit, c.zeroNotAllowed, c.nonNegative, c.old)
                                  : ValidateModelRealEdit(&edit, c.zeroNotAllowed, c.nonNegative, c.old);
        EXPECT_EQ(ok, c.result) << c.text;
        // A case with a message must restore the old text, and a silent case must leave the typed
        // text unchanged.
        if (*c.message)
            EXPECT_EQ(edit.text(), c.old) << c.text;
        else
            EXPECT_EQ(edit.text(), c.text) << c.text;
    }
}

TEST(Intervals, FindConcInterval)
{
    // Each interval is matched when lo <= v <= hi and the first match wins, so 1 belongs to "0 to
    // 1". The result is the 0-based position, and -1 means the value lies outside every interval,
    // including the unset -1e31.
    const TSTintervalList list = {{"0 to 1", 0, 1, 0}, {"1 to 2", 1, 2, 0}, {"2 to 2.5", 2, 2.5, 0}};
    const std::pair<double, int> cases[] = {{0, 0}, {0.5, 0}, {1, 0}, {1.5, 1}, {2.5, 2},
                                            {2.6, -1}, {-0.1, -1}, {-1e31, -1}};
    for (const auto& [v, i] : cases)
        EXPECT_EQ(FindConcInterval(list, 3, v), i) << v;
    // Only the first n intervals are searched. 1.5 lies in the second, so with n = 1 the result is
    // -1. A count of 9 beyond the three entries still finds 2.2 in the last interval.
    EXPECT_EQ(FindConcInterval(list, 1, 1.5), -1);
    EXPECT_EQ(FindConcInterval(list, 9, 2.2), 2);
}

TEST(Grids, ContourLevelsAndHeader)
{
    const QString folder = ScratchFolder("grids");
    // A DSAA header holds, in order, nx ny, x min and max, y min and max, and z min and max.
    // split.GRD spreads the same numbers over different lines to show that they are read
    // regardless of line breaks.
    WriteText(folder + "gw.grd", "DSAA\r\n10 5\r\n0 90\r\n0 40\r\n100.5 120.5\r\n1 2 3\r\n");
    WriteText(folder + "split.GRD", "DSAA\n10\n5 0 90 0\n40 100.5\n120.5\n");
    WriteText(folder + "bad.grd", "DSAA\n10 x\n0 90\n");
    WriteText(folder + "short.grd", "DSAA\n10 5\n0 90\n");
    for (const char* name : {"gw.grd", "split.grd"}) {
        double lo = 0, hi = 0, step = 0;
        // split.GRD is written with an upper-case extension and opened as split.grd, and the test
        // expects it to be found. The low and high levels are the header's z range, 100.5 and
        // 120.5.
        EXPECT_TRUE(GetGridContourLevels(folder + name, 5, lo, hi, step)) << name;
        EXPECT_EQ(lo, 100.5);
        EXPECT_EQ(hi, 120.5);
        EXPECT_EQ(step, 5.0);
    }
    int nx = 0, ny = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    EXPECT_TRUE(GetGRDproperties(folder + "gw.grd", nx, ny, x1, x2, y1, y2, z1, z2));
    EXPECT_EQ(nx, 10);
    EXPECT_EQ(ny, 5);
    EXPECT_EQ(x2, 90.0);
    EXPECT_EQ(y2, 40.0);
    for (const char* name : {"bad.grd", "short.grd", "none.grd"}) {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR - " + folder + name + " is not a valid ASCII-GRD file: "
                          "QuorvantisMapUtils.GetGRDproperties.");
        // nx and ny start at 7 so the test can show that a failed read resets them to 0. This
        // covers a non-numeric token, a header cut short, and a missing file.
        nx = ny = 7;
        EXPECT_FALSE(GetGRDproperties(folder + name, nx, ny, x1, x2, y1, y2, z1, z2));
        EXPECT_EQ(nx, 0);
        EXPECT_EQ(ny, 0);
    }
}

TEST(DataFiles, StreamtubeConcentrations)
{
    const QString folder = ScratchFolder("datafiles");
    // The file name is S, the column number from the second argument in two digits, an underscore,
    // the first argument in four digits, then .DAT. The third column of each row is taken as the
    // cell concentration.
    WriteText(folder + "S01_0002.DAT", DataFile({1.5, 0.25, 1e-7}));
    WriteText(folder + "s02_0002.dat", DataFile({4, 3}));                 // short; name in lower case
    WriteText(folder + "S03_0002.DAT", DataFile({1, 2, 3, 4, 5, 6, 7, 8})); // five surplus lines
    WriteText(folder + "S04_0002.DAT", DataFile({1, 2}) + "    25.00      0.00    ******* \r\n" + DataLine(35, 9));
    WriteText(folder + "S05_0002.DAT", DataFile({-2, -1}));

    // Starting every value at 42 shows which cells each call overwrites.
    std::vector<double> concs(3, 42.0);
    TDataFileReport report;
    GetStreamtubeCellConcs(2, 1, folder, concs, 3, report);
    EXPECT_EQ(concs, (std::vector<double>{1.5, 0.25, 1e-7}));
    EXPECT_TRUE(report.Messages.isEmpty());

    GetStreamtubeCellConcs(2, 2, folder, concs, 3, report);
    // The lower-case file name is still found. The short file fills only two cells and leaves the
    // third at -1e31, without a message.
    EXPECT_EQ(concs, (std::vector<double>{4, 3, -1e31}));
    EXPECT_TRUE(report.Messages.isEmpty());

    GetStreamtubeCellConcs(2, 3, folder, concs, 3, report);
    // Surplus rows after the expected cells produce an error, but the first three values are still
    // kept.
    EXPECT_EQ(concs, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(report.Messages, QStringList{"ERROR - output file is corrupt: no. of grid block cells is inconsistent; "
                                           "QuorvantisUtils.GetStreamtubeCellConcs."});

    // Reading stops at the row whose concentration is not a number. Cells before it are kept, the
    // rest are set to -1e31, and Corrupt is set. The report's messages are replaced on each call
    // rather than added to.
    GetStreamtubeCellConcs(2, 4, folder, concs, 3, report);
    EXPECT_EQ(concs, (std::vector<double>{1, 2, -1e31}));
    EXPECT_TRUE(report.Corrupt);
    EXPECT_EQ(report.Messages, QStringList{"ERROR - " + folder + "S04_0002.DAT is corrupt: line 3 does not hold "
                                           "three numbers; QuorvantisUtils.GetStreamtubeCellConcs."});

    // When the file is missing, every cell is set to -1e31 and Missing is set.
    GetStreamtubeCellConcs(2, 6, folder, concs, 3, report);
    EXPECT_EQ(concs, (std::vector<double>{-1e31, -1e31, -1e31}));
    EXPECT_TRUE(report.Missing);
    EXPECT_EQ(report.Messages,
              QStringList{"ERROR - " + folder + "S06_0002.DAT not found; QuorvantisUtils.GetStreamtubeCellConcs."});

    // Cmax: the largest value; 0 for negative values and a missing file.
    const std::pair<int, double> cmax[] = {{1, 1.5}, {2, 4}, {3, 8}, {5, 0}};
    // Cmax scans every row, not only the requested cells: file 3 holds eight rows and gives 8.
    // TableOpenError is set before each call to show the call clears it.
    for (const auto& [jj, c] : cmax) {
        TableOpenError = true;
        EXPECT_EQ(GetSimulatedCmax(2, jj, folder, report), c) << jj;
        EXPECT_FALSE(TableOpenError);
        EXPECT_TRUE(report.Messages.isEmpty());
    }
    // No S01_0003.DAT exists, so the call gives 0 with a file-not-found message.
    EXPECT_EQ(GetSimulatedCmax(3, 1, folder, report), 0.0);
    EXPECT_EQ(report.Messages,
              QStringList{"ERROR: " + folder + "S01_0003.DAT file does not exist; QuorvantisUtils.GetSimulatedCmax"});
}

TEST(DataFiles, AssociatedStationConcentrationThroughTheHooks)
{
    const QString folder = ScratchFolder("assocconc");
    WriteText(folder + "S01_0002.DAT", DataFile({1.5, 0.25, 123456789}));
    // The hook reads output files from ModelRunFolder, so it is pointed at this test's folder
    // before the hooks are registered.
    ModelRunFolder = folder;
    RegisterModelHooks();
    TModelHooks& hooks = ModelHooks();
    ASSERT_TRUE(hooks.GetAssocStnConcStr && hooks.GetSpeciesListPosition && hooks.GetStnAssocTitle && hooks.TimeSaveTexts);
    EXPECT_TRUE(hooks.TimeSaveTexts().isEmpty()); // no model editor
    // Values are written with six significant digits, so 123456789 becomes 1.23457E+08. Block 4
    // beyond the file and block 0 give empty text and no message.
    const std::pair<int, const char*> cases[] = {{1, "1.5"}, {2, "0.25"}, {3, "1.23457E+08"}, {4, ""}, {0, ""}};
    for (const auto& [block, text] : cases) {
        QString t = "old";
        QStringList messages;
        hooks.GetAssocStnConcStr(2, block, 1, t, messages);
        EXPECT_EQ(t, text) << block;
        EXPECT_TRUE(messages.isEmpty());
    }
    QString t = "old";
    QStringList messages;
    // For a missing output file, the text is cleared and the message goes into the list passed in.
    hooks.GetAssocStnConcStr(7, 1, 1, t, messages);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(messages, QStringList{"Error - Quorvantis " + folder
                                    + "S01_0007.DAT file does not exist; QuorvantisUtils.GetAssocStnConcStr."});

    std::array<TModelSpeciesSpec, MaxModelSpecies + 1> s;
    s[1].ChemID = "00007";
    std::array<int, MaxModelSpecies + 1> index{};
    index[1] = 1;
    // This hook gives the same results as GetSpeciesListPosition called directly in the Solutes
    // tests.
    EXPECT_EQ(hooks.GetSpeciesListPosition("00007", s, index, 1), 1);
    EXPECT_EQ(hooks.GetSpeciesListPosition("00008", s, index, 1), -1);
}

TEST(ComboFillers, ChemicalsAndStationsInTemplateOrder)
{
    using maps_test::C;
    using maps_test::MakeTable;
    using maps_test::N;
    // ProjBaseDM is a global shared with other tests, so it is created only when absent.
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    const QString folder = ScratchFolder("combos");
    MakeTable(folder, "CHEMLIST.dbf", {C("CHEM_ID", 5), C("CHEM_SNAME", 30), C("ALPH_ORD", 100)},
              {{"ByChemID", "CHEM_ID"}, {"ByChemAN", "ALPH_ORD"}},
              {{"00001", " Toluene ", "TOLUENE"}, {"00002", "pH", "PH"}, {"00003", "Benzene", "BENZENE"}});
    // The template table's name is the prefix joined to the template ID, so template "00002" reads
    // TMC00002.dbf. ORDER_FLD sets the order, and 00009 is absent from CHEMLIST.
    MakeTable(folder, "TMC00002.dbf", {C("CHEM_ID", 5), N("ORDER_FLD")}, {{"ByOrder", "ORDER_FLD"}},
              {{"00003", "4"}, {"00001", "1"}, {"00002", "2"}, {"00009", "3"}});
    MakeTable(folder, "STATIONS.dbf", {C("STN_ID", 5), C("STN_NAME", 30), C("ALPH_ORD", 100)},
              {{"ByStnID", "STN_ID"}, {"ByStnAN", "ALPH_ORD"}},
              {{"00001", "MW-2", "MW0000002"}, {"00002", "MW-10", "MW0000010"}, {"00003", "Well 3", "WELL0000003"}});
    MakeTable(folder, "TMF00001.dbf", {C("STN_ID", 5), N("ORDER_FLD")}, {{"ByOrder", "ORDER_FLD"}},
              {{"00003", "1"}, {"00004", "2"}, {"00001", "3"}});
    // The tables are written beside the project file that ProjectFileName names.
    maps_test::WriteBytes(folder + "site.prj", "");
    ProjectFileName = folder + "site.prj";
    ChemicalCount = 3;
    ChemicalListComboBox()->clear();
    ChemicalListComboBox()->addItems({"Toluene", "pH", "Benzene"});
    // The project chemical arrays are 1-based, matching ChemicalCount = 3.
    ProjChemID[1] = "00001";
    ProjChemID[2] = "00002";
    ProjChemID[3] = "00003";
    ProjChemParamID[1] = ProjChemParamID[3] = "00001";
    ProjChemParamID[2] = "00003";   // a measured property

    QComboBox combo;
    std::vector<QString> ids, names;
    // Template "00000" uses the alphabetical order from ALPH_ORD. pH is left out because its
    // parameter ID marks a measured property.
    FillChemicalComboBoxBasedOnTemplate(&combo, ids, names, "00000");
    EXPECT_EQ(ids, (std::vector<QString>{"00003", "00001"}));
    EXPECT_EQ(names, (std::vector<QString>{"Benzene", "Toluene"}));
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), "Toluene");
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR - Chemical ID 00009not found in CHEMLIST.dbf: "
                          "QuorvantisUtils.FillChemicalComboBoxBasedOnTemplate");
        // The template order gives Toluene, pH skipped, 00009 missing from CHEMLIST and reported,
        // then Benzene.
        FillChemicalComboBoxBasedOnTemplate(&combo, ids, names, "00002");
    }
    EXPECT_EQ(ids, (std::vector<QString>{"00001", "00003"}));
    EXPECT_EQ(combo.itemText(0), "Toluene");
    // The lookup tables are expected to be closed again after filling.
    EXPECT_FALSE(ProjBaseDM->ChemListTable.active());
    EXPECT_FALSE(ProjBaseDM->TemplateTable.active());

    // Zero-padded ALPH_ORD keys sort MW-2 before MW-10.
    FillStationComboBoxBasedOnTemplate(&combo, ids, names, "00000");
    EXPECT_EQ(names, (std::vector<QString>{"MW-2", "MW-10", "Well 3"}));
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR - Station ID 00004not found in STATIONS.dbf: "
                          "QuorvantisUtils.FillStationComboBoxBasedOnTemplate");
        // Template TMF00001 lists 00003, 00004 and 00001. 00004 is not in STATIONS and is
        // reported. 00002 is not in the template, so it is left out.
        FillStationComboBoxBasedOnTemplate(&combo, ids, names, "00001");
    }
    EXPECT_EQ(ids, (std::vector<QString>{"00003", "00001"}));
    EXPECT_FALSE(ProjBaseDM->StationsTable.active());

    std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1> a;
    int count = 0;
    ClearCellAssocList(a, count);
    a[2] = {"00003", 12.5};
    a[5] = {"00001", 40.0};
    a[7] = {"00002", 60.0};   // beyond the cells listed
    std::vector<double> xs;
    // Only blocks 1 to 6 are scanned, so the station in block 7 is skipped. Stations come out in
    // block order with their X positions.
    FillObsNodeStationComboBox(&combo, a, 6, xs, ids);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "Well 3");
    EXPECT_EQ(ids, (std::vector<QString>{"00003", "00001"}));
    EXPECT_EQ(xs, (std::vector<double>{12.5, 40.0}));

    // An empty chemical list gives "none".
    MakeTable(folder, "CHEMLIST.dbf", {C("CHEM_ID", 5), C("CHEM_SNAME", 30), C("ALPH_ORD", 100)},
              {{"ByChemID", "CHEM_ID"}, {"ByChemAN", "ALPH_ORD"}}, {});
    // With no chemicals at all, the combo holds the single entry "none" with ID "00000" and an
    // empty name.
    FillChemicalComboBoxBasedOnTemplate(&combo, ids, names, "00002");
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), "none");
    EXPECT_EQ(ids, std::vector<QString>{"00000"});
    EXPECT_EQ(names, std::vector<QString>{""});
}

/*
 * Tests the routines that refresh diagram concentrations and coordinates from the project tables,
 * and the routines that remove deleted stations, chemicals, events, templates and regions from the
 * loaded property set. Each test starts from MakeSet's fixture and changes tables with SetField,
 * DeleteRow or RemoveTable. It then queues the messages it expects on dlg, calls one routine, and
 * checks the global diagram, axis and series arrays, all indexed from 1. ModelSeriesTest adds a
 * fake model through ModelHooks that reads per-species, per-save-time data files from a run folder
 * and counts its lookups. That lets the tests tell which diagram values needed a lookup at all.
 * TearDown clears the hooks and associations so later tests see no model.
 */
#include "DiagramTestSupport.h"
#include "ModelHooks.h"
#include "PropertyUtilityHooks.h"
#include "PropertyUtils.h"

#include <QTextStream>

using namespace diagram_test;
using PropertyUtils::FindStationAssociation;
using PropertyUtils::UpdateDiagramConcentrations;
using PropertyUtils::UpdateDiagramCoordinates;

namespace {

// Converts a concentration text between unit IDs, by default into the unit the diagram values are
// compared in. Expectations then follow the same conversion as the code under test rather than
// hard-coded numbers.
double Conc(const char* text, const char* from, const char* to = "00010")
{
    return ConvertConcString(text, from, to);
}

// Suffix that every deletion message below ends with; it names the fixture's property file.
const QString kFileNote = " (test.krd).";

} // namespace

// Gives these tests their own suite name while reusing DiagramTest's setup and teardown.
class PropertyUtilsTest : public DiagramTest {};

TEST_F(PropertyUtilsTest, ValuesFromRegionalAndEventTables)
{
    MakeSet();
    // Set first so the check after the update shows that the update itself clears the flag.
    DiagramValuesOutdated = true;
    UpdateDiagramConcentrations();
    EXPECT_FALSE(DiagramValuesOutdated);
    // Values are indexed [series][axis]: series 1 is the regional series and series 2 and 3 are
    // the two events.
    const double nm = NMConcValue;
    // Regional series: the same on every diagram; PCE has no row there.
    for (int k = 1; k <= 3; ++k) {
        const auto& v = DiagramSpecs[std::size_t(k)].Values;
        EXPECT_EQ(v[1][1], nm);
        EXPECT_DOUBLE_EQ(v[1][2], -0.05);
        // Axis 3 has no chemical, so every series reads not-measured there, regional and event
        // alike.
        EXPECT_EQ(v[1][3], nm) << "axis without chemical";
        EXPECT_EQ(v[2][3], nm);
        EXPECT_EQ(v[3][3], nm);
    }
    const auto& mw1 = DiagramSpecs[1].Values;
    const auto& mw2 = DiagramSpecs[2].Values;
    // A non-detect is stored negated, so the sign marks it and the magnitude is the converted
    // detection limit.
    EXPECT_DOUBLE_EQ(mw1[2][1], -Conc("1", "00011"));        // non-detect, converted
    EXPECT_DOUBLE_EQ(mw1[2][2], -0.05);
    EXPECT_DOUBLE_EQ(mw2[2][1], Conc("41700", "00011"));
    EXPECT_DOUBLE_EQ(mw2[3][1], Conc("43300", "00011"));
    EXPECT_DOUBLE_EQ(mw2[3][2], 8.66);
    // MW-20 was not sampled in these events: not measured, not zero.
    for (int j = 2; j <= 3; ++j)
        for (int a = 1; a <= 3; ++a)
            EXPECT_EQ(DiagramSpecs[3].Values[std::size_t(j)][std::size_t(a)], nm);
}

TEST_F(PropertyUtilsTest, MissingEventTableGivesOneMessageAndCompletes)
{
    MakeSet();
    RemoveTable("RNC00002.dbf");
    // Only one message is expected for the missing table even though three diagrams need it;
    // series 3 stays not-measured everywhere while series 2 is still filled.
    dlg->expectMessage("ERROR: Could not open RNC00002.dbf - file may be missing or in use by another program.");
    DiagramValuesOutdated = true;
    UpdateDiagramConcentrations();
    EXPECT_FALSE(DiagramValuesOutdated);
    for (int k = 1; k <= 3; ++k)
        for (int a = 1; a <= 3; ++a)
            EXPECT_EQ(DiagramSpecs[std::size_t(k)].Values[3][std::size_t(a)], NMConcValue);
    EXPECT_DOUBLE_EQ(DiagramSpecs[2].Values[2][1], Conc("41700", "00011"));
}

TEST_F(PropertyUtilsTest, CoordinatesFromTheFirstCoordinateSystem)
{
    MakeSet();
    // A fourth diagram for a station ID that no coordinate row has; the update is expected to name
    // it and zero its X and Y, which start at 5.
    NumDiagrams = RDStationIDCount = 4;
    DiagramSpecs[4] = TDiagramSpec();
    DiagramSpecs[4].StationID = RDStationIDs[4] = "00099";
    DiagramSpecs[4].StationName = "Ghost ";
    DiagramSpecs[4].X = DiagramSpecs[4].Y = 5;
    // A non-numeric coordinate field for MW-2 makes its read fail, so its coordinates are expected
    // to be zeroed with a message.
    SetField("CRD00001.dbf", "STN_ID", "00002", "CRD_FIELD1", "abc");
    // A second coordinate system after the first one in table order is not used.
    ASSERT_TRUE(QFile::copy(proj + "/CRD00001.dbf", proj + "/CRD00002.dbf"));
    ASSERT_TRUE(QFile::copy(proj + "/CRD00001.dbf.pdx", proj + "/CRD00002.dbf.pdx"));
    // The copy gives MW-1 a different value in the second table, so the later check that MW-1
    // still gets 443.6 shows only the first system is read.
    SetField("CRD00002.dbf", "STN_ID", "00001", "CRD_FIELD1", "1.0");
    {
        // Registers coordinate system 00002 after the first in table order, so the second table is
        // a real candidate that must be passed over.
        pd::DbfTable t;
        SetTableProperties(t, proj, "COORDSYS.dbf", QString());
        t.open();
        t.append();
        SetFieldText(t, "CRD_ID", "00002");
        SetFieldText(t, "CRD_DESC", "Second");
        t.post();
        t.close();
    }
    // The station name keeps its trailing space in the message, exactly as stored in StationName.
    dlg->expectMessage("An error occurred trying to read the coordinates for Monitoring Station MW-2 - these values "
                       "were set to zero.")
        .expectMessage("Coordinates not found for Station: Ghost ");
    DiagramCoordsOutdated = true;
    UpdateDiagramCoordinates();
    EXPECT_FALSE(DiagramCoordsOutdated);
    EXPECT_DOUBLE_EQ(DiagramSpecs[1].X, 443.6);
    EXPECT_DOUBLE_EQ(DiagramSpecs[1].Y, 279.5);
    EXPECT_EQ(DiagramSpecs[2].X, 0.0);
    EXPECT_EQ(DiagramSpecs[2].Y, 0.0);
    EXPECT_EQ(DiagramSpecs[4].X, 0.0);
    EXPECT_EQ(DiagramSpecs[4].Y, 0.0);
}

TEST_F(PropertyUtilsTest, StationRemovalAndSilentRename)
{
    MakeSet();
    // The rename is applied without a message and cut to 25 characters, "MW-1 renamed with a long
    // ".
    SetField("STATIONS.dbf", "STN_ID", "00001", "STN_NAME", "MW-1 renamed with a long name");
    DeleteRow("STATIONS.dbf", "STN_ID", "00002");
    // Marker on MW-20's diagram: when MW-2's slot is removed, MW-20 moves from slot 3 to 2 and
    // must carry this value with it.
    DiagramSpecs[3].Values[2][1] = 7.0;
    dlg->expectMessage("MW-2 has been deleted from the Project Stations List.  This station has also been deleted "
                       "from the properties file"
                       + kFileNote);
    PropertyUtils::RemoveDeletedStationsFromProperties();
    EXPECT_EQ(NumDiagrams, 2);
    EXPECT_EQ(RDStationIDCount, 2);
    EXPECT_EQ(DiagramSpecs[1].StationName, "MW-1 renamed with a long ");
    EXPECT_EQ(DiagramSpecs[2].StationID, "00020");
    EXPECT_EQ(RDStationIDs[2], "00020");
    EXPECT_EQ(DiagramSpecs[2].Values[2][1], 7.0);
    EXPECT_TRUE(PropertiesModified);

    // Nothing deleted: nothing changes, nothing is shown.
    PropertiesModified = false;
    PropertyUtils::RemoveDeletedStationsFromProperties();
    EXPECT_FALSE(PropertiesModified);
}

TEST_F(PropertyUtilsTest, ChemicalRemovalKeepsOneAxisAndTheReference)
{
    MakeSet();
    // After one of three axes is removed, RefAxis 3 exceeds the two left, and the test expects it
    // to become 1.
    RefAxis = 3;
    // The renamed short name is cut to 15 characters, "Tetrachloroethe".
    SetField("CHEMLIST.dbf", "CHEM_ID", "00001", "CHEM_SNAME", "Tetrachloroethene long");
    DeleteRow("CHEMLIST.dbf", "CHEM_ID", "00010");
    // Marker on axis 3; deleting the chemical of axis 2 shifts it to axis 2, which the check below
    // reads.
    DiagramSpecs[1].Values[2][3] = 4.0;
    DiagramValuesOutdated = false;
    dlg->expectMessage("Iron(II) has been deleted from the Project Chemical List.  This axis has also been deleted "
                       "from the properties file"
                       + kFileNote);
    PropertyUtils::RemoveDeletedChemicalsFromProperties();
    EXPECT_EQ(NumDiagramAxes, 2);
    EXPECT_EQ(AxisSpecs[1].AxisName, "Tetrachloroethe");
    // The shifted axis has no chemical, shown as "00000", and its default title follows its new
    // position.
    EXPECT_EQ(AxisSpecs[2].ChemID, "00000");
    EXPECT_EQ(AxisSpecs[2].AxisTitle, "Axis No. 2");
    EXPECT_EQ(DiagramSpecs[1].Values[2][2], 4.0);
    EXPECT_EQ(RefAxis, 1);
    EXPECT_TRUE(PropertiesModified);
    EXPECT_TRUE(DiagramValuesOutdated);

    // Removing every axis leaves one default axis.
    NumDiagramAxes = 1;
    AxisSpecs[1].AxisName = "PCE";
    DeleteRow("CHEMLIST.dbf", "CHEM_ID", "00001");
    dlg->expectMessage("PCE has been deleted from the Project Chemical List.  This axis has also been deleted from "
                       "the properties file"
                       + kFileNote);
    PropertyUtils::RemoveDeletedChemicalsFromProperties();
    EXPECT_EQ(NumDiagramAxes, 1);
    EXPECT_EQ(AxisSpecs[1].ChemID, "00000");
    EXPECT_EQ(AxisSpecs[1].AxisTitle, "Axis No. 1");
    EXPECT_EQ(RefAxis, 1);
}

TEST_F(PropertyUtilsTest, EventRemovalMovesLaterSeriesDown)
{
    MakeSet();
    // Events 00001, 00002, 00003 and one model series behind them.
    NumDiagramSeries = 5;
    SetDefaultSeriesSpec(4);
    SeriesSpecs[4].SeriesName = "2019 Q3";
    SeriesSpecs[4].RoundID = "00003";
    SetDefaultSeriesSpec(5);
    SeriesSpecs[5].SeriesName = "Model 10";
    RDRoundIDCount = 3;
    RDRoundIDs[3] = "00003";
    RDModelSeriesCount = 1;
    RDModelSeriesTimes[1] = {"10", 2, 0.0};
    // The renamed event's series name is cut to 30 characters, "First event, renamed in the pr".
    SetField("RND_CHEM.dbf", "RNC_ID", "00001", "RNC_DESC", "First event, renamed in the project");
    // Removing event 00002 drops series 3, so event 00003 moves from series 4 to 3 and the model
    // series from 5 to 4.
    DeleteRow("RND_CHEM.dbf", "RNC_ID", "00002");
    dlg->expectMessage("2019 Q2 has been deleted from the Project List.  This series has also been deleted from the "
                       "properties file"
                       + kFileNote);
    PropertyUtils::RemoveDeletedRoundsFromProperties();
    EXPECT_EQ(NumDiagramSeries, 4);
    EXPECT_EQ(RDRoundIDCount, 2);
    EXPECT_EQ(RDRoundIDs[1], "00001");
    EXPECT_EQ(RDRoundIDs[2], "00003");
    EXPECT_EQ(SeriesSpecs[2].SeriesName, "First event, renamed in the pr");
    EXPECT_EQ(SeriesSpecs[3].RoundID, "00003");
    EXPECT_EQ(SeriesSpecs[4].SeriesName, "Model 10");
    EXPECT_TRUE(PropertiesModified);
    EXPECT_TRUE(DiagramValuesOutdated);
    // The moved event keeps its own values after the next update.
    UpdateDiagramConcentrations();
    pd::DbfTable t;
    SetTableProperties(t, proj, "RNC00003.dbf", QString());
    t.open();
    // The event table must hold a row for MW-2; the loop then takes MW-2's PCE row, converted the
    // same way, or not-measured if there is none.
    ASSERT_TRUE(t.locate("STN_ID", {"00002"}, {}));
    double expected = NMConcValue;
    for (t.first(); !t.eof(); t.next())
        if (FieldTextTrimmed(t, "STN_ID") == "00002" && FieldTextTrimmed(t, "CHEM_ID") == "00001") {
            expected = ConvertConcString(FieldTextTrimmed(t, "CONC"), FieldTextTrimmed(t, "UNIT_ID"), "00010");
            break;
        }
    t.close();
    EXPECT_DOUBLE_EQ(DiagramSpecs[2].Values[3][1], expected);
}

TEST_F(PropertyUtilsTest, RegionAndTemplateRemoval)
{
    MakeSet();
    // Three templates loaded; deleting 00002 is expected to compact the list silently, moving
    // 00003 into slot 2.
    RDStnGroupingIDCount = 3;
    RDStnGroupingIDs[1] = "00001";
    RDStnGroupingIDs[2] = "00002";
    RDStnGroupingIDs[3] = "00003";
    DeleteRow("TMP_STN.dbf", "TMS_ID", "00002");
    PropertyUtils::RemoveDeletedStationTemplatesFromProperties();
    EXPECT_EQ(RDStnGroupingIDCount, 2);
    EXPECT_EQ(RDStnGroupingIDs[2], "00003");

    // Deleting the only region removes the regional series, leaving two series with event 00001
    // first.
    DeleteRow("GRP_REG.dbf", "GRR_ID", "00001");
    dlg->expectMessage("Upgradient Background has been deleted from the Project List.  This series has also been "
                       "deleted from the properties file"
                       + kFileNote);
    PropertyUtils::RemoveDeletedRegionsFromProperties();
    EXPECT_EQ(RDRegionIDCount, 0);
    EXPECT_EQ(NumDiagramSeries, 2);
    EXPECT_EQ(SeriesSpecs[1].RoundID, "00001");
}

TEST_F(PropertyUtilsTest, ListTableThatCannotOpenStopsAfterItsMessage)
{
    MakeSet();
    RemoveTable("STATIONS.dbf");
    // A list table that cannot open yields its message and the routine stops: no diagram is
    // removed and nothing is marked modified.
    dlg->expectMessage("ERROR: Could not open STATIONS.dbf - file may be missing or in use by another program.");
    PropertyUtils::RemoveDeletedStationsFromProperties();
    EXPECT_EQ(NumDiagrams, 3);
    EXPECT_FALSE(PropertiesModified);
}

TEST_F(PropertyUtilsTest, EditorHooksRunOnlyWhileThePropertyWindowIsOpen)
{
    MakeSet();
    // Registers the global hooks that wrap the PropertyUtils routines; the unqualified calls below
    // go through them.
    RegisterPropertyUtilities();
    DeleteRow("RND_CHEM.dbf", "RNC_ID", "00002");
    // With the property window closed the hook must do nothing, so the deleted event's series
    // stays.
    PropertyFormIsOpen = false;
    ::RemoveDeletedRoundsFromProperties();
    EXPECT_EQ(NumDiagramSeries, 3);
    PropertyFormIsOpen = true;
    dlg->expectMessage("2019 Q2 has been deleted from the Project List.  This series has also been deleted from the "
                       "properties file"
                       + kFileNote);
    ::RemoveDeletedRoundsFromProperties();
    PropertyFormIsOpen = false;
    EXPECT_EQ(NumDiagramSeries, 2);
    // Running through the hook also resets the current series to 0.
    EXPECT_EQ(CurrentSeries, 0);
    // Clears the registered hooks so no later test runs them.
    PropertyUtilityHooks() = {};
}

// The model series through a fake model over fixture data files.
class ModelSeriesTest : public PropertyUtilsTest {
protected:
    // Number of calls to the fake concentration lookup; tests use it to prove that some values
    // were set without a lookup.
    int lookups = 0;
    void SetUp() override
    {
        PropertyUtilsTest::SetUp();
        // When the base setup skipped the test, no run folder or hooks are built.
        if (IsSkipped())
            return;
        ModelRunFolder = root + "/run/";
        QDir().mkpath(ModelRunFolder);
        // Species 1 is PCE; save time 2 has a data file (one line per cell
        // block, block b holding 100 x b), save time 3 has none. Block 5
        // holds 1500, block 9 a non-detect.
        QByteArray lines;
        for (int b = 1; b <= 10; ++b)
            lines += b == 5   ? "50.0 0.0 1500.0 a\n"
                     : b == 9 ? "90.0 0.0 <0.5\n"
                              : QByteArray::number(b * 10) + ".0 0.0 " + QByteArray::number(b * 100) + ".0\n";
        // The name encodes species 1 and save time 2 in the pattern the lookup hook builds below.
        WriteFile("S01_0002.DAT", lines);
        ModelConcUnitID = "00011";
        ModelOutputsStale = false;
        TModelHooks& h = ModelHooks();
        // Only chemical 00001 is a model species, at position 1; every other chemical gets -1,
        // meaning not simulated.
        h.GetSpeciesListPosition = [](const QString& chemID, std::span<const TModelSpeciesSpec>, std::span<const int>,
                                      int) { return chemID.trimmed() == "00001" ? 1 : -1; };
        // Returns the third space-separated field of line `block` (counted from 1), or an empty
        // text past the end. A missing file adds one message and leaves the text empty.
        h.GetAssocStnConcStr = [this](int time, int block, int species, QString& text, QStringList& messages) {
            ++lookups;
            text.clear();
            const QString file =
                ModelRunFolder + QString("S%1_%2.DAT").arg(species, 2, 10, QChar('0')).arg(time, 4, 10, QChar('0'));
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                messages << "Error - Quorvantis " + file + " file does not exist; QuorvantisUtils.GetAssocStnConcStr.";
                return;
            }
            const QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
            if (block <= lines.size())
                text = lines[block - 1].split(' ', Qt::SkipEmptyParts).value(2);
        };
        // MW-2 is association 1 at block 5, MW-1 association 2 at block 9,
        // MW-20 none: the diagrams read the lines of the blocks, not of the
        // list positions.
        StnAssocCount = 2;
        StnAssocListIndex[1] = 5;
        StnAssocListIndex[2] = 9;
        CellStnAssocs[5].StnID = "00002";
        // The leading space checks that association matching trims IDs on both sides, so "00001 "
        // below still finds block 9.
        CellStnAssocs[9].StnID = " 00001";
        MakeSet();
        // Adds series 4 as the one model series, reading save time 2.
        NumDiagramSeries = 4;
        SetDefaultSeriesSpec(4);
        RDModelSeriesCount = 1;
        RDModelSeriesTimes[1] = {"10", 2, 0.0};
    }
    void TearDown() override
    {
        // Resets the hooks and associations before the base teardown so nothing leaks into other
        // tests.
        ModelHooks() = {};
        StnAssocCount = 0;
        PropertyUtilsTest::TearDown();
    }
    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(ModelRunFolder + name);
        // An unwritable run folder fails the test here rather than later as a missing-file
        // message.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(ModelSeriesTest, ValuesOfAssociatedStations)
{
    // The association result is the cell block, 5 and 9, not the list position; 0 means no
    // association.
    EXPECT_EQ(FindStationAssociation("00002"), 5);
    EXPECT_EQ(FindStationAssociation("00001 "), 9);
    EXPECT_EQ(FindStationAssociation("00020"), 0);
    UpdateDiagramConcentrations();
    // MW-2 reads block 5's 1500.0 and MW-1 reads block 9's "<0.5", stored negated as a non-detect.
    EXPECT_DOUBLE_EQ(DiagramSpecs[2].Values[4][1], Conc("1500.0", "00011"));
    EXPECT_DOUBLE_EQ(DiagramSpecs[1].Values[4][1], -Conc("0.5", "00011"));
    // Not simulated, no chemical, no association: not measured, without a lookup.
    EXPECT_EQ(lookups, 2);
    for (int k = 1; k <= 3; ++k)
        for (int a = 2; a <= 3; ++a)
            EXPECT_EQ(DiagramSpecs[std::size_t(k)].Values[4][std::size_t(a)], NMConcValue);
    EXPECT_EQ(DiagramSpecs[3].Values[4][1], NMConcValue);
}

// Outputs of earlier inputs (a grid change not yet run) are not read: every
// model value is the not-measured one, as for a missing run.
TEST_F(ModelSeriesTest, StaleOutputsGiveNoValueWithoutALookup)
{
    // Stale outputs must not be read at all: the earlier value 123.0 is replaced by not-measured
    // and no lookup happens.
    ModelOutputsStale = true;
    DiagramSpecs[2].Values[4][1] = 123.0;
    UpdateDiagramConcentrations();
    ModelOutputsStale = false;
    EXPECT_EQ(lookups, 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(DiagramSpecs[std::size_t(k)].Values[4][1], NMConcValue) << k;
}

TEST_F(ModelSeriesTest, MissingDataFileReportedOncePerUpdate)
{
    // Save time 3 has no data file: both associated stations look it up, but only one message is
    // expected for the update.
    RDModelSeriesTimes[1] = {"20", 3, 0.0};
    dlg->expectMessage("Error - Quorvantis " + ModelRunFolder
                       + "S01_0003.DAT file does not exist; QuorvantisUtils.GetAssocStnConcStr.");
    UpdateDiagramConcentrations();
    EXPECT_EQ(DiagramSpecs[1].Values[4][1], NMConcValue);
    EXPECT_EQ(DiagramSpecs[2].Values[4][1], NMConcValue);
}

TEST_F(ModelSeriesTest, StaleCountStopsAtTheSeriesInUse)
{
    // Seven model series are listed but only four diagram series exist, so only series 4 is filled
    // and series 5 keeps its 123.0.
    RDModelSeriesCount = 7;
    for (int m = 2; m <= 7; ++m)
        RDModelSeriesTimes[std::size_t(m)] = {"10", 2, 0.0};
    DiagramSpecs[2].Values[5][1] = 123.0;
    UpdateDiagramConcentrations();
    EXPECT_DOUBLE_EQ(DiagramSpecs[2].Values[4][1], Conc("1500.0", "00011"));
    EXPECT_EQ(DiagramSpecs[2].Values[5][1], 123.0);
}

TEST_F(ModelSeriesTest, WithoutARegisteredModelNoStationIsAssociated)
{
    // With no hooks, no station is associated and the model value stays not-measured.
    ModelHooks() = {};
    UpdateDiagramConcentrations();
    EXPECT_EQ(FindStationAssociation("00002"), 0);
    EXPECT_EQ(DiagramSpecs[2].Values[4][1], NMConcValue);
}

/*
 * Checks that the model-file writer and reader agree with each other and with a hand-written
 * golden file, using the model globals as both input and output. SetGoldenModel fills the globals,
 * WriteModelFile or ModelFileText turns them into text, and ReadBack clears them and runs
 * ReadModelFile on that text. ModelSnapshot captures the globals before and after the read. Error
 * cases change one record and expect a scripted dialog message that names the section and record,
 * with TableOpenError set. The tests share these globals and TableOpenError, so each one sets them
 * up again before use.
 */
#include "QuorvantisFileUtils.h"
#include "ModelTestSupport.h"

#include "ScriptedDialogs.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace model_test;

namespace {

// The golden model: every section with something in it.
void SetGoldenModel()
{
    // Starts from the reset state so values left by an earlier test cannot leak into the golden
    // output.
    ResetModel();
    // The golden text expects each five-digit ID to be written as a plain integer right-aligned in
    // ten columns, so "00010" becomes "        10".
    ModelConcUnitID = "00010";
    ModelLengthUnitID = "00022";
    ModelTimeUnitID = "00103";
    ModelChemTemplateID = "00000";
    VelocityLengthUnitID = "00022";
    VelocityTimeUnitID = "00133";
    GridCellCount = 100;
    GridLength = 500;
    GridWidth = 20;
    GridHeight = 5;
    ModelSpeciesCount = 1;
    TModelSpeciesSpec& s = ModelSpecies[1];
    s.Title = "1.  Benzene (Co = 5 mg/L)";
    s.ChemID = "00012";
    s.DaughterID = "00000";
    s.SourceConc = 5;
    // The golden text expects this value to be written as "-1E31".
    s.SourceOffTime = -1e31;
    s.MW = 78.11;
    s.Koc = 81;
    s.Rate = -0.001;
    s.Transformation = true;
    s.Halogen = false;
    s.SorbedDegradation = true;
    SourceX = 1000.5;
    SourceY = 2000.25;
    // Index 3 is the cell number, and the golden record lists it first: "         3         7
    // 12.5 ".
    CellStnAssocs[3] = {"00007", 12.5};
    StnAssocCount = 1;
    RetardationIncluded = true;
    Diffusion = 0;
    Velocity = 0.1;
    VelocityInputMode = 0;
    Conductivity = 10;
    Gradient = 0.005;
    EffectivePorosity = 0.3;
    Foc = 0.001;
    BulkDensity = 1.6;
    TotalPorosity = 0.35;
    Dispersivity = 10;
    SimulationTime = 3650;
    TimeStep = 0;
    ObsNodes[10] = {"00000", 47.5};
    ObsNodeCount = 1;
    ModelBaseMapDefined = false;
    ShowGWContours = true;
    ShowStnLabels = ShowStnSymbols = true;
    ModelBaseMapFile = "";
    ContourGridFile = "C:\\grids\\gw 2.grd";
    FlowpathGridFile = "";
    ModelMapSpareText = "";
    ModelMapTitle = "Model Domain";
    ContourMin = 10;
    ContourMax = 20;
    ContourInterval = 2.5;
    ModelMapPanOffset = 10;
    ModelMapXMin = 0;
    ModelMapXMax = 1000;
    ModelMapYMin = 0;
    ModelMapYMax = 2000;
    FlowpathAngle = 0.5;
    ModelMapStnTemplateID = "00000";
    FlowpathOption = 1;
    DomainDisplayOption = 1;
}

// These are the two values the golden TIME-SAVE VALUES section expects, after a count of 2.
const std::vector<double> GoldenTimes = {365, 3650};

// Written out by hand from the layout of the model file.
const char* const GoldenLines[] = {
    "UNITS",
    "        10        22       103         0        22       133",
    "GRID PROPERTIES",
    "       100  500   20   5 ",
    "SOLUTE PROPERTIES",
    "         1",
    "1.  Benzene (Co = 5 mg/L)",
    "        12         0",
    "5   -1E31   78.11   81   -0.001 ",
    "    1    0",
    "SOURCE LOCATION",
    "1000.5   2000.25 ",
    "FLOWPATH PROPERTIES",
    "STATION ASSOCIATIONS",
    "         1",
    "         3         7  12.5 ",
    "VELOCITY PROPERTIES",
    "    1",
    "0   0.1 ",
    "         0",
    "10   0.005   0.3 ",
    "SOIL PROPERTIES",
    "0.001   1.6   0.35   10 ",
    "TIME PROPERTIES",
    "3650   0 ",
    "TIME-SAVE VALUES",
    "         2",
    "365 ",
    "3650 ",
    "OBSERVATION NODES",
    "         1",
    "        10         0  47.5 ",
    "MAP PARAMETERS",
    "    0    1    1    1    0    0    0",
    "",
    "C:\\grids\\gw 2.grd",
    "",
    "",
    "Model Domain",
    "10 20 2.5 ",
    "10   0   1000   0   2000   0.5 ",
    "         0         1         1",
    "SORBED-PHASE DEGRADATION FLAGS",
    "    1",
};

// Each golden line gets the given line end, including the last one, so the CRLF form can be
// compared byte for byte with the writer's buffer.
QByteArray GoldenText(const char* eol)
{
    QByteArray t;
    for (const char* line : GoldenLines)
        t += QByteArray(line) + eol;
    return t;
}

// Reads the text into the globals after scrambling them.
void ReadBack(const QByteArray& text, std::vector<double>& times)
{
    // ResetModel and a zero species count mean that any value matching the snapshot afterwards
    // must have come from the text.
    ResetModel();
    ModelSpeciesCount = 0;
    // Pre-filling five sentinel entries checks that the reader replaces the whole vector rather
    // than appending to it or overwriting only a prefix.
    times.assign(5, 99.0);
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    ReadModelFile(buffer, times);
}

} // namespace

TEST(ModelFile, WriterGivesTheGoldenFile)
{
    SetGoldenModel();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteModelFile(buffer, GoldenTimes));
    // Comparing line lists first gives a per-line difference on failure; the byte comparison that
    // follows also checks that the writer ends every line with CR LF.
    EXPECT_EQ(Lines(buffer.data()), Lines(GoldenText("\r\n")));
    EXPECT_EQ(buffer.data(), GoldenText("\r\n"));
}

TEST(ModelFile, GoldenFileReadsBackWithCRLFAndLF)
{
    SetGoldenModel();
    const auto expected = ModelSnapshot();
    // The reader is expected to accept both CR LF and LF files and give the same globals either
    // way.
    for (const char* eol : {"\r\n", "\n"}) {
        pd::ScriptedDialogs dlg;
        TableOpenError = false;
        std::vector<double> times;
        ReadBack(GoldenText(eol), times);
        EXPECT_FALSE(TableOpenError);
        EXPECT_EQ(ModelSnapshot(), expected) << (eol[0] == '\r' ? "CR LF" : "LF");
        EXPECT_EQ(times, GoldenTimes);
        // A CR left behind by line splitting would show up only in free-text fields such as paths
        // and titles, so those fields are checked directly.
        EXPECT_FALSE(ContourGridFile.contains('\r'));
        EXPECT_FALSE(ModelSpecies[1].Title.contains('\r'));
    }
}

TEST(ModelFile, RealFieldsAndTheirBlank)
{
    // The writer is expected to use an uppercase E with no plus sign and no leading exponent
    // zeros, for example 1e-5 gives "1E-5 ". Small values such as 0.0001 stay in fixed notation,
    // and every field ends with one blank.
    const std::pair<double, const char*> cases[] = {{-1e31, "-1E31 "}, {1e-5, "1E-5 "}, {0, "0 "},
                                                    {12.5, "12.5 "}, {1e15, "1E15 "}, {0.0001, "0.0001 "}};
    for (const auto& [v, text] : cases) {
        TModelFileWriter w;
        w.Real(v);
        EXPECT_EQ(w.Bytes(), QByteArray(text)) << v;
    }
}

TEST(ModelFile, EveryGlobalRoundTrips)
{
    struct Case {
        int mode;
        bool contours;
        double value;   // put into the undefined-or-zero slots
    };
    // Each case pairs a velocity input mode with contours on or off. The value field puts -1E31,
    // zero or a tiny number into the grid height, the source Y position, species 2's rate and,
    // where the mode leaves them defined, the conductivity and gradient.
    const Case cases[] = {{0, true, -1e31}, {1, false, 0}, {2, true, 0}, {2, false, -1e31}, {1, true, 1e-5}};
    for (const Case& c : cases) {
        SetGoldenModel();
        VelocityInputMode = c.mode;
        ShowGWContours = c.contours;
        SpecificDischarge = 0.25;
        Conductivity = Gradient = c.value;
        // Mode 2 makes all four velocity inputs undefined; mode 0 makes only specific discharge
        // undefined, and mode 1 makes conductivity and gradient undefined.
        if (c.mode == 2)
            Conductivity = Gradient = EffectivePorosity = SpecificDischarge = -1e31;
        if (c.mode == 0)
            SpecificDischarge = -1e31;
        if (c.mode == 1)
            Conductivity = Gradient = -1e31;
        if (!c.contours)
            ContourMin = ContourMax = ContourInterval = -1e31;
        GridHeight = c.value;
        SourceY = c.value;
        ModelSpeciesCount = 3;
        ModelSpecies[2] = ModelSpecies[1];
        ModelSpecies[2].Title = "2.  1,1,2-TCA  (Co = 0.5 ug/L, t <= 20 yr)";
        ModelSpecies[2].ChemID = "00123";
        ModelSpecies[2].DaughterID = "00045";
        ModelSpecies[2].Halogen = true;
        ModelSpecies[2].Transformation = false;
        ModelSpecies[2].SorbedDegradation = false;
        ModelSpecies[2].Rate = c.value;
        ModelSpecies[3] = ModelSpecies[1];
        ModelSpecies[3].Title = "3.  undefined";
        // A value with fifteen significant digits checks that the written text keeps enough
        // precision to read back exactly.
        ModelSpecies[3].SourceConc = 1.23456789012345e-7;
        ModelBaseMapDefined = true;
        // These strings contain blanks, dots, backslashes and leading or trailing spaces, so the
        // reader must take such lines whole and not split or trim them.
        ModelBaseMapFile = "/home/me/my.projects/Site A 2/base 1.dxf";
        FlowpathGridFile = "D:\\Grids 99\\flow.grd";
        ModelMapSpareText = "spare 7";
        ModelMapTitle = "  Model 2 Domain  ";
        ModelChemTemplateID = "00004";
        ModelMapStnTemplateID = "00002";
        FlowpathOption = 2;
        DomainDisplayOption = 3;
        RetardationIncluded = c.mode == 1;
        BaseMapChanged = FlowpathGridChanged = true;
        // Cell 100 equals GridCellCount, so an association on the last cell must survive the range
        // check on read.
        CellStnAssocs[100] = {"00099", 499.75};
        StnAssocCount = 2;
        GridCellCount = 100;
        const std::vector<double> times = {0.005, 1, 12.3456, 3650};
        const auto expected = ModelSnapshot();

        const QByteArray text = ModelFileText(times);
        pd::ScriptedDialogs dlg;
        TableOpenError = false;
        std::vector<double> back;
        ReadBack(text, back);
        EXPECT_FALSE(TableOpenError);
        EXPECT_EQ(ModelSnapshot(), expected) << "mode " << c.mode << " contours " << c.contours;
        EXPECT_EQ(back, times);
        const QStringList lines = Lines(text);
        // The third line after the header holds the mode (see "         0" in the golden text).
        // The next test expects the V-4 record to be left out, so SOIL PROPERTIES follows
        // directly, only in mode 2.
        const int v3 = lines.indexOf("VELOCITY PROPERTIES") + 3;
        EXPECT_EQ(lines[v3 + 1] == "SOIL PROPERTIES", c.mode == 2);
        // The contour record "10 20 2.5 " is expected only when contours are shown; otherwise the
        // three values are -1E31 and the record is not written.
        EXPECT_EQ(lines.contains("10 20 2.5 "), c.contours);
    }
}

TEST(ModelFile, EmptyModelWritesZeroCounts)
{
    ResetModel();
    const QByteArray text = ModelFileText({});
    const QStringList lines = Lines(text);
    // With nothing in the model, each counted section is expected to hold just a zero count in the
    // same ten-column layout.
    for (const char* header : {"SOLUTE PROPERTIES", "STATION ASSOCIATIONS", "TIME-SAVE VALUES", "OBSERVATION NODES"})
        EXPECT_EQ(lines[lines.indexOf(header) + 1], "         0") << header;
    // After ResetModel the golden-style grid record shows a zero cell count and -1E31 for all
    // three dimensions.
    EXPECT_EQ(lines[lines.indexOf("GRID PROPERTIES") + 1], "         0  -1E31   -1E31   -1E31 ");
    // With no species the last section has a header and no flag lines.
    EXPECT_EQ(lines.last(), "SORBED-PHASE DEGRADATION FLAGS");
    const auto expected = ModelSnapshot();
    pd::ScriptedDialogs dlg;
    TableOpenError = false;
    std::vector<double> times;
    ReadBack(text, times);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(ModelSnapshot(), expected);
    EXPECT_TRUE(times.empty());
}

TEST(ModelFile, FileWithoutTheLastSectionOpensQuietly)
{
    SetGoldenModel();
    // Everything up to and with the map records, nothing after.
    QStringList lines = Lines(GoldenText("\r\n"));
    // Drops the sorbed-phase header and everything after it, leaving the map records as the end of
    // the file.
    lines = lines.mid(0, lines.indexOf("SORBED-PHASE DEGRADATION FLAGS"));
    pd::ScriptedDialogs dlg;   // no message expected
    TableOpenError = false;
    std::vector<double> times;
    // The flag is set before reading, so a false afterwards shows that a missing section results
    // in false.
    ModelSpecies[1].SorbedDegradation = true;
    ReadBack(JoinCRLF(lines), times);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(ModelSpeciesCount, 1);
    EXPECT_FALSE(ModelSpecies[1].SorbedDegradation);
    // A value from the last map record shows that the sections before the cut were still read.
    EXPECT_EQ(DomainDisplayOption, 1);

    // A bad flag in the last section: all False, no message.
    lines << "SORBED-PHASE DEGRADATION FLAGS" << "x";
    ReadBack(JoinCRLF(lines), times);
    EXPECT_FALSE(TableOpenError);
    EXPECT_FALSE(ModelSpecies[1].SorbedDegradation);
}

TEST(ModelFile, BadRecordsNameSectionAndRecord)
{
    // A model with three species and four station associations.
    SetGoldenModel();
    ModelSpeciesCount = 3;
    ModelSpecies[2] = ModelSpecies[3] = ModelSpecies[1];
    // Adds cells 20 to 23 with values 100, 105, 110 and 115 so that the SA-2 record numbers can go
    // past 1.
    for (int b = 20; b <= 23; ++b)
        CellStnAssocs[b] = {"00008", b * 5.0};
    const QStringList base = Lines(ModelFileText(GoldenTimes));
    auto at = [&](const char* header, int offset) { return static_cast<int>(base.indexOf(header)) + offset; };

    struct Case {
        int line;
        QString text;
        QString message;
    };
    // Offsets count lines after each header. For the solutes, +1 is the count and each species
    // takes four lines, so +12 is species 3's third line (SP-2.3.3) and +11 is its second line
    // (SP-2.3.2). For the map, +1 is the flag line and +7 is the contour record.
    const Case cases[] = {
        {at("GRID PROPERTIES", 1), "       100  abc   20   5 ", "ERROR IN GRID PROPERTIES: Record G-1."},
        {at("GRID PROPERTIES", 1), "      1001  500   20   5 ", "ERROR IN GRID PROPERTIES: Record G-1."},
        {at("GRID PROPERTIES", 1), "        -1  500   20   5 ", "ERROR IN GRID PROPERTIES: Record G-1."},
        {at("GRID PROPERTIES", 1), "      10.5  500   20   5 ", "ERROR IN GRID PROPERTIES: Record G-1."},
        {at("SOLUTE PROPERTIES", 1), "        32", "ERROR IN SOLUTE PROPERTIES: Record SP-1."},
        {at("SOLUTE PROPERTIES", 1 + 8 + 3), "5   -1E31   78,11   81   -0.001 ",
         "ERROR IN SOLUTE PROPERTIES: Record SP-2.3.3."},
        {at("SOLUTE PROPERTIES", 1 + 8 + 2), "    123456         0", "ERROR IN SOLUTE PROPERTIES: Record SP-2.3.2."},
        {at("STATION ASSOCIATIONS", 1), "      1001", "ERROR IN STATION ASSOCIATIONS: Record SA-1."},
        {at("STATION ASSOCIATIONS", 5), "        23         8  x ", "ERROR IN STATION ASSOCIATIONS: Record SA-2.4."},
        {at("STATION ASSOCIATIONS", 2), "      1001         7  12.5 ",
         "ERROR IN STATION ASSOCIATIONS: Record SA-2.1."},
        {at("STATION ASSOCIATIONS", 2), "         0         7  12.5 ",
         "ERROR IN STATION ASSOCIATIONS: Record SA-2.1."},
        {at("VELOCITY PROPERTIES", 4), "10   0.005   n ", "ERROR IN VELOCITY PROPERTIES: Record V-4.1."},
        {at("TIME-SAVE VALUES", 1), "      1002", "ERROR IN TIME-SAVE VALUES: Record TS-1."},
        {at("TIME-SAVE VALUES", 3), "3650.0.0 ", "ERROR IN TIME-SAVE VALUES: Record TS-2.2."},
        {at("OBSERVATION NODES", 2), "      5000         0  47.5 ", "ERROR IN OBSERVATION NODES: Record ON-2.1."},
        {at("MAP PARAMETERS", 1), "    0    1    1    1    0    0    y", "ERROR IN MAP PARAMETERS: Record M-1."},
        {at("MAP PARAMETERS", 7), "10 20 2.5e ", "ERROR IN MAP PARAMETERS: Record M-7."},
    };
    for (const Case& c : cases) {
        QStringList lines = base;
        lines[c.line] = c.text;
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(c.message);
        TableOpenError = false;
        std::vector<double> times;
        ReadBack(JoinCRLF(lines), times);
        // However the read fails, the counts must stay within the table limits so later code does
        // not index past them.
        EXPECT_TRUE(TableOpenError) << c.message.toStdString();
        EXPECT_LE(ModelSpeciesCount, MaxModelSpecies);
        EXPECT_LE(times.size(), std::size_t(MaxTimeSaves));
    }
}

TEST(ModelFile, ReaderKeepsTheErrorFlagSet)
{
    SetGoldenModel();
    pd::ScriptedDialogs dlg;
    // Reading a valid file is expected to leave an error flag that is already set unchanged rather
    // than clear it.
    TableOpenError = true;
    std::vector<double> times;
    ReadBack(GoldenText("\r\n"), times);
    EXPECT_TRUE(TableOpenError);
}

TEST(ModelFile, TokensMayLieOnFollowingLines)
{
    SetGoldenModel();
    QStringList lines = Lines(GoldenText("\r\n"));
    const int g1 = lines.indexOf("GRID PROPERTIES") + 1;
    // Splits the grid record over two lines. The reader is expected to continue onto the next line
    // for the missing fields and then resume at the right place, which the species count checks.
    lines[g1] = "       100  500";
    lines.insert(g1 + 1, "   20   5 ");
    pd::ScriptedDialogs dlg;
    std::vector<double> times;
    TableOpenError = false;
    ReadBack(JoinCRLF(lines), times);
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(GridHeight, 5.0);
    EXPECT_EQ(ModelSpeciesCount, 1);
}

TEST(ParseBlankSeparatedReals, FieldsShortLinesAndBadFields)
{
    struct Case {
        const char* line;
        int n1, n2;
        std::vector<double> values;
    };
    // n1 and n2 together give how many values each case expects, starting at index 1. A short line
    // repeats its last field, and a bad field gives 1e31 for itself and every later field.
    const Case cases[] = {
        {"  10.0  1.5 2.5   3.5 \r", 2, 1, {1.5, 2.5, 3.5}},
        {"10 1.5", 2, 1, {1.5, 1.5, 1.5}},              // a short line repeats its last field
        {"10 1.5 x 3", 1, 2, {1.5, 1e31, 1e31}},        // a bad field: 1e31 for it and the rest
        {"time 1.5 2.5", 1, 1, {1e31, 1e31}},           // the first field is not passed over
        {"1.5", 0, 2, {1.5, 1.5}},                      // no blank: the whole line
        {"10 1e-3\t", 1, 0, {1e-3}},
    };
    for (const Case& c : cases) {
        QString line = QString::fromLatin1(c.line);
        // One extra slot is kept for index 0, which the comparison skips. The -7.0 fill shows any
        // slot the parser did not write.
        std::vector<double> values(c.values.size() + 1, -7.0);
        ParseBlankSeparatedReals(line, c.n1, c.n2, values);
        EXPECT_EQ(std::vector<double>(values.begin() + 1, values.end()), c.values) << c.line;
    }
    // With both counts zero, no value is expected to change and the line passed in must come back
    // unchanged.
    QString line = "1 2 3";
    std::vector<double> values(3, -7.0);
    ParseBlankSeparatedReals(line, 0, 0, values);
    EXPECT_EQ(values, std::vector<double>(3, -7.0));
    EXPECT_EQ(line, "1 2 3");
}

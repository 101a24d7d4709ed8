// The dialogue and whole runs of OSTRA, in-process and as the program.

#include "Fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ostratest;

namespace {

// The tests pass "\r\n" as end to give an answer file with CR LF line ends.
std::string answers(std::initializer_list<const char*> ls, const char* end = "\n")
{
    std::string s;
    for (const char* l : ls)
        s += std::string(l) + end;
    return s;
}

// Each search resumes one character past the previous match, so overlapping occurrences are all
// counted.
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The last line of a program's output, "" when it wrote none.
std::string lastLine(const std::string& text)
{
    // Because lines drops line ends, a final prompt matches whether or not a line end follows it.
    const std::vector<std::string> all = lines(text);
    return all.empty() ? std::string() : all.back();
}

// Solutes 1 to 3 are listed, and reaction 5 names solute 3 as its acceptor.
const std::string kDatabases = sdbLine(1, "BENZENE") + sdbLine(2, "TOLUENE") + sdbLine(3, "OXYGEN");
const std::string kReactions = rdbEntry(5, "AEROBIC RESPIRATION", 3);

// The model of a desktop run: one row of four columns, two solutes and one
// acceptor, saved at times 10 and 20.
Model rowModel()
{
    // With the default widths of 10 and 20, the four cell centres sit at x 5, 15, 25 and 35 and
    // the row centre at y 10, as the expected data files show.
    Model m;
    m.ncol = 4;
    m.nrow = 1;
    m.idsol = {1, 2};
    m.idrdx = {5};
    return m;
}

// State a is saved at time 10 as transport step 1, and b at time 20 as step 2. In b, solute 1
// gains 100, so cell 0 holds 101.0, and solute 2 is zero everywhere. Per the expected files, zone
// code -1 prints N/A, 0 prints Insufficient EAs, and 5 and -2 print the reaction name.
std::vector<State> rowStates(const Model& m)
{
    State a = makeState(m, 10.0f, 1, 1, 1), b = makeState(m, 20.0f, 2, 1, 1);
    for (int c = 0; c < 4; ++c) {
        b.conc[0][c] += 100.0f;
        b.conc[1][c] = 0.0f;
    }
    a.izone[1] = 5;
    b.izone = {0, 0, 5, -2};
    return {a, b};
}

} // namespace

TEST(Program, DesktopAnswerFileWritesOneDataFilePerSoluteAndTime)
{
    const std::string dir = makeTempFolder("desktop");
    Model m = rowModel();
    writeRun(dir, m, rowStates(m), kDatabases, kReactions);
    // Input files in another case, and an earlier output under another case.
    for (const char* n : {"SDB", "RDB", "UCN", "CNF"})
        std::filesystem::rename(dir + "/FENMAR." + n, dir + "/fenmar." + std::string(n == std::string("UCN") ? "ucn" : n));
    writeText(dir + "/s01_0001.dat", "old\n");
    const std::string in = answers({"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF", "10",
                                    "1,1,1", "4,1,1", "2", "1", "1", "S01_0001.DAT", "Y", "N", "N",
                                    "2", "2", "1", "S02_0001.DAT", "Y", "Y", "20", "N", "2", "1", "1",
                                    "S01_0002.DAT", "Y", "N", "N", "2", "2", "1", "S02_0002.DAT", "N",
                                    "N", "N"},
                                   "\r\n");
    Result r = runProgram(dir, in);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // These are solute 1 at time 10, cells 0 to 3: concentrations 1.00 to 1.03, with cell 1 in
    // zone 5.
    EXPECT_EQ(readText(dir + "/s01_0001.dat"),
              "      5.00     10.00   0.100000E+01                 N/A\n"
              "     15.00     10.00   0.101000E+01AEROBIC RESPIRATION \n"
              "     25.00     10.00   0.102000E+01                 N/A\n"
              "     35.00     10.00   0.103000E+01                 N/A\n");
    EXPECT_FALSE(fileExists(dir + "/S01_0001.DAT"));
    EXPECT_EQ(readText(dir + "/S02_0001.DAT").substr(20, 15), "   0.200000E+01");
    EXPECT_EQ(readText(dir + "/S01_0002.DAT").substr(20, 15), "   0.101000E+03");
    // Solute 2 at time 20 is zero everywhere, and the expected file shows each zero as
    // 0.100000E-29.
    EXPECT_EQ(readText(dir + "/S02_0002.DAT"),
              "      5.00     10.00   0.100000E-29    Insufficient EAs\n"
              "     15.00     10.00   0.100000E-29    Insufficient EAs\n"
              "     25.00     10.00   0.100000E-29AEROBIC RESPIRATION \n"
              "     35.00     10.00   0.100000E-29AEROBIC RESPIRATION \n");
    // There are two solutes at two times, so the closing question is asked four times.
    EXPECT_EQ(count(r.out, " Create another data or contour file (Y/N)? "), 4);
}

TEST(Program, ConsoleTranscriptOfOneRequest)
{
    const std::string dir = makeTempFolder("transcript");
    Model m = rowModel();
    writeRun(dir, m, rowStates(m), kDatabases, kReactions);
    // Corners 1 1 1 to 2 1 1 cover the first two columns, so the data file has two lines, holding
    // solute 2's values 2.00 and 2.01. The name conc gains the extension .dat.
    Result r = runInProcess(dir, answers({"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF",
                                          "10", "1 1 1", "2 1 1", "2", "2", "1", "conc", "N"}));
    EXPECT_EQ(r.status, 0) << r.err;
    // The solute list offers the model's two solutes plus 302 for the redox zones.
    EXPECT_EQ(r.out,
              " PostFENMAR V1.0.  Quillot\n"
              "\n"
              " Enter name of SOLUTE PROPERTIES DATABASE file: \n"
              " Enter name of REDOX REACTION DATABASE file: \n"
              " Enter name of unformatted concentration file\n"
              " saved after running FENMAR: \n"
              " Enter name of the model grid configuration file: \n"
              " The model consists of    4 Columns    1 Rows,   1 Layers, and    2 Solutes\n"
              "\n"
              " Specify total elapsed time at which contour map is needed\n"
              " (enetr 0 to specify step number instead): \n"
              " Reading unformatted file......\n"
              " Transport Step   1 Time Step  1 Stress Period  1 Total Elapsed Time  10.00    \n"
              " Transport Step   1 Time Step  1 Stress Period  1 Total Elapsed Time  10.00    \n"
              "\n"
              " Specify starting column (J1), row (I1), layer (K1) indices of the contour map\n"
              " (enter K1=0 to specify water table): \n"
              " Specify ending column (J2), row (I2), layer (K2) indices of the contour map\n"
              " (enter K2=0 to specify water table): \n"
              " Enter Data format ID (1=GRD, 2=DAT, 3=PST): \n"
              "\n"
              " Solute ID         Solute Name\n"
              "         1BENZENE             \n"
              "         2TOLUENE             \n"
              "       302         Redox Zones\n"
              "\n"
              " Enter Solute ID for Topo Contour Map: \n"
              " Concentration Format (1=normal, 2=log):  \n"
              "\n"
              " Enter name of output data file for generating contour map: \n"
              " Create another data or contour file (Y/N)? \n");
    EXPECT_EQ(readText(dir + "/conc.dat"),
              "      5.00     10.00   0.200000E+01                 N/A\n"
              "     15.00     10.00   0.201000E+01AEROBIC RESPIRATION \n");
}

TEST(Program, RefusedAnswersAreAskedAgain)
{
    const std::string dir = makeTempFolder("refusals");
    // The grid has four columns, two rows and two layers with three solutes, 16 cells in all.
    Model m;
    m.ncol = 4;
    m.nrow = 2;
    m.nlay = 2;
    m.idsol = {1, 2, 3};
    m.idrdx = {5};
    State a = makeState(m, 10.0f, 1, 1, 1), b = makeState(m, 20.0f, 2, 1, 1);
    // The first four cells of solute 1 give 0, a negative value, a value below 1e-30 and 100 for
    // the log output further down.
    a.conc[0][0] = 0.0f;
    a.conc[0][1] = -3.0f;
    a.conc[0][2] = 1.0e-31f;
    a.conc[0][3] = 100.0f;
    for (int c = 0; c < m.nodes(); ++c) {
        // In state a the odd cells are in zone 5 and the even ones have code -1. In state b every
        // cell is in zone 5.
        a.izone[c] = c % 2 ? 5 : -1;
        b.izone[c] = 5;
    }
    writeRun(dir, m, {a, b}, kDatabases, kReactions);
    const std::string in = answers({
        "FENMAR.SDB", "", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF",
        "abc", "-5", "0", "1 0 1", "1,1", "1",     // time, then step numbers over two lines
        "x y z", "5 1 1", "2 1 0", "1 1 0",         // corners: unreadable, out of bound, start > end
        "1 1 0", "4 1 1",                           // water table as start of a section
        "1 1 1", "4 2 1",
        "7", "1",                                   // output kind
        "9", "302", "0 5", "2001 5", "4,2",         // solute 9 not in model; zone grid size
        "zones", "Y", "N", "N",
        "2", "1", "3", "2", "concentrat", "y", "n",  // log values
        "Yes", "1 1 1", "4 2 2", "1",               // no view for a grid file
        "2 1 1", "2 1 2", "3", "oxy", "Y",          // post file of a column section
        "Y", "20", "n", "2", "302", "zonefile14chars", "N", "never read"});
    Result r = runInProcess(dir, in);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(count(r.out, " Enter name of SOLUTE PROPERTIES DATABASE file: "), 1);
    EXPECT_EQ(count(r.out, " Enter name of REDOX REACTION DATABASE file: "), 2);
    EXPECT_EQ(count(r.out, "\n Invalid input.  Please try again.\n"), 4);
    EXPECT_EQ(count(r.out, "\n Specified Column, Row or Layer number out of bound.  Please try again.\n"), 1);
    EXPECT_EQ(count(r.out, "\n Starting indices must be < or = ending indices.  Please try again.\n"), 1);
    EXPECT_EQ(count(r.out, "\n Water table (K1=0) needs K2=0 as well.  Please try again.\n"), 1);
    EXPECT_EQ(count(r.out, "\n Input value must be between 1 and 3.  Please try again.\n"), 1);
    EXPECT_EQ(count(r.out, "\n Solute No.          9 not included in model simulation.\n"), 1);
    // The zone grid size is refused twice, for 0 5 and 2001 5, so it is asked three times before
    // 4,2 is taken.
    EXPECT_EQ(count(r.out, "\n NXGRID must be 1 to 2000 and NYGRID 1 to 100.  Please try again.\n"), 2);
    EXPECT_EQ(count(r.out, " Enter NXGRID,NYGRID: "), 3);
    EXPECT_EQ(count(r.out, "\n Input value must be either 1 OR 2.  Please try again.\n"), 1);
    EXPECT_EQ(count(r.out, "\n A contour map needs one layer, or one row or column over several layers.\n"
                           " Please specify the corner indices again.\n"), 1);
    EXPECT_EQ(count(r.out, " Solute Name\n"), 4);
    EXPECT_EQ(count(r.out, "\n AEROBIC RESPIRATION  redox zone file name: \n"), 1);

    const std::string zones = readText(dir + "/zones.grd");
    EXPECT_EQ(zones.substr(0, 9), "DSAA\n 4 2");
    EXPECT_EQ(lines(zones).size(), 4u);
    // These are log values of solute 1 in layer 1. Row 1, at y 30, gives -30 for 0, -3 and 1e-31,
    // and 2 for 100. Row 2, at y 10, holds 1.04 to 1.07, and log10 of 1.04 is 0.0170333. The
    // ten-character name keeps only ".d" of its extension.
    EXPECT_EQ(readText(dir + "/concentrat.d"),
              "      5.00     30.00  -0.300000E+02                 N/A\n"
              "     15.00     30.00  -0.300000E+02AEROBIC RESPIRATION \n"
              "     25.00     30.00  -0.300000E+02                 N/A\n"
              "     35.00     30.00   0.200000E+01AEROBIC RESPIRATION \n"
              "      5.00     10.00   0.170333E-01                 N/A\n"
              "     15.00     10.00   0.211893E-01AEROBIC RESPIRATION \n"
              "     25.00     10.00   0.253058E-01                 N/A\n"
              "     35.00     10.00   0.293838E-01AEROBIC RESPIRATION \n");
    EXPECT_EQ(count(r.out, "\n 2 1 1 1 3\n 2 1 2 1 3\n"), 1);
    // This is solute 3 in column 2, row 1, layers 1 and 2, which are cells 1 and 9 with 3.01 and
    // 3.09. The vertical coordinate is the layer centre below the top of 100 with layers 5 thick:
    // 97.5 and 92.5.
    EXPECT_EQ(readText(dir + "/oxy.pst"),
              "     30.0000     97.5000    0.30100E+01\n"
              "     30.0000     92.5000    0.30900E+01\n");
    // A fifteen-character name is cut to its first twelve characters. The answer "never read"
    // stays unused once the last question is answered N.
    EXPECT_EQ(lines(readText(dir + "/zonefile14ch")).size(), 2u);
    EXPECT_EQ(readText(dir + "/zonefile14ch").substr(20, 30), "         1AEROBIC RESPIRATION ");
}

TEST(Program, StateNotFoundAsksToSearchAgain)
{
    const std::string dir = makeTempFolder("notfound");
    Model m = rowModel();
    writeRun(dir, m, rowStates(m), kDatabases, kReactions);
    // Time 15 is not saved, so the search fails once before 20 is given. The later search for 10
    // reaches the end of the file and is restarted from the beginning.
    Result r = runInProcess(dir, answers({"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF",
                                          "15", "Y", "20", "1 1 1", "1 1 1", "2", "1", "1", "a", "Y",
                                          "Y", "10", "Y", "N", "2", "1", "1", "b", "N"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, "\n\n Cannot find the specified total elapsed time or step number.\n"
                           " Try again (Y/N)? \n"), 1);
    EXPECT_EQ(count(r.out, "\n End of the unformatted file reached.   Re-search from the beginning (Y/N)? \n"), 1);
    EXPECT_EQ(readText(dir + "/a.dat").substr(20, 15), "   0.101000E+03");
    EXPECT_EQ(readText(dir + "/b.dat").substr(20, 15), "   0.100000E+01");

    // No: the run ends there without output, as a failed run.
    r = runInProcess(dir, answers({"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF", "15",
                                   "N", "1 1 1"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lastLine(r.out), " Try again (Y/N)? ");
    // Refusing the re-search also gives status 1, but c.dat was written before that.
    r = runInProcess(dir, answers({"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF", "10",
                                   "1 1 1", "1 1 1", "2", "1", "1", "c", "Y", "Y", "10", "N", "N"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lastLine(r.out),
              " End of the unformatted file reached.   Re-search from the beginning (Y/N)? ");
    EXPECT_EQ(readText(dir + "/c.dat").substr(20, 15), "   0.100000E+01");
}

TEST(Program, EndOfInputEndsTheRun)
{
    const std::string dir = makeTempFolder("eof");
    Model m = rowModel();
    writeRun(dir, m, rowStates(m), kDatabases, kReactions);
    const std::string start = answers({"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF"});
    struct Case {
        std::string more;
        const char* prompt;
        int times;
    };
    // Each case ends the input just after a prompt. The count is 2 where a refused answer, abc for
    // the time or layer 9 for a corner, makes the prompt appear again before input runs out.
    const Case cases[] = {
        {"abc\n", " (enetr 0 to specify step number instead): ", 2},
        {"0\n1 1\n", " is not used and can be given any number for MODFLOW file): ", 1},
        {"10\n1 1 9\n", " (enter K1=0 to specify water table): ", 2},
        {"10\n1 1 1\n1 1 1\n", " Enter Data format ID (1=GRD, 2=DAT, 3=PST): ", 1},
        {"10\n1 1 1\n1 1 1\n2\n1\n", " Concentration Format (1=normal, 2=log):  ", 1},
        {"10\n1 1 1\n1 1 1\n2\n1\n1\n", " Enter name of output data file for generating contour map: ", 1},
        {"10\n1 1 1\n1 1 1\n2\n1\n1\na\n", " Create another data or contour file (Y/N)? ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.more);
        Result r = runProgram(dir, start + c.more);
        // End of input awaited by a prompt ends the run as an I/O error, status 2, with the
        // message on standard error.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(count(r.out, c.prompt), c.times);
        EXPECT_EQ(lastLine(r.out), c.prompt);
        EXPECT_EQ(r.err, "OSTRA: end of standard input while an answer is awaited\n");
    }
    // A blank file name at the end of the input is not asked for again.
    Result r = runProgram(dir, "FENMAR.SDB\n\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(count(r.out, " Enter name of REDOX REACTION DATABASE file: "), 2);
}

TEST(Program, ErrorStopsEndWithNonZeroStatus)
{
    const std::string dir = makeTempFolder("errors");
    Model m = rowModel();
    const std::string names = answers({"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF"});

    // Missing input file.
    writeRun(dir, m, rowStates(m), kDatabases, kReactions);
    Result r = runProgram(dir, answers({"FENMAR.SDB", "MISSING.RDB"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("MISSING.RDB"), std::string::npos) << r.err;

    // Work array too small: nothing after the message.
    writeText(dir + "/FENMAR.CNF", "1666666 1 2 1 0 0\n");
    r = runProgram(dir, names + "10\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(r.out.size() - 50), " ****** X ARRAY MUST BE DIMENSIONED LARGER ******\n");

    // A model without layers: refused before any search.
    writeText(dir + "/FENMAR.CNF", "0 1 4 2 1 0\n");
    r = runProgram(dir, names + "10\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(count(r.out, "Reading unformatted file"), 0);

    // The concentration file of another grid.
    Model other = m;
    other.ncol = 5;
    // The empty state list leaves a concentration file with no records, which is then replaced by
    // one written for five columns against the configuration's four.
    writeRun(dir, m, {}, kDatabases, kReactions);
    writeUcn(dir + "/FENMAR.UCN", other, {makeState(other, 10.0f)});
    r = runProgram(dir, names + "10\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lastLine(r.out),
              " NCOL or NROW in unformatted file and model grid configuration file NOT same.");

    // An unreadable solute id.
    writeRun(dir, m, rowStates(m), kDatabases, kReactions);
    // A solute ID that cannot be read as a number ends the run with status 2, with this prompt as
    // the last line written.
    r = runProgram(dir, names + "10\n1 1 1\n1 1 1\n2\nbenzene\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lastLine(r.out), " Enter Solute ID for Topo Contour Map: ");
}

TEST(Program, RedoxZoneGridNeedsASecondCell)
{
    const std::string dir = makeTempFolder("zonegrid");
    Model m = rowModel();  // one row: no plan view of the zones
    writeRun(dir, m, rowStates(m), kDatabases, kReactions);
    // Asking for a grid file (format 1) of the redox zones (302) on one row is refused once. The
    // same corners then give a data file of four lines, and no grid size is asked.
    Result r = runInProcess(dir, answers({"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF",
                                          "10", "1 1 1", "4 1 1", "1", "302", "1 1 1", "4 1 1",
                                          "2", "302", "z", "N"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, "\n A redox zone map needs a second column, row or layer after the\n"
                           " first of the map.  Please specify the corner indices again.\n"),
              1);
    EXPECT_EQ(count(r.out, " Enter NXGRID,NYGRID: "), 0);
    EXPECT_EQ(lines(readText(dir + "/z.dat")).size(), 4u);
}

TEST(Program, OutputNames)
{
    // A name with a dot is kept as it stands. Otherwise the extension is added and the result is
    // padded with blanks or cut to twelve characters, so "concentration1" loses its extension
    // entirely.
    EXPECT_EQ(ostra::outputName("S01_0001.DAT", ".dat"), "S01_0001.DAT");
    EXPECT_EQ(ostra::outputName("conc", ".grd"), "conc.grd    ");
    EXPECT_EQ(ostra::outputName("concentrat", ".dat"), "concentrat.d");
    EXPECT_EQ(ostra::outputName("concentration1", ".pst"), "concentratio");
    EXPECT_EQ(ostra::outputName("12345678", ".pst"), "12345678.pst");
}

// The run files of the model, flowpath and contour runs against files derived
// by hand, their edge cases, the refusals, the deletions before a start and
// the failure handling of a model run.
#include "QuorvantisFileUtils.h"
#include "QuorvantisUtils.h"
#include "ModelTestSupport.h"

#include "GeneralUtils.h"
#include "ScriptedDialogs.h"
#include "ShellUtils.h"
#include "Units.h"

#include <BatchRunner.h>
#include <ProgramFolder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <map>


namespace {

// Returns the bytes, or the text "<missing>" when the file cannot be opened, so an absent file
// fails a byte comparison visibly instead of matching an empty expectation.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Fills the 1-based unit arrays from index 1 in the given order and leaves count at the number of
// rows. Entries past count keep their old contents.
void SetUnits(TUnitArray& ids, TUnitArray& bases, TUnitArray& convs, int& count,
              std::initializer_list<std::array<const char*, 3>> rows)
{
    count = 0;
    for (const auto& r : rows) {
        ++count;
        ids[count] = QLatin1String(r[0]);
        bases[count] = QLatin1String(r[1]);
        convs[count] = QLatin1String(r[2]);
    }
}

// The fixture model: a parent that transforms into its daughter and releases
// a halogen, the daughter (no source), the halogen; two save times, one
// observation node, velocity by q and n.
void SetFixtureModel()
{
    // The golden files follow from the values below: a cell length of 100 / 10 = 10, a width of
    // 20, a height of 5, a porosity of 0.3, source concentrations of 5 and 8, and the save times
    // 10 and 20 with a step of 0.5.
    model_test::ResetModel();
    SetUnits(ConcUnitID, ConcUnitBase, ConcUnitConv, ConcUnitCount,
             {{{"00010", "00010", "1.0"}}, {{"00011", "00010", "1.0E-03"}}});
    SetUnits(LengthUnitID, LengthUnitBase, LengthUnitConv, LengthUnitCount,
             {{{"00022", "00022", "1.0"}}, {{"00031", "00022", "0.3048"}}});
    SetUnits(TimeUnitID, TimeUnitBase, TimeUnitConv, TimeUnitCount,
             {{{"00103", "00103", "1.0"}}, {{"00106", "00103", "365.25"}}, {{"00133", "00133", "1.0"}},
              {{"00136", "00133", "2.737850787E-03"}}});
    ModelConcUnitID = QStringLiteral("00010");
    ModelLengthUnitID = QStringLiteral("00022");
    ModelTimeUnitID = QStringLiteral("00106");
    GridCellCount = 10;
    GridLength = 100;
    GridWidth = 20;
    GridHeight = 5;
    TotalPorosity = 0.3;
    Dispersivity = 10;
    Diffusion = 0;
    Foc = 0.001;
    BulkDensity = 1.7;
    RetardationIncluded = true;
    VelocityInputMode = 1;
    SpecificDischarge = 0.1;
    Velocity = 1;
    VelocityLengthUnitID = QStringLiteral("00022");
    VelocityTimeUnitID = QStringLiteral("00133");
    SimulationTime = 20;
    TimeStep = 0.5;
    // This is the one observation node; it gives the line "1 1 3" of FENMAR.BTN.
    ObsNodes[3] = {QStringLiteral("00000"), 25};
    ModelSpeciesCount = 3;
    TModelSpeciesSpec& tce = ModelSpecies[1];
    tce.ChemID = QStringLiteral("00014");
    tce.ChemName = QStringLiteral("TCE");
    tce.SourceConc = 5;
    tce.SourceOffTime = 20;
    tce.MW = 131.39;
    tce.Koc = 94;
    tce.Transformation = true;
    // Negative rates appear in FENMAR.RCT as 0.1 and 0.05. With SorbedDegradation, TCE's sorbed
    // rate is 0.1 as well, while DCE's is 0.
    tce.Rate = -0.1;
    tce.SorbedDegradation = true;
    tce.DaughterID = QStringLiteral("00015");
    tce.Halogen = true;
    tce.HalogenID = QStringLiteral("00052");
    TModelSpeciesSpec& dce = ModelSpecies[2];
    dce.ChemID = QStringLiteral("00015");
    // The padded name appears in FENMAR.SDB right-aligned, without its spaces.
    dce.ChemName = QStringLiteral(" DCE ");
    dce.MW = 96.94;
    dce.Koc = 35;
    dce.Transformation = true;
    dce.Rate = -0.05;
    dce.DaughterID = QStringLiteral("00000");
    dce.HalogenID = QStringLiteral("00000");
    TModelSpeciesSpec& cl = ModelSpecies[3];
    cl.ChemID = QStringLiteral("00052");
    cl.ChemName = QStringLiteral("Chloride");
    cl.SourceConc = 8;
    cl.MW = 35.45;
    // This Koc appears as 0. in FENMAR.SDB.
    cl.Koc = -1e31;
    cl.DaughterID = QStringLiteral("00000");
    cl.HalogenID = QStringLiteral("00000");
}

// A program folder of its own with the three run folders; batch starts are
// recorded and answered with `startResult`.
class RunFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override drops the folder's last character, the trailing separator that program +
        // "FENMAR/" relies on.
        program = model_test::TestScratchFolder();
        for (const char* f : {"FENMAR", "Quorvant", "Contour"})
            QDir(program).mkdir(QLatin1String(f));
        pd::setProgramFolderOverride(program.chopped(1));
        SetFixtureModel();
        ModelRunFolder = program + QStringLiteral("FENMAR/");
        // Each batch start is recorded and answered with startResult, so no program is launched.
        SetBatchHandler([this](const QString& file, const QString& params, const QString& folder, int show) {
            starts.push_back({file, params, folder, show});
            return startResult;
        });
        // Runs set TableOpenError on failure, so it is cleared before each test.
        TableOpenError = false;
    }
    void TearDown() override
    {
        SetBatchHandler({});
        pd::setProgramFolderOverride(QString());
    }
    // Two save times, with the title, date and time that appear on FENMAR.BTN's second line.
    bool Run()
    {
        const std::vector<double> times{10, 20};
        return ExecuteModelRun(times, ModelRunFolder, QStringLiteral("Golden Site"), QStringLiteral("2026-12-12"),
                               QStringLiteral("23:30:00"));
    }

    struct Start {
        QString file, params, folder;
        int show;
    };
    QString program;
    std::vector<Start> starts;
    // 42 counts as a successful start; the failure test sets 2 to make a start fail.
    int startResult = 42;
};

// The exact bytes, with CRLF line ends, of each file a model run writes for the fixture model.
// FENMAR.SSM lists TCE's 5 and Chloride's 8 with DCE at 0. FENMAR.RCT names species 2 and 3 as
// TCE's daughter and halogen. OSTRA.IN asks for one S<solute>_<time>.DAT per solute and save time.
const std::map<QString, QByteArray> ModelGolden = {
    {"FENMAR.BTN",
     "FENMAR-MT3DMS V2.0 Simulation:  Golden Site\r\n"
     "Prepared using Tarnwick V1.0 (created on 2026-12-12, 23:30:00)\r\n"
     "         1         1        10         1\r\n"
     "  yr   m  kg\r\n"
     " T T T T F F F F F F\r\n"
     " 0\r\n"
     "         0       10.            (8F10.0)         0\r\n"
     "         0       20.            (8F10.0)         0\r\n"
     "         0        0.            (8F10.0)         0\r\n"
     "         0        5.            (8F10.0)         0\r\n"
     "         0       0.3            (8F10.0)         0\r\n"
     "         0         1              (15I5)         0\r\n"
     "       101         0            (8f10.0)        -1\r\n"
     "         2\r\n"
     "         1         1         1         1        5.\r\n"
     "         1         1         2        10        0.\r\n"
     "         0        0.            (8F10.0)         0\r\n"
     "       101         0            (8f10.0)        -1\r\n"
     "         2\r\n"
     "         1         1         1         1        8.\r\n"
     "         1         1         2        10        0.\r\n"
     "-999.99\r\n"
     "         0         0         0         0         T\r\n"
     "         2\r\n"
     "       10.       20.\r\n"
     "         1\r\n"
     "         1         1         3\r\n"
     "         T\r\n"
     "       20.         1        1.\r\n"
     "       0.5   1000000\r\n"
    },
    {"FENMAR.ADV",
     "        -1        1.         1\r\n"
    },
    {"FENMAR.DSP",
     "         0       10.            (8F10.0)         0\r\n"
     "         0      0.01            (8F10.0)         0\r\n"
     "         0     0.001            (8F10.0)         0\r\n"
     "         0        0.            (8F10.0)         0\r\n"
    },
    {"FENMAR.SSM",
     " F F F F F F\r\n"
     "      1000\r\n"
     "         1\r\n"
     "         1         1         1        0.        -1        5.       -1.        8.\r\n"
    },
    {"FENMAR.RCT",
     "    0\r\n"
     "    0    0    2    1\r\n"
     "    1    2\r\n"
     "    3\r\n"
     "    2\r\n"
     "    1    1    2\r\n"
     "    0    0       0.1       0.1    2    3        1.\r\n"
     "    2    1    2\r\n"
     "    0    0      0.05        0.    0    0        1.\r\n"
     "         0       1.7            (8F10.0)         0\r\n"
     "         0     0.001            (8F10.0)         0\r\n"
     "    3    7\r\n"
     "     0.001\r\n"
     "       20.       -1.       -1.\r\n"
    },
    {"FENMAR.SDB",
     "    1    1                 TCE    131.39       94.        0.        0.\r\n"
     "    2    1                 DCE     96.94       35.        0.        0.\r\n"
     "    3    1            Chloride     35.45        0.        0.        0.\r\n"
    },
    {"HEXLAR.IN",
     "        10         1\r\n"
     "       20.        5.\r\n"
     "    36.525\r\n"
     "FENMAR.MT3\r\n"
    },
    {"FENMAR.IN",
     "FENMAR.TXT\r\nFENMAR.BTN\r\nFENMAR.ADV\r\nFENMAR.DSP\r\nFENMAR.SSM\r\nFENMAR.RCT\r\nFENMAR.SDB\r\n"
     "FENMAR.RDB\r\nFENMAR.MT3\r\nn\r\n"},
    {"Run.BAT", "echo off\r\ncls\r\ncall HEXLAR.exe\r\ncall FENMAR.exe <FENMAR.IN\r\ncall OSTRA.exe <OSTRA.IN\r\n"},
    {"OSTRA.IN",
     "FENMAR.SDB\r\nFENMAR.RDB\r\nFENMAR.UCN\r\nFENMAR.CNF\r\n10.\r\n1,1,1\r\n10,1,1\r\n"
     "2\r\n1\r\n1\r\nS01_0001.DAT\r\nY\r\nN\r\nN\r\n"
     "2\r\n2\r\n1\r\nS02_0001.DAT\r\nY\r\nN\r\nN\r\n"
     "2\r\n3\r\n1\r\nS03_0001.DAT\r\nY\r\nY\r\n20.\r\nN\r\n"
     "2\r\n1\r\n1\r\nS01_0002.DAT\r\nY\r\nN\r\nN\r\n"
     "2\r\n2\r\n1\r\nS02_0002.DAT\r\nY\r\nN\r\nN\r\n"
     "2\r\n3\r\n1\r\nS03_0002.DAT\r\nN\r\nN\r\nN\r\n"},
};

} // namespace

TEST_F(RunFilesTest, ModelRunWritesEveryFileAsDerivedAndStartsTheBatch)
{
    pd::ScriptedDialogs dlg;
    ASSERT_TRUE(Run());
    EXPECT_FALSE(TableOpenError);
    for (const auto& [name, text] : ModelGolden)
        EXPECT_EQ(ReadAll(ModelRunFolder + name).toStdString(), text.toStdString()) << name.toStdString();
    // No FENMAR.RDB written, nothing else in the folder.
    QStringList written = QDir(ModelRunFolder).entryList(QDir::Files, QDir::Name);
    // The file count matching the map shows that nothing else was written, FENMAR.RDB included.
    EXPECT_EQ(written.size(), static_cast<qsizetype>(ModelGolden.size())) << written.join(' ').toStdString();
    EXPECT_EQ(SpeciesIndexList[1], 1);
    EXPECT_EQ(SpeciesIndexList[3], 3);
    // TCE and Chloride count as primary species and DCE as the product.
    EXPECT_EQ(PrimarySpeciesCount, 2);
    EXPECT_EQ(ProductSpeciesCount, 1);
    // Exactly one start: Run.BAT in the run folder, with no parameters, shown maximised.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].file, ModelRunFolder + "Run.BAT");
    EXPECT_EQ(starts[0].params, QString());
    EXPECT_EQ(starts[0].folder, ModelRunFolder);
    EXPECT_EQ(starts[0].show, SW_SHOWMAXIMIZED);
}

TEST(RunFileFormatters, FixedWidthFields)
{
    // Integers are right-aligned in their field.
    EXPECT_EQ(FormatFixedWidthInt(-1, 10), QStringLiteral("        -1"));
    // Text is cut to its width from the left and keeps leading blanks, so the cut name ends in a
    // space.
    EXPECT_EQ(FormatFixedWidthText(QStringLiteral("  kg "), 4), QStringLiteral("  kg"));
    EXPECT_EQ(FormatFixedWidthText(QStringLiteral("Tetrachloroethylene (PCE)"), 20),
              QStringLiteral("Tetrachloroethylene "));
    EXPECT_EQ(FormatLogicalField(true, 10), QStringLiteral("         T"));
    EXPECT_EQ(FormatLogicalField(false, 2), QStringLiteral(" F"));
    // Two values on a line: a blank only where the second fills its field.
    EXPECT_EQ(FormatFixedWidthRealPair(20, 5), QStringLiteral("       20.        5."));
    EXPECT_EQ(FormatFixedWidthRealPair(20, 345.678912), QStringLiteral("       20. 345.678912"));
    EXPECT_EQ(FormatFixedWidthRealPair(20, -345.678912), QStringLiteral("       20. -3.457E+02"));

    TRunFileText f;
    const std::vector<double> nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Nine values at eight per line make one full line and one line holding 9. An empty list
    // writes one empty line. Three integers at two per line fill one line and half the next.
    f.RealList(nine, 8, 10);
    f.RealList({}, 8, 10);
    const std::vector<long long> ints{1, 2, 3};
    f.IntList(ints, 2, 5);
    EXPECT_EQ(f.Bytes().toStdString(), "        1.        2.        3.        4.        5.        6.        7.        8.\r\n"
                                       "        9.\r\n"
                                       "\r\n"
                                       "    1    2\r\n"
                                       "    3\r\n");
}

TEST_F(RunFilesTest, ModelRunEdgeCases)
{
    pd::ScriptedDialogs dlg;
    const QString btn = ModelRunFolder + "FENMAR.BTN", ssm = ModelRunFolder + "FENMAR.SSM",
                  hex = ModelRunFolder + "HEXLAR.IN", ostra = ModelRunFolder + "OSTRA.IN";
    auto lines = [](const QString& path) { return model_test::Lines(ReadAll(path)); };

    // One cell block, a single solute.
    GridCellCount = 1;
    ModelSpeciesCount = 1;
    ModelSpecies[1].Transformation = false;
    ASSERT_TRUE(Run());
    // With one cell, the last block on this line becomes 1 instead of 10, and FENMAR.SSM carries
    // only TCE's 5 and -1.
    EXPECT_EQ(lines(btn)[15], QStringLiteral("         1         1         2         1        0."));
    EXPECT_EQ(lines(ssm)[3], QStringLiteral("         1         1         1        5.        -1"));

    // No source: the SSM flag 0 and nothing after it.
    ModelSpecies[1].SourceConc = 0;
    // Without a source the SSM count is 0 and nothing follows it, and FENMAR.BTN's concentration
    // array becomes 0.
    ASSERT_TRUE(Run());
    EXPECT_EQ(lines(ssm), QStringList({" F F F F F F", "      1000", "         0"}));
    EXPECT_EQ(lines(btn)[12], QStringLiteral("         0        0.            (8F10.0)         0"));

    // No save times: a count of 0 and one empty line; OSTRA is asked for the
    // simulation time and nothing after the grid answer.
    const std::vector<double> none;
    // With no save times the count is 0, followed by one empty line. OSTRA.IN gets the simulation
    // time 20. where the first save time 10. stood, and with one cell both grid ranges read 1,1,1.
    ASSERT_TRUE(ExecuteModelRun(none, ModelRunFolder, "P", "2026-12-12", "00:00:00"));
    QStringList b = lines(btn);
    const qsizetype at = b.indexOf(QStringLiteral("-999.99"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(b[at + 2], QStringLiteral("         0"));
    EXPECT_EQ(b[at + 3], QString());
    EXPECT_EQ(lines(ostra), QStringList({"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF", "20.", "1,1,1",
                                         "1,1,1"}));

    // Discharge: q itself (0 included) in mode q, n; V x n otherwise or when q is undefined.
    struct Case {
        int mode;
        double q;
        const char* text;
    } cases[] = {{1, 0.0, "        0."}, {1, UndefinedReal, "   109.575"}, {2, 0.1, "   109.575"},
                 {1, 0.1, "    36.525"}};
    for (const Case& c : cases) {
        VelocityInputMode = c.mode;
        SpecificDischarge = c.q;
        ASSERT_TRUE(Run());
        EXPECT_EQ(lines(hex)[2], QLatin1String(c.text)) << c.mode << " " << c.q;
    }
    // An undefined rate is written as the layout gives it.
    ModelSpecies[1].Transformation = true;
    ModelSpecies[1].Rate = UndefinedReal;
    ModelSpecies[1].SorbedDegradation = false;
    ModelSpecies[1].Halogen = false;
    ASSERT_TRUE(Run());
    // An undefined rate appears as 1E31 in the rate field, with a sorbed rate of 0. because
    // SorbedDegradation is off.
    EXPECT_EQ(lines(ModelRunFolder + "FENMAR.RCT")[5], QStringLiteral("    0    0      1E31        0.    0    0        1."));
    // A height filling its ten columns stays apart from the width.
    GridHeight = -345.678912;
    ASSERT_TRUE(Run());
    // The height goes through the same pair rule as FormatFixedWidthRealPair: its eleven
    // characters become -3.457E+02, after a separating blank.
    EXPECT_EQ(lines(hex)[1], QStringLiteral("       20. -3.457E+02"));
}

TEST_F(RunFilesTest, StartDeletesOldOutputsInAnyCaseAndTheOldStatus)
{
    pd::ScriptedDialogs dlg;
    // Old outputs are removed whatever their letter case, together with the runner status
    // BATCHRUN.STS.
    const QStringList old = {"S01_0001.DAT", "s07_0012.dat", "MT3D001.OBS", "mt3d002.obs", "fenmar.ucn",
                             "FENMAR.CNF", "FENMAR.MAS", "Fenmar.Txt", "BATCHRUN.STS"};
    const QStringList kept = {"FENMAR.RDB", "SOURCE.TXT", "BATCHRUN.LOG"};
    for (const QString& name : old + kept)
        model_test::WriteText(ModelRunFolder + name, "old");
    ASSERT_TRUE(Run());
    for (const QString& name : old)
        EXPECT_FALSE(QFileInfo::exists(ModelRunFolder + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(ModelRunFolder + name)) << name.toStdString();
    // FENMAR.RDB survives with its old content, because the run does not write it.
    EXPECT_EQ(ReadAll(ModelRunFolder + "FENMAR.RDB"), "old");
}

TEST_F(RunFilesTest, FailuresStopTheRunAndMarkIt)
{
    // A start that fails sets the error flag.
    {
        pd::ScriptedDialogs dlg;
        // A failed start is reported, makes the run return false and sets TableOpenError.
        dlg.expectMessage(QStringLiteral("ERROR running Quorvantis model simulation."));
        startResult = 2;
        EXPECT_FALSE(Run());
        EXPECT_TRUE(TableOpenError);
    }
    // A file that cannot be written: reported by name, later files not
    // written, nothing started.
    starts.clear();
    startResult = 42;
    for (const QString& name : QDir(ModelRunFolder).entryList(QDir::Files))
        QFile::remove(ModelRunFolder + name);
    // A folder named FENMAR.RCT makes that file impossible to write.
    QDir(ModelRunFolder).mkdir(QStringLiteral("FENMAR.RCT"));
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(QStringLiteral("ERROR - Could not write ") + ModelRunFolder + "FENMAR.RCT.");
        EXPECT_FALSE(Run());
        EXPECT_TRUE(TableOpenError);
    }
    // FENMAR.SSM is written before FENMAR.RCT, while FENMAR.SDB and Run.BAT come after it and are
    // never reached.
    EXPECT_TRUE(QFileInfo::exists(ModelRunFolder + "FENMAR.SSM"));
    EXPECT_FALSE(QFileInfo::exists(ModelRunFolder + "FENMAR.SDB"));
    EXPECT_FALSE(QFileInfo::exists(ModelRunFolder + "Run.BAT"));
    EXPECT_TRUE(starts.empty());
    // A discharge that cannot be computed (no model time unit): its message,
    // HEXLAR.IN and the later files not written.
    QDir(ModelRunFolder).rmdir(QStringLiteral("FENMAR.RCT"));
    // Without a model time unit the discharge cannot be converted. FENMAR.SDB is written before
    // HEXLAR.IN, and the files after that are not written.
    ModelTimeUnitID.clear();
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(QStringLiteral("ERROR - Invalid discharge calculation; QuorvantisFileUtils.CreateHEXLARFile."));
        EXPECT_FALSE(Run());
    }
    EXPECT_TRUE(QFileInfo::exists(ModelRunFolder + "FENMAR.SDB"));
    EXPECT_FALSE(QFileInfo::exists(ModelRunFolder + "HEXLAR.IN"));
    EXPECT_FALSE(QFileInfo::exists(ModelRunFolder + "FENMAR.IN"));
    EXPECT_TRUE(starts.empty());
    ModelTimeUnitID = QStringLiteral("00106");
    // A halogen that is no model solute: the allocation error, no file at all.
    for (const QString& name : QDir(ModelRunFolder).entryList(QDir::Files))
        QFile::remove(ModelRunFolder + name);
    // With two species, TCE's halogen 00052 is no longer a model solute. The allocation check
    // fails before any file is written, which the folder cleared just above shows.
    ModelSpeciesCount = 2;
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage(QStringLiteral(
            "ERROR: Invalid species allocation - contact programmer; QuorvantisUtils.DefineSpeciesIndexList"));
        EXPECT_FALSE(Run());
    }
    EXPECT_TRUE(QDir(ModelRunFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(starts.empty());
}

TEST_F(RunFilesTest, FlowpathAndContourRunsWriteTheirFilesAsDerived)
{
    pd::ScriptedDialogs dlg;
    const QString grid = program + "site grid.grd";
    // A grid of 11 × 6 nodes over x from 0 to 100 and y from 0 to 50 gives DX = 100 / 10 = 10 and
    // DY = 50 / 5 = 10.
    model_test::WriteText(grid, "DSAA\r\n11 6\r\n0 100\r\n0 50\r\n1 2\r\n");
    const QString q = program + "Quorvant/", c = program + "Contour/";
    for (const char* stale : {"VESK.bln", "vesk.dat", "BATCHRUN.STS"})
        model_test::WriteText(q + stale, "old");
    for (const char* stale : {"contour.bln", "BATCHRUN.STS"})
        model_test::WriteText(c + stale, "old");

    // DX = DY = 10, X0 = -5, Y0 = 55.
    ASSERT_TRUE(RunFlowpathProgram("  " + grid + " ", 11, 6, 0, 100, 0, 50, 20, 30, " Golden Site "));
    // The grid is copied byte for byte under a fixed name.
    EXPECT_EQ(ReadAll(q + "GWELEVS.grd"), ReadAll(grid));
    EXPECT_EQ(ReadAll(q + "RUN.bat").toStdString(),
              "echo off\r\ncls\r\n\r\ncall ZENDRIL.exe\r\ncall VESK.exe < VESK.pip\r\ncall MORVIK.exe\r\n");
    EXPECT_EQ(ReadAll(q + "VESK.adv").toStdString(),
              "         1        1.      1000\r\n"
              "         1       0.5\r\n"
              "      1E-5         0         0        16         2        32        1.\r\n");
    EXPECT_EQ(ReadAll(q + "VESK.in").toStdString(),
              "       25.       25.\r\n"
              "    36500.        1.\r\n"
              "      1E-5\r\n");
    EXPECT_EQ(ReadAll(q + "VESK.btn").toStdString(),
              "QUORVANT v1.0 Simulation:  Golden Site\r\n"
              "Prepared using Tarnwick V1.0\r\n"
              "         1         6        11         1\r\n"
              "\r\n"
              " T T T T F F F F F F\r\n"
              " 0\r\n"
              "         0       10.            (8F10.0)         0\r\n"
              "         0       10.            (8F10.0)         0\r\n"
              "         0       50.            (8F10.0)         0\r\n"
              "         0       50.            (8F10.0)         0\r\n"
              "         0       0.3            (8F10.0)         0\r\n"
              "         0         1              (15I5)         0\r\n");
    // The stale files are removed whatever their letter case.
    for (const char* stale : {"VESK.bln", "vesk.dat", "BATCHRUN.STS"})
        EXPECT_FALSE(QFileInfo::exists(q + stale)) << stale;

    // Levels from 5 to 95 at 10 give (95 − 5) / 10 + 1 = 10 levels, written after their count.
    ASSERT_TRUE(RunContourProgram(grid, 5, 95, 10));
    EXPECT_EQ(ReadAll(c + "CONTOUR.grd"), ReadAll(grid));
    EXPECT_EQ(ReadAll(c + "RUN.bat").toStdString(), "echo off\r\ncls\r\n\r\ncall CONTOUR.exe\r\n");
    EXPECT_EQ(ReadAll(c + "CONTOUR.in").toStdString(),
              "        10\r\n        5.\r\n       15.\r\n       25.\r\n       35.\r\n       45.\r\n"
              "       55.\r\n       65.\r\n       75.\r\n       85.\r\n       95.\r\n");
    for (const char* stale : {"contour.bln", "BATCHRUN.STS"})
        EXPECT_FALSE(QFileInfo::exists(c + stale)) << stale;

    // Each run starts its own RUN.bat in its own folder.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].file, q + "RUN.bat");
    EXPECT_EQ(starts[0].folder, q);
    EXPECT_EQ(starts[1].file, c + "RUN.bat");
    EXPECT_EQ(starts[1].folder, c);

    // Edge cases: one level when max = min or the interval is wider than the
    // range; a source on the west edge node lies DX / 2 into the grid.
    ASSERT_TRUE(WriteContourLevelsFile(10, 7, 7));
    EXPECT_EQ(ReadAll(c + "CONTOUR.in").toStdString(), "         1\r\n        7.\r\n");
    ASSERT_TRUE(WriteContourLevelsFile(50, 30, 7));
    EXPECT_EQ(ReadAll(c + "CONTOUR.in").toStdString(), "         1\r\n        7.\r\n");
    // A source x of 0 lies 0 − (−5) = 5 into the grid. The y value 55 − (55 − 345.678912) gives
    // 345.678912, ten characters, kept apart from the 5. by a blank.
    ASSERT_TRUE(WriteFlowpathSourceFile(11, 6, 0, 100, 0, 50, 0, 55 - 345.678912));
    EXPECT_EQ(model_test::Lines(ReadAll(q + "VESK.in"))[0], QStringLiteral("        5. 345.678912"));
}

TEST_F(RunFilesTest, RefusalsWriteNothing)
{
    const QString grid = program + "grid.grd";
    // The grid has a single node along x, spanning 0 to 0.
    model_test::WriteText(grid, "DSAA\r\n1 6\r\n0 0\r\n0 50\r\n1 2\r\n");
    const QString q = program + "Quorvant/", c = program + "Contour/";
    struct Case {
        const char* what;
        std::function<bool()> run;
    } cases[] = {
        {"one node east-west", [&] { return RunFlowpathProgram(grid, 1, 6, 0, 0, 0, 50, 0, 0, "P"); }},
        {"one node north-south", [&] { return RunFlowpathProgram(grid, 6, 1, 0, 50, 0, 0, 0, 0, "P"); }},
        {"zero interval", [&] { return RunContourProgram(grid, 0, 10, 0); }},
        {"negative interval", [&] { return RunContourProgram(grid, 0, 10, -1); }},
        {"101 levels", [&] { return RunContourProgram(grid, 0, 100, 1); }},
        {"millions of levels", [&] { return RunContourProgram(grid, 0, 100, 1e-5); }},
    };
    // Each refusal shows one message, returns false, leaves both run folders empty and starts
    // nothing.
    for (const Case& k : cases) {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage();
        EXPECT_FALSE(k.run()) << k.what;
        EXPECT_TRUE(QDir(q).entryList(QDir::Files).isEmpty()) << k.what;
        EXPECT_TRUE(QDir(c).entryList(QDir::Files).isEmpty()) << k.what;
        EXPECT_TRUE(starts.empty()) << k.what;
    }
    // 100 levels are still written.
    pd::ScriptedDialogs dlg;
    // Levels 0 to 99 at 1 make 100 levels, which with the count line gives 101 lines.
    EXPECT_TRUE(WriteContourLevelsFile(1, 99, 0));
    EXPECT_EQ(model_test::Lines(ReadAll(c + "CONTOUR.in")).size(), 101);
}

TEST_F(RunFilesTest, GridThatCannotBeCopiedStopsTheRun)
{
    pd::ScriptedDialogs dlg;
    // The grid that cannot be opened is named in the message, and nothing is copied or started.
    dlg.expectMessage(QStringLiteral("Cannot open file ") + program + "missing.grd");
    EXPECT_FALSE(RunFlowpathProgram(program + "missing.grd", 11, 6, 0, 100, 0, 50, 20, 30, "P"));
    EXPECT_TRUE(QDir(program + "Quorvant/").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(starts.empty());
}

TEST_F(RunFilesTest, RunFolderStateFromTheRunnerStatus)
{
    QString message;
    // Without BATCHRUN.STS the state is NoStatus. A first line of OK means Ended, and FAILED means
    // Failed, with the second line returned as the message.
    EXPECT_EQ(ReadRunFolderState(ModelRunFolder, &message), TRunState::NoStatus);
    model_test::WriteText(ModelRunFolder + "BATCHRUN.STS", "OK\nall programs ended\n");
    EXPECT_EQ(ReadRunFolderState(ModelRunFolder, &message), TRunState::Ended);
    model_test::WriteText(ModelRunFolder + "BATCHRUN.STS", "FAILED\nFENMAR ended with status 1\n");
    EXPECT_EQ(ReadRunFolderState(ModelRunFolder, &message), TRunState::Failed);
    EXPECT_EQ(message, QStringLiteral("FENMAR ended with status 1"));
}

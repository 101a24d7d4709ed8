// The model, flowpath and contour runs of the example site end to end: the
// model file and the head grid that pd_make_example wrote beside the project,
// the run files written by the model's writers into a private copy of the
// program folder, each batch started through ExecuteFile and the batch
// runner, the test awaiting BATCHRUN.STS.
#include "ExampleParams.h"
#include "PlumeModel.h"

#include "Declare.h"
#include "ExampleTestSupport.h"
#include "GeneralUtils.h"
#include "ProgramFolder.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisMapUtils.h"
#include "QuorvantisUtils.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include <Scratch.h>
#include <BatchRunner.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Used only to turn the 20-degree flow angle into radians.
const double kPi = 3.14159265358979;

QString BinDir()
{
    // Decoded with the local 8-bit codec; an unset variable gives an empty string.
    return QString::fromLocal8Bit(qgetenv("PD_BIN_DIR"));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing output shows up as a failed count
    // or size check instead of an error here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Lines(const QString& path)
{
    // Decoded as Latin-1 and split on LF. A trailing CR is chopped so CRLF files give the same
    // lines as LF files. Trailing blank lines are dropped, so a final newline does not add a row.
    // A missing file decodes to one empty string, which is then removed, giving an empty list.
    QStringList l = QString::fromLatin1(ReadAll(path)).split(QLatin1Char('\n'));
    for (QString& s : l)
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
    while (!l.isEmpty() && l.last().trimmed().isEmpty())
        l.removeLast();
    return l;
}

std::vector<double> Numbers(const QString& line)
{
    std::vector<double> v;
    // Only single spaces separate tokens, so tabs are not separators. Parsing stops at the first
    // token that is not a number; for example "1.5 2 abc 3" gives {1.5, 2}.
    for (const QString& t : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            break;
        v.push_back(d);
    }
    return v;
}

// Waits for the runner's status file of a run folder.
TRunState AwaitRun(const QString& folder, QString& message)
{
    QElapsedTimer timer;
    timer.start();
    TRunState s = TRunState::NoStatus;
    // Polls every 50 ms for at most 300000 ms (five minutes). If no status file appears in that
    // time, NoStatus is returned and the caller's comparison with Ended or Failed fails.
    while ((s = ReadRunFolderState(folder, &message)) == TRunState::NoStatus && timer.elapsed() < 300000)
        QThread::msleep(50);
    return s;
}

// A private program folder: every entry of the build's program folder linked,
// the three run folders copied.
class ExampleRunsTest : public ::testing::Test {
protected:
    // Order matters here: the private folder is linked and made the program folder before anything
    // reads settings. Unit arrays are defined before the model file is read. The model globals are
    // initialised before ReadModelFile and derived after it.
    void SetUp() override
    {
        // The scratch folder is named after the running test, so each test gets its own program
        // folder and run outputs.
        program = QString::fromStdString(
            pdtest::scratchFolder(std::string("example_runs_") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name())
                .string());
        const QDir bin(BinDir());
        ASSERT_TRUE(bin.exists()) << BinDir().toStdString();
        ASSERT_NO_FATAL_FAILURE(example_test::LinkProgramFolder(bin, program));
        // From here on, run folders and executables are looked up in the private copy, not in the
        // build's folder.
        pd::setProgramFolderOverride(program);
        SetBuiltInDefaults();
        bool unitError = false;
        DefineUnitArrays(unitError);
        ASSERT_FALSE(unitError);

        InitializeModelGlobals(QString());
        std::vector<double> times;
        QFile qv(QStringLiteral(PD_EXAMPLE_DIR "/AttenuationSite.QV"));
        ASSERT_TRUE(qv.open(QIODevice::ReadOnly)) << "build the example project first";
        // This global flag is cleared first, so only a failure in this read can trip the check
        // that follows.
        TableOpenError = false;
        ReadModelFile(qv, times);
        ASSERT_FALSE(TableOpenError);
        DeriveModelGlobals();
        saveTimes = times;
        // The trailing slash is needed because file names such as "BATCHRUN.LOG" are appended
        // directly to this path.
        ModelRunFolder = program + QStringLiteral("/FENMAR/");
    }
    // Clears the override set in SetUp.
    void TearDown() override { pd::setProgramFolderOverride(QString()); }

    QString program;
    // The save times that ReadModelFile found in the example's model file.
    std::vector<double> saveTimes;
};

// The example's steady chain along the model row, from the example's
// parameters and the model's solutes.
example::TPlumeModel ExampleChain()
{
    example::TExampleParams params;
    params.Load(QStringLiteral(PD_EXAMPLE_PARAMS));
    const example::TParamSection& aq = params.Section("aquifer");
    example::TPlumeModel m;
    // Seepage velocity is K times i over effective porosity, scaled by 365.25 (days per year). For
    // example, K = 1, i = 0.01 and porosity 0.25 give 0.04 × 365.25 = 14.61.
    m.SeepageVelocity = aq.Number("hydraulic_conductivity") * aq.Number("hydraulic_gradient") /
                        aq.Number("effective_porosity") * 365.25;
    m.AlphaX = aq.Number("longitudinal_dispersivity");
    // ModelSpecies is indexed from 1. Chain chemicals are matched to model species purely by their
    // order, so the parameter file must list the chain chemicals in the same order as the model's
    // species.
    int n = 1;
    for (const example::TParamSection* p : params.OfType("chemical")) {
        if (p->Text("role") != QLatin1String("chain"))
            continue;
        const TModelSpeciesSpec& s = ModelSpecies[static_cast<std::size_t>(n++)];
        example::TChainSpecies c;
        c.Name = s.ChemName.toStdString();
        c.SourceConc = s.SourceConc;
        c.Rate = p->Number("rate");
        // Linear sorption retardation: R = 1 + Koc × bulk density × foc / total porosity.
        c.Retardation = 1 + s.Koc * aq.Number("bulk_density") * aq.Number("foc") / aq.Number("total_porosity");
        c.MolWeight = s.MW;
        m.Chain.push_back(c);
    }
    // Chain1D is only called after Prepare.
    m.Prepare();
    return m;
}

} // namespace

TEST_F(ExampleRunsTest, ModelRunGivesTheSteadyChain)
{
    // Both counts come from the example file. The loops below hard-code five species and three
    // save times.
    ASSERT_EQ(ModelSpeciesCount, 5);
    ASSERT_EQ(saveTimes, (std::vector<double>{1, 10, 30}));
    pd::ScriptedDialogs dlg;
    // A true result only means the run was started; whether it succeeded comes from the status
    // file that AwaitRun reads.
    ASSERT_TRUE(ExecuteModelRun(saveTimes, ModelRunFolder, QStringLiteral("Attenuation Site"),
                                QStringLiteral("2026-12-12"), QStringLiteral("12:00:00")));
    QString message;
    ASSERT_EQ(AwaitRun(ModelRunFolder, message), TRunState::Ended)
        << message.toStdString() << "\n" << ReadAll(ModelRunFolder + "BATCHRUN.LOG").toStdString();

    // The arguments are (folder, species, save time). Every species has a 100-line file at every
    // save time.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 5; ++j)
            EXPECT_EQ(Lines(SimulatedDataFileName(ModelRunFolder, j, i)).size(), 100) << j << " " << i;

    const example::TPlumeModel chain = ExampleChain();
    // Block b is centred at (b - 0.5) × dx.
    const double dx = GridLength / GridCellCount;
    for (int j = 1; j <= 5; ++j) {
        const QStringList rows = Lines(SimulatedDataFileName(ModelRunFolder, j, 3));
        ASSERT_EQ(rows.size(), 100);
        for (int b = 1; b <= 100; ++b) {
            const double centre = (b - 0.5) * dx;
            // Only blocks whose centre lies within the first 70 % of the grid are compared. The
            // loop stops at the first block beyond that point.
            if (centre > 0.7 * GridLength)
                break;
            const std::vector<double> f = Numbers(rows[b - 1]);
            ASSERT_GE(f.size(), 3u) << rows[b - 1].toStdString();
            EXPECT_NEAR(f[0], centre, 1e-3);
            // The analytic chain is evaluated at the block's upstream face, so x is measured from
            // the centre of the source block. Block 1 is evaluated at 0, which gives the source
            // concentration.
            const double exact = chain.Chain1D(static_cast<std::size_t>(j - 1), centre - dx / 2);
            // Column 0 is the position and column 2 the concentration, with a 1 % relative
            // tolerance.
            EXPECT_NEAR(f[2], exact, 0.01 * exact) << "species " << j << " block " << b;
        }
    }

    const QStringList mas = Lines(ModelRunFolder + "FENMAR.MAS");
    ASSERT_FALSE(mas.isEmpty());
    // The last line of the mass file holds the final time followed by one value per species. At
    // time 30, every species' value must be below 1e-6 in magnitude.
    const std::vector<double> last = Numbers(mas.last());
    ASSERT_EQ(last.size(), 6u) << mas.last().toStdString();
    EXPECT_DOUBLE_EQ(last[0], 30);
    for (int s = 1; s <= 5; ++s)
        EXPECT_LT(std::fabs(last[static_cast<std::size_t>(s)]), 1e-6) << s;
}

TEST_F(ExampleRunsTest, ModelRunWithoutReactionDatabaseFails)
{
    // Only the private copy loses the file, because SetUp copies the run folders rather than
    // linking them.
    QFile::remove(ModelRunFolder + "FENMAR.RDB");
    pd::ScriptedDialogs dlg;
    // Writing and starting the batch still succeed; the missing database only shows up in the
    // failed status and its message.
    ASSERT_TRUE(ExecuteModelRun(saveTimes, ModelRunFolder, QStringLiteral("Attenuation Site"),
                                QStringLiteral("2026-12-12"), QStringLiteral("12:00:00")));
    QString message;
    EXPECT_EQ(AwaitRun(ModelRunFolder, message), TRunState::Failed);
    EXPECT_TRUE(message.contains(QStringLiteral("FENMAR"))) << message.toStdString();
    // A failed run must leave no data file behind.
    EXPECT_FALSE(QFileInfo::exists(ModelRunFolder + "S01_0001.DAT"));
}

// Without save times OSTRA is asked for the simulation time, finds no saved
// state and the run ends failed.
TEST_F(ExampleRunsTest, ModelRunWithoutSaveTimesFails)
{
    pd::ScriptedDialogs dlg;
    // An empty save-time list is still accepted for starting the run.
    ASSERT_TRUE(ExecuteModelRun({}, ModelRunFolder, QStringLiteral("Attenuation Site"), QStringLiteral("2026-12-12"),
                                QStringLiteral("12:00:00")));
    QString message;
    EXPECT_EQ(AwaitRun(ModelRunFolder, message), TRunState::Failed);
    EXPECT_TRUE(message.contains(QStringLiteral("OSTRA"))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ModelRunFolder + "S01_0001.DAT"));
}

TEST_F(ExampleRunsTest, FlowpathRunGivesAStraightTrack)
{
    int nx = 0, ny = 0;
    double x0, x1, y0, y1, z0, z1;
    // Reads the grid size and extents; x0 through z1 are only set by this call.
    ASSERT_TRUE(GetGRDproperties(FlowpathGridFile, nx, ny, x0, x1, y0, y1, z0, z1));
    const QString folder = FlowpathRunFolder();
    pd::ScriptedDialogs dlg;
    ASSERT_TRUE(RunFlowpathProgram(FlowpathGridFile, nx, ny, x0, x1, y0, y1, SourceX, SourceY,
                                   QStringLiteral("Attenuation Site")));
    QString message;
    ASSERT_EQ(AwaitRun(folder, message), TRunState::Ended)
        << message.toStdString() << "\n" << ReadAll(folder + "BATCHRUN.LOG").toStdString();

    const QStringList bln = Lines(folder + "VESK.bln");
    ASSERT_GE(bln.size(), 2);
    // The first line of the BLN file holds the point count, and that many point lines follow.
    // bln[1] is the start of the track.
    const int count = bln[0].trimmed().toInt();
    ASSERT_EQ(bln.size(), count + 1);
    const std::vector<double> first = Numbers(bln[1]);
    ASSERT_GE(first.size(), 2u);
    EXPECT_NEAR(first[0], SourceX, 0.01);
    EXPECT_NEAR(first[1], SourceY, 0.01);
    // Rotating by the 20-degree flow angle gives the distance along the flow and across it. For
    // example, a point 100 from the source in the flow direction gives along 100 and across 0.
    const double ca = std::cos(20 * kPi / 180), sa = std::sin(20 * kPi / 180);
    EXPECT_NEAR(FlowpathAngle, 20 * kPi / 180, 1e-9);
    const double margin = 30;
    int inside = 0;
    double lastAlong = 0;
    for (int k = 2; k <= count; ++k) {
        const std::vector<double> p = Numbers(bln[k]);
        ASSERT_GE(p.size(), 2u) << bln[k].toStdString();
        const double along = (p[0] - SourceX) * ca + (p[1] - SourceY) * sa;
        const double across = -(p[0] - SourceX) * sa + (p[1] - SourceY) * ca;
        // Distance along the flow must never decrease from one point to the next, with 1e-6 of
        // slack.
        EXPECT_GE(along, lastAlong - 1e-6) << "point " << k;
        lastAlong = along;
        // Points within 30 of any grid edge are exempt from the straightness check, but they still
        // count for the ordering check above.
        if (p[0] > x0 + margin && p[0] < x1 - margin && p[1] > y0 + margin && p[1] < y1 - margin) {
            ++inside;
            EXPECT_NEAR(across, 0, 0.5) << "point " << k;
        }
    }
    // The track must contain more than 50 interior points and reach more than 500 along the flow.
    EXPECT_GT(inside, 50);
    EXPECT_GT(lastAlong, 500);

    // A source whose distance from the grid's north edge fills its ten
    // columns: VESK takes the two values of its first line apart.
    const double dy = (y1 - y0) / (ny - 1), sourceY = y1 + dy / 2 - 345.678912;
    // This start point is 345.678912 below the north edge plus half a cell (y1 + dy/2). The value
    // takes exactly ten characters, and the written line must still keep a space before it.
    ASSERT_TRUE(RunFlowpathProgram(FlowpathGridFile, nx, ny, x0, x1, y0, y1, SourceX, sourceY,
                                   QStringLiteral("Attenuation Site")));
    EXPECT_TRUE(Lines(folder + "VESK.in")[0].endsWith(QStringLiteral(" 345.678912")));
    // The message from the first run is overwritten by this run's status.
    ASSERT_EQ(AwaitRun(folder, message), TRunState::Ended) << message.toStdString();
    // value(1) gives an empty string when the file has no second line. Numbers then returns an
    // empty vector, which the size check catches.
    const std::vector<double> start = Numbers(Lines(folder + "VESK.bln").value(1));
    ASSERT_GE(start.size(), 2u);
    EXPECT_NEAR(start[0], SourceX, 0.01);
    EXPECT_NEAR(start[1], sourceY, 0.01);
}

TEST_F(ExampleRunsTest, ContourRunGivesStraightLinesAcrossTheFlow)
{
    const QString folder = ContourRunFolder();
    pd::ScriptedDialogs dlg;
    // The contour levels come from the model globals that SetUp loaded.
    ASSERT_TRUE(RunContourProgram(ContourGridFile, ContourMin, ContourMax, ContourInterval));
    QString message;
    ASSERT_EQ(AwaitRun(folder, message), TRunState::Ended)
        << message.toStdString() << "\n" << ReadAll(folder + "BATCHRUN.LOG").toStdString();

    std::vector<double> levels;
    // CONTOUR.in holds a count line followed by one level per line. These levels are later
    // compared with sorted values, so they must be written in ascending order.
    const QStringList in = Lines(folder + "CONTOUR.in");
    for (int k = 1; k < in.size(); ++k)
        levels.push_back(in[k].trimmed().toDouble());
    ASSERT_EQ(static_cast<int>(levels.size()), in.value(0).trimmed().toInt());
    ASSERT_GE(levels.size(), 5u);

    // Heads fall along the flow: h = head at the source - i x along.
    example::TExampleParams params;
    params.Load(QStringLiteral(PD_EXAMPLE_PARAMS));
    // Along the flow the head is h = h0 - i × along. So a level h lies at (h0 - h) / i; for
    // example, h0 = 10, i = 0.005 and h = 9 give 200.
    const double h0 = params.Section("aquifer").Number("head_at_source");
    const double i = params.Section("aquifer").Number("hydraulic_gradient");
    // FlowpathAngle here is the value left by SetUp's model read. The flowpath test checks that
    // this is 20 degrees.
    const double ca = std::cos(FlowpathAngle), sa = std::sin(FlowpathAngle);
    const QStringList bln = Lines(folder + "CONTOUR.bln");
    std::vector<double> seen;
    // Each BLN block is a header "count level" followed by count points, so the cursor advances by
    // count + 1.
    for (int at = 0; at < bln.size();) {
        const std::vector<double> head = Numbers(bln[at]);
        ASSERT_EQ(head.size(), 2u) << bln[at].toStdString();
        const int n = static_cast<int>(head[0]);
        ASSERT_GE(n, 2);
        // Guarantees that every point line of this block exists before it is read.
        ASSERT_LE(at + n, bln.size() - 1);
        // A level may be drawn as several separate lines, so only its first appearance is
        // recorded.
        if (std::find(seen.begin(), seen.end(), head[1]) == seen.end())
            seen.push_back(head[1]);
        const double along = (h0 - head[1]) / i;
        for (int k = 1; k <= n; ++k) {
            const std::vector<double> p = Numbers(bln[at + k]);
            ASSERT_EQ(p.size(), 2u);
            // Each point must lie within 0.05 of the line across the flow where its level should
            // be.
            EXPECT_NEAR((p[0] - SourceX) * ca + (p[1] - SourceY) * sa, along, 0.05) << "level " << head[1];
        }
        at += n + 1;
    }
    // After sorting, the distinct levels drawn must match the written levels one for one, within
    // 1e-4.
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), levels.size());
    for (std::size_t k = 0; k < levels.size(); ++k)
        EXPECT_NEAR(seen[k], levels[k], 1e-4);
}

// HEXLAR reads the HEXLAR.IN of the writer as the hand-written input of its
// own example, and a height that fills its ten columns.
TEST_F(ExampleRunsTest, HexlarReadsTheWrittenInput)
{
    const QString dir = program + QStringLiteral("/hexlar/");
    QDir().mkpath(dir);
    // The old output is removed before each run, so a failed run returns empty instead of stale
    // output. An empty input leaves the HEXLAR.IN written by CreateHEXLARFile in place; any other
    // input overwrites it.
    auto runHexlar = [&](const QByteArray& input) {
        QFile::remove(dir + "FENMAR.MT3");
        QFile bat(dir + "Run.BAT");
        EXPECT_TRUE(bat.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bat.write("call HEXLAR.exe\r\n");
        bat.close();
        if (!input.isEmpty()) {
            QFile f(dir + "HEXLAR.IN");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(input);
        }
        const pd::BatchResult r = pd::runBatch((dir + "Run.BAT").toStdString(), dir.toStdString(),
                                               program.toStdString());
        EXPECT_TRUE(r.ok) << r.message;
        return ReadAll(dir + "FENMAR.MT3");
    };
    pd::ScriptedDialogs dlg;
    // These are the same unit IDs that HandModel uses for length, model time and velocity time.
    const QString id = QStringLiteral("00022"), t = QStringLiteral("00103"), v = QStringLiteral("00133");
    // 345.678912 fills ten columns, as in the flowpath case.
    for (double height : {3.0, 345.678912}) {
        ASSERT_TRUE(CreateHEXLARFile(dir + "HEXLAR.IN", 5, 2, height, 1, 0.5, 0, 0.3, id, v, id, t));
        const QByteArray written = runHexlar(QByteArray());
        const QByteArray byHand =
            runHexlar("5 1\r\n2.0 " + QByteArray::number(height, 'g', 9) + "\r\n0.5\r\nFENMAR.MT3\r\n");
        // Without this check, two failed runs would give two empty outputs that compare equal.
        EXPECT_FALSE(written.isEmpty());
        EXPECT_EQ(written, byHand) << height;
    }
}

namespace {

// A model of one row in metres and days, set by hand.
void HandModel(int cells, double length, double velocity, double dispersivity, double simulationTime)
{
    // The grid and units are set and derived first. The flow, transport and time values are
    // assigned after DeriveModelGlobals.
    InitializeModelGlobals(QString());
    ModelConcUnitID = QStringLiteral("00010");
    ModelLengthUnitID = VelocityLengthUnitID = QStringLiteral("00022");
    ModelTimeUnitID = QStringLiteral("00103");
    VelocityTimeUnitID = QStringLiteral("00133");
    GridCellCount = cells;
    GridLength = length;
    GridWidth = 10;
    GridHeight = 5;
    SourceX = SourceY = 0;
    DeriveModelGlobals();
    VelocityInputMode = 2;
    Velocity = velocity;
    TotalPorosity = 0.3;
    Dispersivity = dispersivity;
    Diffusion = 0;
    Foc = BulkDensity = 0;
    RetardationIncluded = false;
    SimulationTime = simulationTime;
    TimeStep = 1;
    // Resetting the count makes the first AddSolute call fill slot 1.
    ModelSpeciesCount = 0;
}

TModelSpeciesSpec& AddSolute(const char* id, const char* name, double mw, double koc, double source)
{
    // The count is raised before the slot is initialised, so the new solute's index equals the new
    // count. It starts with transformation switched off.
    ++ModelSpeciesCount;
    InitializeModelSpecies(ModelSpeciesCount, ModelSpecies, ModelConcUnitID);
    TModelSpeciesSpec& s = ModelSpecies[static_cast<std::size_t>(ModelSpeciesCount)];
    s.ChemID = QLatin1String(id);
    s.ChemName = QLatin1String(name);
    s.MW = mw;
    s.Koc = koc;
    s.SourceConc = source;
    s.Transformation = false;
    return s;
}

} // namespace

// One solute with retardation and first-order decay in the dissolved phase.
// At steady state the profile is C0 exp(k x), k = v/(2D) (1 - sqrt(1 + 4
// lambda D / v^2)), D = alpha v + D*, x from the centre of the source cell.
TEST_F(ExampleRunsTest, SingleSoluteProfilesMatchTheAnalyticalSolutions)
{
    // 100 cells over a length of 100 give dx = 1. With v = 0.1 and dispersivity 5, D = 0.5 +
    // 0.0001 = 0.5001.
    HandModel(100, 100, 0.1, 5, 12000);
    Diffusion = 0.0001;
    RetardationIncluded = true;   // R = 1 + 1.6 x 50 x 0.002 / 0.3 = 1.5333
    BulkDensity = 1.6;
    Foc = 0.002;
    TimeStep = 5;
    TModelSpeciesSpec& s = AddSolute("00001", "Benzene", 78.11, 50, 2.5);
    s.Transformation = true;
    // The rate is negative; the checks below use its magnitude, 0.002, as lambda.
    s.Rate = -0.002;
    const std::vector<double> times{300, 12000};
    pd::ScriptedDialogs dlg;
    ASSERT_TRUE(ExecuteModelRun(times, ModelRunFolder, QStringLiteral("Benzene"), QStringLiteral("2026-12-12"),
                                QStringLiteral("12:00:00")));
    QString message;
    ASSERT_EQ(AwaitRun(ModelRunFolder, message), TRunState::Ended)
        << message.toStdString() << "\n" << ReadAll(ModelRunFolder + "BATCHRUN.LOG").toStdString();

    const double v = Velocity, D = Dispersivity * v + Diffusion, lambda = 0.002, dx = 1;
    // With these numbers, k = 0.09998 × (1 - sqrt(1.40008)) ≈ -0.0183. At x = 69.5 that gives
    // about 2.5 × 0.28 ≈ 0.70.
    const double k = v / (2 * D) * (1 - std::sqrt(1 + 4 * lambda * D / (v * v)));
    const QStringList last = Lines(SimulatedDataFileName(ModelRunFolder, 1, 2));
    ASSERT_EQ(last.size(), 100);
    for (int j = 0; j < 100; ++j) {
        const std::vector<double> f = Numbers(last[j]);
        ASSERT_GE(f.size(), 3u) << last[j].toStdString();
        const double x = (j + 0.5) * dx;
        // Cell centres must match (j + 0.5) × dx within 0.006.
        EXPECT_NEAR(f[0], x, 0.006) << "line " << j + 1;
        if (x > 70)
            continue;
        const double exact = s.SourceConc * std::exp(k * (x - dx / 2));
        EXPECT_NEAR(f[2], exact, 0.01 * exact) << "cell " << j + 1;
    }
    // The early save time, slowed by R: within 0.5 % of the source
    // concentration of the solution for a continuous source with decay,
    // C0/2 [exp(x (v - u) / 2D) erfc((R x - u t) / (2 sqrt(D R t)))
    //       + exp(x (v + u) / 2D) erfc((R x + u t) / (2 sqrt(D R t)))], u = v sqrt(1 + 4 lambda D / v^2).
    const double R = 1 + BulkDensity * s.Koc * Foc / TotalPorosity, t = 300;
    // Here u ≈ 0.1183 and spread = 2 × sqrt(0.5001 × 1.5333 × 300) ≈ 30.3. The front sits near u ×
    // t / R ≈ 23 at t = 300.
    const double u = v * std::sqrt(1 + 4 * lambda * D / (v * v)), spread = 2 * std::sqrt(D * R * t);
    const QStringList early = Lines(SimulatedDataFileName(ModelRunFolder, 1, 1));
    ASSERT_EQ(early.size(), 100);
    for (int j = 0; j < 100; ++j) {
        // As in the steady check, x is measured from the centre of the source cell, so cell 1 is
        // at 0.
        const double x = j * dx;
        const double exact = s.SourceConc / 2 *
                             (std::exp(x * (v - u) / (2 * D)) * std::erfc((R * x - u * t) / spread) +
                              std::exp(x * (v + u) / (2 * D)) * std::erfc((R * x + u * t) / spread));
        // The tolerance is absolute: 0.5 % of 2.5 is 0.0125. at() throws if a line has fewer than
        // three numbers.
        EXPECT_NEAR(Numbers(early[j]).at(2), exact, 0.005 * s.SourceConc) << "cell " << j + 1;
    }
    const std::vector<double> mas = Numbers(Lines(ModelRunFolder + "FENMAR.MAS").last());
    // With one solute, the mass line holds only the time and that solute's value.
    ASSERT_EQ(mas.size(), 2u);
    EXPECT_DOUBLE_EQ(mas[0], 12000);
    EXPECT_LT(std::fabs(mas[1]), 1e-6);
}

// A parent decaying into a daughter, both releasing a halogen, three save
// times: a data file per solute and save time, the daughter and the halogen
// made downstream of the source.
TEST_F(ExampleRunsTest, SequentialDecayWithAHalogenGivesAFilePerSoluteAndSaveTime)
{
    // 25 cells over 250 give cells of 10, with velocity 0.5 and a run of 365.
    HandModel(25, 250, 0.5, 10, 365);
    // The solutes take slots 1 to 3 in this order. The daughter and halogen IDs refer to the IDs
    // given to the later slots.
    TModelSpeciesSpec& tce = AddSolute("00014", "TCE", 131.39, 94, 80);
    tce.Transformation = true;
    tce.Rate = -0.01;
    tce.DaughterID = QStringLiteral("00015");
    tce.Halogen = true;
    tce.HalogenID = QStringLiteral("00052");
    TModelSpeciesSpec& dce = AddSolute("00015", "DCE", 96.94, 35, 0);
    dce.Transformation = true;
    dce.Rate = -0.005;
    dce.Halogen = true;
    dce.HalogenID = QStringLiteral("00052");
    AddSolute("00052", "Chloride", 35.45, 0, 0);
    const std::vector<double> times{30, 182.5, 365};
    pd::ScriptedDialogs dlg;
    ASSERT_TRUE(ExecuteModelRun(times, ModelRunFolder, QStringLiteral("Chain"), QStringLiteral("2026-12-12"),
                                QStringLiteral("12:00:00")));
    // ExecuteModelRun sets these counts: two for the decaying solutes and one for the halogen.
    EXPECT_EQ(PrimarySpeciesCount, 2);
    EXPECT_EQ(ProductSpeciesCount, 1);
    QString message;
    ASSERT_EQ(AwaitRun(ModelRunFolder, message), TRunState::Ended)
        << message.toStdString() << "\n" << ReadAll(ModelRunFolder + "BATCHRUN.LOG").toStdString();
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            const QStringList data = Lines(SimulatedDataFileName(ModelRunFolder, j, i));
            ASSERT_EQ(data.size(), 25) << j << " " << i;
            // The parent's first cell holds the source value of 80 at every save time. The
            // daughter and the halogen must exceed 0.01 in the fifth cell.
            if (j == 1)
                EXPECT_FLOAT_EQ(Numbers(data[0]).at(2), 80) << j << " " << i;
            else
                EXPECT_GT(Numbers(data[4]).at(2), 0.01) << j << " " << i;
        }
    }
    const std::vector<double> mas = Numbers(Lines(ModelRunFolder + "FENMAR.MAS").last());
    // The time followed by one value for each of the three solutes.
    ASSERT_EQ(mas.size(), 4u);
    for (int s = 1; s <= 3; ++s)
        EXPECT_LT(std::fabs(mas[static_cast<std::size_t>(s)]), 1e-6);
}

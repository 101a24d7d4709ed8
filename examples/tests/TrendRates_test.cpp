// The trend routines and the rate rules on private copies of the example
// site: the flowpath of "Plume Axis", and the rates of PCE in "2019 Q1" that
// the parameter file states for both rate methods.
#include "Declare.h"
#include "ExampleTestSupport.h"
#include "ExampleParams.h"
#include "FirstOrderRates.h"
#include "GeneralUtils.h"
#include "ProgramFolder.h"
#include "ProjectUtils.h"
#include "ScriptedDialogs.h"
#include "TrendUtils.h"
#include "Units.h"

#include <DbfTable.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

namespace {


// The id of the row whose text field equals the text.
QString FindID(const QString& folder, const char* table, const char* field, const QString& text, const char* idField)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(table);
    t.open();
    QString id;
    // The loop stops at the first row whose trimmed text matches, so with duplicate texts the
    // earliest row's id wins. With no match, or an empty table, the result stays empty, and Rates
    // flags that as a failure.
    for (t.first(); !t.eof() && id.isEmpty(); t.next())
        if (QString::fromStdString(t.getString(field)).trimmed() == text)
            id = QString::fromStdString(t.getString(idField)).trimmed();
    t.close();
    return id;
}

// X holds the abscissa of each flowpath station in the order returned. Buscheck and Tracer are
// rates per year and stay 0 until Rates sets them.
struct TRates {
    std::vector<double> X;
    double Buscheck = 0, Tracer = 0;
};

class ExampleTrendTest : public ::testing::Test {
protected:
    QString root, prog;
    example::TExampleParams params;

    void SetUp() override
    {
        SetBuiltInDefaults();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets its own folder, named by test name and process id, removed first so files
        // from an earlier run of the same name are not reused.
        root = qEnvironmentVariable("PD_TEST_TMP", QDir::tempPath()) + "/trends_" + info->name() + "_" +
               QString::number(QCoreApplication::applicationPid());
        QDir(root).removeRecursively();
        prog = root + "/prog";
        QDir bin(qEnvironmentVariable("PD_BIN_DIR"));
        QDir().mkpath(prog);
        // Only the .dbf and .pdx files of the binary folder are copied. The override then makes
        // the program folder code use this copy.
        for (const QFileInfo& fi : bin.entryInfoList({"*.dbf", "*.pdx"}, QDir::Files))
            QFile::copy(fi.absoluteFilePath(), prog + "/" + fi.fileName());
        pd::setProgramFolderOverride(prog);
        params.Load(PD_EXAMPLE_PARAMS);
    }
    void TearDown() override
    {
        // Clearing the override and the shared chemical combo keeps the next test from seeing this
        // test's deleted folder or its chemicals.
        pd::setProgramFolderOverride({});
        ChemicalListComboBox()->clear();
    }

    // The project's tables as a window finds them after Project > Open.
    void Open(const QString& proj)
    {
        ASSERT_NO_FATAL_FAILURE(example_test::LoadProjectArrays(proj));
        ASSERT_FALSE(TableOpenError);
    }

    // PCE in "2019 Q1" along "Plume Axis": the abscissa, rule 11 on the raw
    // regression slope and rule 9 on the bromide-corrected regression over
    // travel time, both per year.
    TRates Rates(const QString& proj)
    {
        TRates r;
        Open(proj);
        const QString flowpath = FindID(proj, "TMP_FLWP.dbf", "TMF_DESC", "Plume Axis", "TMF_ID");
        const QString event = FindID(proj, "RND_CHEM.dbf", "RNC_DESC", "2019 Q1", "RNC_ID");
        const QString pce = FindID(proj, "CHEMLIST.dbf", "CHEM_SNAME", "PCE", "CHEM_ID");
        const QString bromide = FindID(proj, "CHEMLIST.dbf", "CHEM_SNAME", "Bromide", "CHEM_ID");
        EXPECT_FALSE(flowpath.isEmpty() || event.isEmpty() || pce.isEmpty() || bromide.isEmpty());

        pd::ScriptedDialogs dlg;   // any message fails the test
        // Each array gets one extra entry because the code indexes from 1: series[1] is the one
        // series, and abscissa[1..n] are the stations.
        std::vector<TgChartSeriesSpec> series(MaxChartSeries + 1);
        std::vector<TAbscissaValuesSpec> abscissa(MaxAbscissaValues + 1);
        std::vector<TCvsXAbscissaSpec> stations(MaxAbscissaValues + 1);
        TSymbolsInUse used{};
        InitializeChartSeries(1, series, 1, "00010", used, true);
        series[1].ChemicalID = pce;
        series[1].EventID = event;
        series[1].Defined = true;
        int stationCount = 0;
        QString coordUnit;
        // n is the number of abscissa points along the flowpath. RatesOfTheExampleSite expects 8
        // of them.
        const int n = FillCvsXAbscissaArray(stationCount, stations, abscissa, coordUnit, "00022", flowpath);
        for (int j = 1; j <= n; ++j)
            r.X.push_back(abscissa[j].X);
        FillCvsXSeriesValues(1, stationCount, series, "00010", stations);

        // Velocity in m/d from the parameter file, retardation from CHEMbase's Koc.
        const auto& aq = params.Section("aquifer");
        double v = -1.0;
        EXPECT_TRUE(CalcSeepageVelocity(TRateMethod::Buscheck, VelocityFromKin, aq.Number("hydraulic_conductivity"),
                                        aq.Number("hydraulic_gradient"), aq.Number("effective_porosity"), -1.0, v));
        std::vector<double> koc(MaxChartSeries + 1, 0.0);
        GetChemicalKocValues(1, series, koc);
        // The retardation below depends on this Koc. A changed CHEMbase value shows here before it
        // shows in the rates.
        EXPECT_EQ(koc[1], 155.0);
        const double R = RetardationFactor(true, koc[1], aq.Number("bulk_density"), aq.Number("foc"),
                                           aq.Number("total_porosity"));
        const double vcDay = ChemicalVelocity(v, R);
        const double vcYear = ConvertVelocityValue("00022", "00133", "00022", "00136", vcDay);
        // This check covers the whole chain of seepage velocity, retardation and unit conversion
        // before any rate is computed.
        EXPECT_NEAR(vcYear, 46.669, 5e-4);

        // The outputs start at values a successful regression would not leave, and code 0 is
        // required after each call.
        double r2 = -1, slope = -1e31, c0 = -1e31;
        int code = -1;
        CalcRegressionCoefficients(series, 1, n, 1, r2, slope, c0, abscissa, code);
        EXPECT_EQ(code, 0);
        r.Buscheck = BuscheckRateFromSlope(vcYear, aq.Number("longitudinal_dispersivity"), slope);

        TgChart chart;
        FillCorrectedDataPoints(1, stationCount, series, false, chart, bromide, "00010", stations);
        // ConcTexts is overwritten with SourceConcTexts before the second regression, so that
        // regression reads these values rather than the ones used above.
        series[1].ConcTexts = series[1].SourceConcTexts;
        // The velocities are indexed by series number, with entry 0 unused. Series 1 gets the
        // chemical velocity in m/d, so the regression runs over travel time instead of distance.
        const std::vector<double> velocities = {0.0, vcDay};
        CalcRegressionCoefficients(series, 1, n, 1, r2, slope, c0, abscissa, code, velocities, "00022", "00133",
                                   "00022", "00106");
        EXPECT_EQ(code, 0);
        r.Tracer = TracerRateFromSlope("00136", "00106", slope);
        return r;
    }
};

} // namespace

TEST_F(ExampleTrendTest, RatesOfTheExampleSite)
{
    const QString proj = root + "/AttenuationSite";
    ASSERT_TRUE(projectcopy::CopyProject(PD_EXAMPLE_DIR, proj));
    const TRates r = Rates(proj);
    // The eight station distances along "Plume Axis" start at 0 and are compared within 5e-4.
    const double expected[] = {0, 40.018, 80.036, 130.05, 189.966, 259.973, 340.009, 430.041};
    ASSERT_EQ(r.X.size(), 8u);
    for (std::size_t j = 0; j < 8; ++j)
        EXPECT_NEAR(r.X[j], expected[j], 5e-4) << j;
    // The tolerance is 5% of the magnitude, so -0.682 passes between about -0.716 and -0.648.
    EXPECT_NEAR(r.Buscheck, -0.682, 0.05 * 0.682);
    EXPECT_NEAR(r.Tracer, -0.538, 0.05 * 0.538);
}

TEST_F(ExampleTrendTest, RatesWithoutDilutionOrNoise)
{
    const QString proj = root + "/gen";
    QProcess p;
    // Merged channels let the failure message below show the generator's error output as well.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The site is generated with dilution length, transverse dispersivity and concentration noise
    // all set to 0.
    p.start(PD_MAKE_EXAMPLE, QStringList{"--params", PD_EXAMPLE_PARAMS, "--bin", prog, "--out", proj, "--set",
                                         "aquifer/dilution_length=0", "--set", "aquifer/transverse_dispersivity=0",
                                         "--set", "noise/concentration_percent=0"});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    const TRates r = Rates(proj);
    // Without dilution and noise, the Buscheck rate must come within 0.5% of -0.600, that is
    // ±0.003. The tracer rate keeps the -0.538 of the example site, now with the tighter
    // tolerance.
    EXPECT_NEAR(r.Buscheck, -0.600, 0.005 * 0.600);
    EXPECT_NEAR(r.Tracer, -0.538, 0.005 * 0.538);
}

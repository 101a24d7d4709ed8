// The example's plume model and parameter file: the chain solves its
// transport equations, chlorine is conserved, and the rate methods recover
// the rates the parameter file states.
#include "ExampleParams.h"
#include "FirstOrderRates.h"
#include "PlumeModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace example;

namespace {

// Prepare is called last because it works from the fields set above. The tests that later change
// AlphaY, SourceWidth or DilutionLength call it again before they use the model.
TPlumeModel ThreeSpecies(double alphaX)
{
    TPlumeModel m;
    m.SeepageVelocity = 80;
    m.AlphaX = alphaX;
    m.AlphaY = 0;
    m.SourceWidth = 1e6;   // no lateral spreading
    m.Chain = {{"P", 10.0, 0.6, 1.9, 165.8, 4}, {"D1", 2.0, 0.4, 1.5, 131.4, 3}, {"D2", 0.5, 0.2, 1.1, 96.9, 2}};
    m.Prepare();
    return m;
}

} // namespace

TEST(PlumeModel, ChainSolvesItsSteadyTransportEquations)
{
    // A dispersivity of 0 covers pure advection. The other two values check the dispersive
    // solution at the same points.
    for (double alpha : {0.0, 5.0, 20.0}) {
        const TPlumeModel m = ThreeSpecies(alpha);
        for (std::size_t i = 0; i < m.Chain.size(); ++i) {
            // At x = 0 every species starts from its own source concentration, whatever the
            // dispersivity.
            EXPECT_NEAR(m.Chain1D(i, 0), m.Chain[i].SourceConc, 1e-9) << "alpha " << alpha;
            for (double x : {10.0, 75.0, 240.0}) {
                // Central differences with h = 0.01 keep the O(h²) truncation error and the
                // rounding of the second difference well inside the 1e-6 tolerance on the
                // residual.
                const double h = 0.01;
                const double c = m.Chain1D(i, x), cp = m.Chain1D(i, x + h), cm = m.Chain1D(i, x - h);
                const double d1 = (cp - cm) / (2 * h), d2 = (cp - 2 * c + cm) / (h * h);
                double source = 0;
                if (i > 0)
                    source = m.Chain[i].MolWeight / m.Chain[i - 1].MolWeight * m.Chain[i - 1].Kappa *
                             m.Chain1D(i - 1, x);
                // The residual is alpha·C'' − C' − kappa·C + source, which must be zero at every
                // point for each species.
                const double residual = alpha * d2 - d1 - m.Chain[i].Kappa * c + source;
                EXPECT_NEAR(residual, 0.0, 1e-6) << "species " << i << " x " << x << " alpha " << alpha;
            }
        }
    }
}

TEST(PlumeModel, ReleasedChlorideClosesTheChlorineBalance)
{
    TPlumeModel m = ThreeSpecies(10);
    m.ChlorideMolWeight = 35.45;
    // totalCl is the chlorine in mmol: chloride already released plus Halogens atoms per mole of
    // each chain species still present.
    auto totalCl = [&](double x) {
        double mmol = m.ReleasedChloride(x, 0, 0) / m.ChlorideMolWeight;
        for (std::size_t i = 0; i < m.Chain.size(); ++i)
            mmol += m.Chain[i].Halogens * m.Chain1D(i, x) / m.Chain[i].MolWeight;
        return mmol;
    };
    // Nothing is released at the source, and nothing upgradient at negative x.
    EXPECT_DOUBLE_EQ(m.ReleasedChloride(0, 0, 0), 0.0);
    for (double x : {50.0, 300.0, 2000.0})
        EXPECT_NEAR(totalCl(x), totalCl(0), 1e-12 * totalCl(0)) << x;
    EXPECT_GT(m.ReleasedChloride(300, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(m.ReleasedChloride(-10, 0, 0), 0.0);
}

TEST(PlumeModel, DilutionSpreadsLaterallyAndIsZeroUpgradient)
{
    TPlumeModel m = ThreeSpecies(10);
    m.AlphaY = 1;
    m.SourceWidth = 40;
    m.DilutionLength = 1000;
    m.Prepare();
    EXPECT_DOUBLE_EQ(m.Dilution(-5, 0), 0.0);
    EXPECT_DOUBLE_EQ(m.Dilution(0, 0), 1.0);
    // At the source the plume spans the width of 40 centred on the axis, so y = 30 lies outside
    // it.
    EXPECT_DOUBLE_EQ(m.Dilution(0, 30), 0.0);
    // Centre line: erf(W / (4 sqrt(a_y x))) exp(-x / L).
    EXPECT_NEAR(m.Dilution(400, 0), std::erf(40 / (4 * std::sqrt(400.0))) * std::exp(-0.4), 1e-12);
    EXPECT_GT(m.Dilution(100, 0), m.Dilution(100, 25));
    EXPECT_NEAR(m.Dilution(100, 25), m.Dilution(100, -25), 1e-15);
    EXPECT_NEAR(m.SourceFactor(2), std::exp(-2 * m.SourceDecay), 1e-15);
}

// What the parameter file promises the rate windows.
TEST(PlumeModel, RateMethodsRecoverTheStatedRates)
{
    struct Case {
        double alpha;
        double dilutionLength, alphaY;
    };
    // The cases are no dispersion and no dilution, then two with dispersion, lateral spreading and
    // a finite dilution length.
    for (const Case c : {Case{0, 0, 0}, Case{10, 2000, 1}, Case{25, 500, 2}}) {
        TPlumeModel m = ThreeSpecies(c.alpha);
        m.DilutionLength = c.dilutionLength;
        m.AlphaY = c.alphaY;
        m.SourceWidth = 40;
        m.Prepare();
        const auto& p = m.Chain[0];
        const double vc = m.ChemicalVelocity(0);
        // With alpha = 0 the log slope gamma times the chemical velocity is minus the rate, so
        // expected is the stated rate.
        const double expected = vc * -p.Gamma;   // lambda when alpha is 0
        if (c.alpha == 0) {
            EXPECT_NEAR(expected, p.Rate, 1e-12);
        }
        // Tracer-corrected well pairs along the axis.
        const double xs[] = {0, 40, 130, 260};
        for (int i = 1; i < 4; ++i) {
            const double ca = m.ChainConc(0, xs[i - 1], 0, 1), cb = m.ChainConc(0, xs[i], 0, 1);
            const double ta = m.TracerConc(5, xs[i - 1], 0, 1), tb = m.TracerConc(5, xs[i], 0, 1);
            // Each well pair's travel time is its spacing divided by vc. The tracer's attenuation
            // factor scales the downgradient concentration to remove dilution, leaving the rate
            // alone.
            const double af = TracerAttenuationFactor(ta, tb, false, 0, 0);
            EXPECT_NEAR(TracerWellPairRate("00136", "00106", (xs[i] - xs[i - 1]) / vc, ca, cb * af), expected, 1e-9)
                << c.alpha;
        }
        // The rate window's Buscheck-Alcantar form on the slope of the undiluted
        // profile returns -lambda; the slope of the corrected data is gamma.
        if (c.alpha > 0) {
            std::vector<double> x, corrected;
            for (double d : xs) {
                x.push_back(d);
                corrected.push_back(m.ChainConc(0, d, 0, 1) / m.Dilution(d, 0));
            }
            const double slope = LogSlope(x, corrected);
            EXPECT_NEAR(slope, p.Gamma, 1e-12);
            // With slope = gamma, b² − 1 = 4·alpha²·gamma² − 4·alpha·gamma. The form below then
            // reduces to vc·(alpha·gamma² − gamma).
            const double b = 1 - 2 * c.alpha * slope;
            EXPECT_NEAR(vc / (4 * c.alpha) * (b * b - 1), p.Rate, 1e-9);
            EXPECT_NEAR(BuscheckRateFromSlope(vc, c.alpha, slope), -p.Rate, 1e-9);
        }
    }
}

TEST(PlumeModel, NoiseIsRepeatableAndStandardNormal)
{
    // Equal seeds must give identical sequences, and a different seed must differ somewhere.
    TNoise a(42), b(42), c(43);
    double sum = 0, sum2 = 0;
    bool differs = false;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double x = a.Normal();
        EXPECT_EQ(x, b.Normal());
        differs = differs || x != c.Normal();
        sum += x;
        sum2 += x * x;
    }
    EXPECT_TRUE(differs);
    // Over 20000 draws the mean's standard error is about 0.007, so 0.03 allows about four
    // standard errors.
    EXPECT_NEAR(sum / n, 0.0, 0.03);
    EXPECT_NEAR(std::sqrt(sum2 / n), 1.0, 0.03);
}

TEST(PlumeModel, EqualRatesInTheChainAreRefused)
{
    TPlumeModel m;
    m.SeepageVelocity = 10;
    m.Chain = {{"P", 1, 0.5, 1, 100, 2}, {"D", 0, 0.5, 1, 90, 1}};
    // The test expects Prepare to refuse this chain, and then also to refuse a zero seepage
    // velocity.
    EXPECT_THROW(m.Prepare(), std::invalid_argument);
    m.SeepageVelocity = 0;
    EXPECT_THROW(m.Prepare(), std::invalid_argument);
}

TEST(ExampleParams, SectionsValuesOverridesAndFaults)
{
    TExampleParams p;
    // The text tests a section header with a type and a name, a trailing # comment that is
    // stripped, and two "event" keys that are both kept.
    p.Parse("# comment\n[site]\nname = A site  # trailing\n\n[chemical PCE]\nid = 00013\nrate = 0.6\n"
            "[chemistry_events]\nevent = Q1 ; 2019-03-12\nevent = Q2 ; 2019-06-18\n");
    EXPECT_EQ(p.Section("site").Text("name"), "A site");
    ASSERT_EQ(p.OfType("chemical").size(), 1u);
    EXPECT_EQ(p.OfType("chemical")[0]->Name, "PCE");
    EXPECT_DOUBLE_EQ(p.OfType("chemical")[0]->Number("rate"), 0.6);
    EXPECT_EQ(p.Section("chemistry_events").All("event").size(), 2);
    // An override is "section/key=value". It may replace an existing key or add a new one to an
    // existing section.
    p.Override("chemical PCE/rate=0.25");
    p.Override("site/seed=7");
    EXPECT_DOUBLE_EQ(p.OfType("chemical")[0]->Number("rate"), 0.25);
    EXPECT_DOUBLE_EQ(p.Section("site").Number("seed"), 7);
    // The second argument is returned when the key is absent.
    EXPECT_DOUBLE_EQ(p.Section("site").Number("missing", 3), 3);

    // An override naming a section that was never parsed is refused.
    EXPECT_THROW(p.Override("chemical TCE/rate=1"), TParamError);
    EXPECT_THROW(p.Override("no-slash"), TParamError);
    EXPECT_THROW(p.Section("site").Number("name"), TParamError);
    EXPECT_THROW(p.Section("site").Text("absent"), TParamError);
    EXPECT_THROW(p.Section("aquifer"), TParamError);
    // These inputs are, in turn, a key before any section, an unclosed header, and a line with no
    // "=".
    for (const char* bad : {"key = 1\n", "[site\n", "[site]\njust words\n"}) {
        TExampleParams q;
        EXPECT_THROW(q.Parse(bad), TParamError) << bad;
    }
    try {
        TExampleParams q;
        q.Parse("[site]\na = 1\nbroken line\n", "x.params");
        FAIL();
    } catch (const TParamError& e) {
        EXPECT_NE(std::string(e.what()).find("x.params line 3"), std::string::npos) << e.what();
    }
}

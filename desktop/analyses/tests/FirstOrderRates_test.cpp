// The first-order rate rules with the worked examples of both methods.
#include "FirstOrderRates.h"

#include "AnalysesTestSupport.h"

#include <cmath>

using analyses_test::SetTestUnits;

TEST(FirstOrderRates, SeepageVelocity)
{
    pd::ScriptedDialogs dlg;
    double v = 5.0;
    EXPECT_TRUE(CalcSeepageVelocity(TRateMethod::Tracer, VelocityFromKin, 2.0, 0.01, 0.25, -1.0, v));
    EXPECT_NEAR(v, 0.08, 1e-15);
    EXPECT_TRUE(CalcSeepageVelocity(TRateMethod::Buscheck, VelocityFromQn, -1.0, -1.0, 0.25, 0.02, v));
    EXPECT_NEAR(v, 0.08, 1e-15);
    v = 3.0;
    EXPECT_TRUE(CalcSeepageVelocity(TRateMethod::Tracer, VelocityTyped, -1, -1, -1, -1, v));
    EXPECT_EQ(v, 3.0);

    // Missing inputs: in order, each abandons with V untouched.
    struct Case {
        int mode;
        double k, i, n, q;
        const char* message;
    } cases[] = {
        {0, -1.0, -1.0, -1.0, 1, "Please enter a value for the hydraulic conductivity."},
        {0, 2.0, 0.0, -1.0, 1, "Please enter a value for the hydraulic gradient."},
        {0, 2.0, 0.01, 0.0, 1, "Please enter a value for the effective porosity."},
        {1, 2.0, 0.01, 0.25, -1.0, "Please enter a value for the specific discharge."},
        {1, 2.0, 0.01, -1.0, 0.5, "Please enter a value for the effective porosity."},
    };
    for (const Case& c : cases) {
        dlg.expectMessage(c.message);
        v = 3.0;
        EXPECT_FALSE(CalcSeepageVelocity(TRateMethod::Tracer, c.mode, c.k, c.i, c.n, c.q, v)) << c.message;
        EXPECT_EQ(v, 3.0);
    }
    dlg.expectMessage("ERROR in velocity calculation: FO_BuschekForm.SB_kinVelocityCalcClick.");
    EXPECT_FALSE(CalcSeepageVelocity(TRateMethod::Buscheck, 0, 1e300, 1e300, 1e-300, -1, v));
    EXPECT_EQ(v, -1.0);
    dlg.expectMessage("ERROR in velocity calculation: FO_TracerForm.SB_qnVelocityCalcClick.");
    v = 3.0;
    EXPECT_FALSE(CalcSeepageVelocity(TRateMethod::Tracer, 1, -1, -1, 1e-300, 1e300, v));
    EXPECT_EQ(v, -1.0);
}

TEST(FirstOrderRates, RetardationAndChemicalVelocity)
{
    struct Case {
        bool include;
        double koc, rho, foc, n, r;
    } cases[] = {
        {false, 155, 1.7, 0.001, 0.30, 1.0},                   // retardation off
        {true, -1.0, 1.7, 0.001, 0.30, 1.0},                   // no Koc
        {true, 155, -1.0, 0.001, 0.30, -1.0},                  // bulk density never entered
        {true, 155, 1.7, -1.0, 0.30, -1.0},                    // foc never entered
        {true, 155, 1.7, 0.001, 0.0, -1.0},                    // total porosity 0 from a file
        {true, 155, 1.7, 0.001, 0.30, 1 + 155 * 1.7 * 0.001 / 0.30},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RetardationFactor(c.include, c.koc, c.rho, c.foc, c.n), c.r) << c.koc << " " << c.n;
    EXPECT_DOUBLE_EQ(ChemicalVelocity(87.66, 1.0), 87.66);
    EXPECT_NEAR(ChemicalVelocity(87.66, RetardationFactor(true, 155, 1.7, 0.001, 0.30)), 46.669, 5e-4);
    EXPECT_EQ(ChemicalVelocity(87.66, -1.0), -1.0);
    EXPECT_EQ(ChemicalVelocity(-1.0, 1.0), -1.0);
}

TEST(FirstOrderRates, TracerMethod)
{
    SetTestUnits();
    const double af = TracerAttenuationFactor(50, 25, false, 7, 7);
    EXPECT_DOUBLE_EQ(af, 2.0);
    const double k = TracerWellPairRate("00136", "00106", 2.0, 100, 40 * af);
    EXPECT_NEAR(k, 0.1115718, 5e-8);
    EXPECT_NEAR(GetDegradationHalfLife("00136", "00106", k), 6.21257, 5e-6);
    // The same pair with its travel time in days and the half-life in days.
    EXPECT_NEAR(TracerWellPairRate("00136", "00103", 730.5, 100, 80), 0.1115718, 5e-8);
    EXPECT_NEAR(GetDegradationHalfLife("00136", "00103", k), 6.21257 * 365.25, 5e-3);
    // A corrected Cb equal to Ca: no decay, no half-life.
    EXPECT_EQ(TracerWellPairRate("00136", "00106", 2.0, 100, 100), 0.0);
    EXPECT_EQ(GetDegradationHalfLife("00136", "00106", 0.0), -1.0);
    EXPECT_EQ(TracerWellPairRate("00136", "00106", 0.0, 100, 80), -1.0);
    // Organic halogen: added when 0 or more.
    EXPECT_DOUBLE_EQ(TracerAttenuationFactor(50, 25, true, 10, 5), 2.0);
    EXPECT_DOUBLE_EQ(TracerAttenuationFactor(50, 25, true, -1, 5), 50.0 / 30.0);
    EXPECT_EQ(TracerAttenuationFactor(0, 25, false, 0, 0), -1.0);
    // Slope per travel-time unit into the rate unit, sign kept.
    EXPECT_DOUBLE_EQ(TracerRateFromSlope("00136", "00106", -0.538), -0.538);
    EXPECT_NEAR(TracerRateFromSlope("00136", "00103", -0.001), -0.36525, 1e-9);
}

TEST(FirstOrderRates, BuscheckMethod)
{
    SetTestUnits();
    // vc 10 m/yr, alpha 10 m, Ca 100, Cb 10 at 100 m.
    const double pair = BuscheckWellPairRate(10, 10, 100, 10, 100);
    EXPECT_NEAR(pair, -0.2832775, 5e-8);
    const double m = std::log(0.1) / 100;
    EXPECT_NEAR(m, -0.0230259, 5e-8);
    EXPECT_NEAR(BuscheckRateFromSlope(10, 10, m), pair, 1e-15);
    EXPECT_NEAR(BuscheckRateFromSlope(10, 10, -0.0230259), -0.2832775, 1e-6);
    EXPECT_NEAR(GetDegradationHalfLife("00136", "00106", pair), 2.44688, 5e-6);
    // The rate reproduces the slope: m = (1 - sqrt(1 + 4 lambda alpha / vc)) / (2 alpha).
    EXPECT_NEAR((1 - std::sqrt(1 + 4 * -pair * 10 / 10)) / 20, m, 1e-12);

    EXPECT_EQ(BuscheckRateFromSlope(10, 10, 0.0), 0.0);
    // A rise: positive rate while 2 alpha m <= 1, none beyond.
    EXPECT_NEAR(BuscheckRateFromSlope(10, 10, 0.01), 10 * 0.01 * (1 - 0.1), 1e-15);
    EXPECT_EQ(BuscheckRateFromSlope(10, 10, 0.0501), -1.0);
    EXPECT_EQ(BuscheckRateFromSlope(10, 0, m), -1.0);
    EXPECT_EQ(BuscheckWellPairRate(10, 10, 0, 10, 100), -1.0);
    EXPECT_EQ(BuscheckWellPairRate(10, 10, 100, 10, 0), -1.0);
}

TEST(FirstOrderRates, HalfLifeAndUnitIds)
{
    SetTestUnits();
    EXPECT_DOUBLE_EQ(GetDegradationHalfLife("00136", "00106", -0.3), GetDegradationHalfLife("00136", "00106", 0.3));
    EXPECT_NEAR(GetDegradationHalfLife("00133", "00106", std::log(2.0)), 1 / 365.25, 1e-12);
    EXPECT_EQ(TimeUnitOfRateUnit("00136"), "00106");
    EXPECT_EQ(RateUnitOfTimeUnit("00103"), "00133");
}

/*
 * Computes the first-order rate values for the two rate windows. Each rule turns a missing input,
 * a non-positive value or a non-finite result into RateFailure (-1.0) instead of throwing, mostly
 * through Checked. Unit handling rests on five-digit unit IDs: a rate unit's number is its time
 * unit's number plus 30. So the rate rules convert a time into the rate unit's time unit before
 * dividing.
 */
#include "FirstOrderRates.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"
#include "Units.h"

#include <cmath>

namespace {

// Parses the trimmed ID as an integer, shifts it and writes it back zero-padded to five digits, so
// "00140" with -30 gives "00110". A non-numeric ID comes back unchanged, and the later unit
// conversion then has to cope with it.
QString ShiftUnitID(const QString& id, int delta)
{
    int n = 0;
    if (!TryStrToInt(id.trimmed(), n))
        return id;
    return QStringLiteral("%1").arg(n + delta, 5, 10, QLatin1Char('0'));
}

// Maps NaN and infinity to RateFailure, so callers test one sentinel instead of checking
// finiteness themselves.
double Checked(double v)
{
    return std::isfinite(v) ? v : RateFailure;
}

} // namespace

QString TimeUnitOfRateUnit(const QString& RateUnitID)
{
    return ShiftUnitID(RateUnitID, -30);
}

QString RateUnitOfTimeUnit(const QString& TimeUnitID)
{
    return ShiftUnitID(TimeUnitID, 30);
}

bool CalcSeepageVelocity(TRateMethod Method, int Mode, double K, double I, double N, double Q, double& V)
{
    // Used only to name the calling window in the arithmetic-failure message.
    const QString form = Method == TRateMethod::Tracer ? QStringLiteral("FO_TracerForm.")
                                                       : QStringLiteral("FO_BuschekForm.");
    double v = 0.0;
    if (Mode == VelocityFromKin) {
        // Written as !(x > 0) so a NaN input is rejected together with zero and negative values.
        if (!(K > 0)) {
            ShowMessage(QStringLiteral("Please enter a value for the hydraulic conductivity."));
            return false;
        }
        if (!(I > 0)) {
            ShowMessage(QStringLiteral("Please enter a value for the hydraulic gradient."));
            return false;
        }
        if (!(N > 0)) {
            ShowMessage(QStringLiteral("Please enter a value for the effective porosity."));
            return false;
        }
        v = K * I / N;
        if (!std::isfinite(v)) {
            ShowMessage(QStringLiteral("ERROR in velocity calculation: ") + form + QStringLiteral("SB_kinVelocityCalcClick."));
            V = RateFailure;
            return false;
        }
    } else if (Mode == VelocityFromQn) {
        if (!(Q > 0)) {
            ShowMessage(QStringLiteral("Please enter a value for the specific discharge."));
            return false;
        }
        if (!(N > 0)) {
            ShowMessage(QStringLiteral("Please enter a value for the effective porosity."));
            return false;
        }
        v = Q / N;
        if (!std::isfinite(v)) {
            ShowMessage(QStringLiteral("ERROR in velocity calculation: ") + form + QStringLiteral("SB_qnVelocityCalcClick."));
            V = RateFailure;
            return false;
        }
    } else {
        // Any mode other than the two calculated ones returns success without touching V, so a
        // typed velocity survives.
        return true;
    }
    V = v;
    return true;
}

double RetardationFactor(bool IncludeRetardation, double Koc, double BulkDensity, double Foc, double TotalPorosity)
{
    if (!IncludeRetardation || !(Koc > 0))
        return 1.0;
    // Zero bulk density or foc is allowed and gives R = 1. For example, Koc 100, rho 1.6, foc
    // 0.001 and n 0.4 give 1 + 0.16 / 0.4 = 1.4.
    if (BulkDensity >= 0 && Foc >= 0 && TotalPorosity > 0)
        return Checked(1.0 + Koc * BulkDensity * Foc / TotalPorosity);
    return RateFailure;
}

double ChemicalVelocity(double V, double R)
{
    if (V > 0 && R > 0)
        return Checked(V / R);
    return RateFailure;
}

double WellSeparationDistance(const QString& StationA, const QString& StationB, const QString& DistanceUnitID)
{
    const double d = GetStationSeparationDistance(StationA, StationB);
    // Skips the conversion-factor lookup when the project's coordinate unit already is the
    // requested unit.
    if (ProjectCoordUnitID.trimmed() == DistanceUnitID.trimmed())
        return d;
    return d * GetUnitConversionFactor(LengthUnitID, LengthUnitBase, LengthUnitConv, LengthUnitCount,
                                       ProjectCoordUnitID, DistanceUnitID);
}

double TracerAttenuationFactor(double Ta, double Tb, bool OrganicHalogen, double HalogenA, double HalogenB)
{
    if (OrganicHalogen) {
        // A negative halogen content is ignored rather than subtracted from the tracer value.
        if (HalogenA >= 0)
            Ta += HalogenA;
        if (HalogenB >= 0)
            Tb += HalogenB;
    }
    if (!(Ta > 0 && Tb > 0))
        return RateFailure;
    const double af = Ta / Tb;
    if (!std::isfinite(af) || !(af > 0)) {
        ShowMessage(QStringLiteral("ERROR: invalid AF calculation; FO_Tracer.DrawWellPairRatesGridValues."));
        return RateFailure;
    }
    return af;
}

double TracerWellPairRate(const QString& RateUnitID, const QString& TravelTimeUnitID, double TravelTime, double Ca,
                          double CorrectedCb)
{
    const double t = ConvertTimeValue(TravelTimeUnitID, TimeUnitOfRateUnit(RateUnitID), TravelTime);
    // Guards the division by t, and the logarithm against a non-positive ratio.
    if (t == 0 || !(Ca > 0) || !(CorrectedCb > 0))
        return RateFailure;
    // With Ca 10, corrected Cb 5 and t 2, this is -ln(0.5) / 2 = 0.347, positive for a decline.
    const double k = -std::log(CorrectedCb / Ca) / t;
    // Returns +0.0 when the concentrations are equal, because -ln(1) / t is -0.0.
    return k == 0 ? 0.0 : Checked(k);
}

double TracerRateFromSlope(const QString& RateUnitID, const QString& TravelTimeUnitID, double Slope)
{
    // A slope per travel-time unit is a rate in that time unit's rate unit, so it is converted
    // from there into the requested rate unit.
    return Checked(ConvertTimeValue(RateUnitOfTimeUnit(TravelTimeUnitID), RateUnitID, Slope));
}

double BuscheckRateFromSlope(double Vc, double Alpha, double Slope)
{
    if (Alpha == 0)
        return RateFailure;
    const double b = 1.0 - 2.0 * Alpha * Slope;
    if (b < 0)
        return RateFailure;
    // With vc 1, alpha 1 and slope -0.1: b = 1.2 and b^2 - 1 = 0.44, so k = -0.44 / 4 = -0.11, the
    // same as vc m (1 - alpha m).
    const double k = -Vc / (4.0 * Alpha) * (b * b - 1.0);
    return k == 0 ? 0.0 : Checked(k);
}

double BuscheckWellPairRate(double Vc, double Alpha, double Ca, double Cb, double Distance)
{
    if (!(Ca > 0) || !(Cb > 0) || Distance == 0)
        return RateFailure;
    // Equal concentrations give m 0 and so a rate of 0. Dividing by a zero distance is ruled out
    // above.
    const double m = (std::log(Cb) - std::log(Ca)) / Distance;
    if (!std::isfinite(m))
        return RateFailure;
    return BuscheckRateFromSlope(Vc, Alpha, m);
}

double GetDegradationHalfLife(const QString& RateUnitID, const QString& HalfLifeUnitID, double Rate)
{
    if (Rate == 0 || !std::isfinite(Rate))
        return RateFailure;
    // The sign of the rate is dropped, so a rising trend also gets a positive half-life. A rate of
    // 0.1 gives 0.693 / 0.1 = 6.93 time units before conversion.
    const double t = std::log(2.0) / std::fabs(Rate);
    return Checked(ConvertTimeValue(TimeUnitOfRateUnit(RateUnitID), HalfLifeUnitID, t));
}

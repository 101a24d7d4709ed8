#pragma once
// First-order rate rules of the two rate windows (conservative tracer and
// Buscheck and Alcantar): seepage velocity, retardation, chemical velocity,
// well separation, tracer attenuation factor, the rates of both methods from
// a well pair and from a regression slope, and the half-life. The windows
// pass their method and units; a rule that cannot give a value returns -1.0.

#include <QString>

enum class TRateMethod { Tracer, Buscheck };

inline constexpr double RateFailure = -1.0;

// Velocity input modes of the velocity page.
inline constexpr int VelocityFromKin = 0;
inline constexpr int VelocityFromQn = 1;
inline constexpr int VelocityTyped = 2;

// The seepage velocity of a calculation button (mode 0 K i / n, mode 1 q / n).
// A missing input shows its message and returns false with V unchanged; an
// arithmetic failure shows the window's error message, sets V to -1.0 and
// returns false. Mode 2 leaves V as typed and returns true.
bool CalcSeepageVelocity(TRateMethod Method, int Mode, double K, double I, double N, double Q, double& V);

// R = 1 + Koc rho_b foc / n with retardation included and Koc > 0; 1 without
// retardation or Koc; -1.0 when a soil value is missing (or the total porosity
// is 0).
double RetardationFactor(bool IncludeRetardation, double Koc, double BulkDensity, double Foc, double TotalPorosity);
// V / R, or -1.0 unless both are positive.
double ChemicalVelocity(double V, double R);

// Straight-line distance of two stations in the distance unit. A station or
// coordinate that is missing throws SilentAbort (GeneralUtils.h).
double WellSeparationDistance(const QString& StationA, const QString& StationB, const QString& DistanceUnitID);

// Ta / Tb, each raised by its organic-halogen content (when the option is on
// and the content is 0 or more); -1.0 unless both are positive.
double TracerAttenuationFactor(double Ta, double Tb, bool OrganicHalogen, double HalogenA, double HalogenB);

// Tracer well pair: k = -ln(corrected Cb / Ca) / t, t from the travel-time
// unit into the rate unit's time unit; positive for a decline.
double TracerWellPairRate(const QString& RateUnitID, const QString& TravelTimeUnitID, double TravelTime, double Ca,
                          double CorrectedCb);
// Tracer slope of ln C over travel time, per travel-time unit, in the rate
// unit; negative for a decline.
double TracerRateFromSlope(const QString& RateUnitID, const QString& TravelTimeUnitID, double Slope);

// Buscheck and Alcantar from the slope m of ln C over distance (vc in the
// distance unit per the rate unit, alpha in the distance unit):
// -vc / (4 alpha) ((1 - 2 alpha m)^2 - 1) = vc m (1 - alpha m), negative for a
// decline. -1.0 for alpha 0, or when 1 - 2 alpha m < 0 (no rate gives that rise).
double BuscheckRateFromSlope(double Vc, double Alpha, double Slope);
// The same over the slope of a well pair: m = (ln Cb - ln Ca) / x.
double BuscheckWellPairRate(double Vc, double Alpha, double Ca, double Cb, double Distance);

// ln 2 / |k| from the rate unit's time unit into the half-life unit; -1.0 for
// a rate of 0.
double GetDegradationHalfLife(const QString& RateUnitID, const QString& HalfLifeUnitID, double Rate);

// The time unit of an inverse-time unit ("00136" -> "00106") and back.
QString TimeUnitOfRateUnit(const QString& RateUnitID);
QString RateUnitOfTimeUnit(const QString& TimeUnitID);

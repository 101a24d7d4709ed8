#pragma once
// The analytic plume of the example site: a steady 1-D advection-dispersion
// solution of a sequential first-order chain along the flow axis, multiplied by
// a lateral spreading and recharge dilution factor that every dissolved
// species shares, and by a source that weakens with time.
//
// Frame: x is the distance along the flow direction from the source (m), y the
// distance across it (m); time in years from the first sampling event.
// Concentrations in mg/L; rates per year; velocities in m per year.

#include <cstdint>
#include <string>
#include <vector>

namespace example {

struct TChainSpecies {
    std::string Name;
    double SourceConc = 0;   // mg/L at the source
    double Rate = 0;         // first-order rate (1/yr), in both phases
    double Retardation = 1;  // R = 1 + Koc * bulk density * foc / total porosity
    double MolWeight = 0;    // g/mol
    int Halogens = 0;        // chlorine atoms released down the chain
    // Set by Prepare():
    double Kappa = 0;        // Rate * R / V (1/m)
    double Gamma = 0;        // exponent of the species' own term (1/m, <= 0)
};

class TPlumeModel {
public:
    double SeepageVelocity = 0;  // V, m/yr
    double AlphaX = 0;           // longitudinal dispersivity, m
    double AlphaY = 0;           // transverse dispersivity, m
    double SourceWidth = 0;      // m
    double DilutionLength = 0;   // recharge dilution exp(-x / L); 0 = none
    double SourceDecay = 0;      // source weakening exp(-k t), 1/yr
    double RedoxLength = 0;      // reach of the reducing zone exp(-x / L); 0 = unlimited
    double ChlorideMolWeight = 35.45;
    std::vector<TChainSpecies> Chain;

    // Computes the exponents and the coefficients of the chain solution.
    void Prepare();

    // The 1-D chain solution at distance x >= 0 (mg/L, source scale 1).
    double Chain1D(std::size_t species, double x) const;
    // Lateral spreading of a source of width W (Domenico form) times recharge
    // dilution; 0 upgradient of the source.
    double Dilution(double x, double y) const;
    double SourceFactor(double years) const;

    double ChainConc(std::size_t species, double x, double y, double years) const;
    // Chloride released by the dechlorination of the chain (mg/L).
    double ReleasedChloride(double x, double y, double years) const;
    // A conservative tracer released with the source at concentration c0.
    double TracerConc(double c0, double x, double y, double years) const;
    // Share of the plume's geochemical signature: 1 in the source, 0 outside.
    double RedoxZone(double x, double y, double years) const;

    // Seepage velocity of the chemical (m/yr).
    double ChemicalVelocity(std::size_t species) const;

private:
    // C_i(x) = sum_j A[i][j] exp(Gamma_j x)
    std::vector<std::vector<double>> A_;
};

// A small deterministic generator (splitmix64) with normal deviates, so the
// example is the same on every machine and library.
class TNoise {
public:
    explicit TNoise(std::uint64_t seed) : state_(seed) {}
    double Uniform();   // (0, 1)
    double Normal();    // mean 0, sd 1
private:
    std::uint64_t state_;
    bool haveSpare_ = false;
    double spare_ = 0;
};

// Least-squares slope of ln y over x.
double LogSlope(const std::vector<double>& x, const std::vector<double>& y);

} // namespace example

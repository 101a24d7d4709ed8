/*
 * Evaluates a steady analytic plume of a sequential decay chain. Prepare derives each species'
 * spatial exponent and the coefficient matrix A_. It must run before Chain1D and before every
 * concentration method built on it. Those methods multiply the 1-D profile by the shared Dilution
 * and SourceFactor. TNoise gives reproducible deviates, and LogSlope fits a log-linear slope.
 */
#include "PlumeModel.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace example {

void TPlumeModel::Prepare()
{
    if (SeepageVelocity <= 0)
        throw std::invalid_argument("the seepage velocity must be positive");
    const std::size_t n = Chain.size();
    for (auto& s : Chain) {
        s.Kappa = s.Rate * s.Retardation / SeepageVelocity;
        // Gamma is the negative root of AlphaX g^2 - g - Kappa = 0; e.g. AlphaX 10 and Kappa 0.02
        // give (1 - sqrt 1.8) / 20 ≈ -0.0171, and with no dispersion the equation is linear, so
        // Gamma = -Kappa.
        s.Gamma = AlphaX > 0 ? (1.0 - std::sqrt(1.0 + 4.0 * AlphaX * s.Kappa)) / (2.0 * AlphaX) : -s.Kappa;
    }
    // Each species' equation  a C'' - C' - k_i C = -y_i k_(i-1) C_(i-1)  has the
    // particular term  y_i k_(i-1) B / (k_i - k_j)  for a parent term B exp(g_j x).
    A_.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0;
        for (std::size_t j = 0; j < i; ++j) {
            double diff = Chain[i].Kappa - Chain[j].Kappa;
            // Every earlier species is checked, not just the parent, because each pair appears as
            // a divisor in its own coefficient.
            if (std::abs(diff) < 1e-12)
                throw std::invalid_argument("two species of the chain have the same rate * retardation: " +
                                            Chain[i].Name + ", " + Chain[j].Name);
            const double yield = Chain[i].MolWeight / Chain[i - 1].MolWeight;
            A_[i][j] = yield * Chain[i - 1].Kappa * A_[i - 1][j] / diff;
            sum += A_[i][j];
        }
        // The own-term coefficient makes row i sum to SourceConc, so C_i(0) equals the source;
        // e.g. parent Kappa 0.02, daughter 0.01, yield 0.8 and sources 10 and 0 give A[1][0] = -16
        // and A[1][1] = 16.
        A_[i][i] = Chain[i].SourceConc - sum;
    }
}

double TPlumeModel::Chain1D(std::size_t species, double x) const
{
    double c = 0;
    for (std::size_t j = 0; j <= species; ++j)
        c += A_[species][j] * std::exp(Chain[j].Gamma * x);
    // Terms of opposite sign can leave a tiny negative sum far downgradient, so the result is
    // clamped to zero.
    return c > 0 ? c : 0.0;
}

double TPlumeModel::Dilution(double x, double y) const
{
    if (x < 0)
        return 0.0;
    double lateral;
    const double half = SourceWidth / 2.0;
    if (x == 0 || AlphaY <= 0) {
        lateral = std::abs(y) < half ? 1.0 : (std::abs(y) == half ? 0.5 : 0.0);
    } else {
        const double s = 2.0 * std::sqrt(AlphaY * x);
        // E.g. AlphaY 1, x 100 and half-width 10 at y 0 give s = 20 and lateral = erf(0.5) ≈ 0.52.
        lateral = 0.5 * (std::erf((y + half) / s) - std::erf((y - half) / s));
    }
    const double recharge = DilutionLength > 0 ? std::exp(-x / DilutionLength) : 1.0;
    return lateral * recharge;
}

double TPlumeModel::SourceFactor(double years) const
{
    return std::exp(-SourceDecay * years);
}

double TPlumeModel::ChainConc(std::size_t species, double x, double y, double years) const
{
    if (x < 0)
        return 0.0;
    return SourceFactor(years) * Dilution(x, y) * Chain1D(species, x);
}

double TPlumeModel::ReleasedChloride(double x, double y, double years) const
{
    if (x < 0)
        return 0.0;
    // Total chlorine (organic and released) is conserved along the axis.
    double mmol = 0;
    for (std::size_t i = 0; i < Chain.size(); ++i)
        mmol += Chain[i].Halogens * (Chain[i].SourceConc - Chain1D(i, x)) / Chain[i].MolWeight;
    return SourceFactor(years) * Dilution(x, y) * mmol * ChlorideMolWeight;
}

double TPlumeModel::TracerConc(double c0, double x, double y, double years) const
{
    return SourceFactor(years) * Dilution(x, y) * c0;
}

double TPlumeModel::RedoxZone(double x, double y, double years) const
{
    const double reach = RedoxLength > 0 && x > 0 ? std::exp(-x / RedoxLength) : 1.0;
    return SourceFactor(years) * Dilution(x, y) * reach;
}

double TPlumeModel::ChemicalVelocity(std::size_t species) const
{
    return SeepageVelocity / Chain[species].Retardation;
}

double TNoise::Uniform()
{
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits and adds half a step, so the result is never exactly 0 or 1 and the
    // logarithm in Normal stays finite.
    return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
}

double TNoise::Normal()
{
    if (haveSpare_) {
        haveSpare_ = false;
        return spare_;
    }
    const double u1 = Uniform(), u2 = Uniform();
    const double r = std::sqrt(-2.0 * std::log(u1));
    spare_ = r * std::sin(2.0 * std::numbers::pi * u2);
    haveSpare_ = true;
    return r * std::cos(2.0 * std::numbers::pi * u2);
}

double LogSlope(const std::vector<double>& x, const std::vector<double>& y)
{
    const std::size_t n = x.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double ly = std::log(y[i]);
        sx += x[i];
        sy += ly;
        sxx += x[i] * x[i];
        sxy += x[i] * ly;
    }
    // Ordinary least squares on ln y, so every y must be positive; samples following exp(-0.1 x)
    // return -0.1.
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

} // namespace example

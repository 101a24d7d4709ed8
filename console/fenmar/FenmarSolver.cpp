// The transport scheme: explicit finite volumes along the model row.
#include "Fenmar.h"

#include "cio/NumberForms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fenmar {
namespace {

// Starting value of the step minimum in stepLimit; if no cell limits the step and dt0 is not above
// 0, the step stays infinite, and simulate then takes each interval between targets in one step.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Fraction of the largest step that keeps every coefficient of the update positive.
constexpr double kStepSafety = 0.9;

// Saturated thickness of a cell: the link file's value, or the cell's own
// thickness where the link file marks the cell fully saturated (-111).
double thickness(const Model& m, int j)
{
    const float t = m.thksat[j];
    // The isfinite test keeps NaN and infinity out of trunc. Because only the integer part is
    // compared, any value from -111 to just above -112 (for example -111.4) selects the cell
    // thickness DZ.
    if (std::isfinite(t) && std::trunc(t) == -111.0)
        return m.dz[j];
    return t;
}

// Geometry and flow of the row, shared by every species.
struct Row {
    // Number of cells, copied from ncol; the face vectors below have n - 1 entries.
    int n = 0;
    std::vector<double> pore;      // pore volume of each cell
    std::vector<bool> active;      // ICBUND not 0
    std::vector<bool> fixedCell;   // ICBUND below 0: held at the starting concentration
    // Face f between cells f and f + 1.
    std::vector<double> q;         // flow, positive towards f + 1
    std::vector<double> cond;      // dispersive conductance (pore area x D / distance)
    std::vector<double> a;         // weight of cell f in the face concentration
    std::vector<double> bq;        // constant-head flow of each cell (+ in, - out)
};

// Builds the row from the model: pore area is DELC[0] x saturated thickness x porosity and pore
// volume is that area x DELR, so every cell uses the same row width.
Row makeRow(const Model& m)
{
    Row r;
    r.n = m.ncol;
    const int n = r.n;
    const double width = m.delc[0];
    r.pore.assign(n, 0.0);
    r.active.assign(n, false);
    r.fixedCell.assign(n, false);
    std::vector<double> poreArea(n, 0.0);
    for (int j = 0; j < n; ++j) {
        const double b = thickness(m, j);
        poreArea[j] = width * b * m.prsity[j];
        r.pore[j] = poreArea[j] * m.delr[j];
        r.active[j] = m.icbund[j] != 0;
        r.fixedCell[j] = m.icbund[j] < 0;
    }
    // std::max keeps an empty row (n = 0) from asking for a negative size.
    r.q.assign(std::max(n - 1, 0), 0.0);
    r.cond.assign(r.q.size(), 0.0);
    // The 0.5 default is kept on faces skipped below; there q and cond stay 0, so the face carries
    // no flux whatever its weight.
    r.a.assign(r.q.size(), 0.5);
    for (int f = 0; f + 1 < n; ++f) {
        if (!r.active[f] || !r.active[f + 1])
            continue;  // a face of an inactive cell carries nothing
        const double q = m.qxx[f];
        // The velocity uses the pore area of the first cell of the face, not the face average used
        // for the conductance.
        const double v = q / poreArea[f];  // seepage velocity
        const double al = 0.5 * (double(m.al[f]) + double(m.al[f + 1]));
        const double d = al * std::fabs(v) + double(m.dmcoef);
        // Distance between the two cell centres.
        const double h = 0.5 * (double(m.delr[f]) + double(m.delr[f + 1]));
        const double area = 0.5 * (poreArea[f] + poreArea[f + 1]);
        r.q[f] = q;
        r.cond[f] = area * d / h;
        // Central weighting (linear between the centres) where it keeps the
        // neighbour coefficients positive, otherwise upstream weighting.
        const double wc = double(m.delr[f + 1]) / (double(m.delr[f]) + double(m.delr[f + 1]));
        // The flux into cell f from c[f+1] has coefficient cond - q (1 - a), and into cell f+1
        // from c[f] has q a + cond; both stay non-negative for either sign of q when this holds.
        // With equal DELR, wc = 0.5: q = 1.5 and cond = 1 gives 1 >= 0.75, so central weighting is
        // used; q = 3 gives 1 < 1.5, so the face takes a = 1 (upstream).
        if (r.cond[f] >= std::fabs(q) * std::max(wc, 1.0 - wc))
            r.a[f] = wc;
        else
            r.a[f] = q >= 0 ? 1.0 : 0.0;
    }
    r.bq.assign(n, 0.0);
    // p.j is a 1-based column number; several points in one cell add up, and points in inactive
    // cells are dropped.
    for (const LinkPoint& p : m.cnh)
        if (r.active[p.j - 1])
            r.bq[p.j - 1] += p.q;
    return r;
}

// Per-species storage capacity (pore volume x retardation) and decay coefficient.
struct Kinetics {
    std::vector<double> cap, decay;
};

// Capacity scales pore volume by the retardation factor. The decay coefficient applies rate1 to
// the pore volume and rate2 to the extra (R - 1) part. Example: R = 1.5, rate1 = rate2 = 0.002 and
// pore 3 gives (0.002 + 0.001) x 3 = 0.009.
Kinetics makeKinetics(const Row& r, const Species& sp)
{
    Kinetics k;
    k.cap.assign(r.n, 0.0);
    k.decay.assign(r.n, 0.0);
    for (int j = 0; j < r.n; ++j) {
        const double R = sp.retard[j];
        k.cap[j] = r.pore[j] * R;
        k.decay[j] = (sp.rate1 + sp.rate2 * (R - 1.0)) * r.pore[j];
    }
    return k;
}

double massRatio(const Species& from, const Species& to)
{
    return from.mw > 0 && to.mw > 0 ? double(to.mw) / double(from.mw) : 1.0;
}

// Whether the species is held at cell j during the step that starts at t.
bool heldAt(const Row& r, const Species& sp, int j, double t, double& value)
{
    // Cells with ICBUND below 0 always win and take the starting concentration; value is written
    // only when the function returns true.
    if (r.fixedCell[j]) {
        value = sp.sconc[j];
        return true;
    }
    // A non-negative held value marks a source cell. An offTime not above 0 holds it for the whole
    // run; otherwise the hold applies only to steps that start before offTime.
    if (sp.held[j] >= 0 && (sp.offTime <= 0 || t < sp.offTime)) {
        value = sp.held[j];
        return true;
    }
    return false;
}

// In the explicit update the coefficient of c[j] is 1 - h diag / cap, where diag gathers decay,
// withdrawal and the outgoing face coefficients. Keeping h below 0.9 cap / diag keeps every
// coefficient positive. A second limit caps h at PERCEL x cap / largest flow touching the cell,
// and the minimum over all species and cells is taken, then capped by dt0 when that is above 0.
double stepLimit(const Model& m, const Row& r, const std::vector<Kinetics>& kin)
{
    double dt = kInf;
    for (std::size_t s = 0; s < kin.size(); ++s) {
        for (int j = 0; j < r.n; ++j) {
            if (!r.active[j] || kin[s].cap[j] <= 0)
                continue;
            double diag = kin[s].decay[j];
            double flow = std::fabs(r.bq[j]);
            // Only withdrawals (negative bq) drain the cell; inflow carries no solute, so it does
            // not enter diag.
            if (r.bq[j] < 0)
                diag -= r.bq[j];
            if (j + 1 < r.n) {  // face to the right: cell j is its first cell
                diag += std::max(r.q[j] * r.a[j] + r.cond[j], 0.0);
                flow = std::max(flow, std::fabs(r.q[j]));
            }
            if (j > 0) {  // face to the left: cell j is its second cell
                diag += std::max(r.cond[j - 1] - r.q[j - 1] * (1.0 - r.a[j - 1]), 0.0);
                flow = std::max(flow, std::fabs(r.q[j - 1]));
            }
            if (diag > 0)
                dt = std::min(dt, kStepSafety * kin[s].cap[j] / diag);
            if (flow > 0)
                dt = std::min(dt, double(m.percel) * kin[s].cap[j] / flow);
        }
    }
    if (m.dt0 > 0)
        dt = std::min(dt, double(m.dt0));
    return dt;
}

} // namespace

// Percent of the mean of in and out not explained by the change in storage. Example: in 100, out
// 90 and storage up 9 gives 1 / 95 x 100 = 1.05 %. A mean of zero or NaN gives 0.
double Budget::errorPercent() const
{
    const double mean = 0.5 * (in + out);
    if (!(mean > 0))
        return 0.0;
    return 100.0 * (in - out - (stored - stored0)) / mean;
}

// Returns the message for the first problem found, or an empty string when the model can run.
// Length and porosity are checked in every cell, while thickness, dispersivity, density, organic
// carbon and retardation are checked only in active cells.
std::string checkModel(const Model& m)
{
    const int n = m.ncol;
    if (m.species.empty())
        return "There is no species to simulate.";
    if (!(m.delc[0] > 0))
        return "The row width DELC must be above 0.";
    for (int j = 0; j < n; ++j) {
        const std::string cell = " of column" + cio::formatI(j + 1, 7);
        if (!(m.delr[j] > 0))
            return "The cell length DELR" + cell + " must be above 0.";
        if (!(m.prsity[j] > 0 && m.prsity[j] <= 1))
            return "The porosity" + cell + " must be above 0 and at most 1.";
        if (m.icbund[j] == 0)
            continue;
        const double b = thickness(m, j);
        // Thickness must be above 0 and below 1e29, and NaN fails too.
        if (!(b > 0 && b < 1e29))
            return "The saturated thickness" + cell + " is not above 0 (dry cell or cell thickness DZ not above 0).";
        if (m.al[j] < 0 || m.rhob[j] < 0 || m.foc[j] < 0)
            return "The dispersivity, bulk density and organic carbon fraction" + cell + " must not be negative.";
        for (const Species& sp : m.species)
            if (!(sp.retard[j] >= 1 && std::isfinite(sp.retard[j])))
                return "The retardation factor of species" + cio::formatI(sp.number, 4) + cell +
                       " is not a number of at least 1.";
    }
    if (m.dmcoef < 0)
        return "The diffusion coefficient must not be negative.";
    for (int f = 0; f + 1 < n; ++f)
        if (!std::isfinite(m.qxx[f]))
            return "The flow QXX" + std::string(" of column") + cio::formatI(f + 1, 7) + " is not a number.";
    for (const LinkPoint& p : m.cnh)
        if (!std::isfinite(p.q))
            return "A constant-head flow of the link file is not a number.";
    if (!(m.perlen > 0))
        return "The simulation time PERLEN must be above 0.";
    for (float t : m.timprs) {
        if (!(t >= 0))
            return "The save time " + cio::listReal(t) + " is negative.";
        if (t > m.perlen)
            return "The save time " + cio::listReal(t) + " is beyond the simulation time " + cio::listReal(m.perlen) +
                   ".";
    }
    return {};
}

// Builds the same row and kinetics as simulate, so it returns the step simulate would use.
double stableStep(const Model& m)
{
    Row r = makeRow(m);
    std::vector<Kinetics> kin;
    for (const Species& sp : m.species)
        kin.push_back(makeKinetics(r, sp));
    return stepLimit(m, r, kin);
}

// Advances all species together with explicit steps of res.dt, each cut so that steps land on
// every save time, source off time and PERLEN. Within a step, the decay of all species is taken
// from start-of-step concentrations. Then, species by species, the face fluxes, withdrawals, decay
// and parent production are summed into a rate, and held cells are reset. Mass entering and
// leaving is added to each species' budget, and storage is snapshotted at save times and the end.
RunResult simulate(const Model& m, const std::function<void(const SavedState&)>& onState)
{
    const Row r = makeRow(m);
    const int n = r.n;
    const int nsol = int(m.species.size());
    std::vector<Kinetics> kin;
    for (const Species& sp : m.species)
        kin.push_back(makeKinetics(r, sp));

    RunResult res;
    res.dt = stepLimit(m, r, kin);

    // Concentrations; held cells take their value from the start.
    std::vector<std::vector<double>> c(nsol, std::vector<double>(n, 0.0));
    // Held cells start at their held value so the first step does not move mass into them.
    for (int s = 0; s < nsol; ++s)
        for (int j = 0; j < n; ++j) {
            double h = 0;
            c[s][j] = heldAt(r, m.species[s], j, 0.0, h) ? h : double(m.species[s].sconc[j]);
        }

    std::vector<Budget> budget(nsol);
    auto stored = [&](int s) {
        double sum = 0;
        for (int j = 0; j < n; ++j)
            if (r.active[j])
                sum += kin[s].cap[j] * c[s][j];
        return sum;
    };
    for (int s = 0; s < nsol; ++s)
        budget[s].stored0 = budget[s].stored = stored(s);

    // Save times in increasing order, each with the time as read.
    std::vector<float> saves(m.timprs);
    std::stable_sort(saves.begin(), saves.end());
    std::size_t nextSave = 0;
    // Reports every save time up to t not yet reported, using the current concentrations. Inactive
    // cells show CINACT, and the step count is clamped to the int32 range.
    auto emit = [&](double t) {
        while (nextSave < saves.size() && double(saves[nextSave]) <= t) {
            SavedState st;
            st.time = saves[nextSave];
            st.step = std::int32_t(std::min<std::int64_t>(res.steps, INT32_MAX));
            st.conc.assign(nsol, std::vector<float>(n, 0.0f));
            for (int s = 0; s < nsol; ++s)
                for (int j = 0; j < n; ++j)
                    st.conc[s][j] = r.active[j] ? float(c[s][j]) : m.cinact;
            if (onState)
                onState(st);
            ++nextSave;
        }
    };
    emit(0.0);

    // Times the steps must meet: save times, source off times, the end.
    std::vector<double> targets;
    for (float t : saves)
        if (t > 0)
            targets.push_back(t);
    for (const Species& sp : m.species)
        if (sp.offTime > 0 && sp.offTime < m.perlen)
            targets.push_back(sp.offTime);
    targets.push_back(m.perlen);
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

    std::vector<std::vector<double>> decayed(nsol, std::vector<double>(n, 0.0));
    std::vector<double> rate(n);
    std::vector<std::vector<double>> cNew(nsol, std::vector<double>(n, 0.0));
    double t = 0;
    for (double target : targets) {
        while (t < target) {
            // If the rest after this step would be at most 1e-9 x target, the whole rest is taken
            // instead. Example: target 300, t 295 and dt 4.9999999999 gives h = 5 and no sliver
            // step.
            double h = std::min(res.dt, target - t);
            if (target - t - h <= 1e-9 * target)
                h = target - t;
            // Decay of every species at the start of the step (production source).
            for (int s = 0; s < nsol; ++s)
                for (int j = 0; j < n; ++j)
                    decayed[s][j] = r.active[j] ? kin[s].decay[j] * c[s][j] : 0.0;
            for (int s = 0; s < nsol; ++s) {
                const std::vector<double>& cs = c[s];
                std::fill(rate.begin(), rate.end(), 0.0);
                double inMass = 0, outMass = 0;
                for (int f = 0; f + 1 < n; ++f) {
                    // Advective flux with the face weight plus dispersive flux; a positive F
                    // leaves cell f and enters f + 1.
                    const double F = r.q[f] * (r.a[f] * cs[f] + (1.0 - r.a[f]) * cs[f + 1]) +
                                     r.cond[f] * (cs[f] - cs[f + 1]);
                    rate[f] -= F;
                    rate[f + 1] += F;
                }
                for (int j = 0; j < n; ++j) {
                    if (!r.active[j])
                        continue;
                    if (r.bq[j] < 0) {  // water leaves with the cell's concentration
                        rate[j] += r.bq[j] * cs[j];
                        outMass -= r.bq[j] * cs[j] * h;
                    }  // water entering through constant heads carries no solute
                    rate[j] -= decayed[s][j];
                    outMass += decayed[s][j] * h;
                }
                // Only parents with reaction 2 feed products. A species that is both daughter and
                // halogen of one parent receives the yield twice.
                for (int p = 0; p < nsol; ++p) {
                    const Species& parent = m.species[p];
                    if (parent.reaction != 2)
                        continue;
                    double share = 0;
                    if (parent.daughter == s + 1)
                        share += parent.yield * massRatio(parent, m.species[s]);
                    if (parent.halogen == s + 1)
                        share += parent.yield * massRatio(parent, m.species[s]);
                    if (share == 0)
                        continue;
                    for (int j = 0; j < n; ++j) {
                        rate[j] += share * decayed[p][j];
                        inMass += share * decayed[p][j] * h;
                    }
                }
                std::vector<double>& cn = cNew[s];
                for (int j = 0; j < n; ++j) {
                    // Inactive and zero-capacity cells keep their concentration, so the division
                    // below never sees a zero capacity.
                    if (!r.active[j] || kin[s].cap[j] <= 0) {
                        cn[j] = cs[j];
                        continue;
                    }
                    const double mass = kin[s].cap[j] * cs[j] + h * rate[j];
                    double held = 0;
                    // A held cell is reset to its value. The mass needed to get there is booked as
                    // inflow when positive and outflow when negative, which keeps the budget
                    // closed.
                    if (heldAt(r, m.species[s], j, t, held)) {
                        const double supply = kin[s].cap[j] * held - mass;
                        (supply >= 0 ? inMass : outMass) += std::fabs(supply);
                        cn[j] = held;
                    } else {
                        cn[j] = mass / kin[s].cap[j];
                    }
                }
                budget[s].in += inMass;
                budget[s].out += outMass;
            }
            // Swapping only after all species are updated keeps every species in this step on the
            // old concentrations.
            for (int s = 0; s < nsol; ++s)
                c[s].swap(cNew[s]);
            ++res.steps;
            // The last step of an interval sets t exactly to the target, so rounding cannot leave
            // t just below it.
            t = (h == target - t) ? target : t + h;
        }
        // A source whose hold ended keeps the concentration it had.
        const bool isSave = std::binary_search(saves.begin(), saves.end(), float(target)) &&
                            double(float(target)) == target;
        emit(target);
        if (isSave || target == double(m.perlen)) {
            for (int s = 0; s < nsol; ++s)
                budget[s].stored = stored(s);
            res.budgets.emplace_back(float(target), budget);
        }
    }
    return res;
}

} // namespace fenmar

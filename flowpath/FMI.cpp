/*
 * Connects the flow model's link file to transport. fmi3al reads the link-file header into
 * FmiState, the step count and the steady/transient flag, and stops when the SSM package
 * (trnop[2]) is needed but off. It must run first because fmi3rp1 uses the iss and iver values it
 * sets. For each step, fmi3rp1 reads the flow terms through readhq, which checks each record's
 * label, step and grid before reading a full array. It then updates the boundary array for dry and
 * re-wetted cells, derives saturated thickness into dh, computes two step-size limits, scales
 * flows to fluxes, and passes cell status on to the other components.
 */
#include "FMI.h"

#include "cio/FloatMath.h"
#include "cio/NumberForms.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace vesk {

namespace {

// Declared noreturn, so a caller never continues after a failed read. An empty error text is
// reported as end of file.
[[noreturn]] void linkReadError(Io& io, int unit, const std::string& what)
{
    cio::LinkReader& r = io.rec(unit);
    std::string why = r.errorText().empty() ? std::string("end of file") : r.errorText();
    ioFail("read error in flow-transport link file " + r.records().name() + " while reading " + what + ": " + why);
}

std::string stepsizeLine(float value, int k, int i, int j)
{
    return " =" + cio::formatG(value, 11, 4) + "(WHEN MIN. R.F.=1)  AT K=" + cio::formatI(k, 4) +
           ", I=" + cio::formatI(i, 4) + ", J=" + cio::formatI(j, 4);
}

} // namespace

void fmi3al(Io& io, int inuhf, int iout, const std::array<bool, 10>& trnop, int& nperfl, int& iss, int& iver,
            FmiState& st)
{
    io.put(iout, " FMI3 -- FLOW MODEL INTERFACE PACKAGE, VERSION 1.0, JUNE 1998, INPUT READ FROM UNIT" +
                     cio::formatI(inuhf, 3));
    // These defaults (no sink/source terms, steady state, no periods, version 1) are what a
    // version-1 file leaves in place.
    st.FWEL = st.FDRN = st.FRCH = st.FEVT = st.FRIV = st.FGHB = false;
    st.MTCHD = 0;
    iss = 1;
    nperfl = 0;
    iver = 1;

    const cio::LinkVersion v = io.rec(inuhf).readVersion();
    const cio::LinkHeader& h = v.header;
    // The version-1 path takes only iss and returns before the SSM check below.
    if (!v.headerRead) {
        // Version 1: the file has been rewound to its first record.
        iss = h.iss;
        io.put(iout, " FLOW-TRANSPORT LINK FILE SAVED BY VER 1 OF [LKMT] PACKAGE");
        io.put(iout, " ");
        io.say(" ");
        io.say(" WARNING: FLOW-TRANSPORT LINK FILE SAVED BY VER 1 OF [LKMT] PACKAGE;");
        io.say("          RUN FLOW MODEL WITH VER 2 OR ABOVE OF [LKMT] PACKAGE");
        io.say("          TO TAKE FULL ADVANTAGE OF NEW CAPABILITIES IN MT3DMS.");
        return;
    }
    st.VERSION = h.version;
    st.MTWEL = h.mtwel;
    st.MTDRN = h.mtdrn;
    st.MTRCH = h.mtrch;
    st.MTEVT = h.mtevt;
    st.MTRIV = h.mtriv;
    st.MTGHB = h.mtghb;
    st.MTCHD = h.mtchd;
    iss = h.iss;
    nperfl = h.nperfl;
    // The sink/source flags are set only for a version-2 file. Otherwise the counts are stored,
    // but the flags stay false and iver stays 1.
    if (v.iver == 2) {
        iver = 2;
        st.FWEL = h.mtwel > 0;
        st.FDRN = h.mtdrn > 0;
        st.FRCH = h.mtrch > 0;
        st.FEVT = h.mtevt > 0;
        st.FRIV = h.mtriv > 0;
        st.FGHB = h.mtghb > 0;
    }
    const bool anyFlag = st.FWEL || st.FDRN || st.FRCH || st.FEVT || st.FRIV || st.FGHB;
    // SSM is required when the flow model has any sink/source term, constant-head cells (MTCHD>0),
    // or a transient solution (iss==0).
    if (!trnop[2] && (anyFlag || st.MTCHD > 0 || iss == 0)) {
        io.say(" ");
        io.say(" ERROR: THE MT3D [SSM] PACKAGE MUST BE USED FOR THE CURRENT SIMULATION");
        io.say(" BECAUSE ONE OF THE FOLLOWING APPLIES:");
        io.say(" 1. THE FLOW MODEL INCLUDES A SINK/SOURCE PACKAGE;");
        io.say(" 2. THE FLOW MODEL CONTAINS CONSTANT-HEAD CELLS; OR");
        io.say(" 3. THE FLOW MODEL IS TRANSIENT.");
        stopRun(io);
    }
    io.put(iout, iss == 0 ? " FLOW SOLUTION IS TRANSIENT" : " FLOW SOLUTION IS STEADY-STATE");
    io.put(iout, " SINK/SOURCE COMPONENTS INCLUDED IN FLOW MODEL:");
    if (st.FWEL)
        io.put(iout, " o WELL");
    if (st.FDRN)
        io.put(iout, " o DRAIN");
    if (st.FRCH)
        io.put(iout, " o RECHARGE");
    if (st.FEVT)
        io.put(iout, " o EVAPOTRANSPIRATION");
    if (st.FRIV)
        io.put(iout, " o RIVER OR STREAM");
    if (st.FGHB)
        io.put(iout, " o GENERAL-HEAD-DEPENDENT BOUNDARY");
    if (st.MTCHD > 0)
        io.put(iout, " o CONSTANT-HEAD CELLS");
    io.put(iout, " ");
}

void readhq(Io& io, int inuf, int iout, int ncol, int nrow, int nlay, int kstp, int kper, const std::string& text,
            float* buff, char fprt)
{
    // Both names are padded to 16 characters before comparing, so "QXX" matches a label stored as
    // QXX followed by blanks.
    const std::string want = cio::padText(text, 16);
    io.put(iout, " ");
    io.put(iout, std::string(20, ' ') + "\"" + want + "\" FLOW TERMS FOR TIME STEP" + cio::formatI(kstp, 3) +
                     ", STRESS PERIOD" + cio::formatI(kper, 3) + " READ UNFORMATTED ON UNIT" + cio::formatI(inuf, 3));
    io.put(iout, std::string(20, ' ') + std::string(92, '-'));

    cio::LinkReader& r = io.rec(inuf);
    cio::LinkLabel label;
    if (r.readLabel(label) != cio::IoStat::Ok)
        linkReadError(io, inuf, "the label of \"" + text + "\"");
    const std::string got = cio::padText(label.text, 16);
    if (got != want) {
        io.say(" ");
        io.say(" ERROR: INVALID FLOW-TRANSPORT LINK FILE.");
        io.say(" NAME OF THE FLOW TERM REQUIRED =" + want);
        io.say(" NAME OF THE FLOW TERM SAVED IN LINK FILE =" + got);
        stopRun(io);
    }
    // The record must belong to the current stress period and time step, and to a grid of the same
    // size.
    if (label.kper != kper || label.kstp != kstp) {
        io.say(" ");
        io.say(" ERROR: INVALID NUMBER OF STRESS PERIOD OR TIME STEP IN FLOW-TRANSPORT LINK FILE.");
        io.say(" NUMBER OF STRESS PERIOD IN FLOW-TRANSPORT LINK FILE =" + cio::formatI(label.kper, 3));
        io.say(" NUMBER OF TIME STEP IN FLOW-TRANSPORT LINK FILE     =" + cio::formatI(label.kstp, 3));
        stopRun(io);
    }
    if (label.ncol != ncol || label.nrow != nrow || label.nlay != nlay) {
        io.say(" ERROR: INVALID NUMBER OF COLUMNS, ROWS OR LAYERS IN FLOW-TRANSPORT LINK FILE.");
        io.say(" NUMBER OF COLUMNS IN FLOW-TRANSPORT LINK FILE =" + cio::formatI(label.ncol, 5));
        io.say(" NUMBER OF ROWS IN FLOW-TRANSPORT LINK FILE    =" + cio::formatI(label.nrow, 5));
        io.say(" NUMBER OF LAYERS FLOW-TRANSPORT LINK FILE     =" + cio::formatI(label.nlay, 5));
        stopRun(io);
    }
    const std::int64_t layer = static_cast<std::int64_t>(ncol) * nrow;
    // One record holds the whole grid, layer by layer, as ncol*nrow*nlay values.
    if (r.readArray(std::span<float>(buff, static_cast<std::size_t>(layer * nlay))) != cio::IoStat::Ok)
        linkReadError(io, inuf, "the values of \"" + text + "\"");
    if (fprt == 'Y' || fprt == 'y') {
        for (int k = 1; k <= nlay; ++k) {
            io.put(iout, " ");
            io.put(iout, std::string(61, ' ') + "LAYER " + cio::formatI(k, 3));
            rprint(io, buff + (k - 1) * layer, ncol, nrow, 1, iout);
        }
    }
}

// Returns a concentration for a re-wetted cell: the inverse-square-distance weighted mean over its
// active face neighbours. For neighbours at distances 2 and 4 with values 8 and 4, the result is
// (8/4+4/16)/(1/4+1/16)=2.25/0.3125=7.2.
float crewet(int ncol, int nrow, int nlay, const float* cnew, std::int32_t* icbund, const float* xbc,
             const float* ybc, const float* zbc, int jj, int ii, int kk)
{
    // Converts 1-based column, row and layer into a 0-based offset with layers outermost.
    auto at = [&](int j, int i, int k) {
        return (static_cast<std::int64_t>(k - 1) * nrow + (i - 1)) * ncol + (j - 1);
    };
    const std::int64_t self = at(jj, ii, kk);
    float d2sum = 0.0f, ctmp = 0.0f;
    float directValue = 0.0f;
    // Adds one neighbour; returns true when its distance is zero (its value wins).
    auto visit = [&](int j, int i, int k, double delta) {
        const std::int64_t n = at(j, i, k);
        // Inactive neighbours add nothing to the sum.
        if (icbund[n] == 0)
            return false;
        const float d2 = cio::toFloat(delta * delta);
        // A neighbour at zero distance returns its value at once. Neighbours are visited in the
        // order layer, row, column, so the first such neighbour wins.
        if (d2 == 0.0f) {
            directValue = cnew[n];
            return true;
        }
        d2sum = cio::toFloat(double(d2sum) + 1.0 / d2);
        ctmp = cio::toFloat(double(ctmp) + double(cnew[n]) / d2);
        return false;
    };
    // A direction with a single cell has no neighbours, and its centre arrays are not used.
    if (nlay != 1) {
        if (kk > 1 && visit(jj, ii, kk - 1, double(zbc[self]) - zbc[at(jj, ii, kk - 1)]))
            return directValue;
        if (kk < nlay && visit(jj, ii, kk + 1, double(zbc[self]) - zbc[at(jj, ii, kk + 1)]))
            return directValue;
    }
    if (nrow != 1) {
        if (ii > 1 && visit(jj, ii - 1, kk, double(ybc[ii - 1]) - ybc[ii - 2]))
            return directValue;
        if (ii < nrow && visit(jj, ii + 1, kk, double(ybc[ii - 1]) - ybc[ii]))
            return directValue;
    }
    if (ncol != 1) {
        if (jj > 1 && visit(jj - 1, ii, kk, double(xbc[jj - 1]) - xbc[jj - 2]))
            return directValue;
        if (jj < ncol && visit(jj + 1, ii, kk, double(xbc[jj - 1]) - xbc[jj]))
            return directValue;
    }
    // With no active neighbour the cell is made inactive again, undoing the 30000 set by fmi3rp1
    // before this call.
    if (d2sum == 0.0f) {
        icbund[self] = 0;
        return 0.0f;
    }
    return cio::toFloat(double(ctmp) / d2sum);
}

void fmi3rp1(Io& io, int inuf, int iout, int kper, int kstp, int ncol, int nrow, int nlay, int ncomp, char fprt,
             const std::int32_t* laycon, std::int32_t* icbund, float horign, float* dh, const float* prsity,
             const float* delr, const float* delc, const float* dz, const float* xbc, const float* ybc,
             const float* zbc, float* qsto, const float* cold, float* cnew, const float* reta, float* qx, float* qy,
             float* qz, float& dtrack, float& dtrack2, float thkmin, int iss, int iver, FmiState& st)
{
    const std::int64_t layer = static_cast<std::int64_t>(ncol) * nrow;
    const std::int64_t nodes = layer * nlay;
    auto at = [&](int j, int i, int k) {
        return (static_cast<std::int64_t>(k - 1) * nrow + (i - 1)) * ncol + (j - 1);
    };

    // 1. The terms of the step.
    st.TEXT = iver == 2 ? "THKSAT" : "HEAD";
    // dh receives saturated thickness from a version-2 file and heads from a version-1 file, and
    // is turned into thickness below.
    readhq(io, inuf, iout, ncol, nrow, nlay, kstp, kper, st.TEXT, dh, fprt);
    // Face flows are read only along axes with at least two cells; along any other axis the array
    // is left as it was.
    if (ncol >= 2) {
        st.TEXT = "QXX";
        readhq(io, inuf, iout, ncol, nrow, nlay, kstp, kper, st.TEXT, qx, fprt);
    }
    if (nrow >= 2) {
        st.TEXT = "QYY";
        readhq(io, inuf, iout, ncol, nrow, nlay, kstp, kper, st.TEXT, qy, fprt);
    }
    if (nlay >= 2) {
        st.TEXT = "QZZ";
        readhq(io, inuf, iout, ncol, nrow, nlay, kstp, kper, st.TEXT, qz, fprt);
    }
    // Storage flows are read only from a transient version-2 file.
    if (iver == 2 && iss == 0) {
        st.TEXT = "STO";
        readhq(io, inuf, iout, ncol, nrow, nlay, kstp, kper, st.TEXT, qsto, fprt);
    }

    // 2. Dry cells become inactive; inactive cells that are wet again are re-wetted.
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i)
            for (int j = 1; j <= ncol; ++j) {
                const std::int64_t c = at(j, i, k);
                // A dh of exactly 1.0E30 makes the cell inactive.
                if (dh[c] == 1.0E30f) {
                    icbund[c] = 0;
                } else if (icbund[c] == 0 && prsity[c] > 0.0f) {
                    // A nonzero status marks the cell active before crewet is called; crewet may
                    // reset it to 0.
                    icbund[c] = 30000;
                    for (int m = 0; m < ncomp; ++m) {
                        const std::int64_t cm = c + m * nodes;
                        float ctmp = crewet(ncol, nrow, nlay, cnew + m * nodes, icbund, xbc, ybc, zbc, j, i, k);
                        // A retardation factor of 0 or less would divide by zero: the mean alone is kept.
                        if (reta[cm] > 0.0f)
                            ctmp = cio::toFloat((double(cold[cm]) * (double(reta[cm]) - 1.0) + ctmp) / reta[cm]);
                        // With R=2, cold=4 and a neighbour mean of 8, this gives (4*(2-1)+8)/2=6.
                        // With R=1 the neighbour mean is kept unchanged.
                        cnew[cm] = ctmp;
                    }
                }
            }

    // A thickness at or below thkmin makes the cell inactive and is reported on the output unit.
    auto thinCell = [&](int j, int i, int k, std::int64_t c) {
        if (dh[c] <= thkmin) {
            io.put(iout, " SATURATED THICKNESS LESS THAN MINIMUM AT LAYER=" + cio::formatI(k, 3) + " ROW=" +
                             cio::formatI(i, 5) + " COLUMN=" + cio::formatI(j, 5));
            io.put(iout, "  CONCENTRATION NOT CALCULATED AT THIS LOCATION.");
            icbund[c] = 0;
        }
    };

    if (iver == 2) {
        // 3. Saturated thickness of a version-2 file.
        for (int k = 1; k <= nlay; ++k)
            for (int i = 1; i <= nrow; ++i)
                for (int j = 1; j <= ncol; ++j) {
                    const std::int64_t c = at(j, i, k);
                    if (icbund[c] == 0)
                        continue;
                    // Confined layers (laycon 0), and cells whose dh has integer part -111, take
                    // the full cell thickness.
                    if (laycon[k - 1] == 0 || std::trunc(dh[c]) == -111.0f)
                        dh[c] = dz[c];
                    thinCell(j, i, k, c);
                }
    } else {
        // 4. Saturated thickness from the heads of a version-1 file.
        for (int k = 1; k <= nlay; ++k)
            for (int i = 1; i <= nrow; ++i)
                for (int j = 1; j <= ncol; ++j) {
                    const std::int64_t c = at(j, i, k);
                    if (icbund[c] == 0)
                        continue;
                    float thksat;
                    if (laycon[k - 1] == 0) {
                        thksat = dz[c];
                    } else {
                        // This is the depth of the water table below HORIGN. The saturated part
                        // runs from there down to the cell bottom (zbc + dz/2) and is capped at
                        // dz. For example, horign=100 and head=97 give wtbl=3; with zbc=4 and dz=4
                        // the bottom is at 6, so thksat=3.
                        const float wtbl = cio::toFloat(double(horign) - dh[c]);
                        thksat = cio::toFloat(double(zbc[c]) + 0.5 * dz[c] - wtbl);
                        thksat = std::min(dz[c], thksat);
                    }
                    // In an active cell, a water table at or below the cell bottom stops the run.
                    if (thksat <= 0.0f) {
                        io.say(" ");
                        io.say(" ERROR: SATURATED THICKNESS CALCULATED TO BE ZERO OR NEGATIVE FOR ACTIVE CELL");
                        io.say("        AT LAYER=" + cio::formatI(k, 2) + "  ROW=" + cio::formatI(i, 4) +
                               "  COLUMN=" + cio::formatI(j, 4));
                        io.say(" CHECK [HTOP] AND [DZ] ARRAYS IN [BTN] INPUT FILE.");
                        stopRun(io);
                    }
                    dh[c] = thksat;
                    thinCell(j, i, k, c);
                }
    }

    // 5. Step size within which no particle crosses more than one cell.
    dtrack = 1.0E30f;
    auto porevolume = [&](int j, int i, std::int64_t c) {
        return double(delr[j - 1]) * delc[i - 1] * dh[c] * prsity[c];
    };
    // tk is the mean of the flows through the cell's two faces on one axis. A zero mean sets no
    // limit, and the sign is dropped so that flow in either direction counts.
    auto consider = [&](int j, int i, int k, std::int64_t c, float tk) {
        if (tk == 0.0f)
            return;
        tk = cio::toFloat(porevolume(j, i, c) / tk);
        if (std::fabs(tk) < dtrack) {
            dtrack = std::fabs(tk);
            st.JTRACK = j;
            st.ITRACK = i;
            st.KTRACK = k;
        }
    };
    // The first cell along each axis has no inner face entry and is skipped. JTRACK, ITRACK and
    // KTRACK are printed below before step 6 overwrites them.
    if (ncol >= 2)
        for (int k = 1; k <= nlay; ++k)
            for (int i = 1; i <= nrow; ++i)
                for (int j = 2; j <= ncol; ++j) {
                    const std::int64_t c = at(j, i, k);
                    if (icbund[c] != 0)
                        consider(j, i, k, c, cio::toFloat(0.5 * (double(qx[c - 1]) + qx[c])));
                }
    if (nrow >= 2)
        for (int k = 1; k <= nlay; ++k)
            for (int j = 1; j <= ncol; ++j)
                for (int i = 2; i <= nrow; ++i) {
                    const std::int64_t c = at(j, i, k);
                    if (icbund[c] != 0)
                        consider(j, i, k, c, cio::toFloat(0.5 * (double(qy[c - ncol]) + qy[c])));
                }
    if (nlay >= 2)
        for (int j = 1; j <= ncol; ++j)
            for (int i = 1; i <= nrow; ++i)
                for (int k = 2; k <= nlay; ++k) {
                    const std::int64_t c = at(j, i, k);
                    if (icbund[c] != 0)
                        consider(j, i, k, c, cio::toFloat(0.5 * (double(qz[c - layer]) + qz[c])));
                }
    io.put(iout, " ");
    io.put(iout, " MAXIMUM STEPSIZE DURING WHICH ANY PARTICLE CANNOT MOVE MORE THAN ONE CELL");
    io.put(iout, stepsizeLine(dtrack, st.KTRACK, st.ITRACK, st.JTRACK));

    // 6. Stability limit of a pure finite-difference advection step.
    dtrack2 = 1.0E30f;
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i)
            for (int j = 1; j <= ncol; ++j) {
                const std::int64_t c = at(j, i, k);
                if (icbund[c] == 0)
                    continue;
                float tk = 0.0f;
                // The stability limit sums, over each axis the cell has a lower neighbour on, the
                // larger of its two face flows. For face flows 2 and -3 along x, the x term is 3.
                if (j > 1)
                    tk = cio::toFloat(tk + std::max(std::fabs(double(qx[c - 1])), std::fabs(double(qx[c]))));
                if (i > 1)
                    tk = cio::toFloat(tk + std::max(std::fabs(double(qy[c - ncol])), std::fabs(double(qy[c]))));
                if (k > 1)
                    tk = cio::toFloat(tk + std::max(std::fabs(double(qz[c - layer])), std::fabs(double(qz[c]))));
                if (tk == 0.0f)
                    continue;
                tk = cio::toFloat(porevolume(j, i, c) / tk);
                // tk is positive here, since porosity and thickness are positive in active cells,
                // so no absolute value is needed.
                if (tk < dtrack2) {
                    dtrack2 = tk;
                    st.JTRACK = j;
                    st.ITRACK = i;
                    st.KTRACK = k;
                }
            }
    io.put(iout, " ");
    io.put(iout, " MAXIMUM STEPSIZE WHICH MEETS STABILITY CRITERION OF THE ADVECTION TERM");
    io.put(iout, " (FOR PURE FINITE-DIFFERENCE OPTION, MIXELM=0) ");
    io.put(iout, stepsizeLine(dtrack2, st.KTRACK, st.ITRACK, st.JTRACK));

    // 7. Face flows per unit area, storage per unit volume.
    if (ncol >= 2)
        for (int k = 1; k <= nlay; ++k)
            for (int i = 1; i <= nrow; ++i) {
                for (int j = 1; j <= ncol - 1; ++j) {
                    const std::int64_t c = at(j, i, k);
                    // The face thickness is a distance-weighted mix of the two cells. For delr 10
                    // then 30, ww=0.75, so the face thickness is 0.75*dh[c] + 0.25*dh[c+1].
                    const float ww = cio::toFloat(double(delr[j]) / (double(delr[j]) + delr[j - 1]));
                    const float thksat = cio::toFloat(double(dh[c]) * ww + double(dh[c + 1]) * (1.0 - ww));
                    // A dry or inactive cell zeroes both of its x faces, the one it shares with
                    // j+1 and the one it shares with j-1.
                    if (thksat <= 0.0f || icbund[c] == 0) {
                        qx[c] = 0.0f;
                        if (j > 1)
                            qx[c - 1] = 0.0f;
                    } else {
                        qx[c] = cio::toFloat(double(qx[c]) / (double(delc[i - 1]) * thksat));
                    }
                }
                // The last column has no face of its own, so when it is inactive the face it
                // shares with column ncol-1 is zeroed here.
                if (icbund[at(ncol, i, k)] == 0)
                    qx[at(ncol - 1, i, k)] = 0.0f;
            }
    if (nrow >= 2)
        for (int k = 1; k <= nlay; ++k)
            for (int j = 1; j <= ncol; ++j) {
                for (int i = 1; i <= nrow - 1; ++i) {
                    const std::int64_t c = at(j, i, k);
                    const float ww = cio::toFloat(double(delc[i]) / (double(delc[i]) + delc[i - 1]));
                    const float thksat = cio::toFloat(double(dh[c]) * ww + double(dh[c + ncol]) * (1.0 - ww));
                    if (thksat <= 0.0f || icbund[c] == 0) {
                        qy[c] = 0.0f;
                        if (i > 1)
                            qy[c - ncol] = 0.0f;
                    } else {
                        qy[c] = cio::toFloat(double(qy[c]) / (double(delr[j - 1]) * thksat));
                    }
                }
                if (icbund[at(j, nrow, k)] == 0)
                    qy[at(j, nrow - 1, k)] = 0.0f;
            }
    if (nlay >= 2)
        for (int j = 1; j <= ncol; ++j)
            for (int i = 1; i <= nrow; ++i)
                for (int k = 1; k <= nlay; ++k) {
                    const std::int64_t c = at(j, i, k);
                    const float thksat = dh[c];
                    if (thksat <= 0.0f || icbund[c] == 0) {
                        qz[c] = 0.0f;
                        if (k > 1)
                            qz[c - layer] = 0.0f;
                    } else {
                        // Vertical flows are divided by the plan area only; the thickness is used
                        // just to test for a dry cell.
                        qz[c] = cio::toFloat(double(qz[c]) / (double(delr[j - 1]) * delc[i - 1]));
                    }
                }
    // Storage is divided by the saturated cell volume, delr*delc*thickness.
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i)
            for (int j = 1; j <= ncol; ++j) {
                const std::int64_t c = at(j, i, k);
                const float thksat = dh[c];
                if (thksat <= 0.0f || icbund[c] == 0)
                    qsto[c] = 0.0f;
                else
                    qsto[c] = cio::toFloat(double(qsto[c]) / (double(delr[j - 1]) * delc[i - 1] * thksat));
            }

    // 8. Status of the other components.
    if (ncomp == 1)
        return;
    // Every other component takes the first component's status unless its own status is negative.
    // For example, ib=0 with icbund[c]=-1 becomes 1, while ib=-2 with icbund[c]=5 stays -2.
    for (std::int64_t c = 0; c < nodes; ++c)
        for (int m = 1; m < ncomp; ++m) {
            std::int32_t& ib = icbund[c + m * nodes];
            // The absolute value is taken in 64 bits and capped, so a first-component status of
            // INT32_MIN still fits.
            if (ib >= 0)
                ib = static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(icbund[c]), INT32_MAX));
            else if (icbund[c] == 0)
                ib = 0;
        }
}

} // namespace vesk

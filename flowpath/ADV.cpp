/*
 * Reads and checks the advection input, reserves the particle arrays, and tracks one particle
 * through the grid. adv3al reads the first record, checks it, echoes it and reserves slices of X
 * and IX by advancing isum and isum2. adv3rp echoes the options again and reads the
 * scheme-dependent records into AD. adv3sv runs the tracking loop: each step calls sadv3m, which
 * calls moveParticle; that may call vrk4, moves along x then y with moveAlong, and handles z
 * inline. Positions and cell indices live in the caller's arrays, and moveParticle also writes
 * pd.ZMAX.
 */
#include "ADV.h"

#include "Quotient.h"

#include "cio/FastForms.h"
#include "cio/FloatMath.h"
#include "cio/NumberForms.h"
#include "cio/TextOut.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace vesk {

namespace {

const char* const kVersion = "1.0";

// Gives the echo line for a scheme code. An out-of-range mixelm gives an empty string, so callers
// print no scheme line. For mixelm 0, nadvfd 2 selects the central scheme and any other value
// selects upstream.
std::string schemeLine(int mixelm, int nadvfd)
{
    switch (mixelm) {
    case 1: return " ADVECTION IS SOLVED WITH THE [MOC] SCHEME";
    case 2: return " ADVECTION IS SOLVED WITH THE [MMOC] SCHEME";
    case 3: return " ADVECTION IS SOLVED WITH THE HYBRID [MOC]/[MMOC] SCHEME";
    case 0:
        return nadvfd == 2 ? " ADVECTION IS SOLVED WITH THE CENTRAL FINITE DIFFERENCE SCHEME"
                           : " ADVECTION IS SOLVED WITH THE UPSTREAM FINITE DIFFERENCE SCHEME";
    case -1: return " ADVECTION IS SOLVED WITH THE ULTIMATE SCHEME";
    default: return {};
    }
}

std::string courantLine(float percel)
{
    return " COURANT NUMBER ALLOWED IN SOLVING THE ADVECTION TERM =" + cio::formatG(percel, 10, 3);
}

// Declared noreturn, so a caller goes on only after a successful read.
[[noreturn]] void badRecord(Io& io, int unit, const std::string& why)
{
    cio::fieldFail(io, unit, "invalid value in advection input, " + why);
}

} // namespace

// Outputs are mixelm, mxpart, percel, nadvfd and the array starts in p. isum and isum2 must point
// at the next free element of X and IX on entry.
void adv3al(Io& io, int inadv, int iout, std::int64_t& isum, std::int64_t& isum2, int ncol, int nrow, int nlay,
            int mcomp, int& mixelm, int& mxpart, float& percel, int& nadvfd, AdvPointers& p,
            const std::array<bool, 10>& trnop)
{
    io.put(iout, std::string(" ADV3 -- ADVECTION PACKAGE,") + " VER " + kVersion +
                     ", JUNE 1998, INPUT READ FROM UNIT" + cio::formatI(inadv, 3));

    // Record 1; when the four-field read fails, the same line as three fields.
    const std::string rec = readRecord(io, inadv);
    // Holds the message from whichever field read failed last, for badRecord.
    std::string why;
    std::int32_t m = 0, mx = 0, nf = 0;
    float pc = 0;
    if (fieldInt(rec, 1, 10, m, &why) && fieldReal(rec, 11, 10, 0, pc, &why) &&
        fieldInt(rec, 21, 10, mx, &why) && fieldInt(rec, 31, 10, nf, &why)) {
        nadvfd = nf;
    } else if (!(fieldInt(rec, 1, 10, m, &why) && fieldReal(rec, 11, 10, 0, pc, &why) &&
                 fieldInt(rec, 21, 10, mx, &why))) {
        badRecord(io, inadv, why);
    }
    // The outputs are written only after one of the two reads has succeeded.
    mixelm = m;
    percel = pc;
    mxpart = mx;

    // Finite differences accept only 1 or 2, and any other value becomes 1. Particle schemes
    // always use 1. The ULTIMATE scheme (-1) keeps whatever was read.
    if (mixelm == 0 && nadvfd != 1 && nadvfd != 2)
        nadvfd = 1;
    if (mixelm > 0)
        nadvfd = 1;

    // Printed before the range check, so a bad mixelm shows only the error lines.
    const std::string scheme = schemeLine(mixelm, nadvfd);
    if (!scheme.empty())
        io.put(iout, scheme);
    if (mixelm < -1 || mixelm > 3) {
        io.say("");
        io.say(" ERROR: INPUT VALUE FOR [MIXELM] =" + cio::formatI(mixelm, 3));
        io.say(" ENTER A VALUE BETWEEN -1 AND 3");
        stopRun(io);
    }
    io.put(iout, courantLine(percel));
    // The negated comparison rejects NaN as well as values up to 1e-5.
    if (!(percel > 1.0E-5f)) {
        io.say("");
        io.say(" ERROR: COURANT NUMBER [PERCEL] MUST BE >0.");
        io.say(" ENTER A VALID VALUE OF [PERCEL] IN ADVECTION INPUT FILE.");
        stopRun(io);
    }
    // The cap to 1.0 applies to explicit finite differences only when the fifth entry of trnop is
    // false.
    if (mixelm == 0 && !trnop[4] && percel > 1.0f) {
        io.say("");
        io.say(" WARNING: COURANR NUMBER [PERCEL] MUST NOT EXCEED 1.0");
        io.say(" FOR THE EXPLICIT FINITE-DIFFERENCE SCHEME; RESET TO DEFAULT OF 1.0.");
        percel = 1.0f;
    }
    if (mixelm < 0 && percel > 1.0f) {
        io.say("");
        io.say(" WARNING: COURANT NUMBER [PERCEL] MUST NOT EXCEED 1.0");
        io.say(" FOR THE 3RD-ORDER ULTIMATE SCHEME; RESET TO DEFAULT OF 1.0.");
        percel = 1.0f;
    }
    // Only MOC and hybrid are checked; MMOC (2) still reserves particle arrays from mxpart below.
    if (mixelm == 1 || mixelm == 3) {
        io.put(iout, " MAXIMUM NUMBER OF MOVING PARTICLES ALLOWED =" + cio::formatI(mxpart, 8));
        if (mxpart <= 0) {
            io.say("");
            io.say(" ERROR: MAXIMUM NUMBER OF PARTICLES MUST BE >0  FOR MOC/HMOC SOLUTION OPTION");
            io.say(" ENTER A VALID VALUE FOR [MXPART] IN ADVECTION INPUT FILE");
            stopRun(io);
        }
    }

    // A negative particle count reserves nothing.
    const std::int64_t np = countMul(mxpart, mcomp);
    const std::int64_t nodes = countMul(countMul(ncol, nrow), nlay);
    const bool particles = mixelm > 0;
    // Snapshots used to report how many elements this package took.
    const std::int64_t x0 = isum, ix0 = isum2;
    // Each reserve sets the pointer to the current sum and advances it. Example: ncol 50, nrow 1,
    // nlay 3, mixelm 1, mxpart 1000, mcomp 1 gives IX 150+1000+0+1000 = 2150 and X
    // 1000+0+1000+2000 = 4000.
    reserve(isum2, p.LCCHEK, particles ? countMul(nodes, mcomp) : 0);
    reserve(isum2, p.LCINDX, particles && ncol > 1 ? np : 0);
    reserve(isum2, p.LCINDY, particles && nrow > 1 ? np : 0);
    // Unlike the other arrays, LCINDZ is sized np with no scheme or layer condition.
    reserve(isum2, p.LCINDZ, np);
    reserve(isum, p.LCXP, particles && ncol > 1 ? np : 0);
    reserve(isum, p.LCYP, particles && nrow > 1 ? np : 0);
    reserve(isum, p.LCZP, particles && nlay > 1 ? np : 0);
    reserve(isum, p.LCCNPT, particles ? countMul(2, np) : 0);

    io.put(iout, " " + cio::formatI(isum - x0, 10) + " ELEMENTS OF THE  X ARRAY USED BY THE ADV PACKAGE");
    io.put(iout, " " + cio::formatI(isum2 - ix0, 10) + " ELEMENTS OF THE IX ARRAY USED BY THE ADV PACKAGE");
    io.put(iout, "");
}

// Records are read in file order, each only for the schemes that use it. One record for schemes 1
// to 3 (ITRACK, WD), one for 1 or 3 (particle counts), one for 2 or 3 (sink particles) and one for
// 3 (DCHMOC). Reading them in any other order would misassign the fields.
void adv3rp(Io& io, int in, int iout, int ncol, int nrow, int nlay, int mcomp, int mixelm, int mxpart, int nadvfd,
            std::int32_t* ncount, AD& ad)
{
    std::string why;
    io.put(iout, "");
    io.put(iout, "");
    io.put(iout, " ADVECTION SOLUTION OPTIONS");
    io.put(iout, " " + std::string(26, '-'));
    io.put(iout, "");
    const std::string scheme = schemeLine(mixelm, nadvfd);
    if (!scheme.empty())
        io.put(iout, scheme);
    // Reads ad.PERCEL, so the caller must have copied in the value adv3al left in percel.
    io.put(iout, courantLine(ad.PERCEL));
    if (mixelm > 0)
        io.put(iout, " MAXIMUM NUMBER OF MOVING PARTICLES ALLOWED =" + cio::formatI(mxpart, 8));

    if (mixelm >= 1 && mixelm <= 3) {
        const std::string rec = readRecord(io, in);
        std::int32_t itrack = 0;
        if (!fieldInt(rec, 1, 10, itrack, &why) || !fieldReal(rec, 11, 10, 0, ad.WD, &why))
            badRecord(io, in, why);
        ad.ITRACK = itrack;
        // Any tracking code other than 1, 2 or 3 falls back to 1.
        if (itrack == 1) {
            io.put(iout, " METHOD FOR PARTICLE TRACKING IS [1ST ORDER]");
        } else if (itrack == 2) {
            io.put(iout, " METHOD FOR PARTICLE TRACKING IS [4TH ORDER]");
        } else if (itrack == 3) {
            io.put(iout, " METHOD FOR PARTICLE TRACKING IS [MIXED ORDER]");
        } else {
            io.put(iout, " METHOD FOR PARTICLE TRACKING IS UNDEFINED.");
            io.put(iout, " THE 1ST ORDER METHOD IS USED AS DEFAULT.");
            ad.ITRACK = 1;
        }
        io.put(iout, " CONCENTRATION WEIGHTING FACTOR [WD] =" + cio::formatF(ad.WD, 10, 3));
        // A WD below the floor is raised to it, for example 0.3 becomes 0.5.
        if (ad.WD < 0.5f) {
            io.put(iout, " ERROR: [WD] MUST BE GREATER OR EQUAL TO 0.5;");
            io.put(iout, "        THE DEFAULT VALUE OF 0.5 IS USED.");
            ad.WD = 0.5f;
        }
    } else {
        // Schemes without particles get WD 0.
        ad.WD = 0.0f;
    }

    if (mixelm == 1 || mixelm == 3) {
        const std::string rec = readRecord(io, in);
        if (!(fieldReal(rec, 1, 10, 0, ad.DCEPS, &why) && fieldInt(rec, 11, 10, ad.NPLANE, &why) &&
              fieldInt(rec, 21, 10, ad.NPL, &why) && fieldInt(rec, 31, 10, ad.NPH, &why) &&
              fieldInt(rec, 41, 10, ad.NPMIN, &why) && fieldInt(rec, 51, 10, ad.NPMAX, &why)))
            badRecord(io, in, why);
        // Not read from input; it is always 1.
        ad.SRMULT = 1.0f;
        io.put(iout, " THE CONCENTRATION GRADIENT CONSIDERED NEGLIGIBLE [DCEPS] =" + cio::formatG(ad.DCEPS, 15, 7));
        // A plane count above zero places particles on planes; zero or less places them randomly.
        if (ad.NPLANE > 0)
            io.put(iout, " INITIAL PARTICLES ARE PLACED ON " + cio::formatI(ad.NPLANE, 2) +
                             " VERTICAL PLANE(S) WITHIN CELL BLOCK");
        else
            io.put(iout, " INITIAL PARTICLES ARE PLACED RANDOMLY WITHIN CELL BLOCK");
        io.put(iout, " PARTICLE NUMBER PER CELL IF DCCELL =< DCEPS =" + cio::formatI(ad.NPL, 5));
        io.put(iout, " PARTICLE NUMBER PER CELL IF DCCELL  > DCEPS =" + cio::formatI(ad.NPH, 5));
        io.put(iout, " MINIMUM PARTICLE NUMBER ALLOWD PER CELL     =" + cio::formatI(ad.NPMIN, 5));
        io.put(iout, " MAXIMUM PARTICLE NUMBER ALLOWD PER CELL     =" + cio::formatI(ad.NPMAX, 5));
        io.put(iout, " MULTIPLIER OF PARTICLE NUMBER AT SOURCE     =" + cio::formatG(ad.SRMULT, 10, 3));
    }

    if (mixelm == 2 || mixelm == 3) {
        const std::string rec = readRecord(io, in);
        if (!(fieldInt(rec, 1, 10, ad.INTERP, &why) && fieldInt(rec, 11, 10, ad.NLSINK, &why) &&
              fieldInt(rec, 21, 10, ad.NPSINK, &why)))
            badRecord(io, in, why);
        // This line is printed whatever value INTERP holds.
        io.put(iout, " SCHEME FOR CONCENTRATION INTERPOLATION IS [LINEAR]");
        io.put(iout, " PARTICLES FOR APPROXIMATING A SINK CELL IN THE [MMOC] SCHEME");
        if (ad.NLSINK > 0)
            io.put(iout, " ARE PLACED ON " + cio::formatI(ad.NLSINK, 2) + " VERTICAL PLANE(S) WITHIN CELL BLOCK");
        else
            io.put(iout, " ARE PLACED RANDOMLY WITHIN CELL BLOCK");
        io.put(iout, " NUMBER OF PARTICLES USED TO APPROXIMATE A SINK CELL IN THE [MMOC] SCHEME =" +
                         cio::formatI(ad.NPSINK, 4));
    }

    if (mixelm == 3) {
        const std::string rec = readRecord(io, in);
        if (!fieldReal(rec, 1, 10, 0, ad.DCHMOC, &why))
            badRecord(io, in, why);
        io.put(iout, " CRITICAL CONCENTRATION GRADIENT USED IN THE \"HMOC\" SCHEME [DCHMOC] =" +
                         cio::formatG(ad.DCHMOC, 11, 4));
        io.put(iout, " THE \"MOC\"  SOLUTION IS USED WHEN DCCELL  > DCHMOC");
        io.put(iout, " THE \"MMOC\" SOLUTION IS USED WHEN DCCELL =< DCHMOC");
    }

    // ncount must hold at least mcomp entries.
    for (int c = 0; c < mcomp; ++c)
        ncount[c] = 0;
    // A negative seed equal to the node count: 50 × 40 × 3 cells gives -6000. The product is
    // formed in 64 bits and then narrowed to int.
    ad.ISEED = -static_cast<int>(static_cast<std::int64_t>(ncol) * nrow * nlay);
}

// ---------------------------------------------------------------- tracking

namespace {

// The step's small routines are written into their callers: each trial point
// waits on the one before, and a call costs as much as the work it does.
#define VESK_STEP_INLINE [[gnu::always_inline]] inline

// Cell index from a uniform spacing: truncation toward zero plus one, kept in 1..n.
VESK_STEP_INLINE int uniformIndex(double pos, double width, int n)
{
    // Example: pos 2.5, width 1 gives 2+1 = 3. A negative pos such as -0.5 truncates to 0 and
    // becomes cell 1, and a pos past the last face is clamped to n.
    const std::int64_t c = truncQuotient(pos, width, 1.0 / width) + 1;
    return static_cast<int>(std::clamp<std::int64_t>(c, 1, n));
}

// Cell of a trial point: the first cell whose high face lies beyond it. A
// direction of one cell gives that cell by either method.
VESK_STEP_INLINE void locate(const float pt[3], const TrackGrid& g, const PD& pd, int& jp, int& ip, int& kp)
{
    // The scans start at cell 1. A point beyond every high face keeps the default, the last cell.
    if (g.ncol == 1) {
        jp = 1;
    } else if (pd.UNIDX) {
        jp = uniformIndex(pt[0], g.delr[0], g.ncol);
    } else {
        jp = g.ncol;
        for (int j = 1; j <= g.ncol; ++j)
            if (double(g.xbc[j - 1]) + 0.5 * g.delr[j - 1] > pt[0]) {
                jp = j;
                break;
            }
    }
    if (g.nrow == 1) {
        ip = 1;
    } else if (pd.UNIDY) {
        ip = uniformIndex(pt[1], g.delc[0], g.nrow);
    } else {
        ip = g.nrow;
        for (int i = 1; i <= g.nrow; ++i)
            if (double(g.ybc[i - 1]) + 0.5 * g.delc[i - 1] > pt[1]) {
                ip = i;
                break;
            }
    }
    if (g.nlay == 1) {
        kp = 1;
    } else if (pd.UNIDZ) {
        // The uniform layer thickness is taken from layer 1 of the column and row found above, so
        // jp and ip must be set first.
        kp = uniformIndex(pt[2], g.dz[g.at(jp, ip, 1)], g.nlay);
    } else {
        kp = g.nlay;
        for (int k = 1; k <= g.nlay; ++k) {
            const std::int64_t c = g.at(jp, ip, k);
            if (double(g.zbc[c]) + 0.5 * g.dz[c] > pt[2]) {
                kp = k;
                break;
            }
        }
    }
}

// Velocity at pt in cell (j, i, k), by linear interpolation between the faces;
// only directions with more than one cell are set.
VESK_STEP_INLINE void velocityAt(const float pt[3], int j, int i, int k, const TrackGrid& g, const float* reta,
                                  float v[3])
{
    // Divides by porosity times retardation. alpha is the fraction of the cell crossed from its
    // low face. Example: w 10, xbc 15, x 12 gives alpha 0.2 and flow 0.2·qx[c] + 0.8·qx[c-1]. In
    // the first cell the low-face flow counts as zero. Components for one-cell directions are left
    // untouched.
    const std::int64_t c = g.at(j, i, k);
    const double d = double(g.prsity[c]) * reta[c];
    const double dRecip = 1.0 / d;
    if (g.ncol > 1) {
        const double w = g.delr[j - 1];
        const float alpha = narrowQuotient(double(pt[0]) - g.xbc[j - 1] + 0.5 * w, w, 1.0 / w);
        double flow = double(alpha) * g.qx[c];
        if (j > 1)
            flow += (1.0 - alpha) * g.qx[c - 1];
        v[0] = narrowQuotient(flow, d, dRecip);
    }
    if (g.nrow > 1) {
        const double w = g.delc[i - 1];
        const float alpha = narrowQuotient(double(pt[1]) - g.ybc[i - 1] + 0.5 * w, w, 1.0 / w);
        double flow = double(alpha) * g.qy[c];
        if (i > 1)
            flow += (1.0 - alpha) * g.qy[c - g.ncol];
        v[1] = narrowQuotient(flow, d, dRecip);
    }
    if (g.nlay > 1) {
        // The wetted part of the cell is dh measured up from its bottom face. alpha is raised to 0
        // above that level but is not capped at 1.
        const float upface = cio::toFloat(double(g.zbc[c]) + 0.5 * g.dz[c] - g.dh[c]);
        float alpha = cio::toFloat((double(pt[2]) - upface) / g.dh[c]);
        if (alpha < 0.0f)
            alpha = 0.0f;
        double flow = double(alpha) * g.qz[c];
        // This offset addresses the same column and row one layer up.
        if (k > 1)
            flow += (1.0 - alpha) * g.qz[c - static_cast<std::int64_t>(g.ncol) * g.nrow];
        v[2] = narrowQuotient(flow, d, dRecip);
    }
}

VESK_STEP_INLINE bool activeAt(const TrackGrid& g, int j, int i, int k)
{
    return g.icbund[g.at(j, i, k)] != 0;
}

} // namespace

// Runge-Kutta in four stages: v2 at p + dt/2·v, v3 at p + dt/2·v2 and v4 at p + dt·v3, then v = (v
// + 2(v2+v3) + v4)/6. A trial point in an inactive cell leaves that stage unchanged: v2 or v3
// stays zero, and v4 stays equal to v2.
void vrk4(float p[3], float v[3], float dt, int /*j0*/, int /*i0*/, int /*k0*/, const TrackGrid& g, const float* reta,
          const PD& pd)
{
    const float dthalf = cio::toFloat(0.5 * dt);
    float vt[3] = {0, 0, 0}, vm[3] = {0, 0, 0}, pt[3];
    int jp, ip, kp;

    for (int c = 0; c < 3; ++c)
        pt[c] = cio::toFloat(double(p[c]) + double(dthalf) * v[c]);
    locate(pt, g, pd, jp, ip, kp);
    if (activeAt(g, jp, ip, kp))
        velocityAt(pt, jp, ip, kp, g, reta, vt);

    for (int c = 0; c < 3; ++c)
        pt[c] = cio::toFloat(double(p[c]) + double(dthalf) * vt[c]);
    locate(pt, g, pd, jp, ip, kp);
    if (activeAt(g, jp, ip, kp))
        velocityAt(pt, jp, ip, kp, g, reta, vm);

    // The trial point must use vm before it is overwritten with v2+v3.
    for (int c = 0; c < 3; ++c) {
        pt[c] = cio::toFloat(double(p[c]) + double(dt) * vm[c]);
        vm[c] = cio::toFloat(double(vt[c]) + vm[c]);
    }
    locate(pt, g, pd, jp, ip, kp);
    if (activeAt(g, jp, ip, kp))
        velocityAt(pt, jp, ip, kp, g, reta, vt);

    for (int c = 0; c < 3; ++c)
        v[c] = narrowQuotient(double(v[c]) + vt[c] + 2.0 * vm[c], 6.0, 1.0 / 6.0);
}

namespace {

// One horizontal direction of the mover: move, reflect, clamp and find the
// new cell. Returns true when the particle left its cell.
struct Axis {
    const float* centre;  // XBC or YBC
    const float* width;   // DELR or DELC
    int n;                // NCOL or NROW
    float extent;         // XMAX or YMAX
    // When set, the cell comes from uniformIndex with width[0].
    bool uniform;
};

// Returns false at once if pos stays within the half-width of cell. Otherwise the domain edge wins
// over a face: beyond extent, pos reflects about extent; past a face into an inactive neighbour,
// it reflects about that face; below 0, it is mirrored. pos is then clamped to [0, extent].
// Example: centre 15, width 10, pos 21 with cell+1 inactive becomes 19, and the call still returns
// true. The non-uniform scan starts at from and runs with the step's sign; if no cell matches,
// cell keeps its value.
template <class Inactive>
bool moveAlong(const Axis& a, float& pos, float vel, float dt, int from, int& cell, const Inactive& inactive)
{
    pos = cio::toFloat(double(pos) + double(vel) * dt);
    // d is taken before any reflection, so the branches below test the unreflected position.
    const double d = double(pos) - a.centre[cell - 1];
    const double h = double(a.width[cell - 1]) / 2.0;
    if (-h <= d && d < h)
        return false;
    if (pos > a.extent) {
        pos = cio::toFloat(2.0 * a.extent - pos);
    } else if (d > h) {
        if (cell < a.n && inactive(cell + 1))
            pos = cio::toFloat(2.0 * (a.centre[cell - 1] + h) - pos);
    } else if (pos < 0.0f) {
        pos = -pos;
    } else if (d < -h && cell > 1 && inactive(cell - 1)) {
        pos = cio::toFloat(2.0 * (a.centre[cell - 1] - h) - pos);
    }
    if (pos > a.extent)
        pos = a.extent;
    if (pos < 0.0f)
        pos = 0.0f;
    if (a.uniform) {
        cell = std::min(a.n, uniformIndex(pos, a.width[0], a.n));
    } else {
        const double step = double(vel) * dt;
        auto inside = [&](int c) {
            return double(a.centre[c - 1]) - a.width[c - 1] / 2.0 <= pos &&
                   pos < double(a.centre[c - 1]) + a.width[c - 1] / 2.0;
        };
        if (step < 0) {
            for (int c = from; c >= 1; --c)
                if (inside(c)) {
                    cell = c;
                    break;
                }
        } else if (step > 0) {
            for (int c = from; c <= a.n; ++c)
                if (inside(c)) {
                    cell = c;
                    break;
                }
        }
    }
    return true;
}

// A trace line of the mover: the free-form line of its seven values.
void traceLine(cio::TextOut& out, int kind, int j, int i, float qx, float qy, float x, float y)
{
    char b[128];
    char* e = b;
    *e++ = ' ';
    e = cio::putListInt(e, kind);
    *e++ = ' ';
    e = cio::putListInt(e, j);
    *e++ = ' ';
    e = cio::putListInt(e, i);
    *e++ = ' ';
    e = cio::putListReal(e, qx);
    *e++ = ' ';
    e = cio::putListReal(e, qy);
    *e++ = ' ';
    e = cio::putListReal(e, x);
    *e++ = ' ';
    e = cio::putListReal(e, y);
    *e++ = '\n';
    out.write(std::string_view(b, static_cast<std::size_t>(e - b)));
}

} // namespace

// itrack 2, or itrack 3 in a cell whose icbund is negative or 1000 to 1030, replaces the start
// velocity with vrk4's. x moves before y, so the y inactive test uses the new column jp. Only the
// y result is returned.
bool moveParticle(const TrackGrid& g, float p[3], int jj, int ii, int kk, int& jp, int& ip, int& kp, float dt,
                  const float* reta, PD& pd, int itrack)
{
    float v[3] = {0, 0, 0};
    velocityAt(p, jj, ii, kk, g, reta, v);
    const std::int32_t ib = g.icbund[g.at(jj, ii, kk)];
    if (itrack == 2 || (itrack == 3 && (ib < 0 || (ib >= 1000 && ib <= 1030))))
        vrk4(p, v, dt, jj, ii, kk, g, reta, pd);

    jp = jj;
    ip = ii;
    kp = kk;
    bool leftRow = false;
    if (g.ncol >= 2) {
        const Axis ax{g.xbc, g.delr, g.ncol, pd.XMAX, pd.UNIDX};
        moveAlong(ax, p[0], v[0], dt, jj, jp, [&](int j) { return g.icbund[g.at(j, ip, kp)] == 0; });
    }
    if (g.nrow >= 2) {
        const Axis ay{g.ybc, g.delc, g.nrow, pd.YMAX, pd.UNIDY};
        leftRow = moveAlong(ay, p[1], v[1], dt, ii, ip, [&](int i) { return g.icbund[g.at(jp, i, kp)] == 0; });
    }
    if (g.nlay >= 2) {
        const double move = double(v[2]) * dt;
        p[2] = cio::toFloat(p[2] + move);
        const std::int64_t cOld = g.at(jj, ii, kk), cNew = g.at(jp, ip, kk);
        // When the new column's cell at layer kk differs in centre or thickness, the offset from
        // the old centre is rescaled by the thickness ratio. Example: old zbc 5, dz 10, new zbc 6,
        // dz 20, start 7, move 1 gives cf (8-1-5)·20/10 = 4 and p 6+4+1 = 11.
        if ((std::fabs(double(g.zbc[cNew]) - g.zbc[cOld]) > 1.0E-5 ||
             std::fabs(double(g.dz[cNew]) - g.dz[cOld]) > 1.0E-5) &&
            g.dz[cOld] > 0.0f) {
            const float cf = cio::toFloat((double(p[2]) - move - g.zbc[cOld]) * g.dz[cNew] / g.dz[cOld]);
            p[2] = cio::toFloat(double(g.zbc[cNew]) + cf + move);
        }
        const double d = double(p[2]) - g.zbc[cNew];
        const double h = double(g.dz[cNew]) / 2.0;
        if (!(-h <= d && d < h)) {
            // Layer 1 holds the lowest z, so zmin is the top face and ZMAX, kept in pd, is the
            // bottom face of the column.
            const std::int64_t top = g.at(jp, ip, 1), bottom = g.at(jp, ip, g.nlay);
            const float zmin = cio::toFloat(double(g.zbc[top]) - g.dz[top] / 2.0);
            pd.ZMAX = cio::toFloat(double(g.zbc[bottom]) + g.dz[bottom] / 2.0);
            if (p[2] > pd.ZMAX) {
                p[2] = cio::toFloat(2.0 * pd.ZMAX - p[2]);
            } else if (d > h) {
                // The inactive-neighbour tests use layers kk±1 in the new column.
                if (kk < g.nlay && g.icbund[g.at(jp, ip, kk + 1)] == 0)
                    p[2] = cio::toFloat(2.0 * (g.zbc[cNew] + h) - p[2]);
            } else if (p[2] < zmin) {
                p[2] = cio::toFloat(2.0 * zmin - p[2]);
            } else if (d < -h && kk > 1 && g.icbund[g.at(jp, ip, kk - 1)] == 0) {
                p[2] = cio::toFloat(2.0 * (g.zbc[cNew] - h) - p[2]);
            }
            if (p[2] > pd.ZMAX)
                p[2] = pd.ZMAX;
            if (p[2] < 0.0f)
                p[2] = 0.0f;
            if (pd.UNIDZ) {
                kp = std::min(g.nlay, uniformIndex(p[2], g.dz[top], g.nlay));
            } else {
                auto inside = [&](int k) {
                    const std::int64_t c = g.at(jp, ip, k);
                    return double(g.zbc[c]) - g.dz[c] / 2.0 <= p[2] && p[2] < double(g.zbc[c]) + g.dz[c] / 2.0;
                };
                if (move < 0) {
                    for (int k = kk; k >= 1; --k)
                        if (inside(k)) {
                            kp = k;
                            break;
                        }
                } else if (move > 0) {
                    for (int k = kk; k <= g.nlay; ++k)
                        if (inside(k)) {
                            kp = k;
                            break;
                        }
                }
            }
        }
    }
    return leftRow;
}

// Only directions with more than one cell are loaded and stored back. The others keep the values
// from the loop start: the first cell's centre and index 1. Before each move a kind 0 line shows
// the start cell's flows, and after a row change a kind 2 line shows layer 1 of the new cell.
void sadv3m(Io& io, int iout, const TrackGrid& g, int /*mxpart*/, int ncount, float* xp, float* yp, float* zp,
            std::int32_t* indexx, std::int32_t* indexy, std::int32_t* indexz, float dtrans, const float* reta,
            PD& pd, int itrack)
{
    cio::TextOut& listing = io.out(iout);
    float p[3] = {g.xbc[0], g.ybc[0], g.zbc[0]};
    int jj = 1, ii = 1, kk = 1;
    for (int n = 0; n < ncount; ++n) {
        if (g.ncol > 1) {
            p[0] = xp[n];
            jj = indexx[n];
        }
        if (g.nrow > 1) {
            p[1] = yp[n];
            ii = indexy[n];
        }
        if (g.nlay > 1) {
            p[2] = zp[n];
            kk = indexz[n];
        }
        const std::int64_t c = g.at(jj, ii, kk);
        traceLine(listing, 0, jj, ii, g.qx[c], g.qy[c], p[0], p[1]);

        int jp = jj, ip = ii, kp = kk;
        // The vertical move changes neither x nor y, so trace line 2 may follow it.
        if (moveParticle(g, p, jj, ii, kk, jp, ip, kp, dtrans, reta, pd, itrack)) {
            const std::int64_t c2 = g.at(jp, ip, 1);
            traceLine(listing, 2, jp, ip, g.qx[c2], g.qy[c2], p[0], p[1]);
        }
        if (g.ncol > 1) {
            xp[n] = p[0];
            indexx[n] = jp;
        }
        if (g.nrow > 1) {
            yp[n] = p[1];
            indexy[n] = ip;
        }
        if (g.nlay > 1) {
            zp[n] = p[2];
            indexz[n] = kp;
        }
    }
}

// Refills with ones only when the size changes, and otherwise returns the existing buffer. The
// pointer stays valid until a call with a different size.
const float* TrackWork::reta(std::int64_t nodes)
{
    if (reta_.size() != static_cast<std::size_t>(nodes))
        reta_.assign(static_cast<std::size_t>(nodes), 1.0f);
    return reta_.data();
}

// Starts the particle at z 0 in layer 1 and writes one track record at time 0, then one per step.
// A step ends the track on reaching trktim, a non-finite position, column and row both alternating
// between two cells, ending within trkeps of the source, reaching the centre of the first or last
// column or row, entering an inactive cell, or time that no longer grows.
void adv3sv(Io& io, int iout, const TrackGrid& g, int /*mcomp*/, int& icomp, int /*mixelm*/, int mxpart, float* xp,
            float* yp, float* zp, std::int32_t* indexx, std::int32_t* indexy, std::int32_t* indexz, float dtrans,
            int itrk, float trktim, int isrc, int jsrc, float xsrc, float ysrc, float trkeps, PD& pd, int itrack,
            TrackWork& work)
{
    const float* reta = work.reta(static_cast<std::int64_t>(g.ncol) * g.nrow * g.nlay);
    icomp = 1;
    const int ncount = 1;

    xp[0] = xsrc;
    yp[0] = ysrc;
    zp[0] = 0.0f;
    indexx[0] = jsrc;
    indexy[0] = isrc;
    indexz[0] = 1;
    // Constant, so the trkeps test measures distance from the source, not from the last step.
    const float xprev = xsrc, yprev = ysrc;
    float time = 0.0f;
    // Histories of the last four columns and rows. Zero means not yet filled, and the >0 tests
    // keep the oscillation check off for the first four steps.
    int jp1 = 0, jp2 = 0, jp3 = 0, jp4 = 0, ip1 = 0, ip2 = 0, ip3 = 0, ip4 = 0;

    cio::TextOut& track = io.out(itrk);
    // Each record is x and y as F15.2 and time as F15.1, 46 bytes in all.
    auto record = [&](float t) {
        char b[48];
        char* e = cio::putF(b, xp[0], 15, 2);
        e = cio::putF(e, yp[0], 15, 2);
        e = cio::putF(e, t, 15, 1);
        *e++ = '\n';
        track.write(std::string_view(b, static_cast<std::size_t>(e - b)));
    };
    record(time);

    bool finish = false;
    // time is the end of the step about to be taken. Example: dtrans 10 and trktim 25 run steps
    // ending at 10 and 20; 30 stops the loop.
    time += dtrans;

    // No velocity is defined in an inactive cell: the track ends there.
    auto inactiveHere = [&]() {
        // Clamped so stored indices outside the grid still address a cell.
        const int j = std::clamp<int>(indexx[0], 1, g.ncol), i = std::clamp<int>(indexy[0], 1, g.nrow),
                  k = std::clamp<int>(indexz[0], 1, g.nlay);
        if (g.icbund[g.at(j, i, k)] != 0)
            return false;
        io.put(iout, " PARTICLE IN INACTIVE CELL AT LAYER=" + cio::formatI(k, 3) + " ROW=" + cio::formatI(i, 5) +
                         " COLUMN=" + cio::formatI(j, 5) + "; TRACKING ENDS HERE.");
        return true;
    };
    // A start in an inactive cell writes only the time-0 record.
    if (inactiveHere())
        finish = true;

    while (time <= trktim && !finish) {
        const float lastX = xp[0], lastY = yp[0];
        sadv3m(io, iout, g, mxpart, ncount, xp, yp, zp, indexx, indexy, indexz, dtrans, reta, pd, itrack);

        if (!std::isfinite(xp[0]) || !std::isfinite(yp[0])) {
            io.put(iout, " PARTICLE POSITION IS NOT A FINITE NUMBER AFTER THE STEP ENDING AT TIME =" +
                             cio::formatG(time, 15, 7) + "; TRACKING ENDS HERE.");
            // Restores the last finite position and stops without a record for this step.
            xp[0] = lastX;
            yp[0] = lastY;
            break;
        }

        jp4 = jp3;
        jp3 = jp2;
        jp2 = jp1;
        jp1 = indexx[0];
        ip4 = ip3;
        ip3 = ip2;
        ip2 = ip1;
        ip1 = indexy[0];
        // Example: columns 5,6,5,6 with rows 3,4,3,4 end the track. A column alternating alone is
        // not enough.
        if (jp1 == jp3 && jp2 == jp4 && ip1 == ip3 && ip2 == ip4 && jp1 != jp2 && ip1 != ip2 && jp1 > 0 &&
            jp2 > 0 && jp3 > 0 && jp4 > 0 && ip1 > 0 && ip2 > 0 && ip3 > 0 && ip4 > 0)
            finish = true;

        const double dx = double(xp[0]) - xprev, dy = double(yp[0]) - yprev;
        const float pdist = cio::toFloat(std::sqrt(dx * dx + dy * dy));
        if (!(pdist > trkeps))
            finish = true;

        // The bounds are the first and last cell centres, and the negated tests also stop on NaN.
        if (!(xp[0] < g.xbc[g.ncol - 1]) || !(xp[0] > g.xbc[0]))
            finish = true;
        if (!(yp[0] < g.ybc[g.nrow - 1]) || !(yp[0] > g.ybc[0]))
            finish = true;

        // Tested only when no other test has ended the track, so its message appears only then.
        if (!finish && inactiveHere())
            finish = true;

        // Written on the final step too.
        record(time);

        const float next = time + dtrans;
        // In float, time 1e8 plus dtrans 1 rounds back to 1e8, so the loop would never end without
        // this test.
        if (!finish && !(next > time)) {
            io.put(iout, " THE TIME STEP NO LONGER ADVANCES THE TRACKING TIME AT TIME =" + cio::formatG(time, 15, 7) +
                             "; TRACKING ENDS HERE.");
            break;
        }
        time = next;
    }
}

} // namespace vesk

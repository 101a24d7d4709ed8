/*
 * Runs one flowpath computation. File names and the print answer come from standard input. btn3df,
 * btn3al, fmi3al and adv3al then advance two element counters: isum for the float array X and
 * isum2 for the integer array IX. Along the way they record where each array begins. X and IX are
 * allocated only after the totals pass the LENX/LENIX test and the memory limit, so every routine
 * that reads data into them (btn3rp, adv3rp, fmi3rp1) must come after that point. The source point
 * and tracking controls from vesk.in then go to adv3sv, with a TrackGrid of views into X and IX,
 * and adv3sv writes the track to unit 15.
 */
#include "MAIN.h"

#include "ADV.h"
#include "BTN.h"
#include "FMI.h"
#include "cio/NumberForms.h"
#include "cio/TextOut.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace vesk {

// Each loop adds widths, so xint is the far edge of column j, and found keeps the first column
// whose edge reaches xsrc. Example: delr = {10, 10, 10} and xsrc = 15 give edges 10, 20 and 30, so
// jsrc = 2; xsrc = 10 gives 1.
void btnsrc(int ncol, int nrow, const float* delr, const float* delc, int& isrc, int& jsrc, float xsrc, float ysrc)
{
    float xint = 0.0f;
    bool found = false;
    for (int j = 1; j <= ncol; ++j) {
        xint = xint + delr[j - 1];
        if (!found && xint >= xsrc) {
            jsrc = j;
            found = true;
        }
    }
    // A point beyond the last edge, or a NaN coordinate (every comparison fails), takes the last
    // column.
    if (!found)
        jsrc = ncol;
    float yint = 0.0f;
    found = false;
    for (int i = 1; i <= nrow; ++i) {
        yint = yint + delc[i - 1];
        if (!found && yint >= ysrc) {
            isrc = i;
            found = true;
        }
    }
    // A point beyond the last row edge takes row 1, not nrow as columns do.
    if (!found)
        isrc = 1;
}

namespace {

// Pairs calloc with free, so the work arrays are released however runVesk is left, including
// through the error stops.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// MemAvailable of the system, or 0 when it cannot be told.
std::int64_t systemAvailableBytes()
{
    // Each line is read as name, number, unit, and MemAvailable is given in kB. A missing file, a
    // parse failure before that line, or no such line yields 0, which runVesk takes as "do not
    // check".
    std::ifstream f("/proc/meminfo");
    std::string key;
    std::int64_t kb = 0;
    std::string unit;
    while (f >> key >> kb >> unit) {
        if (key == "MemAvailable:")
            return kb * 1024;
    }
    return 0;
}

} // namespace

void runVesk(Io& io, const RunLimits& limits)
{
    io.say("+Quorvantis V1.0");
    io.say(" Flowpath tracking developed by Quillot");
    io.say("");

    std::string flname;
    // Unit 16 receives the listing that every later package writes; unit 1 is the basic transport
    // input.
    openfl(io, 16, 0, flname, 0, "Standard Output File:         ");
    openfl(io, 1, 1, flname, 0, "Basic Transport Input File:   ");

    std::int64_t isum = 1, isum2 = 1, nodes = 0;
    int ncol = 0, nrow = 0, nlay = 0, nper = 0;
    std::array<bool, 10> trnop{};
    std::string tunit, lunit, munit;
    // btn3df reads the grid size and the package switches; trnop[0] decides below whether
    // advection input is read at all.
    btn3df(io, 1, 16, isum, isum2, ncol, nrow, nlay, nper, trnop, tunit, lunit, munit, nodes);
    const bool advection = trnop[0];

    if (advection)
        openfl(io, 2, 1, flname, 0, "Advection Input File:         ");
    openfl(io, -10, 1, flname, 0, "Flow-Transport Link File:     ");

    io.say(" Print Contents of Flow-Transport Link File for Checking (y/n)? ");
    std::string answer;
    if (!std::getline(io.cin, answer))
        ioFail("end of file on standard input while reading the answer to the print question");
    // Only the first character counts, so "yes" gives 'Y'. An empty line, a leading blank or a
    // lone carriage return (a CRLF line) gives 'N'; lower case passes unchanged to fmi3rp1.
    char fprt = answer.empty() ? 'N' : answer[0];
    if (fprt == ' ' || fprt == '\r')
        fprt = 'N';

    const int nsol = 1;
    BtnPointers bp;
    btn3al(io, 1, 16, isum, isum2, ncol, nrow, nlay, nsol, bp);

    FmiState fmi;
    int nperfl = 0, iss = 1, iver = 1;
    // Reads the link-file header on unit 10; iss and iver come back from it and go on to fmi3rp1.
    fmi3al(io, 10, 16, trnop, nperfl, iss, iver, fmi);

    AD ad;
    AdvPointers ap;
    int mixelm = 0, mxpart = 0, nadvfd = 0;
    // Without advection, mixelm and mxpart stay 0, and the particle check below stops the run.
    if (advection)
        adv3al(io, 2, 16, isum, isum2, ncol, nrow, nlay, nsol, mixelm, mxpart, ad.PERCEL, nadvfd, ap, trnop);

    const std::int64_t isumx = isum, isumix = isum2;
    io.put(16, " " + std::string(64, '.'));
    io.put(16, " " + cio::formatI(isumx, 10) + " ELEMENTS OF THE  X ARRAY USED OUT OF " + cio::formatI(LENX, 10));
    io.put(16, " " + cio::formatI(isumix, 10) + " ELEMENTS OF THE IX ARRAY USED OUT OF " + cio::formatI(LENIX, 10));
    io.put(16, " " + std::string(64, '.'));
    io.put(16, " ");
    bool tooLarge = false;
    // Both limits are tested before stopping, so the listing names each array that is too small.
    if (isumx > LENX) {
        io.put(16, " ****** X ARRAY MUST BE DIMENSIONED LARGER ******");
        tooLarge = true;
    }
    if (isumix > LENIX) {
        io.put(16, " ****** IX ARRAY MUST BE DIMENSIONED LARGER ******");
        tooLarge = true;
    }
    if (tooLarge)
        stopRun(io);

    // The work arrays, zero-filled; the request is checked before any memory is touched.
    const std::int64_t bytes = 4 * (isumx + 1) + 4 * (isumix + 1);
    // A positive limit overrides the system figure; if both are 0 the size is not checked and
    // calloc alone decides. The +1 per array covers counters that start at 1: isum 4101 and isum2
    // 3611 ask for 4*4102 + 4*3612 = 30856 bytes.
    const std::int64_t avail = limits.memoryBytes > 0 ? limits.memoryBytes : systemAvailableBytes();
    std::unique_ptr<float, FreeDeleter> xMem;
    std::unique_ptr<std::int32_t, FreeDeleter> ixMem;
    if (avail <= 0 || bytes <= avail) {
        xMem.reset(static_cast<float*>(std::calloc(static_cast<std::size_t>(isumx + 1), sizeof(float))));
        // IX is attempted only when X succeeded; a null from either ends the run.
        if (xMem)
            ixMem.reset(static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(isumix + 1), sizeof(std::int32_t))));
    }
    if (!xMem || !ixMem) {
        io.say(cio::listText("STOP.  NOT ENOUGH MEMORY"));
        stopRun(io);
    }
    float* X = xMem.get();
    std::int32_t* IX = ixMem.get();

    float thkmin = 0.0f;
    PD pd;
    // Fills the grid arrays at the offsets btn3al laid out and sets thkmin and pd, which fmi3rp1
    // and the tracking use.
    btn3rp(io, 1, 16, ncol, nrow, nlay, nsol, IX + bp.LCLAYC, X + bp.LCDELR, X + bp.LCDELC, X + bp.LCHTOP,
           X + bp.LCDZ, X + bp.LCPR, IX + bp.LCIB, thkmin, X + bp.LCXBC, X + bp.LCYBC, X + bp.LCZBC, pd);

    std::vector<std::int32_t> ncount(static_cast<std::size_t>(nsol), 0);
    if (advection)
        adv3rp(io, 2, 16, ncol, nrow, nlay, nsol, mixelm, mxpart, nadvfd, ncount.data(), ad);

    float dtrack = 0.0f, dtrack2 = 0.0f;
    // Reads a single flow step, period 1 step 1, from the link file into the arrays passed; no
    // later step is read.
    fmi3rp1(io, 10, 16, 1, 1, ncol, nrow, nlay, nsol, fprt, IX + bp.LCLAYC, IX + bp.LCIB, pd.HORIGN, X + bp.LCH,
            X + bp.LCPR, X + bp.LCDELR, X + bp.LCDELC, X + bp.LCDZ, X + bp.LCXBC, X + bp.LCYBC, X + bp.LCZBC,
            X + bp.LCQSTO, X + bp.LCCOLD, X + bp.LCCNEW, X + bp.LCRETA, X + bp.LCQX, X + bp.LCQY, X + bp.LCQZ,
            dtrack, dtrack2, thkmin, iss, iver, fmi);

    // Source point and tracking controls.
    if (!io.openIn(14, "vesk.in"))
        ioFail("cannot open vesk.in");
    cio::TextIn& src = io.in(14);
    float xsrc = 0, ysrc = 0, trktim = 0, dtrans = 0, trkeps = 0;
    // Three list reads in order: source x and y, total tracking time and step, then tolerance. The
    // first status that is not Ok skips the rest and is reported.
    cio::IoStat st = src.list(xsrc, ysrc);
    if (st == cio::IoStat::Ok)
        st = src.list(trktim, dtrans);
    if (st == cio::IoStat::Ok)
        st = src.list(trkeps);
    if (st != cio::IoStat::Ok)
        ioFail(src.describe(st));

    // The negated comparison also refuses NaN, and isfinite refuses infinity.
    if (!(dtrans > 0.0f) || !std::isfinite(dtrans)) {
        io.say("");
        io.say(" ERROR: THE TIME STEP OF THE TRACKING MUST BE >0 IN vesk.in; READ" + cio::formatG(dtrans, 15, 7));
        stopRun(io);
    }
    // The particle lives in the particle arrays of a particle scheme.
    if (!advection || mixelm < 1 || mixelm > 3 || mxpart < 1) {
        io.say("");
        io.say(" ERROR: PARTICLE TRACKING NEEDS THE ADVECTION PACKAGE WITH A PARTICLE SCHEME:");
        io.say(" SWITCH ON PACKAGE 1 IN [BTN] INPUT FILE AND SET [MIXELM] = 1, 2 OR 3 AND [MXPART] >0");
        io.say(" IN ADVECTION INPUT FILE.");
        stopRun(io);
    }

    // The track file is created only after every check has passed.
    if (!io.openOut(15, "vesk.dat"))
        ioFail("cannot create vesk.dat");

    int isrc = 1, jsrc = 1;
    // btnsrc sets both indices in every case, so their initial 1s are never used.
    btnsrc(ncol, nrow, X + bp.LCDELR, X + bp.LCDELC, isrc, jsrc, xsrc, ysrc);

    // An array laid out with no elements gets a private element instead of
    // sharing the next array's first one.
    float fx = 0, fy = 0, fz = 0;
    std::int32_t nx = 0, ny = 0, nz = 0;
    // Each particle array's length is the gap to the next offset, in the order XP, YP, ZP, CNPT
    // and INDX, INDY, INDZ, with the end of IX after INDZ. One layer gives LCCNPT == LCZP, so zp
    // points at fz.
    float* xp = ap.LCYP > ap.LCXP ? X + ap.LCXP : &fx;
    float* yp = ap.LCZP > ap.LCYP ? X + ap.LCYP : &fy;
    float* zp = ap.LCCNPT > ap.LCZP ? X + ap.LCZP : &fz;
    std::int32_t* indx = ap.LCINDY > ap.LCINDX ? IX + ap.LCINDX : &nx;
    std::int32_t* indy = ap.LCINDZ > ap.LCINDY ? IX + ap.LCINDY : &ny;
    std::int32_t* indz = isumix > ap.LCINDZ ? IX + ap.LCINDZ : &nz;

    // Views into X and IX only; the grid must not outlive the work arrays.
    TrackGrid g;
    g.ncol = ncol;
    g.nrow = nrow;
    g.nlay = nlay;
    g.icbund = IX + bp.LCIB;
    g.delr = X + bp.LCDELR;
    g.delc = X + bp.LCDELC;
    g.dz = X + bp.LCDZ;
    g.xbc = X + bp.LCXBC;
    g.ybc = X + bp.LCYBC;
    g.zbc = X + bp.LCZBC;
    g.dh = X + bp.LCH;
    g.prsity = X + bp.LCPR;
    g.qx = X + bp.LCQX;
    g.qy = X + bp.LCQY;
    g.qz = X + bp.LCQZ;
    int icomp = 1;
    TrackWork work;
    // Track records go to unit 15 and trace lines to the listing on 16.
    adv3sv(io, 16, g, nsol, icomp, mixelm, mxpart, xp, yp, zp, indx, indy, indz, dtrans, 15, trktim, isrc, jsrc,
           xsrc, ysrc, trkeps, pd, ad.ITRACK, work);

    // Units are closed while X and IX are still held; the arrays are freed on return.
    io.closeAll();
}

} // namespace vesk

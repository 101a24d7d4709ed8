// The contour program frame: MAIN, con, nodloc.

#include "con.h"

#include "drwcon.h"

#include "cio/AsciiGrid.h"
#include "cio/FloatMath.h"
#include "cio/NumberForms.h"
#include "cio/Program.h"

#include <algorithm>
#include <span>

namespace contour {

void mainProgram(const std::string& folder, cio::TextOut& console)
{
    // Static so the work arrays hold LENX and LENIX elements off the stack; both are refilled with
    // zeros on every call, so a repeated call starts from the same state.
    static float X[LENX];
    static std::int32_t IX[LENIX];

    // All four files are opened before anything is read. The outputs are
    // created even when an input is missing, so that no lines of an earlier
    // run are left behind in CONTOUR.bln.
    cio::TextIn in, grd;
    cio::TextOut out, bln;
    // Each open's error text is saved before the outputs are created, and the error is thrown only
    // once CONTOUR.out and CONTOUR.bln have been created.
    const bool inOk = in.open(cio::inFolder(folder, "CONTOUR.in"));
    const std::string inErr = in.errorText();
    const bool grdOk = grd.open(cio::inFolder(folder, "CONTOUR.grd"));
    const std::string grdErr = grd.errorText();
    out.mustCreate(cio::inFolder(folder, "CONTOUR.out"));
    bln.mustCreate(cio::inFolder(folder, "CONTOUR.bln"));
    if (!inOk)
        throw cio::IoError(inErr);
    if (!grdOk)
        throw cio::IoError(grdErr);

    cio::GridHeader h;
    const cio::IoStat st = cio::readGridHeaderFree(grd, h);
    if (st != cio::IoStat::Ok)
        throw cio::IoError(grd.describe(st));
    // Widened to 64 bits so that nx * ny below cannot wrap: 65536 x 65536 gives 4294967296 rather
    // than 0, and the size checks refuse it.
    const std::int64_t nx = h.nx, ny = h.ny;
    if (nx < 1 || ny < 1) {
        console.line(cio::listText("   ***GRID SIZE NX =", h.nx, "NY =", h.ny, "IS NOT VALID***"));
        cio::stop(1);
    }

    // Work array layout (1-based starts).
    const std::int64_t lcz = 1;
    // Each start follows the one before: z takes nx*ny reals, then delx nx, dely ny, xloc nx and
    // yloc ny. For nx = ny = 157 the starts are 24650, 24807, 24964 and 25121, and isumx = 25121 +
    // 157 - 1 = 25277, the last element used, which is above LENX.
    const std::int64_t lcdelx = lcz + nx * ny;
    const std::int64_t lcdely = lcdelx + nx;
    const std::int64_t lcxloc = lcdely + ny;
    const std::int64_t lcyloc = lcxloc + nx;
    const std::int64_t isumx = lcyloc + ny - 1;
    // IX holds the branch map and then iout, nx*ny integers each; for 159 x 159 this gives isumix
    // = 2 * 25281 = 50562.
    const std::int64_t lcibrm = 1;
    const std::int64_t lciout = lcibrm + nx * ny;
    const std::int64_t isumix = lciout + nx * ny - 1;
    // Both overflow messages are printed before stopping: the X message here, then the IX message
    // and its stop, and only after that the stop for X alone.
    if (isumx > LENX) {
        console.line(" " + cio::formatI(isumx, 7) + " ELEMENTS IN THE X ARRAY HAVE BEEN USED OUT OF" + cio::formatI(LENX, 7));
        console.line(cio::listText("   ***X ARRAY MUST BE DIMENSIONED LARGER***"));
    }
    if (isumix > LENIX) {
        console.line(" " + cio::formatI(isumix, 7) + " ELEMENTS IN THE IX ARRAY HAVE BEEN USED OUT OF" + cio::formatI(LENIX, 7));
        console.line(cio::listText("   ***IX ARRAY MUST BE DIMENSIONED LARGER***"));
        cio::stop(1);
    }
    if (isumx > LENX)
        cio::stop(1);

    // Zeroing also leaves delx or dely at 0 where con does not fill them, for a single column or
    // row.
    std::fill(std::begin(X), std::end(X), 0.0f);
    std::fill(std::begin(IX), std::end(IX), 0);

    console.line(cio::listText("Contouring groundwater data..."));
    console.flush();

    // The starts are 1-based, so each slice begins at index start - 1.
    con(&X[lcz - 1], &X[lcdelx - 1], &X[lcdely - 1], &X[lcxloc - 1], &X[lcyloc - 1],
        &IX[lcibrm - 1], &IX[lciout - 1], h.nx, h.ny, in, grd, out, bln,
        h.xmin, h.xmax, h.ymin, h.ymax, console);

    in.close();
    grd.close();
    out.close();
    bln.close();
}

void con(float* z, float* delx, float* dely, float* xloc, float* yloc,
         std::int32_t* ibrmap, std::int32_t* iout, int nx, int ny,
         cio::TextIn& in, cio::TextIn& grd, cio::TextOut& /*out*/, cio::TextOut& bln,
         float xmin, float xmax, float ymin, float ymax, cio::TextOut& console)
{
    const int ixf = 1, ixl = nx, iyf = 1, iyl = ny;

    // The spacing is worked out in double and rounded once to float. With a single node there is
    // no spacing. For xmin 0, xmax 155 and nx 156, dx = 1.
    if (nx >= 2) {
        const float dx = cio::toFloat((static_cast<double>(xmax) - xmin) / (nx - 1));
        std::fill(delx, delx + nx, dx);
    }
    if (ny >= 2) {
        const float dy = cio::toFloat((static_cast<double>(ymax) - ymin) / (ny - 1));
        std::fill(dely, dely + ny, dy);
    }
    nodloc(delx, dely, xloc, yloc, nx, ny, xmin, ymin);

    for (int j = 1; j <= ny; ++j) {
        // File row j lands at z + (j-1)*nx, so the first row read belongs to yloc[0] = ymin. A
        // short or bad row throws before any level is read.
        const cio::IoStat st = cio::readGridRowFree(grd, std::span<float>(z + static_cast<std::size_t>(j - 1) * nx, nx));
        if (st != cio::IoStat::Ok)
            throw cio::IoError(grd.describe(st));
    }

    float clev[MAXLEV] = {};
    std::int32_t nlevs = 0;
    // Levels beyond MAXLEV are left unread in CONTOUR.in. A count of zero or less reads no level
    // and traces nothing, so CONTOUR.bln stays empty.
    in.mustList(nlevs);
    if (nlevs > MAXLEV) {
        console.line(cio::listText("   ***ONLY THE FIRST", MAXLEV, "OF", nlevs, "LEVELS ARE CONTOURED***"));
        nlevs = MAXLEV;
    }
    if (nlevs > 0)
        in.mustList(std::span<float>(clev, static_cast<std::size_t>(nlevs)));

    const std::size_t nodes = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // points copies iout into ibrmap at the start of every level, so zeros here mean every branch
    // starts unused.
    std::fill(iout, iout + nodes, 0);

    if (nlevs > 0) {
        BlnFile unit(bln);
        drwcon(nx, ny, z, xloc, yloc, clev, nlevs, ibrmap, iout, ixf, ixl, iyf, iyl, unit);
    }
}

void nodloc(const float* delx, const float* dely, float* xloc, float* yloc,
            int nx, int ny, float xmin, float ymin)
{
    // Each coordinate is the previous one plus its spacing, rounded to float at every step, so
    // rounding errors add up: ten steps of 0.1f from 0 need not end at exactly 1. delx[0] and
    // dely[0] are never read.
    xloc[0] = xmin;
    for (int i = 2; i <= nx; ++i)
        xloc[i - 1] = cio::toFloat(static_cast<double>(xloc[i - 2]) + delx[i - 1]);
    yloc[0] = ymin;
    for (int j = 2; j <= ny; ++j)
        yloc[j - 1] = cio::toFloat(static_cast<double>(yloc[j - 2]) + dely[j - 1]);
}

} // namespace contour

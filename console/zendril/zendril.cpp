// ZENDRIL: reads a head grid whose nodes are the cell centres of a one-layer
// model, echoes the grid header to ZENDRIL.out and writes the steady Darcy
// flows across the cell faces as a flow-transport link file.

#include "cio/AsciiGrid.h"
#include "cio/FloatMath.h"
#include "cio/LinkFile.h"
#include "cio/NumberForms.h"
#include "cio/Program.h"
#include "cio/TextIn.h"
#include "cio/TextOut.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// These are the largest accepted column and row counts: 2000 passes and 2001 is refused.
constexpr std::int32_t MAXCOL = 2000;
constexpr std::int32_t MAXROW = 2000;

// Holds only what wrmt3 and the spacing calculation need; z is stored north row first, whatever
// the file order.
struct Grid {
    std::int32_t nx = 0, ny = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    std::vector<float> z;  // z[(j-1)*nx + (i-1)]: column i, model row j (1 = north)
};

// Reads the head grid (strict form), checks its size and echoes the header.
void rdgrd(const std::string& gridName, std::int32_t maxcol, std::int32_t maxrow,
           cio::TextOut& echo, Grid& g)
{
    cio::TextIn in;
    in.mustOpen(gridName);
    cio::GridHeader h;
    cio::IoStat st = cio::readGridHeaderStrict(in, h);
    if (st != cio::IoStat::Ok)
        throw cio::IoError(in.describe(st));

    // Both refusals write their message into ZENDRIL.out and close it so the text reaches the
    // file. They then stop with status 1 before any value row is read.
    if (h.nx > maxcol || h.ny > maxrow) {
        echo.line(cio::listText(" ERROR - number of cols or rows was ",
                                "greater than the maximum number allowed."));
        echo.close();
        cio::stop(1);
    }
    // One column or one row leaves the cell width in that direction undefined.
    if (h.nx < 2 || h.ny < 2) {
        echo.line(cio::listText(" ERROR - the grid needs at least 2 columns and 2 rows."));
        echo.close();
        cio::stop(1);
    }

    echo.line(cio::formatI(h.nx, 10) + cio::formatI(h.ny, 10));
    echo.line(cio::formatF(h.xmin, 15, 3) + cio::formatF(h.xmax, 15, 3));
    echo.line(cio::formatF(h.ymin, 15, 3) + cio::formatF(h.ymax, 15, 3));
    echo.line(cio::formatF(h.zmin, 15, 3) + cio::formatF(h.zmax, 15, 3));
    // Flushing here keeps the echoed header in ZENDRIL.out even if reading the value rows below
    // throws.
    echo.flush();

    g.nx = h.nx;
    g.ny = h.ny;
    g.xmin = h.xmin;
    g.xmax = h.xmax;
    g.ymin = h.ymin;
    g.ymax = h.ymax;
    g.z.assign(std::size_t(g.nx) * std::size_t(g.ny), 0.0f);
    // NorthFirst stores the file's first (YMIN) row as model row ny, so model row 1 is the north
    // edge.
    st = cio::readGridValuesStrict(in, h, g.z, cio::GridRows::NorthFirst);
    if (st != cio::IoStat::Ok)
        throw cio::IoError(in.describe(st));
}

// Computes THKSAT, QXX and QYY and writes the link file.
void wrmt3(std::int32_t nx, std::int32_t ny, const std::string& linkName, float dx, float dy,
           const std::vector<float>& z, float hk, std::int32_t nper, float thk)
{
    const std::size_t n = std::size_t(nx) * std::size_t(ny);
    // THKSAT is the constant -111 at every node. QXX and QYY start at 0, so the east column and
    // south row keep zero flow.
    std::vector<float> thksat(n, -111.0f);
    std::vector<float> qxx(n, 0.0f), qyy(n, 0.0f);
    const double rdx = 1.0 / double(dx);
    const double rdy = 1.0 / double(dy);
    auto at = [nx](std::int32_t i, std::int32_t j) { return std::size_t(j - 1) * std::size_t(nx) + std::size_t(i - 1); };
    // QXX(i, j) is the flow from node i to node i+1 across their shared face: HK times the head
    // drop over dx, times the face length dy, times THK. It is positive when head falls eastward;
    // a drop of 1 with dx = dy = 100, HK 2.5 and THK 10 gives 25.
    for (std::int32_t j = 1; j <= ny; ++j)
        for (std::int32_t i = 1; i <= nx - 1; ++i)
            qxx[at(i, j)] = cio::toFloat(double(hk) * (double(z[at(i, j)]) - double(z[at(i + 1, j)])) * rdx
                                         * double(dy) * double(thk));
    // QYY(i, j) is the flow from model row j to row j+1, positive when head falls southward, with
    // dx as the face length.
    for (std::int32_t j = 1; j <= ny - 1; ++j)
        for (std::int32_t i = 1; i <= nx; ++i)
            qyy[at(i, j)] = cio::toFloat(double(hk) * (double(z[at(i, j)]) - double(z[at(i, j + 1)])) * rdy
                                         * double(dx) * double(thk));

    cio::LinkWriter out;
    out.mustCreate(linkName);
    cio::LinkHeader h;
    h.version = "MT3D";
    h.mtchd = 1;
    h.iss = 1;
    h.nperfl = nper;
    out.writeHeader(h);
    // The same three arrays are written for every period, so periods differ only in kper; NPER 0
    // leaves the header alone.
    for (std::int32_t kper = 1; kper <= nper; ++kper) {
        out.writeTerm({kper, 1, nx, ny, 1, "THKSAT"}, thksat);
        if (nx >= 2)
            out.writeTerm({kper, 1, nx, ny, 1, "QXX"}, qxx);
        if (ny >= 2)
            out.writeTerm({kper, 1, nx, ny, 1, "QYY"}, qyy);
    }
    out.close();
}

void zendril()
{
    float hk = 0, unused = 0, thk = 0;
    std::int32_t nper = 0;
    std::string gridName, linkName;

    cio::TextIn in;
    in.mustOpen("ZENDRIL.in");
    in.mustList(hk);
    in.mustList(nper);
    // Captured right after NPER is read, so the message names NPER's own line.
    const std::string nperAt = "(" + in.name() + ", line " + std::to_string(in.lineNumber()) + ")";
    in.mustList(unused, thk);
    in.mustList(cio::chars(gridName, 50));
    in.mustList(cio::chars(linkName, 50));
    in.close();
    // Checked before ZENDRIL.out is created, so a refused run leaves any earlier echo file
    // untouched.
    if (nper < 0) {
        cio::TextOut con;
        con.attach(stdout, "console");
        con.line(cio::listText("ERROR - NPER =", int(nper), "is negative " + nperAt));
        cio::stop(1);
    }

    cio::TextOut echo;
    echo.mustCreate("ZENDRIL.out");

    Grid g;
    rdgrd(gridName, MAXCOL, MAXROW, echo, g);
    echo.close();

    // Nodes are cell centres, so the spacing is the range over nx - 1 intervals: 100 to 400 over 4
    // columns gives 100. rdgrd guarantees nx and ny are at least 2, so the divisor is never zero.
    const float dx = cio::toFloat((double(g.xmax) - double(g.xmin)) / double(g.nx - 1));
    const float dy = cio::toFloat((double(g.ymax) - double(g.ymin)) / double(g.ny - 1));

    wrmt3(g.nx, g.ny, linkName, dx, dy, g.z, hk, nper, thk);
}

} // namespace

int main()
{
    return cio::runProgram("ZENDRIL", zendril);
}

// MORVIK: moves the track of VESK.dat (model frame: origin at the outer
// north-west corner of the grid, y southwards) into the map frame of the head
// grid and writes it as the blanking-line file VESK.bln.

#include "cio/FloatMath.h"
#include "cio/NumberForms.h"
#include "cio/Program.h"
#include "cio/TextIn.h"
#include "cio/TextOut.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void morvik()
{
    std::int32_t nx = 0, ny = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;

    cio::TextIn grd;
    grd.mustOpen("ZENDRIL.out");
    grd.mustList(nx, ny);
    grd.mustList(xmin, xmax);
    grd.mustList(ymin, ymax);
    grd.close();

    // One column or one row leaves the corner undefined.
    if (nx < 2 || ny < 2) {
        cio::TextOut con;
        con.attach(stdout, "console");
        con.line(cio::listText(" ERROR - the grid in ZENDRIL.out needs at least 2 columns and 2 rows."));
        cio::stop(1);
    }

    const double dx = (double(xmax) - double(xmin)) / double(nx - 1);
    const double dy = (double(ymax) - double(ymin)) / double(ny - 1);
    const double x0 = double(xmin) - dx / 2.0;
    const double y0 = double(ymax) + dy / 2.0;

    // Every point of the track is kept.
    std::vector<float> x, y, v;
    cio::TextIn dat;
    dat.mustOpen("VESK.dat");
    for (;;) {
        float px = 0, py = 0, pv = 0;
        cio::IoStat st = dat.list(px, py, pv);
        if (st == cio::IoStat::End)
            break;
        if (st != cio::IoStat::Ok)
            throw cio::IoError(dat.describe(st));
        x.push_back(px);
        y.push_back(py);
        v.push_back(pv);
    }
    dat.close();

    cio::TextOut bln;
    bln.mustCreate("VESK.bln");
    bln.line(cio::formatI(std::int64_t(x.size()), 10));
    for (std::size_t k = 0; k < x.size(); ++k) {
        const float mx = cio::toFloat(x0 + double(x[k]));
        const float my = cio::toFloat(y0 - double(y[k]));
        bln.line(cio::formatF(mx, 15, 2) + cio::formatF(my, 15, 2) + cio::formatF(v[k], 15, 1));
    }
    bln.close();
}

} // namespace

int main()
{
    return cio::runProgram("MORVIK", morvik);
}

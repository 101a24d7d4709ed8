// HEXLAR: writes the flow field of a one-row, one-layer model with a uniform
// steady flow along the row as a flow-transport link file. Water enters the
// first cell and leaves the last; the same flow crosses every face.

#include "cio/FloatMath.h"
#include "cio/LinkFile.h"
#include "cio/Program.h"
#include "cio/TextIn.h"
#include "cio/TextOut.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t MAXCOL = 100000;

void hexlar()
{
    std::int32_t ncol = 0, nper = 0;
    float width = 0, thk = 0, disch = 0;
    std::string fname;

    cio::TextIn in;
    in.mustOpen("HEXLAR.in");
    in.mustList(ncol, nper);
    const std::string countsAt = "(" + in.name() + ", line " + std::to_string(in.lineNumber()) + ")";
    in.mustList(width, thk);
    in.mustList(disch);
    in.mustList(cio::chars(fname, 50));
    in.close();

    // The arrays hold MAXCOL cells: refuse a row they cannot hold, and a
    // count of periods below zero.
    if (ncol < 1 || ncol > MAXCOL || nper < 0) {
        cio::TextOut con;
        con.attach(stdout, "console");
        if (ncol < 1 || ncol > MAXCOL)
            con.line(cio::listText("ERROR - NCOL =", int(ncol), "is outside 1 to", int(MAXCOL), countsAt));
        else
            con.line(cio::listText("ERROR - NPER =", int(nper), "is negative " + countsAt));
        cio::stop(1);
    }

    const float q = cio::toFloat(double(width) * double(disch) * double(thk));
    std::vector<float> thksat(std::size_t(ncol), -111.0f);
    std::vector<float> qxx(std::size_t(ncol), q);
    qxx[std::size_t(ncol) - 1] = 0.0f;

    cio::LinkWriter out;
    out.mustCreate(fname);
    cio::LinkHeader h;
    h.version = "MT3D";
    h.mtchd = 1;
    h.iss = 1;
    h.nperfl = nper;
    out.writeHeader(h);
    for (std::int32_t kper = 1; kper <= nper; ++kper) {
        out.writeTerm({kper, 1, ncol, 1, 1, "THKSAT"}, thksat);
        if (ncol >= 2)
            out.writeTerm({kper, 1, ncol, 1, 1, "QXX"}, qxx);
        const cio::LinkPoint cnh[2] = {{1, 1, 1, q}, {1, 1, ncol, -q}};
        out.writePointTerm({kper, 1, ncol, 1, 1, "CNH"}, cnh);
    }
    out.close();
}

} // namespace

int main()
{
    return cio::runProgram("HEXLAR", hexlar);
}

// contour: contour lines of the grid CONTOUR.grd at the levels of CONTOUR.in,
// written to CONTOUR.bln in the current folder.

#include "con.h"

#include "cio/Program.h"

#include <cstdio>

int main()
{
    return cio::runProgram("contour", [] {
        cio::TextOut console;
        console.attach(stdout, "console");
        contour::mainProgram("", console);
    });
}

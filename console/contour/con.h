#pragma once
// The contour program: reads CONTOUR.grd and CONTOUR.in from the run folder,
// lays out its work arrays and writes the contour lines to CONTOUR.bln.

#include <cstdint>
#include <string>

#include "cio/TextIn.h"
#include "cio/TextOut.h"

namespace contour {

constexpr std::int64_t LENX = 25000;   // real work array X
constexpr std::int64_t LENIX = 50000;  // integer work array IX
constexpr int MAXLEV = 100;            // level table CLEV

// The program: runs in `folder` (the contour run folder) and writes its console
// lines to `console`. Error stops end through cio::stop / cio::IoError.
void mainProgram(const std::string& folder, cio::TextOut& console);

// Fills the spacings and node coordinates, reads the rows of the grid and the
// levels, and traces them.
void con(float* z, float* delx, float* dely, float* xloc, float* yloc,
         std::int32_t* ibrmap, std::int32_t* iout, int nx, int ny,
         cio::TextIn& in, cio::TextIn& grd, cio::TextOut& out, cio::TextOut& bln,
         float xmin, float xmax, float ymin, float ymax, cio::TextOut& console);

// Node coordinates accumulated from XMIN and YMIN by the spacings.
void nodloc(const float* delx, const float* dely, float* xloc, float* yloc,
            int nx, int ny, float xmin, float ymin);

} // namespace contour

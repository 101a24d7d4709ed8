#pragma once
// ASCII grid files ("DSAA"): line 1 the id, then NX NY, XMIN XMAX, YMIN YMAX,
// ZMIN ZMAX and NY rows of NX values, the first row at YMIN. Blank nodes carry
// 1.70141e38, which no reader treats specially.

#include "cio/TextIn.h"
#include "cio/TextOut.h"

#include <cstdint>
#include <span>
#include <string>

namespace cio {

// The blank value that grid writers put in nodes without a value: the 4-byte
// real with the bit pattern 7EFFFFF8 (1.7014110E38).
float gridBlankValue();

struct GridHeader {
    std::string id;            // line 1 (strict reading keeps its first 10 characters)
    std::int32_t nx = 0, ny = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
};

// Node spacing: (XMAX - XMIN) / (NX - 1) in double. One node along the axis
// divides by zero (infinite, or NaN when the extents are equal); callers that
// cannot use that must check nx/ny first.
double gridDx(const GridHeader& h);
double gridDy(const GridHeader& h);

// ---- Strict reading (the head grid of a flowpath run)
// Line 1 as text, then four free-form reads of two numbers each, every read
// beginning a new line and discarding the rest of its last line.
IoStat readGridHeaderStrict(TextIn& in, GridHeader& h);

enum class GridRows {
    FileOrder,   // values[(r-1)*nx + (i-1)] = i-th value of file row r (row 1 at YMIN)
    NorthFirst,  // file row r stored as row NY - r + 1: row 1 is the north row (YMAX)
};

// Reads the NY rows: each one free-form read of NX values beginning a new
// line; after every row but the last exactly one line is discarded whole.
// values.size() must be at least nx*ny.
IoStat readGridValuesStrict(TextIn& in, const GridHeader& h, std::span<float> values,
                            GridRows order = GridRows::FileOrder);

// ---- Row-wise and header readings (contour, the desktop maps)
// Line 1 as text, then the eight header numbers by one free-form read (they may
// fall on the lines as the writer likes).
IoStat readGridHeaderFree(TextIn& in, GridHeader& h);
// One row: one free-form read of row.size() values beginning a new line
// (empty lines are passed over).
IoStat readGridRowFree(TextIn& in, std::span<float> row);
// All NY rows in file order by readGridRowFree.
IoStat readGridValuesFree(TextIn& in, const GridHeader& h, std::span<float> values);

// ---- Writing (free-form instance, as the model post-processor writes it)
// "DSAA"; one free-form write of NX NY XMIN XMAX YMIN YMAX ZMIN ZMAX; then one
// free-form write per row, rows in file order, no separator lines. Free-form
// writes wrap at lineWidth columns (0: never).
void writeGrid(TextOut& out, const GridHeader& h, std::span<const float> values,
               int lineWidth = 80);

// ---- Strict form writer: five header lines of their own and one empty line
// between rows (a file every reading accepts; used for head grids and tests).
void writeGridStrict(TextOut& out, const GridHeader& h, std::span<const float> values);

} // namespace cio

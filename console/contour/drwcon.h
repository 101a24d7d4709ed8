#pragma once
// Contour tracing: follows every line of each level through the branches of a
// grid and hands the lines, as polylines, to the output unit.

#include <cstdint>

#include "cio/TextOut.h"

namespace contour {

// Receives the polylines. The program writes them to CONTOUR.bln (BlnFile);
// tests and benchmarks may collect them instead.
class PlotUnit {
public:
    virtual ~PlotUnit() = default;
    // One polyline of n points at level cl; xplt/yplt are valid only during the call.
    virtual void plotln(const float* xplt, const float* yplt, int n, float cl) = 0;
};

// Writes polylines in the layout of CONTOUR.bln to an open file.
class BlnFile : public PlotUnit {
public:
    explicit BlnFile(cio::TextOut& f) : f_(f) {}
    void plotln(const float* xplt, const float* yplt, int n, float cl) override;

private:
    cio::TextOut& f_;
};

// The point buffer of one line: longer lines are written in pieces of this size.
constexpr int MAXSEG = 10000;

// The grid as the tracing sees it. Arrays are 1-based in the routines' terms:
// node (i, j) is z[(i-1) + (j-1)*nx], xloc[i-1], yloc[j-1]; ibrmap and iout have
// one entry per node like z.
struct Grid {
    int nx = 0, ny = 0;
    float* z = nullptr;
    const float* xloc = nullptr;
    const float* yloc = nullptr;
    std::int32_t* ibrmap = nullptr;
    const std::int32_t* iout = nullptr;
    int ixf = 1, ixl = 0, iyf = 1, iyl = 0;
};

// Traces the levels clev[0..nlevs-1] in order. Nodes equal to a level are moved
// just off it (permanently); the branch map is overwritten.
void drwcon(int nx, int ny, float* z, const float* xloc, const float* yloc,
            const float* clev, int nlevs, std::int32_t* ibrmap, const std::int32_t* iout,
            int ixf, int ixl, int iyf, int iyl, PlotUnit& bln);

// Resets the branch map and traces every line of level cl.
void points(const Grid& g, float cl, PlotUnit& bln);

// Traces the line through the crossed, unused branch (l, m, ibrn).
void follow(const Grid& g, int l, int m, int ibrn, float cl, PlotUnit& bln);

// Crossing point of level cl on branch (i, j, ibrn).
void coords(const Grid& g, int i, int j, int ibrn, float cl, float& xp, float& yp);

// Writes one polyline in the layout of CONTOUR.bln.
void plotln(cio::TextOut& bln, const float* xplt, const float* yplt, int n, float cl);

} // namespace contour

// Grid files: the values of a solute over the window (topo1) and the redox zone
// values resampled to a grid of the user's size (topo2).

#include "Ostra.h"

#include "cio/AsciiGrid.h"

#include <algorithm>
#include <new>

namespace ostra {

namespace {

// The plane the window lies in; None when no pair of bounds is equal, which leaves no flat
// two-dimensional view.
enum class View { Plan, RowSection, ColumnSection, None };

// Layers are tested first, then rows, then columns, so a window flat in more than one direction
// counts as a plan; a single cell (J1=J2, I1=I2, K1=K2) gives Plan.
View viewOf(int JJJ1, int JJJ2, int III1, int III2, int KKK1, int KKK2)
{
    if (KKK1 == KKK2)
        return View::Plan;
    if (III1 == III2)
        return View::RowSection;
    if (JJJ1 == JJJ2)
        return View::ColumnSection;
    return View::None;
}

// Extents of the window's view: the centres of its outer cells.
cio::GridHeader extents(View view, int NCOL, int NROW, int JJJ1, int JJJ2, int III1,
                        int III2, int KKK1, int KKK2, const float* DISR, const float* DISC,
                        const float* DISL, float YTRANS, float ZTRANS)
{
    auto ydist = [&](int I) { return float(double(YTRANS) - double(DISC[I - 1])); };
    // Elevation is ZTRANS minus the cell centre's depth in DISL, so deeper layers get smaller
    // values.
    auto elev = [&](int J, int I, int K) {
        return float(double(ZTRANS) - double(DISL[cellIndex(NCOL, NROW, J, I, K)]));
    };
    cio::GridHeader h;
    h.id = "DSAA";
    switch (view) {
    case View::Plan:
        h.nx = JJJ2 - JJJ1 + 1;
        h.ny = III2 - III1 + 1;
        // x runs between the centres of the first and last columns of the window.
        h.xmin = DISR[JJJ1 - 1];
        h.xmax = DISR[JJJ2 - 1];
        // y shrinks as the row number grows, so the last row gives ymin and the first row gives
        // ymax.
        h.ymin = ydist(III2);
        h.ymax = ydist(III1);
        break;
    case View::RowSection:
        h.nx = JJJ2 - JJJ1 + 1;
        h.ny = KKK2 - KKK1 + 1;
        h.xmin = DISR[JJJ1 - 1];
        h.xmax = DISR[JJJ2 - 1];
        // The depths come from different columns: the bottom layer at the first column and the top
        // layer at the last column.
        h.ymin = elev(JJJ1, III1, KKK2);
        h.ymax = elev(JJJ2, III1, KKK1);
        break;
    case View::ColumnSection:
        h.nx = III2 - III1 + 1;
        h.ny = KKK2 - KKK1 + 1;
        h.xmin = ydist(III2);
        h.xmax = ydist(III1);
        h.ymin = elev(JJJ1, III2, KKK2);
        h.ymax = elev(JJJ1, III1, KKK1);
        break;
    // Every field apart from id keeps the default of GridHeader.
    case View::None:
        break;
    }
    return h;
}

// The sum is formed in double and rounded once to float; topo2 steps all of its coordinates with
// it.
float fsum(float a, double b) { return float(double(a) + b); }

} // namespace

bool gridWindowFits(int JJJ1, int JJJ2, int III1, int III2, int KKK1, int KKK2)
{
    return viewOf(JJJ1, JJJ2, III1, III2, KKK1, KKK2) != View::None;
}

// Stricter than gridWindowFits. topo2 reads the next column (DISR[JJJ1]), the next row, or layer
// KKK1+1 to get block sizes. Sections therefore need 1 <= KKK1 < NLAY, which also rules out layer
// 0; a plan at layer 0 is still allowed.
bool zoneGridWindowFits(int NCOL, int NROW, int NLAY, int JJJ1, int JJJ2, int III1,
                        int III2, int KKK1, int KKK2)
{
    switch (viewOf(JJJ1, JJJ2, III1, III2, KKK1, KKK2)) {
    case View::Plan:
        return JJJ1 < NCOL && III1 < NROW;
    case View::RowSection:
        return JJJ1 < NCOL && KKK1 >= 1 && KKK1 < NLAY;
    case View::ColumnSection:
        return III1 < NROW && KKK1 >= 1 && KKK1 < NLAY;
    case View::None:
        break;
    }
    return false;
}

void topo1(cio::TextOut& IOUT, int NCOL, int NROW, int NLAY, int JJJ1, int JJJ2,
           int III1, int III2, int KKK1, int KKK2, const float* DISR, const float* DISC,
           const float* DISL, const float* CNEW, float CINACT, float YTRANS, float ZTRANS,
           int /*nsol*/, int msol, int /*ilog*/, const float* ctemp)
{
    // The cell count is formed in 64 bits so that the product of the three dimensions cannot
    // overflow int.
    const std::int64_t nodes = std::int64_t(NCOL) * NROW * NLAY;
    std::vector<float> BUFF;
    std::vector<int> nodeLayer;  // layer of each node's cell (water table)
    try {
        BUFF.assign(nodes, 0.0f);
        nodeLayer.assign(std::size_t(NCOL) * NROW, 1);
    } catch (const std::bad_alloc&) {
        throw cio::IoError("cannot obtain the work grid of " + std::to_string(nodes) + " cells");
    }
    // CNEW holds one block of nodes values per solute, in solute order; msol counts from 1.
    // Blankness is tested on CNEW, but the values written come from ctemp.
    const float* conc = CNEW + (msol - 1) * nodes;
    auto at = [&](int J, int I, int K) { return cellIndex(NCOL, NROW, J, I, K); };
    auto isBlank = [&](int J, int I, int K) {
        const float c = conc[at(J, I, K)];
        return c == CINACT || c == CDRY;
    };

    const View view = viewOf(JJJ1, JJJ2, III1, III2, KKK1, KKK2);
    // Layer 0 means the water table; sections start at layer 1.
    const int K1 = std::max(KKK1, 1);

    // Values of the window.
    if (view == View::Plan && KKK1 == 0) {
        // Water-table plan: each column of cells takes the first layer from the top that is
        // neither inactive nor dry, and falls back to NLAY when every layer is blank. With layers
        // 1 and 2 dry and layer 3 active, K=3. The value goes into the layer-1 slot, and K is kept
        // for the blank test below.
        for (int I = III1; I <= III2; ++I)
            for (int J = JJJ1; J <= JJJ2; ++J) {
                int K = 1;
                while (K < NLAY && isBlank(J, I, K))
                    ++K;
                BUFF[at(J, I, 1)] = ctemp[at(J, I, K)];
                nodeLayer[at(J, I, 1)] = K;
            }
    } else if (view == View::Plan) {
        for (int I = III1; I <= III2; ++I)
            for (int J = JJJ1; J <= JJJ2; ++J)
                BUFF[at(J, I, KKK1)] = ctemp[at(J, I, KKK1)];
    } else if (view == View::RowSection) {
        for (int K = K1; K <= KKK2; ++K)
            for (int J = JJJ1; J <= JJJ2; ++J)
                BUFF[at(J, III1, K)] = ctemp[at(J, III1, K)];
    } else if (view == View::ColumnSection) {
        for (int K = K1; K <= KKK2; ++K)
            for (int I = III1; I <= III2; ++I)
                BUFF[at(JJJ1, I, K)] = ctemp[at(JJJ1, I, K)];
    }

    cio::GridHeader h = extents(view, NCOL, NROW, JJJ1, JJJ2, III1, III2, KKK1, KKK2, DISR,
                                DISC, DISL, YTRANS, ZTRANS);
    // If every node is blank, these start values reach the header unchanged.
    float CMIN = 1.0e30f, CMAX = -1.0e30f;
    const float CBLANK = cio::gridBlankValue();
    std::vector<float> rows;
    // One node: blank for an inactive or dry cell, else counted in CMIN, CMAX.
    auto node = [&](int J, int I, int K, int KRAW) {
        float& v = BUFF[at(J, I, K)];
        if (isBlank(J, I, KRAW)) {
            v = CBLANK;
        } else {
            CMIN = std::min(v, CMIN);
            CMAX = std::max(v, CMAX);
        }
        // Blank nodes are written as the grid's blank value and left out of CMIN and CMAX.
        rows.push_back(v);
    };
    switch (view) {
    case View::Plan: {
        const int LAYER = KKK1 == 0 ? 1 : KKK1;
        // Rows go from III2 up to III1, so the lowest y comes first, matching ymin in extents;
        // columns run left to right.
        for (int I = III2; I >= III1; --I)
            for (int J = JJJ1; J <= JJJ2; ++J)
                node(J, I, LAYER, KKK1 == 0 ? nodeLayer[at(J, I, 1)] : LAYER);
        break;
    }
    case View::RowSection:
        // Layers go from the deepest up, so the lowest elevation comes first.
        for (int K = KKK2; K >= K1; --K)
            for (int J = JJJ1; J <= JJJ2; ++J)
                node(J, III1, K, K);
        break;
    case View::ColumnSection:
        for (int K = KKK2; K >= K1; --K)
            for (int I = III2; I >= III1; --I)
                node(JJJ1, I, K, K);
        break;
    case View::None:
        break;
    }
    h.zmin = CMIN;
    h.zmax = CMAX;
    cio::writeGrid(IOUT, h, rows, 0);
    IOUT.close();
}

void topo2(cio::TextOut& IOUT, int NCOL, int NROW, int NLAY, int JJJ1, int JJJ2,
           int III1, int III2, int KKK1, int KKK2, const float* DISR, const float* DISC,
           const float* DISL, float YTRANS, float ZTRANS, int /*nsol*/, const float* zone,
           int /*mxsol*/, int nxgrid, int nygrid)
{
    // The window's plane picks which zone values are read and how block sizes are found.
    View view = viewOf(JJJ1, JJJ2, III1, III2, KKK1, KKK2);
    // Without a second cell or with no nodes there is nothing to resample.
    if (!zoneGridWindowFits(NCOL, NROW, NLAY, JJJ1, JJJ2, III1, III2, KKK1, KKK2) ||
        nxgrid < 1 || nygrid < 1)
        view = View::None;
    // A plan at layer 0 reads the zone values of layer 1.
    const int LAYER = KKK1 == 0 ? 1 : KKK1;
    auto at = [&](int J, int I, int K) { return cellIndex(NCOL, NROW, J, I, K); };

    // A window that is not resampled keeps these bounds in its header.
    float zmin = 1000.0f, zmax = -1000.0f;
    cio::GridHeader h = extents(view, NCOL, NROW, JJJ1, JJJ2, III1, III2, KKK1, KKK2, DISR,
                                DISC, DISL, YTRANS, ZTRANS);
    auto scan = [&](float v) {
        if (v < zmin)
            zmin = v;
        if (v > zmax)
            zmax = v;
    };
    // The size of one block is the distance from the window's first centre to the next one. The
    // stepping below uses this single size for every block.
    float dxblock = 0, dyblock = 0;
    auto diff = [](float a, float b) { return float(double(a) - double(b)); };
    switch (view) {
    case View::Plan:
        for (int I = III1; I <= III2; ++I)
            for (int J = JJJ1; J <= JJJ2; ++J)
                scan(zone[at(J, I, LAYER)]);
        dxblock = diff(DISR[JJJ1], DISR[JJJ1 - 1]);
        dyblock = diff(DISC[III1], DISC[III1 - 1]);
        break;
    case View::RowSection:
        for (int K = KKK1; K <= KKK2; ++K)
            for (int J = JJJ1; J <= JJJ2; ++J)
                scan(zone[at(J, III1, K)]);
        dxblock = diff(DISR[JJJ1], DISR[JJJ1 - 1]);
        // The block height comes from the spacing of layers KKK1 and KKK1+1 at the last column of
        // the window.
        dyblock = diff(DISL[at(JJJ2, III1, KKK1 + 1)], DISL[at(JJJ2, III1, KKK1)]);
        break;
    case View::ColumnSection:
        for (int K = KKK1; K <= KKK2; ++K)
            for (int I = III1; I <= III2; ++I)
                scan(zone[at(JJJ1, I, K)]);
        dxblock = diff(DISC[III1], DISC[III1 - 1]);
        dyblock = diff(DISL[at(JJJ1, III1, KKK1 + 1)], DISL[at(JJJ1, III1, KKK1)]);
        break;
    case View::None:
        break;
    }

    // The extents grow by half a block on each side, moving them from outer centres to outer
    // faces. Centres 5 and 95 with dxblock 10 give 0 and 100.
    h.xmin = fsum(h.xmin, -0.5 * dxblock);
    h.xmax = fsum(h.xmax, 0.5 * dxblock);
    h.ymin = fsum(h.ymin, -0.5 * dyblock);
    h.ymax = fsum(h.ymax, 0.5 * dyblock);
    // The spacing of the resampled nodes: 0 to 100 with nxgrid 50 gives 2.
    const float dxgrid = float((double(h.xmax) - double(h.xmin)) / nxgrid);
    const float dygrid = float((double(h.ymax) - double(h.ymin)) / nygrid);
    h.nx = view == View::None ? 0 : nxgrid;
    h.ny = view == View::None ? 0 : nygrid;
    h.zmin = zmin;
    h.zmax = zmax;

    // Blocks of the window along x and y; a node past the window's last block
    // takes the last block.
    int jlo = JJJ1, jhi = JJJ2, jstart = JJJ1, jstep = 1;
    // Plans start at row III2 and sections at layer KKK2, both at the lowest y, matching the
    // bottom-up output.
    int ilo = III1, ihi = III2, istart = III2;
    if (view == View::RowSection || view == View::ColumnSection) {
        ilo = KKK1;
        ihi = KKK2;
        istart = KKK2;
    }
    // In a column section x grows toward row III1, so blocks step down from III2.
    if (view == View::ColumnSection) {
        jlo = III1;
        jhi = III2;
        jstart = III2;
        jstep = -1;
    }
    // Clamping keeps a block index that has stepped past either end of the window on the nearest
    // edge block.
    auto value = [&](int jblock, int iblock) {
        const int j = std::clamp(jblock, jlo, jhi);
        const int i = std::clamp(iblock, ilo, ihi);
        switch (view) {
        case View::Plan:
            return zone[at(j, i, LAYER)];
        case View::RowSection:
            return zone[at(j, III1, i)];
        case View::ColumnSection:
            return zone[at(JJJ1, j, i)];
        case View::None:
            break;
        }
        return 0.0f;
    };

    std::vector<float> zgrid;
    if (view != View::None) {
        zgrid.reserve(std::size_t(nxgrid) * nygrid);
        int iblock = istart;
        // ybface is the upper face of the current block. When a node reaches it, the block index
        // moves up one row or layer and the face moves one dyblock further, so each node advances
        // at most one block. With ymin 0, dyblock 10 and dygrid 4, nodes at 0, 4 and 8 stay in the
        // first block and the node at 12 moves to the next.
        float ybface = fsum(h.ymin, dyblock);
        float ycgrid = h.ymin;
        for (int K = 1; K <= nygrid; ++K) {
            if (ycgrid >= ybface) {
                iblock -= 1;
                ybface = fsum(ybface, dyblock);
            }
            int jblock = jstart;
            float xbface = fsum(h.xmin, dxblock);
            float xcgrid = h.xmin;
            for (int J = 1; J <= nxgrid; ++J) {
                if (xcgrid >= xbface) {
                    jblock += jstep;
                    xbface = fsum(xbface, dxblock);
                }
                // Values are stored row by row from the lowest y, each row running left to right.
                zgrid.push_back(value(jblock, iblock));
                xcgrid = fsum(xcgrid, dxgrid);
            }
            ycgrid = fsum(ycgrid, dygrid);
        }
    }
    // A window that is not resampled is still written, with zero nodes and no values.
    cio::writeGrid(IOUT, h, zgrid, 0);
    IOUT.close();
}

} // namespace ostra

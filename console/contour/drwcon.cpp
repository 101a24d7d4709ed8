// Contour tracing: drwcon, points, follow, coords, plotln.

#include "drwcon.h"

#include <cmath>
#include <string_view>

#include "cio/FastForms.h"
#include "cio/FloatMath.h"

namespace contour {

namespace {

inline std::size_t node(const Grid& g, int i, int j)
{
    // Maps 1-based (i, j) to the row-major index, with i fastest. With nx = 156, node(1,1) = 0,
    // node(2,1) = 1 and node(1,2) = 156. The sizes are widened before multiplying.
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(g.nx);
}

// A branch is crossed unless both of its nodes lie on the same side of the level.
inline bool crossed(const Grid& g, int i, int j, int ibrn, float cl)
{
    const float z1 = g.z[node(g, i, j)];
    // Branch 1 runs from node (i, j) to (i+1, j) and branch 2 runs to (i, j+1). A node exactly on
    // the level counts as a crossing.
    const float z2 = ibrn == 1 ? g.z[node(g, i + 1, j)] : g.z[node(g, i, j + 1)];
    return !((z1 > cl && z2 > cl) || (z1 < cl && z2 < cl));
}

inline bool used(const Grid& g, int i, int j, int ibrn)
{
    // Branch 1 adds 1 and branch 2 adds 2 to the node's entry, so 3 means both are used. mark adds
    // ibrn once per branch, because follow marks only branches it has found unused.
    const std::int32_t v = g.ibrmap[node(g, i, j)];
    return ibrn == 1 ? (v % 2 != 0) : (v / 2 != 0);
}

inline void mark(const Grid& g, int i, int j, int ibrn)
{
    g.ibrmap[node(g, i, j)] += ibrn;
}

// A branch plus idir, the side of it to search next: -1 for the cell below or to the left, +1 for
// above or to the right, 0 for either.
struct Branch {
    int i, j, ibrn, idir;
};

// Closed means the line has come back to its starting branch.
enum class Pick { None, Taken, Closed };

// Judges the three candidates of one cell in order.
Pick judge(const Grid& g, const Branch (&cand)[3], float cl, const Branch& start, Branch& taken)
{
    // The first crossed, unused candidate is taken. A crossed candidate that is already used is
    // skipped, unless it is the start, which closes the loop.
    for (const Branch& c : cand) {
        if (!crossed(g, c.i, c.j, c.ibrn, cl))
            continue;
        if (!used(g, c.i, c.j, c.ibrn)) {
            taken = c;
            return Pick::Taken;
        }
        if (c.i == start.i && c.j == start.j && c.ibrn == start.ibrn)
            return Pick::Closed;
    }
    return Pick::None;
}

// One step from the current branch: examines the cells on the side(s) given by idir.
Pick step(const Grid& g, const Branch& cur, float cl, const Branch& start, Branch& taken, int& reverse)
{
    const int i = cur.i, j = cur.j, idir = cur.idir;
    Pick p = Pick::None;
    if (cur.ibrn == 1) {
        // For a horizontal branch the two cells are the one below (row j-1) and the one above.
        // Each is searched only if it lies inside the window and idir allows that side; the cell
        // below comes first when idir is 0.
        if (idir <= 0 && j > g.iyf) {
            const Branch below[3] = {{i + 1, j - 1, 2, +1}, {i, j - 1, 2, -1}, {i, j - 1, 1, -1}};
            p = judge(g, below, cl, start, taken);
            // reverse is the side opposite the cell searched. follow keeps its value from the
            // first step, so it can resume the line the other way from the start.
            reverse = +1;
        }
        if (p == Pick::None && j < g.iyl && idir >= 0) {
            const Branch above[3] = {{i, j, 2, -1}, {i + 1, j, 2, +1}, {i, j + 1, 1, +1}};
            p = judge(g, above, cl, start, taken);
            reverse = -1;
        }
    } else {
        // A vertical branch looks in the cell to its left and then to its right, in the same way.
        if (idir <= 0 && i > g.ixf) {
            const Branch left[3] = {{i - 1, j, 1, -1}, {i - 1, j + 1, 1, +1}, {i - 1, j, 2, -1}};
            p = judge(g, left, cl, start, taken);
            reverse = +1;
        }
        if (p == Pick::None && i < g.ixl && idir >= 0) {
            const Branch right[3] = {{i, j, 1, -1}, {i, j + 1, 1, +1}, {i + 1, j, 2, +1}};
            p = judge(g, right, cl, start, taken);
            reverse = -1;
        }
    }
    return p;
}

} // namespace

void drwcon(int nx, int ny, float* z, const float* xloc, const float* yloc,
            const float* clev, int nlevs, std::int32_t* ibrmap, const std::int32_t* iout,
            int ixf, int ixl, int iyf, int iyl, PlotUnit& bln)
{
    Grid g;
    g.nx = nx;
    g.ny = ny;
    g.z = z;
    g.xloc = xloc;
    g.yloc = yloc;
    g.ibrmap = ibrmap;
    g.iout = iout;
    g.ixf = ixf;
    g.ixl = ixl;
    g.iyf = iyf;
    g.iyl = iyl;
    const float nudge = 0.0001f;
    for (int k = 0; k < nlevs; ++k) {
        const float cl = clev[k];
        // Nodes equal to the level are moved up by a ten-thousandth of it, so no line passes
        // exactly through a node: for cl = 10 such nodes become 10.001. For cl = 0 the move is 0.
        // The change stays in z for the later levels.
        const float chngr = cio::toFloat(static_cast<double>(cl) + static_cast<double>(cl) * static_cast<double>(nudge));
        for (int j = iyf; j <= iyl; ++j)
            for (int i = ixf; i <= ixl; ++i) {
                float& v = z[node(g, i, j)];
                if (v == cl)
                    v = chngr;
            }
        points(g, cl, bln);
    }
}

void points(const Grid& g, float cl, PlotUnit& bln)
{
    const std::size_t nodes = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
    // Every level starts again from iout, so branches marked by earlier levels are free again.
    for (std::size_t n = 0; n < nodes; ++n)
        g.ibrmap[n] = g.iout[n];
    for (int j = g.iyf; j <= g.iyl - 1; ++j)
        for (int i = g.ixf; i <= g.ixl - 1; ++i) {
            if (crossed(g, i, j, 1, cl) && !used(g, i, j, 1))
                follow(g, i, j, 1, cl, bln);
            if (crossed(g, i, j, 2, cl) && !used(g, i, j, 2))
                follow(g, i, j, 2, cl, bln);
        }
}

void follow(const Grid& g, int l, int m, int ibrnbg, float cl, PlotUnit& bln)
{
    float xplt[MAXSEG];
    float yplt[MAXSEG];
    const Branch start{l, m, ibrnbg, 0};
    float xbg, ybg;
    coords(g, l, m, ibrnbg, cl, xbg, ybg);
    // The start is marked first so that a step coming back to it sees it as used and reports a
    // closed line.
    mark(g, l, m, ibrnbg);
    int idir = 0;
    int idirbg = 0;
    // The first pass searches both sides of the start. When it reaches an open end after at least
    // one step, its points are plotted, and the next pass restarts from the start with idir
    // opposite to the first step, to trace the line's other part.
    for (;;) {
        Branch cur{l, m, ibrnbg, idir};
        xplt[0] = xbg;
        yplt[0] = ybg;
        int numseg = 1;
        bool stepped = false;
        for (;;) {
            Branch next{};
            int reverse = 0;
            const Pick p = step(g, cur, cl, start, next, reverse);
            if (p == Pick::Taken) {
                coords(g, next.i, next.j, next.ibrn, cl, xplt[numseg], yplt[numseg]);
                ++numseg;
                // A full buffer is plotted and its last point kept as the first point of the next
                // piece, so the pieces join. With MAXSEG 10000, a longer line goes out as pieces
                // of 10000 points that share their end points.
                if (numseg == MAXSEG) {
                    bln.plotln(xplt, yplt, numseg, cl);
                    xplt[0] = xplt[numseg - 1];
                    yplt[0] = yplt[numseg - 1];
                    numseg = 1;
                }
                mark(g, next.i, next.j, next.ibrn);
                if (!stepped)
                    idirbg = reverse;
                stepped = true;
                cur = next;
                continue;
            }
            if (p == Pick::Closed) {
                // The start point is repeated, so a closed line ends where it began.
                xplt[numseg] = xbg;
                yplt[numseg] = ybg;
                ++numseg;
                bln.plotln(xplt, yplt, numseg, cl);
                return;
            }
            // Open end.
            if (numseg > 1)
                bln.plotln(xplt, yplt, numseg, cl);
            // A pass that took no step from the start ends the line; it held only the start point,
            // so nothing was plotted for it.
            if (!stepped)
                return;
            idir = idirbg;
            break;
        }
    }
}

void coords(const Grid& g, int i, int j, int ibrn, float cl, float& xp, float& yp)
{
    const float z1 = g.z[node(g, i, j)];
    float z2, b;
    if (ibrn == 1) {
        z2 = g.z[node(g, i + 1, j)];
        // b is the length of the branch, the distance between its two nodes.
        b = cio::toFloat(std::fabs(static_cast<double>(g.xloc[i]) - static_cast<double>(g.xloc[i - 1])));
    } else {
        z2 = g.z[node(g, i, j + 1)];
        b = cio::toFloat(std::fabs(static_cast<double>(g.yloc[j]) - static_cast<double>(g.yloc[j - 1])));
    }
    // The crossing lies a/c of the way along the branch from node (i, j). For z1 = 10, z2 = 11, cl
    // = 10.25 and b = 1, dist = 0.25 * 1 / 1 = 0.25.
    const float a = cio::toFloat(std::fabs(static_cast<double>(cl) - static_cast<double>(z1)));
    const float c = cio::toFloat(std::fabs(static_cast<double>(z2) - static_cast<double>(z1)));
    // Both nodes on the level (only for a level of 0, whose nodes are not moved):
    // the crossing point is the first node.
    const float dist = c == 0.0f ? 0.0f : cio::toFloat(static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c));
    if (ibrn == 1) {
        xp = cio::toFloat(static_cast<double>(g.xloc[i - 1]) + static_cast<double>(dist));
        yp = g.yloc[j - 1];
    } else {
        xp = g.xloc[i - 1];
        yp = cio::toFloat(static_cast<double>(g.yloc[j - 1]) + static_cast<double>(dist));
    }
}

void BlnFile::plotln(const float* xplt, const float* yplt, int n, float cl)
{
    // Forwards to the free plotln with the file given at construction.
    contour::plotln(f_, xplt, yplt, n, cl);
}

void plotln(cio::TextOut& bln, const float* xplt, const float* yplt, int n, float cl)
{
    // The lines go out in blocks: a header (I5,F15.5), then one (2F15.5) line per point.
    constexpr std::size_t kLine = 31;
    // kLine is one point line: two 15-wide fields and a newline. The header takes 21 bytes. The
    // block holds 264 point lines, 8184 bytes.
    char block[264 * kLine];
    char* e = cio::putI(block, n, 5);
    e = cio::putF(e, cl, 15, 5);
    *e++ = '\n';
    for (int k = 0; k < n; ++k) {
        // The block is written when less than one point line of room is left. After the header and
        // 263 points, 8174 bytes are used, so the block is flushed and refilled from its start.
        if (static_cast<std::size_t>(block + sizeof block - e) < kLine) {
            bln.write(std::string_view(block, static_cast<std::size_t>(e - block)));
            e = block;
        }
        e = cio::putF(e, xplt[k], 15, 5);
        e = cio::putF(e, yplt[k], 15, 5);
        *e++ = '\n';
    }
    // The rest, or the whole polyline when it fits, goes out in one write.
    bln.write(std::string_view(block, static_cast<std::size_t>(e - block)));
}

} // namespace contour

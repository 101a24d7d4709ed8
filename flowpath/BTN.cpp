/*
 * Reads the basic transport input and lays out its arrays, in an order the code depends on. btn3df
 * reads the heading, grid size, units and package flags, and resets isum and isum2 to 1. btn3al
 * then uses those sizes to claim the BTN arrays in the X and IX work arrays, advancing isum and
 * isum2. btn3rp fills those arrays from the input, reconciles porosity with the boundary array,
 * and computes cell centres and domain extents into PD. unifor is the uniformity test that btn3rp
 * uses to set the PD flags.
 */
#include "BTN.h"

#include "cio/FloatMath.h"
#include "cio/FormatText.h"
#include "cio/NumberForms.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

const char* const kVersion = "1.0";

// A logical field: optional blanks, an optional point, then T or F.
bool parseLogical(const std::string& field, bool& v)
{
    // Returns false for an empty or all-blank field, so a blank flag field ends the flag record.
    // Examples: ".T" and " t" give true, "F" gives false, "X" fails.
    std::size_t p = field.find_first_not_of(' ');
    if (p == std::string::npos)
        return false;
    if (field[p] == '.')
        ++p;
    // A field holding only blanks and a point fails here rather than reading past its end.
    if (p >= field.size())
        return false;
    char c = field[p];
    if (c == 'T' || c == 't') {
        v = true;
        return true;
    }
    if (c == 'F' || c == 'f') {
        v = false;
        return true;
    }
    return false;
}

} // namespace

void btn3df(Io& io, int inbtn, int iout, std::int64_t& isum, std::int64_t& isum2, int& ncol, int& nrow, int& nlay,
            int& nper, std::array<bool, 10>& trnop, std::string& tunit, std::string& lunit, std::string& munit,
            std::int64_t& nodes)
{
    // Each heading is padded to 80 characters so the echoed banner lines are all the same width.
    const std::string h1 = cio::padText(readRecord(io, inbtn), 80);
    const std::string h2 = cio::padText(readRecord(io, inbtn), 80);
    io.put(iout, "  ----- ");
    io.put(iout, " | M T | " + h1);
    io.put(iout, " | 3 D | " + h2);
    io.put(iout, "  ----- ");

    // Grid size: the fields converted before a bad one keep their values; the
    // bad one stops the run once records 4 and 5 are echoed.
    const std::string size = readRecord(io, inbtn);
    // The line number is taken straight after the size record is read, so an error names the line
    // that holds that record.
    const long sizeLine = io.in(inbtn).lineNumber();
    int* dest[4] = {&nlay, &nrow, &ncol, &nper};
    static const char* const names[4] = {"[NLAY]", "[NROW]", "[NCOL]", "[NPER]"};
    bool sizeOk = true;
    std::string sizeError;
    // The fields are columns 1-10, 11-20, 21-30 and 31-40, e.g. f=2 starts at column 21 and fills
    // NCOL. The loop ends at the first field that fails to convert.
    for (int f = 0; f < 4 && sizeOk; ++f) {
        std::int32_t v = 0;
        std::string why;
        sizeOk = fieldInt(size, 10 * f + 1, 10, v, &why);
        if (sizeOk)
            *dest[f] = v;
        else
            sizeError = std::string(names[f]) + " IN LINE " + std::to_string(sizeLine) + " OF " +
                        io.in(inbtn).name() + ": " + why;
    }
    // The grid is echoed only when all four fields converted.
    if (sizeOk) {
        io.put(iout, " THE TRANSPORT MODEL CONSISTS OF " + cio::formatI(nlay, 5) + " LAYER(S)" +
                         cio::formatI(nrow, 5) + " ROW(S)" + cio::formatI(ncol, 5) + " COLUMN(S)");
        io.put(iout, " NUMBER OF STRESS PERIOD(S) FOR TRANSPORT SIMULATION =" + cio::formatI(nper, 5));
    }

    const std::string units = readRecord(io, inbtn);
    // The time, length and mass units are the fixed four-column fields 1-4, 5-8 and 9-12.
    tunit = cio::fixedField(units, 1, 4);
    lunit = cio::fixedField(units, 5, 4);
    munit = cio::fixedField(units, 9, 4);
    io.put(iout, " UNIT FOR TIME IS " + tunit + ";  UNIT FOR LENGTH IS " + lunit + ";  UNIT FOR MASS IS " + munit);

    // Flags are cleared first, so any flag after the first unparsable field stays false.
    trnop.fill(false);
    const std::string flags = readRecord(io, inbtn);
    for (int f = 0; f < 10; ++f) {
        bool v = false;
        // Flag f sits in columns 2f+1 and 2f+2. For example " T F" gives trnop[0]=true and
        // trnop[1]=false, and the empty third field stops the loop.
        if (!parseLogical(cio::fixedField(flags, 2 * f + 1, 2), v))
            break;
        trnop[static_cast<std::size_t>(f)] = v;
    }
    io.put(iout, " PACKAGES INCLUDED IN CURRENT SIMULATION:");
    std::string numbers = " ", marks = " ";
    for (int f = 0; f < 10; ++f) {
        numbers += cio::formatI(f + 1, 3);
        marks += trnop[static_cast<std::size_t>(f)] ? "  T" : "  F";
    }
    io.put(iout, numbers);
    io.put(iout, marks);
    io.put(iout, " ");

    // Both work-array counters restart at 1, the first start index that btn3al hands out.
    isum = 1;
    isum2 = 1;
    nodes = countMul(countMul(ncol, nrow), nlay);

    if (!sizeOk) {
        io.say("");
        io.say(" ERROR: INVALID VALUE FOR " + sizeError);
        stopRun(io);
    }
    // Only the three grid sizes are checked here; nper is not.
    if (nlay <= 0 || nrow <= 0 || ncol <= 0) {
        io.say("");
        io.say(" ERROR: THE NUMBERS OF LAYERS, ROWS AND COLUMNS MUST BE >0 IN [BTN] INPUT FILE.");
        io.say(" [NLAY] =" + cio::formatI(nlay, 11) + "  [NROW] =" + cio::formatI(nrow, 11) + "  [NCOL] =" +
               cio::formatI(ncol, 11));
        stopRun(io);
    }
}

void btn3al(Io& io, int inbtn, int iout, std::int64_t& isum, std::int64_t& isum2, int ncol, int nrow, int nlay,
            int ncomp, BtnPointers& p)
{
    io.put(iout, std::string(" BTN3 -- BASIC TRANSPORT PACKAGE,") + " VER " + kVersion +
                     ", JUNE 1998, INPUT READ FROM UNIT" + cio::formatI(inbtn, 3));
    // nc covers one block of nodes cells per component, for arrays that hold a value per cell and
    // component.
    const std::int64_t nodes = countMul(countMul(ncol, nrow), nlay);
    const std::int64_t nc = countMul(nodes, ncomp);
    // The starting counters are kept so the number of elements claimed below can be reported as a
    // difference.
    const std::int64_t x0 = isum, ix0 = isum2;
    // Integer arrays (layer types, boundary array, lcrzon) are counted on isum2 and the IX array,
    // and the float arrays on isum and X. The order of these calls fixes the layout.
    reserve(isum2, p.LCLAYC, nlay);
    reserve(isum2, p.LCIB, nc);
    reserve(isum2, p.lcrzon, nodes);

    reserve(isum, p.LCDELR, ncol);
    reserve(isum, p.LCDELC, nrow);
    reserve(isum, p.LCHTOP, countMul(ncol, nrow));
    reserve(isum, p.LCDZ, nodes);
    reserve(isum, p.LCPR, nodes);
    reserve(isum, p.LCXBC, ncol);
    reserve(isum, p.LCYBC, nrow);
    reserve(isum, p.LCZBC, nodes);
    reserve(isum, p.LCQX, nodes);
    reserve(isum, p.LCQY, nodes);
    reserve(isum, p.LCQZ, nodes);
    reserve(isum, p.LCQSTO, nodes);
    reserve(isum, p.LCH, nodes);
    reserve(isum, p.LCCOLD, nc);
    reserve(isum, p.LCCNEW, nc);
    reserve(isum, p.LCCWGT, nc);
    reserve(isum, p.LCCADV, nc);
    reserve(isum, p.LCRETA, nc);
    reserve(isum, p.LCSR, nc);
    reserve(isum, p.LCBUFF, nodes);
    reserve(isum, p.lcnapl, nc);
    reserve(isum, p.lcrz2, nodes);

    io.put(iout, " " + cio::formatI(isum - x0, 10) + " ELEMENTS OF THE  X ARRAY USED BY THE BTN PACKAGE");
    io.put(iout, " " + cio::formatI(isum2 - ix0, 10) + " ELEMENTS OF THE IX ARRAY USED BY THE BTN PACKAGE");
    io.put(iout, " ");
}

void btn3rp(Io& io, int in, int iout, int ncol, int nrow, int nlay, int ncomp, std::int32_t* laycon, float* delr,
            float* delc, float* htop, float* dz, float* prsity, std::int32_t* icbund, float& thkmin, float* xbc,
            float* ybc, float* zbc, PD& pd)
{
    // Layer types, 40 two-character fields per line.
    for (int k = 0; k < nlay;) {
        // Each record holds at most 40 layer types. With nlay=90, three records are read, holding
        // 40, 40 and 10 values.
        const std::string line = readRecord(io, in);
        for (int f = 0; f < 40 && k < nlay; ++f, ++k) {
            std::string why;
            if (!fieldInt(line, 2 * f + 1, 2, laycon[k], &why))
                cio::fieldFail(io, in, "invalid layer type, " + why);
        }
    }
    io.put(iout, " LAYER NUMBER  AQUIFER TYPE");
    io.put(iout, " ------------  ------------");
    for (int k = 0; k < nlay; ++k)
        io.put(iout, "     " + cio::formatI(k + 1, 3) + "          " + cio::formatI(laycon[k], 3));

    // Layer k starts at offset (k-1)*ncol*nrow in each 3-D array; the per-layer reads below rely
    // on this.
    const std::int64_t layer = static_cast<std::int64_t>(ncol) * nrow;
    const std::int64_t nodes = layer * nlay;
    rarray(io, delr, "WIDTH ALONG ROWS (DELR)", 1, ncol, 0, in, iout);
    pd.UNIDX = unifor(delr, ncol, 1, 1);
    rarray(io, delc, "WIDTH ALONG COLS (DELC)", 1, nrow, 0, in, iout);
    pd.UNIDY = unifor(delc, nrow, 1, 1);
    rarray(io, htop, "TOP ELEV. OF 1ST LAYER", nrow, ncol, 0, in, iout);
    for (int k = 1; k <= nlay; ++k)
        rarray(io, dz + (k - 1) * layer, "CELL THICKNESS (DZ)", nrow, ncol, k, in, iout);
    // UNIDZ needs both a uniform top elevation and a uniform thickness in every layer.
    const bool uniTop = unifor(htop, ncol, nrow, 1);
    const bool uniDz = unifor(dz, ncol, nrow, nlay);
    pd.UNIDZ = uniTop && uniDz;
    for (int k = 1; k <= nlay; ++k)
        rarray(io, prsity + (k - 1) * layer, "POROSITY", nrow, ncol, k, in, iout);
    for (int k = 1; k <= nlay; ++k)
        iarray(io, icbund + (k - 1) * layer, "CONCN. BOUNDARY ARRAY", nrow, ncol, k, in, iout);

    thkmin = 0.01f;

    // The two arrays are made to agree. An inactive cell gets zero porosity, and an active cell
    // with zero porosity is made inactive for every component, at offsets c + m*nodes.
    for (std::int64_t c = 0; c < nodes; ++c) {
        if (icbund[c] == 0) {
            prsity[c] = 0.0f;
        } else if (prsity[c] == 0.0f) {
            for (int m = 0; m < ncomp; ++m)
                icbund[c + m * nodes] = 0;
        }
    }

    // HORIGN is the top of cell (1,1). It is the level from which the z centres are measured
    // downward.
    pd.HORIGN = htop[0];

    // Centres are cumulative distances from the grid edge, and each step adds half of each
    // neighbouring width. For delr = 10, 20 this gives xbc = 5, 20 and XMAX = 20 + 10/2 = 30.
    xbc[0] = cio::toFloat(delr[0] / 2.0);
    for (int j = 1; j < ncol; ++j)
        xbc[j] = cio::toFloat(double(xbc[j - 1]) + (double(delr[j - 1]) + double(delr[j])) / 2.0);
    ybc[0] = cio::toFloat(delc[0] / 2.0);
    for (int i = 1; i < nrow; ++i)
        ybc[i] = cio::toFloat(double(ybc[i - 1]) + (double(delc[i - 1]) + double(delc[i])) / 2.0);
    pd.XMAX = cio::toFloat(double(xbc[ncol - 1]) + double(delr[ncol - 1]) / 2.0);
    pd.YMAX = cio::toFloat(double(ybc[nrow - 1]) + double(delc[nrow - 1]) / 2.0);

    pd.ZMAX = 0.0f;
    for (std::int64_t c = 0; c < layer; ++c) {
        // The first-layer centre is the depth of the cell top below HORIGN plus half its
        // thickness. For HORIGN=100, htop=98 and dz=4, zbc=4; a layer below it with dz=6 gets
        // 4+(4+6)/2=9.
        zbc[c] = cio::toFloat((double(pd.HORIGN) - double(htop[c])) + double(dz[c]) / 2.0);
        float thick = dz[c];
        for (int k = 1; k < nlay; ++k) {
            const std::int64_t at = c + k * layer, above = at - layer;
            zbc[at] = cio::toFloat(double(zbc[above]) + (double(dz[above]) + double(dz[at])) / 2.0);
            thick = cio::toFloat(double(thick) + double(dz[at]));
        }
        // ZMAX is the largest total thickness of any column. It does not include the offset of
        // that column's top below HORIGN.
        pd.ZMAX = std::max(pd.ZMAX, thick);
    }

    io.put(iout, " ");
    io.put(iout, " MAXIMUM LENGTH ALONG THE X (J) AXIS =" + cio::formatG(pd.XMAX, 15, 7));
    io.put(iout, " MAXIMUM LENGTH ALONG THE Y (I) AXIS =" + cio::formatG(pd.YMAX, 15, 7));
    io.put(iout, " MAXIMUM LENGTH ALONG THE Z (K) AXIS =" + cio::formatG(pd.ZMAX, 15, 7));
}

bool unifor(const float* a, std::int64_t nc, std::int64_t nr, std::int64_t nl)
{
    // An array with no elements counts as uniform.
    if (nc <= 0 || nr <= 0 || nl <= 0)
        return true;
    const double ai = a[0];
    const double eps = 5.0E-7f;
    const std::int64_t n = nc * nr * nl;
    for (std::int64_t e = 0; e < n; ++e) {
        const double v = a[e];
        // This is a relative test. With ai=10, a value of about 10.000004 differs by 4E-6, which
        // is under 20×5E-7=1E-5, so it passes. When ai is 0, only zeros pass.
        if (std::fabs(v - ai) > std::fabs(v + ai) * eps)
            return false;
    }
    return true;
}

} // namespace vesk

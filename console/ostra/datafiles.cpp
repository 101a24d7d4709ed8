// Data files: one line per cell of the window with two coordinates, a value
// and the name of the cell's redox zone (grid1: a solute, grid2: the zones).

#include "Ostra.h"

#include "cio/NumberForms.h"

#include <algorithm>

namespace ostra {

namespace {

const std::string kBlankText(NAMELEN, ' ');

// The zone text each writer carries from line to line and from call to call.
std::string zoneText1 = kBlankText;
std::string zoneText2 = kBlankText;

void updateZoneText(std::string& text, int code, const NameTable& rname)
{
    if (code == -1)
        text = "                 N/A";
    else if (code == 0)
        text = "    Insufficient EAs";
    else if (code >= 1 && code <= mxrct)
        text = rname[code];
    // Codes below -1 keep the text of the line before.
}

// Calls line(J, I, K, x, y) for each line of the window's view, in file order.
// The plan view passes its layer (1 for the water table); a window that is no
// view gives no call.
template <class Line>
void forEachViewLine(int NCOL, int NROW, int JJJ1, int JJJ2, int III1, int III2, int KKK1,
                     int KKK2, const float* DISR, const float* DISC, const float* DISL,
                     float YTRANS, float ZTRANS, Line line)
{
    auto ydist = [&](int I) { return float(double(YTRANS) - double(DISC[I - 1])); };
    auto elev = [&](int J, int I, int K) {
        return float(double(ZTRANS) - double(DISL[cellIndex(NCOL, NROW, J, I, K)]));
    };
    if (KKK1 == KKK2) {
        const int LAYER = KKK1 == 0 ? 1 : KKK1;
        for (int I = III1; I <= III2; ++I)
            for (int J = JJJ1; J <= JJJ2; ++J)
                line(J, I, LAYER, DISR[J - 1], ydist(I));
    } else if (III1 == III2) {
        for (int K = std::max(KKK1, 1); K <= KKK2; ++K)
            for (int J = JJJ1; J <= JJJ2; ++J)
                line(J, III1, K, DISR[J - 1], elev(J, III1, K));
    } else if (JJJ1 == JJJ2) {
        for (int K = std::max(KKK1, 1); K <= KKK2; ++K)
            for (int I = III1; I <= III2; ++I)
                line(JJJ1, I, K, ydist(I), elev(JJJ1, I, K));
    }
}

// Refuses a zone code that lies beyond the reaction tables.
void checkZoneCode(cio::TextOut& con, int code, int J, int I, int K)
{
    if (code > mxrct) {
        fail(con, {"", " Redox zone code" + cio::formatI(code, 10) + " of cell" +
                           cio::formatI(J, 6) + cio::formatI(I, 6) + cio::formatI(K, 6) +
                           " above 302."});
    }
}

std::string coordinates(float x, float y)
{
    return cio::formatF(x, 10, 2) + cio::formatF(y, 10, 2);
}

} // namespace

void resetZoneTexts()
{
    zoneText1 = kBlankText;
    zoneText2 = kBlankText;
}

void grid1(cio::TextOut& IOUT, cio::TextOut& con, int NCOL, int NROW, int NLAY,
           int JJJ1, int JJJ2, int III1, int III2, int KKK1, int KKK2,
           const float* DISR, const float* DISC, const float* DISL, const float* CNEW,
           float* /*BUFF*/, float CINACT, float YTRANS, float ZTRANS, int /*mxsol*/,
           int /*nsol*/, const std::vector<int>& /*idsol*/, const int* idzone,
           const NameTable& rname, int /*mxrct*/, int msol, const float* ctemp)
{
    const std::int64_t nodes = std::int64_t(NCOL) * NROW * NLAY;
    const float* conc = CNEW + (msol - 1) * nodes;
    const bool waterTable = KKK1 == 0 && KKK2 == 0;

    auto each = [&](auto line) {
        forEachViewLine(NCOL, NROW, JJJ1, JJJ2, III1, III2, KKK1, KKK2, DISR, DISC, DISL,
                        YTRANS, ZTRANS, line);
    };
    each([&](int J, int I, int K, float, float) {
        checkZoneCode(con, idzone[cellIndex(NCOL, NROW, J, I, K)], J, I, K);
    });
    each([&](int J, int I, int K, float x, float y) {
        int KV = K;
        if (waterTable) {
            // First layer above the bottom that is neither inactive nor dry.
            KV = NLAY;
            for (int L = 1; L < NLAY; ++L) {
                const float c = conc[cellIndex(NCOL, NROW, J, I, L)];
                if (c != CINACT && c != CDRY) {
                    KV = L;
                    break;
                }
            }
        }
        updateZoneText(zoneText1, idzone[cellIndex(NCOL, NROW, J, I, K)], rname);
        IOUT.line(coordinates(x, y) + cio::formatE(ctemp[cellIndex(NCOL, NROW, J, I, KV)], 15, 6) +
                  zoneText1);
    });
    IOUT.close();
}

void grid2(cio::TextOut& IOUT, cio::TextOut& con, int NCOL, int NROW, int /*NLAY*/,
           int JJJ1, int JJJ2, int III1, int III2, int KKK1, int KKK2,
           const float* DISR, const float* DISC, const float* DISL, float YTRANS,
           float ZTRANS, int /*nsol*/, const int* idzone, int naccep, int /*mxrct*/,
           int /*mxsol*/, const std::vector<int>& idrdx, const NameTable& rname)
{
    // Acceptor lookup over the reaction ids: the last acceptor carrying an id wins.
    std::vector<int> idrct(mxrct + 1, 0);
    for (int l = 1; l <= naccep; ++l)
        if (idrdx[l] >= 1 && idrdx[l] <= mxrct)
            idrct[idrdx[l]] = l;

    auto each = [&](auto line) {
        forEachViewLine(NCOL, NROW, JJJ1, JJJ2, III1, III2, KKK1, KKK2, DISR, DISC, DISL,
                        YTRANS, ZTRANS, line);
    };
    each([&](int J, int I, int K, float, float) {
        checkZoneCode(con, idzone[cellIndex(NCOL, NROW, J, I, K)], J, I, K);
    });
    each([&](int J, int I, int K, float x, float y) {
        const int code = idzone[cellIndex(NCOL, NROW, J, I, K)];
        updateZoneText(zoneText2, code, rname);
        const int number = code >= 1 ? idrct[code] : code;
        IOUT.line(coordinates(x, y) + cio::formatI(number, 10) + zoneText2);
    });
    IOUT.close();
}

} // namespace ostra

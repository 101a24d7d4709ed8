// Post files: for each electron acceptor with a file name, the cells of the
// window that lie in its redox zone with their coordinates and the
// concentration of the acceptor's solute.

#include "Ostra.h"

#include "cio/NumberForms.h"
#include "cio/Program.h"

#include <algorithm>
#include <memory>
#include <strings.h>

namespace ostra {

// Each acceptor that has a post file gets one line per window cell in its redox zone: x, y and the
// acceptor's solute concentration. Each such cell is also echoed to the console.
void post(cio::TextOut& con, const std::string& folder, int NCOL, int NROW, int NLAY,
          int JJJ1, int JJJ2, int III1, int III2, int KKK1, int KKK2, const float* DISR,
          const float* DISC, const float* DISL, float YTRANS, float ZTRANS,
          const float* CNEW, float /*CINACT*/, int /*nsol*/, const int* idzone,
          const std::vector<std::string>& pstfl, const std::vector<bool>& mpstfl,
          int naccep, int /*mxrct*/, int /*mxsol*/, const std::vector<int>& idrdx,
          int mxsb, int /*mxirp*/, const ReactionBase& irbase, const std::vector<int>& idmsol)
{
    const std::int64_t nodes = std::int64_t(NCOL) * NROW * NLAY;
    auto at = [&](int J, int I, int K) { return cellIndex(NCOL, NROW, J, I, K); };
    // Layer 0 (the water table) has no cells of its own here.
    const int K1 = std::max(KKK1, 1);

    // Acceptor lookup over the reaction ids, and each acceptor's solute, checked
    // against the tables before anything is written.
    std::vector<int> idrct(mxrct + 1, 0);
    // The model number of each acceptor's solute; index 0 is unused.
    std::vector<int> acceptorSolute(naccep + 1, 0);
    // Only acceptors that have a file are checked. The first entry of a reaction's irbase row is
    // taken as its acceptor solute id, and idmsol maps that id to a model number, with 0 meaning
    // the solute is not simulated.
    for (int l = 1; l <= naccep; ++l) {
        if (!mpstfl[l])
            continue;
        const int rid = idrdx[l];
        if (rid < 1 || rid > mxrct) {
            fail(con, {"", " Reaction ID" + cio::formatI(rid, 10) + " of electron acceptor" +
                               cio::formatI(l, 3) + " outside 1 to 302."});
        }
        const int idelac = irbase[rid][0];
        if (idelac < 1 || idelac > mxsb) {
            fail(con, {"", " Reaction" + cio::formatI(rid, 5) + " of electron acceptor" +
                               cio::formatI(l, 3) +
                               " has no acceptor solute in the redox reaction database."});
        }
        if (idmsol[idelac] == 0) {
            fail(con, {"", " Solute No." + cio::formatI(idelac, 5) + " of electron acceptor" +
                               cio::formatI(l, 3) + " not included in model simulation."});
        }
        // This maps a reaction id back to its acceptor; a later acceptor with the same reaction
        // replaces an earlier one.
        idrct[rid] = l;
        acceptorSolute[l] = idmsol[idelac];
    }
    // Zone codes index idrct, so every code in the window is checked before any file is created.
    for (int K = K1; K <= KKK2; ++K)
        for (int I = III1; I <= III2; ++I)
            for (int J = JJJ1; J <= JJJ2; ++J) {
                const int code = idzone[at(J, I, K)];
                if (code > mxrct) {
                    fail(con, {"", " Redox zone code" + cio::formatI(code, 10) + " of cell" +
                                       cio::formatI(J, 6) + cio::formatI(I, 6) +
                                       cio::formatI(K, 6) + " above 302."});
                }
            }

    // One file per acceptor; acceptors given the same name share it.
    std::vector<std::unique_ptr<cio::TextOut>> files;
    std::vector<cio::TextOut*> unit(naccep + 1, nullptr);
    for (int l = 1; l <= naccep; ++l) {
        if (!mpstfl[l])
            continue;
        const std::string name = trimRight(pstfl[l]);
        // Names are compared case-insensitively after trailing blanks are trimmed; every earlier
        // match already points at the same stream.
        for (int e = 1; e < l; ++e)
            if (unit[e] && strcasecmp(trimRight(pstfl[e]).c_str(), name.c_str()) == 0)
                unit[l] = unit[e];
        if (!unit[l]) {
            files.push_back(std::make_unique<cio::TextOut>());
            files.back()->mustCreate(cio::inFolder(folder, name));
            unit[l] = files.back().get();
        }
    }

    auto ydist = [&](int I) { return float(double(YTRANS) - double(DISC[I - 1])); };
    auto elev = [&](int J, int I, int K) { return float(double(ZTRANS) - double(DISL[at(J, I, K)])); };
    for (int K = K1; K <= KKK2; ++K)
        for (int I = III1; I <= III2; ++I)
            for (int J = JJJ1; J <= JJJ2; ++J) {
                const int code = idzone[at(J, I, K)];
                // Cells with a code below 1, or whose reaction has no posted acceptor, are
                // skipped.
                if (code < 1)
                    continue;
                const int l = idrct[code];
                if (l == 0)
                    continue;
                const int msol = acceptorSolute[l];
                con.line(cio::ListLine() << J << I << K << l << msol);

                float x, y;
                // A plan is tested first, as in viewOf; the coordinates match those the grid
                // writers use for the same view.
                if (KKK1 == KKK2) {
                    x = DISR[J - 1];
                    y = ydist(I);
                } else if (JJJ1 == JJJ2) {
                    x = ydist(I);
                    y = elev(JJJ1, I, K);
                } else if (III1 == III2) {
                    x = DISR[J - 1];
                    y = elev(J, III1, K);
                } else {
                    continue;
                }
                // The concentration is read from the block of the acceptor's solute in CNEW.
                const float c = CNEW[(msol - 1) * nodes + at(J, I, K)];
                unit[l]->line(cio::formatF(x, 12, 4) + cio::formatF(y, 12, 4) +
                              cio::formatE(c, 15, 5));
            }
    // Each file is closed once, even when several acceptors share it.
    for (auto& f : files)
        f->close();
}

} // namespace ostra

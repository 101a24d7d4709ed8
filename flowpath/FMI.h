#pragma once
// Flow model interface: the header of the flow-transport link file (fmi3al),
// one labelled term (readhq), one flow step with dry cells, re-wetting,
// saturated thickness, step-size limits and flow conversion (fmi3rp1), and the
// weighted concentration of a re-wetted cell (crewet).

#include "UTL.h"

#include <array>
#include <cstdint>
#include <string>

namespace vesk {

// What the interface keeps between calls.
struct FmiState {
    std::string VERSION;
    std::int32_t MTWEL = 0, MTDRN = 0, MTRCH = 0, MTEVT = 0, MTRIV = 0, MTGHB = 0, MTCHD = 0;
    bool FWEL = false, FDRN = false, FRCH = false, FEVT = false, FRIV = false, FGHB = false;
    std::string TEXT;
    int JTRACK = 0, ITRACK = 0, KTRACK = 0;
};

void fmi3al(Io& io, int inuhf, int iout, const std::array<bool, 10>& trnop, int& nperfl, int& iss, int& iver,
            FmiState& st);

void readhq(Io& io, int inuf, int iout, int ncol, int nrow, int nlay, int kstp, int kper, const std::string& text,
            float* buff, char fprt);

void fmi3rp1(Io& io, int inuf, int iout, int kper, int kstp, int ncol, int nrow, int nlay, int ncomp, char fprt,
             const std::int32_t* laycon, std::int32_t* icbund, float horign, float* dh, const float* prsity,
             const float* delr, const float* delc, const float* dz, const float* xbc, const float* ybc,
             const float* zbc, float* qsto, const float* cold, float* cnew, const float* reta, float* qx, float* qy,
             float* qz, float& dtrack, float& dtrack2, float thkmin, int iss, int iver, FmiState& st);

// Inverse-distance-squared mean of the new concentrations of the active
// neighbours of cell (jj, ii, kk); no neighbour: the cell is made inactive
// again and 0 returned.
float crewet(int ncol, int nrow, int nlay, const float* cnew, std::int32_t* icbund, const float* xbc,
             const float* ybc, const float* zbc, int jj, int ii, int kk);

} // namespace vesk

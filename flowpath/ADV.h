#pragma once
// Advection input (adv3al, adv3rp) and the particle tracking: the tracking
// loop and track file (adv3sv), the particle mover (sadv3m) and the
// fourth-order Runge-Kutta velocity (vrk4).

#include "BTN.h"
#include "UTL.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vesk {

// Advection options read by adv3al (PERCEL) and adv3rp (the rest).
struct AD {
    float PERCEL = 0;
    int ITRACK = 0;
    float WD = 0;
    int ISEED = 0;
    float DCEPS = 0;
    int NPLANE = 0, NPL = 0, NPH = 0, NPMIN = 0, NPMAX = 0;
    float SRMULT = 0;
    int INTERP = 0, NLSINK = 0, NPSINK = 0;
    float DCHMOC = 0;
};

// Start indices of the particle arrays in X, or IX where noted.
struct AdvPointers {
    std::int64_t LCXP = 0, LCYP = 0, LCZP = 0, LCCNPT = 0;
    std::int64_t LCINDX = 0, LCINDY = 0, LCINDZ = 0, LCCHEK = 0;  // IX
};

// The grid that the tracking routines work in; arrays column index fastest.
struct TrackGrid {
    int ncol = 0, nrow = 0, nlay = 0;
    const std::int32_t* icbund = nullptr;
    const float *delr = nullptr, *delc = nullptr, *dz = nullptr;
    const float *xbc = nullptr, *ybc = nullptr, *zbc = nullptr;
    const float *dh = nullptr, *prsity = nullptr;
    const float *qx = nullptr, *qy = nullptr, *qz = nullptr;

    std::int64_t at(std::int64_t j, std::int64_t i, std::int64_t k) const
    {
        return ((k - 1) * nrow + (i - 1)) * ncol + (j - 1);
    }
};

void adv3al(Io& io, int inadv, int iout, std::int64_t& isum, std::int64_t& isum2, int ncol, int nrow, int nlay,
            int mcomp, int& mixelm, int& mxpart, float& percel, int& nadvfd, AdvPointers& p,
            const std::array<bool, 10>& trnop);

void adv3rp(Io& io, int in, int iout, int ncol, int nrow, int nlay, int mcomp, int mixelm, int mxpart, int nadvfd,
            std::int32_t* ncount, AD& ad);

// Leaves in v the Runge-Kutta velocity of the particle at p over a step dt.
void vrk4(float p[3], float v[3], float dt, int j0, int i0, int k0, const TrackGrid& g, const float* reta,
          const PD& pd);

// The move of one particle by one step from (p, jj, ii, kk), without trace
// lines: leaves the new point in p and its cell in (jp, ip, kp). True when the
// move along y left the particle's row or met a row face (trace line 2).
bool moveParticle(const TrackGrid& g, float p[3], int jj, int ii, int kk, int& jp, int& ip, int& kp, float dt,
                  const float* reta, PD& pd, int itrack);

// Moves particles 1..ncount by one step; writes its trace lines to unit iout.
void sadv3m(Io& io, int iout, const TrackGrid& g, int mxpart, int ncount, float* xp, float* yp, float* zp,
            std::int32_t* indexx, std::int32_t* indexy, std::int32_t* indexz, float dtrans, const float* reta,
            PD& pd, int itrack);

// The work of the tracking, laid out once for a run: the retardation factor
// of every cell, all 1.
class TrackWork {
public:
    const float* reta(std::int64_t nodes);

private:
    std::vector<float> reta_;
};

// Tracks one particle from (xsrc, ysrc) in cell (isrc, jsrc) of layer 1 and
// writes the track to unit itrk.
void adv3sv(Io& io, int iout, const TrackGrid& g, int mcomp, int& icomp, int mixelm, int mxpart, float* xp,
            float* yp, float* zp, std::int32_t* indexx, std::int32_t* indexy, std::int32_t* indexz, float dtrans,
            int itrk, float trktim, int isrc, int jsrc, float xsrc, float ysrc, float trkeps, PD& pd, int itrack,
            TrackWork& work);

} // namespace vesk

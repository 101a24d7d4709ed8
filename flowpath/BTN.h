#pragma once
// Basic transport input: heading, grid size and package flags (btn3df), the
// layout of the grid arrays in the work arrays (btn3al), the grid arrays and
// the cell centres (btn3rp), and the uniformity test (unifor).

#include "UTL.h"

#include <array>
#include <cstdint>
#include <string>

namespace vesk {

// Shared grid values that the tracking routines read.
struct PD {
    float HORIGN = 0, XMAX = 0, YMAX = 0, ZMAX = 0;
    bool UNIDX = false, UNIDY = false, UNIDZ = false;
};

// Start indices (from 1) of the basic transport arrays in X, or IX where noted.
struct BtnPointers {
    std::int64_t LCLAYC = 0;  // IX
    std::int64_t LCDELR = 0, LCDELC = 0, LCHTOP = 0, LCDZ = 0, LCPR = 0, LCXBC = 0, LCYBC = 0, LCZBC = 0;
    std::int64_t LCQX = 0, LCQY = 0, LCQZ = 0, LCQSTO = 0, LCH = 0;
    std::int64_t LCIB = 0;  // IX
    std::int64_t LCCOLD = 0, LCCNEW = 0, LCCWGT = 0, LCCADV = 0, LCRETA = 0, LCSR = 0, LCBUFF = 0;
    std::int64_t lcrzon = 0;  // IX
    std::int64_t lcrz2 = 0, lcnapl = 0;
};

void btn3df(Io& io, int inbtn, int iout, std::int64_t& isum, std::int64_t& isum2, int& ncol, int& nrow, int& nlay,
            int& nper, std::array<bool, 10>& trnop, std::string& tunit, std::string& lunit, std::string& munit,
            std::int64_t& nodes);

void btn3al(Io& io, int inbtn, int iout, std::int64_t& isum, std::int64_t& isum2, int ncol, int nrow, int nlay,
            int ncomp, BtnPointers& p);

void btn3rp(Io& io, int in, int iout, int ncol, int nrow, int nlay, int ncomp, std::int32_t* laycon, float* delr,
            float* delc, float* htop, float* dz, float* prsity, std::int32_t* icbund, float& thkmin, float* xbc,
            float* ybc, float* zbc, PD& pd);

// True when every element equals the first within a relative 5.0E-7.
bool unifor(const float* a, std::int64_t nc, std::int64_t nr, std::int64_t nl);

} // namespace vesk

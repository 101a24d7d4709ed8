#pragma once
// The flowpath tracking driver: runs one flowpath computation from the answers
// on standard input to the track file.

#include "UTL.h"

#include <cstdint>

namespace vesk {

// Work-array limits (elements).
constexpr std::int64_t LENX = 999999999;
constexpr std::int64_t LENIX = 999999999;

// Column and row of the source point: the first cell whose far edge is not
// before it; beyond the last column the last column, beyond the last row row 1.
void btnsrc(int ncol, int nrow, const float* delr, const float* delc, int& isrc, int& jsrc, float xsrc, float ysrc);

// Memory that a run may take for its work arrays (bytes); the driver reports
// "not enough memory" beyond it. 0 lets the driver ask the system.
struct RunLimits {
    std::int64_t memoryBytes = 0;
};

// The whole run. Error stops end it with cio::StopRun or cio::IoError.
void runVesk(Io& io, const RunLimits& limits = {});

} // namespace vesk

#pragma once
// VESK's units, the file-name dialogue, the layer-array printers and the array
// control record readers. The units, the dialogue, the printers and the readers
// are shared with FENMAR and live in the console library (cio); VESK knows them
// by its own names.

#include "cio/ArrayReaders.h"
#include "cio/UnitIo.h"

#include <cstdint>

namespace vesk {

// The run: console streams and the table of open units.
using Io = cio::UnitIo;

using cio::fieldInt;
using cio::fieldReal;
using cio::ioFail;
using cio::iarray;
using cio::iprint;
using cio::openfl;
using cio::rarray;
using cio::readRecord;
using cio::rprint;
using cio::stopRun;
using cio::ucolno;

// Work-array counting. Lengths and counters saturate at kCountCap, far beyond
// any work-array limit, so that a grid too large to count is refused by the
// limit test instead of wrapping to a small total.
constexpr std::int64_t kCountCap = std::int64_t(1) << 62;
// a * b for a, b >= 0, saturating at kCountCap.
std::int64_t countMul(std::int64_t a, std::int64_t b);
// Sets ptr to the counter and advances the counter by len (>= 0), saturating.
void reserve(std::int64_t& counter, std::int64_t& ptr, std::int64_t len);

} // namespace vesk

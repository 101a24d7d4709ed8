#pragma once
// Arithmetic helpers for the console programs: reals are stored as 4-byte floats,
// expressions run in double, and every narrowing is defined for any input
// (huge, infinite or NaN values never reach an undefined cast).

#include <cstdint>

namespace cio {

// Rounds a double to the nearest float (IEEE round-to-nearest-even). Values beyond
// the float range give +-infinity; NaN stays NaN.
float toFloat(double v);

// Truncates toward zero to a 32-bit integer (Fortran INT). NaN gives 0; values
// beyond the range saturate at INT32_MIN / INT32_MAX.
std::int32_t truncToInt(double v);

// Rounds half away from zero to a 32-bit integer (Fortran NINT), saturating like
// truncToInt; NaN gives 0.
std::int32_t roundToInt(double v);

// 64-bit variants with the same rules.
std::int64_t truncToInt64(double v);
std::int64_t roundToInt64(double v);

// Narrows a 64-bit integer to 32 bits, saturating.
std::int32_t clampToInt(std::int64_t v);

} // namespace cio

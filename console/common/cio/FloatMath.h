#pragma once
// Arithmetic helpers for the console programs: reals are stored as 4-byte floats,
// expressions run in double, and every narrowing is defined for any input
// (huge, infinite or NaN values never reach an undefined cast).

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cio {

// Rounds a double to the nearest float (IEEE round-to-nearest-even). Values beyond
// the float range give +-infinity; NaN stays NaN. Inline: the tracking steps
// narrow every stored value.
inline float toFloat(double v)
{
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    // Values at or above FLT_MAX + half an ulp round to infinity.
    constexpr double overflow = 0x1.ffffffp127;
    const double a = std::fabs(v);
    if (a >= overflow)
        return v < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (a > double(FLT_MAX))
        return v < 0 ? -FLT_MAX : FLT_MAX;
    return static_cast<float>(v);
}

// Truncates toward zero to a 32-bit integer (Fortran INT). NaN gives 0; values
// beyond the range saturate at INT32_MIN / INT32_MAX.
std::int32_t truncToInt(double v);

// Rounds half away from zero to a 32-bit integer (Fortran NINT), saturating like
// truncToInt; NaN gives 0.
std::int32_t roundToInt(double v);

// 64-bit variants with the same rules.
inline std::int64_t truncToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (v < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}
std::int64_t roundToInt64(double v);

// Narrows a 64-bit integer to 32 bits, saturating.
std::int32_t clampToInt(std::int64_t v);

} // namespace cio

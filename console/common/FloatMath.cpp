/*
 * Converts doubles to integers without out-of-range casts: NaN gives 0, and values beyond the
 * int32 range saturate at its limits. Rounding uses std::round, which sends halves away from zero,
 * before truncating.
 */
#include "cio/FloatMath.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace cio {

std::int32_t truncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::max();
    // Values between -2147483649 and -2147483648 still fit after truncation toward zero.
    if (v <= -2147483649.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int32_t roundToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return truncToInt(std::round(v));
}

std::int64_t roundToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    return truncToInt64(std::round(v));
}

std::int32_t clampToInt(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

} // namespace cio

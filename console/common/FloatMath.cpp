#include "cio/FloatMath.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace cio {

float toFloat(double v)
{
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    // Values at or above FLT_MAX + half an ulp round to infinity.
    constexpr double overflow = 0x1.ffffffp127;
    double a = std::fabs(v);
    if (a >= overflow)
        return v < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (a > double(FLT_MAX))
        return v < 0 ? -FLT_MAX : FLT_MAX;
    return static_cast<float>(v);
}

std::int64_t truncToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (v < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

std::int32_t truncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::max();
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

/*
 * Saturating work-array arithmetic: products and counter advances stop at kCountCap instead of
 * overflowing.
 */
#include "UTL.h"

#include <algorithm>

namespace vesk {

std::int64_t countMul(std::int64_t a, std::int64_t b)
{
    if (a <= 0 || b <= 0)
        return 0;
    // Tests a * b > kCountCap by division, before multiplying.
    if (a > kCountCap / b)
        return kCountCap;
    return std::min(a * b, kCountCap);
}

void reserve(std::int64_t& counter, std::int64_t& ptr, std::int64_t len)
{
    ptr = counter;
    len = std::max<std::int64_t>(len, 0);
    counter = len >= kCountCap - counter ? kCountCap : counter + len;
}

} // namespace vesk

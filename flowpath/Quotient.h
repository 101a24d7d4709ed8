#pragma once
// Quotients of the tracking step without a division on its critical path.
//
// The step narrows quotients to floats and truncates them to cell indices;
// each waits for a division, and the divisions chain from one trial point to
// the next. Here the reciprocal of the divisor (known early: a cell width, a
// pore volume, a constant) gives the quotient by a multiplication. x * (1 / y)
// lies within a few units in the last place of the double quotient x / y, so
// wherever that cannot change the result (a float rounding, a truncation) it
// gives the same bits; near a point where it could, and outside the normal
// range, the quotient is divided out as before. Results are bit for bit those
// of cio::toFloat(x / y) and cio::truncToInt64(x / y).

#include "cio/FloatMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vesk {

// cio::toFloat(x / y), given recip == 1.0 / y.
inline float narrowQuotient(double x, double y, double recip)
{
    const double a = x * recip;
    const double m = std::fabs(a);
    // Normal floats only (and no NaN: the comparisons fail).
    if (m >= 0x1p-126 && m < 0x1p127) {
        std::uint64_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        // The 29 bits below a float's last place; 2^28 marks a point halfway
        // between two floats. The quotient lies within 4 of these units of a
        // (8 across a power of two, itself a float): beyond 32 of them from
        // the halfway point, both round to the same float.
        const std::uint64_t low = bits & ((std::uint64_t(1) << 29) - 1);
        constexpr std::uint64_t kHalf = std::uint64_t(1) << 28, kSlack = 32;
        if (low - (kHalf - kSlack) > 2 * kSlack)
            return static_cast<float>(a);
    }
    return cio::toFloat(x / y);
}

// cio::truncToInt64(x / y), given recip == 1.0 / y.
inline std::int64_t truncQuotient(double x, double y, double recip)
{
    const double a = x * recip;
    const double m = std::fabs(a);
    if (m < 0x1p40) {
        // Truncation toward zero changes only at whole numbers other than 0;
        // the quotient lies within 4 units in the last place of a, well
        // within m * 2^-46 (and on either side of 0 both truncate to 0).
        const double whole = static_cast<double>(static_cast<std::int64_t>(m));
        const double slack = m * 0x1p-46;
        if ((whole == 0.0 || m - whole > slack) && whole + 1.0 - m > slack)
            return static_cast<std::int64_t>(a);
    }
    return cio::truncToInt64(x / y);
}

} // namespace vesk

// The tracking step's quotients by reciprocal give the bits of the divided
// quotient: random values, values built to sit on and beside the points where
// a float rounding or a truncation turns, and the special values.
#include "Quotient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

std::uint64_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Both routines against the division for x / y.
void expectSame(double x, double y, long long& checked)
{
    const double recip = 1.0 / y;
    const float slow = cio::toFloat(x / y);
    const float fast = vesk::narrowQuotient(x, y, recip);
    if (std::isnan(slow))
        EXPECT_TRUE(std::isnan(fast)) << x << " / " << y;
    else
        EXPECT_EQ(bitsOf(fast), bitsOf(slow)) << x << " / " << y;
    EXPECT_EQ(vesk::truncQuotient(x, y, recip), cio::truncToInt64(x / y)) << x << " / " << y;
    ++checked;
}

TEST(Quotient, SameBitsAsTheDivision)
{
    std::mt19937_64 rng(54);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-60, 60);
    long long checked = 0;
    // Divisors as the step has them: floats (cell widths, pore volumes, 6).
    auto divisor = [&] {
        const double y = double(float(std::ldexp(unit(rng), scale(rng))));
        return y != 0.0 ? y : 1.0;
    };
    for (int n = 0; n < 200000; ++n) {
        const double y = divisor();
        expectSame(std::ldexp(unit(rng), scale(rng)), y, checked);
        // Float midpoints times the divisor, and their neighbours.
        const float f = float(std::ldexp(unit(rng), scale(rng) / 2));
        const double mid = (double(f) + double(std::nextafter(f, 2 * f))) / 2;
        double x = mid * y;
        for (int k = 0; k < 4; ++k, x = std::nextafter(x, 0.0))
            expectSame(x, y, checked);
        // Whole numbers times the divisor, and their neighbours on both sides.
        const double whole = std::round(std::ldexp(unit(rng), 1 + scale(rng) / 4));
        double w = whole * y;
        for (int k = 0; k < 3; ++k)
            w = std::nextafter(w, -std::numeric_limits<double>::infinity());
        for (int k = 0; k < 7; ++k, w = std::nextafter(w, std::numeric_limits<double>::infinity()))
            expectSame(w, y, checked);
    }
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> specials = {0.0, -0.0, 1.0, -1.0, 6.0, 1e-45, 1e-38, 1e-300, 3.4e38, 3.5e38, 1e300, inf,
                                          -inf, nan, 0x1p40, 0x1p63, -0x1p63, 1e30};
    for (double x : specials)
        for (double y : specials)
            expectSame(x, y, checked);
    EXPECT_GT(checked, 2000000);
}

} // namespace

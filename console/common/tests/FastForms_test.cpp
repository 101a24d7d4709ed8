// The specialised writers against the general forms: random values over the
// whole range, halves at the rounding digit, and the edges of the fields.
#include "cio/FastForms.h"
#include "cio/FormatText.h"
#include "cio/NumberForms.h"
#include "cio/TextOut.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace cio;

namespace {

std::string viaPutF(double v, int w, int d)
{
    char b[128];
    return std::string(b, putF(b, v, w, d));
}

std::string viaPutI(std::int64_t v, int w)
{
    char b[128];
    return std::string(b, putI(b, v, w));
}

// The free-form line of one item, as ListLine writes it.
std::string viaPutListReal(float v)
{
    char b[64] = {' '};
    return std::string(b, putListReal(b + 1, v));
}

// Values a test of the writers must see: random bit patterns (every class of
// single and double values), plain ranges, and halves at the rounding digit.
std::vector<float> floatSamples()
{
    std::mt19937_64 rng(20261212);
    std::vector<float> v = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.5f, 0.05f, 0.005f, 0.125f, 0.375f, 2.5f, -2.5f,
                            99999.995f, 999999999.0f, 1e9f, 1e10f, 123456.789f, 1.0e-5f, 9.99999999e-2f,
                            std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                            1.70141e38f, 16777215.0f / 8.0f};
    for (int n = 0; n < 60000; ++n)
        v.push_back(std::bit_cast<float>(std::uint32_t(rng())));
    std::uniform_real_distribution<double> wide(-1.0e7, 1.0e7), narrow(-1.0, 1.0);
    for (int n = 0; n < 30000; ++n) {
        v.push_back(float(wide(rng)));
        v.push_back(float(narrow(rng)));
        v.push_back(float(narrow(rng) * 1.0e-3));
    }
    // Halves at the last kept decimal of Fw.d: odd / 2^(d+1).
    for (int d = 0; d <= 9; ++d)
        for (int n = 0; n < 600; ++n) {
            const double odd = double(2 * (rng() % 4000000) + 1);
            v.push_back(float(std::ldexp(odd, -(d + 1))));
            v.push_back(-float(std::ldexp(odd, -(d + 1))));
        }
    // Halves at the ninth significant digit: odd m / 2^k whose m * 5^k has ten digits.
    for (int k = 1; k <= 12; ++k) {
        const double lo = 1.0e9 / std::pow(5.0, k), hi = std::min(1.0e10 / std::pow(5.0, k), 16777215.0);
        for (int n = 0; n < 1000 && lo < hi; ++n) {
            std::uint64_t m = std::uint64_t(lo) + rng() % std::uint64_t(hi - lo);
            m |= 1;
            v.push_back(float(std::ldexp(double(m), -k)));
        }
    }
    return v;
}

} // namespace

TEST(FastForms, FixedFormsMatchTheFormatInterpreter)
{
    struct Field {
        int w, d;
    } fields[] = {{15, 2}, {15, 1}, {15, 5}, {10, 3}, {5, 0}, {4, 2}, {3, 1}, {2, 0}, {1, 0}, {12, 9}, {20, 0}};
    const auto samples = floatSamples();
    for (const auto& f : fields) {
        const std::string fmt = "(F" + std::to_string(f.w) + "." + std::to_string(f.d) + ")";
        const Format parsed(fmt);
        int bad = 0;
        for (float v : samples) {
            const std::string want = formatText(parsed, OutList().add(v)), got = viaPutF(v, f.w, f.d) + "\n";
            if (got != want && ++bad <= 5)
                ADD_FAILURE() << fmt << " of " << std::hexfloat << v << ": \"" << got << "\" for \"" << want << "\"";
        }
        EXPECT_EQ(bad, 0) << fmt;
    }
    // Doubles as well: the general form takes them too.
    std::mt19937_64 rng(7);
    for (int n = 0; n < 60000; ++n) {
        const double v = n % 2 ? std::bit_cast<double>(rng()) : std::ldexp(double(rng() >> 11), int(rng() % 80) - 70);
        ASSERT_EQ(viaPutF(v, 15, 5), formatF(v, 15, 5)) << std::hexfloat << v;
        ASSERT_EQ(viaPutF(-v, 25, 9), formatF(-v, 25, 9)) << std::hexfloat << v;
    }
    // Outside the fast range (more decimals, wider fields) the general form is written.
    EXPECT_EQ(viaPutF(1.0 / 3.0, 70, 12), formatF(1.0 / 3.0, 70, 12));
    EXPECT_EQ(viaPutF(2.5, 0, 1), "");
}

TEST(FastForms, IntegersMatchTheFormatInterpreter)
{
    std::mt19937_64 rng(11);
    std::vector<std::int64_t> values = {0, 1, -1, 9, 10, -10, 99999, 100000, -9999, -10000,
                                        std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()};
    for (int n = 0; n < 100000; ++n)
        values.push_back(std::int64_t(rng()) >> (rng() % 64));
    for (int w : {1, 3, 5, 10, 20, 21}) {
        const Format parsed("(I" + std::to_string(w) + ")");
        for (std::int64_t v : values) {
            ASSERT_EQ(viaPutI(v, w) + "\n", formatText(parsed, OutList().add(static_cast<long long>(v)))) << v;
            char b[32];
            ASSERT_EQ(std::string(b, putListInt(b, v)), listInt(v));
        }
    }
    EXPECT_EQ(viaPutI(5, 0), "");
}

TEST(FastForms, FreeFormRealsMatchTheListWriter)
{
    int bad = 0;
    for (float v : floatSamples()) {
        const std::string want = listText(v), got = viaPutListReal(v);
        if (got != want && ++bad <= 5)
            ADD_FAILURE() << std::hexfloat << v << ": \"" << got << "\" for \"" << want << "\"";
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(viaPutListReal(2.79999729E-02f), " 2.79999729E-02");
    EXPECT_EQ(viaPutListReal(16777215.0f / 8.0f), " 2097151.88");  // 2097151.875, the half to even
    EXPECT_EQ(viaPutListReal(-0.0f), " -0.00000000");
}

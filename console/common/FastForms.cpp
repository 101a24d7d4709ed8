#include "cio/FastForms.h"

#include "cio/NumberForms.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace cio {

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr std::uint64_t kPow10[20] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};

U128 pow10(int k)
{
    if (k < 20)
        return kPow10[k];
    return U128(kPow10[k - 19]) * kPow10[19];
}

char* copy(char* out, const std::string& s)
{
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
}

char* fill(char* out, char c, int n)
{
    if (n > 0) {
        std::memset(out, c, std::size_t(n));
        out += n;
    }
    return out;
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Digits of v, at least `minDigits` of them (zero padded, minDigits <= 20).
char* digits(char* out, std::uint64_t v, int minDigits)
{
    char b[20];
    char* e = b + 20;
    while (v >= 100) {
        const std::uint64_t r = v % 100;
        v /= 100;
        e -= 2;
        std::memcpy(e, kPairs + 2 * r, 2);
    }
    if (v >= 10) {
        e -= 2;
        std::memcpy(e, kPairs + 2 * v, 2);
    } else {
        *--e = char('0' + v);
    }
    while (b + 20 - e < minDigits)
        *--e = '0';
    const std::size_t n = std::size_t(b + 20 - e);
    std::memcpy(out, e, n);
    return out + n;
}

// The odd mantissa m and binary exponent e of a finite, non-negative v = m * 2^e
// (m < 2^24 for a single-precision value).
void split(double v, std::uint64_t& m, int& e)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const int be = int((bits >> 52) & 0x7ff);
    m = bits & ((std::uint64_t(1) << 52) - 1);
    if (be == 0) {
        e = -1074;
    } else {
        m |= std::uint64_t(1) << 52;
        e = be - 1075;
    }
    if (m != 0) {
        const int tz = std::countr_zero(m);
        m >>= tz;
        e += tz;
    }
}

// m * 10^k * 2^e rounded to a whole number, halves to even. False when the
// result would not be below 2^127 or the product does not fit.
bool scaledRound(std::uint64_t m, int e, int k, U128& q)
{
    const U128 n = U128(m) * pow10(k);  // callers keep m * 10^k below 2^124
    if (e >= 0) {
        if (e > 40 || (n >> (126 - e)) != 0)
            return false;
        q = n << e;
        return true;
    }
    const int s = -e;
    if (s >= 128) {
        q = 0;  // below one half
        return true;
    }
    q = n >> s;
    const U128 rem = n & ((U128(1) << s) - 1);
    const U128 half = U128(1) << (s - 1);
    if (rem > half || (rem == half && (q & 1) != 0))
        ++q;
    return true;
}

} // namespace

char* putI(char* out, std::int64_t v, int w)
{
    if (w <= 0)
        return out;
    char b[24];
    char* e = b;
    if (v < 0)
        *e++ = '-';
    e = digits(e, v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v), 1);
    const int n = int(e - b);
    if (n > w)
        return fill(out, '*', w);
    out = fill(out, ' ', w - n);
    std::memcpy(out, b, std::size_t(n));
    return out + n;
}

char* putF(char* out, double v, int w, int d)
{
    if (w <= 0)
        return out;
    if (d < 0)
        d = 0;
    U128 q = 0;
    std::uint64_t m = 0;
    int e = 0;
    if (d <= 9 && std::isfinite(v))
        split(std::fabs(v), m, e);
    if (d > 9 || !std::isfinite(v) || !scaledRound(m, e, d, q) || q >= kPow10[18] || w > 64)
        return copy(out, formatF(v, w, d));

    // "%.*f" of |v|, and a point after the digits when d is 0: the digits of
    // q, at least d + 1 of them, with the point before the last d.
    char b[48];
    char* t = digits(b + 1, std::uint64_t(q), d + 1);
    const int whole = int(t - (b + 1)) - d;
    std::memmove(b, b + 1, std::size_t(whole));
    b[whole] = '.';
    const char* s = b;
    int n = int(t - b);
    const int neg = std::signbit(v) ? 1 : 0;
    if (n + neg > w) {
        // The zero before the point is optional when the field is too narrow.
        if (n > 2 && b[0] == '0' && n - 1 + neg <= w) {
            ++s;
            --n;
        } else {
            return fill(out, '*', w);
        }
    }
    out = fill(out, ' ', w - n - neg);
    if (neg)
        *out++ = '-';
    std::memcpy(out, s, std::size_t(n));
    return out + n;
}

char* putListInt(char* out, std::int64_t v)
{
    if (v < 0)
        *out++ = '-';
    return digits(out, v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v), 1);
}

char* putListReal(char* out, float v)
{
    const double x = v;
    if (!std::isfinite(x) || x == 0.0)
        return copy(out, listReal(v));
    if (std::signbit(x))
        *out++ = '-';

    // Nine significant digits q (10^8 <= q < 10^9) and the decimal exponent p
    // of the first; outside the range below, "%.8e" gives them.
    std::uint64_t m = 0;
    int e = 0;
    split(std::fabs(x), m, e);
    const int e2 = e + (63 - std::countl_zero(m));  // 2^e2 <= |x| < 2^(e2 + 1)
    int p = (e2 * 78913) >> 18;                      // floor(e2 * log10(2))
    U128 q = 0;
    bool fast = p >= -22 && p <= 8 && scaledRound(m, e, 8 - p, q);
    if (fast && q >= kPow10[9]) {
        ++p;
        fast = p <= 8 && scaledRound(m, e, 8 - p, q);
    }
    std::uint64_t sig = 0;
    if (fast) {
        sig = std::uint64_t(q);
    } else {
        char b[40];
        const auto r = std::to_chars(b, b + sizeof b, std::fabs(x), std::chars_format::scientific, 8);
        for (const char* c = b; c < r.ptr && *c != 'e'; ++c)
            if (*c != '.')
                sig = sig * 10 + std::uint64_t(*c - '0');
        const char* ex = std::find(b, r.ptr, 'e') + 1;
        std::from_chars(*ex == '+' ? ex + 1 : ex, r.ptr, p);
    }

    char d9[9];
    digits(d9, sig, 9);
    if (p >= -1 && p <= 8) {
        if (p == -1) {
            *out++ = '0';
            *out++ = '.';
            std::memcpy(out, d9, 9);
            return out + 9;
        }
        std::memcpy(out, d9, std::size_t(p + 1));
        out += p + 1;
        *out++ = '.';
        std::memcpy(out, d9 + p + 1, std::size_t(8 - p));
        return out + (8 - p);
    }
    *out++ = d9[0];
    *out++ = '.';
    std::memcpy(out, d9 + 1, 8);
    out += 8;
    *out++ = 'E';
    *out++ = p < 0 ? '-' : '+';
    return digits(out, std::uint64_t(p < 0 ? -p : p), 2);
}

} // namespace cio

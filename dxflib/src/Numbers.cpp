/*
 * Parses DXF value lines without depending on the process locale. Reals go through
 * std::from_chars, which always uses '.', and only values out of range fall back to strtod_l with
 * a "C" locale that is created once. Integers are built up digit by digit and held to the int32
 * range.
 */
#include "Numbers.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace crellin {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Out-of-range values: the C library gives +-HUGE_VAL or the nearest tiny value.
double parseOutOfRange(const char* first, const char* last)
{
    // Created on first use. If newlocale fails, the fallback returns 0.0.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char buf[512];
    std::size_t n = static_cast<std::size_t>(last - first);
    // The copy is held to 511 characters so the terminator still fits.
    if (n >= sizeof buf)
        n = sizeof buf - 1;
    std::memcpy(buf, first, n);
    buf[n] = '\0';
    if (!cLocale)
        return 0.0;
    return strtod_l(buf, nullptr, cLocale);
}

} // namespace

double parseReal(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && isSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Only a decimal number counts: no "inf", "nan" or hexadecimal forms.
    if (p == end || !(isDigit(*p) || (*p == '.' && p + 1 < end && isDigit(p[1]))))
        return 0.0;
    double value = 0.0;
    // The sign has already been removed, since from_chars takes no '+'. Parsing stops at the first
    // character that cannot continue the number, so "1.5abc" gives 1.5.
    auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        value = parseOutOfRange(p, end);
    else if (ec != std::errc())
        return 0.0;
    (void)ptr;
    return negative ? -value : value;
}

std::int32_t parseInt(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && isSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::int64_t value = 0;
    // Holding the value at 2^31 keeps the int64 from overflowing on long runs of digits and lets
    // "-2147483648" come out exactly. For example, "99999999999" gives 2147483647 and
    // "-99999999999" gives -2147483648.
    constexpr std::int64_t kLimit = 2147483648LL;
    for (; p < end && isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<std::int32_t>(value);
}

} // namespace crellin

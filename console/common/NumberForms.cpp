/*
 * Turns integers and reals into fixed-width text in the manner of Fortran I, F, E and G edit
 * descriptors, and into list-directed text. Each fixed-width formatter right-justifies its text in
 * w positions, fills the field with asterisks when the text does not fit, and returns an empty
 * string when w is not positive. Infinities and NaN go through special. formatG chooses between
 * formatF's fixed form padded with blanks and formatE's exponent form, and the rounded digits come
 * from sigDigits.
 */
#include "cio/NumberForms.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace cio {

namespace {

// A negative width gives an empty string instead of a huge length.
std::string stars(int w) { return std::string(w > 0 ? std::size_t(w) : 0, '*'); }

std::string rjust(const std::string& s, int w)
{
    if (int(s.size()) > w)
        return stars(w);
    return std::string(std::size_t(w) - s.size(), ' ') + s;
}

// Infinity and NaN in a field of w positions.
std::string special(double v, int w)
{
    if (std::isnan(v))
        return w >= 3 ? rjust("NaN", w) : stars(w);
    bool neg = v < 0;
    if (neg) {
        if (w >= 9) return rjust("-Infinity", w);
        if (w >= 4) return rjust("-Inf", w);
        return stars(w);
    }
    if (w >= 8) return rjust("Infinity", w);
    if (w >= 3) return rjust("Inf", w);
    return stars(w);
}

// Significant digits of |v| rounded to n digits (n >= 1) and the decimal
// exponent p of the first digit: |v| ~ d0.d1d2... x 10^p.
void sigDigits(double v, int n, std::string& digits, int& p)
{
    char buf[512];
    // %e rounds to n significant digits: v=123.456 with n=3 gives "1.23e+02", so digits is "123"
    // and p is 2.
    std::snprintf(buf, sizeof buf, "%.*e", n - 1, std::fabs(v));
    digits.clear();
    const char* c = buf;
    for (; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            digits.push_back(*c);
    p = (*c == 'e') ? std::atoi(c + 1) : 0;
}

} // namespace

std::string formatI(std::int64_t v, int w, int m)
{
    if (w <= 0)
        return {};
    // Negating in unsigned arithmetic keeps the minimum int64 value from overflowing.
    std::uint64_t a = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    // When m is zero, a zero value prints no digits, so formatI(0, 3, 0) returns three blanks.
    std::string digits = (m == 0 && v == 0) ? std::string() : std::to_string(a);
    if (m > 0 && int(digits.size()) < m)
        digits.insert(0, std::size_t(m) - digits.size(), '0');
    if (v < 0)
        digits.insert(0, 1, '-');
    return rjust(digits, w);
}

std::string formatF(double v, int w, int d)
{
    if (w <= 0)
        return {};
    if (d < 0)
        d = 0;
    if (!std::isfinite(v))
        return special(v, w);
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%.*f", d, std::fabs(v));
    if (n < 0 || n >= int(sizeof buf))
        return stars(w);
    std::string s(buf);
    // The point stays even with no decimals: 5 with d=0 gives "5.".
    if (d == 0)
        s += '.';
    // signbit keeps the minus on negative zero and on negatives that round to zero: -0.004 with
    // d=2 gives "-0.00".
    bool neg = std::signbit(v);
    std::string full = (neg ? "-" : "") + s;
    if (int(full.size()) <= w)
        return rjust(full, w);
    // The zero before the point is optional when the field is too narrow.
    if (s.size() >= 2 && s[0] == '0' && s[1] == '.') {
        full = (neg ? "-" : "") + s.substr(1);
        // A lone point is not a number, so 0 with d=0 in a one-position field gives a single star.
        if (int(full.size()) <= w && full != "." && full != "-.")
            return rjust(full, w);
    }
    return stars(w);
}

std::string formatE(double v, int w, int d, int k, int e, char letter)
{
    if (w <= 0)
        return {};
    if (d < 0)
        d = 0;
    if (!std::isfinite(v))
        return special(v, w);
    // Significant digits: k <= 0: d + k; k > 0: d + 1 (k before the point).
    int sig = k > 0 ? d + 1 : d + k;
    if (k > 0 && k > d + 1)
        return stars(w);
    bool zero = (v == 0.0);
    std::string digits;
    int p = 0;
    if (sig >= 1)
        sigDigits(v, sig, digits, p);
    else
        return stars(w);
    // For v=123.456, d=4, k=0: the digits are 1235 with p=2, so expo is 3, and the result is
    // 0.1235E+03.
    int expo = zero ? 0 : (p + 1) - k;  // value = 0.digits x 10^(p+1)
    std::string mant;
    bool optionalZero = false;
    if (k <= 0) {
        mant = "0." + std::string(std::size_t(-k), '0') + digits;
        optionalZero = true;
    } else {
        mant = digits.substr(0, std::size_t(k)) + "." + digits.substr(std::size_t(k));
    }
    // Exponent part.
    int ae = std::abs(expo);
    std::string ex;
    char sign = expo < 0 ? '-' : '+';
    if (e > 0) {
        std::string ed = std::to_string(ae);
        if (int(ed.size()) > e)
            return stars(w);
        ex = std::string(1, letter) + sign + std::string(std::size_t(e) - ed.size(), '0') + ed;
    } else {
        // Without an exponent width, exponents up to 99 keep the letter and two digits. Exponents
        // up to 999 drop the letter to make room for a third digit. Larger exponents give stars.
        if (ae <= 99) {
            char b[8];
            std::snprintf(b, sizeof b, "%c%c%02d", letter, sign, ae);
            ex = b;
        } else if (ae <= 999) {
            char b[8];
            std::snprintf(b, sizeof b, "%c%03d", sign, ae);
            ex = b;
        } else {
            return stars(w);
        }
    }
    std::string neg = std::signbit(v) ? "-" : "";
    std::string full = neg + mant + ex;
    if (int(full.size()) <= w)
        return rjust(full, w);
    if (optionalZero) {
        full = neg + mant.substr(1) + ex;
        if (int(full.size()) <= w)
            return rjust(full, w);
    }
    return stars(w);
}

std::string formatG(double v, int w, int d, int k, int e)
{
    if (w <= 0)
        return {};
    if (!std::isfinite(v))
        return special(v, w);
    // n is the number of trailing blanks, matching the exponent part's width: e+2, or 4 when e is
    // not given.
    int n = (e > 0 ? e : 2) + 2;  // trailing blanks of the fixed form
    if (d <= 0)
        return formatE(v, w, d, k, e);
    if (v == 0.0) {
        if (w - n <= 0)
            return stars(w);
        return formatF(v, w - n, d - 1) + std::string(std::size_t(n), ' ');
    }
    std::string digits;
    int p = 0;
    sigDigits(v, d, digits, p);
    // The fixed form is used when the rounded value's leading digit exponent is from -1 to d-1.
    // For example, d=3 and v=45.6 give p=1, so formatF uses one decimal. 999.96 rounds to
    // 1.00e+03, so it goes to formatE.
    if (p >= -1 && p <= d - 1) {
        int before = p + 1;  // digits before the point (0 below 1)
        if (w - n <= 0)
            return stars(w);
        std::string f = formatF(v, w - n, d - before);
        // A result that starts with a star means formatF overflowed, so the whole field becomes
        // stars rather than stars followed by blanks.
        if (f[0] == '*')
            return stars(w);
        return f + std::string(std::size_t(n), ' ');
    }
    return formatE(v, w, d, k, e);
}

namespace {

std::string listFloating(double v, int sig)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v < 0 ? "-Infinity" : "Infinity";
    std::string neg = std::signbit(v) ? "-" : "";
    char buf[512];
    // Zero prints sig-1 decimals, with a minus sign for negative zero.
    if (v == 0.0) {
        std::snprintf(buf, sizeof buf, "%.*f", sig - 1, 0.0);
        return neg + buf;
    }
    std::string digits;
    int p = 0;
    sigDigits(v, sig, digits, p);
    // Uses the same window as formatG: the float 1234.5 has p=3, so it prints with 5 decimals as
    // 1234.50000.
    if (p >= -1 && p <= sig - 1) {
        int dec = sig - 1 - p;
        std::snprintf(buf, sizeof buf, "%.*f", dec, std::fabs(v));
        std::string s = buf;
        if (dec == 0)
            s += '.';
        return neg + s;
    }
    std::snprintf(buf, sizeof buf, "%.*E", sig - 1, std::fabs(v));
    return neg + buf;
}

} // namespace

std::string listInt(std::int64_t v) { return std::to_string(v); }

// 9 significant digits for a float and 17 for a double are enough to bring the value back exactly
// from the text.
std::string listReal(float v) { return listFloating(double(v), 9); }

std::string listDouble(double v) { return listFloating(v, 17); }

} // namespace cio

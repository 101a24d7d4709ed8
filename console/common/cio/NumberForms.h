#pragma once
// Fixed-width number forms (Iw, Fw.d, Ew.d, scaled exponent, Gw.d) and the
// free-form (list-directed) forms. Every function returns exactly the field:
// right-justified in w positions, or w asterisks when the number does not fit.
// Decimal point is always '.', whatever the locale. Values are rounded from
// their exact binary value to nearest; a value exactly half-way between two
// roundings goes to the even one (2.5 in F5.0 is "   2.").

#include <cstdint>
#include <string>

namespace cio {

// Iw / Iw.m: whole number, minus sign for negative values; m (when >= 0) is
// the minimum number of digits (zero padded), as in Fortran Iw.m.
std::string formatI(std::int64_t v, int w, int m = -1);

// Fw.d: fixed point with d decimals; the point is always written (F5.0 of 12.4
// is "  12."). A 0 stands before the point for values below 1 in size when
// the field has room for it. Negative values that round to zero keep their
// minus sign ("-0.00").
std::string formatF(double v, int w, int d);

// Ew.d with scale factor k (Fortran kPEw.d) and e exponent digits (-1: not
// given, i.e. two digits, or three without the letter beyond 99):
//   k = 0: "0.", d digits, "E", sign, e digits          (0.123457E+02)
//   k = 1: one non-zero digit, ".", d digits, "E"...   (1.235E+05, scaled form)
// The leading 0 of the k = 0 form is dropped when the field has no room for it.
// An exponent that needs more than e digits drops the letter ("0.1+100") and
// overflows to asterisks when it needs more than e + 1. letter may be 'E' or 'D'.
std::string formatE(double v, int w, int d, int k = 0, int e = -1, char letter = 'E');

// Gw.d with scale factor k (Fortran kPGw.d): when the value rounded to d
// significant digits has a magnitude in [0.1, 10^d), fixed form in the first
// w - (e + 2) positions with d - n decimals (n = digits before the point) and
// e + 2 blanks after it; otherwise the exponent form formatE(v, w, d, k, e).
// Zero is written in fixed form with d - 1 decimals.
std::string formatG(double v, int w, int d, int k = 0, int e = -1);

// Infinity and NaN in any of the forms above: "Infinity"/"Inf" (with "-" or,
// for forms that print a plus, nothing) and "NaN", right-justified; asterisks
// when even that does not fit.

// Free-form (list-directed) items, without the separating blank:
//   integers: plain digits;
//   4-byte reals: nine significant digits, fixed notation for zero and for
//   magnitudes from 0.1 up to below 1.0E9 ("0.500000000", "123.456001",
//   "0.00000000"), otherwise one digit before the point and 8 after
//   ("1.00000002E+30", "1.40129846E-45");
//   doubles: the same rules with 17 significant digits.
std::string listInt(std::int64_t v);
std::string listReal(float v);
std::string listDouble(double v);

} // namespace cio

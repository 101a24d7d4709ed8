#pragma once
// Field values: texts into field bytes and back, and the sort keys of tags.
// Internal to the engine.

#include "DbfFormat.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pd::dbf {

// The one conversion of a text into the bytes of field f:
//   C: cut to the width and padded with blanks;
//   D: "yyyy-mm-dd" or "yyyymmdd" into "yyyymmdd";
//   L: T/F/Y/N/True/False/Yes/No/1/0 (no case) into 'T' or 'F';
//   N, I: the number ('.') right-aligned with the field's decimals; one that
//         does not fit throws. With forKey the shortest text of the number is
//         given instead, since a search may name any number.
// An empty or all-blank text gives a blank field. A text that is not a value of
// the field's type throws DbfError naming the field.
std::string fieldBytes(const std::string& table, const Field& f, std::string_view text, bool forKey = false);

// A number right-aligned in field f; throws when it does not fit.
std::string formatNumber(const std::string& table, const Field& f, double v);

// The text of stored bytes: C without trailing blanks; N as the shortest text of
// the number; D as "yyyy-mm-dd"; L as "True"/"False"; a blank field gives "".
// Throws DbfError when the bytes are not a value of the field's type.
std::string fieldText(const std::string& table, const Field& f, std::string_view raw);

// The date in stored bytes; a null date for blanks (or "00000000"). Throws
// DbfError when the bytes are not a date.
DbfDate storedDate(const std::string& table, const Field& f, std::string_view raw);

// The number in stored bytes; 0 for a blank field. Throws DbfError when the
// bytes are not a number.
double storedNumber(const std::string& table, const Field& f, std::string_view raw);

// Appends the sort key of stored bytes: keys compare as bytes in tag order.
// Every field gives a key part of one width (C, D: the field's; L: 1; N, I: 9).
void appendKeyPart(std::string& key, const Field& f, std::string_view raw);

// The width of a field's key part.
size_t keyPartWidth(const Field& f);

// The order of n keys of `width` bytes each, laid end to end in `keys`: their
// slots sorted by the keys as bytes, equal keys by slot, into out[0..n). The
// same order as sorting (key, slot) pairs as strings and numbers.
// sortedKeys (n * width bytes), when given, receives the keys in that order.
void sortFixedKeys(const char* keys, size_t width, size_t n, int* out, char* sortedKeys = nullptr);

} // namespace pd::dbf

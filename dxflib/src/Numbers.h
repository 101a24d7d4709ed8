#pragma once
// Numbers of DXF value lines, read with '.' whatever the locale.

#include <cstdint>
#include <string_view>

namespace crellin {

// The leading decimal number of `text` (sign, digits, point, exponent);
// 0.0 when the text does not start with one.
double parseReal(std::string_view text);

// The leading decimal integer of `text` (sign and digits), held to the int32
// range; 0 when the text does not start with one.
std::int32_t parseInt(std::string_view text);

} // namespace crellin

#pragma once
// Internals shared by the library's sources; not part of the public API.

#include "cio/FormatText.h"

#include <functional>
#include <string>
#include <string_view>

namespace cio::detail {

// Numeric fields by the fixed-field rules (blanks ignored, all blank is 0;
// without a point the last d digits are decimals). False when not a number or
// beyond the type's range.
bool parseRealField(std::string_view field, int d, float& out);
bool parseRealField(std::string_view field, int d, double& out);

// Stores one parsed value into element `idx` of a slot. The text is a field
// (fixed) or a token (free-form). `fixed` selects blank handling; `d` the
// implied decimals; realEdit lets an integer destination take a real field
// (truncated). Sets err on failure.
bool storeValue(const InList::Slot& s, std::size_t idx, std::string_view text, int d,
                bool realEdit, std::string& err);

// Runs a formatted read. nextLine gives the next line (false at end of file).
// Returns 0 ok, 1 end of file, 2 error (err set).
int readFormattedLines(const Format& fmt, const InList& items,
                       const std::function<bool(std::string&)>& nextLine, std::string& err);

} // namespace cio::detail

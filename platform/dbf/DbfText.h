#pragma once
// Texts, numbers, dates and logicals as the table engine reads and writes them.
// Internal to the engine.

#include <string>
#include <string_view>

namespace pd::dbf {

char upperAscii(char c);

bool isBlank(char c); // ' ' or NUL
std::string_view rtrim(std::string_view s);
// Blanks at both ends, and tabs at the edges.
std::string_view trim(std::string_view s);
bool allBlank(std::string_view s);
// A number field without a number: blanks, or the asterisks some writers use.
bool numberAbsent(std::string_view s);
// Texts are bytes: a text longer than its field is cut at the field's width.
std::string cutToWidth(std::string_view s, size_t width);

// A number written with '.', optional sign, no other text.
bool parseNumber(std::string_view text, double& out);
std::string shortestNumber(double v);

bool validDate(int y, int m, int d);
// "yyyy-mm-dd", "yyyymmdd" or blank into 8 stored characters; false when invalid.
bool dateToStored(std::string_view text, std::string& out);
// 'T', 'F' or ' ' (blank) for a logical text; false when not a logical.
bool logicalFromText(std::string_view text, char& out);
// The stored byte of a logical field read as 'T', 'F' or ' '.
char logicalStored(char c);

} // namespace pd::dbf

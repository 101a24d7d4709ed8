/*
 * Converts between the text of table fields and their stored characters: trimming blanks (space or
 * NUL), spotting absent numbers, parsing strict numbers, printing the shortest number text, and
 * packing dates and logicals. The parsers trim first, so blanks around a value and tabs at its
 * edges are ignored, and they return false rather than throw on a bad text.
 */
#include "DbfText.h"

#include <charconv>
#include <cmath>

namespace pd::dbf {

namespace {
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
} // namespace

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool isBlank(char c) { return c == ' ' || c == '\0'; }

std::string_view rtrim(std::string_view s)
{
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s)
{
    s = rtrim(s);
    // Tabs go only after the blanks, so "a \t" becomes "a ".
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && s.back() == '\t')
        s.remove_suffix(1);
    return s;
}

bool allBlank(std::string_view s)
{
    for (char c : s)
        if (!isBlank(c))
            return false;
    return true;
}

// Empty, all blanks, or all asterisks such as "****".
bool numberAbsent(std::string_view s)
{
    if (allBlank(s))
        return true;
    for (char c : s)
        if (c != '*')
            return false;
    return true;
}

std::string cutToWidth(std::string_view s, size_t width)
{
    return std::string(s.size() <= width ? s : s.substr(0, width));
}

bool parseNumber(std::string_view text, double& out)
{
    text = trim(text);
    if (text.empty())
        return false;
    // std::from_chars refuses a leading '+', so one is dropped here; a second, as in "++1", is
    // refused.
    if (text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    // Only digits, point, signs and exponents pass, which keeps out words such as "inf" and "nan".
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    // The whole text must be read: "1-2" stops at '-' and is refused.
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

std::string shortestNumber(double v)
{
    // -0.0 equals 0, so this stores +0 and the text is "0".
    if (v == 0)
        v = 0; // no "-0"
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool validDate(int y, int m, int d)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int dm = days[m - 1];
    // 2000 is a leap year, 1900 is not.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        dm = 29;
    return d <= dm;
}

bool dateToStored(std::string_view text, std::string& out)
{
    text = trim(text);
    if (text.empty()) {
        out.assign(8, ' ');
        return true;
    }
    std::string digits;
    // "2024-03-05" or "2024/03/05" gives "20240305"; both separators must be the same.
    if (text.size() == 10 && (text[4] == '-' || text[4] == '/') && text[7] == text[4])
        digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
    else if (text.size() == 8)
        digits = std::string(text);
    else
        return false;
    int parts[3] = {0, 0, 0};
    for (size_t i = 0; i < 8; ++i) {
        char c = digits[i];
        if (c < '0' || c > '9')
            return false;
        // Digits 0-3 build the year, 4-5 the month, 6-7 the day.
        int& p = parts[i < 4 ? 0 : i < 6 ? 1 : 2];
        p = p * 10 + (c - '0');
    }
    if (!validDate(parts[0], parts[1], parts[2]))
        return false;
    out = digits;
    return true;
}

bool logicalFromText(std::string_view text, char& out)
{
    text = trim(text);
    std::string t;
    for (char c : text)
        t += lowerAscii(c);
    // An empty text or "?" gives a blank logical.
    if (t.empty() || t == "?")
        out = ' ';
    else if (t == "t" || t == "y" || t == "true" || t == "yes" || t == "1")
        out = 'T';
    else if (t == "f" || t == "n" || t == "false" || t == "no" || t == "0")
        out = 'F';
    else
        return false;
    return true;
}

char logicalStored(char c)
{
    switch (c) {
    case 'T': case 't': case 'Y': case 'y': return 'T';
    case 'F': case 'f': case 'N': case 'n': return 'F';
    // Any other byte, blank included, reads as blank.
    default: return ' ';
    }
}

} // namespace pd::dbf

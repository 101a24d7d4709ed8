#pragma once
// Format texts such as "(8F10.0)", "(15I5)", "(1X,I3,1X,10(1X,F7.2))" for input
// and output.
//
// Accepted descriptors (case-insensitive; blanks ignored outside literals):
//   r(...)       group, repeated r times (r defaults to 1)
//   rIw, rIw.m   integer
//   rFw.d, rEw.d, rEw.dEe, rDw.d, rGw.d, rGw.dEe, rESw.d   real
//   rAw, A       characters (A alone: the item's own length on output, the
//                rest of the field list's width on input - see below)
//   rLw          logical (T/F)
//   nX           skip n positions (input) / n blanks (output)
//   Tn, TLn, TRn position to column n / move left or right n
//   kP           scale factor for the rest of the format (output only): E, D
//                and G in exponent form keep k digits before the point, F
//                writes the value times 10^k; ignored on input
//   /            end of record (next line)
//   :            stop when no items are left (output)
//   'text', "text", nHtext   literal (output only)
//   BN, BZ, S, SP, SS        accepted and ignored (blanks are always ignored)
//   ,            separator
// Reversion: when the items outrun the format, a new record (line) begins and
// the format restarts at the last top-level parenthesised group (with its
// repeat count), or at the beginning when it has none.
//
// Input rules (fixed-field input): fields count character positions from 1; a
// short line reads as padded with blanks; blanks inside a numeric field are
// ignored and an all-blank field reads as 0; a real field without a decimal
// point takes its last d digits as decimals; an exponent ("E+02", "D-3", "+2")
// may follow the digits. A in input takes w characters (A alone: the item's
// maximum length).

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cio {

// A format text that is not valid. Its what() names the text and the place.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One edit descriptor of a parsed format (public for tests and tools).
struct FormatItem {
    enum Kind { Int, Real, Chars, Logical, Skip, TabTo, TabLeft, TabRight, Scale,
                Slash, Colon, Literal, GroupBegin, GroupEnd };
    Kind kind = Skip;
    char letter = 0;   // Real: 'F', 'E', 'D', 'G', 'S' (ES)
    int repeat = 1;    // Int/Real/Chars/Logical/GroupBegin
    int w = -1;        // width (-1: none given)
    int d = -1;        // decimals / significant digits / Iw.m minimum
    int e = -1;        // exponent digits (-1: default)
    int n = 0;         // Skip/Tab count, Scale factor, GroupEnd -> index of GroupBegin
    std::string text;  // Literal
};

class Format {
public:
    Format() = default;
    // Parses the text (outer parentheses required, as in "(8F10.0)"); throws FormatError.
    explicit Format(std::string_view text);
    // Non-throwing parse: false and a message in err when the text is invalid.
    static bool tryParse(std::string_view text, Format& out, std::string& err);

    const std::string& text() const { return text_; }
    const std::vector<FormatItem>& items() const { return items_; }
    // Index in items() where reversion restarts.
    std::size_t reversionPoint() const { return reversion_; }

private:
    std::string text_;
    std::vector<FormatItem> items_;
    std::size_t reversion_ = 0;
};

// ---- Output -------------------------------------------------------------

using OutValue = std::variant<std::int64_t, float, double, std::string, bool>;

// The items of one formatted write. Arrays are appended element by element.
class OutList {
public:
    OutList() = default;
    OutList& add(int v) { v_.emplace_back(std::int64_t(v)); return *this; }
    OutList& add(long v) { v_.emplace_back(std::int64_t(v)); return *this; }
    OutList& add(long long v) { v_.emplace_back(std::int64_t(v)); return *this; }
    OutList& add(unsigned v) { v_.emplace_back(std::int64_t(v)); return *this; }
    OutList& add(unsigned long v) { v_.emplace_back(std::int64_t(v)); return *this; }
    OutList& add(unsigned long long v) { v_.emplace_back(std::int64_t(v)); return *this; }
    OutList& add(float v) { v_.emplace_back(v); return *this; }
    OutList& add(double v) { v_.emplace_back(v); return *this; }
    OutList& add(bool v) { v_.emplace_back(v); return *this; }
    OutList& add(std::string_view s) { v_.emplace_back(std::string(s)); return *this; }
    OutList& add(const char* s) { return add(std::string_view(s)); }
    OutList& add(const std::string& s) { return add(std::string_view(s)); }
    OutList& add(std::span<const float> a);
    OutList& add(std::span<const double> a);
    OutList& add(std::span<const std::int32_t> a);
    const std::vector<OutValue>& values() const { return v_; }
private:
    std::vector<OutValue> v_;
};

// Writes the items by the format. Returns the records (lines) produced, without
// line ends. An integer item under a real edit (or the reverse) is converted.
std::vector<std::string> formatLines(const Format& fmt, const OutList& items);

// The same, joined into one text with '\n' after every line.
std::string formatText(const Format& fmt, const OutList& items);

// Convenience: formatText(Format(fmt), OutList().add(a).add(b)...).
template <class... A>
std::string fmtWrite(std::string_view fmt, const A&... a)
{
    OutList l;
    (l.add(a), ...);
    return formatText(Format(fmt), l);
}

// ---- Input --------------------------------------------------------------

// The destinations of one read (formatted or free-form). Arrays are filled
// element by element. Character destinations take at most maxLen characters.
class InList {
public:
    struct Slot {
        enum Kind { Int32, Int64, Float, Double, Str, Bool } kind;
        void* p;
        std::size_t count;   // elements (arrays) or 1
        std::size_t maxLen;  // Str: longest value kept
    };
    InList() = default;
    InList& add(std::int32_t& v) { s_.push_back({Slot::Int32, &v, 1, 0}); return *this; }
    InList& add(std::int64_t& v) { s_.push_back({Slot::Int64, &v, 1, 0}); return *this; }
    InList& add(float& v) { s_.push_back({Slot::Float, &v, 1, 0}); return *this; }
    InList& add(double& v) { s_.push_back({Slot::Double, &v, 1, 0}); return *this; }
    InList& add(bool& v) { s_.push_back({Slot::Bool, &v, 1, 0}); return *this; }
    InList& add(std::string& v, std::size_t maxLen = std::string::npos) { s_.push_back({Slot::Str, &v, 1, maxLen}); return *this; }
    InList& add(std::span<std::int32_t> a) { s_.push_back({Slot::Int32, a.data(), a.size(), 0}); return *this; }
    InList& add(std::span<float> a) { s_.push_back({Slot::Float, a.data(), a.size(), 0}); return *this; }
    InList& add(std::span<double> a) { s_.push_back({Slot::Double, a.data(), a.size(), 0}); return *this; }
    const std::vector<Slot>& slots() const { return s_; }
    std::size_t totalCount() const;
private:
    std::vector<Slot> s_;
};

// A character destination with its length limit, for the variadic readers:
// in.list(cio::chars(name, 50)).
struct CharsRef { std::string& s; std::size_t maxLen; };
inline CharsRef chars(std::string& s, std::size_t maxLen) { return {s, maxLen}; }

// ---- Single fixed fields ------------------------------------------------

// The field of `width` positions starting at 1-based position `pos` of the
// line, padded with blanks where the line is short.
std::string fixedField(std::string_view line, int pos, int width);

// Parses a numeric field by the fixed-field rules (blanks ignored, all blank is
// 0). False when the field holds anything else than a number, or a real beyond
// the range of a double.
bool parseFixedInt(std::string_view field, std::int64_t& out);
bool parseFixedReal(std::string_view field, int d, double& out);

// The same for a destination of its own type, with the reason of a refusal in
// `why` (the field as read: "bad integer \"1.0e+38\"", "real number out of
// range \"1e39\""). A value beyond the destination's range (1e39 for a
// float) is refused, as the formatted and free-form reads refuse it. The
// destination is left alone on a refusal.
bool readFixedInt(std::string_view field, std::int32_t& out, std::string& why);
bool readFixedReal(std::string_view field, int d, float& out, std::string& why);
bool readFixedReal(std::string_view field, int d, double& out, std::string& why);

} // namespace cio

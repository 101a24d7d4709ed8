/*
 * Parses parenthesized format text into a flat item list, where group brackets become paired
 * GroupBegin and GroupEnd items and a reversion index marks where a reused format restarts. Walker
 * steps through that list for both directions: formatLines places output edits into text records,
 * and readFormattedLines cuts input records into fixed fields. Each list item gets one data edit,
 * while control edits such as tabs, literals and slashes go to callbacks. When the list outlasts
 * the format, Walker starts a new record at the reversion point. Number fields pass through a fast
 * exact path and otherwise a normalizing general reader.
 */
#include "cio/FormatText.h"

#include "cio/FloatMath.h"
#include "cio/NumberForms.h"
#include "cio/detail.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace cio {

// ---- Parsing ---------------------------------------------------------------

namespace {

// Builds the item list in one left-to-right pass. fail throws FormatError quoting the text and the
// 1-based position reached.
class Parser {
public:
    Parser(std::string_view t) : t_(t) {}

    void run(std::vector<FormatItem>& out, std::size_t& reversion)
    {
        skipBlanks();
        if (!eat('('))
            fail("format text must begin with '('");
        // GroupEnd.n records the index of its matching GroupBegin, taken from this stack of
        // unclosed groups.
        std::vector<std::size_t> open;  // indices of GroupBegin
        // The last group opened at top level becomes the reversion point; with no group, reversion
        // starts the whole format again at item 0.
        std::size_t lastTopGroup = std::size_t(-1);
        for (;;) {
            skipBlanks();
            if (p_ >= t_.size())
                fail("missing ')'");
            char c = t_[p_];
            if (c == ',') { ++p_; continue; }
            if (c == ')') {
                ++p_;
                if (open.empty())
                    break;  // the outer parenthesis
                FormatItem g;
                g.kind = FormatItem::GroupEnd;
                g.n = int(open.back());
                open.pop_back();
                out.push_back(g);
                continue;
            }
            // optional signed number: repeat count or scale factor
            bool haveNum = false, neg = false;
            long num = 0;
            std::size_t numStart = p_;
            // A sign is allowed only in front of a number, as in -2P.
            if (c == '+' || c == '-') { neg = (c == '-'); ++p_; skipBlanks(); }
            if (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) {
                num = readInt();
                haveNum = true;
                skipBlanks();
            } else if (p_ != numStart) {
                fail("sign without a number");
            }
            if (neg) num = -num;
            if (p_ >= t_.size())
                fail("missing ')'");
            c = char(std::toupper(static_cast<unsigned char>(t_[p_])));
            FormatItem it;
            int rep = haveNum ? int(num) : 1;
            // Only P, X and H accept a zero or negative count here, so 0I5 fails; H then rejects
            // it itself.
            if (c != 'P' && c != 'X' && c != 'H' && haveNum && num <= 0)
                fail("repeat count must be positive");
            if (c == '(') {
                ++p_;
                it.kind = FormatItem::GroupBegin;
                it.repeat = rep;
                if (open.empty())
                    lastTopGroup = out.size();
                open.push_back(out.size());
                out.push_back(it);
                continue;
            }
            ++p_;
            switch (c) {
            case '/': it.kind = FormatItem::Slash; it.repeat = rep; break;
            case ':': it.kind = FormatItem::Colon; break;
            case '\'': case '"': {
                // Steps back so readQuoted sees the opening quote; a doubled quote inside the text
                // yields one quote character.
                --p_;
                it.kind = FormatItem::Literal;
                it.text = readQuoted();
                break;
            }
            // The count gives the exact number of characters taken verbatim, blanks included:
            // 3HABC gives ABC.
            case 'H': {
                if (!haveNum || num <= 0) fail("H needs a count");
                if (p_ + std::size_t(num) > t_.size()) fail("H text runs past the end");
                it.kind = FormatItem::Literal;
                it.text = std::string(t_.substr(p_, std::size_t(num)));
                p_ += std::size_t(num);
                break;
            }
            case 'X': it.kind = FormatItem::Skip; it.n = haveNum ? int(num) : 1; break;
            case 'P': {
                if (!haveNum) fail("P needs a scale factor");
                it.kind = FormatItem::Scale;
                it.n = int(num);
                break;
            }
            case 'I': it.kind = FormatItem::Int; it.repeat = rep; readWidth(it, true, true); break;
            case 'F': case 'E': case 'D': case 'G': {
                it.kind = FormatItem::Real;
                it.repeat = rep;
                it.letter = c;
                // ES and EN are both stored with the letter S.
                if (c == 'E' && p_ < t_.size()) {
                    char n2 = char(std::toupper(static_cast<unsigned char>(t_[p_])));
                    if (n2 == 'S' || n2 == 'N') { it.letter = 'S'; ++p_; }
                }
                readWidth(it, true, true);
                // Without a .d part, the real edit has 0 decimals.
                if (it.d < 0) it.d = 0;
                // An exponent width in the form Ew.dEe is accepted only after E, G, ES and EN.
                if ((it.letter == 'E' || it.letter == 'G' || it.letter == 'S') && p_ < t_.size()
                    && std::toupper(static_cast<unsigned char>(t_[p_])) == 'E') {
                    ++p_;
                    if (p_ >= t_.size() || !std::isdigit(static_cast<unsigned char>(t_[p_])))
                        fail("exponent width expected");
                    it.e = int(readInt());
                }
                break;
            }
            // A may omit its width, leaving w unset; the output and input paths treat a negative w
            // as having no width.
            case 'A': it.kind = FormatItem::Chars; it.repeat = rep; readWidth(it, false, false); break;
            case 'L': it.kind = FormatItem::Logical; it.repeat = rep; readWidth(it, true, false); break;
            case 'T': {
                char n2 = p_ < t_.size() ? char(std::toupper(static_cast<unsigned char>(t_[p_]))) : 0;
                if (n2 == 'L') { it.kind = FormatItem::TabLeft; ++p_; }
                else if (n2 == 'R') { it.kind = FormatItem::TabRight; ++p_; }
                else it.kind = FormatItem::TabTo;
                skipBlanks();
                if (p_ >= t_.size() || !std::isdigit(static_cast<unsigned char>(t_[p_])))
                    fail("T needs a column");
                it.n = int(readInt());
                break;
            }
            // BN and BZ are accepted and dropped, as are S, SP and SS; none of them produces an
            // item.
            case 'B': {
                char n2 = p_ < t_.size() ? char(std::toupper(static_cast<unsigned char>(t_[p_]))) : 0;
                if (n2 != 'N' && n2 != 'Z') fail("unknown descriptor B");
                ++p_;
                continue;
            }
            case 'S': {
                char n2 = p_ < t_.size() ? char(std::toupper(static_cast<unsigned char>(t_[p_]))) : 0;
                if (n2 == 'P' || n2 == 'S') ++p_;
                continue;
            }
            default:
                fail(std::string("unknown descriptor '") + t_[p_ - 1] + "'");
            }
            out.push_back(it);
        }
        skipBlanks();
        if (p_ != t_.size())
            fail("text after the closing ')'");
        reversion = lastTopGroup == std::size_t(-1) ? 0 : lastTopGroup;
    }

private:
    [[noreturn]] void fail(const std::string& why)
    {
        throw FormatError("invalid format text \"" + std::string(t_) + "\": " + why
                          + " (at position " + std::to_string(p_ + 1) + ")");
    }
    void skipBlanks() { while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t')) ++p_; }
    bool eat(char c) { if (p_ < t_.size() && t_[p_] == c) { ++p_; return true; } return false; }
    // Stops with an error once the number passes 100000000, so counts and widths cannot overflow
    // int.
    long readInt()
    {
        long v = 0;
        while (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) {
            v = v * 10 + (t_[p_] - '0');
            if (v > 100000000) fail("number too large");
            ++p_;
        }
        return v;
    }
    void readWidth(FormatItem& it, bool required, bool allowDot)
    {
        skipBlanks();
        if (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) {
            it.w = int(readInt());
            if (it.w <= 0) fail("width must be positive");
        } else if (required) {
            fail("width expected");
        }
        // A .d part is read only after a width has been read.
        if (allowDot && it.w > 0 && p_ < t_.size() && t_[p_] == '.') {
            ++p_;
            if (p_ >= t_.size() || !std::isdigit(static_cast<unsigned char>(t_[p_])))
                fail("digits expected after '.'");
            it.d = int(readInt());
        }
    }
    std::string readQuoted()
    {
        char q = t_[p_++];
        std::string s;
        for (;;) {
            if (p_ >= t_.size()) fail("unterminated text");
            char c = t_[p_++];
            if (c == q) {
                if (p_ < t_.size() && t_[p_] == q) { s += q; ++p_; continue; }
                return s;
            }
            s += c;
        }
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

bool isData(FormatItem::Kind k)
{
    return k == FormatItem::Int || k == FormatItem::Real || k == FormatItem::Chars
        || k == FormatItem::Logical;
}

// Steps through a parsed format, handing out one data edit per item and
// control edits to the callbacks.
class Walker {
public:
    // hasData_ records whether any data edit exists anywhere, which the end-of-format check needs
    // before reverting.
    explicit Walker(const Format& f) : f_(f)
    {
        for (const auto& it : f.items())
            if (isData(it.kind)) hasData_ = true;
    }

    // Next data edit for one more item; nullptr when the transfer stops (no item
    // left: control edits up to the next data edit, a colon or the end are done).
    template <class Ctl, class Rec>
    const FormatItem* next(bool haveItems, Ctl&& ctl, Rec&& newRecord)
    {
        // A repeated edit such as 3I5 is handed out three times before the walk moves on.
        if (repLeft_ > 0) {
            if (!haveItems) return nullptr;
            --repLeft_;
            return cur_;
        }
        const auto& it = f_.items();
        for (;;) {
            // The format is used up while items remain: a new record is started and the walk
            // resumes at the reversion point with an empty group stack. Resuming at a GroupBegin
            // gives that group its full repeat count again.
            if (i_ >= it.size()) {
                if (!haveItems) return nullptr;
                // A pass from the reversion point that hands out no data edit
                // would repeat for ever.
                if (!hasData_ || emptyPass_)
                    throw FormatError("format text \"" + f_.text() + "\" has no data edit for the items");
                emptyPass_ = true;
                newRecord();
                i_ = f_.reversionPoint();
                stack_.clear();
                continue;
            }
            const FormatItem& x = it[i_];
            switch (x.kind) {
            case FormatItem::GroupBegin:
                // A group with no repetitions is passed over up to just after its matching
                // GroupEnd.
                if (x.repeat <= 0) {  // skip the group
                    int depth = 0;
                    for (; i_ < it.size(); ++i_) {
                        if (it[i_].kind == FormatItem::GroupBegin) ++depth;
                        if (it[i_].kind == FormatItem::GroupEnd && --depth == 0) break;
                    }
                    ++i_;
                    break;
                }
                stack_.push_back({i_, x.repeat});
                ++i_;
                break;
            case FormatItem::GroupEnd:
                // Each GroupEnd uses up one repetition: for 2(I3,F5.1), the first end jumps back
                // to I3, and the second pops the group and moves on.
                if (!stack_.empty() && --stack_.back().second > 0) {
                    i_ = stack_.back().first + 1;
                } else {
                    if (!stack_.empty()) stack_.pop_back();
                    ++i_;
                }
                break;
            case FormatItem::Colon:
                if (!haveItems) return nullptr;
                ++i_;
                break;
            default:
                if (isData(x.kind)) {
                    if (!haveItems) return nullptr;
                    cur_ = &x;
                    emptyPass_ = false;
                    repLeft_ = x.repeat - 1;
                    ++i_;
                    return cur_;
                }
                // Control edits run even when no items are left. This lets literals after the last
                // data edit still be written, up to the next data edit, colon or end of format.
                ctl(x);
                ++i_;
                break;
            }
        }
    }

private:
    const Format& f_;
    // i_ is the index of the next item, stack_ holds (GroupBegin index, repetitions left) for open
    // groups, and repLeft_ counts further uses of cur_.
    std::size_t i_ = 0;
    std::vector<std::pair<std::size_t, int>> stack_;
    const FormatItem* cur_ = nullptr;
    int repLeft_ = 0;
    bool hasData_ = false;
    bool emptyPass_ = false;  // restarted at the reversion point, no data edit since
};

} // namespace

Format::Format(std::string_view text) : text_(text)
{
    Parser(text).run(items_, reversion_);
}

bool Format::tryParse(std::string_view text, Format& out, std::string& err)
{
    try {
        out = Format(text);
        return true;
    } catch (const FormatError& e) {
        err = e.what();
        return false;
    }
}

// ---- Output ----------------------------------------------------------------

OutList& OutList::add(std::span<const float> a)
{
    for (float v : a) v_.emplace_back(v);
    return *this;
}
OutList& OutList::add(std::span<const double> a)
{
    for (double v : a) v_.emplace_back(v);
    return *this;
}
OutList& OutList::add(std::span<const std::int32_t> a)
{
    for (std::int32_t v : a) v_.emplace_back(std::int64_t(v));
    return *this;
}

namespace {

std::string editOut(const FormatItem& e, const OutValue& v, int scale)
{
    const int w = e.w;
    auto stars = [&]() { return std::string(std::size_t(std::max(w, 1)), '*'); };
    bool isInt = std::holds_alternative<std::int64_t>(v);
    bool isNum = isInt || std::holds_alternative<float>(v) || std::holds_alternative<double>(v);
    double dv = 0;
    if (std::holds_alternative<float>(v)) dv = double(std::get<float>(v));
    else if (std::holds_alternative<double>(v)) dv = std::get<double>(v);
    else if (isInt) dv = double(std::get<std::int64_t>(v));

    switch (e.kind) {
    case FormatItem::Int:
        if (!isNum) return stars();
        return formatI(isInt ? std::get<std::int64_t>(v) : truncToInt64(dv), w, e.d);
    case FormatItem::Real:
        if (std::holds_alternative<std::string>(v)) {
            if (e.letter != 'G') return stars();
            const std::string& s = std::get<std::string>(v);
            return s.size() >= std::size_t(w) ? s.substr(0, std::size_t(w)) : std::string(std::size_t(w) - s.size(), ' ') + s;
        }
        if (std::holds_alternative<bool>(v)) {
            if (e.letter != 'G') return stars();
            return std::string(std::size_t(w - 1), ' ') + (std::get<bool>(v) ? "T" : "F");
        }
        switch (e.letter) {
        case 'F': return formatF(scale != 0 ? dv * std::pow(10.0, scale) : dv, w, e.d);
        case 'E': return formatE(dv, w, e.d, scale, e.e, 'E');
        case 'D': return formatE(dv, w, e.d, scale, e.e, 'D');
        case 'S': return formatE(dv, w, e.d, 1, e.e, 'E');
        default:  // G
            if (isInt) return formatI(std::get<std::int64_t>(v), w);
            return formatG(dv, w, e.d, scale, e.e);
        }
    // A text edit with a width accepts only strings. Without a width, numbers are written in list
    // form. A string is right-justified in w columns or cut to its first w characters.
    case FormatItem::Chars: {
        std::string s;
        if (std::holds_alternative<std::string>(v)) s = std::get<std::string>(v);
        else if (w > 0) return stars();
        else if (isInt) s = listInt(std::get<std::int64_t>(v));
        else s = listDouble(dv);
        if (w < 0) return s;
        if (s.size() >= std::size_t(w)) return s.substr(0, std::size_t(w));
        return std::string(std::size_t(w) - s.size(), ' ') + s;
    }
    case FormatItem::Logical: {
        if (!std::holds_alternative<bool>(v)) return stars();
        return std::string(std::size_t(w - 1), ' ') + (std::get<bool>(v) ? "T" : "F");
    }
    default:
        return {};
    }
}

} // namespace

// put overwrites from col and pads with blanks when col lies past the end, so tabs can move back
// over text. With rec ABCDE and col 1, putting xy gives AxyDE and col 3.
std::vector<std::string> formatLines(const Format& fmt, const OutList& items)
{
    std::vector<std::string> lines;
    std::string rec;
    std::size_t col = 0;
    int scale = 0;
    auto put = [&](const std::string& s) {
        if (rec.size() < col) rec.resize(col, ' ');
        rec.replace(col, std::min(s.size(), rec.size() - col), s);
        col += s.size();
    };
    auto newRecord = [&]() { lines.push_back(rec); rec.clear(); col = 0; };
    auto ctl = [&](const FormatItem& x) {
        switch (x.kind) {
        case FormatItem::Skip: col += std::size_t(std::max(x.n, 0)); break;
        case FormatItem::TabTo: col = std::size_t(std::max(x.n - 1, 0)); break;
        case FormatItem::TabLeft: col = col > std::size_t(x.n) ? col - std::size_t(x.n) : 0; break;
        case FormatItem::TabRight: col += std::size_t(x.n); break;
        case FormatItem::Scale: scale = x.n; break;
        case FormatItem::Slash: for (int r = 0; r < x.repeat; ++r) newRecord(); break;
        case FormatItem::Literal: put(x.text); break;
        default: break;
        }
    };
    Walker wk(fmt);
    const auto& vals = items.values();
    std::size_t k = 0;
    for (;;) {
        const FormatItem* e = wk.next(k < vals.size(), ctl, newRecord);
        if (!e) break;
        put(editOut(*e, vals[k++], scale));
    }
    // The record in progress is always appended, so the result has at least one line, even for an
    // empty list.
    lines.push_back(rec);
    return lines;
}

// Joins the records, ending each one with a newline.
std::string formatText(const Format& fmt, const OutList& items)
{
    std::string s;
    for (const auto& l : formatLines(fmt, items)) {
        s += l;
        s += '\n';
    }
    return s;
}

// ---- Fixed fields and value conversion ----------------------------------------

std::size_t InList::totalCount() const
{
    std::size_t n = 0;
    for (const auto& s : s_) n += s.count;
    return n;
}

std::string fixedField(std::string_view line, int pos, int width)
{
    std::string f(std::size_t(std::max(width, 0)), ' ');
    if (pos < 1) pos = 1;
    std::size_t start = std::size_t(pos - 1);
    for (std::size_t i = 0; i < f.size() && start + i < line.size(); ++i)
        f[i] = line[start + i];
    return f;
}

// Embedded blanks are ignored (1 2 reads as 12), and an all-blank field reads as 0. Magnitudes
// above the int64 maximum fail, so the most negative int64 is rejected as well.
bool parseFixedInt(std::string_view field, std::int64_t& out)
{
    std::string s;
    for (char c : field)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    if (s.empty()) { out = 0; return true; }
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') { neg = s[0] == '-'; i = 1; }
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + std::uint64_t(s[i] - '0');
        if (v > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return false;
    }
    out = neg ? -std::int64_t(v) : std::int64_t(v);
    return true;
}

namespace detail {

namespace {

// Builds a decimal text from-chars can read ("-123.45e6"). False when the
// field is not a number ("nan" and "inf" are not).
bool normalizeReal(std::string_view field, int d, std::string& norm, long& approxExp)
{
    // Blanks anywhere are dropped. An exponent may start with E, D or Q, or with a bare sign, so
    // 1.5-3 means 1.5e-3. Digits beyond an exponent of 99999 stop growing it.
    std::string s;
    for (char c : field)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    norm.clear();
    approxExp = 0;
    if (s.empty()) { norm = "0"; return true; }
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') { neg = s[0] == '-'; i = 1; }
    std::string intDigits, fracDigits;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') (point ? fracDigits : intDigits) += c;
        else if (c == '.' && !point) point = true;
        else break;
    }
    if (intDigits.empty() && fracDigits.empty()) return false;
    long expo = 0;
    if (i < s.size()) {
        char c = char(std::toupper(static_cast<unsigned char>(s[i])));
        if (c == 'E' || c == 'D' || c == 'Q') ++i;
        else if (c != '+' && c != '-') return false;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) { eneg = s[i] == '-'; ++i; }
        if (i >= s.size()) return false;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            if (expo < 100000) expo = expo * 10 + (s[i] - '0');
        }
        if (eneg) expo = -expo;
    }
    // With no point, the last d digits become decimals, padded with leading zeros as needed: 12345
    // with d 2 gives 123.45, and 5 with d 3 gives 0.005.
    if (!point && d > 0) {
        // the last d digits are decimals
        if (intDigits.size() < std::size_t(d)) intDigits.insert(0, std::size_t(d) - intDigits.size(), '0');
        fracDigits = intDigits.substr(intDigits.size() - std::size_t(d));
        intDigits.erase(intDigits.size() - std::size_t(d));
    }
    if (intDigits.empty()) intDigits = "0";
    norm = (neg ? "-" : "") + intDigits;
    if (!fracDigits.empty()) norm += "." + fracDigits;
    if (expo != 0) norm += "e" + std::to_string(expo);
    std::size_t lead = intDigits.find_first_not_of('0');
    // approxExp is the decimal position of the first significant digit. convert uses it to choose
    // infinity or zero when from_chars reports an out-of-range value.
    approxExp = expo + (lead == std::string::npos ? -long(fracDigits.size()) : long(intDigits.size() - lead));
    return true;
}

// On overflow or underflow, a float is first read as a double and narrowed with toFloat. Otherwise
// the result is a signed infinity when approxExp is positive and a signed zero when it is not.
template <class T>
bool convert(const std::string& norm, long approxExp, T& out)
{
    T v{};
    auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == norm.data() + norm.size()) { out = v; return true; }
    if (r.ec == std::errc::result_out_of_range) {
        bool neg = !norm.empty() && norm[0] == '-';
        if constexpr (std::is_same_v<T, float>) {
            double dv;
            auto r2 = std::from_chars(norm.data(), norm.data() + norm.size(), dv, std::chars_format::general);
            if (r2.ec == std::errc()) { out = toFloat(dv); return true; }
        }
        T big = std::numeric_limits<T>::infinity();
        out = approxExp > 0 ? (neg ? -big : big) : (neg ? -T(0) : T(0));
        return true;
    }
    return false;
}

} // namespace

// A decimal without exponent ("-12.5", "100.0", ".5") whose digits make an
// integer m that T holds exactly, with k <= Exact<T>::kMaxPow decimals: m / 10^k
// in T is then correctly rounded, the value from_chars gives. Without a point
// and with implied decimals (d > 0) it is left to the general reader.
template <class T>
struct Exact;
template <>
struct Exact<float> {
    static constexpr std::uint64_t kMaxMantissa = std::uint64_t(1) << 24;
    static constexpr int kMaxPow = 10;
};
template <>
struct Exact<double> {
    static constexpr std::uint64_t kMaxMantissa = std::uint64_t(1) << 53;
    static constexpr int kMaxPow = 22;
};

// Example: -12.5 gives m 125 with 1 decimal, so 125/10 is negated to -12.5. Text with an exponent,
// blanks or other characters goes to the slower path. The caller guarantees that t is not empty.
template <class T>
bool exactDecimal(std::string_view t, int d, T& out)
{
    static constexpr T kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::size_t i = 0;
    const bool neg = t[0] == '-';
    if (neg)
        i = 1;
    if (t.size() - i > 20)
        return false;  // more than 19 digits (m would wrap)
    std::uint64_t m = 0;
    int digits = 0, pointAt = -1;
    for (; i < t.size(); ++i) {
        const unsigned digit = unsigned(t[i]) - unsigned('0');
        if (digit < 10) {
            m = m * 10 + digit;
            ++digits;
        } else if (t[i] == '.' && pointAt < 0) {
            pointAt = digits;
        } else {
            return false;
        }
    }
    const bool point = pointAt >= 0;
    const int decimals = point ? digits - pointAt : 0;
    if (digits == 0 || digits > 19 || (!point && d > 0) || m > Exact<T>::kMaxMantissa ||
        decimals > Exact<T>::kMaxPow)
        return false;
    const T v = T(m) / kPow10[decimals];
    out = neg ? -v : v;
    return true;
}

// Plain decimal text ("-12.5", "1.5e3", ".5") that from_chars reads as it is.
template <class T>
bool fastReal(std::string_view t, int d, T& out)
{
    // Only digits, one point before any exponent, one E or e that is not first, and signs at the
    // start or right after the exponent letter are accepted. Blanks, D exponents and implied
    // decimals go to normalizeReal instead.
    if (t.empty() || t.size() > 64)
        return false;
    if (exactDecimal(t, d, out))
        return true;
    bool point = false, expo = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && !point && !expo) { point = true; continue; }
        if ((c == 'e' || c == 'E') && !expo && i > 0) { expo = true; continue; }
        if (c == '-' && (i == 0 || t[i - 1] == 'e' || t[i - 1] == 'E')) continue;
        if (c == '+' && i > 0 && (t[i - 1] == 'e' || t[i - 1] == 'E')) continue;
        return false;
    }
    if (!point && d > 0)
        return false;  // implied decimals
    T v{};
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    out = v;
    return true;
}

// The value of a number field, infinite when it lies beyond the range of T.
template <class T>
bool parseRealText(std::string_view field, int d, T& out)
{
    // Text the fast path declines is normalized first, so blanks, D or Q exponents and implied
    // decimals are handled there.
    if (fastReal(field, d, out))
        return true;
    std::string norm;
    long ax;
    return normalizeReal(field, d, norm, ax) && convert(norm, ax, out);
}

template <class T>
bool parseFiniteReal(std::string_view field, int d, T& out)
{
    T v{};
    // An infinite result from an out-of-range field counts as a failure here.
    if (!parseRealText(field, d, v) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

template <class T>
bool storeReal(T& dst, std::string_view text, int d, std::string& err)
{
    if (parseFiniteReal(text, d, dst))
        return true;
    T v{};
    // A second parse tells a number that is out of range apart from text that is not a number at
    // all, for the message.
    err = (parseRealText(text, d, v) ? "real number out of range \"" : "bad real number \"") + std::string(text) + "\"";
    return false;
}

bool parseRealField(std::string_view field, int d, float& out) { return parseFiniteReal(field, d, out); }

bool parseRealField(std::string_view field, int d, double& out) { return parseFiniteReal(field, d, out); }

// Stores one field into element idx of a slot. For integer slots, a real edit also accepts real
// text, truncated toward zero, so 12.7 in an F field gives 12. Int32 slots reject values outside
// the int32 range. Strings are cut to maxLen. Logical fields skip leading blanks and one optional
// point and look at the next letter, so .TRUE. reads as true.
bool storeValue(const InList::Slot& s, std::size_t idx, std::string_view text, int d,
                bool realEdit, std::string& err)
{
    switch (s.kind) {
    case InList::Slot::Int32:
    case InList::Slot::Int64: {
        std::int64_t v = 0;
        if (!parseFixedInt(text, v)) {
            double dv;
            if (realEdit && parseRealField(text, d, dv)) {
                v = truncToInt64(dv);
            } else {
                err = "bad integer \"" + std::string(text) + "\"";
                return false;
            }
        }
        if (s.kind == InList::Slot::Int32) {
            if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min()) {
                err = "integer out of range \"" + std::string(text) + "\"";
                return false;
            }
            static_cast<std::int32_t*>(s.p)[idx] = std::int32_t(v);
        } else {
            static_cast<std::int64_t*>(s.p)[idx] = v;
        }
        return true;
    }
    case InList::Slot::Float:
        return storeReal(static_cast<float*>(s.p)[idx], text, d, err);
    case InList::Slot::Double:
        return storeReal(static_cast<double*>(s.p)[idx], text, d, err);
    case InList::Slot::Str: {
        std::string& dst = static_cast<std::string*>(s.p)[idx];
        dst.assign(text.substr(0, std::min(text.size(), s.maxLen)));
        return true;
    }
    case InList::Slot::Bool: {
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i < text.size() && text[i] == '.') ++i;
        if (i >= text.size()) {
            // all blank: false, as a blank logical field
            static_cast<bool*>(s.p)[idx] = false;
            return true;
        }
        char c = char(std::toupper(static_cast<unsigned char>(text[i])));
        if (c != 'T' && c != 'F') {
            err = "bad logical value \"" + std::string(text) + "\"";
            return false;
        }
        static_cast<bool*>(s.p)[idx] = (c == 'T');
        return true;
    }
    }
    return false;
}

// Returns 0 once the list is filled, 1 at end of input, and 2 for a bad value, with err set. End
// of input also covers a missing first line and a slash or reversion that needs a record that does
// not exist. Slots with a zero count are skipped. On input, a literal skips its own length of
// columns.
int readFormattedLines(const Format& fmt, const InList& items,
                       const std::function<bool(std::string&)>& nextLine, std::string& err)
{
    std::string line;
    if (!nextLine(line)) return 1;
    std::size_t col = 0;
    bool eof = false;
    auto newRecord = [&]() {
        if (!nextLine(line)) { eof = true; line.clear(); }
        col = 0;
    };
    auto ctl = [&](const FormatItem& x) {
        switch (x.kind) {
        case FormatItem::Skip: col += std::size_t(std::max(x.n, 0)); break;
        case FormatItem::TabTo: col = std::size_t(std::max(x.n - 1, 0)); break;
        case FormatItem::TabLeft: col = col > std::size_t(x.n) ? col - std::size_t(x.n) : 0; break;
        case FormatItem::TabRight: col += std::size_t(x.n); break;
        case FormatItem::Slash: for (int r = 0; r < x.repeat && !eof; ++r) newRecord(); break;
        case FormatItem::Literal: col += x.text.size(); break;
        default: break;
        }
    };
    Walker wk(fmt);
    const auto& slots = items.slots();
    std::size_t si = 0, ei = 0;
    while (si < slots.size() && slots[si].count == 0) ++si;
    for (;;) {
        bool have = si < slots.size();
        const FormatItem* e = wk.next(have, ctl, newRecord);
        if (eof) return 1;
        if (!e) break;
        const InList::Slot& s = slots[si];
        int w = e->w;
        if (w < 0) {  // A without a width: the destination's length
            if (s.kind == InList::Slot::Str)
                w = s.maxLen == std::string::npos ? int(line.size() > col ? line.size() - col : 0) : int(s.maxLen);
            else
                w = 0;
        }
        // Fields past the end of a short record read as blanks, and col always moves by the full
        // width.
        std::string field = fixedField(line, int(col) + 1, w);
        col += std::size_t(w);
        if (e->kind == FormatItem::Chars && s.kind == InList::Slot::Str && field.size() > s.maxLen)
            field = field.substr(field.size() - s.maxLen);  // the rightmost characters
        if (!storeValue(s, ei, field, e->kind == FormatItem::Real ? e->d : 0,
                        e->kind == FormatItem::Real, err))
            return 2;
        // Moves to the next non-empty slot once the current slot has all its elements.
        if (++ei >= s.count) {
            ei = 0;
            ++si;
            while (si < slots.size() && slots[si].count == 0) ++si;
        }
    }
    return 0;
}

} // namespace detail

bool parseFixedReal(std::string_view field, int d, double& out)
{
    return detail::parseRealField(field, d, out);
}

bool readFixedInt(std::string_view field, std::int32_t& out, std::string& why)
{
    // Wraps the output in a one-element slot; its maxLen is irrelevant because only string slots
    // use it.
    return detail::storeValue({InList::Slot::Int32, &out, 1, 0}, 0, field, 0, false, why);
}

bool readFixedReal(std::string_view field, int d, float& out, std::string& why)
{
    return detail::storeValue({InList::Slot::Float, &out, 1, 0}, 0, field, d, true, why);
}

bool readFixedReal(std::string_view field, int d, double& out, std::string& why)
{
    return detail::storeValue({InList::Slot::Double, &out, 1, 0}, 0, field, d, true, why);
}

} // namespace cio

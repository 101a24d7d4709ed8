#include "DbfValue.h"

#include "DbfText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace pd::dbf {

std::string formatNumber(const std::string& table, const Field& f, double v)
{
    if (!std::isfinite(v))
        throw DbfError(table, "field " + f.def.name + ": not a finite number");
    if (f.def.type == DbfFieldType::Integer && (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0))
        throw DbfError(table, "field " + f.def.name + ": " + shortestNumber(v) +
                                  " is not a whole number that fits an integer field");
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, f.def.decimals);
    std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string(400, '9');
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1); // -0.00
    if (int(s.size()) > f.def.width)
        throw DbfError(table, "field " + f.def.name + ": the number " + shortestNumber(v) +
                                  " does not fit its width (N " + std::to_string(f.def.width) + "." +
                                  std::to_string(f.def.decimals) + ")");
    return std::string(size_t(f.def.width) - s.size(), ' ') + s;
}

std::string fieldBytes(const std::string& table, const Field& f, std::string_view text, bool forKey)
{
    const size_t w = size_t(f.def.width);
    auto refuse = [&](const char* what) {
        throw DbfError(table, "field " + f.def.name + ": \"" + std::string(text) + "\" is not " + what);
    };
    switch (f.disk) {
    case 'C': {
        std::string s = cutToWidth(text, w);
        s.resize(w, ' ');
        return s;
    }
    case 'D': {
        std::string s;
        if (!dateToStored(text, s))
            refuse("a date");
        return s;
    }
    case 'L': {
        char c;
        if (!logicalFromText(text, c))
            refuse("a logical value");
        return std::string(1, c);
    }
    default: {
        if (allBlank(trim(text)))
            return std::string(w, ' ');
        double v;
        if (!parseNumber(text, v))
            refuse("a number");
        return forKey ? shortestNumber(v) : formatNumber(table, f, v);
    }
    }
}

DbfDate storedDate(const std::string& table, const Field& f, std::string_view raw)
{
    if (allBlank(raw) || (f.disk == 'D' && raw == "00000000"))
        return {};
    std::string s;
    if (!dateToStored(raw, s))
        throw DbfError(table, "field " + f.def.name + " holds \"" + std::string(trim(raw)) + "\", which is not a date");
    if (allBlank(s))
        return {}; // only blanks and tabs
    auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i)
            v = v * 10 + (s[i] - '0');
        return v;
    };
    return {num(0, 4), num(4, 2), num(6, 2)};
}

double storedNumber(const std::string& table, const Field& f, std::string_view raw)
{
    if (f.disk == 'N' ? numberAbsent(raw) : allBlank(raw))
        return 0;
    double v;
    if (!parseNumber(raw, v)) {
        if (f.disk == 'N')
            throw DbfError(table, "field " + f.def.name + " holds \"" + std::string(trim(raw)) +
                                      "\", which is not a number");
        throw DbfError(table, "field " + f.def.name + ": \"" + std::string(rtrim(raw)) + "\" is not a number");
    }
    return v;
}

std::string fieldText(const std::string& table, const Field& f, std::string_view raw)
{
    switch (f.disk) {
    case 'C':
        return std::string(rtrim(raw));
    case 'D': {
        DbfDate dt = storedDate(table, f, raw);
        if (dt.isNull())
            return {};
        char b[16];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", dt.year, dt.month, dt.day);
        return b;
    }
    case 'L': {
        char c = logicalStored(raw[0]);
        return c == 'T' ? "True" : c == 'F' ? "False" : "";
    }
    default:
        if (numberAbsent(raw))
            return {};
        return shortestNumber(storedNumber(table, f, raw));
    }
}

void appendKeyPart(std::string& key, const Field& f, std::string_view raw)
{
    switch (f.disk) {
    case 'C':
    case 'D':
        key.append(raw.data(), raw.size());
        break;
    case 'L':
        key += logicalStored(raw[0]);
        break;
    default: {
        double v;
        if (numberAbsent(raw) || !parseNumber(raw, v)) {
            key.append(9, '\0');
            break;
        }
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
        key += '\x01';
        for (int i = 7; i >= 0; --i)
            key += char((bits >> (8 * i)) & 0xFF);
    }
    }
}

size_t keyPartWidth(const Field& f)
{
    switch (f.disk) {
    case 'C':
    case 'D': return size_t(f.def.width);
    case 'L': return 1;
    default: return 9;
    }
}

namespace {

// Eight key bytes from `at` (zeros from `end` on) as a number that orders as
// the bytes do.
inline uint64_t keyWord(const char* k, size_t end, size_t at)
{
    uint64_t v = 0;
    if (at + 8 <= end)
        std::memcpy(&v, k + at, 8);
    else if (at < end)
        std::memcpy(&v, k + at, end - at);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

// From this many keys on, keys are sorted by radix on their first word.
constexpr size_t kRadixFrom = 50000;

// Keys of up to eight compared bytes: the word decides, then the slot.
struct ShortEntry {
    uint64_t w0;
    uint32_t slot;
};

struct KeyEntry {
    uint64_t w0, w1; // the first sixteen bytes compared
    uint32_t slot;
};

// Sorts entries by word, keeping the order of equal words: a radix sort on
// sixteen bits at a time, passing over digits all words share. The counts of
// every digit are taken in one pass over the entries.
constexpr int kDigitBits = 16;
constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
constexpr size_t kBuckets = size_t(1) << kDigitBits;

// Entries of a sort.
template <class E>
using Entries = LargeArray<E>;

template <class E>
void radixSortByFirstWord(Entries<E>& e)
{
    const size_t n = e.size();
    if (n == 0)
        return;
    std::vector<uint32_t> count(size_t(kDigits) * kBuckets);
    for (const E& x : e) {
        const uint64_t w = x.w0;
        for (int d = 0; d < kDigits; ++d)
            ++count[size_t(d) * kBuckets + ((w >> (d * kDigitBits)) & (kBuckets - 1))];
    }
    Entries<E> tmp;
    for (int d = 0; d < kDigits; ++d) {
        uint32_t* c = count.data() + size_t(d) * kBuckets;
        const int shift = d * kDigitBits;
        if (c[(e[0].w0 >> shift) & (kBuckets - 1)] == n)
            continue; // every word has this digit
        uint32_t at = 0;
        for (size_t b = 0; b < kBuckets; ++b) {
            const uint32_t k = c[b];
            c[b] = at;
            at += k;
        }
        if (tmp.empty())
            tmp.reset(n);
        for (const E& x : e)
            tmp[c[(x.w0 >> shift) & (kBuckets - 1)]++] = x;
        e.swap(tmp);
    }
}

template <class E>
void slotsOf(const Entries<E>& e, int* out)
{
    for (size_t i = 0; i < e.size(); ++i)
        out[i] = int(e[i].slot);
}

// Eight key bytes from `at` (up to `end`) back from their word.
inline void putKeyWord(char* k, size_t end, size_t at, uint64_t v)
{
    if (at >= end)
        return;
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(k + at, &v, std::min<size_t>(8, end - at));
}

// The keys in the entries' order, written in turn: the bytes all keys share
// from the first key, the compared ones from the entries' words, and only
// those past the words from the key itself.
template <class E>
void keysOf(const Entries<E>& e, const char* keys, size_t width, size_t from, size_t to, char* sorted)
{
    const size_t n = e.size();
    for (size_t i = 0; i < n; ++i) {
        char* k = sorted + i * width;
        std::memcpy(k, keys, width);
        putKeyWord(k, to, from, e[i].w0);
        if constexpr (requires(const E& x) { x.w1; }) {
            putKeyWord(k, to, from + 8, e[i].w1);
            if (to > from + 16) {
                if (i + 8 < n)
                    __builtin_prefetch(keys + size_t(e[i + 8].slot) * width + from + 16);
                std::memcpy(k + from + 16, keys + size_t(e[i].slot) * width + from + 16, to - from - 16);
            }
        }
    }
}

} // namespace

void sortFixedKeys(const char* keys, size_t width, size_t n, int* out, char* sortedKeys)
{
    // Bytes every key shares at its start and at its end decide nothing: only
    // the bytes between them are compared.
    size_t lead = width, tail = width;
    if (n > 1 && width > 0) {
        // Which bytes differ from the first key's in some key: whole words,
        // and the last eight bytes as one more word when the width is not a
        // multiple of eight (bytes one at a time in keys shorter than that).
        const size_t words = width / 8;
        const bool last = width % 8 != 0 && width > 8;
        std::vector<uint64_t> differs(words + 1);
        std::vector<unsigned char> small(width < 8 ? width : 0);
        auto word = [](const char* p) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        };
        for (size_t i = 1; i < n; ++i) {
            const char* k = keys + i * width;
            for (size_t w = 0; w < words; ++w)
                differs[w] |= word(k + 8 * w) ^ word(keys + 8 * w);
            if (last)
                differs[words] |= word(k + width - 8) ^ word(keys + width - 8);
            for (size_t b = 0; b < small.size(); ++b)
                small[b] |= static_cast<unsigned char>(k[b] ^ keys[b]);
        }
        std::vector<unsigned char> d(width);
        std::memcpy(d.data(), differs.data(), 8 * words);
        if (last) {
            unsigned char lastBytes[8];
            std::memcpy(lastBytes, &differs[words], 8);
            for (size_t b = 0; b < 8; ++b)
                d[width - 8 + b] |= lastBytes[b];
        }
        for (size_t b = 0; b < small.size(); ++b)
            d[b] = small[b];
        lead = 0;
        while (lead < width && d[lead] == 0)
            ++lead;
        tail = 0;
        while (tail < width && d[width - 1 - tail] == 0)
            ++tail;
    }
    const size_t from = lead, to = lead < width ? width - tail : width;
    if (to - from <= 8) {
        Entries<ShortEntry> e(n);
        for (size_t i = 0; i < n; ++i)
            e[i] = {keyWord(keys + i * width, to, from), uint32_t(i)};
        if (n >= kRadixFrom)
            radixSortByFirstWord(e); // entries start in slot order and keep it among equals
        else
            std::sort(e.begin(), e.end(), [](const ShortEntry& a, const ShortEntry& b) {
                return a.w0 != b.w0 ? a.w0 < b.w0 : a.slot < b.slot;
            });
        slotsOf(e, out);
        if (sortedKeys)
            keysOf(e, keys, width, from, to, sortedKeys);
        return;
    }
    Entries<KeyEntry> e(n);
    for (size_t i = 0; i < n; ++i) {
        const char* k = keys + i * width;
        e[i] = {keyWord(k, to, from), keyWord(k, to, from + 8), uint32_t(i)};
    }
    auto less = [&](const KeyEntry& a, const KeyEntry& b) {
        if (a.w0 != b.w0)
            return a.w0 < b.w0;
        if (a.w1 != b.w1)
            return a.w1 < b.w1;
        const char* ka = keys + size_t(a.slot) * width;
        const char* kb = keys + size_t(b.slot) * width;
        for (size_t at = from + 16; at < to; at += 8) {
            uint64_t x = keyWord(ka, to, at), y = keyWord(kb, to, at);
            if (x != y)
                return x < y;
        }
        return a.slot < b.slot;
    };
    if (n < kRadixFrom) {
        std::sort(e.begin(), e.end(), less);
        slotsOf(e, out);
        if (sortedKeys)
            keysOf(e, keys, width, from, to, sortedKeys);
        return;
    }
    // By the first word, then each run of equal first words by the rest.
    radixSortByFirstWord(e);
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && e[j].w0 == e[i].w0)
            ++j;
        if (j - i > 1)
            std::sort(e.begin() + long(i), e.begin() + long(j), less);
        i = j;
    }
    slotsOf(e, out);
    if (sortedKeys)
        keysOf(e, keys, width, from, to, sortedKeys);
}

} // namespace pd::dbf

/*
 * Test helpers for the DXF converter. They build small drawings as text and run DxfReader over an
 * in-memory LineReader, with a sink that collects records and extents text into a Conversion.
 * decodeMap turns the collected base-map bytes back into Record values. Bytes writes expected byte
 * strings in the same little-endian order that take reads, so tests can also compare raw output.
 */
#include "DxfFixture.h"

#include "DxfReader.h"
#include "LineReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace crellin::test {

// Replaces each LF with the given ending, such as "\r\n", so the same drawing can test both kinds
// of line end.
std::string withEol(const std::string& text, const std::string& eol)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += eol;
        else
            out += c;
    }
    return out;
}

// Each part must be whole code and value lines, each ending in "\n", because the section markers
// are added directly after it.
std::string drawing(const std::string& entities, const std::string& tables, const std::string& header)
{
    std::string s;
    s += "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n";
    s += "0\nSECTION\n2\nTABLES\n" + tables + "0\nENDSEC\n";
    s += "0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n";
    s += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n";
    s += "0\nEOF\n";
    return s;
}

namespace {

class StringSink : public MapSink {
public:
    explicit StringSink(Conversion& c) : c_(c) {}
    void writeRecord(const RecordBuffer& r) override
    {
        // Records are stored back to back, so decodeMap must know the size of each kind to find
        // the next one.
        c_.map.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    void writeExtents(std::string_view text) override { c_.ext = std::string(text); }

private:
    Conversion& c_;
};

// Builds sizeof(T) bytes in little-endian order and reinterprets the bits, so doubles keep their
// exact bit pattern. The caller checks the bounds first.
template <class T> T take(const std::string& b, std::size_t& pos)
{
    using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        u |= static_cast<U>(static_cast<unsigned char>(b[pos + i])) << (8 * i);
    pos += sizeof(T);
    return std::bit_cast<T>(u);
}

} // namespace

// The LineReader views dxf's bytes, which outlive it here. endOfFile shows whether reading reached
// the end of the input.
Conversion convertText(const std::string& dxf)
{
    Conversion c;
    StringSink sink(c);
    LineReader in(dxf.data(), dxf.size());
    DxfReader reader(in, sink);
    c.result = reader.parse_dxf_file();
    c.endOfFile = in.endOfFile();
    return c;
}

Bytes& Bytes::i32(std::int32_t v)
{
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        s_ += static_cast<char>((u >> (8 * i)) & 0xFF);
    return *this;
}

Bytes& Bytes::f64(double v)
{
    auto u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        s_ += static_cast<char>((u >> (8 * i)) & 0xFF);
    return *this;
}

Bytes& Bytes::raw(const std::string& s)
{
    s_ += s;
    return *this;
}

// Each record starts with two int32s, kind and colour, followed by a fixed number of doubles for
// that kind, so a line takes 8 + 6*8 = 56 bytes. A truncated record or an unknown kind adds a test
// failure and returns the records decoded so far.
std::vector<Record> decodeMap(const std::string& b)
{
    std::vector<Record> out;
    std::size_t pos = 0;
    auto need = [&](std::size_t n) {
        if (pos + n > b.size()) {
            ADD_FAILURE() << "base map ends inside a record at byte " << pos;
            return false;
        }
        return true;
    };
    while (pos < b.size()) {
        Record r;
        if (!need(8))
            break;
        r.kind = take<std::int32_t>(b, pos);
        r.colour = take<std::int32_t>(b, pos);
        int reals = 0;
        switch (r.kind) {
        case basemap::kLine: reals = 6; break;
        case basemap::kArc: reals = 5; break;
        case basemap::kCircle: reals = 3; break;
        case basemap::kFace:
        case basemap::kSolid: reals = 12; break;
        case basemap::kPoint: reals = 2; break;
        // Layout: two doubles, the length, then the text and its zero byte when the length is
        // above 0, then two doubles, an int32 justification and one more double. After the length,
        // the text plus 28 bytes must remain.
        case basemap::kText: {
            if (!need(20))
                return out;
            r.reals.push_back(take<double>(b, pos));
            r.reals.push_back(take<double>(b, pos));
            r.textLength = take<std::int32_t>(b, pos);
            if (r.textLength < 0 || !need(static_cast<std::size_t>(r.textLength) + 28))
                return out;
            if (r.textLength > 0) {
                r.text = b.substr(pos, static_cast<std::size_t>(r.textLength) - 1);
                EXPECT_EQ(b[pos + r.textLength - 1], '\0') << "text without its zero byte";
                pos += static_cast<std::size_t>(r.textLength);
            }
            r.reals.push_back(take<double>(b, pos));
            r.reals.push_back(take<double>(b, pos));
            r.justification = take<std::int32_t>(b, pos);
            r.reals.push_back(take<double>(b, pos));
            out.push_back(r);
            continue;
        }
        default:
            ADD_FAILURE() << "unknown record kind " << r.kind;
            return out;
        }
        if (!need(8 * static_cast<std::size_t>(reals)))
            break;
        for (int i = 0; i < reals; ++i)
            r.reals.push_back(take<double>(b, pos));
        out.push_back(r);
    }
    return out;
}

std::filesystem::path scratchDir(const std::string& name) { return pdtest::scratchFolder("crellin_" + name); }

} // namespace crellin::test

/*
 * Writes the extents text as four fixed-point numbers with six decimals, each followed by CR LF.
 * Ints and reals are appended to a RecordBuffer through the basemap helpers, and the size grows by
 * each value's byte count. The caller must keep each record within the buffer's size.
 */
#include "MapFormat.h"

#include <charconv>
#include <cstring>

namespace crellin {

namespace {

void appendFixed6(std::string& out, double v)
{
    // 400 bytes hold any double in fixed form with six decimals; the largest needs 309 integer
    // digits plus a sign, a point and six decimals.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    out.append(buf, res.ptr);
    out += "\r\n";
}

} // namespace

std::string formatExtents(const Extents& e)
{
    std::string out;
    appendFixed6(out, e.minX);
    appendFixed6(out, e.maxX);
    appendFixed6(out, e.minY);
    appendFixed6(out, e.maxY);
    return out;
}

void RecordBuffer::putInt(std::int32_t v)
{
    basemap::putInt(bytes_ + size_, v);
    size_ += basemap::kIntBytes;
}

void RecordBuffer::putReal(double v)
{
    basemap::putReal(bytes_ + size_, v);
    size_ += basemap::kRealBytes;
}

void RecordBuffer::putBytes(const void* data, std::size_t n)
{
    std::memcpy(bytes_ + size_, data, n);
    size_ += n;
}

} // namespace crellin

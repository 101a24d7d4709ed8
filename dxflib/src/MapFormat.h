#pragma once
// Putting base-map records together (layout in BaseMapFormat.h) and the
// extents file text.

#include "BaseMapFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace crellin {

// Degrees of the drawing to the radians of the base-map file.
inline double toRadians(double degrees) { return degrees * 3.141592 / 180.0; }

// The running extents of a conversion; the start values mean "nothing seen".
struct Extents {
    double minX = 99999999.0;
    double maxX = -99999999.0;
    double minY = 99999999.0;
    double maxY = -99999999.0;

    void widen(double x, double y)
    {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
};

// The four lines of the extents file: minimum X, maximum X, minimum Y,
// maximum Y, each in "%f" form with CR LF.
std::string formatExtents(const Extents& e);

// One record being put together.
class RecordBuffer {
public:
    void clear() { size_ = 0; }
    void putInt(std::int32_t v);
    void putReal(double v);
    void putBytes(const void* data, std::size_t n);
    const unsigned char* data() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    // The longest record is a text of 255 bytes and its zero byte.
    unsigned char bytes_[basemap::textRecordBytes(256)];
    std::size_t size_ = 0;
};

// Where the conversion puts its output.
class MapSink {
public:
    virtual ~MapSink() = default;
    virtual void writeRecord(const RecordBuffer& record) = 0;
    // Called at the end of the ENTITIES section with the extents file's text.
    virtual void writeExtents(std::string_view text) = 0;
};

} // namespace crellin

#pragma once
// The base-map file (<name>.map): records one after another to the end of the
// file, no header, no padding. Integers are int32, reals IEEE doubles, both
// little-endian. Every record is its kind and colour, then the payload of its
// kind. CRELLIN writes it; the maps of KALDORIN read it. Plain C++, header only.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace basemap {

enum Kind : std::int32_t {
    kLine = 0,
    kArc = 1,
    kCircle = 2,
    kFace = 3, // part of the format, never written by the converter
    kText = 4,
    kSolid = 5,
    kPoint = 6,
};

inline constexpr std::size_t kIntBytes = 4;
inline constexpr std::size_t kRealBytes = 8;
// Kind and colour.
inline constexpr std::size_t kHeadBytes = 2 * kIntBytes;

// Reals of the payload of a kind other than text. A kind outside the format
// carries no payload.
constexpr int fixedReals(std::int32_t kind)
{
    switch (kind) {
    case kLine: return 6;   // x1, y1, z1, x2, y2, z2
    case kArc: return 5;    // centre x, y, radius, start and end angle (radians)
    case kCircle: return 3; // centre x, y, radius
    case kFace: return 12;
    case kSolid: return 12; // four corners x, y, z
    case kPoint: return 2;  // x, y
    default: return 0;
    }
}

// Whole length of a record of a kind other than text.
constexpr std::size_t fixedRecordBytes(std::int32_t kind)
{
    return kHeadBytes + kRealBytes * static_cast<std::size_t>(fixedReals(kind));
}

// Payload offsets of the fields the maps draw.
inline constexpr std::size_t kLineX1 = 0, kLineY1 = 8, kLineX2 = 24, kLineY2 = 32;
inline constexpr std::size_t kCircleX = 0, kCircleY = 8, kCircleRadius = 16;

// A text record's payload: x, y, the count n, n bytes (the characters and a
// zero byte; none when n is 0), then the tail: height, width factor,
// justification (int32), rotation (radians).
inline constexpr std::size_t kTextX = 0, kTextY = 8, kTextCount = 16;
inline constexpr std::size_t kTextLeadBytes = 2 * kRealBytes + kIntBytes;
inline constexpr std::size_t kTextHeight = 0, kTextWidthFactor = 8, kTextJustification = 16, kTextRotation = 20;
inline constexpr std::size_t kTextTailBytes = 3 * kRealBytes + kIntBytes;

constexpr std::size_t textRecordBytes(std::size_t n) { return kHeadBytes + kTextLeadBytes + n + kTextTailBytes; }

inline std::int32_t getInt(const void* at)
{
    const auto* p = static_cast<const unsigned char*>(at);
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < kIntBytes; ++i)
        u |= std::uint32_t(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

inline double getReal(const void* at)
{
    const auto* p = static_cast<const unsigned char*>(at);
    std::uint64_t u = 0;
    for (std::size_t i = 0; i < kRealBytes; ++i)
        u |= std::uint64_t(p[i]) << (8 * i);
    return std::bit_cast<double>(u);
}

inline void putInt(void* at, std::int32_t v)
{
    auto* p = static_cast<unsigned char*>(at);
    const auto u = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < kIntBytes; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

inline void putReal(void* at, double v)
{
    auto* p = static_cast<unsigned char*>(at);
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (std::size_t i = 0; i < kRealBytes; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

} // namespace basemap

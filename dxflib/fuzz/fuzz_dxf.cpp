// libFuzzer target: the DXF reader on arbitrary bytes. Besides the sanitizers,
// it checks that the base map it writes is whole records, that the extents
// text is four CR LF lines, and that reading through a file gives the same
// lines as reading from memory.

#include "DxfReader.h"
#include "LineReader.h"
#include "MapFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Keeps the map bytes and the last extents text in memory. It counts extents writes so that the
// extents are checked only when the reader produced them.
class Sink : public crellin::MapSink {
public:
    std::string map;
    std::string ext;
    int extWrites = 0;
    void writeRecord(const crellin::RecordBuffer& r) override
    {
        map.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    void writeExtents(std::string_view text) override
    {
        ext.assign(text);
        ++extWrites;
    }
};

// Aborting is what makes libFuzzer record the input as a crash.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Walks the records from the start. Each record needs a whole header and a kind the converter
// writes (a face is rejected), and the last record must end exactly at the end of the buffer. A
// line takes 8 + 6 × 8 = 56 bytes.
void checkMap(const std::string& b)
{
    std::size_t pos = 0;
    while (pos < b.size()) {
        check(pos + basemap::kHeadBytes <= b.size());
        const char* rec = b.data() + pos;
        std::int32_t kind = basemap::getInt(rec);
        std::size_t len = 0;
        switch (kind) {
        case basemap::kLine:
        case basemap::kArc:
        case basemap::kCircle:
        case basemap::kSolid:
        case basemap::kPoint: len = basemap::fixedRecordBytes(kind); break;
        case basemap::kText: {
            // The text bytes start after kind, colour, x, y and the count: 8 + 20 = 28 bytes in.
            const std::size_t bytesAt = basemap::kHeadBytes + basemap::kTextLeadBytes;
            check(pos + bytesAt <= b.size());
            std::int32_t n = basemap::getInt(rec + basemap::kHeadBytes + basemap::kTextCount);
            // n counts the characters plus their zero byte, so its last byte must be zero and no
            // earlier byte may be.
            check(n >= 0 && n <= 255);
            if (n > 0) {
                check(pos + bytesAt + static_cast<std::size_t>(n) <= b.size());
                check(rec[bytesAt + n - 1] == '\0');
                check(std::memchr(rec + bytesAt, '\0', static_cast<std::size_t>(n) - 1) == nullptr);
            }
            len = basemap::textRecordBytes(static_cast<std::size_t>(n));
            break;
        }
        default: check(false);
        }
        check(pos + len <= b.size());
        pos += len;
    }
}

// Each line must be non-empty, end in CR LF and use only digits, '-', '.' and the letters n, a, i,
// f. There must be exactly four lines, and text after the last CR LF fails.
void checkExtents(const std::string& t)
{
    int lines = 0;
    std::size_t pos = 0;
    while (pos < t.size()) {
        std::size_t end = t.find("\r\n", pos);
        check(end != std::string::npos);
        check(end > pos);
        for (std::size_t i = pos; i < end; ++i)
            check(std::strchr("-0123456789.naif", t[i]) != nullptr);
        ++lines;
        pos = end + 2;
    }
    check(lines == 4);
}

// The lines of the input read from memory and through a file are the same.
void checkFileReading(const std::uint8_t* data, std::size_t size)
{
    // The in-memory file can be opened by path through /proc/self/fd. Where it cannot be created,
    // this check is skipped.
    int fd = memfd_create("dxf", MFD_CLOEXEC);
    if (fd < 0)
        return;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    crellin::LineReader mem(reinterpret_cast<const char*>(data), size);
    crellin::LineReader file("/proc/self/fd/" + std::to_string(fd));
    check(file.isOpen());
    std::string_view a, b;
    for (;;) {
        bool more = mem.read_dxf_line(a);
        std::string sa(a);
        // Both readers must report the end on the same call and give equal lines until then.
        check(file.read_dxf_line(b) == more);
        if (!more)
            break;
        check(sa == b);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Sink sink;
    crellin::LineReader in(reinterpret_cast<const char*>(data), size);
    crellin::DxfReader reader(in, sink);
    int result = reader.parse_dxf_file();
    check(result == 0 || result == 1);
    // Result 1 goes with a reader that stopped before the end of its input, which happens at the
    // EOF marker. Result 0 goes with input that ran out.
    check(result == 1 ? !in.endOfFile() : in.endOfFile());
    checkMap(sink.map);
    if (sink.extWrites)
        checkExtents(sink.ext);
    checkFileReading(data, size);
    return 0;
}

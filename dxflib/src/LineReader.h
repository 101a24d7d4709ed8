#pragma once
// Line-by-line reading of a DXF drawing: CR LF and LF line ends alike.

#include <cstddef>
#include <string>
#include <string_view>

namespace crellin {

// Longest token one read yields; a longer line comes in pieces of this size.
inline constexpr std::size_t kMaxLine = 254;

class LineReader {
public:
    // Reads the file at `path` (opened as given) through a 32000-byte buffer.
    explicit LineReader(const std::string& path);
    // Reads `size` bytes at `data`; they must outlive the reader.
    LineReader(const char* data, std::size_t size);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool isOpen() const { return fd_ >= 0 || memory_; }

    // The next token: at most kMaxLine characters of the line, its line end
    // dropped (a CR before the LF too), leading blanks and tabs skipped, cut at
    // a NUL byte. Valid until the next call. At the end of the input it returns
    // false and sets the end-of-file flag.
    bool read_dxf_line(std::string_view& token);

    bool endOfFile() const { return eof_; }

private:
    void refill();

    static constexpr std::size_t kBufferSize = 32000;
    int fd_ = -1;
    bool memory_ = false;
    bool exhausted_ = false; // nothing more to read into the buffer
    bool eof_ = false;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    char* buffer_ = nullptr;
};

} // namespace crellin

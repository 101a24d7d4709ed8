/*
 * Serves DXF lines as string views, either from a file read through a heap buffer or from a memory
 * block the caller keeps. Before each line, the file buffer is topped up until kWindow bytes past
 * cur_ are available, if the file still has them; unread bytes are moved to the front of the
 * buffer first. Returned views point into that buffer or block and are no longer valid after the
 * next read. Once eof_ is set, every later call returns false.
 */
#include "LineReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crellin {

namespace {
// A line end may need the LF after the 254th character and the CR before it.
constexpr std::size_t kWindow = kMaxLine + 2;
} // namespace

LineReader::LineReader(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) { // a folder is no drawing
        ::close(fd_);
        fd_ = -1;
        return;
    }
    buffer_ = new char[kBufferSize];
    cur_ = end_ = buffer_;
}

// The reader is marked exhausted from the start, so refill never runs. A null pointer becomes
// empty input, and the first read then reports the end.
LineReader::LineReader(const char* data, std::size_t size)
    : memory_(true), exhausted_(true), cur_(data), end_(data + size)
{
    if (!data)
        cur_ = end_ = "";
}

LineReader::~LineReader()
{
    if (fd_ >= 0)
        ::close(fd_);
    delete[] buffer_;
}

// Reads until the buffer is full or holds kWindow bytes past cur_. EINTR is retried; end of file
// or a read error marks the input exhausted. For example, 10 unread bytes are moved to the front
// and reading continues after them.
void LineReader::refill()
{
    std::size_t left = static_cast<std::size_t>(end_ - cur_);
    if (left && cur_ != buffer_)
        std::memmove(buffer_, cur_, left);
    cur_ = buffer_;
    end_ = buffer_ + left;
    while (static_cast<std::size_t>(end_ - buffer_) < kBufferSize) {
        ssize_t got = ::read(fd_, buffer_ + (end_ - buffer_), kBufferSize - (end_ - buffer_));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) { // a read error ends the drawing like its end
            exhausted_ = true;
            break;
        }
        end_ += got;
        if (static_cast<std::size_t>(end_ - cur_) >= kWindow)
            break;
    }
}

bool LineReader::read_dxf_line(std::string_view& token)
{
    if (eof_ || !isOpen()) {
        eof_ = true;
        return false;
    }
    if (!exhausted_ && static_cast<std::size_t>(end_ - cur_) < kWindow)
        refill();
    std::size_t avail = static_cast<std::size_t>(end_ - cur_);
    if (avail == 0) {
        eof_ = true;
        return false;
    }
    const char* line = cur_;
    std::size_t len;
    // Only kWindow bytes are searched, because a 254-character line ending in CR LF needs 256
    // bytes for its LF to show.
    std::size_t window = avail < kWindow ? avail : kWindow;
    const char* lf = static_cast<const char*>(std::memchr(line, '\n', window));
    if (lf) {
        len = static_cast<std::size_t>(lf - line);
        std::size_t consumed = len + 1;
        if (len && line[len - 1] == '\r')
            --len;
        // Returns the first 254 characters and leaves the rest for the next call, so a
        // 300-character line gives tokens of 254 and 46 characters.
        if (len > kMaxLine) { // 255 characters before the LF
            len = kMaxLine;
            consumed = kMaxLine;
        }
        cur_ += consumed;
    } else {
        // No LF within the window, as on a last line with no line end: up to 254 bytes are taken
        // as they are, with no CR removed.
        len = avail < kMaxLine ? avail : kMaxLine;
        cur_ += len;
    }
    std::size_t start = 0;
    // Blanks are skipped after the length cut, so they count toward the 254. Trailing blanks stay
    // in the token.
    while (start < len && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    std::string_view tok(line + start, len - start);
    if (const void* nul = std::memchr(tok.data(), '\0', tok.size()))
        tok = tok.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - tok.data()));
    token = tok;
    return true;
}

} // namespace crellin

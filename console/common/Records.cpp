/*
 * Writes and reads framed binary records: on disk each record is a 4-byte little-endian length,
 * the payload, then the same length again. RecordBuilder assembles a payload of little-endian
 * integers, floats and blank-padded text, and RecordWriter frames it and appends it to the file.
 * RecordReader pulls the file through take() in 1 MiB blocks and checks each frame in readLength,
 * readPayload and readTrailer. The payload lands in a buffer that only ever grows, and the get*
 * methods then consume it from cur_ onward. A successful next() or nextFloats() must come before
 * any get* call, and seek or rewind drops the buffered block so that reading restarts at the file
 * offset.
 */
#include "cio/Records.h"

#include "CaseFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

namespace cio {

namespace {

// Lowest byte first, whatever the host order: 0x01020304 is stored as 04 03 02 01.
void putLE32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

std::uint32_t getLE32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

} // namespace

// ---- Builder --------------------------------------------------------------------

RecordBuilder& RecordBuilder::i32(std::int32_t v)
{
    unsigned char b[4];
    // The cast keeps the two's-complement bit pattern, so -1 is stored as FF FF FF FF and reads
    // back as -1 through getInt.
    putLE32(b, static_cast<std::uint32_t>(v));
    b_.insert(b_.end(), b, b + 4);
    return *this;
}

RecordBuilder& RecordBuilder::f32(float v)
{
    unsigned char b[4];
    // The float's bit pattern is stored unchanged, so the value reads back exactly through
    // getFloat.
    putLE32(b, std::bit_cast<std::uint32_t>(v));
    b_.insert(b_.end(), b, b + 4);
    return *this;
}

// Always emits exactly width bytes: shorter text is padded with blanks and longer text is cut, so
// "ab" with width 4 gives "ab  ".
RecordBuilder& RecordBuilder::chars(std::string_view s, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        b_.push_back(static_cast<unsigned char>(i < s.size() ? s[i] : ' '));
    return *this;
}

RecordBuilder& RecordBuilder::f32s(std::span<const float> a)
{
    std::size_t at = b_.size();
    b_.resize(at + 4 * a.size());
    // On a little-endian host the floats in memory already have the file's byte order, so one
    // memcpy does the job; the empty check keeps a possibly null data pointer away from memcpy.
    if constexpr (std::endian::native == std::endian::little) {
        if (!a.empty())
            std::memcpy(b_.data() + at, a.data(), 4 * a.size());
    } else {
        for (std::size_t i = 0; i < a.size(); ++i)
            putLE32(b_.data() + at + 4 * i, std::bit_cast<std::uint32_t>(a[i]));
    }
    return *this;
}

RecordBuilder& RecordBuilder::i32s(std::span<const std::int32_t> a)
{
    for (std::int32_t v : a)
        i32(v);
    return *this;
}

// ---- Writer ---------------------------------------------------------------------

RecordWriter::~RecordWriter()
{
    if (f_)
        std::fclose(f_);
}

bool RecordWriter::create(const std::string& path)
{
    // Any earlier file is closed first. name_ is set even if the open fails, so later error
    // messages still name the path.
    if (f_)
        std::fclose(f_);
    name_ = path;
    f_ = pd::fopenNoCase(path, "wb");
    return f_ != nullptr;
}

void RecordWriter::mustCreate(const std::string& path)
{
    if (!create(path))
        throw IoError("cannot create file \"" + path + "\": " + std::strerror(errno));
}

void RecordWriter::write(const RecordBuilder& r) { write(std::span<const unsigned char>(r.bytes())); }

void RecordWriter::write(std::span<const unsigned char> payload)
{
    if (!f_)
        throw IoError("file \"" + name_ + "\" is not open for writing");
    // Payloads above 0x7fffffff bytes are refused, so the length field never has its top bit set.
    if (payload.size() > 0x7fffffffu)
        throw IoError("record too long for \"" + name_ + "\"");
    unsigned char len[4];
    putLE32(len, static_cast<std::uint32_t>(payload.size()));
    // Writes the frame as length, payload, length. An empty payload still gives an 8-byte frame,
    // and the && chain stops at the first write that fails.
    bool ok = std::fwrite(len, 1, 4, f_) == 4
        && (payload.empty() || std::fwrite(payload.data(), 1, payload.size(), f_) == payload.size())
        && std::fwrite(len, 1, 4, f_) == 4;
    if (!ok)
        throw IoError("write error on \"" + name_ + "\"");
}

void RecordWriter::writeFloats(std::span<const float> values)
{
    // A big-endian host needs the byte swap done by RecordBuilder. A little-endian host writes the
    // caller's floats straight from their own memory, with no copy.
    if constexpr (std::endian::native != std::endian::little) {
        RecordBuilder b;
        b.f32s(values);
        write(b);
        return;
    }
    if (!f_)
        throw IoError("file \"" + name_ + "\" is not open for writing");
    // The limit is divided by 4 so the byte length stays under write()'s cap: 0x20000000 floats
    // would need 0x80000000 bytes and are refused.
    if (values.size() > 0x7fffffffu / 4)
        throw IoError("record too long for \"" + name_ + "\"");
    unsigned char len[4];
    putLE32(len, static_cast<std::uint32_t>(4 * values.size()));
    bool ok = std::fwrite(len, 1, 4, f_) == 4
        && (values.empty() || std::fwrite(values.data(), 4, values.size(), f_) == values.size())
        && std::fwrite(len, 1, 4, f_) == 4;
    if (!ok)
        throw IoError("write error on \"" + name_ + "\"");
}

void RecordWriter::close()
{
    if (!f_)
        return;
    // The flush and the error flag are checked before fclose, so a failed buffered write is still
    // reported. f_ is cleared before the throw, so a second close() does nothing.
    bool bad = std::fflush(f_) != 0 || std::ferror(f_);
    if (std::fclose(f_) != 0)
        bad = true;
    f_ = nullptr;
    if (bad)
        throw IoError("write error on \"" + name_ + "\"");
}

// ---- Reader ---------------------------------------------------------------------

namespace {

// The file is read in blocks of this size: large reads cost the system far less
// per byte than small ones.
constexpr std::size_t kBlock = std::size_t(1) << 20;

} // namespace

RecordReader::~RecordReader() { close(); }

bool RecordReader::open(const std::string& path)
{
    // Closing first drops any old buffers and resets the counters, so reopening never mixes state
    // from two files.
    close();
    name_ = path;
    f_ = pd::fopenNoCase(path, "rb");
    if (!f_) {
        err_ = "cannot open file \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    err_.clear();
    recNo_ = 0;
    pos_ = 0;
    dropBlock();
    struct stat st;
    // fileSize_ is -1 for anything but a regular file, such as a pipe, and that turns off the
    // length-against-size check in readLength.
    fileSize_ = fstat(fileno(f_), &st) == 0 && S_ISREG(st.st_mode) ? std::int64_t(st.st_size) : -1;
    return true;
}

void RecordReader::mustOpen(const std::string& path)
{
    if (!open(path))
        throw IoError(err_);
}

void RecordReader::close()
{
    if (f_)
        std::fclose(f_);
    f_ = nullptr;
    buf_.reset();
    block_.reset();
    dropBlock();
    // cap_ returns to 0 with the freed buffer, so the next payload allocates a new one.
    cap_ = size_ = held_ = cur_ = 0;
}

bool RecordReader::rewind() { return seek(Mark{}); }

bool RecordReader::seek(const Mark& m)
{
    // Reading goes through read() on the descriptor and not through stdio, so the offset is moved
    // with lseek on that same descriptor. The seek fails when no file is open or the descriptor
    // cannot seek.
    if (!f_ || ::lseek(fileno(f_), off_t(m.offset), SEEK_SET) == off_t(-1))
        return false;
    // Bytes still in the block belong to the old position, so they are dropped, and the payload
    // counters are zeroed so that no stale payload can be read.
    dropBlock();
    size_ = held_ = cur_ = 0;
    recNo_ = m.record;
    pos_ = m.offset;
    return true;
}

void RecordReader::dropBlock()
{
    blockPos_ = blockLen_ = 0;
    eof_ = bad_ = false;
}

// Returns the byte count of one read(), which can be fewer than n. It retries after EINTR, and
// returns 0 with eof_ set at end of file or with bad_ set after any other error.
std::size_t RecordReader::readSome(unsigned char* p, std::size_t n)
{
    for (;;) {
        const ssize_t r = ::read(fileno(f_), p, n);
        if (r > 0)
            return std::size_t(r);
        if (r == 0) {
            eof_ = true;
            return 0;
        }
        if (errno != EINTR) {
            bad_ = true;
            return 0;
        }
    }
}

// Pairs with the aligned_alloc in fill(), whose memory must be released with free.
void RecordReader::FreeBlock::operator()(unsigned char* p) const { std::free(p); }

void RecordReader::fill()
{
    // The block is allocated on first use and kept until close(). A refill can return fewer than
    // kBlock bytes, or none at end of file.
    if (!block_) {
        // On a page boundary: the system copies into it at full speed.
        block_.reset(static_cast<unsigned char*>(std::aligned_alloc(4096, kBlock)));
        if (!block_)
            throw std::bad_alloc();
    }
    blockPos_ = 0;
    blockLen_ = readSome(block_.get(), kBlock);
}

// Delivers n bytes from the block, refilling it as needed; a null into skips the bytes. It returns
// fewer than n only after end of file or a read error, and pos_ advances by the bytes actually
// consumed.
std::size_t RecordReader::take(unsigned char* into, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        if (blockPos_ < blockLen_) {
            const std::size_t k = std::min(n - got, blockLen_ - blockPos_);
            if (into)
                std::memcpy(into + got, block_.get() + blockPos_, k);
            blockPos_ += k;
            got += k;
            continue;
        }
        if (eof_ || bad_)
            break;
        // The direct read happens only when the block is empty and at least kBlock bytes are still
        // wanted, as for a 3 MiB payload, so large payloads skip the copy through the block.
        if (into && n - got >= kBlock) {
            // A large rest goes straight to where it is wanted.
            got += readSome(into + got, n - got);
            continue;
        }
        fill();
    }
    pos_ += got;
    return got;
}

std::string RecordReader::where() const
{
    return "record " + std::to_string(recNo_ + 1) + " of \"" + name_ + "\"";
}

// Zero bytes at a clean end of file is End, the normal stop after the last record. One to three
// bytes, or a read error, is Error.
IoStat RecordReader::readLength(std::uint32_t& len)
{
    size_ = held_ = cur_ = 0;
    if (!f_) {
        err_ = "file \"" + name_ + "\" is not open";
        return IoStat::Error;
    }
    unsigned char b[4];
    const std::size_t n = take(b, 4);
    if (n == 0 && eof_ && !bad_) {
        err_ = "end of file in \"" + name_ + "\" after record " + std::to_string(recNo_);
        return IoStat::End;
    }
    if (n != 4) {
        err_ = "truncated " + where();
        return IoStat::Error;
    }
    len = getLE32(b);
    // The payload must fit in what is left of the file (measured again before
    // refusing, in case the file has grown).
    auto beyond = [&] {
        // This only applies while the size is known: -1, or a size below pos_, disables it. The 4
        // extra bytes are the trailer. With fileSize_ 100 and pos_ 92, len 8 needs 12 > 8 and is
        // refused, while len 4 needs 8 and passes.
        return fileSize_ >= std::int64_t(pos_) && std::uint64_t(len) + 4 > std::uint64_t(fileSize_) - pos_;
    };
    if (beyond()) {
        struct stat st;
        if (fstat(fileno(f_), &st) == 0)
            fileSize_ = st.st_size;
        if (beyond()) {
            err_ = "truncated " + where() + " (length " + std::to_string(len) + ")";
            return IoStat::Error;
        }
    }
    return IoStat::Ok;
}

IoStat RecordReader::readTrailer(std::uint32_t len)
{
    unsigned char b[4];
    // The trailing length must equal the leading one; anything else, or a short read, means the
    // frame is corrupt.
    if (take(b, 4) != 4 || getLE32(b) != len) {
        err_ = "bad record frame in " + where();
        return IoStat::Error;
    }
    return IoStat::Ok;
}

IoStat RecordReader::readPayload(std::uint32_t len)
{
    // The new capacity is at least len and otherwise double the old, capped at 0x7fffffff: with
    // cap_ 100, len 150 gives max(150, 200) = 200.
    if (len > cap_) {
        // Grown, never cleared: every byte used is read from the file first.
        const std::size_t cap = std::max<std::size_t>(len, std::min<std::size_t>(2 * cap_, 0x7fffffff));
        buf_ = std::make_unique_for_overwrite<unsigned char[]>(cap);
        cap_ = cap;
    }
    if (take(buf_.get(), len) != len) {
        err_ = "truncated " + where();
        return IoStat::Error;
    }
    const IoStat st = readTrailer(len);
    if (st != IoStat::Ok)
        return st;
    // recNo_ counts complete records only, so a failed frame leaves it on the record that failed,
    // which where() then reports.
    size_ = held_ = len;
    ++recNo_;
    return IoStat::Ok;
}

IoStat RecordReader::next()
{
    std::uint32_t len = 0;
    const IoStat st = readLength(len);
    return st == IoStat::Ok ? readPayload(len) : st;
}

// Fills a from the start of the next record and passes over the rest. On a little-endian host the
// floats go straight into a's memory, not through buf_.
IoStat RecordReader::nextFloats(std::span<float> a)
{
    const std::size_t want = 4 * a.size();
    if constexpr (std::endian::native != std::endian::little) {
        const IoStat st = next();
        if (st == IoStat::Ok) {
            if (size_ >= want)
                getFloats(a);
            // cur_ is moved to the end of the payload, so the record counts as consumed whether or
            // not a was filled.
            cur_ = size_;
        }
        return st;
    }
    std::uint32_t len = 0;
    IoStat st = readLength(len);
    if (st != IoStat::Ok)
        return st;
    if (len < want) {
        // Too short for a: read as a whole record, a keeps what it had.
        st = readPayload(len);
        cur_ = size_;
        return st;
    }
    // The rest of the record is passed over.
    std::size_t got = take(reinterpret_cast<unsigned char*>(a.data()), want);
    if (got == want)
        got += take(nullptr, len - want);
    if (got != len) {
        err_ = "truncated " + where();
        return IoStat::Error;
    }
    st = readTrailer(len);
    if (st != IoStat::Ok)
        return st;
    // held_ stays 0 from readLength because buf_ never received this payload. size_ and cur_
    // record its length as fully consumed.
    size_ = cur_ = len;
    ++recNo_;
    return IoStat::Ok;
}

bool RecordReader::getInt(std::int32_t& v)
{
    // A short payload leaves both v and cur_ unchanged; the other get* methods follow the same
    // rule.
    if (remaining() < 4) return false;
    v = static_cast<std::int32_t>(getLE32(buf_.get() + cur_));
    cur_ += 4;
    return true;
}

bool RecordReader::getFloat(float& v)
{
    if (remaining() < 4) return false;
    v = std::bit_cast<float>(getLE32(buf_.get() + cur_));
    cur_ += 4;
    return true;
}

bool RecordReader::getChars(std::string& s, std::size_t n)
{
    if (remaining() < n) return false;
    // The bytes are taken as they are, trailing blanks included; nothing is trimmed.
    s.assign(reinterpret_cast<const char*>(buf_.get() + cur_), n);
    cur_ += n;
    return true;
}

bool RecordReader::getFloats(std::span<float> a)
{
    if (remaining() < 4 * a.size()) return false;
    if constexpr (std::endian::native == std::endian::little) {
        if (!a.empty())
            std::memcpy(a.data(), buf_.get() + cur_, 4 * a.size());
    } else {
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = std::bit_cast<float>(getLE32(buf_.get() + cur_ + 4 * i));
    }
    cur_ += 4 * a.size();
    return true;
}

bool RecordReader::getInts(std::span<std::int32_t> a)
{
    if (remaining() < 4 * a.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<std::int32_t>(getLE32(buf_.get() + cur_ + 4 * i));
    cur_ += 4 * a.size();
    return true;
}

} // namespace cio

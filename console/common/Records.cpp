#include "cio/Records.h"

#include "CaseFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace cio {

namespace {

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
    putLE32(b, static_cast<std::uint32_t>(v));
    b_.insert(b_.end(), b, b + 4);
    return *this;
}

RecordBuilder& RecordBuilder::f32(float v)
{
    unsigned char b[4];
    putLE32(b, std::bit_cast<std::uint32_t>(v));
    b_.insert(b_.end(), b, b + 4);
    return *this;
}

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
    if (payload.size() > 0x7fffffffu)
        throw IoError("record too long for \"" + name_ + "\"");
    unsigned char len[4];
    putLE32(len, static_cast<std::uint32_t>(payload.size()));
    bool ok = std::fwrite(len, 1, 4, f_) == 4
        && (payload.empty() || std::fwrite(payload.data(), 1, payload.size(), f_) == payload.size())
        && std::fwrite(len, 1, 4, f_) == 4;
    if (!ok)
        throw IoError("write error on \"" + name_ + "\"");
}

void RecordWriter::writeFloats(std::span<const float> values)
{
    if constexpr (std::endian::native != std::endian::little) {
        RecordBuilder b;
        b.f32s(values);
        write(b);
        return;
    }
    if (!f_)
        throw IoError("file \"" + name_ + "\" is not open for writing");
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
    bool bad = std::fflush(f_) != 0 || std::ferror(f_);
    if (std::fclose(f_) != 0)
        bad = true;
    f_ = nullptr;
    if (bad)
        throw IoError("write error on \"" + name_ + "\"");
}

// ---- Reader ---------------------------------------------------------------------

RecordReader::~RecordReader() { close(); }

bool RecordReader::open(const std::string& path)
{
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
    struct stat st;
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
    cap_ = size_ = held_ = cur_ = 0;
}

bool RecordReader::rewind()
{
    if (!f_ || std::fseek(f_, 0, SEEK_SET) != 0)
        return false;
    std::clearerr(f_);
    size_ = held_ = cur_ = 0;
    recNo_ = 0;
    pos_ = 0;
    return true;
}

bool RecordReader::seek(const Mark& m)
{
    if (!f_ || fseeko(f_, off_t(m.offset), SEEK_SET) != 0)
        return false;
    std::clearerr(f_);
    size_ = held_ = cur_ = 0;
    recNo_ = m.record;
    pos_ = m.offset;
    return true;
}

std::string RecordReader::where() const
{
    return "record " + std::to_string(recNo_ + 1) + " of \"" + name_ + "\"";
}

IoStat RecordReader::readLength(std::uint32_t& len)
{
    size_ = held_ = cur_ = 0;
    if (!f_) {
        err_ = "file \"" + name_ + "\" is not open";
        return IoStat::Error;
    }
    unsigned char b[4];
    const std::size_t n = std::fread(b, 1, 4, f_);
    pos_ += n;
    if (n == 0 && std::feof(f_)) {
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
    const std::size_t n = std::fread(b, 1, 4, f_);
    pos_ += n;
    if (n != 4 || getLE32(b) != len) {
        err_ = "bad record frame in " + where();
        return IoStat::Error;
    }
    return IoStat::Ok;
}

IoStat RecordReader::readPayload(std::uint32_t len)
{
    if (len > cap_) {
        // Grown, never cleared: every byte used is read from the file first.
        const std::size_t cap = std::max<std::size_t>(len, std::min<std::size_t>(2 * cap_, 0x7fffffff));
        buf_ = std::make_unique_for_overwrite<unsigned char[]>(cap);
        cap_ = cap;
    }
    const std::size_t got = len > 0 ? std::fread(buf_.get(), 1, len, f_) : 0;
    pos_ += got;
    if (got != len) {
        err_ = "truncated " + where();
        return IoStat::Error;
    }
    const IoStat st = readTrailer(len);
    if (st != IoStat::Ok)
        return st;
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

IoStat RecordReader::nextFloats(std::span<float> a)
{
    const std::size_t want = 4 * a.size();
    if constexpr (std::endian::native != std::endian::little) {
        const IoStat st = next();
        if (st == IoStat::Ok) {
            if (size_ >= want)
                getFloats(a);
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
    std::size_t got = want > 0 ? std::fread(a.data(), 1, want, f_) : 0;
    // The rest of the record is passed over, through a buffer small enough to
    // stay in cache.
    constexpr std::size_t kPassOver = 256 * 1024;
    std::size_t rest = got == want ? len - want : 0;
    while (rest > 0) {
        if (cap_ < kPassOver) {
            cap_ = kPassOver;
            buf_ = std::make_unique_for_overwrite<unsigned char[]>(cap_);
        }
        const std::size_t chunk = std::min(rest, cap_);
        const std::size_t n = std::fread(buf_.get(), 1, chunk, f_);
        got += n;
        rest = n == chunk ? rest - n : 0;
    }
    pos_ += got;
    if (got != len) {
        err_ = "truncated " + where();
        return IoStat::Error;
    }
    st = readTrailer(len);
    if (st != IoStat::Ok)
        return st;
    size_ = cur_ = len;
    ++recNo_;
    return IoStat::Ok;
}

bool RecordReader::getInt(std::int32_t& v)
{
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

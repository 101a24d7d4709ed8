#pragma once
// Unformatted sequential records: each record is its payload framed by the
// payload's byte length as a 4-byte little-endian integer before and after it.
// Items inside a payload: 4-byte little-endian two's-complement integers,
// 4-byte little-endian IEEE single reals, and fixed-length blank-padded text.

#include "cio/TextIn.h"  // IoStat, IoError

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cio {

// Builds the payload of one record.
class RecordBuilder {
public:
    RecordBuilder& i32(std::int32_t v);
    RecordBuilder& f32(float v);
    // Text of exactly `width` bytes: cut or padded with blanks.
    RecordBuilder& chars(std::string_view s, std::size_t width);
    RecordBuilder& f32s(std::span<const float> a);
    RecordBuilder& i32s(std::span<const std::int32_t> a);
    const std::vector<unsigned char>& bytes() const { return b_; }
    void clear() { b_.clear(); }
private:
    std::vector<unsigned char> b_;
};

class RecordWriter {
public:
    RecordWriter() = default;
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Creates or replaces the file (case-insensitive match of an existing name).
    bool create(const std::string& path);
    void mustCreate(const std::string& path);  // throws IoError
    bool isOpen() const { return f_ != nullptr; }
    const std::string& name() const { return name_; }

    // Writes one framed record; throws IoError on a write failure.
    void write(const RecordBuilder& r);
    void write(std::span<const unsigned char> payload);
    // Writes one record of reals straight from the array (no copy).
    void writeFloats(std::span<const float> values);
    // Flushes and closes; throws IoError when a write failed.
    void close();

private:
    std::FILE* f_ = nullptr;
    std::string name_;
};

class RecordReader {
public:
    RecordReader() = default;
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    bool open(const std::string& path);        // case-insensitive; false when missing
    void mustOpen(const std::string& path);    // throws IoError
    bool isOpen() const { return f_ != nullptr; }
    void close();
    bool rewind();
    const std::string& name() const { return name_; }
    const std::string& errorText() const { return err_; }

    // Reads the next record whole. End: clean end of file before the record;
    // Error: a truncated record or frames that disagree.
    IoStat next();
    // Reads the next record straight into a: its first reals fill a, the rest
    // of the record is passed over. The same results as next(); afterwards
    // size() is the record's length and nothing is left to get. The record is
    // shorter than a when size() < 4 * a.size(); a then holds what it had.
    // An empty a passes the whole record over.
    IoStat nextFloats(std::span<float> a);
    // Index of the current record (1 for the first; 0 before any).
    long recordNumber() const { return recNo_; }
    // A place between records to come back to.
    struct Mark {
        std::uint64_t offset = 0;
        long record = 0;
    };
    Mark mark() const { return {pos_, recNo_}; }
    bool seek(const Mark& m);

    // Cursor over the current record's payload. Each get returns false (and
    // takes nothing) when the payload has fewer bytes left than the item needs.
    std::size_t size() const { return size_; }
    std::size_t remaining() const { return size_ - cur_; }
    bool getInt(std::int32_t& v);
    bool getFloat(float& v);
    bool getChars(std::string& s, std::size_t n);
    bool getFloats(std::span<float> a);
    bool getInts(std::span<std::int32_t> a);
    std::span<const unsigned char> payload() const { return {buf_.get(), held_}; }

private:
    // Takes n bytes of the file into `into` (nullptr: passes them over): first
    // what the block holds, large rests straight from the file. Returns the
    // bytes taken: fewer at the end of the file or on a read error.
    std::size_t take(unsigned char* into, std::size_t n);
    // Reads the next block of the file.
    void fill();
    // One read of the file into p (at most n bytes), again when interrupted;
    // sets eof_ or bad_ when it brings nothing.
    std::size_t readSome(unsigned char* p, std::size_t n);
    // Forgets the block: the next take reads from the file's position.
    void dropBlock();
    // Reads a record's leading length; Ok with len set, or End / Error.
    IoStat readLength(std::uint32_t& len);
    // Reads a payload of len bytes into the buffer, then its trailing length.
    IoStat readPayload(std::uint32_t len);
    // Reads and checks the trailing length of a record of len bytes.
    IoStat readTrailer(std::uint32_t len);
    std::string where() const;

    std::FILE* f_ = nullptr;  // read through its descriptor, never through stdio
    std::string name_, err_;
    struct FreeBlock {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char[], FreeBlock> block_;  // the file, a large block at a time
    std::size_t blockPos_ = 0, blockLen_ = 0;    // bytes taken, bytes held
    bool eof_ = false, bad_ = false;             // the last read found the end / failed
    std::unique_ptr<unsigned char[]> buf_;  // one buffer for every record
    std::size_t cap_ = 0;
    std::size_t size_ = 0, held_ = 0, cur_ = 0;  // record length, bytes in buf_, cursor
    std::uint64_t pos_ = 0;                      // bytes read from the file
    std::int64_t fileSize_ = -1;                 // -1: not a plain file
    long recNo_ = 0;
};

} // namespace cio

/*
 * Reads text lines from a file, an attached stream or an in-memory string, and parses
 * list-directed and formatted input from them. File and stream lines come one at a time through
 * getline into gbuf_, a malloc'd buffer that is kept across reads and closes. Memory text is split
 * by scanning buf_ from pos_. readList walks the InList destinations with a Cursor, reading
 * further lines as needed. describe and describeError build messages from a status, the name and
 * lineNo_.
 */
#include "cio/TextIn.h"

#include "CaseFile.h"
#include "cio/detail.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace cio {

TextIn::~TextIn()
{
    // close() keeps the getline buffer for reuse, so only the destructor frees it.
    close();
    std::free(gbuf_);
}

TextIn::TextIn(TextIn&& o) noexcept { *this = std::move(o); }

TextIn& TextIn::operator=(TextIn&& o) noexcept
{
    if (this != &o) {
        close();
        f_ = std::exchange(o.f_, nullptr);
        own_ = std::exchange(o.own_, false);
        name_ = std::move(o.name_);
        buf_ = std::move(o.buf_);
        pos_ = o.pos_;
        len_ = o.len_;
        memory_ = std::exchange(o.memory_, false);
        lineNo_ = o.lineNo_;
        err_ = std::move(o.err_);
        // The old getline buffer is freed before o's is taken over; o is left with a null buffer
        // and a capacity of 0, which getline accepts and allocates on its next call.
        std::free(gbuf_);
        gbuf_ = std::exchange(o.gbuf_, nullptr);
        gcap_ = std::exchange(o.gcap_, 0);
    }
    return *this;
}

bool TextIn::open(const std::string& path)
{
    close();
    std::FILE* f = pd::fopenNoCase(path, "rb");
    if (!f) {
        err_ = "cannot open file \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    attach(f, path, true);
    return true;
}

void TextIn::mustOpen(const std::string& path)
{
    if (!open(path))
        throw IoError(err_);
}

// When own is false, close() leaves the caller's FILE open, as is needed for a stream such as
// stdin.
void TextIn::attach(std::FILE* f, std::string name, bool own)
{
    close();
    f_ = f;
    own_ = own;
    name_ = std::move(name);
    buf_.clear();
    pos_ = len_ = 0;
    memory_ = false;
    lineNo_ = 0;
    err_.clear();
}

void TextIn::attachText(std::string text, std::string name)
{
    close();
    name_ = std::move(name);
    buf_.assign(text.begin(), text.end());
    pos_ = 0;
    len_ = buf_.size();
    memory_ = true;
    lineNo_ = 0;
    err_.clear();
}

bool TextIn::isOpen() const { return f_ != nullptr || memory_; }

// err_, name_ and lineNo_ survive close(), so describe() can still report where the last failure
// happened.
void TextIn::close()
{
    if (f_ && own_)
        std::fclose(f_);
    f_ = nullptr;
    own_ = false;
    memory_ = false;
    buf_.clear();
    pos_ = len_ = 0;
}

bool TextIn::rewind()
{
    if (memory_) {
        pos_ = 0;
        lineNo_ = 0;
        return true;
    }
    if (!f_ || std::fseek(f_, 0, SEEK_SET) != 0)
        return false;
    // Clears the end-of-file flag, so that getline reads again after an earlier End.
    std::clearerr(f_);
    pos_ = len_ = 0;
    lineNo_ = 0;
    return true;
}

IoStat TextIn::readLine(std::string& line)
{
    line.clear();
    if (!isOpen()) {
        err_ = "file \"" + name_ + "\" is not open";
        return IoStat::Error;
    }
    if (!memory_) {
        // Files and streams line by line, so that a terminal or a pipe is never
        // read ahead of the line asked for.
        ssize_t n = ::getline(&gbuf_, &gcap_, f_);
        // getline returns a negative count both at end of file and on error, so ferror tells the
        // two apart.
        if (n < 0) {
            if (std::ferror(f_)) {
                err_ = "read error on \"" + name_ + "\"";
                return IoStat::Error;
            }
            return IoStat::End;
        }
        std::size_t len = std::size_t(n);
        // A trailing LF and then a CR are removed, so "ab\r\n" and "ab\n" both give "ab". A CR
        // inside the line stays.
        if (len > 0 && gbuf_[len - 1] == '\n')
            --len;
        if (len > 0 && gbuf_[len - 1] == '\r')
            --len;
        line.assign(gbuf_, len);
        ++lineNo_;
        return IoStat::Ok;
    }
    // Memory texts: the next line of the buffer.
    if (pos_ >= len_)
        return IoStat::End;
    const char* start = buf_.data() + pos_;
    const void* nl = std::memchr(start, '\n', len_ - pos_);
    // A last line with no newline runs to len_; the position then moves past the newline, or to
    // the end.
    const std::size_t end = nl ? std::size_t(static_cast<const char*>(nl) - buf_.data()) : len_;
    std::size_t stop = end;
    if (stop > pos_ && buf_[stop - 1] == '\r')
        --stop;
    line.assign(start, stop - pos_);
    pos_ = nl ? end + 1 : len_;
    ++lineNo_;
    return IoStat::Ok;
}

IoStat TextIn::skipLine()
{
    return readLine(line_);
}

// Peeks one character with getc and puts it back, so on a terminal the call can wait until input
// arrives.
bool TextIn::atEnd()
{
    if (memory_)
        return pos_ >= len_;
    if (!f_)
        return true;
    int c = std::getc(f_);
    if (c == EOF)
        return true;
    std::ungetc(c, f_);
    return false;
}

std::string TextIn::describe(IoStat st) const
{
    std::string where = "\"" + name_ + "\"" + (lineNo_ > 0 ? ", line " + std::to_string(lineNo_) : std::string());
    if (st == IoStat::End)
        return "end of file reading " + where;
    if (st == IoStat::Error)
        return "input error reading " + where + (err_.empty() ? std::string() : ": " + err_);
    return {};
}

std::string TextIn::describeError(const std::string& why) const
{
    return "input error reading \"" + name_ + "\"" +
           (lineNo_ > 0 ? ", line " + std::to_string(lineNo_) : std::string()) + (why.empty() ? "" : ": " + why);
}

// ---- Free-form reads ----------------------------------------------------------

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Cursor over the destinations of one read.
struct Cursor {
    // The cursor keeps a reference, so the InList must outlive the read. si is the slot and ei the
    // element within it.
    const std::vector<InList::Slot>& slots;
    std::size_t si = 0, ei = 0;
    explicit Cursor(const std::vector<InList::Slot>& s) : slots(s) { skipEmpty(); }
    // Slots with a count of 0 are passed over, so while more() is true si always names a slot with
    // room.
    void skipEmpty() { while (si < slots.size() && slots[si].count == 0) ++si; }
    bool more() const { return si < slots.size(); }
    void advance()
    {
        if (++ei >= slots[si].count) { ei = 0; ++si; skipEmpty(); }
    }
};

} // namespace

IoStat TextIn::readList(const InList& items)
{
    err_.clear();
    // Reuses the member line_, so its capacity carries over between reads.
    std::string& line = line_;
    IoStat st = readLine(line);
    if (st != IoStat::Ok)
        return st;
    Cursor cur(items.slots());
    std::size_t p = 0;
    bool sepPending = false;  // a value was taken and its separator not yet seen
    std::string tok;
    while (cur.more()) {
        while (p < line.size() && isBlank(line[p])) ++p;
        // A value list can span lines, and an empty line simply pulls the next one. If input ends
        // before every destination is filled, End or Error is returned as it stands.
        if (p >= line.size()) {
            st = readLine(line);
            if (st != IoStat::Ok)
                return st;
            p = 0;
            continue;
        }
        char c = line[p];
        // The rest of the line is ignored, and any destinations not yet reached keep their values.
        if (c == '/')
            return IoStat::Ok;  // slash: the rest keep their values
        // A comma right after a value just closes that value; any other comma skips one
        // destination. "1,,3" into three integers stores 1, skips the second and stores 3 in the
        // third.
        if (c == ',') {
            ++p;
            if (sepPending)
                sepPending = false;
            else
                cur.advance();  // null value
            continue;
        }
        // a value, possibly r*value or r*
        std::size_t q = p;
        long repeat = 1;
        bool nullValue = false;
        std::size_t digitsEnd = p;  // the value's leading digits end here
        {
            std::size_t r = p;
            while (r < line.size() && line[r] >= '0' && line[r] <= '9') ++r;
            digitsEnd = r;
            // Digits followed by '*' form a repeat count: "3*2.5" stores 2.5 three times, and "2*"
            // followed by a blank, comma, slash or the line end skips two destinations.
            if (r > p && r < line.size() && line[r] == '*') {
                repeat = 0;
                for (std::size_t k = p; k < r; ++k) {
                    repeat = repeat * 10 + (line[k] - '0');
                    // Accumulation stops once the count passes 100000000, which keeps the long
                    // from overflowing. Such a count just fills whatever destinations remain.
                    if (repeat > 100000000) break;
                }
                // A zero count, as in "0*5", is refused.
                if (repeat <= 0) {
                    err_ = "bad repeat count";
                    return IoStat::Error;
                }
                q = r + 1;
                if (q >= line.size() || isBlank(line[q]) || line[q] == ',' || line[q] == '/')
                    nullValue = true;
            }
        }
        std::size_t end = q;
        std::string_view value;
        if (!nullValue) {
            char qc = line[q];
            // A quote opens a quoted value only when the current destination is a string. Inside
            // it a doubled quote stands for one quote, and an unclosed quote runs to the line end.
            bool quoted = (qc == '\'' || qc == '"') && cur.slots[cur.si].kind == InList::Slot::Str;
            tok.clear();
            if (quoted) {
                end = q + 1;
                for (;;) {
                    if (end >= line.size()) break;  // unterminated: to the line end
                    if (line[end] == qc) {
                        if (end + 1 < line.size() && line[end + 1] == qc) {
                            tok += qc;
                            end += 2;
                            continue;
                        }
                        ++end;
                        break;
                    }
                    tok += line[end++];
                }
                value = tok;
            } else {
                if (q == p)
                    end = digitsEnd;  // digits are never separators
                while (end < line.size() && !isBlank(line[end]) && line[end] != ',' && line[end] != '/') ++end;
                value = std::string_view(line).substr(q, end - q);
            }
        }
        // Stops at the last destination even if the repeat count is larger; the leftover repeats
        // are dropped.
        for (long k = 0; k < repeat && cur.more(); ++k) {
            if (!nullValue) {
                if (!detail::storeValue(cur.slots[cur.si], cur.ei, value, 0, false, err_))
                    return IoStat::Error;
            }
            cur.advance();
        }
        p = end;
        // Marks that one following comma only ends this value and skips nothing.
        sepPending = true;
    }
    return IoStat::Ok;
}

void TextIn::mustReadList(const InList& items)
{
    IoStat st = readList(items);
    if (st != IoStat::Ok)
        throw IoError(describe(st));
}

// ---- Formatted reads -----------------------------------------------------------

IoStat TextIn::readFormatted(const Format& fmt, const InList& items)
{
    err_.clear();
    IoStat lineSt = IoStat::Ok;
    auto next = [&](std::string& l) {
        lineSt = readLine(l);
        return lineSt == IoStat::Ok;
    };
    // A result of 0 is success. A result of 1 means lines ran out, and lineSt tells a read error
    // from a plain end. Any other result is a parse error, whose text is already in err_.
    int r = detail::readFormattedLines(fmt, items, next, err_);
    if (r == 0)
        return IoStat::Ok;
    if (r == 1)
        return lineSt == IoStat::Error ? IoStat::Error : IoStat::End;
    return IoStat::Error;
}

void TextIn::mustReadFormatted(const Format& fmt, const InList& items)
{
    IoStat st = readFormatted(fmt, items);
    if (st != IoStat::Ok)
        throw IoError(describe(st));
}

} // namespace cio

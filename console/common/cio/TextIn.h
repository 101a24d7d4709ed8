#pragma once
// Sequential text input: lines, free-form (list-directed) reads and formatted
// (fixed-field) reads. CR LF and LF both end a line; a CR is never part of a
// value. Files are found whatever the case of their names.
//
// Free-form read (one call of list()/readList()):
//   - begins at the start of the next line and takes as many values as it
//     needs, separated by blanks, commas or line ends, going on over further
//     lines (empty lines hold no values); whatever is left on the last line
//     it used is discarded;
//   - a slash ends the read early: the remaining destinations keep their values;
//   - r*value repeats a value r times; r* and an empty value between two commas
//     (a null value) leave the destination unchanged;
//   - integers: optional sign and digits only ("100.0" is an error);
//   - reals: Fortran notation (1, -2.5, .5, 5., 1.5E3, 1.5d-3, 1.5+3); "nan",
//     "inf" and a value beyond the destination's range (1e39 for a float) are
//     errors, so no program carries a non-finite input into its output;
//   - character values end at the first blank, comma or slash unless enclosed
//     in apostrophes or quotation marks (a doubled quote inside stands for one);
//     a value longer than its destination's limit is cut.
//   - logical values: T, F, .TRUE., .FALSE. (first letter after an optional point).

#include "cio/FormatText.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cio {

enum class IoStat {
    Ok,     // the read completed
    End,    // end of file met at or inside the read
    Error,  // malformed value, I/O failure, format error
};

// Raised by the must* forms and by programs for errors the I/O layer reports
// itself (missing file, end of file inside a read, text where a number is
// expected). what() holds the message.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextIn {
public:
    TextIn() = default;
    ~TextIn();
    TextIn(const TextIn&) = delete;
    TextIn& operator=(const TextIn&) = delete;
    TextIn(TextIn&& o) noexcept;
    TextIn& operator=(TextIn&& o) noexcept;

    // Opens an existing file (name matched without regard to case). False when
    // it cannot be opened; errorText() says why.
    bool open(const std::string& path);
    // The same; throws IoError naming the file.
    void mustOpen(const std::string& path);
    // Reads from an already open stream (e.g. stdin); `own` closes it at the end.
    void attach(std::FILE* f, std::string name, bool own = false);
    // Reads from a text held in memory (tests, parsing strings).
    void attachText(std::string text, std::string name = "text");

    bool isOpen() const;
    void close();
    // Back to the first line (not for stdin).
    bool rewind();

    const std::string& name() const { return name_; }
    // Number of the last line read (1-based; 0 before the first).
    long lineNumber() const { return lineNo_; }
    const std::string& errorText() const { return err_; }

    // ---- Lines
    // The next line without its line end (and without a CR before it).
    IoStat readLine(std::string& line);
    IoStat skipLine();
    // True when no line is left.
    bool atEnd();

    // ---- Free-form reads (see the header comment)
    IoStat readList(const InList& items);
    template <class... A>
    IoStat list(A&&... a) { InList l; (addTo(l, a), ...); return readList(l); }
    // Throwing forms: IoError on End or Error, with the file, line and cause.
    void mustReadList(const InList& items);
    template <class... A>
    void mustList(A&&... a) { InList l; (addTo(l, a), ...); mustReadList(l); }

    // ---- Formatted reads: one read by the format text, beginning on the next
    // line; a slash or a reversion goes on to the next line. Fields beyond the
    // end of a short line read as blanks. End of file inside the read is End.
    IoStat readFormatted(const Format& fmt, const InList& items);
    template <class... A>
    IoStat formatted(const Format& fmt, A&&... a) { InList l; (addTo(l, a), ...); return readFormatted(fmt, l); }
    void mustReadFormatted(const Format& fmt, const InList& items);

    // Message for an IoStat of End or Error, naming the file and line.
    std::string describe(IoStat st) const;
    // Message for a value of the last line read that the caller refused
    // ("input error reading \"name\", line 3: why").
    std::string describeError(const std::string& why) const;

private:
    static void addTo(InList& l, std::int32_t& v) { l.add(v); }
    static void addTo(InList& l, std::int64_t& v) { l.add(v); }
    static void addTo(InList& l, float& v) { l.add(v); }
    static void addTo(InList& l, double& v) { l.add(v); }
    static void addTo(InList& l, bool& v) { l.add(v); }
    static void addTo(InList& l, std::string& v) { l.add(v); }
    static void addTo(InList& l, CharsRef c) { l.add(c.s, c.maxLen); }
    static void addTo(InList& l, std::span<std::int32_t> a) { l.add(a); }
    static void addTo(InList& l, std::span<float> a) { l.add(a); }
    static void addTo(InList& l, std::span<double> a) { l.add(a); }
    static void addTo(InList& l, std::vector<float>& a) { l.add(std::span<float>(a)); }
    static void addTo(InList& l, std::vector<double>& a) { l.add(std::span<double>(a)); }
    static void addTo(InList& l, std::vector<std::int32_t>& a) { l.add(std::span<std::int32_t>(a)); }

    std::FILE* f_ = nullptr;
    bool own_ = false;
    std::string name_;
    std::vector<char> buf_;
    std::size_t pos_ = 0, len_ = 0;
    bool memory_ = false;
    long lineNo_ = 0;
    std::string err_;
    std::string line_;  // scratch
    char* gbuf_ = nullptr;  // getline buffer (files and streams)
    std::size_t gcap_ = 0;
};

} // namespace cio

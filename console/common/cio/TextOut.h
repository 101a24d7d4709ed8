#pragma once
// Sequential text output and free-form (list-directed) lines.
// Lines end with '\n'. Numbers always use '.' as decimal point.

#include "cio/NumberForms.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace cio {

// One free-form write: a line that begins with one blank, then the items
// separated by one blank; two character items in a row are not separated
// (" ERROR - x" << "y" gives "  ERROR - xy"). Reals and integers use the forms
// listReal / listDouble / listInt. With maxWidth > 0 an item that would pass
// that column starts a new line (which again begins with one blank).
class ListLine {
public:
    explicit ListLine(int maxWidth = 0) : maxWidth_(maxWidth) {}
    ListLine& operator<<(int v) { return item(listInt(v), false); }
    ListLine& operator<<(long v) { return item(listInt(v), false); }
    ListLine& operator<<(long long v) { return item(listInt(v), false); }
    ListLine& operator<<(unsigned v) { return item(listInt(std::int64_t(v)), false); }
    ListLine& operator<<(unsigned long v) { return item(listInt(std::int64_t(v)), false); }
    ListLine& operator<<(unsigned long long v) { return item(listInt(std::int64_t(v)), false); }
    ListLine& operator<<(float v) { return item(listReal(v), false); }
    ListLine& operator<<(double v) { return item(listDouble(v), false); }
    ListLine& operator<<(bool v) { return item(v ? "T" : "F", false); }
    ListLine& operator<<(std::string_view s) { return item(std::string(s), true); }
    ListLine& operator<<(const char* s) { return item(std::string(s), true); }
    ListLine& operator<<(const std::string& s) { return item(s, true); }
    // The text written, lines separated by '\n', without the final line end.
    const std::string& str() const { return s_; }
private:
    ListLine& item(const std::string& text, bool chars);
    std::string s_ = " ";
    int maxWidth_;
    std::size_t lineStart_ = 0;
    bool any_ = false, lastChars_ = false;
};

class TextOut {
public:
    TextOut() = default;
    ~TextOut();
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // Creates or replaces the file (an existing file whose name differs only in
    // case is replaced under its own spelling). False when it cannot be created.
    bool create(const std::string& path);
    // The same; throws IoError naming the file.
    void mustCreate(const std::string& path);
    // Writes to an open stream (stdout, stderr); `own` closes it at the end.
    void attach(std::FILE* f, std::string name, bool own = false);

    bool isOpen() const { return f_ != nullptr; }
    const std::string& name() const { return name_; }

    // Writes text as is.
    void write(std::string_view text);
    // Writes text and a line end.
    void line(std::string_view text);
    // Writes a free-form line (and its line end).
    void line(const ListLine& l) { line(l.str()); }
    // Flushes; throws IoError when a write failed.
    void flush();
    // Flushes and closes; throws IoError when a write failed.
    void close();

private:
    std::FILE* f_ = nullptr;
    bool own_ = false;
    std::string name_;
};

// The text of one free-form line of the items: listText("text", 3, 2.5f).
template <class... A>
std::string listText(const A&... a)
{
    ListLine l;
    (l << ... << a);
    return l.str();
}

} // namespace cio

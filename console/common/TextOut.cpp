/*
 * Writes text output: ListLine assembles one list-output line of blank-separated items and wraps
 * it at maxWidth_, and TextOut writes text to a created or attached FILE. TextOut throws IoError
 * for every failed write, flush or close.
 */
#include "cio/TextOut.h"

#include "CaseFile.h"
#include "cio/TextIn.h"

#include <cerrno>
#include <cstring>

namespace cio {

ListLine& ListLine::item(const std::string& text, bool chars)
{
    // Two character items in a row are joined without a blank between them.
    bool sep = any_ && !(chars && lastChars_);
    std::size_t add = text.size() + (sep ? 1 : 0);
    // Wrapping starts a continuation line with one blank, and lineStart_ points at that blank, so
    // it counts toward the width of the new line.
    if (maxWidth_ > 0 && any_ && s_.size() - lineStart_ + add > std::size_t(maxWidth_)) {
        s_ += "\n ";
        lineStart_ = s_.size() - 1;
        sep = false;
    }
    if (sep)
        s_ += ' ';
    s_ += text;
    any_ = true;
    lastChars_ = chars;
    return *this;
}

TextOut::~TextOut()
{
    if (f_ && own_)
        std::fclose(f_);
}

bool TextOut::create(const std::string& path)
{
    if (f_ && own_)
        std::fclose(f_);
    f_ = pd::fopenNoCase(path, "wb");
    own_ = f_ != nullptr;
    name_ = path;
    return f_ != nullptr;
}

void TextOut::mustCreate(const std::string& path)
{
    if (!create(path))
        throw IoError("cannot create file \"" + path + "\": " + std::strerror(errno));
}

void TextOut::attach(std::FILE* f, std::string name, bool own)
{
    if (f_ && own_)
        std::fclose(f_);
    f_ = f;
    own_ = own;
    name_ = std::move(name);
}

void TextOut::write(std::string_view text)
{
    if (!f_)
        throw IoError("file \"" + name_ + "\" is not open for writing");
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f_) != text.size())
        throw IoError("write error on \"" + name_ + "\"");
}

void TextOut::line(std::string_view text)
{
    write(text);
    write("\n");
}

void TextOut::flush()
{
    if (f_ && (std::fflush(f_) != 0 || std::ferror(f_)))
        throw IoError("write error on \"" + name_ + "\"");
}

void TextOut::close()
{
    if (!f_)
        return;
    bool bad = std::fflush(f_) != 0 || std::ferror(f_);
    // A file attached without ownership is flushed but left open for its owner.
    if (own_ && std::fclose(f_) != 0)
        bad = true;
    f_ = nullptr;
    own_ = false;
    if (bad)
        throw IoError("write error on \"" + name_ + "\"");
}

} // namespace cio

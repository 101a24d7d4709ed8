#pragma once
// Unit-numbered I/O of the programs that read their files through numbered
// units (VESK, FENMAR): the console streams, the table of open units, the error
// stops, fixed-field helpers and the file-name dialogue.

#include "cio/LinkFile.h"
#include "cio/TextIn.h"
#include "cio/TextOut.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace cio {

// The run: console streams and the table of open units.
class UnitIo {
public:
    UnitIo(std::istream& cin, std::ostream& con, std::string baseDir = {});
    ~UnitIo();
    UnitIo(const UnitIo&) = delete;
    UnitIo& operator=(const UnitIo&) = delete;

    std::istream& cin;
    std::ostream& con;

    // Relative file names are taken from here (empty: the current folder).
    std::string path(const std::string& name) const;

    bool isOpen(int unit) const;
    // The unit as formatted input, unformatted input or formatted output;
    // IoError when it is not open that way.
    TextIn& in(int unit);
    LinkReader& rec(int unit);
    TextOut& out(int unit);

    // Opens a file on a unit, replacing whatever was open there. False when it
    // cannot be opened (missing, a folder, not creatable).
    bool openIn(int unit, const std::string& name);
    bool openRec(int unit, const std::string& name, bool create);
    bool openOut(int unit, const std::string& name);
    void close(int unit);
    void closeAll();

    // Writes one line (a line end is added) to an output unit.
    void put(int unit, std::string_view text) { out(unit).line(text); }
    // Writes one line to the console.
    void say(std::string_view text);

    // Zone tables of the array readers, kept from one call to the next.
    std::array<std::int32_t, 200> izv{};
    std::array<float, 200> zv{};

private:
    struct Unit {
        std::unique_ptr<TextIn> tin;
        std::unique_ptr<LinkReader> rec;
        std::unique_ptr<TextOut> tout;
    };
    std::map<int, Unit> units_;
    std::string base_;
};

// Error stop after the message has been written: ends the run with a non-zero
// status (StopRun).
[[noreturn]] void stopRun(UnitIo& io, int status = 1);
// An error of the I/O layer (end of file, bad field, ...): IoError.
[[noreturn]] void ioFail(const std::string& what);

// Fixed-field helpers: the field at 1-based position `pos` of `line`. False
// (v unchanged, the reason in *why) for text where a number belongs or a value
// beyond the range of v.
bool fieldInt(const std::string& line, int pos, int width, std::int32_t& v, std::string* why = nullptr);
bool fieldReal(const std::string& line, int pos, int width, int d, float& v, std::string* why = nullptr);
// An input error in the last line read from `unit`: IoError naming the file,
// the line and why.
[[noreturn]] void fieldFail(UnitIo& io, int unit, const std::string& why);
// Reads the next line of an input unit; IoError at the end of the file.
std::string readRecord(UnitIo& io, int unit);

// File name dialogue: asks on the console for a name, opens it on unit |in|
// (formatted for in > 0, unformatted for in < 0; existing file for istat > 0,
// created when missing for istat 0) and asks again until a file opens.
void openfl(UnitIo& io, int in, int istat, std::string& flname, int idfl, const std::string& findex);

} // namespace cio

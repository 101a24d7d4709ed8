#pragma once
// VESK's units, the file-name dialogue, the layer-array printers and the array
// control record readers.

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

namespace vesk {

// Exit statuses of an error stop (cio::runProgram maps I/O errors to 2).
constexpr int kStopError = 1;

// The run: console streams and the table of open units.
class Io {
public:
    Io(std::istream& cin, std::ostream& con, std::string baseDir = {});
    ~Io();
    Io(const Io&) = delete;
    Io& operator=(const Io&) = delete;

    std::istream& cin;
    std::ostream& con;

    // Relative file names are taken from here (empty: the current folder).
    std::string path(const std::string& name) const;

    bool isOpen(int unit) const;
    // The unit as formatted input, unformatted input or formatted output;
    // cio::IoError when it is not open that way.
    cio::TextIn& in(int unit);
    cio::LinkReader& rec(int unit);
    cio::TextOut& out(int unit);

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
        std::unique_ptr<cio::TextIn> tin;
        std::unique_ptr<cio::LinkReader> rec;
        std::unique_ptr<cio::TextOut> tout;
    };
    std::map<int, Unit> units_;
    std::string base_;
};

// Error stop after the message has been written: ends the run with a non-zero status.
[[noreturn]] void stopRun(Io& io, int status = kStopError);
// An error of the I/O layer (end of file, bad field, ...): cio::IoError.
[[noreturn]] void ioFail(const std::string& what);

// Work-array counting. Lengths and counters saturate at kCountCap, far beyond
// any work-array limit, so that a grid too large to count is refused by the
// limit test instead of wrapping to a small total.
constexpr std::int64_t kCountCap = std::int64_t(1) << 62;
// a * b for a, b >= 0, saturating at kCountCap.
std::int64_t countMul(std::int64_t a, std::int64_t b);
// Sets ptr to the counter and advances the counter by len (>= 0), saturating.
void reserve(std::int64_t& counter, std::int64_t& ptr, std::int64_t len);

// Fixed-field helpers: the field at 1-based position `pos` of `line`.
bool fieldInt(const std::string& line, int pos, int width, std::int32_t& v);
bool fieldReal(const std::string& line, int pos, int width, int d, float& v);
// Reads the next line of an input unit; cio::IoError at the end of the file.
std::string readRecord(Io& io, int unit);

// File name dialogue: asks on the console for a name, opens it on unit |in|
// (formatted for in > 0, unformatted for in < 0; existing file for istat > 0,
// created when missing for istat 0) and asks again until a file opens.
void openfl(Io& io, int in, int istat, std::string& flname, int idfl, const std::string& findex);

// Layer-array printers and the column ruler.
void ucolno(Io& io, int nlbl1, int nlbl2, int nspace, int ncpl, int ndig, int iout);
void iprint(Io& io, const std::int32_t* ia, int ncol, int nrow, int iprn, int iout);
void rprint(Io& io, const float* buff, int ncol, int nrow, int iprn, int iout);

// Array readers: one array control record and its data, into an array of jj
// columns by ii rows (column index fastest); k is the layer (0 or less: none).
void rarray(Io& io, float* a, const std::string& aname, int ii, int jj, int k, int in, int iout);
void iarray(Io& io, std::int32_t* ia, const std::string& aname, int ii, int jj, int k, int in, int iout);

} // namespace vesk

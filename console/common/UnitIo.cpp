// Unit-numbered I/O: the table of open units, error stops, fixed fields and the
// file-name dialogue.
#include "cio/UnitIo.h"

#include "CaseFile.h"
#include "cio/FloatMath.h"
#include "cio/FormatText.h"
#include "cio/NumberForms.h"
#include "cio/Program.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>

namespace cio {

namespace {

// Only spaces count as blank, and an empty string is blank.
bool allBlank(std::string_view s)
{
    return s.find_first_not_of(' ') == std::string_view::npos;
}

bool isFolder(const std::string& p)
{
    std::error_code ec;
    std::string found = pd::findFileNoCase(p);
    // The match found by a case-insensitive search is used when there is one, and the name as
    // given otherwise. The error_code overload keeps a failing check from throwing.
    return std::filesystem::is_directory(found.empty() ? p : found, ec);
}

} // namespace

// ---------------------------------------------------------------- units

UnitIo::UnitIo(std::istream& cin_, std::ostream& con_, std::string baseDir)
    : cin(cin_), con(con_), base_(std::move(baseDir))
{
}

UnitIo::~UnitIo()
{
    // A failing close would throw out of a destructor, so its exception is dropped.
    try {
        closeAll();
    } catch (...) {
    }
}

std::string UnitIo::path(const std::string& name) const
{
    // Absolute names, and any name when no base folder is set, are used as given; others are
    // joined under base_.
    if (base_.empty() || name.empty() || name[0] == '/')
        return name;
    return base_ + "/" + name;
}

bool UnitIo::isOpen(int unit) const
{
    return units_.count(unit) != 0;
}

TextIn& UnitIo::in(int unit)
{
    auto it = units_.find(unit);
    // The unit must be open and must hold a reader of this kind. A unit that is open for output
    // fails here like one that is not open.
    if (it == units_.end() || !it->second.tin)
        ioFail("unit " + std::to_string(unit) + " is not open for formatted input");
    return *it->second.tin;
}

LinkReader& UnitIo::rec(int unit)
{
    auto it = units_.find(unit);
    if (it == units_.end() || !it->second.rec)
        ioFail("unit " + std::to_string(unit) + " is not open for unformatted input");
    return *it->second.rec;
}

TextOut& UnitIo::out(int unit)
{
    auto it = units_.find(unit);
    if (it == units_.end() || !it->second.tout)
        ioFail("unit " + std::to_string(unit) + " is not open for output");
    return *it->second.tout;
}

bool UnitIo::openIn(int unit, const std::string& name)
{
    std::string p = path(name);
    if (isFolder(p))
        return false;
    auto t = std::make_unique<TextIn>();
    if (!t->open(p))
        return false;
    // The old unit is closed only once the new file has opened, so a failed open leaves the unit
    // as it was.
    close(unit);
    units_[unit].tin = std::move(t);
    return true;
}

bool UnitIo::openRec(int unit, const std::string& name, bool create)
{
    std::string p = path(name);
    if (isFolder(p))
        return false;
    // With create set, a missing file is first made empty so that the reader can open it.
    if (create && !pd::fileExistsNoCase(p)) {
        std::ofstream touch(p, std::ios::binary);
        if (!touch)
            return false;
    }
    auto r = std::make_unique<LinkReader>();
    if (!r->open(p))
        return false;
    close(unit);
    units_[unit].rec = std::move(r);
    return true;
}

bool UnitIo::openOut(int unit, const std::string& name)
{
    std::string p = path(name);
    if (isFolder(p))
        return false;
    auto t = std::make_unique<TextOut>();
    if (!t->create(p))
        return false;
    close(unit);
    units_[unit].tout = std::move(t);
    return true;
}

void UnitIo::close(int unit)
{
    auto it = units_.find(unit);
    if (it == units_.end())
        return;
    // Only output is closed explicitly, so that its flush and close errors are thrown. Readers are
    // released when their entry is erased.
    if (it->second.tout)
        it->second.tout->close();
    units_.erase(it);
}

void UnitIo::closeAll()
{
    // close() erases the entry, so the loop always takes whatever unit is now first.
    while (!units_.empty())
        close(units_.begin()->first);
}

void UnitIo::say(std::string_view text)
{
    con << text << '\n';
    con.flush();
}

void stopRun(UnitIo& io, int status)
{
    // Flushes the console first, so prompts and messages are written out before the run stops.
    io.con.flush();
    stop(status);
}

void ioFail(const std::string& what)
{
    throw IoError(what);
}

bool fieldInt(const std::string& line, int pos, int width, std::int32_t& v, std::string* why)
{
    std::string err;
    const bool ok = readFixedInt(fixedField(line, pos, width), v, err);
    // The error text goes to why only when the caller passes one.
    if (!ok && why)
        *why = err;
    return ok;
}

bool fieldReal(const std::string& line, int pos, int width, int d, float& v, std::string* why)
{
    std::string err;
    const bool ok = readFixedReal(fixedField(line, pos, width), d, v, err);
    if (!ok && why)
        *why = err;
    return ok;
}

void fieldFail(UnitIo& io, int unit, const std::string& why)
{
    ioFail(io.in(unit).describeError(why));
}

std::string readRecord(UnitIo& io, int unit)
{
    TextIn& t = io.in(unit);
    std::string line;
    IoStat st = t.readLine(line);
    if (st != IoStat::Ok)
        ioFail(t.describe(st));
    return line;
}

// ---------------------------------------------------------------- OPENFL

void openfl(UnitIo& io, int in, int istat, std::string& flname, int /*idfl*/, const std::string& findex)
{
    // The sign of in picks the kind of file: negative means unformatted, and the unit number is
    // its absolute value.
    const int unit = in < 0 ? -in : in;
    if (!allBlank(findex))
        io.con << " Enter Name for " << padText(findex, 30) << '\n';
    else if (in > 0)
        io.con << " Enter Name of Formatted File for Unit" << formatI(unit, 3) << ": " << '\n';
    else
        io.con << " Enter Name of Unformatted File for Unit" << formatI(unit, 3) << ": " << '\n';
    io.con.flush();

    for (;;) {
        std::string answer;
        if (!std::getline(io.cin, answer))
            ioFail("end of file on standard input while reading a file name");
        while (!answer.empty() && (answer.back() == '\r' || answer.back() == '\n'))
            answer.pop_back();
        flname = padText(answer, 50);
        if (allBlank(flname)) {
            io.say(" Error: File Name Not Given.");
            io.say(" Please Try Again =>");
            continue;
        }
        // The name ends at the first blank; an answer without one gives no name.
        std::size_t blank = flname.find(' ');
        std::string name = blank == std::string::npos ? std::string() : flname.substr(0, blank);
        bool opened = false;
        if (!name.empty()) {
            // Unformatted files are created if missing when istat is 0. A positive istat opens
            // formatted input, and anything else creates formatted output.
            if (in < 0)
                opened = io.openRec(unit, name, istat == 0);
            else if (istat > 0)
                opened = io.openIn(unit, name);
            else
                opened = io.openOut(unit, name);
        }
        // Asks again until a file opens; only end of standard input ends the loop without success,
        // through ioFail.
        if (opened)
            return;
        io.say(" Error: File Cannot Be Found or Opened =>" + flname);
        io.say(" Please Try Again =>");
    }
}

} // namespace cio

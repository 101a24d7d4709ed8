/*
 * Writes the input files of a one-row model run folder, in fixed-width columns with CRLF line
 * ends, and provides helpers for the tests that drive those runs. The field formatters build on
 * plainExponent and rjust, and writeModelRun composes them file by file, numbering species by
 * their place in the solute list. The remaining helpers make scratch folders, move files, split
 * text into lines and numbers, and run a program inside a folder with a prepared standard input.
 */
#include "RunFiles.h"
#include "BatchRunner.h"

#include <Scratch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace runfiles {
namespace {

// "1e-05" -> "1E-5", "1.5e+10" -> "1.5E10": no plus, no exponent padding.
std::string plainExponent(std::string s)
{
    std::size_t e = s.find_first_of("eE");
    if (e == std::string::npos)
        return s;
    std::string mant = s.substr(0, e), ex = s.substr(e + 1);
    bool neg = !ex.empty() && ex[0] == '-';
    if (!ex.empty() && (ex[0] == '+' || ex[0] == '-'))
        ex.erase(0, 1);
    // Leading exponent zeros are dropped but one digit is kept: "1e+00" becomes "1E0".
    while (ex.size() > 1 && ex[0] == '0')
        ex.erase(0, 1);
    return mant + "E" + (neg ? "-" : "") + ex;
}

std::string rjust(const std::string& s, int width)
{
    // Pads on the left only; text longer than the width is returned whole, not cut.
    return s.size() >= std::size_t(width) ? s : std::string(width - s.size(), ' ') + s;
}

std::string crlf(const std::vector<std::string>& ls)
{
    // Every line, the last included, ends with CRLF.
    std::string out;
    for (const std::string& l : ls)
        out += l + "\r\n";
    return out;
}

} // namespace

// %.9G gives at most 9 significant digits without trailing zeros, and an integer result gets "."
// so it reads as a real: 5 becomes "5.". If the result is too wide, it falls back to %E with width
// - 7 decimals. Example at width 10: 0.000123456789 gives the 14-character "0.000123456789", so it
// becomes "1.235E-04", which keeps the C exponent sign and two digits.
std::string fixedReal(int width, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9G", v);
    std::string s = plainExponent(buf);
    if (s.find_first_of(".eE") == std::string::npos)
        s += ".";
    if (s.size() > std::size_t(width)) {
        std::snprintf(buf, sizeof buf, "%.*E", std::max(width - 7, 0), v);  // width - 6 significant digits
        s = buf;
    }
    return rjust(s, width);
}

std::string fixedInt(long v, int width)
{
    return rjust(std::to_string(v), width);
}

std::string fixedText(const std::string& text, int width)
{
    // Surrounding spaces are trimmed first; an all-blank text gives a blank field.
    std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    std::string t = b == std::string::npos ? "" : text.substr(b, e - b + 1);
    // Too-long text keeps its left part.
    if (t.size() >= std::size_t(width))
        return t.substr(0, width);
    return rjust(t, width);
}

std::string realArrayControl(double v)
{
    // Four fields, 0, the value, a format text in 20 columns and 0, give 50 characters.
    return fixedInt(0, 10) + fixedReal(10, v) + rjust("(8F10.0)", 20) + fixedInt(0, 10);
}

std::string intArrayControl(int v)
{
    return fixedInt(0, 10) + fixedInt(v, 10) + rjust("(15I5)", 20) + fixedInt(0, 10);
}

std::string realList(const std::vector<double>& v, int perLine, int width)
{
    // An empty list still writes one empty line.
    if (v.empty())
        return "\r\n";
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        out += fixedReal(width, v[i]);
        // A line ends after each perLine values and after the last value; for example, 10 values
        // at 8 per line give lines of 8 and 2.
        if ((i + 1) % perLine == 0 || i + 1 == v.size())
            out += "\r\n";
    }
    return out;
}

std::string intList(const std::vector<long>& v, int perLine, int width)
{
    if (v.empty())
        return "\r\n";
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        out += fixedInt(v[i], width);
        if ((i + 1) % perLine == 0 || i + 1 == v.size())
            out += "\r\n";
    }
    return out;
}

void writeModelRun(const std::string& folder, const ModelRun& run)
{
    // One row of ncol cells of length length / ncol; the first primaries solutes are primary
    // species and the rest are products (nh).
    const int ncol = run.ncol;
    const int nsol = int(run.solutes.size());
    const int np = run.primaries, nh = nsol - run.primaries;
    const std::string dir = folder + "/";
    auto I10 = [](long v) { return fixedInt(v, 10); };
    auto I5 = [](long v) { return fixedInt(v, 5); };
    auto F10 = [](double v) { return fixedReal(10, v); };

    // FENMAR.BTN
    std::string btn = crlf({"FENMAR-MT3DMS V2.0 Simulation:  " + run.project,
                            "Prepared using Tarnwick V1.0 (created on 2026-12-12, 20:00:00)",
                            I10(1) + I10(1) + I10(ncol) + I10(1),
                            fixedText(run.timeAbbrev, 4) + fixedText(run.lengthAbbrev, 4) + fixedText("kg", 4),
                            " T T T T F F F F F F", " 0", realArrayControl(run.length / ncol),
                            realArrayControl(run.width), realArrayControl(0), realArrayControl(run.height),
                            realArrayControl(run.porosity), intArrayControl(1)});
    for (const Solute& s : run.solutes) {
        // A solute with a source gets a block setting cell (1,1,1) to its concentration and zero
        // elsewhere up to ncol; a solute without one gets a constant-zero array.
        if (s.sourceConc > 0)
            btn += crlf({I10(101) + I10(0) + rjust("(8f10.0)", 20) + I10(-1), I10(2),
                         I10(1) + I10(1) + I10(1) + I10(1) + F10(s.sourceConc),
                         I10(1) + I10(1) + I10(2) + I10(ncol) + F10(0)});
        else
            btn += crlf({realArrayControl(0)});
    }
    btn += crlf({"-999.99", I10(0) + I10(0) + I10(0) + I10(0) + "         T", I10(long(run.saveTimes.size()))});
    btn += realList(run.saveTimes, 8, 10);
    btn += crlf({I10(long(run.obsBlocks.size()))});
    for (int b : run.obsBlocks)
        btn += crlf({I10(1) + I10(1) + I10(b)});
    btn += crlf({"         T", F10(run.simulationTime) + I10(1) + F10(1), F10(run.timeStep) + I10(1000000)});
    writeFile(dir + "FENMAR.BTN", btn);

    writeFile(dir + "FENMAR.ADV", crlf({I10(-1) + F10(1) + I10(1)}));
    writeFile(dir + "FENMAR.DSP", crlf({realArrayControl(run.dispersivity), realArrayControl(0.01),
                                        realArrayControl(0.001), realArrayControl(run.diffusion)}));

    // FENMAR.SSM
    bool anySource = std::any_of(run.solutes.begin(), run.solutes.end(),
                                 [](const Solute& s) { return s.sourceConc > 0; });
    std::string ssm = crlf({" F F F F F F", I10(1000), I10(anySource ? 1 : 0)});
    if (anySource) {
        // One solute writes its concentration directly. With several solutes, a 0 is followed by
        // one value per solute in list order, with -1 for a solute without a source.
        if (nsol == 1) {
            ssm += crlf({I10(1) + I10(1) + I10(1) + F10(run.solutes[0].sourceConc) + I10(-1)});
        } else {
            std::string line = I10(1) + I10(1) + I10(1) + F10(0) + I10(-1);
            for (const Solute& s : run.solutes)
                line += F10(s.sourceConc > 0 ? s.sourceConc : -1);
            ssm += crlf({line});
        }
    }
    writeFile(dir + "FENMAR.SSM", ssm);

    // FENMAR.RCT
    std::string rct = crlf({I5(0), I5(0) + I5(0) + I5(np) + I5(nh)});
    std::vector<long> prim, prod;
    // Primary species are numbered 1..np and products np+1..nsol, each listed 15 to a line in 5
    // columns.
    for (int c = 1; c <= np; ++c)
        prim.push_back(c);
    for (int c = np + 1; c <= np + nh; ++c)
        prod.push_back(c);
    if (np > 0)
        rct += intList(prim, 15, 5);
    if (nh > 0)
        rct += intList(prod, 15, 5);
    rct += crlf({I5(np)});
    for (int c = 1; c <= np; ++c) {
        const Solute& s = run.solutes[c - 1];
        // The transformation flag is written as 2, or 0 when off. The solute's rate is written
        // negated, so a negative decay rate appears positive; the sorbed rate repeats it only when
        // sorbedDegradation is set.
        rct += crlf({I5(c) + I5(run.retardation ? 1 : 0) + I5(s.transformation ? 2 : 0)});
        if (s.transformation)
            rct += crlf({I5(0) + I5(0) + F10(-s.rate) + F10(s.sorbedDegradation ? -s.rate : 0) + I5(s.daughter) +
                         I5(s.halogen) + F10(1)});
    }
    rct += crlf({realArrayControl(run.bulkDensity > 0 ? run.bulkDensity : 0),
                 realArrayControl(run.foc > 0 ? run.foc : 0), I5(run.lengthCode) + I5(run.timeCode),
                 F10(run.massFactor)});
    std::vector<double> off;
    for (const Solute& s : run.solutes)
        off.push_back(s.sourceOffTime > 0 && s.sourceConc > 0 ? s.sourceOffTime : -1);
    rct += realList(off, 8, 10);
    writeFile(dir + "FENMAR.RCT", rct);

    // FENMAR.SDB
    std::string sdb;
    for (int k = 1; k <= nsol; ++k) {
        const Solute& s = run.solutes[k - 1];
        // Names fill 20 columns, and molecular weight or Koc not above 0 is written as 0.
        sdb += crlf({I5(k) + I5(1) + fixedText(s.name, 20) + F10(s.mw > 0 ? s.mw : 0) + F10(s.koc > 0 ? s.koc : 0) +
                     F10(0) + F10(0)});
    }
    writeFile(dir + "FENMAR.SDB", sdb);

    // The flow written is the discharge, seepage velocity x porosity.
    writeFile(dir + "HEXLAR.IN", crlf({I10(ncol) + I10(1), F10(run.width) + F10(run.height),
                                       F10(run.velocity * run.porosity), "FENMAR.MT3"}));
    writeFile(dir + "FENMAR.IN", crlf({"FENMAR.TXT", "FENMAR.BTN", "FENMAR.ADV", "FENMAR.DSP", "FENMAR.SSM",
                                       "FENMAR.RCT", "FENMAR.SDB", "FENMAR.RDB", "FENMAR.MT3", "n"}));
    writeFile(dir + "Run.BAT", crlf({"echo off", "cls", "call HEXLAR.exe", "call FENMAR.exe <FENMAR.IN",
                                     "call OSTRA.exe <OSTRA.IN"}));

    // OSTRA.IN
    auto trimmedReal = [](double v) {
        // fixedReal always yields a non-blank field, so find_first_not_of never returns npos here.
        std::string s = fixedReal(10, v);
        return s.substr(s.find_first_not_of(' '));
    };
    std::vector<std::string> o = {"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF"};
    const int ntimes = int(run.saveTimes.size());
    if (ntimes > 0)
        o.push_back(trimmedReal(run.saveTimes[0]));
    o.push_back("1,1,1");
    o.push_back(std::to_string(ncol) + ",1,1");
    // The answers depend on position. After each species' file name comes "N" only for the very
    // last file, "Y" otherwise. Then another species gets "N", a move to the next save time gets
    // "Y" and that time, and the end gets "N", and a final "N" closes the entry.
    for (int i = 1; i <= ntimes; ++i) {
        for (int j = 1; j <= nsol; ++j) {
            char name[32];
            // For example, species 3 at the twelfth save time gives "S03_0012.DAT".
            std::snprintf(name, sizeof name, "S%02d_%04d.DAT", j, i);
            o.insert(o.end(), {"2", std::to_string(j), "1", name});
            const bool lastJ = j == nsol, lastI = i == ntimes;
            o.push_back(lastJ && lastI ? "N" : "Y");
            if (!lastJ)
                o.push_back("N");
            else if (!lastI) {
                o.push_back("Y");
                o.push_back(trimmedReal(run.saveTimes[i]));
            } else {
                o.push_back("N");
            }
            o.push_back("N");
        }
    }
    writeFile(dir + "OSTRA.IN", crlf(o));
}

std::string scratch(const std::string& name) { return pdtest::scratchFolder("runs-" + name).string(); }

std::string binDir() { return pdtest::programFolder().string(); }

std::string sourceDir()
{
    // Returns an empty string when the variable is unset.
    const char* d = std::getenv("PD_SOURCE_DIR");
    return d ? d : "";
}

void writeFile(const std::string& path, const std::string& text) { pdtest::writeFile(path, text); }

std::string readFile(const std::string& path) { return pdtest::readFile(path); }

void copyFile(const std::string& from, const std::string& to)
{
    // An existing target is overwritten; without an error_code argument, std::filesystem reports
    // failure by throwing.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    // Lines ending in CRLF and LF both come out clean; a last line without a newline is kept, and
    // a final newline adds no empty line.
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        out.push_back(l);
    }
    return out;
}

std::vector<double> numbers(const std::string& line)
{
    std::vector<double> v;
    std::istringstream in(line);
    double x;
    // Reading stops at the first token that is not a number: "1 2 x 3" gives {1, 2}.
    while (in >> x)
        v.push_back(x);
    return v;
}

int runIn(const std::string& folder, const std::string& program, const std::string& input, std::string& out)
{
    writeFile(folder + "/stdin.txt", input);
    // Runs through the shell from inside the folder, with standard input from stdin.txt and both
    // output streams in console.txt.
    const std::string cmd = "cd '" + folder + "' && '" + pd::findBatchProgram(binDir(), program) +
                            "' < stdin.txt > console.txt 2>&1";
    int rc = std::system(cmd.c_str());
    out = readFile(folder + "/console.txt");
    // Returns the exit status when the program exited normally, and -1 otherwise, for example when
    // killed by a signal.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace runfiles

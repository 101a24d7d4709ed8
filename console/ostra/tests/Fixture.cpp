/*
 * Builds the input files of a model run and runs the program under test on them. Model::cnfText
 * writes the grid configuration as text. makeState fills a State with values that can be traced
 * from cell and solute index. appendState and writeUcn turn states into header and array record
 * pairs of the concentration file. sdbLine and rdbEntry give database text, and writeRun writes
 * all four files under FENMAR names. capture runs a body against an in-memory console and turns a
 * stop or an I/O error into a status; runInProcess builds on it, while runProgram runs the
 * executable through the shell.
 */
#include "Fixture.h"

#include "cio/Program.h"

#include <Scratch.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostratest {

std::string makeTempFolder(const std::string& tag) { return pdtest::scratchFolder("ostra-" + tag).string(); }

void writeText(const std::string& path, const std::string& text) { pdtest::writeFile(path, text); }

std::string readText(const std::string& path) { return pdtest::readFile(path); }

bool fileExists(const std::string& path) { return fs::exists(path); }

namespace {

// Nine significant digits are enough for any float to read back as the same value.
std::string num(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", double(v));
    return b;
}

// An empty vector stands for the default value in every cell. A non-empty one is returned
// unchanged, whatever its length.
std::vector<float> orFill(const std::vector<float>& v, std::size_t n, float value)
{
    return v.empty() ? std::vector<float>(n, value) : v;
}

} // namespace

// The first line holds six integers in the order define reads them: layers, rows, columns,
// solutes, the count of acceptor IDs, and the redox flag. It is followed by one value per column,
// per row, per column and row cell, and per node, then the solute IDs, the acceptor IDs and
// cinact.
std::string Model::cnfText() const
{
    std::string s = std::to_string(nlay) + " " + std::to_string(nrow) + " " + std::to_string(ncol) +
                    " " + std::to_string(nsol()) + " " + std::to_string(idrdx.size()) + " " +
                    std::to_string(iredox) + "\n";
    auto rec = [&](const std::vector<float>& v) {
        for (float x : v)
            s += num(x) + " ";
        s += "\n";
    };
    rec(orFill(delr, ncol, 10.0f));
    rec(orFill(delc, nrow, 20.0f));
    rec(orFill(htop, std::size_t(ncol) * nrow, 100.0f));
    rec(orFill(dz, std::size_t(nodes()), 5.0f));
    for (int id : idsol)
        s += std::to_string(id) + " ";
    s += "\n";
    for (int id : idrdx)
        s += std::to_string(id) + " ";
    s += "\n" + num(cinact) + "\n";
    return s;
}

// Concentration of solute index k in cell c is k + 1 + c / 100. For example, solute 0 in cell 1
// holds 1.01, and solute 1 in cell 0 holds 2.0. Every zone code is -1 and every zone value is 0.5.
State makeState(const Model& m, float time, int ntrans, int kstp, int kper)
{
    State s;
    s.time = time;
    s.ntrans = ntrans;
    s.kstp = kstp;
    s.kper = kper;
    s.conc.resize(m.idsol.size());
    for (std::size_t k = 0; k < m.idsol.size(); ++k)
        for (int c = 0; c < m.nodes(); ++c)
            s.conc[k].push_back(float(k + 1) + float(c) / 100.0f);
    s.izone.assign(m.nodes(), -1);
    s.zone.assign(m.nodes(), 0.5f);
    return s;
}

void writeRecordPair(cio::RecordWriter& w, const Header& h, const cio::RecordBuilder& array)
{
    cio::RecordBuilder b;
    // The header record carries the step counters, the time, the text cut or padded to 16
    // characters, and the grid size with layer and solute ID.
    b.i32(h.ntrans).i32(h.kstp).i32(h.kper).f32(h.time).chars(h.text, 16);
    b.i32(h.nc).i32(h.nr).i32(h.ilay).i32(h.id);
    w.write(b);
    w.write(array);
}

// Writes one record pair per solute, in model order, and per layer. Layer K covers the ncr cells
// starting at (K - 1) * ncr. Only the first solute's records carry each cell's zone code and zone
// value after its concentration.
void appendState(cio::RecordWriter& w, const Model& m, const State& s)
{
    const int ncr = m.ncol * m.nrow;
    for (int k = 0; k < m.nsol(); ++k) {
        for (int K = 1; K <= m.nlay; ++K) {
            Header h{s.ntrans, s.kstp, s.kper, s.time, s.text, m.ncol, m.nrow, K, m.idsol[k]};
            cio::RecordBuilder a;
            for (int c = (K - 1) * ncr; c < K * ncr; ++c) {
                a.f32(s.conc[k][c]);
                if (k == 0)
                    a.i32(s.izone[c]).f32(s.zone[c]);
            }
            writeRecordPair(w, h, a);
        }
    }
}

// An empty state list still creates the file, with no records in it.
void writeUcn(const std::string& path, const Model& m, const std::vector<State>& states)
{
    cio::RecordWriter w;
    w.mustCreate(path);
    for (const State& s : states)
        appendState(w, m, s);
    w.close();
}

std::string sdbLine(int id, const std::string& name)
{
    char b[128];
    // %-20.20s pads or cuts the name to 20 characters, and each line ends in CR LF.
    std::snprintf(b, sizeof b, "%5d%5d%-20.20s%10.3f%10.3f%10.3f%10.3f\r\n", id, 1, name.c_str(),
                  78.11, 81.0, 0.0, 0.0);
    return b;
}

std::string rdbEntry(int id, const std::string& name, int idelac)
{
    char b[128];
    // The second line starts with the acceptor in ten columns, where the reaction reader's format
    // resumes for its third value.
    std::snprintf(b, sizeof b, "%10d%-20.20s    1.0  2.0\n%10d    0.5\n", id, name.c_str(), idelac);
    return b;
}

void writeRun(const std::string& folder, const Model& m, const std::vector<State>& states,
              const std::string& sdb, const std::string& rdb)
{
    writeText(folder + "/FENMAR.SDB", sdb);
    writeText(folder + "/FENMAR.RDB", rdb);
    writeText(folder + "/FENMAR.CNF", m.cnfText());
    writeUcn(folder + "/FENMAR.UCN", m, states);
}

// open_memstream collects the output in a malloc'd buffer, and buf and len are read only after
// fclose. Status is 0 when the body returns, the stop's status on StopRun, and 2 on IoError, whose
// text goes to err. Other exceptions are not caught here.
Result capture(const std::function<void(cio::TextOut&)>& body)
{
    Result r;
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    {
        cio::TextOut con;
        con.attach(f, "console");
        try {
            body(con);
        } catch (const cio::StopRun& s) {
            r.status = s.status;
        } catch (const cio::IoError& e) {
            r.status = 2;
            r.err = e.what();
        }
    }
    std::fclose(f);
    r.out.assign(buf, len);
    std::free(buf);
    return r;
}

Result runInProcess(const std::string& folder, const std::string& answers)
{
    return capture([&](cio::TextOut& con) {
        cio::TextIn in;
        in.attachText(answers, "answers");
        ostra::ostra(in, con, folder);
    });
}

// Writes the answers to OSTRA.IN and runs the program in the folder with its input and both
// outputs redirected. A run ended by a signal gives status -1.
Result runProgram(const std::string& folder, const std::string& answers)
{
    writeText(folder + "/OSTRA.IN", answers);
    const std::string cmd = "cd '" + folder + "' && '" + OSTRA_EXE +
                            "' < OSTRA.IN > ostra.out 2> ostra.err";
    const int rc = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = readText(folder + "/ostra.out");
    r.err = readText(folder + "/ostra.err");
    return r;
}

// Splits at each '\n' and keeps any '\r'. A final line end adds no empty line, while "a\n\nb"
// gives "a", "", "b".
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> v;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = text.find('\n', p);
        if (e == std::string::npos) {
            v.push_back(text.substr(p));
            break;
        }
        v.push_back(text.substr(p, e - p));
        p = e + 1;
    }
    return v;
}

} // namespace ostratest

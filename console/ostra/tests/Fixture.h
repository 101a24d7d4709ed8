#pragma once
// Fixture files of a model run (grid configuration, concentration file,
// databases) and runners of OSTRA, in-process and as the program.

#include "Ostra.h"

#include <functional>
#include <string>
#include <vector>

namespace ostratest {

// A fresh, empty folder under PD_TEST_TMP.
std::string makeTempFolder(const std::string& tag);
void writeText(const std::string& path, const std::string& text);
std::string readText(const std::string& path);
bool fileExists(const std::string& path);

// A model grid with its configuration file.
struct Model {
    int ncol = 3, nrow = 2, nlay = 1;
    std::vector<int> idsol{1};
    std::vector<int> idrdx{};
    std::vector<float> delr, delc, htop, dz;  // empty: 10, 20, 100, 5 everywhere
    float cinact = -1.0f;
    int iredox = 1;

    int nodes() const { return ncol * nrow * nlay; }
    int nsol() const { return int(idsol.size()); }
    // Each record on a line of its own.
    std::string cnfText() const;
};

// Header of one record pair in the concentration file.
struct Header {
    int ntrans = 1, kstp = 1, kper = 1;
    float time = 1.0f;
    std::string text = "   CONCENTRATION";
    int nc = 0, nr = 0, ilay = 0, id = 0;
};

// One saved state: concentrations per solute (model order) and cell, zone
// codes and zone values per cell.
struct State {
    int ntrans = 1, kstp = 1, kper = 1;
    float time = 1.0f;
    std::string text = "   CONCENTRATION";
    std::vector<std::vector<float>> conc;
    std::vector<int> izone;
    std::vector<float> zone;
};

// A state of constant values: solute m holds m * base + cell index / 100.
State makeState(const Model& m, float time, int ntrans = 1, int kstp = 1, int kper = 1);

void writeRecordPair(cio::RecordWriter& w, const Header& h, const cio::RecordBuilder& array);
void appendState(cio::RecordWriter& w, const Model& m, const State& s);
void writeUcn(const std::string& path, const Model& m, const std::vector<State>& states);

// Solute database line: id (I5), phase 1 (I5), name (A20) and four reals, as the
// desktop program writes it.
std::string sdbLine(int id, const std::string& name);
// Reaction database entry of two lines.
std::string rdbEntry(int id, const std::string& name, int idelac);

// Writes FENMAR.SDB, FENMAR.RDB, FENMAR.CNF and FENMAR.UCN of a model run.
void writeRun(const std::string& folder, const Model& m, const std::vector<State>& states,
              const std::string& sdb, const std::string& rdb);

struct Result {
    int status = 0;
    std::string out;  // standard output
    std::string err;  // error report (I/O layer)
};

// The main program in-process, with the answers given and files in folder.
Result runInProcess(const std::string& folder, const std::string& answers);
// The OSTRA executable in folder, standard input from the answers.
Result runProgram(const std::string& folder, const std::string& answers);

// Console output of one call, with a console of its own (routines that write
// to the console and may stop the run).
Result capture(const std::function<void(cio::TextOut&)>& body);

// Lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

} // namespace ostratest

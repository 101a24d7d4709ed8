#pragma once
// A small writer of a model run folder's input files, line by line as the
// desktop program writes them, for the stand-in engine's own tests; plus test
// helpers.

#include <string>
#include <vector>

namespace runfiles {

// Fixed-width numbers of the run files.
std::string fixedReal(int width, double v);  // general form, 9 digits, "." added
std::string fixedInt(long v, int width);
std::string fixedText(const std::string& text, int width);
std::string realArrayControl(double v);
std::string intArrayControl(int v);
std::string realList(const std::vector<double>& v, int perLine, int width);
std::string intList(const std::vector<long>& v, int perLine, int width);

struct Solute {
    std::string name;
    double mw = 0, koc = 0;
    double sourceConc = 0;       // above 0: held at the source cell
    bool transformation = false;
    double rate = 0;             // the model's rate (negative for decay)
    bool sorbedDegradation = false;
    int daughter = 0;            // number of the daughter species in the run (0: none)
    int halogen = 0;             // number of the halogen species (0: none)
    double sourceOffTime = -1;
};

struct ModelRun {
    std::string project = "Chain test";
    int ncol = 50;
    double length = 100, width = 10, height = 5;
    double porosity = 0.3, dispersivity = 5, diffusion = 0;
    double foc = 0, bulkDensity = 0;
    bool retardation = false;
    double velocity = 0.1;       // seepage velocity (discharge = velocity x porosity)
    double simulationTime = 1000, timeStep = 1;
    std::vector<double> saveTimes;
    std::vector<int> obsBlocks;  // cell blocks of observation nodes
    std::string timeAbbrev = "day", lengthAbbrev = "m";
    int lengthCode = 3, timeCode = 4;
    double massFactor = 1;
    int primaries = 1;           // the first solutes are primary species, the rest products
    std::vector<Solute> solutes;
};

// Writes FENMAR.BTN, .ADV, .DSP, .SSM, .RCT, .SDB, HEXLAR.IN, FENMAR.IN,
// Run.BAT and OSTRA.IN into the folder.
void writeModelRun(const std::string& folder, const ModelRun& run);

// Test helpers.
std::string scratch(const std::string& name);  // a fresh folder under PD_TEST_TMP
std::string binDir();                          // PD_BIN_DIR
std::string sourceDir();                       // PD_SOURCE_DIR
void writeFile(const std::string& path, const std::string& text);
std::string readFile(const std::string& path);
void copyFile(const std::string& from, const std::string& to);
std::vector<std::string> lines(const std::string& text);
std::vector<double> numbers(const std::string& line); // the numbers of a free-form text line
// Runs a program of the program folder in `folder` with `input` on standard
// input; returns the exit status and the console output in `out`.
int runIn(const std::string& folder, const std::string& program, const std::string& input, std::string& out);

} // namespace runfiles

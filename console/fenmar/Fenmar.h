#pragma once
// FENMAR stand-in: one-dimensional transport of the solutes of a model run along
// a one-row, one-layer model (advection, dispersion, linear sorption, first-order
// sequential decay), read from the package files the desktop writes and written
// as the concentration, configuration, mass-balance and listing files that the
// post-processor and the desktop read.
//
// Scheme: explicit finite volumes on the model cells. Advection at a face is
// weighted centrally where the cell Peclet number |v| h / D is at most 2 and
// taken upstream elsewhere, so every coefficient of the update stays positive;
// the step is the largest that keeps them positive (dispersion, advection,
// boundary flow and decay together), limited further by the Courant number
// PERCEL, by the step DT0 of the basic transport file and by the save times.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cio {
class UnitIo;
}

namespace fenmar {

// Capacities.
inline constexpr int kMaxCells = 100000;
inline constexpr int kMaxSpecies = 31;
inline constexpr int kMaxSaveTimes = 1001;

// Units of the run (the listing and the package files).
enum Unit : int {
    kBtn = 1, kAdv = 2, kDsp = 3, kSsm = 4, kRct = 8, kListing = 16,
};

// Names answered on standard input (FENMAR.IN), in the order asked.
struct RunNames {
    std::string listing, btn, adv, dsp, ssm, rct, sdb, rdb, link;
    bool printLink = false;
};

struct Species {
    int number = 0;          // 1-based position in the run
    std::string name;        // solute database name (20 characters, trimmed)
    float mw = 0, koc = 0;   // solute database
    std::vector<float> sconc;  // starting concentration per cell
    // Held concentration per cell from the point sources of the source-and-sink
    // file (negative: not held); the hold ends at the source off time.
    std::vector<float> held;
    // Reaction file.
    bool sorbs = false;      // retardation included
    int reaction = 0;        // 2: first-order transformation
    double rate1 = 0;        // first-order rate of the dissolved phase (1/time)
    double rate2 = 0;        // first-order rate of the sorbed phase (1/time)
    int daughter = 0, halogen = 0;  // species numbers made by the decay (0: none)
    double yield = 1;
    double offTime = -1;     // source off time (not above 0: never)
    // Derived.
    std::vector<double> retard;  // retardation factor per cell
};

struct SourceCell {
    int k = 1, i = 1, j = 1;
    int itype = -1;
    std::vector<float> conc;  // per species (negative: not held)
};

struct LinkPoint {
    int k = 1, i = 1, j = 1;
    float q = 0;
};

struct Model {
    // Basic transport file.
    std::string heading1, heading2;
    int nlay = 0, nrow = 0, ncol = 0, nper = 0;
    std::string tunit, lunit, munit;
    bool trnop[10] = {};
    int laycon = 0;
    std::vector<float> delr, delc, htop, dz, prsity;
    std::vector<std::int32_t> icbund;
    float cinact = 0, thkmin = 0;
    bool savucn = true;
    int ifmtcn = 0;
    std::vector<float> timprs;           // save times as read
    int nobs = 0;                        // observation points (read, not used)
    bool chkmas = true;
    float perlen = 0, tsmult = 1, dt0 = 0;
    int nstp = 1, mxstrn = 0;
    // Advection file.
    int mixelm = 0, mxpart = 0;
    float percel = 1;
    // Dispersion file.
    std::vector<float> al;
    float trpt = 0, trpv = 0, dmcoef = 0;
    // Source and sink file.
    int mxss = 0;
    std::vector<SourceCell> sources;
    // Reaction file.
    int np = 0, nh = 0;
    std::vector<float> rhob, foc;
    int lengthCode = 0, timeCode = 0;
    float massFactor = 1;
    // Species in run order (primary species first, then products).
    std::vector<Species> species;
    // Redox reaction database: entries read (listed only).
    std::vector<std::pair<int, std::string>> reactions;
    // Flow-transport link file.
    std::vector<float> thksat, qxx;
    std::vector<LinkPoint> cnh;
};

// Reads the answers of FENMAR.IN from the console input of `io`.
RunNames readRunNames(cio::UnitIo& io);

// Reads every input file of the run into the model; every error ends the run
// with a message (cio::stop / cio::IoError).
Model readModel(cio::UnitIo& io, const RunNames& names);

// One saved state: the time as read and the concentrations of every species.
struct SavedState {
    float time = 0;
    std::int32_t step = 0;
    std::vector<std::vector<float>> conc;  // [species][cell]
};

// Mass budget of one species, cumulative from the start.
struct Budget {
    double in = 0, out = 0, stored0 = 0, stored = 0;
    double errorPercent() const;
};

struct RunResult {
    double dt = 0;            // the internal step
    std::int64_t steps = 0;
    // Budget lines: time and the budget of each species at that time (one per
    // save time and one at the end of the simulation).
    std::vector<std::pair<float, std::vector<Budget>>> budgets;
};

// Checks what the transport needs of the model (sizes, cells, velocities, save
// times); returns an empty text or the message of the first fault.
std::string checkModel(const Model& m);

// The internal step of the scheme for the model (before the save times cut it).
double stableStep(const Model& m);

// Runs the transport; `onState` receives each saved state as it is reached, in
// increasing order of time.
RunResult simulate(const Model& m, const std::function<void(const SavedState&)>& onState = {});

// Output files. The concentration file is written state by state.
class UcnWriter {
public:
    explicit UcnWriter(const Model& m) : m_(m) {}
    ~UcnWriter();
    void create(const std::string& path);
    void write(const SavedState& s);
    void close();
private:
    const Model& m_;
    struct Impl;
    Impl* impl_ = nullptr;
};
void writeCnf(const std::string& path, const Model& m);
void writeMas(const std::string& path, const Model& m, const RunResult& r);

// The whole program on an open console (the listing opened by it).
void runFenmar(cio::UnitIo& io);

} // namespace fenmar

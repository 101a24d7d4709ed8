// Output files of a run: the concentration file (framed records), the grid
// configuration file and the mass-balance file; and the run itself.
#include "Fenmar.h"
#include "FenmarIo.h"

#include "cio/UnitIo.h"
#include "cio/NumberForms.h"
#include "cio/Records.h"
#include "cio/TextOut.h"

#include <cmath>
#include <istream>

namespace fenmar {

// ------------------------------------------------------------ concentration file

struct UcnWriter::Impl {
    // Record writer for the concentration file; it exists only after create has run.
    cio::RecordWriter w;
};

UcnWriter::~UcnWriter()
{
    delete impl_;
}

void UcnWriter::create(const std::string& path)
{
    // Dropping any earlier Impl lets create be called again; the new writer then receives all
    // later records.
    delete impl_;
    impl_ = new Impl;
    impl_->w.mustCreate(path);
}

// For each solute this writes a header record and then a data record. The header holds the step,
// the time, a 16-character label, ncol and a 1-based solute number, so the second solute is tagged
// 2. It uses impl_, so create must have run first.
void UcnWriter::write(const SavedState& s)
{
    const int n = m_.ncol;
    for (std::size_t sp = 0; sp < s.conc.size(); ++sp) {
        cio::RecordBuilder head;
        head.i32(s.step).i32(1).i32(1).f32(s.time).chars("CONCENTRATION", 16);
        head.i32(n).i32(1).i32(1).i32(std::int32_t(sp + 1));
        impl_->w.write(head);
        if (sp == 0) {
            // The first solute carries the redox zone of each cell: none here.
            cio::RecordBuilder a;
            // Each cell adds a concentration, a zone of -1 and 0.0, so a row of 4 cells gives a
            // record of 12 fields.
            for (int j = 0; j < n; ++j)
                a.f32(s.conc[0][j]).i32(-1).f32(0.0f);
            impl_->w.write(a);
        } else {
            // The other solutes are written as one plain float record holding their whole
            // concentration row.
            impl_->w.writeFloats(s.conc[sp]);
        }
    }
}

void UcnWriter::close()
{
    // Closing does nothing when create never ran, so runFenmar can call close whether or not
    // SAVUCN is set.
    if (impl_)
        impl_->w.close();
}

// ------------------------------------------------------------ configuration file

namespace {

void writeValues(cio::TextOut& out, const std::vector<float>& v)
{
    std::string line;
    for (std::size_t i = 0; i < v.size(); ++i) {
        line += " " + cio::listReal(v[i]);
        // Values go eight to a line, with the remainder on a last, shorter line: 20 values give
        // lines of 8, 8 and 4. An empty vector writes no line.
        if ((i + 1) % 8 == 0 || i + 1 == v.size()) {
            out.line(line);
            line.clear();
        }
    }
}

} // namespace

void writeCnf(const std::string& path, const Model& m)
{
    cio::TextOut out;
    out.mustCreate(path);
    const int nsol = int(m.species.size());
    // The header holds the grid sizes and solute count, followed by two zeros.
    out.line(cio::listText(m.nlay, m.nrow, m.ncol, nsol, 0, 0));
    writeValues(out, m.delr);
    writeValues(out, m.delc);
    writeValues(out, m.htop);
    writeValues(out, m.dz);
    std::string ids;
    // Solutes are numbered by position, so three solutes give the line " 1 2 3".
    for (int s = 1; s <= nsol; ++s)
        ids += " " + std::to_string(s);
    out.line(ids);
    out.line("");  // no electron acceptors
    out.line(cio::listText(m.cinact));
    out.close();
}

// ------------------------------------------------------------ mass-balance file

void writeMas(const std::string& path, const Model& m, const RunResult& r)
{
    cio::TextOut out;
    out.mustCreate(path);
    out.line(" MASS-BALANCE DISCREPANCY (PERCENT) OF EACH SPECIES");
    std::string head = "           TIME";
    for (const Species& sp : m.species)
        head += "     SPECIES" + cio::formatI(sp.number, 3);
    out.line(head);
    for (const auto& [time, budgets] : r.budgets) {
        std::string line = cio::formatE(time, 15, 6);
        for (const Budget& b : budgets)
            line += cio::formatE(b.errorPercent(), 15, 6);
        out.line(line);
    }
    out.close();
}

// ------------------------------------------------------------ the run

void runFenmar(cio::UnitIo& io)
{
    io.say(" FENMAR stand-in: one-dimensional advection, dispersion, sorption and sequential decay");
    io.say("");
    const RunNames names = readRunNames(io);
    const Model m = readModel(io, names);
    // An empty string from checkModel means the model passed; any other text is the stop message.
    if (std::string why = checkModel(m); !why.empty())
        fail(io, why);

    const double dt = stableStep(m);
    // With perlen 100 and a step of 30, the estimate is ceil(3.33) = 4 steps. A step that is not
    // finite counts as a single step.
    const double steps = std::isfinite(dt) ? std::ceil(double(m.perlen) / dt) : 1.0;
    io.put(kListing, " ");
    io.put(kListing, " TRANSPORT STEP =" + cio::formatG(dt, 15, 7) + "  ESTIMATED NUMBER OF STEPS =" +
                         cio::formatG(steps, 15, 7));
    // The needed count is steps plus print times plus species plus one. For example, 4 + 2 + 3 + 1
    // = 10 must not exceed MXSTRN. A value of zero or less skips this check.
    if (m.mxstrn > 0 && steps + double(m.timprs.size()) + double(m.species.size()) + 1.0 > double(m.mxstrn))
        fail(io, "The run needs about " + cio::listDouble(steps) + " transport steps of " + cio::listDouble(dt) +
                     ", more than MXSTRN =" + cio::formatI(m.mxstrn, 10) + ".");

    // SAVUCN and CHKMAS of the basic transport file switch the concentration
    // and mass-balance files.
    UcnWriter ucn(m);
    if (m.savucn)
        ucn.create("FENMAR.UCN");
    writeCnf("FENMAR.CNF", m);
    const RunResult r = simulate(m, [&](const SavedState& s) {
        // Returning early keeps write away from a writer that create never opened.
        if (!m.savucn)
            return;
        ucn.write(s);
        io.put(kListing, " CONCENTRATIONS SAVED AT TIME" + cio::formatG(s.time, 15, 7) + " AFTER" +
                             cio::formatI(s.step, 10) + " TRANSPORT STEP(S)");
    });
    ucn.close();
    if (m.chkmas)
        writeMas("FENMAR.MAS", m, r);

    io.put(kListing, " ");
    io.put(kListing, " MASS BUDGET AT THE END OF THE SIMULATION (MASS CONVERSION FACTOR" +
                         cio::formatG(m.massFactor, 13, 5) + ")");
    io.put(kListing, " SPECIES            TOTAL IN          TOTAL OUT      MASS IN AQUIFER   DISCREPANCY (%)");
    if (!r.budgets.empty()) {
        // Only the last budget entry is listed. In, out and stored mass are scaled by the mass
        // factor; the percentage is not. The species column is the position in the list, not
        // species.number.
        const auto& last = r.budgets.back().second;
        for (std::size_t s = 0; s < last.size(); ++s) {
            const Budget& b = last[s];
            io.put(kListing, cio::formatI(long(s + 1), 8) + cio::formatE(b.in * m.massFactor, 19, 6) +
                                 cio::formatE(b.out * m.massFactor, 19, 6) +
                                 cio::formatE(b.stored * m.massFactor, 19, 6) +
                                 cio::formatE(b.errorPercent(), 18, 6));
        }
    }
    io.put(kListing, " ");
    io.put(kListing, " " + std::to_string(r.steps) + " TRANSPORT STEP(S) TAKEN.  END OF RUN.");
    // Closed here, not left to the unit table: a listing that could not be
    // written ends the run with the write error.
    io.close(kListing);
    io.say(" Transport simulated: " + std::to_string(r.steps) + " step(s).");
}

} // namespace fenmar

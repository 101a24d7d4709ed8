// Readers of the run's input: the answers on standard input, the package files
// (basic transport, advection, dispersion, source and sink, reaction), the solute
// and redox reaction databases and the flow-transport link file.
#include "Fenmar.h"
#include "FenmarIo.h"

#include "cio/ArrayReaders.h"
#include "cio/LinkFile.h"
#include "cio/NumberForms.h"
#include "cio/TextIn.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <map>

namespace fenmar {
namespace {

// Strips blanks, tabs and carriage returns from both ends; a line holding only those characters
// gives an empty string, which callers use as the test for a blank line or field.
std::string trimmed(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// One formatted read; an input error ends the run naming the file, line and item.
void readFmt(cio::UnitIo& io, int unit, const char* fmt, const cio::InList& items, const std::string& what)
{
    // Every package read goes through here, so any formatted-read failure becomes a cio::IoError
    // carrying the unit's own description plus the item named in `what`, instead of a silent
    // default.
    cio::TextIn& t = io.in(unit);
    cio::IoStat st = t.readFormatted(cio::Format(fmt), items);
    if (st != cio::IoStat::Ok)
        throw cio::IoError(t.describe(st) + " (reading " + what + ")");
}

// " (FENMAR.BTN, line 3)": where the last line read from a unit came from.
std::string lineOf(cio::UnitIo& io, int unit)
{
    // Reports the line number of the line most recently consumed, so callers take it straight
    // after the read they want to point at; a later read on the same unit would move it on.
    cio::TextIn& t = io.in(unit);
    return " (" + t.name() + ", line " + std::to_string(t.lineNumber()) + ")";
}

// Reads one whole raw line. A trailing carriage return is dropped so headings from CRLF files
// carry no stray character into the listing, and an end of file or read error throws naming the
// item.
std::string readText(cio::UnitIo& io, int unit, const std::string& what)
{
    cio::TextIn& t = io.in(unit);
    std::string line;
    cio::IoStat st = t.readLine(line);
    if (st != cio::IoStat::Ok)
        throw cio::IoError(t.describe(st) + " (reading " + what + ")");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Consumes one line without using it, keeping the following records of the unit in step when a
// record is present but empty.
void skipText(cio::UnitIo& io, int unit, const std::string& what)
{
    (void)readText(io, unit, what);
}

// A name answered on standard input: the text up to the first blank.
std::string answer(cio::UnitIo& io, const std::string& prompt)
{
    // The prompt goes to the console; the answer is the trimmed line cut at its first blank or
    // tab, so "  run.btn  old" gives "run.btn". An ended input or an empty answer stops the run.
    io.say(" Enter name of " + prompt + ": ");
    std::string line;
    if (!std::getline(io.cin, line))
        fail(io, "Standard input ended before the name of the " + prompt + " was given.");
    line = trimmed(line);
    std::size_t blank = line.find_first_of(" \t");
    if (blank != std::string::npos)
        line.resize(blank);
    if (line.empty())
        fail(io, "No name given for the " + prompt + ".");
    return line;
}

// A unit that cannot be opened stops the run with the kind of file and the name that was given.
void openInput(cio::UnitIo& io, int unit, const std::string& name, const std::string& what)
{
    if (!io.openIn(unit, name))
        fail(io, "The " + what + " " + name + " cannot be found or opened.");
}

// The record order is fixed: two heading lines, the sizes (4I10), three 4-character unit names,
// then ten logical package flags. The listing echo comes before the checks, so a rejected model
// still shows what was read.
void readBtnHead(cio::UnitIo& io, Model& m)
{
    m.heading1 = readText(io, kBtn, "the first heading of the basic transport file");
    m.heading2 = readText(io, kBtn, "the second heading of the basic transport file");
    std::int32_t nlay = 0, nrow = 0, ncol = 0, nper = 0;
    readFmt(io, kBtn, "(4I10)", cio::InList().add(nlay).add(nrow).add(ncol).add(nper),
            "NLAY, NROW, NCOL, NPER");
    // Taken right after the size record, because the unit and flag reads below move the line
    // counter before the size checks use it.
    const std::string sizeAt = lineOf(io, kBtn);
    m.nlay = nlay, m.nrow = nrow, m.ncol = ncol, m.nper = nper;
    readFmt(io, kBtn, "(3A4)", cio::InList().add(m.tunit, 4).add(m.lunit, 4).add(m.munit, 4),
            "the unit names");
    cio::InList flags;
    for (bool& f : m.trnop)
        flags.add(f);
    readFmt(io, kBtn, "(10L2)", flags, "the package flags");

    io.put(kListing, " " + trimmed(m.heading1));
    io.put(kListing, " " + trimmed(m.heading2));
    io.put(kListing, " THE TRANSPORT MODEL CONSISTS OF" + cio::formatI(m.nlay, 5) + " LAYER(S)" +
                         cio::formatI(m.nrow, 5) + " ROW(S)" + cio::formatI(m.ncol, 5) + " COLUMN(S)");
    io.put(kListing, " NUMBER OF STRESS PERIOD(S) FOR TRANSPORT SIMULATION =" + cio::formatI(m.nper, 5));
    io.put(kListing, " UNITS: TIME " + trimmed(m.tunit) + ", LENGTH " + trimmed(m.lunit) + ", MASS " +
                         trimmed(m.munit));

    // Only a single row of a single layer is accepted; every later array is sized by NCOL alone.
    if (m.nlay != 1 || m.nrow != 1)
        fail(io, "The model must be one row of one layer; the basic transport file gives NLAY =" +
                     cio::formatI(m.nlay, 6) + " and NROW =" + cio::formatI(m.nrow, 6) + sizeAt + ".");
    if (m.ncol < 1 || m.ncol > kMaxCells)
        fail(io, "The number of columns NCOL =" + cio::formatI(m.ncol, 10) + " is outside 1 to " +
                     std::to_string(kMaxCells) + sizeAt + ".");
    // The first four flags must be on and the fifth off; the remaining five flags are read but not
    // checked.
    if (!m.trnop[0] || !m.trnop[1] || !m.trnop[2] || !m.trnop[3] || m.trnop[4])
        fail(io, "The package flags of the basic transport file must switch on advection, dispersion, sources "
                 "and sinks and reactions, and leave the implicit solver off (\" T T T T F\").");
    if (m.nper != 1)
        fail(io, "The model must have one stress period; the basic transport file gives NPER =" +
                     cio::formatI(m.nper, 6) + sizeAt + ".");
}

// `nsol` comes from the reaction file header, which readModel reads first, because this file holds
// one starting concentration array per species after the cell arrays. DELC is one value, since the
// model has one row.
void readBtnBody(cio::UnitIo& io, Model& m, int nsol)
{
    const int ncol = m.ncol;
    std::int32_t laycon = 0;
    readFmt(io, kBtn, "(40I2)", cio::InList().add(laycon), "the layer type");
    m.laycon = laycon;

    m.delr.assign(ncol, 0.0f);
    m.delc.assign(1, 0.0f);
    m.htop.assign(ncol, 0.0f);
    m.dz.assign(ncol, 0.0f);
    m.prsity.assign(ncol, 0.0f);
    m.icbund.assign(ncol, 0);
    cio::rarray(io, m.delr.data(), "WIDTH ALONG ROWS (DELR)", 1, ncol, 0, kBtn, kListing);
    cio::rarray(io, m.delc.data(), "WIDTH ALONG COLS (DELC)", 1, 1, 0, kBtn, kListing);
    cio::rarray(io, m.htop.data(), "TOP ELEV. OF 1ST LAYER", 1, ncol, 0, kBtn, kListing);
    cio::rarray(io, m.dz.data(), "CELL THICKNESS (DZ)", 1, ncol, 1, kBtn, kListing);
    cio::rarray(io, m.prsity.data(), "POROSITY", 1, ncol, 1, kBtn, kListing);
    cio::iarray(io, m.icbund.data(), "CONCN. BOUNDARY ARRAY", 1, ncol, 1, kBtn, kListing);

    // Species numbers are their 1-based positions; readSdb later matches database records to these
    // numbers.
    m.species.resize(nsol);
    for (int s = 0; s < nsol; ++s) {
        Species& sp = m.species[s];
        sp.number = s + 1;
        sp.sconc.assign(ncol, 0.0f);  // block input sets only the cells it names
        cio::rarray(io, sp.sconc.data(), "INIT. CONC. SPECIES" + cio::formatI(s + 1, 3), 1, ncol, 1, kBtn,
                     kListing);
    }

    // Of the four print format codes only IFMTCN is kept; the other three are read so the record
    // is consumed, then dropped.
    readFmt(io, kBtn, "(2F10.0)", cio::InList().add(m.cinact).add(m.thkmin), "CINACT, THKMIN");
    std::int32_t ifmtcn = 0, ifmtnp = 0, ifmtrf = 0, ifmtdp = 0;
    readFmt(io, kBtn, "(4I10,L10)",
            cio::InList().add(ifmtcn).add(ifmtnp).add(ifmtrf).add(ifmtdp).add(m.savucn), "the print options");
    m.ifmtcn = ifmtcn;

    std::int32_t nprs = 0;
    readFmt(io, kBtn, "(I10)", cio::InList().add(nprs), "the number of save times NPRS");
    // NPRS may be 0 to kMaxSaveTimes. With 0 the save-time line still exists in the file, so it is
    // skipped to keep the next record aligned.
    if (nprs < 0 || nprs > kMaxSaveTimes)
        fail(io, "The number of save times NPRS =" + cio::formatI(nprs, 10) + " is outside 0 to " +
                     std::to_string(kMaxSaveTimes) + lineOf(io, kBtn) + ".");
    m.timprs.assign(nprs, 0.0f);
    if (nprs > 0)
        readFmt(io, kBtn, "(8F10.0)", cio::InList().add(std::span<float>(m.timprs)), "the save times");
    else
        skipText(io, kBtn, "the (empty) list of save times");

    // Observation points are read and discarded so that the records after them line up; only their
    // count is kept and listed.
    std::int32_t nobs = 0;
    readFmt(io, kBtn, "(I10)", cio::InList().add(nobs), "the number of observation points");
    if (nobs < 0)
        fail(io, "The number of observation points NOBS =" + cio::formatI(nobs, 10) + " is negative" +
                     lineOf(io, kBtn) + ".");
    for (std::int32_t o = 0; o < nobs; ++o) {
        std::int32_t k = 0, i = 0, j = 0;
        readFmt(io, kBtn, "(3I10)", cio::InList().add(k).add(i).add(j), "an observation point");
    }
    m.nobs = nobs;

    readFmt(io, kBtn, "(L10)", cio::InList().add(m.chkmas), "the mass-balance flag CHKMAS");
    // PERLEN, NSTP and TSMULT share one record, and DT0 with MXSTRN the next; NSTP and MXSTRN are
    // read into 32-bit locals and then stored.
    std::int32_t nstp = 0, mxstrn = 0;
    readFmt(io, kBtn, "(F10.0,I10,F10.0)", cio::InList().add(m.perlen).add(nstp).add(m.tsmult),
            "PERLEN, NSTP, TSMULT");
    readFmt(io, kBtn, "(F10.0,I10)", cio::InList().add(m.dt0).add(mxstrn), "DT0, MXSTRN");
    m.nstp = nstp, m.mxstrn = mxstrn;

    io.put(kListing, " ");
    io.put(kListing, " INACTIVE CONCENTRATION (CINACT) =" + cio::formatG(m.cinact, 15, 7));
    io.put(kListing, " NUMBER OF SAVE TIMES =" + cio::formatI(nprs, 6));
    for (float t : m.timprs)
        io.put(kListing, "    SAVE TIME" + cio::formatG(t, 15, 7));
    io.put(kListing, " OBSERVATION POINTS READ (NOT USED) =" + cio::formatI(nobs, 6));
    io.put(kListing, " LENGTH OF STRESS PERIOD (PERLEN) =" + cio::formatG(m.perlen, 15, 7));
    io.put(kListing, " TRANSPORT STEP GIVEN (DT0) =" + cio::formatG(m.dt0, 15, 7) +
                         "  MAXIMUM NUMBER OF STEPS (MXSTRN) =" + cio::formatI(m.mxstrn, 10));
}

// The fourth integer on the record is read so the format matches but is not stored. The PERCEL
// test is written as not-above-zero, so a NaN Courant number is rejected as well as 0 or a
// negative one.
void readAdv(cio::UnitIo& io, Model& m)
{
    std::int32_t mixelm = 0, mxpart = 0, nadvfd = 0;
    readFmt(io, kAdv, "(I10,F10.0,2I10)", cio::InList().add(mixelm).add(m.percel).add(mxpart).add(nadvfd),
            "MIXELM, PERCEL, MXPART");
    m.mixelm = mixelm, m.mxpart = mxpart;
    io.put(kListing, " ");
    io.put(kListing, " ADVECTION: SCHEME CODE (MIXELM) =" + cio::formatI(mixelm, 4) +
                         "  COURANT NUMBER (PERCEL) =" + cio::formatG(m.percel, 15, 7));
    if (!(m.percel > 0.0f))
        fail(io, "The Courant number PERCEL of the advection file must be above 0.");
}

// The dispersivity is per cell; the two transverse ratios and the diffusion coefficient are single
// values read through the same array reader with a 1 by 1 size.
void readDsp(cio::UnitIo& io, Model& m)
{
    m.al.assign(m.ncol, 0.0f);
    cio::rarray(io, m.al.data(), "LONG. DISPERSIVITY (AL)", 1, m.ncol, 1, kDsp, kListing);
    cio::rarray(io, &m.trpt, "H. TRANS./LONG. DISP.", 1, 1, 0, kDsp, kListing);
    cio::rarray(io, &m.trpv, "V. TRANS./LONG. DISP.", 1, 1, 0, kDsp, kListing);
    cio::rarray(io, &m.dmcoef, "DIFFUSION COEFFICIENT", 1, 1, 0, kDsp, kListing);
}

// Six logical flags for wells, drains, recharge, evapotranspiration, rivers and general-head
// boundaries must all be off; only point sources listed on this file are taken.
void readSsm(cio::UnitIo& io, Model& m, int nsol)
{
    bool flags[6] = {};
    cio::InList l;
    for (bool& f : flags)
        l.add(f);
    readFmt(io, kSsm, "(6L2)", l, "the sink and source flags");
    if (std::any_of(std::begin(flags), std::end(flags), [](bool f) { return f; }))
        fail(io, "Wells, drains, recharge, evapotranspiration, rivers and general-head boundaries are not "
                 "simulated; the source and sink file switches one of them on.");
    std::int32_t mxss = 0, nss = 0;
    readFmt(io, kSsm, "(I10)", cio::InList().add(mxss), "MXSS");
    readFmt(io, kSsm, "(I10)", cio::InList().add(nss), "the number of point sources NSS");
    m.mxss = mxss;
    // NSS must lie between 0 and the MXSS read just before; MXSS itself is only stored.
    if (nss < 0 || nss > mxss)
        fail(io, "The number of point sources NSS =" + cio::formatI(nss, 10) + " is outside 0 to MXSS =" +
                     cio::formatI(mxss, 10) + lineOf(io, kSsm) + ".");
    io.put(kListing, " ");
    io.put(kListing, " POINT SOURCES (NSS) =" + cio::formatI(nss, 6));
    for (std::int32_t n = 0; n < nss; ++n) {
        // Each source is one fixed-column line: layer 1-10, row 11-20, column 21-30, CSS 31-40,
        // type 41-50. The chained reads stop at the first bad field, leaving its reason in `why`.
        const std::string line = readText(io, kSsm, "a point source");
        SourceCell src;
        std::int32_t k = 0, i = 0, j = 0, itype = 0;
        float css = 0;
        std::string why;
        bool ok = cio::readFixedInt(cio::fixedField(line, 1, 10), k, why) &&
                  cio::readFixedInt(cio::fixedField(line, 11, 10), i, why) &&
                  cio::readFixedInt(cio::fixedField(line, 21, 10), j, why) &&
                  cio::readFixedReal(cio::fixedField(line, 31, 10), 0, css, why) &&
                  cio::readFixedInt(cio::fixedField(line, 41, 10), itype, why);
        src.k = k, src.i = i, src.j = j, src.itype = itype;
        // One species: CSS; more: one concentration per species after the type.
        const bool perSpecies = nsol > 1 || trimmed(cio::fixedField(line, 51, 10)).size() > 0;
        src.conc.assign(nsol, css);
        for (int s = 0; ok && perSpecies && s < nsol; ++s)
            ok = cio::readFixedReal(cio::fixedField(line, 51 + 10 * s, 10), 0, src.conc[s], why);
        // The fields are copied into `src` before this test, but a parse failure throws here,
        // before the source is checked or stored.
        if (!ok)
            throw cio::IoError(io.in(kSsm).describeError(why) + " (reading a point source)");
        // The cell must be (1, 1, j) with j from 1 to NCOL, and the type must be -1; a negative
        // concentration for a species means that species is not held at the cell.
        if (src.k != 1 || src.i != 1 || src.j < 1 || src.j > m.ncol)
            fail(io, "Point source" + cio::formatI(n + 1, 4) + " names cell (" + std::to_string(src.k) + ", " +
                         std::to_string(src.i) + ", " + std::to_string(src.j) + ") outside the model.");
        if (src.itype != -1)
            fail(io, "Point source" + cio::formatI(n + 1, 4) + " has type" + cio::formatI(src.itype, 4) +
                         "; only constant-concentration sources (type -1) are simulated.");
        std::string echo = "   CELL (" + std::to_string(src.k) + "," + std::to_string(src.i) + "," +
                           std::to_string(src.j) + ") CONSTANT CONCENTRATION:";
        for (float c : src.conc)
            echo += c < 0 ? std::string("     not held") : cio::formatG(c, 13, 6);
        io.put(kListing, echo);
        m.sources.push_back(std::move(src));
    }
}

// The option on the first line and the first two counts of the second are read and ignored; only
// NP and NH are kept, and their sum must be 1 to kMaxSpecies.
void readRctHead(cio::UnitIo& io, Model& m)
{
    std::int32_t opt = 0, r1 = 0, r2 = 0, np = 0, nh = 0;
    readFmt(io, kRct, "(I5)", cio::InList().add(opt), "the first line of the reaction file");
    readFmt(io, kRct, "(4I5)", cio::InList().add(r1).add(r2).add(np).add(nh),
            "the species counts of the reaction file");
    if (np < 0 || nh < 0 || np + nh > kMaxSpecies)
        fail(io, "The reaction file gives" + cio::formatI(np, 6) + " primary and" + cio::formatI(nh, 6) +
                     " product species; together they must be 1 to " + std::to_string(kMaxSpecies) +
                     lineOf(io, kRct) + ".");
    if (np + nh < 1)
        fail(io, "The reaction file gives no species to simulate" + lineOf(io, kRct) + ".");
    m.np = np, m.nh = nh;
    // One buffer of max(NP, NH) entries serves both species lists; the numbers are read only to
    // consume the records and are not stored.
    std::vector<std::int32_t> list(std::max(np, nh));
    if (np > 0)
        readFmt(io, kRct, "(15I5)", cio::InList().add(std::span<std::int32_t>(list.data(), np)),
                "the primary species list");
    if (nh > 0)
        readFmt(io, kRct, "(15I5)", cio::InList().add(std::span<std::int32_t>(list.data(), nh)),
                "the product species list");
}

// Entries may name primary species only (1 to NP) and number at most NP. A species with no entry
// keeps the defaults of Species: no sorption, no reaction.
void readRctBody(cio::UnitIo& io, Model& m)
{
    const int nsol = int(m.species.size());
    std::int32_t nentries = 0;
    readFmt(io, kRct, "(I5)", cio::InList().add(nentries), "the number of reaction entries");
    if (nentries < 0 || nentries > m.np)
        fail(io, "The reaction file gives" + cio::formatI(nentries, 6) + " reaction entries for" +
                     cio::formatI(m.np, 6) + " primary species" + lineOf(io, kRct) + ".");
    for (std::int32_t e = 0; e < nentries; ++e) {
        std::int32_t c = 0, retard = 0, type = 0;
        readFmt(io, kRct, "(3I5)", cio::InList().add(c).add(retard).add(type), "a reaction entry");
        if (c < 1 || c > m.np)
            fail(io, "Reaction entry" + cio::formatI(e + 1, 4) + " names species" + cio::formatI(c, 6) +
                         ", which is not a primary species.");
        Species& sp = m.species[c - 1];
        // Only a retardation code of exactly 1 turns sorption on; any other value leaves it off.
        sp.sorbs = retard == 1;
        sp.reaction = type;
        // Type 2 reads one more record. Its first two integers are discarded; the two rates,
        // daughter, halogen and yield are stored.
        if (type == 2) {
            std::int32_t z1 = 0, z2 = 0, daughter = 0, halogen = 0;
            double r1 = 0, r2 = 0, yield = 0;
            readFmt(io, kRct, "(2I5,2F10.0,2I5,F10.0)",
                    cio::InList().add(z1).add(z2).add(r1).add(r2).add(daughter).add(halogen).add(yield),
                    "the decay of species " + std::to_string(c));
            sp.rate1 = r1, sp.rate2 = r2, sp.daughter = daughter, sp.halogen = halogen, sp.yield = yield;
            // The finiteness test also catches NaN, which the negative-value comparisons alone
            // would let through.
            if (r1 < 0 || r2 < 0 || !std::isfinite(r1) || !std::isfinite(r2))
                fail(io, "The decay rates of species" + cio::formatI(c, 4) + " must not be negative.");
            // A product number of 0 means none and passes; otherwise it must be another species of
            // the run, never the decaying species itself.
            for (int d : {daughter, halogen})
                if (d < 0 || d > nsol || d == c)
                    fail(io, "Species" + cio::formatI(c, 4) + " decays into species" + cio::formatI(d, 6) +
                                 ", which is not another species of the run.");
        } else if (type != 0) {
            fail(io, "Reaction type" + cio::formatI(type, 4) + " of species" + cio::formatI(c, 4) +
                         " is not simulated (0 none, 2 first-order decay).");
        }
    }
    // Bulk density and organic carbon fraction are per cell and feed the retardation factor
    // computed in readModel.
    m.rhob.assign(m.ncol, 0.0f);
    m.foc.assign(m.ncol, 0.0f);
    cio::rarray(io, m.rhob.data(), "BULK DENSITY (RHOB)", 1, m.ncol, 1, kRct, kListing);
    cio::rarray(io, m.foc.data(), "FRACTION ORGANIC CARBON", 1, m.ncol, 1, kRct, kListing);
    std::int32_t lcode = 0, tcode = 0;
    readFmt(io, kRct, "(2I5)", cio::InList().add(lcode).add(tcode), "the unit codes");
    m.lengthCode = lcode, m.timeCode = tcode;
    readFmt(io, kRct, "(F10.0)", cio::InList().add(m.massFactor), "the mass conversion factor");
    // Each off time starts at -1, and the values read are then copied to the species in run order.
    std::vector<float> off(nsol, -1.0f);
    readFmt(io, kRct, "(8F10.0)", cio::InList().add(std::span<float>(off)), "the source off times");
    for (int s = 0; s < nsol; ++s)
        m.species[s].offTime = off[s];
}

// The database is opened apart from the numbered units and read to its end. Each non-blank record
// gives the id in columns 1-5, a phase in 6-10 (not kept), the name in 11-30, the molecular weight
// in 31-40 and KOC in 41-50.
void readSdb(cio::UnitIo& io, Model& m, const std::string& name)
{
    cio::TextIn t;
    if (!t.open(name))
        fail(io, "The solute database " + name + " cannot be found or opened.");
    std::map<int, Species> byId;
    std::string line;
    while (true) {
        cio::IoStat st = t.readLine(line);
        if (st == cio::IoStat::End)
            break;
        if (st != cio::IoStat::Ok)
            throw cio::IoError(t.describe(st));
        if (trimmed(line).empty())
            continue;
        std::int32_t id = 0, phase = 0;
        float mw = 0, koc = 0;
        std::string why;
        if (!cio::readFixedInt(cio::fixedField(line, 1, 5), id, why) ||
            !cio::readFixedInt(cio::fixedField(line, 6, 5), phase, why) ||
            !cio::readFixedReal(cio::fixedField(line, 31, 10), 0, mw, why) ||
            !cio::readFixedReal(cio::fixedField(line, 41, 10), 0, koc, why))
            throw cio::IoError(t.describeError(why) + " (reading a solute record)");
        Species sp;
        sp.name = trimmed(cio::fixedField(line, 11, 20));
        sp.mw = mw, sp.koc = koc;
        // A later record with the same id replaces an earlier one; records for ids not in the run
        // are kept here and then ignored.
        byId[id] = sp;
    }
    // Every species of the run needs a record whose id equals its number; a missing one stops the
    // run.
    for (Species& sp : m.species) {
        auto it = byId.find(sp.number);
        if (it == byId.end())
            fail(io, "The solute database " + name + " has no record for species" + cio::formatI(sp.number, 4) +
                         ".");
        sp.name = it->second.name, sp.mw = it->second.mw, sp.koc = it->second.koc;
    }
}

// Entries come in pairs of lines: the first holds the id in columns 1-10 and the name in 11-30,
// the second a code in columns 1-10 that is checked but not kept.
void readRdb(cio::UnitIo& io, Model& m, const std::string& name)
{
    cio::TextIn t;
    if (!t.open(name))
        fail(io, "The redox reaction database " + name +
                     " cannot be found or opened. It is a fixed file of the model run folder, installed with "
                     "the program; copy it there again.");
    std::string first, second;
    while (true) {
        cio::IoStat st = t.readLine(first);
        if (st == cio::IoStat::End)
            break;
        if (st != cio::IoStat::Ok)
            throw cio::IoError(t.describe(st));
        std::int32_t id = 0, idelac = 0;
        std::string why;
        // A bad id is not thrown at once. It is raised only after the second line is read, so an
        // entry cut short by the end of the file ends the read quietly even when its id is bad.
        const std::string badId = cio::readFixedInt(cio::fixedField(first, 1, 10), id, why)
                                      ? std::string()
                                      : t.describeError(why) + " (reading a redox reaction entry)";
        st = t.readLine(second);
        if (st == cio::IoStat::End)
            break;  // an entry cut short by the end of the file is not stored
        if (st != cio::IoStat::Ok)
            throw cio::IoError(t.describe(st));
        if (!badId.empty())
            throw cio::IoError(badId);
        if (!cio::readFixedInt(cio::fixedField(second, 1, 10), idelac, why))
            throw cio::IoError(t.describeError(why) + " (reading a redox reaction entry)");
        m.reactions.emplace_back(id, trimmed(cio::fixedField(first, 11, 20)));
    }
}

// The header decides what follows: version 2, steady flow, no sink or source terms other than
// constant heads, and at least one stress period.
void readLink(cio::UnitIo& io, Model& m, const std::string& name, bool print)
{
    cio::LinkReader r;
    if (!r.open(name))
        fail(io, "The flow-transport link file " + name + " cannot be found or opened.");
    cio::LinkVersion v = r.readVersion();
    if (v.iver != 2)
        fail(io, "The flow-transport link file " + name + " has no \"MT3D\" header record.");
    const cio::LinkHeader& h = v.header;
    if (h.iss == 0)
        fail(io, "The flow-transport link file " + name + " holds a transient flow solution; only steady "
                 "flow is simulated.");
    if (h.mtwel > 0 || h.mtdrn > 0 || h.mtrch > 0 || h.mtevt > 0 || h.mtriv > 0 || h.mtghb > 0)
        fail(io, "The flow-transport link file " + name + " holds sink/source terms other than constant "
                 "heads; they are not simulated.");
    if (h.nperfl < 1)
        fail(io, "The flow-transport link file " + name + " holds no stress period.");

    // Each term must carry the expected label and be for period 1, step 1 of a grid with exactly
    // the model's NCOL, NROW and NLAY. Its NCOL values then fill `cells`, and it is echoed to the
    // listing when the printing answer was yes.
    auto term = [&](const char* label, std::vector<float>& cells) {
        cio::LinkLabel l;
        cio::IoStat st = r.readLabel(l);
        if (st != cio::IoStat::Ok)
            throw cio::IoError(name + ": " + (st == cio::IoStat::End ? std::string("end of file") : r.errorText()) +
                               " while reading the term " + label);
        if (trimmed(l.text) != label)
            fail(io, "The flow-transport link file " + name + " holds the term \"" + trimmed(l.text) +
                         "\" where " + label + " was expected.");
        if (l.kper != 1 || l.kstp != 1 || l.ncol != m.ncol || l.nrow != m.nrow || l.nlay != m.nlay)
            fail(io, "The term " + std::string(label) + " of the flow-transport link file " + name +
                         " is for period" + cio::formatI(l.kper, 4) + ", step" + cio::formatI(l.kstp, 4) +
                         " of a grid of" + cio::formatI(l.ncol, 7) + " columns," + cio::formatI(l.nrow, 5) +
                         " rows and" + cio::formatI(l.nlay, 4) + " layers; the model has" +
                         cio::formatI(m.ncol, 7) + " columns, 1 row and 1 layer.");
        cells.assign(std::size_t(m.ncol), 0.0f);
        st = r.readArray(cells);
        if (st != cio::IoStat::Ok)
            throw cio::IoError(name + ": " + (st == cio::IoStat::End ? std::string("end of file") : r.errorText()) +
                               " while reading the term " + label);
        if (print)
            cio::rprint(io, cells.data(), m.ncol, 1, 0, kListing);
    };
    term("THKSAT", m.thksat);
    // A single-cell model has no face between cells, so no QXX term is read and one zero flow
    // stands in for it.
    if (m.ncol >= 2)
        term("QXX", m.qxx);
    else
        m.qxx.assign(1, 0.0f);
    // The CNH term is read only when the header announces constant heads. Its count must be
    // present and not negative, and each flow must name a cell (1, 1, j) inside the model.
    if (h.mtchd > 0) {
        cio::LinkLabel l;
        cio::IoStat st = r.readLabel(l);
        if (st != cio::IoStat::Ok || trimmed(l.text) != "CNH" || !l.hasNum || l.num < 0)
            fail(io, "The flow-transport link file " + name + " announces constant heads but holds no "
                     "valid CNH term.");
        for (std::int32_t n = 0; n < l.num; ++n) {
            cio::LinkPoint p;
            st = r.readPoint(p);
            if (st != cio::IoStat::Ok)
                throw cio::IoError(name + ": " + r.errorText() + " while reading a constant-head flow");
            if (p.k != 1 || p.i != 1 || p.j < 1 || p.j > m.ncol)
                fail(io, "A constant-head flow of " + name + " names a cell outside the model.");
            m.cnh.push_back({p.k, p.i, p.j, p.q});
        }
    }
    io.put(kListing, " ");
    io.put(kListing, " FLOW-TRANSPORT LINK FILE " + name + ": STEADY FLOW, " + std::to_string(m.cnh.size()) +
                         " CONSTANT-HEAD FLOW(S)");
}

} // namespace

// The message always goes to the console and, once the listing is open, to the listing too. Any
// failure of that second write is swallowed so the run still reaches cio::stopRun.
[[noreturn]] void fail(cio::UnitIo& io, const std::string& message)
{
    io.say(" ERROR: " + message);
    if (io.isOpen(kListing)) {
        try {
            io.put(kListing, " ERROR: " + message);
        } catch (...) {
        }
    }
    cio::stopRun(io);
}

// The listing is opened before the other names are asked, so every later fail() message also lands
// in it. The prompts come in a fixed order that an input file of answers must follow.
RunNames readRunNames(cio::UnitIo& io)
{
    RunNames n;
    n.listing = answer(io, "the listing file");
    if (!io.openOut(kListing, n.listing))
        fail(io, "The listing file " + n.listing + " cannot be created.");
    io.put(kListing, " FENMAR stand-in: one-dimensional transport with sorption and sequential decay");
    io.put(kListing, " ");
    n.btn = answer(io, "the basic transport file");
    n.adv = answer(io, "the advection file");
    n.dsp = answer(io, "the dispersion file");
    n.ssm = answer(io, "the source and sink file");
    n.rct = answer(io, "the reaction file");
    n.sdb = answer(io, "the solute database");
    n.rdb = answer(io, "the redox reaction database");
    n.link = answer(io, "the flow-transport link file");
    io.say(" Print the flow-transport link file for checking (y/n)? ");
    std::string yn;
    if (!std::getline(io.cin, yn))
        fail(io, "Standard input ended before the answer to the print question was given.");
    yn = trimmed(yn);
    // Only an answer starting with y or Y turns printing on; a blank or any other answer leaves it
    // off.
    n.printLink = !yn.empty() && (yn[0] == 'y' || yn[0] == 'Y');
    for (const auto& [what, name] : {std::pair<const char*, const std::string*>{"BASIC TRANSPORT", &n.btn},
                                     {"ADVECTION", &n.adv},
                                     {"DISPERSION", &n.dsp},
                                     {"SOURCE AND SINK", &n.ssm},
                                     {"REACTION", &n.rct},
                                     {"SOLUTE DATABASE", &n.sdb},
                                     {"REDOX REACTION DATABASE", &n.rdb},
                                     {"FLOW-TRANSPORT LINK", &n.link}})
        io.put(kListing, " " + std::string(what) + " FILE: " + *name);
    io.put(kListing, " ");
    return n;
}

// All five package units are opened before any is read, so a missing file stops the run before the
// listing holds any model data.
Model readModel(cio::UnitIo& io, const RunNames& names)
{
    Model m;
    openInput(io, kBtn, names.btn, "basic transport file");
    openInput(io, kAdv, names.adv, "advection file");
    openInput(io, kDsp, names.dsp, "dispersion file");
    openInput(io, kSsm, names.ssm, "source and sink file");
    openInput(io, kRct, names.rct, "reaction file");

    // The species counts come first from the reaction file: the basic transport
    // file holds one starting concentration array per species.
    readRctHead(io, m);
    // From here the species count is fixed; readBtnBody, readSsm and readRctBody all size their
    // per-species data by it.
    const int nsol = m.np + m.nh;
    readBtnHead(io, m);
    readBtnBody(io, m, nsol);
    readAdv(io, m);
    readDsp(io, m);
    readSsm(io, m, nsol);
    readRctBody(io, m);
    readSdb(io, m, names.sdb);
    readRdb(io, m, names.rdb);
    readLink(io, m, names.link, names.printLink);
    // The package units are closed once read; the two databases and the link file use their own
    // readers and are not numbered units.
    for (int u : {kBtn, kAdv, kDsp, kSsm, kRct})
        io.close(u);

    // Held concentrations of the point sources.
    for (Species& sp : m.species)
        sp.held.assign(m.ncol, -1.0f);
    // Every cell starts not held (-1). A source sets the held value of each species whose
    // concentration is 0 or above at its column, and a later source on the same cell overwrites an
    // earlier one.
    for (const SourceCell& src : m.sources)
        for (int s = 0; s < nsol; ++s)
            if (src.conc[s] >= 0)
                m.species[s].held[src.j - 1] = src.conc[s];

    // Retardation factors.
    for (Species& sp : m.species) {
        // Non-sorbing species keep a factor of 1 in every cell. For sorbing ones R = 1 +
        // RHOB*KOC*FOC/porosity; RHOB 1.6, KOC 100, FOC 0.01 and porosity 0.4 give 1 + 1.6/0.4 =
        // 5.
        sp.retard.assign(m.ncol, 1.0);
        if (!sp.sorbs)
            continue;
        for (int j = 0; j < m.ncol; ++j) {
            const double theta = m.prsity[j];
            // A cell with zero or negative porosity keeps R = 1 instead of dividing by it.
            if (theta > 0)
                sp.retard[j] = 1.0 + double(m.rhob[j]) * double(sp.koc) * double(m.foc[j]) / theta;
        }
    }

    io.put(kListing, " ");
    io.put(kListing, " SPECIES  NAME                    MOL. WEIGHT        KOC  RETARDATION   DECAY RATE  "
                     "SORBED RATE  DAUGHTER  HALOGEN  YIELD  SOURCE OFF");
    for (const Species& sp : m.species) {
        // The name is padded or cut to 20 characters to keep the table columns aligned; the
        // retardation shown is that of the first cell only.
        std::string name = sp.name;
        name.resize(20, ' ');
        io.put(kListing, cio::formatI(sp.number, 8) + "  " + name + cio::formatG(sp.mw, 14, 6) +
                             cio::formatG(sp.koc, 11, 4) + cio::formatG(sp.retard.empty() ? 1.0 : sp.retard[0], 13, 5) +
                             cio::formatG(sp.rate1, 13, 5) + cio::formatG(sp.rate2, 13, 5) +
                             cio::formatI(sp.daughter, 10) + cio::formatI(sp.halogen, 9) +
                             cio::formatF(sp.yield, 7, 3) + cio::formatG(sp.offTime, 12, 5));
    }
    io.put(kListing, " ");
    io.put(kListing, " REDOX REACTION DATABASE " + names.rdb + ": " + std::to_string(m.reactions.size()) +
                         " REACTION(S) (NO REDOX ZONES ARE SIMULATED)");
    return m;
}

} // namespace fenmar

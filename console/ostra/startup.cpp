// Start-up tables of OSTRA: the two databases, the first record of the grid
// configuration file with the layout of the work array, and the size checks.

#include "Ostra.h"

#include "cio/FormatText.h"
#include "cio/NumberForms.h"
#include "cio/Program.h"

namespace ostra {

float CDRY = 1.0e30f;

// Writes each line to the console and flushes before cio::stop(1), so the whole message is out
// before the run stops. The tests read this stop as status 1.
void fail(cio::TextOut& con, const std::vector<std::string>& lines)
{
    for (const std::string& l : lines)
        con.line(l);
    con.flush();
    cio::stop(1);
}

// Removes trailing blanks only, not tabs, so an all-blank string comes back empty.
std::string trimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

namespace {

// resize pads a short name with blanks and cuts a long one, so every table entry is exactly
// NAMELEN characters long.
std::string padName(std::string s)
{
    s.resize(NAMELEN, ' ');
    return s;
}

// Sums and products of the layout saturate instead of wrapping, so that sizes
// too large to count are always beyond the work array, never a small total.
std::int64_t satAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    // Two operands can only overflow a sum when they have the same sign, so the sign of a alone
    // picks the bound. For example, satAdd(INT64_MAX, 1) gives INT64_MAX.
    if (__builtin_add_overflow(a, b, &r))
        return a > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

std::int64_t satMul(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    // The true product is negative only when exactly one operand is negative, which picks
    // INT64_MIN over INT64_MAX.
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return r;
}

// Throws the I/O layer's error for a read that did not complete.
void mustRead(cio::TextIn& in, cio::IoStat st)
{
    // Callers test for End first, so end of file ends their loops and only other failures reach
    // this throw.
    if (st != cio::IoStat::Ok)
        throw cio::IoError(in.describe(st));
}

} // namespace

// The table holds mxsb + 1 blank entries, so a solute ID indexes it directly and entry 0 stays
// unused. Records are read until end of file. An ID outside 1 to mxsb is reported and skipped, and
// a repeated ID overwrites the earlier name.
void readSoluteDatabase(cio::TextIn& in, cio::TextOut& con, NameTable& sname)
{
    sname.assign(mxsb + 1, std::string(NAMELEN, ' '));
    static const cio::Format fmt("(I5,I5,A20)");
    for (;;) {
        std::int32_t id = 0, iphase = 0;
        std::string name;
        // The phase is read but not kept, and the format has no items after the name.
        const cio::IoStat st = in.formatted(fmt, id, iphase, cio::chars(name, NAMELEN));
        if (st == cio::IoStat::End)
            break;
        mustRead(in, st);
        if (id < 1 || id > mxsb) {
            con.line(" Solute ID" + cio::formatI(id, 10) +
                     " of solute properties database outside 1 to 301: record skipped.");
            continue;
        }
        sname[id] = padName(name);
    }
    in.close();
}

// Follows the same scheme as the solute table, for IDs 1 to mxrct. The third value of an entry
// goes to irbase[id][0], and irbase[id][1] stays 0.
void readReactionDatabase(cio::TextIn& in, cio::TextOut& con, NameTable& rname,
                          ReactionBase& irbase)
{
    rname.assign(mxrct + 1, std::string(NAMELEN, ' '));
    irbase.assign(mxrct + 1, {0, 0});
    // The layout of 30 columns applies again, from a new line, to the third value.
    static const cio::Format fmt("(I10,A20)");
    for (;;) {
        std::int32_t id = 0, idelac = 0;
        std::string name;
        const cio::IoStat st = in.formatted(fmt, id, cio::chars(name, NAMELEN), idelac);
        if (st == cio::IoStat::End)
            break;
        mustRead(in, st);
        if (id < 1 || id > mxrct) {
            con.line(" Reaction ID" + cio::formatI(id, 10) +
                     " of redox reaction database outside 1 to 302: entry skipped.");
            continue;
        }
        rname[id] = padName(name);
        irbase[id][0] = idelac;
    }
    in.close();
}

// Takes the counts from the first record in the order layers, rows, columns, solutes, acceptors
// and redox flag, then lays out the 1-based work array. Each LC value is the start of a section,
// and ISUM then moves past that section. With 4 columns, 1 row, 1 layer and 2 solutes this gives
// LCDISR 1, LCDISC 5, LCDISL 6, LCCNEW 10, LCHTOP 18, LCBUFF 22 and a final ISUM of 30.
void define(cio::TextIn& ICNF, std::int64_t& ISUM, int& NCOL, int& NROW, int& NLAY,
            std::int64_t& LCDISR, std::int64_t& LCDISC, std::int64_t& LCDISL,
            std::int64_t& LCHTOP, std::int64_t& LCCNEW, std::int64_t& LCBUFF,
            int& nsol, int& naccep, int& iredox)
{
    std::int32_t v[6] = {0, 0, 0, 0, 0, 0};
    ICNF.mustList(v[0], v[1], v[2], v[3], v[4], v[5]);
    NLAY = v[0];
    NROW = v[1];
    NCOL = v[2];
    nsol = v[3];
    naccep = v[4];
    iredox = v[5];

    // Nothing is checked here, so zero or negative counts reach checkModelSize unchanged.
    const std::int64_t ncol = NCOL, nrow = NROW, nlay = NLAY, ns = nsol;
    const std::int64_t ncr = satMul(ncol, nrow), nodes = satMul(ncr, nlay);
    ISUM = 1;
    LCDISR = ISUM;
    ISUM = satAdd(ISUM, ncol);
    LCDISC = ISUM;
    ISUM = satAdd(ISUM, nrow);
    LCDISL = ISUM;
    ISUM = satAdd(ISUM, nodes);
    LCCNEW = ISUM;
    ISUM = satAdd(ISUM, satMul(ns, nodes));
    LCHTOP = ISUM;
    ISUM = satAdd(ISUM, ncr);
    LCBUFF = ISUM;
    ISUM = satAdd(ISUM, satMul(nodes, ns));
}

void checkModelSize(cio::TextOut& con, std::int64_t ISUM, int NCOL, int NROW, int NLAY,
                    int nsol, int naccep)
{
    // ISUM ends one past the last element used, so ISUMX is the count of elements used. The tests'
    // grid of 1666666 layers, 1 row, 2 columns and 1 solute gives 10000001 and expects this
    // message.
    const std::int64_t ISUMX = satAdd(ISUM, -1);
    if (ISUMX > LENX) {
        fail(con, {"",
                   " " + cio::formatI(ISUMX, 8) + " ELEMENTS OF THE X ARRAY ARE USED OUT OF" +
                       cio::formatI(LENX, 8),
                   " ****** X ARRAY MUST BE DIMENSIONED LARGER ******"});
    }
    // Sizes the tables cannot hold, and grids on which no search could end.
    if (NCOL < 1 || NROW < 1 || NLAY < 1 || nsol < 1) {
        fail(con, {"", " Columns, rows, layers and solutes of the model grid configuration file",
                   " must each be 1 or more."});
    }
    if (nsol > mxsol)
        fail(con, {"", " Number of solutes" + cio::formatI(nsol, 10) + " exceeds the limit of 31."});
    if (naccep < 0 || naccep > mxsol) {
        fail(con, {"", " Number of electron acceptors" + cio::formatI(naccep, 10) +
                           " outside 0 to 31."});
    }
    // The two table limits are tested in turn, so only the first one exceeded is reported.
    const std::int64_t nodes = std::int64_t(NCOL) * NROW * NLAY;
    if (nodes > MXTEMP) {
        fail(con, {"", " Model of" + cio::formatI(nodes, 12) +
                           " cells exceeds the 500000 cells of the concentration table."});
    }
    if (nodes > MXZONE) {
        fail(con, {"", " Model of" + cio::formatI(nodes, 12) +
                           " cells exceeds the 100000 cells of the redox zone tables."});
    }
}

} // namespace ostra

// Readers of the model output: the grid configuration file (getcnf) and the
// forward search of a saved state in the concentration file (getucn).

#include "Ostra.h"

#include "cio/NumberForms.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <span>

namespace ostra {

namespace {

// Half-sum stepping of cell widths into centre distances.
void centres(const float* width, int n, float* centre)
{
    centre[0] = float(double(width[0]) / 2.0);
    for (int j = 1; j < n; ++j)
        centre[j] = float(double(centre[j - 1]) + (double(width[j - 1]) + double(width[j])) / 2.0);
}

[[noreturn]] void shortRecord(const cio::RecordReader& in)
{
    throw cio::IoError(in.name() + ": record " + std::to_string(in.recordNumber()) +
                       " is shorter than its list");
}

// A record of a saved state read (st): the end of the file or a damaged
// record ends the run.
void stateRecord(const cio::RecordReader& in, cio::IoStat st)
{
    if (st == cio::IoStat::Ok)
        return;
    if (st == cio::IoStat::End)
        throw cio::IoError(in.name() + ": end of file inside a saved state (record " +
                           std::to_string(in.recordNumber() + 1) + ")");
    throw cio::IoError(in.name() + ": " + in.errorText());
}

} // namespace

void getcnf(cio::TextIn& ICNF, cio::TextOut& con, int NCOL, int NROW, int NLAY,
            float* DISR, float* DISC, float* DISL, float* HTOP, float* BUFF,
            float& CINACT, float& YTRANS, float& ZTRANS, int mxsol, int nsol,
            std::vector<int>& idsol, std::vector<int>& idmsol, int mxsb, int naccep,
            std::vector<int>& idrdx)
{
    const std::size_t ncr = std::size_t(NCOL) * NROW;

    // Record 2: column widths.
    ICNF.mustList(std::span<float>(BUFF, NCOL));
    centres(BUFF, NCOL, DISR);

    // Record 3: row widths.
    ICNF.mustList(std::span<float>(BUFF, NROW));
    centres(BUFF, NROW, DISC);
    YTRANS = float(double(DISC[NROW - 1]) + double(BUFF[NROW - 1]) / 2.0);

    // Record 4: top of the first layer.
    ICNF.mustList(std::span<float>(HTOP, ncr));
    const float HORIGN = HTOP[0];
    ZTRANS = HORIGN;

    // Record 5: cell thicknesses.
    ICNF.mustList(std::span<float>(BUFF, ncr * NLAY));
    for (std::size_t c = 0; c < ncr; ++c) {
        DISL[c] = float(double(BUFF[c]) / 2.0 + (double(HORIGN) - double(HTOP[c])));
        for (int k = 1; k < NLAY; ++k) {
            const std::size_t at = k * ncr + c, above = (k - 1) * ncr + c;
            DISL[at] = float(double(DISL[above]) + (double(BUFF[above]) + double(BUFF[at])) / 2.0);
        }
    }

    // Record 6: solute database ids in model order.
    idsol.assign(mxsol + 1, 0);
    ICNF.mustList(std::span<std::int32_t>(idsol.data() + 1, nsol));
    for (int m = 1; m <= nsol; ++m) {
        if (idsol[m] < 1 || idsol[m] > mxsb) {
            fail(con, {"", " Solute ID" + cio::formatI(idsol[m], 10) +
                               " of model grid configuration file outside 1 to 301."});
        }
    }
    for (int m = 1; m <= nsol; ++m)
        idmsol[idsol[m]] = m;

    // Record 7: reaction ids of the electron acceptors (a record of no values
    // still takes its line).
    idrdx.assign(mxsol + 1, 0);
    if (naccep > 0) {
        ICNF.mustList(std::span<std::int32_t>(idrdx.data() + 1, naccep));
    } else {
        const cio::IoStat st = ICNF.skipLine();
        if (st != cio::IoStat::Ok)
            throw cio::IoError(ICNF.describe(st));
    }
    for (int l = 1; l <= naccep; ++l) {
        if (idrdx[l] < 1 || idrdx[l] > mxrct) {
            fail(con, {"", " Reaction ID" + cio::formatI(idrdx[l], 10) +
                               " of electron acceptor" + cio::formatI(l, 3) +
                               " outside 1 to 302."});
        }
    }

    // Record 8: the inactive-cell value.
    ICNF.mustList(CINACT);
}

void getucn(cio::RecordReader& IUCN, cio::TextOut& con, int NCOL, int NROW, int NLAY,
            float TIME0, int& NT0, int KS0, int KP0, bool& ENDED, bool& FOUND,
            float* CNEW, int /*mxsol*/, int nsol, const std::vector<int>& idsol,
            int* idzone, float* zone)
{
    ENDED = false;
    FOUND = false;
    con.line(" Reading unformatted file......");

    const std::size_t ncr = std::size_t(NCOL) * NROW;
    const std::size_t nodes = ncr * NLAY;
    std::int32_t NTRANS = 0, KSTP = 0, KPER = 0, NC = 0, NR = 0, ILAY = 0, id = 0;
    float TIME2 = 0;
    std::string TEXT;

    // Reads one state from the current position; false at the end of the file.
    // A first pass (keep false) checks and shows every record and passes the
    // arrays over through the reader's small buffer; only a state that is kept
    // is read again (quietly) into CNEW, idzone and zone.
    auto readState = [&](bool keep) {
        for (int m = 1; m <= nsol; ++m) {
            for (int K = 1; K <= NLAY; ++K) {
                // Header record.
                const cio::IoStat st = IUCN.next();
                if (st == cio::IoStat::End)
                    return false;
                if (st != cio::IoStat::Ok)
                    throw cio::IoError(IUCN.name() + ": " + IUCN.errorText());
                if (!IUCN.getInt(NTRANS) || !IUCN.getInt(KSTP) || !IUCN.getInt(KPER) ||
                    !IUCN.getFloat(TIME2) || !IUCN.getChars(TEXT, 16) || !IUCN.getInt(NC) ||
                    !IUCN.getInt(NR) || !IUCN.getInt(ILAY) || !IUCN.getInt(id))
                    shortRecord(IUCN);

                const std::string label = TEXT.substr(12, 4);
                if (label == "HEAD" || label == "head") {
                    KPER = KSTP;
                    KSTP = NTRANS;
                    NT0 = -1;
                    NTRANS = -1;
                }

                if (K == 1 && NTRANS != 0 && !keep) {
                    std::string l = " ";
                    if (NTRANS > 0)
                        l += "Transport Step" + cio::formatI(NTRANS, 4) + " ";
                    l += "Time Step" + cio::formatI(KSTP, 3) + " Stress Period" +
                         cio::formatI(KPER, 3) + " Total Elapsed Time" +
                         cio::formatG(TIME2, 11, 4);
                    con.line(l);
                }

                if (NC != NCOL || NR != NROW) {
                    fail(con, {"", " NCOL or NROW in unformatted file and model grid "
                                   "configuration file NOT same."});
                }
                if (ILAY != K)
                    fail(con, {"", " Layer" + cio::formatI(K, 3) + " NOT found in unformatted file."});
                if (id != idsol[m]) {
                    fail(con, {"", " Looking for Solute No." + cio::formatI(idsol[m], 5) +
                                       " but found Solute No." + cio::formatI(id, 5) +
                                       " in its place."});
                }

                // Array record: the first solute's whole (three values a cell),
                // the others' straight into their block of CNEW.
                const std::size_t layer = std::size_t(K - 1) * ncr;
                if (!keep) {
                    stateRecord(IUCN, IUCN.nextFloats({}));
                    if (IUCN.size() < (m == 1 ? 12 : 4) * ncr)
                        shortRecord(IUCN);
                } else if (m == 1) {
                    stateRecord(IUCN, IUCN.next());
                    if (IUCN.remaining() < 12 * ncr)
                        shortRecord(IUCN);
                    const unsigned char* p = IUCN.payload().data();
                    float* c = CNEW + layer;
                    std::int32_t* iz = idzone + layer;
                    float* z = zone + layer;
                    for (std::size_t n = 0; n < ncr; ++n, p += 12) {
                        if constexpr (std::endian::native == std::endian::little) {
                            std::memcpy(&c[n], p, 4);
                            std::memcpy(&iz[n], p + 4, 4);
                            std::memcpy(&z[n], p + 8, 4);
                        } else {
                            IUCN.getFloat(c[n]);
                            IUCN.getInt(iz[n]);
                            IUCN.getFloat(z[n]);
                        }
                    }
                } else {
                    stateRecord(IUCN, IUCN.nextFloats(std::span<float>(CNEW + (m - 1) * nodes + layer, ncr)));
                    if (IUCN.size() < 4 * ncr)
                        shortRecord(IUCN);
                }
            }
        }
        return true;
    };
    auto readAgain = [&](const cio::RecordReader::Mark& at) {
        if (!IUCN.seek(at))
            throw cio::IoError("cannot read \"" + IUCN.name() + "\" again");
    };

    // Where the last two states began: at the end of the file the arrays hold
    // what those states left in them, as if every state had been kept.
    cio::RecordReader::Mark last, before;
    bool hasLast = false, hasBefore = false;
    for (;;) {
        const cio::RecordReader::Mark start = IUCN.mark();
        before = last;
        hasBefore = hasLast;
        last = start;
        hasLast = true;
        if (!readState(false)) {
            ENDED = true;
            readAgain(hasBefore ? before : last);
            while (readState(true)) {
            }
            return;
        }

        // The state just read, by the values of its last header.
        if (TIME0 > 0) {
            if (std::fabs(double(TIME0) - double(TIME2)) < double(1.0e-5f) * double(TIME0))
                FOUND = true;
        } else if (TIME0 == 0) {
            if (NT0 == NTRANS && KS0 == KSTP && KP0 == KPER)
                FOUND = true;
        }
        if (FOUND) {
            const cio::RecordReader::Mark end = IUCN.mark();
            readAgain(start);
            readState(true);
            if (IUCN.mark().record != end.record)
                throw cio::IoError("cannot read \"" + IUCN.name() + "\" again");
            return;
        }
    }
}

} // namespace ostra

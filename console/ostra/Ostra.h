#pragma once
// OSTRA: turns the concentration output of a FENMAR model run (FENMAR.UCN,
// FENMAR.CNF, with the databases FENMAR.SDB and FENMAR.RDB) into data files,
// grid files and post files, answering its console dialogue from standard input.
//
// Tables indexed by an id or a position (sname, rname, irbase, idsol, idrdx,
// idmsol, pstfl, mpstfl) are held 1-based: element 0 is unused. Arrays of the
// work area X are passed as pointers to their first element and addressed
// column fastest, then row, then layer, then solute.

#include "cio/Records.h"
#include "cio/TextIn.h"
#include "cio/TextOut.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ostra {

// Fixed values of the run.
constexpr int mxsol = 31;        // solutes and electron acceptors
constexpr int mxsb = 301;        // solute database ids
constexpr int mxrct = 302;       // reaction database ids; 302 also picks the redox zones
constexpr int mxirp = 2;         // second extent of irbase
constexpr float cmin = 1.0e-30f; // floor of written concentrations
constexpr std::int64_t LENX = 10000000;  // work array X
constexpr int MXZONE = 100000;   // cells of idzone and zone
constexpr int MXTEMP = 500000;   // cells of ctemp
constexpr int MXNXGRID = 2000;   // zgrid of topo2
constexpr int MXNYGRID = 100;
constexpr int NAMELEN = 20;      // solute and reaction names

// Dry-cell value (set at start-up; read by topo1 and grid1).
extern float CDRY;

using NameTable = std::vector<std::string>;               // 1-based, 20 characters each
using ReactionBase = std::vector<std::array<int, mxirp>>; // irbase(id, 1..2) -> [id][0..1]

// Index of cell (J, I, K) in an array of NCOL x NROW x NLAY, 0-based.
inline std::int64_t cellIndex(int NCOL, int NROW, int J, int I, int K)
{
    return (std::int64_t(K - 1) * NROW + (I - 1)) * NCOL + (J - 1);
}

// Writes the message lines to the console and ends the run with status 1.
[[noreturn]] void fail(cio::TextOut& con, const std::vector<std::string>& lines);

// The text without its trailing blanks.
std::string trimRight(std::string s);

// ---- Start-up tables and work array (startup.cpp)

// Solute properties database: "(I5,I5,A20)" records until the end of the file.
// Sets every sname to blanks first. Records whose id lies outside 1..mxsb are
// refused with a console message and not stored.
void readSoluteDatabase(cio::TextIn& in, cio::TextOut& con, NameTable& sname);

// Redox reaction database: entries of two lines, "(I10,A20)" and "(I10)".
// Clears rname and irbase first; an entry cut short by the end of the file is
// not stored; ids outside 1..mxrct are refused with a console message.
void readReactionDatabase(cio::TextIn& in, cio::TextOut& con, NameTable& rname,
                          ReactionBase& irbase);

// Reads the first record of the grid configuration file and lays out X.
void define(cio::TextIn& ICNF, std::int64_t& ISUM, int& NCOL, int& NROW, int& NLAY,
            std::int64_t& LCDISR, std::int64_t& LCDISC, std::int64_t& LCDISL,
            std::int64_t& LCHTOP, std::int64_t& LCCNEW, std::int64_t& LCBUFF,
            int& nsol, int& naccep, int& iredox);

// Work array test and the capacity checks of the grid sizes. Ends the run with
// its message when the model does not fit.
void checkModelSize(cio::TextOut& con, std::int64_t ISUM, int NCOL, int NROW, int NLAY,
                    int nsol, int naccep);

// ---- Model output readers (readers.cpp)

void getcnf(cio::TextIn& ICNF, cio::TextOut& con, int NCOL, int NROW, int NLAY,
            float* DISR, float* DISC, float* DISL, float* HTOP, float* BUFF,
            float& CINACT, float& YTRANS, float& ZTRANS, int mxsol, int nsol,
            std::vector<int>& idsol, std::vector<int>& idmsol, int mxsb, int naccep,
            std::vector<int>& idrdx);

void getucn(cio::RecordReader& IUCN, cio::TextOut& con, int NCOL, int NROW, int NLAY,
            float TIME0, int& NT0, int KS0, int KP0, bool& ENDED, bool& FOUND,
            float* CNEW, int mxsol, int nsol, const std::vector<int>& idsol,
            int* idzone, float* zone);

// ---- Data files (datafiles.cpp)

// Sets the zone texts that grid1 and grid2 carry from line to line to blanks.
void resetZoneTexts();

void grid1(cio::TextOut& IOUT, cio::TextOut& con, int NCOL, int NROW, int NLAY,
           int JJJ1, int JJJ2, int III1, int III2, int KKK1, int KKK2,
           const float* DISR, const float* DISC, const float* DISL, const float* CNEW,
           float* BUFF, float CINACT, float YTRANS, float ZTRANS, int mxsol, int nsol,
           const std::vector<int>& idsol, const int* idzone, const NameTable& rname,
           int mxrct, int msol, const float* ctemp);

void grid2(cio::TextOut& IOUT, cio::TextOut& con, int NCOL, int NROW, int NLAY,
           int JJJ1, int JJJ2, int III1, int III2, int KKK1, int KKK2,
           const float* DISR, const float* DISC, const float* DISL, float YTRANS,
           float ZTRANS, int nsol, const int* idzone, int naccep, int mxrct, int mxsol,
           const std::vector<int>& idrdx, const NameTable& rname);

// ---- Grid writers (gridwriters.cpp)

void topo1(cio::TextOut& IOUT, int NCOL, int NROW, int NLAY, int JJJ1, int JJJ2,
           int III1, int III2, int KKK1, int KKK2, const float* DISR, const float* DISC,
           const float* DISL, const float* CNEW, float CINACT, float YTRANS, float ZTRANS,
           int nsol, int msol, int ilog, const float* ctemp);

void topo2(cio::TextOut& IOUT, int NCOL, int NROW, int NLAY, int JJJ1, int JJJ2,
           int III1, int III2, int KKK1, int KKK2, const float* DISR, const float* DISC,
           const float* DISL, float YTRANS, float ZTRANS, int nsol, const float* zone,
           int mxsol, int nxgrid, int nygrid);

// True when the window is a plan view (KKK1 = KKK2) or a section along one row
// or one column: the windows a grid file can show.
bool gridWindowFits(int JJJ1, int JJJ2, int III1, int III2, int KKK1, int KKK2);

// True when topo2 finds the second cell it takes its block sizes from.
bool zoneGridWindowFits(int NCOL, int NROW, int NLAY, int JJJ1, int JJJ2, int III1,
                        int III2, int KKK1, int KKK2);

// ---- Post files (postfiles.cpp)

void post(cio::TextOut& con, const std::string& folder, int NCOL, int NROW, int NLAY,
          int JJJ1, int JJJ2, int III1, int III2, int KKK1, int KKK2, const float* DISR,
          const float* DISC, const float* DISL, float YTRANS, float ZTRANS,
          const float* CNEW, float CINACT, int nsol, const int* idzone,
          const std::vector<std::string>& pstfl, const std::vector<bool>& mpstfl,
          int naccep, int mxrct, int mxsol, const std::vector<int>& idrdx, int mxsb,
          int mxirp, const ReactionBase& irbase, const std::vector<int>& idmsol);

// ---- Main program (dialogue.cpp)

// The whole run: answers from `in`, prompts and messages to `con`, relative file
// names taken inside `folder` (empty: the working folder). Returns normally at
// a normal end; error stops leave through cio::stop (cio::StopRun) or cio::IoError.
// A requested state that is not found, when the user does not search again,
// ends the run through cio::stop(1).
void ostra(cio::TextIn& in, cio::TextOut& con, const std::string& folder = {});

// The output name of an answer: its first min(length, 12) characters and the
// extension, cut to 12 characters and filled with blanks.
std::string outputName(const std::string& name, const std::string& ext);

} // namespace ostra

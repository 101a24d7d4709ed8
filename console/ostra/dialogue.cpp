// OSTRA main program: start-up, then the request loop that picks a saved state,
// a window, an output kind, a solute or the redox zones and the output names,
// and has the writers write the output.

#include "Ostra.h"

#include "cio/NumberForms.h"
#include "cio/Program.h"
#include "cio/WorkArray.h"

#include <cmath>

namespace ostra {

namespace {

// The answers on standard input, one a line. The end of the input ends the run:
// no question is asked again once there is nothing left to read.
class Answers {
public:
    Answers(cio::TextIn& in, cio::TextOut& con) : in_(in), con_(con) {}

    void prompt(const std::vector<std::string>& lines)
    {
        for (const std::string& l : lines)
            con_.line(l);
        con_.flush();
    }

    std::string line()
    {
        std::string l;
        const cio::IoStat st = in_.readLine(l);
        if (st == cio::IoStat::End)
            endOfInput();
        if (st != cio::IoStat::Ok)
            throw cio::IoError(in_.describe(st));
        return l;
    }

    // A file name of `width` characters: the prompt is asked again while the
    // answer is blank; the name ends before the first blank.
    std::string fileName(const std::vector<std::string>& lines, std::size_t width)
    {
        for (;;) {
            prompt(lines);
            std::string l = line().substr(0, width);
            if (l.find_first_not_of(' ') == std::string::npos)
                continue;
            return l.substr(0, l.find(' '));
        }
    }

    bool yes()
    {
        const std::string l = line();
        return !l.empty() && (l[0] == 'Y' || l[0] == 'y');
    }

    // A numeric read with status: false when the answer cannot be read.
    template <class... A>
    bool numbers(A&... a)
    {
        const cio::IoStat st = in_.list(a...);
        if (st == cio::IoStat::End)
            endOfInput();
        return st == cio::IoStat::Ok;
    }

    // A numeric read without status: an unreadable answer ends the run.
    template <class... A>
    void mustNumbers(A&... a)
    {
        const cio::IoStat st = in_.list(a...);
        if (st == cio::IoStat::End)
            endOfInput();
        if (st != cio::IoStat::Ok)
            throw cio::IoError(in_.describe(st));
    }

private:
    [[noreturn]] void endOfInput()
    {
        throw cio::IoError("end of standard input while an answer is awaited");
    }

    cio::TextIn& in_;
    cio::TextOut& con_;
};

std::string rightAligned(const std::string& s, std::size_t width)
{
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

const std::string kInvalid = " Invalid input.  Please try again.";
const std::string kOutOfBound =
    " Specified Column, Row or Layer number out of bound.  Please try again.";

// One run of the program: the tables and files of start-up, the work array and
// the dialogue variables, which keep their values from one request to the next.
class Run {
public:
    Run(cio::TextIn& in, cio::TextOut& con, const std::string& folder)
        : ask(in, con), con(con), folder(folder)
    {
    }

    // Banner, databases, model files, work array and grid configuration.
    void startup();
    // The requests, until the user wants no other file.
    void requests();

private:
    void asksolutebase();
    void askreactionbase();
    void askucnfile();
    void askcnffile();
    void layout();
    void search();
    void rewindUcn();
    void asktime();
    void findstate();
    void searchagain();
    void askcorners();
    bool askcorner(const std::vector<std::string>& prompt, int& J, int& I, int& K);
    bool askformat();
    bool asksolute();
    void askgridsize();
    void askconcformat();
    void fillctemp();
    void askdatafile();
    void askpostfiles();
    bool askanother();
    bool askchangetime();
    bool askchangecorners();

    Answers ask;
    cio::TextOut& con;
    const std::string& folder;

    // Start-up tables and files.
    NameTable sname, rname;
    ReactionBase irbase;
    std::vector<int> idmsol = std::vector<int>(mxsb + 1, 0);
    std::vector<int> idsol = std::vector<int>(mxsol + 1, 0);
    std::vector<int> idrdx = std::vector<int>(mxsol + 1, 0);
    std::vector<std::string> pstfl = std::vector<std::string>(mxsol + 1, std::string(12, ' '));
    std::vector<bool> mpstfl = std::vector<bool>(mxsol + 1, false);
    cio::RecordReader ucn;
    cio::TextIn cnf;

    // The model and the work array X.
    int NCOL = 0, NROW = 0, NLAY = 0, nsol = 0, naccep = 0, iredox = 0;
    cio::WorkArray<float> X;
    cio::WorkArray<int> idzone;
    cio::WorkArray<float> zone, ctemp;
    float* DISR = nullptr;
    float* DISC = nullptr;
    float* DISL = nullptr;
    float* HTOP = nullptr;
    float* CNEW = nullptr;
    float* BUFF = nullptr;
    float CINACT = 0, YTRANS = 0, ZTRANS = 0;

    // Dialogue variables.
    float TIME0 = 0;
    int NT0 = 0, KS0 = 0, KP0 = 0;
    int JJJ1 = 0, III1 = 0, KKK1 = 0, JJJ2 = 0, III2 = 0, KKK2 = 0;
    int IFMT = 0, id = 0, msol = 0, ilog = 0, nxgrid = 0, nygrid = 0;
    std::int64_t nodes = 0;
    bool FOUND = false, ENDED = false;
};

void Run::startup()
{
    con.line(" PostFENMAR V1.0.  Quillot");
    con.line("");
    resetZoneTexts();
    asksolutebase();
    askreactionbase();
    CDRY = 1.0e30f;  // dry-cell value
    askucnfile();
    askcnffile();
    layout();
    getcnf(cnf, con, NCOL, NROW, NLAY, DISR, DISC, DISL, HTOP, BUFF, CINACT, YTRANS, ZTRANS,
           mxsol, nsol, idsol, idmsol, mxsb, naccep, idrdx);
}

// The solute properties database, read at once.
void Run::asksolutebase()
{
    const std::string name = ask.fileName({" Enter name of SOLUTE PROPERTIES DATABASE file: "}, 30);
    cio::TextIn db;
    db.mustOpen(cio::inFolder(folder, name));
    readSoluteDatabase(db, con, sname);
}

// The redox reaction database, read at once.
void Run::askreactionbase()
{
    const std::string name = ask.fileName({" Enter name of REDOX REACTION DATABASE file: "}, 30);
    cio::TextIn db;
    db.mustOpen(cio::inFolder(folder, name));
    readReactionDatabase(db, con, rname, irbase);
}

// The concentration file of the model run, open to the end of the run.
void Run::askucnfile()
{
    ucn.mustOpen(cio::inFolder(folder, ask.fileName({" Enter name of unformatted concentration file",
                                                     " saved after running FENMAR: "},
                                                    80)));
}

// The grid configuration file of the model run.
void Run::askcnffile()
{
    cnf.mustOpen(cio::inFolder(folder, ask.fileName({" Enter name of the model grid configuration file: "}, 80)));
}

// Layout of X, the model line and the size checks.
void Run::layout()
{
    std::int64_t ISUM = 0, LCDISR = 0, LCDISC = 0, LCDISL = 0, LCHTOP = 0, LCCNEW = 0, LCBUFF = 0;
    define(cnf, ISUM, NCOL, NROW, NLAY, LCDISR, LCDISC, LCDISL, LCHTOP, LCCNEW, LCBUFF, nsol,
           naccep, iredox);
    con.line(" The model consists of" + cio::formatI(NCOL, 5) + " Columns" + cio::formatI(NROW, 5) +
             " Rows," + cio::formatI(NLAY, 4) + " Layers, and" + cio::formatI(nsol, 5) + " Solutes");
    con.line("");
    checkModelSize(con, ISUM, NCOL, NROW, NLAY, nsol, naccep);

    X.assign(LENX);
    idzone.assign(MXZONE);
    zone.assign(MXZONE);
    ctemp.assign(MXTEMP);
    DISR = &X[LCDISR - 1];
    DISC = &X[LCDISC - 1];
    DISL = &X[LCDISL - 1];
    HTOP = &X[LCHTOP - 1];
    CNEW = &X[LCCNEW - 1];
    BUFF = &X[LCBUFF - 1];
}

// The total elapsed time, or the step numbers when the time is 0.
void Run::asktime()
{
    for (;;) {
        ask.prompt({" Specify total elapsed time at which contour map is needed",
                    " (enetr 0 to specify step number instead): "});
        if (ask.numbers(TIME0) && TIME0 >= 0)
            break;
        con.line(kInvalid);
    }
    if (TIME0 != 0)
        return;
    for (;;) {
        ask.prompt({" Specify number of Transport Step, Time Step, and Stress Period (Transport Step",
                    " is not used and can be given any number for MODFLOW file): "});
        if (ask.numbers(NT0, KS0, KP0) && KS0 >= 1 && KP0 >= 1)
            break;
        con.line(kInvalid);
    }
}

void Run::search()
{
    getucn(ucn, con, NCOL, NROW, NLAY, TIME0, NT0, KS0, KP0, ENDED, FOUND, CNEW, mxsol, nsol,
           idsol, idzone.data(), zone.data());
}

void Run::rewindUcn()
{
    if (!ucn.rewind())
        throw cio::IoError("cannot rewind \"" + ucn.name() + "\"");
}

// The first state: asks the time until the search finds it, or ends the run.
void Run::findstate()
{
    for (;;) {
        asktime();
        search();
        if (FOUND || !ENDED)
            return;
        con.line("");
        ask.prompt({" Cannot find the specified total elapsed time or step number.",
                    " Try again (Y/N)? "});
        if (!ask.yes())
            cio::stop(1);  // the requested state is not in the file
        rewindUcn();
    }
}

// A later state, searched on from where the last search stopped.
void Run::searchagain()
{
    asktime();
    for (;;) {
        search();
        if (FOUND || !ENDED)
            return;
        ask.prompt({" End of the unformatted file reached.   Re-search from the beginning (Y/N)? "});
        if (!ask.yes())
            cio::stop(1);
        rewindUcn();
    }
}

// One corner of the window; false (after the message) when it cannot be read or
// lies outside the model.
bool Run::askcorner(const std::vector<std::string>& prompt, int& J, int& I, int& K)
{
    ask.prompt(prompt);
    if (!ask.numbers(J, I, K)) {
        con.line(kInvalid);
        return false;
    }
    if (J < 1 || J > NCOL || I < 1 || I > NROW || K < 0 || K > NLAY) {
        con.line(kOutOfBound);
        return false;
    }
    return true;
}

// The starting and ending corners of the window.
void Run::askcorners()
{
    for (;;) {
        con.line("");
        if (!askcorner({" Specify starting column (J1), row (I1), layer (K1) indices of the contour map",
                        " (enter K1=0 to specify water table): "},
                       JJJ1, III1, KKK1))
            continue;
        while (!askcorner({" Specify ending column (J2), row (I2), layer (K2) indices of the contour map",
                           " (enter K2=0 to specify water table): "},
                          JJJ2, III2, KKK2)) {
        }
        if (JJJ1 > JJJ2 || III1 > III2 || KKK1 > KKK2) {
            con.line(" Starting indices must be < or = ending indices.  Please try again.");
            continue;
        }
        // The water table is a layer of its own: it cannot start a section.
        if (KKK1 == 0 && KKK2 > 0) {
            con.line(" Water table (K1=0) needs K2=0 as well.  Please try again.");
            continue;
        }
        return;
    }
}

// The data format (output kind). False when a grid file cannot show the window:
// the corners are to be asked again.
bool Run::askformat()
{
    for (;;) {
        ask.prompt({" Enter Data format ID (1=GRD, 2=DAT, 3=PST): "});
        if (ask.numbers(IFMT) && IFMT >= 1 && IFMT <= 3)
            break;
        con.line(" Input value must be between 1 and 3.  Please try again.");
    }
    if (IFMT == 1 && !gridWindowFits(JJJ1, JJJ2, III1, III2, KKK1, KKK2)) {
        con.line(" A contour map needs one layer, or one row or column over several layers.");
        con.line(" Please specify the corner indices again.");
        return false;
    }
    return true;
}

// The solute, or the redox zones (with the zone grid size for a grid file).
// False when a zone grid cannot be taken from the window: the corners are to be
// asked again.
bool Run::asksolute()
{
    for (;;) {
        con.line("");
        con.line(rightAligned("Solute ID", 10) + rightAligned("Solute Name", 20));
        for (int m = 1; m <= nsol; ++m)
            con.line(cio::formatI(idsol[m], 10) + sname[idsol[m]]);
        con.line(cio::formatI(mxsb + 1, 10) + rightAligned("Redox Zones", 20));
        con.line("");
        ask.prompt({" Enter Solute ID for Topo Contour Map: "});
        ask.mustNumbers(id);
        if (id >= 1 && id <= mxsb && idmsol[id] != 0) {
            msol = idmsol[id];
            nodes = std::int64_t(NCOL) * NROW * NLAY;
            return true;
        }
        if (id == mxsb + 1) {
            msol = -1;
            if (IFMT == 1) {
                if (!zoneGridWindowFits(NCOL, NROW, NLAY, JJJ1, JJJ2, III1, III2, KKK1, KKK2)) {
                    con.line(" A redox zone map needs a second column, row or layer after the");
                    con.line(" first of the map.  Please specify the corner indices again.");
                    return false;
                }
                askgridsize();
            }
            return true;
        }
        con.line(rightAligned("Solute No. ", 12) + cio::formatI(id, 10) +
                 " not included in model simulation.");
    }
}

// The size of the resampled zone grid.
void Run::askgridsize()
{
    for (;;) {
        con.line("");
        ask.prompt({" Enter NXGRID,NYGRID: "});
        ask.mustNumbers(nxgrid, nygrid);
        if (nxgrid >= 1 && nxgrid <= MXNXGRID && nygrid >= 1 && nygrid <= MXNYGRID)
            return;
        con.line(" NXGRID must be 1 to 2000 and NYGRID 1 to 100.  Please try again.");
    }
}

// Normal values or logarithms.
void Run::askconcformat()
{
    for (;;) {
        ask.prompt({" Concentration Format (1=normal, 2=log):  "});
        if (ask.numbers(ilog) && (ilog == 1 || ilog == 2))
            return;
        con.line(" Input value must be either 1 OR 2.  Please try again.");
    }
}

// The working copy of the chosen solute: floored, and as logarithms with ilog 2.
void Run::fillctemp()
{
    const float* block = CNEW + (msol - 1) * nodes;
    for (std::int64_t L = 0; L < nodes; ++L) {
        float v = block[L];
        if (v < cmin)
            v = cmin;
        if (ilog == 2)
            v = float(std::log10(double(v)));
        ctemp[L] = v;
    }
}

// The name of the grid or data file, then the file.
void Run::askdatafile()
{
    con.line("");
    const std::string answer =
        ask.fileName({" Enter name of output data file for generating contour map: "}, 80);
    const std::string fname = outputName(answer, IFMT == 1 ? ".grd" : ".dat");
    cio::TextOut IOUT;
    IOUT.mustCreate(cio::inFolder(folder, trimRight(fname)));
    if (IFMT == 1 && msol > 0) {
        topo1(IOUT, NCOL, NROW, NLAY, JJJ1, JJJ2, III1, III2, KKK1, KKK2, DISR, DISC, DISL,
              CNEW, CINACT, YTRANS, ZTRANS, nsol, msol, ilog, ctemp.data());
    } else if (IFMT == 1) {
        topo2(IOUT, NCOL, NROW, NLAY, JJJ1, JJJ2, III1, III2, KKK1, KKK2, DISR, DISC, DISL,
              YTRANS, ZTRANS, nsol, zone.data(), mxsol, nxgrid, nygrid);
    } else if (msol > 0) {
        grid1(IOUT, con, NCOL, NROW, NLAY, JJJ1, JJJ2, III1, III2, KKK1, KKK2, DISR, DISC,
              DISL, CNEW, BUFF, CINACT, YTRANS, ZTRANS, mxsol, nsol, idsol, idzone.data(),
              rname, mxrct, msol, ctemp.data());
    } else {
        grid2(IOUT, con, NCOL, NROW, NLAY, JJJ1, JJJ2, III1, III2, KKK1, KKK2, DISR, DISC,
              DISL, YTRANS, ZTRANS, nsol, idzone.data(), naccep, mxrct, mxsol, idrdx, rname);
    }
}

// One post file name for each electron acceptor (blank: none), then the files.
void Run::askpostfiles()
{
    for (int i = 1; i <= naccep; ++i) {
        con.line("");
        ask.prompt({" " + rname[idrdx[i]] + " redox zone file name: "});
        const std::string answer = ask.line().substr(0, 80);
        const std::string name = answer.substr(0, answer.find(' '));
        mpstfl[i] = !name.empty();
        if (mpstfl[i])
            pstfl[i] = outputName(name, ".pst");
    }
    post(con, folder, NCOL, NROW, NLAY, JJJ1, JJJ2, III1, III2, KKK1, KKK2, DISR, DISC,
         DISL, YTRANS, ZTRANS, CNEW, CINACT, nsol, idzone.data(), pstfl, mpstfl, naccep,
         mxrct, mxsol, idrdx, mxsb, mxirp, irbase, idmsol);
}

// Yes/no: another file, another state, other corners.
bool Run::askanother()
{
    ask.prompt({" Create another data or contour file (Y/N)? "});
    return ask.yes();
}

bool Run::askchangetime()
{
    ask.prompt({" Change total elapsed time or step number (Y/N)? "});
    return ask.yes();
}

bool Run::askchangecorners()
{
    ask.prompt({" Change corner indices of the contour map (Y/N)? "});
    return ask.yes();
}

// The first request asks the time and the corners; a later one asks again only
// what the user wants to change. A window that the chosen output cannot show
// has its corners asked again.
void Run::requests()
{
    findstate();
    bool corners = true;
    for (;;) {
        if (corners)
            askcorners();
        corners = true;
        if (!askformat())
            continue;
        if (IFMT != 3) {
            if (!asksolute())
                continue;
            if (msol > 0) {
                askconcformat();
                fillctemp();
            }
            askdatafile();
        } else {
            askpostfiles();
        }

        if (!askanother())
            return;
        if (askchangetime())
            searchagain();
        corners = askchangecorners();
    }
}

} // namespace

std::string outputName(const std::string& name, const std::string& ext)
{
    std::string s = name.substr(0, 12) + ext;
    s.resize(12, ' ');
    return s;
}

void ostra(cio::TextIn& in, cio::TextOut& con, const std::string& folder)
{
    Run run(in, con, folder);
    run.startup();
    run.requests();
}

} // namespace ostra

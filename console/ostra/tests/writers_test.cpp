// Data files, grid files and post files written from a loaded model.

#include "Fixture.h"

#include "cio/AsciiGrid.h"
#include "cio/NumberForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ostratest;

namespace {

// A model configuration read by define and getcnf, with a state of its own.
struct Loaded {
    Model m;
    std::vector<float> X;
    // The constructor points these into X, so X must not be resized once they are set.
    float *DISR, *DISC, *DISL, *CNEW, *BUFF;
    float CINACT = 0, YTRANS = 0, ZTRANS = 0;
    std::vector<int> idsol, idrdx, idmsol = std::vector<int>(ostra::mxsb + 1, 0);
    std::vector<int> idzone = std::vector<int>(ostra::MXZONE, 0);
    std::vector<float> zone = std::vector<float>(ostra::MXZONE, 0.0f);
    std::vector<float> ctemp = std::vector<float>(ostra::MXTEMP, 0.0f);
    // rname and irbase cover IDs 0 to mxrct with blank names and zero pairs. Tests fill in only
    // the IDs they need.
    ostra::NameTable rname = ostra::NameTable(ostra::mxrct + 1, std::string(20, ' '));
    ostra::ReactionBase irbase = ostra::ReactionBase(ostra::mxrct + 1, {0, 0});
    std::string folder;

    Loaded(const Model& model, const std::string& tag) : m(model)
    {
        folder = makeTempFolder(tag);
        // CDRY and the zone texts are process-wide. CDRY is the value the tests use for dry cells,
        // and the zone text of one file carries into the next, so each Loaded starts from the same
        // state.
        ostra::CDRY = 1.0e30f;
        ostra::resetZoneTexts();
        Result r = capture([&](cio::TextOut& con) {
            cio::TextIn cnf;
            // The model's configuration text goes through define and getcnf, laying out X as the
            // run does.
            cnf.attachText(m.cnfText());
            std::int64_t ISUM, LCDISR, LCDISC, LCDISL, LCHTOP, LCCNEW, LCBUFF;
            int NCOL, NROW, NLAY, nsol, naccep, iredox;
            ostra::define(cnf, ISUM, NCOL, NROW, NLAY, LCDISR, LCDISC, LCDISL, LCHTOP, LCCNEW,
                          LCBUFF, nsol, naccep, iredox);
            X.assign(ISUM, 0.0f);
            DISR = &X[LCDISR - 1];
            DISC = &X[LCDISC - 1];
            DISL = &X[LCDISL - 1];
            CNEW = &X[LCCNEW - 1];
            BUFF = &X[LCBUFF - 1];
            ostra::getcnf(cnf, con, NCOL, NROW, NLAY, DISR, DISC, DISL, &X[LCHTOP - 1], BUFF,
                          CINACT, YTRANS, ZTRANS, ostra::mxsol, nsol, idsol, idmsol, ostra::mxsb,
                          naccep, idrdx);
        });
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
    std::int64_t at(int J, int I, int K) const { return ostra::cellIndex(m.ncol, m.nrow, J, I, K); }
    // Solute msol counts from 1, and its block starts (msol - 1) x nodes into CNEW.
    float& conc(int msol, int J, int I, int K) { return CNEW[(msol - 1) * m.nodes() + at(J, I, K)]; }
    // ctemp as the dialogue fills it: solute msol, floored, logarithms on request.
    void fillTemp(int msol, bool log = false)
    {
        for (int c = 0; c < m.nodes(); ++c) {
            // Values below cmin are raised to cmin. A concentration of 0 then prints as
            // 0.100000E-29, and its logarithm as -30.
            float v = std::max(CNEW[(msol - 1) * m.nodes() + c], ostra::cmin);
            ctemp[c] = log ? float(std::log10(double(v))) : v;
        }
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }

    // grid1 writes the window's ctemp values with their coordinates and zone text. The console
    // output and the stop status are captured.
    Result grid1(const std::string& name, int J1, int J2, int I1, int I2, int K1, int K2, int msol = 1)
    {
        return capture([&](cio::TextOut& con) {
            cio::TextOut out;
            out.mustCreate(path(name));
            ostra::grid1(out, con, m.ncol, m.nrow, m.nlay, J1, J2, I1, I2, K1, K2, DISR, DISC, DISL,
                         CNEW, BUFF, CINACT, YTRANS, ZTRANS, ostra::mxsol, m.nsol(), idsol,
                         idzone.data(), rname, ostra::mxrct, msol, ctemp.data());
        });
    }
    // grid2 writes each cell's zone number and text in place of a value.
    Result grid2(const std::string& name, int J1, int J2, int I1, int I2, int K1, int K2)
    {
        return capture([&](cio::TextOut& con) {
            cio::TextOut out;
            out.mustCreate(path(name));
            ostra::grid2(out, con, m.ncol, m.nrow, m.nlay, J1, J2, I1, I2, K1, K2, DISR, DISC, DISL,
                         YTRANS, ZTRANS, m.nsol(), idzone.data(), int(m.idrdx.size()), ostra::mxrct,
                         ostra::mxsol, idrdx, rname);
        });
    }
    // topo1 and topo2 write grid files and return their text. topo2 resamples the zones onto nx by
    // ny nodes.
    std::string topo1(int J1, int J2, int I1, int I2, int K1, int K2, int msol = 1)
    {
        cio::TextOut out;
        out.mustCreate(path("t1.grd"));
        ostra::topo1(out, m.ncol, m.nrow, m.nlay, J1, J2, I1, I2, K1, K2, DISR, DISC, DISL, CNEW,
                     CINACT, YTRANS, ZTRANS, m.nsol(), msol, 1, ctemp.data());
        return readText(path("t1.grd"));
    }
    std::string topo2(int J1, int J2, int I1, int I2, int K1, int K2, int nx, int ny)
    {
        cio::TextOut out;
        out.mustCreate(path("t2.grd"));
        ostra::topo2(out, m.ncol, m.nrow, m.nlay, J1, J2, I1, I2, K1, K2, DISR, DISC, DISL, YTRANS,
                     ZTRANS, m.nsol(), zone.data(), ostra::mxsol, nx, ny);
        return readText(path("t2.grd"));
    }
    Result post(const std::vector<std::string>& names, int J1, int J2, int I1, int I2, int K1, int K2)
    {
        // pstfl and mpstfl are indexed by acceptor position from 1. An empty name leaves that
        // acceptor without a file.
        std::vector<std::string> pstfl(ostra::mxsol + 1, std::string(12, ' '));
        std::vector<bool> mpstfl(ostra::mxsol + 1, false);
        for (std::size_t l = 0; l < names.size(); ++l) {
            mpstfl[l + 1] = !names[l].empty();
            if (mpstfl[l + 1])
                pstfl[l + 1] = ostra::outputName(names[l], ".pst");
        }
        return capture([&](cio::TextOut& con) {
            ostra::post(con, folder, m.ncol, m.nrow, m.nlay, J1, J2, I1, I2, K1, K2, DISR, DISC,
                        DISL, YTRANS, ZTRANS, CNEW, CINACT, m.nsol(), idzone.data(), pstfl, mpstfl,
                        int(m.idrdx.size()), ostra::mxrct, ostra::mxsol, idrdx, ostra::mxsb,
                        ostra::mxirp, irbase, idmsol);
        });
    }
};

Model threeByTwo()
{
    Model m;
    m.ncol = 3;
    m.nrow = 2;
    m.delr = {10, 20, 30};  // centres 5, 20, 45
    m.delc = {4, 6};        // centres 2, 7; YTRANS 10
    return m;
}

} // namespace

TEST(DataFile, RowOfTheModelGivesOneLinePerColumn)
{
    Loaded d(threeByTwo(), "dat-row");
    d.rname[5] = "IRON REDUCTION      ";
    d.conc(1, 1, 1, 1) = 12.3456f;
    d.conc(1, 2, 1, 1) = 0.0f;
    d.conc(1, 3, 1, 1) = 2.0f;
    d.idzone[d.at(1, 1, 1)] = -1;
    d.idzone[d.at(2, 1, 1)] = 0;
    d.idzone[d.at(3, 1, 1)] = 5;
    d.fillTemp(1);
    Result res = d.grid1("S01_0001.DAT", 1, 3, 1, 1, 1, 1);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, "");
    // x is the column centre, and y is YTRANS less the row centre, 10 - 2 = 8. Zone code -1 prints
    // N/A, 0 prints Insufficient EAs, and a positive code prints its reaction's name. The 0
    // concentration shows the floored cmin.
    EXPECT_EQ(readText(d.path("S01_0001.DAT")),
              "      5.00      8.00   0.123456E+02                 N/A\n"
              "     20.00      8.00   0.100000E-29    Insufficient EAs\n"
              "     45.00      8.00   0.200000E+01IRON REDUCTION      \n");
    d.fillTemp(1, true);
    d.grid1("log.dat", 1, 2, 1, 1, 1, 1);
    // log10(12.3456) = 1.09151, and the floored 0 gives -30.
    EXPECT_EQ(readText(d.path("log.dat")),
              "      5.00      8.00   0.109151E+01                 N/A\n"
              "     20.00      8.00  -0.300000E+02    Insufficient EAs\n");
}

TEST(DataFile, ZoneTextStartsBlankAndRepeatsForCodesBelowMinusOne)
{
    Model m = threeByTwo();
    m.ncol = 4;
    m.delr = {10, 10, 10, 10};
    Loaded d(m, "dat-zone");
    d.rname[5] = "IRON REDUCTION      ";
    // Row 1 has codes -2, 5, -2, 9 and row 2 has -7, -1, -3, 0. A code below -1 repeats the last
    // text written, which starts blank, and reaction 9's name is blank.
    const int codes[] = {-2, 5, -2, 9, -7, -1, -3, 0};
    for (int J = 1; J <= 4; ++J) {
        d.idzone[d.at(J, 1, 1)] = codes[J - 1];
        d.idzone[d.at(J, 2, 1)] = codes[J + 3];
    }
    d.fillTemp(1);
    d.grid1("z.dat", 1, 4, 1, 2, 1, 1);
    std::vector<std::string> ls = lines(readText(d.path("z.dat")));
    ASSERT_EQ(ls.size(), 8u);
    const std::string expect[] = {"                    ", "IRON REDUCTION      ",
                                  "IRON REDUCTION      ", "                    ",
                                  "                    ", "                 N/A",
                                  "                 N/A", "    Insufficient EAs"};
    for (int n = 0; n < 8; ++n) {
        // 35 columns of numbers, then 20 of zone text.
        ASSERT_EQ(ls[n].size(), 55u);
        EXPECT_EQ(ls[n].substr(35), expect[n]) << n;
    }
    // The text carries over to the next file.
    d.idzone[d.at(1, 1, 1)] = -2;
    d.grid1("z2.dat", 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(readText(d.path("z2.dat")).substr(35, 20), "    Insufficient EAs");
}

TEST(DataFile, ViewsOfTheWindow)
{
    Model m;
    m.ncol = 6;
    m.nrow = 8;
    m.nlay = 3;
    m.delr = {10, 10, 10, 10, 10, 10};
    m.delc = {10, 10, 10, 10, 10, 10, 10, 10};  // YTRANS 80
    m.cinact = -999.0f;
    Loaded d(m, "dat-views");
    for (int K = 1; K <= 3; ++K)
        for (int I = 1; I <= 8; ++I)
            for (int J = 1; J <= 6; ++J)
                d.conc(1, J, I, K) = float(100 * K + 10 * I + J);
    // Water table: inactive then dry on top of the third layer.
    d.conc(1, 2, 1, 1) = -999.0f;
    d.conc(1, 2, 1, 2) = 1.0e30f;
    d.idzone[d.at(2, 1, 1)] = -1;
    d.idzone[d.at(2, 1, 3)] = 0;
    d.fillTemp(1);

    auto values = [&](const std::string& name) {
        std::vector<std::string> v;
        for (const std::string& l : lines(readText(d.path(name))))
            v.push_back(l.substr(0, 35));
        return v;
    };
    // K1 = K2 = 0 asks for the water table. Column 2 of row 1 passes the inactive top and the dry
    // second layer and shows 312 from layer 3. Its text, N/A, is the code set at layer 1, not the
    // 0 set at layer 3. y is 80 - 5 = 75.
    d.grid1("wt.dat", 1, 2, 1, 1, 0, 0);
    EXPECT_EQ(values("wt.dat"), (std::vector<std::string>{
                                    "      5.00     75.00   0.111000E+03",
                                    "     15.00     75.00   0.312000E+03"}));
    EXPECT_EQ(lines(readText(d.path("wt.dat"))).at(1).substr(35), "                 N/A");

    // Layers 1 to 3 of column 5, row 7: a row section of three lines.
    d.grid1("rs.dat", 5, 5, 7, 7, 1, 3);
    // x is the column centre, 45, and the second coordinate falls by 5 from layer to layer.
    EXPECT_EQ(values("rs.dat"), (std::vector<std::string>{
                                    "     45.00     97.50   0.175000E+03",
                                    "     45.00     92.50   0.275000E+03",
                                    "     45.00     87.50   0.375000E+03"}));
    // Column section: rows within each layer.
    d.grid1("cs.dat", 4, 4, 2, 3, 2, 3);
    // In a column section the first coordinate is YTRANS less the row centre, so rows 2 and 3 give
    // 80 - 15 = 65 and 80 - 25 = 55.
    EXPECT_EQ(values("cs.dat"), (std::vector<std::string>{
                                    "     65.00     92.50   0.224000E+03",
                                    "     55.00     92.50   0.234000E+03",
                                    "     65.00     87.50   0.324000E+03",
                                    "     55.00     87.50   0.334000E+03"}));
    // Several rows, columns and layers: a file without lines.
    d.grid1("none.dat", 1, 3, 1, 2, 1, 2);
    // The file is still created, only left empty.
    EXPECT_TRUE(fileExists(d.path("none.dat")));
    EXPECT_EQ(readText(d.path("none.dat")), "");
    d.grid2("none2.dat", 1, 3, 1, 2, 1, 2);
    EXPECT_EQ(readText(d.path("none2.dat")), "");
}

TEST(DataFile, WideCoordinatesFillTheirFieldWithAsterisks)
{
    Model m = threeByTwo();
    m.delr = {24691357.8f, 2.0f, 2.0f};
    Loaded d(m, "dat-wide");
    d.fillTemp(1);
    d.grid1("w.dat", 1, 1, 1, 1, 1, 1);
    const std::string l = readText(d.path("w.dat"));
    // The first centre, half of 24691357.8, does not fit the ten-column field and prints as
    // asterisks. The line keeps its 55 columns plus the newline.
    EXPECT_EQ(l.substr(0, 20), "**********      8.00");
    EXPECT_EQ(l.size(), 56u);
}

TEST(DataFile, ZoneNumbersAreAcceptorPositions)
{
    Model m = threeByTwo();
    m.ncol = 4;
    m.delr = {10, 10, 10, 10};
    m.idrdx = {3, 5, 7};
    Loaded d(m, "dat-zones");
    d.rname[5] = "SULFATE             ";
    // Reactions 3, 5 and 7 are the acceptors. Code 5 is written as 2, its position. Code 4 is no
    // acceptor and gives 0 with reaction 4's blank name, while -1 and 0 keep their texts.
    const int codes[] = {5, 4, -1, 0};
    for (int J = 1; J <= 4; ++J)
        d.idzone[d.at(J, 1, 1)] = codes[J - 1];
    d.grid2("zones.dat", 1, 4, 1, 1, 1, 1);
    EXPECT_EQ(readText(d.path("zones.dat")),
              "      5.00      8.00         2SULFATE             \n"
              "     15.00      8.00         0                    \n"
              "     25.00      8.00        -1                 N/A\n"
              "     35.00      8.00         0    Insufficient EAs\n");

    // When the same reaction appears twice, the later position, 2, is written.
    m.idrdx = {5, 5};
    Loaded e(m, "dat-zones2");
    e.idzone[e.at(1, 1, 1)] = 5;
    e.grid2("z.dat", 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(readText(e.path("z.dat")).substr(20, 10), "         2");
}

TEST(DataFile, ZoneCodeAbove302IsRefused)
{
    Loaded d(threeByTwo(), "dat-303");
    // A zone code above 302 inside the window stops grid1, grid2 and post with status 1, and grid1
    // leaves its file empty.
    d.idzone[d.at(2, 1, 1)] = 303;
    d.fillTemp(1);
    Result a = d.grid1("a.dat", 1, 3, 1, 1, 1, 1);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.out, "\n Redox zone code       303 of cell     2     1     1 above 302.\n");
    EXPECT_EQ(readText(d.path("a.dat")), "");
    Result b = d.grid2("b.dat", 1, 3, 1, 1, 1, 1);
    EXPECT_EQ(b.status, 1);
    Result c = d.post({"p"}, 1, 3, 1, 1, 1, 1);
    EXPECT_EQ(c.status, 1);
    // Cells outside the window do not count.
    EXPECT_EQ(d.grid1("c.dat", 1, 1, 1, 2, 1, 1).status, 0);
}

namespace {

std::string f(float v) { return cio::listReal(v); }

// Grid file text from its header values and rows.
std::string grid(int nx, int ny, std::vector<float> hdr, const std::vector<std::vector<float>>& rows)
{
    // Builds DSAA text: the node counts, then the header values (x range, y range, value range),
    // then one line per grid row.
    std::string s = "DSAA\n " + std::to_string(nx) + " " + std::to_string(ny);
    for (float v : hdr)
        s += " " + f(v);
    s += "\n";
    for (const auto& row : rows) {
        s += " ";
        for (std::size_t i = 0; i < row.size(); ++i)
            s += (i ? " " : "") + f(row[i]);
        s += "\n";
    }
    return s;
}

Model fiveByFour()
{
    Model m;
    m.ncol = 5;
    m.nrow = 4;
    m.nlay = 3;
    m.delr = {2, 2, 2, 2, 2};       // centres 1, 3, 5, 7, 9
    m.delc = {10, 10, 10, 10};      // centres 5 .. 35, YTRANS 40
    m.cinact = -1.0f;
    return m;
}

void fillCells(Loaded& d)
{
    // Each cell gets 100 K + 10 I + J, so a value names its layer, row and column.
    for (int K = 1; K <= d.m.nlay; ++K)
        for (int I = 1; I <= d.m.nrow; ++I)
            for (int J = 1; J <= d.m.ncol; ++J)
                d.conc(1, J, I, K) = float(100 * K + 10 * I + J);
}

} // namespace

TEST(GridFile, PlanViewOfOneLayer)
{
    Loaded d(fiveByFour(), "grd-plan");
    fillCells(d);
    d.conc(1, 4, 3, 2) = -1.0f;  // inactive: blank, not counted
    d.fillTemp(1);
    const float B = cio::gridBlankValue();
    // Rows start in the south: row 4 lies at y = 40 - 35 = 5 and comes first. The inactive cell
    // prints as the blank value and stays out of the value range 223 to 245.
    EXPECT_EQ(d.topo1(3, 5, 2, 4, 2, 2),
              grid(3, 3, {5, 9, 5, 25, 223, 245},
                   {{243, 244, 245}, {233, B, 235}, {223, 224, 225}}));
    // One cell; one row of a layer is a plan view, not a row section.
    EXPECT_EQ(d.topo1(2, 2, 3, 3, 1, 1), grid(1, 1, {3, 3, 15, 15, 132, 132}, {{132}}));
    EXPECT_EQ(d.topo1(1, 2, 4, 4, 3, 3), grid(2, 1, {1, 3, 5, 5, 341, 342}, {{341, 342}}));
}

TEST(GridFile, WaterTableTakesTheFirstWetLayer)
{
    Loaded d(fiveByFour(), "grd-wt");
    fillCells(d);
    d.conc(1, 1, 1, 1) = 1.0e30f;  // dry, dry, wet
    d.conc(1, 1, 1, 2) = 1.0e30f;
    d.conc(1, 2, 1, 1) = -1.0f;    // inactive, dry, inactive: blank
    d.conc(1, 2, 1, 2) = 1.0e30f;
    d.conc(1, 2, 1, 3) = -1.0f;
    d.conc(1, 3, 1, 1) = -1.0f;    // down to the bottom layer, which is wet
    d.conc(1, 3, 1, 2) = -1.0f;
    d.fillTemp(1);
    const float B = cio::gridBlankValue();
    // Column 1 passes two dry layers to 311. Column 2 has no wet active layer and is blank. Column
    // 3 is active only at the bottom, giving 313, and column 4 is wet at the top, giving 114.
    EXPECT_EQ(d.topo1(1, 4, 1, 1, 0, 0), grid(4, 1, {1, 7, 35, 35, 114, 313}, {{311, B, 313, 114}}));
}

TEST(GridFile, SectionsRunFromTheBottomLayer)
{
    Model m = fiveByFour();
    m.htop.assign(20, 100.0f);
    m.dz.assign(60, 4.0f);  // centres at 98, 94, 90
    Loaded d(m, "grd-sect");
    fillCells(d);
    d.fillTemp(1);
    // Section rows start from the bottom layer, so depth 90 and values 332 to 334 come first. x
    // runs over columns 2 to 4, at centres 3 to 7.
    EXPECT_EQ(d.topo1(2, 4, 3, 3, 1, 3),
              grid(3, 3, {3, 7, 90, 98, 132, 334},
                   {{332, 333, 334}, {232, 233, 234}, {132, 133, 134}}));
    // A column section lays the rows along x at YTRANS less their centres: rows 3, 2 and 1 sit at
    // 15, 25 and 35, so row 3 comes first.
    EXPECT_EQ(d.topo1(5, 5, 1, 3, 2, 3),
              grid(3, 2, {15, 35, 90, 94, 215, 335}, {{335, 325, 315}, {235, 225, 215}}));
    // Logarithms: a concentration of 0 is written as -30.
    d.conc(1, 5, 1, 2) = 0.0f;
    d.fillTemp(1, true);
    const float lg = float(std::log10(315.0));
    // One column and one row over layers 2 and 3. The bottom value, log10(315), comes first, then
    // -30 for the floored zero above it.
    EXPECT_EQ(d.topo1(5, 5, 1, 1, 2, 3), grid(1, 2, {9, 9, 90, 94, -30, lg}, {{lg}, {-30}}));
    // Every node blank.
    fillCells(d);
    for (int K = 1; K <= 3; ++K)
        d.conc(1, 1, 1, K) = -1.0f;
    const float B = cio::gridBlankValue();
    // With no node set, the value range keeps its starting extremes, 1e30 and -1e30.
    EXPECT_EQ(d.topo1(1, 1, 1, 1, 1, 3),
              grid(1, 3, {1, 1, 90, 98, 1.0e30f, -1.0e30f}, {{B}, {B}, {B}}));
}

TEST(GridFile, ZoneGridResamplesTheBlocks)
{
    Model m = fiveByFour();
    m.delr = {10, 10, 10, 10, 10};  // centres 5 .. 45
    Loaded d(m, "grd-zone");
    // The layer 1 zone of cell (J, I) is 10 I + J.
    for (int I = 1; I <= 4; ++I)
        for (int J = 1; J <= 5; ++J)
            d.zone[d.at(J, I, 1)] = float(10 * I + J);
    // Two columns of width 10 with four nodes: the node at 10 lies on the face.
    EXPECT_EQ(d.topo2(1, 2, 3, 3, 1, 1, 4, 1),
              grid(4, 1, {0, 20, 10, 20, 31, 32}, {{31, 31, 32, 32}}));
    // The last row has no second row for the block size: nothing is resampled.
    const std::string noView = d.topo2(1, 2, 4, 4, 1, 1, 4, 1);
    EXPECT_EQ(noView.substr(0, 10), "DSAA\n 0 0 ");
    EXPECT_EQ(lines(noView).size(), 2u);
    // Ten nodes over a plan view of 2 x 2 cells: rows south to north.
    EXPECT_EQ(d.topo2(2, 3, 1, 2, 0, 0, 2, 2),
              grid(2, 2, {10, 30, 20, 40, 12, 23}, {{22, 23}, {12, 13}}));
    // Five columns and two nodes: each node moves on by one column at most.
    EXPECT_EQ(d.topo2(1, 5, 1, 1, 1, 1, 2, 1),
              grid(2, 1, {0, 50, 30, 40, 11, 15}, {{11, 12}}));
}

TEST(GridFile, ZoneGridNeverLeavesTheWindow)
{
    Model m = fiveByFour();
    m.ncol = 3;
    m.nrow = 2;
    m.nlay = 1;
    m.delr = {10, 10, 40};  // centres 5, 15, 40: later cells larger than the first pair
    m.delc = {10, 10};
    Loaded d(m, "grd-zone-edge");
    for (int J = 1; J <= 3; ++J)
        d.zone[d.at(J, 1, 1)] = 2000.0f + J;
    // Nodes at 30 and 40 step past the third column: they keep the last block.
    EXPECT_EQ(lines(d.topo2(1, 3, 1, 1, 1, 1, 9, 1)).at(2),
              " 2001.00000 2001.00000 2002.00000 2002.00000 2003.00000 2003.00000 2003.00000 "
              "2003.00000 2003.00000");
    EXPECT_NE(lines(d.topo2(1, 3, 1, 1, 1, 1, 9, 1)).at(1).find(" 1000.00000 2003.00000"), std::string::npos);
    // With three columns and two rows, a plan view fits only while its window starts before the
    // last column and the last row. The section over layers 1 to 2 takes the last row, but not a
    // lone last column.
    EXPECT_TRUE(ostra::zoneGridWindowFits(3, 2, 2, 2, 3, 1, 1, 1, 1));
    EXPECT_FALSE(ostra::zoneGridWindowFits(3, 2, 2, 3, 3, 1, 1, 1, 1));  // last column
    EXPECT_FALSE(ostra::zoneGridWindowFits(3, 2, 2, 1, 3, 2, 2, 1, 1));  // last row
    EXPECT_TRUE(ostra::zoneGridWindowFits(3, 2, 2, 1, 3, 2, 2, 1, 2));   // row section
    EXPECT_FALSE(ostra::zoneGridWindowFits(3, 2, 2, 3, 3, 2, 2, 1, 2));
    EXPECT_FALSE(ostra::zoneGridWindowFits(3, 2, 2, 1, 3, 1, 2, 1, 2));  // no view
    EXPECT_FALSE(ostra::gridWindowFits(1, 3, 1, 2, 1, 2));
}

TEST(PostFile, CellsGoToTheFileOfTheirZone)
{
    Model m = fiveByFour();
    m.nlay = 1;
    m.idsol = {4, 6, 8};
    m.idrdx = {10, 20, 30};
    Loaded d(m, "post");
    // Each acceptor reaction's first integer names its acceptor solute. Reactions 10, 20 and 30
    // point at solutes 4, 6 and 8, the model's first, second and third.
    d.irbase[10][0] = 4;
    d.irbase[20][0] = 6;
    d.irbase[30][0] = 8;
    const int codes[] = {10, 20, 30, -1, 0};
    for (int J = 1; J <= 5; ++J)
        d.idzone[d.at(J, 2, 1)] = codes[J - 1];
    d.conc(1, 1, 2, 1) = 12.3456f;
    d.conc(3, 3, 2, 1) = -0.5f;
    // The second acceptor has no file, so the cell with code 20 is written nowhere, and neither
    // are the cells with -1 and 0.
    Result r = d.post({"first", "", "third"}, 1, 5, 2, 2, 1, 1);
    EXPECT_EQ(r.status, 0) << r.out;
    // One console line per cell written: column, row and layer, then (in these cases) the acceptor
    // position and its solute's place in the model.
    EXPECT_EQ(r.out, " 1 2 1 1 1\n 3 2 1 3 3\n");
    // Each line holds x (the column centre), y (40 - 15 = 25 for row 2) and the acceptor solute's
    // concentration.
    EXPECT_EQ(readText(d.path("first.pst")), "      1.0000     25.0000    0.12346E+02\n");
    EXPECT_EQ(readText(d.path("third.pst")), "      5.0000     25.0000   -0.50000E+00\n");
    EXPECT_FALSE(fileExists(d.path("second.pst")));

    // Two acceptors of one reaction: the later file takes the cells.
    d.idrdx[2] = 10;
    r = d.post({"first", "second"}, 1, 5, 2, 2, 1, 1);
    EXPECT_EQ(r.out, " 1 2 1 2 1\n");
    // The first acceptor's file is written again, this time empty.
    EXPECT_EQ(readText(d.path("first.pst")), "");
    EXPECT_EQ(readText(d.path("second.pst")), "      1.0000     25.0000    0.12346E+02\n");

    // Two acceptors given one file name write into the one file.
    d.idrdx[2] = 20;
    // Names that differ only in case go to one file, same.pst, in cell order.
    r = d.post({"same", "SAME"}, 1, 5, 2, 2, 1, 1);
    EXPECT_EQ(r.out, " 1 2 1 1 1\n 2 2 1 2 2\n");
    EXPECT_EQ(readText(d.path("same.pst")),
              "      1.0000     25.0000    0.12346E+02\n"
              "      3.0000     25.0000    0.00000E+00\n");
}

TEST(PostFile, ViewsAndTheWaterTable)
{
    Model m = fiveByFour();
    m.nlay = 4;
    m.idrdx = {7};
    m.htop.assign(20, 50.0f);
    m.dz.assign(80, 2.0f);  // centres 49, 47, 45, 43
    Loaded d(m, "post-views");
    d.irbase[7][0] = 1;
    // Every cell is in zone 7, and reaction 7's acceptor solute is the model's first.
    for (int c = 0; c < m.nodes(); ++c)
        d.idzone[c] = 7;
    // Plan view of one column: x is the column's centre on every line.
    d.post({"plan"}, 2, 2, 1, 3, 2, 2);
    std::vector<std::string> ls = lines(readText(d.path("plan.pst")));
    ASSERT_EQ(ls.size(), 3u);
    for (const std::string& l : ls)
        EXPECT_EQ(l.substr(0, 12), "      3.0000");
    // One column and one row over layers 1 to 4: a column section.
    Result r = d.post({"col"}, 2, 2, 3, 3, 1, 4);
    ls = lines(readText(d.path("col.pst")));
    ASSERT_EQ(ls.size(), 4u);
    // The first coordinate is the row's 40 - 25 = 15, and the second is the layer centre.
    EXPECT_EQ(ls[0].substr(0, 24), "     15.0000     49.0000");
    EXPECT_EQ(ls[3].substr(0, 24), "     15.0000     43.0000");
    // The console gets one line per cell, as the file does.
    EXPECT_EQ(lines(r.out).size(), 4u);
    // Rows, columns and layers all several: console lines, no file lines.
    r = d.post({"none"}, 1, 2, 1, 2, 1, 2);
    // All 2 x 2 x 2 cells print to the console, though no line reaches the file.
    EXPECT_EQ(lines(r.out).size(), 8u);
    EXPECT_EQ(readText(d.path("none.pst")), "");
    // The water table has no cells of its own.
    r = d.post({"wt"}, 1, 5, 1, 4, 0, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readText(d.path("wt.pst")), "");
}

TEST(PostFile, AcceptorsWithoutASoluteAreRefused)
{
    Model m = fiveByFour();
    m.nlay = 1;
    m.idsol = {4};
    m.idrdx = {10, 20};
    Loaded d(m, "post-refuse");
    d.irbase[10][0] = 4;
    // Reaction without a database entry.
    Result r = d.post({"a", "b"}, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n Reaction   20 of electron acceptor  2 has no acceptor solute in the redox reaction database.\n");
    EXPECT_FALSE(fileExists(d.path("a.pst")));
    // Acceptor solute not in the model.
    d.irbase[20][0] = 5;
    r = d.post({"a", "b"}, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(r.status, 1);
    // Solute 5 is not among the model's IDs.
    EXPECT_EQ(r.out, "\n Solute No.    5 of electron acceptor  2 not included in model simulation.\n");
    // Without a file for that acceptor nothing of it is used.
    r = d.post({"a", ""}, 1, 1, 1, 1, 1, 1);
    // Only acceptors that are given a file are checked.
    EXPECT_EQ(r.status, 0);
}

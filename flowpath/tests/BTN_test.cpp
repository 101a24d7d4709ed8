// Basic transport input: heading, sizes, flags, array layout, grid arrays and
// the derived cell centres.
#include "BTN.h"
#include "VeskTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vesk;
using namespace vesk::test;

namespace {

// Control record with read flag 103 and print code -1: the array follows on the next line in free
// form and is not printed.
const std::string kFree = "       103         0" + std::string(20, ' ') + "        -1\n";

// Control record with read flag 0, so the whole array takes the constant. The value and the print
// code must each fit in 10 columns.
std::string realCtl(const std::string& value, int iprn = 0)
{
    std::string v = std::string(10 - value.size(), ' ') + value;
    std::string p = std::to_string(iprn);
    return "         0" + v + "            (8F10.0)" + std::string(10 - p.size(), ' ') + p + "\n";
}

// Integer counterpart of realCtl: read flag 0, the constant, format (15I5), print code 0.
std::string intCtl(const std::string& value)
{
    return "         0" + std::string(10 - value.size(), ' ') + value + "              (15I5)         0\n";
}

// Holds what btn3df returns and reads records 1 to 5 of unit 1 in one call. isum and isum2 start
// at 1 and come back from btn3df unchanged; btn3al advances them.
struct Head {
    std::int64_t isum = 0, isum2 = 0, nodes = 0;
    int ncol = 0, nrow = 0, nlay = 0, nper = 0;
    std::array<bool, 10> trnop{};
    std::string tunit, lunit, munit;
    void read(Session& s) { btn3df(s.io, 1, 16, isum, isum2, ncol, nrow, nlay, nper, trnop, tunit, lunit, munit, nodes); }
};

} // namespace

TEST(BasicTransport, HeadingSizesUnitsAndFlagsListing)
{
    std::string dir = scratch("btn-df");
    // The size line holds layers, rows, columns and stress periods in 10-column fields: 1 layer,
    // 20 rows, 30 columns and 1 period, so 600 nodes. The units line is cut into 4-column fields,
    // so "METRKG" gives METR and KG.
    writeFile(dir + "/VESK.btn", "QUORVANT v1.0 Simulation:  Site\r\nPrepared using Tarnwick V1.0\r\n"
                                 "         1        20        30         1\r\nDAY METRKG  \r\n T T T T F F F F F F\r\n");
    Session s(dir);
    s.openListing();
    s.io.openIn(1, "VESK.btn");
    Head h;
    h.read(s);
    EXPECT_EQ(h.nlay, 1);
    EXPECT_EQ(h.nrow, 20);
    EXPECT_EQ(h.ncol, 30);
    EXPECT_EQ(h.nodes, 600);
    EXPECT_EQ(h.isum, 1);
    EXPECT_EQ(h.isum2, 1);
    EXPECT_EQ(h.trnop, (std::array<bool, 10>{true, true, true, true, false, false, false, false, false, false}));
    BtnPointers p;
    // btn3al places the arrays one after another. In X, DELR starts at 1 and takes 30, DELC starts
    // at 31 and takes 20, HTOP starts at 51 and takes 600, and DZ starts at 651. In IX the layer
    // types take 1 at 1, IB takes 600 from 2, and the array at 602 takes the last 600. isum and
    // isum2 end one past the last element used: 10901 and 1202.
    btn3al(s.io, 1, 16, h.isum, h.isum2, h.ncol, h.nrow, h.nlay, 1, p);
    EXPECT_EQ(h.isum, 10901);
    EXPECT_EQ(h.isum2, 1202);
    EXPECT_EQ(p.LCLAYC, 1);
    EXPECT_EQ(p.LCIB, 2);
    EXPECT_EQ(p.lcrzon, 602);
    EXPECT_EQ(p.LCDELR, 1);
    EXPECT_EQ(p.LCDELC, 31);
    EXPECT_EQ(p.LCHTOP, 51);
    EXPECT_EQ(p.LCDZ, 651);
    EXPECT_EQ(p.LCH, 4901);
    // lcnapl and lcrz2 each follow 600 elements, one per node, of the array before them.
    EXPECT_EQ(p.lcnapl, p.LCBUFF + 600);
    EXPECT_EQ(p.lcrz2, p.lcnapl + 600);
    EXPECT_EQ(s.listing(),
              "  ----- \n"
              " | M T | QUORVANT v1.0 Simulation:  Site" + std::string(49, ' ') + "\n"
              " | 3 D | Prepared using Tarnwick V1.0" + std::string(52, ' ') + "\n"
              "  ----- \n"
              " THE TRANSPORT MODEL CONSISTS OF     1 LAYER(S)   20 ROW(S)   30 COLUMN(S)\n"
              " NUMBER OF STRESS PERIOD(S) FOR TRANSPORT SIMULATION =    1\n"
              " UNIT FOR TIME IS DAY ;  UNIT FOR LENGTH IS METR;  UNIT FOR MASS IS KG  \n"
              " PACKAGES INCLUDED IN CURRENT SIMULATION:\n"
              "   1  2  3  4  5  6  7  8  9 10\n"
              "   T  T  T  T  F  F  F  F  F  F\n"
              " \n"
              " BTN3 -- BASIC TRANSPORT PACKAGE, VER 1.0, JUNE 1998, INPUT READ FROM UNIT  1\n"
              "      10900 ELEMENTS OF THE  X ARRAY USED BY THE BTN PACKAGE\n"
              "       1201 ELEMENTS OF THE IX ARRAY USED BY THE BTN PACKAGE\n"
              " \n");
}

TEST(BasicTransport, BadSizeLineAndShortFlagLine)
{
    // A size that is no integer: records 4 and 5 are still read and echoed,
    // then the run stops naming the field, the line, the file and the text read.
    struct Case {
        const char* sizes;
        const char* refused;
    } cases[] = {
        {"         1        xx         3         1", "[NROW] IN LINE 3 OF "},
        {"         1  1.0e+38         3         1", "[NROW] IN LINE 3 OF "},
        {"         1        20         3      1e39", "[NPER] IN LINE 3 OF "},
    };
    // The quoted text is the whole 10-column field of the refused size, blanks included. 1.0e+38
    // and 1e39 are refused as integers even though they are numbers.
    const char* value[] = {"bad integer \"        xx\"", "bad integer \"  1.0e+38 \"",
                           "bad integer \"      1e39\""};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizes);
        std::string dir = scratch("btn-badsize-" + std::to_string(n));
        writeFile(dir + "/VESK.btn", std::string("h1\nh2\n") + c.sizes + "\n\n T F\n");
        Session s(dir);
        s.openListing();
        s.io.openIn(1, "VESK.btn");
        Head h;
        EXPECT_EQ(status([&] { h.read(s); }), 1);
        // nlay, read before the bad field, keeps its value. The short flag line " T F" sets flag 1
        // only and leaves the rest false.
        EXPECT_EQ(h.nlay, 1);
        EXPECT_EQ(h.trnop, (std::array<bool, 10>{true, false}));
        EXPECT_EQ(s.con.str(), std::string("\n ERROR: INVALID VALUE FOR ") + c.refused + s.io.in(1).name() + ": " +
                                   value[n] + "\n");
        const std::string l = s.listing();
        // The size echo is skipped while the units line is still echoed, with blank units from the
        // empty record 4.
        EXPECT_EQ(l.find("THE TRANSPORT MODEL CONSISTS"), std::string::npos);
        EXPECT_NE(l.find(" UNIT FOR TIME IS     ;  UNIT FOR LENGTH IS     ;  UNIT FOR MASS IS     \n"),
                  std::string::npos);
        ++n;
    }
}

TEST(BasicTransport, RefusesSizesThatAreNotPositive)
{
    struct Case {
        const char* sizes;
        const char* message;
    } cases[] = {
        {"         1        20         0         1", "MUST BE >0"},
        {"        -1        20        30         1", "MUST BE >0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string dir = scratch("btn-size-" + std::to_string(n++));
        writeFile(dir + "/VESK.btn", std::string("h1\nh2\n") + c.sizes + "\n\n T\n");
        Session s(dir);
        s.openListing();
        s.io.openIn(1, "VESK.btn");
        Head h;
        EXPECT_EQ(status([&] { h.read(s); }), 1) << c.sizes;
        EXPECT_NE(s.con.str().find(c.message), std::string::npos) << s.con.str();
    }
}

TEST(BasicTransport, GridArraysCentresAndReconciliation)
{
    std::string dir = scratch("btn-rp");
    // Record order for two layers of 2 rows by 3 columns: layer types, DELR, DELC, HTOP, then DZ,
    // porosity and IBOUND each per layer. Layer 1 uses free form where its values differ; layer 2
    // uses a constant.
    std::string btn = " 1 1\n";
    btn += kFree + "10 20 30\n";
    btn += realCtl("5.");
    btn += kFree + "100 100 100 98 100 100\n";
    btn += realCtl("50.") + realCtl("20.");
    btn += kFree + "0.3 0.3 0.3 0.3 0.0 0.3\n" + realCtl("0.25");
    btn += kFree + "1 0 1 1 1 1\n" + intCtl("1");
    writeFile(dir + "/VESK.btn", btn);
    Session s(dir);
    s.openListing();
    s.io.openIn(1, "VESK.btn");
    const int ncol = 3, nrow = 2, nlay = 2, n = 12;
    std::vector<std::int32_t> laycon(2), ib(n);
    std::vector<float> delr(3), delc(2), htop(6), dz(n), pr(n), xbc(3), ybc(2), zbc(n);
    float thkmin = 0;
    PD pd;
    btn3rp(s.io, 1, 16, ncol, nrow, nlay, 1, laycon.data(), delr.data(), delc.data(), htop.data(), dz.data(),
           pr.data(), ib.data(), thkmin, xbc.data(), ybc.data(), zbc.data(), pd);
    EXPECT_EQ(laycon, (std::vector<std::int32_t>{1, 1}));
    // The centre of a cell is the sum of the widths before it plus half its own. DELR 10, 20, 30
    // gives 5, 10+10=20 and 30+15=45; DELC 5, 5 gives 2.5 and 7.5.
    EXPECT_EQ(xbc, (std::vector<float>{5, 20, 45}));
    EXPECT_EQ(ybc, (std::vector<float>{2.5f, 7.5f}));
    // The maxima are the summed widths: 10+20+30=60 along X, 5+5=10 along Y, and the layer
    // thicknesses 50+20=70 along Z. The datum HORIGN is 100, with tops of 100 and 98.
    EXPECT_EQ(pd.XMAX, 60.0f);
    EXPECT_EQ(pd.YMAX, 10.0f);
    EXPECT_EQ(pd.ZMAX, 70.0f);
    EXPECT_EQ(pd.HORIGN, 100.0f);
    // UNIDY holds because both rows are 5 wide. The DELR values differ, and the two layers are 50
    // and 20 thick.
    EXPECT_FALSE(pd.UNIDX);
    EXPECT_TRUE(pd.UNIDY);
    EXPECT_FALSE(pd.UNIDZ);
    EXPECT_EQ(thkmin, 0.01f);
    // Vertical centres count down from the datum: layer 1 at 0+50/2=25, the cell with top 98 at
    // 2+25=27, and layer 2 at 50+20/2=60.
    EXPECT_EQ(zbc[0], 25.0f);
    EXPECT_EQ(zbc[3], 27.0f);   // top 98 under a datum of 100
    EXPECT_EQ(zbc[6], 60.0f);
    // Porosity 0 makes the cell inactive; an inactive cell loses its porosity.
    EXPECT_EQ(ib[4], 0);
    EXPECT_EQ(pr[1], 0.0f);
    EXPECT_EQ(ib[1], 0);
    EXPECT_EQ(pr[7], 0.25f);
    const std::string l = s.listing();
    // The four table lines take 28, 28, 22 and 22 characters, so find("\n", 90) finds the end of
    // the fourth at offset 99. The compared prefix is exactly the layer-type table.
    EXPECT_EQ(l.substr(0, l.find("\n", 90) + 1), " LAYER NUMBER  AQUIFER TYPE\n"
                                                 " ------------  ------------\n"
                                                 "       1            1\n"
                                                 "       2            1\n");
    EXPECT_NE(l.find("\n \n MAXIMUM LENGTH ALONG THE X (J) AXIS =   60.00000    \n"
                     " MAXIMUM LENGTH ALONG THE Y (I) AXIS =   10.00000    \n"
                     " MAXIMUM LENGTH ALONG THE Z (K) AXIS =   70.00000    \n"),
              std::string::npos);
    EXPECT_NE(l.find("CELL THICKNESS (DZ)      =   20.00000     FOR LAYER  2"), std::string::npos);
}

// The layer-type record holds 40 values on its first line, and layer 41 is read from the next
// line, " 1". With every DZ 1 and tops of 0, the centre of layer 41 is 40+0.5 = 40.5, and UNIDZ
// holds.
TEST(BasicTransport, LayerTypesContinueAfterFortyLayers)
{
    std::string dir = scratch("btn-layers");
    std::string first;
    for (int k = 0; k < 40; ++k)
        first += k == 39 ? " 3" : " 0";
    std::string btn = first + "\n 1\n" + realCtl("1.") + realCtl("1.") + realCtl("0.");
    for (int k = 0; k < 41; ++k)
        btn += realCtl("1.");
    for (int k = 0; k < 41; ++k)
        btn += realCtl("0.3");
    for (int k = 0; k < 41; ++k)
        btn += intCtl("1");
    writeFile(dir + "/VESK.btn", btn);
    Session s(dir);
    s.openListing();
    s.io.openIn(1, "VESK.btn");
    std::vector<std::int32_t> laycon(41), ib(41);
    std::vector<float> delr(1), delc(1), htop(1), dz(41), pr(41), xbc(1), ybc(1), zbc(41);
    float thkmin = 0;
    PD pd;
    btn3rp(s.io, 1, 16, 1, 1, 41, 1, laycon.data(), delr.data(), delc.data(), htop.data(), dz.data(), pr.data(),
           ib.data(), thkmin, xbc.data(), ybc.data(), zbc.data(), pd);
    EXPECT_EQ(laycon[39], 3);
    EXPECT_EQ(laycon[40], 1);
    EXPECT_TRUE(pd.UNIDZ);
    EXPECT_EQ(zbc[40], 40.5f);
}

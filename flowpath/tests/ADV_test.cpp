// Advection input: record 1 and the layout, the tracking options, and the
// refused and corrected values.
#include "ADV.h"
#include "VeskTestUtil.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// dir is declared before s, and the comma expression writes VESK.adv before yielding dir, so the
// file exists when the Session is built in that directory.
struct Adv {
    Adv(const std::string& name, const std::string& text) : dir(scratch(name)), s((writeFile(dir + "/VESK.adv", text), dir))
    {
        // Listing on unit 16 and input on unit 2, the units that al and rp pass.
        s.openListing();
        s.io.openIn(2, "VESK.adv");
    }
    void al(int ncol = 30, int nrow = 20, int nlay = 1)
    {
        // One solute; the nadvfd and trnop that a test presets enter as they stand.
        adv3al(s.io, 2, 16, isum, isum2, ncol, nrow, nlay, 1, mixelm, mxpart, ad.PERCEL, nadvfd, p, trnop);
    }
    void rp(int ncol = 30, int nrow = 20, int nlay = 1)
    {
        adv3rp(s.io, 2, 16, ncol, nrow, nlay, 1, mixelm, mxpart, nadvfd, &ncount, ad);
    }
    std::string dir;
    Session s;
    // Counters start at 101 and 11, so each offset shows as that base plus the lengths laid out
    // before it.
    std::int64_t isum = 101, isum2 = 11;
    int mixelm = 0, mxpart = 0, nadvfd = 0;
    // Non-zero so that rp's reset of it to 0 is visible.
    std::int32_t ncount = 5;
    AD ad;
    AdvPointers p;
    // The first four switches are on; trnop[4] stays off except where a test sets it.
    std::array<bool, 10> trnop{true, true, true, true};
};

// The VESK.adv of a flowpath run.
const std::string kFlowpathAdv = "         1        1.      1000\r\n"
                                 "         1       0.5\r\n"
                                 "      1E-5         0         0        16         2        32        1.\r\n";

} // namespace

TEST(AdvectionInput, FlowpathRunListingAndLayout)
{
    // 30 x 20 x 1 gives 600 cells. In IX: 11 + 600 = 611, then 1000 each to 1611, 2611 and 3611.
    // In X: XP at 101, YP at 1101, and one layer leaves ZP empty, so LCCNPT equals LCZP = 2101;
    // 2000 more end at 4101. The listing's 4000 and 3600 are 4101 - 101 and 3611 - 11.
    Adv a("adv-flowpath", kFlowpathAdv);
    a.al();
    EXPECT_EQ(a.mixelm, 1);
    EXPECT_EQ(a.mxpart, 1000);
    EXPECT_EQ(a.nadvfd, 1);
    EXPECT_EQ(a.ad.PERCEL, 1.0f);
    // IX: flags 600, INDX, INDY, INDZ 1000 each; X: XP, YP 1000 each, no ZP, concentrations 2000.
    EXPECT_EQ(a.p.LCCHEK, 11);
    EXPECT_EQ(a.p.LCINDX, 611);
    EXPECT_EQ(a.p.LCINDY, 1611);
    EXPECT_EQ(a.p.LCINDZ, 2611);
    EXPECT_EQ(a.isum2, 3611);
    EXPECT_EQ(a.p.LCXP, 101);
    EXPECT_EQ(a.p.LCYP, 1101);
    EXPECT_EQ(a.p.LCZP, 2101);
    EXPECT_EQ(a.p.LCCNPT, a.p.LCZP);
    EXPECT_EQ(a.isum, 4101);
    // Records 2 and 3: tracking 1, WD 0.5, 16 and 32 particles per cell, multiplier 1.
    a.rp();
    EXPECT_EQ(a.ad.ITRACK, 1);
    EXPECT_EQ(a.ad.WD, 0.5f);
    EXPECT_EQ(a.ad.NPH, 16);
    EXPECT_EQ(a.ad.NPMAX, 32);
    EXPECT_EQ(a.ad.SRMULT, 1.0f);
    EXPECT_EQ(a.ncount, 0);
    EXPECT_EQ(a.ad.ISEED, -600);
    EXPECT_EQ(a.s.con.str(), "");
    // Valid input leaves the console empty; the scheme, Courant and particle lines appear both
    // before the element counts and again in the options block.
    EXPECT_EQ(a.s.listing(), " ADV3 -- ADVECTION PACKAGE, VER 1.0, JUNE 1998, INPUT READ FROM UNIT  2\n"
                             " ADVECTION IS SOLVED WITH THE [MOC] SCHEME\n"
                             " COURANT NUMBER ALLOWED IN SOLVING THE ADVECTION TERM =  1.00    \n"
                             " MAXIMUM NUMBER OF MOVING PARTICLES ALLOWED =    1000\n"
                             "       4000 ELEMENTS OF THE  X ARRAY USED BY THE ADV PACKAGE\n"
                             "       3600 ELEMENTS OF THE IX ARRAY USED BY THE ADV PACKAGE\n"
                             "\n"
                             "\n"
                             "\n"
                             " ADVECTION SOLUTION OPTIONS\n"
                             " --------------------------\n"
                             "\n"
                             " ADVECTION IS SOLVED WITH THE [MOC] SCHEME\n"
                             " COURANT NUMBER ALLOWED IN SOLVING THE ADVECTION TERM =  1.00    \n"
                             " MAXIMUM NUMBER OF MOVING PARTICLES ALLOWED =    1000\n"
                             " METHOD FOR PARTICLE TRACKING IS [1ST ORDER]\n"
                             " CONCENTRATION WEIGHTING FACTOR [WD] =     0.500\n"
                             " THE CONCENTRATION GRADIENT CONSIDERED NEGLIGIBLE [DCEPS] =  0.1000000E-04\n"
                             " INITIAL PARTICLES ARE PLACED RANDOMLY WITHIN CELL BLOCK\n"
                             " PARTICLE NUMBER PER CELL IF DCCELL =< DCEPS =    0\n"
                             " PARTICLE NUMBER PER CELL IF DCCELL  > DCEPS =   16\n"
                             " MINIMUM PARTICLE NUMBER ALLOWD PER CELL     =    2\n"
                             " MAXIMUM PARTICLE NUMBER ALLOWD PER CELL     =   32\n"
                             " MULTIPLIER OF PARTICLE NUMBER AT SOURCE     =  1.00    \n");
}

TEST(AdvectionInput, HybridSchemeReadsEveryRecordAndCorrectsValues)
{
    // Scheme 3 reads all five records. Tracking code 7 is undefined and falls back to 1, and WD
    // 0.49 is below 0.5 and replaced by 0.5, each with a note in the listing.
    Adv a("adv-hybrid", "         3       0.5         7\n"
                        "         7      0.49\n"
                        "     0.001         2         1         4         1         8\n"
                        "         1         0        15\n"
                        "      0.01\n");
    // With one row, INDY and YP get no room; with one layer, ZP gets none.
    a.al(5, 1, 1);
    // One row: no INDY and no YP; one layer: no ZP.
    EXPECT_EQ(a.p.LCINDY, a.p.LCINDZ);
    EXPECT_EQ(a.p.LCYP, a.p.LCZP);
    a.rp(5, 1, 1);
    EXPECT_EQ(a.ad.ITRACK, 1);
    EXPECT_EQ(a.ad.WD, 0.5f);
    EXPECT_EQ(a.ad.NPSINK, 15);
    EXPECT_EQ(a.ad.DCHMOC, 0.01f);
    const std::string l = a.s.listing();
    for (const char* expected : {
             " ADVECTION IS SOLVED WITH THE HYBRID [MOC]/[MMOC] SCHEME\n",
             " METHOD FOR PARTICLE TRACKING IS UNDEFINED.\n THE 1ST ORDER METHOD IS USED AS DEFAULT.\n",
             " CONCENTRATION WEIGHTING FACTOR [WD] =     0.490\n"
             " ERROR: [WD] MUST BE GREATER OR EQUAL TO 0.5;\n"
             "        THE DEFAULT VALUE OF 0.5 IS USED.\n",
             " INITIAL PARTICLES ARE PLACED ON  2 VERTICAL PLANE(S) WITHIN CELL BLOCK\n",
             " SCHEME FOR CONCENTRATION INTERPOLATION IS [LINEAR]\n"
             " PARTICLES FOR APPROXIMATING A SINK CELL IN THE [MMOC] SCHEME\n"
             " ARE PLACED RANDOMLY WITHIN CELL BLOCK\n"
             " NUMBER OF PARTICLES USED TO APPROXIMATE A SINK CELL IN THE [MMOC] SCHEME =  15\n",
             " CRITICAL CONCENTRATION GRADIENT USED IN THE \"HMOC\" SCHEME [DCHMOC] = 0.1000E-01\n"
             " THE \"MOC\"  SOLUTION IS USED WHEN DCCELL  > DCHMOC\n"
             " THE \"MMOC\" SOLUTION IS USED WHEN DCCELL =< DCHMOC\n",
         })
        EXPECT_NE(l.find(expected), std::string::npos) << expected << "\n---\n" << l;
}

TEST(AdvectionInput, FirstRecordFallbackAndFiniteDifferenceWeighting)
{
    {
        // Scheme 0 with no fourth field gives weighting 1, the upstream scheme. There are no
        // particle arrays, so X keeps its start 101 and only INDZ gets mxpart = 10 in IX.
        Adv a("adv-three", "         0       0.5        10\n");
        a.al();
        EXPECT_EQ(a.nadvfd, 1);
        EXPECT_EQ(a.mxpart, 10);
        // No particle scheme: only INDEXZ gets room.
        EXPECT_EQ(a.isum2 - a.p.LCINDZ, 10);
        EXPECT_EQ(a.p.LCINDZ, a.p.LCCHEK);
        EXPECT_EQ(a.isum, 101);
        EXPECT_NE(a.s.listing().find(" ADVECTION IS SOLVED WITH THE UPSTREAM FINITE DIFFERENCE SCHEME\n"),
                  std::string::npos);
    }
    {
        // The fourth field is unreadable, so the preset 2 stays and the central scheme is used.
        Adv a("adv-fallback", "         0       0.5        10      text\n");
        a.nadvfd = 2;
        a.al();
        EXPECT_EQ(a.nadvfd, 2);
        EXPECT_EQ(a.mxpart, 10);
        EXPECT_NE(a.s.listing().find(" ADVECTION IS SOLVED WITH THE CENTRAL FINITE DIFFERENCE SCHEME\n"),
                  std::string::npos);
    }
    {
        Adv a("adv-unreadable", "      text       0.5        10\n");
        // An unreadable first field ends with status 2, unlike the refused values below, which
        // give status 1.
        EXPECT_EQ(status([&] { a.al(); }), 2);
    }
}

TEST(AdvectionInput, RefusedValues)
{
    // Each record runs in its own scratch directory, and both the status and the exact console
    // text are checked. A Courant number of 1.0E-5 is refused just as 0 is.
    struct Case {
        const char* record;
        const char* console;
    } cases[] = {
        {"         5        1.        10", "\n ERROR: INPUT VALUE FOR [MIXELM] =  5\n ENTER A VALUE BETWEEN -1 AND 3\n"},
        {"        -2        1.        10", "\n ERROR: INPUT VALUE FOR [MIXELM] = -2\n ENTER A VALUE BETWEEN -1 AND 3\n"},
        {"         1        0.        10",
         "\n ERROR: COURANT NUMBER [PERCEL] MUST BE >0.\n ENTER A VALID VALUE OF [PERCEL] IN ADVECTION INPUT FILE.\n"},
        {"         1    1.0E-5        10",
         "\n ERROR: COURANT NUMBER [PERCEL] MUST BE >0.\n ENTER A VALID VALUE OF [PERCEL] IN ADVECTION INPUT FILE.\n"},
        {"         3        1.         0",
         "\n ERROR: MAXIMUM NUMBER OF PARTICLES MUST BE >0  FOR MOC/HMOC SOLUTION OPTION\n"
         " ENTER A VALID VALUE FOR [MXPART] IN ADVECTION INPUT FILE\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        Adv a("adv-refused-" + std::to_string(n++), std::string(c.record) + "\n");
        EXPECT_EQ(status([&] { a.al(); }), 1) << c.record;
        EXPECT_EQ(a.s.con.str(), c.console) << c.record;
    }
}

TEST(AdvectionInput, ValuesBeyondTheirTypeAreRefusedWithFileLineAndValue)
{
    // mixelm 0 reads record 1 only; mixelm 3 reads every record.
    struct Case {
        // where is the file and line of the record; value is the field quoted with its padding.
        // 3.5e38 lies beyond the largest float. 1.0e+38 fits a float but sits in record 3's second
        // field, the plane count that the hybrid test reads as an integer.
        const char* text;
        const char* where;
        const char* value;
    } cases[] = {
        {"         1      1e39        10\n", "VESK.adv\", line 1", "\"      1e39\""},
        {"         0     -1e39        10         1\n", "VESK.adv\", line 1", "\"     -1e39\""},
        {"         3        1.        10\n         1    3.5e38\n", "VESK.adv\", line 2", "\"    3.5e38\""},
        {"         3        1.        10\n         1       0.5\n      1e40         0\n", "VESK.adv\", line 3",
         "\"      1e40\""},
        {"         3        1.        10\n         1       0.5\n      1E-5  1.0e+38 \n", "VESK.adv\", line 3",
         "\"  1.0e+38 \""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Adv a("adv-range-" + std::to_string(n++), c.text);
        std::string what;
        // Both routines run inside the try, so a refusal from either is caught.
        try {
            a.al();
            a.rp();
        } catch (const cio::IoError& e) {
            what = e.what();
        }
        EXPECT_NE(what.find(c.where), std::string::npos) << what;
        EXPECT_NE(what.find(c.value), std::string::npos) << what;
    }
}

TEST(AdvectionInput, CourantNumberWarnings)
{
    {
        // Explicit finite differences: 1.5 is cut to 1.0 with a console warning.
        Adv a("adv-warn-fd", "         0       1.5        10         1\n");
        a.al();
        EXPECT_EQ(a.ad.PERCEL, 1.0f);
        EXPECT_EQ(a.s.con.str(), "\n WARNING: COURANR NUMBER [PERCEL] MUST NOT EXCEED 1.0\n"
                                 " FOR THE EXPLICIT FINITE-DIFFERENCE SCHEME; RESET TO DEFAULT OF 1.0.\n");
    }
    {
        Adv a("adv-warn-fd-implicit", "         0       1.5        10         1\n");
        // With trnop[4] set, 1.5 is kept and nothing is written to the console.
        a.trnop[4] = true;
        a.al();
        EXPECT_EQ(a.ad.PERCEL, 1.5f);
        EXPECT_EQ(a.s.con.str(), "");
    }
    {
        // Scheme -1 caps 2.0 at 1.0 with its own warning.
        Adv a("adv-warn-ultimate", "        -1        2.        10         1\n");
        a.al();
        EXPECT_EQ(a.ad.PERCEL, 1.0f);
        EXPECT_EQ(a.s.con.str(), "\n WARNING: COURANT NUMBER [PERCEL] MUST NOT EXCEED 1.0\n"
                                 " FOR THE 3RD-ORDER ULTIMATE SCHEME; RESET TO DEFAULT OF 1.0.\n");
    }
}

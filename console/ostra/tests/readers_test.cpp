// Start-up tables, work array layout and the readers of the model output.

#include "Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace ostratest;
using ostra::NameTable;

namespace {

// Pads a name with blanks to the 20 columns that each name table entry holds. It expects a name of
// at most 20 characters.
std::string pad20(const std::string& s) { return s + std::string(20 - s.size(), ' '); }

} // namespace

TEST(Databases, SoluteRecordsStoreTheirNamesAndRefuseIdsOutsideTheTable)
{
    // The records come in several shapes: a full line, one cut short right after its name, ID 7
    // given twice, and an empty CRLF line. The empty line reads as ID 0 and is reported and
    // skipped, like 302. Only IDs 1 to 301 are stored.
    const std::string text = sdbLine(1, "BENZENE") + "    2    1TOLUENE" + "\n" +
                             sdbLine(7, "XYLENE") + sdbLine(7, "ETHYLBENZENE") + "\r\n" +
                             sdbLine(302, "TOO FAR") + sdbLine(301, "LAST ONE");
    cio::TextIn in;
    in.attachText(text);
    NameTable sname;
    Result r = capture([&](cio::TextOut& con) { ostra::readSoluteDatabase(in, con, sname); });
    EXPECT_EQ(r.status, 0);
    // The table is indexed by ID, so its 302 entries cover 0 to 301. Slot 0 is never filled,
    // because ID 0 is refused.
    ASSERT_EQ(sname.size(), 302u);
    EXPECT_EQ(sname[1], pad20("BENZENE"));    // line of 70 columns
    EXPECT_EQ(sname[2], pad20("TOLUENE"));    // line cut short
    EXPECT_EQ(sname[7], pad20("ETHYLBENZENE"));  // the later record wins
    EXPECT_EQ(sname[301], pad20("LAST ONE"));
    // An ID that no record names keeps the 20 blanks the table starts with.
    EXPECT_EQ(sname[3], std::string(20, ' '));
    EXPECT_EQ(r.out,
              " Solute ID         0 of solute properties database outside 1 to 301: record skipped.\n"
              " Solute ID       302 of solute properties database outside 1 to 301: record skipped.\n");
}

TEST(Databases, UnreadableSoluteIdIsAnInputError)
{
    cio::TextIn in;
    in.attachText("  1x     1BENZENE\n");
    NameTable sname;
    Result r = capture([&](cio::TextOut& con) { ostra::readSoluteDatabase(in, con, sname); });
    // Status 2 is the stop for unreadable input; status 1, in later tests, is the stop for a
    // readable value that is refused with a message. The error text names the line that failed.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
}

TEST(Databases, ReactionEntriesTakeTwoLinesAndAnIncompleteOneIsNotStored)
{
    // Each entry is a name line followed by a line whose first integer goes into irbase. Entry 6
    // has an empty second line, and 303 lies past the table. The last name line, for 9, reaches
    // the end of the text before its second line.
    const std::string text = rdbEntry(5, "IRON REDUCTION", 12) + "         6NITRATE RED\n\n" +
                             rdbEntry(303, "BAD", 1) + rdbEntry(302, "LAST", 301) +
                             "         9OXYGEN\n";
    cio::TextIn in;
    in.attachText(text);
    NameTable rname;
    ostra::ReactionBase irbase;
    Result r = capture([&](cio::TextOut& con) { ostra::readReactionDatabase(in, con, rname, irbase); });
    EXPECT_EQ(r.status, 0);
    // 303 entries for IDs 0 to 302, one more than the solute table.
    ASSERT_EQ(rname.size(), 303u);
    EXPECT_EQ(rname[5], pad20("IRON REDUCTION"));
    EXPECT_EQ(irbase[5][0], 12);
    // The second integer of entry 5 reads as 0.
    EXPECT_EQ(irbase[5][1], 0);
    EXPECT_EQ(rname[6], pad20("NITRATE RED"));
    EXPECT_EQ(irbase[6][0], 0);  // blank field reads as 0
    EXPECT_EQ(rname[302], pad20("LAST"));
    EXPECT_EQ(irbase[302][0], 301);
    EXPECT_EQ(rname[9], std::string(20, ' '));  // cut short by the end of the file
    EXPECT_EQ(r.out,
              " Reaction ID       303 of redox reaction database outside 1 to 302: entry skipped.\n");
}

TEST(WorkArray, DefineLaysOutTheArraysEndToEnd)
{
    cio::TextIn cnf;
    // The six integers spread over two lines with commas. They come in the order NLAY, NROW, NCOL,
    // nsol, naccep, iredox, and the word after the sixth is never read.
    cnf.attachText("1, 1,\n100 5 2 1 extra\n3.5\n");
    std::int64_t ISUM, LCDISR, LCDISC, LCDISL, LCHTOP, LCCNEW, LCBUFF;
    int NCOL, NROW, NLAY, nsol, naccep, iredox;
    ostra::define(cnf, ISUM, NCOL, NROW, NLAY, LCDISR, LCDISC, LCDISL, LCHTOP, LCCNEW, LCBUFF,
                  nsol, naccep, iredox);
    EXPECT_EQ(NLAY, 1);
    EXPECT_EQ(NROW, 1);
    EXPECT_EQ(NCOL, 100);
    EXPECT_EQ(nsol, 5);
    EXPECT_EQ(naccep, 2);
    EXPECT_EQ(iredox, 1);
    // Offsets count from 1 and each array starts where the last ends: DISR 100 (NCOL), DISC 1
    // (NROW), DISL 100 (cells), CNEW 500 (cells times solutes), HTOP 100 (columns times rows) and
    // BUFF 500. That makes ISUM - 1 = 1301 elements.
    EXPECT_EQ(LCDISR, 1);
    EXPECT_EQ(LCDISC, 101);
    EXPECT_EQ(LCDISL, 102);
    EXPECT_EQ(LCCNEW, 202);
    EXPECT_EQ(LCHTOP, 702);
    EXPECT_EQ(LCBUFF, 802);
    EXPECT_EQ(ISUM - 1, 1301);
    float next = 0;
    cnf.mustList(next);  // the file stands after the line of the sixth integer
    EXPECT_EQ(next, 3.5f);
}

TEST(WorkArray, SizesBeyondTheTablesAreRefused)
{
    struct Case {
        const char* record;
        int status;
        const char* message;
    };
    // First case: 1666666 layers x 1 row x 2 columns = 3333332 cells. DISR 2 + DISC 1 + DISL
    // 3333332 + CNEW 3333332 + HTOP 2 + BUFF 3333332 = 10000001 elements, one past the work array,
    // and the count is printed. In the next two cases the count does not fit its field and prints
    // as asterisks.
    const Case cases[] = {
        {"1666666 1 2 1 0 0", 1,
         "\n 10000001 ELEMENTS OF THE X ARRAY ARE USED OUT OF10000000\n"
         " ****** X ARRAY MUST BE DIMENSIONED LARGER ******\n"},
        // Sizes whose products pass any integer range are beyond the work array,
        // however a wrapped product would have looked.
        {"2097152 2097152 2097152 2 0 0", 1,
         "\n ******** ELEMENTS OF THE X ARRAY ARE USED OUT OF10000000\n"
         " ****** X ARRAY MUST BE DIMENSIONED LARGER ******\n"},
        {"2147483647 2147483647 2147483647 31 0 0", 1,
         "\n ******** ELEMENTS OF THE X ARRAY ARE USED OUT OF10000000\n"
         " ****** X ARRAY MUST BE DIMENSIONED LARGER ******\n"},
        {"-2147483648 -2147483648 -2147483648 1 0 0", 1, nullptr},
        // 10,000,000 elements pass the work array test; the cell tables then refuse.
        {"1428571 1 1 3 0 0", 1,
         "\n Model of     1428571 cells exceeds the 500000 cells of the concentration table.\n"},
        {"1 1 500001 1 0 0", 1,
         "\n Model of      500001 cells exceeds the 500000 cells of the concentration table.\n"},
        {"1 1 100001 1 0 0", 1,
         "\n Model of      100001 cells exceeds the 100000 cells of the redox zone tables.\n"},
        {"1 1 0 1 0 0", 1, nullptr},
        {"1 0 1 1 0 0", 1, nullptr},
        {"0 1 1 1 0 0", 1, nullptr},
        {"1 1 1 0 0 0", 1, nullptr},
        {"1 -2 3 1 0 0", 1, nullptr},
        {"1 1 1 32 0 0", 1, "\n Number of solutes        32 exceeds the limit of 31.\n"},
        {"1 1 1 1 32 0", 1, "\n Number of electron acceptors        32 outside 0 to 31.\n"},
        {"1 1 1 1 -1 0", 1, "\n Number of electron acceptors        -1 outside 0 to 31.\n"},
        {"1 1 100000 31 31 0", 0, ""},
        {"1 1 1 1 0 0", 0, ""},
    };
    // Every case with a null message expects this text, since one of its columns, rows, layers or
    // solutes is zero or negative.
    const std::string zeroMessage =
        "\n Columns, rows, layers and solutes of the model grid configuration file\n"
        " must each be 1 or more.\n";
    // The checks run in order: the work array first, then the concentration table of 500000 cells,
    // then the redox zone tables of 100000 cells. So 500001 cells name the concentration table,
    // and 100001 cells name the redox tables. The 1428571 case uses 3 + 7 x 1428571 = 10000000
    // elements, exactly the limit, and is then caught by the cell tables.
    for (const Case& c : cases) {
        // SCOPED_TRACE tags any failure with the record that produced it.
        SCOPED_TRACE(c.record);
        Result r = capture([&](cio::TextOut& con) {
            cio::TextIn cnf;
            cnf.attachText(c.record);
            std::int64_t ISUM, LCDISR, LCDISC, LCDISL, LCHTOP, LCCNEW, LCBUFF;
            int NCOL, NROW, NLAY, nsol, naccep, iredox;
            // Each case reads a fresh configuration inside capture, so the status and output
            // belong to that record alone.
            ostra::define(cnf, ISUM, NCOL, NROW, NLAY, LCDISR, LCDISC, LCDISL, LCHTOP, LCCNEW,
                          LCBUFF, nsol, naccep, iredox);
            ostra::checkModelSize(con, ISUM, NCOL, NROW, NLAY, nsol, naccep);
        });
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.message ? c.message : zeroMessage);
    }
}

namespace {

// The grid configuration read into tables of its own.
struct Config {
    // The constructor fills these through define. The pointers below point into X, so a Config
    // must not be copied and X must not be reassigned once they are set.
    int NCOL, NROW, NLAY, nsol, naccep;
    std::vector<float> X;
    float *DISR, *DISC, *DISL, *HTOP;
    float CINACT = 0, YTRANS = 0, ZTRANS = 0;
    // Every idmsol slot starts at 9, so the entries that getcnf leaves alone can be told from the
    // ones it writes.
    std::vector<int> idsol, idrdx, idmsol = std::vector<int>(ostra::mxsb + 1, 9);
    Result result;

    explicit Config(const std::string& text)
    {
        result = capture([&](cio::TextOut& con) {
            cio::TextIn cnf;
            cnf.attachText(text);
            std::int64_t ISUM, LCDISR, LCDISC, LCDISL, LCHTOP, LCCNEW, LCBUFF;
            int iredox;
            ostra::define(cnf, ISUM, NCOL, NROW, NLAY, LCDISR, LCDISC, LCDISL, LCHTOP, LCCNEW,
                          LCBUFF, nsol, naccep, iredox);
            // X takes ISUM elements. Because the offsets count from 1, LC - 1 is the 0-based start
            // of each array.
            X.assign(ISUM, 0.0f);
            DISR = &X[LCDISR - 1];
            DISC = &X[LCDISC - 1];
            DISL = &X[LCDISL - 1];
            HTOP = &X[LCHTOP - 1];
            // getcnf carries on from where define left the stream. It reads widths, tops,
            // thicknesses, solute IDs, acceptor reactions and CINACT, and uses the buffer at
            // LCBUFF.
            ostra::getcnf(cnf, con, NCOL, NROW, NLAY, DISR, DISC, DISL, HTOP, &X[LCBUFF - 1],
                          CINACT, YTRANS, ZTRANS, ostra::mxsol, nsol, idsol, idmsol, ostra::mxsb,
                          naccep, idrdx);
        });
    }
};

} // namespace

TEST(GridConfiguration, RecordsGiveTheCellCentresWhateverTheirLines)
{
    // The same values appear in two layouts. Each record starts on a new line, may run over
    // several lines and pass over empty ones, and ignores values left on its last line (the 99s,
    // the 13 and the 7). The sizes are 2 layers, 2 rows, 3 columns, 2 solutes and 1 acceptor.
    const std::string oneLine =
        "2 2 3 2 1 0\n10 20 30\n4 6\n100 99 98 97 96 95\n2 2 2 2 2 2 4 4 4 4 4 6\n7 3\n12\n-1.5\n";
    const std::string spread =
        "2,2,3\n2,1,0\n10\n20,30 99 99\n4\n\n6\n100 99\n98 97 96\n95\n2 2 2 2 2 2\n4 4 4\n4 4 6\n7\n3\n"
        "12 13\n-1.5, 7\n";
    Config a(oneLine), b(spread);
    ASSERT_EQ(a.result.status, 0) << a.result.err << a.result.out;
    ASSERT_EQ(b.result.status, 0) << b.result.err << b.result.out;
    for (Config* c : {&a, &b}) {
        // Centres are running sums of the widths less half the width, so 10, 20, 30 give 5, 20,
        // 45. Row widths 4 and 6 give centres 2 and 7, YTRANS is their total, 10, and ZTRANS takes
        // the first top, 100.
        EXPECT_EQ(std::vector<float>(c->DISR, c->DISR + 3), (std::vector<float>{5, 20, 45}));
        EXPECT_EQ(std::vector<float>(c->DISC, c->DISC + 2), (std::vector<float>{2, 7}));
        EXPECT_EQ(c->YTRANS, 10.0f);
        EXPECT_EQ(c->ZTRANS, 100.0f);
        EXPECT_EQ(c->CINACT, -1.5f);
        // Top layer: (HTOP(1,1) - HTOP(J,I)) + DZ/2; second layer adds the half sums.
        EXPECT_EQ(std::vector<float>(c->DISL, c->DISL + 12),
                  (std::vector<float>{1, 2, 3, 4, 5, 6, 4, 5, 6, 7, 8, 10}));
        // DISL worked through: the tops are 100 to 95 and the top layer is 2 thick, so the first
        // layer runs 0 + 1 = 1 to 5 + 1 = 6. The second layer is 4 thick (6 at the last cell), so
        // it adds (2 + 4) / 2 = 3 and, at the last cell, (2 + 6) / 2 = 4, giving 4 to 8 and then
        // 10.
        EXPECT_EQ(c->idsol[1], 7);
        EXPECT_EQ(c->idsol[2], 3);
        // idmsol maps a solute ID back to its place in the model: ID 7 is first and ID 3 second.
        EXPECT_EQ(c->idmsol[7], 1);
        EXPECT_EQ(c->idmsol[3], 2);
        EXPECT_EQ(c->idmsol[5], 9);  // ids not in the model keep their value
        EXPECT_EQ(c->idrdx[1], 12);
    }
}

TEST(GridConfiguration, OneColumnAndNoAcceptors)
{
    // A record of no values (no acceptors) still takes its line.
    Config c("1 3 1 1 0 0\n8\n1.5 2.5 3.25\n50 50 50\n1 1 1\n4\n\n0\n");
    ASSERT_EQ(c.result.status, 0) << c.result.err;
    // A single column of width 8 has its centre at 4. YTRANS sums the row widths: 1.5 + 2.5 + 3.25
    // = 7.25.
    EXPECT_EQ(c.DISR[0], 4.0f);
    EXPECT_EQ(c.YTRANS, 7.25f);
    EXPECT_EQ(c.CINACT, 0.0f);
}

TEST(GridConfiguration, IdsOutsideTheTablesAreRefused)
{
    // The second solute ID, 302, lies past the solute table. Config z gives solute ID 0, and r
    // gives a second acceptor reaction, 303, past the reaction table. The text of missing ends
    // before the layer thicknesses, which is an input error (2) rather than a refusal (1).
    Config s("1 1 1 2 0 0\n1\n1\n1\n1\n4 302\n\n0\n");
    EXPECT_EQ(s.result.status, 1);
    EXPECT_EQ(s.result.out, "\n Solute ID       302 of model grid configuration file outside 1 to 301.\n");
    Config z("1 1 1 1 0 0\n1\n1\n1\n1\n0\n\n0\n");
    EXPECT_EQ(z.result.status, 1);
    Config r("1 1 1 1 2 0\n1\n1\n1\n1\n4\n5 303\n0\n");
    EXPECT_EQ(r.result.status, 1);
    EXPECT_EQ(r.result.out, "\n Reaction ID       303 of electron acceptor  2 outside 1 to 302.\n");
    Config missing("1 1 2 1 0 0\n1 1\n1\n1 1\n");
    EXPECT_EQ(missing.result.status, 2);
}

namespace {

// A search over a concentration file written from the states.
struct Ucn {
    // m is a copy of the model, so later changes to the caller's model do not reach the reader's
    // sizes.
    Model m;
    std::string path;
    cio::RecordReader in;
    std::vector<float> CNEW;
    std::vector<int> idzone;
    std::vector<float> zone;
    std::vector<int> idsol;
    int NT0 = 0;
    bool ENDED = false, FOUND = false;

    Ucn(const Model& model, const std::string& tag) : m(model)
    {
        path = makeTempFolder(tag) + "/FENMAR.UCN";
        // CNEW holds one block of cells per solute, solute after solute, while idzone and zone
        // hold one value per cell.
        CNEW.assign(std::size_t(m.nodes()) * m.nsol(), 0.0f);
        idzone.assign(m.nodes(), 0);
        zone.assign(m.nodes(), 0.0f);
        // idsol counts from 1 like the reader's tables: entry k + 1 is the ID of the model's k-th
        // solute, and slot 0 stays 0.
        idsol.assign(ostra::mxsol + 1, 0);
        for (int k = 0; k < m.nsol(); ++k)
            idsol[k + 1] = m.idsol[k];
    }
    void open() { in.mustOpen(path); }
    // getcnf is not involved here; getucn takes NT0 by reference and may write it back, so it is
    // kept as a member to be checked after the call. ks and kp are the time step and stress period
    // that go with it.
    Result find(float TIME0, int nt = 0, int ks = 0, int kp = 0)
    {
        NT0 = nt;
        return capture([&](cio::TextOut& con) {
            ostra::getucn(in, con, m.ncol, m.nrow, m.nlay, TIME0, NT0, ks, kp, ENDED, FOUND,
                          CNEW.data(), ostra::mxsol, m.nsol(), idsol, idzone.data(), zone.data());
        });
    }
};

} // namespace

TEST(Search, TimeIsFoundWithinOnePartIn100000)
{
    Model m;
    Ucn u(m, "tol");
    // The second time, 100.0009, is 0.0009 from 100, inside 100 x 1e-5 = 0.001, so it matches. The
    // 100.002 written below is 0.002 away and does not.
    State s1 = makeState(m, 50.0f, 1), s2 = makeState(m, 100.0009f, 2, 1, 1);
    s2.conc[0][4] = 42.0f;
    s2.izone[4] = 7;
    s2.zone[4] = 3.5f;
    writeUcn(u.path, m, {s1, s2});
    u.open();
    Result r = u.find(100.0f);
    EXPECT_TRUE(u.FOUND);
    EXPECT_FALSE(u.ENDED);
    EXPECT_EQ(u.CNEW[4], 42.0f);
    EXPECT_EQ(u.idzone[4], 7);
    EXPECT_EQ(u.zone[4], 3.5f);
    // A heading line comes first, then one line for each state read, up to and including the one
    // that matches.
    EXPECT_EQ(r.out,
              " Reading unformatted file......\n"
              " Transport Step   1 Time Step  1 Stress Period  1 Total Elapsed Time  50.00    \n"
              " Transport Step   2 Time Step  1 Stress Period  1 Total Elapsed Time  100.0    \n");

    // 100.002 lies outside the tolerance: the search reads to the end.
    writeUcn(u.path, m, {makeState(m, 100.002f), makeState(m, 0.5f), makeState(m, 12346.0f)});
    u.open();
    r = u.find(100.0f);
    EXPECT_FALSE(u.FOUND);
    EXPECT_TRUE(u.ENDED);
    // The heading plus one line for each of the three states read to the end of the file.
    EXPECT_EQ(lines(r.out).size(), 4u);
    EXPECT_EQ(lines(r.out).at(2), " Transport Step   1 Time Step  1 Stress Period  1 Total Elapsed Time 0.5000    ");
    EXPECT_EQ(lines(r.out).at(3), " Transport Step   1 Time Step  1 Stress Period  1 Total Elapsed Time 0.1235E+05");

    // A negative time matches nothing.
    u.open();
    u.find(-1.0f);
    EXPECT_TRUE(u.ENDED);
    EXPECT_FALSE(u.FOUND);
}

TEST(Search, GoesForwardFromWhereTheLastSearchStopped)
{
    Model m;
    Ucn u(m, "fwd");
    // Two states share time 10. Each search resumes after the state where the last one stopped, so
    // the second search finds c.
    State a = makeState(m, 10.0f, 1), b = makeState(m, 20.0f, 2), c = makeState(m, 10.0f, 3);
    c.conc[0][0] = 33.0f;
    writeUcn(u.path, m, {a, b, c});
    u.open();
    u.find(10.0f);
    EXPECT_TRUE(u.FOUND);
    EXPECT_EQ(u.CNEW[0], 1.0f);
    u.find(10.0f);
    EXPECT_TRUE(u.FOUND);
    EXPECT_EQ(u.CNEW[0], 33.0f);
    u.find(20.0f);  // lies behind: found only after a rewind
    EXPECT_TRUE(u.ENDED);
    // rewind reports whether the reader could return to the first record.
    ASSERT_TRUE(u.in.rewind());
    u.find(20.0f);
    EXPECT_TRUE(u.FOUND);
}

TEST(Search, StepNumbersAndHeadLabels)
{
    Model m;
    Ucn u(m, "steps");
    // The states carry step numbers (5, 2, 1) and (6, 3, 1). The searches in this test pass time 0
    // and are matched on those numbers.
    writeUcn(u.path, m, {makeState(m, 1.0f, 5, 2, 1), makeState(m, 2.0f, 6, 3, 1)});
    u.open();
    u.find(0.0f, 0, 3, 1);  // transport step 0 never matches a positive one
    EXPECT_TRUE(u.ENDED);
    u.in.rewind();
    u.find(0.0f, 6, 3, 1);
    EXPECT_TRUE(u.FOUND);

    // Head labels: the first two integers are time step and stress period.
    State h1 = makeState(m, 1.0f, 4, 2, 99), h2 = makeState(m, 2.0f, 7, 3, 99);
    // With a HEAD label, the header's first two integers are read as time step and stress period,
    // so (7, 3) picks h2. NT0 comes back as -1, and the printed line has no transport step.
    h1.text = h2.text = "            HEAD";
    h2.conc[0][0] = 8.0f;
    writeUcn(u.path, m, {h1, h2});
    u.open();
    Result r = u.find(0.0f, 25, 7, 3);
    EXPECT_TRUE(u.FOUND);
    EXPECT_EQ(u.NT0, -1);
    EXPECT_EQ(u.CNEW[0], 8.0f);
    EXPECT_EQ(lines(r.out).at(1), " Time Step  4 Stress Period  2 Total Elapsed Time  1.000    ");
    // The label is matched whatever its case.
    h1.text = h2.text = "            head";
    writeUcn(u.path, m, {h1, h2});
    u.open();
    u.find(0.0f, 0, 4, 2);
    EXPECT_TRUE(u.FOUND);
}

TEST(Search, StateOfTwoSolutesAndThreeLayers)
{
    Model m;
    m.ncol = 2;
    m.nrow = 2;
    m.nlay = 3;
    // IDs 4 and 9 make two solutes. With 2 x 2 x 3 cells, each solute has three layer record
    // pairs.
    m.idsol = {4, 9};
    Ucn u(m, "layers");
    State s = makeState(m, 5.0f);
    for (int c = 0; c < m.nodes(); ++c) {
        s.conc[1][c] = 100.0f + c;
        s.izone[c] = c;
        s.zone[c] = 0.25f * c;
    }
    writeUcn(u.path, m, {s});
    u.open();
    u.find(5.0f);
    ASSERT_TRUE(u.FOUND);
    for (int c = 0; c < m.nodes(); ++c) {
        EXPECT_EQ(u.CNEW[c], s.conc[0][c]);
        // The second solute's values start one full block of cells after the first solute's.
        EXPECT_EQ(u.CNEW[m.nodes() + c], 100.0f + c);
        EXPECT_EQ(u.idzone[c], c);
        EXPECT_EQ(u.zone[c], 0.25f * c);
    }
    u.in.rewind();
    int records = 0;
    while (u.in.next() == cio::IoStat::Ok)
        ++records;
    // 2 solutes x 3 layers x (header + array) = 12 records.
    EXPECT_EQ(records, 12);
}

TEST(Search, MismatchedHeadersStopTheRun)
{
    Model m;
    m.nlay = 2;
    m.idsol = {3, 5, 6, 8};
    struct Case {
        int record;  // header to spoil, counted from 0
        Header h;
        const char* message;
    };
    // Records count solute by solute and layer by layer. Record 3 is the second solute's second
    // layer, here labelled layer 3. Record 4 is the third solute's first layer, whose ID should be
    // 6. Case 0 differs from a correct header in NCOL and case 1 in NROW.
    const Case cases[] = {
        {0, {1, 1, 1, 1.0f, "   CONCENTRATION", 4, 2, 1, 3},
         "\n NCOL or NROW in unformatted file and model grid configuration file NOT same.\n"},
        {1, {1, 1, 1, 1.0f, "   CONCENTRATION", 3, 1, 2, 3},
         "\n NCOL or NROW in unformatted file and model grid configuration file NOT same.\n"},
        {3, {1, 1, 1, 1.0f, "   CONCENTRATION", 3, 2, 3, 5}, "\n Layer  2 NOT found in unformatted file.\n"},
        {4, {1, 1, 1, 1.0f, "   CONCENTRATION", 3, 2, 1, 8},
         "\n Looking for Solute No.    6 but found Solute No.    8 in its place.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Ucn u(m, "mismatch");
        cio::RecordWriter w;
        w.mustCreate(u.path);
        State s = makeState(m, 1.0f);
        for (int k = 0; k < m.nsol(); ++k)
            for (int K = 1; K <= m.nlay; ++K) {
                const int at = k * m.nlay + K - 1;
                Header h{1, 1, 1, 1.0f, "   CONCENTRATION", m.ncol, m.nrow, K, m.idsol[k]};
                cio::RecordBuilder a;
                // The first solute's arrays carry three values per cell; each later solute's array
                // carries one.
                for (int n = 0; n < m.ncol * m.nrow * (k == 0 ? 3 : 1); ++n)
                    a.f32(1.0f);
                writeRecordPair(w, at == c.record ? c.h : h, a);
            }
        w.close();
        u.open();
        Result r = u.find(1.0f);
        EXPECT_EQ(r.status, 1);
        ASSERT_GE(r.out.size(), std::string(c.message).size());
        // The reader prints its progress before the message, so only the tail of the output is
        // compared.
        EXPECT_EQ(r.out.substr(r.out.size() - std::string(c.message).size()), c.message);
    }
}

TEST(Search, ShortArrayRecordIsAnInputError)
{
    Model m;
    Ucn u(m, "short");
    cio::RecordWriter w;
    w.mustCreate(u.path);
    cio::RecordBuilder a;
    // One value fewer than the three per cell that a first-solute array must carry.
    for (int n = 0; n < 3 * m.nodes() - 1; ++n)
        a.f32(1.0f);
    writeRecordPair(w, {1, 1, 1, 1.0f, "   CONCENTRATION", m.ncol, m.nrow, 1, 1}, a);
    w.close();
    u.open();
    Result r = u.find(1.0f);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("shorter"), std::string::npos) << r.err;

    // A header without its array record: end of file inside the state.
    w.mustCreate(u.path);
    cio::RecordBuilder hdr;
    // A hand-built header: three integers, the time, a 16-character label, then NCOL, NROW, layer
    // and solute ID. That is 4 x 4 + 16 + 4 x 4 = 48 bytes.
    hdr.i32(1).i32(1).i32(1).f32(1.0f).chars("", 16).i32(m.ncol).i32(m.nrow).i32(1).i32(1);
    w.write(hdr);
    w.close();
    u.open();
    r = u.find(1.0f);
    EXPECT_EQ(r.status, 2);
}

TEST(Search, ArraysAfterAFruitlessSearchHoldWhatTheLastStatesLeft)
{
    // Three solutes in two layers; each state's values differ from all others'.
    Model m;
    m.nlay = 2;
    m.idsol = {1, 2, 3};
    // Every value carries its state's base (1000, 2000, 3000), plus 100 per solute and 1 per cell,
    // so no value is shared between states or records.
    auto state = [&](float time, float base) {
        State s = makeState(m, time);
        for (std::size_t k = 0; k < s.conc.size(); ++k)
            for (int c = 0; c < m.nodes(); ++c)
                s.conc[k][std::size_t(c)] = base + 100.0f * float(k) + float(c);
        for (int c = 0; c < m.nodes(); ++c) {
            s.izone[std::size_t(c)] = int(base) + c;
            s.zone[std::size_t(c)] = base / 2 + float(c);
        }
        return s;
    };
    // The arrays after reading the records of s up to the record pair `pairs`
    // (solute by solute, layer by layer).
    const int ncr = m.ncol * m.nrow;
    // Replays record pairs into the expected arrays. Pair p is solute p / nlay and layer p % nlay,
    // and only the first solute's pairs carry zone codes and zone values.
    auto apply = [&](Ucn& u, const State& s, int pairs) {
        for (int p = 0; p < pairs; ++p) {
            const int sol = p / m.nlay, layer = p % m.nlay;
            for (int n = 0; n < ncr; ++n) {
                const int cell = layer * ncr + n;
                u.CNEW[std::size_t(sol * m.nodes() + cell)] = s.conc[std::size_t(sol)][std::size_t(cell)];
                if (sol == 0) {
                    u.idzone[std::size_t(cell)] = s.izone[std::size_t(cell)];
                    u.zone[std::size_t(cell)] = s.zone[std::size_t(cell)];
                }
            }
        }
    };
    const int allPairs = m.nsol() * m.nlay;
    // Sizes of the record pairs: a header of 48 bytes and the array, each framed.
    const std::uintmax_t firstPair = 8 + 48 + 8 + 12 * ncr, otherPair = 8 + 48 + 8 + 4 * ncr;
    // With 2 layers and 3 solutes, a whole state is 2 first pairs plus 4 other pairs.
    const std::uintmax_t stateBytes = m.nlay * firstPair + (m.nsol() - 1) * m.nlay * otherPair;
    const State s1 = state(1.0f, 1000.0f), s2 = state(2.0f, 2000.0f), s3 = state(3.0f, 3000.0f);

    struct Case {
        const char* what;
        int statesWhole, pairsOfLast; // the file: whole states of s1, s2, s3, then a cut one
        std::vector<float> times;     // searches in turn; the last finds nothing
    };
    const Case cases[] = {
        {"whole states", 3, 0, {7.0f}},
        {"cut in the first solute", 2, 1, {7.0f}},
        {"cut in a later solute", 2, 3, {7.0f}},
        {"only a cut state", 0, 3, {7.0f}},
        {"after a found state", 1, 3, {1.0f, 7.0f}},
        {"found, then the rest whole", 3, 0, {2.0f, 7.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ucn got(m, "fruitless"), want(m, "fruitless_want");
        const std::vector<State> all = {s1, s2, s3};
        std::vector<State> states(all.begin(), all.begin() + c.statesWhole);
        if (c.pairsOfLast > 0)
            states.push_back(all[std::size_t(c.statesWhole)]);
        writeUcn(got.path, m, states);
        // Cuts the file just after pairsOfLast pairs of the next state. The first min(pairs, nlay)
        // are first-solute pairs and the rest are later ones, so 3 pairs with 2 layers keep 2
        // first pairs and 1 other.
        if (c.pairsOfLast > 0)
            std::filesystem::resize_file(got.path, c.statesWhole * stateBytes +
                                                       std::uintmax_t(std::min(c.pairsOfLast, m.nlay)) * firstPair +
                                                       std::uintmax_t(std::max(c.pairsOfLast - m.nlay, 0)) * otherPair);
        got.open();
        // The last time, 7, matches no state, so every case runs to the end of the file.
        for (float t : c.times)
            got.find(t);
        EXPECT_TRUE(got.ENDED);
        EXPECT_FALSE(got.FOUND);
        for (int k = 0; k < c.statesWhole; ++k)
            apply(want, all[std::size_t(k)], allPairs);
        if (c.pairsOfLast > 0)
            apply(want, all[std::size_t(c.statesWhole)], c.pairsOfLast);
        // The arrays hold what every pair read left in them, the pairs of a cut state included,
        // with later pairs overwriting earlier ones.
        EXPECT_EQ(got.CNEW, want.CNEW);
        EXPECT_EQ(got.idzone, want.idzone);
        EXPECT_EQ(got.zone, want.zone);
    }
}

/*
 * Runs HEXLAR in scratch folders and checks the link file it leaves: byte for byte for a five-cell
 * example, record by record for edge cases, untouched earlier output and the exit status after
 * error stops, and the file size at the largest row. Bytes builds the expected binary image, and
 * LinkReader reads the written file back. Status 1 marks a range stop with a console message;
 * status 2 marks a failed read, with HEXLAR named on stderr.
 */
#include "cio/LinkFile.h"

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) { return ciotest::scratch("hexlar_" + name); }
int runHexlar(const fs::path& dir) { return ciotest::runIn(dir, "HEXLAR"); }
using ciotest::readText;
using ciotest::writeText;

// Builds expected file bytes: i appends an int32 low byte first, f appends a float's bit pattern
// through i, and frame wraps a record between two copies of its byte length.
struct Bytes {
    std::string b;
    Bytes& i(std::int32_t v)
    {
        // Going through unsigned keeps the shifts defined for negative values, and the byte order
        // does not depend on the host.
        std::uint32_t u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) b += char((u >> (8 * k)) & 0xFF);
        return *this;
    }
    Bytes& f(float v) { return i(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v))); }
    Bytes& s(const std::string& t) { b += t; return *this; }
    // frames the bytes added since `from`
    Bytes& frame(std::size_t from)
    {
        // The payload is cut off and written back between its length markers, so a framed record
        // grows by 8 bytes.
        std::string payload = b.substr(from);
        b.resize(from);
        i(std::int32_t(payload.size()));
        b += payload;
        return i(std::int32_t(payload.size()));
    }
};

} // namespace

TEST(Hexlar, ExampleFileByteForByte)
{
    fs::path dir = scratch("example");
    // Discharge per face is 2 × 0.5 × 3 = 3, so QXX holds 3 at four faces and 0 at the last, and
    // CNH puts +3 at column 1 and −3 at column 5.
    writeText(dir / "HEXLAR.IN", "5 1\r\n2.0 3.0\r\n0.5\r\nFENMAR.MT3\r\n");
    ASSERT_EQ(runHexlar(dir), 0);
    EXPECT_EQ(readText(dir / "stdout.txt"), "");  // ends silently

    Bytes e;
    std::size_t at = e.b.size();
    // An 11-character version plus nine ints is a 47-byte payload, or 55 bytes framed.
    e.s("MT3D       ").i(0).i(0).i(0).i(0).i(0).i(0).i(1).i(1).i(1).frame(at);
    at = e.b.size();
    e.i(1).i(1).i(5).i(1).i(1).s("THKSAT          ").frame(at);
    at = e.b.size();
    for (int k = 0; k < 5; ++k) e.f(-111.0f);
    e.frame(at);
    at = e.b.size();
    e.i(1).i(1).i(5).i(1).i(1).s("QXX             ").frame(at);
    at = e.b.size();
    e.f(3.0f).f(3.0f).f(3.0f).f(3.0f).f(0.0f).frame(at);
    at = e.b.size();
    e.i(1).i(1).i(5).i(1).i(1).s("CNH             ").i(2).frame(at);
    at = e.b.size();
    e.i(1).i(1).i(1).f(3.0f).frame(at);
    at = e.b.size();
    e.i(1).i(1).i(5).f(-3.0f).frame(at);
    // Labels are 36 bytes (44 framed), five-float arrays 28, the CNH label with its count 48, and
    // each point 24.
    EXPECT_EQ(e.b.size(), 55u + 44 + 28 + 44 + 28 + 48 + 24 + 24);
    EXPECT_EQ(readText(dir / "FENMAR.MT3"), e.b);
}

TEST(Hexlar, OneColumnZeroDischargeAndPeriods)
{
    struct Case {
        const char* what;
        std::string in;
        std::int32_t ncol, nper;
        float q;
    };
    // In "three periods", q = 1.5 × 0.25 × 2 = 0.75; "no period" must leave only the header. The
    // input is also named in lower case and the file name quoted.
    std::vector<Case> cases = {
        {"one column", "1 1\n2 3\n0.5\nlink.mt3\n", 1, 1, 3.0f},
        {"zero discharge", "4 1\n2 3\n0\nlink.mt3\n", 4, 1, 0.0f},
        {"three periods", "3 3\n1.5 2\n0.25\n'link.mt3'\n", 3, 3, 0.75f},
        {"no period", "3 0\n1 1\n1\nlink.mt3\n", 3, 0, 1.0f},
    };
    for (const auto& c : cases) {
        fs::path dir = scratch("cases");
        writeText(dir / "hexlar.in", c.in);
        ASSERT_EQ(runHexlar(dir), 0) << c.what;
        cio::LinkReader r;
        ASSERT_TRUE(r.open((dir / "link.mt3").string())) << c.what;
        cio::LinkVersion v = r.readVersion();
        EXPECT_EQ(v.iver, 2);
        EXPECT_EQ(v.header.mtchd, 1);
        EXPECT_EQ(v.header.iss, 1);
        EXPECT_EQ(v.header.nperfl, c.nper);
        for (std::int32_t kper = 1; kper <= c.nper; ++kper) {
            cio::LinkLabel l;
            std::vector<float> a(std::size_t(c.ncol));
            ASSERT_EQ(r.readLabel(l), cio::IoStat::Ok) << c.what;
            EXPECT_EQ(l.kper, kper);
            EXPECT_EQ(l.kstp, 1);
            EXPECT_EQ(l.text, "THKSAT          ");
            ASSERT_EQ(r.readArray(a), cio::IoStat::Ok);
            EXPECT_EQ(a, std::vector<float>(std::size_t(c.ncol), -111.0f));
            // A one-column model has no QXX record, so the reader must go straight to CNH.
            if (c.ncol >= 2) {
                ASSERT_EQ(r.readLabel(l), cio::IoStat::Ok);
                EXPECT_EQ(l.text, "QXX             ");
                ASSERT_EQ(r.readArray(a), cio::IoStat::Ok);
                for (std::int32_t k = 0; k < c.ncol - 1; ++k) EXPECT_EQ(a[std::size_t(k)], c.q);
                EXPECT_EQ(a.back(), 0.0f);
            }
            ASSERT_EQ(r.readLabel(l), cio::IoStat::Ok) << c.what;
            EXPECT_EQ(l.text, "CNH             ") << c.what;
            EXPECT_EQ(l.num, 2);
            cio::LinkPoint p1, p2;
            ASSERT_EQ(r.readPoint(p1), cio::IoStat::Ok);
            ASSERT_EQ(r.readPoint(p2), cio::IoStat::Ok);
            EXPECT_EQ(p1.j, 1);
            EXPECT_EQ(p1.q, c.q);
            EXPECT_EQ(p2.j, c.ncol);
            EXPECT_EQ(p2.k, 1);
            EXPECT_EQ(p2.i, 1);
            // Bit patterns are compared so that zero discharge must give −0.0f at the outlet,
            // which a float comparison would not tell from +0.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(p2.q), std::bit_cast<std::uint32_t>(-c.q)) << c.what;
        }
        cio::LinkLabel l;
        // End after the last period shows that no extra records follow.
        EXPECT_EQ(r.readLabel(l), cio::IoStat::End) << c.what;
    }
}

TEST(Hexlar, ErrorStopsKeepTheEarlierFileAndFail)
{
    struct Case {
        const char* what;
        std::string in;
        int status;
        const char* stdoutHas;
    };
    std::vector<Case> cases = {
        {"NCOL of 0", "\n0 1\n2 3\n0.5\nold.mt3\n", 1, "ERROR - NCOL = 0 is outside 1 to 100000 (HEXLAR.in, line 2)"},
        {"negative NPER", "5 -5\n2 3\n0.5\nold.mt3\n", 1, "ERROR - NPER = -5 is negative (HEXLAR.in, line 1)"},
        {"NCOL above the arrays", "100001 1\n2 3\n0.5\nold.mt3\n", 1, "is outside 1 to 100000"},
        {"short input", "5 1\n2 3\n", 2, ""},
        {"text for a number", "5 1\nwide 3\n0.5\nold.mt3\n", 2, ""},
    };
    for (const auto& c : cases) {
        fs::path dir = scratch("errors");
        writeText(dir / "old.mt3", "earlier run");
        writeText(dir / "HEXLAR.in", c.in);
        EXPECT_EQ(runHexlar(dir), c.status) << c.what;
        EXPECT_EQ(readText(dir / "old.mt3"), "earlier run") << c.what;
        EXPECT_NE(readText(dir / "stdout.txt").find(c.stdoutHas), std::string::npos) << c.what;
        if (c.status == 2) {
            EXPECT_NE(readText(dir / "stderr.txt").find("HEXLAR"), std::string::npos) << c.what;
        }
    }
    fs::path dir = scratch("missing");
    EXPECT_EQ(runHexlar(dir), 2);  // no HEXLAR.in
}

TEST(Hexlar, LargestRow)
{
    fs::path dir = scratch("largest");
    writeText(dir / "HEXLAR.in", "100000 1\n1 1\n1\nbig.mt3\n");
    ASSERT_EQ(runHexlar(dir), 0);
    // 55-byte header; THKSAT and QXX each take a 44-byte label and 400008 bytes of array; CNH
    // takes a 48-byte label and two 24-byte points.
    EXPECT_EQ(fs::file_size(dir / "big.mt3"), 55u + 2 * (44 + 400008) + 48 + 48);
}

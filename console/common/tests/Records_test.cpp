/*
 * Exercises the framed binary record layer and the link file built on it. Each record is a
 * four-byte little-endian length, then the payload, then the same length again. frame builds such
 * bytes by hand, so the reader can be fed files the writer would not produce, damaged ones
 * included. RecordReader reads either whole records with next and the get calls, or straight into
 * a float array with nextFloats; the tests require both paths to agree on status, size and record
 * number, and require mark, seek and rewind to return to earlier records. LinkWriter and
 * LinkReader are checked for round trip and for version detection.
 */
#include "cio/LinkFile.h"
#include "cio/Records.h"

#include <Scratch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace cio;
namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name)
{
    return pdtest::scratchFolder("cio_records_" + name);
}

std::vector<unsigned char> bytesOf(const fs::path& p)
{
    // Opened in binary mode, so the bytes come back exactly as stored, with no line-end
    // translation.
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void writeBytes(const fs::path& p, const std::vector<unsigned char>& b)
{
    // The default truncating mode matters here: a short case written after a longer one into the
    // same file must not leave old bytes behind.
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Appends a framed record of raw payload bytes.
void frame(std::vector<unsigned char>& out, const std::vector<unsigned char>& payload)
{
    // The length is stored one byte at a time, least significant first, so the framing is
    // little-endian on any host; a 260-byte payload gives 4, 1, 0, 0.
    std::uint32_t n = std::uint32_t(payload.size());
    unsigned char len[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                            static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    out.insert(out.end(), len, len + 4);
    out.insert(out.end(), payload.begin(), payload.end());
    // The trailing copy must equal the leading one; the damaged-file cases break this on purpose.
    out.insert(out.end(), len, len + 4);
}

} // namespace

TEST(Records, FramingBytesAndRoundTrip)
{
    fs::path dir = scratch("roundtrip");
    RecordWriter w;
    ASSERT_TRUE(w.create((dir / "r.bin").string()));
    RecordBuilder a;
    // Twelve payload bytes. The two characters are padded with blanks to four, as the read-back
    // value of AB plus two blanks shows.
    a.i32(-2).f32(1.5f).chars("AB", 4);
    w.write(a);
    // It still takes 8 bytes of framing and is read back with size 0.
    w.write(RecordBuilder());  // empty record
    std::vector<float> big(1000);
    for (int i = 0; i < 1000; ++i) big[i] = float(i) * 0.5f;
    RecordBuilder b;
    b.f32s(big);
    w.write(b);
    w.close();

    std::vector<unsigned char> bytes = bytesOf(dir / "r.bin");
    const std::vector<unsigned char> head = {12, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F,
                                             'A', 'B', ' ', ' ', 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // 20 bytes for the first record (12 plus 8 of framing), 8 for the empty one, and 4008 for the
    // 1000 floats with their framing.
    EXPECT_EQ(bytes.size(), 20u + 8u + 4008u);

    RecordReader r;
    ASSERT_TRUE(r.open((dir / "R.BIN").string()));  // name in another case
    ASSERT_EQ(r.next(), IoStat::Ok);
    std::int32_t i = 0;
    float f = 0;
    std::string s;
    EXPECT_TRUE(r.getInt(i));
    EXPECT_TRUE(r.getFloat(f));
    EXPECT_TRUE(r.getChars(s, 4));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s, "AB  ");
    EXPECT_FALSE(r.getInt(i));  // nothing left
    ASSERT_EQ(r.next(), IoStat::Ok);
    EXPECT_EQ(r.size(), 0u);
    ASSERT_EQ(r.next(), IoStat::Ok);
    std::vector<float> back(1000);
    EXPECT_TRUE(r.getFloats(back));
    EXPECT_EQ(back, big);
    EXPECT_EQ(r.next(), IoStat::End);
    // rewind also restarts the record count, so the first record read again is number 1.
    EXPECT_TRUE(r.rewind());
    EXPECT_EQ(r.next(), IoStat::Ok);
    EXPECT_EQ(r.recordNumber(), 1);
}

TEST(Records, DamagedFilesAreErrors)
{
    fs::path dir = scratch("damaged");
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        IoStat want;
    };
    std::vector<unsigned char> good;
    frame(good, {1, 2, 3, 4});
    // Cuts two bytes off the trailing length word.
    std::vector<unsigned char> truncated(good.begin(), good.end() - 2);
    std::vector<unsigned char> mismatch = good;
    // Changes the top byte of the trailing length so that the two lengths disagree.
    mismatch.back() = 9;
    // Claims a length far larger than the file, with only two payload bytes behind it.
    std::vector<unsigned char> huge = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    // An empty file is a clean end of file. A record that is cut short or inconsistent is an
    // Error.
    std::vector<Case> cases = {
        {"empty file", {}, IoStat::End},
        {"partial length", {4, 0}, IoStat::Error},
        {"truncated trailer", truncated, IoStat::Error},
        {"frames disagree", mismatch, IoStat::Error},
        {"length past the end", huge, IoStat::Error},
        {"good", good, IoStat::Ok},
    };
    for (const auto& c : cases) {
        writeBytes(dir / "d.bin", c.bytes);
        // Read whole, and straight into an array of one real: the same results.
        for (bool direct : {false, true}) {
            RecordReader r;
            ASSERT_TRUE(r.open((dir / "d.bin").string()));
            float one = 0;
            EXPECT_EQ(direct ? r.nextFloats(std::span<float>(&one, 1)) : r.next(), c.want) << c.what;
            // On an error the reader gives a message and holds no record, so size is 0 and no
            // stale payload is left.
            if (c.want == IoStat::Error) {
                EXPECT_FALSE(r.errorText().empty()) << c.what;
                EXPECT_EQ(r.size(), 0u) << c.what;
            }
        }
    }
}

TEST(Records, RecordsReadStraightIntoArrays)
{
    fs::path dir = scratch("direct");
    std::vector<unsigned char> bytes;
    // 300000 floats make a record of 1,200,000 bytes.
    std::vector<float> values(300000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = float(i) * 0.25f - 7.0f;
    RecordBuilder big, small, text;
    big.f32s(values);
    small.f32(1.5f).f32(2.5f);
    text.chars("HEAD", 4).i32(7);
    frame(bytes, big.bytes());
    frame(bytes, small.bytes());
    frame(bytes, text.bytes());
    frame(bytes, big.bytes());
    writeBytes(dir / "r.bin", bytes);

    RecordReader r;
    ASSERT_TRUE(r.open((dir / "r.bin").string()));
    // A record longer than the array: the rest is passed over.
    std::vector<float> head(1000, -1.0f);
    ASSERT_EQ(r.nextFloats(head), IoStat::Ok);
    // size still reports the whole record, 4 * 300000 bytes, while remaining is 0 because none of
    // it is left to get.
    EXPECT_EQ(r.size(), 4 * values.size());
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), values.begin()));
    // A record shorter than the array: reported by its size, the array untouched.
    std::vector<float> three(3, -1.0f);
    ASSERT_EQ(r.nextFloats(three), IoStat::Ok);
    EXPECT_EQ(r.size(), 8u);
    // An array larger than the record is left wholly unchanged, not partly filled; the caller sees
    // the shortfall from size, 8 bytes against the 12 asked for.
    EXPECT_EQ(three, std::vector<float>(3, -1.0f));
    // Whole records after it read as before, from the one buffer.
    ASSERT_EQ(r.next(), IoStat::Ok);
    std::string label;
    std::int32_t seven = 0;
    EXPECT_TRUE(r.getChars(label, 4) && r.getInt(seven));
    EXPECT_EQ(label + std::to_string(seven), "HEAD7");
    ASSERT_EQ(r.next(), IoStat::Ok);
    EXPECT_EQ(r.payload().size(), 4 * values.size());
    std::vector<float> all(values.size());
    EXPECT_TRUE(r.getFloats(all));
    EXPECT_EQ(all, values);
    // Record numbers count every record read by either path, so this fourth one is 4.
    EXPECT_EQ(r.recordNumber(), 4);
    // Past the last record nextFloats reports End, as next does.
    EXPECT_EQ(r.nextFloats(three), IoStat::End);
    // The length test follows the file as it grows.
    EXPECT_TRUE(r.rewind());
    std::vector<unsigned char> more;
    frame(more, small.bytes());
    {
        std::ofstream f(dir / "r.bin", std::ios::binary | std::ios::app);
        f.write(reinterpret_cast<const char*>(more.data()), std::streamsize(more.size()));
    }
    // Four whole reads bring the reader back to where the file ended before; the appended record
    // comes fifth.
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(r.next(), IoStat::Ok);
    // A two-element span takes only the first two floats of the appended record, so three[1]
    // becomes 2.5 and three[2] is not written.
    ASSERT_EQ(r.nextFloats(std::span<float>(three.data(), 2)), IoStat::Ok);
    EXPECT_EQ(three[1], 2.5f);
}

TEST(LinkFile, WrittenTermsReadBack)
{
    fs::path dir = scratch("link");
    const std::string path = (dir / "FLOW.MT3").string();
    LinkWriter w;
    ASSERT_TRUE(w.create(path));
    LinkHeader h;
    // iss is not set here, yet it reads back as 1.
    h.mtchd = 1;
    h.nperfl = 2;
    w.writeHeader(h);
    // Six values match the ncol of 3 and nrow of 2 that each label below carries.
    std::vector<float> thk(6, -111.0f), qxx = {1, 2, 0, 4, 5, 0};
    for (int kper = 1; kper <= 2; ++kper) {
        w.writeTerm({kper, 1, 3, 2, 1, "THKSAT"}, thk);
        w.writeTerm({kper, 1, 3, 2, 1, "QXX"}, qxx);
        // Each point has three integer indices and a flow value; the third index is the one read
        // back as p.j.
        std::vector<LinkPoint> pts = {{1, 1, 1, 3.0f}, {1, 1, 3, -3.0f}};
        // The label of a point term also carries the number of points, which the reader gives back
        // as hasNum and num.
        w.writePointTerm({kper, 1, 3, 2, 1, "CNH"}, pts);
    }
    w.close();
    // 55 + 2 * (44 + 32 + 44 + 32 + 48 + 2 * 24)
    EXPECT_EQ(fs::file_size(path), 55u + 2u * (44 + 32 + 44 + 32 + 48 + 48));

    LinkReader r;
    ASSERT_TRUE(r.open(path));
    LinkVersion v = r.readVersion();
    EXPECT_EQ(v.iver, 2);
    EXPECT_TRUE(v.headerRead);
    // The version text comes back as all eleven characters, padded with blanks.
    EXPECT_EQ(v.header.version, "MT3D       ");
    EXPECT_EQ(v.header.mtchd, 1);
    EXPECT_EQ(v.header.iss, 1);
    EXPECT_EQ(v.header.nperfl, 2);
    for (int kper = 1; kper <= 2; ++kper) {
        LinkLabel l;
        std::vector<float> a(6);
        ASSERT_EQ(r.readLabel(l), IoStat::Ok);
        EXPECT_EQ(l.kper, kper);
        EXPECT_EQ(l.ncol, 3);
        EXPECT_EQ(l.nrow, 2);
        // Label text is padded with blanks to sixteen characters.
        EXPECT_EQ(l.text, "THKSAT          ");
        EXPECT_FALSE(l.hasNum);
        ASSERT_EQ(r.readArray(a), IoStat::Ok);
        EXPECT_EQ(a, thk);
        ASSERT_EQ(r.readLabel(l), IoStat::Ok);
        EXPECT_EQ(l.text, "QXX             ");
        ASSERT_EQ(r.readArray(a), IoStat::Ok);
        EXPECT_EQ(a, qxx);
        ASSERT_EQ(r.readLabel(l), IoStat::Ok);
        EXPECT_EQ(l.text, "CNH             ");
        EXPECT_TRUE(l.hasNum);
        EXPECT_EQ(l.num, 2);
        LinkPoint p;
        ASSERT_EQ(r.readPoint(p), IoStat::Ok);
        EXPECT_EQ(p.j, 1);
        EXPECT_EQ(p.q, 3.0f);
        ASSERT_EQ(r.readPoint(p), IoStat::Ok);
        EXPECT_EQ(p.j, 3);
        EXPECT_EQ(p.q, -3.0f);
    }
    LinkLabel l;
    // After the last term, readLabel reports End, not an error.
    EXPECT_EQ(r.readLabel(l), IoStat::End);

    // an array record shorter than the grid is an error
    LinkReader r2;
    ASSERT_TRUE(r2.open(path));
    r2.readVersion();
    ASSERT_EQ(r2.readLabel(l), IoStat::Ok);
    std::vector<float> tooBig(7);
    // Asking for seven values from a six-value record fails with Error and a message; it does not
    // read part of the array.
    EXPECT_EQ(r2.readArray(tooBig), IoStat::Error);
    EXPECT_FALSE(r2.errorText().empty());
}

TEST(LinkFile, VersionRecognition)
{
    fs::path dir = scratch("version");
    // A 36-byte label payload: five integers, then sixteen characters, plus an optional count that
    // makes it 40.
    auto label = [](const char* text, std::int32_t extra = -1) {
        RecordBuilder b;
        b.i32(1).i32(1).i32(2).i32(1).i32(1).chars(text, 16);
        if (extra >= 0) b.i32(extra);
        return b.bytes();
    };
    // A 47-byte header payload: eleven characters, then nine integers. As the expected fields
    // show, the seventh integer reads back as mtchd, the eighth as iss and the ninth as nperfl.
    auto header = [](const char* ver) {
        RecordBuilder b;
        b.chars(ver, 11).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(1).i32(0).i32(3);
        return b.bytes();
    };
    struct Case {
        const char* what;
        std::vector<std::vector<unsigned char>> records;
        int iver;
        bool headerRead;
        std::int32_t iss, nperfl, mtchd;
        bool firstIsLabel;  // the next record read is the first one
    };
    RecordBuilder partial;  // 43 bytes: fills up to ISS, then fails
    // With the last integer missing, this record fills mtchd and iss but still counts as no
    // header. The fields it reached keep their values (mtchd 1, iss 0) while headerRead is false
    // and iver is 1.
    partial.chars("MT3D", 11).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(1).i32(0);
    // Only an upper-case MT3D at the start gives version 2. A lower-case mt3d header is still read
    // as a header, but the version stays 1. When no header is read, the defaults are iss 1, nperfl
    // 0 and mtchd 0.
    std::vector<Case> cases = {
        {"version 2", {header("MT3D"), label("THKSAT")}, 2, true, 0, 3, 1, false},
        {"MT3D and any 7 characters", {header("MT3DxyzXYZ!"), label("THKSAT")}, 2, true, 0, 3, 1, false},
        {"version 1: first record is a 36-byte label", {label("HEAD")}, 1, false, 1, 0, 0, true},
        {"lower case is not recognised", {header("mt3d"), label("HEAD")}, 1, true, 0, 3, 1, false},
        {"empty file", {}, 1, false, 1, 0, 0, true},
        {"43-byte first record", {partial.bytes(), label("HEAD")}, 1, false, 0, 0, 1, true},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes;
        for (const auto& rec : c.records) frame(bytes, rec);
        writeBytes(dir / "v.ftl", bytes);
        LinkReader r;
        ASSERT_TRUE(r.open((dir / "v.ftl").string()));
        LinkVersion v = r.readVersion();
        EXPECT_EQ(v.iver, c.iver) << c.what;
        EXPECT_EQ(v.headerRead, c.headerRead) << c.what;
        EXPECT_EQ(v.header.iss, c.iss) << c.what;
        EXPECT_EQ(v.header.nperfl, c.nperfl) << c.what;
        EXPECT_EQ(v.header.mtchd, c.mtchd) << c.what;
        LinkLabel l;
        IoStat st = r.readLabel(l);
        // The readLabel that follows shows where the reader stands: End on an empty file, the
        // first record itself when it was a 36-byte label, or the label after a header, whose ncol
        // is 2.
        if (c.records.empty()) {
            EXPECT_EQ(st, IoStat::End) << c.what;
        } else if (c.firstIsLabel && c.records[0].size() == 36) {
            ASSERT_EQ(st, IoStat::Ok) << c.what;
            EXPECT_EQ(l.text, "HEAD            ") << c.what;
        } else if (!c.firstIsLabel) {
            ASSERT_EQ(st, IoStat::Ok) << c.what;
            EXPECT_EQ(l.ncol, 2) << c.what;
        }
    }
}

// Random records read both ways: whole and taken by getFloats, or straight
// into the array; the same status, values, sizes and record numbers.
TEST(Records, StraightReadsMatchWholeReadsOnRandomRecords)
{
    fs::path dir = scratch("random");
    // The fixed seed gives the same sizes and payloads on every run, so a failure can be repeated.
    std::mt19937 rng(45);
    std::vector<unsigned char> bytes;
    std::vector<std::size_t> lengths;
    for (int k = 0; k < 300; ++k) {
        // Some records longer than the reader's block of 1 MiB.
        const std::size_t size = k % 25 == 7 ? 1000000 + rng() % 2500000
                                 : rng() % 3 == 0 ? rng() % 200000 : rng() % 64;
        // Random bytes make sizes that are not multiples of 4 and payloads with any float bit
        // pattern, NaNs included.
        std::vector<unsigned char> payload(size);
        for (auto& b : payload)
            b = static_cast<unsigned char>(rng());
        frame(bytes, payload);
        lengths.push_back(payload.size());
    }
    bytes.resize(bytes.size() - 3);  // the last record damaged
    writeBytes(dir / "r.bin", bytes);

    RecordReader whole, direct;
    ASSERT_TRUE(whole.open((dir / "r.bin").string()));
    ASSERT_TRUE(direct.open((dir / "r.bin").string()));
    // The loop runs one step past the last whole record to reach the damaged one, where both
    // readers must report the same Error.
    for (std::size_t k = 0; k <= lengths.size(); ++k) {
        // Half the time the array holds exactly as many floats as the record. Otherwise its random
        // size under 40000 may be shorter or longer than the record.
        const std::size_t n = k < lengths.size() && rng() % 2 ? lengths[k] / 4 : rng() % 40000;
        std::vector<float> a(n, 7.0f), b(n, 7.0f);
        const IoStat sw = whole.next();
        const bool got = sw == IoStat::Ok && whole.getFloats(a);
        const IoStat sd = direct.nextFloats(b);
        ASSERT_EQ(sd, sw) << k;
        if (sw != IoStat::Ok)
            break;
        EXPECT_EQ(direct.size(), whole.size()) << k;
        // got is true exactly when the record holds enough bytes for the whole array; the direct
        // read fills b only in that case too.
        EXPECT_EQ(direct.size() >= 4 * n, got) << k;
        // When the record is too short, neither array is written, so both stay at 7.0 and still
        // compare equal. memcmp is used because NaNs never compare equal as floats.
        EXPECT_TRUE(n == 0 || std::memcmp(a.data(), b.data(), 4 * n) == 0) << k;
        EXPECT_EQ(direct.recordNumber(), whole.recordNumber());
    }
    // The damaged last record is not counted, so 299 of the 300 records were read.
    EXPECT_EQ(whole.recordNumber(), long(lengths.size()) - 1);
}

TEST(Records, ReadsAgainFromAMarkAcrossBlocks)
{
    fs::path dir = scratch("marks");
    std::mt19937 rng(7);
    std::vector<unsigned char> bytes;
    std::vector<std::vector<unsigned char>> payloads;
    for (int k = 0; k < 40; ++k) {
        // Every fourth record, from the second on, is at least 1,500,000 bytes, so a group of
        // three can span well over a megabyte.
        std::vector<unsigned char> payload(k % 4 == 1 ? 1500000 + rng() % 100000 : rng() % 300000);
        for (auto& b : payload)
            b = static_cast<unsigned char>(rng());
        frame(bytes, payload);
        payloads.push_back(std::move(payload));
    }
    writeBytes(dir / "m.bin", bytes);

    RecordReader in;
    ASSERT_TRUE(in.open((dir / "m.bin").string()));
    // Passing over uses nextFloats with an empty span, which copies nothing yet still advances the
    // reader and reports the record's size. Payload bytes are compared only after a whole read.
    auto readOne = [&](std::size_t k, bool passOver) {
        const IoStat st = passOver ? in.nextFloats({}) : in.next();
        ASSERT_EQ(st, IoStat::Ok) << k;
        ASSERT_EQ(in.size(), payloads[k].size()) << k;
        if (!passOver) {
            const auto got = in.payload();
            EXPECT_TRUE(std::equal(got.begin(), got.end(), payloads[k].begin())) << k;
        }
        EXPECT_EQ(in.recordNumber(), long(k) + 1);
    };
    // For each group of three: take a mark, pass over the group, seek back, and read the same
    // records whole. Record numbers must match on both passes, so seek restores the count as well.
    for (std::size_t k = 0; k < payloads.size(); k += 3) {
        const RecordReader::Mark at = in.mark();
        for (std::size_t j = k; j < std::min(k + 3, payloads.size()); ++j)
            readOne(j, true);
        ASSERT_TRUE(in.seek(at));
        for (std::size_t j = k; j < std::min(k + 3, payloads.size()); ++j)
            readOne(j, false);
    }
    // After the last group the reader is at the end; rewind then brings back record 0 as number 1.
    EXPECT_EQ(in.next(), IoStat::End);
    ASSERT_TRUE(in.rewind());
    readOne(0, false);
}

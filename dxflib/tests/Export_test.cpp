// dxf_2_bin through the shared library, as the desktop program calls it:
// paths, the up-to-date rule, results and files.

#include "crellin.h"

#include "Convert.h"
#include "DxfFixture.h"

#include <Child.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
namespace test = crellin::test;


namespace {

const std::string kDrawing = test::drawing("0\nLINE\n8\nA\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n",
                                           "0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nA\n70\n0\n62\n3\n0\nENDTAB\n");
const std::string kLineBytes = test::Bytes().i32(0).i32(3).f64(0).f64(0).f64(0).f64(10).f64(5).f64(0).str();
const std::string kLineExtents = "0.000000\r\n10.000000\r\n0.000000\r\n5.000000\r\n";

int convert(const fs::path& p) { return dxf_2_bin(p.string().c_str()); }

void setMtime(const fs::path& p, const struct timespec& t)
{
    struct timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

struct timespec mtimeOf(const fs::path& p)
{
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mtim;
}

// A drawing older than any conversion of it (file times are coarse: files
// written one after the other may share their last-write time).
void writeDrawing(const fs::path& p, const std::string& text)
{
    test::writeFile(p, text);
    setMtime(p, {1000000000, 0});
}

std::vector<std::string> filesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Export : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override { dir = test::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
};

} // namespace

TEST_F(Export, WritesBothFilesInBothLineEndStyles)
{
    for (const char* eol : {"\n", "\r\n"}) {
        writeDrawing(dir / "site.dxf", test::withEol(kDrawing, eol));
        EXPECT_EQ(convert(dir / "site.dxf"), 1);
        EXPECT_EQ(test::readFile(dir / "site.map"), kLineBytes);
        EXPECT_EQ(test::readFile(dir / "site.ext"), kLineExtents);
    }
}

TEST_F(Export, PathsAndExtensions)
{
    fs::create_directories(dir / "maps.v2");
    for (const char* name : {"site.DXF", "maps.v2/site", "site.dwg", "plain", "maps.v2/b.Dxf"})
        writeDrawing(dir / name, kDrawing);
    struct Case { const char* path; int result; const char* map; };
    const Case cases[] = {
        {"site.DXF", 1, "site.map"},         // extension in any case; outputs in lower case
        {"maps.v2/site", 0, nullptr},        // a point in a folder name only: refused
        {"site.dwg", 0, nullptr},
        {"plain", 1, "plain.map"},           // no point anywhere: the path whole
        {"maps.v2/b.Dxf", 1, "maps.v2/b.map"},
    };
    // Relative paths from the scratch folder: a point in the folders above it
    // (wherever the checkout lies) would move the cut of an extensionless path.
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    for (const Case& c : cases) {
        EXPECT_EQ(convert(c.path), c.result) << c.path;
        if (c.map) {
            EXPECT_EQ(test::readFile(dir / c.map), kLineBytes) << c.path;
            fs::path ext = dir / c.map;
            ext.replace_extension(".ext");
            EXPECT_EQ(test::readFile(ext), kLineExtents) << c.path;
        }
    }
    fs::current_path(old);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"maps.v2", "plain", "plain.ext", "plain.map", "site.DXF",
                                                      "site.dwg", "site.ext", "site.map"}));
    EXPECT_EQ(filesIn(dir / "maps.v2"), (std::vector<std::string>{"b.Dxf", "b.ext", "b.map", "site"}));
    EXPECT_EQ(dxf_2_bin(nullptr), 0);
}

TEST_F(Export, EmptyPathIsRefused)
{
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(dxf_2_bin(""), 0);
    fs::current_path(old);
    EXPECT_TRUE(filesIn(dir).empty()); // no ".map" in the working folder
}

TEST_F(Export, PathsLongerThan255Characters)
{
    fs::path deep = dir;
    for (int i = 0; i < 12; ++i)
        deep /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(deep);
    fs::path dxf = deep / (std::string(100, 'n') + ".dxf");
    ASSERT_GT(dxf.string().size(), 800u);
    writeDrawing(dxf, kDrawing);
    EXPECT_EQ(convert(dxf), 1);
    EXPECT_EQ(test::readFile(deep / (std::string(100, 'n') + ".map")), kLineBytes);
    EXPECT_EQ(test::readFile(deep / (std::string(100, 'n') + ".ext")), kLineExtents);
}

TEST_F(Export, UpToDateRule)
{
    const fs::path dxf = dir / "site.dxf", map = dir / "site.map", ext = dir / "site.ext";
    writeDrawing(dxf, kDrawing);
    ASSERT_EQ(convert(dxf), 1);
    // Converted again: the map carries the time of its conversion, not the drawing's.
    test::writeFile(map, "stale");
    EXPECT_EQ(convert(dxf), 1);
    EXPECT_EQ(test::readFile(map), kLineBytes);

    // Same last-write time as the drawing: nothing is touched.
    test::writeFile(map, "kept");
    test::writeFile(ext, "kept ext");
    const struct timespec t = {1700000000, 123456700};
    setMtime(dxf, t);
    setMtime(map, t);
    EXPECT_EQ(convert(dxf), 1);
    EXPECT_EQ(test::readFile(map), "kept");
    EXPECT_EQ(test::readFile(ext), "kept ext");
    EXPECT_EQ(mtimeOf(map).tv_nsec, t.tv_nsec);

    // Times differing by less than a second still differ.
    setMtime(map, {t.tv_sec, t.tv_nsec + 100});
    EXPECT_EQ(convert(dxf), 1);
    EXPECT_EQ(test::readFile(map), kLineBytes);
    EXPECT_EQ(test::readFile(ext), kLineExtents);

    // Without an extents file the conversion runs whatever the times.
    test::writeFile(map, "kept");
    setMtime(map, t);
    fs::remove(ext);
    EXPECT_EQ(convert(dxf), 1);
    EXPECT_EQ(test::readFile(map), kLineBytes);
    EXPECT_EQ(test::readFile(ext), kLineExtents);
}

TEST_F(Export, OutputsFoundWhateverTheirCase)
{
    writeDrawing(dir / "Site.dxf", kDrawing);
    test::writeFile(dir / "SITE.MAP", "old");
    test::writeFile(dir / "SITE.EXT", "old");
    EXPECT_EQ(convert(dir / "site.DXF"), 1); // the drawing is found too
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"SITE.EXT", "SITE.MAP", "Site.dxf"}));
    EXPECT_EQ(test::readFile(dir / "SITE.MAP"), kLineBytes);
    EXPECT_EQ(test::readFile(dir / "SITE.EXT"), kLineExtents);
}

TEST_F(Export, MapThatCannotBeCreatedIsAFailure)
{
    writeDrawing(dir / "site.dxf", kDrawing);
    fs::create_directory(dir / "site.map"); // in the way of the file
    test::writeFile(dir / "site.ext", "old");
    EXPECT_EQ(convert(dir / "site.dxf"), 0);
    EXPECT_EQ(test::readFile(dir / "site.ext"), "old");
    EXPECT_TRUE(fs::is_directory(dir / "site.map"));
}

TEST_F(Export, ExtentsThatCannotBeCreatedLeaveTheMap)
{
    writeDrawing(dir / "site.dxf", kDrawing);
    fs::create_directory(dir / "site.ext");
    EXPECT_EQ(convert(dir / "site.dxf"), 1);
    EXPECT_EQ(test::readFile(dir / "site.map"), kLineBytes);
    EXPECT_TRUE(fs::is_directory(dir / "site.ext"));
}

TEST_F(Export, DrawingThatCannotBeOpenedLeavesAnEmptyMap)
{
    test::writeFile(dir / "site.ext", "old");
    EXPECT_EQ(convert(dir / "site.dxf"), 0);
    EXPECT_TRUE(fs::exists(dir / "site.map"));
    EXPECT_EQ(fs::file_size(dir / "site.map"), 0u);
    EXPECT_EQ(test::readFile(dir / "site.ext"), "old");

    // A folder named like a drawing is a drawing that cannot be opened.
    fs::create_directory(dir / "folder.dxf");
    EXPECT_EQ(convert(dir / "folder.dxf"), 0);
    ASSERT_TRUE(fs::is_regular_file(dir / "folder.map"));
    EXPECT_EQ(fs::file_size(dir / "folder.map"), 0u);
}

TEST_F(Export, DrawingEndingBeforeItsEofMarker)
{
    const fs::path dxf = dir / "site.dxf";
    // Ends after ENTITIES: no map, but the extents were written.
    writeDrawing(dxf, kDrawing.substr(0, kDrawing.rfind("0\nEOF")));
    EXPECT_EQ(convert(dxf), 0);
    EXPECT_FALSE(fs::exists(dir / "site.map"));
    EXPECT_EQ(test::readFile(dir / "site.ext"), kLineExtents);
    // Ends inside ENTITIES: no map and no new extents.
    test::writeFile(dir / "site.ext", "old");
    writeDrawing(dxf, kDrawing.substr(0, kDrawing.find("11\n10")));
    EXPECT_EQ(convert(dxf), 0);
    EXPECT_FALSE(fs::exists(dir / "site.map"));
    EXPECT_EQ(test::readFile(dir / "site.ext"), "old");
}

TEST_F(Export, DrawingWithoutEntitiesSection)
{
    writeDrawing(dir / "site.dxf", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(convert(dir / "site.dxf"), 1);
    EXPECT_EQ(fs::file_size(dir / "site.map"), 0u);
    EXPECT_FALSE(fs::exists(dir / "site.ext"));
}

TEST_F(Export, SecondDrawingGetsOnlyItsOwnLayersAndExtents)
{
    writeDrawing(dir / "a.dxf", kDrawing);
    writeDrawing(dir / "b.dxf", test::drawing("0\nPOINT\n8\nA\n10\n-4\n20\n6\n"));
    EXPECT_EQ(convert(dir / "a.dxf"), 1);
    EXPECT_EQ(convert(dir / "b.dxf"), 1);
    EXPECT_EQ(test::readFile(dir / "b.map"), test::Bytes().i32(6).i32(0).f64(-4).f64(6).str());
    EXPECT_EQ(test::readFile(dir / "b.ext"), "-4.000000\r\n-4.000000\r\n6.000000\r\n6.000000\r\n");
}

namespace {

// A drawing of `lines` lines (56 bytes each in the map) with its map and extents.
struct Large {
    std::string dxf, map, ext;
};
Large largeDrawing(int lines)
{
    Large d;
    std::string entities;
    test::Bytes map;
    for (int i = 0; i < lines; ++i) {
        entities += "0\nLINE\n8\nA\n10\n0\n20\n" + std::to_string(i) + "\n30\n0\n11\n10\n21\n5\n31\n0\n";
        map.i32(0).i32(3).f64(0).f64(i).f64(0).f64(10).f64(5).f64(0);
    }
    d.dxf = test::drawing(entities, "0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nA\n70\n0\n62\n3\n0\nENDTAB\n");
    d.map = map.str();
    d.ext = "0.000000\r\n10.000000\r\n0.000000\r\n" + std::to_string(lines - 1) + ".000000\r\n";
    return d;
}

} // namespace

// Another program reading the base map while the drawing is converted again
// and again (each conversion rewrites both files) finds each file whole:
// the old one or the new one, never an empty or a cut one.
TEST_F(Export, AReaderNeverSeesHalfAFileWhileConversionsRepeat)
{
    const Large d = largeDrawing(3000);
    const fs::path dxf = dir / "site.dxf", map = dir / "site.map", ext = dir / "site.ext";
    writeDrawing(dxf, d.dxf);
    ASSERT_EQ(convert(dxf), 1);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, halfMaps{0}, halfExts{0};
    std::thread reader([&] {
        while (!stop) {
            halfMaps += test::readFile(map) == d.map ? 0 : 1;
            halfExts += test::readFile(ext) == d.ext ? 0 : 1;
            ++reads;
        }
    });
    int tries = 0, conversions = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((tries < 100 || reads < 200) && std::chrono::steady_clock::now() < until) {
        ++tries;
        conversions += convert(dxf);
    }
    stop = true;
    reader.join();
    EXPECT_GE(tries, 100);
    EXPECT_EQ(conversions, tries) << "every conversion succeeds";
    EXPECT_GE(reads, 200);
    EXPECT_EQ(halfMaps, 0) << "of " << reads << " reads";
    EXPECT_EQ(halfExts, 0) << "of " << reads << " reads";
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"site.dxf", "site.ext", "site.map"}));
}

// A conversion that cannot write its map whole (the file size limit is
// reached part-way, as on a full disk) fails and leaves the old map and
// extents whole, with no temporary file beside them.
TEST_F(Export, AWriteFailingPartWayLeavesTheOldFilesWhole)
{
    const Large d = largeDrawing(3000);
    const fs::path dxf = dir / "site.dxf", map = dir / "site.map", ext = dir / "site.ext";
    writeDrawing(dxf, kDrawing);
    ASSERT_EQ(convert(dxf), 1);
    writeDrawing(dxf, d.dxf);
    const pid_t child = pdtest::forkChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(10);
        ::_exit(convert(dxf) == 0 ? 0 : 11);
    });
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no size limit, 11: the conversion succeeded";
    EXPECT_EQ(test::readFile(map), kLineBytes);
    EXPECT_EQ(test::readFile(ext), kLineExtents);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"site.dxf", "site.ext", "site.map"}));
    // Without the limit it converts.
    EXPECT_EQ(convert(dxf), 1);
    EXPECT_EQ(test::readFile(map), d.map);
    EXPECT_EQ(test::readFile(ext), d.ext);
}

// A conversion killed while it writes leaves its temporary files; the next
// conversion of the drawing removes those of its map and extents, but not a
// live conversion's (locked), nor files that only look alike (a user's "site.map.backup").
TEST_F(Export, TheTemporaryFilesOfAKilledConversionAreRemovedByTheNext)
{
    const fs::path dxf = dir / "site.dxf";
    // A drawing that never comes: the conversion waits in the middle of it.
    ASSERT_EQ(::mkfifo(dxf.c_str(), 0600), 0);
    const pid_t child = pdtest::forkChild([&] { ::_exit(convert(dxf)); });
    ASSERT_GT(child, 0);
    const int writer = ::open(dxf.c_str(), O_WRONLY | O_CLOEXEC); // once the conversion reads it
    ASSERT_GE(writer, 0);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(writer);
    std::vector<std::string> killed = filesIn(dir);
    ASSERT_EQ(killed.size(), 2u);
    EXPECT_EQ(killed[1].substr(0, 15), "site.map.pdtmp-");

    fs::remove(dxf);
    writeDrawing(dxf, kDrawing);
    const std::vector<std::string> stale = {"SITE.MAP.pdtmp-abc123", "site.ext.pdtmp-Q1w2E3"};
    const std::vector<std::string> kept = {"other.map.pdtmp-abc123", "site.dxf.pdtmp-abc123", "site.map.pdtmp-ab_123",
                                           "site.map.pdtmp-backup1", "site.ext.pdtmp-12345", "site.map.backup",
                                           "site.ext.abc123"};
    for (const auto& names : {stale, kept})
        for (const std::string& n : names)
            test::writeFile(dir / n, "x");
    const int live = ::open((dir / "site.ext.pdtmp-L1v3ab").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    EXPECT_EQ(convert(dxf), 1);
    ::close(live);
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"site.dxf", "site.ext", "site.ext.pdtmp-L1v3ab", "site.map"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(dir), expected);
    EXPECT_EQ(test::readFile(dir / "site.map"), kLineBytes);
    EXPECT_EQ(test::readFile(dir / "site.ext"), kLineExtents);
}

// Both files are written before either replaces its old one; when one of
// them cannot be replaced the call fails, and the new map never stands beside
// the old drawing's extents. The next conversion writes both.
TEST_F(Export, AFailedReplacementNeverLeavesTheNewMapBesideTheOldExtents)
{
    const fs::path dxf = dir / "site.dxf", map = dir / "site.map", ext = dir / "site.ext";
    const std::string pointBytes = test::Bytes().i32(6).i32(0).f64(-4).f64(6).str();
    const std::string pointExtents = "-4.000000\r\n-4.000000\r\n6.000000\r\n6.000000\r\n";
    static std::string failing;
    crellin::setReplaceFaultHook([](const std::string& path) {
        return path.size() >= 4 && path.compare(path.size() - 4, 4, failing) == 0 ? EIO : 0;
    });
    const struct {
        const char* failing;
        bool mapLeft; // the old one
    } cases[] = {{".map", true}, {".ext", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        failing.clear();
        writeDrawing(dxf, kDrawing);
        ASSERT_EQ(crellin::convertDxf(dxf.string()), 1);
        writeDrawing(dxf, test::drawing("0\nPOINT\n8\nA\n10\n-4\n20\n6\n"));
        failing = c.failing;
        EXPECT_EQ(crellin::convertDxf(dxf.string()), 0);
        if (c.mapLeft)
            EXPECT_EQ(test::readFile(map), kLineBytes);
        else
            EXPECT_FALSE(fs::exists(map));
        EXPECT_EQ(test::readFile(ext), kLineExtents);
        EXPECT_EQ(filesIn(dir).size(), c.mapLeft ? 3u : 2u); // no temporary file
        failing.clear();
        EXPECT_EQ(crellin::convertDxf(dxf.string()), 1);
        EXPECT_EQ(test::readFile(map), pointBytes);
        EXPECT_EQ(test::readFile(ext), pointExtents);
    }
    crellin::setReplaceFaultHook(nullptr);
}

TEST(ExportSymbols, OnlyDxf2BinIsPublic)
{
    const char* bin = std::getenv("PD_BIN_DIR");
    ASSERT_TRUE(bin);
    const std::string lib = std::string(bin) + "/libCRELLIN.so";
    void* h = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(h) << ::dlerror();
    EXPECT_TRUE(::dlsym(h, "dxf_2_bin"));
    ::dlclose(h);

    std::string cmd = "nm -D --defined-only '" + lib + "' 2>/dev/null";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::vector<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        symbols.push_back(s.substr(s.rfind(' ') + 1));
    }
    int rc = ::pclose(p);
    if (rc != 0 && symbols.empty())
        GTEST_SKIP() << "nm is not available";
    EXPECT_EQ(symbols, (std::vector<std::string>{"dxf_2_bin"}));
}

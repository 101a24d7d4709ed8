/*
 * Checks the case-insensitive lookups against a scratch folder holding RunFolder/site.map and
 * RunFolder/VESK.in. The folder is made fresh for each test under that test's name and is removed
 * afterwards. The tests cover finding files and folders, resolving a new file, opening through
 * fopenNoCase, removing every spelling, the program folder, and folding only ASCII letters.
 */
#include "CaseFile.h"

#include <Scratch.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

class CaseFileTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        // Naming the folder after the running test keeps each test's files apart.
        dir = pdtest::scratchFolder(std::string("casefile_") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "RunFolder");
        std::ofstream(dir / "RunFolder" / "site.map") << "x";
        std::ofstream(dir / "RunFolder" / "VESK.in") << "y";
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(CaseFileTest, FindsFilesAndFoldersWhateverTheCase)
{
    struct Case { const char* asked; const char* found; };
    // Each asked spelling, folder part included, must come back as the spelling on disk.
    const Case cases[] = {
        {"RunFolder/site.map", "RunFolder/site.map"},
        {"RunFolder/SITE.MAP", "RunFolder/site.map"},
        {"runfolder/Site.Map", "RunFolder/site.map"},
        {"RUNFOLDER/vesk.in", "RunFolder/VESK.in"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pd::findFileNoCase((dir / c.asked).string()), (dir / c.found).string()) << c.asked;
        EXPECT_TRUE(pd::fileExistsNoCase((dir / c.asked).string())) << c.asked;
    }
    // A name with no match in the folder gives the empty string.
    EXPECT_EQ(pd::findFileNoCase((dir / "RunFolder/site.ext").string()), "");
    // findFileNoCase finds the folder, but fileExistsNoCase demands a regular file.
    EXPECT_FALSE(pd::fileExistsNoCase((dir / "RunFolder").string())); // a folder is not a file
}

TEST_F(CaseFileTest, NewFileKeepsItsNameInTheExistingFolder)
{
    // The folder takes its disk spelling while the new file keeps the caller's.
    EXPECT_EQ(pd::resolveFileNoCase((dir / "runfolder/NEW.txt").string()), (dir / "RunFolder/NEW.txt").string());
    std::FILE* f = pd::fopenNoCase((dir / "RUNFOLDER/site.MAP").string(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'x');
    std::fclose(f);
}

TEST_F(CaseFileTest, RemoveTakesEverySpelling)
{
    // A second spelling of the same name, so both must be removed by one call.
    std::ofstream(dir / "RunFolder" / "SITE.MAP") << "z";
    EXPECT_TRUE(pd::removeFileNoCase((dir / "RunFolder/Site.map").string()));
    EXPECT_FALSE(pd::fileExistsNoCase((dir / "RunFolder/site.map").string()));
    // A file with another name in the same folder must survive.
    EXPECT_TRUE(pd::fileExistsNoCase((dir / "RunFolder/vesk.IN").string()));
}

TEST(ProgramFolder, IsTheExecutablesFolder)
{
    // The folder must exist whether it came from /proc or from the fallback.
    EXPECT_TRUE(fs::exists(fs::path(pd::programFolder())));
    EXPECT_FALSE(pd::programFolder().empty());
}

TEST(EqualNoCase, ComparesAsciiLettersWithoutCase)
{
    // "a[" against "A{" shows that non-letters are not folded even when they differ only by the
    // case bit.
    struct Case { const char* a; const char* b; bool equal; } cases[] = {
        {"ByStnID", "BYSTNID", true}, {"layer_1", "LAYER_1", true}, {"", "", true},
        {"abc", "abd", false},        {"abc", "ab", false},         {"a[", "A{", false},
        {"\xC4", "\xE4", false}, // bytes above ASCII compare as they are
    };
    for (const Case& c : cases)
        EXPECT_EQ(pd::equalNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// The tests check with GoogleTest's assertions only: a check of QtTest's
// (QVERIFY, QCOMPARE, QTRY_...) that fails in a GoogleTest test only returns,
// and the test passes having checked nothing. Lists each such use.
TEST(TestSources, UseNoQtTestChecks)
{
    const char* source = std::getenv("PD_SOURCE_DIR");
    if (!source || !*source)
        GTEST_SKIP() << "PD_SOURCE_DIR is not set";
    const std::regex check("\\bQ(VERIFY|VERIFY2|COMPARE|TRY_[A-Z_]+|FAIL|SKIP|EXPECT_FAIL|VERIFY_THROWS_EXCEPTION)\\s*\\(");
    std::string found;
    int files = 0;
    const fs::path root(source);
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        // Build folders and the repository's own records are no sources.
        if (it->is_directory() && (p.filename() == ".git" || fs::exists(p / "CMakeCache.txt"))) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = p.extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        ++files;
        std::ifstream in(p);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (std::regex_search(line, check))
                found += fs::relative(p, root).string() + ":" + std::to_string(number) + ": " + line + "\n";
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_EQ(found, "");
}

} // namespace

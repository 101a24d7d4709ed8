#include "TestExit.h"

#include <gtest/gtest.h>

namespace {

// The program is reported as skipped only when nothing failed and every test
// it ran skipped; passed tests beside skipped ones make it a pass.
TEST(TestExit, SkipsAreReportedOnlyWhenEveryTestSkipped)
{
    static_assert(PD_TEST_SKIP_CODE != 0 && PD_TEST_SKIP_CODE != 1);
    struct Case {
        int runResult, skipped, ran, expected;
    };
    for (const Case c : {Case{0, 0, 3, 0}, Case{0, 2, 2, PD_TEST_SKIP_CODE}, Case{0, 1, 3, 0}, Case{1, 0, 2, 1},
                         Case{1, 3, 3, 1}, Case{1, 1, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << "result " << c.runResult << ", skipped " << c.skipped << " of " << c.ran);
        EXPECT_EQ(pdtest::testExitCode(c.runResult, c.skipped, c.ran), c.expected);
    }
}

// The tests' own code is compiled with its build type's flags (a Debug build
// without optimisation, a Release one optimised and without asserts), with
// the test flags where the build type takes them.
TEST(TestFlags, EveryBuildTypeKeepsItsFlagsInTheTests)
{
#if !defined(PD_EXPECT_OPTIMIZE) || !defined(PD_EXPECT_NDEBUG)
    FAIL() << "the build did not say which flags the tests are compiled with";
#else
#ifdef __OPTIMIZE__
    constexpr int optimized = 1;
#else
    constexpr int optimized = 0;
#endif
#ifdef NDEBUG
    constexpr int ndebug = 1;
#else
    constexpr int ndebug = 0;
#endif
    EXPECT_EQ(optimized, PD_EXPECT_OPTIMIZE);
    EXPECT_EQ(ndebug, PD_EXPECT_NDEBUG);
#endif
}

} // namespace

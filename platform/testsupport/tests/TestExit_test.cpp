#include "TestExit.h"

#include <gtest/gtest.h>

namespace {

// Skipped tests make the program's exit code the skip code only when nothing failed.
TEST(TestExit, SkipsAreReportedOnlyWhenNothingFailed)
{
    static_assert(PD_TEST_SKIP_CODE != 0 && PD_TEST_SKIP_CODE != 1);
    struct Case {
        int runResult, skipped, expected;
    };
    for (const Case c : {Case{0, 0, 0}, Case{0, 2, PD_TEST_SKIP_CODE}, Case{1, 0, 1}, Case{1, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << "result " << c.runResult << ", skipped " << c.skipped);
        EXPECT_EQ(pdtest::testExitCode(c.runResult, c.skipped), c.expected);
    }
}

// A Debug build compiles the tests' own code as it compiles the programs:
// without optimisation (and with its debug information).
TEST(TestFlags, ADebugBuildKeepsItsFlagsInTheTests)
{
#if defined(PD_DEBUG_CONFIG) && defined(__OPTIMIZE__)
    ADD_FAILURE() << "the tests of a Debug build are compiled optimised";
#endif
}

} // namespace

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

} // namespace

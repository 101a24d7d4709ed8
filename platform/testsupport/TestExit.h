#pragma once
// The exit code of a test program: RUN_ALL_TESTS's, except that a program that
// failed nothing and skipped every test it ran ends with PD_TEST_SKIP_CODE,
// which ctest reports as skipped. A program that passed some tests and
// skipped others passes: its skips are in its output.

#include <gtest/gtest.h>

namespace pdtest {

constexpr int testExitCode(int runResult, int skipped, int ran)
{
    return runResult == 0 && skipped > 0 && skipped == ran ? PD_TEST_SKIP_CODE : runResult;
}

inline int testExitCode(int runResult)
{
    const ::testing::UnitTest* all = ::testing::UnitTest::GetInstance();
    return testExitCode(runResult, all->skipped_test_count(), all->test_to_run_count());
}

} // namespace pdtest

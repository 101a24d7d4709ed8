#pragma once
// The exit code of a test program: RUN_ALL_TESTS's, except that a program that
// failed nothing but skipped some of its tests ends with PD_TEST_SKIP_CODE,
// which ctest reports as skipped.

#include <gtest/gtest.h>

namespace pdtest {

constexpr int testExitCode(int runResult, int skipped)
{
    return runResult == 0 && skipped > 0 ? PD_TEST_SKIP_CODE : runResult;
}

inline int testExitCode(int runResult)
{
    return testExitCode(runResult, ::testing::UnitTest::GetInstance()->skipped_test_count());
}

} // namespace pdtest

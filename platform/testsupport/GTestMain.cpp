// Test main of the plain tests: GoogleTest's own, with the exit code of
// skipped tests.
#include "TestExit.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return pdtest::testExitCode(RUN_ALL_TESTS());
}

// Test main of the Qt platform layer: the program's application class, offscreen.
#include "Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    pd::Application app(argc, argv);
    return RUN_ALL_TESTS();
}

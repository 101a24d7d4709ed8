// Test main of the Qt platform layer: the program's application class, offscreen.
// A dialog that no test scripted fails the running test at once.
#include "Application.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    pd::Application app(argc, argv);
    pd::ScriptedDialogs unscripted;
    return RUN_ALL_TESTS();
}

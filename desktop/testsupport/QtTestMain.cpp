// Test main for the desktop: the program's application class on the offscreen
// platform with the built-in defaults set, then GoogleTest. Running a command
// nobody registered fails the running test.
#include "Application.h"
#include "Commands.h"
#include "StartupForms.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // ctest sets these; set them too when a test binary is started by hand.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    MainUnitInitialization();
    pd::Application app(argc, argv);
    QApplication::setApplicationName("Pelk DozaRor");
    SetUnregisteredCommandHandler(
        [](const QString& name) { ADD_FAILURE() << "Command not registered: " << name.toStdString(); });
    return RUN_ALL_TESTS();
}

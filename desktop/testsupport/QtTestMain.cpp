// Test main for the desktop: a QApplication on the offscreen platform, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // ctest sets these; set them too when a test binary is started by hand.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

// Test main for the desktop: the program's application class on the offscreen
// platform with the built-in defaults set, then GoogleTest. Running a command
// nobody registered fails the running test, and so does a warning of an item
// view about its editors (a model reset while an editor was being closed).
// A dialog that no test scripted fails the running test at once (and is
// answered Cancel or No) instead of waiting for a click.
// A run that skipped tests and failed none ends with the skip code.
#include "Application.h"
#include "Commands.h"
#include "ScriptedDialogs.h"
#include "StartupForms.h"

#include <TestExit.h>
#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

void FailOnEditorWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QAbstractItemView::")) &&
        message.contains(QLatin1String("editor")))
        ADD_FAILURE() << "Qt warning: " << message.toStdString();
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    // ctest sets these; set them too when a test binary is started by hand.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    previousHandler = qInstallMessageHandler(FailOnEditorWarnings);
    MainUnitInitialization();
    pd::Application app(argc, argv);
    QApplication::setApplicationName("Pelk DozaRor");
    SetUnregisteredCommandHandler(
        [](const QString& name) { ADD_FAILURE() << "Command not registered: " << name.toStdString(); });
    pd::ScriptedDialogs unscripted;
    return pdtest::testExitCode(RUN_ALL_TESTS());
}

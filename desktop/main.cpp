// KALDORIN's entry routine.
#include "Application.h"
#include "Glyphs.h"
#include "MainForm.h"
#include "StartupForms.h"
#include "WindowCommands.h"
#include "WorkTables.h"

int main(int argc, char** argv)
{
    StartFontConfiguration();
    MainUnitInitialization();
    pd::Application app(argc, argv);
    QApplication::setApplicationName("Pelk DozaRor");
    QApplication::setWindowIcon(ProgramIcon());
    app.setQuitOnLastWindowClosed(false);
    PrepareProgramFolders();
    CreateStartupForms(RegisterWindowCommands);
    QObject::connect(MainForm, &QObject::destroyed, &app, [] {
        MainForm = nullptr;
        QCoreApplication::quit();
    });
    MainForm->showMaximized();
    MainForm->activateWindow();
    int rc = app.exec();
    DestroyStartupForms();
    return rc;
}

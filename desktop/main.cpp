// KALDORIN's entry routine.
#include "Application.h"
#include "MainForm.h"
#include "StartupForms.h"

int main(int argc, char** argv)
{
    MainUnitInitialization();
    pd::Application app(argc, argv);
    QApplication::setApplicationName("Pelk DozaRor");
    app.setQuitOnLastWindowClosed(false);
    CreateStartupForms();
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

// KALDORIN's entry routine.
#include "Application.h"
#include "Glyphs.h"
#include "MainForm.h"
#include "StartupForms.h"
#include "WorkTables.h"

#include <cstdio>

#include <dlfcn.h>

namespace {

// The windows of the folders above core live in libraries that are loaded
// once the main window shows: the program starts with the main window's own.
void LoadWindowCommands()
{
    using RegisterFunction = void (*)();
    void* library = dlopen("libkaldorin_model.so", RTLD_NOW | RTLD_GLOBAL);
    auto registerCommands =
        library ? reinterpret_cast<RegisterFunction>(dlsym(library, "RegisterWindowCommandsOfLibrary")) : nullptr;
    if (!registerCommands) {
        std::fprintf(stderr, "KALDORIN: %s\n", dlerror());
        QCoreApplication::exit(127);
        return;
    }
    registerCommands();
}

} // namespace

int main(int argc, char** argv)
{
    StartFontConfiguration();
    MainUnitInitialization();
    pd::Application app(argc, argv);
    InstallProgramStyle();
    QApplication::setApplicationName("Pelk DozaRor");
    QApplication::setWindowIcon(ProgramIcon());
    app.setQuitOnLastWindowClosed(false);
    FinishProgramFolderCommits();
    CreateStartupForms();
    QObject::connect(MainForm, &QObject::destroyed, &app, [] {
        MainForm = nullptr;
        QCoreApplication::quit();
    });
    MainForm->AfterFirstPaint(LoadWindowCommands);
    MainForm->AfterFirstPaint(RemoveAbandonedWorkFolders);
    MainForm->showMaximized();
    MainForm->activateWindow();
    int rc = app.exec();
    DestroyStartupForms();
    return rc;
}

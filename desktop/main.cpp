// KALDORIN's entry routine.
#include "Application.h"
#include "Glyphs.h"
#include "MainForm.h"
#include "StartupForms.h"
#include "WorkTables.h"

#include <QFile>

#include <cstdio>

#include <dlfcn.h>

namespace {

// The windows of the folders above core live in libraries that are loaded
// once the main window shows: the program starts with the main window's own.
// The library is loaded from the program folder by its full path; a bare name
// would depend on the run path, which a sanitizer's dlopen does not honour.
void LoadWindowCommands()
{
    using RegisterFunction = void (*)();
    const QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath() + "/libkaldorin_model.so");
    void* library = dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL);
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

// KALDORIN's entry routine.
#include "Application.h"
#include "DiagramFileCommands.h"
#include "EPAscoresheetForm.h"
#include "FO_BuschekForm.h"
#include "FO_SequentialForm.h"
#include "FO_TracerForm.h"
#include "Glyphs.h"
#include "MainForm.h"
#include "ProjectOpen.h"
#include "QuorvantisInput.h"
#include "QuorvantisOutput.h"
#include "QuorvantisUtils.h"
#include "StartupForms.h"
#include "TrendsCvsTForm.h"
#include "TrendsCvsXForm.h"
#include "WorkTables.h"

// The commands of the windows of the folders above core, one call per folder.
static void RegisterWindowCommands()
{
    RegisterProjectDbCommands();
    RegisterTrendsCvsXCommands();
    RegisterFO_TracerCommands();
    RegisterFO_BuschekCommands();
    RegisterTrendsCvsTCommands();
    RegisterSequentialCommands();
    RegisterEPAscoresheetCommands();
    RegisterModelHooks();
    RegisterQuorvantisInputCommands();
    RegisterQuorvantisOutputCommands();
    RegisterDiagramCommands();
}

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

#include "StartupForms.h"

#include "Application.h"
#include "Commands.h"
#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "Splash.h"
#include "WorkTables.h"

#include <thread>

#include <dlfcn.h>

void MainUnitInitialization()
{
    SetBuiltInDefaults();
    pd::setDbfWorkTableRule(IsWorkTableFile);
    pd::setDbfUndoAdviceRule(ProgramFolderUndoAdvice);
    pd::Application::setExceptionHandler(ReportCommandException);
}

namespace {
// Joined at the latest when the process ends.
struct FontConfigurationThread {
    std::thread thread;
    ~FontConfigurationThread()
    {
        if (thread.joinable())
            thread.join();
    }
} g_fontConfiguration;
} // namespace

void StartFontConfiguration()
{
    // The font library the platform uses, when it is in the process; Qt's
    // own start later finds the configuration loaded.
    using FcInitFunction = int (*)();
    auto fcInit = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (fcInit && !g_fontConfiguration.thread.joinable())
        g_fontConfiguration.thread = std::thread([fcInit] { fcInit(); });
}

void WaitForFontConfiguration()
{
    if (g_fontConfiguration.thread.joinable())
        g_fontConfiguration.thread.join();
}

// Creates the start-up windows and data modules in the program's order. Each
// dialog is made by the unit that builds it on its first use, keeping its
// place in this order only as a comment; the MDI windows are made on demand
// by their open routines. No window but the main window is made before the
// main window shows: the splash follows its first paint.
void CreateStartupForms()
{
    MainForm = new TMainForm;
    MainForm->setAttribute(Qt::WA_DeleteOnClose);
    //  2 StnLabelForm
    ProjBaseDM = new TProjBaseDM;
    //  4 AxesListForm
    //  5 StationsListForm
    //  6 RoundsListForm
    //  7 RangeSelectionForm
    //  8 CHEMbaseForm
    //  9 UNITbaseForm
    // 10 ProjectDescForm
    // 11 ProjStationsForm
    // 12 ProjCoordsForm
    // 13 ProjGWElevRoundsForm
    // 14 ProjMCLsForm
    // 15 CreateProjectForm
    GlobalBaseDM = new TGlobalBaseDM;
    // 17 ProjGroupingItemsForm
    // 18 ProjChemicalsForm
    // 19 ProjGWElevRoundsDescForm
    // 20 GWElevRoundForm
    // 21 ProjRegionsForm
    // 22 ProjRegionsDescForm
    // 23 RegionsDataForm
    // 24 MapExtentsForm
    // 25 ImportForm3
    // 26 ImportForm2
    // 27 ImportForm1
    // 28 ImportCoordsForm
    // 29 ImportConcForm
    // 30 ReplaceSeriesForm
    // 31 ProjGroupingsForm
    // 32 GrpItemNameForm
    // 33 ProjTemplateItemsForm
    // 34 ImportForm4
    // 35 ImportStatusForm
    // 36 TitleForm: made after the main window's first paint (TMainForm::event)
    TitleFormWanted = true;
    // 37 TitleTextBoxForm
    // 38 DxfPenIDForm
    // 39 AboutKaldorinForm: made on its first use (AM_DozaRorClick)
    // 40 FO_SequentialForm
    // 41 LinePropertiesForm
    // 42 SymbolPropertiesForm
    // 43 VelocityConvertForm
    // 44 RateConversionForm
    // 45 CASNoForm
    // 46 CHEMbaseInsertForm
    // 47 REFbaseForm
    // 48 REFbaseInsertForm
    // 49 CHEMbaseOrganicsForm
    // 50 CHEMbaseInorganicsForm
    // 51 ProjRoundsForm
    // 52 RoundSingleColumnForm
    // 53 ProjRoundsDescForm
    DozaRorDM = new TDozaRorDM;
    // 55 QuorvantisGridForm
    // 56 QuorvantisFlowpathForm
    // 57 QuorvantisStationsForm
    // 58 QuorvantisTimeSaveForm
    // 59 QuorvantisObsNodeForm
    // 60 ExportDMSForm
    // 61 QuorvantisCheckForm
    // 62 ProgressForm
    // 63 QuorvantisInputMapForm
    // 64 QuorvantisOutputMapForm
    // 65 KaldorinModelSeriesForm
}

void DestroyStartupForms()
{
    WaitForFontConfiguration();
    delete DozaRorDM;
    DozaRorDM = nullptr;
    TitleFormWanted = false;
    delete TitleForm;
    TitleForm = nullptr;
    delete GlobalBaseDM;
    GlobalBaseDM = nullptr;
    delete ProjBaseDM;
    ProjBaseDM = nullptr;
    AboutKaldorinForm = nullptr; // freed with the main window
    delete MainForm;
}

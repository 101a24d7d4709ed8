#pragma once
// Failing in a window: a routine throws SilentAbort to end its command quietly, any other exception to end it
// with that exception's message. The command boundary (RunCommand, RunAtCommandBoundary, every menu handler)
// catches them all, shows one message through the dialog seam, and never lets one reach the event loop.
//
// Routines of windows that other units build: the main window's menus call
// them by name. A unit registers its routines once (the program does it when
// its main window has shown); running a command nobody registered is a
// programming error (a debug build asserts), so the menus offer only items
// whose commands are registered.

// The names the main window runs:
//   open routines   SiteMapFormOpen, MapFormOpen, PropertyFormOpen, TrendsCvsTFormOpen,
//                   TrendsCvsXFormOpen, FO_TracerFormOpen, FO_BuschekFormOpen,
//                   EPAscoresheetFormOpen, QuorvantisInputFormOpen
//   project window  SiteMapForm.<button>: SB_ProjectClick, SB_GroupingsClick, SB_TemplatesClick,
//                   SB_StationsClick, SB_CoordsClick, SB_GWElevsClick, SB_ProjChemicalsClick,
//                   SB_ProjMCLsClick, SB_RndDataClick, SB_RegDataClick, SB_ImportClick, SB_CHEMbaseClick,
//                   SB_UNITbaseClick (CHEMbase and UNITbase are offered without a project too)
//   diagram file    DM_SaveClick, DM_SaveAsClick, DM_DxfPensClick, CommitPropertyFormPages,
//                   SavePropertiesFile
//   dialogs         FO_SequentialForm.ShowModal, VelocityConvertForm.ShowModal,
//                   RateConversionForm.ShowModal, ProjGroupingsForm.ShowModal
//   model windows   QuorvantisInputForm.{NewFile, OpenFile, SaveFile, SaveFileAs,
//                   RunQuorvantisSimulation, IMPM_PrinterSetupClick, PrintMap},
//                   QuorvantisOutputForm.{PrintMap, PrintChart, ExportDataTable}

#include <QString>

class QAbstractButton;
class QObject;

#include <exception>
#include <functional>

void RegisterCommand(const QString& name, std::function<void()> fn);
void UnregisterCommand(const QString& name);
bool HasCommand(const QString& name);
// Calls `listener` after every registration and unregistration until
// `context` is destroyed.
void OnCommandsChanged(QObject* context, std::function<void()> listener);
// Runs the command at the command boundary; false when it failed or none is
// registered.
bool RunCommand(const QString& name);
// A button that runs the command `name`: enabled exactly while the command is
// registered, so it comes alive the moment its window registers it.
void BindButtonToCommand(QAbstractButton* button, const QString& name);

// Runs `fn` at the command boundary: SilentAbort ends it without a message,
// any other exception shows one message. Inside another boundary the
// exception goes on to that one, so a command shows at most one message.
// False when `fn` did not run to its end.
bool RunAtCommandBoundary(const std::function<void()>& fn);
// Shows the boundary's one message for a caught exception (none for
// SilentAbort). Also the last resort for an exception that an event handler
// outside any boundary lets out (the application's event delivery).
void ReportCommandException(const std::exception_ptr& e);
// The message shown for an exception that is not a std::exception.
inline constexpr const char* UnexpectedErrorMessage = "Unexpected error: the operation was not completed.";

// Called with the name of a command run but not registered, instead of the
// debug assertion (tests use it; an empty function restores the assertion).
void SetUnregisteredCommandHandler(std::function<void(const QString& name)> handler);

// Routines with an argument.
struct TCommandHooks {
    // Project > New (True) / Open (False): PM_OpenClick.
    std::function<void(bool isNew)> PM_OpenClick;
    // Diagram > New (True) / Open (False): DM_OpenPropertyFile.
    std::function<void(bool isNew)> DM_OpenPropertyFile;
    // The text import wizard on a chosen file.
    std::function<void(const QString& fileName)> StartImportWizard;
    // Sets the groupings editor's group type combo (0 stations, 1 chemicals, 2 flowpaths).
    std::function<void(int itemIndex)> SetGroupingsType;
};
TCommandHooks& CommandHooks();

// ---- Open routines of the MDI windows (each does nothing while its window is
// open; a window not yet registered does nothing at all).
void SiteMapFormOpen();
void MapFormOpen();
void PropertyFormOpen();
void TrendsCvsTFormOpen();
void TrendsCvsXFormOpen();
void FO_TracerFormOpen();
void FO_BuschekFormOpen();
void EPAscoresheetFormOpen();
void QuorvantisInputFormOpen();

// The groupings and templates manager by its opening protocol, for every
// caller: GroupingsFormMode := mode ("GROUPING" or "TEMPLATE"), the type index
// (0 stations, 1 chemicals, 2 flowpaths; -1 keeps the last one), the modal
// showing (ProjGroupingsForm.ShowModal). The caller refills its own lists
// afterwards. Does nothing while the manager is not registered.
void ShowProjGroupingsForm(const QString& mode, int typeIndex = -1);

/*
 * Runs the New and Open project commands and holds the project-wide range-selection settings.
 * PM_OpenClick gets a path from ChooseProjectFile, which also locks the chosen folder and asks any
 * overwrite questions. It then undoes an interrupted save when it can, closes the current project
 * window, stores the path in ProjectFileName and hands the lock to HoldProjectLock before running
 * NewProject or OpenProject; the lock is released when no site map window results. When they
 * succeed, both paths open the site map window and load the unit, HALObase, REFbase and chemical
 * arrays through LoadProjectArrays. RegisterProjectDbCommands binds these routines and the site
 * map buttons to named commands.
 */
#include "ProjectOpen.h"

#include "CHEMbaseForm.h"
#include "CHEMbaseProps.h"
#include "GWElevRound.h"
#include "ProjChemicals.h"
#include "ProjCoords.h"
#include "ProjGWElevRounds.h"
#include "ProjGWElevRoundsDesc.h"
#include "ProjGroupings.h"
#include "ProjMCLs.h"
#include "ProjRegions.h"
#include "ProjRegionsDesc.h"
#include "ProjRounds.h"
#include "ProjRoundsDesc.h"
#include "ProjStations.h"
#include "RegionsData.h"

#include "Commands.h"
#include "CreateProjectForm.h"
#include "DataModules.h"
#include "Declare.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "ImportWizard.h"
#include "MainForm.h"
#include "ProjectDesc.h"
#include "ProjectLock.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "RefreshFlags.h"
#include "SiteMapForm.h"
#include "SiteMapSettings.h"
#include "Units.h"
#include "WaitCursor.h"
#include "WorkTables.h"

#include <CaseFile.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

// Filled by LoadRangeSelectionSettingsChecked and written back by SaveRangeSelectionSettings, as
// four digits in the .prj row's SITEMAP_FL field.
TRangeSelectionSettings RangeSelectionSettings;

// LoadRangeSelectionSettings that tells whether the .prj could be read.
bool LoadRangeSelectionSettingsChecked();

namespace {

const QString kProjectFilter = QStringLiteral("Project (*.prj)|*.prj|All Files (*.*)|*.*");

bool FileExists(const QString& path)
{
    // A blank path counts as missing; the lookup ignores case.
    return !path.trimmed().isEmpty() && pd::fileExistsNoCase(path.toStdString());
}

QString UpperFileName(const QString& path)
{
    // Used in messages: for example, "/data/site/Proj.prj" gives "PROJ.PRJ".
    return ExtractFileName(path).trimmed().toUpper();
}

// A .prj file, STATIONS.dbf or CHEMLIST.dbf in the folder (any case).
bool FolderHoldsProject(const QString& folder)
{
    // Hidden files are listed too, and names are compared in lower case, so "Stations.DBF" also
    // counts.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files) {
        const QString lower = f.toLower();
        if (lower.endsWith(QLatin1String(".prj")) || lower == QLatin1String("stations.dbf") ||
            lower == QLatin1String("chemlist.dbf"))
            return true;
    }
    return false;
}

// The project in the folder of `path`, named as its file is written: the
// chosen file when it exists, else the folder's first .prj.
QString ProjectFileAsWritten(const QString& path)
{
    // Gives the path as spelled on disk, or empty when no file matches in any case.
    const std::string found = pd::findFileNoCase(path.toStdString());
    if (!found.empty())
        return QString::fromStdString(found);
    const QDir folder(ExtractFileDir(path));
    const QStringList prjs = folder.entryList({QStringLiteral("*.prj")}, QDir::Files | QDir::Hidden, QDir::Name);
    // The .prj files are sorted by name, so the alphabetically first one is used; when there is
    // none, the path is returned unchanged.
    return prjs.isEmpty() ? path : folder.filePath(prjs.first());
}

pd::FileDialog& ProjectDialog()
{
    static pd::FileDialog local{pd::FileDialogRequest::Mode::Open};
    // Uses MainForm's dialog when the main window exists, so its settings carry over between uses;
    // otherwise a function-level static dialog is used.
    return MainForm ? MainForm->OpenProjectDialog : local;
}

void PointAtPrj(pd::DbfTable& table)
{
    SetTableProperties(table, ProjectFolder(), QFileInfo(ProjectFileName).fileName(), QString());
}

// Runs the project dialog and its questions; false when the command ends.
// The chosen folder is locked before any question: a project another program
// holds is refused at once.
bool ChooseProjectFile(bool isNew, QString& path, TProjectLock& lock)
{
    pd::FileDialog& dlg = ProjectDialog();
    dlg.request.mode = pd::FileDialogRequest::Mode::Open;
    dlg.request.title = isNew ? QStringLiteral("Select Directory and Enter New Project Name")
                              : QStringLiteral("Select Project to Open");
    dlg.request.defaultExt = QStringLiteral("prj");
    dlg.request.filter = kProjectFilter;
    dlg.request.fileMustExist = false;
    dlg.request.overwritePrompt = false;
    dlg.request.acceptLabel = isNew ? QStringLiteral("Create") : QString();
    // The last project stored in the registry seeds the folder; for New the file name is left
    // blank so a new name is typed.
    if (AppRegistry.OpenKey(RegistryKeyPath, false)) {
        if (AppRegistry.ValueExists(RV_LastProject)) {
            const QString last = AppRegistry.ReadString(RV_LastProject);
            dlg.request.initialDir = ExtractFileDir(last);
            dlg.request.fileName = isNew ? QString() : ExtractFileName(last);
        } else {
            // When the value is absent, an empty one is written, and the dialog starts without a
            // folder or file.
            AppRegistry.WriteString(RV_LastProject, QString());
            dlg.request.initialDir.clear();
            dlg.request.fileName.clear();
        }
    } else {
        dlg.request.fileName.clear();
    }
    AppRegistry.CloseKey();

    // Each refusal below reopens the dialog; only a cancelled dialog, a failed lock or a Cancel
    // answer ends the command.
    for (;;) {
        if (!dlg.execute())
            return false;
        path = dlg.fileName();
        if (path.size() > MaxProjectFileNameLength) {
            ShowMessage(QStringLiteral("The project path is longer than %1 characters; please choose a shorter one.")
                            .arg(MaxProjectFileNameLength));
            continue;
        }
        if (!isNew && !FileExists(path)) {
            ShowMessage(UpperFileName(path) + QStringLiteral(" could not be found."));
            continue;
        }
        // One program at a time on a project: nothing is changed for a second one.
        if (!LockProjectFolder(ExtractFileDir(path), lock)) {
            const QString name = ProjectFileAsWritten(path);
            // When no lock file is named as unopenable, the project is in use elsewhere; otherwise
            // the message says whether the lock file could not be made or could not be opened.
            ShowMessage(lock.UnopenableLockFile().isEmpty() ? ProjectOpenElsewhereMessage(name)
                        : lock.LockFileNotMade()            ? ProjectLockNotMadeMessage(name, lock)
                                                            : ProjectLockUnopenableMessage(name, lock));
            return false;
        }
        // Opening an existing project needs no further questions.
        if (!isNew)
            return true;
        // NewProject reads this flag to say, when creation fails, that the original project was
        // left intact.
        OverwriteProject = false;
        QString question;
        if (FileExists(path)) {
            OverwriteProject = true;
            question = QStringLiteral("Overwrite ") + UpperFileName(path) + QStringLiteral("?");
        } else if (FolderHoldsProject(ExtractFileDir(path))) {
            OverwriteProject = true;
            question = QStringLiteral(
                "A project already exists in this directory. Do you wish to delete this existing project?");
        } else {
            return true;
        }
        // Both questions must be answered Yes to go on. No releases the lock and reopens the
        // dialog with a cleared file name, and Cancel (or any other answer) ends the command.
        bool again = false;
        for (const QString& q :
             {question, QStringLiteral("Are you sure that you wish to delete this existing Project?")}) {
            const pd::Answer a = pd::askYesNoCancel(q);
            if (a == pd::Answer::Yes)
                continue;
            if (a == pd::Answer::No) {
                lock.Release(); // another folder is chosen
                dlg.request.fileName.clear();
                ShowMessage("Please select a directory that does not contain an existing Project.");
                again = true;
                break;
            }
            return false;
        }
        if (!again)
            return true;
    }
}

void NewProject()
{
    // Set before creation because it is checked again after the create form closes; only a project
    // for which it is still true is recorded.
    ProjectCreated = true;
    if (!CreateProjectDescTable()) {
        ProjectCreated = false;
        ShowMessage(OverwriteProject ? QStringLiteral("New Project was not created.  Original Project was left intact.")
                                     : QStringLiteral("New Project was not created."));
        return;
    }
    // A new project starts at {0, 1, 0, 0}, which is stored as "0100".
    RangeSelectionSettings = TRangeSelectionSettings{0, 1, 0, 0};
    SaveRangeSelectionSettings();
    GetCreateProjectForm()->exec();
    ProjBaseDM->ProjectTable.close();
    if (!ProjectCreated)
        return;
    // Only a project that came to be is offered by the next Open.
    WriteRegistryString(RV_LastProject, ProjectFileName);
    // The scratch copy of an overwritten project's row is no longer needed, and the flag is
    // cleared so nothing restores it.
    DeleteTableFiles(WorkTableFolder(), ScratchTableName());
    ProjectDescBackupMade = false;
    if (!TSiteMapForm::SiteMapFormOpen())
        return;
    LoadProjectArrays();
}

void OpenProject()
{
    // A .prj that cannot be opened stops the command before the window is opened.
    if (!LoadRangeSelectionSettingsChecked())
        return;
    if (!TSiteMapForm::SiteMapFormOpen())
        return;
    LoadProjectArrays();
}

} // namespace

// ---- Range-selection settings ----------------------------------------------------------

QString RangeSelectionText(const TRangeSelectionSettings& s)
{
    // Concatenates one digit per setting: for example, {0, 1, 2, 0} gives "0120". This matches the
    // parser, which accepts only single digits.
    return QString::number(s.Stations) + QString::number(s.MinMax) + QString::number(s.Rounds) +
           QString::number(s.Regions);
}

TRangeSelectionSettings ParseRangeSelectionText(const QString& text)
{
    // The trimmed text must have exactly four digits, each below its limit from items; any other
    // text yields default-constructed settings. For example, "0120" gives {0, 1, 2, 0}, while
    // "0300" fails because 3 is not below MinMax's limit of 2.
    const QString t = text.trimmed();
    const int items[4] = {2, 2, 3, 3};
    int v[4];
    if (t.size() != 4)
        return {};
    for (int i = 0; i < 4; ++i) {
        if (!t[i].isDigit() || t[i].digitValue() >= items[i])
            return {};
        v[i] = t[i].digitValue();
    }
    return TRangeSelectionSettings{v[0], v[1], v[2], v[3]};
}

void SaveRangeSelectionSettings()
{
    pd::DbfTable& prj = ProjBaseDM->ProjectTable;
    PointAtPrj(prj);
    OpenTable(prj, TableOpenError);
    // A failed open returns without a message here; nothing is written when the table has no row.
    if (TableOpenError)
        return;
    try {
        prj.first();
        if (!prj.eof()) {
            prj.edit();
            SetFieldText(prj, "SITEMAP_FL", RangeSelectionText(RangeSelectionSettings));
            prj.post();
        }
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()));
    }
    prj.close();
}

bool LoadRangeSelectionSettingsChecked()
{
    pd::DbfTable& prj = ProjBaseDM->ProjectTable;
    PointAtPrj(prj);
    OpenTable(prj, TableOpenError);
    // Returns false only when the .prj cannot be opened; a missing row or missing SITEMAP_FL field
    // parses as empty text and gives the default settings.
    if (TableOpenError)
        return false;
    QString text;
    prj.first();
    if (!prj.eof() && prj.hasField("SITEMAP_FL"))
        text = FieldText(prj, "SITEMAP_FL");
    prj.close();
    RangeSelectionSettings = ParseRangeSelectionText(text);
    return true;
}

void LoadRangeSelectionSettings()
{
    // The result is dropped, so the command form of this call cannot fail.
    LoadRangeSelectionSettingsChecked();
}

// ---- Load -----------------------------------------------------------------------------------

bool LoadProjectArrays()
{
    // The steps run in order and the first failure stops the load; no message is shown here when
    // UpdateProjectDatabaseVersion fails, while each array step reports its failure through
    // TableOpenError.
    ClearRefreshFlags();
    if (!UpdateProjectDatabaseVersion())
        return false;
    GetProjectCoordUnitID(ProjectCoordUnitID);
    DefineUnitArrays(TableOpenError);
    if (TableOpenError) {
        ShowMessage("ERROR in Unit arrays - opening of Project Database was aborted.");
        return false;
    }
    DefineHALObaseArrays(TableOpenError);
    if (TableOpenError) {
        ShowMessage("ERROR in HALObase arrays - opening of Project Database was aborted.");
        return false;
    }
    DefineREFbaseArrays(TableOpenError);
    if (TableOpenError) {
        ShowMessage("ERROR in REFbase arrays - opening of Project Database was aborted.");
        return false;
    }
    DefineProjectChemicalArrays(TableOpenError);
    if (TableOpenError) {
        ShowMessage("ERROR in Chemical array - opening of Project Database was aborted.");
        return false;
    }
    return true;
}

// ---- Commands --------------------------------------------------------------------------------

bool CloseProjectWindow()
{
    // With no project window there is nothing to close, which counts as success.
    if (!SiteMapForm)
        return true;
    // A window held as a MainForm child is closed through CloseChild, whose result decides;
    // otherwise the form is closed directly and, when it agrees, the global is cleared and the
    // form deleted later.
    if (MainForm && MainForm->FindChild(TChildKind::SiteMap))
        return MainForm->CloseChild(TChildKind::SiteMap);
    TSiteMapForm* form = SiteMapForm;
    if (!form->close())
        return false;
    SiteMapForm = nullptr;
    form->deleteLater();
    return true;
}

void PM_OpenClick(bool isNew)
{
    QString path;
    TProjectLock lock;
    if (!ChooseProjectFile(isNew, path, lock))
        return;
    // A save a crash interrupted is undone before anything is read; a folder
    // where that cannot be done is refused rather than read half old, half new.
    const bool undoSaves = CanUndoInterruptedSaves(ExtractFileDir(path), lock);
    // When the undo cannot be done, the folder is refused only if it has unfinished commits.
    if (!undoSaves && pd::dbfUnfinishedCommits(ExtractFileDir(path).toStdString()) > 0) {
        ShowMessage(ProjectUnfinishedSaveMessage(ProjectFileAsWritten(path)));
        return;
    }
    if (!isNew)
        WriteRegistryString(RV_LastProject, path);
    // A refused close (a save question cancelled, a page that fails its
    // check) keeps the open project whole.
    if (!CloseProjectWindow())
        return;
    if (undoSaves) {
        const QString folder = ExtractFileDir(path);
        try {
            const WaitCursor wait; // another program's save may hold the folder
            pd::dbfRecoverFolder(folder.toStdString());
        } catch (const pd::DbfFolderBusy& e) {
            ShowMessage(ProjectFolderBusyMessage(ProjectFileAsWritten(path), QString::fromStdString(e.what())));
            ReleaseProjectLock();
            return;
        } catch (const pd::DbfOthersSaveError& e) {
            // Another user's save that only that user may undo in this folder.
            ShowMessage(ProjectOthersSaveMessage(ProjectFileAsWritten(path),
                                                 QDir(folder).filePath(QString::fromStdString(e.table())),
                                                 QString::fromStdString(e.cause())));
            ReleaseProjectLock();
            return;
        } catch (const pd::DbfUndoError& e) {
            // Its journal and old tables stay for the next try.
            ShowMessage(ProjectSaveNotUndoneMessage(ProjectFileAsWritten(path), QString::fromStdString(e.what())));
            ReleaseProjectLock();
            return;
        } catch (const pd::DbfError& e) {
            // A journal it can neither read nor lock: another user's save.
            const std::string what = e.what();
            // The text after the last ": " is shown as the cause, so "journal X: locked" shows
            // "locked".
            const size_t cause = what.rfind(": ");
            ShowMessage(ProjectUnreadableJournalMessage(
                ProjectFileAsWritten(path), QDir(folder).filePath(QString::fromStdString(e.table())),
                QString::fromStdString(cause == std::string::npos ? what : what.substr(cause + 2))));
            ReleaseProjectLock();
            return;
        }
        RemoveSiteMapSettingsLeftovers(folder);
    }
    // ChooseProjectFile already refused longer paths, so the cut changes nothing for a path it
    // returned.
    ProjectFileName = path.left(MaxProjectFileNameLength);
    // The lock moves into the program-wide holder so that it outlives this function;
    // ReleaseProjectLock frees it.
    HoldProjectLock(std::move(lock));
    try {
        if (isNew)
            NewProject();
        else
            OpenProject();
    } catch (const std::exception& e) {
        // A table that is not laid out as expected: report it and stop.
        ShowMessage(QString::fromStdString(e.what()));
    }
    if (!SiteMapForm)
        ReleaseProjectLock(); // no project came to be open
}

void PM_CloseClick()
{
    CloseProjectWindow();
}

void RegisterProjectDbCommands()
{
    // The dialogs are made on their first use (their Get... routines).
    CommandHooks().PM_OpenClick = PM_OpenClick;
    RegisterCommand("SiteMapFormOpen", [] { TSiteMapForm::SiteMapFormOpen(); });
    // The project window's buttons, while it is open.
    const auto siteMapButton = [](const char* name, void (TSiteMapForm::*click)()) {
        // Each button registers as "SiteMapForm.<name>" and does nothing while no project window
        // is open.
        RegisterCommand(QStringLiteral("SiteMapForm.") + name, [click] {
            if (SiteMapForm)
                (SiteMapForm->*click)();
        });
    };
    siteMapButton("SB_ProjectClick", &TSiteMapForm::SB_ProjectClick);
    siteMapButton("SB_ImportClick", &TSiteMapForm::SB_ImportClick);
    RegisterImportCommands();
    RegisterGroupingsCommands();
    siteMapButton("SB_TemplatesClick", &TSiteMapForm::SB_TemplatesClick);
    siteMapButton("SB_GroupingsClick", &TSiteMapForm::SB_GroupingsClick);
    siteMapButton("SB_RndDataClick", &TSiteMapForm::SB_RndDataClick);
    siteMapButton("SB_ProjMCLsClick", &TSiteMapForm::SB_ProjMCLsClick);
    siteMapButton("SB_RegDataClick", &TSiteMapForm::SB_RegDataClick);
    siteMapButton("SB_GWElevsClick", &TSiteMapForm::SB_GWElevsClick);
    siteMapButton("SB_StationsClick", &TSiteMapForm::SB_StationsClick);
    siteMapButton("SB_CoordsClick", &TSiteMapForm::SB_CoordsClick);
    siteMapButton("SB_ProjChemicalsClick", &TSiteMapForm::SB_ProjChemicalsClick);
    // The global database windows, with or without a project.
    RegisterCommand("SiteMapForm.SB_CHEMbaseClick", SB_CHEMbaseClick);
    RegisterCommand("SiteMapForm.SB_UNITbaseClick", SB_UNITbaseClick);
    RegisterCommand("SaveRangeSelectionSettings", SaveRangeSelectionSettings);
    RegisterCommand("LoadRangeSelectionSettings", LoadRangeSelectionSettings);
}

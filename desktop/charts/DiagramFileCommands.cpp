/*
 * Handles New, Open, Save and Save As of the radial-diagram property set and registers them as
 * named commands. New and Open first reset the shared map and legend globals. New then resets the
 * diagram properties, while Open reads the chosen file with ReadPropertyFile and prunes entries
 * whose stations, chemicals, templates, rounds or regions were deleted. Every save commits the
 * property window's pages, then writes the whole set through WritePropertySet, and only a
 * successful write clears PropertiesModified. SetRDMenuOptions turns the diagram menu options on
 * or off to match whether a usable set is loaded.
 */
#include "DiagramFileCommands.h"

#include "DxfPenID.h"
#include "MapUnit.h"
#include "PropertyForm.h"

#include "Commands.h"
#include "Declare.h"
#include "DiagramProperties.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "PropertyUtils.h"
#include "ReadTXT.h"
#include "SiteMapView.h"
#include "Units.h"
#include "WaitCursor.h"

#include <CaseFile.h>

#include <stdexcept>

namespace {

// The dialogs of the main window (a stand-in while it does not exist).
pd::FileDialog& OpenDialog()
{
    // Without a main window, every call shares this one function-local dialog, which lives for the
    // rest of the program.
    static pd::FileDialog spare{pd::FileDialogRequest::Mode::Open};
    return MainForm ? MainForm->OpenDialog : spare;
}

pd::FileDialog& SaveDiagramDialog()
{
    static pd::FileDialog spare{pd::FileDialogRequest::Mode::Save};
    return MainForm ? MainForm->SaveDiagramDialog : spare;
}

void SetRDMenuOptions(bool value)
{
    if (MainForm)
        MainForm->SetRDMenuOptions(value);
}

// The property window, once it is built (until then nothing opens).
void OpenPropertyWindow()
{
    if (HasCommand(QStringLiteral("PropertyFormOpen")))
        PropertyFormOpen();
}

bool FileExists(const QString& path)
{
    // A blank or whitespace-only path counts as missing before the file system is asked.
    return !path.trimmed().isEmpty() && pd::fileExistsNoCase(path.toStdString());
}

QString UpperFileName(const QString& path)
{
    return ExtractFileName(path).trimmed().toUpper();
}

// Values and positions up to date, then the whole file written; false when
// it cannot be written.
bool WritePropertySet(const QString& path)
{
    PropertyUtils::UpdateDiagramConcentrations();
    PropertyUtils::UpdateDiagramCoordinates();
    TTextWriter w;
    WritePropertyFile(w, PropertyFileTitle1, PropertyFileTitle2, DiagramSpecs, SeriesSpecs, AxisSpecs, NumDiagrams,
                      NumDiagramSeries, NumDiagramAxes, NDflag, TableOpenError, NMConcValue);
    // The text is built in memory and only reaches the disk in SaveToFile, whose result becomes
    // the function's result.
    return w.SaveToFile(path);
}

QString CannotWriteMessage(const QString& path)
{
    return QStringLiteral("Cannot create file \"") + path + QStringLiteral("\".");
}

} // namespace

// With no property window open, or no committing command registered, there are no pages to commit,
// so the save goes on.
bool CommitPropertyFormPages()
{
    if (!PropertyFormIsOpen || !HasCommand(QStringLiteral("CommitPropertyFormPages")))
        return true;
    return RunCommand(QStringLiteral("CommitPropertyFormPages"));
}
bool InputErrorFlag = false;

void InitializeRDMapSettings()
{
    // An empty site base map file is recorded as the text NONE.
    RDMapBaseMapFile = SiteMapBaseMapFile.isEmpty() ? QStringLiteral("NONE") : SiteMapBaseMapFile;
    RDMapXMin = RDMapXMax = RDMapYMin = RDMapYMax = 0.0;
    RDMapPanOffset = 0.0;
    RDMapTextSizeStep = 0;
    RDMapSymbolSize = 1;
    // All three label pens start from DefaultPenID.
    StationLabelPenID = AxisChemicalLabelPenID = AxisValuePenID = DefaultPenID;
}

void DM_OpenPropertyFile(bool isNew)
{
    // An open property window closes first (it asks its own save question).
    if (PropertyFormIsOpen && MainForm)
        MainForm->CloseChild(TChildKind::RDProperties);
    // Closing can be refused, so the open state is tested again; if the window is still open, the
    // New or Open request is dropped.
    if (PropertyFormIsOpen)
        return;

    bool ok = false;
    ExecuteOpenFileDialog(ok, isNew, RV_LastInputFile,
                          isNew ? QStringLiteral("Select Directory and Enter New Filename")
                                : QStringLiteral("Select File to Open"),
                          KrdDefaultExt, KrdFilter, OpenDialog());
    // A false ok leaves every setting and the current file name untouched.
    if (!ok)
        return;
    const QString path = OpenDialog().fileName();
    WriteRegistryString(RV_LastInputFile, path);
    // The stored name is cut to 250 characters, while the registry keeps the full path.
    PropertyFileName = path.left(250);

    RDMapStnLabelHalign = quint8(DefaultRDMapStnLabelHalign);
    ShowRDMapStnLabel = DefaultShowRDMapStnLabel;
    ShowRDMapAxisName = DefaultShowRDMapAxisName;
    ShowRDMapLabelUnits = DefaultShowRDMapLabelUnits;
    ShowRDMapAxisRange = DefaultShowRDMapAxisRange;
    // Example: a first status panel reading "Site A" and a file plant.krd give the title "Site A
    // (plant.krd)".
    RDMapTitle = (MainForm ? MainForm->PanelText(0).trimmed() : QString()) + QStringLiteral(" (")
                 + ExtractFileName(PropertyFileName).trimmed() + QStringLiteral(")");
    ShowLegendStnLabel = DefaultShowLegendStnLabel;
    ShowLegendAxisName = DefaultShowLegendAxisName;
    ShowLegendLabelUnits = DefaultShowLegendLabelUnits;
    ShowLegendAxisRange = DefaultShowLegendAxisRange;
    LegendMapTitle = QStringLiteral("#StationName#");
    PropertiesModified = false;
    // Both flags are raised so that concentrations and coordinates are recomputed before the set
    // is next used.
    DiagramValuesOutdated = true;
    DiagramCoordsOutdated = true;
    RefAxis = 1;

    if (isNew) {
        // A new set starts with reset properties, empty titles and series 1, plus fresh map
        // settings, and opens the property window without touching any file.
        ResetRadialDiagramProperties();
        PropertyFileTitle1.clear();
        PropertyFileTitle2.clear();
        CurrentSeries = 1;
        DiagramFileDetached = false;
        SetRDMenuOptions(true);
        InitializeRDMapSettings();
        OpenPropertyWindow();
        return;
    }

    // This is cleared before the read so that an error left from an earlier file cannot block this
    // one; the model series count also restarts at 0.
    TableOpenError = false;
    RDModelSeriesCount = 0;
    TTextReader reader;
    if (!reader.LoadFromFile(PropertyFileName)) {
        TableOpenError = true;
        SetRDMenuOptions(false);
        ShowMessage(UpperFileName(PropertyFileName) + QStringLiteral(" file could not be found."));
        return;
    }
    ReadPropertyFile(reader, PropertyFileTitle1, PropertyFileTitle2, DiagramSpecs, SeriesSpecs, AxisSpecs,
                     NumDiagrams, NumDiagramSeries, NumDiagramAxes, NDflag, TableOpenError, NMConcValue);
    CurrentSeries = 0;
    DiagramFileDetached = false;
    // Axis titles become Axis No. 1, 2, … whatever the file held, each cut to RDAxisTitleLength.
    // The count is clamped so that a bad NumDiagramAxes cannot index past AxisSpecs.
    for (int k = 1; k <= std::clamp(NumDiagramAxes, 0, MaxDiagramAxes); ++k)
        AxisSpecs[std::size_t(k)].AxisTitle = (QStringLiteral("Axis No. ") + QString::number(k)).left(RDAxisTitleLength);
    // A set the reader left half read is not offered for saving over the file.
    if (TableOpenError) {
        SetRDMenuOptions(false);
        return;
    }
    SetRDMenuOptions(true);
    // Pruning runs only on a fully read set, before the window shows it.
    PropertyUtils::RemoveDeletedStationsFromProperties();
    PropertyUtils::RemoveDeletedChemicalsFromProperties();
    PropertyUtils::RemoveDeletedStationTemplatesFromProperties();
    PropertyUtils::RemoveDeletedRoundsFromProperties();
    PropertyUtils::RemoveDeletedRegionsFromProperties();
    WaitCursor wait;
    OpenPropertyWindow();
}

void SavePropertiesFile()
{
    // A failed page check ends the save through SilentAbort, with no write and no message.
    if (!CommitPropertyFormPages())
        throw SilentAbort();
    if (!WritePropertySet(PropertyFileName))
        throw std::runtime_error(CannotWriteMessage(PropertyFileName).toStdString());
    PropertiesModified = false;
}

void DM_SaveClick()
{
    WaitCursor wait;
    SavePropertiesFile();
}

void DM_SaveAsClick()
{
    // The shared save dialog is set up again on every call: the name is cleared so the user enters
    // a new one, starting in the current file's folder.
    pd::FileDialog& dialog = SaveDiagramDialog();
    dialog.request.title = QStringLiteral("Save As");
    dialog.request.defaultExt = KrdDefaultExt;
    dialog.request.filter = KrdFilter;
    dialog.request.fileName.clear();
    dialog.request.initialDir = ExtractFileDir(PropertyFileName);
    if (RunOverwriteLoop(dialog)) {
        const QString path = dialog.fileName();
        WaitCursor wait;
        // A refused page check or a failed write keeps the old file name and the modified mark.
        if (CommitPropertyFormPages()) {
            if (WritePropertySet(path)) {
                PropertiesModified = false;
                PropertyFileName = path.left(250);
                WriteRegistryString(RV_LastInputFile, path);
                if (PropertyForm)
                    PropertyForm->ShowFileName();
            } else {
                ShowMessage(CannotWriteMessage(path));
            }
        }
    }
    // This check runs after every outcome, including a cancelled dialog, and warns when the
    // current name is empty or the file cannot be found.
    if (!FileExists(PropertyFileName)) {
        if (!PropertyFileName.trimmed().isEmpty())
            ShowMessage(UpperFileName(PropertyFileName) + QStringLiteral(" file could not be found."));
        else
            ShowMessage(QStringLiteral("Please Open a KALDORIN Properties File."));
    }
}

void RefreshDiagramModelSeries()
{
    // When the call returns false, nothing is repainted.
    if (!PropertyUtils::MarkModelSeriesOutdated())
        return;
    if (PropertyForm)
        PropertyForm->RepaintLegends();
    if (MapForm)
        MapForm->PaintRadialDiagramMap();
}

void RegisterDiagramCommands()
{
    SetDefaultRDFonts();
    RegisterPropertyUtilities();
    // The hook first: the menus look at it when the commands are registered.
    CommandHooks().DM_OpenPropertyFile = [](bool isNew) { DM_OpenPropertyFile(isNew); };
    RegisterCommand(QStringLiteral("DM_SaveClick"), [] { DM_SaveClick(); });
    RegisterCommand(QStringLiteral("DM_SaveAsClick"), [] { DM_SaveAsClick(); });
    RegisterCommand(QStringLiteral("SavePropertiesFile"), [] { SavePropertiesFile(); });
    RegisterDxfPenCommands();
    RegisterMapFormCommands();
    RegisterPropertyFormCommands();
}

/*
 * Builds the program's main MDI window and steers its menu bar by what is open. Menu items run
 * their work through OnTriggered, either in this form, through a hook in CommandHooks() or as a
 * command named to RunCommand; Offer ties each item to a test that enables it only while that hook
 * or command is registered, rechecked as any menu opens and whenever the commands change. Child
 * forms are wrapped in TMdiChildFrame with a TChildKind, and activating one shows the menus of its
 * kind and merges its own File menu into the bar. The first paint of the window, and of the splash
 * when one is wanted, releases the routines queued with AfterFirstPaint, and closing asks
 * FormCloseQuery whether the open windows may go.
 */
#include "MainForm.h"

#include "Commands.h"
#include "Declare.h"
#include "FileDialogs.h"
#include "MenuMnemonics.h"
#include "ProgramFolder.h"
#include "ProjectUtils.h"
#include "ShellUtils.h"
#include "Splash.h"
#include "StartupForms.h"
#include "TextRoom.h"
#include "WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <utility>

// The single main window; the destructor clears it only while it still points at that form.
TMainForm* MainForm = nullptr;

namespace {

// Name of the dynamic property that holds each top menu's group number; menus may share one, as
// Project and Global share 20 and Help and About share 200.
const char* kGroupIndex = "groupIndex";

// The menu and its bar action get the same object name, so either can be found by it; the action
// is what SetMenuVisible shows or hides.
QMenu* topMenu(QMenuBar* bar, const QString& name, const QString& caption, int groupIndex)
{
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    m->menuAction()->setProperty(kGroupIndex, groupIndex);
    return m;
}

// Items are enabled and visible unless told otherwise.
QAction* item(QMenu* menu, const QString& name, const QString& caption, bool enabled = true, bool visible = true)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setEnabled(enabled);
    a->setVisible(visible);
    return a;
}

// Enabled and visible go on the submenu's action, so a disabled submenu cannot be opened while the
// items inside keep their own states.
QMenu* submenu(QMenu* menu, const QString& name, const QString& caption, bool enabled = true, bool visible = true)
{
    QMenu* m = menu->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    m->menuAction()->setEnabled(enabled);
    m->menuAction()->setVisible(visible);
    return m;
}

} // namespace

// Name of the registered command that opens a child window of `kind`, used both to run it and to
// gate its menu item; both model kinds share the input form's routine, and None gives an empty
// name.
QString OpenRoutineName(TChildKind kind)
{
    switch (kind) {
    case TChildKind::SiteMap: return "SiteMapFormOpen";
    case TChildKind::RDMap: return "MapFormOpen";
    case TChildKind::RDProperties: return "PropertyFormOpen";
    case TChildKind::CvsT: return "TrendsCvsTFormOpen";
    case TChildKind::CvsX: return "TrendsCvsXFormOpen";
    case TChildKind::Tracer: return "FO_TracerFormOpen";
    case TChildKind::Buschek: return "FO_BuschekFormOpen";
    case TChildKind::Scoresheet: return "EPAscoresheetFormOpen";
    case TChildKind::ModelInput:
    case TChildKind::ModelOutput: return "QuorvantisInputFormOpen";
    case TChildKind::None: break;
    }
    return {};
}

// ---- MDI frame -----------------------------------------------------------------

TMdiChildFrame::TMdiChildFrame(QWidget* form, TChildKind kind) : Kind(kind)
{
    // The frame deletes itself after an accepted close; until then Closed marks it so that lookups
    // treat it as gone.
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(form);
    // The title is copied once; a later change to the form's title is not mirrored by this code.
    setWindowTitle(form->windowTitle());
}

// The base class decides whether the close is accepted; Closed makes FrameClosed go out only once,
// even if another close reaches the frame before it is deleted.
void TMdiChildFrame::closeEvent(QCloseEvent* event)
{
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted() && !Closed) {
        Closed = true;
        emit FrameClosed(Kind);
    }
}

// ---- Main window -----------------------------------------------------------------

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("MainForm");
    setWindowTitle("Pelk DozaRor V1.2");
    resize(700, 500);
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName("MdiArea");
    // Scroll bars appear when child windows reach past the visible area.
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MdiArea);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::OnSubWindowActivated);
    // MainFormCreate must come after CreateStatusBar and CreateTemplates: it puts the progress bar
    // into ProgressPanel and sets the fonts of the hidden labels those two create.
    CreateMenus();
    WaitForFontConfiguration(); // the status bar measures its text
    CreateStatusBar();
    CreateTemplates();
    MainFormCreate();

    OpenProjectDialog.request.defaultExt = "prj";
    pd::setDialogParent(this);
}

TMainForm::~TMainForm()
{
    // Cut before the MDI area and its windows are torn down, so no activation signal reaches
    // OnSubWindowActivated on a form that is already being destroyed.
    disconnect(MdiArea, nullptr, this, nullptr);
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    InstallMenuMnemonics(bar);

    // Only New, Open and Exit start enabled; SetMenuOptions(true) enables the project items once a
    // project is open.
    ProjectMenu = topMenu(bar, "ProjectMenu", "&Project", 20);
    PM_New = item(ProjectMenu, "PM_New", "&New");
    PM_Open = item(ProjectMenu, "PM_Open", "&Open");
    ProjectMenu->addSeparator();
    PM_SiteMap = item(ProjectMenu, "PM_SiteMap", "&Site Map", false);
    PM_Description = item(ProjectMenu, "PM_Description", "&Description", false);
    // Groupings and Templates here start hidden as well as disabled; this file only ever changes
    // their enabled state.
    PM_Groupings = item(ProjectMenu, "PM_Groupings", "&Groupings", false, false);
    PM_Templates = item(ProjectMenu, "PM_Templates", "&Templates", false, false);
    PM_Import = item(ProjectMenu, "PM_Import", "&Import", false);
    PM_Export = submenu(ProjectMenu, "PM_Export", "&Export", false, false);
    PM_ExportXYZ = item(PM_Export, "PM_ExportXYZ", "X,Y,Z", false);
    PM_ExportTables = item(PM_Export, "PM_ExportTables", "Custom Tables", false);
    PM_Close = item(ProjectMenu, "PM_Close", "C&lose", false);
    ProjectMenu->addSeparator();
    PM_Exit = item(ProjectMenu, "PM_Exit", "&Exit");

    // The Global items start enabled; UNITbase and the base items after it are hidden, and
    // CHEMbase and UNITbase are also gated on their project-window command.
    GlobalMenu = topMenu(bar, "GlobalMenu", "&Global", 20);
    GM_CHEMbase = item(GlobalMenu, "GM_CHEMbase", "&CHEMbase");
    GM_UNITbase = item(GlobalMenu, "GM_UNITbase", "&UNITbase", true, false);
    GM_REFbase = item(GlobalMenu, "GM_REFbase", "&REFbase", true, false);
    GM_HALObase = item(GlobalMenu, "GM_HALObase", "&HALObase", true, false);
    GM_PRObase = item(GlobalMenu, "GM_PRObase", "&PRObase", true, false);
    GM_MCLbase = item(GlobalMenu, "GM_MCLbase", "&MCLbase", true, false);

    StationsMenu = topMenu(bar, "StationsMenu", "&Stations", 60);
    SM_List = item(StationsMenu, "SM_List", "Project &List");
    SM_Coords = item(StationsMenu, "SM_Coords", "&Coordinates");
    SM_RefElevs = item(StationsMenu, "SM_RefElevs", "&Reference Elevs", true, false);
    SM_GWElevs = item(StationsMenu, "SM_GWElevs", "G&W Elevs", true, false);
    SM_Groupings = item(StationsMenu, "SM_Groupings", "&Groupings", true, false);
    SM_Templates = item(StationsMenu, "SM_Templates", "&Templates");
    // Stations and Chemistry start hidden; SetMenuOptions or the activation of the site map window
    // shows them.
    SetMenuVisible(StationsMenu, false);

    ChemistryMenu = topMenu(bar, "ChemistryMenu", "&Chemistry", 80);
    CM_List = item(ChemistryMenu, "CM_List", "Project &List");
    CM_MCLs = item(ChemistryMenu, "CM_MCLs", "Project &MCLs");
    CM_Rounds = item(ChemistryMenu, "CM_Rounds", "M&onitoring Data");
    CM_Regions = item(ChemistryMenu, "CM_Regions", "&Regional Data");
    CM_Groupings = item(ChemistryMenu, "CM_Groupings", "&Groupings", true, false);
    CM_Templates = item(ChemistryMenu, "CM_Templates", "&Templates");
    SetMenuVisible(ChemistryMenu, false);

    // DM_New and DM_Open follow SetMenuOptions; the save, pens, properties, map and close items
    // follow SetRDMenuOptions.
    DiagramsMenu = topMenu(bar, "DiagramsMenu", "KA&LDORIN", 100);
    DM_New = item(DiagramsMenu, "DM_New", "&New", false);
    DM_Open = item(DiagramsMenu, "DM_Open", "&Open", false);
    DM_Save = item(DiagramsMenu, "DM_Save", "&Save", false);
    DM_SaveAs = item(DiagramsMenu, "DM_SaveAs", "Save &As...", false);
    DM_Import = submenu(DiagramsMenu, "DM_Import", "&Import", false, false);
    DM_ImportV11 = item(DM_Import, "DM_ImportV11", "V&1.1 Files", false, false);
    DiagramsMenu->addSeparator();
    DM_DxfPens = item(DiagramsMenu, "DM_DxfPens", "&DXF Pens", false);
    DM_Properties = item(DiagramsMenu, "DM_Properties", "&Properties", false);
    DM_Map = item(DiagramsMenu, "DM_Map", "&Map", false);
    DiagramsMenu->addSeparator();
    DM_Close = item(DiagramsMenu, "DM_Close", "&Close", false);

    // Most analysis items are switched by SetMenuOptions; OKRAVIN and SULDRAX are enabled here,
    // and no list or gate in this file changes them.
    PelkDozaRorMenu = topMenu(bar, "PelkDozaRorMenu", "&LUXOREL", 120);
    MM_SourceDefs = item(PelkDozaRorMenu, "MM_SourceDefs", "Source Definitions", false, false);
    MM_Flowpaths = item(PelkDozaRorMenu, "MM_Flowpaths", "&Flowpaths", false);
    PelkDozaRorMenu->addSeparator();
    MM_CvsT = item(PelkDozaRorMenu, "MM_CvsT", "C vs. &T Trends", false);
    MM_CvsX = item(PelkDozaRorMenu, "MM_CvsX", "C vs. &X Trends", false);
    PelkDozaRorMenu->addSeparator();
    MM_Tracer = item(PelkDozaRorMenu, "MM_Tracer", "C&onservative Tracer", false);
    MM_Buschek = item(PelkDozaRorMenu, "MM_Buschek", "B&uscheck and Alcantar (1995)", false);
    MM_Sequential = item(PelkDozaRorMenu, "MM_Sequential", "&Sequential Decay Rates", false);
    PelkDozaRorMenu->addSeparator();
    MM_Score = item(PelkDozaRorMenu, "MM_Score", "&EPA Scoresheet", false);
    PelkDozaRorMenu->addSeparator();
    MM_Okravin = item(PelkDozaRorMenu, "MM_Okravin", "OKRAVIN");
    MM_Suldrax = item(PelkDozaRorMenu, "MM_Suldrax", "SULDRAX");
    MM_Conversions = submenu(PelkDozaRorMenu, "MM_Conversions", "Conversions", true, false);
    MM_ConvVelocity = item(MM_Conversions, "MM_ConvVelocity", "&Velocity");
    MM_ConvRates = item(MM_Conversions, "MM_ConvRates", "Rate <--> Half-life");
    MM_Capacity = item(PelkDozaRorMenu, "MM_Capacity", "&BTEX-EA Capacity", false, false);
    MM_HaloBal = item(PelkDozaRorMenu, "MM_HaloBal", "&Halogen Balance", false, false);
    MM_Mass = item(PelkDozaRorMenu, "MM_Mass", "Aquifer &Mass", false, false);
    MM_InstRXN = item(PelkDozaRorMenu, "MM_InstRXN", "&Instantaneous RXN", false, false);
    MM_CorrectedC = item(PelkDozaRorMenu, "MM_CorrectedC", "&Corrected C", false, false);

    // New and Open follow SetMenuOptions; the file, run, print, export and close items follow
    // SetQuorvantisMenuOptions once a model file is chosen.
    QuorvantisMenu = topMenu(bar, "QuorvantisMenu", "Quorvan&tis", 140);
    BM_New = item(QuorvantisMenu, "BM_New", "&New", false);
    BM_Open = item(QuorvantisMenu, "BM_Open", "&Open", false);
    BM_Save = item(QuorvantisMenu, "BM_Save", "&Save", false);
    BM_SaveAs = item(QuorvantisMenu, "BM_SaveAs", "Save &As", false);
    QuorvantisMenu->addSeparator();
    BM_Input = item(QuorvantisMenu, "BM_Input", "&Input", false);
    BM_Run = item(QuorvantisMenu, "BM_Run", "&Run", false);
    BM_Output = item(QuorvantisMenu, "BM_Output", "&Output", false);
    QuorvantisMenu->addSeparator();
    BM_PrintSetup = item(QuorvantisMenu, "BM_PrintSetup", "Print Set&up", false);
    BM_PrintPreview = item(QuorvantisMenu, "BM_PrintPreview", "Print Pre&view", false, false);
    BM_Print = submenu(QuorvantisMenu, "BM_Print", "&Print", false);
    BMP_DomainMap = item(BM_Print, "BMP_DomainMap", "&Domain Map");
    BMP_StreamtubeMap = item(BM_Print, "BMP_StreamtubeMap", "&Streamtube Map");
    BMP_CvsXChart = item(BM_Print, "BMP_CvsXChart", "C vs. &X Chart");
    // The separator before Export is kept as a named member, so it can be found like the items.
    BM_ExportLine = QuorvantisMenu->addSeparator();
    BM_ExportLine->setObjectName("BM_ExportLine");
    BM_Export = submenu(QuorvantisMenu, "BM_Export", "&Export", false);
    BME_SimulatedDataTable = item(BM_Export, "BME_SimulatedDataTable", "&Simulated Data Table");
    QuorvantisMenu->addSeparator();
    BM_Close = item(QuorvantisMenu, "BM_Close", "&Close", false);

    // The preference items get no handler and no member here, and the whole menu starts hidden.
    PrefsMenu = topMenu(bar, "PrefsMenu", "Pr&eferences", 160);
    item(PrefsMenu, "PF_Database", "&Database");
    item(PrefsMenu, "PF_ColorMenu", "&Color Menu");
    item(PrefsMenu, "PF_DefaultProperties", "Default &Properties");
    item(PrefsMenu, "PF_MapOptions", "&Map Options");
    SetMenuVisible(PrefsMenu, false);

    WindowMenu = topMenu(bar, "WindowMenu", "&Window", 180);
    WM_Tile = item(WindowMenu, "WM_Tile", "&Tile");
    WM_Cascade = item(WindowMenu, "WM_Cascade", "&Cascade");
    // The numbered window list is rebuilt each time the menu opens, so it matches the windows open
    // at that moment.
    connect(WindowMenu, &QMenu::aboutToShow, this, &TMainForm::FillWindowMenu);

    // Help and About share group 200, and both start hidden.
    HelpMenu = topMenu(bar, "HelpMenu", "&Help", 200);
    SetMenuVisible(HelpMenu, false);
    AboutMenu = topMenu(bar, "AboutMenu", "&About", 200);
    AM_DozaRor = item(AboutMenu, "AM_DozaRor", "Pelk DozaRor");
    SetMenuVisible(AboutMenu, false);

    // Handlers.
    OnTriggered(PM_New, [this] { PM_OpenClick(true); });
    OnTriggered(PM_Open, [this] { PM_OpenClick(false); });
    OnTriggered(PM_SiteMap, [this] { PM_SiteMapClick(); });
    // Project-window items forward to a button handler of the site map form by name;
    // ForwardToProjectWindow adds the SiteMapForm. prefix.
    OnTriggered(PM_Description, [this] { ForwardToProjectWindow("SB_ProjectClick"); });
    OnTriggered(PM_Groupings, [this] { ForwardToProjectWindow("SB_GroupingsClick"); });
    OnTriggered(PM_Templates, [this] { ForwardToProjectWindow("SB_TemplatesClick"); });
    OnTriggered(PM_Import, [this] { PM_ImportClick(); });
    OnTriggered(PM_ExportXYZ, [this] { PM_ExportXYZClick(); });
    OnTriggered(PM_Close, [this] { PM_CloseClick(); });
    OnTriggered(PM_Exit, [this] { PM_ExitClick(); });
    OnTriggered(GM_CHEMbase, [this] { ForwardToProjectWindow("SB_CHEMbaseClick"); });
    OnTriggered(GM_UNITbase, [this] { ForwardToProjectWindow("SB_UNITbaseClick"); });
    OnTriggered(SM_List, [this] { ForwardToProjectWindow("SB_StationsClick"); });
    OnTriggered(SM_Coords, [this] { ForwardToProjectWindow("SB_CoordsClick"); });
    OnTriggered(SM_GWElevs, [this] { ForwardToProjectWindow("SB_GWElevsClick"); });
    // The second argument sets the groupings type before the button runs: 0 from the Stations
    // menu, 1 from the Chemistry menu.
    OnTriggered(SM_Groupings, [this] { ForwardToProjectWindow("SB_GroupingsClick", 0); });
    OnTriggered(SM_Templates, [this] { ForwardToProjectWindow("SB_TemplatesClick", 0); });
    OnTriggered(CM_List, [this] { ForwardToProjectWindow("SB_ProjChemicalsClick"); });
    OnTriggered(CM_MCLs, [this] { ForwardToProjectWindow("SB_ProjMCLsClick"); });
    OnTriggered(CM_Rounds, [this] { ForwardToProjectWindow("SB_RndDataClick"); });
    OnTriggered(CM_Regions, [this] { ForwardToProjectWindow("SB_RegDataClick"); });
    OnTriggered(CM_Groupings, [this] { ForwardToProjectWindow("SB_GroupingsClick", 1); });
    OnTriggered(CM_Templates, [this] { ForwardToProjectWindow("SB_TemplatesClick", 1); });

    // The hook is called only when it is set; the same test gates the item below.
    OnTriggered(DM_New, [] {
        if (CommandHooks().DM_OpenPropertyFile)
            CommandHooks().DM_OpenPropertyFile(true);
    });
    OnTriggered(DM_Open, [] {
        if (CommandHooks().DM_OpenPropertyFile)
            CommandHooks().DM_OpenPropertyFile(false);
    });
    // Items of windows built elsewhere go by command name, the same name their gate below checks.
    OnTriggered(DM_Save, [] { RunCommand("DM_SaveClick"); });
    OnTriggered(DM_SaveAs, [] { RunCommand("DM_SaveAsClick"); });
    OnTriggered(DM_DxfPens, [] { RunCommand("DM_DxfPensClick"); });
    OnTriggered(DM_Properties, [this] { DM_PropertiesClick(); });
    OnTriggered(DM_Map, [this] { DM_MapClick(); });
    OnTriggered(DM_Close, [this] { CloseDiagramFile(); });

    OnTriggered(MM_Flowpaths, [this] { MM_FlowpathsClick(); });
    OnTriggered(MM_CvsT, [this] { MM_AnalysisClick(TChildKind::CvsT); });
    OnTriggered(MM_CvsX, [this] { MM_AnalysisClick(TChildKind::CvsX); });
    OnTriggered(MM_Tracer, [this] { MM_AnalysisClick(TChildKind::Tracer); });
    OnTriggered(MM_Buschek, [this] { MM_AnalysisClick(TChildKind::Buschek); });
    OnTriggered(MM_Sequential, [] { RunCommand("FO_SequentialForm.ShowModal"); });
    OnTriggered(MM_Score, [this] { MM_ScoreClick(); });
    OnTriggered(MM_Okravin, [this] { MM_OkravinClick(); });
    OnTriggered(MM_Suldrax, [this] { MM_SuldraxClick(); });
    OnTriggered(MM_ConvVelocity, [] { RunCommand("VelocityConvertForm.ShowModal"); });
    OnTriggered(MM_ConvRates, [] { RunCommand("RateConversionForm.ShowModal"); });

    // New and Open share OpenQuorvantisFile, which first closes both model windows.
    OnTriggered(BM_New, [this] { OpenQuorvantisFile(true); });
    OnTriggered(BM_Open, [this] { OpenQuorvantisFile(false); });
    OnTriggered(BM_Save, [] { RunCommand("QuorvantisInputForm.SaveFile"); });
    OnTriggered(BM_SaveAs, [] { RunCommand("QuorvantisInputForm.SaveFileAs"); });
    OnTriggered(BM_Input, [this] { BM_ModelWindowClick(TChildKind::ModelInput); });
    OnTriggered(BM_Output, [this] { BM_ModelWindowClick(TChildKind::ModelOutput); });
    OnTriggered(BM_Run, [] { RunCommand("QuorvantisInputForm.RunQuorvantisSimulation"); });
    OnTriggered(BM_PrintSetup, [] { RunCommand("QuorvantisInputForm.IMPM_PrinterSetupClick"); });
    OnTriggered(BMP_DomainMap, [] { RunCommand("QuorvantisInputForm.PrintMap"); });
    OnTriggered(BMP_StreamtubeMap, [] { RunCommand("QuorvantisOutputForm.PrintMap"); });
    OnTriggered(BMP_CvsXChart, [] { RunCommand("QuorvantisOutputForm.PrintChart"); });
    OnTriggered(BME_SimulatedDataTable, [] { RunCommand("QuorvantisOutputForm.ExportDataTable"); });
    OnTriggered(BM_Close, [this] { CloseQuorvantisForm(); });

    OnTriggered(WM_Tile, [this] { WM_TileClick(); });
    OnTriggered(WM_Cascade, [this] { WM_CascadeClick(); });
    OnTriggered(AM_DozaRor, [this] { AM_DozaRorClick(); });

    // Items that need a command or hook of a window built elsewhere are offered
    // only once it is registered (checked whenever a menu opens).
    auto commands = [](QStringList names) {
        return [names] {
            for (const QString& n : names)
                if (!HasCommand(n))
                    return false;
            return true;
        };
    };
    // Gates a project-window item on the same name ForwardToProjectWindow runs: "SB_CoordsClick"
    // checks "SiteMapForm.SB_CoordsClick".
    auto projectWindow = [&](const char* button) { return commands({QStringLiteral("SiteMapForm.") + button}); };
    // New and Open are gated on the hook that PM_OpenClick calls.
    Offer(PM_New, [] { return bool(CommandHooks().PM_OpenClick); });
    Offer(PM_Open, [] { return bool(CommandHooks().PM_OpenClick); });
    Offer(PM_Description, projectWindow("SB_ProjectClick"));
    Offer(PM_Groupings, projectWindow("SB_GroupingsClick"));
    Offer(PM_Templates, projectWindow("SB_TemplatesClick"));
    Offer(PM_Import, [] { return bool(CommandHooks().StartImportWizard); });
    Offer(GM_CHEMbase, projectWindow("SB_CHEMbaseClick"));
    Offer(GM_UNITbase, projectWindow("SB_UNITbaseClick"));
    Offer(SM_List, projectWindow("SB_StationsClick"));
    Offer(SM_Coords, projectWindow("SB_CoordsClick"));
    Offer(SM_GWElevs, projectWindow("SB_GWElevsClick"));
    Offer(SM_Groupings, projectWindow("SB_GroupingsClick"));
    Offer(SM_Templates, projectWindow("SB_TemplatesClick"));
    Offer(CM_List, projectWindow("SB_ProjChemicalsClick"));
    Offer(CM_MCLs, projectWindow("SB_ProjMCLsClick"));
    Offer(CM_Rounds, projectWindow("SB_RndDataClick"));
    Offer(CM_Regions, projectWindow("SB_RegDataClick"));
    Offer(CM_Groupings, projectWindow("SB_GroupingsClick"));
    Offer(CM_Templates, projectWindow("SB_TemplatesClick"));
    Offer(DM_New, [] { return bool(CommandHooks().DM_OpenPropertyFile); });
    Offer(DM_Open, [] { return bool(CommandHooks().DM_OpenPropertyFile); });
    Offer(DM_Save, commands({"DM_SaveClick"}));
    Offer(DM_SaveAs, commands({"DM_SaveAsClick"}));
    Offer(DM_DxfPens, commands({"DM_DxfPensClick"}));
    Offer(DM_Map, commands({"MapFormOpen"}));
    Offer(MM_Flowpaths, commands({"ProjGroupingsForm.ShowModal"}));
    Offer(MM_CvsT, commands({OpenRoutineName(TChildKind::CvsT)}));
    Offer(MM_CvsX, commands({OpenRoutineName(TChildKind::CvsX)}));
    Offer(MM_Tracer, commands({OpenRoutineName(TChildKind::Tracer)}));
    Offer(MM_Buschek, commands({OpenRoutineName(TChildKind::Buschek)}));
    Offer(MM_Sequential, commands({"FO_SequentialForm.ShowModal"}));
    Offer(MM_Score, commands({OpenRoutineName(TChildKind::Scoresheet)}));
    Offer(MM_ConvVelocity, commands({"VelocityConvertForm.ShowModal"}));
    Offer(MM_ConvRates, commands({"RateConversionForm.ShowModal"}));
    // Opening a model file needs the input form's opening routine and the NewFile or OpenFile
    // command that runs next, so both names must be registered.
    Offer(BM_New, commands({"QuorvantisInputFormOpen", "QuorvantisInputForm.NewFile"}));
    Offer(BM_Open, commands({"QuorvantisInputFormOpen", "QuorvantisInputForm.OpenFile"}));
    Offer(BM_Save, commands({"QuorvantisInputForm.SaveFile"}));
    Offer(BM_SaveAs, commands({"QuorvantisInputForm.SaveFileAs"}));
    Offer(BM_Run, commands({"QuorvantisInputForm.RunQuorvantisSimulation"}));
    Offer(BM_PrintSetup, commands({"QuorvantisInputForm.IMPM_PrinterSetupClick"}));
    Offer(BMP_DomainMap, commands({"QuorvantisInputForm.PrintMap"}));
    Offer(BMP_StreamtubeMap, commands({"QuorvantisOutputForm.PrintMap"}));
    Offer(BMP_CvsXChart, commands({"QuorvantisOutputForm.PrintChart"}));
    Offer(BME_SimulatedDataTable, commands({"QuorvantisOutputForm.ExportDataTable"}));
    // Tile and Cascade arrange windows: offered while there are some.
    auto someWindow = [this] { return !MdiArea->subWindowList().isEmpty(); };
    Offer(WM_Tile, someWindow);
    Offer(WM_Cascade, someWindow);
    // Every menu that exists at this point, submenus included, rechecks all the gates as it opens;
    // a menu made later is not connected. A change in the registered commands rechecks them as
    // well.
    for (QMenu* m : findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, this, &TMainForm::UpdateOfferedItems);
    OnCommandsChanged(this, [this] { UpdateOfferedItems(); });
}

// The handler runs inside RunAtCommandBoundary and may destroy the form; the QPointer notices that
// and skips the rest. Afterwards listeners get the widget of the current child window, or null
// when there is none or it is closing.
void TMainForm::OnTriggered(QAction* action, std::function<void()> handler)
{
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
        const QPointer<TMainForm> self(this);
        RunAtCommandBoundary(handler);
        if (!self)
            return;
        // A modal editor closing does not activate the MDI window again.
        auto* frame = qobject_cast<TMdiChildFrame*>(MdiArea->currentSubWindow());
        emit MenuCommandEnded(frame && !frame->Closed ? frame->widget() : nullptr);
    });
}

void TMainForm::Offer(QAction* action, std::function<bool()> available)
{
    // A group of its own gates the item: while the group is disabled the item
    // is too, and it keeps the state the menu logic gives it for when the
    // group is enabled again.
    auto* gate = new QActionGroup(this);
    // No exclusion, so a checkable item gated this way is not made exclusive by its group.
    gate->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    gate->addAction(action);
    // Offered keeps each gate with its test; UpdateOfferedItems evaluates every test again in the
    // order they were offered.
    Offered.append({gate, std::move(available)});
}

void TMainForm::UpdateOfferedItems()
{
    for (const auto& [gate, available] : Offered)
        if (gate)
            gate->setEnabled(available());
}

void TMainForm::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    // Pixel widths of the four panels. The first three are labels; the fourth only hosts the
    // progress bar, so StatusPanels[3] stays null and PanelText and SetPanelText accept indexes 0
    // to 2 only.
    const int widths[4] = {350, 250, 250, 150};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(bar);
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(StatusPanels[i]);
    }
    // Panel 3 is drawn by the progress bar it hosts.
    ProgressPanel = new QWidget(bar);
    ProgressPanel->setObjectName("StatusPanel3");
    ProgressPanel->setFixedWidth(widths[3]);
    bar->addWidget(ProgressPanel);
    StatusPanels[3] = nullptr;
}

void TMainForm::StatusBarDrawPanel()
{
    // Sizes the progress bar to the panel directly; the zero-margin layout from MainFormCreate
    // does the same whenever the panel resizes.
    ProgressBar->setGeometry(ProgressPanel->rect());
}

void TMainForm::CreateTemplates()
{
    // Each hidden label uses its name as object name and text; its font and WindowText colour hold
    // a default look, set with SetLabelFont and read back with LabelColor.
    auto hiddenLabel = [this](const char* name) {
        auto* l = new QLabel(name, this);
        l->setObjectName(name);
        l->hide();
        return l;
    };
    // The combo box, like the labels, is hidden from creation.
    ChemicalListComboBox = new QComboBox(this);
    ChemicalListComboBox->setObjectName("ChemicalListComboBox");
    ChemicalListComboBox->hide();
    DefChartTitleFontLabel = hiddenLabel("DefChartTitleFontLabel");
    DefChartAxisTitleFontLabel = hiddenLabel("DefChartAxisTitleFontLabel");
    DefChartAxisLabelFontLabel = hiddenLabel("DefChartAxisLabelFontLabel");
    DefChartPointLabelFontLabel = hiddenLabel("DefChartPointLabelFontLabel");
    DefChartLegendFontLabel = hiddenLabel("DefChartLegendFontLabel");
    SiteMapStnLabel = hiddenLabel("SiteMapStnLabel");
    SiteMapTitleLabel = hiddenLabel("SiteMapTitleLabel");
    RDMapTitleLabel = hiddenLabel("RDMapTitleLabel");
    RDMapStnLabel = hiddenLabel("RDMapStnLabel");
    RDMapAxisNameLabel = hiddenLabel("RDMapAxisNameLabel");
    RDMapAxisRangeLabel = hiddenLabel("RDMapAxisRangeLabel");
    LegendTitleLabel = hiddenLabel("LegendTitleLabel");
    LegendStnLabel = hiddenLabel("LegendStnLabel");
    LegendAxisNameLabel = hiddenLabel("LegendAxisNameLabel");
    LegendAxisRangeLabel = hiddenLabel("LegendAxisRangeLabel");
    AxisNameLabel = hiddenLabel("AxisNameLabel");
    // These two get fixed fonts here; the other labels get theirs in MainFormCreate from the
    // stored defaults.
    SetLabelFont(AxisNameLabel, TFontDefault{"MS Sans Serif", 8, clNavy});
    BaseMapTextLabel = hiddenLabel("BaseMapTextLabel");
    SetLabelFont(BaseMapTextLabel, TFontDefault{"Arial", 8, clBlack});
    GeneralPaintBox = new QWidget(this);
    GeneralPaintBox->setObjectName("GeneralPaintBox");
    QFont courier("Courier");
    courier.setPointSize(8);
    // The typewriter hint makes Qt fall back to a monospaced family if Courier is not installed.
    courier.setStyleHint(QFont::TypeWriter);
    GeneralPaintBox->setFont(courier);
    GeneralPaintBox->hide();
}

QColor TMainForm::LabelColor(const QLabel* label)
{
    // Reads the WindowText role, the one SetLabelFont writes.
    return label->palette().color(QPalette::WindowText);
}

void TMainForm::SetLabelFont(QLabel* label, const TFontDefault& font)
{
    // Only the family, point size and colour of the default are applied; everything else stays as
    // QFont gives it for that family.
    QFont f(font.Name);
    f.setPointSize(font.Size);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, TColorToQColor(font.Color));
    label->setPalette(pal);
}

void TMainForm::MainFormCreate()
{
    // Starts hidden in the fourth panel; the zero-margin layout makes it fill the panel.
    ProgressBar = new QProgressBar(ProgressPanel);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    auto* lay = new QHBoxLayout(ProgressPanel);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(ProgressBar);

    SetLabelFont(DefChartTitleFontLabel, DefChartTitleFont);
    SetLabelFont(DefChartAxisTitleFontLabel, DefChartAxisTitleFont);
    SetLabelFont(DefChartAxisLabelFontLabel, DefChartAxisLabelFont);
    SetLabelFont(DefChartPointLabelFontLabel, DefChartPointLabelFont);
    SetLabelFont(DefChartLegendFontLabel, DefChartLegendFont);
    SetLabelFont(SiteMapStnLabel, SiteMapStnLabelFont);
    SetLabelFont(SiteMapTitleLabel, SiteMapTitleFont);
    SetLabelFont(RDMapTitleLabel, RDMapTitleFont);
    SetLabelFont(RDMapStnLabel, SiteMapStnLabelFont);
    SetLabelFont(RDMapAxisNameLabel, RDMapAxisNameFont);
    SetLabelFont(RDMapAxisRangeLabel, RDMapAxisRangeFont);
    SetLabelFont(LegendTitleLabel, LegendTitleFont);
    SetLabelFont(LegendStnLabel, LegendStnLabelFont);
    SetLabelFont(LegendAxisNameLabel, LegendAxisNameFont);
    SetLabelFont(LegendAxisRangeLabel, LegendAxisRangeFont);
}

QString TMainForm::PanelText(int panel) const
{
    // Index 3 is the progress panel, not a label, so it reads as empty like any index outside 0 to
    // 2.
    if (panel < 0 || panel > 2)
        return {};
    return StatusPanels[panel]->text();
}

void TMainForm::SetPanelText(int panel, const QString& text)
{
    // Indexes outside 0 to 2 are ignored.
    if (panel >= 0 && panel <= 2)
        StatusPanels[panel]->setText(text);
}

void TMainForm::SetMenuVisible(QMenu* menu, bool visible)
{
    // Hides the menu's title on the bar through its action; the menu object and its items remain.
    menu->menuAction()->setVisible(visible);
}

bool TMainForm::MenuVisible(const QMenu* menu)
{
    return menu->menuAction()->isVisible();
}

void TMainForm::SetMenuOptions(bool value)
{
    // The items that need an open project; the Export submenu is switched through its menu action,
    // which keeps it from opening while it is off.
    for (QAction* a : {PM_Description, PM_SiteMap, PM_Groupings, PM_Templates, PM_Import, PM_Export->menuAction(),
                       PM_ExportXYZ, PM_ExportTables, PM_Close, DM_New, DM_Open, MM_SourceDefs, MM_Flowpaths,
                       MM_CvsT, MM_CvsX, MM_Tracer, MM_Buschek, MM_Sequential, MM_Score, MM_Capacity, MM_HaloBal,
                       MM_Mass, MM_InstRXN, MM_CorrectedC, BM_New, BM_Open})
        a->setEnabled(value);
    // The Stations and Chemistry menus appear and disappear with the project.
    SetMenuVisible(StationsMenu, value);
    SetMenuVisible(ChemistryMenu, value);
}

void TMainForm::SetRDMenuOptions(bool value)
{
    // The items that need an open diagram file.
    for (QAction* a : {DM_Save, DM_SaveAs, DM_DxfPens, DM_Properties, DM_Map, DM_Close})
        a->setEnabled(value);
}

void TMainForm::SetQuorvantisMenuOptions(bool value)
{
    // The items that need an open model file; the Print and Export submenus switch through their
    // menu actions.
    for (QAction* a : {BM_Save, BM_SaveAs, BM_Input, BM_Run, BM_Output, BM_PrintSetup, BM_PrintPreview,
                       BM_Print->menuAction(), BM_Export->menuAction(), BM_Close})
        a->setEnabled(value);
}

// ---- MDI windows -------------------------------------------------------------------

QMdiSubWindow* TMainForm::AddMdiChild(QWidget* form, TChildKind kind)
{
    // Every result table and tab title of the window shown whole.
    KeepResultColumnsWideEnough(form);
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        ShowWholeTabTitles(tabs);
    // The frame takes the form; its FrameClosed signal lets OnChildClosed take the form's File
    // menu off the bar.
    auto* frame = new TMdiChildFrame(form, kind);
    MdiArea->addSubWindow(frame);
    connect(frame, &TMdiChildFrame::FrameClosed, this, &TMainForm::OnChildClosed);
    frame->show();
    ActivateChild(frame);
    return frame;
}

void TMainForm::ActivateChild(QMdiSubWindow* frame)
{
    MdiArea->setActiveSubWindow(frame);
    // When the main window itself is not active, the child is kept in PendingActive and made
    // active again by event() at the next WindowActivate.
    PendingActive = isActiveWindow() ? nullptr : frame;
    // The focus comes back to the main window's focus widget when it is
    // activated again: let that be the new child.
    if (PendingActive)
        frame->setFocus();
}

void TMainForm::SetChildFileMenu(QWidget* form, QMenu* fileMenu)
{
    // Every frame that shows `form` gets the menu; if it is the active frame, activation is
    // replayed so the menu merges into the bar at once.
    for (QMdiSubWindow* w : MdiArea->subWindowList()) {
        auto* f = qobject_cast<TMdiChildFrame*>(w);
        if (f && f->widget() == form) {
            f->FileMenu = fileMenu;
            if (f == ActiveFrame)
                OnSubWindowActivated(f);
        }
    }
}

QMdiSubWindow* TMainForm::FindChild(TChildKind kind) const
{
    // Returns the first open frame of `kind` in the area's order, skipping frames that are closing
    // and windows that are no TMdiChildFrame; null when there is none.
    for (QMdiSubWindow* w : MdiArea->subWindowList()) {
        auto* f = qobject_cast<TMdiChildFrame*>(w);
        if (f && !f->Closed && f->Kind == kind)
            return f;
    }
    return nullptr;
}

TChildKind TMainForm::ActiveChildKind() const
{
    // None when no frame is active or the active one is closing.
    auto* f = qobject_cast<TMdiChildFrame*>(MdiArea->activeSubWindow());
    return f && !f->Closed ? f->Kind : TChildKind::None;
}

void TMainForm::BringForward(TChildKind kind)
{
    QMdiSubWindow* w = FindChild(kind);
    // Nothing happens when no window of the kind is open or it is already active; a minimised one
    // is restored first.
    if (w && w != MdiArea->activeSubWindow()) {
        if (w->isMinimized())
            w->showNormal();
        ActivateChild(w);
    }
}

bool TMainForm::CloseChild(TChildKind kind)
{
    QMdiSubWindow* w = FindChild(kind);
    // No window of that kind counts as closed; otherwise the window's own answer decides, false
    // when it refuses, e.g. after Cancel in a save question.
    if (!w)
        return true;
    return w->close();
}

void TMainForm::OnSubWindowActivated(QMdiSubWindow* window)
{
    auto* frame = qobject_cast<TMdiChildFrame*>(window);
    if (!frame || frame->Closed)
        return; // the frame itself lost the focus: the menus stay as they are
    // Leaving the site map for another kind of window hides the four project menus; going back to
    // it shows them again below.
    TMdiChildFrame* previous = ActiveFrame;
    if (previous && previous != frame && !previous->Closed && previous->Kind == TChildKind::SiteMap &&
        frame->Kind != TChildKind::SiteMap) {
        for (QMenu* m : {ProjectMenu, GlobalMenu, StationsMenu, ChemistryMenu})
            SetMenuVisible(m, false);
    }
    ActiveFrame = frame;

    // Example: going from the site map to a C vs. T window, Project, Global, Stations and
    // Chemistry go, LUXOREL shows, and the Diagrams and Quorvantis menus hide. A map window or
    // None leaves all menus as they are.
    switch (frame->Kind) {
    case TChildKind::SiteMap:
        for (QMenu* m : {ProjectMenu, GlobalMenu, StationsMenu, ChemistryMenu})
            SetMenuVisible(m, true);
        // The three tool menus follow the project's own flags while the site map is active.
        SetMenuVisible(DiagramsMenu, ProjectShowsDiagramsMenu);
        SetMenuVisible(PelkDozaRorMenu, ProjectShowsPelkDozaRorMenu);
        SetMenuVisible(QuorvantisMenu, ProjectShowsQuorvantisMenu);
        break;
    case TChildKind::RDProperties:
        SetMenuVisible(DiagramsMenu, true);
        SetMenuVisible(QuorvantisMenu, false);
        SetMenuVisible(PelkDozaRorMenu, false);
        break;
    case TChildKind::CvsT:
    case TChildKind::CvsX:
    case TChildKind::Tracer:
    case TChildKind::Buschek:
    case TChildKind::Scoresheet:
        SetMenuVisible(PelkDozaRorMenu, true);
        SetMenuVisible(DiagramsMenu, false);
        SetMenuVisible(QuorvantisMenu, false);
        break;
    case TChildKind::ModelInput:
    case TChildKind::ModelOutput:
        SetMenuVisible(QuorvantisMenu, true);
        SetMenuVisible(DiagramsMenu, false);
        SetMenuVisible(PelkDozaRorMenu, false);
        break;
    case TChildKind::RDMap:
    case TChildKind::None:
        break;
    }

    // The active chart window's own File menu goes in front of the diagram menu.
    if (MergedFileMenu && MergedFileMenu != frame->FileMenu)
        menuBar()->removeAction(MergedFileMenu->menuAction());
    // Remembered even when null, so a frame without a File menu leaves the slot empty once the old
    // menu has come off.
    MergedFileMenu = frame->FileMenu;
    // A menu already on the bar is not inserted twice, so activating the same frame again leaves
    // the bar unchanged.
    if (MergedFileMenu && !menuBar()->actions().contains(MergedFileMenu->menuAction()))
        menuBar()->insertAction(DiagramsMenu->menuAction(), MergedFileMenu->menuAction());

    // Listeners hear of the activation only after the menus are set.
    emit ChildActivated(frame->widget(), frame->Kind);
}

void TMainForm::OnChildClosed(TChildKind kind)
{
    // A closed chart window takes its File menu out of the menu bar.
    auto* frame = qobject_cast<TMdiChildFrame*>(sender());
    // sender() is the frame that emitted FrameClosed; its File menu leaves the bar only if it is
    // the merged one.
    if (frame && frame->FileMenu && frame->FileMenu == MergedFileMenu) {
        menuBar()->removeAction(MergedFileMenu->menuAction());
        MergedFileMenu = nullptr;
    }
    if (kind == TChildKind::SiteMap) {
        // With the project window gone the Project and Global menus must stay reachable.
        SetMenuVisible(ProjectMenu, true);
        SetMenuVisible(GlobalMenu, true);
    }
}

void TMainForm::FillWindowMenu()
{
    // Takes out the previous list, its separator included, every time; the actions are deleted
    // later, not at once.
    for (QAction* a : WindowListActions) {
        WindowMenu->removeAction(a);
        a->deleteLater();
    }
    WindowListActions.clear();
    // With no windows the menu ends at Tile and Cascade, without a separator.
    const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    WindowListActions << WindowMenu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        // The title as it is: an '&' in it is shown, not taken as a mnemonic.
        QString title = w->windowTitle();
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        // Numbers start at 1 and serve as mnemonics: a window "R&D" becomes "&1 R&&D"; from the
        // tenth on the mnemonic is the digit 1 again.
        QAction* a = WindowMenu->addAction(QString("&%1 %2").arg(++n).arg(title));
        a->setCheckable(true);
        // The active window's entry is checked.
        a->setChecked(w == MdiArea->activeSubWindow());
        // A window closed while the menu is up is not activated.
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                MdiArea->setActiveSubWindow(target);
        });
        WindowListActions << a;
    }
}

// ---- Handlers -----------------------------------------------------------------------

bool TMainForm::event(QEvent* e)
{
    // Each activation of the main window gives the splash its chance, then activates a pending
    // child again from the event loop, after Qt has restored the main window's focus.
    if (e->type() == QEvent::WindowActivate) {
        ShowSplashScreen();
        if (PendingActive)
            QTimer::singleShot(0, this, [this] {
                // The pending frame may have been deleted in the meantime; then nothing is
                // activated.
                if (QMdiSubWindow* frame = PendingActive.data())
                    MdiArea->setActiveSubWindow(frame);
                PendingActive = nullptr;
            });
    }
    // The base class runs first, so a paint has happened before FirstPainted is told.
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::Paint)
        FirstPainted();
    else if (e->type() == QEvent::Show && !Painted && !PaintFallbackArmed) {
        // A window whose children cover all of it may get no paint event of
        // its own: then the first paint is taken as done after a while.
        PaintFallbackArmed = true;
        // The fallback is armed only once, at the first show before any paint.
        QTimer::singleShot(kFirstPaintFallbackMs, this, [this] { FirstPainted(); });
    }
    return handled;
}

void TMainForm::FirstPainted()
{
    // Runs once; a later paint or the fallback timer does nothing.
    if (Painted)
        return;
    Painted = true;
    // The start-up splash is made once the whole window has painted; the
    // routines waiting for the first paint run once the splash has drawn
    // its first picture too.
    const bool splash = TitleFormWanted && !TitleForm;
    // Queued, so the splash is made and the routines are started from the event loop, not inside a
    // paint event.
    QMetaObject::invokeMethod(this, [this, splash] {
        if (splash && !TitleForm)
            ShowTitleForm();
        // The routines wait for the splash picture only while the splash is visible; otherwise
        // they start at once.
        if (splash && TitleForm && TitleForm->isVisible())
            RunAfterPaintOf(TitleForm->KaldorinImage);
        else
            RunFirstPaintRoutines();
    }, Qt::QueuedConnection);
}

void TMainForm::AfterFirstPaint(std::function<void()> routine)
{
    // Routines keep the order they were added in; one added after the first paint is queued at
    // once.
    FirstPaintRoutines.push_back(std::move(routine));
    if (FirstPaintDone)
        RunFirstPaintRoutines();
}

void TMainForm::RunFirstPaintRoutines()
{
    FirstPaintDone = true;
    // The list is emptied before the routines are queued, so a routine that adds another only
    // makes a fresh run; each routine runs later from the event loop, not inside this call.
    for (std::function<void()>& routine : std::exchange(FirstPaintRoutines, {}))
        QMetaObject::invokeMethod(this, std::move(routine), Qt::QueuedConnection);
}

void TMainForm::RunAfterPaintOf(QWidget* widget)
{
    // Runs the routines once `widget` has painted, or has gone or is hidden
    // without painting, or at the latest after a second.
    struct Watch : QObject {
        TMainForm* form;
        // Parented to the watched widget, so it goes when the widget goes; setting `form` to null
        // makes Done act only once.
        Watch(TMainForm* f, QWidget* w) : QObject(w), form(f) { w->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* e) override
        {
            // A hide counts too, so a splash closed before painting still lets the routines run.
            if (e->type() == QEvent::Paint || e->type() == QEvent::Hide)
                Done();
            return false;
        }
        void Done()
        {
            if (form) {
                // Queued, so the routines run after this event has been handled.
                QMetaObject::invokeMethod(form, [f = form] { f->RunFirstPaintRoutines(); }, Qt::QueuedConnection);
                form = nullptr;
                deleteLater();
            }
        }
    };
    auto* watch = new Watch(this, widget);
    QPointer<Watch> alive(watch);
    // The timer belongs to the form: after a second it ends the wait if the widget has not
    // painted, and when the widget and its watch are already gone it runs the routines unless they
    // already ran.
    QTimer::singleShot(1000, this, [this, alive] {
        if (alive)
            alive->Done();
        else if (!FirstPaintDone)
            RunFirstPaintRoutines();
    });
}

void TMainForm::ShowSplashScreen()
{
    // The splash is shown at most once, at the first activation while one is pending.
    if (!SplashPending)
        return;
    SplashPending = false;
    // Without a title form yet, the pending flag is still spent.
    if (TitleForm)
        ShowTitleForm();
}

void TMainForm::PM_OpenClick(bool isNew)
{
    // Does nothing until the hook is set.
    if (CommandHooks().PM_OpenClick)
        CommandHooks().PM_OpenClick(isNew);
}

void TMainForm::PM_SiteMapClick()
{
    // Only brings the window forward; it is not opened from here.
    if (SiteMapFormIsOpen)
        BringForward(TChildKind::SiteMap);
}

void TMainForm::ForwardToProjectWindow(const QString& button, int groupingsType)
{
    // A negative type leaves the groupings type as it is.
    if (groupingsType >= 0 && CommandHooks().SetGroupingsType)
        CommandHooks().SetGroupingsType(groupingsType);
    RunCommand("SiteMapForm." + button);
}

void TMainForm::PM_ImportClick()
{
    bool ok = false;
    ExecuteOpenFileDialog(ok, false, RV_LastImportFile, "Select Text File to Import", "txt",
                          "Text Files (*.txt; *.prn; *.dat; *.csv)|*.txt; *.prn; *.dat; *.csv|All Files (*.*)|*.*",
                          OpenDialog);
    if (!ok)
        return;
    // The chosen file is recorded under RV_LastImportFile before the wizard gets it.
    WriteRegistryString(RV_LastImportFile, OpenDialog.fileName());
    if (CommandHooks().StartImportWizard)
        CommandHooks().StartImportWizard(OpenDialog.fileName());
}

void TMainForm::PM_ExportXYZClick()
{
    pd::FileDialog& dlg = ExportSaveDialog;
    dlg.request.title = "Export Project Data";
    dlg.request.defaultExt = "prn";
    dlg.request.filter = "Text file (*.prn)|*.prn|All Files (*.*)|*.*";
    dlg.request.fileName.clear();
    bool exists = false;
    QString last = ReadRegistryString(RV_LastExportFile, &exists);
    if (!exists)
        WriteRegistryString(RV_LastExportFile, QString());
    // The dialog opens in the folder of the last export file, or the project's folder when none is
    // recorded; a missing registry value is first created empty.
    dlg.request.initialDir = last.trimmed().isEmpty() ? ExtractFileDir(ProjectFileName) : ExtractFileDir(last);
    if (!RunOverwriteLoop(dlg))
        return;
    const QString path = dlg.fileName();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        pd::showMessage("Cannot create file " + path);
        return;
    }
    pd::showMessage("Exporting to ... " + path);
    f.close();
    WriteRegistryString(RV_LastExportFile, path);
}

void TMainForm::PM_CloseClick()
{
    // Closing the project means closing its site map window, which may refuse.
    CloseChild(TChildKind::SiteMap);
}

void TMainForm::PM_ExitClick()
{
    // Goes through closeEvent, so the same close query applies.
    close();
}

void TMainForm::DM_PropertiesClick()
{
    if (PropertyFormIsOpen)
        BringForward(TChildKind::RDProperties);
}

void TMainForm::DM_MapClick()
{
    // The map needs the diagram to have stations; an open map is only brought forward.
    if (!DiagramHasStations) {
        pd::showMessage("You must select monitoring stations before viewing the radial diagram map.");
        return;
    }
    if (!MapFormIsOpen)
        MapFormOpen();
    else
        BringForward(TChildKind::RDMap);
}

void TMainForm::CloseDiagramFile()
{
    // Cancel in the property window's save question keeps the file open.
    if (PropertyFormIsOpen && !CloseChild(TChildKind::RDProperties))
        return;
    if (MapFormIsOpen)
        CloseChild(TChildKind::RDMap);
    // The map is closed whatever it answers, and the diagram items are then disabled.
    SetRDMenuOptions(false);
}

void TMainForm::MM_AnalysisClick(TChildKind kind)
{
    bool open = false;
    switch (kind) {
    case TChildKind::CvsT: open = TrendsCvsTFormIsOpen; break;
    case TChildKind::CvsX: open = TrendsCvsXFormIsOpen; break;
    case TChildKind::Tracer: open = TracerFormIsOpen; break;
    case TChildKind::Buschek: open = BuschekFormIsOpen; break;
    // Other kinds have no entry here and do nothing.
    default: return;
    }
    if (open)
        BringForward(kind);
    else
        RunCommand(OpenRoutineName(kind));
}

void TMainForm::MM_ScoreClick()
{
    // An open scoresheet is closed and opened anew rather than brought forward; if it refuses to
    // close, nothing more happens.
    if (ScoresheetFormIsOpen && !CloseChild(TChildKind::Scoresheet))
        return;
    EPAscoresheetFormOpen();
}

void TMainForm::MM_FlowpathsClick()
{
    // The flowpath groupings type, 2, is set even when a lack of stations stops the command.
    if (CommandHooks().SetGroupingsType)
        CommandHooks().SetGroupingsType(2);
    if (StationCount <= 0) {
        pd::showMessage("There are no monitoring stations in the Project Database.");
        return;
    }
    GroupingsFormMode = "TEMPLATE";
    // The general temp table is rebuilt before and after the modal groupings form.
    CreateGeneralTempTable();
    RunCommand("ProjGroupingsForm.ShowModal");
    CreateGeneralTempTable();
}

void TMainForm::RunWorkbook(const QString& folderName, const QString& document, const QString& errorText)
{
    const QString folder = pd::programFolderPath() + "/" + folderName + "/";
    // The workbook opens maximised from its folder under the program folder; a result of 32 or
    // less counts as failure.
    if (ExecuteFile(document, QString(), folder, SW_SHOWMAXIMIZED) <= 32)
        pd::showMessage(errorText);
}

void TMainForm::MM_OkravinClick()
{
    RunWorkbook("Okravin", "Okravn4.xls", "ERROR running OKRAVIN Excel model.");
}

void TMainForm::MM_SuldraxClick()
{
    RunWorkbook("Suldrax", "Suldx97.xls", "ERROR running SULDRAX Excel model.");
}

void TMainForm::OpenQuorvantisFile(bool isNew)
{
    // A project chemical list is required first.
    if (ChemicalCount <= 0) {
        pd::showMessage("You must define the Project Chemical List before using Quorvantis.");
        return;
    }
    // Both model windows must close first; a refusal from either cancels the open, and the output
    // window is not asked when the input window refuses.
    if (!CloseChild(TChildKind::ModelInput) || !CloseChild(TChildKind::ModelOutput))
        return;
    bool ok = false;
    ExecuteOpenFileDialog(ok, isNew, RV_LastQuorvantisInputFile,
                          isNew ? "Select Directory and Enter New Filename" : "Select File to Open", "QV",
                          "Text Document (*.QV)|*.QV|All Files (*.*)|*.*", OpenDialog);
    if (!ok)
        return;
    WriteRegistryString(RV_LastQuorvantisInputFile, OpenDialog.fileName());
    ModelInputFileName = OpenDialog.fileName();
    // The Quorvantis items are enabled before the form opens; the wait cursor lasts only while the
    // form is built, so it is gone before the file command runs.
    SetQuorvantisMenuOptions(true);
    {
        WaitCursor wait;
        QuorvantisInputFormOpen();
    }
    RunCommand(isNew ? "QuorvantisInputForm.NewFile" : "QuorvantisInputForm.OpenFile");
}

void TMainForm::BM_ModelWindowClick(TChildKind kind)
{
    // Both model windows are reached only while the input form is open.
    if (QuorvantisInputFormIsOpen)
        BringForward(kind);
}

void TMainForm::CloseQuorvantisForm()
{
    if (QuorvantisInputFormIsOpen && !CloseChild(TChildKind::ModelInput))
        return;
    // The items are disabled only once the input window has closed.
    SetQuorvantisMenuOptions(false);
}

void TMainForm::WM_TileClick() { MdiArea->tileSubWindows(); }
void TMainForm::WM_CascadeClick() { MdiArea->cascadeSubWindows(); }

void TMainForm::WM_ArrangeClick()
{
    // Minimised windows line up along the bottom of the frame.
    int x = 0;
    // Minimised windows go left to right along the bottom: two that are 160 pixels wide land at x
    // 0 and x 160.
    for (QMdiSubWindow* w : MdiArea->subWindowList()) {
        if (w->isMinimized()) {
            w->move(x, MdiArea->viewport()->height() - w->height());
            x += w->width();
        }
    }
}

void TMainForm::AM_DozaRorClick()
{
    // The about box is shown modally.
    AboutKaldorinFormInstance(this)->exec();
}

bool TMainForm::FormCloseQuery()
{
    // The property pages are committed first, which may change the modified flag, so the flag is
    // tested again before asking.
    if (PropertyFormIsOpen && PropertiesModified) {
        // A page that failed its check, or a save that failed, keeps the program open.
        if (!RunCommand("CommitPropertyFormPages"))
            return false;
        if (PropertiesModified) {
            switch (pd::askYesNoCancel("Save changes to " + ExtractFileName(PropertyFileName).trimmed() + "?")) {
            case pd::Answer::Yes:
                // Yes saves, and a save that leaves the properties modified keeps the program open
                // too; No discards the changes; Cancel keeps the program open.
                if (!RunCommand("SavePropertiesFile") || PropertiesModified)
                    return false;
                break;
            case pd::Answer::No:
                break;
            default:
                return false;
            }
        }
        // Clearing the flag first makes CloseDiagramFile skip the property window, so the question
        // is not asked a second time; the map still closes.
        PropertyFormIsOpen = false;
        CloseDiagramFile();
    }
    // Windows close in this order; the first that refuses stops the exit, and those already closed
    // stay closed.
    for (TChildKind kind : {TChildKind::ModelInput, TChildKind::CvsX, TChildKind::CvsT, TChildKind::Tracer,
                            TChildKind::Buschek, TChildKind::Scoresheet}) {
        if (!CloseChild(kind))
            return false;
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    // The query runs at a command boundary; a refusal ignores the event and the window stays open.
    RunAtCommandBoundary([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
}

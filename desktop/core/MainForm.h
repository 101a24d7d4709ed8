#pragma once
// KALDORIN's main window: the MDI frame with its menus, status bar, hidden
// template controls and remembered file dialogs.
//
// MDI windows built in other units join the frame with AddMdiChild(form, kind):
// the kind decides which group menus the main window shows when the window is
// activated, and lets the menus find, bring forward and close it. A chart
// window passes its own "&File" menu to SetChildFileMenu; it is merged in
// front of the diagram menu while the window is active.

#include "DialogSeam.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
struct TFontDefault;

// The kinds of MDI windows.
enum class TChildKind {
    None,
    SiteMap,       // project window
    RDMap,         // radial-diagram map
    RDProperties,  // radial-diagram property window
    CvsT,
    CvsX,
    Tracer,
    Buschek,
    Scoresheet,
    ModelInput,
    ModelOutput,
};

// The frame of an MDI window; remembers the kind and whether it was closed.
class TMdiChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    TMdiChildFrame(QWidget* form, TChildKind kind);
    TChildKind Kind;
    bool Closed = false;
    QPointer<QMenu> FileMenu;

signals:
    // The window accepted its close.
    void FrameClosed(TChildKind kind);

protected:
    void closeEvent(QCloseEvent* event) override;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Runs `routine` (queued) once the window has painted for the first time
    // and the start-up splash, when it shows, has drawn its first picture;
    // soon when that is past already. A window shown but never painted itself
    // is taken as painted after kFirstPaintFallbackMs.
    void AfterFirstPaint(std::function<void()> routine);

    // ---- MDI windows -------------------------------------------------------
    QMdiArea* MdiArea;
    // Wraps `form` in an MDI frame (freed when closed), shows and activates it.
    QMdiSubWindow* AddMdiChild(QWidget* form, TChildKind kind);
    void SetChildFileMenu(QWidget* form, QMenu* fileMenu);
    // The open window of a kind, or null.
    QMdiSubWindow* FindChild(TChildKind kind) const;
    TChildKind ActiveChildKind() const;
    // Activates the window of `kind` unless it is already the active one.
    void BringForward(TChildKind kind);
    // Closes the window of `kind`; false when the window refused to close.
    bool CloseChild(TChildKind kind);

    // ---- Status bar --------------------------------------------------------
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);
    QLabel* StatusPanels[4];
    QWidget* ProgressPanel;      // panel 3, hosts the progress bar
    QProgressBar* ProgressBar;   // hidden until a long operation shows it
    void StatusBarDrawPanel();

    // ---- Hidden template controls -----------------------------------------
    QComboBox* ChemicalListComboBox;
    QLabel *DefChartTitleFontLabel, *DefChartAxisTitleFontLabel, *DefChartAxisLabelFontLabel,
        *DefChartPointLabelFontLabel, *DefChartLegendFontLabel;
    QLabel *SiteMapStnLabel, *SiteMapTitleLabel, *RDMapTitleLabel, *RDMapStnLabel, *RDMapAxisNameLabel,
        *RDMapAxisRangeLabel, *LegendTitleLabel, *LegendStnLabel, *LegendAxisNameLabel, *LegendAxisRangeLabel;
    QLabel* AxisNameLabel;
    QLabel* BaseMapTextLabel;
    QWidget* GeneralPaintBox;
    // The colour kept with a template label.
    static QColor LabelColor(const QLabel* label);
    static void SetLabelFont(QLabel* label, const TFontDefault& font);

    // ---- Common file dialogs -----------------------------------------------
    pd::FileDialog OpenDialog{pd::FileDialogRequest::Mode::Open};
    pd::FileDialog OpenProjectDialog{pd::FileDialogRequest::Mode::Open};
    pd::FileDialog SaveDiagramDialog{pd::FileDialogRequest::Mode::Save};
    pd::FileDialog ExportDxfDialog{pd::FileDialogRequest::Mode::Save};
    pd::FileDialog ExportSaveDialog{pd::FileDialogRequest::Mode::Save};

    // ---- Menus ---------------------------------------------------------------
    QMenu *ProjectMenu, *GlobalMenu, *StationsMenu, *ChemistryMenu, *DiagramsMenu, *PelkDozaRorMenu,
        *QuorvantisMenu, *PrefsMenu, *WindowMenu, *HelpMenu, *AboutMenu;
    QAction *PM_New, *PM_Open, *PM_SiteMap, *PM_Description, *PM_Groupings, *PM_Templates, *PM_Import,
        *PM_ExportXYZ, *PM_ExportTables, *PM_Close, *PM_Exit;
    QMenu* PM_Export;
    QAction *GM_CHEMbase, *GM_UNITbase, *GM_REFbase, *GM_HALObase, *GM_PRObase, *GM_MCLbase;
    QAction *SM_List, *SM_Coords, *SM_RefElevs, *SM_GWElevs, *SM_Groupings, *SM_Templates;
    QAction *CM_List, *CM_MCLs, *CM_Rounds, *CM_Regions, *CM_Groupings, *CM_Templates;
    QAction *DM_New, *DM_Open, *DM_Save, *DM_SaveAs, *DM_ImportV11, *DM_DxfPens, *DM_Properties, *DM_Map,
        *DM_Close;
    QMenu* DM_Import;
    QAction *MM_SourceDefs, *MM_Flowpaths, *MM_CvsT, *MM_CvsX, *MM_Tracer, *MM_Buschek, *MM_Sequential,
        *MM_Score, *MM_Okravin, *MM_Suldrax, *MM_ConvVelocity, *MM_ConvRates, *MM_Capacity, *MM_HaloBal,
        *MM_Mass, *MM_InstRXN, *MM_CorrectedC;
    QMenu* MM_Conversions;
    QAction *BM_New, *BM_Open, *BM_Save, *BM_SaveAs, *BM_Input, *BM_Run, *BM_Output, *BM_PrintSetup,
        *BM_PrintPreview, *BMP_DomainMap, *BMP_StreamtubeMap, *BMP_CvsXChart, *BME_SimulatedDataTable, *BM_Close;
    QMenu *BM_Print, *BM_Export;
    // The separator above the Export item; the model output shows and hides it with BM_Export.
    QAction* BM_ExportLine;
    QAction *WM_Tile, *WM_Cascade;
    QAction* AM_DozaRor;

    void SetMenuOptions(bool value);
    void SetRDMenuOptions(bool value);
    void SetQuorvantisMenuOptions(bool value);
    // Shows or hides a top menu.
    static void SetMenuVisible(QMenu* menu, bool visible);
    static bool MenuVisible(const QMenu* menu);

    // ---- Handlers ------------------------------------------------------------
    void ShowSplashScreen();
    void PM_OpenClick(bool isNew);
    void PM_SiteMapClick();
    void PM_ImportClick();
    void PM_ExportXYZClick();
    void PM_CloseClick();
    void PM_ExitClick();
    void ForwardToProjectWindow(const QString& button, int groupingsType = -1);
    void DM_PropertiesClick();
    void DM_MapClick();
    void CloseDiagramFile();
    void MM_AnalysisClick(TChildKind kind);
    void MM_ScoreClick();
    void MM_FlowpathsClick();
    void MM_OkravinClick();
    void MM_SuldraxClick();
    void OpenQuorvantisFile(bool isNew);
    void BM_ModelWindowClick(TChildKind kind);
    void CloseQuorvantisForm();
    void WM_TileClick();
    void WM_CascadeClick();
    void WM_ArrangeClick();
    void AM_DozaRorClick();
    // The exit steps; false when a save question was cancelled.
    bool FormCloseQuery();
    // Offers the items whose command or hook is registered and disables the
    // others (run when a menu opens and when a command is registered).
    void UpdateOfferedItems();

signals:
    // An MDI window became the active one.
    void ChildActivated(QWidget* form, TChildKind kind);
    // A command of the menus has ended, and with it any editor it opened:
    // `form` is the MDI window that stayed active (null when none is), which
    // takes in what the editor changed without being activated again.
    void MenuCommandEnded(QWidget* form);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreateStatusBar();
    void CreateTemplates();
    void MainFormCreate();
    void OnSubWindowActivated(QMdiSubWindow* window);
    void OnChildClosed(TChildKind kind);
    void FillWindowMenu();
    // Connects a menu item to its handler, run at the command boundary.
    void OnTriggered(QAction* action, std::function<void()> handler);
    // The item is offered only while `available` holds.
    void Offer(QAction* action, std::function<bool()> available);
    QList<QPair<QPointer<QActionGroup>, std::function<bool()>>> Offered;
    void RunWorkbook(const QString& folderName, const QString& document, const QString& errorText);
    QPointer<TMdiChildFrame> ActiveFrame;
    bool Painted = false; // the window has been painted once (or taken as painted)
    bool PaintFallbackArmed = false;
    static constexpr int kFirstPaintFallbackMs = 1500;
    void FirstPainted();
    std::vector<std::function<void()>> FirstPaintRoutines;
    bool FirstPaintDone = false; // the routines waiting for the first paint ran
    void RunFirstPaintRoutines();
    void RunAfterPaintOf(QWidget* widget);
    // A child activated while the main window was inactive (just after a
    // dialog): the MDI area ignores that and brings the previous child back
    // when the main window becomes active, so it is activated again then.
    QPointer<QMdiSubWindow> PendingActive;
    void ActivateChild(QMdiSubWindow* frame);
    QPointer<QMenu> MergedFileMenu;
    QList<QAction*> WindowListActions;
};

extern TMainForm* MainForm;

// Name of the command run for a kind's open routine ("TrendsCvsTFormOpen", ...).
QString OpenRoutineName(TChildKind kind);

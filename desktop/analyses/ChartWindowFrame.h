#pragma once
// The frame of the chart windows (C vs X, C vs T, tracer, Buscheck, model
// output): the series list and its controls, the Data page, the Chart page
// with its property sub-pages, the chart file menu with the save question,
// printing and the table export. Each window kind switches on the elements it
// has; a window adds only its own values and tables.
//
// Each window owns its chart, legend, series (50), abscissa tables (201) and
// counts. Drawing is computed by the commands that draw (RefreshChart) and
// stored; the paint renders what is stored.

#include "ChartUtils.h"
#include "FileDialogs.h"
#include "PaintMessages.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QAction;
enum class TChildKind;

enum class TChartWindowKind { CvsX, CvsT, Tracer, Buschek, ModelOutput };

// The elements of the frame a window kind has.
struct TChartFrameElements {
    bool ChartFile = true;      // File menu, save question, New/Open/Save
    bool Templates = true;      // template combos and edit buttons
    bool ConcUnits = true;
    bool LengthUnits = true;
    bool SeriesChemical = true;
    bool SeriesEvent = true;
    bool StationRows = true;
    bool DataPageShown = true;  // Pg_DataShow redraws the grid
    bool ApplyButtons = true;
    bool TableExport = true;
    bool Printing = true;
    int RefreshColumn = 1;      // 0: the window consumes no change flags here
};
TChartFrameElements ChartFrameElementsOf(TChartWindowKind kind);

// File values of a window kind with a chart file.
struct TChartFileValues {
    QString RegistryValue, DefaultExt, Filter, DefaultTitle;
};
TChartFileValues ChartFileValuesOf(TChartWindowKind kind);

class TChartWindowFrame : public QWidget {
    Q_OBJECT
public:
    TChartWindowFrame(TChartWindowKind kind, QWidget* parent = nullptr);
    ~TChartWindowFrame() override;

    const TChartWindowKind Kind;
    const TChartFrameElements Elements;
    const TChartFileValues FileValues;

    // ---- window state ---------------------------------------------------------
    QString ChartFileName;
    bool Modified = false;
    bool Regenerate = true;
    bool AxisReload = true;
    TgChart Chart;
    TgChartLegend Legend;
    std::vector<TgChartSeriesSpec> Series = std::vector<TgChartSeriesSpec>(MaxChartSeries + 1);
    int SeriesCount = 0;
    int CurrentSeries = 0;
    TSymbolsInUse SymbolsInUse{};
    QString ChemTemplateID = QStringLiteral("00000");
    QString ChartConcUnitID;
    QString ChartLengthUnitID;
    QString CoordUnitID;
    std::vector<QString> TemplateIDs, ChemTemplateIDs;
    std::vector<QString> ChemIDs = std::vector<QString>(10001), ChemNames = std::vector<QString>(10001);
    std::vector<QString> EventIDs = std::vector<QString>(10001), EventDescs = std::vector<QString>(10001),
                         EventDates = std::vector<QString>(10001);
    int ChemCount = 0, EventCount = 0;
    std::vector<TCvsXAbscissaSpec> Stations = std::vector<TCvsXAbscissaSpec>(MaxAbscissaValues + 1);
    int StationCount = 0;
    std::vector<TAbscissaValuesSpec> AbscissaValues = std::vector<TAbscissaValuesSpec>(MaxAbscissaValues + 1);
    int AbscissaCount = 0;

    // What the last drawing command computed and the paint renders.
    struct TStoredDrawing {
        bool Valid = false;
        TgChart Chart;
        TgChartLegend Legend;
        double XMin = 1e30, YMin = 1e30, XMax = 1e-30, YMax = 1e-30;
        // The regression line drawn with the series (series 0: none).
        int RegressionSeries = 0;
        double RegressionK = -1e30, RegressionC0 = -1e30;
        TColor RegressionColor = clBlack;
        int RegressionWidth = 1, RegressionStyle = 1;
        // Nothing to draw (the values could not be computed).
        bool Blank = false;
    } Stored;
    // The chart as the last paint laid it out (the axis controls reload from it).
    TgChart DrawnChart;
    bool HasDrawn = false;
    // The chart panel's left margin for the property pages.
    int ChartLeftMargin = 300;

    // ---- controls -------------------------------------------------------------
    QLineEdit* FileNameEdit;
    QTabWidget* PageControl;
    QWidget *Pg_Series, *Pg_Data, *Pg_Chart;
    QTabWidget* ChartPages;
    QWidget *Pg_Titles, *Pg_Axis, *Pg_NonDetects, *Pg_Legend;
    // templates and units (Series page)
    QComboBox *StnTemplateComboBox, *ChemTemplateComboBox, *ChartStnTemplateComboBox;
    QToolButton *SB_EditStnTemplate, *SB_EditChemTemplate, *SB_ChartEditStnTemplate;
    QComboBox *ConcUnitsComboBox, *ConcUnitsComboBox2, *LengthUnitsComboBox, *LengthUnitsComboBox2;
    // series list editor
    QListWidget* SeriesListBox;
    QPushButton *AddBtn, *DeleteBtn;
    QToolButton *SB_Up, *SB_Down;
    QLabel* SeriesLabel;
    QLineEdit* SeriesNameEdit;
    QGroupBox *DefinitionGroupBox, *SeriesLineGroupBox, *SeriesSymbolGroupBox, *MCLGroupBox;
    QComboBox *ChemicalComboBox, *EventComboBox;
    QCheckBox* SeriesShowCheckBox;
    QCheckBox* SeriesLinesCheckBox;
    QFrame* SeriesLineColorPanel;
    QComboBox* SeriesLineStyleComboBox;
    QToolButton *SB_LineWeightUp, *SB_LineWeightDown;
    QFrame* SymColorPanel;
    QCheckBox* SymSameAsLineColor;
    QComboBox* SymShapeComboBox;
    QCheckBox* ShowMCLCheckBox;
    // data page
    QTableWidget* DataGrid;
    QGroupBox* DataGridGroupBox;
    QWidget* DataUnitsBox;
    QComboBox *DataApplyChemComboBox, *DataApplyEventComboBox;
    // chart page
    QWidget* ChartPropertyPanel;  // the property pages beside the chart
    QWidget* ChartPanel;
    TChartPaintBox* PaintBox;
    QComboBox *ChartApplyChemComboBox, *ChartApplyEventComboBox;
    QLineEdit *ChartTitleEdit, *XTitleEdit, *YTitleEdit;
    QPushButton *ChartTitleFontBtn, *AxisTitleFontBtn;
    QComboBox* AxisSelectComboBox;
    QLineEdit *AxisMinEdit, *AxisMaxEdit, *AxisMajorUnitEdit, *AxisMinorUnitEdit;
    QCheckBox *AxisAutoMinCheckBox, *AxisAutoMaxCheckBox, *AxisAutoMajorUnitCheckBox, *AxisAutoMinorUnitCheckBox,
        *AxisMajorTickCheckBox, *AxisMinorTickCheckBox, *AxisMajorGridCheckBox, *AxisMinorGridCheckBox,
        *AxisLogScaleCheckBox, *AxisReverseCheckBox;
    QComboBox *NDComboBox, *NDdesigComboBox, *NDsymbolComboBox;
    QGroupBox* NDSymbolGroupBox;
    QFrame* NDSymbolColorPanel;
    QCheckBox* ShowLegendCheckBox;
    QLabel* PlacementLabel;
    QComboBox* LegendAlignmentComboBox;
    QGroupBox* LegendCaptionsGroupBox;
    QComboBox* SeriesComboBox;
    QLineEdit* LegendTitleEdit;
    QPushButton* LegendApplyBtn;
    QPushButton* ApplyBtn;
    QCheckBox* ShowXaxisLabelsCheckBox;
    // menus
    QMenu* FileMenu;
    QAction *HM_New, *HM_Open, *HM_Save, *HM_SaveAs, *HM_PrinterSetup, *HM_PrintChart, *HM_ExportTable, *HM_Close;
    QMenu* ChartPopupMenu;
    std::unique_ptr<QPrinter> Printer;
    pd::FileDialog OpenDialog{pd::FileDialogRequest::Mode::Open};
    pd::FileDialog SaveDialog{pd::FileDialogRequest::Mode::Save};
    pd::FileDialog ExportDialog{pd::FileDialogRequest::Mode::Save};

    // ---- routines -------------------------------------------------------------
    void InitializeVariables();
    virtual void CreateNewChartFormSettings();
    // The File menu commands; false when abandoned or failed.
    bool HM_NewClick();
    bool HM_OpenClick();
    bool HM_SaveClick();
    bool HM_SaveAsClick();
    bool SaveChartFile();
    void HM_PrinterSetupClick();
    virtual void HM_PrintChartClick();
    bool HM_ExportTableClick();
    void HM_CloseClick();
    // The save question; false when the command is abandoned.
    bool SaveQuestion();
    void ChangeControlFocus();

    // Series list editor; Add refuses a 51st series with a message.
    virtual void AddBtnClick();
    virtual void DeleteBtnClick();
    virtual void SB_UpClick();
    virtual void SB_DownClick();
    void SeriesListBoxClick(int row);
    void UpdateListDirectionSpeedButtons();
    void UpdateSeriesComponents();
    virtual void UpdateSeriesTitle();
    virtual void UpdateSeriesShowCheckBox();
    // The kind-specific definition controls of the loaded series (handlers detached).
    virtual void UpdateSeriesDefinitionComponents() {}
    void FillSeriesListBox();
    void TurnSeriesComponentEventsOff();
    void TurnSeriesComponentEventsOn();
    void SB_LineWeightUpClick();
    void SB_LineWeightDownClick();
    void SeriesLineColorPanelClick();
    void SymColorPanelClick();

    // Chemicals and events.
    void FillChemicalComboBox();
    virtual void FillEventComboBox();
    virtual void ChemicalComboBoxChange(int index);
    void EventComboBoxChange(int index);
    virtual void SetItemIndexForChemicalComboBox();
    virtual void SetItemIndexForEventComboBox();
    void CheckChemIDsForAllSeries();
    void CheckEventIDsForAllSeries();
    virtual void ApplyChemicalComboBoxChangeToAllSeries(QComboBox* sender);
    void ApplyEventComboBoxChangeToAllSeries(QComboBox* sender);
    // Gives every series what `set` gives it, titles the chart after `name` and
    // redraws the grid (and the chart, from the chart page).
    void ApplyToAllSeries(const std::function<void(TgChartSeriesSpec&)>& set, const QString& name,
                          bool fromChartPage);
    virtual void ConcUnitsComboBoxChange(QComboBox* sender);
    virtual void LengthUnitsComboBoxChange(QComboBox* sender);

    // Chart page.
    virtual void Pg_ChartShow();
    void Pg_DataShow();
    void RegenerateAllChartParams();
    // Computes and stores the values to draw, then repaints.
    virtual void RefreshChart();
    void MarkStale();
    void FillSeriesComboBox();
    void RefreshChartAxisComponentProperties();
    void ShowPage(QWidget* page);

    // Activation: consumes the window's column of the change flags.
    virtual void FormActivate();
    // A change made while the window stays active (from its own template
    // dialogs, Apply, or an editor of the main window's menus) marks the
    // window's column, and a window that stays active is not activated
    // again: the marks are taken in at once, as activation takes them.
    void TakeOwnMarks();
    // Apply: the marks taken in, the chart redrawn.
    void ApplyBtnClick();
    // After the project's chemicals or chemical templates changed: the
    // chemical combo refilled, the series' chemicals checked against it and
    // the series controls shown again.
    virtual void RefillChemicalComponents();
    // The window may close (the save question); false keeps it open.
    bool CanClose();
    // The chemical template combo's change and edit button, for the windows
    // whose chemical list follows the template.
    void ChemTemplateComboBoxChange();
    // The templates editor on the template kind `typeIndex` (0 stations,
    // 1 chemicals, 2 flowpaths), its marks taken in when it returns.
    void EditTemplates(int typeIndex);
    void SB_EditChemTemplateClick();
    // The edit button beside the flowpath template combos: the templates
    // editor on flowpath templates, then the combos refilled; the chart values
    // are rebuilt and redrawn when the edit came from the Chart page.
    void SB_EditStnTemplateClick(bool fromChartPage);
    // The three template edit buttons, enabled while the templates editor is
    // registered, each click at the command boundary: `editStn` for the two
    // station template buttons (True from the Chart page's).
    void ConnectTemplateEditButtons(const std::function<void(bool fromChartPage)>& editStn);
    // Takes the template chosen in `sender` (ids from 1 in `ids`) into
    // `templateID`, stores it as the default of its description table
    // (`table`, id field `idField`) and shows it in the other `linked`
    // combos. False when nothing is chosen.
    bool TakeTemplateChoice(QComboBox* sender, const std::vector<QString>& ids, QString& templateID,
                            const QString& table, const QString& idField, std::initializer_list<QComboBox*> linked);
    // Shows a new window on its Series page (Axis sub-page), as the main
    // window's MDI child of `kind` with its File menu, or alone without one.
    void ShowAsChildWindow(TChildKind kind);

    // ---- what each window kind gives ------------------------------------------
    virtual void SetDefaultChartParams() = 0;
    // The trend charts' defaults: the title, a log concentration axis on the
    // left, the abscissa below, the top and right axes hidden.
    void SetDefaultTrendChartParams(const QString& yTitle, const QString& xTitle);
    virtual void FillTemplateComboBoxes() {}
    virtual void FillChemTemplateComboBox() {}
    // The abscissa and the series' point texts.
    virtual void ComputeSeriesValues() = 0;
    virtual void DrawDataGrid() = 0;
    virtual void DrawDataGridConcValues() {}
    virtual void DrawDataGridStationValues() {}
    virtual void WriteChartFile(TTextWriter& F) = 0;
    // False when the reader refused the file.
    virtual bool ReadChartFile(TTextReader& F) = 0;
    virtual void ModifyFormComponentsForOpenedChart();
    virtual QString SeriesDefinitionText(int n) const;
    virtual void FormClosed() {}
    // The window's name in its messages.
    virtual QString FormUnitName() const { return QStringLiteral("TrendsCvsXForm"); }

    // ---- the Data page of the flowpath windows (C vs X, tracer, Buscheck) ------
    // The whole grid: the heads (stations, distance in `lengthUnit`, each
    // series' event date and chemical name with its unit), then the station
    // and concentration values when the flowpath template `templateID` is set.
    void DrawFlowpathDataGrid(const QString& templateID, const QString& lengthUnit);
    // The stations of the flowpath template `templateID` and the series'
    // point texts at them; none without a template.
    void ComputeFlowpathSeriesValues(const QString& templateID);
    void DrawFlowpathDataGridTitles(const QString& lengthUnit);
    // The stations of the flowpath template `templateID` and their distances.
    void DrawFlowpathDataGridStationValues(const QString& templateID, const QString& lengthUnit);
    // The series' point texts at the stations; the corrected ones when
    // `corrected`, "undefined" where one is empty.
    void DrawFlowpathDataGridConcTexts(bool corrected);

    // ---- a chart read from its file -------------------------------------------
    // The read template `wanted` (the first one for one no longer there) shown
    // in `combos` and taken into `templateID`; nothing when there are none.
    void SelectReadTemplate(const QString& wanted, QString& templateID, std::initializer_list<QComboBox*> combos);
    // The unit combos show the chart's units: the concentration ones, and the
    // distance ones when `length`.
    void ShowChartUnits(bool length);
    // The series chemicals whose units do not fit the chart's are dropped
    // from their series, with a message each.
    void DropIncompatibleChemicals();
    // The last steps once the values are in: the series controls, the
    // symbols in use, the drawing redone.
    void EndOpenedChart();

    // Sets a cell the grid has; one outside it is left alone.
    static void SetCell(QTableWidget* grid, int col, int row, const QString& text);
    static QString ConcUnitText(const QString& id);

protected:
    // Series n's title in the series list (signals held) and the name box.
    void ShowSeriesTitle(int n);
    // The Show box: disabled while the series is not chosen; checked again
    // when it becomes chosen.
    void EnableSeriesShowCheckBox(bool chosen);
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void FormResize();
    // The property pages at their width, wider when a title box or the tab
    // titles need more room to show their texts whole.
    void FitChartPropertyPanel();
    void BuildControls();
    void ConnectControls();
    void FillLineStyleComboBox();
    void FillSymbolComboBox();
    void FillNDSymbolComboBox();
    void SetChartComponentProperties();
    void OnPaintChart(QPainter& p, int W, int H);
    bool WatchedFlagSet() const;
    void ResetForNewChart();
    void Renumber(int k, int newNumber);
    void ChartPropertyChanged(bool redraw = true);
    int RefreshColumn() const { return Elements.RefreshColumn; }
    bool closing_ = false;
    bool seriesEventsOff_ = false;
    bool refreshPosted_ = false;
};

// The series title after renumbering: "<n>.  " and the text after the first
// "." and two blanks.
QString RenumberSeriesTitle(const QString& title, int number);

// A colour panel of the chart windows; OnChartPanelClick runs `fn` (at the
// command boundary) when it is pressed.
QFrame* NewChartColorPanel(QWidget* parent);
void OnChartPanelClick(QFrame* panel, std::function<void()> fn);

// Adds the templates of `table` (descriptions `descField`, ids `idField`, in
// its description order) to `box`, their ids from 1 in `ids`: `selected` is
// the row of `current`, `byDefault` (where given) the row marked DEFAULT;
// they stay as they are where no row is. False when the table would not open.
bool ReadTemplateList(QComboBox* box, std::vector<QString>& ids, const QString& table, const char* descField,
                      const char* idField, const QString& current, int& selected, int* byDefault = nullptr);

// Fills `box` with the chemical templates and "All chemicals" last (their ids
// from 1 in `ids`), selecting `templateID`; one no longer there selects All
// chemicals and becomes the no-ID.
void FillChemTemplateList(QComboBox* box, std::vector<QString>& ids, QString& templateID);

// Opens the one window of a kind, given its global and open flag (nothing
// when it is open already).
template <class TForm>
void OpenOneChartWindow(TForm*& form, bool& isOpen, TChildKind kind)
{
    if (isOpen)
        return;
    auto* f = new TForm;
    form = f;
    isOpen = true;
    f->FormCreate();
    f->ShowAsChildWindow(kind);
}

// A closed window lowers its open flag and clears its global.
template <class TForm>
void ForgetChartWindow(const TForm* self, TForm*& form, bool& isOpen)
{
    isOpen = false;
    if (form == self)
        form = nullptr;
}

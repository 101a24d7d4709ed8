#pragma once
// The model output viewer "Quorvantis - Output": the mass balance of each
// simulated solute (FENMAR.MAS), the concentration-versus-distance chart of
// simulated profiles and field data at the stations associated with the cell
// blocks, and the table of simulated concentrations along the model row
// (S<jj>_<iiii>.DAT). It lives beside the model editor; either window's
// closing closes the other. The run folder is read only while the outputs
// belong to the inputs (ModelOutputsStale False).

#include "ChartWindowFrame.h"
#include "MapCanvas.h"
#include "PaintMessages.h"
#include "QuorvantisMapUtils.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QMenu;
class QPrinter;
class QTimer;
class QGroupBox;
class QStatusBar;
class TMapNavPanel;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// ------------------------------------------------------------ plain routines
// The run folder to read: ModelRunFolder while the outputs are current, else
// empty (every data file then counts as missing).
QString ReadableModelRunFolder();
// The k-th simulated solute (1-based) as the viewer names it: its trimmed
// name, or "undefined" when its entry is not defined.
QString SimulatedSoluteName(int k);
// The simulated solutes' trimmed names, in data-file order.
void FillSoluteComboBox(QComboBox* comboBox);
// The editor's save times by FloatToText3; an index below 1 becomes the
// number of lines (the last one); the combo selects index - 1.
void FillTimeSaveComboBox(QComboBox* comboBox, int& index);
// The Mass Balance grid: titles, one row per simulated solute, and the
// values of the last line of FENMAR.MAS. False when that line is empty (the
// initialisation stops there).
bool DrawMassBalanceGrid(QTableWidget* grid);
// The Table grid at the save time of combo entry saveItemIndex (-1: titles,
// distances and stations only). lengthItem and concItem are the unit texts of
// the titles. Messages are shown once each after the drawing.
void DrawOutputDataGrid(QTableWidget* grid, int saveItemIndex, const QString& lengthItem, const QString& concItem);
// The editor's current unit items (trimmed); the model's unit names while the
// editor does not exist.
QString EditorTimeUnitItem();
QString EditorLengthUnitItem();
QString EditorConcUnitItem();

// The streamtube map's own extents (invalid until set), its zoom level (0 =
// no zoom window applied) and its pan step in percent of the visible extent.
extern double OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax;
extern int OutputMapZoomLevel;
extern double OutputMapPanOffset;

// The Contours page's map: base map, stations, groundwater contours, the
// streamtube's cell blocks coloured by concentration interval, the title and
// the legend. The levels, cell concentrations, tables and line files are read
// (and a pending contour run started) before a repaint is asked for; a paint
// draws what was read. Messages are shown once per solute and save time,
// never from a paint.
class TOutputMapPaintBox : public TMapCanvas {
    Q_OBJECT
public:
    explicit TOutputMapPaintBox(QWidget* parent = nullptr);
    ~TOutputMapPaintBox() override;

    // Reads the levels and cell concentrations of the solute at the save time
    // (both 1-based), keeps the title, then PaintMap.
    void RefreshMap(int saveTimeIndex, int soluteIndex, const QString& title);
    // Reads the layers (base map, stations, contour and flowpath lines), starts
    // a pending contour or flowpath run, shows the messages, then repaints. The
    // streamtube levels are not computed again.
    void PaintMap();
    // Every message may be reported again (a new initialisation, maybe a new run).
    void ResetMessages() { messages_.MarkChanged(); }
    // No run to show (stale outputs): the cells uncoloured, no legend, until
    // the next RefreshMap.
    void ClearRun();
    const std::vector<double>& CellConcs() const { return concs_; }
    const QString& Title() const { return title_; }
    bool RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f) override;
    // The shown extents become OutputMapXMin...
    void StoreExtents();

    // Prints on the printer (no dialog); false when there is nothing to print.
    bool PrintMap(QPrinter& printer);
    // Prints on a painter of a W x H page: the layers, the title and the
    // legend with twice the screen's box metrics (no white fill).
    bool PrintMapOn(QPainter& p, int W, int H);
    // The DXF text of the contour lines and the streamtube; empty when the
    // extents are unusable.
    QByteArray MapDxf();
    // Asks for the file and writes the DXF.
    void ExportMapToDXF();

    // The hidden label whose font the legend texts use.
    QLabel* LegendBoxTextLabel;
    std::function<void(const QPoint&)> OnPopup;

protected:
    bool FitExtents(int W, int H, TMapTransform& t, TMapFrame& f) const override;
    void ZoomWindowDone() override;
    void ShowPopupMenu(const QPoint& globalPos) override;

private:
    void PrepareLayers();
    void DrawLayers(QPainter* p, const TMapTransform& t, QByteArray* dxf);
    // Base map with margins and frame, the layers, margins and frame again.
    void DrawMapBody(QPainter& p, int W, int H, const TMapTransform& t, const TMapFrame& f);
    void DrawTitleAndLegend(QPainter& p, int W, const TMapFrame& f, int factor);
    // The runs this map waits for: their ends repaint the map.
    void PollRuns();

    std::vector<double> concs_;
    QString title_, concUnit_;
    TPaintMessages messages_;
    int shownTime_ = 0, shownSolute_ = 0;
    bool noRun_ = false;
    std::vector<TMapStation> stations_;
    TBaseMap baseMap_;
    TMapPolyline track_;
    std::vector<TMapPolyline> contours_;
    bool flowpathGridFound_ = false;
    QTimer* runTimer_;
    bool contourRunning_ = false, flowRunning_ = false;
};

class TQuorvantisOutputForm : public TChartWindowFrame {
    Q_OBJECT
public:
    explicit TQuorvantisOutputForm(QWidget* parent = nullptr);
    ~TQuorvantisOutputForm() override;

    QPushButton* InputBtn;
    QWidget *Pg_MassBalance, *Pg_Contours, *Pg_Table;
    QTableWidget* MassBalanceGrid;
    QLabel* TableTimeLabel;
    QComboBox* TableTimeSaveComboBox;
    QTableWidget* OutputDataGrid;
    TOutputMapPaintBox* OutputMapPaintBox;
    QLabel* ContoursTimeLabel;
    QComboBox *ContoursTimeSaveComboBox, *ContoursSoluteComboBox;
    TMapNavPanel* MapPanel;
    QPushButton* ContoursBtn;   // "Options"
    QStatusBar* StatusBar;
    QLabel *StatusPanel0, *StatusPanel1, *StatusPanel2;
    // series definition
    QGroupBox* SeriesTypeRadioGroup;
    QRadioButton *ModelRadioButton, *FieldRadioButton;
    QLabel *SeriesChemLabel, *TimeSaveLabel, *EventLabel;
    QComboBox *SoluteComboBox, *ChartTimeSaveComboBox;

    void InitializeComponents();
    // A model run finished, however it was started: every page shows the new
    // outputs when it is next shown (at once while the viewer is active).
    void ModelRunFinished();
    // The outputs became stale: no page shows a value of the run (mass
    // balance, map cells and legend, chart points, table) until the next run.
    void ClearRunValues();
    void InputBtnClick();
    void Pg_TableShow();
    void TableTimeSaveComboBoxChange();
    void Pg_ContoursShow();
    // The map of the combos' solute and save time, read again and repainted.
    void RefreshMap();
    // The map's extents from the model's base map and stations (margin 0.15).
    void UpdateMapDimensions();
    // The map's navigation: zoom and pan repaint without reading the levels again.
    void SB_ZoomFullClick();
    void SB_MapExtentsClick();
    void SB_ZoomInClick();
    void SB_ZoomOutClick();
    void SB_PanLeftClick();
    void SB_PanRightClick();
    void SB_PanUpClick();
    void SB_PanDownClick();
    // "Options": the map options dialog; after OK the title, save time,
    // solute and levels it gives. The map is read again either way (not
    // while the outputs are stale).
    void ContoursClick();
    void PrintChart();
    // False when nothing was written.
    bool ExportDataTable();
    // The streamtube map on the printer: the Contours page's combos are filled
    // and the map's state computed as showing the page does, then printed
    // without a dialog; false when nothing was printed.
    bool PrintMap(QPrinter& printer);
    // Print > Streamtube Map and the map's "&Print": the same after the print
    // dialog, on the viewer's printer.
    void PrintMap();
    // "E&xport": the map's contour lines and streamtube as DXF.
    void ExportMapToDXF();
    QMenu* OutputMapPopupMenu;
    QAction *OMPM_PrinterSetup, *OMPM_Print, *OMPM_Export, *SMPM_Close;
    void FormActivate() override;
    void FillMonitoringEventComboBox();
    void SeriesTypeRadioGroupClick(int kind);
    void SoluteComboBoxChange(int index);
    void ChartTimeSaveComboBoxChange(int index);

    // ---- the frame's hooks
    void AddBtnClick() override;
    void UpdateSeriesTitle() override;
    void UpdateSeriesShowCheckBox() override;
    void UpdateSeriesDefinitionComponents() override;
    void ChemicalComboBoxChange(int index) override;
    void Pg_ChartShow() override;
    void SetDefaultChartParams() override;
    void ComputeSeriesValues() override;
    void DrawDataGrid() override {}
    void WriteChartFile(TTextWriter&) override {}
    bool ReadChartFile(TTextReader&) override { return false; }
    QString FormUnitName() const override { return QStringLiteral("QuorvantisOutputForm"); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildOutputMapPopupMenu();
    // The chart values rebuilt when a run or an edit made them outdated.
    void RebuildOutdatedChartValues();
    // The Contours page's combos and the map's state, as showing the page does.
    void PrepareMapState();
    // While the outputs are stale the pages show no value of the run: true
    // then, with the save-time and solute choices put back to those shown.
    bool KeepShownOutputs();
    // The outputs of a finished run taken in before a page shows: the viewer
    // initialised again, staying on its page. True when it was.
    bool TakeNewRun();
    // The current page shown again (after TakeNewRun).
    void ShowCurrentPage();
    // A finished run not yet taken: taken, and the current page shown with it.
    void ShowNewRun();
    bool runOutdated_ = false;
    // The Table page's grid at its save-time combo's choice.
    void DrawTable();
    int tableShownIndex_ = -1;
    // The map's save-time and solute choices (combo indices) when it was last read.
    int mapShownTimeIndex_ = -1, mapShownSoluteIndex_ = -1;
    bool SeriesDefinedByRules(const TgChartSeriesSpec& s) const;
    void PanMap(TPanDirection direction);
    void SeriesNames(const TgChartSeriesSpec& s, QString& name, QString& second) const;
    bool firstInitialization_ = true;
};

extern TQuorvantisOutputForm* QuorvantisOutputForm;

// Creates the viewer when none exists (the model editor's open routine calls
// it before the editor is made).
void QuorvantisOutputFormOpen();
// Closes the viewer, when it exists (the editor's closing).
void CloseQuorvantisOutputForm();
// The editor's Output button: initialises the viewer and brings it forward.
void ShowQuorvantisOutputForm();
// Where every model run ends (the editor's watch of the run folder), well or
// not: the viewer's chart and pages become outdated.
void QuorvantisModelRunFinished();
// Registers the viewer's commands of the model menu.
void RegisterQuorvantisOutputCommands();

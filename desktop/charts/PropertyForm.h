#pragma once
// "KALDORIN Properties": the MDI window that edits the open radial-diagram
// property set, page by page, with a live legend of one station's diagram
// beside each page. Everything is written only when the file is saved.
//
// Number boxes are checked on leaving (CheckOnLeaving): a refused text shows
// its message, the text the box had when entered comes back and the box keeps
// the focus. CommitPages runs the check of the box being edited, so the menu
// commands and the close question work on what the user sees.

#include "Declare.h"
#include "PaintMessages.h"

#include <QFrame>
#include <QPointer>
#include <QPrinter>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TPropertyForm;

// A clickable colour panel.
class TRDColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit TRDColorPanel(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The paint box of a legend panel.
class TLegendPaintBox : public QWidget {
    Q_OBJECT
public:
    TLegendPaintBox(TPropertyForm* form, int number, QWidget* parent);
    int Number; // 1..8

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TPropertyForm* form_;
};

// The page order of the window.
enum TPropertyPage { ppGeneral, ppChemicals, ppRange, ppTickMarks, ppLength, ppSeriesLines, ppSeriesSymbols,
                     ppLegend, ppMap, PropertyPageCount };

class TPropertyForm : public QWidget {
    Q_OBJECT
public:
    explicit TPropertyForm(QWidget* parent = nullptr);
    ~TPropertyForm() override;

    // ---- routines other windows call ----------------------------------
    // Runs the exit check of the box being edited; false when it refused.
    bool CommitPages();
    void StoreAxisMinValue();
    void StoreAxisMaxValue();
    void RecalculateAxisUnits();
    void RecalculateAxisRange();
    // The unit, log and reverse controls of the current axis and the range
    // button, after a new chemical (ApplyAxisChemical).
    void ShowAxisChemicalDefaults();
    void SetLogScaleCheck(bool on);
    void ShowFileName();

    // ---- fillers ----------------------------------------------------------
    void FillGeneralPage();
    void FillAxisPages();
    void FillSeriesPages();
    void FillAxisComboBoxes();
    void FillLegendStationChoosers();
    // Every page again (after the project's lists changed); keeps PropertiesModified.
    void RefillAll();
    // Values up to date (outside the paint), then every legend repainted.
    void RepaintLegends();
    void PaintLegendBox(TLegendPaintBox* box);
    void LegendAxisSelection(TLegendPaintBox* box, const QPoint& pos);
    void ShowLegendMenu(TLegendPaintBox* box, const QPoint& globalPos);

    // ---- handlers ---------------------------------------------------------
    void AxisColorClick();
    void AxisStyleChange(int item);
    void NDOptionChange(int item);
    void AxisComboChange(int item);
    void NewChemicalChange(int item);
    void ConcUnitsChange(int item);
    void RecalcAnglesClick();
    void RangeSelectionClick();
    void LogScaleClick();
    void ReverseOrderClick();
    void MajorShowClick();
    void MinorShowClick();
    void RefAxisChange(int item);
    void SeriesComboChange(int item);
    void DrawLinesClick();
    void LineColorClick();
    void SeriesStyleChange(int item);
    void DrawFillClick();
    void FillColorClick();
    void SymbolShapeChange(int category, int item);
    void SymbolColorClick(int category);
    void SymbolLineColorClick(int category);
    void ReplaceClick();
    void EditAxesList();
    void EditStationsList();
    void EditSeriesList();
    void RefillSeriesNames();
    void FontClick(int font);
    void LegendTitleTextClick();
    void MapTitleTextClick();
    void PositionClick();
    void AlignmentChange(int item);
    void LegendStationChange(int item);
    void StepLegendStation(int step);
    void PrintLegendClick();
    void ExportLegendClick();
    void PrinterSetupClick();

    // ---- state ------------------------------------------------------------
    int LegendStationNo = 0;
    bool AxisChemComboPending = true;
    std::array<QCheckBox*, PointCategoryCount + 1> SymbolLineColorChecks{};
    std::array<TRDColorPanel*, PointCategoryCount + 1> SymbolColorPanels{};
    std::array<QComboBox*, PointCategoryCount + 1> SymbolShapeCombos{};
    std::array<QGroupBox*, PointCategoryCount + 1> SymbolGroups{};

    // ---- controls ---------------------------------------------------------
    QLineEdit* FileEditBox;
    QTabWidget* PageControl;
    std::array<QWidget*, PropertyPageCount> Pages{};
    // General
    TRDColorPanel* AxisColorPanel;
    QLineEdit* AxisWeightEditBox;
    QComboBox* AxisStyleComboBox;
    QLineEdit* NumStationsEditBox;
    QComboBox* NDOptionComboBox;
    QLineEdit* NMValueEditBox;
    QToolButton* SB_StationsList;
    QToolButton *SB_ProjectDatabase, *SB_RadialDiagramMap;
    // Counts and list buttons of the pages (General first).
    std::array<QLineEdit*, 3> NumSeriesEditBoxes{};
    std::array<QToolButton*, 3> SB_SeriesList{};
    std::array<QLineEdit*, 5> NumAxesEditBoxes{};
    std::array<QToolButton*, 5> SB_AxesList{};
    std::array<QPushButton*, 6> ApplyButtons{};
    // Axis pages
    std::array<QComboBox*, 4> AxisComboBoxes{};
    QComboBox* NewChemComboBox;
    QComboBox* ConcUnitsComboBox;
    QLineEdit* AngleEditBox;
    QToolButton* SB_RecalcAngles;
    QLineEdit *MinRangeEditBox, *MaxRangeEditBox;
    QToolButton* SB_RangeSelection;
    QCheckBox *LogScaleCheckBox, *ReverseCheckBox;
    QCheckBox *MajorTicksCheckBox, *MinorTicksCheckBox;
    QLineEdit *MajorUnitEditBox, *MajorLengthEditBox, *MinorUnitEditBox, *MinorLengthEditBox;
    QComboBox* RefAxisComboBox;
    QLineEdit *RefLengthEditBox, *LeadLengthEditBox, *TotalLengthEditBox;
    // Series pages
    std::array<QComboBox*, 2> SeriesComboBoxes{};
    std::array<QPushButton*, 2> ReplaceButtons{};
    QGroupBox *SeriesLinesGroup, *SeriesFillGroup;
    QCheckBox *DrawLinesCheckBox, *DrawFillCheckBox;
    TRDColorPanel *LineColorPanel, *FillColorPanel;
    QLineEdit* SeriesWeightEditBox;
    QComboBox* SeriesStyleComboBox;
    // Legend and Map pages
    QCheckBox *LegendAxisNameCheckBox, *LegendUnitsCheckBox, *LegendAxisRangeCheckBox, *LegendTitleCheckBox;
    QCheckBox *MapStnLabelCheckBox, *MapAxisNameCheckBox, *MapUnitsCheckBox, *MapAxisRangeCheckBox;
    QPushButton *LegendTitleTextBtn, *MapTitleTextBtn, *PositionBtn;
    std::array<QPushButton*, 7> FontButtons{};
    QComboBox* AlignmentComboBox;
    // Legend panels 1..8
    std::array<QWidget*, 9> LegendPanels{};
    std::array<QComboBox*, 9> LegendStnComboBoxes{};
    std::array<TLegendPaintBox*, 9> LegendPaintBoxes{};
    QMenu* LegendPopupMenu;
    QPrinter Printer;
    TPaintMessages PaintMessages;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildChemicalsPage();
    QWidget* BuildRangePage();
    QWidget* BuildTickMarksPage();
    QWidget* BuildLengthPage();
    QWidget* BuildSeriesLinesPage();
    QWidget* BuildSeriesSymbolsPage();
    QWidget* BuildLegendPage();
    QWidget* BuildMapPage();
    QWidget* CurrentAxisGroup(int page);
    QWidget* CurrentSeriesGroup(int page);
    QWidget* WithLegend(QWidget* controls, int panel);
    QLineEdit* NumberBox(const char* name, bool integer, std::function<QString(double)> store);
    QPushButton* ApplyButton(int k);
    void Modified(bool repaint = true);
    TAxisSpec& Axis();
    TSeriesSpec* Series();
    double RefLength() const;
    void FillLineStyleCombo(QComboBox* combo, int style);
    void FillShapeCombo(int category);
    void ShowSymbol(int category);
    void SetTickUnitReadOnly();
    void StoreRangeFromBoxes();
    QString ExitMin(double v);
    QString ExitMax(double v);
    QWidget* mapPage_ = nullptr;
    TLegendPaintBox* menuBox_ = nullptr;
};

// The open window, or null.
extern QPointer<TPropertyForm> PropertyForm;

// Opens the window (nothing while it is open).
void OpenPropertyForm();
// The commit of the map window: like the main window's, but the focus stays
// where the commit put it. True while the window does not exist.
bool CommitPropertyFormPagesForMap();

// Registers PropertyFormOpen, CommitPropertyFormPages (failing when a page
// check refuses), CommitPropertyFormPagesForMap and StnLabelForm.ShowModal.
void RegisterPropertyFormCommands();

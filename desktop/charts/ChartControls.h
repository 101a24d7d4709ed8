#pragma once
// Chart property controls: one routine per control of a chart window's chart
// pages, moving a value between the control and the window's chart, legend or
// series. The windows own the controls; after a change they redraw the chart
// and mark the chart file modified.
//
// The axis chooser holds "X-axis" (index 0, the bottom axis) and "Y-axis"
// (the left axis). Controls are set without firing their handlers: check
// boxes and combos are set with their signals blocked. Series arrays are
// 1-based.

#include "ChartUtils.h"

#include <QString>

#include <span>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

// ------------------------------------------------------------ helpers
// 1-based position of a placement code in LegendPositionValues, 0 when absent.
int LegendPlacementPosition(int Code);
// The number before the first "." of a trimmed series item; 0 for an empty
// text or one that is not a number.
int GetSeriesNumberFromItem(const QString& Text);
void GetSelectedAxis(const TgChart& Chart, const QComboBox* AxisCombo, TgChartAxis& Axis);
TgChartAxis& SelectedAxis(TgChart& Chart, const QComboBox* AxisCombo);
void SetCheckBoxSilently(QCheckBox* CheckBox, bool Checked);
// The font dialog at the font and colour of `fontRec`; on OK both are taken.
bool ChooseFont(TFontSpec& fontRec);

// ------------------------------------------------------------ filling and showing
// The placement names, "X-axis"/"Y-axis" (Y chosen), the defined series'
// titles (the first chosen), the non-detect plot, designation and symbol
// choices, the symbol colour panel; the symbol group shown only for the
// unique non-detect symbol (designation 3).
void FillChartPropertyCombos(QComboBox* LegendCombo, QComboBox* AxisCombo, QComboBox* SeriesCombo,
                             QComboBox* NDPlotCombo, QComboBox* NDDesignationCombo, QComboBox* NDSymbolCombo,
                             int SeriesCount, std::span<const TgChartSeriesSpec> Series, const TgChartLegend& Legend,
                             const TgChart& Chart, QWidget* NDSymbolColorPanel, QWidget* NDSymbolGroupBox);
void SetChartPropertyControls(const TgChart& Chart, const TgChartLegend& Legend, QLineEdit* ChartTitleEdit,
                              QLineEdit* XTitleEdit, QLineEdit* YTitleEdit, QComboBox* NDPlotCombo,
                              QCheckBox* ShowLegendCheck, QCheckBox* ShowXLabelsCheck, QComboBox* PlacementCombo);
void SetChartTitleEditBoxes(const TgChart& Chart, QLineEdit* ChartTitleEdit, QLineEdit* XTitleEdit,
                            QLineEdit* YTitleEdit);
// Shows the chosen axis. The log check is disabled for the X axis when
// XAxisLinear; on a log axis the unit edits are read-only and the auto-unit
// checks disabled.
void SetChartAxisControls(const TgChart& Chart, const QComboBox* AxisCombo, QLineEdit* MinEdit, QLineEdit* MaxEdit,
                          QLineEdit* MajorUnitEdit, QLineEdit* MinorUnitEdit, QCheckBox* AutoMinCheck,
                          QCheckBox* AutoMaxCheck, QCheckBox* AutoMajorUnitCheck, QCheckBox* AutoMinorUnitCheck,
                          QCheckBox* MajorTicksCheck, QCheckBox* MinorTicksCheck, QCheckBox* MajorGridCheck,
                          QCheckBox* MinorGridCheck, QCheckBox* LogScaleCheck, QCheckBox* ReverseCheck,
                          bool XAxisLinear);

// ------------------------------------------------------------ one setting
void SetAxisAutoMin(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo);
void SetAxisAutoMax(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo);
void SetAxisAutoMajorUnit(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo);
void SetAxisAutoMinorUnit(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo);
void SetAxisMajorTicks(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo);
void SetAxisMinorTicks(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo);
void SetAxisMajorGrid(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo);
void SetAxisMinorGrid(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo);
void SetAxisReverse(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo);
// Log on sets the four auto flags of the axis; MaxY of entries
// 1..AbscissaCount becomes -1e30.
void SetAxisLogScale(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo, int AbscissaCount,
                     std::span<TAbscissaValuesSpec> AbscissaValues);

// The range and unit edits, called from the box's exit check with the text
// it had when entered. True when the value was taken (a changed text clears
// the auto flag and its check); otherwise the message is shown, OldText put
// back and the box focused with its text selected.
bool SetAxisMinFromEdit(TgChart& Chart, QLineEdit* MinEdit, const QLineEdit* MaxEdit, const QComboBox* AxisCombo,
                        const QString& OldText, QCheckBox* AutoMinCheck);
bool SetAxisMaxFromEdit(TgChart& Chart, const QLineEdit* MinEdit, QLineEdit* MaxEdit, const QComboBox* AxisCombo,
                        const QString& OldText, QCheckBox* AutoMaxCheck);
// A unit of zero or below is refused too.
bool SetAxisMajorUnitFromEdit(TgChart& Chart, QLineEdit* Edit, const QComboBox* AxisCombo, const QString& OldText,
                              QCheckBox* AutoMajorUnitCheck);
bool SetAxisMinorUnitFromEdit(TgChart& Chart, QLineEdit* Edit, const QComboBox* AxisCombo, const QString& OldText,
                              QCheckBox* AutoMinorUnitCheck);

void SetChartTitleText(TgChart& Chart, const QLineEdit* Edit);
void SetXAxisTitleText(TgChart& Chart, const QLineEdit* Edit);
void SetYAxisTitleText(TgChart& Chart, const QLineEdit* Edit);
// Font dialogs through the dialog seam; the axis-title font goes to both axis titles.
void SelectChartTitleFont(TgChart& Chart);
void SelectAxisTitleFont(TgChart& Chart);

void SetLegendVisible(TgChartLegend& Legend, const QCheckBox* ShowLegendCheck, QComboBox* PlacementCombo,
                      QWidget* PlacementLabel, QWidget* CaptionsGroupBox, QWidget* ApplyButton);
void SetLegendPlacement(TgChartLegend& Legend, const QComboBox* PlacementCombo);
// Nothing happens without a selected item whose number is 1..SeriesCount.
void ShowSeriesLegendTitle(const QComboBox* SeriesCombo, std::span<const TgChartSeriesSpec> Series,
                           int SeriesCount, QLineEdit* Edit);
void SetSeriesLegendTitle(const QComboBox* SeriesCombo, std::span<TgChartSeriesSpec> Series, int SeriesCount,
                          const QLineEdit* Edit);

void SetNonDetectDesignation(TgChart& Chart, const QComboBox* DesignationCombo, QWidget* NDSymbolGroupBox);
// Colour dialog through the dialog seam, on the panel's colour.
void SelectNonDetectSymbolColor(TgChart& Chart, QWidget* Panel);
void SetNonDetectSymbolShape(TgChart& Chart, const QComboBox* SymbolCombo);
void SetShowXAxisLabels(TgChart& Chart, const QCheckBox* CheckBox);

// The colour shown by a colour panel.
void SetPanelColor(QWidget* Panel, TColor Color);
TColor PanelColor(const QWidget* Panel);

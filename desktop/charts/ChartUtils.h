#pragma once
// The chart engine: chart defaults (the records themselves are in
// maps/ChartRecords.h, shared with the analyses), the plotted values of the
// series, the drawing of a chart on a paint box and its printing. The
// engine keeps no state: every chart window owns its chart, legend, series
// and abscissa entries and passes them to each routine.
//
// Series and abscissa arrays are 1-based (element 0 unused); counts are cut
// to the array bounds (at most 50 series and 201 abscissa entries).

#include "ChartRecords.h"
#include "Declare.h"
#include "PaintMessages.h"
#include "ReadTXT.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <span>

class QPainter;
class QPrinter;

// ------------------------------------------------------------ defaults
void InitializeChartSettings(TgChart& Chart, TgChartLegend& Legend);
void InitializeChartAxis(TgChartAxis& Axis, bool ShowTickLabels);
void InitializeChartLegend(TgChartLegend& Legend);

// ------------------------------------------------------------ series helpers
void GetNameFromIDList(const QString& ID, int Count, std::span<const QString> IDs, std::span<const QString> Names,
                       QString& Name);
void CheckSeriesUnitsCompatibility(int Count, std::span<const TgChartSeriesSpec> Series, const QString& UnitID,
                                   bool& Compatible);
void CheckChemicalUnitsCompatibility(const QString& ChemicalID, const QString& UnitID, bool& Compatible);

// ------------------------------------------------------------ series values
// Turns the concentration texts of series 1..SeriesCount into points, looks
// up their MCLs and widens the data ranges (data units). Chart gives the left
// axis flags, NDChart the non-detect designation (callers pass one record
// twice).
void DefineChartSeriesValues(int SeriesCount, int AbscissaCount, const TgChart& Chart,
                             std::span<TgChartSeriesSpec> Series, const QString& ChartUnitID,
                             std::span<TAbscissaValuesSpec> AbscissaValues, double& XMin, double& YMin, double& XMax,
                             double& YMax, const TgChart& NDChart);

// ------------------------------------------------------------ drawing
// The constants that differ between the screen and the printed page.
struct TChartScaleConstants {
    double TitleSpacing;      // title box = factor x text height
    double TickLengthFactor;  // major tick = factor x client (page) height
    int LegendScale;          // sample line = 40 x scale
    int SymbolScale;          // symbol sizes and leader length
    double LegendRowFactor;   // row height = factor x tallest entry text
    int LegendGap;
    int EntryGap;
    int SampleLine() const { return 40 * LegendScale; }
};
extern const TChartScaleConstants ScreenChartConstants;
extern const TChartScaleConstants PrintedChartConstants;

// Text sizes the layout needs, measured on the drawing device.
struct TChartTextSizes {
    int ChartTitleHeight = 0;
    int YTitleHeight = 0;
    int XTitleHeight = 0;
    int BottomMaxHeight = 0;  // the bottom axis' Max in its tick-label font
    int LeftLabelWidth = 0;   // widest left tick label (W)
    int LegendTextWidth = 0;
    int LegendTextHeight = 0;
    int LegendEntries = 0;
};

// Legend sizes: a side legend (Placement 0, 1) in Available height, a top or
// bottom legend in Available width and MaxHeight. No entries, or no room for
// one row, gives all sizes 0 (no legend drawn).
void SizeChartLegend(TgChartLegend& Legend, int Entries, int TextWidth, int TextHeight, int Available,
                     int MaxHeight, const TChartScaleConstants& K);
// Boxes, origin and axis lengths of a CW x CH client; the tick lengths of the
// chart are set already.
void LayoutChart(int CW, int CH, const TChartTextSizes& Sizes, const TChartScaleConstants& K, TgChart& Chart,
                 TgChartLegend& Legend);

// The legend entry texts in drawing order: the shown series, their " (ND)"
// entries (designation 2), "Non-Detect" (designation 3), "Regression".
QStringList ChartLegendEntryTexts(const TgChart& Chart, std::span<const TgChartSeriesSpec> Series, int SeriesCount,
                                  bool RegressionShown);

double GetMinimumAxisValue(const TgChartAxis& Axis);
double GetMaximumAxisValue(const TgChartAxis& Axis);
bool IsValueOnAxis(const TgChartAxis& Axis, double V);

// Draws the chart over a CW x CH client. Call DefineChartSeriesValues first
// with the same records; the ranges are adjusted as the drawing chooses the
// axes (pass a copy to draw the same chart again).
void RenderChart(QPainter& Canvas, int CW, int CH, TgChart& Chart, TgChartLegend& Legend, int SeriesCount,
                 int AbscissaCount, std::span<TgChartSeriesSpec> Series, const QString& ChartUnitID,
                 std::span<TAbscissaValuesSpec> AbscissaValues, int RegressionWanted, double RegressionK,
                 double RegressionC0, TColor RegressionColor, int RegressionWidth, int RegressionStyle,
                 double& XMin, double& YMin, double& XMax, double& YMax);

// Prints the chart on one landscape page after the print dialog (through the
// dialog seam). Cancel prints nothing and changes nothing. The messages of
// the print are shown once when the job has ended.
void PrintChartToPrinter(QPrinter& Printer, TgChart& Chart, TgChartLegend& Legend, int SeriesCount,
                         int AbscissaCount, std::span<TgChartSeriesSpec> Series, const QString& ChartUnitID,
                         std::span<TAbscissaValuesSpec> AbscissaValues, int RegressionWanted, double RegressionK,
                         double RegressionC0, TColor RegressionColor, int RegressionWidth, int RegressionStyle);

// ------------------------------------------------------------ paint box
// The box a chart window draws its chart on. The paint handler draws on the
// whole client; messages of the drawing are collected and shown once after
// the paint (Messages().MarkChanged() when the data or settings change).
class TChartPaintBox : public QWidget {
    Q_OBJECT
public:
    using PaintHandler = std::function<void(QPainter&, int, int)>;
    explicit TChartPaintBox(QWidget* parent = nullptr);
    void SetPaintHandler(PaintHandler handler) { handler_ = std::move(handler); }
    TPaintMessages& Messages() { return messages_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaintHandler handler_;
    TPaintMessages messages_;
};

// Default cursor and the window's paint handler; the box has no mouse handlers.
void AttachChartPaintHandler(TChartPaintBox* PaintBox, TChartPaintBox::PaintHandler PaintHandler, QWidget* Window);
// Hides the panel, gives it the page control's width less Margin, shows it.
void ResizeChartPanel(QWidget* Panel, int Margin, QWidget* PageControl);

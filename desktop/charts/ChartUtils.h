#pragma once
// The chart engine: chart records and their defaults, the plotted values of
// the series, the drawing of a chart on a paint box and its printing. The
// engine keeps no state: every chart window owns its chart, legend, series
// and abscissa entries and passes them to each routine.
//
// Series and abscissa arrays are 1-based (element 0 unused); counts are cut
// to the array bounds (at most 50 series and 201 abscissa entries).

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

inline constexpr int MaxChartSeries = 50;
inline constexpr int MaxChartPoints = 201;
inline constexpr int MaxAbscissaValues = 201;
inline constexpr int SymbolIndexCount = 100;

// ------------------------------------------------------------ records
struct TChartRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TChartRect&) const = default;
};

struct TgChartTitle {
    double Angle = 0.0;      // radians, pi/2 reads upwards
    QString Text;
    TFontSpec Font;
    TChartRect Rect;         // computed
};

struct TgChartAxisLabels {
    double Angle = 0.0;
    TFontSpec Font;
    bool Show = true;
};

struct TgChartAxis {
    double Angle = 0.0;
    bool AutoMax = true;
    bool AutoMin = true;
    bool AutoMajorUnit = true;
    bool AutoMinorUnit = true;
    bool NonDetectValues = false;
    QString Note;
    TgChartLine MajorGridLine;
    bool ShowMajorGrid = false;
    TgChartLine MinorGridLine;
    bool ShowMinorGrid = false;
    double FirstTick = 0.0;  // computed
    bool Reverse = false;
    TgChartAxisLabels TickLabels;
    TgChartLine AxisLine;
    bool LogScale = false;
    double Max = 10.0;
    double Min = 0.0;
    double MajorUnit = 5.0;
    bool ShowMajorTicks = true;
    double MajorTickLength = 10.0;
    double MinorUnit = 2.5;
    bool ShowMinorTicks = true;
    double MinorTickLength = 5.0;
    double LastTick = 0.0;   // computed
    TgChartTitle Title;
    int Length = 0;          // computed
    bool Visible = true;
};

struct TgChartPointLabel {
    double Angle = 0.0;
    TFontSpec Font;
    bool Show = false;
    TgChartLine BoxLine;
    TColor BoxColor = 0x00CDFFFF;
    int LeaderLength = 20;
    TgChartLine LeaderLine;
};

struct TgChart {
    TgChartAxis LeftAxis, BottomAxis, TopAxis, RightAxis;
    TColor Color = clBtnFace;
    TChartRect PlotRect;     // computed
    int NDOption = 3;
    int NDDesignation = 3;
    TColor NDSymbolColor = clNavy;
    int NDSymbolShape = 4;
    int NDSymbolSize = 4;
    bool NDSymbolSolid = true;
    TgChartPointLabel PointLabel;
    int OriginX = 0;         // computed
    int OriginY = 0;         // computed
    bool ShowXAxisLabels = true;
    TgChartTitle Title;
};

struct TgChartLegend {
    quint8 Placement = 3;    // 0 Left, 1 Right, 2 Top, 3 Bottom, 4 none
    TChartRect Rect;         // computed
    TColor Color = clWhite;
    int EntryWidth = 0;      // computed
    TFontSpec Font;
    TgChartLine FrameLine;
    int Columns = 0;         // computed
    int Rows = 0;            // computed
    int RowHeight = 0;       // computed
    int TextHeight = 0;      // computed
    int TextWidth = 0;       // computed
};

struct TgChartPointSpec {
    double X = 0.0;
    double Y = 0.0;          // log10 of the value on a log Y axis
    bool NonDetect = false;
    QString Label;
    int AbscissaIndex = 0;
};

using TgChartPoint = std::array<TgChartPointSpec, MaxChartPoints + 1>;
using TChartConcTexts = std::array<QString, MaxChartPoints + 1>;

struct TgChartSeriesSpec {
    bool Show = true;
    QString Title;
    QString StationID = QStringLiteral("00000");
    QString ChemicalID = QStringLiteral("00000");
    QString EventID = QStringLiteral("00000");
    int Reserved = -1;
    int Kind = 1;            // 1 measured, 0 simulated
    bool Defined = false;
    QString UnitID;
    QString LegendTitle = QStringLiteral("undefined");
    int Number = 0;
    bool ShowLine = true;
    TColor LineColor = clBlack;
    int LineWidth = 1;
    int LineStyle = 1;
    bool ShowMCL = false;
    TgChartLine MCLLine{clBlack, pmCopy, Qt::DashLine, true, 1};
    QString MCLText;
    double MCLValue = 0.0;
    int NDOption = 3;
    bool ShowSymbols = true;
    TColor SymbolColor = clBlack;
    int SymbolShape = 5;
    int SymbolSize = 4;
    bool SymbolSolid = false;
    TChartConcTexts ConcTexts;
    TChartConcTexts SourceConcTexts;
    int PointCount = 0;
    TgChartPoint Points;
};

struct TAbscissaValuesSpec {
    QString Label;
    double X = 0.0;
    double MaxY = -1e30;
};

struct TCvsXAbscissaSpec {
    QString ID = QStringLiteral("00000");
    QString Name;
    double CoordX = 0.0;
    double CoordY = 0.0;
    QString DateText;
    qint32 Extra = 0;
};

using TSymbolsInUse = std::array<bool, SymbolIndexCount + 1>;

// ------------------------------------------------------------ defaults
void InitializeChartSettings(TgChart& Chart, TgChartLegend& Legend);
void InitializeChartAxis(TgChartAxis& Axis, bool ShowTickLabels);
void InitializeChartLegend(TgChartLegend& Legend);

// ------------------------------------------------------------ series helpers
// Flags the symbol index of each of the first Count series and of the
// chart's non-detect symbol; a colour outside ColorTable flags nothing.
void DefineSymbolsInUse(std::span<const TgChartSeriesSpec> Series, int Count, const TgChart& Chart,
                        TSymbolsInUse& InUse);
// (colour position - 1) x 9 + shape (+ 4 when solid), 9 for no symbol; 0 for
// a colour outside ColorTable.
int GetSymbolIndex(TColor Color, int Shape, bool Solid);
int GetColorPosition(TColor Color);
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
// Signed value plotted for a non-detect text under option 1, 2 or 3.
void GetNonDetectPlotValue(const QString& Text, double& Value, int NDOption, bool& Error);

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
// AfterSeriesValues, when given, runs once the values are computed and may
// move the points and the x extremes (the tracer's travel times).
void PrintChartToPrinter(QPrinter& Printer, TgChart& Chart, TgChartLegend& Legend, int SeriesCount,
                         int AbscissaCount, std::span<TgChartSeriesSpec> Series, const QString& ChartUnitID,
                         std::span<TAbscissaValuesSpec> AbscissaValues, int RegressionWanted, double RegressionK,
                         double RegressionC0, TColor RegressionColor, int RegressionWidth, int RegressionStyle,
                         const std::function<void(double& XMin, double& XMax)>& AfterSeriesValues = {});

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

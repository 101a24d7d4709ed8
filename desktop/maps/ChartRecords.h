#pragma once
// The chart records that the chart engine and the analyses share: chart,
// legend, series and abscissa entries, the symbol slots of the series and the
// plotted value of a non-detect text. The records hold no state of their own;
// every chart window owns its arrays.
//
// Series and abscissa arrays are 1-based (element 0 unused); at most 50
// series and 201 abscissa entries.

#include "Declare.h"
#include "ReadTXT.h"

#include <QString>

#include <array>
#include <span>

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

// Flags the symbol index of each of the first Count series and of the
// chart's non-detect symbol; a colour outside ColorTable flags nothing.
void DefineSymbolsInUse(std::span<const TgChartSeriesSpec> Series, int Count, const TgChart& Chart,
                        TSymbolsInUse& InUse);
// (colour position - 1) x 9 + shape (+ 4 when solid), 9 for no symbol; 0 for
// a colour outside ColorTable.
int GetSymbolIndex(TColor Color, int Shape, bool Solid);
int GetColorPosition(TColor Color);
// Signed value plotted for a non-detect text under option 1, 2 or 3.
void GetNonDetectPlotValue(const QString& Text, double& Value, int NDOption, bool& Error);

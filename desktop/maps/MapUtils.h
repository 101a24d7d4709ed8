#pragma once
// Drawing primitives shared by every map: the world-to-screen transform, the
// extents rules and fitting, the binary base map (read once, drawn from its
// records), the check of a converted base map, and the small routines for
// background, margin mask, frame, title, circle symbols and station labels.
//
// World coordinates grow northwards; device coordinates are integer pixels
// growing downwards. Colours are platform colour values ($00BBGGRR).

#include "Declare.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

// ------------------------------------------------------------ transform
// The five values every map routine takes together.
struct TMapTransform {
    double XMin = 0.0;     // world x at the frame's left edge
    double YMax = 0.0;     // world y at the frame's top edge
    double XOffset = 0.0;  // device position of the frame's top-left corner
    double YOffset = 0.0;
    double Scale = 0.0;    // pixels per world unit
};

// The device rectangle that shows the extents.
struct TMapFrame {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A world rectangle.
struct TMapExtents {
    double XMin = 0.0, XMax = 0.0, YMin = 0.0, YMax = 0.0;
    bool operator==(const TMapExtents&) const = default;
};

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3); clamped to a range a
// painter can take, NaN gives 0.
int RoundHalfAway(double value);

// X = round((x - XMin) * Scale + XOffset), Y = round((YMax - y) * Scale + YOffset).
void WorldToScreen(int& X, int& Y, double XOffset, double YOffset, double x, double y, double XMin, double YMax,
                   double Scale);
QPoint WorldToScreen(const TMapTransform& t, double x, double y);

// World coordinates of a device pixel (the inverse of the transform).
double ScreenToWorldX(const TMapTransform& t, double p);
double ScreenToWorldY(const TMapTransform& t, double q);

// Usable extents: not all four strictly within 0.00001 of zero, XMin < XMax
// and YMin < YMax.
bool MapExtentsUsable(double xMin, double xMax, double yMin, double yMax);
bool MapExtentsUsable(const TMapExtents& e);

// Fits the extents into a W x H area with the fill fraction F (0.7 for maps).
// False (transform and frame untouched) when the area is too small to hold
// the fraction or the extents are unusable.
bool FitMapExtents(int W, int H, double F, const TMapExtents& e, TMapTransform& t, TMapFrame& frame);

// Fits the extents into the output map's drawing area: 55 % of W by 70 % of H,
// starting 15 % in from the left and top, the right part kept for the legend.
// False (transform and frame untouched) when the area is empty or the extents
// are unusable.
bool FitStreamtubeMapExtents(int W, int H, const TMapExtents& e, TMapTransform& t, TMapFrame& frame);

// ------------------------------------------------------------ base map
// The drawing colour of a base-map colour index (anything unknown is black).
TColor BaseMapColor(int32_t index);

// One drawable record of a base-map file (lines, circles, texts).
struct TBaseMapRecord {
    int32_t Kind = 0;        // 0 line, 2 circle, 4 text
    int32_t Color = 0;       // colour index as stored
    double X1 = 0, Y1 = 0;   // line start, circle centre, text insertion point
    double X2 = 0, Y2 = 0;   // line end
    double Radius = 0;       // circle
    double Height = 0;       // text
    double Rotation = 0;     // text, radians
    QByteArray Text;         // text bytes, up to the first zero byte
};

// Longest base-map text the drawing keeps; longer texts are cut.
inline constexpr int MaxBaseMapTextLength = 320;

// A base-map file read once. Every record is checked against the file's size;
// a damaged file loads nothing and reports where it is damaged.
class TBaseMap {
public:
    // Reads the file. False with `error` (a message for the user) when the
    // file cannot be opened or is damaged; the map is then empty.
    bool Load(const QString& mapFileName, QString& error);
    // Reads from memory (the same checks).
    bool Parse(const QByteArray& bytes, const QString& mapFileName, QString& error);
    void Clear();
    bool IsEmpty() const { return Records.empty(); }
    QString FileName;
    std::vector<TBaseMapRecord> Records;
    int RecordCount = 0;     // every record in the file, drawn or not
};

// Draws the records with the transform. Circles get the radius
// trunc(radius * RadiusNumerator / RadiusDenominator) pixels; texts use
// `textFont` (the base-map text font) scaled to their height.
void DrawBaseMap(const TBaseMap& map, QPainter& canvas, int RadiusNumerator, const TMapTransform& t,
                 double RadiusDenominator, const QFont& textFont, const QColor& textColor);

// Checks the result of a conversion: the drawing, the extents file and the
// map file must exist and the extents be readable (messages as the user knows
// them). The map file is read too: a damaged one is reported and the check
// fails. When `parsed` is given
// it receives the map read by the check.
void CheckBaseMapFiles(bool& OK, const QString& DxfName, const QString& ExtName, const QString& MapName,
                       TBaseMap* parsed = nullptr);

// Reads the four extents of an extents file (one real per line). False when
// the file cannot be opened or a line is missing or no number.
bool ReadExtentsFile(const QString& extName, TMapExtents& e);

// The converted files of a drawing: the path less its extension followed by
// ".EXT" / ".MAP" (found whatever the case of the names on disk).
QString BaseMapExtFileName(const QString& dxfPath);
QString BaseMapMapFileName(const QString& dxfPath);
// True when a file matches the name whatever its case.
bool MapFileExists(const QString& path);
// The spelling of an existing file (or the name itself).
QString ResolveMapFile(const QString& path);

// ------------------------------------------------------------ drawing
// A font and its colour, as the template labels keep them.
struct TMapFont {
    QFont Font;
    QColor Color = Qt::black;
};

// Font height as the platform gives it: negative pixel height of the
// character for a font given in points, positive for one given in pixels.
int FontHeight(const QFont& font, const QPainter& canvas);

// Writes `text` with its top-left corner at (x, y), turned by `escapement`
// tenths of a degree counter-clockwise about that corner.
void TextOutRotated(QPainter& canvas, int x, int y, const QString& text, int escapement = 0);

// Escapement of an angle in radians: round(angle * 180 / pi * 10).
int AngleToEscapement(double radians);

void DrawFilledRectangle(QPainter& canvas, TColor PenColor, TColor BrushColor, int X1, int Y1, int X2, int Y2,
                         int PenWidth);
void DrawMapFrameAndMargins(QPainter& canvas, int AreaLeft, int AreaTop, int AreaRight, int AreaBottom,
                            const TMapFrame& frame, TColor FramePenColor, TColor MaskColor, int FramePenWidth);
void DrawMapFrame(QPainter& canvas, int X1, int Y1, int X2, int Y2, TColor PenColor, int PenWidth);
void DrawMapTitle(QPainter& canvas, const QString& Title, const TMapFont& font, int DrawingWidth, double Scale,
                  double TopMargin);
void DrawPrintedMapTitle(QPainter& canvas, const QString& Title, const TMapFont& font, int DrawingWidth,
                         double Scale, double TopMargin);
void DrawCircleSymbol(QPainter& canvas, int Radius, TColor PenColor, double x, double y, const TMapTransform& t,
                      TColor BrushColor, Qt::BrushStyle BrushStyle);
void DrawStationLabel(QPainter& canvas, const TMapFont& font, const QString& Text, double x, double y,
                      const TMapTransform& t, double Angle, int Offset);

// ------------------------------------------------------------ layers
// What a map draws in its layers.
struct TMapLayers {
    // Drawn under the base map (the radial diagrams' series fills).
    std::function<void(QPainter&, const TMapTransform&)> UnderBaseMap;
    const TBaseMap* BaseMap = nullptr;   // drawn (with the first margin mask) when given
    TMapFont BaseMapTextFont;
    // The map's own contents, drawn between the two margin masks.
    std::function<void(QPainter&, const TMapTransform&)> Contents;
    QString Title;
    TMapFont TitleFont;
};

// Paints a map on a W x H area, bottom-up: background, the layer under the
// base map, base map, margin mask, contents, margin mask, title, outer frame.
// The extents are fitted with the fill fraction 0.7 and circles of the base
// map scaled to the area's width.
// False (nothing drawn) when the extents are unusable.
bool PaintMapLayers(QPainter& p, int W, int H, const TMapExtents& e, const TMapLayers& layers, TMapTransform& t,
                    TMapFrame& f);

// Prints a map on a W x H page area: the layer under the base map, base map
// and contents clipped to the map frame (nothing reaches the margins or the
// paper beyond the area), the margin mask and frame once (black, 5 wide), and
// the title centred in the top margin. No background and no outer frame.
// False (nothing drawn) when the extents are unusable.
bool PrintMapLayers(QPainter& p, int W, int H, const TMapExtents& e, const TMapLayers& layers, TMapTransform& t,
                    TMapFrame& f);

// Device pixels of one pixel of a 96 dpi screen on the painter's device (at
// least 1): printed symbols keep at least their screen size on paper.
double ScreenPixelScale(const QPainter& p);
// `size` device pixels, but at least `screenSize` screen pixels on paper.
int AtLeastScreenSize(int size, double screenSize, const QPainter& p);

// ------------------------------------------------------------ axis geometry
// Shared by the radial diagrams and the chart engine. Angles are radians
// counter-clockwise from east; offsets are y upwards.

// Direction of the tick marks of an axis: Angle - pi/2 when the axis angle in
// degrees is below 89 or at least 269, else Angle + pi/2.
double GetTickAngle(double Angle);

// Tick-label text: on a log axis 10^Value with one significant digit in
// general form ("100", "2", "1E07"); on a linear axis Value in general form.
QString FormatAxisValue(bool LogScale, double Value);

// Distance of a value from the axis start. Direction > 0:
// Lead + (v - Start) / (Direction (End - Start)) (Total - Lead); otherwise
// Total - (Total - Lead) (v - End) / (Direction (End - Start)).
double AxisValueToDistance(double TotalLength, double LeadLength, double Direction, double EndValue,
                           double StartValue, double Value);

// Offset of the point at Distance along an axis of angle Angle.
void AxisPoint(double& X, double& Y, double Angle, double Distance);

// The two ends of a tick: the axis point, and that point moved TickLength in
// the direction TickAngle.
void AxisTickPoints(double& X1, double& Y1, double& X2, double& Y2, double TickLength, double TickAngle,
                    double AxisAngle, double Distance);

// ------------------------------------------------------------ radial diagrams
// The diagrams of the property set (Declare), drawn around the stations. The
// geometry is computed by plain routines shared by the screen and DXF passes.

// Most ticks one walk of an axis makes; longer walks are cut.
inline constexpr int MaxAxisTicks = 10000;

// The values of a tick walk from StartValue towards EndValue by Unit (up when
// Direction > 0, else down). Empty for a unit that is not positive or values
// that are not finite; at most MaxAxisTicks values.
std::vector<double> AxisTickWalk(const TAxisSpec& a, double Unit);
// The minor ticks of a log axis: ten per decade exponent (log10(10^k j), j = 1..10).
std::vector<double> AxisLogMinorTicks(const TAxisSpec& a);

// A negative value (other than NMConcValue) through the non-detect rule:
// 2 gives |v| / 2, 3 gives |v|, any other the axis end holding the minimum.
double GetDiagramNonDetectValue(double Value, int AxisIndex, int Rule);

// Placement codes of a label at the angle Degrees: horizontal 0 starts at the
// anchor, 1 centred, 2 ends at it; vertical 0 above, 1 centred, 2 below.
void GetLabelAlignment(double Degrees, int& HAlign, int& VAlign);
// Moves a device anchor by the codes for text of height H and width W.
void ApplyLabelAlignment(int& X, int& Y, int HAlign, int VAlign, int H, int W);

// Text angle and shift angle (degrees) of the value labels of an axis.
void GetAxisValueTextAngles(double Angle, double& TextAngle, double& ShiftAngle);
// World origin of a value label: the anchor moved half the text width w along
// ShiftAngle, or left of it on a nearly vertical axis (h, w world units).
void GetAxisValueTextOrigin(double AxisAngle, double ShiftAngle, double AnchorX, double AnchorY, double h, double w,
                            double& X, double& Y);

// Which pass plots a value (the log error names the line routine).
enum class TRDPass { Line, Fill, Symbol };

// Plots a value of a series on axis Axis of diagram Diagram (non-detect rule
// first for the line and fill passes, logarithm, clamping, distance). A value
// without a logarithm is plotted at StartValue; in the line and fill passes
// it gives the log error to the paint-message collector (or a message box
// outside a paint). False when the point is not finite (a degenerate axis):
// nothing is drawn for it.
bool PlotRadialDiagramValue(int Diagram, int Series, int Axis, double Value, TRDPass Pass, double& X, double& Y);

// The value a symbol of category k (1..PointCategoryCount) marks, or false
// when the value is not in that category. Limit <= 0 means no limit.
bool RadialDiagramSymbolValue(int Category, double Value, double Limit, bool IsProperty, int Axis, double& Marked);

// A world segment of a diagram.
struct TWorldSegment {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
// The tick marks of axis Axis of a diagram (major or minor), as shown.
std::vector<TWorldSegment> RadialDiagramTicks(int Diagram, int Axis, bool Major);
// The segments of a series line: axis i to the next (the last to the first)
// where neither value is NMConcValue.
std::vector<TWorldSegment> RadialDiagramSeriesSegments(int Diagram, int Series);
// The fill polygon of a series: one vertex per axis, the centre for a value
// not measured.
std::vector<QPointF> RadialDiagramFillPolygon(int Diagram, int Series);

// Pen width of a line weight in world units: round(weight x Scale x factor / 2).
int RadialDiagramPenWidth(double LineWeight, double Scale, double WidthFactor = 1.0);

// The MCL limit of each axis (1-based), -1 when there is none. Filled by
// ReadRadialDiagramLimits before a paint, print or export.
extern std::array<double, MaxDiagramAxes + 1> RadialDiagramAxisLimits;
// True when a series shows a symbol of category 3, 4 or 5.
bool RadialDiagramNeedsLimits();
// Reads the limits of the axes from the project's MCL00001.dbf (CONC in
// UNIT_ID, converted into the axis unit) when RadialDiagramNeedsLimits; an
// axis without a row, with a blank or unreadable CONC keeps -1.
void ReadRadialDiagramLimits();

void DrawDiamondSymbol(QPainter& canvas, int Size, TColor PenColor, double x, double y, const TMapTransform& t,
                       TColor BrushColor, Qt::BrushStyle BrushStyle);
void DrawSquareSymbol(QPainter& canvas, int Size, TColor PenColor, double x, double y, const TMapTransform& t,
                      TColor BrushColor, Qt::BrushStyle BrushStyle);
void DrawTriangleSymbol(QPainter& canvas, int Size, TColor PenColor, double x, double y, const TMapTransform& t,
                        TColor BrushColor, Qt::BrushStyle BrushStyle);

void DrawRadialDiagramAxes(QPainter& canvas, int Diagram, const TMapTransform& t, bool Highlight);
void DrawRadialDiagramSeries(QPainter& canvas, int Diagram, const TMapTransform& t, double WidthFactor);
void FillRadialDiagramSeries(QPainter& canvas, int Diagram, const TMapTransform& t);
void DrawRadialDiagramSymbols(QPainter& canvas, int Diagram, const TMapTransform& t, int SymbolSize);
void DrawRadialDiagramStationLabels(QPainter& canvas, const TMapTransform& t, const TMapFont& Font, double TextAngle,
                                    double OffsetPercent, double PlacementAngle);
void DrawRadialDiagramAxisNames(QPainter& canvas, int Diagram, const TMapTransform& t, const TMapFont& Font,
                                bool ShowUnits, bool Highlight, double OffsetPercent, double TextAngle);
void DrawRadialDiagramAxisValues(QPainter& canvas, int Diagram, const TMapTransform& t, const TMapFont& Font,
                                 bool Highlight, double LabelOffsetPercent);

// DXF counterparts (world coordinates, no transform), written through the
// DxfUtils writers into the buffer F. The canvas only measures texts; Scale
// (pixels per world unit of the view exported) turns its measures into world
// units.
void ExportRadialDiagramAxes(QByteArray& F, int Diagram);
void ExportRadialDiagramSeries(QByteArray& F, int Diagram, double WidthFactor);
void ExportRadialDiagramSymbols(QByteArray& F, int Diagram, int SymbolSize, double Scale);
void ExportRadialDiagramStationLabels(QByteArray& F, QPainter& Canvas, const QFont& Font, double PlacementAngle,
                                      double OffsetPercent, double TextAngle, double Scale);
void ExportRadialDiagramAxisNames(QByteArray& F, QPainter& Canvas, int Diagram, bool ShowUnits, const QFont& Font,
                                  double OffsetPercent, double TextAngle, double Scale);
void ExportRadialDiagramAxisValues(QByteArray& F, QPainter& Canvas, int Diagram, const QFont& Font,
                                   double LabelOffsetPercent, double Scale);

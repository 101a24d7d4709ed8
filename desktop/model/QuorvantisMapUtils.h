#pragma once
// Model map routines: the header of an ASCII grid file, the test of usable
// map extents, the model's check of its base-map files and the drawing
// routines of the model maps (stations, source, flowpath, grid cells,
// contours, legend).

#include "MapUtils.h"
#include "PaintMessages.h"
#include "QuorvantisUtils.h"
#include "SiteMapStations.h"

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

// True when xMin >= xMax or yMin >= yMax, or all four lie within 1e-5 of zero.
void MapExtentsInvalid(bool& result, double xMin, double xMax, double yMin, double yMax);

// The header of an ASCII grid file ("DSAA", NX NY, XMIN XMAX, YMIN YMAX,
// ZMIN ZMAX, read as tokens across lines). A file that cannot be read shows
// "ERROR - <path> is not a valid ASCII-GRD file: ..." and gives NX = NY = 0;
// the result is then false.
bool GetGRDproperties(const QString& path, int& NX, int& NY, double& XMIN, double& XMAX, double& YMIN,
                      double& YMAX, double& ZMIN, double& ZMAX);

// The model map extents: the stations with a margin of `margin` around them,
// widened to the base map's extents file when the base map is defined. The
// flag stays True only when the extents and map files of the drawing exist.
void CheckModelBaseMapFiles(const QString& dxfFile, const QString& extFile, const QString& mapFile,
                            bool& baseMapDefined, double& xMin, double& xMax, double& yMin, double& yMax,
                            double margin);

// The concentration intervals of the output map: `count` entries from
// `start` by `step`, each ending at most at `max` ("<low> to <high>"),
// coloured from `firstColor` to `lastColor`. A count of 0 or less gives no
// interval.
void BuildConcIntervals(int count, TColor firstColor, TColor lastColor, TSTintervalList& intervals, double step,
                        double max, double start);
// The first entry takes the first colour, the last entry the last one, the
// entries between a colour interpolated per red, green and blue.
void SetIntervalColors(TSTintervalList& intervals, int count, TColor firstColor, TColor lastColor);
// The colour of the interval holding `value`; false when none holds it.
bool GetIntervalColor(const TSTintervalList& intervals, int count, double value, TColor& color);

// ------------------------------------------------------------ model map layers
// The line files of the runs and the station list are read before a paint;
// the routines below draw the lists. Every line routine draws on the canvas
// through the transform, or, with `toDxf`, writes each segment into the DXF
// buffer instead (world coordinates; the canvas may then be null).

using TMapPolyline = std::vector<QPointF>;

// The flowpath track of VESK.bln: a point count on the first line, then one
// point (x, y, rest skipped) per line. A damaged file gives the points read
// before the damage; a count beyond the lines gives the lines there are.
TMapPolyline ReadFlowpathLineFile(const QString& path);
// The contour lines of CONTOUR.bln: per line a header (point count, level)
// and its points. A line cut short keeps the points read; reading stops at
// the first header that is no count.
std::vector<TMapPolyline> ReadContourLineFile(const QString& path);

// The stations of a template ("00000" for all) with their names, read from
// the project's tables with the model map's messages.
std::vector<TMapStation> BuildModelStationList(const QString& templateID);

// The model maps' base map (loaded again when its file changed; a failed load
// says why) and the stations they show, none when neither names nor symbols do.
void LoadModelMapLayers(TBaseMap& baseMap, std::vector<TMapStation>& stations);

// A model map as DXF: empty when the extents are unusable, else the header,
// the layers `draw` writes (their messages collected) and the end.
QByteArray ModelMapDxf(const TMapExtents& e, TPaintMessages& messages, const std::function<void(QByteArray&)>& draw);

// Asks for the DXF file and saves the map `makeDxf` builds (under the wait
// cursor) there; a failed save says why.
void ExportModelMapDxf(const std::function<QByteArray()>& makeDxf);

// The message for a flowpath grid file that is not there.
QString MissingFlowpathGridMessage(const QString& gridFile);

// Navy one-pixel circles and the names above the stations.
void DrawStationSymbolsAndLabels(QPainter& canvas, int symbolRadius, int labelOffset, bool showSymbols,
                                 bool showLabels, const TMapTransform& t, const std::vector<TMapStation>& stations,
                                 const TMapFont& labelFont);
// A maroon filled circle with a maroon ring of twice the radius.
void DrawSourceSymbol(QPainter& canvas, int radius, const TMapTransform& t, double x, double y);

// One pen and one target for the line routines.
struct TModelMapPen {
    QPainter* Canvas = nullptr;
    int Width = 1;
    TColor Color = 0;
    Qt::PenStyle Style = Qt::SolidLine;
    QByteArray* Dxf = nullptr;
    bool ToDxf = false;
};

// A segment through the pen: drawn, or written as a continuous DXF line of
// colour 0 and width 0.
void DrawMapSegment(const TModelMapPen& pen, const TMapTransform& t, double x1, double y1, double x2, double y2);
void WriteDxfSegment(QByteArray& F, double x1, double y1, double x2, double y2);

void DrawStraightFlowpath(const TModelMapPen& pen, double angle, double length, const TMapTransform& t, double x0,
                          double y0);
// The track, extended along its last segment up to `requiredLength`. A track
// of fewer than two points draws nothing.
void DrawFlowpathLine(const TModelMapPen& pen, double requiredLength, const TMapTransform& t,
                      const TMapPolyline& track);
void DrawContourLines(const TModelMapPen& pen, const TMapTransform& t, const std::vector<TMapPolyline>& lines);

// The track extended along its last segment when shorter than `length`
// (unchanged when it has fewer than two points or is long enough).
TMapPolyline ExtendTrack(const TMapPolyline& track, double length);
// The direction of the track at its start (0 without a first segment).
double TrackStartDirection(const TMapPolyline& track);

// Cell centres along a straight flowpath from (x0, y0).
std::vector<QPointF> StraightCellCentres(int N, double Lc, double angle, double x0, double y0);
// Cell centres at the arc lengths Lc/2 + j Lc of the (extended) track. False,
// after "ERROR - ISEG > NSEG; QuorvantisMapUtils.DrawVariableGrid", when the
// track runs out; also false for a track of fewer than two points.
bool VariableCellCentres(int N, double Lc, double length, const TMapPolyline& track, std::vector<QPointF>& centres);

// The nine points of one cell.
struct TCellOutline {
    QPointF Centre;
    QPointF MidLeft, MidRight;     // across the side direction
    QPointF BackMid, FrontMid;
    QPointF BackLeft, BackRight;   // back corners at b - pi/2 and b + pi/2
    QPointF FrontLeft, FrontRight; // front corners at f + pi/2 and f - pi/2
};
// The outline of cell i (0-based). `startDirection` serves a one-cell grid,
// which has no second centre: the flowpath's direction at the source.
TCellOutline ComputeCellOutline(const std::vector<QPointF>& centres, int i, double W, double Lc,
                                double startDirection);

// Both long sides of every cell; every cell end with `drawBlocks`, otherwise
// only the back of the first and the front of the last cell.
void DrawGridCells(const TModelMapPen& pen, const TMapTransform& t, const std::vector<TCellOutline>& cells,
                   bool drawBlocks);
void DrawStraightGrid(int N, bool drawBlocks, const TModelMapPen& pen, double W, double Lc, double angle,
                      double x0, double y0, const TMapTransform& t);
void DrawVariableGrid(int N, bool drawBlocks, const TModelMapPen& pen, double W, double Lc, double length,
                      const TMapPolyline& track, const TMapTransform& t);

// Cells filled by the interval of their concentration (clear without one),
// the long sides over them, a back end where the interval changes and the
// front end of the last cell. The DXF form writes the lines only.
void DrawConcGridCells(const TModelMapPen& pen, const TMapTransform& t, const std::vector<TCellOutline>& cells,
                       const TSTintervalList& intervals, int count, const std::vector<double>& conc);
void DrawStraightConcGrid(int N, const TModelMapPen& pen, double W, double Lc, double angle, double x0, double y0,
                          const TMapTransform& t, const TSTintervalList& intervals, int count,
                          const std::vector<double>& conc);
void DrawVariableConcGrid(int N, const TModelMapPen& pen, double W, double Lc, double length,
                          const TMapPolyline& track, const TMapTransform& t, const TSTintervalList& intervals,
                          int count, const std::vector<double>& conc);

// The legend's box metrics (device pixels): the gap from the frame's right
// edge to the boxes, the box width and height, the space between rows, the
// gap from a box to its text and the drop from the frame's top to the first
// box. The screen uses 10, 40, 15, 20, 20, 20, the printer twice these.
struct TLegendMetrics {
    int XOffset = 10, BoxWidth = 40, BoxHeight = 15, RowSpacing = 20, TextOffset = 20, YOffset = 20;
    TLegendMetrics Scaled(int factor) const
    {
        return {XOffset * factor,    BoxWidth * factor,   BoxHeight * factor,
                RowSpacing * factor, TextOffset * factor, YOffset * factor};
    }
};
// From the last interval to the first, one row per interval going down from
// the frame's top right corner (frameRight, frameTop): a box of the
// interval's colour outlined by a black one-pixel pen, and to its right
// "<Label> <unit>" centred on the box. The boxes keep left of rightLimit; when
// the rows would pass frameBottom they close up, but never closer than a box
// or a text is high (rows that still do not fit go on below).
void DrawIntervalLegend(QPainter& canvas, int frameRight, int frameTop, int frameBottom, int rightLimit,
                        const TLegendMetrics& m, const QFont& font, const QString& unitText,
                        const TSTintervalList& intervals, int count);
// A text centred on x, its top at y.
void DrawCenteredLabel(QPainter& canvas, const QString& text, const QFont& font, int x, int y);

// The map-extents dialog on the four extents; OK false (nothing changed) on
// Cancel or when a text is no number.
void EditModelMapExtents(double& xMin, double& xMax, double& yMin, double& yMax, bool& OK);

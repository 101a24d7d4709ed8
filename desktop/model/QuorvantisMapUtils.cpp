/*
 * Reads the model map's input files and draws its layers, either on a QPainter through a
 * TMapTransform or, through a TModelMapPen, as DXF line segments. The line file readers and
 * BuildModelStationList build polylines and station lists that the Draw routines then consume.
 * Every line routine ends in DrawMapSegment, which picks the canvas or the DXF buffer from the
 * pen. Grid drawing goes in three steps: cell centres (straight, or along a track lengthened by
 * ExtendTrack), outlines from ComputeCellOutline, then DrawGridCells or DrawConcGridCells.
 * Concentration intervals are built, coloured and looked up here for both the grid fill and the
 * legend.
 */
#include "QuorvantisMapUtils.h"

#include "DialogSeam.h"
#include "DxfUtils.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "MapExtentsForm.h"
#include "MapUtils.h"
#include "QuorvantisGlobals.h"
#include "WaitCursor.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

void MapExtentsInvalid(bool& result, double xMin, double xMax, double yMin, double yMax)
{
    // Negates MapExtentsUsable so callers get the answer through an out parameter.
    result = !MapExtentsUsable(xMin, xMax, yMin, yMax);
}

namespace {

// Blank-separated tokens of a text, line ends included.
class TTokens {
public:
    // Takes the whole buffer; pos_ only moves forward, so tokens are read once, in order.
    explicit TTokens(QByteArray bytes) : bytes_(std::move(bytes)) {}
    void SkipLine()
    {
        // Moves past the next newline, or to the end when there is none, so a last line without a
        // newline is skipped cleanly.
        const qsizetype end = bytes_.indexOf('\n', pos_);
        pos_ = end < 0 ? bytes_.size() : end + 1;
    }
    bool Next(QString& token)
    {
        // Every byte up to and including the space counts as a blank, so tabs, CR and LF separate
        // tokens just like spaces.
        while (pos_ < bytes_.size() && static_cast<unsigned char>(bytes_[pos_]) <= ' ')
            ++pos_;
        const qsizetype start = pos_;
        while (pos_ < bytes_.size() && static_cast<unsigned char>(bytes_[pos_]) > ' ')
            ++pos_;
        // At the end of the buffer start equals pos_, so the token comes out empty and Next
        // reports false.
        token = QString::fromLatin1(bytes_.constData() + start, pos_ - start);
        return !token.isEmpty();
    }
    bool Int(int& v)
    {
        QString t;
        // Fails both at the end of input and on a token that is no integer, so callers can chain
        // reads with &&.
        return Next(t) && TryStrToInt(t, v);
    }
    bool Real(double& v)
    {
        QString t;
        return Next(t) && TryStrToFloat(t, v);
    }

private:
    // Holds at most the bytes the caller read; a token cut off at the buffer's end is read as it
    // stands.
    QByteArray bytes_;
    // Index of the next unread byte; always between 0 and bytes_.size().
    qsizetype pos_ = 0;
};

} // namespace

bool GetGRDproperties(const QString& path, int& NX, int& NY, double& XMIN, double& XMAX, double& YMIN,
                      double& YMAX, double& ZMIN, double& ZMAX)
{
    // ResolveMapFile maps the given path to the file actually opened, while messages below still
    // quote the path as given.
    QFile file(ResolveMapFile(path));
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        // The header only: a few lines at the top of the file.
        TTokens t(file.read(64 * 1024));
        // The first line is skipped whole; the two counts and six reals follow as tokens, whatever
        // their line breaks.
        t.SkipLine();
        int nx = 0, ny = 0;
        double v[6] = {};
        // Each read runs only while ok holds, so the first bad or missing token stops the parsing.
        ok = t.Int(nx) && t.Int(ny);
        for (double& x : v)
            ok = ok && t.Real(x);
        // The outputs are written only after all eight values parse, so a partial header leaves
        // the caller's values untouched.
        if (ok) {
            NX = nx;
            NY = ny;
            XMIN = v[0];
            XMAX = v[1];
            YMIN = v[2];
            YMAX = v[3];
            ZMIN = v[4];
            ZMAX = v[5];
        }
    }
    if (!ok) {
        ShowMessage(QStringLiteral("ERROR - ") + path + QStringLiteral(" is not a valid ASCII-GRD file: ")
                    + QStringLiteral("QuorvantisMapUtils.GetGRDproperties."));
        // Only the two counts are zeroed on failure; the six extents keep whatever the caller
        // passed in.
        NX = NY = 0;
    }
    return ok;
}

void CheckModelBaseMapFiles(const QString& /*dxfFile*/, const QString& extFile, const QString& mapFile,
                            bool& baseMapDefined, double& xMin, double& xMax, double& yMin, double& yMax,
                            double margin)
{
    // Starts from an inverted range (min above max) before the station extents are taken.
    xMin = 1e30;
    xMax = -1e30;
    yMin = 1e30;
    yMax = -1e30;
    GetStationCoordExtents(xMin, xMax, yMin, yMax);
    // The margin widens the station extents only; the base map's extents below are merged in
    // afterwards without it.
    ExpandExtents(margin, xMin, xMax, yMin, yMax);
    // Without a base map the result is just the stations plus the margin, and the flag stays
    // false.
    if (!baseMapDefined)
        return;
    bool failed = false;
    if (!MapFileExists(extFile)) {
        ShowMessage(QStringLiteral("An error occurred in the DXF to EXT file translation."));
        failed = true;
    } else {
        TMapExtents e;
        // An EXT file that exists but cannot be read only shows a message; the extents stay at the
        // station values and the flag still depends on the MAP file.
        if (ReadExtentsFile(extFile, e)) {
            xMin = std::min(xMin, e.XMin);
            xMax = std::max(xMax, e.XMax);
            yMin = std::min(yMin, e.YMin);
            yMax = std::max(yMax, e.YMax);
        } else {
            ShowMessage(QStringLiteral("An error occurred while reading EXT file."));
        }
    }
    // The MAP file is checked only when the EXT step did not already fail, so at most one
    // translation error is shown.
    if (!failed && !MapFileExists(mapFile)) {
        ShowMessage(QStringLiteral("An error occurred in the DXF to MAP file translation."));
        failed = true;
    }
    baseMapDefined = !failed;
}

// ------------------------------------------------------------ concentration intervals

void BuildConcIntervals(int count, TColor firstColor, TColor lastColor, TSTintervalList& intervals, double step,
                        double max, double start)
{
    // The list is always rebuilt from scratch, so a count of 0 or less leaves it empty.
    intervals.clear();
    if (count <= 0)
        return;
    intervals.resize(static_cast<std::size_t>(count));
    double running = start;
    for (TSTintervalSpecs& s : intervals) {
        s.Low = running;
        // Each High is capped at max and becomes the next Low; e.g. start 0, step 10, max 25,
        // count 4 gives 0-10, 10-20, 20-25, 25-25.
        s.High = std::min(running + step, max);
        running = s.High;
        // Labels use the four-digit text form with padding trimmed, e.g. "0 to 10".
        s.Label = FloatToText4(s.Low).trimmed() + QStringLiteral(" to ") + FloatToText4(s.High).trimmed();
    }
    SetIntervalColors(intervals, count, firstColor, lastColor);
}

void SetIntervalColors(TSTintervalList& intervals, int count, TColor firstColor, TColor lastColor)
{
    // Colours only as many entries as both count and the list allow.
    const int n = std::min(count, static_cast<int>(intervals.size()));
    if (n <= 0)
        return;
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    SplitColorToRGB(firstColor, r1, g1, b1);
    SplitColorToRGB(lastColor, r2, g2, b2);
    // With n = 1 the same entry is set first to firstColor and then to lastColor, so lastColor
    // wins.
    intervals.front().Color = firstColor;
    intervals[static_cast<std::size_t>(n - 1)].Color = lastColor;
    for (int i = 1; i < n - 1; ++i) {
        auto part = [&](int first, int last) {
            // Steps evenly per channel and truncates; e.g. n = 5, red 0 to 255 gives 63, 127, 191
            // for entries 1 to 3.
            return first + static_cast<int>(std::trunc(static_cast<double>(last - first) / (n - 1) * i));
        };
        const int r = part(r1, r2), g = part(g1, g2), b = part(b1, b2);
        // Packs the channels as blue in the high byte and red in the low byte, the same layout
        // SplitColorToRGB reads them from.
        intervals[static_cast<std::size_t>(i)].Color = static_cast<TColor>((b << 16) | (g << 8) | r);
    }
}

bool GetIntervalColor(const TSTintervalList& intervals, int count, double value, TColor& color)
{
    // A negative index from FindConcInterval means no interval holds the value; color is then left
    // unchanged.
    const int k = FindConcInterval(intervals, count, value);
    if (k < 0)
        return false;
    color = intervals[static_cast<std::size_t>(k)].Color;
    return true;
}

// ------------------------------------------------------------ line files

namespace {

constexpr double Pi = 3.14159265358;
constexpr double HalfPi = 1.57079632679;

// An unreadable file gives an empty list, which both line readers treat as no data.
QList<QByteArray> FileLines(const QString& path)
{
    QFile file(ResolveMapFile(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting on LF alone leaves any CR at the line end; Fields drops it as whitespace.
    return file.readAll().split('\n');
}

QStringList Fields(const QByteArray& line)
{
    // Fields are split on any run of whitespace or commas, so "1.5, 2.0" and "1.5 2.0" read the
    // same.
    return QString::fromLatin1(line).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
}

bool ReadCount(const QByteArray& line, int& count)
{
    const QStringList f = Fields(line);
    // Only the first field counts; anything after it on the line (such as a contour level) is
    // ignored, and negative counts are rejected.
    return !f.isEmpty() && TryStrToInt(f.front(), count) && count >= 0;
}

bool ReadPoint(const QByteArray& line, QPointF& p)
{
    const QStringList f = Fields(line);
    double x = 0, y = 0;
    // Extra fields after x and y are ignored; a line with non-finite coordinates is treated as
    // damaged.
    if (f.size() < 2 || !TryStrToFloat(f[0], x) || !TryStrToFloat(f[1], y) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    p = QPointF(x, y);
    return true;
}

} // namespace

TMapPolyline ReadFlowpathLineFile(const QString& path)
{
    TMapPolyline points;
    const QList<QByteArray> lines = FileLines(path);
    int count = 0;
    // A missing or bad count line gives an empty track.
    if (lines.isEmpty() || !ReadCount(lines.front(), count))
        return points;
    // Reads at most count points and never past the last line; the first bad point ends the track,
    // keeping the points read before it.
    for (int k = 1; k <= count && k < lines.size(); ++k) {
        QPointF p;
        if (!ReadPoint(lines[k], p))
            break;
        points.push_back(p);
    }
    return points;
}

std::vector<TMapPolyline> ReadContourLineFile(const QString& path)
{
    std::vector<TMapPolyline> result;
    const QList<QByteArray> lines = FileLines(path);
    qsizetype k = 0;
    while (k < lines.size()) {
        // Blank lines between blocks are skipped, so a trailing newline or an empty spacer line
        // does not end the reading.
        if (lines[k].trimmed().isEmpty()) {
            ++k;
            continue;
        }
        int count = 0;
        // The first non-blank line that is no valid count ends the file's reading; the blocks
        // already read are kept.
        if (!ReadCount(lines[k], count))
            break;
        ++k;
        TMapPolyline line;
        bool damaged = false;
        // k advances with j, so after the loop it points at the line after the block's last point.
        for (int j = 0; j < count; ++j, ++k) {
            QPointF p;
            if (k >= lines.size() || !ReadPoint(lines[k], p)) {
                damaged = true;
                break;
            }
            line.push_back(p);
        }
        // A block is kept even when cut short or empty (count 0), so the result can hold empty or
        // partial polylines.
        result.push_back(std::move(line));
        // After a damaged block reading stops, since line positions no longer match the counts.
        if (damaged)
            break;
    }
    return result;
}

// ------------------------------------------------------------ stations

std::vector<TMapStation> BuildModelStationList(const QString& templateID)
{
    std::vector<TMapStation> list;
    pd::DbfTable stations, coords;
    // Both tables are opened before any use, and any failure gives an empty list.
    TableCloser closeStations{stations}, closeCoords{coords};
    if (!OpenTableInProject(stations, QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnID"))
        || !OpenTableInProject(coords, QStringLiteral("CRD00001.dbf"), QStringLiteral("ByStnID")))
        return list;

    // Adds the station at the current record of coords: records without valid coordinates are
    // skipped quietly, those whose ID is missing from STATIONS give a message naming the caller.
    auto add = [&](const QString& where) {
        double x = 0, y = 0;
        bool valid = false;
        GetCurrentStationCoords(coords, x, y, valid);
        if (!valid)
            return;
        const QString id = FieldText(coords, QStringLiteral("STN_ID"));
        if (!LocateField(stations, QStringLiteral("STN_ID"), id, true)) {
            ShowMessage(QStringLiteral("ERROR - ID ") + id + QStringLiteral(" not found in ")
                        + QStringLiteral("STATIONS.DBF: ") + where);
            return;
        }
        list.push_back({id, FieldText(stations, QStringLiteral("STN_NAME")), x, y});
    };

    const QString tid = templateID.trimmed();
    // An empty ID or the all-stations ID walks every record of the coordinates table instead of a
    // template table.
    if (tid.isEmpty() || tid == QLatin1String("00000")) {
        for (coords.first(); !coords.eof(); coords.next())
            add(QStringLiteral("QuorvantisMapUtils.DrawStationSymbolsAndLabels"));
        return list;
    }
    pd::DbfTable members;
    // The template table's name is built from the trimmed ID, e.g. "12" gives TMS12.dbf in the
    // project folder.
    SetTableProperties(members, ProjectFolder(), QStringLiteral("TMS") + tid + QStringLiteral(".dbf"), QString());
    if (!members.exists()) {
        ShowMessage(QStringLiteral("ERROR - Station Template Table TMS") + tid + QStringLiteral(".dbf does not exist."));
        return list;
    }
    bool openError = false;
    // OpenTable reports trouble through the flag; on error the list is returned empty without a
    // further message.
    OpenTable(members, openError);
    if (openError)
        return list;
    for (members.first(); !members.eof(); members.next()) {
        const QString id = FieldText(members, QStringLiteral("STN_ID"));
        // Positions coords on the member's record so that add reads that station's coordinates;
        // members missing there are reported and skipped.
        if (!LocateField(coords, QStringLiteral("STN_ID"), id, true)) {
            ShowMessage(QStringLiteral("ERROR - Station ID ") + id + QStringLiteral(" not found in ")
                        + QStringLiteral("Coordinates Table: ")
                        + QStringLiteral("QuorvantisMapUtils.DrawStationSymbolsAndLabels"));
            continue;
        }
        add(QStringLiteral("QuorvantisMapUtils.") + QStringLiteral("DrawStationSymbolsAndAngles"));
    }
    members.close();
    return list;
}

void LoadModelMapLayers(TBaseMap& baseMap, std::vector<TMapStation>& stations)
{
    // Reloads only when the global base map file differs from the loaded one, so repeated calls do
    // not reread the same file.
    if (ModelBaseMapDefined && baseMap.FileName != ModelBaseMapMapFile) {
        QString error;
        if (!baseMap.Load(ModelBaseMapMapFile, error))
            ShowMessage(error);
    }
    // Stations are always cleared, so turning off both labels and symbols leaves an empty list.
    stations.clear();
    if (ShowStnLabels || ShowStnSymbols)
        stations = BuildModelStationList(ModelMapStnTemplateID);
}

QByteArray ModelMapDxf(const TMapExtents& e, TPaintMessages& messages, const std::function<void(QByteArray&)>& draw)
{
    QByteArray F;
    // Unusable extents give an empty buffer with no header, which the caller can take as nothing
    // to draw.
    if (!MapExtentsUsable(e))
        return F;
    WriteDxfHeader(F, e.XMin, e.XMax, e.YMin, e.YMax);
    {
        // The scope covers only the draw callback, so the messages it collects are shown after
        // drawing but before the DXF end is written.
        TPaintMessageScope scope(messages);
        draw(F);
    }
    messages.ShowPending();
    WriteDxfEnd(F);
    return F;
}

void ExportModelMapDxf(const std::function<QByteArray()>& makeDxf)
{
    pd::FileDialog dialog(pd::FileDialogRequest::Mode::Save);
    bool ok = false;
    // The chosen file name is kept in the dialog; ok false means the user cancelled and nothing is
    // built.
    SelectDxfExportFile(RV_LastQuorvantisInputFile, ok, dialog);
    if (!ok)
        return;
    QByteArray F;
    {
        // The wait cursor lasts only while the DXF is built, so it is gone before a save error is
        // shown.
        WaitCursor wait;
        F = makeDxf();
    }
    QString error;
    if (!SaveDxfFile(dialog.fileName(), F, error))
        pd::showMessage(error);
}

QString MissingFlowpathGridMessage(const QString& gridFile)
{
    return QStringLiteral("GW Contours file (") + gridFile + QStringLiteral(") was not found.");
}

void DrawStationSymbolsAndLabels(QPainter& canvas, int symbolRadius, int labelOffset, bool showSymbols,
                                 bool showLabels, const TMapTransform& t, const std::vector<TMapStation>& stations,
                                 const TMapFont& labelFont)
{
    for (const TMapStation& s : stations) {
        if (showSymbols)
            DrawCircleSymbol(canvas, symbolRadius, 0x800000, s.X, s.Y, t, 0xFFFFFF, Qt::NoBrush);
        if (showLabels)
            DrawStationLabel(canvas, labelFont, s.Name, s.X, s.Y, t, 0.0, labelOffset);
    }
}

void DrawSourceSymbol(QPainter& canvas, int radius, const TMapTransform& t, double x, double y)
{
    // The inner circle is filled and the outer one, at twice the radius, is only an outline, both
    // in the same colour.
    DrawCircleSymbol(canvas, radius, 0x000080, x, y, t, 0x000080, Qt::SolidPattern);
    DrawCircleSymbol(canvas, 2 * radius, 0x000080, x, y, t, 0x000080, Qt::NoBrush);
}

// ------------------------------------------------------------ lines

void WriteDxfSegment(QByteArray& F, double x1, double y1, double x2, double y2)
{
    // Writes each segment with the fixed values 0, 1 and 0.0 passed to WriteDxfLine.
    WriteDxfLine(F, 0, 1, x1, y1, x2, y2, 0.0);
}

void DrawMapSegment(const TModelMapPen& pen, const TMapTransform& t, double x1, double y1, double x2, double y2)
{
    // With ToDxf set the canvas is never touched; a null Dxf buffer then writes nothing.
    if (pen.ToDxf) {
        if (pen.Dxf)
            WriteDxfSegment(*pen.Dxf, x1, y1, x2, y2);
        return;
    }
    if (!pen.Canvas)
        return;
    // The pen is set for each segment, so segments drawn with different pens between calls keep
    // their own colour, width and style.
    QPen p(TColorToQColor(pen.Color), pen.Width, pen.Style);
    pen.Canvas->setPen(p);
    pen.Canvas->drawLine(WorldToScreen(t, x1, y1), WorldToScreen(t, x2, y2));
}

void DrawStraightFlowpath(const TModelMapPen& pen, double angle, double length, const TMapTransform& t, double x0,
                          double y0)
{
    // The angle is in radians from the positive x axis; e.g. angle 0 and length 100 from (5, 5)
    // ends at (105, 5).
    DrawMapSegment(pen, t, x0, y0, x0 + length * std::cos(angle), y0 + length * std::sin(angle));
}

TMapPolyline ExtendTrack(const TMapPolyline& track, double length)
{
    TMapPolyline out = track;
    if (track.size() < 2)
        return out;
    double s = 0;
    // s is the track's total length as the sum of its segment lengths.
    for (std::size_t k = 1; k < track.size(); ++k)
        s += std::hypot(track[k].x() - track[k - 1].x(), track[k].y() - track[k - 1].y());
    if (s < length) {
        const QPointF& a = track[track.size() - 2];
        const QPointF& b = track.back();
        const double d = GetDirectionAngle(a.x(), b.x(), a.y(), b.y());
        // Adds one point along the last segment's direction, covering the shortfall; e.g. s = 5
        // and length = 12 puts the new point 7 beyond the last point.
        out.push_back(b + QPointF((length - s) * std::cos(d), (length - s) * std::sin(d)));
    }
    return out;
}

double TrackStartDirection(const TMapPolyline& track)
{
    if (track.size() < 2)
        return 0.0;
    // Uses only the first segment, so a turn further along does not change the result.
    return GetDirectionAngle(track[0].x(), track[1].x(), track[0].y(), track[1].y());
}

void DrawFlowpathLine(const TModelMapPen& pen, double requiredLength, const TMapTransform& t,
                      const TMapPolyline& track)
{
    // The track is lengthened first so the drawn line reaches requiredLength even when the run's
    // track ends short of it.
    const TMapPolyline line = ExtendTrack(track, requiredLength);
    if (line.size() < 2)
        return;
    for (std::size_t k = 1; k < line.size(); ++k)
        DrawMapSegment(pen, t, line[k - 1].x(), line[k - 1].y(), line[k].x(), line[k].y());
}

void DrawContourLines(const TModelMapPen& pen, const TMapTransform& t, const std::vector<TMapPolyline>& lines)
{
    // Lines with fewer than two points draw nothing; each segment goes through DrawMapSegment, so
    // contours also follow the pen's DXF choice.
    for (const TMapPolyline& line : lines)
        for (std::size_t k = 1; k < line.size(); ++k)
            DrawMapSegment(pen, t, line[k - 1].x(), line[k - 1].y(), line[k].x(), line[k].y());
}

// ------------------------------------------------------------ grid cells

std::vector<QPointF> StraightCellCentres(int N, double Lc, double angle, double x0, double y0)
{
    std::vector<QPointF> c;
    if (N <= 0)
        return c;
    const QPointF step(Lc * std::cos(angle), Lc * std::sin(angle));
    // The first centre lies half a cell past the origin; e.g. Lc = 10, angle 0, x0 = 0 gives
    // centres at x = 5, 15, 25.
    QPointF p = QPointF(x0, y0) + step / 2.0;
    for (int i = 0; i < N; ++i, p += step)
        c.push_back(p);
    return c;
}

bool VariableCellCentres(int N, double Lc, double length, const TMapPolyline& track, std::vector<QPointF>& centres)
{
    centres.clear();
    // The track is lengthened to `length` so that centres up to that arc length can fall on it.
    const TMapPolyline P = ExtendTrack(track, length);
    if (P.size() < 2)
        return false;
    std::vector<double> S(P.size(), 0.0);
    // S[k] holds the arc length from the start to point k, so S is non-decreasing.
    for (std::size_t k = 1; k < P.size(); ++k)
        S[k] = S[k - 1] + std::hypot(P[k].x() - P[k - 1].x(), P[k].y() - P[k - 1].y());
    std::size_t k = 0;
    for (int j = 0; j < N; ++j) {
        // Centre j sits at arc length Lc/2 + j Lc; since these grow with j, k only moves forward.
        const double c = Lc / 2.0 + j * Lc;
        // Finds the segment holding c; e.g. P = (0,0),(10,0),(10,10), Lc = 4: c = 10 stays on
        // segment 0, c = 14 moves to segment 1.
        while (S[k + 1] < c) {
            ++k;
            // Running past the last segment means the track is shorter than the centres need; all
            // centres found so far are dropped.
            if (k + 1 >= P.size()) {
                centres.clear();
                ShowMessage(QStringLiteral("ERROR - ISEG > NSEG; QuorvantisMapUtils.DrawVariableGrid"));
                return false;
            }
        }
        const double span = S[k + 1] - S[k];
        // A zero-length segment (repeated point) takes its start point instead of dividing by
        // zero; e.g. c = 14 over S = 10 to 20 gives f = 0.4, point (10, 4).
        const double f = span > 0 ? (c - S[k]) / span : 0.0;
        centres.push_back(P[k] + f * (P[k + 1] - P[k]));
    }
    return true;
}

TCellOutline ComputeCellOutline(const std::vector<QPointF>& c, int i, double W, double Lc, double startDirection)
{
    const int n = static_cast<int>(c.size());
    auto dir = [&](int from, int to) {
        return GetDirectionAngle(c[from].x(), c[to].x(), c[from].y(), c[to].y());
    };
    double b = 0, f = 0, s = 0;
    if (n == 1) {
        // A single cell has no neighbour to take a direction from, so the caller's start direction
        // is used for both ends and the sides.
        f = s = startDirection;
        b = f + Pi;
    } else if (i == 0) {
        f = s = dir(0, 1);
        b = f + Pi;
    } else if (i == n - 1) {
        // For the last cell b points back to the previous centre and the front faces the opposite
        // way.
        b = dir(i, i - 1);
        f = s = b - Pi;
    } else {
        b = dir(i, i - 1);
        f = dir(i, i + 1);
        // Equal directions to both neighbours would make the averaging below meaningless, so the
        // back direction is used for the sides.
        if (f == b) {
            s = b;
        } else {
            // bIn is the direction of travel into the cell (the back direction turned by pi); s
            // bisects it with the way out, e.g. b = pi, f = pi/2 gives bIn = 0 and s = pi/4.
            const double bIn = f < b ? b - Pi : b + Pi;
            s = (bIn + f) / 2.0;
        }
    }
    auto at = [](const QPointF& p, double d, double a) { return p + QPointF(d * std::cos(a), d * std::sin(a)); };
    TCellOutline o;
    o.Centre = c[i];
    // Mid points lie half the width either side of the centre, across the bisected side direction
    // s.
    o.MidLeft = at(c[i], W / 2.0, s + HalfPi);
    o.MidRight = at(c[i], W / 2.0, s - HalfPi);
    // The ends lie half a cell length back along b and forward along f, so a bent track gives
    // cells with angled ends.
    o.BackMid = at(c[i], Lc / 2.0, b);
    o.FrontMid = at(c[i], Lc / 2.0, f);
    // Back corners use b - pi/2 and b + pi/2 because b points backwards; the left corners thus
    // stay on the left of travel at both ends.
    o.BackLeft = at(o.BackMid, W / 2.0, b - HalfPi);
    o.BackRight = at(o.BackMid, W / 2.0, b + HalfPi);
    o.FrontLeft = at(o.FrontMid, W / 2.0, f + HalfPi);
    o.FrontRight = at(o.FrontMid, W / 2.0, f - HalfPi);
    return o;
}

namespace {

std::vector<TCellOutline> Outlines(const std::vector<QPointF>& centres, double W, double Lc, double startDirection)
{
    std::vector<TCellOutline> cells;
    // Every outline sees the whole centre list, because each cell's ends depend on its neighbours.
    for (int i = 0; i < static_cast<int>(centres.size()); ++i)
        cells.push_back(ComputeCellOutline(centres, i, W, Lc, startDirection));
    return cells;
}

void Segment(const TModelMapPen& pen, const TMapTransform& t, const QPointF& a, const QPointF& b)
{
    DrawMapSegment(pen, t, a.x(), a.y(), b.x(), b.y());
}

void LongSides(const TModelMapPen& pen, const TMapTransform& t, const TCellOutline& o)
{
    // Each long side is drawn as two segments through the mid point, so it bends with the track at
    // the cell's centre.
    Segment(pen, t, o.FrontLeft, o.MidLeft);
    Segment(pen, t, o.MidLeft, o.BackLeft);
    Segment(pen, t, o.FrontRight, o.MidRight);
    Segment(pen, t, o.MidRight, o.BackRight);
}

} // namespace

void DrawGridCells(const TModelMapPen& pen, const TMapTransform& t, const std::vector<TCellOutline>& cells,
                   bool drawBlocks)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TCellOutline& o = cells[i];
        LongSides(pen, t, o);
        // Without blocks only the first cell's back and the last cell's front are drawn, giving
        // one outline for the whole grid.
        if (drawBlocks || i == 0)
            Segment(pen, t, o.BackLeft, o.BackRight);
        if (drawBlocks || i + 1 == cells.size())
            Segment(pen, t, o.FrontLeft, o.FrontRight);
    }
}

void DrawStraightGrid(int N, bool drawBlocks, const TModelMapPen& pen, double W, double Lc, double angle,
                      double x0, double y0, const TMapTransform& t)
{
    // The straight grid passes its own angle as the start direction, which only a one-cell grid
    // uses.
    DrawGridCells(pen, t, Outlines(StraightCellCentres(N, Lc, angle, x0, y0), W, Lc, angle), drawBlocks);
}

void DrawVariableGrid(int N, bool drawBlocks, const TModelMapPen& pen, double W, double Lc, double length,
                      const TMapPolyline& track, const TMapTransform& t)
{
    std::vector<QPointF> centres;
    // A failed centre search draws nothing at all, not a partial grid.
    if (!VariableCellCentres(N, Lc, length, track, centres))
        return;
    DrawGridCells(pen, t, Outlines(centres, W, Lc, TrackStartDirection(track)), drawBlocks);
}

void DrawConcGridCells(const TModelMapPen& pen, const TMapTransform& t, const std::vector<TCellOutline>& cells,
                       const TSTintervalList& intervals, int count, const std::vector<double>& conc)
{
    // Starts at -2, which no FindConcInterval result matches, so the first cell's interval always
    // counts as new.
    int previous = -2;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TCellOutline& o = cells[i];
        // Cells beyond the given concentrations are looked up with NAN.
        const double value = i < conc.size() ? conc[i] : NAN;
        const int k = FindConcInterval(intervals, count, value);
        if (!pen.ToDxf && pen.Canvas) {
            QPolygon poly;
            // The fill polygon runs around all six edge points, so it follows the bent long sides
            // of the cell.
            for (const QPointF& p : {o.FrontLeft, o.MidLeft, o.BackLeft, o.BackRight, o.MidRight, o.FrontRight})
                poly << WorldToScreen(t, p.x(), p.y());
            // Fills without an outline; the cell's edges are drawn afterwards through the pen so
            // that DXF output gets the same lines.
            pen.Canvas->setPen(Qt::NoPen);
            if (k >= 0)
                pen.Canvas->setBrush(TColorToQColor(intervals[static_cast<std::size_t>(k)].Color));
            else
                pen.Canvas->setBrush(Qt::NoBrush);
            pen.Canvas->drawPolygon(poly);
            // The brush is reset so later drawing on the same canvas is not filled.
            pen.Canvas->setBrush(Qt::NoBrush);
        }
        LongSides(pen, t, o);
        // A back end is drawn only where the interval changes, so runs of cells in one interval
        // appear as one block.
        if (i == 0 || k != previous)
            Segment(pen, t, o.BackLeft, o.BackRight);
        if (i + 1 == cells.size())
            Segment(pen, t, o.FrontLeft, o.FrontRight);
        previous = k;
    }
}

void DrawStraightConcGrid(int N, const TModelMapPen& pen, double W, double Lc, double angle, double x0, double y0,
                          const TMapTransform& t, const TSTintervalList& intervals, int count,
                          const std::vector<double>& conc)
{
    // The straight form passes its angle as the start direction, as DrawStraightGrid does.
    DrawConcGridCells(pen, t, Outlines(StraightCellCentres(N, Lc, angle, x0, y0), W, Lc, angle), intervals, count,
                      conc);
}

void DrawVariableConcGrid(int N, const TModelMapPen& pen, double W, double Lc, double length,
                          const TMapPolyline& track, const TMapTransform& t, const TSTintervalList& intervals,
                          int count, const std::vector<double>& conc)
{
    std::vector<QPointF> centres;
    if (!VariableCellCentres(N, Lc, length, track, centres))
        return;
    // As in DrawVariableGrid, a track that runs out draws nothing.
    DrawConcGridCells(pen, t, Outlines(centres, W, Lc, TrackStartDirection(track)), intervals, count, conc);
}

// ------------------------------------------------------------ legend and labels

void DrawIntervalLegend(QPainter& canvas, int frameRight, int frameTop, int frameBottom, int rightLimit,
                        const TLegendMetrics& m, const QFont& font, const QString& unitText,
                        const TSTintervalList& intervals, int count)
{
    const int n = std::min(count, static_cast<int>(intervals.size()));
    if (n <= 0)
        return;
    // Keeps the boxes at least a box width left of rightLimit, even if that puts them over the
    // frame.
    const int left = std::min(frameRight + m.XOffset, rightLimit - m.BoxWidth);
    const int top = frameTop + m.YOffset;
    canvas.save();
    canvas.setFont(font);
    const QFontMetrics fm(font, canvas.device());
    // Rows close up to end above the frame's bottom, but never closer than a
    // box or a text is high.
    int pitch = m.BoxHeight + m.RowSpacing;
    // Packing happens only with more than one row and only when the full-pitch rows would pass
    // frameBottom.
    if (n > 1 && top + (n - 1) * pitch + m.BoxHeight > frameBottom)
        pitch = std::max({m.BoxHeight, fm.height(), (frameBottom - top - m.BoxHeight) / (n - 1)});
    int y = top;
    // Goes from the last interval to the first, so the last interval is drawn at the top.
    for (int i = n - 1; i >= 0; --i, y += pitch) {
        const TSTintervalSpecs& s = intervals[static_cast<std::size_t>(i)];
        // A zero-width pen gives a one-pixel outline regardless of any painter scaling.
        canvas.setPen(QPen(Qt::black, 0));
        canvas.setBrush(TColorToQColor(s.Color));
        canvas.drawRect(left, y, m.BoxWidth, m.BoxHeight);
        canvas.setPen(Qt::black);
        // The baseline sits half the ascent-minus-descent below the box's middle, which centres
        // the text vertically on the box.
        canvas.drawText(left + m.BoxWidth + m.TextOffset, y + m.BoxHeight / 2 + (fm.ascent() - fm.descent()) / 2,
                        s.Label + QStringLiteral(" ") + unitText);
    }
    canvas.restore();
}

void DrawCenteredLabel(QPainter& canvas, const QString& text, const QFont& font, int x, int y)
{
    canvas.save();
    canvas.setFont(font);
    const QFontMetrics fm(font, canvas.device());
    // Adding the ascent turns y from the text's top into the baseline drawText needs.
    canvas.drawText(x - fm.horizontalAdvance(text) / 2, y + fm.ascent(), text);
    canvas.restore();
}

void EditModelMapExtents(double& xMin, double& xMax, double& yMin, double& yMax, bool& OK)
{
    // OK is false from the start, so every early return below reports no change.
    OK = false;
    TMapExtentsForm form(pd::dialogParent());
    form.SetExtents({xMin, xMax, yMin, yMax});
    if (form.exec() != QDialog::Accepted)
        return;
    TMapExtents e;
    QString bad;
    // GetExtents names the first text that failed, which goes into the message; the extents stay
    // untouched.
    if (!form.GetExtents(e, bad)) {
        ShowMessage(bad + QStringLiteral(" is not a valid number."));
        return;
    }
    xMin = e.XMin;
    xMax = e.XMax;
    yMin = e.YMin;
    yMax = e.YMax;
    OK = true;
}

/*
 * Holds the shared geometry and drawing for the map views. It covers the world-to-screen transform
 * and fitting extents into a paint box, loading and drawing the binary base map, frames, titles,
 * symbols and rotated text, and radial diagrams drawn on screen or exported as DXF lines and text.
 * Fitting fills a TMapTransform and a TMapFrame, which later drawing and hit-testing reuse. The
 * radial-diagram code reads the global DiagramSpecs, AxisSpecs and SeriesSpecs arrays, indexed
 * from 1. Its geometry helpers return world coordinates so the screen and DXF paths share them.
 * ReadRadialDiagramLimits fills RadialDiagramAxisLimits, which the limit-based symbol categories
 * then compare against.
 */
#include "MapUtils.h"

#include "DialogSeam.h"
#include "DxfUtils.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"
#include "ProjectUtils.h"

#include <DbfTable.h>
#include "Units.h"

#include <BaseMapFormat.h>
#include <CaseFile.h>

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Device coordinates stay well inside what a painter handles.
constexpr double kDeviceLimit = 1.0e8;

// The pi of the escapement conversion.
constexpr double kEscapementPi = 3.14159265358;

// NaN becomes 0 and any other value, infinities included, is held to plus or minus 1e8, which lies
// well inside int range for the casts that follow.
double ClampDevice(double v)
{
    if (std::isnan(v))
        return 0.0;
    return std::clamp(v, -kDeviceLimit, kDeviceLimit);
}

// Truncates toward zero after clamping: -2.7 gives -2 and 2.7 gives 2.
int TruncDevice(double v)
{
    return static_cast<int>(std::trunc(ClampDevice(v)));
}

QColor Qc(TColor c)
{
    return TColorToQColor(c);
}

// Width 0 gives Qt's one-pixel cosmetic pen, and negative widths are raised to 0. Flat caps end a
// line at its end points instead of extending it.
QPen CosmeticPen(TColor color, int width)
{
    QPen pen(Qc(color));
    pen.setWidth(std::max(0, width));
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The rectangle the platform draws for (x1, y1)-(x2, y2), outline included:
// right and bottom edges excluded. (A stroked QRect covers one pixel more
// than its size.)
QRect PlatformRect(int x1, int y1, int x2, int y2)
{
    // Example: (10,20)-(30,25) gives QRect(10,20,19,4), which a one-pixel pen strokes over x
    // 10..29 and y 20..24, leaving out the right and bottom edges. A span of zero or one pixel
    // gives size 0.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    return QRect(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1));
}

} // namespace

// ------------------------------------------------------------ transform

int RoundHalfAway(double value)
{
    // std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Clamping first
    // keeps NaN and huge values in int range.
    return static_cast<int>(std::round(ClampDevice(value)));
}

void WorldToScreen(int& X, int& Y, double XOffset, double YOffset, double x, double y, double XMin, double YMax,
                   double Scale)
{
    // Screen y grows downward, so y is measured down from YMax. Example: Scale 2, XMin 100,
    // XOffset 50, x 110 gives X = (110 - 100) * 2 + 50 = 70.
    X = RoundHalfAway((x - XMin) * Scale + XOffset);
    Y = RoundHalfAway((YMax - y) * Scale + YOffset);
}

QPoint WorldToScreen(const TMapTransform& t, double x, double y)
{
    int X = 0, Y = 0;
    WorldToScreen(X, Y, t.XOffset, t.YOffset, x, y, t.XMin, t.YMax, t.Scale);
    return {X, Y};
}

double ScreenToWorldX(const TMapTransform& t, double p)
{
    // The unrounded inverse of WorldToScreen; it divides by Scale, so a zero scale yields infinity
    // or NaN.
    return (p - t.XOffset) / t.Scale + t.XMin;
}

double ScreenToWorldY(const TMapTransform& t, double q)
{
    return (t.YOffset - q) / t.Scale + t.YMax;
}

// All four bounds within 0.00001 of zero count as extents never set. Otherwise both ranges must be
// strictly positive, so equal or reversed bounds are rejected.
bool MapExtentsUsable(double xMin, double xMax, double yMin, double yMax)
{
    auto nearZero = [](double v) { return v > -0.00001 && v < 0.00001; };
    if (nearZero(xMin) && nearZero(xMax) && nearZero(yMin) && nearZero(yMax))
        return false;
    return xMin < xMax && yMin < yMax;
}

bool MapExtentsUsable(const TMapExtents& e)
{
    return MapExtentsUsable(e.XMin, e.XMax, e.YMin, e.YMax);
}

namespace {

// Fits the extents into a w x h box: extents taller than the box span its
// height from `top`, centred on `centreX`; wider ones span its width from
// `left`, centred on `centreY`.
bool FitExtentsInBox(double w, double h, double left, double top, double centreX, double centreY,
                     const TMapExtents& e, TMapTransform& t, TMapFrame& frame)
{
    // Both callers check MapExtentsUsable first, so dx and dy are positive here; a box with no
    // area still fails.
    if (w <= 0 || h <= 0)
        return false;
    const double dx = e.XMax - e.XMin;
    const double dy = e.YMax - e.YMin;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    TMapTransform r;
    // Compares aspect ratios. Extents that are relatively taller than the box take their scale
    // from the height and are centred horizontally; the rest take it from the width and are
    // centred vertically. Example: box 700 x 350, extents 100 x 100: 1 >= 0.5, so Scale 3.5 and
    // XOffset = centreX - 175.
    if (dy / dx >= h / w) {
        r.Scale = h / dy;
        r.XOffset = centreX - 0.5 * dx * r.Scale;
        r.YOffset = top;
    } else {
        r.Scale = w / dx;
        r.XOffset = left;
        r.YOffset = centreY - 0.5 * dy * r.Scale;
    }
    // Only XMin and YMax are kept because WorldToScreen measures from the top-left corner of the
    // extents.
    r.XMin = e.XMin;
    r.YMax = e.YMax;
    t = r;
    // The frame is the fitted map rectangle in whole device pixels; PointInFrame and the margin
    // painters rely on it.
    frame.Left = TruncDevice(r.XOffset);
    frame.Top = TruncDevice(r.YOffset);
    frame.Right = TruncDevice(dx * r.Scale + r.XOffset);
    frame.Bottom = TruncDevice(dy * r.Scale + r.YOffset);
    return true;
}

} // namespace

bool FitMapExtents(int W, int H, double F, const TMapExtents& e, TMapTransform& t, TMapFrame& frame)
{
    if (!MapExtentsUsable(e))
        return false;
    // F is the share of the paint area the map may use, with equal margins on both sides: F 0.7
    // and W 1000 give a 700-pixel box starting at x 150.
    return FitExtentsInBox(std::trunc(F * W), std::trunc(F * H), (1.0 - F) / 2.0 * W, (1.0 - F) / 2.0 * H, 0.5 * W,
                           0.5 * H, e, t, frame);
}

bool FitStreamtubeMapExtents(int W, int H, const TMapExtents& e, TMapTransform& t, TMapFrame& frame)
{
    if (!MapExtentsUsable(e))
        return false;
    // Streamtube maps use a box 55% wide and 70% high, starting 15% in from the left and top. It
    // is centred on that box, not on the whole width.
    return FitExtentsInBox(std::trunc(0.55 * W), std::trunc(0.7 * H), 0.15 * W, 0.15 * H, 0.5 * 0.55 * W + 0.15 * W,
                           0.5 * H, e, t, frame);
}

// ------------------------------------------------------------ base map

TColor BaseMapColor(int32_t index)
{
    // Maps the colour index stored in each record to a TColor; indices outside 1..9 give the same
    // value as index 7.
    switch (index) {
    case 1: return 0x0000FF;
    case 2: return 0x000080;
    case 3: return 0x008000;
    case 4: return 0x800000;
    case 5: return 0xFF0000;
    case 6: return 0x800080;
    case 7: return 0x000000;
    case 8: return 0x808080;
    case 9: return 0x000080;
    default: return 0x000000;
    }
}

void TBaseMap::Clear()
{
    // Load and Parse call this first, so a failed load leaves no records from an earlier file.
    FileName.clear();
    Records.clear();
    RecordCount = 0;
}

bool TBaseMap::Load(const QString& mapFileName, QString& error)
{
    Clear();
    // The name is resolved case-insensitively before opening, while messages quote the name as
    // given.
    QFile file(ResolveMapFile(mapFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The base map file ") + mapFileName + QStringLiteral(" could not be opened.");
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A read error after a successful open gets its own message, apart from a file that cannot be
    // opened.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("The base map file ") + mapFileName + QStringLiteral(" could not be read.");
        return false;
    }
    return Parse(bytes, mapFileName, error);
}

bool TBaseMap::Parse(const QByteArray& bytes, const QString& mapFileName, QString& error)
{
    Clear();
    const char* data = bytes.constData();
    const qint64 size = bytes.size();
    qint64 pos = 0;
    // Records collect in a local vector and are moved in only at the end, so a damaged file leaves
    // the map empty instead of half loaded.
    std::vector<TBaseMapRecord> records;
    int count = 0;
    // Builds the message with the byte offset where the bad record starts and returns false, so
    // each failing branch can return its result directly.
    auto damaged = [&](qint64 at, const QString& why) {
        error = QStringLiteral("The base map file ") + mapFileName + QStringLiteral(" is damaged (")
                + why + QStringLiteral(" at byte ") + QString::number(at)
                + QStringLiteral(") - the base map is not drawn.");
        return false;
    };
    const auto cutShort = [&](qint64 at) { return damaged(at, QStringLiteral("a record is cut short")); };
    // Every record begins with a head holding two ints, the kind and the colour index; a file that
    // ends inside a head is damaged.
    while (pos < size) {
        const qint64 start = pos;
        if (size - pos < qint64(basemap::kHeadBytes))
            return cutShort(start);
        TBaseMapRecord r;
        r.Kind = basemap::getInt(data + pos);
        r.Color = basemap::getInt(data + pos + basemap::kIntBytes);
        pos += basemap::kHeadBytes;
        // Kinds other than text have a fixed size from fixedRecordBytes. Line and circle records
        // are kept; any other fixed kind is skipped but still counted.
        if (r.Kind != basemap::kText) {
            const qint64 payload = qint64(basemap::fixedRecordBytes(r.Kind) - basemap::kHeadBytes);
            if (size - pos < payload)
                return cutShort(start);
            const char* p = data + pos;
            if (r.Kind == basemap::kLine) {
                r.X1 = basemap::getReal(p + basemap::kLineX1);
                r.Y1 = basemap::getReal(p + basemap::kLineY1);
                r.X2 = basemap::getReal(p + basemap::kLineX2);
                r.Y2 = basemap::getReal(p + basemap::kLineY2);
                records.push_back(r);
            } else if (r.Kind == basemap::kCircle) {
                r.X1 = basemap::getReal(p + basemap::kCircleX);
                r.Y1 = basemap::getReal(p + basemap::kCircleY);
                r.Radius = basemap::getReal(p + basemap::kCircleRadius);
                records.push_back(r);
            }
            // pos moves past the whole payload even for skipped kinds, keeping the records that
            // follow aligned.
            pos += payload;
        } else {
            // A text record has a lead holding position and byte count, then n text bytes, then a
            // tail holding height and rotation.
            if (size - pos < qint64(basemap::kTextLeadBytes))
                return cutShort(start);
            r.X1 = basemap::getReal(data + pos + basemap::kTextX);
            r.Y1 = basemap::getReal(data + pos + basemap::kTextY);
            const int32_t n = basemap::getInt(data + pos + basemap::kTextCount);
            pos += basemap::kTextLeadBytes;
            // A negative count would move pos backwards, so it ends the parse as damage.
            if (n < 0)
                return damaged(start, QStringLiteral("a text has a negative length"));
            if (size - pos < qint64(n) + qint64(basemap::kTextTailBytes))
                return damaged(start, QStringLiteral("a text runs past the end of the file"));
            // The text is cut at its first NUL byte and then to MaxBaseMapTextLength bytes, while
            // pos still moves by the full n.
            QByteArray text(data + pos, n);
            const qsizetype zero = text.indexOf('\0');
            if (zero >= 0)
                text.truncate(zero);
            if (text.size() > MaxBaseMapTextLength)
                text.truncate(MaxBaseMapTextLength);
            r.Text = text;
            pos += n;
            r.Height = basemap::getReal(data + pos + basemap::kTextHeight);
            r.Rotation = basemap::getReal(data + pos + basemap::kTextRotation);
            pos += basemap::kTextTailBytes;
            records.push_back(std::move(r));
        }
        // count includes every record read, kept or not, so RecordCount can be larger than
        // Records.size().
        ++count;
    }
    Records = std::move(records);
    RecordCount = count;
    FileName = mapFileName;
    return true;
}

void DrawBaseMap(const TBaseMap& map, QPainter& canvas, int RadiusNumerator, const TMapTransform& t,
                 double RadiusDenominator, const QFont& textFont, const QColor& textColor)
{
    // save and restore keep the pen and font changes below from reaching the caller's later
    // drawing.
    canvas.save();
    for (const TBaseMapRecord& r : map.Records) {
        switch (r.Kind) {
        // Kinds 0, 2 and 4 draw a line, a circle and a text; any other kind draws nothing.
        case 0: {
            canvas.setPen(CosmeticPen(BaseMapColor(r.Color), 0));
            canvas.drawLine(WorldToScreen(t, r.X1, r.Y1), WorldToScreen(t, r.X2, r.Y2));
            break;
        }
        case 2: {
            const QPoint c = WorldToScreen(t, r.X1, r.Y1);
            // The radius in pixels is Radius * RadiusNumerator / RadiusDenominator, truncated.
            // Example: radius 5, numerator 700, denominator 1000 gives 3.
            const int R = TruncDevice(r.Radius * RadiusNumerator / RadiusDenominator);
            canvas.setPen(CosmeticPen(BaseMapColor(r.Color), 0));
            canvas.drawEllipse(PlatformRect(c.x() - R, c.y() - R, c.x() + R, c.y() + R));
            break;
        }
        case 4: {
            const QString text = QString::fromLatin1(r.Text).trimmed();
            const QPoint p = WorldToScreen(t, r.X1, r.Y1);
            // The text height is measured across the baseline. A point 1.2 x Height away at
            // rotation + 90 degrees is mapped, and its pixel distance from the anchor, capped at
            // 10000, becomes the font's pixel size.
            const double a = r.Rotation + M_PI / 2;
            const QPoint q = WorldToScreen(t, r.X1 + 1.2 * r.Height * std::cos(a), r.Y1 + 1.2 * r.Height * std::sin(a));
            const double dist = std::hypot(double(q.x() - p.x()), double(q.y() - p.y()));
            const int h = TruncDevice(std::min(dist, 10000.0));
            QFont f = textFont;
            // A height that truncates to 0 pixels keeps textFont's own size.
            if (h > 0)
                f.setPixelSize(h);
            canvas.setFont(f);
            canvas.setPen(textColor);
            if (!text.isEmpty())
                TextOutRotated(canvas, p.x(), p.y(), text, AngleToEscapement(r.Rotation));
            break;
        }
        default: break;
        }
    }
    canvas.restore();
}

QString BaseMapExtFileName(const QString& dxfPath)
{
    // Only the file name is searched for a dot, so a dot in a directory name is ignored. Example:
    // /a.b/map.dxf gives /a.b/map.EXT, and a name without a dot gets .EXT appended.
    const QString t = dxfPath.trimmed();
    const QFileInfo info(t);
    const int dot = info.fileName().lastIndexOf(QLatin1Char('.'));
    QString base = t;
    if (dot >= 0)
        base = t.left(t.size() - (info.fileName().size() - dot));
    return base + QStringLiteral(".EXT");
}

QString BaseMapMapFileName(const QString& dxfPath)
{
    // Chops the four characters of ".EXT" and appends ".MAP", so both derived names share one
    // base.
    QString ext = BaseMapExtFileName(dxfPath);
    ext.chop(4);
    return ext + QStringLiteral(".MAP");
}

bool MapFileExists(const QString& path)
{
    // A blank path counts as missing without a file-system lookup.
    if (path.trimmed().isEmpty())
        return false;
    return pd::fileExistsNoCase(path.toStdString());
}

QString ResolveMapFile(const QString& path)
{
    return QString::fromStdString(pd::resolveFileNoCase(path.toStdString()));
}

bool ReadExtentsFile(const QString& extName, TMapExtents& e)
{
    QFile file(ResolveMapFile(extName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    double v[4];
    // Reads four lines in file order, one number each. Running out of lines, or a line that does
    // not convert, returns false and leaves e untouched.
    for (double& x : v) {
        if (file.atEnd())
            return false;
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (!TryStrToFloat(line, x))
            return false;
    }
    e = {v[0], v[1], v[2], v[3]};
    return true;
}

void CheckBaseMapFiles(bool& OK, const QString& DxfName, const QString& ExtName, const QString& MapName,
                       TBaseMap* parsed)
{
    // OK and parsed are reset first, so every early return reports failure with no map.
    OK = false;
    if (parsed)
        parsed->Clear();
    // A blank DXF name fails without a message; a named file that is missing asks for a new name.
    if (!MapFileExists(DxfName)) {
        if (!DxfName.trimmed().isEmpty())
            pd::showMessage(DxfName + QStringLiteral(" was not found - please ")
                            + QStringLiteral("enter new Base Map filename."));
        return;
    }
    if (!MapFileExists(ExtName)) {
        pd::showMessage(QStringLiteral("An error occurred in the DXF to EXT file translation."));
        return;
    }
    TMapExtents e;
    const bool extentsRead = ReadExtentsFile(ExtName, e);
    // This message comes before the MAP check, so a missing MAP file is still reported even when
    // the extents failed.
    if (!extentsRead)
        pd::showMessage(QStringLiteral("An error occurred while reading EXT file."));
    if (!MapFileExists(MapName)) {
        pd::showMessage(QStringLiteral("An error occurred in the DXF to MAP file translation."));
        return;
    }
    // A conversion whose extents cannot be read is no usable base map.
    if (!extentsRead)
        return;
    TBaseMap map;
    QString error;
    if (!map.Load(MapName, error)) {
        pd::showMessage(error);
        return;
    }
    if (parsed)
        *parsed = std::move(map);
    OK = true;
}

// ------------------------------------------------------------ drawing

int FontHeight(const QFont& font, const QPainter& canvas)
{
    // Returns the positive pixel size if the font has one. Otherwise it returns the point size
    // converted to pixels at the device's logical DPI (96 without a device), negated. Example: 12
    // pt at 96 DPI gives -16.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const int dpi = canvas.device() ? canvas.device()->logicalDpiY() : 96;
    return -static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
}

int AngleToEscapement(double radians)
{
    // Escapement is in tenths of a degree: 0.5 rad gives round(0.5 * 180 / pi * 10) = 286.
    return RoundHalfAway(radians * 180.0 / kEscapementPi * 10.0);
}

void TextOutRotated(QPainter& canvas, int x, int y, const QString& text, int escapement)
{
    const QFontMetrics fm(canvas.font(), canvas.device());
    if (escapement == 0) {
        // (x, y) is the top-left of the text, while drawText expects the baseline, so the ascent
        // is added.
        canvas.drawText(x, y + fm.ascent(), text);
        return;
    }
    canvas.save();
    canvas.translate(x, y);
    // With y growing downward, Qt's positive rotation turns clockwise on screen, so the escapement
    // is negated to turn the text counter-clockwise.
    canvas.rotate(-escapement / 10.0);
    canvas.drawText(0, fm.ascent(), text);
    canvas.restore();
}

void DrawFilledRectangle(QPainter& canvas, TColor PenColor, TColor BrushColor, int X1, int Y1, int X2, int Y2,
                         int PenWidth)
{
    canvas.setPen(CosmeticPen(PenColor, PenWidth));
    canvas.setBrush(QBrush(Qc(BrushColor), Qt::SolidPattern));
    canvas.drawRect(PlatformRect(X1, Y1, X2, Y2));
}

void DrawMapFrameAndMargins(QPainter& canvas, int AreaLeft, int AreaTop, int AreaRight, int AreaBottom,
                            const TMapFrame& f, TColor FramePenColor, TColor MaskColor, int FramePenWidth)
{
    // Four mask rectangles cover everything outside the frame: full-height strips on the left and
    // right, and the top and bottom pieces between them. This hides drawing that spills past the
    // frame, and the outline is drawn over the masks last.
    canvas.setPen(CosmeticPen(MaskColor, 0));
    canvas.setBrush(QBrush(Qc(MaskColor), Qt::SolidPattern));
    canvas.drawRect(PlatformRect(AreaLeft, AreaTop, f.Left, AreaBottom));
    canvas.drawRect(PlatformRect(f.Left, AreaTop, f.Right, f.Top));
    canvas.drawRect(PlatformRect(f.Right, AreaTop, AreaRight, AreaBottom));
    canvas.drawRect(PlatformRect(f.Left, f.Bottom, f.Right, AreaBottom));
    DrawMapFrame(canvas, f.Left, f.Top, f.Right, f.Bottom, FramePenColor, FramePenWidth);
}

void DrawMapFrame(QPainter& canvas, int X1, int Y1, int X2, int Y2, TColor PenColor, int PenWidth)
{
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(CosmeticPen(PenColor, PenWidth));
    canvas.drawRect(PlatformRect(X1, Y1, X2, Y2));
}

namespace {

void DrawTitleAt(QPainter& canvas, const QString& Title, const TMapFont& font, int DrawingWidth, double top)
{
    canvas.setFont(font.Font);
    canvas.setPen(font.Color);
    const QFontMetrics fm(font.Font, canvas.device());
    // The width of the untrimmed title is centred on the drawing. y is top plus half the font
    // height, which lies above top when FontHeight is negative.
    const int x = DrawingWidth / 2 - fm.horizontalAdvance(Title) / 2;
    const int y = TruncDevice(top) + FontHeight(font.Font, canvas) / 2;
    TextOutRotated(canvas, x, y, Title.trimmed());
}

} // namespace

void DrawMapTitle(QPainter& canvas, const QString& Title, const TMapFont& font, int DrawingWidth, double,
                  double TopMargin)
{
    // On screen the title is centred vertically in a band of the given height, here half of
    // TopMargin.
    DrawTitleAt(canvas, Title, font, DrawingWidth, TopMargin / 2);
}

void DrawPrintedMapTitle(QPainter& canvas, const QString& Title, const TMapFont& font, int DrawingWidth, double,
                         double TopMargin)
{
    // The printed title uses TopMargin as given; PrintMapLayers passes half the frame top.
    DrawTitleAt(canvas, Title, font, DrawingWidth, TopMargin);
}

void DrawCircleSymbol(QPainter& canvas, int Radius, TColor PenColor, double x, double y, const TMapTransform& t,
                      TColor BrushColor, Qt::BrushStyle BrushStyle)
{
    const QPoint c = WorldToScreen(t, x, y);
    canvas.setPen(CosmeticPen(PenColor, 0));
    canvas.setBrush(QBrush(Qc(BrushColor), BrushStyle));
    // Radius is in pixels, so the circle keeps its size at every zoom. The brush is cleared
    // afterwards so later shapes are not filled.
    canvas.drawEllipse(PlatformRect(c.x() - Radius, c.y() - Radius, c.x() + Radius, c.y() + Radius));
    canvas.setBrush(Qt::NoBrush);
}

void DrawStationLabel(QPainter& canvas, const TMapFont& font, const QString& Text, double x, double y,
                      const TMapTransform& t, double Angle, int Offset)
{
    canvas.setFont(font.Font);
    canvas.setPen(font.Color);
    const QPoint p = WorldToScreen(t, x, y);
    const int H = FontHeight(font.Font, canvas);
    int Y = p.y();
    // Both branches put the text top Offset plus the font's pixel height above the point; a
    // negative H already points up, so it is added.
    if (H < 0)
        Y = Y + H - Offset;
    else
        Y = Y - Offset - H;
    TextOutRotated(canvas, p.x(), Y, Text, AngleToEscapement(Angle));
}

// ------------------------------------------------------------ layers

bool PaintMapLayers(QPainter& p, int W, int H, const TMapExtents& e, const TMapLayers& layers, TMapTransform& t,
                    TMapFrame& f)
{
    // The order matters. Paint a white background, then the layer under the base map, the base
    // map, and the contents, re-masking the margins after the base map and after the contents so
    // nothing shows outside the frame. The title and the outer border come last.
    if (!FitMapExtents(W, H, 0.7, e, t, f))
        return false;
    DrawFilledRectangle(p, clBlack, clWhite, 0, 0, W, H, 0);
    if (layers.UnderBaseMap)
        layers.UnderBaseMap(p, t);
    if (layers.BaseMap) {
        // The radius ratio is the pixel width of the fitted box over the world width of the
        // extents.
        DrawBaseMap(*layers.BaseMap, p, static_cast<int>(std::trunc(0.7 * W)), t, e.XMax - e.XMin,
                    layers.BaseMapTextFont.Font, layers.BaseMapTextFont.Color);
        DrawMapFrameAndMargins(p, 0, 0, W, H, f, clBlack, clWhite, 0);
    }
    if (layers.Contents)
        layers.Contents(p, t);
    DrawMapFrameAndMargins(p, 0, 0, W, H, f, clBlack, clWhite, 0);
    // t.YOffset is the top of the fitted box, so the title is centred in the margin above the map.
    DrawMapTitle(p, layers.Title, layers.TitleFont, W, t.Scale, t.YOffset);
    DrawMapFrame(p, 0, 0, W, H, clBlack, 0);
    return true;
}

bool PrintMapLayers(QPainter& p, int W, int H, const TMapExtents& e, const TMapLayers& layers, TMapTransform& t,
                    TMapFrame& f)
{
    if (!FitMapExtents(W, H, 0.7, e, t, f))
        return false;
    p.save();
    // Printing clips to the frame instead of masking, then draws the margins and a frame with pen
    // width 5 after the clip is lifted.
    p.setClipRect(QRect(QPoint(f.Left, f.Top), QPoint(f.Right, f.Bottom)));
    if (layers.UnderBaseMap)
        layers.UnderBaseMap(p, t);
    if (layers.BaseMap)
        DrawBaseMap(*layers.BaseMap, p, static_cast<int>(std::trunc(0.7 * W)), t, e.XMax - e.XMin,
                    layers.BaseMapTextFont.Font, layers.BaseMapTextFont.Color);
    if (layers.Contents)
        layers.Contents(p, t);
    p.restore();
    DrawMapFrameAndMargins(p, 0, 0, W, H, f, clBlack, clWhite, 5);
    // Half the frame top is passed as the title's top.
    DrawPrintedMapTitle(p, layers.Title, layers.TitleFont, W, t.Scale, f.Top / 2.0);
    return true;
}

double ScreenPixelScale(const QPainter& p)
{
    const QPaintDevice* d = p.device();
    // Device pixels per 96-DPI pixel, never below 1: a 192-DPI device gives 2, and one without a
    // device gives 1.
    return d ? std::max(1.0, d->logicalDpiX() / 96.0) : 1.0;
}

int AtLeastScreenSize(int size, double screenSize, const QPainter& p)
{
    // Example: size 3, screenSize 2 on a 192-DPI device gives max(3, 4) = 4.
    return std::max(size, static_cast<int>(std::lround(screenSize * ScreenPixelScale(p))));
}

// ------------------------------------------------------------ axis geometry

double GetTickAngle(double Angle)
{
    // Ticks point a quarter turn clockwise from the axis for angles below 89 degrees or from 269
    // degrees on, and counter-clockwise for the rest.
    constexpr double halfPi = 1.57079632679;
    const double d = Angle * 180.0 / kEscapementPi;
    if (d < 89.0 || d >= 269.0)
        return Angle - halfPi;
    return Angle + halfPi;
}

QString FormatAxisValue(bool LogScale, double Value)
{
    if (LogScale) {
        double v = 0.0;
        // A log axis shows 10^Value, rounded by formatting it in exponent form and parsing it
        // back. If that text does not parse, the unrounded power is used.
        if (!TryStrToFloat(FloatToStrF(std::pow(10.0, Value), ffExponent, 1, 2), v))
            v = std::pow(10.0, Value);
        return FloatToStrF(v, ffGeneral, 6, 2).trimmed();
    }
    return FloatToStr(Value).trimmed();
}

double AxisValueToDistance(double TotalLength, double LeadLength, double Direction, double EndValue,
                           double StartValue, double Value)
{
    // Gives the distance of a value from the diagram centre: the first LeadLength stays empty and
    // the rest spans Start to End. Example, Direction 1: Total 10, Lead 2, Start 0, End 100, Value
    // 50 gives 2 + 0.5 * 8 = 6.
    if (Direction > 0)
        return LeadLength + (Value - StartValue) / (Direction * (EndValue - StartValue)) * (TotalLength - LeadLength);
    return TotalLength - (TotalLength - LeadLength) * (Value - EndValue) / (Direction * (EndValue - StartValue));
}

void AxisPoint(double& X, double& Y, double Angle, double Distance)
{
    X = std::cos(Angle) * Distance;
    Y = std::sin(Angle) * Distance;
}

void AxisTickPoints(double& X1, double& Y1, double& X2, double& Y2, double TickLength, double TickAngle,
                    double AxisAngle, double Distance)
{
    AxisPoint(X1, Y1, AxisAngle, Distance);
    X2 = X1 + std::cos(TickAngle) * TickLength;
    Y2 = Y1 + std::sin(TickAngle) * TickLength;
}

// ------------------------------------------------------------ radial diagrams

std::array<double, MaxDiagramAxes + 1> RadialDiagramAxisLimits = [] {
    // Every entry starts at -1, which fails the Limit > 0 tests in RadialDiagramSymbolValue, so an
    // axis with no limit marks nothing in those categories.
    std::array<double, MaxDiagramAxes + 1> a{};
    a.fill(-1.0);
    return a;
}();

std::vector<double> AxisTickWalk(const TAxisSpec& a, double Unit)
{
    std::vector<double> ticks;
    // A step that is not positive or not finite, or bounds that are not finite, give no ticks; at
    // most MaxAxisTicks are produced.
    if (!(Unit > 0.0) || !std::isfinite(Unit) || !std::isfinite(a.StartValue) || !std::isfinite(a.EndValue))
        return ticks;
    const bool up = a.Direction > 0;
    // v = Start + n Unit avoids drift and ends even when Unit is tiny.
    for (int n = 0; n < MaxAxisTicks; ++n) {
        const double v = up ? a.StartValue + n * Unit : a.StartValue - n * Unit;
        // The negated comparisons also stop on NaN. Example: Start 0, End 1, Unit 0.25, upward
        // gives 0, 0.25, 0.5, 0.75, 1.
        if (up ? !(v <= a.EndValue) : !(v >= a.EndValue))
            break;
        ticks.push_back(v);
    }
    return ticks;
}

std::vector<double> AxisLogMinorTicks(const TAxisSpec& a)
{
    std::vector<double> ticks;
    if (!std::isfinite(a.StartValue) || !std::isfinite(a.EndValue))
        return ticks;
    const bool up = a.Direction > 0;
    for (int n = 0; n < MaxAxisTicks / 10; ++n) {
        // For each decade k, the marks log10(j * 10^k) for j 1..10 are produced, and j = 10 lands
        // on the next decade's first mark. Upward, decades run from Start to End - 1; downward,
        // from Start - 1 to End.
        const double k = up ? a.StartValue + n : a.StartValue - 1 - n;
        if (up ? !(k <= a.EndValue - 1) : !(k >= a.EndValue))
            break;
        for (int j = 1; j <= 10; ++j)
            ticks.push_back(std::log10(std::pow(10.0, k) * j));
    }
    return ticks;
}

double GetDiagramNonDetectValue(double Value, int AxisIndex, int Rule)
{
    // Zero, positive, NaN and NMConcValue values pass through unchanged; only negative values
    // count as non-detects here.
    if (!(Value < 0) || Value == NMConcValue)
        return Value;
    // Rule 2 plots half of |Value| and rule 3 the full |Value|. Any other rule plots at the axis's
    // low end (StartValue when increasing, EndValue otherwise), raised to 10^v on log axes.
    if (Rule == 2)
        return std::fabs(Value) * 0.5;
    if (Rule == 3)
        return std::fabs(Value);
    const TAxisSpec& a = AxisSpecs[std::clamp(AxisIndex, 1, MaxDiagramAxes)];
    const double v = a.Direction > 0 ? a.StartValue : a.EndValue;
    return a.LogScale ? std::pow(10.0, v) : v;
}

void GetLabelAlignment(double d, int& HAlign, int& VAlign)
{
    // d is in degrees. Bands of plus or minus 5 around 0, 90, 180 and 270 centre the label on that
    // side, and the ranges between pick a corner. Example: 45 gives HAlign 0, VAlign 0.
    if (d <= 5) { HAlign = 0; VAlign = 1; }
    else if (d <= 85) { HAlign = 0; VAlign = 0; }
    else if (d <= 95) { HAlign = 1; VAlign = 0; }
    else if (d <= 175) { HAlign = 2; VAlign = 0; }
    else if (d <= 185) { HAlign = 2; VAlign = 1; }
    else if (d <= 265) { HAlign = 2; VAlign = 2; }
    else if (d <= 275) { HAlign = 1; VAlign = 2; }
    else if (d <= 355) { HAlign = 0; VAlign = 2; }
    else { HAlign = 0; VAlign = 1; }
}

// Moves the anchor by the alignment codes: VAlign 0 moves down a full H and 1 half of it; HAlign 1
// moves left half the width W and 2 the full W.
void ApplyLabelAlignment(int& X, int& Y, int HAlign, int VAlign, int H, int W)
{
    if (VAlign == 0)
        Y += H;
    else if (VAlign == 1)
        Y += H / 2;
    if (HAlign == 1)
        X -= W / 2;
    else if (HAlign == 2)
        X -= W;
}

void GetAxisValueTextAngles(double Angle, double& TextAngle, double& ShiftAngle)
{
    const double d = Angle * 180.0 / kEscapementPi;
    // TextAngle stays within 90 degrees of horizontal, so no value reads upside down. ShiftAngle
    // runs along the axis in whichever direction points left. Axes within a degree of horizontal
    // or vertical get unrotated text shifted straight left.
    if (d <= 1) { TextAngle = 0; ShiftAngle = 180; }
    else if (d <= 89) { TextAngle = d; ShiftAngle = d + 180; }
    else if (d <= 91) { TextAngle = 0; ShiftAngle = 180; }
    else if (d <= 179) { TextAngle = d + 180; ShiftAngle = d; }
    else if (d <= 181) { TextAngle = 0; ShiftAngle = 180; }
    else if (d <= 269) { TextAngle = d - 180; ShiftAngle = d; }
    else if (d <= 271) { TextAngle = 0; ShiftAngle = 180; }
    else if (d <= 359) { TextAngle = d; ShiftAngle = d - 180; }
    else { TextAngle = 0; ShiftAngle = 180; }
}

void GetAxisValueTextOrigin(double AxisAngle, double ShiftAngle, double AnchorX, double AnchorY, double h, double w,
                            double& X, double& Y)
{
    // Near-vertical axes (89..91 or 269..271 degrees) put the text 1.25 widths left of the tick
    // end and half a height up. Other axes move it half its width along ShiftAngle.
    const double d = AxisAngle * 180.0 / kEscapementPi;
    if ((d > 89 && d <= 91) || (d > 269 && d <= 271)) {
        X = AnchorX - 1.25 * w;
        Y = AnchorY + h / 2;
        return;
    }
    const double s = ShiftAngle * kEscapementPi / 180.0;
    X = AnchorX + w / 2 * std::cos(s);
    Y = AnchorY + w / 2 * std::sin(s);
}

bool PlotRadialDiagramValue(int Diagram, int Series, int Axis, double Value, TRDPass Pass, double& X, double& Y)
{
    const TAxisSpec& a = AxisSpecs[Axis];
    double v = Value;
    // Only the symbol pass plots a value unchanged; for lines and fills, a negative value on a
    // non-property axis goes through that axis's non-detect rule.
    if (Pass != TRDPass::Symbol && v < 0 && !IsChemicalAProperty(a.ChemID))
        v = GetDiagramNonDetectValue(v, Axis, a.NDOption);
    if (a.LogScale) {
        // A value that cannot be logged is plotted at StartValue, and outside the symbol pass a
        // message names the axis and series.
        if (v > 0 && std::isfinite(v)) {
            v = std::log10(v);
        } else {
            v = a.StartValue;
            if (Pass != TRDPass::Symbol)
                ShowMessage(QStringLiteral("ERROR in Log(C) calculation - Chemical = ") + a.AxisName.trimmed()
                            + QStringLiteral(", Series: ") + SeriesSpecs[Series].SeriesName.trimmed()
                            + QStringLiteral("; ") + QStringLiteral("MapUtils.DrawRadialDiagramSeries."));
        }
    }
    // Values short of the axis start are pulled back to it; at StartValue the distance equals
    // LeadLength for either direction.
    if (a.Direction > 0 ? v < a.StartValue : (a.Direction < 0 && v > a.StartValue))
        v = a.StartValue;
    const double r =
        AxisValueToDistance(a.TotalLength, a.LeadLength, a.Direction, a.EndValue, a.StartValue, v);
    double dx = 0, dy = 0;
    AxisPoint(dx, dy, a.Angle, r);
    X = DiagramSpecs[Diagram].X + dx;
    Y = DiagramSpecs[Diagram].Y + dy;
    // False when the result is not finite; for example a Direction of 0 makes AxisValueToDistance
    // divide by zero.
    return std::isfinite(X) && std::isfinite(Y);
}

bool RadialDiagramSymbolValue(int Category, double Value, double Limit, bool IsProperty, int Axis, double& Marked)
{
    const double v = Value;
    // Category 1 marks values of zero or more, and 2 marks negative non-detects on non-property
    // axes, placed by the axis rule. Category 3 marks values above the limit, 4 negatives whose
    // magnitude exceeds it, and 5 magnitudes at or below it. A limit of 0 or less marks nothing in
    // 3 to 5.
    switch (Category) {
    case 1:
        Marked = v;
        return v >= 0;
    case 2:
        if (!(v < 0) || IsProperty)
            return false;
        Marked = GetDiagramNonDetectValue(v, Axis, AxisSpecs[Axis].NDOption);
        return true;
    case 3:
        Marked = v;
        return Limit > 0 && Limit < v;
    case 4:
        Marked = std::fabs(v);
        return Limit > 0 && v < 0 && Limit < std::fabs(v);
    case 5:
        Marked = std::fabs(v);
        return Limit > 0 && std::fabs(v) <= Limit;
    default:
        return false;
    }
}

int RadialDiagramPenWidth(double LineWeight, double Scale, double WidthFactor)
{
    // Half of weight x scale x factor, rounded and never negative: weight 1, scale 3, factor 1
    // gives round(1.5) = 2.
    return std::max(0, RoundHalfAway(LineWeight * Scale * WidthFactor / 2));
}

bool RadialDiagramNeedsLimits()
{
    // Limits are needed only when some series has a symbol shape set for a category from 3 upward,
    // the categories compared with a limit.
    for (int s = 1; s <= std::min(NumDiagramSeries, MaxDiagramSeries); ++s)
        for (int k = 3; k <= PointCategoryCount; ++k)
            if (SeriesSpecs[s].Symbols[k].Shape <= SymbolShapeCount)
                return true;
    return false;
}

namespace {

int DiagramAxisCount()
{
    return std::clamp(NumDiagramAxes, 0, MaxDiagramAxes);
}

bool ValidDiagram(int Diagram)
{
    // Diagrams are numbered from 1 up to the smaller of NumDiagrams and MaxDiagrams.
    return Diagram >= 1 && Diagram <= std::min(NumDiagrams, MaxDiagrams);
}

} // namespace

std::vector<TWorldSegment> RadialDiagramTicks(int Diagram, int Axis, bool Major)
{
    std::vector<TWorldSegment> ticks;
    if (!ValidDiagram(Diagram) || Axis < 1 || Axis > DiagramAxisCount())
        return ticks;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    const TAxisSpec& a = AxisSpecs[Axis];
    const double tickAngle = GetTickAngle(a.Angle);
    auto add = [&](double v, double length) {
        const double r = AxisValueToDistance(a.TotalLength, a.LeadLength, a.Direction, a.EndValue, a.StartValue, v);
        double x1, y1, x2, y2;
        AxisTickPoints(x1, y1, x2, y2, length, tickAngle, a.Angle, r);
        // A tick with any end that is not finite is dropped.
        if (std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))
            ticks.push_back({dg.X + x1, dg.Y + y1, dg.X + x2, dg.Y + y2});
    };
    if (Major && a.ShowMajorTicks)
        for (double v : AxisTickWalk(a, a.MajorUnit))
            add(v, a.MajorTickLength);
    // Log axes take decade minor marks instead of steps of MinorUnit.
    if (!Major && a.ShowMinorTicks)
        for (double v : a.LogScale ? AxisLogMinorTicks(a) : AxisTickWalk(a, a.MinorUnit))
            add(v, a.MinorTickLength);
    return ticks;
}

std::vector<TWorldSegment> RadialDiagramSeriesSegments(int Diagram, int Series)
{
    std::vector<TWorldSegment> segments;
    if (!ValidDiagram(Diagram) || Series < 1 || Series > MaxDiagramSeries)
        return segments;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    const int n = DiagramAxisCount();
    for (int i = 1; i <= n; ++i) {
        // The last axis links back to the first, closing the outline. A segment is skipped when
        // either end is unmeasured or cannot be plotted.
        const int j = i < n ? i + 1 : 1;
        const double v1 = dg.Values[Series][i], v2 = dg.Values[Series][j];
        if (v1 == NMConcValue || v2 == NMConcValue)
            continue;
        TWorldSegment g;
        const bool ok1 = PlotRadialDiagramValue(Diagram, Series, i, v1, TRDPass::Line, g.X1, g.Y1);
        const bool ok2 = PlotRadialDiagramValue(Diagram, Series, j, v2, TRDPass::Line, g.X2, g.Y2);
        if (ok1 && ok2)
            segments.push_back(g);
    }
    return segments;
}

std::vector<QPointF> RadialDiagramFillPolygon(int Diagram, int Series)
{
    std::vector<QPointF> poly;
    if (!ValidDiagram(Diagram) || Series < 1 || Series > MaxDiagramSeries)
        return poly;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    for (int i = 1; i <= DiagramAxisCount(); ++i) {
        // Every axis adds a vertex, so the polygon has one point per axis; an unmeasured or
        // unplottable value falls back to the diagram centre.
        double x = dg.X, y = dg.Y;
        const double v = dg.Values[Series][i];
        if (v != NMConcValue && !PlotRadialDiagramValue(Diagram, Series, i, v, TRDPass::Fill, x, y)) {
            x = dg.X;
            y = dg.Y;
        }
        poly.emplace_back(x, y);
    }
    return poly;
}

void ReadRadialDiagramLimits()
{
    // Limits are reset on each call, so a failed open or a run that needs no limits leaves them
    // all at -1.
    RadialDiagramAxisLimits.fill(-1.0);
    if (!RadialDiagramNeedsLimits())
        return;
    pd::DbfTable table;
    // Each axis reads the CONC and UNIT_ID fields of the record located by its CHEM_ID, converted
    // to the axis's UnitID.
    SetTableProperties(table, ProjectFolder(), QStringLiteral("MCL00001.dbf"), QString());
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return;
    for (int i = 1; i <= DiagramAxisCount(); ++i) {
        // An exception on one axis resets only that axis to -1 and the loop goes on.
        try {
            if (!LocateField(table, QStringLiteral("CHEM_ID"), AxisSpecs[i].ChemID.trimmed(), true))
                continue;
            const QString conc = FieldTextTrimmed(table, QStringLiteral("CONC"));
            if (conc.isEmpty())
                continue;
            const double v = ConvertConcString(conc, FieldTextTrimmed(table, QStringLiteral("UNIT_ID")),
                                               AxisSpecs[i].UnitID);
            if (std::isfinite(v))
                RadialDiagramAxisLimits[i] = v;
        } catch (const std::exception&) {
            RadialDiagramAxisLimits[i] = -1.0;
        }
    }
    // A failure on close is ignored; the limits are already stored.
    try {
        table.close();
    } catch (const std::exception&) {
    }
}

namespace {

TColor HighlightColor(TColor c)
{
    constexpr TColor clRed = 0x0000FF;
    // A colour equal to clRed turns to clNavy and every other colour to clRed, so the highlight
    // always differs from the normal colour.
    return c == clRed ? clNavy : clRed;
}

QPen StyledPen(TColor color, int width, Qt::PenStyle style)
{
    QPen pen = CosmeticPen(color, width);
    pen.setStyle(style);
    return pen;
}

Qt::PenStyle PenStyleOf(int style)
{
    // Styles outside 1..LineStyleCount draw solid.
    return style >= 1 && style <= LineStyleCount ? LineStylePenStyles[style] : Qt::SolidLine;
}

void DrawPolygonSymbol(QPainter& canvas, TColor PenColor, TColor BrushColor, Qt::BrushStyle BrushStyle,
                       const QPolygon& poly)
{
    canvas.setPen(CosmeticPen(PenColor, 0));
    canvas.setBrush(QBrush(Qc(BrushColor), BrushStyle));
    canvas.drawPolygon(poly);
    canvas.setBrush(Qt::NoBrush);
}

} // namespace

void DrawDiamondSymbol(QPainter& canvas, int Size, TColor PenColor, double x, double y, const TMapTransform& t,
                       TColor BrushColor, Qt::BrushStyle BrushStyle)
{
    const QPoint c = WorldToScreen(t, x, y);
    // The diamond's corners lie 1.5 x Size pixels from the centre on each axis: Size 4 gives 6.
    const int s = static_cast<int>(std::trunc(1.5 * Size));
    QPolygon poly;
    poly << QPoint(c.x(), c.y() - s) << QPoint(c.x() - s, c.y()) << QPoint(c.x(), c.y() + s)
         << QPoint(c.x() + s, c.y());
    DrawPolygonSymbol(canvas, PenColor, BrushColor, BrushStyle, poly);
}

void DrawSquareSymbol(QPainter& canvas, int Size, TColor PenColor, double x, double y, const TMapTransform& t,
                      TColor BrushColor, Qt::BrushStyle BrushStyle)
{
    // The square is built in world units (Size pixels over Scale) and mapped back, so its
    // half-side is Size pixels up to rounding; a zero scale shrinks it to a point.
    const double d = t.Scale != 0 ? Size / t.Scale : 0.0;
    const QPoint a = WorldToScreen(t, x - d, y + d), b = WorldToScreen(t, x + d, y - d);
    canvas.setPen(CosmeticPen(PenColor, 0));
    canvas.setBrush(QBrush(Qc(BrushColor), BrushStyle));
    canvas.drawRect(PlatformRect(a.x(), a.y(), b.x(), b.y()));
    canvas.setBrush(Qt::NoBrush);
}

void DrawTriangleSymbol(QPainter& canvas, int Size, TColor PenColor, double x, double y, const TMapTransform& t,
                        TColor BrushColor, Qt::BrushStyle BrushStyle)
{
    const QPoint c = WorldToScreen(t, x, y);
    QPolygon poly;
    // The apex lies Size pixels up and the base Size pixels down, because screen y grows downward.
    poly << QPoint(c.x(), c.y() - Size) << QPoint(c.x() - Size, c.y() + Size) << QPoint(c.x() + Size, c.y() + Size);
    DrawPolygonSymbol(canvas, PenColor, BrushColor, BrushStyle, poly);
}

void DrawRadialDiagramAxes(QPainter& canvas, int Diagram, const TMapTransform& t, bool Highlight)
{
    if (!ValidDiagram(Diagram))
        return;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    const QPoint centre = WorldToScreen(t, dg.X, dg.Y);
    for (int i = 1; i <= DiagramAxisCount(); ++i) {
        const TAxisSpec& a = AxisSpecs[i];
        if (a.LineStyle > LineStyleCount)
            continue;
        TColor color = a.Color;
        // The current axis, when highlighted, doubles its pen width, or takes 2 when the width is
        // 0.
        int width = RadialDiagramPenWidth(a.LineWeight, t.Scale);
        if (Highlight && i == CurrentAxis) {
            color = HighlightColor(color);
            width = width == 0 ? 2 : 2 * width;
        }
        double ex = 0, ey = 0;
        AxisPoint(ex, ey, a.Angle, a.TotalLength);
        canvas.setPen(StyledPen(color, width, PenStyleOf(a.LineStyle)));
        canvas.drawLine(centre, WorldToScreen(t, dg.X + ex, dg.Y + ey));
    }
    // Ticks are drawn in a second pass with solid pens, after every axis line.
    for (int i = 1; i <= DiagramAxisCount(); ++i) {
        const TAxisSpec& a = AxisSpecs[i];
        if (a.LineStyle >= LineStyleCount)
            continue;
        TColor color = a.Color;
        int width = RadialDiagramPenWidth(a.LineWeight, t.Scale);
        if (Highlight && i == CurrentAxis) {
            color = HighlightColor(color);
            width = width == 0 ? 2 : 2 * width;
        }
        canvas.setPen(StyledPen(color, width, Qt::SolidLine));
        for (bool major : {true, false})
            for (const TWorldSegment& g : RadialDiagramTicks(Diagram, i, major))
                canvas.drawLine(WorldToScreen(t, g.X1, g.Y1), WorldToScreen(t, g.X2, g.Y2));
    }
}

void DrawRadialDiagramSeries(QPainter& canvas, int Diagram, const TMapTransform& t, double WidthFactor)
{
    if (!ValidDiagram(Diagram))
        return;
    for (int s = 1; s <= std::clamp(NumDiagramSeries, 0, MaxDiagramSeries); ++s) {
        const TSeriesSpec& ss = SeriesSpecs[s];
        if (ss.LineStyle > LineStyleCount || !ss.ShowLine)
            continue;
        canvas.setPen(StyledPen(ss.LineColor, RadialDiagramPenWidth(ss.LineWeight, t.Scale, WidthFactor),
                                PenStyleOf(ss.LineStyle)));
        for (const TWorldSegment& g : RadialDiagramSeriesSegments(Diagram, s))
            canvas.drawLine(WorldToScreen(t, g.X1, g.Y1), WorldToScreen(t, g.X2, g.Y2));
    }
}

void FillRadialDiagramSeries(QPainter& canvas, int Diagram, const TMapTransform& t)
{
    if (!ValidDiagram(Diagram))
        return;
    for (int s = 1; s <= std::clamp(NumDiagramSeries, 0, MaxDiagramSeries); ++s) {
        const TSeriesSpec& ss = SeriesSpecs[s];
        if (!ss.ShowFill)
            continue;
        canvas.setPen(CosmeticPen(ss.FillColor, 0));
        canvas.setBrush(QBrush(Qc(ss.FillColor), Qt::SolidPattern));
        QPolygon poly;
        for (const QPointF& q : RadialDiagramFillPolygon(Diagram, s))
            poly << WorldToScreen(t, q.x(), q.y());
        if (!poly.isEmpty())
            canvas.drawPolygon(poly);
    }
    // The brush is left solid white for whatever is drawn next.
    canvas.setBrush(QBrush(Qt::white, Qt::SolidPattern));
}

void DrawRadialDiagramSymbols(QPainter& canvas, int Diagram, const TMapTransform& t, int SymbolSize)
{
    if (!ValidDiagram(Diagram))
        return;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    // Symbol size is twice SymbolSize after clamping it to 0..1000.
    const int size = static_cast<int>(std::trunc(2.0 * std::clamp(SymbolSize, 0, 1000)));
    for (int s = 1; s <= std::clamp(NumDiagramSeries, 0, MaxDiagramSeries); ++s) {
        // One value can match several categories, and each matching symbol is drawn over the last.
        for (int k = 1; k <= PointCategoryCount; ++k) {
            const TRDSymbolSpec& sym = SeriesSpecs[s].Symbols[k];
            if (sym.Shape < 1 || sym.Shape > SymbolShapeCount)
                continue;
            const TColor brush = sym.Solid ? sym.Color : clWhite;
            for (int i = 1; i <= DiagramAxisCount(); ++i) {
                const double v = dg.Values[s][i];
                if (v == NMConcValue)
                    continue;
                double marked = 0;
                if (!RadialDiagramSymbolValue(k, v, RadialDiagramAxisLimits[i], IsChemicalAProperty(AxisSpecs[i].ChemID),
                                              i, marked))
                    continue;
                double x, y;
                if (!PlotRadialDiagramValue(Diagram, s, i, marked, TRDPass::Symbol, x, y))
                    continue;
                switch (sym.Shape) {
                case 1: DrawCircleSymbol(canvas, size, sym.Color, x, y, t, brush, Qt::SolidPattern); break;
                case 2: DrawDiamondSymbol(canvas, size, sym.Color, x, y, t, brush, Qt::SolidPattern); break;
                case 3: DrawSquareSymbol(canvas, size, sym.Color, x, y, t, brush, Qt::SolidPattern); break;
                // Shapes from 4 up to SymbolShapeCount draw a triangle.
                default: DrawTriangleSymbol(canvas, size, sym.Color, x, y, t, brush, Qt::SolidPattern); break;
                }
            }
        }
    }
}

void DrawRadialDiagramStationLabels(QPainter& canvas, const TMapTransform& t, const TMapFont& Font, double TextAngle,
                                    double OffsetPercent, double PlacementAngle)
{
    canvas.setFont(Font.Font);
    canvas.setPen(Font.Color);
    const int esc = AngleToEscapement(TextAngle);
    const int H = FontHeight(Font.Font, canvas);
    // Every station label sits at the same distance from its diagram centre, the reference axis
    // length stretched by OffsetPercent, in the direction PlacementAngle.
    const double ref = AxisSpecs[std::clamp(RefAxis, 1, MaxDiagramAxes)].TotalLength;
    const double pa = PlacementAngle;
    int hc = 0, vc = 0;
    GetLabelAlignment(PlacementAngle * 180.0 / kEscapementPi, hc, vc);
    const QFontMetrics fm(Font.Font, canvas.device());
    for (int d = 1; d <= std::clamp(NumDiagrams, 0, MaxDiagrams); ++d) {
        const TDiagramSpec& dg = DiagramSpecs[d];
        const double r = (1 + OffsetPercent / 100) * ref;
        QPoint p = WorldToScreen(t, dg.X + r * std::cos(pa), dg.Y + r * std::sin(pa));
        int X = p.x(), Y = p.y();
        // The horizontal code comes from RDMapStnLabelHalign, capped at 2; only the vertical code
        // follows the placement angle.
        ApplyLabelAlignment(X, Y, std::min<int>(RDMapStnLabelHalign, 2), vc, H,
                            fm.horizontalAdvance(dg.StationName));
        TextOutRotated(canvas, X, Y, dg.StationName.trimmed(), esc);
    }
}

void DrawRadialDiagramAxisNames(QPainter& canvas, int Diagram, const TMapTransform& t, const TMapFont& Font,
                                bool ShowUnits, bool Highlight, double OffsetPercent, double TextAngle)
{
    if (!ValidDiagram(Diagram))
        return;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    canvas.setFont(Font.Font);
    const int esc = AngleToEscapement(TextAngle);
    const int H = FontHeight(Font.Font, canvas);
    const QFontMetrics fm(Font.Font, canvas.device());
    for (int i = 1; i <= DiagramAxisCount(); ++i) {
        const TAxisSpec& a = AxisSpecs[i];
        QString text = a.AxisName.trimmed();
        // Every axis whose ChemID is not "00000" gets its unit name appended in brackets.
        if (ShowUnits && a.ChemID != QLatin1String("00000"))
            text += QStringLiteral("  (") + GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, a.UnitID).trimmed()
                    + QStringLiteral(")");
        const double r = (1 + OffsetPercent / 100) * a.TotalLength;
        const QPoint p = WorldToScreen(t, dg.X + r * std::cos(a.Angle), dg.Y + r * std::sin(a.Angle));
        int hc = 0, vc = 0;
        // Alignment follows each axis's own angle, so a name at 0 degrees starts at the point and
        // one at 180 degrees ends there.
        GetLabelAlignment(a.Angle * 180.0 / kEscapementPi, hc, vc);
        int X = p.x(), Y = p.y();
        ApplyLabelAlignment(X, Y, hc, vc, H, fm.horizontalAdvance(text));
        const bool hl = Highlight && i == CurrentAxis;
        canvas.setPen(hl ? Qc(HighlightColor(QColorToTColor(Font.Color))) : Font.Color);
        TextOutRotated(canvas, X, Y, text, esc);
    }
    canvas.setPen(Font.Color);
}

void DrawRadialDiagramAxisValues(QPainter& canvas, int Diagram, const TMapTransform& t, const TMapFont& Font,
                                 bool Highlight, double LabelOffsetPercent)
{
    if (!ValidDiagram(Diagram) || !(t.Scale > 0))
        return;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    canvas.setFont(Font.Font);
    const QFontMetrics fm(Font.Font, canvas.device());
    // The font height is converted to world units, the units of the tick ends passed to
    // GetAxisValueTextOrigin.
    const double h = std::abs(FontHeight(Font.Font, canvas)) / t.Scale;
    for (int i = 1; i <= DiagramAxisCount(); ++i) {
        const TAxisSpec& a = AxisSpecs[i];
        if (a.LineStyle > LineStyleCount || !a.ShowMajorTicks)
            continue;
        double textAngle = 0, shiftAngle = 0;
        GetAxisValueTextAngles(a.Angle, textAngle, shiftAngle);
        // textAngle is already in degrees, so times 10 gives the escapement directly.
        const int esc = RoundHalfAway(textAngle * 10.0);
        const double tickAngle = GetTickAngle(a.Angle);
        const bool hl = Highlight && i == CurrentAxis;
        canvas.setPen(hl ? Qc(HighlightColor(QColorToTColor(Font.Color))) : Font.Color);
        for (double v : AxisTickWalk(a, a.MajorUnit)) {
            const double r = AxisValueToDistance(a.TotalLength, a.LeadLength, a.Direction, a.EndValue, a.StartValue, v);
            double x1, y1, x2, y2;
            // The label anchor lies beyond the tick: the major tick length is stretched by
            // LabelOffsetPercent.
            AxisTickPoints(x1, y1, x2, y2, (1 + LabelOffsetPercent / 100) * a.MajorTickLength, tickAngle, a.Angle, r);
            const QString text = FormatAxisValue(a.LogScale, v);
            double ox = 0, oy = 0;
            GetAxisValueTextOrigin(a.Angle, shiftAngle, dg.X + x2, dg.Y + y2, h, fm.horizontalAdvance(text) / t.Scale,
                                   ox, oy);
            if (!std::isfinite(ox) || !std::isfinite(oy))
                continue;
            const QPoint p = WorldToScreen(t, ox, oy);
            TextOutRotated(canvas, p.x(), p.y(), text, esc);
        }
    }
    canvas.setPen(Font.Color);
}

// ------------------------------------------------------------ radial diagrams, DXF

void ExportRadialDiagramAxes(QByteArray& F, int Diagram)
{
    if (!ValidDiagram(Diagram))
        return;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    for (int i = 1; i <= DiagramAxisCount(); ++i) {
        const TAxisSpec& a = AxisSpecs[i];
        // Axis lines are written with the axis's line style and ticks with style 1.
        if (a.LineStyle >= LineStyleCount)
            continue;
        double ex = 0, ey = 0;
        AxisPoint(ex, ey, a.Angle, a.TotalLength);
        WriteDxfLine(F, a.PenID, a.LineStyle, dg.X, dg.Y, dg.X + ex, dg.Y + ey, a.LineWeight);
        for (bool major : {true, false})
            for (const TWorldSegment& g : RadialDiagramTicks(Diagram, i, major))
                WriteDxfLine(F, a.PenID, 1, g.X1, g.Y1, g.X2, g.Y2, a.LineWeight);
    }
}

void ExportRadialDiagramSeries(QByteArray& F, int Diagram, double WidthFactor)
{
    if (!ValidDiagram(Diagram))
        return;
    for (int s = 1; s <= std::clamp(NumDiagramSeries, 0, MaxDiagramSeries); ++s) {
        const TSeriesSpec& ss = SeriesSpecs[s];
        if (ss.LineStyle >= LineStyleCount || !ss.ShowLine)
            continue;
        for (const TWorldSegment& g : RadialDiagramSeriesSegments(Diagram, s))
            WriteDxfLine(F, ss.PenID, ss.LineStyle, g.X1, g.Y1, g.X2, g.Y2, ss.LineWeight * WidthFactor);
    }
}

void ExportRadialDiagramSymbols(QByteArray& F, int Diagram, int SymbolSize, double Scale)
{
    if (!ValidDiagram(Diagram) || !(Scale > 0))
        return;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    // Corner offsets are the symbol size in pixels divided by Scale, giving world units; circles
    // pass the pixel size and Scale through.
    const int size = 2 * std::clamp(SymbolSize, 0, 1000);
    const double s = size / Scale;
    for (int sr = 1; sr <= std::clamp(NumDiagramSeries, 0, MaxDiagramSeries); ++sr) {
        for (int k = 1; k <= PointCategoryCount; ++k) {
            const TRDSymbolSpec& sym = SeriesSpecs[sr].Symbols[k];
            if (sym.Shape < 1 || sym.Shape > SymbolShapeCount)
                continue;
            for (int i = 1; i <= DiagramAxisCount(); ++i) {
                const double v = dg.Values[sr][i];
                double marked = 0, x = 0, y = 0;
                if (v == NMConcValue
                    || !RadialDiagramSymbolValue(k, v, RadialDiagramAxisLimits[i],
                                                 IsChemicalAProperty(AxisSpecs[i].ChemID), i, marked)
                    || !PlotRadialDiagramValue(Diagram, sr, i, marked, TRDPass::Symbol, x, y))
                    continue;
                std::vector<QPointF> corners;
                switch (sym.Shape) {
                case 1:
                    WriteDxfCircle(F, size, sym.PenID, x, y, Scale);
                    break;
                case 2:
                    corners = {{x - 1.5 * s, y}, {x, y + 1.5 * s}, {x + 1.5 * s, y}, {x, y - 1.5 * s}};
                    break;
                case 3:
                    corners = {{x - s, y + s}, {x + s, y + s}, {x + s, y - s}, {x - s, y - s}};
                    break;
                default:
                    corners = {{x, y + s}, {x - s, y - s}, {x + s, y - s}};
                    break;
                }
                // Each shape is written as outline edges, the last corner linking back to the
                // first, all with weight 0.
                for (size_t c = 0; c < corners.size(); ++c) {
                    const QPointF& p = corners[c];
                    const QPointF& q = corners[(c + 1) % corners.size()];
                    WriteDxfLine(F, sym.PenID, 1, p.x(), p.y(), q.x(), q.y(), 0);
                }
            }
        }
    }
}

namespace {

// Moves a DXF insertion point by the vertical code (down 0, h/2, h) and the
// horizontal one (left 0, w/2, w).
void DxfLabelPoint(double& x, double& y, int HAlign, int VAlign, double h, double w)
{
    if (VAlign == 1)
        y -= h / 2;
    else if (VAlign == 2)
        y -= h;
    if (HAlign == 1)
        x -= w / 2;
    else if (HAlign == 2)
        x -= w;
}

} // namespace

void ExportRadialDiagramStationLabels(QByteArray& F, QPainter& Canvas, const QFont& Font, double PlacementAngle,
                                      double OffsetPercent, double TextAngle, double Scale)
{
    if (!(Scale > 0))
        return;
    Canvas.setFont(Font);
    const QFontMetrics fm(Font, Canvas.device());
    // FontHeight is negative for point-sized fonts, so the minus sign gives them a positive height
    // in world units.
    const double h = -FontHeight(Font, Canvas) / Scale;
    const double ref = AxisSpecs[std::clamp(RefAxis, 1, MaxDiagramAxes)].TotalLength;
    const double pa = PlacementAngle;
    int hc = 0, vc = 0;
    GetLabelAlignment(PlacementAngle * 180.0 / kEscapementPi, hc, vc);
    for (int d = 1; d <= std::clamp(NumDiagrams, 0, MaxDiagrams); ++d) {
        const TDiagramSpec& dg = DiagramSpecs[d];
        const double r = (1 + OffsetPercent / 100) * ref;
        double x = dg.X + r * std::cos(pa), y = dg.Y + r * std::sin(pa);
        DxfLabelPoint(x, y, std::min<int>(RDMapStnLabelHalign, 2), vc, h, fm.horizontalAdvance(dg.StationName) / Scale);
        // TextAngle is converted from radians to degrees for the DXF text.
        WriteDxfText(F, dg.StationName, x, y, TextAngle * 180.0 / kEscapementPi, h);
    }
}

void ExportRadialDiagramAxisNames(QByteArray& F, QPainter& Canvas, int Diagram, bool ShowUnits, const QFont& Font,
                                  double OffsetPercent, double TextAngle, double Scale)
{
    if (!ValidDiagram(Diagram) || !(Scale > 0))
        return;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    Canvas.setFont(Font);
    const QFontMetrics fm(Font, Canvas.device());
    const double h = -FontHeight(Font, Canvas) / Scale;
    for (int i = 1; i <= DiagramAxisCount(); ++i) {
        const TAxisSpec& a = AxisSpecs[i];
        QString text = a.AxisName.trimmed();
        if (ShowUnits && a.ChemID != QLatin1String("00000"))
            text += QStringLiteral("  (") + GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, a.UnitID).trimmed()
                    + QStringLiteral(")");
        const double r = (1 + OffsetPercent / 100) * a.TotalLength;
        double x = dg.X + r * std::cos(a.Angle), y = dg.Y + r * std::sin(a.Angle);
        int hc = 0, vc = 0;
        GetLabelAlignment(a.Angle * 180.0 / kEscapementPi, hc, vc);
        DxfLabelPoint(x, y, hc, vc, h, fm.horizontalAdvance(text) / Scale);
        WriteDxfText(F, text, x, y, TextAngle * 180.0 / kEscapementPi, h);
    }
}

void ExportRadialDiagramAxisValues(QByteArray& F, QPainter& Canvas, int Diagram, const QFont& Font,
                                   double LabelOffsetPercent, double Scale)
{
    if (!ValidDiagram(Diagram) || !(Scale > 0))
        return;
    const TDiagramSpec& dg = DiagramSpecs[Diagram];
    Canvas.setFont(Font);
    const QFontMetrics fm(Font, Canvas.device());
    // Axis values are written at 80% of the font height.
    const double h = 0.8 * std::abs(FontHeight(Font, Canvas)) / Scale;
    for (int i = 1; i <= DiagramAxisCount(); ++i) {
        const TAxisSpec& a = AxisSpecs[i];
        if (a.LineStyle > LineStyleCount || !a.ShowMajorTicks)
            continue;
        double textAngle = 0, shiftAngle = 0;
        GetAxisValueTextAngles(a.Angle, textAngle, shiftAngle);
        const double d = a.Angle * 180.0 / kEscapementPi;
        // The vertical band here covers 85..95 and 265..275 degrees, wider than the one
        // GetAxisValueTextOrigin uses on screen.
        const bool vertical = (d > 85 && d <= 95) || (d > 265 && d <= 275);
        const double sa = shiftAngle * kEscapementPi / 180.0;
        const double tickAngle = GetTickAngle(a.Angle);
        for (double v : AxisTickWalk(a, a.MajorUnit)) {
            const double r = AxisValueToDistance(a.TotalLength, a.LeadLength, a.Direction, a.EndValue, a.StartValue, v);
            double x1, y1, x2, y2;
            AxisTickPoints(x1, y1, x2, y2, (1 + LabelOffsetPercent / 100) * a.MajorTickLength, tickAngle, a.Angle, r);
            const QString text = FormatAxisValue(a.LogScale, v);
            const double w = fm.horizontalAdvance(text) / Scale;
            const double ax = dg.X + x2, ay = dg.Y + y2;
            double x, y;
            if (vertical) {
                x = ax - 1.25 * w;
                y = ay - h / 2;
            } else {
                // Besides moving half the width along ShiftAngle, the point moves one height at a
                // right angle to it.
                x = ax + w / 2 * std::cos(sa) + h * std::cos(sa + 1.57079632679);
                y = ay + w / 2 * std::sin(sa) + h * std::sin(sa + 1.57079632679);
            }
            // textAngle is already in degrees here, unlike the radian angles converted for the
            // other text exports.
            if (std::isfinite(x) && std::isfinite(y))
                WriteDxfText(F, text, x, y, textAngle, h);
        }
    }
}

#include "MapUtils.h"

#include "DialogSeam.h"
#include "NumberFormat.h"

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

double ClampDevice(double v)
{
    if (std::isnan(v))
        return 0.0;
    return std::clamp(v, -kDeviceLimit, kDeviceLimit);
}

int TruncDevice(double v)
{
    return static_cast<int>(std::trunc(ClampDevice(v)));
}

QColor Qc(TColor c)
{
    return TColorToQColor(c);
}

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
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    return QRect(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1));
}

} // namespace

// ------------------------------------------------------------ transform

int RoundHalfAway(double value)
{
    return static_cast<int>(std::round(ClampDevice(value)));
}

void WorldToScreen(int& X, int& Y, double XOffset, double YOffset, double x, double y, double XMin, double YMax,
                   double Scale)
{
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
    return (p - t.XOffset) / t.Scale + t.XMin;
}

double ScreenToWorldY(const TMapTransform& t, double q)
{
    return (t.YOffset - q) / t.Scale + t.YMax;
}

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

bool FitMapExtents(int W, int H, double F, const TMapExtents& e, TMapTransform& t, TMapFrame& frame)
{
    if (!MapExtentsUsable(e))
        return false;
    const double w = std::trunc(F * W);
    const double h = std::trunc(F * H);
    if (w <= 0 || h <= 0)
        return false;
    const double dx = e.XMax - e.XMin;
    const double dy = e.YMax - e.YMin;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    TMapTransform r;
    if (dy / dx >= h / w) {
        r.Scale = h / dy;
        r.XOffset = 0.5 * W - 0.5 * dx * r.Scale;
        r.YOffset = (1.0 - F) / 2.0 * H;
    } else {
        r.Scale = w / dx;
        r.XOffset = (1.0 - F) / 2.0 * W;
        r.YOffset = 0.5 * H - 0.5 * dy * r.Scale;
    }
    r.XMin = e.XMin;
    r.YMax = e.YMax;
    t = r;
    frame.Left = TruncDevice(r.XOffset);
    frame.Top = TruncDevice(r.YOffset);
    frame.Right = TruncDevice(dx * r.Scale + r.XOffset);
    frame.Bottom = TruncDevice(dy * r.Scale + r.YOffset);
    return true;
}

// ------------------------------------------------------------ base map

TColor BaseMapColor(int32_t index)
{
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
    FileName.clear();
    Records.clear();
    RecordCount = 0;
}

bool TBaseMap::Load(const QString& mapFileName, QString& error)
{
    Clear();
    QFile file(ResolveMapFile(mapFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The base map file ") + mapFileName + QStringLiteral(" could not be opened.");
        return false;
    }
    const QByteArray bytes = file.readAll();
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
    std::vector<TBaseMapRecord> records;
    int count = 0;
    auto damaged = [&](qint64 at, const QString& why) {
        error = QStringLiteral("The base map file ") + mapFileName + QStringLiteral(" is damaged (")
                + why + QStringLiteral(" at byte ") + QString::number(at)
                + QStringLiteral(") - the base map is not drawn.");
        return false;
    };
    const auto cutShort = [&](qint64 at) { return damaged(at, QStringLiteral("a record is cut short")); };
    while (pos < size) {
        const qint64 start = pos;
        if (size - pos < qint64(basemap::kHeadBytes))
            return cutShort(start);
        TBaseMapRecord r;
        r.Kind = basemap::getInt(data + pos);
        r.Color = basemap::getInt(data + pos + basemap::kIntBytes);
        pos += basemap::kHeadBytes;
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
            pos += payload;
        } else {
            if (size - pos < qint64(basemap::kTextLeadBytes))
                return cutShort(start);
            r.X1 = basemap::getReal(data + pos + basemap::kTextX);
            r.Y1 = basemap::getReal(data + pos + basemap::kTextY);
            const int32_t n = basemap::getInt(data + pos + basemap::kTextCount);
            pos += basemap::kTextLeadBytes;
            if (n < 0)
                return damaged(start, QStringLiteral("a text has a negative length"));
            if (size - pos < qint64(n) + qint64(basemap::kTextTailBytes))
                return damaged(start, QStringLiteral("a text runs past the end of the file"));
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
    canvas.save();
    for (const TBaseMapRecord& r : map.Records) {
        switch (r.Kind) {
        case 0: {
            canvas.setPen(CosmeticPen(BaseMapColor(r.Color), 0));
            canvas.drawLine(WorldToScreen(t, r.X1, r.Y1), WorldToScreen(t, r.X2, r.Y2));
            break;
        }
        case 2: {
            const QPoint c = WorldToScreen(t, r.X1, r.Y1);
            const int R = TruncDevice(r.Radius * RadiusNumerator / RadiusDenominator);
            canvas.setPen(CosmeticPen(BaseMapColor(r.Color), 0));
            canvas.drawEllipse(PlatformRect(c.x() - R, c.y() - R, c.x() + R, c.y() + R));
            break;
        }
        case 4: {
            const QString text = QString::fromLatin1(r.Text).trimmed();
            const QPoint p = WorldToScreen(t, r.X1, r.Y1);
            const double a = r.Rotation + M_PI / 2;
            const QPoint q = WorldToScreen(t, r.X1 + 1.2 * r.Height * std::cos(a), r.Y1 + 1.2 * r.Height * std::sin(a));
            const double dist = std::hypot(double(q.x() - p.x()), double(q.y() - p.y()));
            const int h = TruncDevice(std::min(dist, 10000.0));
            QFont f = textFont;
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
    QString ext = BaseMapExtFileName(dxfPath);
    ext.chop(4);
    return ext + QStringLiteral(".MAP");
}

bool MapFileExists(const QString& path)
{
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
    OK = false;
    if (parsed)
        parsed->Clear();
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
    if (!ReadExtentsFile(ExtName, e))
        pd::showMessage(QStringLiteral("An error occurred while reading EXT file."));
    if (!MapFileExists(MapName)) {
        pd::showMessage(QStringLiteral("An error occurred in the DXF to MAP file translation."));
        return;
    }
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
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const int dpi = canvas.device() ? canvas.device()->logicalDpiY() : 96;
    return -static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
}

int AngleToEscapement(double radians)
{
    return RoundHalfAway(radians * 180.0 / kEscapementPi * 10.0);
}

void TextOutRotated(QPainter& canvas, int x, int y, const QString& text, int escapement)
{
    const QFontMetrics fm(canvas.font(), canvas.device());
    if (escapement == 0) {
        canvas.drawText(x, y + fm.ascent(), text);
        return;
    }
    canvas.save();
    canvas.translate(x, y);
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
    const int x = DrawingWidth / 2 - fm.horizontalAdvance(Title) / 2;
    const int y = TruncDevice(top) + FontHeight(font.Font, canvas) / 2;
    TextOutRotated(canvas, x, y, Title.trimmed());
}

} // namespace

void DrawMapTitle(QPainter& canvas, const QString& Title, const TMapFont& font, int DrawingWidth, double,
                  double TopMargin)
{
    DrawTitleAt(canvas, Title, font, DrawingWidth, TopMargin / 2);
}

void DrawPrintedMapTitle(QPainter& canvas, const QString& Title, const TMapFont& font, int DrawingWidth, double,
                         double TopMargin)
{
    DrawTitleAt(canvas, Title, font, DrawingWidth, TopMargin);
}

void DrawCircleSymbol(QPainter& canvas, int Radius, TColor PenColor, double x, double y, const TMapTransform& t,
                      TColor BrushColor, Qt::BrushStyle BrushStyle)
{
    const QPoint c = WorldToScreen(t, x, y);
    canvas.setPen(CosmeticPen(PenColor, 0));
    canvas.setBrush(QBrush(Qc(BrushColor), BrushStyle));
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
    if (!FitMapExtents(W, H, 0.7, e, t, f))
        return false;
    DrawFilledRectangle(p, clBlack, clWhite, 0, 0, W, H, 0);
    if (layers.BaseMap) {
        DrawBaseMap(*layers.BaseMap, p, static_cast<int>(std::trunc(0.7 * W)), t, e.XMax - e.XMin,
                    layers.BaseMapTextFont.Font, layers.BaseMapTextFont.Color);
        DrawMapFrameAndMargins(p, 0, 0, W, H, f, clBlack, clWhite, 0);
    }
    if (layers.Contents)
        layers.Contents(p, t);
    DrawMapFrameAndMargins(p, 0, 0, W, H, f, clBlack, clWhite, 0);
    DrawMapTitle(p, layers.Title, layers.TitleFont, W, t.Scale, t.YOffset);
    DrawMapFrame(p, 0, 0, W, H, clBlack, 0);
    return true;
}

// ------------------------------------------------------------ axis geometry

double GetTickAngle(double Angle)
{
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
        if (!TryStrToFloat(FloatToStrF(std::pow(10.0, Value), ffExponent, 1, 2), v))
            v = std::pow(10.0, Value);
        return FloatToStrF(v, ffGeneral, 6, 2).trimmed();
    }
    return FloatToStr(Value).trimmed();
}

double AxisValueToDistance(double TotalLength, double LeadLength, double Direction, double EndValue,
                           double StartValue, double Value)
{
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

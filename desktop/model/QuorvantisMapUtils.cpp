#include "QuorvantisMapUtils.h"

#include "GeneralUtils.h"
#include "MapUtils.h"

#include <QFile>

#include <algorithm>
#include <cmath>

void MapExtentsInvalid(bool& result, double xMin, double xMax, double yMin, double yMax)
{
    result = !MapExtentsUsable(xMin, xMax, yMin, yMax);
}

namespace {

// Blank-separated tokens of a text, line ends included.
class TTokens {
public:
    explicit TTokens(QByteArray bytes) : bytes_(std::move(bytes)) {}
    void SkipLine()
    {
        const qsizetype end = bytes_.indexOf('\n', pos_);
        pos_ = end < 0 ? bytes_.size() : end + 1;
    }
    bool Next(QString& token)
    {
        while (pos_ < bytes_.size() && static_cast<unsigned char>(bytes_[pos_]) <= ' ')
            ++pos_;
        const qsizetype start = pos_;
        while (pos_ < bytes_.size() && static_cast<unsigned char>(bytes_[pos_]) > ' ')
            ++pos_;
        token = QString::fromLatin1(bytes_.constData() + start, pos_ - start);
        return !token.isEmpty();
    }
    bool Int(int& v)
    {
        QString t;
        return Next(t) && TryStrToInt(t, v);
    }
    bool Real(double& v)
    {
        QString t;
        return Next(t) && TryStrToFloat(t, v);
    }

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

} // namespace

bool GetGRDproperties(const QString& path, int& NX, int& NY, double& XMIN, double& XMAX, double& YMIN,
                      double& YMAX, double& ZMIN, double& ZMAX)
{
    QFile file(ResolveMapFile(path));
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        // The header only: a few lines at the top of the file.
        TTokens t(file.read(64 * 1024));
        t.SkipLine();
        int nx = 0, ny = 0;
        double v[6] = {};
        ok = t.Int(nx) && t.Int(ny);
        for (double& x : v)
            ok = ok && t.Real(x);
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
        NX = NY = 0;
    }
    return ok;
}

void CheckModelBaseMapFiles(const QString& /*dxfFile*/, const QString& extFile, const QString& mapFile,
                            bool& baseMapDefined, double& xMin, double& xMax, double& yMin, double& yMax,
                            double margin)
{
    xMin = 1e30;
    xMax = -1e30;
    yMin = 1e30;
    yMax = -1e30;
    GetStationCoordExtents(xMin, xMax, yMin, yMax);
    ExpandExtents(margin, xMin, xMax, yMin, yMax);
    if (!baseMapDefined)
        return;
    bool failed = false;
    if (!MapFileExists(extFile)) {
        ShowMessage(QStringLiteral("An error occurred in the DXF to EXT file translation."));
        failed = true;
    } else {
        TMapExtents e;
        if (ReadExtentsFile(extFile, e)) {
            xMin = std::min(xMin, e.XMin);
            xMax = std::max(xMax, e.XMax);
            yMin = std::min(yMin, e.YMin);
            yMax = std::max(yMax, e.YMax);
        } else {
            ShowMessage(QStringLiteral("An error occurred while reading EXT file."));
        }
    }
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
    intervals.clear();
    if (count <= 0)
        return;
    intervals.resize(static_cast<std::size_t>(count));
    double running = start;
    for (TSTintervalSpecs& s : intervals) {
        s.Low = running;
        s.High = std::min(running + step, max);
        running = s.High;
        s.Label = FloatToText4(s.Low).trimmed() + QStringLiteral(" to ") + FloatToText4(s.High).trimmed();
    }
    SetIntervalColors(intervals, count, firstColor, lastColor);
}

void SetIntervalColors(TSTintervalList& intervals, int count, TColor firstColor, TColor lastColor)
{
    const int n = std::min(count, static_cast<int>(intervals.size()));
    if (n <= 0)
        return;
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    SplitColorToRGB(firstColor, r1, g1, b1);
    SplitColorToRGB(lastColor, r2, g2, b2);
    intervals.front().Color = firstColor;
    intervals[static_cast<std::size_t>(n - 1)].Color = lastColor;
    for (int i = 1; i < n - 1; ++i) {
        auto part = [&](int first, int last) {
            return first + static_cast<int>(std::trunc(static_cast<double>(last - first) / (n - 1) * i));
        };
        const int r = part(r1, r2), g = part(g1, g2), b = part(b1, b2);
        intervals[static_cast<std::size_t>(i)].Color = static_cast<TColor>((b << 16) | (g << 8) | r);
    }
}

bool GetIntervalColor(const TSTintervalList& intervals, int count, double value, TColor& color)
{
    const int k = FindConcInterval(intervals, count, value);
    if (k < 0)
        return false;
    color = intervals[static_cast<std::size_t>(k)].Color;
    return true;
}

/*
 * Writes the example site's base drawing as an ASCII DXF and the site map settings file, and
 * computes the map extents. TDxf collects DXF group-code and value lines in memory. WriteSiteDxf
 * emits the HEADER, LAYER table and ENTITIES sections through it, giving each coordinate as an
 * offset from the source centre. SiteMapExtents merges the stations' coordinate box with four
 * values from an extents file, and WriteSiteMapSettings stores extents like these in SiteMap.set.
 */
#include "SiteBaseMap.h"

#include "Declare.h"
#include "GeneralUtils.h"

#include <DbfTable.h>

#include <QFile>
#include <QStringList>

#include <cmath>
#include <vector>

namespace example {

namespace {

class TDxf {
public:
    // Every DXF item is two lines, the group code and then its value, so the list always grows in
    // code/value pairs.
    void Pair(int code, const QString& value)
    {
        lines_ << QString::number(code) << value;
    }
    void Num(int code, double v) { Pair(code, QString::number(v, 'f', 3)); }
    // Group codes 10, 20 and 30 carry x, y and z of a point; base 1 shifts them to 11, 21 and 31
    // for a line's end point, and z is always zero.
    void Point(int base, double x, double y)
    {
        Num(10 + base, x);
        Num(20 + base, y);
        Num(30 + base, 0.0);
    }
    void Line(const char* layer, double x1, double y1, double x2, double y2)
    {
        Pair(0, "LINE");
        Pair(8, layer);
        Point(0, x1, y1);
        Point(1, x2, y2);
    }
    void Polyline(const char* layer, const std::vector<std::pair<double, double>>& pts, bool closed)
    {
        Pair(0, "POLYLINE");
        Pair(8, layer);
        // Code 66 set to 1 announces that VERTEX entities follow, ended by SEQEND; the polyline's
        // own point is a zero placeholder, and flag 70 marks it closed.
        Pair(66, "1");
        Point(0, 0, 0);
        Pair(70, closed ? "1" : "0");
        for (const auto& p : pts) {
            Pair(0, "VERTEX");
            Pair(8, layer);
            Point(0, p.first, p.second);
        }
        Pair(0, "SEQEND");
        Pair(8, layer);
    }
    void Rect(const char* layer, double x1, double y1, double x2, double y2)
    {
        Polyline(layer, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, true);
    }
    void Circle(const char* layer, double x, double y, double r)
    {
        Pair(0, "CIRCLE");
        Pair(8, layer);
        Point(0, x, y);
        Num(40, r);
    }
    void Text(const char* layer, double x, double y, double height, const QString& text, double rotation = 0)
    {
        Pair(0, "TEXT");
        Pair(8, layer);
        Point(0, x, y);
        Num(40, height);
        // Code 40 is the text height and 50 its rotation, left out when zero; code 1 holds the
        // string.
        if (rotation != 0)
            Num(50, rotation);
        Pair(1, text);
    }
    // Lines are joined with CR LF, with one more after the last, and encoded as Latin-1.
    QByteArray Bytes() const { return (lines_.join("\r\n") + "\r\n").toLatin1(); }

private:
    QStringList lines_;
};

} // namespace

bool WriteSiteDxf(const QString& path, const TSiteGeometry& site)
{
    const double sx = site.SourceX, sy = site.SourceY;
    // The lambdas turn offsets from the source centre into map coordinates, so the whole drawing
    // moves with TSiteGeometry.
    auto X = [sx](double dx) { return sx + dx; };
    auto Y = [sy](double dy) { return sy + dy; };
    TDxf d;
    d.Pair(0, "SECTION");
    d.Pair(2, "HEADER");
    d.Pair(9, "$ACADVER");
    d.Pair(1, "AC1009");
    // The declared extents, offsets (-210, -210) to (630, 310), enclose every entity written
    // below, whose offsets run from -200 to 620 in x and -200 to 300 in y.
    d.Pair(9, "$EXTMIN");
    d.Point(0, X(-210), Y(-210));
    d.Pair(9, "$EXTMAX");
    d.Point(0, X(630), Y(310));
    d.Pair(0, "ENDSEC");

    struct TLayer {
        const char* name;
        int color;
    };
    const TLayer layers[] = {{"PROPERTY", 1}, {"BUILDINGS", 7}, {"ROADS", 8}, {"SOURCE", 6}, {"LABELS", 3}};
    d.Pair(0, "SECTION");
    d.Pair(2, "TABLES");
    d.Pair(0, "TABLE");
    d.Pair(2, "LAYER");
    // Code 70 in the table header gives the number of layer entries, taken from the array so it
    // matches the loop.
    d.Pair(70, QString::number(std::size(layers)));
    for (const TLayer& l : layers) {
        d.Pair(0, "LAYER");
        d.Pair(2, l.name);
        d.Pair(70, "0");
        // Each layer gets a colour number (code 62) and the CONTINUOUS line type (code 6);
        // entities pick a layer by name with code 8.
        d.Pair(62, QString::number(l.color));
        d.Pair(6, "CONTINUOUS");
    }
    d.Pair(0, "ENDTAB");
    d.Pair(0, "ENDSEC");

    d.Pair(0, "SECTION");
    d.Pair(2, "ENTITIES");
    // Property line and the streets outside it.
    d.Rect("PROPERTY", X(-150), Y(-120), X(580), Y(260));
    d.Line("ROADS", X(-200), Y(-140), X(620), Y(-140));
    d.Line("ROADS", X(-200), Y(-125), X(600), Y(-125));
    d.Line("ROADS", X(600), Y(-125), X(600), Y(300));
    d.Line("ROADS", X(615), Y(-200), X(615), Y(300));
    d.Polyline("ROADS", {{X(-20), Y(-125)}, {X(-20), Y(-40)}, {X(20), Y(-40)}, {X(60), Y(-10)}}, false);
    // Buildings.
    d.Rect("BUILDINGS", X(-45), Y(-30), X(10), Y(25));
    d.Rect("BUILDINGS", X(60), Y(120), X(200), Y(200));
    d.Polyline("BUILDINGS", {{X(-130), Y(150)}, {X(-40), Y(150)}, {X(-40), Y(190)}, {X(-80), Y(190)},
                             {X(-80), Y(230)}, {X(-130), Y(230)}},
               true);
    // The source area: the former degreaser pit and the release zone.
    d.Circle("SOURCE", X(0), Y(0), 12);
    d.Circle("SOURCE", X(-5), Y(5), 3);
    // Labels.
    d.Text("LABELS", X(-44), Y(30), 5, "Building A (former degreasing shop)");
    d.Text("LABELS", X(14), Y(-14), 4, "Source area");
    d.Text("LABELS", X(70), Y(160), 6, "Warehouse");
    d.Text("LABELS", X(-125), Y(200), 5, "Office");
    d.Text("LABELS", X(100), Y(-137), 6, "Main Street");
    d.Text("LABELS", X(612), Y(40), 6, "Mill Road", 90);
    d.Text("LABELS", X(-145), Y(263), 5, "Property line");
    // North arrow.
    d.Line("LABELS", X(540), Y(200), X(540), Y(240));
    d.Line("LABELS", X(540), Y(240), X(534), Y(228));
    d.Line("LABELS", X(540), Y(240), X(546), Y(228));
    d.Text("LABELS", X(536), Y(244), 8, "N");
    d.Pair(0, "ENDSEC");
    d.Pair(0, "EOF");

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = d.Bytes();
    return f.write(bytes) == bytes.size();
}

bool SiteMapExtents(const QString& extFile, double& xMin, double& xMax, double& yMin, double& yMax)
{
    // Bounds start at opposite sentinels so the first parsed station sets each side.
    xMin = yMin = 1e30;
    xMax = yMax = -1e30;
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), QStringLiteral("CRD00001.dbf"), QStringLiteral("ByStnID"));
    // OpenTable reports failure through TableOpenError, which is checked before any row is read.
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        return false;
    for (t.first(); !t.eof(); t.next()) {
        bool okx = false, oky = false;
        const double x = FieldTextTrimmed(t, "CRD_FIELD1").toDouble(&okx);
        const double y = FieldTextTrimmed(t, "CRD_FIELD2").toDouble(&oky);
        // Rows whose coordinate fields do not parse as numbers are skipped rather than failing the
        // whole box.
        if (!okx || !oky)
            continue;
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    }
    t.close();
    // Only the station box is widened by the 0.15 factor; the drawing's extents merged afterwards
    // are used as read.
    ExpandExtents(0.15, xMin, xMax, yMin, yMax);
    QFile f(extFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Empty pieces between '\n' breaks are dropped and each value is trimmed, so a trailing CR is
    // tolerated; the first four lines are read as xMin, xMax, yMin and yMax.
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() < 4)
        return false;
    double e[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        e[i] = lines[i].trimmed().toDouble(&ok);
        // When this or the open above fails, the output parameters still hold the widened station
        // box.
        if (!ok)
            return false;
    }
    xMin = std::min(xMin, e[0]);
    xMax = std::max(xMax, e[1]);
    yMin = std::min(yMin, e[2]);
    yMax = std::max(yMax, e[3]);
    return true;
}

bool WriteSiteMapSettings(const QString& projectFolder, const QString& baseMapPath, double xMin, double xMax,
                          double yMin, double yMax, double panOffset, const QString& stnTemplateID)
{
    QStringList lines;
    lines << baseMapPath;
    // Each extent fills a 15-character field, and the pan step is rounded to a whole number and
    // right-justified in 5.
    lines << FormatFixedWidthReal(15, xMin) + FormatFixedWidthReal(15, xMax) + FormatFixedWidthReal(15, yMin) +
                 FormatFixedWidthReal(15, yMax) + QString::number(panOffset, 'f', 0).rightJustified(5);
    lines << stnTemplateID;
    // The station label font record: name; styles, six blanks, size in 10, three blanks, colour.
    lines << SiteMapStnLabelFont.Name;
    // The colour is written as clBlack or as a dollar sign with eight upper-case hex digits, e.g.
    // 255 becomes $000000FF.
    lines << QStringLiteral("0000") + QString(6, ' ') + QString::number(SiteMapStnLabelFont.Size).rightJustified(10) +
                 QString(3, ' ') + (SiteMapStnLabelFont.Color == clBlack ? QStringLiteral("clBlack")
                                                                        : QStringLiteral("$%1").arg(
                                                                              SiteMapStnLabelFont.Color, 8, 16,
                                                                              QLatin1Char('0')).toUpper());
    QFile f(projectFolder + "/SiteMap.set");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = (lines.join("\r\n") + "\r\n").toLatin1();
    return f.write(bytes) == bytes.size();
}

} // namespace example

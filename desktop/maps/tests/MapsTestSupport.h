/*
 * Builds on-disk fixtures and renders canvases for the map tests. ScratchFolder gives each test a
 * folder, WriteBytes and ReadBytes move raw file contents, and Bytes chains little-endian integers
 * and doubles into base-map records. MakeProject writes the station, coordinate and template
 * tables and an empty site.prj, then sets the global ProjectFileName, so it must run before any
 * code that resolves project tables. CoordField reads a coordinate back, and RenderCanvas with
 * Inked render a canvas and probe its pixels.
 */
#pragma once
// Test helpers of the maps: scratch folders, base-map record bytes, a small
// project folder with stations, coordinates and a station template.

#include "Declare.h"
#include "GeneralUtils.h"
#include "MapCanvas.h"

#include <DbfTable.h>
#include <Scratch.h>

#include "../../testsupport/FixtureTables.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace maps_test {

inline QString ScratchFolder(const QString& name)
{
    // The name gets a "maps_" prefix before pdtest::scratchFolder resolves it, and the resulting
    // path comes back as a QString.
    return QString::fromStdString(pdtest::scratchFolder("maps_" + name.toStdString()).string());
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void function returns from WriteBytes when the open fails, so nothing is
    // written and the calling test is marked failed but keeps running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, so a caller cannot tell it apart from an
    // empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Little-endian record bytes of a base-map file.
struct Bytes {
    QByteArray b;
    // Emits the low byte first by shifting 0, 8, 16 and 24 bits. For example, 1 becomes 01 00 00
    // 00, and -1 becomes four FF bytes through the uint32_t cast.
    Bytes& i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& f64(double v)
    {
        uint64_t u;
        // memcpy copies the double's bit pattern into an integer, and the loop below then emits it
        // low byte first, like i32.
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            b.append(char((u >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& raw(const QByteArray& r)
    {
        b.append(r);
        return *this;
    }
    Bytes& line(int color, double x1, double y1, double x2, double y2)
    {
        // Kind 0 record: the colour, then two points of x, y and a z written as 0, which is 8 + 48
        // = 56 bytes.
        return i32(0).i32(color).f64(x1).f64(y1).f64(0).f64(x2).f64(y2).f64(0);
    }
    // Kind 2 record: the colour, the centre and the radius, 4 + 4 + 24 = 32 bytes.
    Bytes& circle(int color, double x, double y, double r) { return i32(2).i32(color).f64(x).f64(y).f64(r); }
    Bytes& text(int color, double x, double y, const QByteArray& t, double h, double rot)
    {
        // The length field counts the terminating NUL appended next, so "AB" writes 3 followed by
        // 'A', 'B', 0.
        i32(4).i32(color).f64(x).f64(y).i32(int32_t(t.size() + 1)).raw(t);
        b.append('\0');
        // After the text come the height, a fixed 1.0, an integer 0 and the rotation.
        return f64(h).f64(1.0).i32(0).f64(rot);
    }
    Bytes& skipped(int kind, int doubles)
    {
        // A record of any kind with colour 1, followed by `doubles` filler values 0.5, 1.5, 2.5
        // and so on.
        i32(kind).i32(1);
        for (int i = 0; i < doubles; ++i)
            f64(i + 0.5);
        return *this;
    }
};

inline pd::DbfFieldDef C(const char* name, int width) { return FixtureField(name, pd::DbfFieldType::Character, width); }

inline pd::DbfFieldDef L(const char* name) { return FixtureField(name, pd::DbfFieldType::Logical, 1); }

// Integer fields are declared with width 0.
inline pd::DbfFieldDef N(const char* name) { return FixtureField(name, pd::DbfFieldType::Integer, 0); }

inline void MakeTable(const QString& folder, const QString& name, const std::vector<pd::DbfFieldDef>& fields,
                      const std::vector<pd::DbfIndexDef>& tags, const std::vector<std::vector<std::string>>& rows)
{
    MakeFixtureTable(folder, name, fields, tags, rows);
}

struct Station {
    // All four are strings placed into the table rows as they are, so coordinates keep the exact
    // text the test gives.
    std::string id, name, x, y;
};

// A project folder "<folder>/site.prj" with stations, their coordinates and
// the template tables; ProjectFileName points at it.
inline void MakeProject(const QString& folder, const std::vector<Station>& stations,
                        const std::vector<std::vector<std::string>>& templates = {})
{
    // Station rows carry only STN_ID and STN_NAME, so ALPH_ORD gets no value from them. Coordinate
    // rows carry the id, x and y.
    std::vector<std::vector<std::string>> srows, crows;
    for (const Station& s : stations) {
        srows.push_back({s.id, s.name});
        crows.push_back({s.id, s.x, s.y});
    }
    MakeTable(folder, "STATIONS.dbf", {C("STN_ID", 5), C("STN_NAME", 30), C("ALPH_ORD", 100)},
              {{"ByStnID", "STN_ID"}, {"ByStnNM", "STN_NAME"}}, srows);
    MakeTable(folder, "CRD00001.dbf", {C("STN_ID", 5), C("CRD_FIELD1", 15), C("CRD_FIELD2", 15)},
              {{"ByStnID", "STN_ID"}}, crows);
    // Template rows go in as given, and by default the template table has no rows.
    MakeTable(folder, "TMP_STN.dbf", {C("TMS_ID", 5), C("TMS_DESC", 40), L("DEFAULT"), L("SORT_FLD")},
              {{"ByGrpID", "TMS_ID"}, {"ByGrpDsc", "TMS_DESC"}}, templates);
    // The project file is only created, with no content; the tables beside it carry the data.
    QFile prj(QDir(folder).filePath("site.prj"));
    prj.open(QIODevice::WriteOnly);
    ProjectFileName = QDir(folder).filePath("site.prj");
}

// The value of one field of the row with STN_ID = id.
inline std::string CoordField(const QString& folder, const std::string& id, const std::string& field)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName("CRD00001.dbf");
    t.open();
    // "<missing>" survives only when no row matches. When several rows match, the last one wins
    // because the loop does not stop early.
    std::string v = "<missing>";
    for (t.first(); !t.eof(); t.next())
        if (t.getString("STN_ID") == id)
            v = t.getString(field);
    t.close();
    return v;
}

// The canvas's map rendered into a W x H image filled with `fill` first;
// `drawn` (if given) tells whether RenderMap drew it.
template <class Canvas>
QImage RenderCanvas(Canvas& canvas, int W, int H, const QColor& fill, bool* drawn = nullptr)
{
    QImage img(W, H, QImage::Format_RGB32);
    // Filling first means any pixel the map does not paint keeps `fill`.
    img.fill(fill);
    QPainter p(&img);
    // A default-constructed transform and frame are passed, so RenderMap works out its own
    // placement from the canvas.
    TMapTransform t;
    TMapFrame f;
    const bool ok = canvas.RenderMap(p, W, H, t, f);
    // The painter is ended before the image is returned so painting is finished and the image is
    // released.
    p.end();
    if (drawn)
        *drawn = ok;
    return img;
}

// True when the pixel differs from white.
inline bool Inked(const QImage& img, int x, int y)
{
    // Compares with pure white, not with the fill colour, so after a non-white fill every
    // untouched pixel also counts as inked.
    return QColor(img.pixel(x, y)) != QColor(Qt::white);
}

} // namespace maps_test

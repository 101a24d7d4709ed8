// Fuzz target: the base-map reader (TBaseMap::Parse) on arbitrary bytes, and
// the drawing of what it read. A file is read whole or not at all: it loads
// exactly when it is a run of complete records (each text count >= 0), and
// then holds every line, circle and text with the values of its bytes;
// otherwise it loads nothing and says where it is damaged.

#include "MapUtils.h"

#include <BaseMapFormat.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_basemap: %s\n", what);
        std::abort();
    }
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The records the file should give, walked with the format's layout; false
// when the file is not a run of complete records.
bool expectedRecords(const unsigned char* p, std::size_t size, std::vector<TBaseMapRecord>& drawn, int& count)
{
    std::size_t pos = 0;
    count = 0;
    while (pos < size) {
        if (size - pos < basemap::kHeadBytes)
            return false;
        TBaseMapRecord r;
        r.Kind = basemap::getInt(p + pos);
        r.Color = basemap::getInt(p + pos + basemap::kIntBytes);
        const unsigned char* q = p + pos + basemap::kHeadBytes;
        std::size_t len;
        if (r.Kind == basemap::kText) {
            if (size - pos < basemap::textRecordBytes(0) - basemap::kTextTailBytes)
                return false;
            const std::int32_t n = basemap::getInt(q + basemap::kTextCount);
            if (n < 0)
                return false;
            len = basemap::textRecordBytes(std::size_t(n));
            if (size - pos < len)
                return false;
            const char* text = reinterpret_cast<const char*>(q + basemap::kTextLeadBytes);
            const std::size_t upTo = strnlen(text, std::size_t(n));
            r.Text = QByteArray(text, qsizetype(std::min<std::size_t>(upTo, MaxBaseMapTextLength)));
            r.X1 = basemap::getReal(q + basemap::kTextX);
            r.Y1 = basemap::getReal(q + basemap::kTextY);
            const unsigned char* tail = q + basemap::kTextLeadBytes + n;
            r.Height = basemap::getReal(tail + basemap::kTextHeight);
            r.Rotation = basemap::getReal(tail + basemap::kTextRotation);
            drawn.push_back(r);
        } else {
            len = basemap::fixedRecordBytes(r.Kind);
            if (size - pos < len)
                return false;
            if (r.Kind == basemap::kLine) {
                r.X1 = basemap::getReal(q + basemap::kLineX1);
                r.Y1 = basemap::getReal(q + basemap::kLineY1);
                r.X2 = basemap::getReal(q + basemap::kLineX2);
                r.Y2 = basemap::getReal(q + basemap::kLineY2);
                drawn.push_back(r);
            } else if (r.Kind == basemap::kCircle) {
                r.X1 = basemap::getReal(q + basemap::kCircleX);
                r.Y1 = basemap::getReal(q + basemap::kCircleY);
                r.Radius = basemap::getReal(q + basemap::kCircleRadius);
                drawn.push_back(r);
            }
        }
        pos += len;
        ++count;
    }
    return true;
}

bool same(const TBaseMapRecord& a, const TBaseMapRecord& b)
{
    return a.Kind == b.Kind && a.Color == b.Color && sameBits(a.X1, b.X1) && sameBits(a.Y1, b.Y1) &&
           sameBits(a.X2, b.X2) && sameBits(a.Y2, b.Y2) && sameBits(a.Radius, b.Radius) &&
           sameBits(a.Height, b.Height) && sameBits(a.Rotation, b.Rotation) && a.Text == b.Text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_basemap";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bytes as they are: a read past their end is caught.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    TBaseMap map;
    QString error;
    const bool ok = map.Parse(bytes, QStringLiteral("site.map"), error);

    std::vector<TBaseMapRecord> drawn;
    int count = 0;
    const bool whole = expectedRecords(data, size, drawn, count);
    check(ok == whole, "loaded a damaged file, or refused a whole one");
    if (!ok) {
        check(map.IsEmpty() && map.RecordCount == 0, "a damaged file left records");
        check(error.startsWith(QStringLiteral("The base map file site.map is damaged (")), "no damage message");
        return 0;
    }
    check(map.RecordCount == count, "another number of records");
    check(map.Records.size() == drawn.size(), "another number of drawn records");
    for (std::size_t i = 0; i < drawn.size(); ++i)
        check(same(map.Records[i], drawn[i]), "a record read other values than its bytes");

    // Drawn over a small area: any coordinates, radii and heights.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TMapTransform t;
    t.XMin = 0;
    t.YMax = 64;
    t.Scale = 1;
    DrawBaseMap(map, painter, 45, t, 64.0, QFont(QStringLiteral("DejaVu Sans"), 8), QColor(Qt::black));
    return 0;
}

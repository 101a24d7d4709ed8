// Conversion speed of dxf_2_bin on a large generated drawing, next to dxflib
// parsing the same drawing and writing the same records.
//   crellin_bench [megabytes] [folder]

#include "crellin.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- drawing generator ----------------------------------------------------

class Writer {
public:
    explicit Writer(std::FILE* f) : f_(f) {}
    // Each group code is written right-aligned in three columns, so code 0 becomes "  0". Every
    // line ends in CR LF, and the value follows on a line of its own.
    void code(int c) { std::fprintf(f_, "%3d\r\n", c); }
    void str(int c, const char* s) { code(c); std::fprintf(f_, "%s\r\n", s); }
    void num(int c, double v) { code(c); std::fprintf(f_, "%.6f\r\n", v); }
    void integer(int c, int v) { code(c); std::fprintf(f_, "%6d\r\n", v); }

private:
    std::FILE* f_;
};

// generate takes both the layer and the entity kind from i % 8, so this list must keep eight
// names. The layer table's count of 8 also matches it.
const char* kLayers[] = {"0", "WALLS", "ROADS", "Wells", "CONTOURS", "TEXT", "FENCE", "Buildings"};

// Writes a header that holds only $ACADVER AC1009, a layer table, an empty BLOCKS section and an
// ENTITIES section. Entities are added until the file has grown to targetBytes. Any failure to
// open the file ends the program.
void generate(const fs::path& path, std::uint64_t targetBytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    Writer w(f);
    w.str(0, "SECTION"); w.str(2, "HEADER");
    w.str(9, "$ACADVER"); w.str(1, "AC1009");
    w.str(0, "ENDSEC");
    w.str(0, "SECTION"); w.str(2, "TABLES");
    w.str(0, "TABLE"); w.str(2, "LAYER"); w.integer(70, 8);
    // Layers get colours 1 to 8 in list order. Peer later uses these colours for entities that
    // take their colour from the layer.
    int colour = 1;
    for (const char* name : kLayers) {
        w.str(0, "LAYER"); w.str(2, name); w.integer(70, 0); w.integer(62, colour++); w.str(6, "CONTINUOUS");
    }
    w.str(0, "ENDTAB");
    w.str(0, "ENDSEC");
    w.str(0, "SECTION"); w.str(2, "BLOCKS"); w.str(0, "ENDSEC");
    w.str(0, "SECTION"); w.str(2, "ENTITIES");
    std::uint64_t i = 0;
    char text[64];
    // The size is checked only before each entity, so the file ends past the target by up to one
    // entity plus the ENDSEC and EOF lines.
    while (static_cast<std::uint64_t>(std::ftell(f)) < targetBytes) {
        const char* layer = kLayers[i % 8];
        // The coordinates cycle with periods 10007 and 9973, so the x and y steps drift apart. For
        // example, i = 10008 gives x = 500001.25 and y = 4100000 + 35 × 0.75 = 4100026.25.
        double x = 500000.0 + static_cast<double>(i % 10007) * 1.25;
        double y = 4100000.0 + static_cast<double>(i % 9973) * 0.75;
        // Because the same i % 8 picks the layer, each layer holds one kind of entity. Lines go on
        // "0" and WALLS, circles on ROADS, text on CONTOURS, and so on.
        switch (i % 8) {
        case 0:
        case 1:
            w.str(0, "LINE"); w.str(8, layer);
            w.num(10, x); w.num(20, y); w.num(30, 0.0);
            w.num(11, x + 12.5); w.num(21, y - 3.25); w.num(31, 0.0);
            break;
        case 2:
            // Only circles carry their own colour (62 = 3). The other entities have no group 62,
            // so Peer's begin may resolve their colour through the layer table.
            w.str(0, "CIRCLE"); w.str(8, layer); w.integer(62, 3);
            w.num(10, x); w.num(20, y); w.num(30, 0.0); w.num(40, 2.5);
            break;
        case 3:
            w.str(0, "ARC"); w.str(8, layer);
            w.num(10, x); w.num(20, y); w.num(30, 0.0); w.num(40, 4.0); w.num(50, 15.0); w.num(51, 195.0);
            break;
        case 4:
            std::snprintf(text, sizeof text, "MW-%llu", static_cast<unsigned long long>(i));
            w.str(0, "TEXT"); w.str(8, layer);
            w.num(10, x); w.num(20, y); w.num(30, 0.0); w.num(40, 1.8); w.num(50, 30.0); w.str(1, text);
            break;
        case 5:
            w.str(0, "POINT"); w.str(8, layer); w.num(10, x); w.num(20, y); w.num(30, 0.0);
            break;
        case 6:
            w.str(0, "SOLID"); w.str(8, layer);
            w.num(10, x); w.num(20, y); w.num(30, 0.0);
            w.num(11, x + 1); w.num(21, y); w.num(31, 0.0);
            w.num(12, x); w.num(22, y + 1); w.num(32, 0.0);
            w.num(13, x + 1); w.num(23, y + 1); w.num(33, 0.0);
            break;
        case 7:
            // Code 66 = 1 announces that vertices follow, and flag 70 = 1 marks the polyline
            // closed. Ten VERTEX entities and a SEQEND follow.
            w.str(0, "POLYLINE"); w.str(8, layer); w.integer(66, 1); w.integer(70, 1);
            for (int v = 0; v < 10; ++v) {
                w.str(0, "VERTEX"); w.str(8, layer);
                w.num(10, x + v * 2.0); w.num(20, y + (v % 3) * 1.5); w.num(30, 0.0);
            }
            w.str(0, "SEQEND"); w.str(8, layer);
            break;
        }
        ++i;
    }
    w.str(0, "ENDSEC");
    w.str(0, "EOF");
    std::fclose(f);
    // Older than any conversion, so every run converts.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// ---- dxflib peer: parse and write the same records -------------------------

class Peer : public DL_CreationAdapter {
public:
    // Writes one binary record per drawn piece: an int32 kind, an int32 colour, then the values,
    // in host byte order. The FILE is owned by the caller. The running bounds cover every point
    // written.
    explicit Peer(std::FILE* out) : out_(out) {}

    void addLayer(const DL_LayerData& d) override
    {
        // Names are keyed in upper case, so begin finds "Wells" whatever case the entity's layer
        // name uses. If a name repeats, emplace keeps the first colour.
        std::string key = upper(d.name);
        layerColour_.emplace(key, attributes.getColor());
    }
    void addLine(const DL_LineData& d) override
    {
        begin(0);
        // A line record is 4 + 4 + 6 × 8 = 56 bytes.
        reals({d.x1, d.y1, d.z1, d.x2, d.y2, d.z2});
        widen(d.x1, d.y1);
        widen(d.x2, d.y2);
        flush();
    }
    void addArc(const DL_ArcData& d) override
    {
        begin(1);
        // Angles are turned from degrees into radians. The generated 15 and 195 degrees become
        // about 0.2618 and 3.4034. The bounds take the circle's full square, not the arc's span.
        reals({d.cx, d.cy, d.radius, d.angle1 * 3.141592 / 180, d.angle2 * 3.141592 / 180});
        widen(d.cx - d.radius, d.cy - d.radius);
        widen(d.cx + d.radius, d.cy + d.radius);
        flush();
    }
    void addCircle(const DL_CircleData& d) override
    {
        begin(2);
        reals({d.cx, d.cy, d.radius});
        widen(d.cx - d.radius, d.cy - d.radius);
        widen(d.cx + d.radius, d.cy + d.radius);
        flush();
    }
    void addText(const DL_TextData& d) override
    {
        begin(4);
        reals({d.ipx, d.ipy});
        // The length counts the terminating NUL that c_str provides. For "MW-4", n is 5 and five
        // bytes are written.
        std::int32_t n = static_cast<std::int32_t>(d.text.size() + 1);
        put(&n, 4);
        put(d.text.c_str(), static_cast<std::size_t>(n));
        reals({d.height, d.xScaleFactor});
        std::int32_t j = d.hJustification;
        put(&j, 4);
        reals({d.angle * 3.141592 / 180});
        widen(d.ipx, d.ipy);
        flush();
    }
    void addPoint(const DL_PointData& d) override
    {
        begin(6);
        reals({d.x, d.y});
        widen(d.x, d.y);
        flush();
    }
    void addSolid(const DL_SolidData& d) override
    {
        begin(5);
        reals({d.x[0], d.y[0], d.z[0], d.x[1], d.y[1], d.z[1], d.x[2], d.y[2], d.z[2], d.x[3], d.y[3], d.z[3]});
        for (int k = 0; k < 4; ++k)
            widen(d.x[k], d.y[k]);
        flush();
    }
    void addPolyline(const DL_PolylineData& d) override
    {
        // The polyline itself writes nothing. It only records the closed flag and starts the
        // vertex count for the segments that follow.
        polyFlags_ = d.flags;
        vertices_ = 0;
    }
    void addVertex(const DL_VertexData& d) override
    {
        // Each vertex after the first writes a segment from itself back to the previous vertex.
        // The first vertex is only kept so that the closing segment can reach it. Ten vertices
        // give nine segments.
        if (vertices_ > 0) {
            begin(0);
            reals({d.x, d.y, d.z, px_, py_, pz_});
            widen(d.x, d.y);
            flush();
        } else {
            fx_ = d.x;
            fy_ = d.y;
            fz_ = d.z;
        }
        px_ = d.x;
        py_ = d.y;
        pz_ = d.z;
        ++vertices_;
    }
    void endSequence() override
    {
        // A closed polyline gets a last segment from the final vertex to the first. Both ends were
        // already counted in the bounds.
        if (polyFlags_ & 1) {
            begin(0);
            reals({px_, py_, pz_, fx_, fy_, fz_});
            flush();
        }
    }

    // The bounds start far outside the generated coordinates, so the first widen call replaces all
    // four.
    double minX = 99999999.0, maxX = -99999999.0, minY = 99999999.0, maxY = -99999999.0;

private:
    static std::string upper(std::string s)
    {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return s;
    }
    // Every record begins at the start of buf_. A colour of 256 is replaced by the layer's colour,
    // or by 0 when the layer is not in the table.
    void begin(std::int32_t kind)
    {
        size_ = 0;
        std::int32_t colour = attributes.getColor();
        if (colour == 256) { // by layer
            auto it = layerColour_.find(upper(attributes.getLayer()));
            colour = it == layerColour_.end() ? 0 : it->second;
        }
        put(&kind, 4);
        put(&colour, 4);
    }
    void reals(std::initializer_list<double> v)
    {
        for (double d : v)
            put(&d, 8);
    }
    void put(const void* p, std::size_t n)
    {
        std::memcpy(buf_ + size_, p, n);
        size_ += n;
    }
    // Writes the record built since begin. size_ is reset by the next begin, not here.
    void flush() { std::fwrite(buf_, 1, size_, out_); }
    void widen(double x, double y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }

    std::FILE* out_;
    std::map<std::string, int> layerColour_;
    unsigned char buf_[1024];
    std::size_t size_ = 0;
    int polyFlags_ = 0;
    int vertices_ = 0;
    double px_ = 0, py_ = 0, pz_ = 0, fx_ = 0, fy_ = 0, fz_ = 0;
};

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv)
{
    // The arguments are the drawing's size in mebibytes (default 64) and the working folder
    // (default crellin-bench under the temp folder).
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 64.0;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "crellin-bench";
    const int runs = 3;
    fs::create_directories(folder);
    const fs::path dxf = folder / "large.dxf";
    const auto target = static_cast<std::uint64_t>(megabytes * 1024 * 1024);
    // An existing drawing is reused when it is at least the target size. Otherwise it is generated
    // again.
    if (!fs::exists(dxf) || fs::file_size(dxf) < target)
        generate(dxf, target);
    const double mb = static_cast<double>(fs::file_size(dxf)) / (1024.0 * 1024.0);
    std::printf("drawing: %s (%.1f MB)\n", dxf.c_str(), mb);

    double bestCrellin = 1e30;
    // The best of three runs is kept. Any run where dxf_2_bin does not return 1 ends the program
    // with status 1.
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        int result = dxf_2_bin(dxf.c_str());
        auto t1 = std::chrono::steady_clock::now();
        if (result != 1) {
            std::fprintf(stderr, "dxf_2_bin failed\n");
            return 1;
        }
        bestCrellin = std::min(bestCrellin, seconds(t0, t1));
    }
    // The size is read from large.map, which this program expects to find beside the drawing once
    // the conversions have run.
    const auto mapSize = fs::file_size(folder / "large.map");

    double bestPeer = 1e30;
    std::uintmax_t peerSize = 0;
    // Each run writes large.peer again from the start. The timing stops after fclose, so flushing
    // the file is counted.
    for (int r = 0; r < runs; ++r) {
        const fs::path out = folder / "large.peer";
        std::FILE* f = std::fopen(out.c_str(), "wb");
        Peer peer(f);
        DL_Dxf reader;
        auto t0 = std::chrono::steady_clock::now();
        bool ok = reader.in(dxf.string(), &peer);
        std::fclose(f);
        auto t1 = std::chrono::steady_clock::now();
        if (!ok) {
            std::fprintf(stderr, "dxflib could not read the drawing\n");
            return 1;
        }
        bestPeer = std::min(bestPeer, seconds(t0, t1));
        peerSize = fs::file_size(out);
    }

    // Both rates divide the drawing's size in MiB by the best time. For example, 64 MB in 0.5 s
    // gives 128 MB/s. A ratio below 1 means dxf_2_bin was faster.
    const double crellinRate = mb / bestCrellin;
    const double peerRate = mb / bestPeer;
    std::printf("CRELLIN dxf_2_bin: %8.3f s  %8.1f MB/s  (map %ju bytes)\n", bestCrellin, crellinRate,
                static_cast<std::uintmax_t>(mapSize));
    std::printf("dxflib  DL_Dxf::in: %8.3f s  %8.1f MB/s  (records %ju bytes)\n", bestPeer, peerRate, peerSize);
    std::printf("time ratio CRELLIN / dxflib: %.3f\n", bestCrellin / bestPeer);
    return 0;
}

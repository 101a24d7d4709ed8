#pragma once
// One pass over an ASCII DXF drawing: entities become base-map records as soon
// as they are read; the extents file is written at the end of ENTITIES.

#include "DxfEntities.h"
#include "LineReader.h"
#include "MapFormat.h"

#include <string_view>

namespace crellin {

// $EXTMIN or $EXTMAX of the header.
struct HeaderPoint {
    bool read = false;
    double x = -1.0;
    double y = -1.0;
};

class DxfReader {
public:
    DxfReader(LineReader& in, MapSink& out) : in_(in), out_(out) {}

    // 1 when the drawing's EOF marker was met; 0 when the drawing could not
    // be opened or ended before the marker.
    int parse_dxf_file();

    const Extents& extents() const { return extents_; }
    const object_list& layers() const { return layers_; }

private:
    bool next(Kw& kw);             // next token as a keyword; false at the end
    bool nextLine(std::string_view& line);
    void skipLines(int n);

    void parse_section();
    void parse_header();
    void readHeaderPoint(HeaderPoint& p);
    void parse_tables();
    void readLayerTable();
    void readLayerEntry();
    void skipToEndSec();
    void parse_entities();
    void readEntity(dxf_entity& e);
    void skipInsert();
    void parse_polyline();
    bool readVertex(dxf_vertex& v, std::int32_t& flags);
    void writeEntity(const dxf_entity& e);
    void writeExtentsFile();

    LineReader& in_;
    MapSink& out_;
    std::string_view token_;
    Extents extents_;
    HeaderPoint extMin_;
    HeaderPoint extMax_;
    object_list layers_;
    RecordBuffer record_;
};

} // namespace crellin

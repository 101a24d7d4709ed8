/*
 * Walks an ASCII DXF drawing two lines at a time, a group code and then its value, and hands each
 * SECTION to a parser for HEADER, TABLES or ENTITIES, while BLOCKS is skipped. Layers are read
 * only in TABLES, so entities in an ENTITIES section that comes before TABLES get no layer colour.
 * Each entity or polyline segment goes to the sink as soon as its closing "0" group is read,
 * through the one shared record_ buffer. The extents file is written only when ENTITIES ends with
 * ENDSEC. All readers share the LineReader position, so each one must consume exactly the lines of
 * its own groups.
 */
#include "DxfReader.h"

#include "Numbers.h"

namespace crellin {

bool DxfReader::nextLine(std::string_view& line) { return in_.read_dxf_line(line); }

// token_ holds the raw text, but it points into the LineReader's buffer and is valid only until
// the next read.
bool DxfReader::next(Kw& kw)
{
    if (!in_.read_dxf_line(token_))
        return false;
    kw = lookup_keyword(token_);
    return true;
}

// Stops early at the end of input, so skipping past the end does no harm.
void DxfReader::skipLines(int n)
{
    std::string_view line;
    for (int i = 0; i < n && nextLine(line); ++i) {
    }
}

// Returns 1 only for a "0" followed by EOF. Any other top-level pair except SECTION is passed
// over, so a drawing with no EOF marker returns 0 even when all of its entities were written.
int DxfReader::parse_dxf_file()
{
    if (!in_.isOpen())
        return 0;
    Kw kw;
    while (next(kw)) {
        if (kw != Kw::G0)
            continue;
        if (!next(kw))
            break;
        if (kw == Kw::Section)
            parse_section();
        else if (kw == Kw::Eof)
            return 1;
    }
    return 0;
}

void DxfReader::parse_section()
{
    Kw kw;
    while (next(kw)) {
        // Any token other than "2" means the section name is missing; the section is then skipped
        // to ENDSEC, unless that token is ENDSEC itself.
        if (kw != Kw::G2) {
            if (kw != Kw::EndSec)
                skipToEndSec();
            return;
        }
        if (!next(kw))
            return;
        switch (kw) {
        case Kw::Header: parse_header(); return;
        case Kw::Tables: parse_tables(); return;
        case Kw::Blocks: skipToEndSec(); return;
        case Kw::Entities: parse_entities(); return;
        // After an unknown name, the next group code is normally not "2", so the next pass sends
        // the rest of the section to skipToEndSec.
        default: break; // another section name: read on
        }
    }
}

// Matches on the token alone, so a value line that reads "ENDSEC" also ends the skip.
void DxfReader::skipToEndSec()
{
    Kw kw;
    while (next(kw))
        if (kw == Kw::EndSec)
            return;
}

// Header variables come as "9" and a name. Only $EXTMIN and $EXTMAX are kept; any other variable
// has its next two lines, one code and its value, skipped. Any other group code skips its one
// value line, and a "0" reads no value, so the loop meets ENDSEC next.
void DxfReader::parse_header()
{
    Kw kw;
    while (next(kw)) {
        switch (kw) {
        case Kw::EndSec:
            return;
        case Kw::G9:
            if (!next(kw))
                return;
            if (kw == Kw::ExtMin)
                readHeaderPoint(extMin_);
            else if (kw == Kw::ExtMax)
                readHeaderPoint(extMax_);
            else
                skipLines(2);
            break;
        case Kw::G0:
            break;
        default:
            skipLines(1);
            break;
        }
    }
}

// Takes "10" as x and returns at "20"; a "30" that follows is passed over by parse_header's
// default branch. The point counts as read as soon as either coordinate arrives, so an x with no y
// leaves y at -1.0.
void DxfReader::readHeaderPoint(HeaderPoint& p)
{
    Kw kw;
    std::string_view v;
    while (next(kw)) {
        if (kw == Kw::G10) {
            if (!nextLine(v))
                return;
            p.x = parseReal(v);
            p.read = true;
        } else if (kw == Kw::G20) {
            if (!nextLine(v))
                return;
            p.y = parseReal(v);
            p.read = true;
            return;
        }
    }
}

// Only LAYER tables are read. Every other table is passed over token by token until ENDSEC.
void DxfReader::parse_tables()
{
    Kw kw;
    while (next(kw)) {
        if (kw == Kw::EndSec)
            return;
        if (kw == Kw::G2) {
            if (!next(kw))
                return;
            if (kw == Kw::Layer)
                readLayerTable();
        }
    }
}

// The value of the "70" after the table header is skipped here, so it is not read as a keyword.
void DxfReader::readLayerTable()
{
    Kw kw;
    while (next(kw)) {
        if (kw == Kw::EndTab)
            return;
        if (kw == Kw::Layer)
            readLayerEntry();
        else if (kw == Kw::G70)
            skipLines(1);
    }
}

// Reads "2" as the name, "62" as the colour, "70" as the flags and "6" as the linetype. An entry
// ends at the next "0", which is consumed here, so the next token is LAYER or ENDTAB. An entry cut
// off by the end of input is never appended.
void DxfReader::readLayerEntry()
{
    auto layer = std::make_unique<dxf_layer>();
    Kw kw;
    std::string_view v;
    while (next(kw)) {
        switch (kw) {
        case Kw::G2:
            if (!nextLine(v))
                return;
            layer->layer.set(v);
            break;
        case Kw::G62:
            if (!nextLine(v))
                return;
            layer->colour = parseInt(v);
            break;
        case Kw::G70:
            if (!nextLine(v))
                return;
            layer->flags = parseInt(v);
            break;
        case Kw::G6:
            if (!nextLine(v))
                return;
            layer->linetype.set(v);
            break;
        case Kw::G0:
            layers_.append(std::move(layer));
            return;
        default:
            break;
        }
    }
}

// Each entity reader consumes everything up to and including the "0" that ends the entity, so the
// loop reads the next entity name directly. The "0" before the first entity passes through the G0
// case.
void DxfReader::parse_entities()
{
    Kw kw;
    if (!next(kw))
        return;
    for (;;) {
        switch (kw) {
        case Kw::G0:
            break;
        case Kw::Line: { dxf_line e; readEntity(e); break; }
        case Kw::Arc: { dxf_arc e; readEntity(e); break; }
        case Kw::Circle: { dxf_circle e; readEntity(e); break; }
        case Kw::Text: { dxf_text e; readEntity(e); break; }
        case Kw::Solid: { dxf_solid e; readEntity(e); break; }
        case Kw::Point: { dxf_point e; readEntity(e); break; }
        case Kw::Polyline: parse_polyline(); break;
        case Kw::Insert: skipInsert(); break;
        case Kw::EndSec:
            writeExtentsFile();
            return;
        // A value line that is exactly "0" also ends this skip.
        default: {
            // An entity not converted: pass over its lines up to the next "0".
            std::string_view line;
            while (nextLine(line) && line != "0") {
            }
            break;
        }
        }
        // The end-of-file check is needed because the default branch may already have reached the
        // end while skipping.
        if (in_.endOfFile() || !next(kw))
            return;
    }
}

// "8" and "62" are handled here, and every other code goes to set_group. The layer colour is
// applied at the closing "0", and only when no "62" was seen, so a "62" that comes after "8" still
// wins. Extents are widened before the record is written, and nothing is written if the input ends
// before the "0".
void DxfReader::readEntity(dxf_entity& e)
{
    bool colourGiven = false;
    Kw kw;
    std::string_view v;
    while (next(kw)) {
        if (kw == Kw::G0) {
            if (!colourGiven)
                apply_layer_color(e, layers_);
            e.widen(extents_);
            writeEntity(e);
            return;
        }
        if (!nextLine(v))
            return;
        if (kw == Kw::G8) {
            e.layer.set(v);
        } else if (kw == Kw::G62) {
            e.colour = parseInt(v);
            colourGiven = true;
        } else {
            e.set_group(kw, v);
        }
    }
}

// An INSERT is dropped together with its groups, one code and value at a time, up to its closing
// "0". BLOCKS is skipped, so block contents never reach the output.
void DxfReader::skipInsert()
{
    Kw kw;
    while (next(kw)) {
        if (kw == Kw::G0)
            return;
        skipLines(1);
    }
}

// Returns true only once the closing "0" has been consumed, and false if the input ends first.
// Coordinates that are not given stay at 0.0.
bool DxfReader::readVertex(dxf_vertex& v, std::int32_t& flags)
{
    flags = 0;
    Kw kw;
    std::string_view line;
    while (next(kw)) {
        if (kw == Kw::G0)
            return true;
        if (!nextLine(line))
            return false;
        switch (kw) {
        case Kw::G10: v.x = parseReal(line); break;
        case Kw::G20: v.y = parseReal(line); break;
        case Kw::G30: v.z = parseReal(line); break;
        case Kw::G70: flags = parseInt(line); break;
        default: break;
        }
    }
    return false;
}

// Turns a POLYLINE and its VERTEX entries into line records. Each segment runs from the new vertex
// back to the one before it: vertices A, B and C give B→A and C→B. All segments share one
// dxf_line, so the polyline's layer and colour apply to each of them, and the layer colour is
// looked up at most once.
void DxfReader::parse_polyline()
{
    dxf_line segment;
    bool colourGiven = false;
    bool layerColourApplied = false;
    std::int32_t flags = 0;
    long count = 0;
    dxf_vertex current, previous, first;

    auto setColour = [&] {
        if (!colourGiven && !layerColourApplied) {
            apply_layer_color(segment, layers_);
            layerColourApplied = true;
        }
    };
    auto formSegment = [&](const dxf_vertex& from, const dxf_vertex& to, bool write) {
        segment.x1 = from.x;
        segment.y1 = from.y;
        segment.z1 = from.z;
        segment.x2 = to.x;
        segment.y2 = to.y;
        segment.z2 = to.z;
        segment.widen(extents_);
        setColour();
        if (write)
            writeEntity(segment);
    };

    Kw kw;
    std::string_view v;
    while (next(kw)) {
        switch (kw) {
        case Kw::G0:
            break;
        case Kw::G8:
            if (!nextLine(v))
                return;
            segment.layer.set(v);
            break;
        case Kw::G62:
            if (!nextLine(v))
                return;
            segment.colour = parseInt(v);
            colourGiven = true;
            break;
        case Kw::G70:
            if (!nextLine(v))
                return;
            flags = parseInt(v);
            // Values from 128 up have 128 taken off, so 129 is then handled as 1, a closed
            // polyline.
            if (flags >= 128)
                flags -= 128;
            break;
        case Kw::Vertex: {
            dxf_vertex vertex;
            std::int32_t vertexFlags = 0;
            if (!readVertex(vertex, vertexFlags))
                return;
            current = vertex;
            ++count;
            if (count == 1)
                first = vertex;
            if (count >= 2) {
                // Every segment widens the extents, but it is written only when flags are in 0..8,
                // and not when flags bit 4 is set and the vertex has bit 16. For example, flags 5
                // with a vertex flagged 16 writes nothing for that vertex.
                bool write = flags >= 0 && flags <= 8 && !((flags & 4) && (vertexFlags & 16));
                formSegment(current, previous, write);
            }
            previous = current;
            break;
        }
        // The closing segment runs from the last vertex to the first. It is written only when
        // flags equal exactly 1, so with flags 3 it widens the extents but is never written.
        case Kw::SeqEnd:
            if (flags & 1)
                formSegment(current, first, flags == 1);
            return;
        default:
            skipLines(1);
            break;
        }
    }
}

// The entity fills the shared record_ buffer before the sink gets it, and the next entity reuses
// that buffer.
void DxfReader::writeEntity(const dxf_entity& e)
{
    e.write_record(record_);
    out_.writeRecord(record_);
}

// Each header point replaces the computed corner only if it was read; a header with only $EXTMAX
// keeps the computed minimum. With no entities and no header points, the 99999999 start values are
// written as they are.
void DxfReader::writeExtentsFile()
{
    Extents e = extents_;
    if (extMin_.read) {
        e.minX = extMin_.x;
        e.minY = extMin_.y;
    }
    if (extMax_.read) {
        e.maxX = extMax_.x;
        e.maxY = extMax_.y;
    }
    out_.writeExtents(formatExtents(e));
}

} // namespace crellin

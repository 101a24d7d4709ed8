/*
 * Fills each DXF entity's fields from group code and value pairs, grows the drawing's extents and
 * writes the entity as a base-map record. The reader calls set_group once per pair, and codes an
 * entity does not use are ignored, so those fields keep what they held. apply_layer_color then
 * sets the colour from the layer list by layer name. widen adds the entity's x and y to an
 * Extents, and write_record fills a RecordBuffer with kind and colour followed by the payload in
 * base-map field order. object_list remembers its last lookup, because runs of entities on one
 * layer are common.
 */
#include "DxfEntities.h"

#include "LineReader.h"
#include "Numbers.h"

#include <CaseFile.h>

#include <cstring>

namespace crellin {

namespace {

// Grows by the square around the whole circle, so an arc counts as its full circle: centre (10, 5)
// with radius 2 adds (8, 3) and (12, 7).
void widenCircle(Extents& e, double x, double y, double r)
{
    e.widen(x - r, y - r);
    e.widen(x + r, y + r);
}

} // namespace

// Names longer than kMaxName are cut to kMaxName bytes; text_ must hold one more byte for the
// terminating zero.
void NameField::set(std::string_view v)
{
    size_ = v.size() < kMaxName ? v.size() : kMaxName;
    std::memcpy(text_, v.data(), size_);
    text_[size_] = '\0';
}

void dxf_entity::writeHeader(RecordBuffer& out) const
{
    // The buffer is reused from one entity to the next, so it is emptied before the kind and
    // colour go in.
    out.clear();
    out.putInt(kind);
    out.putInt(colour);
}

// An entity kind without its own override leaves an empty buffer, and no record bytes come from
// it.
void dxf_entity::write_record(RecordBuffer& out) const { out.clear(); }

// LINE

void dxf_line::set_group(Kw code, std::string_view v)
{
    switch (code) {
    // A repeated code overwrites the earlier value, so the last one wins.
    case Kw::G10: x1 = parseReal(v); break;
    case Kw::G20: y1 = parseReal(v); break;
    case Kw::G30: z1 = parseReal(v); break;
    case Kw::G11: x2 = parseReal(v); break;
    case Kw::G21: y2 = parseReal(v); break;
    case Kw::G31: z2 = parseReal(v); break;
    default: break;
    }
}

void dxf_line::widen(Extents& e) const
{
    e.widen(x1, y1);
    e.widen(x2, y2);
}

void dxf_line::write_record(RecordBuffer& out) const
{
    writeHeader(out);
    // Six reals in kLine payload order: 8 + 6 × 8 = 56 bytes, the size fixedRecordBytes gives for
    // a line.
    for (double v : {x1, y1, z1, x2, y2, z2})
        out.putReal(v);
}

// ARC

void dxf_arc::set_group(Kw code, std::string_view v)
{
    switch (code) {
    case Kw::G10: x = parseReal(v); break;
    case Kw::G20: y = parseReal(v); break;
    case Kw::G30: z = parseReal(v); break;
    case Kw::G40: radius = parseReal(v); break;
    case Kw::G50: start = parseReal(v); break;
    case Kw::G51: end = parseReal(v); break;
    default: break;
    }
}

void dxf_arc::widen(Extents& e) const { widenCircle(e, x, y, radius); }

void dxf_arc::write_record(RecordBuffer& out) const
{
    writeHeader(out);
    out.putReal(x);
    out.putReal(y);
    out.putReal(radius);
    // The map format stores radians, so the DXF angles from codes 50 and 51 go through toRadians.
    out.putReal(toRadians(start));
    out.putReal(toRadians(end));
}

// CIRCLE

void dxf_circle::set_group(Kw code, std::string_view v)
{
    switch (code) {
    case Kw::G10: x = parseReal(v); break;
    case Kw::G20: y = parseReal(v); break;
    case Kw::G30: z = parseReal(v); break;
    case Kw::G40: radius = parseReal(v); break;
    default: break;
    }
}

void dxf_circle::widen(Extents& e) const { widenCircle(e, x, y, radius); }

void dxf_circle::write_record(RecordBuffer& out) const
{
    writeHeader(out);
    out.putReal(x);
    out.putReal(y);
    out.putReal(radius);
}

// TEXT

void dxf_text::set_text(std::string_view t)
{
    // The text is cut to kMaxLine bytes. length counts the zero byte as well, so "abc" gives 4.
    if (t.size() > kMaxLine) // never more than one line holds
        t = t.substr(0, kMaxLine);
    text.assign(t);
    length = static_cast<std::int32_t>(text.size() + 1);
}

void dxf_text::set_group(Kw code, std::string_view v)
{
    switch (code) {
    case Kw::G10: x = parseReal(v); break;
    case Kw::G20: y = parseReal(v); break;
    case Kw::G30: z = parseReal(v); break;
    case Kw::G40: height = parseReal(v); break;
    case Kw::G41: widthFactor = parseReal(v); break;
    case Kw::G50: rotation = parseReal(v); break;
    case Kw::G72: justification = parseInt(v); break;
    case Kw::G1: set_text(v); break;
    default: break;
    }
}

void dxf_text::widen(Extents& e) const { e.widen(x, y); }

void dxf_text::write_record(RecordBuffer& out) const
{
    writeHeader(out);
    out.putReal(x);
    out.putReal(y);
    // The count is followed by the characters and a zero byte, "abc" giving 4 bytes, so the record
    // is 8 + 20 + 4 + 28 = 60 bytes. The fuzz check requires that the last of these bytes is the
    // only zero among them.
    out.putInt(length);
    if (length > 0) {
        out.putBytes(text.data(), text.size());
        out.putBytes("", 1);
    }
    out.putReal(height);
    out.putReal(widthFactor);
    out.putInt(justification);
    out.putReal(toRadians(rotation));
}

// SOLID

void dxf_solid::set_group(Kw code, std::string_view v)
{
    switch (code) {
    case Kw::G10: c[0][0] = parseReal(v); break;
    case Kw::G20: c[0][1] = parseReal(v); break;
    case Kw::G30: c[0][2] = parseReal(v); break;
    case Kw::G11: c[1][0] = parseReal(v); break;
    case Kw::G21: c[1][1] = parseReal(v); break;
    case Kw::G31: c[1][2] = parseReal(v); break;
    // When code 12 comes after 13, it overwrites the fourth corner as well. A solid whose
    // fourth-corner codes come first is then left with its third corner repeated.
    case Kw::G12: c[2][0] = c[3][0] = parseReal(v); break; // a three-corner solid repeats
    case Kw::G22: c[2][1] = c[3][1] = parseReal(v); break; // its third corner
    case Kw::G32: c[2][2] = c[3][2] = parseReal(v); break;
    case Kw::G13: c[3][0] = parseReal(v); break;
    case Kw::G23: c[3][1] = parseReal(v); break;
    case Kw::G33: c[3][2] = parseReal(v); break;
    default: break;
    }
}

void dxf_solid::widen(Extents& e) const
{
    for (const auto& corner : c)
        e.widen(corner[0], corner[1]);
}

void dxf_solid::write_record(RecordBuffer& out) const
{
    writeHeader(out);
    // Four corners of three reals each: 12 reals, 8 + 96 = 104 bytes.
    for (const auto& corner : c)
        for (double v : corner)
            out.putReal(v);
}

// POINT

void dxf_point::set_group(Kw code, std::string_view v)
{
    switch (code) {
    case Kw::G10: x = parseReal(v); break;
    case Kw::G20: y = parseReal(v); break;
    case Kw::G30: z = parseReal(v); break;
    default: break;
    }
}

void dxf_point::widen(Extents& e) const { e.widen(x, y); }

void dxf_point::write_record(RecordBuffer& out) const
{
    writeHeader(out);
    out.putReal(x);
    out.putReal(y);
}

// Layers

void object_list::append(std::unique_ptr<dxf_layer> layer)
{
    layers_.push_back(std::move(layer));
    // The remembered lookup may be an unmatched name that gave 0, which a newly added layer could
    // now match.
    lastValid_ = false;
}

void object_list::clear()
{
    layers_.clear();
    lastValid_ = false;
}

// Layer names match in any case; the first layer that matches wins and an unknown layer gives
// colour 0. The remembered name is compared exactly, so "Walls" followed by "WALLS" scans again
// but gives the same colour.
std::int32_t object_list::colourOf(std::string_view name) const
{
    // Most entities share the layer of the one before.
    if (lastValid_ && lastName_ == name)
        return lastColour_;
    std::int32_t colour = 0;
    for (const auto& layer : layers_) {
        if (pd::equalNoCase(layer->layer.view(), name)) {
            colour = layer->colour;
            break;
        }
    }
    lastName_.assign(name);
    lastColour_ = colour;
    lastValid_ = true;
    return colour;
}

void apply_layer_color(dxf_entity& e, const object_list& layers)
{
    e.colour = layers.colourOf(e.layer.view());
}

} // namespace crellin

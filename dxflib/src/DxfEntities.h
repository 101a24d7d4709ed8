#pragma once
// The drawing objects the reader builds: entities, polyline vertices, layers.

#include "Keywords.h"
#include "MapFormat.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

namespace crellin {

// Longest layer or linetype name kept; longer names are cut.
inline constexpr std::size_t kMaxName = 64;

// A name field of kMaxName characters and a terminator.
class NameField {
public:
    explicit NameField(std::string_view init = "0") { set(init); }
    void set(std::string_view v);
    std::string_view view() const { return std::string_view(text_, size_); }

private:
    char text_[kMaxName + 1];
    std::size_t size_ = 0;
};

class dxf_entity {
public:
    explicit dxf_entity(std::int32_t kind) : kind(kind) {}
    virtual ~dxf_entity() = default;
    // Puts the object's base-map record together.
    virtual void write_record(RecordBuffer& out) const;
    // Takes the value of a group code other than "8" and "62".
    virtual void set_group(Kw /*code*/, std::string_view /*value*/) {}
    // Widens the extents by the object's points.
    virtual void widen(Extents& /*e*/) const {}

    NameField layer;
    std::int32_t colour = 0;
    std::int32_t kind;

protected:
    void writeHeader(RecordBuffer& out) const;
};

class dxf_line : public dxf_entity {
public:
    dxf_line() : dxf_entity(basemap::kLine) {}
    void write_record(RecordBuffer& out) const override;
    void set_group(Kw code, std::string_view value) override;
    void widen(Extents& e) const override;
    double x1 = -1.0, y1 = -1.0, z1 = -1.0, x2 = -1.0, y2 = -1.0, z2 = -1.0;
};

class dxf_arc : public dxf_entity {
public:
    dxf_arc() : dxf_entity(basemap::kArc) {}
    void write_record(RecordBuffer& out) const override;
    void set_group(Kw code, std::string_view value) override;
    void widen(Extents& e) const override;
    double x = -1.0, y = -1.0, z = 0.0, radius = -1.0, start = -1.0, end = -1.0; // degrees
};

class dxf_circle : public dxf_entity {
public:
    dxf_circle() : dxf_entity(basemap::kCircle) {}
    void write_record(RecordBuffer& out) const override;
    void set_group(Kw code, std::string_view value) override;
    void widen(Extents& e) const override;
    double x = -1.0, y = -1.0, z = 0.0, radius = -1.0;
};

class dxf_text : public dxf_entity {
public:
    dxf_text() : dxf_entity(basemap::kText) {}
    void write_record(RecordBuffer& out) const override;
    void set_group(Kw code, std::string_view value) override;
    void widen(Extents& e) const override;
    void set_text(std::string_view t);
    double x = -1.0, y = -1.0, z = -1.0, height = 1.0, widthFactor = 1.0;
    std::int32_t justification = 0;
    double rotation = 0.0; // degrees
    std::int32_t length = 0; // characters and the terminating zero; 0 when no text
    std::string text;
};

class dxf_solid : public dxf_entity {
public:
    dxf_solid() : dxf_entity(basemap::kSolid) {}
    void write_record(RecordBuffer& out) const override;
    void set_group(Kw code, std::string_view value) override;
    void widen(Extents& e) const override;
    double c[4][3] = {}; // corners not given stay at 0.0
};

class dxf_point : public dxf_entity {
public:
    dxf_point() : dxf_entity(basemap::kPoint) {}
    void write_record(RecordBuffer& out) const override;
    void set_group(Kw code, std::string_view value) override;
    void widen(Extents& e) const override;
    double x = -1.0, y = -1.0, z = 0.0;
};

class dxf_vertex : public dxf_entity {
public:
    dxf_vertex() : dxf_entity(-1) {}
    double x = 0.0, y = 0.0, z = 0.0;
};

class dxf_layer : public dxf_entity {
public:
    dxf_layer() : dxf_entity(-1), linetype("CONTINUOUS") {}
    std::int32_t flags = 1;
    NameField linetype;
};

// The layers of the drawing in the order of its TABLES section.
class object_list {
public:
    void append(std::unique_ptr<dxf_layer> layer);
    void clear();
    bool empty() const { return layers_.empty(); }
    // Colour of the first layer named `name` (ASCII letters in any case), or 0.
    std::int32_t colourOf(std::string_view name) const;
    const std::list<std::unique_ptr<dxf_layer>>& items() const { return layers_; }

private:
    std::list<std::unique_ptr<dxf_layer>> layers_;
    mutable std::string lastName_;
    mutable std::int32_t lastColour_ = 0;
    mutable bool lastValid_ = false;
};

// Gives `e` the colour of its layer (0 when no layer of that name exists).
void apply_layer_color(dxf_entity& e, const object_list& layers);

} // namespace crellin

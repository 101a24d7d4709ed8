#pragma once
// The tokens the DXF reader knows: group codes and names, matched exactly.

#include <string_view>

namespace crellin {

enum class Kw {
    None,
    // group codes
    G0, G1, G2, G6, G8, G9, G62, G66, G70, G72,
    G10, G20, G30, G11, G21, G31, G12, G22, G32, G13, G23, G33,
    G40, G41, G50, G51,
    // names
    Section, EndSec, Eof,
    Header, Tables, Blocks, Entities,
    ExtMin, ExtMax,
    Table, EndTab, Layer,
    Line, Arc, Circle, Text, Solid, Point,
    Polyline, Vertex, SeqEnd,
    Insert,
};

// Which of the 48 tokens `token` is (case-sensitive, whole token), or Kw::None.
Kw lookup_keyword(std::string_view token);

} // namespace crellin

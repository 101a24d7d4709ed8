/*
 * Maps a DXF token to a Kw by exact, case-sensitive match. Tokens of one or two characters are
 * tried as group codes, and tokens of three to eight characters against a name table. Anything
 * else gives Kw::None, for example "010" or a code with a trailing blank such as "0 ".
 */
#include "Keywords.h"

namespace crellin {

namespace {

// Called only with one or two characters. Two digits are read as a number, so "62" gives 6*10+2 =
// 62; a single digit covers only 0, 1, 2, 6, 8 and 9.
Kw groupCode(std::string_view t)
{
    if (t.size() == 1) {
        switch (t[0]) {
        case '0': return Kw::G0;
        case '1': return Kw::G1;
        case '2': return Kw::G2;
        case '6': return Kw::G6;
        case '8': return Kw::G8;
        case '9': return Kw::G9;
        default: return Kw::None;
        }
    }
    if (t[0] < '0' || t[0] > '9' || t[1] < '0' || t[1] > '9')
        return Kw::None;
    switch ((t[0] - '0') * 10 + (t[1] - '0')) {
    case 10: return Kw::G10;
    case 20: return Kw::G20;
    case 30: return Kw::G30;
    case 11: return Kw::G11;
    case 21: return Kw::G21;
    case 31: return Kw::G31;
    case 12: return Kw::G12;
    case 22: return Kw::G22;
    case 32: return Kw::G32;
    case 13: return Kw::G13;
    case 23: return Kw::G23;
    case 33: return Kw::G33;
    case 40: return Kw::G40;
    case 41: return Kw::G41;
    case 50: return Kw::G50;
    case 51: return Kw::G51;
    case 62: return Kw::G62;
    case 66: return Kw::G66;
    case 70: return Kw::G70;
    case 72: return Kw::G72;
    default: return Kw::None;
    }
}

struct Name {
    std::string_view text;
    Kw kw;
};

constexpr Name kNames[] = {
    {"SECTION", Kw::Section}, {"ENDSEC", Kw::EndSec},   {"EOF", Kw::Eof},
    {"HEADER", Kw::Header},   {"TABLES", Kw::Tables},   {"BLOCKS", Kw::Blocks},
    {"ENTITIES", Kw::Entities}, {"$EXTMIN", Kw::ExtMin}, {"$EXTMAX", Kw::ExtMax},
    {"TABLE", Kw::Table},     {"ENDTAB", Kw::EndTab},   {"LAYER", Kw::Layer},
    {"LINE", Kw::Line},       {"ARC", Kw::Arc},         {"CIRCLE", Kw::Circle},
    {"TEXT", Kw::Text},       {"SOLID", Kw::Solid},     {"POINT", Kw::Point},
    {"POLYLINE", Kw::Polyline}, {"VERTEX", Kw::Vertex}, {"SEQEND", Kw::SeqEnd},
    {"INSERT", Kw::Insert},
};

} // namespace

// No name in the table is longer than eight characters ("ENTITIES", "POLYLINE"), so longer tokens
// are turned away before the linear scan.
Kw lookup_keyword(std::string_view token)
{
    if (token.empty() || token.size() > 8)
        return Kw::None;
    if (token.size() <= 2)
        return groupCode(token);
    for (const Name& n : kNames)
        if (n.text == token)
            return n.kw;
    return Kw::None;
}

} // namespace crellin

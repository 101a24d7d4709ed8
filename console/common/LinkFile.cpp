/*
 * Writes and reads a sequence of binary records: an optional header made of an 11-character
 * version tag and nine integers, then terms. Each term is a label record followed either by one
 * float array record or by point records, whose count is appended to the label. LinkWriter builds
 * each record with RecordBuilder and passes it to w_. LinkReader reads fields from r_ in the same
 * order and leaves a message in err_ when a record is too short. Call readVersion first, then
 * readLabel before each term's readArray or readPoint calls.
 */
#include "cio/LinkFile.h"

namespace cio {

// Cuts s to width characters or pads it with spaces, so the result is always exactly width long;
// "ab" at width 4 gives "ab  ".
std::string padText(std::string_view s, std::size_t width)
{
    std::string r(s.substr(0, std::min(s.size(), width)));
    r.resize(width, ' ');
    return r;
}

void LinkWriter::writeHeader(const LinkHeader& h)
{
    RecordBuilder r;
    r.chars(h.version, 11)
        .i32(h.mtwel).i32(h.mtdrn).i32(h.mtrch).i32(h.mtevt).i32(h.mtriv).i32(h.mtghb)
        .i32(h.mtchd).i32(h.iss).i32(h.nperfl);
    w_.write(r);
}

namespace {
RecordBuilder labelRecord(const LinkLabel& l)
{
    RecordBuilder r;
    r.i32(l.kper).i32(l.kstp).i32(l.ncol).i32(l.nrow).i32(l.nlay).chars(l.text, 16);
    return r;
}
} // namespace

void LinkWriter::writeTerm(const LinkLabel& label, std::span<const float> cells)
{
    w_.write(labelRecord(label));
    w_.writeFloats(cells);
}

void LinkWriter::writePointTerm(const LinkLabel& label, std::span<const LinkPoint> entries)
{
    RecordBuilder l = labelRecord(label);
    // The entry count goes after the label text, where readLabel picks it up as the optional num.
    l.i32(static_cast<std::int32_t>(entries.size()));
    w_.write(l);
    for (const LinkPoint& p : entries) {
        RecordBuilder e;
        e.i32(p.k).i32(p.i).i32(p.j).f32(p.q);
        w_.write(e);
    }
}

LinkVersion LinkReader::readVersion()
{
    LinkVersion v;
    v.header.version.clear();
    err_.clear();
    bool ok = r_.next() == IoStat::Ok;
    if (ok) {
        LinkHeader& h = v.header;
        std::int32_t* ints[] = {&h.mtwel, &h.mtdrn, &h.mtrch, &h.mtevt, &h.mtriv, &h.mtghb,
                                &h.mtchd, &h.iss, &h.nperfl};
        if (!r_.getChars(h.version, 11)) {
            ok = false;
        } else {
            for (std::int32_t* p : ints) {
                if (!r_.getInt(*p)) {
                    ok = false;
                    break;
                }
            }
        }
    }
    if (!ok) {
        // A missing or short first record means the file has no header, so the reader goes back
        // and that record is read again as the first label.
        r_.rewind();
        v.iver = 1;
        v.headerRead = false;
        return v;
    }
    v.headerRead = true;
    // Only a tag starting with MT3D gives version 2; any other complete header gives 1.
    v.iver = v.header.version.compare(0, 4, "MT3D") == 0 ? 2 : 1;
    return v;
}

IoStat LinkReader::readLabel(LinkLabel& l)
{
    err_.clear();
    IoStat st = r_.next();
    if (st != IoStat::Ok)
        return st;
    if (!r_.getInt(l.kper) || !r_.getInt(l.kstp) || !r_.getInt(l.ncol) || !r_.getInt(l.nrow)
        || !r_.getInt(l.nlay) || !r_.getChars(l.text, 16)) {
        err_ = "record " + std::to_string(r_.recordNumber()) + " of \"" + r_.name()
            + "\" is too short for a term label";
        return IoStat::Error;
    }
    // num is present only in longer label records, such as those from writePointTerm; otherwise it
    // is set to 0.
    l.hasNum = r_.getInt(l.num);
    if (!l.hasNum)
        l.num = 0;
    return IoStat::Ok;
}

IoStat LinkReader::readArray(std::span<float> cells)
{
    err_.clear();
    IoStat st = r_.nextFloats(cells);
    if (st != IoStat::Ok)
        return st;
    // A longer record passes; only one with fewer than four bytes per cell is an error.
    if (r_.size() < 4 * cells.size()) {
        err_ = "record " + std::to_string(r_.recordNumber()) + " of \"" + r_.name() + "\" holds "
            + std::to_string(r_.size()) + " bytes, " + std::to_string(4 * cells.size()) + " expected";
        return IoStat::Error;
    }
    return IoStat::Ok;
}

IoStat LinkReader::readPoint(LinkPoint& p)
{
    err_.clear();
    IoStat st = r_.next();
    if (st != IoStat::Ok)
        return st;
    if (!r_.getInt(p.k) || !r_.getInt(p.i) || !r_.getInt(p.j) || !r_.getFloat(p.q)) {
        err_ = "record " + std::to_string(r_.recordNumber()) + " of \"" + r_.name()
            + "\" is too short for a point entry";
        return IoStat::Error;
    }
    return IoStat::Ok;
}

} // namespace cio

/*
 * Translates between dBASE III table files and the engine's field layout. layoutFields checks new
 * field definitions and gives each one its offset and the record length. parseTable checks an
 * existing file's header and field list through a caller-supplied reader, loads every record into
 * one block and makes a row view for each record not marked deleted. headerBytes writes a header
 * from the same Field list, with the stamp at the position parseTable reads it from. newStamp
 * supplies those stamps, and tagFields and checkTagName check index tags.
 */
#include "DbfFormat.h"

#include "CaseFile.h"
#include "DbfText.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

#include <unistd.h>

namespace pd::dbf {

namespace {

// p[3] is widened to uint32_t before the 24-bit shift, so a high byte of 0x80 or more does not
// shift into the sign bit of int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Header bytes 16 to 23 hold the 64-bit stamp, low byte first; parseTable and headerBytes both use
// this offset.
constexpr size_t kStampAt = 16;

} // namespace

// Returns the first case-insensitive match or -1; since duplicates are rejected without regard to
// case, there is at most one match.
int findField(const std::vector<Field>& fields, std::string_view name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (equalNoCase(fields[i].def.name, name))
            return int(i);
    return -1;
}

// Each record starts with a one-byte deletion mark, so recLen is the sum of the widths plus one: a
// C 10 field then an Integer field get offsets 0 and 10 and recLen 22.
std::vector<Field> layoutFields(const std::string& table, const std::vector<DbfFieldDef>& in, int& recLen)
{
    if (in.empty())
        throw DbfError(table, "a table needs at least one field");
    if (in.size() > 255)
        throw DbfError(table, "too many fields");
    std::vector<Field> out;
    int offset = 0;
    for (const DbfFieldDef& f0 : in) {
        DbfFieldDef f = f0;
        if (f.name.empty() || f.name.size() > 10)
            throw DbfError(table, "field name \"" + f.name + "\" must have 1 to 10 characters");
        for (size_t i = 0; i < f.name.size(); ++i) {
            char c = f.name[i];
            // A digit passes only after the first character: "A1" is accepted, "1A" throws.
            bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
            if (!ok)
                throw DbfError(table, "field name \"" + f.name + "\" is not a dBASE field name");
        }
        for (const Field& o : out)
            if (equalNoCase(o.def.name, f.name))
                throw DbfError(table, "field " + f.name + " is defined twice");
        Field fld;
        switch (f.type) {
        case DbfFieldType::Character:
            if (f.width < 1 || f.width > 254)
                throw DbfError(table, "field " + f.name + ": a C field is 1 to 254 wide");
            f.decimals = 0;
            fld.disk = 'C';
            break;
        case DbfFieldType::Numeric:
            // With decimals, the width must be at least decimals + 2: width 5 allows at most 3
            // decimals.
            if (f.width < 1 || f.width > 20 || f.decimals < 0 || f.decimals > 15 ||
                (f.decimals > 0 && f.decimals > f.width - 2))
                throw DbfError(table, "field " + f.name + ": bad N width " + std::to_string(f.width) + "." +
                                          std::to_string(f.decimals));
            fld.disk = 'N';
            break;
        case DbfFieldType::Integer:
            // The width and decimals given for Integer, Date and Logical are overwritten with
            // fixed values.
            f.width = 11;
            f.decimals = 0;
            fld.disk = 'N';
            break;
        case DbfFieldType::Date:
            f.width = 8;
            f.decimals = 0;
            fld.disk = 'D';
            break;
        case DbfFieldType::Logical:
            f.width = 1;
            f.decimals = 0;
            fld.disk = 'L';
            break;
        default:
            throw DbfError(table, "field " + f.name + " has an unknown type");
        }
        fld.def = f;
        fld.offset = offset;
        offset += f.width;
        out.push_back(fld);
    }
    // The record length is written into two header bytes, so it may not exceed 65535.
    if (offset + 1 > 65535)
        throw DbfError(table, "records are too long");
    recLen = offset + 1;
    return out;
}

// Splits the expression at ';', trims each part and matches it without regard to case. An empty
// part, as in "A;;B" or a trailing ';', names no field and throws.
std::vector<int> tagFields(const std::string& table, const std::vector<Field>& fields, const std::string& tagName,
                           const std::string& expression)
{
    std::vector<int> out;
    std::string_view e = expression;
    size_t start = 0;
    // The condition admits start == size, so the empty part after a trailing ';' is still checked;
    // the loop ends by the break after the last part.
    while (start <= e.size()) {
        size_t semi = e.find(';', start);
        std::string_view part = trim(e.substr(start, semi == std::string_view::npos ? e.npos : semi - start));
        int idx = -1;
        for (size_t i = 0; i < fields.size(); ++i)
            if (equalNoCase(fields[i].def.name, part))
                idx = int(i);
        if (idx < 0)
            throw DbfError(table, "index tag " + tagName + " names the unknown field \"" + std::string(part) + "\"");
        out.push_back(idx);
        if (semi == std::string_view::npos)
            break;
        start = semi + 1;
    }
    return out;
}

void checkTagName(const std::string& table, const std::string& name)
{
    if (name.empty())
        throw DbfError(table, "an index tag needs a name");
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';')
            throw DbfError(table, "index tag name \"" + name + "\" holds a blank or ';'");
}

// A file needs at least the 32-byte header, one 32-byte field descriptor and the 0x0D terminator:
// 65 bytes.
ParsedTable parseTable(const std::string& t, uint64_t size, const ReadAt& read)
{
    if (size < 32 + 32 + 1)
        throw DbfError(t, "the file is too short to be a dBASE table (truncated or empty)");
    std::string head(32, '\0');
    read(0, head.size(), head.data());
    const auto* b = reinterpret_cast<const unsigned char*>(head.data());
    if (b[0] != 0x03) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", b[0]);
        if (b[0] == 0x83 || b[0] == 0x8B || b[0] == 0xF5 || b[0] == 0x30 || b[0] == 0x31 || b[0] == 0x04 ||
            b[0] == 0x05 || b[0] == 0x43 || b[0] == 0x63 || b[0] == 0xCB)
            throw DbfError(t, std::string("not a dBASE table of a level this program reads (version byte ") + hex +
                                  "; dBASE III without memo is read)");
        throw DbfError(t, std::string("not a dBASE table (first byte ") + hex + ")");
    }
    // Record count at bytes 4 to 7, header length at 8 and 9, record length at 10 and 11.
    uint64_t nrec = le32(b + 4);
    size_t hdr = le16(b + 8), rlen = le16(b + 10);
    // hdr is checked against the file size before the whole header is read.
    if (hdr < 32 + 32 + 1 || hdr > size)
        throw DbfError(t, "damaged header (header length " + std::to_string(hdr) + ")");
    // resize may move the buffer, so b is taken again after the rest of the header is read.
    head.resize(hdr);
    read(32, hdr - 32, head.data() + 32);
    b = reinterpret_cast<const unsigned char*>(head.data());
    ParsedTable out;
    // Byte 23 is shifted in first, so it ends up as the highest byte of the stamp.
    for (int i = 7; i >= 0; --i)
        out.stamp = (out.stamp << 8) | b[kStampAt + size_t(i)];
    std::vector<DbfFieldDef> defs;
    std::vector<char> disk, typeBytes;
    size_t p = 32;
    // Descriptors follow every 32 bytes until a 0x0D byte; both the terminator and each whole
    // descriptor must lie within hdr.
    for (;; p += 32) {
        if (p >= hdr)
            throw DbfError(t, "damaged header (no end of the field list)");
        if (b[p] == 0x0D)
            break;
        if (p + 32 > hdr)
            throw DbfError(t, "damaged header (field list runs past the header)");
        const unsigned char* f = b + p;
        // All 11 name bytes may hold the name; it is written back as read.
        std::string name;
        // The name ends at the first zero byte or after 11 bytes, and trailing blanks are trimmed.
        // Unlike layoutFields, a leading digit is accepted here.
        for (int i = 0; i < 11 && f[i]; ++i)
            name += char(f[i]);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        bool nameOk = !name.empty();
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                nameOk = false;
        if (!nameOk)
            throw DbfError(t, "damaged header (bad field name in field " + std::to_string(defs.size() + 1) + ")");
        char type = char(f[11]);
        // Width and decimals are single bytes, so each is at most 255.
        int width = f[16], dec = f[17];
        DbfFieldDef d;
        d.name = name;
        d.width = width;
        switch (type) {
        case 'C':
            d.type = DbfFieldType::Character;
            if (width < 1)
                throw DbfError(t, "damaged header (field " + name + " has width 0)");
            break;
        case 'N':
        // F is read as Numeric; disk records 'N', but typeBytes keeps 'F' so that headerBytes
        // writes 'F' back.
        case 'F':
            d.type = DbfFieldType::Numeric;
            d.decimals = dec;
            if (width < 1 || width > 20 || dec > 15 || (dec > 0 && dec > width - 2))
                throw DbfError(t, "damaged header (field " + name + " has a bad numeric width)");
            break;
        case 'D':
            d.type = DbfFieldType::Date;
            if (width != 8)
                throw DbfError(t, "damaged header (date field " + name + " is not 8 wide)");
            break;
        case 'L':
            d.type = DbfFieldType::Logical;
            if (width != 1)
                throw DbfError(t, "damaged header (logical field " + name + " is not 1 wide)");
            break;
        default:
            throw DbfError(t, "field " + name + " has the type '" + std::string(1, type) +
                                  "', which this program does not read");
        }
        for (const auto& o : defs)
            if (equalNoCase(o.name, name))
                throw DbfError(t, "damaged header (field " + name + " appears twice)");
        defs.push_back(d);
        disk.push_back(type == 'F' ? 'N' : type);
        typeBytes.push_back(type);
    }
    if (defs.empty())
        throw DbfError(t, "damaged header (no fields)");
    // The sum starts at 1 for the deletion mark.
    size_t sum = 1;
    for (const auto& d : defs)
        sum += size_t(d.width);
    if (sum != rlen)
        throw DbfError(t, "damaged header (record length " + std::to_string(rlen) + " does not match the fields)");
    // nrec fits 32 bits and rlen 16 bits, so the product cannot overflow 64 bits. Bytes beyond
    // need are allowed. With hdr 97, rlen 11 and size 130, the message reports 3 records held.
    uint64_t need = uint64_t(hdr) + nrec * rlen;
    if (size < need)
        throw DbfError(t, "the file is truncated: the header announces " + std::to_string(nrec) +
                              " records, the file holds " + std::to_string((size - hdr) / rlen));
    int offset = 0;
    for (size_t i = 0; i < defs.size(); ++i) {
        Field fl;
        fl.def = defs[i];
        fl.disk = disk[i];
        fl.typeByte = typeBytes[i];
        fl.offset = offset;
        offset += defs[i].width;
        out.fields.push_back(fl);
    }
    out.recLen = int(rlen);
    out.rows.reserve(size_t(nrec));
    // The records are read whole into one block, a large piece at a time; the
    // rows point into it.
    const size_t total = size_t(nrec * rlen);
    if (total > 0) {
        out.block.bytes = takeLargeBytes(total);
        out.block.size = total;
    }
    // About 1 MiB per read: with rlen 100 that is 10485 records per piece. The max keeps the count
    // at one or more.
    const uint64_t perPiece = std::max<uint64_t>(1, (1u << 20) / rlen);
    for (uint64_t r0 = 0; r0 < nrec; r0 += perPiece) {
        const uint64_t n = std::min(perPiece, nrec - r0);
        char* piece = out.block.bytes.get() + size_t(r0 * rlen);
        read(hdr + r0 * rlen, size_t(n * rlen), piece);
        for (uint64_t i = 0; i < n; ++i) {
            const char* rec = piece + size_t(i * rlen);
            // Deleted records stay in the block but get no row. Any mark other than '*' or ' '
            // throws.
            if (rec[0] == '*')
                continue;
            if (rec[0] != ' ')
                throw DbfError(t, "damaged record " + std::to_string(r0 + i + 1) + " (bad deletion mark)");
            Row row;
            // The row views the field bytes after the mark, rlen - 1 of them, inside the block
            // that out owns.
            row.data = RowData::view(rec + 1, rlen - 1);
            out.rows.push_back(std::move(row));
        }
    }
    return out;
}

// The header size is 32 bytes plus 32 per field plus the terminator. Descriptor bytes other than
// name, type, width and decimals stay zero.
std::string headerBytes(const std::vector<Field>& fields, int recLen, uint32_t nrec, uint64_t stamp)
{
    size_t hdr = 32 + 32 * fields.size() + 1;
    std::string h(hdr, '\0');
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    h[0] = 0x03;
    // The date bytes hold the local date: the year since 1900 capped at 255, the month counted
    // from 1, then the day.
    h[1] = char(std::min(tm.tm_year, 255));
    h[2] = char(tm.tm_mon + 1);
    h[3] = char(tm.tm_mday);
    for (int i = 0; i < 4; ++i)
        h[size_t(4 + i)] = char((nrec >> (8 * i)) & 0xFF);
    h[8] = char(hdr & 0xFF);
    h[9] = char(hdr >> 8);
    h[10] = char(recLen & 0xFF);
    h[11] = char(recLen >> 8);
    for (size_t i = 0; i < 8; ++i)
        h[kStampAt + i] = char((stamp >> (8 * i)) & 0xFF);
    for (size_t i = 0; i < fields.size(); ++i) {
        char* f = h.data() + 32 + 32 * i;
        // Names from layoutFields have at most 10 characters, so the zero fill still ends them
        // within the 11 bytes.
        std::memcpy(f, fields[i].def.name.data(), std::min<size_t>(11, fields[i].def.name.size()));
        // typeByte, when set from a parsed file, takes precedence; layoutFields does not set it,
        // so the disk letter is written then.
        f[11] = fields[i].typeByte ? fields[i].typeByte : fields[i].disk;
        f[16] = char(fields[i].def.width);
        f[17] = char(fields[i].def.decimals);
    }
    h[hdr - 1] = 0x0D;
    return h;
}

uint64_t newStamp()
{
    // Seeded again in a forked child, so parent and child never give the same stamps.
    static pid_t seededIn = 0;
    static std::mt19937_64 rng;
    // The generator is static per process; comparing the pid reseeds it in a forked child. The
    // seed mixes two random_device draws, the steady clock and the pid.
    if (seededIn != ::getpid()) {
        seededIn = ::getpid();
        std::random_device rd;
        auto t = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        rng.seed((uint64_t(rd()) << 32) ^ rd() ^ t ^ uint64_t(seededIn));
    }
    uint64_t s = 0;
    // Zero is never returned: draws repeat until one is nonzero.
    while (s == 0)
        s = rng();
    return s;
}

} // namespace pd::dbf

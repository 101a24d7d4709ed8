#pragma once
// The flow-transport link file: framed records in the MT3D link layout.
//
// Version 2: header record (11-character label beginning "MT3D", then the nine
// 4-byte integers MTWEL MTDRN MTRCH MTEVT MTRIV MTGHB MTCHD ISS NPERFL; 47
// bytes), then the flow steps. Version 1: no header, the steps from the start.
// A three-dimensional term is a label record (KPER KSTP NCOL NROW NLAY, then a
// 16-character label; 36 bytes) and an array record of NCOL*NROW*NLAY reals,
// column index fastest. The point term "CNH" has a 40-byte label record (the
// count NUM after the label) and NUM entry records (K, I, J, Q; 16 bytes).

#include "cio/Records.h"

#include <cstdint>
#include <span>
#include <string>

namespace cio {

struct LinkHeader {
    std::string version = "MT3D";  // padded with blanks to 11 when written
    std::int32_t mtwel = 0, mtdrn = 0, mtrch = 0, mtevt = 0, mtriv = 0, mtghb = 0;
    std::int32_t mtchd = 0;
    std::int32_t iss = 1;     // 1 steady state, 0 transient
    std::int32_t nperfl = 0;
};

struct LinkLabel {
    std::int32_t kper = 1, kstp = 1, ncol = 0, nrow = 0, nlay = 0;
    std::string text;          // the term name, blank padded to 16 in the file
    std::int32_t num = 0;      // point terms: number of entry records
    bool hasNum = false;       // true when the label record carried NUM (40 bytes)
};

struct LinkPoint {
    std::int32_t k = 0, i = 0, j = 0;  // layer, row, column (from 1)
    float q = 0.0f;
};

// Blank-pads or cuts `s` to exactly `width` characters.
std::string padText(std::string_view s, std::size_t width);

class LinkWriter {
public:
    bool create(const std::string& path) { return w_.create(path); }
    void mustCreate(const std::string& path) { w_.mustCreate(path); }
    // Each write is one record; all throw IoError on a write failure.
    void writeHeader(const LinkHeader& h);
    // Label record and array record; cells.size() must be ncol*nrow*nlay.
    void writeTerm(const LinkLabel& label, std::span<const float> cells);
    // The 40-byte label record (NUM = entries.size()) and one record per entry.
    void writePointTerm(const LinkLabel& label, std::span<const LinkPoint> entries);
    void close() { w_.close(); }
    RecordWriter& records() { return w_; }
private:
    RecordWriter w_;
};

// Result of the version recognition.
struct LinkVersion {
    int iver = 1;             // 1 or 2
    bool headerRead = false;  // the first record held the whole header
    // Header items filled in order as far as the first record held them; the
    // rest keep the defaults (version blank, counts 0, MTCHD 0, ISS 1, NPERFL 0).
    LinkHeader header;
};

class LinkReader {
public:
    bool open(const std::string& path) { return r_.open(path); }
    void mustOpen(const std::string& path) { r_.mustOpen(path); }
    void close() { r_.close(); }

    // Reads the first record as a header (11 characters and 9 integers).
    //  - read fails (record shorter than 47 bytes, empty file, broken frame):
    //    version 1, the file is rewound, headerRead false;
    //  - read succeeds and the label starts with "MT3D" (upper case): version 2;
    //  - read succeeds otherwise: version 1, the record is consumed as header.
    LinkVersion readVersion();

    // Reads a term label record (36 bytes; 40 or more also give NUM).
    IoStat readLabel(LinkLabel& label);
    // Reads an array record into cells (the record must hold at least
    // cells.size() reals; a longer one is read only as far as needed).
    IoStat readArray(std::span<float> cells);
    // Reads one point-term entry record.
    IoStat readPoint(LinkPoint& p);
    // Message of the last failure.
    const std::string& errorText() const { return err_.empty() ? r_.errorText() : err_; }
    RecordReader& records() { return r_; }

private:
    RecordReader r_;
    std::string err_;
};

} // namespace cio

#pragma once
// Helpers for the converter tests: drawings made from text, the reader run in
// memory, base-map records built and decoded.

#include "MapFormat.h"

#include <Scratch.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crellin::test {

// `text` with every "\n" turned into `eol` ("\n" or "\r\n").
std::string withEol(const std::string& text, const std::string& eol);

// A drawing of the usual sections: the header variables, the TABLES content
// and the ENTITIES content are given as lines ending in "\n".
std::string drawing(const std::string& entities, const std::string& tables = "",
                    const std::string& header = "");

struct Conversion {
    int result = 0;
    bool endOfFile = false;
    std::string map;                 // base-map bytes
    std::optional<std::string> ext;  // extents text, when written
};

// Runs the reader on `dxf` in memory.
Conversion convertText(const std::string& dxf);

// Little-endian record bytes, built field by field.
class Bytes {
public:
    Bytes& i32(std::int32_t v);
    Bytes& f64(double v);
    Bytes& raw(const std::string& s);
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

struct Record {
    std::int32_t kind = 0;
    std::int32_t colour = 0;
    std::vector<double> reals;   // every real of the record in file order
    std::int32_t textLength = 0; // kind 4
    std::string text;            // kind 4, without the zero byte
    std::int32_t justification = 0;
};

// Decodes a whole base-map file; fails the test on a broken record.
std::vector<Record> decodeMap(const std::string& bytes);

// A fresh scratch folder for one test.
std::filesystem::path scratchDir(const std::string& name);

using pdtest::readFile;
using pdtest::writeFile;

} // namespace crellin::test

#pragma once
// The dBASE III file: header, field list and records. Internal to the engine.
//
// Header bytes 16..23 (reserved for multi-user dBASE, ignored by other
// readers) carry the table's stamp: a number given anew each time the table is
// created, which its sidecar repeats (see DbfSidecar.h). 0: no stamp.

#include "DbfTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pd::dbf {

struct Field {
    DbfFieldDef def;
    char disk = 'C';   // C, N, D, L
    char typeByte = 0; // as read from the file ('F' stays 'F'); 0: the type's own letter
    int offset = 0;    // within Row::data
};

struct Tag {
    std::string name, expression;
    std::vector<int> fields;
};

enum RowKind : uint8_t { Gone = 0, Unmod = DbfUnmodified, Mod = DbfModified, Ins = DbfInserted, Del = DbfDeleted };

struct Row {
    std::string data; // field bytes, without the deletion flag
    std::string base; // the stored bytes while a cached change is pending
    uint8_t kind = Unmod;
};

struct ParsedTable {
    std::vector<Field> fields;
    int recLen = 1; // with the deletion flag
    uint64_t stamp = 0;
    std::vector<Row> rows;
};

// Field index by name without case; -1 when absent.
int findField(const std::vector<Field>& fields, std::string_view name);

// Checks a field list for creation and lays it out; recLen includes the flag byte.
std::vector<Field> layoutFields(const std::string& table, const std::vector<DbfFieldDef>& in, int& recLen);
// The fields of a tag expression ("A" or "A;B").
std::vector<int> tagFields(const std::string& table, const std::vector<Field>& fields, const std::string& tagName,
                           const std::string& expression);
void checkTagName(const std::string& table, const std::string& name);

// Fills n bytes at offset `at` of the file; throws DbfError when it cannot.
using ReadAt = std::function<void(uint64_t at, size_t n, char* into)>;

// Reads a whole file of `size` bytes. Throws DbfError on anything it cannot read.
ParsedTable parseTable(const std::string& table, uint64_t size, const ReadAt& read);

// The header of a file holding nrec records.
std::string headerBytes(const std::vector<Field>& fields, int recLen, uint32_t nrec, uint64_t stamp);

// A stamp for a new table: never 0.
uint64_t newStamp();

} // namespace pd::dbf

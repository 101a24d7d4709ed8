#pragma once
// The dBASE III file: header, field list and records. Internal to the engine.
//
// Header bytes 16..23 (reserved for multi-user dBASE, ignored by other
// readers) carry the table's stamp: a number given anew each time the table is
// created, which its sidecar repeats (see DbfSidecar.h). 0: no stamp.

#include "DbfMemory.h"
#include "DbfTable.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

// The bytes of a row: a view of its record in the table's block of records
// read from the file (RecordBlock) while it is as read, its own copy once it
// is given other bytes. Copies of a view are views of the same record.
class RowData {
public:
    RowData() = default;
    ~RowData() { release(); }
    RowData(const RowData& o) { copyFrom(o); }
    RowData(RowData&& o) noexcept : p_(o.p_), n_(o.n_), own_(o.own_) { o.forget(); }
    RowData& operator=(const RowData& o)
    {
        if (this != &o) {
            RowData c(o);
            swap(c);
        }
        return *this;
    }
    RowData& operator=(RowData&& o) noexcept
    {
        RowData c(std::move(o));
        swap(c);
        return *this;
    }
    // Its own copy of the bytes.
    RowData& operator=(std::string_view bytes)
    {
        RowData c;
        c.own(bytes);
        swap(c);
        return *this;
    }
    // A view of bytes that outlive it (a record in a RecordBlock).
    static RowData view(const char* p, size_t n)
    {
        RowData r;
        r.p_ = p;
        r.n_ = uint32_t(n);
        return r;
    }

    const char* data() const { return p_ ? p_ : ""; }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    operator std::string_view() const { return {data(), n_}; }
    void clear() { release(); }

private:
    void swap(RowData& o) noexcept
    {
        std::swap(p_, o.p_);
        std::swap(n_, o.n_);
        std::swap(own_, o.own_);
    }
    void own(std::string_view b)
    {
        if (b.empty())
            return;
        char* q = new char[b.size()];
        std::memcpy(q, b.data(), b.size());
        p_ = q;
        n_ = uint32_t(b.size());
        own_ = true;
    }
    void copyFrom(const RowData& o)
    {
        if (o.own_)
            own(o);
        else {
            p_ = o.p_;
            n_ = o.n_;
        }
    }
    void release() noexcept
    {
        if (own_)
            delete[] p_;
        forget();
    }
    void forget() noexcept
    {
        p_ = nullptr;
        n_ = 0;
        own_ = false;
    }

    const char* p_ = nullptr;
    uint32_t n_ = 0;
    bool own_ = false;
};

struct Row {
    RowData data; // field bytes, without the deletion flag
    RowData base; // the stored bytes while a cached change is pending
    uint8_t kind = Unmod;
};

// The rows of a table (a large array: see DbfMemory.h).
using RowList = std::vector<Row, LargeAllocator<Row>>;

// The records of a table as read from its file, whole and in one block, in
// large pages where the system offers them: a walk in any order over the rows
// then misses the address cache seldom. Rows point into it until changed.
struct RecordBlock {
    LargeBytes bytes;
    size_t size = 0;
};

struct ParsedTable {
    std::vector<Field> fields;
    int recLen = 1; // with the deletion flag
    uint64_t stamp = 0;
    RecordBlock block; // what the rows point into
    RowList rows;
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

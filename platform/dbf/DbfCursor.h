#pragma once
// The cursor: what one DbfTable holds (its file name, tag, range, filter, view
// order, position, state and edit buffer) over the shared store. Internal to
// the engine; DbfTable.cpp and the batch move use it.

#include "DbfStore.h"
#include "DbfTable.h"
#include "DbfText.h"
#include "DbfValue.h"

#include "CaseFile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace pd {

using namespace pd::dbf;

struct DbfTable::Impl {
    DbfTable* self = nullptr;
    std::string db, name, index;
    DbfTableType type = DbfTableType::DBase;
    bool cached = false;
    unsigned mask = DbfUnmodified | DbfModified | DbfInserted;

    Store* st = nullptr;
    int tag = -1;
    bool rangeOn = false;
    std::string rangeLo, rangeHi;
    std::vector<int, LargeAllocator<int>> order; // row numbers in view order
    // While the view is as rebuild() sorted it by a tag: the key of order[i] at
    // i * viewKeyWidth. A C or D field of the tag has its own bytes in the key
    // (from keyPartAt[field] on), so a read of it takes them from here, in
    // view order, instead of from the record somewhere in the table.
    LargeArray<char> viewKeys;
    size_t viewKeyWidth = 0;
    bool viewKeysOn = false;
    std::vector<int> keyPartAt; // per field; -1: not in the key as stored
    // A field read since the view was built went to a record.
    mutable bool readRecords = false;
    uint64_t seen = 0;
    int pos = -1;
    bool bofF = true, eofF = true;
    DbfState state = DbfState::Inactive;
    std::string buf;
    int editRow = -1;
    uint64_t editGeneration = 0;
    std::vector<DbfFieldDef> noFields;

    [[noreturn]] void fail(const std::string& msg) const { throw DbfError(name, msg); }
    std::string fullPath() const;
    void requireOpen() const;
    void requireClosedHere(const char* what) const;
    const Field& field(std::string_view fname) const;

    // ----- keys and the view -----
    std::string keyOf(const Tag& t, std::string_view data) const;
    // The key of search values (texts, one per leading tag field).
    std::string searchKey(const std::vector<std::string>& values) const;
    bool visible(int id) const; // in the update-kind filter and the range
    bool lessRow(int a, int b) const;
    int currentRow() const { return (pos >= 0 && pos < int(order.size())) ? order[size_t(pos)] : -1; }
    // Builds the view again; the cursor stays on keepRow when it is in it.
    void rebuild(int keepRow);
    // Catches up with changes a sharer made.
    void sync();
    // Puts row `id` where it belongs in this view after a change; `hint` is its
    // old position when known. Leaves the cursor on it (or its neighbour).
    void reposition(int id, int hint, bool isNew = false);
    void changed();

    // ----- state and editing -----
    void checkBrowse(); // posts a pending edit
    std::string_view currentData() const;
    std::string_view rawField(const Field& f) const;
    void setRaw(const Field& f, const std::string& raw);
    void doPost();
    void doDelete();
    void revertRow(Row& r);
    bool pending() const;
    void cancelAll();
    // After the cached changes were written: they become the stored rows.
    void markApplied();

    // ----- open / close -----
    void openStore(const std::string& tagName);
    void closeStore();
    void first();
};

// Small and called on every field access: inline.

inline void DbfTable::Impl::requireOpen() const
{
    if (!st)
        fail("the table is not open");
}

inline const Field& DbfTable::Impl::field(std::string_view fname) const
{
    requireOpen();
    int i = st->fieldIndex(fname);
    if (i < 0)
        fail("no field named \"" + std::string(fname) + "\"");
    return st->fields[size_t(i)];
}

inline void DbfTable::Impl::sync()
{
    if (st && seen != st->version)
        rebuild(currentRow());
}

inline void DbfTable::Impl::changed()
{
    ++st->version;
}

inline void DbfTable::Impl::checkBrowse()
{
    if (state == DbfState::Edit || state == DbfState::Insert)
        doPost();
}

inline std::string_view DbfTable::Impl::currentData() const
{
    if (state == DbfState::Edit || state == DbfState::Insert)
        return buf;
    int r = currentRow();
    if (r < 0)
        fail("there is no current record");
    return st->rows[size_t(r)].data;
}

inline std::string_view DbfTable::Impl::rawField(const Field& f) const
{
    if (viewKeysOn && state == DbfState::Browse && pos >= 0 && size_t(pos) < order.size()) {
        const size_t fi = size_t(&f - st->fields.data());
        if (fi < keyPartAt.size() && keyPartAt[fi] >= 0)
            return {viewKeys.data() + size_t(pos) * viewKeyWidth + size_t(keyPartAt[fi]), size_t(f.def.width)};
    }
    readRecords = true;
    return currentData().substr(size_t(f.offset), size_t(f.def.width));
}

} // namespace pd

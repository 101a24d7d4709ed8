// Batch move: the rows of one table's view into another, matching fields by
// position; a field of another type or size goes through its text.
#include "DbfCursor.h"

namespace pd {

// Returns the number of rows that were in the source's view when the move began, and every one of
// them is appended to the destination. In Copy mode the destination is first created with the
// source's field definitions, so every field then matches its source field exactly.
int dbfBatchMove(DbfTable& source, DbfTable& dest, DbfBatchMode mode)
{
    DbfTable::Impl& s = *source.d;
    DbfTable::Impl& t = *dest.d;
    bool srcOpened = false;
    // A source that was closed is opened here with its own index. The guard below closes it again
    // on every way out and drops any error from that close, so the close cannot replace an
    // exception already on its way up.
    if (!s.st) {
        s.openStore(s.index);
        srcOpened = true;
    }
    struct CloseSource {
        DbfTable::Impl& s;
        bool on;
        ~CloseSource()
        {
            if (on)
                try {
                    s.closeStore();
                } catch (...) {
                }
        }
    } closer{s, srcOpened};
    // Posts a pending edit, then rebuilds the view if a sharer changed the store, so the snapshot
    // below follows the current order, update-kind filter and range.
    s.checkBrowse();
    s.sync();
    std::vector<std::string> rows;
    rows.reserve(s.order.size());
    for (int id : s.order)
        rows.emplace_back(std::string_view(s.st->rows[size_t(id)].data));
    std::vector<DbfFieldDef> srcDefs = s.st->defs;

    if (mode == DbfBatchMode::Copy) {
        if (t.st)
            t.fail("the destination of a copy must be closed");
        dest.createTable(srcDefs, {});
    }
    bool dstOpened = false;
    if (!t.st) {
        t.openStore("");
        dstOpened = true;
    }
    try {
        t.checkBrowse();
        Store& ds = *t.st;
        if (ds.readOnly)
            t.fail("the table is read-only");
        // Fields match by position only. With 5 source fields and 3 destination fields, n is 3:
        // the extra source fields are dropped and any extra destination field keeps the blank
        // record's bytes.
        size_t n = std::min(srcDefs.size(), ds.fields.size());
        std::vector<bool> raw(n);
        for (size_t i = 0; i < n; ++i) {
            const Field& a = s.st->fields[i];
            const Field& b = ds.fields[i];
            // Bytes are copied as they are only when the disk type, width and decimals all agree.
            // A C field of width 10 going into a C field of width 20, for example, goes through
            // its text.
            raw[i] = a.disk == b.disk && a.def.width == b.def.width && a.def.decimals == b.def.decimals;
        }
        // Convert every row first so a value that does not fit stops the move before anything changes.
        std::vector<std::string> out;
        out.reserve(rows.size());
        for (const std::string& data : rows) {
            std::string rec = ds.blankRecord();
            for (size_t i = 0; i < n; ++i) {
                const Field& a = s.st->fields[i];
                const Field& b = ds.fields[i];
                std::string_view v = std::string_view(data).substr(size_t(a.offset), size_t(a.def.width));
                if (raw[i]) {
                    rec.replace(size_t(b.offset), size_t(b.def.width), v);
                    continue;
                }
                // Through text: the value as getString gives it (a logical as T or F).
                std::string text;
                if (a.disk == 'L') {
                    // A blank logical gives an empty text, so the destination field gets whatever
                    // fieldBytes makes of an empty value.
                    char c = logicalStored(v[0]);
                    if (c != ' ')
                        text.assign(1, c);
                } else {
                    text = fieldText(s.name, a, v);
                }
                // fieldBytes may throw when the text does not fit the destination field. That ends
                // the move while only `out` has been filled.
                rec.replace(size_t(b.offset), size_t(b.def.width), fieldBytes(t.name, b, text));
            }
            out.push_back(std::move(rec));
        }
        std::lock_guard<std::recursive_mutex> g0(ds.mu);
        for (std::string& rec : out) {
            Row r;
            r.data = std::move(rec);
            // In a cached table the rows are marked Ins, so cancelAll turns them into Gone.
            // Otherwise they are stored rows and are written at once below.
            r.kind = t.cached ? Ins : Unmod;
            ds.rows.push_back(std::move(r));
        }
        if (!out.empty()) {
            t.changed();
            if (!t.cached) {
                ds.dirty = true;
                // The whole file is written here before returning, rather than scheduled as doPost
                // does.
                writeStore(ds, false);
                ds.dirty = false;
            }
            // changed() bumped the version, so this sync rebuilds the destination's view to
            // include the new rows.
            t.sync();
        }
    } catch (...) {
        // A destination opened here is closed again (its close errors dropped) and the original
        // exception is rethrown.
        if (dstOpened)
            try {
                t.closeStore();
            } catch (...) {
            }
        throw;
    }
    if (dstOpened)
        t.closeStore();
    return int(rows.size());
}

} // namespace pd

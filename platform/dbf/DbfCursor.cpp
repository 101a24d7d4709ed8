// The cursor's inner workings: the view order, keys, posting and deleting,
// open and close of the shared store.
#include "DbfCursor.h"

#include <exception>

namespace pd {

// Joins db and name with exactly one slash: "data" or "data/" with "a.dbf" both give "data/a.dbf",
// and an empty db leaves the name alone. resolveFileNoCase then picks the existing file whatever
// its letter case.
std::string DbfTable::Impl::fullPath() const
{
    std::string p = db.empty() ? name : (db.back() == '/' ? db + name : db + "/" + name);
    return resolveFileNoCase(p);
}

// An open table is reported first; a missing name is thrown with an empty table name, since there
// is none to give.
void DbfTable::Impl::requireClosedHere(const char* what) const
{
    if (st)
        fail(std::string("the table must be closed to ") + what);
    if (name.empty())
        throw DbfError("", "no table name is set");
}

// The key is each tag field's key part appended in the tag's field order, so comparing two keys as
// byte strings follows the index order.
std::string DbfTable::Impl::keyOf(const Tag& t, std::string_view data) const
{
    std::string key;
    for (int fi : t.fields) {
        const Field& f = st->fields[size_t(fi)];
        appendKeyPart(key, f, data.substr(size_t(f.offset), size_t(f.def.width)));
    }
    return key;
}

// Values may cover only the leading tag fields, which gives a prefix key. Each text is turned into
// field bytes first, so it is keyed exactly as a stored value would be.
std::string DbfTable::Impl::searchKey(const std::vector<std::string>& values) const
{
    requireOpen();
    if (tag < 0)
        fail("no index tag is active");
    const Tag& t = st->tags[size_t(tag)];
    if (values.size() > t.fields.size())
        fail("index tag " + t.name + " has fewer fields than the key values given");
    std::string key;
    for (size_t i = 0; i < values.size(); ++i) {
        const Field& f = st->fields[size_t(t.fields[i])];
        appendKeyPart(key, f, fieldBytes(name, f, values[i], true));
    }
    return key;
}

// Row kinds are bits tested against the mask. The range compares only the first rangeLo.size() and
// rangeHi.size() bytes of the key, so a short bound acts as a prefix: with both bounds "AB", key
// "ABX" is in and "AC" is out.
bool DbfTable::Impl::visible(int id) const
{
    const Row& r = st->rows[size_t(id)];
    if (!(r.kind & mask))
        return false;
    if (rangeOn) {
        std::string k = keyOf(st->tags[size_t(tag)], r.data);
        if (k.compare(0, rangeLo.size(), rangeLo) < 0 || k.compare(0, rangeHi.size(), rangeHi) > 0)
            return false;
    }
    return true;
}

bool DbfTable::Impl::lessRow(int a, int b) const
{
    if (tag < 0)
        return a < b;
    const Tag& t = st->tags[size_t(tag)];
    int c = keyOf(t, st->rows[size_t(a)].data).compare(keyOf(t, st->rows[size_t(b)].data));
    // Equal keys fall back to row number, which makes the order total and keeps rows with equal
    // keys in file order.
    return c != 0 ? c < 0 : a < b;
}

// Without a tag the view is the visible rows in file order. With a tag, the keys of the visible
// rows are packed at a fixed width into one buffer and sorted there, so no string is built per
// comparison.
void DbfTable::Impl::rebuild(int keepRow)
{
    int oldPos = pos;
    order.clear();
    viewKeysOn = false;
    if (tag < 0) {
        for (size_t i = 0; i < st->rows.size(); ++i)
            if (visible(int(i)))
                order.push_back(int(i));
    } else {
        // Keys of one width laid end to end, sorted as bytes.
        const Tag& t = st->tags[size_t(tag)];
        // The width is the sum of the tag fields' key-part widths, the same for every row.
        size_t width = 0;
        for (int fi : t.fields)
            width += keyPartWidth(st->fields[size_t(fi)]);
        LargeArray<char> keys(st->rows.size() * width);
        std::string k;
        std::vector<int, LargeAllocator<int>> ids;
        ids.reserve(st->rows.size());
        for (size_t i = 0; i < st->rows.size(); ++i) {
            const Row& r = st->rows[size_t(i)];
            if (!(r.kind & mask))
                continue;
            k.clear();
            for (int fi : t.fields) {
                const Field& f = st->fields[size_t(fi)];
                appendKeyPart(k, f, std::string_view(r.data).substr(size_t(f.offset), size_t(f.def.width)));
            }
            if (rangeOn && (k.compare(0, rangeLo.size(), rangeLo) < 0 || k.compare(0, rangeHi.size(), rangeHi) > 0))
                continue;
            // The key of ids[j] sits at byte j * width of the buffer; sortFixedKeys relies on that
            // spacing.
            std::memcpy(keys.data() + ids.size() * width, k.data(), width);
            ids.push_back(int(i));
        }
        // The keys in view order too, when a field can be read from them and
        // they take at most half a record (half as much memory again at most).
        keyPartAt.assign(st->fields.size(), -1);
        size_t at = 0;
        for (int fi : t.fields) {
            const Field& f = st->fields[size_t(fi)];
            if (f.disk == 'C' || f.disk == 'D')
                keyPartAt[size_t(fi)] = int(at);
            at += keyPartWidth(f);
        }
        // The sorted keys are kept only when they take at most half of recLen - 1 bytes and some
        // field can be read from them. For example, recLen 101 allows a width of at most 50.
        const bool keep = 2 * width <= size_t(st->recLen - 1) &&
                          std::any_of(keyPartAt.begin(), keyPartAt.end(), [](int a) { return a >= 0; });
        order.resize(ids.size());
        if (!keep)
            viewKeys.reset(0);
        else if (viewKeys.size() < ids.size() * width)
            viewKeys.reset(ids.size() * width);
        // sortFixedKeys writes slot numbers into ids to `order` and, when keep is set, the keys in
        // sorted order to viewKeys.
        sortFixedKeys(keys.data(), width, ids.size(), order.data(), keep ? viewKeys.data() : nullptr);
        // When every row passed, slot i is row i, so the mapping through ids is skipped.
        if (ids.size() < st->rows.size()) // otherwise slot i holds row i
            for (int& slot : order)
                slot = ids[size_t(slot)];
        viewKeyWidth = width;
        viewKeysOn = keep;
        readRecords = false;
    }
    // Recording the version makes sync() a no-op until the store changes again.
    seen = st->version;
    pos = -1;
    if (keepRow >= 0)
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == keepRow)
                pos = int(i);
    // When keepRow is not in the view, the old position is clamped. Position 7 with 5 rows in the
    // view becomes 4.
    if (pos < 0)
        pos = order.empty() ? -1 : std::clamp(oldPos, 0, int(order.size()) - 1);
    // The BOF and EOF flags are set only for an empty view; otherwise they are left as they were.
    if (order.empty())
        bofF = eofF = true;
}

// Moves one row instead of rebuilding the view. The row is first removed, trying the hint before a
// linear search, and then inserted in its sorted place if it is still visible.
void DbfTable::Impl::reposition(int id, int hint, bool isNew)
{
    viewKeysOn = false; // the keys no longer follow the order
    if (isNew) {
        // not in the view yet
    } else if (hint >= 0 && hint < int(order.size()) && order[size_t(hint)] == id)
        order.erase(order.begin() + hint);
    else {
        auto it = std::find(order.begin(), order.end(), id);
        if (it != order.end()) {
            hint = int(it - order.begin());
            order.erase(it);
        }
    }
    if (st->rows[size_t(id)].kind != Gone && visible(id)) {
        // Without a tag, a row numbered past the last one in the view (an insert) goes on the end
        // with no search.
        if (tag < 0 && (order.empty() || order.back() < id)) {
            pos = int(order.size());
            order.push_back(id);
            bofF = eofF = false;
            seen = st->version;
            return;
        }
        auto it = order.end();
        if (tag < 0) {
            it = std::lower_bound(order.begin(), order.end(), id);
        } else {
            // As lessRow(a, id), with the key of the placed row made once.
            const Tag& t = st->tags[size_t(tag)];
            const std::string key = keyOf(t, st->rows[size_t(id)].data);
            it = std::lower_bound(order.begin(), order.end(), id, [&](int a, int) {
                const int c = keyOf(t, st->rows[size_t(a)].data).compare(key);
                return c != 0 ? c < 0 : a < id;
            });
        }
        pos = int(it - order.begin());
        order.insert(it, id);
    } else {
        // A row that left the view leaves the cursor on the slot it had, which now holds the next
        // row, clamped. Deleting the last of 3 rows at position 2 leaves position 1.
        pos = order.empty() ? -1 : std::clamp(hint < 0 ? pos : hint, 0, int(order.size()) - 1);
    }
    bofF = eofF = order.empty();
    // changed() already bumped the version. Taking it here keeps the next sync from rebuilding
    // over this in-place update.
    seen = st->version;
}

void DbfTable::Impl::setRaw(const Field& f, const std::string& raw)
{
    if (state != DbfState::Edit && state != DbfState::Insert)
        fail("the table is not in edit or insert mode");
    buf.replace(size_t(f.offset), size_t(f.def.width), raw);
}

void DbfTable::Impl::doPost()
{
    if (state != DbfState::Edit && state != DbfState::Insert)
        return;
    if (st->readOnly)
        fail("the table is read-only");
    std::lock_guard<std::recursive_mutex> g(st->mu);
    // The sync runs under the store lock so that the row numbers used below match the rows at the
    // moment of posting.
    sync(); // a sharer may have changed the rows since this view was built
    int id;
    int hint = -1;
    bool isNew = state == DbfState::Insert;
    if (isNew) {
        Row r;
        r.data = buf;
        // Rows inserted while cached are Ins, so revertRow can make them Gone.
        r.kind = cached ? Ins : Unmod;
        st->rows.push_back(std::move(r));
        id = int(st->rows.size()) - 1;
    } else {
        id = editRow;
        const size_t count = st->rows.size();
        const bool present = id >= 0 && size_t(id) < count;
        // An edit fails when its row is out of range, Gone or Del, or when the store's generation
        // moved since the edit began. The state and buffer are reset first, so the failed edit is
        // dropped rather than left pending.
        if (!present || editGeneration != st->generation || st->rows[size_t(id)].kind == Gone ||
            st->rows[size_t(id)].kind == Del) {
            state = DbfState::Browse;
            buf.clear();
            fail("the record being edited was deleted");
        }
        Row& r = st->rows[size_t(id)];
        // Only a row's first cached change saves the stored bytes in base; later edits keep that
        // first base for revertRow.
        if (cached && r.kind == Unmod) {
            r.base = r.data;
            r.kind = Mod;
        }
        r.data = buf;
        // The row's old position lets reposition skip the search.
        hint = pos;
    }
    state = DbfState::Browse;
    buf.clear();
    editRow = -1;
    changed();
    if (!cached)
        st->dirty = true;
    reposition(id, hint, isNew);
    // An uncached change is marked dirty and its write is only scheduled here, not done.
    if (!cached)
        writeSoon(*st);
}

// Cancelling an insert deletes nothing. A row being edited has its edits dropped and is then
// deleted itself.
void DbfTable::Impl::doDelete()
{
    if (state == DbfState::Insert) {
        state = DbfState::Browse;
        buf.clear();
        return;
    }
    if (state == DbfState::Edit) {
        state = DbfState::Browse;
        buf.clear();
    }
    sync();
    int id = currentRow();
    if (id < 0)
        fail("there is no record to delete");
    if (st->readOnly)
        fail("the table is read-only");
    std::lock_guard<std::recursive_mutex> g(st->mu);
    Row& r = st->rows[size_t(id)];
    // An uncached row, or one inserted while cached, becomes Gone with its bytes freed. Its slot
    // stays, so row numbers held elsewhere remain valid.
    if (!cached || r.kind == Ins) {
        r.kind = Gone;
        r.data.clear();
        r.base.clear();
    } else {
        // A Mod row already holds its first base, so only an Unmod row copies its data.
        if (r.kind == Unmod)
            r.base = r.data;
        r.kind = Del;
    }
    changed();
    if (!cached)
        st->dirty = true;
    reposition(id, pos);
    if (!cached)
        writeSoon(*st);
}

void DbfTable::Impl::revertRow(Row& r)
{
    // Ins rows become Gone; Mod and Del rows get their saved bytes back; Unmod and Gone rows are
    // left alone.
    if (r.kind == Ins) {
        r.kind = Gone;
        r.data.clear();
    } else if (r.kind == Mod || r.kind == Del) {
        r.data = std::move(r.base);
        r.base.clear();
        r.kind = Unmod;
    }
}

bool DbfTable::Impl::pending() const
{
    if (!st)
        return false;
    for (const Row& r : st->rows)
        if (r.kind == Mod || r.kind == Ins || r.kind == Del)
            return true;
    return false;
}

void DbfTable::Impl::cancelAll()
{
    // Returning early keeps the version, and with it every sharer's view, untouched when nothing
    // is pending.
    if (!pending())
        return;
    std::lock_guard<std::recursive_mutex> g(st->mu);
    for (Row& r : st->rows)
        revertRow(r);
    changed();
}

// Stores are shared by full path. A cached cursor can neither join a store that is in use nor be
// joined, because either side being cached refuses. Opening an already-open cursor does nothing.
void DbfTable::Impl::openStore(const std::string& tagName)
{
    if (st)
        return;
    if (name.empty())
        throw DbfError("", "no table name is set");
    std::string p = fullPath();
    Store* s = findOpenStore(p);
    if (s) {
        if (cached || s->cachedUser)
            fail("file is in use (open with cached updates)");
    } else {
        s = loadStore(name, p);
    }
    int t = -1;
    if (!tagName.empty()) {
        t = s->tagIndex(tagName);
        if (t < 0) {
            // On an unknown tag, a store with no users (just loaded here) is released before the
            // error.
            if (s->users.empty())
                releaseStore(s);
            fail("index tag " + tagName + " not found");
        }
    }
    // The cursor registers as a user before rebuild and first, which read the store through st.
    s->users.push_back(self);
    if (cached)
        s->cachedUser = true;
    st = s;
    tag = t;
    rangeOn = false;
    state = DbfState::Browse;
    rebuild(-1);
    first();
}

void DbfTable::Impl::closeStore()
{
    if (!st)
        return;
    // unique_lock is used because the lock is given up before the last user's write and release
    // below.
    std::unique_lock<std::recursive_mutex> g(st->mu);
    state = DbfState::Browse;
    buf.clear();
    // A cached cursor's unapplied changes are reverted, so closing discards them.
    if (cached)
        cancelAll();
    Store* s = st;
    st = nullptr;
    order.clear();
    viewKeysOn = false;
    viewKeys.reset(0);
    pos = -1;
    bofF = eofF = true;
    state = DbfState::Inactive;
    // Only the last user to leave writes the store and releases it.
    s->users.erase(std::remove(s->users.begin(), s->users.end(), self), s->users.end());
    if (cached)
        s->cachedUser = false;
    g.unlock();
    if (!s->users.empty())
        return;
    // A write refused is thrown as it came (a save not undone stays one),
    // named after the table when it names none.
    std::exception_ptr error;
    // A write error that names no table is thrown again after releaseStore with this table's name;
    // one that names a table is rethrown as it came.
    std::string unnamed;
    try {
        writeIfDirty(*s);
    } catch (const DbfError& e) {
        if (e.table().empty())
            unnamed = e.what();
        else
            error = std::current_exception();
    }
    releaseStore(s);
    if (error)
        std::rethrow_exception(error);
    if (!unnamed.empty())
        throw DbfError(name, unnamed);
}

// The cursor goes to the first row of the view with BOF set; EOF is set only when the view is
// empty.
void DbfTable::Impl::first()
{
    requireOpen();
    checkBrowse();
    sync();
    pos = order.empty() ? -1 : 0;
    bofF = true;
    eofF = order.empty();
}

} // namespace pd

// The cursor's public side: properties, open and close, walks, field reads and
// writes, editing, searches and cached updates. Table operations are in
// DbfTableOps.cpp, the batch move in DbfBatchMove.cpp.
#include "DbfCursor.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace pd {

// The table name and ": " are put before the message only when a name is given: table
// "STATIONS.dbf" with "file not found" gives "STATIONS.dbf: file not found", and an empty table
// gives the bare message. table_ keeps the name alone for table().
DbfError::DbfError(const std::string& table, const std::string& message)
    : std::runtime_error(table.empty() ? message : table + ": " + message), table_(table) {}

// ================= DbfTable =================

DbfTable::DbfTable() : d(std::make_unique<Impl>()) { d->self = this; }

// A destructor must not throw, so any failure of closing the store, including its last write, is
// caught and not reported.
DbfTable::~DbfTable()
{
    try {
        d->closeStore();
    } catch (...) {
    }
}

// Each of the three property setters closes the table before it stores the new value, so an open
// store is released while its old folder, name or type still hold.
void DbfTable::setDatabaseName(const std::string& v) { close(); d->db = v; }
const std::string& DbfTable::databaseName() const { return d->db; }
void DbfTable::setTableName(const std::string& v) { close(); d->name = v; }
const std::string& DbfTable::tableName() const { return d->name; }
void DbfTable::setTableType(DbfTableType t) { close(); d->type = t; }
DbfTableType DbfTable::tableType() const { return d->type; }

// While the table is closed the tag name is only stored, and open() checks it. While open, an
// unknown name throws before anything changes. The current row id is read before the tag switches
// so that rebuild can keep the cursor on the same record. The range is dropped because its keys
// were built for the old tag.
void DbfTable::setIndexName(const std::string& tagName)
{
    if (!d->st) {
        d->index = tagName;
        return;
    }
    d->checkBrowse();
    int t = -1;
    if (!tagName.empty()) {
        t = d->st->tagIndex(tagName);
        if (t < 0)
            d->fail("index tag " + tagName + " not found");
    }
    d->index = tagName;
    int keep = d->currentRow();
    d->tag = t;
    d->rangeOn = false;
    d->rebuild(keep);
    // Both flags follow the rebuilt view: an empty view sets both, and any other view clears both.
    d->bofF = d->eofF = d->order.empty();
}
const std::string& DbfTable::indexName() const { return d->index; }

// When the table is closed, or the value does not change, only the flag is stored. Turning it on
// throws while another DbfTable shares the store, because cached changes would sit in the shared
// rows. Turning it off discards every cached change first, then clears the store's mark and syncs
// this view.
void DbfTable::setCachedUpdates(bool on)
{
    if (!d->st || on == d->cached) {
        d->cached = on;
        return;
    }
    d->checkBrowse();
    if (on) {
        if (d->st->users.size() > 1)
            d->fail("file is in use; cached updates need the table to itself");
        d->cached = true;
        d->st->cachedUser = true;
    } else {
        d->cancelAll();
        d->cached = false;
        d->st->cachedUser = false;
        d->sync();
    }
}
bool DbfTable::cachedUpdates() const { return d->cached; }

std::string DbfTable::path() const { return d->fullPath(); }
bool DbfTable::exists() const
{
    // The name as given: fileExistsNoCase matches it without case itself.
    if (d->name.empty())
        return false;
    // The folder and name are joined without a doubled slash: "data/" and "data" both give
    // "data/A.dbf" for "A.dbf". An empty folder uses the name alone.
    return fileExistsNoCase(d->db.empty() ? d->name : (d->db.back() == '/' ? d->db + d->name : d->db + "/" + d->name));
}

void DbfTable::open() { d->openStore(d->index); }
void DbfTable::close() { d->closeStore(); }
bool DbfTable::active() const { return d->st != nullptr; }
DbfState DbfTable::state() const { return d->state; }

// A closed table returns a reference to an empty list held by Impl rather than throwing, so the
// reference stays valid. fieldCount and fieldIndex give 0 and -1 in the same case.
const std::vector<DbfFieldDef>& DbfTable::fields() const { return d->st ? d->st->defs : d->noFields; }
int DbfTable::fieldCount() const { return d->st ? int(d->st->fields.size()) : 0; }
int DbfTable::fieldIndex(const std::string& name) const { return d->st ? d->st->fieldIndex(name) : -1; }
bool DbfTable::hasField(const std::string& name) const { return fieldIndex(name) >= 0; }

// Needs an open table. It copies each tag's name and expression in the store's tag order.
std::vector<DbfIndexDef> DbfTable::indexDefs() const
{
    d->requireOpen();
    std::vector<DbfIndexDef> out;
    for (const Tag& t : d->st->tags)
        out.push_back({t.name, t.expression});
    return out;
}

void DbfTable::first() { d->first(); }

// pos goes to the final row, or -1 on an empty view, and eofF is set at once, matching first()
// setting bof. With 3 rows: pos 2, eof true, bof false.
void DbfTable::last()
{
    d->requireOpen();
    d->checkBrowse();
    d->sync();
    d->pos = int(d->order.size()) - 1;
    d->eofF = true;
    d->bofF = d->order.empty();
}

// When a row follows, pos moves on and eof clears. On the last row pos stays and eofF turns true.
// With 3 rows, `for (first(); !eof(); next())` visits rows 0, 1 and 2, and the fourth next() ends
// it.
void DbfTable::next()
{
    d->requireOpen();
    d->checkBrowse();
    d->sync();
    if (d->pos + 1 < int(d->order.size())) {
        ++d->pos;
        d->eofF = false;
        // A walk in tag order that reads records reaches them all over
        // memory: ask for the next few early. (Written out here: in a helper
        // of its own the compiler drops it as having no effect.)
        constexpr size_t kRowAhead = 16, kDataAhead = 8;
        // Prefetching only hints the cache and changes no result. The Row struct 16 places ahead
        // and the record bytes 8 places ahead are requested, so both are in cache by the time the
        // walk reaches them.
        const size_t p = size_t(d->pos);
        const auto& order = d->order;
        // Not while every field read came from the view's keys.
        if (!d->viewKeysOn || d->readRecords) {
            if (p + kRowAhead < order.size())
                __builtin_prefetch(&d->st->rows[size_t(order[p + kRowAhead])]);
            if (p + kDataAhead < order.size()) {
                const RowData& data = d->st->rows[size_t(order[p + kDataAhead])].data;
                // There is one prefetch per 64 bytes of the record: a 200-byte record gets them at
                // offsets 0, 64, 128 and 192.
                for (size_t at = 0; at < data.size(); at += 64)
                    __builtin_prefetch(data.data() + at);
            }
        }
    } else
        d->eofF = true;
    d->bofF = d->order.empty();
}

// This mirrors next(). On row 0, pos stays and bofF turns true. eof is cleared unless the view is
// empty.
void DbfTable::prior()
{
    d->requireOpen();
    d->checkBrowse();
    d->sync();
    if (d->pos > 0) {
        --d->pos;
        d->bofF = false;
    } else
        d->bofF = true;
    d->eofF = d->order.empty();
}

// A closed table reports true, so a walk loop over it ends at once. The order.empty() test also
// covers a view that sync left empty while the flags were still false.
bool DbfTable::eof() const
{
    if (!d->st)
        return true;
    d->sync();
    return d->eofF || d->order.empty();
}

bool DbfTable::bof() const
{
    if (!d->st)
        return true;
    d->sync();
    return d->bofF || d->order.empty();
}

// This counts the rows of this view (tag order, range and update filter), which can be fewer than
// the records in the file.
int DbfTable::recordCount() const
{
    d->requireOpen();
    d->sync();
    return int(d->order.size());
}

bool DbfTable::isEmpty() const { return recordCount() == 0; }

std::string DbfTable::getString(const std::string& name) const
{
    const Field& f = d->field(name);
    d->sync();
    return fieldText(d->name, f, d->rawField(f));
}

double DbfTable::getDouble(const std::string& name) const
{
    const Field& f = d->field(name);
    d->sync();
    // An L field is read through getBool and returned as 1 or 0.
    if (f.disk == 'L')
        return getBool(name) ? 1 : 0;
    return storedNumber(d->name, f, d->rawField(f));
}

int DbfTable::getInt(const std::string& name) const
{
    double v = getDouble(name);
    // NaN fails the first test, because NaN != floor(NaN), so it throws too. For example, 12.5 and
    // 3e9 throw, while -2147483648 passes.
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
        d->fail("field " + name + ": " + shortestNumber(v) + " is not a whole number in the integer range");
    return int(v);
}

bool DbfTable::getBool(const std::string& name) const
{
    const Field& f = d->field(name);
    d->sync();
    std::string_view raw = d->rawField(f);
    // An L field reads its one stored byte. Any other field must hold text that logicalFromText
    // accepts; otherwise the error quotes the trimmed text.
    if (f.disk == 'L')
        return logicalStored(raw[0]) == 'T';
    char c;
    if (!logicalFromText(raw, c))
        d->fail("field " + f.def.name + ": \"" + std::string(trim(raw)) + "\" is not a logical value");
    return c == 'T';
}

DbfDate DbfTable::getDate(const std::string& name) const
{
    const Field& f = d->field(name);
    d->sync();
    return storedDate(d->name, f, d->rawField(f));
}

bool DbfTable::isNull(const std::string& name) const
{
    const Field& f = d->field(name);
    d->sync();
    std::string_view raw = d->rawField(f);
    // What counts as blank depends on the stored type. L uses logicalStored's ' ', N uses
    // numberAbsent, and every other type must be all blanks.
    if (f.disk == 'L')
        return logicalStored(raw[0]) == ' ';
    if (f.disk == 'N')
        return numberAbsent(raw);
    return allBlank(raw);
}

void DbfTable::setString(const std::string& name, const std::string& value)
{
    const Field& f = d->field(name);
    d->setRaw(f, fieldBytes(d->name, f, value));
}

void DbfTable::setDouble(const std::string& name, double value)
{
    const Field& f = d->field(name);
    // The stored type chooses the path. N is formatted to the field's width and decimals, L takes
    // any nonzero value as true, C gets the shortest text (12.5 gives "12.5"), and D throws.
    if (f.disk == 'N')
        d->setRaw(f, formatNumber(d->name, f, value));
    else if (f.disk == 'L')
        setBool(name, value != 0);
    else if (f.disk == 'C')
        setString(name, shortestNumber(value));
    else
        d->fail("field " + f.def.name + ": a number cannot be stored in a date field");
}

void DbfTable::setInt(const std::string& name, long long value)
{
    const Field& f = d->field(name);
    // Fields other than N are handled first: D throws, L goes through setBool, and C gets the
    // decimal digits.
    if (f.disk != 'N') {
        if (f.disk == 'D')
            d->fail("field " + f.def.name + ": a number cannot be stored in a date field");
        if (f.disk == 'L')
            return setBool(name, value != 0);
        return setString(name, std::to_string(value));
    }
    // For N the text is built from the integer itself, not through a double, so large values keep
    // every digit. In an N 6.2 field, 42 becomes "42.00", padded to " 42.00". 1234 becomes
    // "1234.00", which is 7 characters over width 6, so it throws. An I-typed field must also fit
    // 32 bits.
    if (f.def.type == DbfFieldType::Integer && (value < -2147483648LL || value > 2147483647LL))
        d->fail("field " + f.def.name + ": " + std::to_string(value) + " does not fit an integer field");
    std::string s = std::to_string(value);
    if (f.def.decimals > 0)
        s += "." + std::string(size_t(f.def.decimals), '0');
    if (int(s.size()) > f.def.width)
        d->fail("field " + f.def.name + ": the number " + std::to_string(value) + " does not fit its width (N " +
                std::to_string(f.def.width) + "." + std::to_string(f.def.decimals) + ")");
    d->setRaw(f, std::string(size_t(f.def.width) - s.size(), ' ') + s);
}

void DbfTable::setBool(const std::string& name, bool value)
{
    const Field& f = d->field(name);
    // An N target goes through setInt as 1 or 0, so it gets the same width check and padding.
    if (f.disk == 'L')
        d->setRaw(f, value ? "T" : "F");
    else if (f.disk == 'C')
        setString(name, value ? "T" : "F");
    else if (f.disk == 'N')
        setInt(name, value ? 1 : 0);
    else
        d->fail("field " + f.def.name + ": a logical value cannot be stored in a date field");
}

void DbfTable::setDate(const std::string& name, const DbfDate& value)
{
    const Field& f = d->field(name);
    // A null date clears the field. An invalid date throws before any text is formatted.
    if (value.isNull())
        return setNull(name);
    if (!validDate(value.year, value.month, value.day))
        d->fail("field " + f.def.name + ": " + std::to_string(value.year) + "-" + std::to_string(value.month) + "-" +
                std::to_string(value.day) + " is not a date");
    char b[16];
    // The "%04d%02d%02d" form gives eight zero-padded digits, year then month then day, as a D
    // field stores them. A C field is written again in the dashed form. The 16-byte buffer holds
    // either form with its terminator.
    std::snprintf(b, sizeof b, "%04d%02d%02d", value.year, value.month, value.day);
    if (f.disk == 'D')
        d->setRaw(f, b);
    else if (f.disk == 'C') {
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", value.year, value.month, value.day);
        setString(name, b);
    } else
        d->fail("field " + f.def.name + ": a date cannot be stored in this field");
}

void DbfTable::setNull(const std::string& name)
{
    const Field& f = d->field(name);
    // This writes width spaces, which isNull reports as blank for C and D fields.
    d->setRaw(f, std::string(size_t(f.def.width), ' '));
}

void DbfTable::insert()
{
    d->requireOpen();
    d->checkBrowse();
    if (d->st->readOnly)
        d->fail("the table is read-only");
    // The buffer is the blank record: recLen - 1 spaces, since recLen counts the deletion flag. No
    // row exists until post(). The read-only check comes first, so a refused insert leaves the
    // state as it was.
    d->buf = d->st->blankRecord();
    d->state = DbfState::Insert;
}

void DbfTable::append() { insert(); }

void DbfTable::edit()
{
    d->requireOpen();
    // Calling edit() again while editing does nothing, so changes already in the buffer are kept.
    if (d->state == DbfState::Edit || d->state == DbfState::Insert)
        return;
    d->sync();
    int id = d->currentRow();
    if (id < 0)
        return insert(); // as the dataset component does on an empty view
    if (d->st->readOnly)
        d->fail("the table is read-only");
    // The buffer copies the row's bytes. editRow and the store's generation are recorded together
    // because a generation bump gives row numbers out again, so the id alone may no longer name
    // the same record.
    d->buf = d->st->rows[size_t(id)].data;
    d->editRow = id;
    d->editGeneration = d->st->generation;
    d->state = DbfState::Edit;
}

void DbfTable::post()
{
    d->requireOpen();
    d->sync();
    d->doPost();
}

void DbfTable::cancel()
{
    if (!d->st)
        return;
    // On a closed table, or in Browse, cancel changes nothing.
    if (d->state == DbfState::Edit || d->state == DbfState::Insert) {
        d->state = DbfState::Browse;
        d->buf.clear();
        d->editRow = -1;
    }
}

void DbfTable::deleteRecord()
{
    d->requireOpen();
    d->doDelete();
}

bool DbfTable::findKey(const std::vector<std::string>& values)
{
    d->requireOpen();
    d->checkBrowse();
    d->sync();
    // The view must already be sorted by tag `tag`. lower_bound compares only the first key.size()
    // bytes of each row's key, so fewer values match the leading fields. With keys "AB", "AC",
    // "BA", searching "B" lands on "BA" at pos 2. A miss returns false before pos is touched.
    std::string key = d->searchKey(values);
    const Tag& t = d->st->tags[size_t(d->tag)];
    auto it = std::lower_bound(d->order.begin(), d->order.end(), key, [&](int id, const std::string& k) {
        return d->keyOf(t, d->st->rows[size_t(id)].data).compare(0, k.size(), k) < 0;
    });
    if (it == d->order.end() || d->keyOf(t, d->st->rows[size_t(*it)].data).compare(0, key.size(), key) != 0)
        return false;
    d->pos = int(it - d->order.begin());
    d->bofF = d->eofF = false;
    return true;
}

void DbfTable::findNearest(const std::vector<std::string>& values)
{
    d->requireOpen();
    d->checkBrowse();
    d->sync();
    std::string key = d->searchKey(values);
    const Tag& t = d->st->tags[size_t(d->tag)];
    auto it = std::lower_bound(d->order.begin(), d->order.end(), key, [&](int id, const std::string& k) {
        return d->keyOf(t, d->st->rows[size_t(id)].data).compare(0, k.size(), k) < 0;
    });
    if (d->order.empty()) {
        d->pos = -1;
        d->bofF = d->eofF = true;
        return;
    }
    // A key past every row leaves `it` at end, which is clamped to the last row. Searching "C" in
    // the keys above gives pos 2.
    d->pos = std::min(int(it - d->order.begin()), int(d->order.size()) - 1);
    d->bofF = d->eofF = false;
}

void DbfTable::setRange(const std::vector<std::string>& start, const std::vector<std::string>& end)
{
    d->requireOpen();
    d->checkBrowse();
    // Both keys are built before any state changes, so a bad value throws and leaves the old range
    // in place. rebuild(-1) then keeps no cursor row, and first() places it.
    std::string lo = d->searchKey(start), hi = d->searchKey(end);
    d->rangeLo = lo;
    d->rangeHi = hi;
    d->rangeOn = true;
    d->rebuild(-1);
    d->first();
}

void DbfTable::cancelRange()
{
    d->requireOpen();
    d->checkBrowse();
    if (!d->rangeOn)
        return;
    d->rangeOn = false;
    d->rebuild(-1);
    d->first();
}

bool DbfTable::rangeActive() const { return d->st && d->rangeOn; }

bool DbfTable::locate(const std::string& fieldList, const std::vector<std::string>& values, DbfLocateOptions opt)
{
    d->requireOpen();
    d->checkBrowse();
    d->sync();
    std::vector<const Field*> fs;
    std::string_view e = fieldList;
    size_t start = 0;
    while (true) {
        size_t semi = e.find(';', start);
        // Names are split on ';' and trimmed, so "Name; Code" gives "Name" and "Code". An unknown
        // name throws in field().
        fs.push_back(&d->field(trim(e.substr(start, semi == e.npos ? e.npos : semi - start))));
        if (semi == e.npos)
            break;
        start = semi + 1;
    }
    if (fs.size() != values.size())
        d->fail("locate needs one value per field");
    // Prepare each value once.
    struct Want {
        const Field* f;
        std::string text; // C: the value (folded when case-insensitive); D: stored; L: stored
        bool null = false;
        double num = 0;
        bool numOk = false;
    };
    std::vector<Want> wants;
    for (size_t i = 0; i < fs.size(); ++i) {
        Want w{fs[i], {}, false, 0, false};
        const std::string& v = values[i];
        if (fs[i]->disk == 'C') {
            // For C, trailing blanks are dropped from the value and it is uppercased once when
            // case-insensitive, so each row needs only its own bytes folded.
            w.text = std::string(rtrim(v));
            if (opt.caseInsensitive)
                for (char& c : w.text)
                    c = upperAscii(c);
        } else {
            // A value that is not one of the field's type matches no row.
            try {
                w.text = fieldBytes(d->name, *fs[i], v, true);
            } catch (const DbfError&) {
                return false;
            }
            if (fs[i]->disk == 'N') {
                // An all-blank N value searches for blank rows. Any other value is compared by
                // number, so a stored " 12.50" matches "12.5".
                w.null = allBlank(w.text);
                if (!w.null)
                    parseNumber(w.text, w.num);
            }
        }
        wants.push_back(std::move(w));
    }
    for (size_t i = 0; i < d->order.size(); ++i) {
        const std::string_view data = d->st->rows[size_t(d->order[i])].data;
        bool match = true;
        for (const Want& w : wants) {
            std::string_view raw = std::string_view(data).substr(size_t(w.f->offset), size_t(w.f->def.width));
            switch (w.f->disk) {
            case 'C': {
                std::string_view have = rtrim(raw);
                // Case-insensitive "ab" against stored "Abc  ", trimmed to "Abc": with partialKey,
                // 3 >= 2 and "AB" matches. Without it, the lengths differ and the row fails.
                if (opt.partialKey ? have.size() < w.text.size() : have.size() != w.text.size()) {
                    match = false;
                    break;
                }
                for (size_t k = 0; k < w.text.size() && match; ++k) {
                    char c = opt.caseInsensitive ? upperAscii(have[k]) : have[k];
                    match = c == w.text[k];
                }
                break;
            }
            case 'D':
                // A D field compares the stored bytes exactly. An L field compares the normalised
                // stored byte with the converted value's first byte.
                match = raw == w.text;
                break;
            case 'L':
                match = logicalStored(raw[0]) == w.text[0];
                break;
            default: {
                double v;
                bool blank = numberAbsent(raw);
                if (w.null)
                    match = blank;
                else
                    match = !blank && parseNumber(raw, v) && v == w.num;
            }
            }
            if (!match)
                break;
        }
        if (match) {
            // pos is the position in the view (i), not the row id.
            d->pos = int(i);
            d->bofF = d->eofF = false;
            return true;
        }
    }
    return false;
}

void DbfTable::applyUpdates()
{
    d->requireOpen();
    d->checkBrowse();
    // Without cached updates this is flush(). With nothing pending, only a deferred post is
    // written. Otherwise the file is written under the store mutex before markApplied, so if
    // writeStore throws, the rows keep their kinds and the changes stay pending.
    if (!d->cached)
        return flush();
    if (!d->pending()) {
        writeIfDirty(*d->st);
        return;
    }
    std::lock_guard<std::recursive_mutex> g(d->st->mu);
    writeStore(*d->st, true);
    d->markApplied();
}

void DbfTable::Impl::markApplied()
{
    // Deleted rows become Gone and their bytes are freed, but the entry stays in the vector, so
    // the ids of later rows remain valid indexes. Modified and inserted rows become Unmod. dirty
    // clears because the file now holds them.
    for (Row& r : st->rows) {
        if (r.kind == Del) {
            r.kind = Gone;
            r.data.clear();
            r.base.clear();
        } else if (r.kind == Mod || r.kind == Ins) {
            r.kind = Unmod;
            r.base.clear();
        }
    }
    st->dirty = false;
    changed();
    sync();
}

void DbfTable::commitUpdates()
{
    // Beyond checking that the table is open, this does nothing.
    d->requireOpen();
}

void DbfTable::cancelUpdates()
{
    // The edit buffer is dropped first, then every cached change. The flags are set from the
    // view's emptiness.
    d->requireOpen();
    cancel();
    d->cancelAll();
    d->sync();
    d->bofF = d->eofF = d->order.empty();
}

void DbfTable::revertRecord()
{
    d->requireOpen();
    // An insert has no stored row yet, so dropping the buffer is all that is needed.
    if (d->state == DbfState::Insert) {
        cancel();
        return;
    }
    cancel();
    d->sync();
    int id = d->currentRow();
    if (id < 0)
        return;
    Row& r = d->st->rows[size_t(id)];
    if (r.kind == Unmod)
        return;
    std::lock_guard<std::recursive_mutex> g(d->st->mu);
    d->revertRow(r);
    d->changed();
    // reposition moves the cursor when the reverted row leaves the view.
    d->reposition(id, d->pos);
}

bool DbfTable::updatesPending() const { return d->pending(); }

DbfUpdateKind DbfTable::updateStatus() const
{
    d->requireOpen();
    d->sync();
    int id = d->currentRow();
    if (id < 0)
        return DbfUnmodified;
    // Row kinds are cast straight to DbfUpdateKind, so they share its values. Gone is reported as
    // Unmodified, and so is an empty view.
    uint8_t k = d->st->rows[size_t(id)].kind;
    return k == Gone ? DbfUnmodified : DbfUpdateKind(k);
}

void DbfTable::setUpdateRecordTypes(unsigned m)
{
    // Unknown bits are dropped, e.g. 0x13 becomes 0x03. The mask is kept even when the table is
    // closed, and on an open table the view is rebuilt with the cursor on its first row.
    d->mask = m & (DbfUnmodified | DbfModified | DbfInserted | DbfDeleted);
    if (!d->st)
        return;
    d->checkBrowse();
    d->rebuild(-1);
    d->first();
}
unsigned DbfTable::updateRecordTypes() const { return d->mask; }

} // namespace pd

// Fuzz target: a table file (and its sidecar) from arbitrary bytes, opened,
// read through every getter and index tag, changed, written back and opened
// again. Every failure must be a DbfError; a table that opened must read the
// same after the write-back, plus the row it gained.
//
// Input: the table's bytes, optionally followed by kSidecarMark and the
// sidecar's text.

#include <DbfTable.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSidecarMark = "\n--sidecar--\n";
constexpr const char* kTable = "T.dbf";

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_dbf: %s\n", what);
        std::abort();
    }
}

// A run that cannot do its work (no scratch folder, a full disk) ends with a
// failure, not as a fault of the engine.
void need(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_dbf: %s\n", what);
        std::exit(1);
    }
}

// A private folder for the files, on a RAM disk when there is one.
const std::string& folder()
{
    // Never destroyed: the exit handler removes the folder after static destructors ran.
    static const std::string* dir = [] {
        std::string base = "/tmp";
        if (const char* t = std::getenv("FUZZ_TMP"))
            base = t;
        else if (const char* t2 = std::getenv("PD_TEST_TMP"))
            base = t2;
        else if (::access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        std::string tmpl = base + "/fuzz_dbf_XXXXXX";
        need(::mkdtemp(tmpl.data()) != nullptr, "no scratch folder");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folder(), ec);
        });
        return new std::string(tmpl);
    }();
    return *dir;
}

void writeFile(const fs::path& p, std::string_view bytes)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    need(bool(f.flush()), "cannot write the input");
}

struct Snapshot {
    std::vector<pd::DbfFieldDef> fields;
    std::vector<std::vector<std::string>> rows; // getString per field, natural order
};

// getString of every field, or a mark when the engine refuses the value.
std::vector<std::string> rowText(pd::DbfTable& t, const std::vector<pd::DbfFieldDef>& fields)
{
    std::vector<std::string> row;
    for (const pd::DbfFieldDef& f : fields) {
        try {
            row.push_back(t.getString(f.name));
        } catch (const pd::DbfError&) {
            row.push_back("\x01<refused>");
        }
    }
    return row;
}

Snapshot snapshot(pd::DbfTable& t)
{
    Snapshot s;
    s.fields = t.fields();
    int n = 0;
    for (t.first(); !t.eof(); t.next()) {
        s.rows.push_back(rowText(t, s.fields));
        ++n;
    }
    check(n == t.recordCount(), "the walk and recordCount differ");
    return s;
}

// The typed getters on the current row: values or DbfError, nothing else.
void readTyped(pd::DbfTable& t)
{
    for (const pd::DbfFieldDef& f : t.fields()) {
        try { (void)t.getDouble(f.name); } catch (const pd::DbfError&) {}
        try { (void)t.getInt(f.name); } catch (const pd::DbfError&) {}
        try { (void)t.getBool(f.name); } catch (const pd::DbfError&) {}
        try { (void)t.getDate(f.name); } catch (const pd::DbfError&) {}
        try { (void)t.isNull(f.name); } catch (const pd::DbfError&) {}
    }
}

// Walks every tag and searches it with the keys of its first row.
void walkTags(pd::DbfTable& t, const Snapshot& s)
{
    for (const pd::DbfIndexDef& tag : t.indexDefs()) {
        try {
            t.setIndexName(tag.name);
            int n = 0;
            for (t.first(); !t.eof(); t.next())
                ++n;
            check(n == int(s.rows.size()), "a tag shows another number of rows");
            for (t.last(); !t.bof(); t.prior())
                --n;
            check(n == 0, "walking back sees another number of rows");
            if (t.isEmpty())
                continue;
            t.first();
            std::vector<std::string> key;
            std::string fieldsList;
            for (const pd::DbfFieldDef& f : s.fields) {
                if (tag.expression.find(f.name) != std::string::npos) {
                    key.push_back(t.getString(f.name));
                    fieldsList += (fieldsList.empty() ? "" : ";") + f.name;
                }
            }
            try { (void)t.findKey(key); } catch (const pd::DbfError&) {}
            try { t.findNearest(key); } catch (const pd::DbfError&) {}
            try { t.setRange(key, key); t.cancelRange(); } catch (const pd::DbfError&) {}
            try {
                (void)t.locate(fieldsList, key, {true, true});
            } catch (const pd::DbfError&) {}
        } catch (const pd::DbfError&) {
        }
    }
    t.setIndexName("");
}

bool sameFields(const std::vector<pd::DbfFieldDef>& a, const std::vector<pd::DbfFieldDef>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].width != b[i].width ||
            a[i].decimals != b[i].decimals || a[i].required != b[i].required)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const fs::path dir = folder();
    const size_t mark = in.find(kSidecarMark);
    for (const auto& e : fs::directory_iterator(dir))
        fs::remove_all(e.path());
    writeFile(dir / kTable, in.substr(0, mark));
    if (mark != std::string_view::npos)
        writeFile(dir / (std::string(kTable) + pd::kDbfSidecarSuffix), in.substr(mark + kSidecarMark.size()));

    pd::DbfTable t;
    t.setDatabaseName(dir.string());
    t.setTableName(kTable);
    Snapshot before;
    try {
        t.open();
        before = snapshot(t);
    } catch (const pd::DbfError&) {
        return 0; // refused: fine, as long as it says so with a DbfError
    }
    for (t.first(); !t.eof(); t.next())
        readTyped(t);
    walkTags(t, before);

    // A new row copied from the first, then the table is written back.
    bool added = false;
    try {
        t.append();
        if (!before.rows.empty())
            for (size_t i = 0; i < before.fields.size(); ++i)
                if (before.rows[0][i][0] != '\x01')
                    try { t.setString(before.fields[i].name, before.rows[0][i]); } catch (const pd::DbfError&) {}
        t.post();
        added = true;
    } catch (const pd::DbfError&) {
        t.cancel();
    }
    try {
        t.close();
    } catch (const pd::DbfError&) {
        return 0; // e.g. a read-only folder
    }

    // Opened again: the same fields and rows, and the new one last.
    pd::DbfTable again;
    again.setDatabaseName(dir.string());
    again.setTableName(kTable);
    try {
        again.open();
    } catch (const pd::DbfError& e) {
        std::fprintf(stderr, "reopen: %s\n", e.what());
        check(false, "a table the engine wrote does not open again");
    }
    check(sameFields(before.fields, again.fields()), "the fields changed in the write-back");
    const Snapshot after = snapshot(again);
    check(after.rows.size() == before.rows.size() + (added ? 1 : 0), "rows were lost or gained");
    for (size_t r = 0; r < before.rows.size(); ++r)
        check(after.rows[r] == before.rows[r], "a row changed in the write-back");
    again.close();
    return 0;
}

#include "DbfTable.h"

#include "CaseFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pd {

DbfError::DbfError(const std::string& table, const std::string& message)
    : std::runtime_error(table.empty() ? message : table + ": " + message), table_(table) {}

namespace {

void (*g_midWriteHook)() = nullptr;

constexpr const char* kSidecarExt = kDbfSidecarSuffix;
constexpr const char* kSidecarMagic = "PDDBF-SIDECAR 1";
constexpr const char* kTempMark = ".pdtmp-";

// ---------- small text helpers ----------

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\0'; }

std::string_view rtrim(std::string_view s)
{
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s)
{
    s = rtrim(s);
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && s.back() == '\t')
        s.remove_suffix(1);
    return s;
}

bool allBlank(std::string_view s)
{
    for (char c : s)
        if (!isBlank(c))
            return false;
    return true;
}

// A number field without a number: blanks, or the asterisks some writers use.
bool numberAbsent(std::string_view s)
{
    if (allBlank(s))
        return true;
    for (char c : s)
        if (c != '*')
            return false;
    return true;
}

// Texts are bytes: a text longer than its field is cut at the field's width.
std::string cutToWidth(const std::string& s, size_t width)
{
    return s.size() <= width ? s : s.substr(0, width);
}

// Parses a number written with '.', optional sign, no other text.
bool parseNumber(std::string_view text, double& out)
{
    text = trim(text);
    if (text.empty())
        return false;
    if (text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

std::string shortestNumber(double v)
{
    if (v == 0)
        v = 0; // no "-0"
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool validDate(int y, int m, int d)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int dm = days[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        dm = 29;
    return d <= dm;
}

// "yyyy-mm-dd", "yyyymmdd" or blank into 8 stored characters; false when invalid.
bool dateToStored(std::string_view text, std::string& out)
{
    text = trim(text);
    if (text.empty()) {
        out.assign(8, ' ');
        return true;
    }
    std::string digits;
    if (text.size() == 10 && (text[4] == '-' || text[4] == '/') && text[7] == text[4])
        digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
    else if (text.size() == 8)
        digits = std::string(text);
    else
        return false;
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    int y = std::stoi(digits.substr(0, 4)), m = std::stoi(digits.substr(4, 2)), d = std::stoi(digits.substr(6, 2));
    if (!validDate(y, m, d))
        return false;
    out = digits;
    return true;
}

// 'T', 'F' or ' ' (blank) for a logical text; false when not a logical.
bool logicalFromText(std::string_view text, char& out)
{
    text = trim(text);
    std::string t;
    for (char c : text)
        t += lowerAscii(c);
    if (t.empty() || t == "?")
        out = ' ';
    else if (t == "t" || t == "y" || t == "true" || t == "yes" || t == "1")
        out = 'T';
    else if (t == "f" || t == "n" || t == "false" || t == "no" || t == "0")
        out = 'F';
    else
        return false;
    return true;
}

char logicalStored(char c)
{
    switch (c) {
    case 'T': case 't': case 'Y': case 'y': return 'T';
    case 'F': case 'f': case 'N': case 'n': return 'F';
    default: return ' ';
    }
}

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }
std::string folderOf(const std::string& path)
{
    std::string f = fs::path(path).parent_path().string();
    return f.empty() ? "." : f;
}

std::string errnoText() { return std::strerror(errno); }

bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

void fsyncFolder(const std::string& folder)
{
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

mode_t newFileMode()
{
    static mode_t mode = [] {
        mode_t m = ::umask(0);
        ::umask(m);
        return mode_t(0666 & ~m);
    }();
    return mode;
}

// Writes `bytes` as a new file beside `path` and renames it over `path`.
// With keepLockedFd the new file is locked before it becomes visible and its
// descriptor is returned (the caller owns it); otherwise it is closed.
int replaceFile(const std::string& table, const std::string& path, const std::string& bytes,
                size_t hookAt, bool keepLockedFd)
{
    std::string folder = folderOf(path);
    std::string tmpl = folder + "/." + fileNameOf(path) + kTempMark + "XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw DbfError(table, "cannot write a new file in " + folder + ": " + errnoText());
    std::string tmp(name.data());
    auto fail = [&](const std::string& what) {
        std::string why = errnoText();
        ::close(fd);
        ::unlink(tmp.c_str());
        throw DbfError(table, what + ": " + why);
    };
    struct stat old{};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode());
    if (keepLockedFd && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fail("cannot lock the new file");
    bool hook = hookAt != std::string::npos;
    hookAt = std::min(hookAt, bytes.size());
    if (!writeAll(fd, bytes.data(), hookAt))
        fail("cannot write the table");
    if (hook && g_midWriteHook)
        g_midWriteHook();
    if (!writeAll(fd, bytes.data() + hookAt, bytes.size() - hookAt))
        fail("cannot write the table");
    if (::fsync(fd) != 0)
        fail("cannot write the table to disk");
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        fail("cannot replace the table file");
    fsyncFolder(folder);
    if (keepLockedFd)
        return fd;
    ::close(fd);
    return -1;
}

// Removes temporary files a crashed write left beside `path`.
void removeLeftovers(const std::string& path)
{
    std::string folder = folderOf(path);
    std::string prefixes[] = {"." + fileNameOf(path) + kTempMark, "." + fileNameOf(path) + kSidecarExt + kTempMark};
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> gone;
    while (dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        for (const std::string& prefix : prefixes)
            if (n.size() == prefix.size() + 6 && equalNoCase(std::string_view(n).substr(0, prefix.size()), prefix))
                gone.push_back(folder + "/" + n);
    }
    ::closedir(dir);
    for (const auto& g : gone)
        ::unlink(g.c_str());
}

// ---------- the shared in-memory table ----------

enum RowKind : uint8_t { Gone = 0, Unmod = DbfUnmodified, Mod = DbfModified, Ins = DbfInserted, Del = DbfDeleted };

struct Row {
    std::string data; // field bytes, without the deletion flag
    std::string base; // the stored bytes while a cached change is pending
    uint8_t kind = Unmod;
};

struct Field {
    DbfFieldDef def;
    char disk = 'C'; // C, N, D, L
    char typeByte = 0; // as read from the file ('F' stays 'F'); 0: the type's own letter
    int offset = 0;  // within Row::data
};

struct Tag {
    std::string name, expression;
    std::vector<int> fields;
};

struct Lock {
    int fd = -1;
    ~Lock() { release(); }
    void release()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Opens `path` and locks it exclusively; throws DbfError when missing or in use.
int lockTableFile(const std::string& table, const std::string& path, bool& readOnly)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        readOnly = false;
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            readOnly = true;
        }
        if (fd < 0) {
            if (errno == ENOENT)
                throw DbfError(table, "file not found");
            throw DbfError(table, "cannot open the file: " + errnoText());
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throw DbfError(table, "not a table file");
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK)
                throw DbfError(table, "file is in use by another program");
            throw DbfError(table, "cannot lock the file: " + std::string(std::strerror(e)));
        }
        // The file may have been replaced between open and lock: lock the current one.
        struct stat now{};
        if (::stat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            return fd;
        ::close(fd);
    }
    throw DbfError(table, "file is in use by another program");
}

struct Store {
    std::string path, key, table;
    std::vector<Field> fields;
    std::vector<DbfFieldDef> defs;
    int recLen = 1; // with the deletion flag
    std::vector<Tag> tags;
    std::vector<Row> rows;
    uint64_t version = 1;
    // Bumped when every row goes at once: row numbers are then given again.
    uint64_t generation = 0;
    Lock lock;
    bool readOnly = false;
    bool dirty = false;
    double lastWriteSecs = 0;
    std::chrono::steady_clock::time_point lastWriteEnd{};
    std::vector<DbfTable*> users;
    bool cachedUser = false;
    pid_t pid = 0;

    int fieldIndex(std::string_view name) const
    {
        for (size_t i = 0; i < fields.size(); ++i)
            if (equalNoCase(fields[i].def.name, name))
                return int(i);
        return -1;
    }
    int tagIndex(std::string_view name) const
    {
        for (size_t i = 0; i < tags.size(); ++i)
            if (equalNoCase(tags[i].name, name))
                return int(i);
        return -1;
    }
    std::string blankRecord() const { return std::string(size_t(recLen - 1), ' '); }
};

std::mutex g_registryMutex;
std::map<std::string, Store*> g_registry;

std::string registryKey(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
    return ec ? path : p.string();
}

Store* findOpenStore(const std::string& path)
{
    std::lock_guard<std::mutex> g(g_registryMutex);
    auto it = g_registry.find(registryKey(path));
    if (it == g_registry.end() || it->second->pid != ::getpid())
        return nullptr;
    return it->second;
}

// ---------- file layout ----------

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
            if (f.width < 1 || f.width > 20 || f.decimals < 0 || f.decimals > 15 ||
                (f.decimals > 0 && f.decimals > f.width - 2))
                throw DbfError(table, "field " + f.name + ": bad N width " + std::to_string(f.width) + "." +
                                          std::to_string(f.decimals));
            fld.disk = 'N';
            break;
        case DbfFieldType::Integer:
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
    if (offset + 1 > 65535)
        throw DbfError(table, "records are too long");
    recLen = offset + 1;
    return out;
}

std::vector<int> tagFields(const std::string& table, const std::vector<Field>& fields, const std::string& tagName,
                           const std::string& expression)
{
    std::vector<int> out;
    std::string_view e = expression;
    size_t start = 0;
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

// Reads the file into `st` (fields and rows). Throws on anything we cannot read.
void parseTable(Store& st, const std::string& bytes)
{
    const std::string& t = st.table;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    if (size < 32 + 32 + 1)
        throw DbfError(t, "the file is too short to be a dBASE table (truncated or empty)");
    if (b[0] != 0x03) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", b[0]);
        if (b[0] == 0x83 || b[0] == 0x8B || b[0] == 0xF5 || b[0] == 0x30 || b[0] == 0x31 || b[0] == 0x04 ||
            b[0] == 0x05 || b[0] == 0x43 || b[0] == 0x63 || b[0] == 0xCB)
            throw DbfError(t, std::string("not a dBASE table of a level this program reads (version byte ") + hex +
                                  "; dBASE III without memo is read)");
        throw DbfError(t, std::string("not a dBASE table (first byte ") + hex + ")");
    }
    uint64_t nrec = le32(b + 4);
    size_t hdr = le16(b + 8), rlen = le16(b + 10);
    if (hdr < 32 + 32 + 1 || hdr > size)
        throw DbfError(t, "damaged header (header length " + std::to_string(hdr) + ")");
    std::vector<DbfFieldDef> defs;
    std::vector<char> disk, typeBytes;
    size_t p = 32;
    for (;; p += 32) {
        if (p >= hdr)
            throw DbfError(t, "damaged header (no end of the field list)");
        if (b[p] == 0x0D)
            break;
        if (p + 32 > hdr)
            throw DbfError(t, "damaged header (field list runs past the header)");
        const unsigned char* f = b + p;
        std::string name;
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
    size_t sum = 1;
    for (const auto& d : defs)
        sum += size_t(d.width);
    if (sum != rlen)
        throw DbfError(t, "damaged header (record length " + std::to_string(rlen) + " does not match the fields)");
    uint64_t need = uint64_t(hdr) + nrec * rlen;
    if (size < need)
        throw DbfError(t, "the file is truncated: the header announces " + std::to_string(nrec) +
                              " records, the file holds " + std::to_string((size - hdr) / rlen));
    st.fields.clear();
    int offset = 0;
    for (size_t i = 0; i < defs.size(); ++i) {
        Field fl;
        fl.def = defs[i];
        fl.disk = disk[i];
        fl.typeByte = typeBytes[i];
        fl.offset = offset;
        offset += defs[i].width;
        st.fields.push_back(fl);
    }
    st.recLen = int(rlen);
    st.rows.clear();
    st.rows.reserve(size_t(nrec));
    for (uint64_t r = 0; r < nrec; ++r) {
        size_t at = hdr + size_t(r) * rlen;
        char flag = char(b[at]);
        if (flag == '*')
            continue;
        if (flag != ' ')
            throw DbfError(t, "damaged record " + std::to_string(r + 1) + " (bad deletion mark)");
        Row row;
        row.data.assign(bytes.data() + at + 1, rlen - 1);
        st.rows.push_back(std::move(row));
    }
}

std::string sidecarPathFor(const std::string& tablePath)
{
    return resolveFileNoCase(tablePath + kSidecarExt);
}

// Reads the sidecar: I marks, required flags and tags. Entries naming fields the
// table lacks are skipped, so a sidecar left over from a crash never blocks a table.
void readSidecar(Store& st)
{
    std::string sp = findFileNoCase(st.path + kSidecarExt);
    st.tags.clear();
    if (sp.empty())
        return;
    std::ifstream in(sp, std::ios::binary);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            first = false;
            if (line != kSidecarMagic)
                throw DbfError(st.table, "the index file " + fileNameOf(sp) + " is not one this program wrote");
            continue;
        }
        std::istringstream ls(line);
        std::string word, name;
        ls >> word >> name;
        if (word == "I" || word == "REQUIRED") {
            int i = st.fieldIndex(name);
            if (i < 0)
                continue;
            Field& f = st.fields[size_t(i)];
            if (word == "REQUIRED")
                f.def.required = true;
            else if (f.disk == 'N' && f.def.decimals == 0)
                f.def.type = DbfFieldType::Integer;
        } else if (word == "TAG") {
            std::string expr;
            std::getline(ls, expr);
            expr = std::string(trim(expr));
            try {
                Tag tag{name, expr, tagFields(st.table, st.fields, name, expr)};
                int existing = st.tagIndex(name);
                if (existing >= 0)
                    st.tags[size_t(existing)] = tag;
                else
                    st.tags.push_back(tag);
            } catch (const DbfError&) {
                // a tag over a field the table no longer has
            }
        }
    }
}

std::string sidecarText(const std::vector<Field>& fields, const std::vector<Tag>& tags)
{
    std::string s;
    for (const Field& f : fields) {
        if (f.def.type == DbfFieldType::Integer)
            s += "I " + f.def.name + "\r\n";
        if (f.def.required)
            s += "REQUIRED " + f.def.name + "\r\n";
    }
    for (const Tag& t : tags)
        s += "TAG " + t.name + " " + t.expression + "\r\n";
    if (s.empty())
        return s;
    return std::string(kSidecarMagic) + "\r\n" + s;
}

void writeSidecar(const std::string& table, const std::string& tablePath, const std::vector<Field>& fields,
                  const std::vector<Tag>& tags)
{
    std::string text = sidecarText(fields, tags);
    std::string sp = sidecarPathFor(tablePath);
    if (text.empty()) {
        removeFileNoCase(tablePath + kSidecarExt);
        fsyncFolder(folderOf(tablePath));
        return;
    }
    replaceFile(table, sp, text, std::string::npos, false);
}

std::string headerBytes(const std::vector<Field>& fields, int recLen, uint32_t nrec)
{
    size_t hdr = 32 + 32 * fields.size() + 1;
    std::string h(hdr, '\0');
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    h[0] = 0x03;
    h[1] = char(std::min(tm.tm_year, 255));
    h[2] = char(tm.tm_mon + 1);
    h[3] = char(tm.tm_mday);
    for (int i = 0; i < 4; ++i)
        h[size_t(4 + i)] = char((nrec >> (8 * i)) & 0xFF);
    h[8] = char(hdr & 0xFF);
    h[9] = char(hdr >> 8);
    h[10] = char(recLen & 0xFF);
    h[11] = char(recLen >> 8);
    for (size_t i = 0; i < fields.size(); ++i) {
        char* f = h.data() + 32 + 32 * i;
        std::memcpy(f, fields[i].def.name.data(), std::min<size_t>(10, fields[i].def.name.size()));
        f[11] = fields[i].typeByte ? fields[i].typeByte : fields[i].disk;
        f[16] = char(fields[i].def.width);
        f[17] = char(fields[i].def.decimals);
    }
    h[hdr - 1] = 0x0D;
    return h;
}

// What a row contributes to the file: the stored state, or the applied state.
const std::string* storedData(const Row& r, bool applied)
{
    switch (r.kind) {
    case Unmod: return &r.data;
    case Mod: return applied ? &r.data : &r.base;
    case Del: return applied ? nullptr : &r.base;
    case Ins: return applied ? &r.data : nullptr;
    default: return nullptr;
    }
}

void writeStore(Store& st, bool applied)
{
    if (st.readOnly)
        throw DbfError(st.table, "the table is read-only");
    auto t0 = std::chrono::steady_clock::now();
    uint32_t n = 0;
    for (const Row& r : st.rows)
        if (storedData(r, applied))
            ++n;
    std::string bytes = headerBytes(st.fields, st.recLen, n);
    size_t hdr = bytes.size();
    bytes.reserve(hdr + size_t(n) * size_t(st.recLen) + 1);
    for (const Row& r : st.rows)
        if (const std::string* d = storedData(r, applied)) {
            bytes += ' ';
            bytes += *d;
        }
    bytes += char(0x1A);
    size_t half = hdr + size_t(n / 2) * size_t(st.recLen);
    int fd = replaceFile(st.table, st.path, bytes, half, true);
    st.lock.release();
    st.lock.fd = fd;
    auto t1 = std::chrono::steady_clock::now();
    st.lastWriteSecs = std::chrono::duration<double>(t1 - t0).count();
    st.lastWriteEnd = t1;
}

void writeNewTable(const std::string& table, const std::string& path, const std::vector<Field>& fields, int recLen,
                   const std::vector<Tag>& tags)
{
    std::string bytes = headerBytes(fields, recLen, 0);
    bytes += char(0x1A);
    replaceFile(table, path, bytes, std::string::npos, false);
    writeSidecar(table, path, fields, tags);
}

// ---------- field values ----------

std::string formatNumber(const std::string& table, const Field& f, double v)
{
    if (!std::isfinite(v))
        throw DbfError(table, "field " + f.def.name + ": not a finite number");
    if (f.def.type == DbfFieldType::Integer && (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0))
        throw DbfError(table, "field " + f.def.name + ": " + shortestNumber(v) + " is not a whole number that fits an integer field");
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, f.def.decimals);
    std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string(400, '9');
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1); // -0.00
    if (int(s.size()) > f.def.width)
        throw DbfError(table, "field " + f.def.name + ": the number " + shortestNumber(v) + " does not fit its width (N " +
                                  std::to_string(f.def.width) + "." + std::to_string(f.def.decimals) + ")");
    return std::string(size_t(f.def.width) - s.size(), ' ') + s;
}

} // namespace

// ================= DbfTable::Impl =================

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
    std::vector<int> order;
    uint64_t seen = 0;
    int pos = -1;
    bool bofF = true, eofF = true;
    DbfState state = DbfState::Inactive;
    std::string buf;
    int editRow = -1;
    uint64_t editGeneration = 0;
    std::vector<DbfFieldDef> noFields;

    [[noreturn]] void fail(const std::string& msg) const { throw DbfError(name, msg); }

    std::string fullPath() const
    {
        std::string p = db.empty() ? name : (db.back() == '/' ? db + name : db + "/" + name);
        return resolveFileNoCase(p);
    }

    void requireOpen() const
    {
        if (!st)
            fail("the table is not open");
    }
    void requireClosedHere(const char* what) const
    {
        if (st)
            fail(std::string("the table must be closed to ") + what);
        if (name.empty())
            throw DbfError("", "no table name is set");
    }

    const Field& field(std::string_view fname) const
    {
        requireOpen();
        int i = st->fieldIndex(fname);
        if (i < 0)
            fail("no field named \"" + std::string(fname) + "\"");
        return st->fields[size_t(i)];
    }

    // ----- keys -----
    void appendKeyPart(std::string& key, const Field& f, std::string_view raw) const
    {
        switch (f.disk) {
        case 'C':
        case 'D':
            key.append(raw.data(), raw.size());
            break;
        case 'L':
            key += logicalStored(raw[0]);
            break;
        default: {
            double v;
            if (numberAbsent(raw) || !parseNumber(raw, v)) {
                key.append(9, '\0');
                break;
            }
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
            key += '\x01';
            for (int i = 7; i >= 0; --i)
                key += char((bits >> (8 * i)) & 0xFF);
        }
        }
    }
    std::string keyOf(const Tag& t, const std::string& data) const
    {
        std::string key;
        for (int fi : t.fields) {
            const Field& f = st->fields[size_t(fi)];
            appendKeyPart(key, f, std::string_view(data).substr(size_t(f.offset), size_t(f.def.width)));
        }
        return key;
    }
    std::string searchKey(const std::vector<std::string>& values) const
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
            std::string raw;
            switch (f.disk) {
            case 'C':
                raw = cutToWidth(values[i], size_t(f.def.width));
                raw.resize(size_t(f.def.width), ' ');
                break;
            case 'D':
                if (!dateToStored(values[i], raw))
                    fail("\"" + values[i] + "\" is not a date");
                break;
            case 'L': {
                char c;
                if (!logicalFromText(values[i], c))
                    fail("\"" + values[i] + "\" is not a logical value");
                raw = std::string(1, c);
                break;
            }
            default: {
                double v;
                if (allBlank(values[i]))
                    raw.assign(size_t(f.def.width), ' ');
                else if (!parseNumber(values[i], v))
                    fail("\"" + values[i] + "\" is not a number");
                else
                    raw = shortestNumber(v);
            }
            }
            appendKeyPart(key, f, raw);
        }
        return key;
    }

    bool visible(int id) const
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

    bool lessRow(int a, int b) const
    {
        if (tag < 0)
            return a < b;
        const Tag& t = st->tags[size_t(tag)];
        int c = keyOf(t, st->rows[size_t(a)].data).compare(keyOf(t, st->rows[size_t(b)].data));
        return c != 0 ? c < 0 : a < b;
    }

    int currentRow() const { return (pos >= 0 && pos < int(order.size())) ? order[size_t(pos)] : -1; }

    void rebuild(int keepRow)
    {
        int oldPos = pos;
        order.clear();
        if (tag < 0) {
            for (size_t i = 0; i < st->rows.size(); ++i)
                if (visible(int(i)))
                    order.push_back(int(i));
        } else {
            const Tag& t = st->tags[size_t(tag)];
            std::vector<std::pair<std::string, int>> keyed;
            keyed.reserve(st->rows.size());
            for (size_t i = 0; i < st->rows.size(); ++i) {
                const Row& r = st->rows[size_t(i)];
                if (!(r.kind & mask))
                    continue;
                std::string k = keyOf(t, r.data);
                if (rangeOn && (k.compare(0, rangeLo.size(), rangeLo) < 0 || k.compare(0, rangeHi.size(), rangeHi) > 0))
                    continue;
                keyed.emplace_back(std::move(k), int(i));
            }
            std::sort(keyed.begin(), keyed.end());
            order.reserve(keyed.size());
            for (auto& kv : keyed)
                order.push_back(kv.second);
        }
        seen = st->version;
        pos = -1;
        if (keepRow >= 0)
            for (size_t i = 0; i < order.size(); ++i)
                if (order[i] == keepRow)
                    pos = int(i);
        if (pos < 0)
            pos = order.empty() ? -1 : std::clamp(oldPos, 0, int(order.size()) - 1);
        if (order.empty())
            bofF = eofF = true;
    }

    void sync()
    {
        if (st && seen != st->version)
            rebuild(currentRow());
    }

    // Puts row `id` where it belongs in this view after a change; `hint` is its
    // old position when known. Leaves the cursor on it (or its neighbour).
    void reposition(int id, int hint, bool isNew = false)
    {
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
            if (tag < 0 && (order.empty() || order.back() < id)) {
                pos = int(order.size());
                order.push_back(id);
                bofF = eofF = false;
                seen = st->version;
                return;
            }
            auto it = std::lower_bound(order.begin(), order.end(), id, [&](int a, int b) { return lessRow(a, b); });
            pos = int(it - order.begin());
            order.insert(it, id);
        } else {
            pos = order.empty() ? -1 : std::clamp(hint < 0 ? pos : hint, 0, int(order.size()) - 1);
        }
        bofF = eofF = order.empty();
        seen = st->version;
    }

    void changed()
    {
        ++st->version;
    }

    // ----- state -----
    void checkBrowse()
    {
        if (state == DbfState::Edit || state == DbfState::Insert)
            doPost();
    }

    const std::string& currentData() const
    {
        if (state == DbfState::Edit || state == DbfState::Insert)
            return buf;
        int r = currentRow();
        if (r < 0)
            fail("there is no current record");
        return st->rows[size_t(r)].data;
    }

    std::string_view rawField(const Field& f) const
    {
        return std::string_view(currentData()).substr(size_t(f.offset), size_t(f.def.width));
    }

    void setRaw(const Field& f, const std::string& raw)
    {
        if (state != DbfState::Edit && state != DbfState::Insert)
            fail("the table is not in edit or insert mode");
        buf.replace(size_t(f.offset), size_t(f.def.width), raw);
    }

    void maybeWrite()
    {
        if (!st->dirty)
            return;
        auto now = std::chrono::steady_clock::now();
        double since = std::chrono::duration<double>(now - st->lastWriteEnd).count();
        if (st->lastWriteEnd == std::chrono::steady_clock::time_point{} || since >= 20 * st->lastWriteSecs) {
            writeStore(*st, false);
            st->dirty = false;
        }
    }

    void doPost()
    {
        if (state != DbfState::Edit && state != DbfState::Insert)
            return;
        if (st->readOnly)
            fail("the table is read-only");
        sync(); // a sharer may have changed the rows since this view was built
        int id;
        int hint = -1;
        bool isNew = state == DbfState::Insert;
        if (isNew) {
            Row r;
            r.data = buf;
            r.kind = cached ? Ins : Unmod;
            st->rows.push_back(std::move(r));
            id = int(st->rows.size()) - 1;
        } else {
            id = editRow;
            const size_t count = st->rows.size();
            const bool present = id >= 0 && size_t(id) < count;
            if (!present || editGeneration != st->generation || st->rows[size_t(id)].kind == Gone ||
                st->rows[size_t(id)].kind == Del) {
                state = DbfState::Browse;
                buf.clear();
                fail("the record being edited was deleted");
            }
            Row& r = st->rows[size_t(id)];
            if (cached && r.kind == Unmod) {
                r.base = r.data;
                r.kind = Mod;
            }
            r.data = buf;
            hint = pos;
        }
        state = DbfState::Browse;
        buf.clear();
        editRow = -1;
        changed();
        if (!cached)
            st->dirty = true;
        reposition(id, hint, isNew);
        if (!cached)
            maybeWrite();
    }

    void doDelete()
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
        Row& r = st->rows[size_t(id)];
        if (!cached || r.kind == Ins) {
            r.kind = Gone;
            r.data.clear();
            r.data.shrink_to_fit();
            r.base.clear();
        } else {
            if (r.kind == Unmod)
                r.base = r.data;
            r.kind = Del;
        }
        changed();
        if (!cached)
            st->dirty = true;
        reposition(id, pos);
        if (!cached)
            maybeWrite();
    }

    void revertRow(Row& r)
    {
        if (r.kind == Ins) {
            r.kind = Gone;
            r.data.clear();
        } else if (r.kind == Mod || r.kind == Del) {
            r.data = std::move(r.base);
            r.base.clear();
            r.kind = Unmod;
        }
    }

    bool pending() const
    {
        if (!st)
            return false;
        for (const Row& r : st->rows)
            if (r.kind == Mod || r.kind == Ins || r.kind == Del)
                return true;
        return false;
    }

    void cancelAll()
    {
        if (!pending())
            return;
        for (Row& r : st->rows)
            revertRow(r);
        changed();
    }

    // ----- open / close -----
    void openStore(const std::string& tagName)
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
            auto ns = std::make_unique<Store>();
            ns->path = p;
            ns->table = name;
            ns->pid = ::getpid();
            std::string bytes;
            {
                ns->lock.fd = lockTableFile(name, p, ns->readOnly);
                struct stat sb{};
                ::fstat(ns->lock.fd, &sb);
                bytes.resize(size_t(sb.st_size));
                size_t got = 0;
                while (got < bytes.size()) {
                    ssize_t r = ::pread(ns->lock.fd, bytes.data() + got, bytes.size() - got, off_t(got));
                    if (r < 0 && errno == EINTR)
                        continue;
                    if (r <= 0)
                        fail("cannot read the file: " + (r < 0 ? errnoText() : std::string("it ended early")));
                    got += size_t(r);
                }
            }
            parseTable(*ns, bytes);
            readSidecar(*ns);
            ns->defs.clear();
            for (const Field& f : ns->fields)
                ns->defs.push_back(f.def);
            if (!ns->readOnly)
                removeLeftovers(p);
            ns->key = registryKey(p);
            s = ns.release();
            std::lock_guard<std::mutex> g(g_registryMutex);
            g_registry[s->key] = s;
        }
        int t = -1;
        if (!tagName.empty()) {
            t = s->tagIndex(tagName);
            if (t < 0) {
                if (s->users.empty())
                    releaseStore(s);
                fail("index tag " + tagName + " not found");
            }
        }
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

    static void releaseStore(Store* s)
    {
        {
            std::lock_guard<std::mutex> g(g_registryMutex);
            auto it = g_registry.find(s->key);
            if (it != g_registry.end() && it->second == s)
                g_registry.erase(it);
        }
        delete s;
    }

    void closeStore()
    {
        if (!st)
            return;
        state = DbfState::Browse;
        buf.clear();
        if (cached)
            cancelAll();
        Store* s = st;
        st = nullptr;
        order.clear();
        pos = -1;
        bofF = eofF = true;
        state = DbfState::Inactive;
        s->users.erase(std::remove(s->users.begin(), s->users.end(), self), s->users.end());
        if (cached)
            s->cachedUser = false;
        if (!s->users.empty())
            return;
        std::string error;
        if (s->dirty && s->pid == ::getpid()) {
            try {
                writeStore(*s, false);
            } catch (const DbfError& e) {
                error = e.what();
            }
        }
        releaseStore(s);
        if (!error.empty())
            throw DbfError(name, error);
    }

    void first()
    {
        requireOpen();
        checkBrowse();
        sync();
        pos = order.empty() ? -1 : 0;
        bofF = true;
        eofF = order.empty();
    }
};

// ================= DbfTable =================

DbfTable::DbfTable() : d(std::make_unique<Impl>()) { d->self = this; }

DbfTable::~DbfTable()
{
    try {
        d->closeStore();
    } catch (...) {
    }
}

void DbfTable::setDatabaseName(const std::string& v) { close(); d->db = v; }
const std::string& DbfTable::databaseName() const { return d->db; }
void DbfTable::setTableName(const std::string& v) { close(); d->name = v; }
const std::string& DbfTable::tableName() const { return d->name; }
void DbfTable::setTableType(DbfTableType t) { close(); d->type = t; }
DbfTableType DbfTable::tableType() const { return d->type; }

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
    d->bofF = d->eofF = d->order.empty();
}
const std::string& DbfTable::indexName() const { return d->index; }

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
bool DbfTable::exists() const { return !d->name.empty() && fileExistsNoCase(d->fullPath()); }

void DbfTable::open() { d->openStore(d->index); }
void DbfTable::close() { d->closeStore(); }
bool DbfTable::active() const { return d->st != nullptr; }
DbfState DbfTable::state() const { return d->state; }

const std::vector<DbfFieldDef>& DbfTable::fields() const { return d->st ? d->st->defs : d->noFields; }
int DbfTable::fieldCount() const { return d->st ? int(d->st->fields.size()) : 0; }
int DbfTable::fieldIndex(const std::string& name) const { return d->st ? d->st->fieldIndex(name) : -1; }
bool DbfTable::hasField(const std::string& name) const { return fieldIndex(name) >= 0; }

std::vector<DbfIndexDef> DbfTable::indexDefs() const
{
    d->requireOpen();
    std::vector<DbfIndexDef> out;
    for (const Tag& t : d->st->tags)
        out.push_back({t.name, t.expression});
    return out;
}

void DbfTable::first() { d->first(); }

void DbfTable::last()
{
    d->requireOpen();
    d->checkBrowse();
    d->sync();
    d->pos = int(d->order.size()) - 1;
    d->eofF = true;
    d->bofF = d->order.empty();
}

void DbfTable::next()
{
    d->requireOpen();
    d->checkBrowse();
    d->sync();
    if (d->pos + 1 < int(d->order.size())) {
        ++d->pos;
        d->eofF = false;
    } else
        d->eofF = true;
    d->bofF = d->order.empty();
}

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
    std::string_view raw = d->rawField(f);
    switch (f.disk) {
    case 'C':
        return std::string(rtrim(raw));
    case 'D': {
        if (allBlank(raw))
            return {};
        DbfDate dt = getDate(name);
        char b[16];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", dt.year, dt.month, dt.day);
        return b;
    }
    case 'L': {
        char c = logicalStored(raw[0]);
        return c == 'T' ? "True" : c == 'F' ? "False" : "";
    }
    default:
        if (numberAbsent(raw))
            return {};
        return shortestNumber(getDouble(name));
    }
}

double DbfTable::getDouble(const std::string& name) const
{
    const Field& f = d->field(name);
    d->sync();
    std::string_view raw = d->rawField(f);
    if (f.disk != 'N') {
        if (f.disk == 'L')
            return getBool(name) ? 1 : 0;
        double v = 0;
        if (allBlank(raw))
            return 0;
        if (!parseNumber(raw, v))
            d->fail("field " + f.def.name + ": \"" + std::string(rtrim(raw)) + "\" is not a number");
        return v;
    }
    if (numberAbsent(raw))
        return 0;
    double v;
    if (!parseNumber(raw, v))
        d->fail("field " + f.def.name + " holds \"" + std::string(trim(raw)) + "\", which is not a number");
    return v;
}

int DbfTable::getInt(const std::string& name) const
{
    double v = getDouble(name);
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
        d->fail("field " + name + ": " + shortestNumber(v) + " is not a whole number in the integer range");
    return int(v);
}

bool DbfTable::getBool(const std::string& name) const
{
    const Field& f = d->field(name);
    d->sync();
    std::string_view raw = d->rawField(f);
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
    std::string_view raw = d->rawField(f);
    if (allBlank(raw) || (f.disk == 'D' && raw == "00000000"))
        return {};
    std::string stored;
    if (!dateToStored(raw, stored))
        d->fail("field " + f.def.name + " holds \"" + std::string(trim(raw)) + "\", which is not a date");
    return {std::stoi(stored.substr(0, 4)), std::stoi(stored.substr(4, 2)), std::stoi(stored.substr(6, 2))};
}

bool DbfTable::isNull(const std::string& name) const
{
    const Field& f = d->field(name);
    d->sync();
    std::string_view raw = d->rawField(f);
    if (f.disk == 'L')
        return logicalStored(raw[0]) == ' ';
    if (f.disk == 'N')
        return numberAbsent(raw);
    return allBlank(raw);
}

void DbfTable::setString(const std::string& name, const std::string& value)
{
    const Field& f = d->field(name);
    size_t w = size_t(f.def.width);
    switch (f.disk) {
    case 'C': {
        std::string s = cutToWidth(value, w);
        s.resize(w, ' ');
        d->setRaw(f, s);
        return;
    }
    case 'D': {
        std::string s;
        if (!dateToStored(value, s))
            d->fail("field " + f.def.name + ": \"" + value + "\" is not a date");
        d->setRaw(f, s);
        return;
    }
    case 'L': {
        char c;
        if (!logicalFromText(value, c))
            d->fail("field " + f.def.name + ": \"" + value + "\" is not a logical value");
        d->setRaw(f, std::string(1, c));
        return;
    }
    default: {
        if (allBlank(trim(value))) {
            d->setRaw(f, std::string(w, ' '));
            return;
        }
        double v;
        if (!parseNumber(value, v))
            d->fail("field " + f.def.name + ": \"" + value + "\" is not a number");
        d->setRaw(f, formatNumber(d->name, f, v));
    }
    }
}

void DbfTable::setDouble(const std::string& name, double value)
{
    const Field& f = d->field(name);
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
    if (f.disk != 'N') {
        if (f.disk == 'D')
            d->fail("field " + f.def.name + ": a number cannot be stored in a date field");
        if (f.disk == 'L')
            return setBool(name, value != 0);
        return setString(name, std::to_string(value));
    }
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
    if (value.isNull())
        return setNull(name);
    if (!validDate(value.year, value.month, value.day))
        d->fail("field " + f.def.name + ": " + std::to_string(value.year) + "-" + std::to_string(value.month) + "-" +
                std::to_string(value.day) + " is not a date");
    char b[16];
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
    d->setRaw(f, std::string(size_t(f.def.width), ' '));
}

void DbfTable::insert()
{
    d->requireOpen();
    d->checkBrowse();
    if (d->st->readOnly)
        d->fail("the table is read-only");
    d->buf = d->st->blankRecord();
    d->state = DbfState::Insert;
}

void DbfTable::append() { insert(); }

void DbfTable::edit()
{
    d->requireOpen();
    if (d->state == DbfState::Edit || d->state == DbfState::Insert)
        return;
    d->sync();
    int id = d->currentRow();
    if (id < 0)
        return insert(); // as the dataset component does on an empty view
    if (d->st->readOnly)
        d->fail("the table is read-only");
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
    d->pos = std::min(int(it - d->order.begin()), int(d->order.size()) - 1);
    d->bofF = d->eofF = false;
}

void DbfTable::setRange(const std::vector<std::string>& start, const std::vector<std::string>& end)
{
    d->requireOpen();
    d->checkBrowse();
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
        switch (fs[i]->disk) {
        case 'C':
            w.text = std::string(rtrim(v));
            if (opt.caseInsensitive)
                for (char& c : w.text)
                    c = upperAscii(c);
            break;
        case 'D':
            if (!dateToStored(v, w.text))
                return false;
            break;
        case 'L': {
            char c;
            if (!logicalFromText(v, c))
                return false;
            w.text = std::string(1, c);
            break;
        }
        default:
            w.null = allBlank(trim(v));
            w.numOk = w.null || parseNumber(v, w.num);
            if (!w.numOk)
                return false;
        }
        wants.push_back(std::move(w));
    }
    for (size_t i = 0; i < d->order.size(); ++i) {
        const std::string& data = d->st->rows[size_t(d->order[i])].data;
        bool match = true;
        for (const Want& w : wants) {
            std::string_view raw = std::string_view(data).substr(size_t(w.f->offset), size_t(w.f->def.width));
            switch (w.f->disk) {
            case 'C': {
                std::string_view have = rtrim(raw);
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
    if (!d->cached)
        return flush();
    if (!d->pending()) {
        if (d->st->dirty) {
            writeStore(*d->st, false);
            d->st->dirty = false;
        }
        return;
    }
    writeStore(*d->st, true);
    for (Row& r : d->st->rows) {
        if (r.kind == Del) {
            r.kind = Gone;
            r.data.clear();
            r.base.clear();
        } else if (r.kind == Mod || r.kind == Ins) {
            r.kind = Unmod;
            r.base.clear();
        }
    }
    d->st->dirty = false;
    d->changed();
    d->sync();
}

void DbfTable::commitUpdates()
{
    d->requireOpen();
}

void DbfTable::cancelUpdates()
{
    d->requireOpen();
    cancel();
    d->cancelAll();
    d->sync();
    d->bofF = d->eofF = d->order.empty();
}

void DbfTable::revertRecord()
{
    d->requireOpen();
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
    d->revertRow(r);
    d->changed();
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
    uint8_t k = d->st->rows[size_t(id)].kind;
    return k == Gone ? DbfUnmodified : DbfUpdateKind(k);
}

void DbfTable::setUpdateRecordTypes(unsigned m)
{
    d->mask = m & (DbfUnmodified | DbfModified | DbfInserted | DbfDeleted);
    if (!d->st)
        return;
    d->checkBrowse();
    d->rebuild(-1);
    d->first();
}
unsigned DbfTable::updateRecordTypes() const { return d->mask; }

namespace {

// Locks a closed table's file for a table operation; no lock when it is missing.
struct OpLock {
    Lock lock;
    bool existed = false;
    OpLock(const std::string& table, const std::string& path)
    {
        if (findOpenStore(path))
            throw DbfError(table, "file is in use (the table is open)");
        if (!fileExistsNoCase(path))
            return;
        bool ro = false;
        lock.fd = lockTableFile(table, path, ro);
        existed = true;
    }
};

} // namespace

void DbfTable::createTable(const std::vector<DbfFieldDef>& defs, const std::vector<DbfIndexDef>& indexes)
{
    d->requireClosedHere("create it");
    int recLen = 0;
    std::vector<Field> fields = layoutFields(d->name, defs, recLen);
    std::vector<Tag> tags;
    for (const DbfIndexDef& ix : indexes) {
        checkTagName(d->name, ix.name);
        for (const Tag& t : tags)
            if (equalNoCase(t.name, ix.name))
                d->fail("index tag " + ix.name + " is defined twice");
        tags.push_back({ix.name, ix.expression, tagFields(d->name, fields, ix.name, ix.expression)});
    }
    std::string p = d->fullPath();
    OpLock lock(d->name, p);
    writeNewTable(d->name, p, fields, recLen, tags);
}

void DbfTable::emptyTable()
{
    bool wasOpen = d->st != nullptr;
    if (!wasOpen)
        d->openStore("");
    try {
        cancel();
        Store& s = *d->st;
        if (s.readOnly)
            d->fail("the table is read-only");
        std::vector<Row> keep;
        keep.swap(s.rows);
        try {
            s.dirty = true;
            writeStore(s, false);
        } catch (...) {
            s.rows.swap(keep);
            throw;
        }
        s.dirty = false;
        ++s.generation;
        d->changed();
        d->rebuild(-1);
        d->first();
    } catch (...) {
        if (!wasOpen)
            d->closeStore();
        throw;
    }
    if (!wasOpen)
        d->closeStore();
}

void DbfTable::deleteTable()
{
    d->requireClosedHere("delete it");
    std::string p = d->fullPath();
    OpLock lock(d->name, p);
    if (!lock.existed)
        d->fail("file not found");
    if (::unlink(p.c_str()) != 0)
        d->fail("cannot delete the file: " + errnoText());
    removeFileNoCase(p + kSidecarExt);
    fsyncFolder(folderOf(p));
}

void DbfTable::renameTable(const std::string& newName)
{
    d->requireClosedHere("rename it");
    std::string p = d->fullPath();
    OpLock lock(d->name, p);
    if (!lock.existed)
        d->fail("file not found");
    std::string folder = folderOf(p);
    std::string target = folder + "/" + newName;
    std::string existing = findFileNoCase(target);
    if (!existing.empty() && registryKey(existing) != registryKey(p))
        d->fail("cannot rename to " + newName + ": a file of that name exists");
    std::string side = findFileNoCase(p + kSidecarExt);
    if (::rename(p.c_str(), target.c_str()) != 0)
        d->fail("cannot rename the file: " + errnoText());
    // The renamed table takes its own sidecar, or none: never one left by a
    // former table of the new name.
    const std::string targetSide = target + kSidecarExt;
    if (side.empty() || !equalNoCase(fileNameOf(side), fileNameOf(targetSide)))
        removeFileNoCase(targetSide);
    if (!side.empty())
        ::rename(side.c_str(), targetSide.c_str());
    fsyncFolder(folder);
    d->name = newName;
}

void DbfTable::addIndex(const std::string& tagName, const std::string& expression)
{
    bool wasOpen = d->st != nullptr;
    if (!wasOpen)
        d->openStore("");
    try {
        Store& s = *d->st;
        checkTagName(d->name, tagName);
        Tag t{tagName, expression, tagFields(d->name, s.fields, tagName, expression)};
        std::vector<Tag> tags = s.tags;
        int existing = s.tagIndex(tagName);
        if (existing >= 0)
            tags[size_t(existing)] = t;
        else
            tags.push_back(t);
        writeSidecar(d->name, s.path, s.fields, tags);
        s.tags = tags;
        if (existing >= 0) {
            ++s.version; // a redefined tag re-sorts its users
        }
    } catch (...) {
        if (!wasOpen)
            d->closeStore();
        throw;
    }
    if (!wasOpen)
        d->closeStore();
}

void DbfTable::flush()
{
    d->requireOpen();
    d->checkBrowse();
    if (d->st->dirty) {
        writeStore(*d->st, false);
        d->st->dirty = false;
    }
}

int dbfBatchMove(DbfTable& source, DbfTable& dest, DbfBatchMode mode)
{
    DbfTable::Impl& s = *source.d;
    DbfTable::Impl& t = *dest.d;
    bool srcOpened = false;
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
    s.checkBrowse();
    s.sync();
    std::vector<std::string> rows;
    rows.reserve(s.order.size());
    for (int id : s.order)
        rows.push_back(s.st->rows[size_t(id)].data);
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
        size_t n = std::min(srcDefs.size(), ds.fields.size());
        std::vector<bool> raw(n);
        for (size_t i = 0; i < n; ++i) {
            const Field& a = s.st->fields[i];
            const Field& b = ds.fields[i];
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
                // Through text: the value as getString would give it.
                std::string text;
                if (a.disk == 'C')
                    text = std::string(rtrim(v));
                else if (a.disk == 'D') {
                    if (!allBlank(v) && v.size() == 8)
                        text = std::string(v.substr(0, 4)) + "-" + std::string(v.substr(4, 2)) + "-" +
                               std::string(v.substr(6, 2));
                }
                else if (a.disk == 'L') {
                    char c = logicalStored(v[0]);
                    text = c == 'T' ? "T" : c == 'F' ? "F" : "";
                } else {
                    double x;
                    if (!numberAbsent(v)) {
                        if (!parseNumber(v, x))
                            throw DbfError(s.name, "field " + a.def.name + " holds \"" + std::string(trim(v)) +
                                                       "\", which is not a number");
                        text = shortestNumber(x);
                    }
                }
                std::string cell;
                size_t w = size_t(b.def.width);
                switch (b.disk) {
                case 'C':
                    cell = cutToWidth(text, w);
                    cell.resize(w, ' ');
                    break;
                case 'D':
                    if (!dateToStored(text, cell))
                        t.fail("field " + b.def.name + ": \"" + text + "\" is not a date");
                    break;
                case 'L': {
                    char c;
                    if (!logicalFromText(text, c))
                        t.fail("field " + b.def.name + ": \"" + text + "\" is not a logical value");
                    cell = std::string(1, c);
                    break;
                }
                default: {
                    double x;
                    if (allBlank(text))
                        cell.assign(w, ' ');
                    else if (!parseNumber(text, x))
                        t.fail("field " + b.def.name + ": \"" + text + "\" is not a number");
                    else
                        cell = formatNumber(t.name, b, x);
                }
                }
                rec.replace(size_t(b.offset), w, cell);
            }
            out.push_back(std::move(rec));
        }
        for (std::string& rec : out) {
            Row r;
            r.data = std::move(rec);
            r.kind = t.cached ? Ins : Unmod;
            ds.rows.push_back(std::move(r));
        }
        if (!out.empty()) {
            t.changed();
            if (!t.cached) {
                ds.dirty = true;
                writeStore(ds, false);
                ds.dirty = false;
            }
            t.sync();
        }
    } catch (...) {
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

void setDbfMidWriteHook(void (*hook)()) { g_midWriteHook = hook; }

} // namespace pd

#include "Convert.h"

#include "CaseFile.h"
#include "DxfReader.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crellin {

namespace {

bool isDxfExtension(std::string_view ext)
{
    static constexpr std::string_view kDxf = ".dxf";
    if (ext.size() != kDxf.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kDxf[i])
            return false;
    }
    return true;
}

bool lastWriteTime(const std::string& path, struct timespec& t)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    t = st.st_mtim;
    return true;
}

bool canRead(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok;
}

// Nothing to do when the map already carries the drawing's last-write time.
bool upToDate(const std::string& dxf, const std::string& map, const std::string& ext)
{
    if (map.empty() || ext.empty() || !canRead(map) || !canRead(dxf))
        return false;
    struct timespec tMap, tDxf;
    if (!lastWriteTime(map, tMap) || !lastWriteTime(dxf, tDxf))
        return false;
    return tMap.tv_sec == tDxf.tv_sec && tMap.tv_nsec == tDxf.tv_nsec;
}

// A file written under a temporary name in the folder of its final name and
// renamed into place when it is whole: a reader of the final name sees the
// old file or the new one, never part of one. The temporary file gets the
// mode fopen gives a new file (0666 less the umask).
class ReplacementFile {
public:
    explicit ReplacementFile(std::string path) : path_(std::move(path))
    {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
            const auto seed = static_cast<unsigned long long>(
                std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (static_cast<unsigned long long>(::getpid()) << 20) ^ (++counter * 0x9E3779B97F4A7C15ull);
            temp_ = path_ + "." + suffix(seed);
            const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno != EEXIST)
                    break;
                continue;
            }
            file_ = ::fdopen(fd, "wb");
            if (!file_) {
                ::close(fd);
                ::unlink(temp_.c_str());
                break;
            }
        }
        if (!file_)
            temp_.clear();
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() { discard(); }

    std::FILE* file() const { return file_; }

    void write(const void* data, std::size_t size)
    {
        if (file_ && std::fwrite(data, 1, size, file_) != size)
            failed_ = true;
    }

    // Closes the file and renames it over the final name; false, with the
    // temporary file removed and the final one untouched, when a write, the
    // close or the rename failed.
    bool commit()
    {
        if (!file_)
            return false;
        bool ok = std::fclose(file_) == 0 && !failed_;
        file_ = nullptr;
        ok = ok && ::rename(temp_.c_str(), path_.c_str()) == 0;
        if (!ok)
            ::unlink(temp_.c_str());
        temp_.clear();
        return ok;
    }

    // Drops the temporary file; the final one stays as it was.
    void discard()
    {
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        if (!temp_.empty())
            ::unlink(temp_.c_str());
        temp_.clear();
    }

private:
    static std::string suffix(unsigned long long seed)
    {
        static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string s(6, 'x');
        for (char& c : s) {
            c = kChars[seed % (sizeof kChars - 1)];
            seed /= sizeof kChars - 1;
        }
        return s;
    }

    std::string path_, temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

class FileSink : public MapSink {
public:
    explicit FileSink(ReplacementFile& map) : map_(map) {}

    void writeRecord(const RecordBuffer& r) override { map_.write(r.data(), r.size()); }

    // Kept until the run ends: the extents file is replaced after the map.
    void writeExtents(std::string_view text) override { extents_ = std::string(text); }

    const std::optional<std::string>& extents() const { return extents_; }

private:
    ReplacementFile& map_;
    std::optional<std::string> extents_;
};

// Replaces the extents file; a failure leaves the old one (or none).
void replaceExtents(const std::string& extPath, const std::string& text)
{
    ReplacementFile ext(pd::resolveFileNoCase(extPath));
    ext.write(text.data(), text.size());
    ext.commit();
}

} // namespace

bool baseNameOf(const std::string& dxfPath, std::string& name)
{
    if (dxfPath.empty())
        return false; // would write ".map" into the working folder
    std::size_t dot = dxfPath.rfind('.');
    if (dot == std::string::npos) {
        name = dxfPath;
        return true;
    }
    if (!isDxfExtension(std::string_view(dxfPath).substr(dot)))
        return false;
    name = dxfPath.substr(0, dot);
    return true;
}

int convertDxf(const std::string& dxfPath)
{
    std::string name;
    if (!baseNameOf(dxfPath, name))
        return 0;
    const std::string mapPath = name + ".map";
    const std::string extPath = name + ".ext";
    const std::string dxf = pd::resolveFileNoCase(dxfPath);

    if (upToDate(dxf, pd::findFileNoCase(mapPath), pd::findFileNoCase(extPath)))
        return 1;

    // Both files are written under temporary names and renamed into place, so
    // a program reading them meanwhile sees the old files or the new ones.
    const std::string mapFile = pd::resolveFileNoCase(mapPath);
    std::unique_ptr<char[]> mapBuffer(new char[1 << 16]); // outlives the file
    ReplacementFile map(mapFile);
    if (!map.file())
        return 0;
    std::setvbuf(map.file(), mapBuffer.get(), _IOFBF, 1 << 16);

    FileSink sink(map);
    LineReader in(dxf);
    DxfReader reader(in, sink);
    int result = reader.parse_dxf_file();

    if (in.endOfFile()) {
        // The drawing ended before its EOF marker: no map; the extents when
        // the end of the entities was reached.
        map.discard();
        std::remove(mapFile.c_str());
        if (sink.extents())
            replaceExtents(extPath, *sink.extents());
        return 0;
    }
    if (!map.commit())
        return 0; // the old map and extents stay as they were
    if (sink.extents())
        replaceExtents(extPath, *sink.extents());
    return result;
}

} // namespace crellin

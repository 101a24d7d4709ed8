#include "Convert.h"

#include "CaseFile.h"
#include "DxfReader.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

std::atomic<int (*)(const std::string&)> g_replaceFault{nullptr};

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lock (flock) on a folder under which temporary files of the pair get
// their names and their own locks (shared) and a sweep removes the ones no
// conversion holds (exclusive). Not held where the folder cannot be opened
// or flock does not work.
class FolderLock {
public:
    FolderLock(const std::string& folder, bool exclusive)
    {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        // A sweep holds it for moments; a creator waits a little for it and
        // goes on without it (its file is locked an instant later), a sweep
        // does not wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(exclusive ? 0 : 1);
        while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

constexpr char kSuffixChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixLength = 6;

// Marks a temporary file's name, so that no file of the user's ("site.map.backup") is taken for one.
constexpr std::string_view kTempMark = ".pdtmp-";

// "<fileName>.pdtmp-XXXXXX" (the file name in any case, six letters or digits).
bool isTemporaryOf(const std::string& name, const std::string& fileName)
{
    const std::size_t at = fileName.size() + kTempMark.size();
    if (name.size() != at + kSuffixLength || !pd::equalNoCase(std::string_view(name).substr(0, fileName.size()), fileName) ||
        name.compare(fileName.size(), kTempMark.size(), kTempMark) != 0)
        return false;
    return name.find_first_not_of(kSuffixChars, at) == std::string::npos;
}

// Removes the temporary files of the two paths (in one folder) that a killed
// conversion left: those no conversion holds locked.
void sweepTemporaries(const std::string& mapPath, const std::string& extPath)
{
    const std::string folder = folderOf(mapPath);
    const FolderLock sweep(folder, true);
    if (!sweep.held())
        return; // nothing tells a live conversion's file from a dead one's
    const std::string mapName = fileNameOf(mapPath), extName = fileNameOf(extPath);
    std::vector<std::string> stale;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (isTemporaryOf(name, mapName) || isTemporaryOf(name, extName))
                stale.push_back(name);
        }
        ::closedir(d);
    }
    for (const std::string& name : stale) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// A file written under a temporary name in the folder of its final name and
// renamed into place when it is whole: a reader of the final name sees the
// old file or the new one, never part of one. The temporary file gets the
// mode fopen gives a new file (0666 less the umask) and is locked while it
// lives, so that a sweep leaves it alone.
class ReplacementFile {
public:
    explicit ReplacementFile(std::string path) : path_(std::move(path))
    {
        static unsigned counter = 0;
        const FolderLock naming(folderOf(path_), false);
        for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
            const auto seed = static_cast<unsigned long long>(
                std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (static_cast<unsigned long long>(::getpid()) << 20) ^ (++counter * 0x9E3779B97F4A7C15ull);
            temp_ = path_ + std::string(kTempMark) + suffix(seed);
            const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno != EEXIST)
                    break;
                continue;
            }
            // Nobody else has it open yet: this fails only where flock does not work.
            (void)::flock(fd, LOCK_EX | LOCK_NB);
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

    // Writes out what is buffered; false, with the temporary file removed,
    // when a write failed. The file stays locked until it is renamed or
    // dropped.
    bool finish()
    {
        if (!file_ || failed_ || std::fflush(file_) != 0) {
            discard();
            return false;
        }
        return true;
    }

    // Renames the finished file over the final name; false, with the
    // temporary file removed and the final one untouched, when that failed.
    bool replace()
    {
        if (!finish())
            return false;
        const auto fault = g_replaceFault.load();
        const int error = fault ? fault(path_) : 0;
        if (error != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
            discard();
            return false;
        }
        temp_.clear();
        std::fclose(file_); // written out by finish(): this only drops the lock
        file_ = nullptr;
        return true;
    }

    // Drops the temporary file; the final one stays as it was.
    void discard()
    {
        if (!temp_.empty())
            ::unlink(temp_.c_str());
        temp_.clear();
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }

private:
    static std::string suffix(unsigned long long seed)
    {
        std::string s(kSuffixLength, 'x');
        for (char& c : s) {
            c = kSuffixChars[seed % (sizeof kSuffixChars - 1)];
            seed /= sizeof kSuffixChars - 1;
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
    ReplacementFile ext(extPath);
    ext.write(text.data(), text.size());
    ext.replace();
}

// True when a file (not a folder) stands at `path`.
bool fileStands(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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

    // Both files are written whole under temporary names before either is
    // renamed into place, so a program reading them meanwhile sees the old
    // files or the new ones.
    const std::string mapFile = pd::resolveFileNoCase(mapPath);
    const std::string extFile = pd::resolveFileNoCase(extPath);
    sweepTemporaries(mapFile, extFile);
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
            replaceExtents(extFile, *sink.extents());
        return 0;
    }
    std::optional<ReplacementFile> ext;
    if (sink.extents()) {
        ext.emplace(extFile);
        ext->write(sink.extents()->data(), sink.extents()->size());
    }
    const bool extReady = ext && ext->finish();
    // The new map never stands beside the extents of another drawing: where
    // an extents file stands that cannot be replaced, nothing is.
    const bool oldExtents = fileStands(extFile);
    if (!map.finish() || (ext && !extReady && oldExtents))
        return 0; // the old map and extents stay as they were
    if (!map.replace())
        return 0;
    if (extReady && !ext->replace() && oldExtents) {
        std::remove(mapFile.c_str());
        return 0;
    }
    return result;
}

void setReplaceFaultHook(int (*hook)(const std::string& path)) { g_replaceFault = hook; }

} // namespace crellin

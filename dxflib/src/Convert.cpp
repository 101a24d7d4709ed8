#include "Convert.h"

#include "CaseFile.h"
#include "DxfReader.h"

#include <cstdio>
#include <memory>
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

class FileSink : public MapSink {
public:
    FileSink(std::FILE* map, std::string extPath) : map_(map), extPath_(std::move(extPath)) {}

    void writeRecord(const RecordBuffer& r) override
    {
        if (std::fwrite(r.data(), 1, r.size(), map_) != r.size())
            failed_ = true;
    }

    void writeExtents(std::string_view text) override
    {
        std::string path = pd::resolveFileNoCase(extPath_);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return; // no extents file; the conversion goes on
        bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        ok = std::fclose(f) == 0 && ok;
        if (!ok)
            std::remove(path.c_str()); // never leave half an extents file
    }

    bool failed() const { return failed_; }

private:
    std::FILE* map_;
    std::string extPath_;
    bool failed_ = false;
};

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

    const std::string mapFile = pd::resolveFileNoCase(mapPath);
    std::FILE* map = std::fopen(mapFile.c_str(), "wb");
    if (!map)
        return 0;
    std::unique_ptr<char[]> mapBuffer(new char[1 << 16]);
    std::setvbuf(map, mapBuffer.get(), _IOFBF, 1 << 16);

    FileSink sink(map, extPath);
    LineReader in(dxf);
    DxfReader reader(in, sink);
    int result = reader.parse_dxf_file();

    bool writeFailed = sink.failed();
    if (std::fclose(map) != 0)
        writeFailed = true;
    if (in.endOfFile() || writeFailed) {
        std::remove(mapFile.c_str());
        result = 0;
    }
    return result;
}

} // namespace crellin

#include "Scratch.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pdtest {

namespace {

// The scratch folders of this process, removed when it ends (after the
// table engine has written its last deferred rows: this object is made
// before main, so it is destroyed after everything registered later). A
// forked child leaves its parent's folders alone; PD_KEEP_TEST_TMP keeps them.
struct ScratchFolders {
    std::mutex lock;
    std::vector<fs::path> folders;
    const pid_t owner = ::getpid();

    ~ScratchFolders()
    {
        const char* keep = std::getenv("PD_KEEP_TEST_TMP");
        if (::getpid() != owner || (keep && *keep))
            return;
        for (const fs::path& dir : folders) {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    }
};
ScratchFolders scratchFolders;

} // namespace

fs::path scratchRoot()
{
    const char* base = std::getenv("PD_TEST_TMP");
    return base && *base ? fs::path(base) : fs::temp_directory_path();
}

fs::path scratchFolder(const std::string& name)
{
    const fs::path dir = scratchRoot() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::lock_guard<std::mutex> hold(scratchFolders.lock);
    scratchFolders.folders.push_back(dir);
    return dir;
}

fs::path reachableFolder(const std::string& name)
{
    std::string templ = "/tmp/" + name + "_XXXXXX";
    if (!::mkdtemp(templ.data()) || ::chmod(templ.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make a folder under /tmp for " + name);
    const std::lock_guard<std::mutex> hold(scratchFolders.lock);
    scratchFolders.folders.push_back(templ);
    return templ;
}

fs::path programFolder()
{
    const char* bin = std::getenv("PD_BIN_DIR");
    return bin && *bin ? fs::path(bin) : fs::path(".");
}

void copyGlobalTables(const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(programFolder())) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".dbf" || ext == ".pdx"))
            fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
}

std::string readFile(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace pdtest

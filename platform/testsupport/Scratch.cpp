#include "Scratch.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace pdtest {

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
    return dir;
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

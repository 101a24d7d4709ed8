/*
 * Makes and tracks the tests' scratch folders, copies tables and projects into them, and reads and
 * writes files. scratchFolder and reachableFolder register each folder in one process-wide list
 * under its mutex, and that list's destructor removes them at exit, only in the process that made
 * it. copyProject rewrites full paths in text files through replaceFolder so the copy names
 * itself. treeState lists a tree with lstat fields, so two of its results can be compared line by
 * line.
 */
#include "Scratch.h"

#include <algorithm>
#include <cstdio>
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
    // Taken when the static is made, so a forked child, which inherits this object, sees its
    // parent's id here and skips the removal.
    const pid_t owner = ::getpid();

    ~ScratchFolders()
    {
        const char* keep = std::getenv("PD_KEEP_TEST_TMP");
        // An empty PD_KEEP_TEST_TMP keeps nothing; only a non-empty value does.
        if (::getpid() != owner || (keep && *keep))
            return;
        for (const fs::path& dir : folders) {
            std::error_code ec;
            // The error code keeps a folder that is already gone or cannot be removed from
            // throwing out of a destructor at exit.
            fs::remove_all(dir, ec);
        }
    }
};
ScratchFolders scratchFolders;

std::string withoutTrailingSlash(std::string path)
{
    // A lone "/" stays as it is; "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// `text` with every path into the folder `from` (the folder followed by "/",
// a line end or the end) made a path into `to`.
void replaceFolder(std::string& text, const std::string& from, const std::string& to)
{
    // With from "/p", the text "/p/x /pq" becomes "<to>/x /pq": "/pq" is skipped because 'q'
    // follows. The search resumes after the inserted `to`, so a `to` that contains `from` is not
    // rewritten again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        const std::size_t end = at + from.size();
        if (end < text.size() && text[end] != '/' && text[end] != '\r' && text[end] != '\n') {
            at = end;
            continue;
        }
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

} // namespace

fs::path scratchRoot()
{
    const char* base = std::getenv("PD_TEST_TMP");
    return base && *base ? fs::path(base) : fs::temp_directory_path();
}

fs::path scratchFolder(const std::string& name)
{
    // The process id keeps executables that run in parallel apart; the removal clears what an
    // earlier process with the same id left.
    const fs::path dir = scratchRoot() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::lock_guard<std::mutex> hold(scratchFolders.lock);
    scratchFolders.folders.push_back(dir);
    return dir;
}

fs::path reachableFolder(const std::string& name)
{
    // mkdtemp fills in the X's in place, so `templ` then holds the name of the folder it made.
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

std::size_t copyProject(const fs::path& from, const fs::path& to)
{
    const fs::path source = fs::absolute(from).lexically_normal();
    std::vector<std::string> mentions{withoutTrailingSlash(source.string())};
    std::error_code ec;
    // A source that cannot be resolved keeps only its given form, and the error is dropped; the
    // resolved form is added only when it differs.
    const fs::path resolved = fs::canonical(source, ec);
    if (!ec && withoutTrailingSlash(resolved.string()) != mentions.front())
        mentions.push_back(withoutTrailingSlash(resolved.string()));
    const std::string target = withoutTrailingSlash(fs::absolute(to).lexically_normal().string());
    fs::create_directories(to);
    std::size_t copied = 0;
    for (const auto& entry : fs::directory_iterator(source)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + entry.path().string());
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // A file holding a NUL byte is copied byte for byte, with no path rewritten.
        if (bytes.find('\0') == std::string::npos)
            for (const std::string& mention : mentions)
                replaceFolder(bytes, mention, target);
        // A link standing in the copy's place is replaced, never written through.
        const fs::path dest = to / entry.path().filename();
        fs::remove(dest);
        writeFile(dest, bytes);
        // The mode is set after the bytes are written, so a read-only source mode does not stop
        // the write.
        fs::permissions(dest, entry.status().permissions());
        ++copied;
    }
    if (copied == 0)
        throw std::runtime_error("no files to copy in " + source.string());
    return copied;
}

std::string treeState(const fs::path& folder)
{
    std::vector<std::string> lines;
    const auto add = [&lines](const fs::path& path, const std::string& name) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return; // gone while the tree was listed
        char fields[80];
        // Size 12, mtime 5 s plus 7 ns and inode 42 give "\t12\t5.000000007\t42".
        std::snprintf(fields, sizeof fields, "\t%lld\t%lld.%09ld\t%llu", static_cast<long long>(st.st_size),
                      static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec),
                      static_cast<unsigned long long>(st.st_ino));
        lines.push_back(name + fields);
    };
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return {};
    add(folder, ".");
    // An error ends the listing early and quietly, leaving the entries found so far.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        add(it->path(), it->path().lexically_relative(folder).string());
    // Each line starts with the entry's path, so sorting whole lines puts them in name order.
    std::sort(lines.begin(), lines.end());
    std::string state;
    for (const std::string& line : lines)
        state += line + '\n';
    return state;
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
    // A file that could not be opened also fails here, so both cases throw.
    if (!f.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace pdtest

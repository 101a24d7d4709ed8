/*
 * Resolves paths without regard to case on a case-sensitive file system. findFileNoCase walks a
 * path one component at a time through matchInFolder, which takes the exact name if it exists and
 * otherwise a listed entry equal to it ignoring ASCII case. resolveFileNoCase, fopenNoCase and
 * fileExistsNoCase build on that walk. removeFileNoCase lists the resolved folder itself so that
 * it deletes every spelling. programFolder reads the executable's link under /proc and falls back
 * to the current folder.
 */
#include "CaseFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace pd {

bool equalNoCase(std::string_view a, std::string_view b)
{
    // Only A to Z are folded, so "a[" and "A{" stay unequal even though '[' and '{' also differ by
    // 32.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

namespace {

// Finds the entry of `dir` named `name` ignoring case; the exact name first.
bool matchInFolder(const fs::path& dir, const std::string& name, fs::path& out)
{
    std::error_code ec;
    fs::path exact = dir / name;
    // symlink_status keeps a dangling link with the exact name counting as present; a status error
    // only leads on to the listing.
    if (fs::exists(fs::symlink_status(exact, ec))) {
        out = exact;
        return true;
    }
    // An empty dir (the first part of a relative path) lists ".", but the result below is still
    // built as dir / hit, so it stays relative.
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end;
    if (ec)
        return false;
    std::vector<std::string> hits;
    // Incrementing with ec ends the scan on a listing error, keeping the hits so far instead of
    // throwing.
    for (; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::string entry = it->path().filename().string();
        if (equalNoCase(entry, name))
            hits.push_back(entry);
    }
    if (hits.empty())
        return false;
    // Byte order puts "SITE.MAP" before "site.map", so the answer does not depend on listing
    // order.
    std::sort(hits.begin(), hits.end()); // several spellings: take a stable one
    out = dir / hits.front();
    return true;
}

} // namespace

std::string findFileNoCase(const std::string& path)
{
    if (path.empty())
        return {};
    std::error_code ec;
    // The exact path, when it exists, is returned with the caller's spelling.
    if (fs::exists(fs::path(path), ec))
        return path;
    fs::path p(path);
    // An absolute path is walked from its root, a relative one from the empty path.
    fs::path cur = p.is_absolute() ? p.root_path() : fs::path();
    for (const fs::path& part : p.relative_path()) {
        std::string name = part.string();
        // An empty part comes from a trailing slash.
        if (name.empty() || name == ".") {
            continue;
        }
        // ".." has no case, so it is appended unmatched.
        if (name == "..") {
            cur /= name;
            continue;
        }
        fs::path next;
        // One unmatched component empties the whole result, e.g. "RunFolder/site.ext".
        if (!matchInFolder(cur, name, next))
            return {};
        cur = next;
    }
    // For example, "runfolder/Site.Map" yields "RunFolder/site.map" when that is the spelling on
    // disk.
    return cur.string();
}

std::string resolveFileNoCase(const std::string& path)
{
    std::string found = findFileNoCase(path);
    if (!found.empty())
        return found;
    // A new file: keep its own name, but find its folder whatever the case.
    fs::path p(path);
    // Only the folder is resolved: "runfolder/NEW.txt" becomes "RunFolder/NEW.txt". With no folder
    // found, the path is returned as given.
    if (p.has_parent_path()) {
        std::string dir = findFileNoCase(p.parent_path().string());
        if (!dir.empty())
            return (fs::path(dir) / p.filename()).string();
    }
    return path;
}

std::FILE* fopenNoCase(const std::string& path, const char* mode)
{
    return std::fopen(resolveFileNoCase(path).c_str(), mode);
}

bool fileExistsNoCase(const std::string& path)
{
    std::string found = findFileNoCase(path);
    std::error_code ec;
    // A matching folder gives false.
    return !found.empty() && fs::is_regular_file(found, ec);
}

bool removeFileNoCase(const std::string& path)
{
    fs::path p(path);
    // With no folder part the current folder is listed; an unresolved parent leaves dir empty.
    fs::path dir = p.has_parent_path() ? fs::path(findFileNoCase(p.parent_path().string())) : fs::path(".");
    // Nothing can match, so none is left.
    if (dir.empty())
        return true;
    std::error_code ec;
    std::string name = p.filename().string();
    bool ok = true;
    // The same ec is set by is_regular_file, so a failed status check also ends the loop.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalNoCase(it->path().filename().string(), name) && fs::is_regular_file(it->path(), ec)) {
            std::error_code rec;
            // One failed removal gives false, but the loop goes on to other spellings.
            if (!fs::remove(it->path(), rec))
                ok = false;
        }
    }
    return ok;
}

std::string programFolder()
{
    std::error_code ec;
    // When the link cannot be read, the current folder stands in.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec).string();
    return exe.parent_path().string();
}

} // namespace pd

// The tests leave the folders the build wrote (its program folder, the
// example site) as the build wrote them:
//   pd_build_guard record  <state file> <folder>...   before the tests
//   pd_build_guard compare <state file> <folder>...   after them
// `compare` lists every entry written, replaced, added or removed since the
// last `record` and fails; with no state recorded it has nothing to compare.
#include "Scratch.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string foldersState(char** folders, int count)
{
    std::string state;
    for (int i = 0; i < count; ++i) {
        std::istringstream lines(pdtest::treeState(folders[i]));
        for (std::string line; std::getline(lines, line);)
            state += std::string(folders[i]) + '/' + line + '\n';
    }
    return state;
}

std::set<std::string> linesOf(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

int compare(const fs::path& stateFile, const std::string& now)
{
    if (!fs::exists(stateFile)) {
        std::printf("no state recorded in %s: nothing to compare\n", stateFile.c_str());
        return 0;
    }
    const std::set<std::string> before = linesOf(pdtest::readFile(stateFile));
    const std::set<std::string> after = linesOf(now);
    std::set<std::string> gone, come;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(come, come.end()));
    if (gone.empty() && come.empty())
        return 0;
    std::printf("The tests changed the build's folders (path, size, last write, inode):\n");
    for (const std::string& line : gone)
        std::printf("  before: %s\n", line.c_str());
    for (const std::string& line : come)
        std::printf("  after:  %s\n", line.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 3 ? argv[1] : "";
    if (mode != "record" && mode != "compare") {
        std::fprintf(stderr, "usage: %s record|compare <state file> <folder>...\n", argv[0]);
        return 2;
    }
    try {
        const fs::path stateFile = argv[2];
        const std::string now = foldersState(argv + 3, argc - 3);
        if (mode == "compare")
            return compare(stateFile, now);
        // Whole or not at all: a ctest run beside this one may be comparing.
        fs::create_directories(stateFile.parent_path());
        const fs::path part = stateFile.string() + ".part-" + std::to_string(::getpid());
        pdtest::writeFile(part, now);
        fs::rename(part, stateFile);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

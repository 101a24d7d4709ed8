// The tests leave the folders the build wrote (its program folder, the
// example site) as the build wrote them:
//   pd_build_guard record  <state file> <folder>...   before the tests
//   pd_build_guard compare <state file> <folder>...   after them
// `compare` lists every entry written, replaced, added or removed since the
// `record` of the same ctest run and fails. A state belongs to the run that
// recorded it (the parent process, ctest): a `compare` without one of its own
// run (the test run alone, or rerun after a failure) compares nothing and
// ends with the skip code, saying so.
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

// The start time of a process in clock ticks since boot ("" when it is gone):
// with its id, it names the process even after the id is used again.
std::string startTime(pid_t pid)
{
    const std::string stat = pdtest::readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    // Field 22; the fields after the name start at 3.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            return field;
    return {};
}

// The name of the process running this one, the ctest run: "<id>-<start>".
std::string runName(pid_t pid)
{
    return std::to_string(pid) + "-" + startTime(pid);
}

// The state file of the running ctest run.
fs::path runState(const fs::path& stateFile)
{
    return stateFile.string() + "." + runName(::getppid());
}

// Removes the states of runs that have ended (their process is gone or is
// another one now).
void removeEndedRuns(const fs::path& stateFile)
{
    std::error_code ec;
    const std::string prefix = stateFile.filename().string() + ".";
    for (const auto& e : fs::directory_iterator(stateFile.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.find(".part-") != std::string::npos)
            continue;
        const std::string run = name.substr(prefix.size());
        const pid_t pid = pid_t(std::atol(run.c_str()));
        if (pid <= 0 || run != runName(pid))
            fs::remove(e.path(), ec);
    }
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
    const fs::path recorded = runState(stateFile);
    if (!fs::exists(recorded)) {
        std::printf("No state of the build's folders was recorded in this ctest run (%s): nothing compared.\n"
                    "Run the whole suite, or this test with pd_build_record, to compare.\n",
                    recorded.c_str());
        return PD_TEST_SKIP_CODE;
    }
    const std::set<std::string> before = linesOf(pdtest::readFile(recorded));
    fs::remove(recorded);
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
        removeEndedRuns(stateFile);
        const fs::path part = stateFile.string() + ".part-" + std::to_string(::getpid());
        pdtest::writeFile(part, now);
        fs::rename(part, runState(stateFile));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

#pragma once
// Test helpers for the console programs: a scratch run folder, whole-file text
// access and a run of a program from the program folder inside a run folder.

#include <Scratch.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace ciotest {

namespace fs = std::filesystem;

// A fresh, empty folder `name` under PD_TEST_TMP.
inline fs::path scratch(const std::string& name) { return pdtest::scratchFolder(name); }

inline void writeText(const fs::path& p, const std::string& s) { pdtest::writeFile(p, s); }
inline std::string readText(const fs::path& p) { return pdtest::readFile(p); }

// Runs PD_BIN_DIR/<program> in dir, its output in stdout.txt and stderr.txt
// there; returns the exit status (-1 when it did not exit normally).
inline int runIn(const fs::path& dir, const std::string& program)
{
    const char* bin = std::getenv("PD_BIN_DIR");
    const std::string cmd = "cd '" + dir.string() + "' && '" + std::string(bin ? bin : ".") + "/"
        + program + "' >stdout.txt 2>stderr.txt";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace ciotest

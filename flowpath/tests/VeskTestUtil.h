#pragma once
// Helpers of the VESK tests: scratch folders, files and in-process runs.

#include "UTL.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::test {

// A fresh scratch folder for one test.
std::string scratch(const std::string& name);
void writeFile(const std::string& path, const std::string& text);
std::string readFile(const std::string& path);
std::vector<std::string> lines(const std::string& text);

// An in-process run context: console input and output in strings, files in `dir`.
struct Session {
    explicit Session(const std::string& dir, const std::string& input = {});
    std::istringstream cin;
    std::ostringstream con;
    Io io;
    // Opens unit 16 on "listing.txt" in the folder.
    void openListing();
    // Closes every unit and returns the listing text.
    std::string listing();
    std::string dir;
};

// Runs body; returns the exit status runProgram would give (0, 1 stop, 2 I/O error).
int status(const std::function<void()>& body);

// Runs the VESK program in `dir` with `input` on standard input; returns its
// exit status and leaves its console output in `out`.
int runProgram(const std::string& dir, const std::string& input, std::string& out);

// A framed record.
std::string record(const std::string& payload);
std::string i32(std::int32_t v);
std::string f32(float v);

} // namespace vesk::test

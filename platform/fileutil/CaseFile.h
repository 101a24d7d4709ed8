#pragma once
// File names are matched without regard to case, as on Windows: a file written
// as "<name>.map" is found when "<name>.MAP" is asked for. Plain C++, no Qt.

#include <cstdio>
#include <string>
#include <string_view>

namespace pd {

// True when a and b are the same text, ASCII letters compared without case.
bool equalNoCase(std::string_view a, std::string_view b);

// The path of an existing file or folder whose name matches `path` ignoring the
// case of each component. The exact spelling wins when it exists. Returns an
// empty string when nothing matches.
std::string findFileNoCase(const std::string& path);

// The spelling to use for `path`: the existing file's spelling when one matches
// ignoring case, otherwise `path` itself (for a file about to be created).
std::string resolveFileNoCase(const std::string& path);

// fopen through resolveFileNoCase.
std::FILE* fopenNoCase(const std::string& path, const char* mode);

// True when a regular file matches `path` ignoring case.
bool fileExistsNoCase(const std::string& path);

// Removes every file matching `path` ignoring case; true when none is left.
bool removeFileNoCase(const std::string& path);

// The folder of the running executable (the program folder), with no trailing '/'.
std::string programFolder();

} // namespace pd

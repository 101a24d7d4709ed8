#pragma once
// Scratch folders and file helpers of the tests.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pdtest {

namespace fs = std::filesystem;

// The folder tests write under: $PD_TEST_TMP (ctest sets it), else the
// system's temporary folder.
fs::path scratchRoot();

// A fresh, empty folder under the scratch root named `name` and the process
// id (tests of one executable run in one process, executables in parallel).
// A folder a previous run left behind is removed first; the folder is removed
// when the process ends (kept when PD_KEEP_TEST_TMP is set).
fs::path scratchFolder(const std::string& name);

// A fresh folder of mode 0755 under /tmp that every user can reach, for a
// test that drops privileges: the scratch root may lie in a folder only its
// owner can enter (a checkout in a root home or a `mktemp -d` folder).
// Removed when the process ends, as scratchFolder's are.
fs::path reachableFolder(const std::string& name);

// The program folder ($PD_BIN_DIR, "." when unset).
fs::path programFolder();

// Copies the global tables of the program folder (*.dbf with their sidecars)
// into `to` (created when missing): tables are opened exclusively, so a test
// works on its own copy.
void copyGlobalTables(const fs::path& to);

// Copies the files of the project folder `from` (not its subfolders) with
// their modes into `to` (made when missing) over files of the same names, and
// returns how many it copied. A project's text files name its drawing, grids and model by full
// path: in every file without a NUL byte, a path into `from` (as given, or
// with its links resolved) names the same file in `to`, so the copy is a
// project of its own. Throws when `from` holds no files or a file cannot be
// read or written.
std::size_t copyProject(const fs::path& from, const fs::path& to);

// The state of a folder's tree, one line per entry (the folder itself as
// ".") in name order: its path below `folder`, size, last-write time to the
// nanosecond and inode. Two states differ when anything in the tree was
// written, replaced, added or removed between them. "" for a missing folder.
std::string treeState(const fs::path& folder);

std::string readFile(const fs::path& path);                 // "" when unreadable
void writeFile(const fs::path& path, std::string_view bytes); // throws when it cannot

} // namespace pdtest

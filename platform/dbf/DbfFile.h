#pragma once
// The table's file on disk: the exclusive lock an open table holds, the atomic
// replace every write goes through, and the temporary files a crash leaves.
// Internal to the engine.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pd::dbf {

// Part of the name of a new file while it is written: ".<name>.pdtmp-XXXXXX".
inline constexpr const char* kTempMark = ".pdtmp-";

std::string fileNameOf(const std::string& path);
std::string folderOf(const std::string& path); // "." for a bare name
std::string errnoText();
void fsyncFolder(const std::string& folder);

// The descriptor of a locked file; closing it releases the lock.
struct Lock {
    int fd = -1;
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { release(); }
    void release();
};

// Opens `path` and locks it exclusively; throws DbfError when missing or in use.
// readOnly tells whether only reading was allowed.
int lockTableFile(const std::string& table, const std::string& path, bool& readOnly);
// The size of an open file.
uint64_t lockedFileSize(const std::string& table, int fd);
// Reads n bytes at offset `at` of an open file into `into`.
void readLocked(const std::string& table, int fd, uint64_t at, size_t n, char* into);
// True when another open file description holds the lock of `path`.
bool fileLockHeld(const std::string& path);

// Writes `bytes` as a new file beside `path` and renames it over `path`.
// The mid-write hook runs after hookAt bytes (npos: never). With keepLockedFd
// the new file is locked before it becomes visible and its descriptor is
// returned (the caller owns it); otherwise it is closed and -1 returned.
int replaceFile(const std::string& table, const std::string& path, const std::string& bytes, size_t hookAt,
                bool keepLockedFd);

// Removes temporary files a crashed write left beside `path` (and its sidecar).
void removeLeftovers(const std::string& path, const char* sidecarSuffix);

// Runs the mid-write hook (tests kill the process there).
void midWriteHook();

} // namespace pd::dbf

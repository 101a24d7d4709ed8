#pragma once
// New files that other programs, and other users, meet whole: made with their
// mode and their lock before they have a name. Plain C++, no Qt.

#include <string>

#include <sys/types.h>

namespace pd {

// Makes the file `path`, which must not exist yet, with exactly `mode`
// (whatever the umask) and an exclusive flock, both before it has its name
// (O_TMPFILE), so that no other program finds it of another mode or
// unlocked, even after a crash. Where the folder takes no unnamed file the
// file is made under its name and given its mode and lock at once.
// Where flock does not work the file is made unlocked, or, with mustLock,
// not at all (errno tells why). Returns its descriptor (close-on-exec), or
// -1 with errno set: EEXIST when the name is taken.
int makeLockedFile(const std::string& path, mode_t mode, bool mustLock);

// True when another open file description holds the flock of `path`.
bool fileLockHeld(const std::string& path);

// Takes the exclusive flock of `fd`, the open file `path`, without waiting:
// 0, or -1 with errno (EWOULDBLOCK while another open file holds it).
int lockFileNow(int fd, const std::string& path);

// The steps of makeLockedFile and lockFileNow that a test can stop or slow.
enum class LockedFileStep {
    Create, // a new file made under its name
    Lock,   // its flock, or that of an open file
};
// For tests: called before each such step with the file's path; a non-zero
// errno it returns makes the step fail with that error. While it is set,
// makeLockedFile makes every file under its name, as in a folder that takes
// no unnamed file. nullptr (the default) calls nothing.
void setLockedFileHook(int (*hook)(LockedFileStep step, const std::string& path));

} // namespace pd

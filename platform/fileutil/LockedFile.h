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

} // namespace pd

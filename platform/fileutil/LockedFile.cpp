#include "LockedFile.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pd {

namespace {

int (*g_hook)(LockedFileStep step, const std::string& path) = nullptr;

// The hook's error for `step`, set in errno; 0 to go on.
int hookFault(LockedFileStep step, const std::string& path)
{
    const int e = g_hook ? g_hook(step, path) : 0;
    if (e != 0)
        errno = e;
    return e;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The unnamed file given its name; -1 with errno when it cannot be.
int nameUnnamed(int fd, const std::string& path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return fd;
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
}

} // namespace

int makeLockedFile(const std::string& path, mode_t mode, bool mustLock)
{
    mode &= 07777;
    // A test's hook sees the way of a folder that takes no unnamed file.
    int fd = -1;
    if (g_hook)
        errno = EOPNOTSUPP;
    else
        fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
        if (::fchmod(fd, mode) != 0 || (::flock(fd, LOCK_EX | LOCK_NB) != 0 && mustLock)) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        const int named = nameUnnamed(fd, path);
        // No /proc to name it through: made the other way below.
        if (named >= 0 || errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
            return named;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return -1;
    }
    if (hookFault(LockedFileStep::Create, path) != 0)
        return -1;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    ::fchmod(fd, mode);
    if (lockFileNow(fd, path) != 0 && mustLock) {
        const int e = errno;
        // Another program that opened the new name first holds it now: the
        // name is its.
        if (e != EWOULDBLOCK)
            ::unlink(path.c_str());
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int lockFileNow(int fd, const std::string& path)
{
    if (hookFault(LockedFileStep::Lock, path) != 0)
        return -1;
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

void setLockedFileHook(int (*hook)(LockedFileStep step, const std::string& path))
{
    g_hook = hook;
}

bool fileLockHeld(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace pd

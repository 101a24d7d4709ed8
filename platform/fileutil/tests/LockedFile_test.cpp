#include "LockedFile.h"

#include <Scratch.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The umask of a user who shares nothing, while it lives.
struct PrivateUmask {
    mode_t previous = ::umask(077);
    ~PrivateUmask() { ::umask(previous); }
};

} // namespace

// Whatever the umask, the file has the mode asked for and is locked from the
// moment it has its name; nothing else is left in the folder.
TEST(LockedFileTest, TheFileHasItsModeAndLockWhateverTheUmask)
{
    const fs::path dir = pdtest::scratchFolder("lockedfile_mode");
    const PrivateUmask umask077;
    for (const mode_t mode : {mode_t(0666), mode_t(0644), mode_t(0640), mode_t(0600)}) {
        SCOPED_TRACE(mode);
        const fs::path path = dir / ("f" + std::to_string(mode));
        const int fd = pd::makeLockedFile(path.string(), mode, true);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        struct stat sb{};
        ASSERT_EQ(::stat(path.c_str(), &sb), 0);
        EXPECT_EQ(sb.st_mode & 07777, mode);
        EXPECT_EQ(sb.st_nlink, 1u);
        EXPECT_TRUE(pd::fileLockHeld(path));
        ::close(fd);
        EXPECT_FALSE(pd::fileLockHeld(path));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
}

// A name that is taken is left as it is; a folder that is not there makes nothing.
TEST(LockedFileTest, ATakenNameOrAMissingFolderFails)
{
    const fs::path dir = pdtest::scratchFolder("lockedfile_taken");
    const fs::path taken = dir / "taken";
    pdtest::writeFile(taken, "kept");
    errno = 0;
    EXPECT_EQ(pd::makeLockedFile(taken.string(), 0644, true), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(pdtest::readFile(taken), "kept");
    errno = 0;
    EXPECT_EQ(pd::makeLockedFile((dir / "none" / "f").string(), 0644, true), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

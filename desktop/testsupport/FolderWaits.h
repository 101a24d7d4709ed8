#pragma once
// A folder held as another program's save or recovery holds it (flock on the
// folder itself), and the table engine's wait for it made short and watched.

#include <DbfTable.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QString>

#include <atomic>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace foldertest {

// Holds the folder's lock exclusively; a second open description conflicts
// with it as another process's would.
class FolderLockHolder {
public:
    explicit FolderLockHolder(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~FolderLockHolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLockHolder(const FolderLockHolder&) = delete;
    FolderLockHolder& operator=(const FolderLockHolder&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

// While one lives, a wait for a held folder gives up after 300 ms, and each
// wait notes whether it started under the wait cursor.
class ShortFolderWaits {
public:
    ShortFolderWaits()
    {
        waits() = 0;
        underWaitCursor() = 0;
        pd::setDbfFolderLockWait(300);
        pd::setDbfFolderWaitHook([] {
            const QCursor* c = QApplication::overrideCursor();
            underWaitCursor() += c && c->shape() == Qt::WaitCursor ? 1 : 0;
            ++waits();
        });
    }
    ~ShortFolderWaits()
    {
        pd::setDbfFolderWaitHook(nullptr);
        pd::setDbfFolderLockWait(0);
    }
    ShortFolderWaits(const ShortFolderWaits&) = delete;
    ShortFolderWaits& operator=(const ShortFolderWaits&) = delete;

    int count() const { return waits(); }
    int countUnderWaitCursor() const { return underWaitCursor(); }

private:
    static std::atomic<int>& waits()
    {
        static std::atomic<int> n{0};
        return n;
    }
    static std::atomic<int>& underWaitCursor()
    {
        static std::atomic<int> n{0};
        return n;
    }
};

} // namespace foldertest

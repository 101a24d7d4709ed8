#include "ProjectLock.h"

#include "GeneralUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const kLockFile = ".kaldorin.lock";

QString FolderKey(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir(folder).absolutePath() : canonical;
}

TProjectLock& Held()
{
    static TProjectLock lock;
    return lock;
}

} // namespace

TProjectLock::~TProjectLock()
{
    Release();
}

TProjectLock::TProjectLock(TProjectLock&& other) noexcept : fd_(other.fd_), folder_(std::move(other.folder_))
{
    other.fd_ = -1;
    other.folder_.clear();
}

TProjectLock& TProjectLock::operator=(TProjectLock&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        folder_ = std::move(other.folder_);
        other.fd_ = -1;
        other.folder_.clear();
    }
    return *this;
}

bool TProjectLock::Acquire(const QString& folder)
{
    Release();
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kLockFile)));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        folder_ = FolderKey(folder); // nowhere to lock: a read-only folder
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            return false;
        folder_ = FolderKey(folder);
        return true;
    }
    fd_ = fd;
    folder_ = FolderKey(folder);
    return true;
}

void TProjectLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    folder_.clear();
}

TProjectLock TProjectLock::Duplicate() const
{
    TProjectLock copy;
    copy.folder_ = folder_;
    copy.fd_ = fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
    return copy;
}

void HoldProjectLock(TProjectLock lock)
{
    Held() = std::move(lock);
}

void ReleaseProjectLock()
{
    Held().Release();
}

bool LockProjectFolder(const QString& folder, TProjectLock& lock)
{
    if (!Held().Folder().isEmpty() && Held().Folder() == FolderKey(folder)) {
        lock = Held().Duplicate();
        return true;
    }
    return lock.Acquire(folder);
}

QString ProjectOpenElsewhereMessage(const QString& prjPath)
{
    return QFileInfo(prjPath).fileName().trimmed().toUpper() +
           QStringLiteral(" is open in another program. It can be opened here only after that program closes it.");
}

bool CanUndoInterruptedSaves(const QString& folder, const TProjectLock& lock)
{
    return lock.Locked() && ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

QString ProjectUnfinishedSaveMessage(const QString& prjPath)
{
    return QFileInfo(prjPath).fileName().trimmed().toUpper() +
           QStringLiteral(" holds an unfinished save: a program ended while saving it, so its tables may be part "
                          "old, part new. Its folder cannot be written here, so the save cannot be undone. Open it "
                          "where its folder can be written.");
}

TProjectCommit::TProjectCommit() : Group(ProjectFolder().toStdString()) {}

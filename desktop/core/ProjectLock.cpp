/*
 * Takes and tracks the lock on a project folder. Acquire opens or creates the hidden lock file and
 * locks it. It then checks that the locked descriptor is still the file under that name, and
 * retries when a departing holder removed it meanwhile. A successful lock lives in a shared THold,
 * so Duplicate copies share one descriptor, and the last copy to go closes and unlinks the file.
 * One static lock stands for the open project, and LockProjectFolder hands out duplicates of it
 * for that folder rather than locking it twice. The remaining functions build user messages and
 * wrap a commit group's rollback.
 */
#include "ProjectLock.h"

#include "GeneralUtils.h"

#include <LockedFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kLockFile = ".kaldorin.lock";

// Gives the canonical path (links resolved) while the folder exists, else the absolute path, so
// two spellings of one existing folder compare equal in LockProjectFolder.
QString FolderKey(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir(folder).absolutePath() : canonical;
}

// Errors of a file system that keeps no locks.
bool NoLocksHere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// This function-local static is built on first use and keeps the open project's lock until
// ReleaseProjectLock or the end of the program.
TProjectLock& Held()
{
    static TProjectLock lock;
    return lock;
}

} // namespace

// The open lock file of a hold. The last hold to go removes the file while it
// still holds the lock (only in the process that took it: a forked child that
// ends normally leaves its parent's file alone).
struct TProjectLock::THold {
    int fd = -1;
    QByteArray path;
    pid_t owner = 0;
    ~THold()
    {
        // Only while the name is still this file: never another program's.
        struct stat opened{}, named{};
        // The unlink comes before the close, so the name disappears while the lock is still held
        // and no other program can lock a file about to vanish. The descriptor is closed in every
        // case.
        if (owner == ::getpid() && ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
};

TProjectLock::~TProjectLock()
{
    Release();
}

// Leaves the source empty, so its destructor's Release drops nothing the new owner holds.
TProjectLock::TProjectLock(TProjectLock&& other) noexcept
    : hold_(std::move(other.hold_)), folder_(std::move(other.folder_))
{
    other.hold_.reset();
    other.folder_.clear();
}

// The self check keeps a self-move from releasing the very lock it would take; otherwise this
// object's own hold is dropped before taking the other's.
TProjectLock& TProjectLock::operator=(TProjectLock&& other) noexcept
{
    if (this != &other) {
        Release();
        hold_ = std::move(other.hold_);
        folder_ = std::move(other.folder_);
        other.hold_.reset();
        other.folder_.clear();
    }
    return *this;
}

bool TProjectLock::Acquire(const QString& folder)
{
    // The error fields are reset first, so after a refusal they describe this call only. A false
    // with an empty UnopenableLockFile means another program holds the lock, or all sixteen
    // attempts found the file replaced.
    Release();
    unopenable_.clear();
    unopenableWhy_.clear();
    notMade_ = false;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kLockFile)));
    // Every user who can read the folder can open the file and test its
    // lock, whatever this user's umask.
    struct stat dir{};
    // Keeps the folder's read and write bits and always adds owner read-write. For example, a
    // folder at 0755 gives 0644 and a folder at 0770 gives 0660. The mode is 0644 when the folder
    // cannot be stat'ed.
    const mode_t mode =
        (::stat(QFile::encodeName(folder).constData(), &dir) == 0 ? mode_t(dir.st_mode & 0666) : mode_t(0644)) | 0600;
    // Open unlocked: nothing can be written there anyway, or nothing can be locked.
    const auto unlockedAllowed = [&](int error) {
        return NoLocksHere(error) || ::access(QFile::encodeName(folder).constData(), W_OK) != 0;
    };
    // Records the lock file's path and the errno text for the messages below, and returns false so
    // callers can return it directly.
    const auto refuse = [&](int error) {
        unopenable_ = QFile::decodeName(path);
        unopenableWhy_ = QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    // A holder that lets go removes the file: a lock taken on a file no longer
    // under its name guards nothing, so the name is looked up again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        // Saved because a later read-only open overwrites errno, and a refusal after a read-only
        // lock failure reports this error instead.
        const int writeError = fd < 0 ? errno : 0;
        // Any failure other than absence, such as a permission error on another user's file, falls
        // back to a read-only open, so a lock can still be tried.
        if (fd < 0 && errno != ENOENT)
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        // True only when the last open tried found no file; a file that vanished between the two
        // opens also lands here.
        const bool made = fd < 0 && errno == ENOENT;
        if (made) {
            fd = pd::makeLockedFile(path.toStdString(), mode, true);
            if (fd < 0 && errno == EEXIST) {
                // A link to nothing is in the way.
                struct stat link{}, target{};
                if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode) &&
                    ::stat(path.constData(), &target) != 0) {
                    refuse(errno);
                    notMade_ = true;
                    unopenableWhy_ = QStringLiteral("a link to a missing file stands in its place");
                    return false;
                }
                continue; // another program made it meanwhile
            }
            if (fd < 0 && errno == EWOULDBLOCK)
                return false; // another program took the new file first
            // For any other creation error, the folder is taken unlocked when it cannot be written
            // or keeps no locks. Otherwise the call is refused and marked as not made.
            if (fd < 0) {
                const int e = errno;
                if (unlockedAllowed(e)) {
                    folder_ = FolderKey(folder);
                    // Success with no hold: Folder is set but Locked stays false.
                    return true;
                }
                notMade_ = true;
                return refuse(e);
            }
        } else if (fd < 0) {
            // Another user's lock file, perhaps held: never taken for a folder
            // with nowhere to lock.
            return refuse(errno);
        } else if (pd::lockFileNow(fd, path.toStdString()) != 0) {
            // Saved before close, which may change errno.
            const int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK)
                return false;
            if (unlockedAllowed(e)) {
                folder_ = FolderKey(folder);
                return true;
            }
            // Opened only for reading, where a lock needs the file open for
            // writing (NFS): why it could not be opened so.
            return refuse(e == EBADF && writeError != 0 ? writeError : e);
        }
        // The locked descriptor must still be the file under the name. If a holder released the
        // lock and unlinked the file between this open and this lock, the device and inode differ,
        // so the name is looked up again.
        struct stat opened{}, named{};
        if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0 || opened.st_dev != named.st_dev ||
            opened.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        // A hold is made only here; from now on its destructor owns the descriptor.
        hold_ = std::make_shared<THold>();
        hold_->fd = fd;
        hold_->path = path;
        // The pid ties the unlink to this process, so a forked child's copy never removes the
        // file.
        hold_->owner = ::getpid();
        folder_ = FolderKey(folder);
        return true;
    }
    return false;
}

// False after the unlocked fallback, where Folder is set but no hold exists.
bool TProjectLock::Locked() const
{
    return hold_ && hold_->fd >= 0;
}

// Drops only this copy's share; the file stays locked and present while a duplicate lives.
void TProjectLock::Release()
{
    hold_.reset();
    folder_.clear();
}

// Copies the shared pointer, not the descriptor. The error fields are not copied and stay empty in
// the copy.
TProjectLock TProjectLock::Duplicate() const
{
    TProjectLock copy;
    copy.folder_ = folder_;
    copy.hold_ = hold_;
    return copy;
}

void HoldProjectLock(TProjectLock lock)
{
    // The move assignment releases whatever lock the project held before.
    Held() = std::move(lock);
}

void ReleaseProjectLock()
{
    Held().Release();
}

bool LockProjectFolder(const QString& folder, TProjectLock& lock)
{
    // The empty check means there is no open project. Comparing folder keys lets a second
    // operation on the open project's folder share its hold instead of being refused by this
    // process's own lock.
    if (!Held().Folder().isEmpty() && Held().Folder() == FolderKey(folder)) {
        lock = Held().Duplicate();
        return true;
    }
    return lock.Acquire(folder);
}

QString ProjectLockUnopenableMessage(const QString& prjPath, const TProjectLock& lock)
{
    // Each message starts with the project's file name, trimmed of blanks. Where the lock is
    // passed, it fills in the lock file path and errno text recorded by the refused Acquire.
    return QFileInfo(prjPath).fileName().trimmed() +
           QStringLiteral(" may be open in another program: its lock file %1 cannot be opened here (%2). Open it "
                          "once that program has closed it; if no program has it open, the lock file's owner can "
                          "remove it.")
               .arg(lock.UnopenableLockFile(), lock.UnopenableWhy());
}

QString ProjectLockNotMadeMessage(const QString& prjPath, const TProjectLock& lock)
{
    return QFileInfo(prjPath).fileName().trimmed() +
           QStringLiteral(" was not opened: its lock file %1 cannot be made here (%2).")
               .arg(lock.UnopenableLockFile(), lock.UnopenableWhy());
}

QString ProjectOpenElsewhereMessage(const QString& prjPath)
{
    return QFileInfo(prjPath).fileName().trimmed() +
           QStringLiteral(" is open in another program. It can be opened here only after that program closes it.");
}

bool CanUndoInterruptedSaves(const QString& folder, const TProjectLock& lock)
{
    // Needs a real hold, not the unlocked fallback, and write access to the folder.
    return lock.Locked() && ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

QString ProjectUnfinishedSaveMessage(const QString& prjPath)
{
    return QFileInfo(prjPath).fileName().trimmed() +
           QStringLiteral(" holds an unfinished save: a program ended while saving it, so its tables may be part "
                          "old, part new. Its folder cannot be written here, so the save cannot be undone. Open it "
                          "where its folder can be written.");
}

namespace {

// "user <name>" of the file's owner, or "an unknown user".
QString OwnerOf(const QString& file)
{
    // lstat gives a symbolic link's own owner, not its target's. The numeric uid is shown when the
    // user database has no entry.
    struct stat sb{};
    if (::lstat(QFile::encodeName(file).constData(), &sb) != 0)
        return QStringLiteral("an unknown user");
    const passwd* pw = ::getpwuid(sb.st_uid);
    return QStringLiteral("user ") + (pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(sb.st_uid));
}

} // namespace

QString ProjectUnreadableJournalMessage(const QString& prjPath, const QString& journal, const QString& cause)
{
    const QString owner = OwnerOf(journal);
    return QFileInfo(prjPath).fileName().trimmed() +
           QStringLiteral(" holds an unfinished save whose journal (%1, of %2) cannot be read here (%3), so its "
                          "tables may be part old, part new. It was not opened; nothing in it was changed. Open it "
                          "as that user, whose program can undo the save.")
               .arg(QFileInfo(journal).fileName(), owner, cause);
}

QString ProjectOthersSaveMessage(const QString& prjPath, const QString& journal, const QString& cause)
{
    return QFileInfo(prjPath).fileName().trimmed() +
           QStringLiteral(" holds an unfinished save whose journal (%1, of %2) only another user can undo here (%3), "
                          "so its tables may be part old, part new. It was not opened; nothing in it was changed. "
                          "Open it as that user, whose program can undo the save.")
               .arg(QFileInfo(journal).fileName(), OwnerOf(journal), cause);
}

QString ProjectSaveNotUndoneMessage(const QString& prjPath, const QString& cause)
{
    return QFileInfo(prjPath).fileName().trimmed() +
           QStringLiteral(" holds an unfinished save that could not be undone (%1), so its tables may be part old, "
                          "part new. It was not opened; its old tables are kept. Open it again once the cause is "
                          "put right.")
               .arg(cause);
}

QString ProjectFolderBusyMessage(const QString& prjPath, const QString& cause)
{
    return QFileInfo(prjPath).fileName().trimmed() + QStringLiteral(" was not opened: %1.").arg(cause);
}

// The group covers the project folder that is current when the commit is built.
TProjectCommit::TProjectCommit() : Group(ProjectFolder().toStdString()) {}

QString TProjectCommit::RollBack(const std::exception& failure)
{
    // The failure's text is copied before the rollback runs.
    const std::string said = failure.what();
    NotUndone = false;
    const QString undo = RollBack();
    // Only an undo error from the rollback changes the result. For any other rollback exception,
    // the failure's text is returned, and NotUndone is true only when the failure itself was an
    // undo error.
    if (!NotUndone) {
        NotUndone = dynamic_cast<const pd::DbfUndoError*>(&failure) != nullptr;
        return QString::fromStdString(said); // the failure is the news
    }
    const std::string u = undo.toStdString();
    // The undo text is prefixed with the failure's text unless it already contains it. For
    // example, a failure "disk full" and an undo text "cannot restore X" give "disk full; cannot
    // restore X".
    return QString::fromStdString(u.find(said) != std::string::npos ? u : said + "; " + u);
}

QString TProjectCommit::RollBack()
{
    // Exceptions are turned into text, and only DbfUndoError sets NotUndone. NotUndone is not
    // cleared here, so a true from earlier remains.
    try {
        Group.rollBack();
    } catch (const pd::DbfUndoError& e) {
        NotUndone = true;
        return QString::fromStdString(e.what());
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

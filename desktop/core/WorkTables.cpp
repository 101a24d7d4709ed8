/*
 * Gives each process its own temporary folder for work tables and clears out folders left by
 * processes that have ended. WorkTableFolder makes the folder lazily and records it in a
 * function-static record, which removes the folder when the program ends, but only in the process
 * that made it. Folders are created under a hidden name, locked with flock, and then renamed. A
 * folder with the work prefix is therefore locked for as long as its owner lives.
 * RemoveAbandonedFolders treats any folder it can lock exclusively as abandoned and deletes it.
 */
#include "WorkTables.h"

#include "GeneralUtils.h"
#include "WaitCursor.h"

#include <DbfTable.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kWorkPrefix = QStringLiteral("kaldorin-work-");

// fd stays open for the life of the process because its flock is what marks the folder as in use;
// pid is the process that made the folder.
struct WorkFolder {
    QString path;
    pid_t pid = 0;
    int fd = -1;
    ~WorkFolder()
    {
        // A forked child inherits this record, and the pid check keeps the child's exit from
        // deleting the parent's folder.
        if (pid == ::getpid() && !path.isEmpty())
            QDir(path).removeRecursively();
    }
};

WorkFolder& Current()
{
    static WorkFolder folder;
    return folder;
}

QString MakeWorkFolder()
{
    int fd = -1;
    // The name becomes, for example, "kaldorin-work-1234-" followed by the six characters mkdtemp
    // generated.
    const QString path =
        MakeLockedFolder(QDir::tempPath(), kWorkPrefix + QString::number(::getpid()) + QLatin1Char('-'), fd);
    if (path.isEmpty())
        return {};
    WorkFolder& w = Current();
    w.path = path;
    w.pid = ::getpid();
    w.fd = fd;
    return path;
}

} // namespace

QString WorkTableFolder()
{
    WorkFolder& w = Current();
    if (w.pid == ::getpid() && !w.path.isEmpty())
        return w.path;
    // In a forked child, the stored pid is the parent's. The child closes its inherited descriptor
    // and resets the record so that a folder of its own is made.
    if (w.pid != ::getpid() && w.fd >= 0) {
        ::close(w.fd); // the parent's folder stays the parent's
        w = WorkFolder{};
    }
    const QString made = MakeWorkFolder();
    if (made.isEmpty()) {
        ShowMessage(QStringLiteral("ERROR: Could not create a folder for work tables in %1.")
                        .arg(QDir::toNativeSeparators(QDir::tempPath())));
        // After the message, the shared temp folder itself is used. The record stays empty, so the
        // next call tries to make a folder again.
        return QDir::tempPath();
    }
    return made;
}

void PointAtWorkTable(pd::DbfTable& table, const QString& name, const QString& tag, bool cachedUpdates)
{
    SetTableProperties(table, WorkTableFolder(), name, tag, pd::DbfTableType::DBase, cachedUpdates);
}

void RemoveWorkTable(pd::DbfTable& table, const QString& name)
{
    PointAtWorkTable(table, name);
    try {
        if (table.exists())
            table.deleteTable();
    } catch (const pd::DbfError&) {
        // A work table held elsewhere is made again at its next use.
    }
}

int LockOwnedFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // LOCK_NB makes the call fail at once while any other descriptor holds a lock, shared or
    // exclusive. That failure is how a live owner is detected.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString MakeLockedFolder(const QString& parent, const QString& namePrefix, int& fd)
{
    // Made under a name the clean-up ignores, locked, then renamed: a folder
    // of the clean-up's pattern is always locked while its process lives.
    fd = -1;
    const QDir dir(parent);
    QByteArray tmpl = QFile::encodeName(dir.filePath(QStringLiteral(".kaldorin-new-XXXXXX")));
    if (!::mkdtemp(tmpl.data()))
        return {};
    const QString made = QFile::decodeName(tmpl);
    int lock = LockOwnedFolder(made);
    // Held shared by its owner: the clean-up's exclusive try still fails while
    // it lives, and the table engine can lock the folder shared as it names files.
    if (lock >= 0 && ::flock(lock, LOCK_SH) != 0) {
        ::close(lock);
        lock = -1;
    }
    // made.right(6) keeps the six random characters from mkdtemp, so the final name stays unique.
    const QString path = dir.filePath(namePrefix + made.right(6));
    if (lock < 0 || ::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        if (lock >= 0)
            ::close(lock);
        // The hidden folder is removed whenever locking or renaming failed, and fd stays -1 for
        // the caller.
        QDir(made).removeRecursively();
        return {};
    }
    fd = lock;
    return path;
}

int RemoveAbandonedFolders(const QString& parent, const QString& pattern)
{
    int removed = 0;
    const QDir dir(parent);
    for (const QString& name : dir.entryList({pattern}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        // An exclusive lock succeeds only when no live process still holds the folder's shared
        // lock.
        const int fd = LockOwnedFolder(path);
        if (fd < 0)
            continue; // its process lives
        // The lock is held during removal, so a second clean-up running at the same time fails to
        // lock the folder and skips it.
        QDir(path).removeRecursively();
        ::close(fd);
        ++removed;
    }
    return removed;
}

std::string ProgramFolderUndoAdvice(const std::string& folder)
{
    const QFileInfo asked(QString::fromStdString(folder)), program(GlobalFolder());
    const QString a = asked.canonicalFilePath(), p = program.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; in that case the absolute paths
    // are compared instead.
    const bool same = a.isEmpty() || p.isEmpty() ? asked.absoluteFilePath() == program.absoluteFilePath() : a == p;
    return same ? std::string("start the program again") : std::string();
}

void FinishProgramFolderCommits()
{
    try {
        const WaitCursor wait; // another program's save may hold the folder
        pd::dbfRecoverFolder(GlobalFolder().toStdString());
    } catch (const pd::DbfFolderBusy& e) {
        ShowMessage(QStringLiteral("ERROR: The program's tables could not be checked: %1.")
                        .arg(QString::fromStdString(e.what())));
    } catch (const pd::DbfError& e) {
        // Its journal and old tables stay for the next start.
        ShowMessage(QStringLiteral("ERROR: The program's tables hold an unfinished save: %1")
                        .arg(QString::fromStdString(e.what())));
    }
}

void RemoveAbandonedWorkFolders()
{
    RemoveAbandonedFolders(QDir::tempPath(), kWorkPrefix + QLatin1Char('*'));
    RemoveAbandonedFolders(GlobalFolder(), QStringLiteral("~CHEMbase@edit-*"));
}

void PrepareProgramFolders()
{
    // Interrupted commits are finished before the clean-up runs.
    FinishProgramFolderCommits();
    RemoveAbandonedWorkFolders();
}

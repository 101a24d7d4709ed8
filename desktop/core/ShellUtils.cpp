#include "ShellUtils.h"

#include "BatchRunner.h"
#include "CaseFile.h"
#include "DesktopOpen.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

int defaultDocumentHandler(const QString& file, const QString&, const QString& folder, int)
{
    return pd::desktopOpenDocument(file, folder);
}

// A batch file goes to our batch runner, started detached in the run folder;
// parameters and the show mode mean nothing to it.
int defaultBatchHandler(const QString& file, const QString&, const QString& folder, int)
{
    const QString batch = QFileInfo(file).isAbsolute() || folder.isEmpty() ? file : QDir(folder).filePath(file);
    const QString runFolder = folder.isEmpty() ? QFileInfo(batch).absolutePath() : folder;
    return pd::startBatchDetached(batch.toStdString(), runFolder.toStdString(),
                                  pd::programFolderPath().toStdString());
}

TShellHandler g_document = defaultDocumentHandler;
TShellHandler g_batch = defaultBatchHandler;

} // namespace

void SetDocumentHandler(TShellHandler handler)
{
    g_document = handler ? std::move(handler) : TShellHandler(defaultDocumentHandler);
}

void SetBatchHandler(TShellHandler handler)
{
    g_batch = handler ? std::move(handler) : TShellHandler(defaultBatchHandler);
}

int ExecuteFile(const QString& file, const QString& params, const QString& folder, int showMode)
{
    if (file.trimmed().toLower().endsWith(".bat"))
        return g_batch(file, params, folder, showMode);
    return g_document(file, params, folder, showMode);
}

void CopyFile(const QString& source, const QString& dest)
{
    QString src = QString::fromStdString(pd::findFileNoCase(source.toStdString()));
    QFile in(src);
    if (src.isEmpty() || !QFileInfo(src).isFile() || !in.open(QIODevice::ReadOnly))
        throw ECopyFileError(("Cannot open file " + source).toStdString());
    QString target = dest;
    QString existing = QString::fromStdString(pd::findFileNoCase(dest.toStdString()));
    if (!existing.isEmpty() && QFileInfo(existing).isDir())
        target = QDir(existing).filePath(QFileInfo(src).fileName());
    target = QString::fromStdString(pd::resolveFileNoCase(target.toStdString()));
    // Written beside and put in place only when whole: a copy cut short (a
    // full disk) leaves an existing file as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw ECopyFileError(("Cannot create file " + target).toStdString());
    QByteArray buf;
    while (!(buf = in.read(1 << 16)).isEmpty()) {
        if (out.write(buf) != buf.size())
            throw ECopyFileError(("Cannot create file " + target).toStdString());
    }
    if (in.error() != QFileDevice::NoError)
        throw ECopyFileError(("Cannot open file " + source).toStdString());
    if (!CommitSaveFile(out))
        throw ECopyFileError(("Cannot create file " + target).toStdString());
}

bool CommitSaveFile(QSaveFile& file)
{
    // Not committed, the file beside is removed with the QSaveFile.
    return file.flush() && file.commit();
}

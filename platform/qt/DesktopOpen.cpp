/*
 * Opens a document with the desktop's default handler. It first finds the file and its folder
 * ignoring case, then maps each failure to a shell-style code.
 */
#include "DesktopOpen.h"

#include "CaseFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace pd {

int desktopOpenDocument(const QString& file, const QString& folder)
{
    QString path = file;
    if (QFileInfo(path).isRelative()) {
        if (!folder.isEmpty()) {
            // A folder counts when it exists as spelled or under another case; otherwise 3.
            if (!QFileInfo(folder).isDir() && findFileNoCase(folder.toStdString()).empty())
                return kShellPathNotFound;
            path = QDir(folder).filePath(file);
        }
    }
    std::string found = findFileNoCase(path.toStdString());
    // A match that is a folder counts as a missing file. The folder of the path then decides
    // between 3 and 2.
    if (found.empty() || !QFileInfo(QString::fromStdString(found)).isFile()) {
        QString dir = QFileInfo(path).absolutePath();
        if (findFileNoCase(dir.toStdString()).empty())
            return kShellPathNotFound;
        return kShellFileNotFound;
    }
    // The spelling found on disk is passed, not the one asked for.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(found))))
        return kShellNoAssociation;
    return kShellStarted;
}

} // namespace pd

/*
 * Gives the program folder as a cleaned path: a folder set by setProgramFolderOverride when there
 * is one, else programFolder(); an empty string clears the override.
 */
#include "ProgramFolder.h"

#include "CaseFile.h"

#include <QDir>

namespace pd {

namespace {
QString g_override;
}

QString programFolderPath()
{
    if (!g_override.isEmpty())
        return g_override;
    return QDir::cleanPath(QString::fromStdString(programFolder()));
}

void setProgramFolderOverride(const QString& folder)
{
    g_override = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

} // namespace pd

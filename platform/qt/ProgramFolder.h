#pragma once
// The program folder: the folder of the running executable, where the global
// tables, the run folders and the workbook folders live.

#include <QString>

namespace pd {

// The program folder without a trailing separator. Tests may point it at a
// copy of the program folder with setProgramFolderOverride.
QString programFolderPath();
// An empty folder removes the override.
void setProgramFolderOverride(const QString& folder);

} // namespace pd

#pragma once
// Opening a document with the desktop's default application, with results in
// the form of the Windows shell (above 32 success, 32 or less failure).

#include <QString>

namespace pd {

// Shell-style results.
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellNoAssociation = 31;
inline constexpr int kShellStarted = 42;

// Window show modes of the shell (only passed through).
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMaximized = 3;

// Opens `file` (relative names are taken in `folder`) with the desktop's
// default handler. Missing folder gives 3, missing file 2, no handler 31.
int desktopOpenDocument(const QString& file, const QString& folder);

} // namespace pd

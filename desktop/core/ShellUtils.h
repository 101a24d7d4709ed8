#pragma once
// Starting files through the shell, and copying files.

#include <QString>

#include <functional>
#include <stdexcept>

// Show modes passed to ExecuteFile.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;

// A handler gets the file, parameters, working folder and show mode and
// returns a shell-style result (above 32 success).
using TShellHandler = std::function<int(const QString& file, const QString& params, const QString& folder, int show)>;

// Starts `file` with the shell's default verb: a batch file (.bat in any case)
// goes to the batch runner, anything else to the desktop's default handler.
// Returns the handler's result; 32 or less is a failure.
int ExecuteFile(const QString& file, const QString& params, const QString& folder, int showMode);

// Replace the handlers (tests). An empty handler restores the default:
// documents go to the desktop, batch files to the batch runner BATCHRUN of the
// program folder, started detached in the given folder (the result is above 32
// when it started, 32 or less when the batch, the folder or the runner is
// missing).
void SetDocumentHandler(TShellHandler handler);
void SetBatchHandler(TShellHandler handler);

class ECopyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies `source` to `dest` byte for byte; a destination that is a folder
// takes the source's file name. Throws ECopyFileError "Cannot open file <name>"
// or "Cannot create file <name>".
void CopyFile(const QString& source, const QString& dest);

// Puts a file written beside in place only when all of it reached the disk:
// QSaveFile::commit alone puts a file in place whose last buffered write
// failed (a full disk). False: nothing was replaced, the file's error says why.
bool CommitSaveFile(class QSaveFile& file);

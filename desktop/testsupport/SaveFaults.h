#pragma once
// A save that fails in the project folder and whose undo fails too, through
// the table engine's write fault seam.

#include "DbfTable.h"
#include "GeneralUtils.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <string>

namespace savefaults {

// Set once a table of the project folder was replaced, and once the fault struck.
inline std::atomic<bool> Replaced{false}, Struck{false};

// The first write in the project folder after a table was replaced there
// fails with ENOSPC; from then on every rename there fails with EIO, so the
// undo cannot put that table back.
inline int FailAfterAReplace(pd::DbfWriteStep step, const std::string& path)
{
    if (step == pd::DbfWriteStep::Link || !QString::fromStdString(path).startsWith(ProjectFolder()))
        return 0;
    if (Struck)
        return step == pd::DbfWriteStep::Rename ? EIO : 0;
    if (step == pd::DbfWriteStep::Rename)
        Replaced = true;
    else if (Replaced && (step == pd::DbfWriteStep::Create || step == pd::DbfWriteStep::Write))
        Struck = true;
    return Struck ? ENOSPC : 0;
}

// "<table>: <write error>; the save could not be undone (cannot put back <table>: Input/output error): open the
// project again"
inline bool SaysTheSaveWasNotUndone(const QString& text)
{
    return text.contains(": No space left on device; the save could not be undone (cannot put back ") &&
           text.endsWith(": Input/output error): open the project again");
}

// "<table>: the earlier save could not be undone (cannot put back ...): open the project again"
inline bool RefusesOverAnUndoneSave(const QString& text)
{
    return text.contains(".dbf: the earlier save could not be undone (cannot put back ") &&
           text.endsWith(": Input/output error): open the project again");
}

} // namespace savefaults

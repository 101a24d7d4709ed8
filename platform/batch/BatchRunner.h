#pragma once
// Runs the batch files that the desktop program writes into a run folder.
//
// Only the lines the desktop writes are understood: "echo off", "cls", empty
// lines and "call <PROGRAM>.exe" with an optional "<file" input redirection.
// A program named in a call line is one of the suite's own console programs and
// is taken from the program folder (never from the run folder or the PATH); it
// is started directly, with no shell. The run stops at the first program that
// fails. The programs' console output goes to BATCHRUN.LOG in the run folder;
// the end status goes to BATCHRUN.STS, which is removed when a run starts, so a
// run folder without it has a run going (or none started). A run holds the
// lock of BATCHRUN.LCK (which names the runner's process id) while the runner
// or any of its programs lives: startBatchDetached takes it before the runner
// starts, and a runner started otherwise takes it itself. The programs end with
// the runner, so a runner that died without writing its status is told from one
// still running, and no run starts in a folder where a program of an earlier
// run still runs.

#include <string>
#include <vector>

namespace pd {

inline constexpr const char* kBatchLogName = "BATCHRUN.LOG";
inline constexpr const char* kBatchStatusName = "BATCHRUN.STS";
inline constexpr const char* kBatchRunnerName = "BATCHRUN";
inline constexpr const char* kBatchLockName = "BATCHRUN.LCK";
// The result of a run refused because a run still goes in its folder: the
// shell's "sharing violation", and the runner's text for it.
inline constexpr int kBatchBusyResult = 26;
inline constexpr const char* kBatchBusyText = "a program of an earlier run still runs in this folder";

struct BatchCall {
    int line = 0;          // 1-based line of the batch file
    std::string program;   // as written, without ".exe"
    std::string input;     // file for standard input, empty for none
};

struct BatchParse {
    std::vector<BatchCall> calls;
    std::string error;     // empty when every line is understood
};

// The programs a batch line may call (upper case).
const std::vector<std::string>& batchPrograms();

// The executable of `program` in the program folder: a regular file named
// "<program>.exe" or "<program>", whatever the case; empty when there is none.
// (A run folder of the same name, such as FENMAR/, is never taken for it.)
std::string findBatchProgram(const std::string& programFolder, const std::string& program);

BatchParse parseBatch(const std::string& text);

// The listing file in which a program of the suite reports why it stopped, as
// the run files name it: ZENDRIL.out for ZENDRIL, the first answer of its input
// file for VESK and FENMAR; empty for the programs that report on the console.
// A failing run names it in the log and the status.
std::string listingFileOf(const BatchCall& call, const std::string& runFolder);

struct BatchResult {
    bool ok = false;
    std::string message;   // the status text written to BATCHRUN.STS
};

// Runs `batchFile` with `runFolder` as working folder, taking programs from
// `programFolder`. Writes BATCHRUN.LOG and BATCHRUN.STS in the run folder.
// Refused, with nothing of the folder touched, while another process holds
// the run's lock.
BatchResult runBatch(const std::string& batchFile, const std::string& runFolder,
                     const std::string& programFolder);

// Reads BATCHRUN.STS of a run folder: 0 no status (running or never run),
// 1 finished well, 2 failed. `message` gets the status text.
int readBatchStatus(const std::string& runFolder, std::string* message = nullptr);

// True when the run started in `runFolder` by startBatchDetached has ended:
// its BATCHRUN.LCK is there and nobody holds its lock (neither the runner nor
// one of its programs). False while it runs, and when the folder has no lock
// file (no runner started that way).
bool batchRunnerEnded(const std::string& runFolder);

// Marks every open descriptor above standard error close-on-exec, so that the
// programs a runner starts inherit nothing but the run's lock.
void closeInheritedDescriptorsOnExec();

// Starts BATCHRUN from `programFolder` on `batchFile` in `runFolder`, detached:
// nothing waits for it. The lock of BATCHRUN.LCK is taken before the runner
// starts and held by the runner and its programs until they end. Returns a
// shell-style result: above 32 when the runner started, 2 when the batch file
// or the runner is missing, kBatchBusyResult when a run still goes in the
// folder, 0 when it could not be started.
int startBatchDetached(const std::string& batchFile, const std::string& runFolder,
                       const std::string& programFolder);

// True while a run holds the lock of the folder's BATCHRUN.LCK.
bool batchFolderBusy(const std::string& runFolder);

} // namespace pd

// BATCHRUN <batch file> [program folder]
// Runs a run folder's batch file in the current folder; see BatchRunner.h.
#include "BatchRunner.h"
#include "CaseFile.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: BATCHRUN <batch file> [program folder]\n");
        return 2;
    }
    // The programs of the batch do not inherit the lock the runner holds.
    pd::closeInheritedDescriptorsOnExec();
    std::string programFolder = argc == 3 ? argv[2] : pd::programFolder();
    pd::BatchResult r = pd::runBatch(argv[1], std::filesystem::current_path().string(), programFolder);
    if (!r.ok)
        std::fprintf(stderr, "%s\n", r.message.c_str());
    return r.ok ? 0 : 1;
}

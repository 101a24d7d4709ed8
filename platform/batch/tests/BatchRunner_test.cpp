#include "BatchRunner.h"

#include <Child.h>
#include <Scratch.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) { return pdtest::readFile(p); }

// Throws when the file cannot be written whole, so that a test that cannot
// make its files fails with the cause.
void writeFile(const fs::path& p, const std::string& text, bool executable = false)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
    if (executable)
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
}

class BatchRunnerTest : public ::testing::Test {
protected:
    fs::path root, progs, run;
    void SetUp() override
    {
        root = pdtest::scratchFolder(std::string("batch_") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        progs = root / "bin";
        run = root / "Quorvant";
        fs::create_directories(progs);
        fs::create_directories(run);
        // Stand-in programs: each appends its name and its standard input to trace.txt.
        for (const char* name : {"ZENDRIL", "VESK", "MORVIK"})
            writeFile(progs / name,
                      std::string("#!/bin/sh\necho ") + name + " >> trace.txt\ncat >> trace.txt\necho out-" +
                          name + "\n",
                      true);
        writeFile(progs / "HEXLAR", "#!/bin/sh\necho HEXLAR >> trace.txt\nexit 3\n", true);
    }
    void TearDown() override { fs::remove_all(root); }
};

} // namespace

TEST(BatchParse, AcceptsTheLinesTheDesktopWrites)
{
    const std::string flowpath = "echo off\r\ncls\r\n\r\ncall ZENDRIL.exe\r\ncall VESK.exe < VESK.pip\r\ncall MORVIK.exe\r\n";
    pd::BatchParse p = pd::parseBatch(flowpath);
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.calls.size(), 3u);
    EXPECT_EQ(p.calls[1].program, "VESK");
    EXPECT_EQ(p.calls[1].input, "VESK.pip");
    EXPECT_EQ(p.calls[1].line, 5);

    pd::BatchParse m = pd::parseBatch("echo off\ncls\ncall HEXLAR.exe\ncall FENMAR.exe <FENMAR.IN\ncall OSTRA.exe <OSTRA.IN\n");
    ASSERT_EQ(m.error, "");
    ASSERT_EQ(m.calls.size(), 3u);
    EXPECT_EQ(m.calls[1].input, "FENMAR.IN");
    EXPECT_EQ(pd::parseBatch("CALL contour.EXE\n").calls.size(), 1u);
}

TEST(BatchParse, RefusesAnythingElseNamingTheLine)
{
    const char* bad[] = {
        "del *.*",                      // not a line the desktop writes
        "call ../ZENDRIL.exe",          // a folder part
        "call /bin/sh.exe",             // a path
        "call sh.exe",                  // not one of our programs
        "call VESK.exe < ../../etc/passwd",
        "call VESK.exe & rm x",
        "call VESK.exe > out.txt",
        "call VESK",                    // no .exe
        "call VESK.exe < VESK.pip extra words",
    };
    for (const char* line : bad) {
        pd::BatchParse p = pd::parseBatch(std::string("echo off\n") + line + "\n");
        EXPECT_TRUE(p.calls.empty()) << line;
        EXPECT_NE(p.error.find("line 2"), std::string::npos) << line;
        EXPECT_NE(p.error.find(line), std::string::npos) << line;
    }
}

TEST_F(BatchRunnerTest, RunsEachProgramInTheRunFolderWithItsInput)
{
    writeFile(run / "VESK.pip", "answers\n");
    writeFile(run / "RUN.bat", "echo off\r\ncls\r\n\r\ncall ZENDRIL.exe\r\ncall vesk.exe < vesk.PIP\r\ncall MORVIK.exe\r\n");
    pd::BatchResult r = pd::runBatch((run / "RUN.bat").string(), run.string(), progs.string());
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(readAll(run / "trace.txt"), "ZENDRIL\nVESK\nanswers\nMORVIK\n");
    EXPECT_EQ(readAll(run / pd::kBatchLogName), "out-ZENDRIL\nout-VESK\nout-MORVIK\n");
    std::string msg;
    EXPECT_EQ(pd::readBatchStatus(run.string(), &msg), 1);
    EXPECT_EQ(msg, "finished");
}

TEST_F(BatchRunnerTest, StopsAtTheFirstFailingProgram)
{
    writeFile(run / "Run.BAT", "echo off\ncls\ncall HEXLAR.exe\ncall VESK.exe\n");
    pd::BatchResult r = pd::runBatch((run / "Run.BAT").string(), run.string(), progs.string());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "HEXLAR.exe failed with exit status 3");
    EXPECT_EQ(readAll(run / "trace.txt"), "HEXLAR\n"); // VESK never ran
    EXPECT_EQ(pd::readBatchStatus(run.string()), 2);
}

TEST_F(BatchRunnerTest, FailureNamesTheListingFileOfTheFailingProgram)
{
    struct Case {
        const char* program;
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"ZENDRIL", "call ZENDRIL.exe", "ZENDRIL.exe failed with exit status 1; see its listing file ZENDRIL.out"},
        {"VESK", "call VESK.exe < vesk.pip", "VESK.exe failed with exit status 1; see its listing file VESK.out"},
        {"FENMAR", "call FENMAR.exe <FENMAR.IN", "FENMAR.exe failed with exit status 1; see its listing file FENMAR.LST"},
        {"MORVIK", "call MORVIK.exe", "MORVIK.exe failed with exit status 1"}, // reports on the console
    };
    writeFile(run / "VESK.PIP", "  VESK.out\r\nVESK.btn\r\n");
    writeFile(run / "FENMAR.IN", "FENMAR.LST  listing\nFENMAR.BTN\n");
    for (const Case& c : cases) {
        writeFile(progs / c.program, "#!/bin/sh\necho console-line\nexit 1\n", true);
        writeFile(run / "RUN.BAT", std::string("echo off\r\n") + c.call + "\r\n");
        pd::BatchResult r = pd::runBatch((run / "RUN.BAT").string(), run.string(), progs.string());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(readAll(run / pd::kBatchLogName), std::string("console-line\nBATCHRUN: ") + c.message + "\n");
        std::string status;
        EXPECT_EQ(pd::readBatchStatus(run.string(), &status), 2);
        EXPECT_EQ(status, c.message);
    }
}

TEST_F(BatchRunnerTest, ReportsMissingProgramsFilesAndBadLines)
{
    struct Case { const char* batch; const char* message; };
    const Case cases[] = {
        {"call OSTRA.exe\n", "program not found: OSTRA.exe"},
        {"call VESK.exe < VESK.pip\n", "VESK.exe: cannot open input file VESK.pip"},
        {"echo off\nstart evil\n", "RUN.bat: line 2 not understood: \"start evil\""},
    };
    for (const Case& c : cases) {
        writeFile(run / "RUN.bat", c.batch);
        pd::BatchResult r = pd::runBatch((run / "RUN.bat").string(), run.string(), progs.string());
        EXPECT_FALSE(r.ok) << c.batch;
        EXPECT_EQ(r.message, c.message);
        std::string msg;
        EXPECT_EQ(pd::readBatchStatus(run.string(), &msg), 2);
        EXPECT_EQ(msg, c.message);
    }
    pd::BatchResult r = pd::runBatch((run / "NONE.bat").string(), run.string(), progs.string());
    EXPECT_FALSE(r.ok);
}

TEST_F(BatchRunnerTest, ProgramsAreFilesBesideRunFoldersOfTheSameName)
{
    // The model run folder FENMAR/ lies beside the program FENMAR.exe; contour
    // beside the folder Contour/.
    fs::create_directories(progs / "FENMAR");
    fs::create_directories(progs / "Contour");
    writeFile(progs / "FENMAR.exe", "#!/bin/sh\necho FENMAR >> trace.txt\n", true);
    writeFile(progs / "contour", "#!/bin/sh\necho contour >> trace.txt\n", true);
    EXPECT_EQ(pd::findBatchProgram(progs.string(), "fenmar"), (progs / "FENMAR.exe").string());
    EXPECT_EQ(pd::findBatchProgram(progs.string(), "CONTOUR"), (progs / "contour").string());
    EXPECT_EQ(pd::findBatchProgram(progs.string(), "OSTRA"), "");
    writeFile(run / "RUN.bat", "echo off\ncls\n\ncall FENMAR.exe\ncall CONTOUR.exe\n");
    pd::BatchResult r = pd::runBatch((run / "RUN.bat").string(), run.string(), progs.string());
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(readAll(run / "trace.txt"), "FENMAR\ncontour\n");
}

TEST_F(BatchRunnerTest, ProgramsComeOnlyFromTheProgramFolder)
{
    // A program of the same name in the run folder is never run.
    writeFile(run / "ZENDRIL", "#!/bin/sh\necho impostor >> trace.txt\n", true);
    fs::remove(progs / "ZENDRIL");
    writeFile(run / "RUN.bat", "call ZENDRIL.exe\n");
    pd::BatchResult r = pd::runBatch((run / "RUN.bat").string(), run.string(), progs.string());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(fs::exists(run / "trace.txt"));
}

TEST_F(BatchRunnerTest, StartsDetachedAndLeavesItsStatus)
{
    fs::copy_file(BATCHRUN_EXE, progs / pd::kBatchRunnerName);
    writeFile(run / "RUN.bat", "echo off\ncall ZENDRIL.exe\n");
    fs::remove(run / pd::kBatchStatusName);
    EXPECT_GT(pd::startBatchDetached((run / "run.BAT").string(), run.string(), progs.string()), 32);
    int status = 0;
    for (int i = 0; i < 200 && status == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        status = pd::readBatchStatus(run.string());
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(readAll(run / "trace.txt"), "ZENDRIL\n");

    EXPECT_LE(pd::startBatchDetached((run / "MISSING.bat").string(), run.string(), progs.string()), 32);
    EXPECT_LE(pd::startBatchDetached((run / "RUN.bat").string(), (root / "nofolder").string(), progs.string()), 32);
    fs::remove(progs / pd::kBatchRunnerName);
    EXPECT_LE(pd::startBatchDetached((run / "RUN.bat").string(), run.string(), progs.string()), 32);
}

namespace {

bool processGone(int pid)
{
    for (int i = 0; i < 400; ++i) {
        if (::kill(pid, 0) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

} // namespace

// The runner killed while its program runs: the program ends with it, and the
// run counts as ended only once both are gone. Meanwhile no other run starts in
// the folder, neither detached nor by hand, and nothing of the folder changes.
TEST_F(BatchRunnerTest, KilledRunnerTakesItsProgramAlongAndTheFolderStaysBusyUntilThen)
{
    fs::copy_file(BATCHRUN_EXE, progs / pd::kBatchRunnerName);
    // A program that waits: it notes its process id, then sleeps.
    writeFile(progs / "VESK", "#!/bin/sh\necho $$ > vesk.pid\nexec sleep 30\n", true);
    writeFile(run / "RUN.bat", "echo off\ncall VESK.exe\n");
    writeFile(run / "SECOND.bat", "echo off\ncall ZENDRIL.exe\n");
    EXPECT_FALSE(pd::batchRunnerEnded(run.string())); // no runner started yet
    EXPECT_FALSE(pd::batchFolderBusy(run.string()));
    ASSERT_GT(pd::startBatchDetached((run / "RUN.bat").string(), run.string(), progs.string()), 32);
    // The lock is in place once the start returns; it names the runner.
    ASSERT_TRUE(fs::exists(run / pd::kBatchLockName));
    const int runner = std::atoi(readAll(run / pd::kBatchLockName).c_str());
    ASSERT_GT(runner, 1);
    // The shell makes the file before it writes the number: wait for the line.
    for (int i = 0; i < 400 && readAll(run / "vesk.pid").find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const int program = std::atoi(readAll(run / "vesk.pid").c_str());
    ASSERT_GT(program, 1);
    EXPECT_FALSE(pd::batchRunnerEnded(run.string()));
    EXPECT_TRUE(pd::batchFolderBusy(run.string()));
    EXPECT_EQ(pd::readBatchStatus(run.string()), 0);

    // A second run in the busy folder is refused and touches nothing.
    writeFile(run / pd::kBatchStatusName, "OK\nearlier\n");
    const std::string log = readAll(run / pd::kBatchLogName);
    EXPECT_EQ(pd::startBatchDetached((run / "SECOND.bat").string(), run.string(), progs.string()),
              pd::kBatchBusyResult);
    const pd::BatchResult byHand = pd::runBatch((run / "SECOND.bat").string(), run.string(), progs.string());
    EXPECT_FALSE(byHand.ok);
    EXPECT_EQ(byHand.message, pd::kBatchBusyText);
    EXPECT_FALSE(fs::exists(run / "trace.txt"));
    EXPECT_EQ(readAll(run / pd::kBatchStatusName), "OK\nearlier\n");
    EXPECT_EQ(readAll(run / pd::kBatchLogName), log);
    fs::remove(run / pd::kBatchStatusName);

    // The runner killed: its program goes too, then the run has ended.
    ASSERT_EQ(::kill(runner, SIGKILL), 0);
    const bool programGone = processGone(program);
    if (!programGone)
        ::kill(program, SIGKILL);
    EXPECT_TRUE(programGone);
    bool ended = false;
    for (int i = 0; i < 400 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ended = pd::batchRunnerEnded(run.string());
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(pd::batchFolderBusy(run.string()));
    EXPECT_EQ(pd::readBatchStatus(run.string()), 0);

    // The folder takes a run again, on the same lock file.
    ASSERT_GT(pd::startBatchDetached((run / "SECOND.bat").string(), run.string(), progs.string()), 32);
    int status = 0;
    for (int i = 0; i < 400 && status == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        status = pd::readBatchStatus(run.string());
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(readAll(run / "trace.txt"), "ZENDRIL\n");
}

// A runner started by hand takes the run's lock itself: its programs hold it
// and a detached start waits for them.
TEST_F(BatchRunnerTest, RunnerStartedByHandHoldsTheLockForItsPrograms)
{
    writeFile(progs / "VESK", "#!/bin/sh\ntouch started\nwhile [ ! -e go ]; do sleep 0.05; done\n", true);
    writeFile(run / "RUN.bat", "call VESK.exe\n");
    std::thread byHand([this] { pd::runBatch((run / "RUN.bat").string(), run.string(), progs.string()); });
    // However the test ends, the program is let go and the runner waited for.
    struct LetGo {
        const fs::path go;
        std::thread& runner;
        ~LetGo()
        {
            if (!runner.joinable())
                return;
            std::ofstream touch(go);
            runner.join();
        }
    } letGo{run / "go", byHand};
    for (int i = 0; i < 400 && !fs::exists(run / "started"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(pd::batchFolderBusy(run.string()));
    fs::copy_file(BATCHRUN_EXE, progs / pd::kBatchRunnerName);
    EXPECT_EQ(pd::startBatchDetached((run / "RUN.bat").string(), run.string(), progs.string()),
              pd::kBatchBusyResult);
    writeFile(run / "go", "");
    byHand.join();
    EXPECT_FALSE(pd::batchFolderBusy(run.string()));
    EXPECT_EQ(pd::readBatchStatus(run.string()), 1);
}

namespace {

// The status of a run whose disk is full.
class BatchStatusOnAFullDisk : public BatchRunnerTest {
protected:
    static constexpr int kNoTmpfs = 77;

    // Runs `body` in a child with a tmpfs of 64 KB of its own on `at` (a
    // private mount namespace: the mount ends with the child). How the child
    // ended, or "no tmpfs" where none can be mounted (not root).
    static std::string onSmallDisk(const fs::path& at, const std::function<void()>& body)
    {
        fs::create_directories(at);
        const pid_t pid = pdtest::forkChild([&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0)
                ::_exit(kNoTmpfs);
            body();
        });
        if (pid < 0)
            return "not forked";
        const std::string end = pdtest::waitChild(pid);
        return end == "exit " + std::to_string(kNoTmpfs) ? "no tmpfs" : end;
    }
};

} // namespace

// A good run whose program filled the disk still leaves its status whole; on a
// disk full before the run the runner tells that the status could not be
// written, and leaves no status that says anything else.
TEST_F(BatchStatusOnAFullDisk, GoodRunLeavesItsStatusOrTellsWhyItCannot)
{
    // Fills the rest of the disk and ends well.
    writeFile(progs / "HEXLAR", "#!/bin/sh\nhead -c 1048576 /dev/zero > fill.dat 2>/dev/null\nexit 0\n", true);
    struct Case {
        const char* what;
        bool fullBefore;
    };
    for (const Case c : {Case{"filled by the run", false}, Case{"full before the run", true}}) {
        SCOPED_TRACE(c.what);
        const fs::path small = root / (std::string("small ") + (c.fullBefore ? "full" : "filled"));
        const std::string end = onSmallDisk(small, [&] {
            const fs::path folder = small / "Quorvant";
            fs::create_directories(folder);
            writeFile(folder / "RUN.bat", "echo off\r\ncall HEXLAR.exe\r\n");
            if (c.fullBefore) {
                std::ofstream(small / "before.dat", std::ios::binary) << std::string(1 << 20, 'x');
                EXPECT_LT(fs::file_size(small / "before.dat"), 1u << 20);
            }
            const pd::BatchResult r = pd::runBatch((folder / "RUN.bat").string(), folder.string(), progs.string());
            if (!c.fullBefore) {
                ASSERT_TRUE(fs::exists(folder / "fill.dat")) << r.message;
                EXPECT_LT(fs::file_size(folder / "fill.dat"), 1u << 20); // the disk was full
            }
            std::string message;
            const int status = fs::is_regular_file(fs::symlink_status(folder / pd::kBatchStatusName))
                                   ? pd::readBatchStatus(folder.string(), &message)
                                   : -1;
            if (c.fullBefore) {
                EXPECT_FALSE(r.ok);
                EXPECT_EQ(r.message, "finished; cannot write BATCHRUN.STS: No space left on device");
                EXPECT_EQ(status, -1) << message;
            } else {
                EXPECT_TRUE(r.ok) << r.message;
                EXPECT_EQ(r.message, "finished");
                EXPECT_EQ(status, 1);
                EXPECT_EQ(message, "finished");
            }
            EXPECT_FALSE(fs::exists(folder / "BATCHRUN.STS.tmp"));
        });
        if (end == "no tmpfs")
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        EXPECT_EQ(end, "exit 0");
    }
}

// The same without a small disk: the status file beside refuses every byte.
TEST_F(BatchStatusOnAFullDisk, StatusTheDiskRefusesIsToldAndNoneIsLeft)
{
    ASSERT_TRUE(fs::exists("/dev/full")) << "no /dev/full on this machine";
    writeFile(run / "RUN.bat", "echo off\ncall ZENDRIL.exe\n");
    fs::create_symlink("/dev/full", run / "BATCHRUN.STS.tmp");
    const pd::BatchResult r = pd::runBatch((run / "RUN.bat").string(), run.string(), progs.string());
    EXPECT_EQ(readAll(run / "trace.txt"), "ZENDRIL\n") << r.message;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "finished; cannot write BATCHRUN.STS: No space left on device");
    EXPECT_FALSE(fs::exists(fs::symlink_status(run / pd::kBatchStatusName)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(run / "BATCHRUN.STS.tmp")));
}

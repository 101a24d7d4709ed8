/*
 * Runs a run folder's batch file: parseBatch turns each line into a call of one of the known
 * programs, and runBatch runs the calls in order, each in a forked child with its input file as
 * standard input and the log as output, stopping at the first failure. A run is guarded by an
 * exclusive flock on the folder's lock file, taken before the folder is touched; each program
 * inherits the locked descriptor, so the lock stays held while any of them lives.
 * startBatchDetached takes the lock itself and hands it across exec to a double-forked runner,
 * where holdRunLock finds it among the open descriptors. The status goes to a temporary file whose
 * room is reserved at start and which is renamed into place only when whole; runLockState and
 * readBatchStatus let other processes ask about a run.
 */
#include "BatchRunner.h"
#include "CaseFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pd {
namespace {

// Folds byte by byte; the unsigned char cast keeps bytes above 127 from reaching toupper as
// negative values.
std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Empty or all-space input gives an empty string; the carriage return of a CRLF line counts as
// space, so "  A.exe\r" gives "A.exe".
std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// A plain file name: no folder part, nothing a shell or the file system would read specially.
bool isPlainName(const std::string& s)
{
    // "." and ".." pass the character test but name the folder itself or its parent, so they are
    // refused first.
    if (s.empty() || s == "." || s == "..")
        return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.';
    });
}

// The part after the first '<' must be one plain name, so "VESK.exe < a b" or a second '<' fails.
// Without '<' the whole text must end in ".exe": "VESK.exe > out.txt" gives the name "VESK > out",
// which is not a known program.
bool parseCall(const std::string& rest, BatchCall& call)
{
    // rest: "<NAME>.exe", optionally followed by "<file" or "< file".
    std::string prog = rest, input;
    size_t lt = rest.find('<');
    if (lt != std::string::npos) {
        prog = trim(rest.substr(0, lt));
        input = trim(rest.substr(lt + 1));
        if (!isPlainName(input))
            return false;
    }
    // At least five characters, so ".exe" alone, with an empty name, is refused.
    if (prog.size() < 5 || upper(prog.substr(prog.size() - 4)) != ".EXE")
        return false;
    std::string name = prog.substr(0, prog.size() - 4);
    const auto& known = batchPrograms();
    if (std::find(known.begin(), known.end(), upper(name)) == known.end())
        return false;
    call.program = name;
    call.input = input;
    return true;
}

// Writes all of `text` at `offset`; false with errno set when the disk took less.
bool writeAllAt(int fd, const std::string& text, off_t offset)
{
    // Retries short writes and EINTR; a write of zero bytes sets ENOSPC so the caller's strerror
    // still names a cause.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// BATCHRUN.STS, written beside (BATCHRUN.STS.tmp) and renamed into place only
// when whole. Its room is taken when the run starts, so that a run whose
// programs fill the disk still leaves its status.
class StatusFile {
public:
    // The reserved spaces take the file's blocks while the disk still has room; a failure here is
    // ignored, because write reopens the file.
    explicit StatusFile(const fs::path& file) : file_(file), tmp_(fs::path(file) += ".tmp")
    {
        fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            (void)writeAllAt(fd_, std::string(kRoom, ' '), 0);
    }
    ~StatusFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StatusFile(const StatusFile&) = delete;
    StatusFile& operator=(const StatusFile&) = delete;

    // Empty, or why the status could not be written (nothing is left then).
    std::string write(const std::string& text)
    {
        if (fd_ < 0)
            fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0)
            return std::strerror(errno);
        // ftruncate cuts off the reserved spaces past the text: "OK\nfinished\n" leaves a 12-byte
        // file.
        bool whole = writeAllAt(fd_, text, 0) && ::ftruncate(fd_, off_t(text.size())) == 0;
        int err = whole ? 0 : errno;
        // A close error counts only when the writes succeeded, so errno of the first failure is
        // the one reported.
        if (::close(fd_) != 0 && whole) {
            whole = false;
            err = errno;
        }
        fd_ = -1;
        // rename replaces the status in one step, so a reader finds either no status or a whole
        // one.
        if (whole && ::rename(tmp_.c_str(), file_.c_str()) != 0) {
            whole = false;
            err = errno;
        }
        if (whole)
            return {};
        ::unlink(tmp_.c_str());
        return std::strerror(err);
    }

private:
    static constexpr std::size_t kRoom = 4096;
    fs::path file_, tmp_;
    int fd_ = -1;
};

// A status that cannot be written turns even a good run into a failure, e.g. "finished; cannot
// write BATCHRUN.STS: No space left on device".
BatchResult finish(StatusFile& status, bool ok, const std::string& message)
{
    const std::string why = status.write(std::string(ok ? "OK" : "FAILED") + "\n" + message + "\n");
    if (!why.empty())
        return {false, message + "; cannot write " + kBatchStatusName + ": " + why};
    return {ok, message};
}

// Runs one program with stdin from `input` (or /dev/null) and output to the log.
// The program holds the run's lock `lockFd` too, and is killed when the runner
// dies. Returns the exit status, or 128 + signal, or -1 when it could not be started.
int runProgram(const std::string& exe, const fs::path& runFolder, const std::string& input,
               int logFd, int lockFd, std::string& why)
{
    int inFd = -1;
    if (!input.empty()) {
        std::string in = resolveFileNoCase((runFolder / input).string());
        inFd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
        if (inFd < 0) {
            why = "cannot open input file " + input;
            return -1;
        }
    } else {
        inFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    // Taken before fork so the child can tell, through getppid, whether it was already reparented
    // before prctl took effect.
    const pid_t runner = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        why = std::string("cannot start: ") + std::strerror(errno);
        if (inFd >= 0)
            ::close(inFd);
        return -1;
    }
    if (pid == 0) {
        // Ends with the runner; a runner already gone leaves no program behind.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != runner)
            _exit(126);
        // Clearing close-on-exec in the child only lets the program keep the run's lock while the
        // runner's own copy still closes on its execs.
        if (lockFd >= 0)
            ::fcntl(lockFd, F_SETFD, 0);
        if (::chdir(runFolder.c_str()) != 0)
            _exit(126);
        // dup2 leaves the new descriptors 0, 1 and 2 without close-on-exec, so they survive execv
        // while the originals close.
        if (inFd >= 0)
            ::dup2(inFd, 0);
        ::dup2(logFd, 1);
        ::dup2(logFd, 2);
        char* const argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        ::execv(exe.c_str(), argv);
        // The parent reads 127 as "cannot start", so a program that itself exits with 127 is
        // reported the same way.
        _exit(127);
    }
    if (inFd >= 0)
        ::close(inFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            why = "lost the program";
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 127) {
            why = "cannot start";
            return -1;
        }
        return WEXITSTATUS(status);
    }
    // A program killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// The first word of the first line of a run file in the run folder, or empty.
std::string firstAnswer(const fs::path& runFolder, const std::string& file)
{
    // With "FENMAR.LST  listing" as first line the answer is "FENMAR.LST"; no input file, a
    // missing file or an empty first line give empty.
    if (file.empty())
        return {};
    std::ifstream in(resolveFileNoCase((runFolder / file).string()), std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return {};
    line = trim(line);
    return line.substr(0, line.find_first_of(" \t"));
}

// Appends a line of the runner's own to the log.
void logLine(int logFd, const std::string& text)
{
    // The log descriptor shares its offset with the programs' dup2 copies, so this line lands
    // after their output; write errors drop the line silently.
    const std::string line = "BATCHRUN: " + text + "\n";
    for (std::size_t done = 0; done < line.size();) {
        ssize_t n = ::write(logFd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}


// Device and inode identify the lock file whichever path or descriptor reached it.
bool sameFile(int fd, const struct stat& file)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// The descriptor of this process that holds the lock of `lockName`: one
// inherited from the starter, or one opened and locked here. -1 when another
// process holds the lock.
int holdRunLock(const std::string& lockName)
{
    // An inherited descriptor on the lock file already holds the exclusive lock, and flock on it
    // succeeds again; a descriptor whose lock another holder owns fails and is skipped.
    // Descriptors 0 to 2 are never taken.
    struct stat file;
    if (::stat(lockName.c_str(), &file) == 0) {
        std::error_code ec;
        for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            char* rest = nullptr;
            const long fd = std::strtol(name.c_str(), &rest, 10);
            if (rest && *rest == '\0' && fd > 2 && sameFile(int(fd), file)
                && ::flock(int(fd), LOCK_EX | LOCK_NB) == 0)
                return int(fd);
        }
    }
    // O_CREAT makes the lock file on a folder's first run; LOCK_NB refuses the run instead of
    // waiting.
    int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// VESK and FENMAR name their listing in the first word of their input file; a call without input
// gives empty.
std::string listingFileOf(const BatchCall& call, const std::string& runFolder)
{
    const std::string program = upper(call.program);
    if (program == "ZENDRIL")
        return "ZENDRIL.out";
    if (program == "VESK" || program == "FENMAR")
        return firstAnswer(runFolder, call.input);
    return {};
}

const std::vector<std::string>& batchPrograms()
{
    // Upper case, because parseCall compares the upper-cased name against these.
    static const std::vector<std::string> names = {"HEXLAR", "FENMAR", "OSTRA", "ZENDRIL",
                                                   "VESK",   "MORVIK", "CONTOUR"};
    return names;
}

// "<NAME>.EXE" in any case is tried before the bare name, and only regular files count, so a
// folder such as FENMAR/ is passed over. Several case variants of one name are sorted and the
// first taken, so the choice does not depend on directory order; a folder that cannot be listed
// gives empty.
std::string findBatchProgram(const std::string& programFolder, const std::string& program)
{
    std::error_code ec;
    const std::string wanted[] = {upper(program) + ".EXE", upper(program)};
    for (const std::string& name : wanted) {
        std::vector<std::string> hits;
        for (fs::directory_iterator it(programFolder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fec;
            if (upper(it->path().filename().string()) == name && fs::is_regular_file(it->path(), fec))
                hits.push_back(it->path().string());
        }
        if (!hits.empty()) {
            std::sort(hits.begin(), hits.end());
            return hits.front();
        }
    }
    return {};
}

// Line numbers count every line, skipped ones included. The first line not understood clears the
// calls, so a partly understood batch runs nothing.
BatchParse parseBatch(const std::string& text)
{
    BatchParse result;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        std::string up = upper(line);
        if (line.empty() || up == "ECHO OFF" || up == "CLS")
            continue;
        BatchCall call;
        call.line = lineNo;
        if (up.rfind("CALL ", 0) == 0 && parseCall(trim(line.substr(5)), call)) {
            result.calls.push_back(call);
            continue;
        }
        result.error = "line " + std::to_string(lineNo) + " not understood: \"" + line + "\"";
        result.calls.clear();
        return result;
    }
    return result;
}

// The lock comes first, so a refused run removes and writes nothing; the old status is removed
// only then, and while the run goes readBatchStatus gives 0.
BatchResult runBatch(const std::string& batchFile, const std::string& runFolderName,
                     const std::string& programFolder)
{
    fs::path runFolder(runFolderName);
    // Nothing of a run that still goes in this folder is touched.
    const std::string lockName = resolveFileNoCase((runFolder / kBatchLockName).string());
    const int lockFd = holdRunLock(lockName);
    if (lockFd < 0)
        return {false, kBatchBusyText};
    // Closes the descriptor on every return; the programs have all been waited for by then.
    struct LockCloser {
        int fd;
        ~LockCloser() { ::close(fd); }
    } lockCloser{lockFd};
    std::error_code ec;
    fs::remove(runFolder / kBatchStatusName, ec);
    StatusFile status(runFolder / kBatchStatusName);

    // Tried as given first, then relative to the run folder.
    std::string batchPath = findFileNoCase(batchFile);
    if (batchPath.empty() && fs::path(batchFile).is_relative())
        batchPath = findFileNoCase((runFolder / batchFile).string());
    std::ifstream bin(batchPath, std::ios::binary);
    if (batchPath.empty() || !bin)
        return finish(status, false, "batch file not found: " + batchFile);
    std::stringstream text;
    text << bin.rdbuf();

    BatchParse parsed = parseBatch(text.str());
    if (!parsed.error.empty())
        return finish(status, false, fs::path(batchFile).filename().string() + ": " + parsed.error);

    std::string logPath = (runFolder / kBatchLogName).string();
    // Truncated for each run; close-on-exec, so the programs get it only through dup2 onto 1 and
    // 2.
    int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd < 0)
        return finish(status, false, "cannot create " + logPath);

    for (const BatchCall& call : parsed.calls) {
        std::string exe = findBatchProgram(programFolder, call.program);
        if (exe.empty()) {
            ::close(logFd);
            return finish(status, false, "program not found: " + call.program + ".exe");
        }
        std::string why;
        int rc = runProgram(exe, runFolder, call.input, logFd, lockFd, why);
        if (rc != 0) {
            // Only a real exit status points to the listing file; a program that could not start
            // wrote none.
            std::string message = rc < 0 ? call.program + ".exe: " + why
                                         : call.program + ".exe failed with exit status " + std::to_string(rc);
            const std::string listing = listingFileOf(call, runFolder.string());
            if (rc > 0 && !listing.empty())
                message += "; see its listing file " + listing;
            logLine(logFd, message);
            ::close(logFd);
            return finish(status, false, message);
        }
    }
    ::close(logFd);
    return finish(status, true, "finished");
}

// No status file gives 0; a first line of "OK" gives 1, and any other content, an empty file
// included, gives 2. The message is the second line.
int readBatchStatus(const std::string& runFolder, std::string* message)
{
    std::ifstream in(fs::path(runFolder) / kBatchStatusName);
    if (!in)
        return 0;
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    if (message)
        *message = second;
    return trim(first) == "OK" ? 1 : 2;
}

namespace {
// The run lock of a folder: -1 none (no file, or it cannot be read), 0 free, 1 held.
int runLockState(const std::string& runFolder)
{
    // Opened read-only and without O_CREAT, so the probe never makes a lock file; a shared lock
    // fails only while an exclusive one is held, and closing drops the probe's lock at once.
    const std::string lockName = findFileNoCase((fs::path(runFolder) / kBatchLockName).string());
    if (lockName.empty())
        return -1;
    int fd = ::open(lockName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held ? 1 : 0;
}
} // namespace

// A folder without a lock file gives -1 here, so false.
bool batchRunnerEnded(const std::string& runFolder)
{
    return runLockState(runFolder) == 0;
}

// Collected before changing flags; the listing's own directory descriptor is in the list but
// closed by then, so its fcntl fails and it is skipped.
void closeInheritedDescriptorsOnExec()
{
    std::error_code ec;
    std::vector<int> fds;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        char* rest = nullptr;
        const long fd = std::strtol(name.c_str(), &rest, 10);
        if (rest && *rest == '\0' && fd > 2)
            fds.push_back(static_cast<int>(fd));
    }
    for (int fd : fds) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

int startBatchDetached(const std::string& batchFile, const std::string& runFolder,
                       const std::string& programFolder)
{
    // Returns 2 before the lock is taken, so a missing runner or batch file leaves the lock file
    // untouched.
    std::string runner = findFileNoCase((fs::path(programFolder) / kBatchRunnerName).string());
    std::string batch = findFileNoCase(batchFile);
    std::error_code ec;
    if (runner.empty() || batch.empty() || !fs::is_directory(runFolder, ec))
        return 2;

    // The run's lock is taken here, before anything starts, on the lock file
    // the earlier runs used; the runner and its programs inherit it.
    const std::string lockName = resolveFileNoCase((fs::path(runFolder) / kBatchLockName).string());
    const int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0)
        return 0;
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        return kBatchBusyResult;
    }

    // A pipe closed on exec tells whether the runner really started.
    int fds[2];
    // Both ends close on exec: a successful exec closes the grandchild's write end, giving the
    // parent end-of-file; a failure sends one byte.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ::close(lockFd);
        return 0;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        ::close(lockFd);
        return 0;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::setsid();
        pid_t grandchild = ::fork(); // the runner is nobody's child: no zombie is left
        // The middle child exits at once, so the waitpid below returns soon and the runner is
        // reparented.
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        if (::chdir(runFolder.c_str()) != 0) {
            char c = 'd';
            (void)!::write(fds[1], &c, 1);
            _exit(1);
        }
        // The lock file names the runner; its descriptor stays open through exec.
        const std::string pidText = std::to_string(::getpid()) + "\n";
        // exec keeps the process id, so the number written is the runner's; truncating first
        // removes a longer earlier number.
        if (::ftruncate(lockFd, 0) == 0)
            (void)!::pwrite(lockFd, pidText.data(), pidText.size(), 0);
        ::fcntl(lockFd, F_SETFD, 0);
        // Standard streams on /dev/null, so the runner keeps none of the caller's.
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        const std::string progDir = programFolder;
        char* const argv[] = {const_cast<char*>(runner.c_str()), const_cast<char*>(batch.c_str()),
                              const_cast<char*>(progDir.c_str()), nullptr};
        ::execv(runner.c_str(), argv);
        char c = 'e';
        (void)!::write(fds[1], &c, 1);
        _exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    char c;
    ssize_t n;
    do {
        n = ::read(fds[0], &c, 1);
    } while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    // The runner holds the lock from here on; this process lets go of it.
    ::close(lockFd);
    // A byte from the grandchild, or a middle child that could not fork, means nothing started.
    if (n > 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    // Any value above 32 means the runner started.
    return 42;
}

// True only when the probe is refused; a folder without a lock file is not busy.
bool batchFolderBusy(const std::string& runFolder)
{
    return runLockState(runFolder) == 1;
}

} // namespace pd

// KALDORIN's start-up against a bare Qt Widgets main window: the time from
// starting the process to the end of the first paint of its main window, on
// the offscreen platform. Both programs are built beside this one with a
// probe that prints the clock at that paint and ends the process. Each run
// starts the two programs in turn, `launches` times each, after one unmeasured
// start of each; it prints the minimum and median of both, the ratio of the
// medians, and the medians of the processor time each process used.
//   desktop/bench/startup.sh, or build/bench/startup_bench [runs] [launches]
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Startup {
    double wallMs = -1; // from the start to the end of the first paint; negative when it failed
    double cpuMs = -1;  // processor time (user and system) the process used until then
};

// Starts `program` and reads the clock it prints at its first paint.
Startup startup(const std::string& program)
{
    Startup result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    // The offscreen platform's notes ("does not support raise()") stay out of the figures.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const long long start = nowNs();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(rc));
        return result;
    }
    std::string text;
    char buf[64];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const long long painted = std::atoll(text.c_str());
    if (painted <= start) {
        std::fprintf(stderr, "%s reported no first paint\n", program.c_str());
        return result;
    }
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    result.wallMs = static_cast<double>(painted - start) / 1e6;
    result.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return result;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string folderOf(const char* path)
{
    std::string p = path;
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int launches = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const std::string folder = folderOf(argv[0]);
    const std::string kaldorin = folder + "/kaldorin_startup_probe";
    const std::string bare = folder + "/bare_startup_probe";

    // The offscreen platform, private settings and runtime folders.
    char scratch[] = "/tmp/startup-bench.XXXXXX";
    if (!mkdtemp(scratch)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string runtime = std::string(scratch) + "/runtime", config = std::string(scratch) + "/config";
    mkdir(runtime.c_str(), 0700);
    mkdir(config.c_str(), 0700);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    int failed = 0;
    if (startup(kaldorin).wallMs < 0 || startup(bare).wallMs < 0)
        failed = 1;
    std::printf("start to the end of the first paint of the main window, offscreen, %d launches of each per run\n",
                launches);
    std::printf("      wall time (ms)                                processor time (ms)\n");
    std::printf("run   KALDORIN min median   bare min median   ratio    KALDORIN median   bare median   ratio\n");
    for (int run = 1; run <= runs && !failed; ++run) {
        std::vector<double> ours, peer, oursCpu, peerCpu;
        for (int i = 0; i < launches; ++i) {
            const Startup a = startup(kaldorin), b = startup(bare);
            if (a.wallMs < 0 || b.wallMs < 0) {
                failed = 1;
                break;
            }
            ours.push_back(a.wallMs);
            peer.push_back(b.wallMs);
            oursCpu.push_back(a.cpuMs);
            peerCpu.push_back(b.cpuMs);
        }
        if (failed)
            break;
        const double mo = median(ours), mp = median(peer), co = median(oursCpu), cp = median(peerCpu);
        std::printf("%3d   %12.1f %6.1f   %8.1f %6.1f   %5.2fx   %15.1f   %11.1f   %5.2fx\n", run,
                    *std::min_element(ours.begin(), ours.end()), mo, *std::min_element(peer.begin(), peer.end()), mp,
                    mo / mp, co, cp, co / cp);
        std::fflush(stdout);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    if (ec)
        std::fprintf(stderr, "could not remove %s\n", scratch);
    return failed;
}

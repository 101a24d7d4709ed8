#include "Child.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the guard from this process with `args`, its output into `out`;
// returns how it ended ("exit <code>").
std::string runGuard(const std::vector<std::string>& args, const fs::path& out)
{
    const pid_t pid = pdtest::forkChild([&] {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0)
            ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(PD_BUILD_GUARD_EXE)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(PD_BUILD_GUARD_EXE, argv.data());
        ::_exit(127);
    });
    if (pid < 0)
        return "not started";
    return pdtest::waitChild(pid);
}

// The guard compares only with the state its own ctest run (its parent
// process) recorded: a state an earlier run left is not used, and a state is
// used once. Without one it says so and ends with the skip code.
TEST(BuildGuard, ComparesOnlyWithTheStateOfItsOwnRun)
{
    const fs::path root = pdtest::scratchFolder("build_guard");
    const fs::path guarded = root / "bin", state = root / "state" / "build-folders.state", out = root / "out.txt";
    fs::create_directories(guarded);
    pdtest::writeFile(guarded / "KALDORIN", "program");
    const auto record = [&] { return runGuard({"record", state.string(), guarded.string()}, out); };
    const auto compare = [&] { return runGuard({"compare", state.string(), guarded.string()}, out); };
    const std::string skipped = "exit " + std::to_string(PD_TEST_SKIP_CODE);

    // An earlier run (another process) recorded; the build relinked since.
    const pid_t earlier = pdtest::forkChild([&] { ::_exit(record() == "exit 0" ? 0 : 1); });
    ASSERT_EQ(pdtest::waitChild(earlier), "exit 0");
    pdtest::writeFile(guarded / "KALDORIN.new", "relinked");
    fs::rename(guarded / "KALDORIN.new", guarded / "KALDORIN");
    EXPECT_EQ(compare(), skipped) << pdtest::readFile(out);
    EXPECT_NE(pdtest::readFile(out).find("nothing compared"), std::string::npos) << pdtest::readFile(out);

    // This run's own state: unchanged passes, a change fails and is named.
    ASSERT_EQ(record(), "exit 0") << pdtest::readFile(out);
    EXPECT_EQ(compare(), "exit 0") << pdtest::readFile(out);
    ASSERT_EQ(record(), "exit 0") << pdtest::readFile(out);
    pdtest::writeFile(guarded / "added", "");
    EXPECT_EQ(compare(), "exit 1") << pdtest::readFile(out);
    EXPECT_NE(pdtest::readFile(out).find(guarded.string() + "/added"), std::string::npos) << pdtest::readFile(out);
    // Used once: compared again, there is nothing of this run to compare with.
    EXPECT_EQ(compare(), skipped) << pdtest::readFile(out);
}

} // namespace

#pragma once
// Forked children of the tests. A child never returns into the test
// framework: it would run the remaining tests a second time, in the child.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pdtest {

// Exit codes of a child whose body did not end it itself.
constexpr int kChildFailed = 121; // the body returned after a failure of its own (a failed ASSERT)
constexpr int kChildThrew = 122;  // an exception left the body

namespace detail {

inline int failedParts()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return 0;
    int n = 0;
    for (int i = 0; i < info->result()->total_part_count(); ++i)
        n += info->result()->GetTestPartResult(i).failed() ? 1 : 0;
    return n;
}

} // namespace detail

// Forks a child that runs `body` and always ends with _exit: with the code
// the body passes to _exit itself, 0 when it returns, kChildFailed when it
// returns after a failure, kChildThrew when it throws. A failure of the
// child shows only in its exit status: a body whose failures matter returns
// rather than calling _exit(0), and the parent checks how it ended (waitChild).
// Returns the child's id to the parent (-1 when fork failed), which waits
// for it.
inline pid_t forkChild(const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    int code = kChildThrew;
    try {
        const int before = detail::failedParts();
        body();
        code = detail::failedParts() > before ? kChildFailed : 0;
    } catch (...) {
        code = kChildThrew;
    }
    ::_exit(code);
}

// Waits for the child and tells how it ended, "exit <code>" or "signal <n>",
// for a comparison whose failure says it.
inline std::string waitChild(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return "not waited for";
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "stopped";
}

} // namespace pdtest

#pragma once
// Forked children of the tests. A child never returns into the test
// framework: it would run the remaining tests a second time, in the child.

#include <gtest/gtest.h>

#include <functional>

#include <sys/types.h>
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
// returns after a failure, kChildThrew when it throws. Returns the child's
// id to the parent (-1 when fork failed), which waits for it.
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

} // namespace pdtest

#pragma once
// A disk that fills part-way through a file, for one process: while a
// FileSizeLimit lives, no write of this process takes a file past `bytes`
// (the write that would is cut there, the next one fails with EFBIG, as on a
// full disk) and the signal such a write raises is ignored.

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

namespace pdtest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0)
            return;
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = old_.rlim_max == RLIM_INFINITY ? bytes : std::min(bytes, old_.rlim_max);
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (set_)
            ::setrlimit(RLIMIT_FSIZE, &old_);
        if (oldSignal_ != SIG_ERR)
            std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set (the test then fails with that).
    bool set() const { return set_; }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_ERR;
    bool set_ = false;
};

} // namespace pdtest

#pragma once
// A large work array of a program run, zero-filled. Its pages are given by the
// system as they are first touched (never written all at once), and in large
// pages where the system offers them: a run that fills a few megabytes of a
// big array takes a handful of page faults instead of thousands.

#include <cstddef>
#include <new>
#include <type_traits>

namespace cio {

namespace detail {
// n bytes of zeros; throws std::bad_alloc. Freed with freeZeroed(p, n).
void* allocZeroed(std::size_t n);
void freeZeroed(void* p, std::size_t n) noexcept;
} // namespace detail

template <class T>
class WorkArray {
    static_assert(std::is_trivial_v<T>, "a work array holds plain numbers");

public:
    WorkArray() = default;
    explicit WorkArray(std::size_t n) { assign(n); }
    ~WorkArray() { reset(); }
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;

    // n zeros in place of what it held.
    void assign(std::size_t n)
    {
        reset();
        if (n > 0) {
            if (n > std::size_t(-1) / sizeof(T))
                throw std::bad_alloc();
            p_ = static_cast<T*>(detail::allocZeroed(n * sizeof(T)));
            n_ = n;
        }
    }
    void reset() noexcept
    {
        if (p_)
            detail::freeZeroed(p_, n_ * sizeof(T));
        p_ = nullptr;
        n_ = 0;
    }

    T* data() { return p_; }
    const T* data() const { return p_; }
    std::size_t size() const { return n_; }
    T& operator[](std::size_t i) { return p_[i]; }
    const T& operator[](std::size_t i) const { return p_[i]; }

private:
    T* p_ = nullptr;
    std::size_t n_ = 0;
};

} // namespace cio

#pragma once
// Memory for the engine's large arrays: a table's records and row list, the
// keys and orders of a tag sort. Internal to the engine.
//
// Fresh memory costs a page fault per page when first touched (some
// microseconds each on a virtual machine): a table of a million rows read into
// fresh memory on every open took longer per row than a small one, whose
// arrays the allocator hands back without faults. Large arrays therefore come
// from whole mappings in large pages, and freed ones are kept (a few, up to
// 512 MB in all) for the next large arrays; kept memory stays with the process.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace pd::dbf {

// From this size on an array is large.
inline constexpr std::size_t kLargeArrayFrom = std::size_t(256) << 10;

// At least `bytes` bytes (any size), aligned for any type, contents
// undefined. Throws std::bad_alloc.
void* takeLargeMemory(std::size_t bytes);
// Memory from takeLargeMemory; nullptr does nothing.
void giveLargeMemory(void* p) noexcept;

struct LargeMemoryDeleter {
    void operator()(char* p) const noexcept { giveLargeMemory(p); }
};
// Bytes of a large array, contents undefined until written.
using LargeBytes = std::unique_ptr<char[], LargeMemoryDeleter>;
inline LargeBytes takeLargeBytes(std::size_t bytes)
{
    return LargeBytes(static_cast<char*>(takeLargeMemory(bytes)));
}

// For std::vector: arrays from kLargeArrayFrom bytes on come from
// takeLargeMemory, smaller ones from the heap.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeArrayFrom)
            return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(takeLargeMemory(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kLargeArrayFrom)
            ::operator delete(p);
        else
            giveLargeMemory(p);
    }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

// An array of n trivially copyable T (large ones from takeLargeMemory, small
// ones from the heap), not initialized until written.
template <class T>
class LargeArray {
public:
    LargeArray() = default;
    explicit LargeArray(std::size_t n) { reset(n); }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;
    ~LargeArray() { reset(0); }
    // n elements now; the old contents are not kept.
    T* reset(std::size_t n)
    {
        if (n == n_)
            return p_;
        if (p_)
            LargeAllocator<T>().deallocate(p_, n_);
        p_ = nullptr;
        n_ = 0;
        if (n > 0) {
            p_ = LargeAllocator<T>().allocate(n);
            n_ = n;
        }
        return p_;
    }
    void swap(LargeArray& o) noexcept
    {
        std::swap(p_, o.p_);
        std::swap(n_, o.n_);
    }
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    T* data() const { return p_; }
    T* begin() const { return p_; }
    T* end() const { return p_ + n_; }
    T& operator[](std::size_t i) const { return p_[i]; }

private:
    T* p_ = nullptr;
    std::size_t n_ = 0;
};

} // namespace pd::dbf

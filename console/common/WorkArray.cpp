#include "cio/WorkArray.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace cio::detail {

namespace {

constexpr std::size_t kLarge = std::size_t(2) << 20;  // a large page
constexpr std::size_t kMapped = 4 * kLarge;           // smaller arrays come from the heap

std::size_t roundUp(std::size_t n) { return (n + kLarge - 1) & ~(kLarge - 1); }

} // namespace

void* allocZeroed(std::size_t n)
{
    if (n < kMapped) {
        void* p = std::calloc(n, 1);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // A map one large page longer, trimmed to start on a large page.
    const std::size_t len = roundUp(n);
    if (len < n || len + kLarge < len)
        throw std::bad_alloc();
    void* m = ::mmap(nullptr, len + kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t at = (base + kLarge - 1) & ~std::uintptr_t(kLarge - 1);
    if (at > base)
        ::munmap(m, at - base);
    if (base + kLarge > at)
        ::munmap(reinterpret_cast<void*>(at + len), base + kLarge - at);
    void* p = reinterpret_cast<void*>(at);
#ifdef MADV_HUGEPAGE
    ::madvise(p, len, MADV_HUGEPAGE);  // a hint: failure is harmless
#endif
    return p;
}

void freeZeroed(void* p, std::size_t n) noexcept
{
    if (n < kMapped)
        std::free(p);
    else
        ::munmap(p, roundUp(n));
}

} // namespace cio::detail

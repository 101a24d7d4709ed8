#include "DbfMemory.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>

namespace pd::dbf {

namespace {

constexpr std::size_t kPage = 4096, kLargePage = std::size_t(2) << 20;
// The mapping's length sits in front of the memory handed out; this keeps the
// memory aligned for any type.
constexpr std::size_t kHeader = 64;
// Freed mappings kept for reuse: at most this many, of this many bytes in all
// (the arrays of a table of about two million rows).
constexpr int kKept = 12;
constexpr std::size_t kKeptAtMost = std::size_t(512) << 20;
// A kept mapping serves a request of at least this part of its length.
constexpr std::size_t kServesFrom = 4;

struct Mapping {
    char* base = nullptr;
    std::size_t length = 0;
};

// Taken only by try_lock: a thread that does not get it maps or unmaps on its
// own, so a fork while another thread holds it leaves the child nothing that
// waits.
std::mutex g_keptMutex;
Mapping g_kept[kKept];

Mapping mapLarge(std::size_t length)
{
    if (length < kLargePage) {
        void* raw = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        return {static_cast<char*>(raw), length};
    }
    // One large page more, so that the memory can start on a large-page boundary.
    void* raw = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* r = static_cast<char*>(raw);
    char* base = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(r) + kLargePage - 1) & ~(kLargePage - 1));
    if (base > r)
        ::munmap(r, std::size_t(base - r));
    const std::size_t tail = std::size_t(r + length + kLargePage - (base + length));
    if (tail > 0)
        ::munmap(base + length, tail);
#ifdef MADV_HUGEPAGE
    ::madvise(base, length, MADV_HUGEPAGE); // a hint: failure is harmless
#endif
    return {base, length};
}

} // namespace

void* takeLargeMemory(std::size_t bytes)
{
    if (bytes > std::size_t(-1) / 2)
        throw std::bad_alloc();
    // Whole large pages from one large page on, whole pages below.
    const std::size_t unit = bytes + kHeader >= kLargePage ? kLargePage : kPage;
    const std::size_t need = (bytes + kHeader + unit - 1) & ~(unit - 1);
    Mapping m;
    if (g_keptMutex.try_lock()) {
        int best = -1;
        for (int i = 0; i < kKept; ++i)
            if (g_kept[i].base && g_kept[i].length >= need && g_kept[i].length / kServesFrom <= need &&
                (best < 0 || g_kept[i].length < g_kept[best].length))
                best = i;
        if (best >= 0)
            std::swap(m, g_kept[best]);
        g_keptMutex.unlock();
    }
    if (!m.base)
        m = mapLarge(need);
    *reinterpret_cast<std::size_t*>(m.base) = m.length;
    return m.base + kHeader;
}

void giveLargeMemory(void* p) noexcept
{
    if (!p)
        return;
    Mapping m;
    m.base = static_cast<char*>(p) - kHeader;
    m.length = *reinterpret_cast<const std::size_t*>(m.base);
    if (m.length <= kKeptAtMost && g_keptMutex.try_lock()) {
        // Kept in a free place within the bound, smaller kept ones given up
        // for it where needed.
        std::size_t total = 0;
        for (const Mapping& k : g_kept)
            total += k.length;
        for (;;) {
            int empty = -1, smallest = -1;
            for (int i = 0; i < kKept; ++i) {
                if (!g_kept[i].base)
                    empty = i;
                else if (smallest < 0 || g_kept[i].length < g_kept[smallest].length)
                    smallest = i;
            }
            if (empty >= 0 && total + m.length <= kKeptAtMost) {
                std::swap(m, g_kept[empty]);
                break;
            }
            if (smallest < 0 || g_kept[smallest].length >= m.length)
                break;
            total -= g_kept[smallest].length;
            ::munmap(g_kept[smallest].base, g_kept[smallest].length);
            g_kept[smallest] = {};
        }
        g_keptMutex.unlock();
    }
    if (m.base)
        ::munmap(m.base, m.length);
}

} // namespace pd::dbf

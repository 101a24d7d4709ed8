// Large arrays of the engine: a freed one serves the next of its size without
// new memory, a small request never takes a large kept one, and the bytes of
// each array are its own.
#include "DbfMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace pd::dbf;

TEST(DbfMemory, FreedArrayServesTheNextOfItsSize)
{
    const size_t big = size_t(24) << 20;
    char* a = static_cast<char*>(takeLargeMemory(big));
    std::memset(a, 'a', big);
    giveLargeMemory(a);
    char* b = static_cast<char*>(takeLargeMemory(big - 4096));
    EXPECT_EQ(b, a) << "the kept mapping is reused";
    // A small request gets memory of its own, never the large kept one.
    giveLargeMemory(b);
    char* small = static_cast<char*>(takeLargeMemory(kLargeArrayFrom));
    EXPECT_NE(small, a);
    char* c = static_cast<char*>(takeLargeMemory(big));
    EXPECT_EQ(c, a);
    // Both usable at once, each to its last byte.
    std::memset(small, 's', kLargeArrayFrom);
    std::memset(c, 'c', big);
    EXPECT_EQ(small[kLargeArrayFrom - 1], 's');
    EXPECT_EQ(c[0], 'c');
    EXPECT_EQ(c[big - 1], 'c');
    giveLargeMemory(small);
    giveLargeMemory(c);
    giveLargeMemory(nullptr);
}

TEST(DbfMemory, VectorsGrowAcrossTheLargeSize)
{
    std::vector<int, LargeAllocator<int>> v;
    for (int i = 0; i < 3000000; ++i)
        v.push_back(i);
    std::vector<int, LargeAllocator<int>> w(v);
    v.clear();
    v.shrink_to_fit();
    ASSERT_EQ(w.size(), 3000000u);
    for (int i = 0; i < 3000000; i += 9973)
        EXPECT_EQ(w[size_t(i)], i);
    EXPECT_EQ(w.back(), 2999999);
}

#include "cio/WorkArray.h"

#include <gtest/gtest.h>

#include <cstdint>

using cio::WorkArray;

// Small arrays come from the heap, large ones from the system: both are zeros
// to the last element, writable, and may be given again.
TEST(WorkArray, ZeroFilledWholeAndReusable)
{
    for (std::size_t n : {std::size_t(1), std::size_t(1000), std::size_t(3) << 20, std::size_t(10000000)}) {
        WorkArray<float> a(n);
        ASSERT_EQ(a.size(), n);
        ASSERT_NE(a.data(), nullptr);
        EXPECT_EQ(a[0], 0.0f);
        EXPECT_EQ(a[n / 2], 0.0f);
        EXPECT_EQ(a[n - 1], 0.0f);
        a[0] = 1.0f;
        a[n - 1] = 2.0f;
        EXPECT_EQ(a[n - 1], 2.0f);
        a.assign(n);
        EXPECT_EQ(a[0], 0.0f);
        EXPECT_EQ(a[n - 1], 0.0f);
    }
    WorkArray<std::int32_t> none;
    EXPECT_EQ(none.size(), 0u);
    none.assign(0);
    EXPECT_EQ(none.data(), nullptr);
}

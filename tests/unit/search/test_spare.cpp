// The spare memory that pixel buffers share: the next buffer gets the freed
// block, and threads at once never share one (the sanitizer stage also runs
// this built with GCC, release, under AddressSanitizer, where a double free or
// a reuse of freed memory aborts).
#include "search/BitmapData.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace huetap {
namespace {

TEST(SpareMemory, TheNextBufferGetsTheFreedBlock) {
    const uint8_t* first = nullptr;
    const uint8_t* second = nullptr;
    std::thread([&] {
        {
            TBDBitmapData a;
            ASSERT_TRUE(a.SetSize(32, 32));
            first = a.Bits();
        }
        TBDBitmapData b;
        ASSERT_TRUE(b.SetSize(16, 16));
        second = b.Bits();
    }).join();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, first);
}

// Threads that make, fill and free buffers of several sizes at once: each
// reads back only what it wrote.
TEST(SpareMemory, ThreadsAtOnceNeverShareABlock) {
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < kRounds; ++round) {
                TBDBitmapData buffer;
                const int32_t side = 4 + (round + t) % 5 * 4;
                if (!buffer.SetSize(side, side)) {
                    ++wrong[t];
                    continue;
                }
                const uint32_t mark = static_cast<uint32_t>(t << 16 | round) & 0xFFFFFF;
                buffer.SetPixel(0, 0, mark);
                buffer.SetPixel(side - 1, side - 1, mark);
                std::this_thread::yield();
                wrong[t] += buffer.Pixel(0, 0) != mark || buffer.Pixel(side - 1, side - 1) != mark;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

} // namespace
} // namespace huetap

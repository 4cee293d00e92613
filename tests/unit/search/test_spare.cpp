// The spare memory that pixel buffers share: at a thread's end, and from
// several threads at once, every buffer gives back and takes only memory of
// its own (the sanitizer stage also runs this built with GCC, release, under
// AddressSanitizer, where a double free or a reuse of freed memory aborts;
// the Windows build runs it under Wine, with mingw-w64's thread-locals).
#include "search/BitmapData.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace huetap {
namespace {

struct LateOutcome {
    bool ran = false;
    bool sized = false;
    uint32_t pixel = 0;
};

// Destroyed with the thread's last objects: it frees a buffer larger than the
// spare block, then makes and fills a new one.
struct LateBuffers {
    LateOutcome* outcome = nullptr;
    TBDBitmapData large;
    ~LateBuffers() {
        large.Clear();
        TBDBitmapData fresh;
        outcome->sized = fresh.SetSize(16, 16);
        if (outcome->sized) {
            fresh.SetPixel(15, 15, 0xABCDEF);
            outcome->pixel = fresh.Pixel(15, 15);
        }
        outcome->ran = true;
    }
};

TEST(SpareMemory, BuffersDestroyedAtTheThreadsEndUseOnlyTheirOwnMemory) {
    LateOutcome outcome;
    std::thread([&outcome] {
        thread_local LateBuffers late;
        late.outcome = &outcome;
        ASSERT_TRUE(late.large.SetSize(64, 64));
        TBDBitmapData small;
        ASSERT_TRUE(small.SetSize(16, 16));
        // small's block becomes the spare when small goes
    }).join();
    EXPECT_TRUE(outcome.ran);
    EXPECT_TRUE(outcome.sized);
    EXPECT_EQ(outcome.pixel, 0xABCDEFu);
}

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

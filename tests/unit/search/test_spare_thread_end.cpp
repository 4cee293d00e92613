// The spare memory that pixel buffers share, at a thread's end: buffers
// destroyed with the thread's last objects give back and take only memory of
// their own (the sanitizer stage also runs this built with GCC, release, under
// AddressSanitizer, where a double free or a reuse of freed memory aborts).
#include "search/BitmapData.h"

#include <gtest/gtest.h>

#include <thread>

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

} // namespace
} // namespace huetap

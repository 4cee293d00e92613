// The pixel buffer's geometry, memory reuse and SwapRB.
#include "search/BitmapData.h"

#include <gtest/gtest.h>

#include <climits>

namespace huetap {
namespace {

// Checks how the pixel buffer pads its rows, when it keeps, reuses or gives up memory, and how it
// orders colour bytes. Two tables drive the size tests: one pairs sizes with the fields derived
// from them, the other lists sizes that must be refused. Memory reuse is observed by comparing the
// addresses that Bits() returns.
struct Geometry {
    int32_t width, height;
    int32_t lineWidth, lineGap, size;
};

class SetSizeGeometry : public testing::TestWithParam<Geometry> {};

// A row takes 3 bytes a pixel, rounded up to a multiple of 4: width 5 needs 15 bytes, so the line
// is 16 and the gap 1.
TEST_P(SetSizeGeometry, RowsArePaddedToFourBytes) {
    const Geometry g = GetParam();
    TBDBitmapData b;
    ASSERT_TRUE(b.SetSize(g.width, g.height));
    EXPECT_EQ(b.Width(), g.width);
    EXPECT_EQ(b.Height(), g.height);
    EXPECT_EQ(b.LineWidth(), g.lineWidth);
    EXPECT_EQ(b.LineGap(), g.lineGap);
    EXPECT_EQ(b.Size(), g.size);
    EXPECT_EQ(b.Capacity(), g.size);
    EXPECT_EQ(b.Bits() == nullptr, g.size == 0);
    EXPECT_EQ(b.KeyColor(), -1);
    EXPECT_EQ(b.Error(), "");
}

// The rows cover all gaps from 0 to 3. Height 0 still yields a line width, 24 for width 7, but no
// bytes.
INSTANTIATE_TEST_SUITE_P(Table, SetSizeGeometry,
                         testing::Values(Geometry{3, 2, 12, 3, 24}, Geometry{4, 2, 12, 0, 24},
                                         Geometry{1, 1, 4, 1, 4}, Geometry{5, 1, 16, 1, 16},
                                         Geometry{1366, 2, 4100, 2, 8200},
                                         Geometry{1920, 1080, 5760, 0, 6220800},
                                         Geometry{0, 5, 0, 0, 0}, Geometry{7, 0, 24, 3, 0}));

TEST(SetSize, SmallerSizeKeepsTheMemoryHeld) {
    TBDBitmapData b;
    ASSERT_TRUE(b.SetSize(100, 100));
    const uint8_t* bits = b.Bits();
    EXPECT_EQ(b.Size(), 30000);
    ASSERT_TRUE(b.SetSize(10, 10));
    // 10 pixels take 30 bytes, padded to 32, times 10 rows.
    EXPECT_EQ(b.Size(), 320);
    EXPECT_EQ(b.Capacity(), 30000);
    EXPECT_EQ(b.Bits(), bits);
    // 300 x 99 is 29700 bytes, which still fits the 30000 held.
    ASSERT_TRUE(b.SetSize(100, 99));
    EXPECT_EQ(b.Bits(), bits);
    EXPECT_EQ(b.Capacity(), 30000);
}

TEST(SetSize, SameDimensionsKeepContentsAndEmptyTheError) {
    TBDBitmapData b;
    ASSERT_TRUE(b.SetSize(3, 2));
    b.SetPixel(2, 1, 0x123456);
    // The failed load only serves to set an error; the size and pixels must survive it for the
    // checks below.
    EXPECT_FALSE(b.LoadFromStream(nullptr, -1));
    ASSERT_NE(b.Error(), "");
    EXPECT_TRUE(b.SetSize(3, 2));
    EXPECT_EQ(b.Error(), "");
    EXPECT_EQ(b.Pixel(2, 1), 0x123456u);
}

struct Refused {
    int32_t width, height;
};

class SetSizeRefused : public testing::TestWithParam<Refused> {};

// Negative sizes and sizes beyond the 32-bit fields never reach the allocator.
TEST_P(SetSizeRefused, LeavesAnEmptyBufferWithTheMemoryMessage) {
    TBDBitmapData b;
    // Starts from a buffer that holds memory, so that the refusal has something to drop.
    ASSERT_TRUE(b.SetSize(8, 8));
    EXPECT_FALSE(b.SetSize(GetParam().width, GetParam().height));
    EXPECT_EQ(b.Error(), "内存不足！");
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.Bits(), nullptr);
}

// 100000 x 100000 would need 300000 bytes a row and 30000000000 in all, far beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, SetSizeRefused,
                         testing::Values(Refused{-1, 5}, Refused{5, -1}, Refused{INT_MIN, INT_MIN},
                                         Refused{INT_MAX, INT_MAX}, Refused{INT_MAX, 1},
                                         Refused{100000, 100000}, Refused{1, INT_MAX}));

TEST(Clear, EmptiesEverythingAndTheKeyColour) {
    TBDBitmapData b;
    ASSERT_TRUE(b.SetSize(4, 4));
    b.Clear();
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_EQ(b.LineWidth(), 0);
    EXPECT_EQ(b.LineGap(), 0);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.Bits(), nullptr);
    EXPECT_EQ(b.KeyColor(), -1);
}

// Every screen search makes and frees a buffer of the same size: the pixel
// memory of a freed buffer serves the next one that fits in it.
TEST(SetSize, FreedMemoryServesTheNextBufferThatFits) {
    const uint8_t* first = nullptr;
    {
        TBDBitmapData a;
        ASSERT_TRUE(a.SetSize(64, 64));
        first = a.Bits();
    }
    TBDBitmapData b;
    // Needs 96 x 64 = 6144 bytes, which fits the 12288 that a gave back at the end of its scope.
    ASSERT_TRUE(b.SetSize(32, 64));
    EXPECT_EQ(b.Bits(), first);
    TBDBitmapData c; // the block is taken: c gets its own
    ASSERT_TRUE(c.SetSize(32, 64));
    EXPECT_NE(c.Bits(), first);
}

TEST(SwapRB, ExchangesRedAndBlueAndDropsTheHighByte) {
    struct Case {
        uint32_t in, out;
    } cases[] = {{0x00563412, 0x00123456}, {0xFF00000F, 0x000F0000}, {0xFFFFFFFF, 0x00FFFFFF},
                 {0x000000FF, 0x00FF0000}, {0x0000FF00, 0x0000FF00}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SwapRB(c.in), c.out) << std::hex << c.in;
        // Swapping twice restores all but the high byte: 0xFF00000F becomes 0x000F0000, then
        // 0x0000000F.
        EXPECT_EQ(SwapRB(SwapRB(c.in)), c.in & 0xFFFFFF) << std::hex << c.in;
    }
}

TEST(Pixel, ColumnAndRowCountFromTheTopLeftOfABottomUpLayout) {
    TBDBitmapData b;
    ASSERT_TRUE(b.SetSize(2, 3));
    b.SetPixel(1, 0, 0xABCDEF); // top row: last row in memory
    // Width 2 gives 8-byte lines, so the top row starts at byte 16 and column 1 at 19, stored
    // blue, green, red.
    const uint8_t* p = b.Bits() + 2 * b.LineWidth() + 3;
    EXPECT_EQ(p[0], 0xEF);
    EXPECT_EQ(p[1], 0xCD);
    EXPECT_EQ(p[2], 0xAB);
}

} // namespace
} // namespace huetap

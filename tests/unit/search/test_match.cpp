// Colour and sub-image matching on small buffers.
#include "SearchTestUtil.h"
#include "search/uFunction.h"

#include <gtest/gtest.h>

#include <climits>

namespace huetap {
namespace {

using test::fill;
using test::fillSolid;
using test::loadImage;

// Checks per-channel colour comparison, the step from a similarity percentage to a channel limit,
// and the searches of a TBDBitmapData for one colour or for a smaller image. The search tests fill
// a small buffer, run the exact search, the tolerant one or both, and compare the returned flag
// and the x, y outputs with positions worked out by hand. A miss must write -1, -1, so several
// tests preset the outputs to 99 or 5 to show that the call sets them. The image tests share a
// fixture that holds the same pattern twice, which makes the search order visible.
struct Same {
    uint32_t a, b;
    TBDTolerance t;
    bool same;
};

TEST(SameColor, EachChannelWithinItsOwnLimit) {
    const TBDTolerance t12{12, 12, 12};
    const Same cases[] = {
        {0x808080, 0x8C8C8C, t12, true},           // 12 in every channel
        {0x808080, 0x747474, t12, true},           // -12 in every channel
        {0x808080, 0x8D8080, t12, false},          // 13 in red
        {0x808080, 0x808D80, t12, false},          // 13 in green
        {0x808080, 0x80808D, t12, false},          // 13 in blue
        {0x808080, 0x737373, t12, false},          // -13
        {0xFF123456, 0x00123456, {0, 0, 0}, true}, // bits 24-31 play no part
        {0x123456, 0x123456, {-1, 0, 0}, false},   // a negative limit fails all
        {0x123456, 0x123456, {0, 0, INT_MIN}, false},
        {0x000000, 0xFFFFFF, {255, 255, 255}, true},
        {0x000000, 0xFFFFFF, {INT_MAX, INT_MAX, INT_MAX}, true},
        {0x100000, 0x000000, {16, 0, 0}, true}, // Red limits bits 16-23
        {0x100000, 0x000000, {0, 0, 16}, false},
        {0x000010, 0x000000, {0, 0, 16}, true}, // Blue limits bits 0-7
        {0x001000, 0x000000, {0, 16, 0}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameColor(c.a, c.b, c.t), c.same) << std::hex << c.a << " " << c.b;
        // The limit applies to the absolute difference, so swapping the two colours must not
        // change the answer.
        EXPECT_EQ(SameColor(c.b, c.a, c.t), c.same) << std::hex << c.b << " " << c.a;
    }
}

// The expected values follow (100 - s) * 255 / 100 with the fraction dropped: 95 gives 12.75, so
// 12, and 101 gives -2.55, so -2 rather than -3. Results outside the int32_t range stop at INT_MAX
// or INT_MIN.
TEST(ToleranceOf, TruncatesTowardZero) {
    const std::pair<int32_t, int32_t> cases[] = {
        {100, 0},
        {95, 12},
        {90, 25},
        {85, 38},
        {80, 51},
        {75, 63},
        {70, 76},
        {65, 89},
        {60, 102},
        {99, 2},
        {61, 99},
        {0, 255},
        {101, -2},
        {102, -5},
        // Far-off percentages keep their sign instead of wrapping.
        {-1200000000, INT_MAX},
        {INT_MIN, INT_MAX},
        {INT_MAX, INT_MIN},
        {1000, -2295}};
    for (auto [s, t] : cases)
        EXPECT_EQ(ToleranceOf(s), t) << s;
}

// An expected x of -1 also stands for "not found": the test derives the expected return value from
// x >= 0.
struct Placement {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> at; // where the colour is put
    int32_t x, y;                                // expected answer
};

class ColorOrder : public testing::TestWithParam<Placement> {};

TEST_P(ColorOrder, FirstIsTheUppermostRowThenTheLeftmost) {
    TBDBitmapData b;
    // The background is more than 4 away from 0x12345A in every channel, so the tolerant search
    // below cannot stop on it.
    fillSolid(b, 7, 5, 0x202020);
    for (auto [x, y] : GetParam().at)
        b.SetPixel(x, y, 0x123456);
    int32_t x = 99, y = 99;
    EXPECT_EQ(b.FindColor(0x123456, x, y), GetParam().x >= 0);
    EXPECT_EQ(std::pair(x, y), std::pair(GetParam().x, GetParam().y));
    x = y = 99;
    // 0x12345A is 4 above the planted 0x123456 in bits 0-7 alone, exactly the blue limit, so both
    // searches must agree on the position.
    EXPECT_EQ(b.FindColorSimilar(0x12345A, {0, 0, 4}, x, y), GetParam().x >= 0);
    EXPECT_EQ(std::pair(x, y), std::pair(GetParam().x, GetParam().y));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColorOrder,
    testing::Values(Placement{"absent", {}, -1, -1},
                    Placement{"one_row_left_wins", {{5, 2}, {1, 2}}, 1, 2},
                    Placement{"upper_row_wins_further_right", {{0, 3}, {6, 1}}, 6, 1},
                    Placement{"first_column", {{0, 4}}, 0, 4},
                    Placement{"last_pixel", {{6, 4}}, 6, 4},
                    Placement{"first_pixel", {{0, 0}, {6, 4}}, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// The pixel at (0, 0) has the key colour. The exact search for 0x654321 must pass over it, so it
// is no wildcard here, and the tolerant search must still find it, so it is not skipped either.
TEST(FindColor, HighBitsNeverMatchAndTheKeyColourPlaysNoPart) {
    TBDBitmapData b;
    test::loadImage(b, {{0x123456, 0x654321}}, 0x123456);
    int32_t x, y;
    EXPECT_FALSE(b.FindColor(0x01123456, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(-1, -1));
    EXPECT_TRUE(b.FindColor(0x654321, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(1, 0));
    // The similar search ignores the high bits as SameColor does.
    EXPECT_TRUE(b.FindColorSimilar(0xFF123456, {0, 0, 0}, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
}

// Zero width, zero height or both leave no pixel to test, so even limits of 255, which accept any
// colour, must give a miss.
TEST(FindColor, EmptyBufferFindsNothing) {
    for (auto [w, h] : {std::pair{0, 0}, {0, 3}, {3, 0}}) {
        TBDBitmapData b;
        ASSERT_TRUE(b.SetSize(w, h));
        int32_t x = 5, y = 5;
        EXPECT_FALSE(b.FindColor(0, x, y));
        EXPECT_EQ(std::pair(x, y), std::pair(-1, -1));
        EXPECT_FALSE(b.FindColorSimilar(0, {255, 255, 255}, x, y));
        EXPECT_EQ(std::pair(x, y), std::pair(-1, -1));
    }
}

// Against 0x808080 the pixel at (1, 0) is 12 off in red and matches at first, (0, 1) is 13 off in
// green and fails, and (1, 1) is off by -12, -12 and 12 and still matches.
TEST(FindColorSimilar, ToleranceLimitsAndNegativeLimits) {
    TBDBitmapData b;
    fill(b, {{0x000000, 0x8C8080}, {0x808D80, 0x74748C}});
    int32_t x, y;
    EXPECT_TRUE(b.FindColorSimilar(0x808080, {12, 12, 12}, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(1, 0));
    b.SetPixel(1, 0, 0x8D8080); // now 13 off in red
    EXPECT_TRUE(b.FindColorSimilar(0x808080, {12, 12, 12}, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(1, 1));
    // Black is present at (0, 0), yet one negative channel limit is enough to rule out an exact
    // hit.
    EXPECT_FALSE(b.FindColorSimilar(0x000000, {0, -1, 0}, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(-1, -1));
    EXPECT_TRUE(b.FindColorSimilar(0xFFFFFF, {255, 255, 255}, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
}

// Buffer 6 x 4 with a 2 x 2 pattern at (4, 1) and (1, 2).
class Images : public testing::Test {
protected:
    void SetUp() override {
        // Decimal 10 is the same value as 0xA, so (3, 1) matches the pattern's first pixel and
        // fails on the second. A search that gave up or skipped ahead after a partial match could
        // miss the real hit at (4, 1).
        fill(buf, {{1, 2, 3, 4, 5, 6},
                   {7, 8, 9, 10, 0xA, 0xB},
                   {13, 0xA, 0xB, 16, 0xC, 0xD},
                   {19, 0xC, 0xD, 22, 23, 24}});
        fill(pattern, {{0xA, 0xB}, {0xC, 0xD}});
    }
    TBDBitmapData buf, pattern;
    int32_t x = 99, y = 99;
};

// The hit at (4, 1) beats the one at (1, 2) although it lies further right, because rows are
// compared before columns. It also sits in the last column where a 2-wide pattern fits, 6 - 2 = 4.
TEST_F(Images, FirstPositionIsTheSmallestRowThenColumn) {
    EXPECT_TRUE(buf.FindImage(pattern, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(4, 1));
    EXPECT_TRUE(buf.FindImageSimilar(pattern, {0, 0, 0}, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(4, 1));
}

TEST_F(Images, CompareAtChecksBoundsAndEveryPixel) {
    EXPECT_TRUE(buf.CompareAt(pattern, 4, 1));
    EXPECT_TRUE(buf.CompareAt(pattern, 1, 2));
    EXPECT_FALSE(buf.CompareAt(pattern, 2, 2));
    EXPECT_FALSE(buf.CompareAt(pattern, 5, 1));  // past the right edge
    EXPECT_FALSE(buf.CompareAt(pattern, 1, 3));  // past the bottom edge
    EXPECT_FALSE(buf.CompareAt(pattern, -1, 0)); // off the left edge
    EXPECT_FALSE(buf.CompareAt(pattern, 0, -1)); // off the top edge
    EXPECT_TRUE(buf.CompareAtSimilar(pattern, {0, 0, 0}, 1, 2));
    EXPECT_FALSE(buf.CompareAtSimilar(pattern, {0, 0, 0}, 2, 2));
    // The pattern does lie at (1, 2); the negative limits alone make this fail.
    EXPECT_FALSE(buf.CompareAtSimilar(pattern, {-1, -1, -1}, 1, 2));
}

TEST_F(Images, NegativeToleranceFindsNothing) {
    EXPECT_FALSE(buf.FindImageSimilar(pattern, {0, -1, 0}, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(-1, -1));
}

TEST_F(Images, ImageKeyColourMatchesAnything) {
    TBDBitmapData keyed;
    // Only the corners 0xA and 0xD have to match. At (3, 1) the first corner fits, but the
    // opposite one meets 0xC at (4, 2), so the answer stays (4, 1).
    loadImage(keyed, {{0xA, 0x77}, {0x77, 0xD}}, 0x77);
    EXPECT_TRUE(buf.FindImage(keyed, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(4, 1));
    TBDBitmapData unkeyed;
    // With key colour -1 the 0x77 pixels are ordinary colours, and the buffer holds none of them.
    loadImage(unkeyed, {{0xA, 0x77}, {0x77, 0xD}}, -1);
    EXPECT_FALSE(buf.FindImage(unkeyed, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(-1, -1));
}

TEST_F(Images, BufferKeyColourMatchesAnything) {
    TBDBitmapData keyedBuf;
    // At (1, 1) the buffer shows 0x55, 0xB over 0x55, 0x55, so only 0xB is really compared. The
    // pattern has no 0x55 in it: the wildcard comes from the buffer's own key colour.
    loadImage(keyedBuf, {{1, 2, 3}, {4, 0x55, 0xB}, {7, 0x55, 0x55}}, 0x55);
    EXPECT_TRUE(keyedBuf.FindImage(pattern, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(1, 1));
    EXPECT_TRUE(keyedBuf.FindImageSimilar(pattern, {0, 0, 0}, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(1, 1));
}

TEST_F(Images, SimilarSearchWithinTolerance) {
    TBDBitmapData near;
    // Two pixels are 3 too high in the blue channel. A blue limit of 3 accepts them and 2 does
    // not, however generous red and green are.
    fill(near, {{0xA + 3, 0xB}, {0xC, 0xD + 3}});
    EXPECT_FALSE(buf.FindImage(near, x, y));
    EXPECT_TRUE(buf.FindImageSimilar(near, {0, 0, 3}, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(4, 1));
    EXPECT_FALSE(buf.FindImageSimilar(near, {3, 3, 2}, x, y));
}

// With no pixels to compare, nothing can fail, so even negative limits give a hit at (0, 0).
TEST_F(Images, EmptyImageShowsAtTheFirstPosition) {
    for (auto [w, h] : {std::pair{0, 0}, {0, 2}, {3, 0}}) {
        TBDBitmapData empty;
        ASSERT_TRUE(empty.SetSize(w, h));
        EXPECT_TRUE(buf.FindImage(empty, x, y));
        EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
        EXPECT_TRUE(buf.FindImageSimilar(empty, {-1, -1, -1}, x, y));
        EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
    }
}

TEST_F(Images, ImageAsLargeAsTheBufferIsTriedAtTheOriginOnly) {
    TBDBitmapData same;
    fill(same, {{1, 2, 3, 4, 5, 6},
                {7, 8, 9, 10, 0xA, 0xB},
                {13, 0xA, 0xB, 16, 0xC, 0xD},
                {19, 0xC, 0xD, 22, 23, 24}});
    EXPECT_TRUE(buf.FindImage(same, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
    // Changes the last pixel from 24 to 25, so a comparison that stopped before the final row or
    // column would still report a match.
    same.SetPixel(5, 3, 25);
    EXPECT_FALSE(buf.FindImage(same, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(-1, -1));
}

// The sizes are one column too wide, one row too tall, and both, for a 6 x 4 buffer. Limits of 255
// accept every colour, so only the size check can refuse the image.
TEST_F(Images, ImageLargerThanTheBufferIsNeverFound) {
    for (auto [w, h] : {std::pair{7, 1}, {1, 5}, {7, 5}}) {
        TBDBitmapData big;
        fillSolid(big, w, h, 1);
        EXPECT_FALSE(buf.FindImage(big, x, y));
        EXPECT_EQ(std::pair(x, y), std::pair(-1, -1));
        EXPECT_FALSE(buf.FindImageSimilar(big, {255, 255, 255}, x, y));
    }
}

} // namespace
} // namespace huetap

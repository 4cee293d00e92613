// Loading a 24-bit BMP file image from a stream.
#include "SearchTestUtil.h"

#include <gtest/gtest.h>

namespace huetap {
namespace {

using test::bmpFile;
using test::BmpHeader;

// Pixel rows of a 2 x 2 picture as a BMP holds them: bottom row first, each
// row 6 pixel bytes and 2 fill bytes.
const std::vector<uint8_t> kTwoByTwo = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xEE, 0xEE,
                                        0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xEE, 0xEE};

TEST(LoadFromStream, TwoByTwoFileRowsComeBottomUp) {
    TMemoryStream s(bmpFile({.width = 2, .height = 2}, kTwoByTwo));
    TBDBitmapData b;
    ASSERT_TRUE(b.LoadFromStream(&s, 0x112233));
    EXPECT_EQ(b.Error(), "");
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.LineWidth(), 8);
    EXPECT_EQ(b.KeyColor(), 0x112233);
    EXPECT_EQ(b.Pixel(0, 1), 0x030201u); // first file row = bottom row
    EXPECT_EQ(b.Pixel(1, 1), 0x060504u);
    EXPECT_EQ(b.Pixel(0, 0), 0x131211u);
    EXPECT_EQ(b.Pixel(1, 0), 0x161514u);
    EXPECT_EQ(s.Position(), 70);
}

TEST(LoadFromStream, LeavesTheStreamAfterTheLastPixelByte) {
    std::vector<uint8_t> bytes = bmpFile({.width = 2, .height = 2}, kTwoByTwo);
    bytes.push_back(0x99);
    TMemoryStream s(bytes);
    TBDBitmapData b;
    ASSERT_TRUE(b.LoadFromStream(&s, -1));
    EXPECT_EQ(s.Position(), 70);
    EXPECT_EQ(b.KeyColor(), -1);
}

TEST(LoadFromStream, NoStreamIsReportedAndChangesNothing) {
    TBDBitmapData b;
    ASSERT_TRUE(b.SetSize(3, 3));
    EXPECT_FALSE(b.LoadFromStream(nullptr, 5));
    EXPECT_EQ(b.Error(), "没有指定数据流！");
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.KeyColor(), -1);
}

struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<BadFile> badFiles() {
    std::vector<uint8_t> shortStream = bmpFile({.width = 2, .height = 2}, {});
    shortStream.resize(53);
    return {
        {"not BM", bmpFile({.type = 0x4142, .width = 2, .height = 2}, kTwoByTwo)},
        {"32 bits", bmpFile({.width = 2, .height = 2, .bitCount = 32}, kTwoByTwo)},
        {"12-byte info header", bmpFile({.infoSize = 12, .width = 2, .height = 2}, kTwoByTwo)},
        {"compressed", bmpFile({.width = 2, .height = 2, .compression = 1}, kTwoByTwo)},
        {"fewer than 54 bytes", shortStream},
        {"empty stream", {}},
        {"pixels before the header's end", bmpFile({.offBits = 53, .width = 2, .height = 2}, {})},
        {"negative height (top-down)", bmpFile({.width = 2, .height = -2}, kTwoByTwo)},
        {"negative width", bmpFile({.width = -2, .height = 2}, kTwoByTwo)},
        {"size beyond 32 bits", bmpFile({.width = 100000, .height = 100000}, {})},
        {"row beyond 32 bits, no rows", bmpFile({.width = 805307392, .height = 0}, {})},
        {"most negative size", bmpFile({.width = INT32_MIN, .height = INT32_MIN}, {})},
    };
}

class LoadBadFormat : public testing::TestWithParam<BadFile> {};

TEST_P(LoadBadFormat, FailsAndLeavesSizeAndKeyColourAsTheyWere) {
    TMemoryStream good(bmpFile({.width = 2, .height = 2}, kTwoByTwo));
    TBDBitmapData b;
    ASSERT_TRUE(b.LoadFromStream(&good, 0x0000FF));
    const uint8_t* bits = b.Bits();

    TMemoryStream s(GetParam().bytes);
    EXPECT_FALSE(b.LoadFromStream(&s, 0x00FF00));
    EXPECT_EQ(b.Error(), "错误的数据格式！");
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.KeyColor(), 0x0000FF);
    EXPECT_EQ(b.Bits(), bits);
    EXPECT_EQ(b.Pixel(1, 0), 0x161514u);
    EXPECT_LE(s.Position(), 54); // nothing read past the header
}

INSTANTIATE_TEST_SUITE_P(Table, LoadBadFormat, testing::ValuesIn(badFiles()), [](const auto& row) {
    std::string n = row.param.name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// The pixel array starts where bfOffBits says; the bytes between the header
// and it are read and dropped, never taken for pixels.
TEST(LoadFromStream, PixelsAreReadFromTheHeadersOffset) {
    for (uint32_t offBits : {54u, 56u, 60u, 4150u}) {
        TMemoryStream s(bmpFile({.offBits = offBits, .width = 2, .height = 2}, kTwoByTwo));
        TBDBitmapData b;
        ASSERT_TRUE(b.LoadFromStream(&s, -1)) << offBits;
        EXPECT_EQ(b.Pixel(0, 1), 0x030201u) << offBits;
        EXPECT_EQ(b.Pixel(1, 0), 0x161514u) << offBits;
        EXPECT_EQ(s.Position(), offBits + 16) << offBits;
    }
}

std::vector<BadFile> shortFiles() {
    std::vector<uint8_t> oneByteShort =
        bmpFile({.width = 3, .height = 2}, std::vector<uint8_t>(24, 7));
    oneByteShort.pop_back();
    std::vector<uint8_t> farOffset = bmpFile({.width = 2, .height = 2}, kTwoByTwo);
    test::putLe(farOffset, 10, 200, 4);
    // 30000 x 20000 pixels claimed by a file of 200 bytes: 1.8 GB.
    std::vector<uint8_t> huge = bmpFile({.width = 30000, .height = 20000}, {});
    huge.resize(200, 0x5A);
    std::vector<uint8_t> hugeAfterGap =
        bmpFile({.offBits = 60, .width = 30000, .height = 20000}, {});
    hugeAfterGap.resize(80);
    return {
        {"one pixel byte short", oneByteShort},
        {"offset beyond the stream", farOffset},
        {"1_8 GB claimed by 200 bytes", huge},
        {"1_8 GB claimed after a gap", hugeAfterGap},
        {"no pixel bytes at all", bmpFile({.width = 1, .height = 1}, {})},
    };
}

class LoadShortStream : public testing::TestWithParam<BadFile> {};

// The header is checked against what the stream still holds before any
// memory is reserved: the buffer has no pixels afterwards, keeps its memory
// for the next load and takes the new key colour.
TEST_P(LoadShortStream, FailsWithoutReservingWhatTheStreamCannotDeliver) {
    TMemoryStream good(bmpFile({.width = 2, .height = 2}, kTwoByTwo));
    TBDBitmapData b;
    ASSERT_TRUE(b.LoadFromStream(&good, 0x0000FF));
    const uint8_t* bits = b.Bits();
    const int32_t capacity = b.Capacity();

    TMemoryStream s(GetParam().bytes);
    EXPECT_FALSE(b.LoadFromStream(&s, 0x0A0B0C));
    EXPECT_EQ(b.Error(), "读取的数据不完整！");
    EXPECT_EQ(b.KeyColor(), 0x0A0B0C);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Capacity(), capacity);
    EXPECT_EQ(b.Bits(), bits);

    // The kept memory serves the next picture that fits in it.
    TMemoryStream again(bmpFile({.width = 2, .height = 2}, kTwoByTwo));
    ASSERT_TRUE(b.LoadFromStream(&again, -1));
    EXPECT_EQ(b.Bits(), bits);
    EXPECT_EQ(b.Pixel(1, 0), 0x161514u);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadShortStream, testing::ValuesIn(shortFiles()),
                         [](const auto& row) {
                             std::string n = row.param.name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

TEST(LoadFromStream, EmptyPictureLoads) {
    TMemoryStream s(bmpFile({.width = 0, .height = 0}, {}));
    TBDBitmapData b;
    ASSERT_TRUE(b.SetSize(2, 2));
    EXPECT_TRUE(b.LoadFromStream(&s, -1));
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Size(), 0);
}

// A refused size empties the pixels but leaves the key colour to its owner.
TEST(SetSize, RefusedSizeKeepsTheKeyColour) {
    TMemoryStream s(bmpFile({.width = 2, .height = 2}, kTwoByTwo));
    TBDBitmapData b;
    ASSERT_TRUE(b.LoadFromStream(&s, 0x123456));
    EXPECT_FALSE(b.SetSize(-1, 1));
    EXPECT_EQ(b.KeyColor(), 0x123456);
    EXPECT_EQ(b.Width(), 0);
}

} // namespace
} // namespace huetap

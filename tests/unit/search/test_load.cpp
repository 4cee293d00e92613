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

TEST(LoadFromStream, CutShortPixelsKeepTheNewSizeAndKeyColour) {
    std::vector<uint8_t> bytes = bmpFile({.width = 3, .height = 2}, std::vector<uint8_t>(24, 7));
    bytes.resize(bytes.size() - 1);
    TMemoryStream s(bytes);
    TBDBitmapData b;
    EXPECT_FALSE(b.LoadFromStream(&s, 0x0A0B0C));
    EXPECT_EQ(b.Error(), "读取的数据不完整！");
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.KeyColor(), 0x0A0B0C);
    EXPECT_EQ(b.Pixel(0, 1), 0x070707u); // bytes that arrived are kept
}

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

TEST(LoadFromStream, OffsetBeyondTheStreamIsAShortRead) {
    std::vector<uint8_t> bytes = bmpFile({.offBits = 54, .width = 2, .height = 2}, kTwoByTwo);
    test::putLe(bytes, 10, 200, 4);
    TMemoryStream s(bytes);
    TBDBitmapData b;
    EXPECT_FALSE(b.LoadFromStream(&s, -1));
    EXPECT_EQ(b.Error(), "读取的数据不完整！");
    EXPECT_EQ(b.Width(), 2);
}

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

// The BGRX to BGR kernels against the plain loop, and the decoding of other
// true-colour layouts.
#include <gtest/gtest.h>

#include "platform/x11/X11PixelConvert.h"

#include <X11/Xutil.h>

#include <random>
#include <vector>

namespace huetap {
namespace {

// One conversion routine under test. supported is asked at run time, because executing
// instructions the processor lacks would kill the whole test program.
struct Kernel {
    const char* name;
    ConvertRowFn convert;
    bool (*supported)();
};

class ConvertRowTest : public ::testing::TestWithParam<Kernel> {};

TEST_P(ConvertRowTest, AgreesWithThePlainLoopAndWritesNothingBeyond) {
    if (!GetParam().supported())
        GTEST_SKIP() << "processor lacks " << GetParam().name;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    constexpr int kMargin = 64;
    // Running through all lengths up to 100 covers the empty row and the leftover pixels that do
    // not fill a vector register.
    for (int32_t count = 0; count <= 100; ++count) {
        // The extra byte gives even an empty row a real buffer.
        std::vector<uint8_t> src(4 * count + 1);
        for (auto& b : src)
            b = static_cast<uint8_t>(random());
        // Both buffers start out equal, with 64 spare bytes after the row: for count 2 that is 6 +
        // 64. The comparison includes the spare bytes, so a store past the row shows up as a
        // difference.
        std::vector<uint8_t> want(3 * count + kMargin, 0xEE), got(want);
        convertRowScalar(src.data(), want.data(), count);
        GetParam().convert(src.data(), got.data(), count);
        ASSERT_EQ(got, want) << "count " << count;
        // Checks the plain loop itself against the source, since a mistake shared by all kernels
        // would pass the comparison above.
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(want[3 * i + 2], src[4 * i + 2]);
    }
}

bool always() {
    return true;
}

INSTANTIATE_TEST_SUITE_P(Kernels, ConvertRowTest,
                         ::testing::Values(Kernel{"Scalar", convertRowScalar, always},
                                           Kernel{"Ssse3", convertRowSsse3, cpuHasSsse3},
                                           Kernel{"Avx2", convertRowAvx2, cpuHasAvx2}),
                         [](const auto& row) { return std::string(row.param.name); });

// An in-memory ZPixmap image of the given layout.
struct MemoryImage {
    // image.data points into this vector, so a copy of the struct would still refer to the
    // original's pixels.
    std::vector<char> data;
    XImage image{};

    MemoryImage(int width, int height, int bitsPerPixel, int depth, int byteOrder,
                unsigned long red, unsigned long green, unsigned long blue) {
        image.width = width;
        image.height = height;
        image.format = ZPixmap;
        image.byte_order = byteOrder;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = byteOrder;
        image.bitmap_pad = 32;
        image.depth = depth;
        image.bits_per_pixel = bitsPerPixel;
        // Rows are padded to whole 32-bit units: 21 pixels of 16 bits are 336 bits, which gives 11
        // units or 44 bytes for 42 bytes of pixels.
        image.bytes_per_line = ((width * bitsPerPixel + 31) / 32) * 4;
        image.red_mask = red;
        image.green_mask = green;
        image.blue_mask = blue;
        data.assign(static_cast<size_t>(image.bytes_per_line) * height, 0);
        image.data = data.data();
        // Has to follow the assignments: it picks the functions behind XPutPixel and XGetPixel
        // according to these fields.
        XInitImage(&image);
    }
};

// The masks place the channels within a pixel's value, and byteOrder says how that value lies in
// memory. Bgrx and XrgbBigEndian differ only in the latter.
struct Layout {
    const char* name;
    int bitsPerPixel, depth, byteOrder;
    unsigned long red, green, blue;
};

class CopyImageTest : public ::testing::TestWithParam<Layout> {};

// Each channel's value scaled to 8 bits, computed the slow and obvious way.
uint8_t scaled(unsigned long pixel, unsigned long mask) {
    // The mask must not be 0, or the loop finds no set bit to stop at. For green in Rgb565 the
    // shift is 5 and the maximum 63, so a value of 32 becomes 32 * 255 / 63 = 129, rounded down.
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

TEST_P(CopyImageTest, DecodesEveryPixelIntoBottomUpRows) {
    const Layout& l = GetParam();
    // A row takes 63 of its 64 bytes, leaving one that must stay untouched.
    const int width = 21, height = 5, lineWidth = 64;
    MemoryImage m(width, height, l.bitsPerPixel, l.depth, l.byteOrder, l.red, l.green, l.blue);
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            XPutPixel(&m.image, x, y, random() & (l.red | l.green | l.blue));
    std::vector<uint8_t> out(lineWidth * height, 0xEE);
    // The target is the last row and the stride is negative, so image row 0 lands at offset 256
    // and row 4 at offset 0.
    ASSERT_TRUE(copyImage(m.image, out.data() + (height - 1) * lineWidth, -lineWidth));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = out.data() + (height - 1 - y) * lineWidth;
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(&m.image, x, y);
            ASSERT_EQ(row[3 * x], scaled(p, l.blue)) << x << "," << y;
            ASSERT_EQ(row[3 * x + 1], scaled(p, l.green)) << x << "," << y;
            ASSERT_EQ(row[3 * x + 2], scaled(p, l.red)) << x << "," << y;
        }
        for (int b = 3 * width; b < lineWidth; ++b)
            ASSERT_EQ(row[b], 0xEE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CopyImageTest,
    ::testing::Values(Layout{"Bgrx", 32, 24, LSBFirst, 0xFF0000, 0xFF00, 0xFF},
                      Layout{"XrgbBigEndian", 32, 24, MSBFirst, 0xFF0000, 0xFF00, 0xFF},
                      Layout{"Rgb565", 16, 16, LSBFirst, 0xF800, 0x07E0, 0x001F},
                      Layout{"Bgr32", 32, 24, LSBFirst, 0xFF, 0xFF00, 0xFF0000}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CopyImage, RefusesAnImageWithoutColourMasks) {
    MemoryImage m(4, 4, 8, 8, LSBFirst, 0, 0, 0);
    std::vector<uint8_t> out(64);
    // The buffer holds four rows of 16 bytes; 48 is the start of the last one.
    EXPECT_FALSE(copyImage(m.image, out.data() + 48, -16));
}

TEST(CopyImage, FastLayoutIsRecognised) {
    MemoryImage bgrx(4, 4, 32, 24, LSBFirst, 0xFF0000, 0xFF00, 0xFF);
    MemoryImage msb(4, 4, 32, 24, MSBFirst, 0xFF0000, 0xFF00, 0xFF);
    EXPECT_TRUE(isBgrx(bgrx.image));
    EXPECT_FALSE(isBgrx(msb.image));
}

} // namespace
} // namespace huetap

// Capturing a rectangle of the (fake) screen into a pixel buffer.
#include "FakeScreen.h"

namespace huetap {
namespace {

using Capture = test::FakeScreen;

struct Rect {
    int32_t left, top, width, height;   // as asked
    int32_t fromX, fromY, wantW, wantH; // as captured
};

class CaptureRect : public Capture, public testing::WithParamInterface<Rect> {};

TEST_P(CaptureRect, ClipsTheOriginAndSizeAsTheScreenAllows) {
    paintCoordinates();
    const Rect r = GetParam();
    TBDBitmapData b;
    ASSERT_TRUE(b.CopyFromScreen(r.left, r.top, r.width, r.height));
    EXPECT_EQ(b.Error(), "");
    ASSERT_EQ(b.Width(), r.wantW);
    ASSERT_EQ(b.Height(), r.wantH);
    EXPECT_EQ(b.KeyColor(), -1);
    // Corners and centre of the part on the screen come from (fromX, fromY).
    const int32_t onW = std::min(r.wantW, 1920 - r.fromX);
    const int32_t onH = std::min(r.wantH, 1080 - r.fromY);
    for (auto [x, y] :
         {std::pair{0, 0}, {onW - 1, 0}, {0, onH - 1}, {onW - 1, onH - 1}, {onW / 2, onH / 2}})
        EXPECT_EQ(b.Pixel(x, y), SwapRB(coordinateColour(r.fromX + x, r.fromY + y)))
            << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaptureRect,
    testing::Values(Rect{-5, 10, 0, 0, 0, 10, 1920, 1070},      // left off screen, to the edges
                    Rect{1920, 0, 100, 100, 0, 0, 100, 100},    // left at the edge: from 0
                    Rect{1900, 0, 100, 50, 1900, 0, 100, 50},   // keeps its size past the edge
                    Rect{0, 1080, 10, 10, 0, 0, 10, 10},        // top at the edge: from 0
                    Rect{10, -1, 10, 10, 10, 0, 10, 10},        // top above the screen
                    Rect{100, 200, -3, 0, 100, 200, 1820, 880}, // sizes below 1: to the edges
                    Rect{0, 0, 1920, 1080, 0, 0, 1920, 1080},   // the whole screen
                    Rect{1919, 1079, 1, 1, 1919, 1079, 1, 1})); // the last pixel

TEST_F(Capture, SameSizeAgainReusesTheMemory) {
    TBDBitmapData b;
    ASSERT_TRUE(b.CopyFromScreen(0, 0, 640, 480));
    const uint8_t* bits = b.Bits();
    screen->setPixel(5, 5, 0x0000FF);
    ASSERT_TRUE(b.CopyFromScreen(0, 0, 640, 480));
    EXPECT_EQ(b.Bits(), bits);
    EXPECT_EQ(b.Pixel(5, 5), 0xFF0000u);
}

struct Failure {
    CaptureResult result;
    const char* message;
};

class CaptureFailure : public Capture, public testing::WithParamInterface<Failure> {};

TEST_P(CaptureFailure, IsReportedWithTheNewSize) {
    screen->failCapture(GetParam().result);
    TBDBitmapData b;
    EXPECT_FALSE(b.CopyFromScreen(10, 20, 30, 40));
    EXPECT_EQ(b.Error(), GetParam().message);
    EXPECT_EQ(b.Width(), 30);
    EXPECT_EQ(b.Height(), 40);
    screen->failCapture(CaptureResult::Ok);
    EXPECT_TRUE(b.CopyFromScreen(10, 20, 30, 40));
    EXPECT_EQ(b.Error(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CaptureFailure,
                         testing::Values(Failure{CaptureResult::GrabFailed, "截图失败！"},
                                         Failure{CaptureResult::ExtractFailed, "提取数据失败！"}));

TEST_F(Capture, SizeBeyondTheFieldsIsLackOfMemoryAndCapturesNothing) {
    TBDBitmapData b;
    EXPECT_FALSE(b.CopyFromScreen(0, 0, 2000000000, 2000000000));
    EXPECT_EQ(b.Error(), "内存不足！");
    EXPECT_EQ(screen->captureCount, 0);
}

// The size is read once: a later change of the screen does not reach it.
TEST_F(Capture, UsesTheScreenSizeReadAtStart) {
    screen->resize(800, 600);
    TBDBitmapData b;
    ASSERT_TRUE(b.CopyFromScreen(0, 0, 0, 0));
    EXPECT_EQ(b.Width(), 1920);
    EXPECT_EQ(b.Height(), 1080);
}

} // namespace
} // namespace huetap

namespace huetap {
namespace {

// A desktop that reports no screen gives nothing to capture: a failure, and
// the desktop is never asked for an empty rectangle.
TEST(CaptureWithoutScreen, FailsAsAFailedGrab) {
    FakeDesktopScope screen(0, 0);
    ReadScreenSize();
    TBDBitmapData b;
    EXPECT_FALSE(b.CopyFromScreen(0, 0, 0, 0));
    EXPECT_EQ(b.Error(), "截图失败！");
    EXPECT_EQ(screen->captureCount, 0);
}

} // namespace
} // namespace huetap

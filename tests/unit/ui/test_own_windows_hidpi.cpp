// The main window on a screen scaled by 2 whose desktop does not say where
// the window is (Wayland): a search finds it by its own pixels, in the
// device pixels that the colour search reads and in the screen pixels of
// the image search, and passes over its swatch.

#include "engine/fake/FakePump.h"
#include "engine/fake/FakeTimer.h"
#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"
#include "support/FrameTestApp.h"
#include "ui/uFRMDefine.h"
#include "ui/uMain2.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace huetap {
namespace {

// Before the test environment creates the application.
const bool scaled = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

constexpr int32_t kW = 1024, kH = 768; // screen pixels
constexpr uint32_t kGreen = 0x00FF00u;

// A screen whose one output is at scale 2, as a compositor's: the fake's
// pixels are device pixels. It lends them with their screen points, and its
// copies hold for each screen pixel the device pixel under its centre.
class ScaledDesktop : public FakeDesktop {
public:
    ScaledDesktop() : FakeDesktop(2 * kW, 2 * kH, 0xFFFFFFu) {}

    int32_t screenWidth() override { return kW; }
    int32_t screenHeight() override { return kH; }
    bool lendsPixels() override { return true; }
    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth) override {
        for (int32_t y = 0; y < height && top + y < kH; ++y)
            for (int32_t x = 0; x < width && left + x < kW; ++x) {
                const uint32_t c = pixelAt(2 * (left + x) + 1, 2 * (top + y) + 1);
                uint8_t* p = bits + static_cast<ptrdiff_t>(height - 1 - y) * lineWidth + 3 * x;
                p[0] = static_cast<uint8_t>(c >> 16);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c);
            }
        return CaptureResult::Ok;
    }
    CaptureResult captureOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                                  ScreenPixels& pixels) override {
        pixels = {};
        pixels.left = left;
        pixels.top = top;
        pixels.width = std::min(width, kW - left);
        pixels.height = std::min(height, kH - top);
        pixels.columns = 2 * pixels.width;
        pixels.rows = 2 * pixels.height;
        pixels.pixelBytes = 4;
        pixels.stride = 4 * static_cast<ptrdiff_t>(pixels.columns);
        lent_.assign(static_cast<size_t>(pixels.stride) * static_cast<size_t>(pixels.rows), 0);
        for (int32_t v = 0; v < pixels.rows; ++v)
            for (int32_t u = 0; u < pixels.columns; ++u) {
                const uint32_t c = pixelAt(2 * left + u, 2 * top + v);
                uint8_t* p = lent_.data() + v * pixels.stride + 4 * u;
                p[0] = static_cast<uint8_t>(c >> 16);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c);
            }
        pixels.topRow = lent_.data();
        pixels.toScreen = [left, top](int32_t u, int32_t v) {
            return ScreenPoint{left + u / 2, top + v / 2};
        };
        return CaptureResult::Ok;
    }

private:
    std::vector<uint8_t> lent_;
};

class UnplacedScaledWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scaled);
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        ReadScreenSize();
        form = std::make_unique<TMainForm>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->SetPlacesKnown(false);
        form->frmDefine->ShowColor(kGreen);
    }
    void TearDown() override { form.reset(); }

    // The window as it renders now (device pixels), drawn on the screen with
    // its top-left corner at screen point `at`; the screen point of its
    // first green device pixel (-1, -1: none).
    ScreenPoint paintWindowAt(const ScreenPoint& at) {
        const QImage shown = form->grab().toImage();
        EXPECT_EQ(shown.devicePixelRatio(), 2.0);
        ScreenPoint first{-1, -1};
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const uint32_t c = SwapRB(shown.pixel(x, y) & 0xFFFFFFu);
                screen->setPixel(2 * at.x + x, 2 * at.y + y, c);
                if (c == kGreen && first.x < 0)
                    first = {at.x + x / 2, at.y + y / 2};
            }
        return first;
    }

    FakeTimerScope timers;
    FakeDesktopScopeOf<ScaledDesktop> fake;
    ScaledDesktop* screen = fake.get();
    FakePumpScope pumpScope;
    std::unique_ptr<TMainForm> form;
};

TEST_F(UnplacedScaledWindow, IsFoundInDeviceAndScreenPixelsAndPassedOver) {
    const ScreenPoint at{41, 17}; // not where Qt has it
    ASSERT_NE(form->geometry().topLeft(), QPoint(at.x, at.y));
    const ScreenPoint swatch = paintWindowAt(at);
    ASSERT_GE(swatch.x, 0) << "the swatch shows no green";
    const ScreenPoint target{at.x + 30, at.y + form->height() + 10};
    ASSERT_LT(target.y + 4, kH);
    screen->fillRect(2 * target.x, 2 * target.y, 8, 8, kGreen);

    ScreenPoint p;
    FindColorPoint("$00FF00", 0, 0, kW, kH, 100, p, form->OwnWindows());
    EXPECT_EQ(p, target);
    TBDBitmapData image;
    ASSERT_TRUE(image.SetSize(4, 4));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            image.SetPixel(x, y, SwapRB(kGreen));
    FindImagePoint(&image, 0, 0, kW, kH, 100, p, form->OwnWindows());
    EXPECT_EQ(p, (ScreenPoint{target.x + 2, target.y + 2}));

    // Hidden, its old pixels are searched as any others.
    form->hide();
    FindColorPoint("$00FF00", 0, 0, kW, kH, 100, p, form->OwnWindows());
    EXPECT_EQ(p, swatch);
}

} // namespace
} // namespace huetap

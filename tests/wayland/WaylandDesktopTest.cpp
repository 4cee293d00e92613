// The wlroots desktop against headless sway with two outputs side by side
// (1920x1080, then 640x480 at x 1920) and a window of known pixels on each:
// capture in the layout's coordinates, the pixel probe, clicks that arrive
// at the right surface position with the right button, and rectangles past
// the layout's edge.
#include <gtest/gtest.h>

#include "WaylandTestClient.h"
#include "platform/wayland/WaylandDesktop.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace huetap {
namespace {

using test::WaylandTestClient;

constexpr uint32_t kFill1 = 0x204060, kFill2 = 0x30C050; // 0xRRGGBB
constexpr uint32_t kSquare = 0xFF8000;
constexpr int32_t kSqX = 100, kSqY = 50, kSqW = 40, kSqH = 30;
constexpr uint8_t kSentinel = 0x5A;

int32_t lineWidthFor(int32_t width) {
    return ((width * 24 + 31) & ~31) >> 3;
}

// $00BBGGRR of an 0xRRGGBB colour.
uint32_t colourValue(uint32_t rgb) {
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

class WaylandDesktopTest : public ::testing::Test {
public:
    // Once for every suite (the session below): a seat whose virtual pointer
    // comes and goes between suites made sway show the next windows late or
    // never. The desktop, and with it the virtual pointer, comes first: sway
    // shows a window mapped just before a seat's first pointer appears as
    // nothing (its background) now and then.
    static void open() {
        std::string error;
        desktop_ = openWaylandDesktop(error).release();
        if (!desktop_) {
            ADD_FAILURE() << error;
            return;
        }
        first_ =
            new WaylandTestClient("HEADLESS-1", {"--output", "0", "--fill", "204060", "--square",
                                                 "100", "50", "40", "30", "FF8000"});
        second_ = new WaylandTestClient("HEADLESS-2", {"--output", "1", "--fill", "30C050"});
        shown_ = showsBoth();
    }
    // Both windows painted whole, within a bound: sway may show a window a
    // few frames after its "ready", and now and then leaves part of an
    // output's background showing until the window is drawn again.
    static bool showsBoth() {
        constexpr int32_t kWidth = 1920 + 640, kHeight = 1080, kLine = kWidth * 3;
        std::vector<uint8_t> bits(static_cast<size_t>(kLine) * kHeight);
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (desktop_->capture(0, 0, kWidth, kHeight, bits.data(), kLine) == CaptureResult::Ok &&
                paintedAsAsked(bits.data(), kWidth, kHeight))
                return true;
            desktop_->sleepMs(50);
        }
        return false;
    }
    // The capture's rows run bottom-up, 3 bytes a pixel (B, G, R). Headless
    // sway draws its pointer into the frames: what differs must fit in one
    // pointer-sized box.
    static bool paintedAsAsked(const uint8_t* bits, int32_t width, int32_t height) {
        constexpr int32_t kPointerBox = 48;
        int32_t left = width, right = -1, top = height, bottom = -1;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = bits + static_cast<size_t>(height - 1 - y) * width * 3;
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = row + 3 * x;
                if ((uint32_t{p[2]} << 16 | p[1] << 8 | p[0]) == expectedAt(x, y))
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return right < left || (right - left < kPointerBox && bottom - top < kPointerBox);
    }
    static uint32_t expectedAt(int32_t x, int32_t y) {
        if (x >= 1920)
            return y < 480 ? kFill2 : 0x000000;
        const bool square = x >= kSqX && x < kSqX + kSqW && y >= kSqY && y < kSqY + kSqH;
        return square ? kSquare : kFill1;
    }
    static void close() {
        delete desktop_;
        delete first_;
        delete second_;
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(desktop_);
        ASSERT_TRUE(first_->ready() && second_->ready());
        ASSERT_TRUE(shown_) << "the clients' windows never showed";
    }

    // A capture of the rectangle, as rows from the top of 0xRRGGBB pixels;
    // pixels left untouched read as kUntouched.
    static constexpr uint32_t kUntouched = 0xFFFFFFFF;
    std::vector<std::vector<uint32_t>> grab(int32_t left, int32_t top, int32_t w, int32_t h) {
        const int32_t lineWidth = lineWidthFor(w);
        std::vector<uint8_t> bits(static_cast<size_t>(lineWidth) * h, kSentinel);
        EXPECT_EQ(desktop_->capture(left, top, w, h, bits.data(), lineWidth), CaptureResult::Ok);
        std::vector<std::vector<uint32_t>> rows(h, std::vector<uint32_t>(w));
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = bits.data() + static_cast<size_t>(h - 1 - y) * lineWidth;
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = row + 3 * x;
                const bool untouched = p[0] == kSentinel && p[1] == kSentinel && p[2] == kSentinel;
                rows[y][x] = untouched ? kUntouched : uint32_t{p[2]} << 16 | p[1] << 8 | p[0];
            }
        }
        return rows;
    }

    static WaylandTestClient* first_;
    static WaylandTestClient* second_;
    static Desktop* desktop_;
    static bool shown_;
};

WaylandTestClient* WaylandDesktopTest::first_ = nullptr;
WaylandTestClient* WaylandDesktopTest::second_ = nullptr;
Desktop* WaylandDesktopTest::desktop_ = nullptr;
bool WaylandDesktopTest::shown_ = false;

class SwaySession : public ::testing::Environment {
public:
    void SetUp() override { WaylandDesktopTest::open(); }
    void TearDown() override { WaylandDesktopTest::close(); }
};
::testing::Environment* const kSession = ::testing::AddGlobalTestEnvironment(new SwaySession);

TEST_F(WaylandDesktopTest, ScreenIsTheLayoutOfBothOutputs) {
    EXPECT_EQ(desktop_->screenWidth(), 1920 + 640);
    EXPECT_EQ(desktop_->screenHeight(), 1080);
}

TEST_F(WaylandDesktopTest, CapturesBothSidesOfEachEdgeOfTheSquare) {
    const auto rows = grab(kSqX - 1, kSqY - 1, kSqW + 2, kSqH + 2);
    const int32_t right = kSqW + 1, bottom = kSqH + 1; // the first pixels past the square
    for (int32_t y = 1; y < bottom; ++y) {
        EXPECT_EQ(rows[y][0], kFill1) << "left of row " << y;
        EXPECT_EQ(rows[y][1], kSquare) << "first of row " << y;
        EXPECT_EQ(rows[y][right - 1], kSquare) << "last of row " << y;
        EXPECT_EQ(rows[y][right], kFill1) << "right of row " << y;
    }
    for (int32_t x = 1; x < right; ++x) {
        EXPECT_EQ(rows[0][x], kFill1) << "above column " << x;
        EXPECT_EQ(rows[1][x], kSquare) << "top of column " << x;
        EXPECT_EQ(rows[bottom - 1][x], kSquare) << "bottom of column " << x;
        EXPECT_EQ(rows[bottom][x], kFill1) << "below column " << x;
    }
}

TEST_F(WaylandDesktopTest, SecondOutputLiesRightOfTheFirst) {
    const auto rows = grab(1915, 475, 10, 10); // across both outputs and the bottom of the second
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const uint32_t want = x < 5 ? kFill1 : (475 + y < 480 ? kFill2 : 0x000000);
            EXPECT_EQ(rows[y][x], want) << x << "," << y;
        }
}

TEST_F(WaylandDesktopTest, PixelReadsTheNewestFrame) {
    EXPECT_EQ(desktop_->pixel(kSqX, kSqY), colourValue(kSquare));
    EXPECT_EQ(desktop_->pixel(kSqX - 1, kSqY), colourValue(kFill1));
    EXPECT_EQ(desktop_->pixel(1920 + 639, 479), colourValue(kFill2));
    EXPECT_EQ(desktop_->pixel(1920 + 640, 0), 0u); // past the layout
    EXPECT_EQ(desktop_->pixel(-1, 0), 0u);
}

TEST_F(WaylandDesktopTest, RectanglePastTheEdgeLeavesTheRestUntouched) {
    const auto rows = grab(2560 - 3, 1080 - 2, 8, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x < 3 && y < 2;
            EXPECT_EQ(rows[y][x], inside ? 0x000000 : kUntouched) << x << "," << y;
        }
}

TEST_F(WaylandDesktopTest, CursorCannotBeReadAndThePointIsUntouched) {
    ScreenPoint p{7, 9};
    EXPECT_FALSE(desktop_->cursorPos(p));
    EXPECT_EQ(p, (ScreenPoint{7, 9}));
    EXPECT_FALSE(desktop_->setCursorPos(2560, 0));
    EXPECT_FALSE(desktop_->setCursorPos(-1, 0));
    EXPECT_FALSE(desktop_->mouseEvent(0x8000, 0, 0)); // no such transition
    // And the record says so: the pick-up works on a still picture, and the
    // user is told where keys are bound instead.
    SessionRecord record;
    desktop_->fillCapabilities(record);
    EXPECT_FALSE(record.readsPointer);
    EXPECT_FALSE(record.grabsKeys);
    EXPECT_NE(record.keysHelp.find("sway"), std::string::npos) << record.keysHelp;
}

struct ClickCase {
    const char* name;
    uint32_t down, up;
    int code;
    int32_t x, y;
    bool second; // on the second output's window
};

class WaylandClickTest : public WaylandDesktopTest,
                         public ::testing::WithParamInterface<ClickCase> {};

TEST_P(WaylandClickTest, ArrivesAtTheSurfacePositionWithTheButton) {
    const ClickCase& c = GetParam();
    WaylandTestClient* client = c.second ? second_ : first_;
    const int32_t surfaceX = c.second ? c.x - 1920 : c.x;
    const std::string at = " " + std::to_string(surfaceX) + " " + std::to_string(c.y);
    // The client binds its pointer only after the virtual pointer appeared:
    // move until it reports the position.
    std::string seen;
    for (int attempt = 0; attempt < 20 && seen.empty(); ++attempt) {
        ASSERT_TRUE(desktop_->setCursorPos(c.x, c.y));
        seen = client->waitForLine({"enter", "motion"}, 250);
        if (!seen.empty() && seen.substr(seen.find(' ')) != at)
            seen.clear(); // an earlier position
    }
    ASSERT_FALSE(seen.empty()) << "the pointer never reached" << at;
    ASSERT_TRUE(desktop_->mouseEvent(c.down, c.x, c.y));
    ASSERT_TRUE(desktop_->mouseEvent(c.up, c.x, c.y));
    EXPECT_EQ(client->waitForLine({"button"}), "button " + std::to_string(c.code) + " 1");
    EXPECT_EQ(client->waitForLine({"button"}), "button " + std::to_string(c.code) + " 0");
}

INSTANTIATE_TEST_SUITE_P(Buttons, WaylandClickTest,
                         ::testing::Values(ClickCase{"left_on_the_square", kMouseLeftDown,
                                                     kMouseLeftUp, 0x110, kSqX, kSqY, false},
                                           ClickCase{"right_elsewhere", kMouseRightDown,
                                                     kMouseRightUp, 0x111, 700, 400, false},
                                           ClickCase{"middle_on_the_second_output",
                                                     kMouseMiddleDown, kMouseMiddleUp, 0x112,
                                                     1920 + 33, 44, true}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap

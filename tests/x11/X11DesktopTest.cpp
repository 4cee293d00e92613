// The X11 desktop against a real X server: capture, pixel probe, cursor and
// synthetic buttons, and what happens without a display.
#include <QTime>
#include <gtest/gtest.h>

#include "X11TestClient.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11ServerKind.h"
#include "search/BitmapData.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace huetap {
namespace {

using test::TestClient;
using test::TestWindow;

// Fills the buffers before a capture, so bytes that must stay unwritten can be recognised.
constexpr uint8_t kSentinel = 0x5A;

// Rounds a row of 24-bit pixels up to whole 32-bit units. For 37 pixels, 888 bits plus 31 masked
// to a multiple of 32 give 896, which is 112 bytes: 111 of pixels and one of fill.
int32_t lineWidthFor(int32_t width) {
    return ((width * 24 + 31) & 0x7FFFFFE0) >> 3;
}

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // saved_ stays empty when the variable was not set, which is not the same as set to an empty
    // string. The name is kept as a pointer, so it must outlive the guard.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name))
            saved_ = v;
    }
    ~EnvGuard() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Null removes the variable instead of setting it.
    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The desktop under test, installed as the program's desktop. Param: whether
// shared memory is forced off.
class X11DesktopTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string error;
        auto d = X11Desktop::open({.sharedMemory = !GetParam()}, error);
        ASSERT_TRUE(d) << error;
        // Kept for the calls that only X11Desktop has. The scope owns the object, so this pointer
        // is valid only until installed_ is reset.
        x11_ = d.get();
        installed_.emplace(std::move(d));
        ReadScreenSize();
        // Taken after the desktop has opened and compared in TearDown after it is gone, so errors
        // raised while it closes count too.
        errorsBefore_ = untrappedXErrors();
    }
    void TearDown() override {
        installed_.reset();
        EXPECT_EQ(untrappedXErrors(), errorsBefore_) << "an X error reached no trap";
    }

    // Checks the rectangle's bytes in the buffer's layout: the window's pixels
    // where `inWindow`, the sentinel everywhere else, row fill included.
    void expectBuffer(const std::vector<uint8_t>& bits, int32_t width, int32_t height,
                      const TestWindow& window, int onWidth, int onHeight) {
        const int32_t lineWidth = lineWidthFor(width);
        for (int32_t y = 0; y < height; ++y) {
            // The buffer is bottom-up: the top row of the rectangle is the last one in memory.
            const uint8_t* row = bits.data() + static_cast<size_t>(height - 1 - y) * lineWidth;
            for (int32_t byte = 0; byte < lineWidth; ++byte) {
                const int32_t x = byte / 3;
                uint8_t want = kSentinel;
                // Fill bytes fail the first test: with 37 pixels, byte 111 gives x = 37. Pixels
                // beyond the screen fail one of the other two. Bytes within a pixel run blue,
                // green, red, so byte % 3 picks them from the low end of expected().
                if (x < width && x < onWidth && y < onHeight)
                    want = static_cast<uint8_t>(window.expected(x, y) >> (8 * (byte % 3)));
                ASSERT_EQ(row[byte], want) << "x " << x << " y " << y << " byte " << byte;
            }
        }
    }

    std::optional<DesktopScope> installed_;
    X11Desktop* x11_ = nullptr;
    int errorsBefore_ = 0;
    TestClient client_;
};

// The parameter says that shared memory is off, hence the negation. Without this check both
// instances could run the same path unnoticed.
TEST_P(X11DesktopTest, UsesTheCapturePathAsked) {
    EXPECT_EQ(x11_->sharedMemoryInUse(), !GetParam());
}

// Xvfb is an X server of its own: no notice about Wayland windows belongs here,
// whatever WAYLAND_DISPLAY says.
TEST_P(X11DesktopTest, XvfbSaysItIsNoXWayland) {
    EXPECT_FALSE(x11_->serverIsXWayland());
}

// Older Xwayland releases have no extension of their own and are known only
// by these names; a real server's outputs never look like them.
TEST(X11ServerKind, KnowsXWaylandOutputsByTheirNames) {
    for (const char* name : {"XWAYLAND0", "XWAYLAND1", "XWAYLAND12"})
        EXPECT_TRUE(isXWaylandOutputName(name)) << name;
    // The capital prefix must be followed by digits up to the end: no number, a dash, small
    // letters, a trailing letter and an empty name are all refused.
    for (const char* name :
         {"screen", "eDP-1", "HDMI-A-1", "XWAYLAND", "XWAYLAND-1", "xwayland0", "XWAYLAND0a", ""})
        EXPECT_FALSE(isXWaylandOutputName(name)) << name;
}

TEST_P(X11DesktopTest, CaptureOfAWindowGivesItsPixelsInBufferLayout) {
    // 37 pixels: whole vector blocks, a tail, and one fill byte per row.
    TestWindow window(client_, 40, 30, 37, 23);
    ASSERT_TRUE(window.shown());
    std::vector<uint8_t> bits(static_cast<size_t>(lineWidthFor(37)) * 23, kSentinel);
    ASSERT_EQ(desktop().capture(40, 30, 37, 23, bits.data(), lineWidthFor(37)), CaptureResult::Ok);
    expectBuffer(bits, 37, 23, window, 37, 23);

    // The same rectangle once more through the program's own bitmap class, which reaches the
    // desktop by way of the installed scope and counts y from the top.
    TBDBitmapData buffer;
    ASSERT_TRUE(buffer.CopyFromScreen(40, 30, 37, 23));
    EXPECT_EQ(buffer.Error(), "");
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(buffer.Pixel(x, y), window.expected(x, y)) << x << "," << y;
}

// The window fills the bottom-right corner, and a rectangle of 50 by 40 starts at its top-left, so
// only 24 by 18 pixels exist. A row of 50 pixels is 150 bytes in 152, so two fill bytes are
// checked as well.
TEST_P(X11DesktopTest, RectanglePastTheEdgeLeavesTheBytesBeyondUntouched) {
    const int32_t w = desktop().screenWidth(), h = desktop().screenHeight();
    ASSERT_GT(w, 24);
    TestWindow window(client_, w - 24, h - 18, 24, 18);
    ASSERT_TRUE(window.shown());
    std::vector<uint8_t> bits(static_cast<size_t>(lineWidthFor(50)) * 40, kSentinel);
    ASSERT_EQ(desktop().capture(w - 24, h - 18, 50, 40, bits.data(), lineWidthFor(50)),
              CaptureResult::Ok);
    expectBuffer(bits, 50, 40, window, 24, 18);

    TBDBitmapData buffer;
    // A rectangle that hangs over the edge is no error for the bitmap class either; (23, 17) is
    // the last pixel on the screen.
    EXPECT_TRUE(buffer.CopyFromScreen(w - 24, h - 18, 50, 40));
    EXPECT_EQ(buffer.Error(), "");
    EXPECT_EQ(buffer.Pixel(23, 17), window.expected(23, 17));
}

// The lent capture: the part on the screen only, 4-byte pixels top row first
// where they landed, and a 24-bit capture in between leaves the next lent one
// right (both share the segment).
TEST_P(X11DesktopTest, LentCaptureDescribesOnlyThePartOnTheScreen) {
    ASSERT_TRUE(desktop().lendsPixels());
    const int32_t w = desktop().screenWidth(), h = desktop().screenHeight();
    ASSERT_GT(w, 40);
    TestWindow window(client_, w - 37, h - 23, 37, 23);
    ASSERT_TRUE(window.shown());
    // The second round runs after the other capture at the end of the first, and must give the
    // same result.
    for (int round = 0; round < 2; ++round) {
        ScreenPixels lent;
        ASSERT_EQ(desktop().captureOnScreen(w - 37, h - 23, 100, 50, lent), CaptureResult::Ok);
        EXPECT_EQ(lent.left, w - 37);
        EXPECT_EQ(lent.top, h - 23);
        ASSERT_EQ(lent.width, 37);
        ASSERT_EQ(lent.height, 23);
        ASSERT_EQ(lent.pixelBytes, 4);
        // Rows may be longer than their pixels, so the loop below steps by stride and not by 4 *
        // 37.
        ASSERT_GE(lent.stride, 4 * 37);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                // Rows go down from topRow here, unlike in the 24-bit buffer. Only the first three
                // bytes, blue, green and red, are compared; the fourth is ignored.
                const uint8_t* p = lent.topRow + y * lent.stride + 4 * x;
                ASSERT_EQ(uint32_t{p[0]} | p[1] << 8 | p[2] << 16, window.expected(x, y))
                    << x << "," << y;
            }
        TBDBitmapData other; // a larger 24-bit capture between the two
        ASSERT_TRUE(other.CopyFromScreen(0, 0, 0, 0));
    }
    ScreenPixels none;
    // A rectangle off the screen succeeds with a width of zero, so a caller has to look at the
    // size before it touches the pixels.
    EXPECT_EQ(desktop().captureOnScreen(w + 5, 0, 10, 10, none), CaptureResult::Ok);
    EXPECT_EQ(none.width, 0);
}

TEST_P(X11DesktopTest, PixelReadsAColourValue) {
    TestWindow window(client_, 10, 12, 3, 2);
    ASSERT_TRUE(window.shown());
    // pixel() returns red in the low byte while expected() has blue there, hence the swap.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(desktop().pixel(10 + x, 12 + y), SwapRB(window.expected(x, y)));
    const int32_t w = desktop().screenWidth(), h = desktop().screenHeight();
    // One point just past each edge. Columns and rows count from zero, so w and h are the first
    // values outside.
    const ScreenPoint outside[] = {{-1, 0}, {0, -1}, {w, 0}, {0, h}};
    for (const ScreenPoint& p : outside)
        EXPECT_EQ(desktop().pixel(p.x, p.y), 0u) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(CapturePaths, X11DesktopTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "XGetImage" : "XShm"; });

// A class of its own so that it can be instantiated with shared memory on only; the fixture's
// other tests run with both settings.
class X11SharedMemoryTest : public X11DesktopTest {};

// The first capture allocates a segment, and sizes up to 100 by 100 reuse it. 200 by 150 needs
// more room and makes the count 2; the small capture after it keeps the larger segment. The order
// of the steps is therefore part of the test.
TEST_P(X11SharedMemoryTest, SegmentIsReusedAndGrownOnlyWhenNeeded) {
    ASSERT_TRUE(x11_->sharedMemoryInUse());
    // Sized for the largest step, 600 bytes by 150 rows; the smaller ones use the front of it.
    std::vector<uint8_t> bits(static_cast<size_t>(lineWidthFor(200)) * 150);
    struct Step {
        int32_t width, height;
        int segments;
    } steps[] = {{100, 100, 1}, {50, 50, 1}, {100, 100, 1}, {1, 1, 1}, {200, 150, 2}, {10, 10, 2}};
    for (const Step& s : steps) {
        ASSERT_EQ(desktop().capture(0, 0, s.width, s.height, bits.data(), lineWidthFor(s.width)),
                  CaptureResult::Ok);
        EXPECT_EQ(x11_->shmSegmentsAllocated(), s.segments) << s.width << "x" << s.height;
    }
}

INSTANTIATE_TEST_SUITE_P(XShm, X11SharedMemoryTest, ::testing::Values(false));

class X11InputTest : public X11DesktopTest {
protected:
    static constexpr long kButtons = ButtonPressMask | ButtonReleaseMask;
};

TEST_P(X11InputTest, ClickArrivesAtTheWindowUnderTheCursor) {
    TestWindow window(client_, 200, 150, 60, 40, test::patternPixel, kButtons);
    ASSERT_TRUE(window.shown());
    struct Row {
        uint32_t down, up;
        unsigned int button;
    } rows[] = {{kMouseLeftDown, kMouseLeftUp, 1},
                {kMouseRightDown, kMouseRightUp, 3},
                {kMouseMiddleDown, kMouseMiddleUp, 2}};
    // Each button is pressed at another x (5, 15, 25), so an event left over from an earlier row
    // cannot pass for the current one.
    int dx = 5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        ASSERT_TRUE(desktop().setCursorPos(200 + dx, 157));
        ScreenPoint at;
        ASSERT_TRUE(desktop().cursorPos(at));
        EXPECT_EQ(at, (ScreenPoint{200 + dx, 157}));
        // The position arguments are zero, yet the events are expected where the cursor stands: a
        // button call does not move it.
        ASSERT_TRUE(desktop().mouseEvent(r.down, 0, 0));
        ASSERT_TRUE(desktop().mouseEvent(r.up, 0, 0));
        // The press must come first. Positions in the event are relative to the window, so y is
        // 157 - 150 = 7.
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent e;
            ASSERT_TRUE(window.nextEvent(kButtons, e));
            EXPECT_EQ(e.type, type);
            EXPECT_EQ(e.xbutton.button, r.button);
            EXPECT_EQ(e.xbutton.x, dx);
            EXPECT_EQ(e.xbutton.y, 7);
        }
        dx += 10;
    }
}

TEST_P(X11InputTest, UnknownFlagsSendNothing) {
    TestWindow window(client_, 200, 150, 60, 40, test::patternPixel, kButtons);
    ASSERT_TRUE(window.shown());
    ASSERT_TRUE(desktop().setCursorPos(210, 160));
    // No flag, two values that name no button transition, and a press and release together: each
    // must be refused.
    for (uint32_t flags : {0u, 0x0001u, 0x8000u, uint32_t{kMouseLeftDown | kMouseLeftUp}})
        EXPECT_FALSE(desktop().mouseEvent(flags, 0, 0)) << flags;
    // A right click after them is the first thing the window sees.
    ASSERT_TRUE(desktop().mouseEvent(kMouseRightDown, 0, 0));
    ASSERT_TRUE(desktop().mouseEvent(kMouseRightUp, 0, 0));
    XEvent e;
    // X delivers events in order, so a refused call that had sent something would show up here
    // instead of button 3.
    ASSERT_TRUE(window.nextEvent(kButtons, e));
    EXPECT_EQ(e.type, ButtonPress);
    EXPECT_EQ(e.xbutton.button, 3u);
}

TEST_P(X11InputTest, AHeldButtonIsReleasedWhenTheDesktopEnds) {
    TestWindow window(client_, 200, 150, 60, 40, test::patternPixel, kButtons);
    ASSERT_TRUE(window.shown());
    ASSERT_TRUE(desktop().setCursorPos(210, 160));
    ASSERT_TRUE(desktop().mouseEvent(kMouseLeftDown, 0, 0));
    // Ends the desktop with the button still down. The window belongs to the separate client
    // connection and goes on receiving events. TearDown resets the scope again, which does nothing
    // on an empty optional.
    installed_.reset();
    XEvent e;
    ASSERT_TRUE(window.nextEvent(kButtons, e));
    EXPECT_EQ(e.type, ButtonPress);
    ASSERT_TRUE(window.nextEvent(kButtons, e));
    EXPECT_EQ(e.type, ButtonRelease);
    EXPECT_EQ(e.xbutton.button, 1u);
}

TEST_P(X11InputTest, AtomsAndClock) {
    const int32_t start = desktop().addAtom("HTAPHotKeyStart");
    EXPECT_NE(start, 0);
    EXPECT_EQ(desktop().addAtom("HTAPHotKeyStart"), start);
    EXPECT_NE(desktop().addAtom("HTAPHotKeyStop"), start);
    const int32_t qt = QTime::currentTime().msecsSinceStartOfDay();
    const int32_t ours = desktop().timeOfDayMs();
    const int32_t day = 24 * 3600 * 1000;
    EXPECT_GE(ours, 0);
    EXPECT_LT(ours, day);
    // The shorter way round a 24-hour circle, so midnight between the two readings does no harm:
    // 100 and 86,399,900 are 200 ms apart, not almost a day. Adding day first keeps the remainder
    // from being negative.
    EXPECT_LT(std::min((ours - qt + day) % day, (qt - ours + day) % day), 2000);
}

INSTANTIATE_TEST_SUITE_P(Input, X11InputTest, ::testing::Values(false));

// A null display or session means the variable is unset; mentions is text that the error must
// contain.
struct NoDisplayCase {
    const char* display;
    const char* session;
    const char* mentions;
};

class X11NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(X11NoDisplayTest, GivesNullAndSaysWhy) {
    // The guards put both variables back at the end of the test, also when an expectation fails,
    // so later tests still find their display.
    EnvGuard display("DISPLAY"), session("XDG_SESSION_TYPE");
    display.set(GetParam().display);
    session.set(GetParam().session);
    std::string error;
    // Starts as true so that the check below proves the function clears it on failure.
    bool xwayland = true;
    EXPECT_FALSE(openX11Desktop(xwayland, error));
    EXPECT_FALSE(xwayland);
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

// With a display named, the error must repeat that name, whether or not the session type is known.
// With none in a Wayland session it must speak of Wayland.
INSTANTIATE_TEST_SUITE_P(Cases, X11NoDisplayTest,
                         ::testing::Values(NoDisplayCase{":987", nullptr, ":987"},
                                           NoDisplayCase{":987", "x11", ":987"},
                                           NoDisplayCase{nullptr, "wayland", "Wayland"}));

} // namespace
} // namespace huetap

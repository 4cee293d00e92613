// The Win32 desktop against Wine's real screen on a private Xvfb: captures
// of a window of known pixels, pixel reads, clicks that reach a window, the
// screen's edge, and hotkeys typed by another program.
#include "platform/win32/Win32Desktop.h"
#include "Pattern.h"
#include "Win32TestSupport.h"
#include "search/BitmapData.h"
#include "search/ColorText.h"
#include "search/uFunction.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace huetap::win32test {
namespace {

// Every Buffer starts out filled with this byte, so untouched() and fillUntouched() can tell what
// a capture left alone.
constexpr uint8_t kUntouched = 0xA5;
// The size scripts/with-xvfb.sh gives the screen.
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// A buffer in the capture layout: bottom-up rows of `lineWidth` bytes, BGR.
struct Buffer {
    int width, height, lineWidth;
    std::vector<uint8_t> bytes;
    // The line length is not checked here. It must be at least 3 * w, or rgb() reads into the next
    // row.
    Buffer(int w, int h, int line)
        : width(w), height(h), lineWidth(line), bytes(size_t(line) * h, kUntouched) {}
    // $00RRGGBB of the pixel (x, y) counted from the rectangle's top-left.
    uint32_t rgb(int x, int y) const {
        // Row 0 of the picture is the last row in memory. With height 20 and lineWidth 96, pixel
        // (2, 0) starts at byte 19 * 96 + 6 = 1830.
        const uint8_t* p = bytes.data() + size_t(height - 1 - y) * lineWidth + 3 * x;
        // The bytes lie blue, green, red, so 10 20 30 (hex) becomes 0x302010, the order
        // patternRgb() is compared in.
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    bool untouched(int x, int y) const {
        const uint8_t* p = bytes.data() + size_t(height - 1 - y) * lineWidth + 3 * x;
        // A captured pixel of colour A5A5A5 would pass as untouched too.
        return p[0] == kUntouched && p[1] == kUntouched && p[2] == kUntouched;
    }
    // Fill bytes past the last pixel of every row.
    bool fillUntouched() const {
        // For 31 pixels in a 96-byte row this looks at bytes 93 to 95 of each row. When the pixels
        // use up the whole row there is nothing to look at and the answer is true.
        for (int row = 0; row < height; ++row)
            for (int i = 3 * width; i < lineWidth; ++i)
                if (bytes[size_t(row) * lineWidth + i] != kUntouched)
                    return false;
        return true;
    }
};

class Win32DesktopTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so hotkeys and buttons do not carry over in
    // this object from one test to the next.
    Win32Desktop desktop_;
};

TEST_F(Win32DesktopTest, ScreenIsTheDisplaysSize) {
    EXPECT_EQ(desktop_.screenWidth(), kScreenWidth);
    EXPECT_EQ(desktop_.screenHeight(), kScreenHeight);
}

// The pattern window stands at kAt; each row captures a rectangle of it.
constexpr POINT kAt{100, 60};
// The last pixel of the window is therefore (89, 49), which the one_pixel and bottom_right rows
// use.
constexpr int kPatternW = 90, kPatternH = 50;

struct CaptureCase {
    const char* name;
    int left, top, width, height; // in window coordinates
    // At least 3 * width; whatever is left over is fill that the capture must not write.
    int lineWidth;                // bytes per buffer row
};

class Win32CaptureTest : public ::testing::TestWithParam<CaptureCase> {};

// The window lies at kAt on the screen, so the capture is asked for in screen coordinates while
// patternRgb() takes window coordinates; both sides add the same left and top.
TEST_P(Win32CaptureTest, CopiesTheWindowsPixelsInTheBufferLayout) {
    const CaptureCase& c = GetParam();
    Target target({"window", QString::number(kAt.x), QString::number(kAt.y),
                   QString::number(kPatternW), QString::number(kPatternH), "pattern"});
    // The target prints "ready" only after its first paint has ended. A capture before that could
    // read what was on the screen earlier.
    ASSERT_TRUE(showTarget(target));
    Win32Desktop desktop;
    Buffer buffer(c.width, c.height, c.lineWidth);
    ASSERT_EQ(desktop.capture(kAt.x + c.left, kAt.y + c.top, c.width, c.height, buffer.bytes.data(),
                              c.lineWidth),
              CaptureResult::Ok);
    // Counts every wrong pixel but reports the first five only. The increment sits behind the &&,
    // so it runs for mismatches alone.
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (buffer.rgb(x, y) != patternRgb(c.left + x, c.top + y) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << buffer.rgb(x, y)
                              << ", painted " << patternRgb(c.left + x, c.top + y);
    EXPECT_EQ(wrong, 0);
    // In the wide_fill row, for instance, 132 - 3 * 41 = 9 bytes at the end of each row must still
    // hold the prefill.
    EXPECT_TRUE(buffer.fillUntouched());
}

// The line lengths cover no fill (32 pixels, 96 bytes), fill up to the next multiple of four (31
// pixels are 93 bytes in 96, 90 pixels are 270 in 272), and more fill than that needs (41 pixels
// are 123 bytes in 132).
INSTANTIATE_TEST_SUITE_P(
    Rectangles, Win32CaptureTest,
    ::testing::Values(
        // 32 pixels are 96 bytes: whole rows, the DIB goes straight into the buffer
        CaptureCase{
            .name = "whole_rows", .left = 0, .top = 0, .width = 32, .height = 20, .lineWidth = 96},
        CaptureCase{.name = "odd_width_padded_rows",
                    .left = 3,
                    .top = 5,
                    .width = 31,
                    .height = 17,
                    .lineWidth = 96},
        CaptureCase{.name = "wide_fill",
                    .left = 10,
                    .top = 1,
                    .width = 41,
                    .height = 40,
                    .lineWidth = 3 * 41 + 9},
        CaptureCase{
            .name = "one_pixel", .left = 89, .top = 49, .width = 1, .height = 1, .lineWidth = 4},
        CaptureCase{.name = "whole_window",
                    .left = 0,
                    .top = 0,
                    .width = kPatternW,
                    .height = kPatternH,
                    .lineWidth = 272}),
    [](const auto& row) { return std::string(row.param.name); });

// The Win32 desktop, with a log of the capture requests that reach it.
class RecordingDesktop : public Win32Desktop {
public:
    // One capture call as it was asked for, in screen coordinates, before any clipping to the
    // screen.
    struct Request {
        int32_t left, top, width, height;
        bool operator==(const Request&) const = default;
    };
    // Only a reference is kept: the log belongs to the caller and must outlive the desktop.
    explicit RecordingDesktop(std::vector<Request>& log) : log_(log) {}
    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth) override {
        // Logged before the call is passed on, so a capture that fails is recorded as well.
        log_.push_back({left, top, width, height});
        return Win32Desktop::capture(left, top, width, height, bits, lineWidth);
    }

private:
    std::vector<Request>& log_;
};

// GoogleTest finds this by argument-dependent lookup and prints a readable request when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const RecordingDesktop::Request& r) {
    return os << r.width << "x" << r.height << " at " << r.left << "," << r.top;
}

// A colour search in a part of the screen asks GDI for that part alone,
// never for the whole screen, and finds the colour there.
TEST(Win32SearchCapture, APartOfTheScreenCapturesThatPartOnly) {
    Target target({"window", QString::number(kAt.x), QString::number(kAt.y),
                   QString::number(kPatternW), QString::number(kPatternH), "pattern"});
    ASSERT_TRUE(showTarget(target));
    // Declared before the scope that owns the desktop, so it is destroyed after it and the
    // desktop's reference stays valid.
    std::vector<RecordingDesktop::Request> requests;
    // FindColorPoint() takes no desktop argument, so the recording one has to be installed before
    // the search runs.
    DesktopScope scope(std::make_unique<RecordingDesktop>(requests));
    ReadScreenSize();
    const uint32_t rgb = patternRgb(37, 21); // shown nowhere else in the part
    // Red and blue change places and green stays: 0x123456 becomes 0x563412. The search takes its
    // colour in this order.
    const uint32_t bgr = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
    ScreenPoint found;
    // In window coordinates the part runs from (30, 20) to (60, 45), and the wanted pixel (37, 21)
    // lies inside it.
    FindColorPoint(ColorToString(static_cast<int32_t>(bgr)), kAt.x + 30, kAt.y + 20, kAt.x + 60,
                   kAt.y + 45, 100, found);
    EXPECT_EQ(found, (ScreenPoint{kAt.x + 37, kAt.y + 21}));
    // Stops the test here on an empty log, since the next line reads the first entry. A second
    // request of whatever size fails it too.
    ASSERT_EQ(requests.size(), 1u);
    // The right and bottom edges are exclusive: 60 - 30 gives a width of 30, and 45 - 20 a height
    // of 25.
    EXPECT_EQ(requests[0], (RecordingDesktop::Request{kAt.x + 30, kAt.y + 20, 30, 25}));
}

struct PixelCase {
    const char* name;
    int x, y; // in window coordinates
};

class Win32PixelTest : public ::testing::TestWithParam<PixelCase> {};

// Reads single points through pixel(), which does not go through a buffer, and compares them with
// the painted colour after exchanging red and blue.
TEST_P(Win32PixelTest, ReadsThePaintedColourAsBgr) {
    const PixelCase& c = GetParam();
    Target target({"window", QString::number(kAt.x), QString::number(kAt.y),
                   QString::number(kPatternW), QString::number(kPatternH), "pattern"});
    ASSERT_TRUE(showTarget(target));
    Win32Desktop desktop;
    const uint32_t rgb = patternRgb(c.x, c.y);
    const uint32_t bgr = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
    EXPECT_EQ(desktop.pixel(kAt.x + c.x, kAt.y + c.y), bgr) << std::hex << rgb;
}

// The two corners catch an offset by one in either direction; the inner point catches exchanged x
// and y.
INSTANTIATE_TEST_SUITE_P(Points, Win32PixelTest,
                         ::testing::Values(PixelCase{.name = "top_left", .x = 0, .y = 0},
                                           PixelCase{.name = "inner", .x = 37, .y = 21},
                                           PixelCase{.name = "bottom_right", .x = 89, .y = 49}),
                         [](const auto& row) { return std::string(row.param.name); });

// One point lies past the right edge, the other before both the left and the top edge. Zero is
// also the value of a black pixel, so callers cannot tell the two apart by the result.
TEST_F(Win32DesktopTest, PixelOffTheScreenIsZero) {
    EXPECT_EQ(desktop_.pixel(kScreenWidth + 5, 10), 0u);
    EXPECT_EQ(desktop_.pixel(-1, -1), 0u);
}

// The window covers (984, 738) to the last screen pixel. The rectangle starts at (1014, 762) and
// is 25 by 20, so only its first 10 columns and 6 rows are on the screen.
TEST_F(Win32DesktopTest, RectanglePastTheEdgeCopiesTheScreenPartAndLeavesTheRest) {
    // The pattern sits in the bottom-right corner; the rectangle hangs over it.
    const int wx = kScreenWidth - 40, wy = kScreenHeight - 30;
    Target target({"window", QString::number(wx), QString::number(wy), "40", "30", "pattern"});
    ASSERT_TRUE(showTarget(target));
    // 25 pixels take 75 bytes, which leaves one fill byte in each 76-byte row.
    Buffer buffer(25, 20, 76);
    const int left = kScreenWidth - 10, top = kScreenHeight - 6;
    ASSERT_EQ(desktop_.capture(left, top, 25, 20, buffer.bytes.data(), 76), CaptureResult::Ok);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 25; ++x) {
            // The rectangle starts 1014 - 984 = 30 pixels right of the window's corner and 762 -
            // 738 = 24 below it, hence the offsets into the pattern.
            if (x < 10 && y < 6)
                ASSERT_EQ(buffer.rgb(x, y), patternRgb(30 + x, 24 + y)) << x << "," << y;
            else
                ASSERT_TRUE(buffer.untouched(x, y)) << x << "," << y;
        }
    EXPECT_TRUE(buffer.fillUntouched());
}

// The rectangle starts one past the last pixel in both directions. Nothing to copy counts as
// success, unlike the bad requests below, and the buffer keeps its prefill.
TEST_F(Win32DesktopTest, RectangleWhollyOffTheScreenWritesNothing) {
    Buffer buffer(8, 8, 24);
    EXPECT_EQ(desktop_.capture(kScreenWidth, kScreenHeight, 8, 8, buffer.bytes.data(), 24),
              CaptureResult::Ok);
    EXPECT_EQ(std::count(buffer.bytes.begin(), buffer.bytes.end(), kUntouched),
              static_cast<long>(buffer.bytes.size()));
}

// Each call spoils one argument only: no buffer, a row of 23 bytes where 8 pixels need 24, and a
// width of zero. The first call has no buffer to check, so the count at the end speaks for the
// other two.
TEST_F(Win32DesktopTest, BadRequestsFailWithoutWriting) {
    Buffer buffer(8, 8, 24);
    EXPECT_EQ(desktop_.capture(0, 0, 8, 8, nullptr, 24), CaptureResult::GrabFailed);
    EXPECT_EQ(desktop_.capture(0, 0, 8, 8, buffer.bytes.data(), 23), CaptureResult::GrabFailed);
    EXPECT_EQ(desktop_.capture(0, 0, 0, 8, buffer.bytes.data(), 24), CaptureResult::GrabFailed);
    EXPECT_EQ(std::count(buffer.bytes.begin(), buffer.bytes.end(), kUntouched),
              static_cast<long>(buffer.bytes.size()));
}

TEST_F(Win32DesktopTest, CursorGoesWhereItIsSet) {
    ASSERT_TRUE(desktop_.setCursorPos(321, 234));
    ScreenPoint at;
    // Reads into the outer variable, so a failure message shows the last position seen.
    const auto there = [&] { return desktop_.cursorPos(at) && at == ScreenPoint{321, 234}; };
    ASSERT_TRUE(waitFor(there)) << at.x << "," << at.y;
}

struct ClickCase {
    const char* name;
    uint32_t down, up;
    // 1 is left, 2 middle and 3 right, the numbers win32_target prints.
    int button; // as the target reports it
};

class Win32ClickTest : public ::testing::TestWithParam<ClickCase> {};

// Waits for the press to be reported before it sends the release, so a failure shows which of the
// two got lost.
TEST_P(Win32ClickTest, EachTransitionReachesTheWindowUnderThePointer) {
    const ClickCase& c = GetParam();
    Target target({"window", "200", "150", "120", "80", "2a5fb4"});
    ASSERT_TRUE(showTarget(target));
    Win32Desktop desktop;
    // The point lies inside the window, 37 right of and 21 below its corner. The target converts
    // back to screen coordinates, so its lines must carry 237 and 171 again.
    ASSERT_TRUE(desktop.setCursorPos(237, 171));
    ScreenPoint at;
    // The press below carries no position of its own, only zeros, so the pointer has to be in
    // place before it is sent.
    ASSERT_TRUE(waitFor([&] { return desktop.cursorPos(at) && at == ScreenPoint{237, 171}; }));

    ASSERT_TRUE(desktop.mouseEvent(c.down, 0, 0));
    const QString down = QStringLiteral("down %1 237 171").arg(c.button);
    // Compares the whole list, so an extra or doubled event fails as well as a missing one.
    ASSERT_TRUE(waitFor([&] { return target.events() == QStringList{down}; }))
        << target.events().join(" | ");
    ASSERT_TRUE(desktop.mouseEvent(c.up, 0, 0));
    const QString up = QStringLiteral("up %1 237 171").arg(c.button);
    const auto both = [&] { return target.events() == QStringList({down, up}); };
    ASSERT_TRUE(waitFor(both)) << target.events().join(" | ");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Win32ClickTest,
    ::testing::Values(
        ClickCase{.name = "left", .down = kMouseLeftDown, .up = kMouseLeftUp, .button = 1},
        ClickCase{.name = "right", .down = kMouseRightDown, .up = kMouseRightUp, .button = 3},
        ClickCase{.name = "middle", .down = kMouseMiddleDown, .up = kMouseMiddleUp, .button = 2}),
    [](const auto& row) { return std::string(row.param.name); });

// A call must name exactly one button transition. The refused values are none at all, a press and
// release together, a move, and a value outside the known buttons.
TEST_F(Win32DesktopTest, AnythingButOneTransitionIsRefusedAndSendsNothing) {
    Target target({"window", "200", "150", "120", "80", "2a5fb4"});
    ASSERT_TRUE(showTarget(target));
    ASSERT_TRUE(desktop_.setCursorPos(250, 190));
    for (uint32_t flags : {0u, kMouseLeftDown | kMouseLeftUp, 0x0001u /* a move */, 0x8000u})
        EXPECT_FALSE(desktop_.mouseEvent(flags, 250, 190)) << flags;
    // The absence of an event cannot be waited for, so a stray one gets some time to arrive before
    // the list is checked.
    settle(300);
    EXPECT_TRUE(target.events().isEmpty()) << target.events().join(" | ");
}

// Sends a press and no release; the release the target reports has to come from the desktop's
// destructor at the end of the inner block.
TEST_F(Win32DesktopTest, ButtonsHeldAtTheEndAreReleased) {
    Target target({"window", "200", "150", "120", "80", "2a5fb4"});
    ASSERT_TRUE(showTarget(target));
    {
        Win32Desktop desktop;
        ASSERT_TRUE(desktop.setCursorPos(260, 200));
        ScreenPoint at;
        ASSERT_TRUE(waitFor([&] { return desktop.cursorPos(at) && at == ScreenPoint{260, 200}; }));
        ASSERT_TRUE(desktop.mouseEvent(kMouseRightDown, 0, 0));
    }
    // The window outlives the desktop, which is why it can still report the release, at the place
    // where the pointer was left.
    EXPECT_TRUE(waitFor([&] {
        return target.events() == QStringList({"down 3 260 200", "up 3 260 200"});
    })) << target.events().join(" | ");
}

// An id is never zero, differs between names, and comes back the same when a name is added again.
TEST_F(Win32DesktopTest, AtomsGiveOneIdPerName) {
    const int32_t start = desktop_.addAtom("huetap-test-start");
    const int32_t stop = desktop_.addAtom("huetap-test-stop");
    EXPECT_NE(start, 0);
    EXPECT_NE(start, stop);
    EXPECT_EQ(desktop_.addAtom("huetap-test-start"), start);
}

// The arguments of one hotkey callback, kept so that whole sequences of calls can be compared.
struct Fired {
    int32_t id;
    uint32_t modifiers, vk;
    bool operator==(const Fired&) const = default;
};

class Win32HotKeyTest : public ::testing::Test {
protected:
    // Only appends to the list. The tests read it after waitFor() or settle(), which let the
    // thread's messages through.
    void SetUp() override {
        desktop_.setHotKeyHandler([this](int32_t id, uint32_t modifiers, uint32_t vk) {
            fired_.push_back({id, modifiers, vk});
        });
    }

    Win32Desktop desktop_;
    std::vector<Fired> fired_;
};

// kKeyF1 + 1 is F2, so the program's key numbers must agree with the VK_ codes that the second
// process types. The handler gets back the id and the combination as registered.
TEST_F(Win32HotKeyTest, RegisteredKeyFiresWithItsModifiersAndKey) {
    const int32_t id = desktop_.addAtom("huetap-test-hotkey");
    ASSERT_TRUE(desktop_.registerHotKey(id, kModControl, kKeyF1 + 1));
    ASSERT_TRUE(typeKeyFromAnotherProgram(MOD_CONTROL, VK_F2));
    ASSERT_TRUE(waitFor([&] { return !fired_.empty(); })) << "Ctrl+F2 did not fire";
    EXPECT_EQ(fired_, std::vector<Fired>({{id, kModControl, kKeyF1 + 1}}));
}

// The keys that must stay silent are typed first and the valid Ctrl+F3 last. Once that one has
// fired, a wrong one typed earlier would normally be in the list already, and settle() gives late
// ones their chance.
TEST_F(Win32HotKeyTest, OtherKeysAndRemovedKeysDoNotFire) {
    ASSERT_TRUE(desktop_.registerHotKey(11, kModControl, kKeyF1 + 2));
    ASSERT_TRUE(desktop_.registerHotKey(12, kModControl | kModShift, kKeyF1 + 3));
    ASSERT_TRUE(desktop_.unregisterHotKey(12));
    ASSERT_TRUE(typeKeyFromAnotherProgram(MOD_CONTROL | MOD_SHIFT, VK_F4)); // removed
    ASSERT_TRUE(typeKeyFromAnotherProgram(MOD_SHIFT, VK_F3));               // other modifier
    ASSERT_TRUE(typeKeyFromAnotherProgram(MOD_CONTROL, VK_F5));             // other key
    ASSERT_TRUE(typeKeyFromAnotherProgram(MOD_CONTROL, VK_F3));             // the one
    ASSERT_TRUE(waitFor([&] { return !fired_.empty(); }));
    settle(300);
    // Exactly one call: neither the removed Ctrl+Shift+F4 nor Shift+F3 nor Ctrl+F5 may have left
    // an entry.
    EXPECT_EQ(fired_, std::vector<Fired>({{11, kModControl, kKeyF1 + 2}}));
}

struct RefusedCase {
    const char* name;
    uint32_t modifiers, vk;
};

class Win32RefusedHotKeyTest : public ::testing::TestWithParam<RefusedCase> {};

// Ctrl+F2 is registered first because the same_combination row needs it taken. The second call
// uses another id, so the id cannot be the reason for the refusal.
TEST_P(Win32RefusedHotKeyTest, IsRefused) {
    Win32Desktop desktop;
    ASSERT_TRUE(desktop.registerHotKey(1, kModControl, kKeyF1 + 1));
    EXPECT_FALSE(desktop.registerHotKey(2, GetParam().modifiers, GetParam().vk));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Win32RefusedHotKeyTest,
    ::testing::Values(
        RefusedCase{.name = "same_combination", .modifiers = kModControl, .vk = kKeyF1 + 1},
        RefusedCase{.name = "not_a_function_key", .modifiers = kModControl, .vk = 'A'},
        RefusedCase{.name = "past_F12", .modifiers = kModControl, .vk = kKeyF12 + 1},
        RefusedCase{.name = "unknown_modifier", .modifiers = 0x4000, .vk = kKeyF1}),
    [](const auto& row) { return std::string(row.param.name); });

// The second call asks for Alt+F8, which differs from Ctrl+F7 in both parts, so only the repeated
// id can cause the refusal. Removing an id that was never registered reports false.
TEST_F(Win32DesktopTest, SameIdTwiceIsRefused) {
    ASSERT_TRUE(desktop_.registerHotKey(7, kModControl, kKeyF1 + 6));
    EXPECT_FALSE(desktop_.registerHotKey(7, kModAlt, kKeyF1 + 7));
    EXPECT_FALSE(desktop_.unregisterHotKey(8));
}

// Both desktops use id 1, so ids count per desktop while the combination Ctrl+Alt+F9 is shared.
// Destroying the holder must free it, or the last registration fails.
TEST_F(Win32DesktopTest, KeyHeldByAnotherOwnerIsRefusedUntilItsDesktopEnds) {
    auto holder = std::make_unique<Win32Desktop>();
    ASSERT_TRUE(holder->registerHotKey(1, kModControl | kModAlt, kKeyF1 + 8));
    EXPECT_FALSE(desktop_.registerHotKey(1, kModControl | kModAlt, kKeyF1 + 8));
    holder.reset();
    EXPECT_TRUE(desktop_.registerHotKey(1, kModControl | kModAlt, kKeyF1 + 8));
}

// The short sleep lets the clock move on between the two seeds. The time of day stays below
// 86,400,000, the milliseconds in a day.
TEST_F(Win32DesktopTest, ClockSeedChangesAndTimeOfDayIsInADay) {
    const uint32_t first = desktop_.clockSeed();
    desktop_.sleepMs(2);
    EXPECT_NE(desktop_.clockSeed(), first);
    const int32_t ms = desktop_.timeOfDayMs();
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 24 * 3600 * 1000);
}

} // namespace
} // namespace huetap::win32test

// The portal desktop's screen against the fake portal and a frame source of
// set pictures, two streams side by side (the second at scale 2 and less
// tall, so the layout has a gap below it): captures written bottom-up, black
// between the streams, and failed wherever a stream has no picture or one of
// an older size; the pixel probe; the pointer's place from the metadata; the
// first pictures that do not come in time; what the desktop says it can do;
// the colour search at device resolution, which finds what one device pixel
// of the scaled stream alone shows.
#include "FakePortal.h"
#include "platform/portal/PortalDesktop.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

namespace huetap::test {
namespace {

constexpr const char* kCaller = "huetap-desktop-frames-under-test";
constexpr int32_t kLayoutWidth = 160, kLayoutHeight = 50;
constexpr uint8_t kSentinel = 0x5A;

// Pictures set by the test; a picture's size tells the desktop the
// stream's pixel size, as a format change does.
class FakeFrames : public FrameSource {
public:
    struct Stream {
        std::vector<uint8_t> pixels; // empty: no picture
        int32_t width = 0, height = 0;
        bool cursorOn = false;
        int32_t cursorX = 0, cursorY = 0;
        uint64_t pictures = 0;
    };

    explicit FakeFrames(size_t count) : streams(count) {}

    // A picture of `width` x `height` pixels, each blue = its column, green
    // = its row, red = `red`, after a format change to that size unless
    // `oldSize` (a buffer that predates the change).
    void show(size_t stream, int32_t width, int32_t height, uint8_t red, bool oldSize = false) {
        Stream& s = streams.at(stream);
        s.width = width;
        s.height = height;
        s.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* p = s.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = red;
            }
        if (!oldSize && onSize)
            onSize(stream, width, height);
        ++s.pictures;
        if (onImage)
            onImage();
    }
    void drop(size_t stream) { streams.at(stream).pixels.clear(); }
    // One pixel of the picture shown, 0xRRGGBB.
    void paint(size_t stream, int32_t x, int32_t y, uint32_t rgb) {
        Stream& s = streams.at(stream);
        uint8_t* p = s.pixels.data() + (static_cast<size_t>(y) * s.width + x) * 4;
        p[0] = static_cast<uint8_t>(rgb);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        p[2] = static_cast<uint8_t>(rgb >> 16);
    }

    bool waitForImages(int) override {
        ++waits;
        return hasImages();
    }
    bool hasImages() const override {
        for (const Stream& s : streams)
            if (s.pixels.empty())
                return false;
        return true;
    }
    bool hasImage() const override {
        for (const Stream& s : streams)
            if (!s.pixels.empty())
                return true;
        return false;
    }
    Frame frame(size_t stream) const override {
        const Stream& s = streams.at(stream);
        if (s.pixels.empty())
            return {};
        return {s.pixels.data(), ptrdiff_t{s.width} * 4, s.width, s.height};
    }
    bool cursor(size_t stream, int32_t& x, int32_t& y) const override {
        const Stream& s = streams.at(stream);
        if (!s.cursorOn)
            return false;
        x = s.cursorX;
        y = s.cursorY;
        return true;
    }

    uint64_t pictures(size_t stream) const override { return streams.at(stream).pictures; }
    // What comes while the desktop waits: `coming`, once, when it waits at all.
    void waitForPictures(int ms, const std::function<bool()>& enough) override {
        if (ms == 0)
            return;
        asked.push_back(ms);
        if (coming)
            std::exchange(coming, {})();
        enoughAfter.push_back(enough());
    }

    std::vector<Stream> streams;
    int waits = 0;
    std::function<void()> coming;
    std::vector<int> asked;        // the waits for newer pictures, in ms
    std::vector<bool> enoughAfter; // what the desktop said after each
};

// $00BBGGRR of what the pictures of show() hold at a screen point; -1 in the
// gap below the second stream (black there).
int64_t expectedAt(int32_t x, int32_t y) {
    if (x < 100)
        return uint32_t{0x10} | uint32_t(y) << 8 | uint32_t(x) << 16;
    if (y >= 40)
        return -1;
    // The second stream's pixel under the middle of the point, at scale 2.
    return uint32_t{0x20} | uint32_t(2 * y + 1) << 8 | uint32_t(2 * (x - 100) + 1) << 16;
}

class PortalDesktopFramesTest : public ::testing::Test {
protected:
    PortalDesktopFramesTest() : portal(std::make_unique<FakePortal>()) {
        portal->streams = {{42, 0, 0, 100, 50}, {43, 100, 0, 60, 40}};
    }
    ~PortalDesktopFramesTest() override {
        desktop.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        portal.reset();
        QDBusConnection::disconnectFromBus(QLatin1String(kCaller));
    }

    // A granted session whose frames are ours; `shown`: the pictures that
    // have come by then.
    void open(bool shown = true, uint32_t cursorModes = 7) {
        desktop = std::make_unique<PortalDesktop>(
            [] {
                return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                     QLatin1String(kCaller));
            },
            PortalFeatures{.cursorModes = cursorModes},
            [this](int fd, const std::vector<uint32_t>& nodes,
                   std::string&) -> std::unique_ptr<FrameSource> {
                ::close(fd);
                nodes_ = nodes;
                auto made = std::make_unique<FakeFrames>(nodes.size());
                frames = made.get();
                return made;
            });
        desktop->setStatusHandler([this](const DesktopStatus& s) {
            heard.push_back(s);
            if (s.state == DesktopState::Ready)
                framesAtReady.push_back(frames != nullptr);
        });
        desktop->openSession();
        ASSERT_TRUE(waitFor([&] { return frames != nullptr; }));
        if (shown)
            showBoth();
    }
    // The first stream at its logical size, the second at scale 2.
    void showBoth() {
        frames->show(0, 100, 50, 0x10);
        frames->show(1, 120, 80, 0x20);
    }

    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<PortalDesktop> desktop;
    FakeFrames* frames = nullptr;
    std::vector<uint32_t> nodes_;
    std::vector<DesktopStatus> heard;
    std::vector<bool> framesAtReady; // the streams were open when Ready was heard
};

// Captures the rectangle into a buffer of sentinels, rows bottom-up and
// padded as the search's.
struct Captured {
    CaptureResult result;
    std::vector<uint8_t> bits;
    int32_t lineWidth;
};

Captured captureOf(Desktop& d, int32_t left, int32_t top, int32_t width, int32_t height) {
    Captured c{CaptureResult::Ok, {}, ((width * 24 + 31) & ~31) >> 3};
    c.bits.assign(static_cast<size_t>(c.lineWidth) * height, kSentinel);
    c.result = d.capture(left, top, width, height, c.bits.data(), c.lineWidth);
    return c;
}

enum class Second { Shown, NoPicture, OldSize };

struct CaptureCase {
    const char* name;
    Second second;
    int32_t left, top, width, height;
    CaptureResult result;
};

std::ostream& operator<<(std::ostream& os, const CaptureCase& c) {
    return os << c.name;
}

class PortalCaptures : public PortalDesktopFramesTest,
                       public ::testing::WithParamInterface<CaptureCase> {};

// Each screen point of the rectangle holds what the streams show there,
// black in the gap, in rows bottom-up; bytes beyond the screen and the rows'
// fill bytes stay as they were.
TEST_P(PortalCaptures, WritesWhatTheStreamsShowOrFails) {
    const CaptureCase& c = GetParam();
    open();
    if (c.second == Second::NoPicture)
        frames->drop(1);
    if (c.second == Second::OldSize)
        frames->show(1, 60, 40, 0x20, true);
    const Captured got = captureOf(*desktop, c.left, c.top, c.width, c.height);
    ASSERT_EQ(got.result, c.result);
    if (c.result != CaptureResult::Ok)
        return;
    for (int32_t row = 0; row < c.height; ++row) {
        const uint8_t* line = got.bits.data() + static_cast<size_t>(c.height - 1 - row) *
                                                    static_cast<size_t>(got.lineWidth);
        for (int32_t col = 0; col < c.width; ++col) {
            const int32_t x = c.left + col, y = c.top + row;
            const uint8_t* p = line + col * 3;
            const uint32_t seen = uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;
            if (x >= kLayoutWidth || y >= kLayoutHeight) {
                EXPECT_EQ(seen, 0x5A5A5Au) << "beyond the screen at " << x << "," << y;
                continue;
            }
            const int64_t want = expectedAt(x, y);
            EXPECT_EQ(seen, want < 0 ? 0u : uint32_t(want)) << "at " << x << "," << y;
        }
        for (int32_t fill = c.width * 3; fill < got.lineWidth; ++fill)
            EXPECT_EQ(line[fill], kSentinel) << "fill byte of row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Captures, PortalCaptures,
    ::testing::Values(CaptureCase{"whole_layout", Second::Shown, 0, 0, kLayoutWidth, kLayoutHeight,
                                  CaptureResult::Ok},
                      CaptureCase{"across_both_streams_and_the_gap", Second::Shown, 97, 37, 7, 13,
                                  CaptureResult::Ok},
                      CaptureCase{"past_the_screen_edge", Second::Shown, 155, 45, 9, 7,
                                  CaptureResult::Ok},
                      CaptureCase{"stream_without_picture", Second::NoPicture, 0, 0, kLayoutWidth,
                                  kLayoutHeight, CaptureResult::GrabFailed},
                      // While a stream has none, the layout may be changing: nothing at all.
                      CaptureCase{"other_stream_without_picture", Second::NoPicture, 0, 0, 100, 50,
                                  CaptureResult::GrabFailed},
                      CaptureCase{"picture_older_than_the_format", Second::OldSize, 90, 0, 70, 40,
                                  CaptureResult::GrabFailed},
                      CaptureCase{"picture_older_than_the_format_elsewhere", Second::OldSize, 0, 0,
                                  100, 50, CaptureResult::Ok}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PortalDesktopFramesTest, PixelIsWhatTheStreamShowsElseZero) {
    open();
    EXPECT_EQ(nodes_, (std::vector<uint32_t>{42, 43}));
    EXPECT_EQ(desktop->screenWidth(), kLayoutWidth);
    EXPECT_EQ(desktop->screenHeight(), kLayoutHeight);
    struct Probe {
        int32_t x, y;
        int64_t want; // -1: the gap
    };
    for (const Probe& p : {Probe{0, 0, expectedAt(0, 0)}, Probe{99, 49, expectedAt(99, 49)},
                           Probe{100, 0, expectedAt(100, 0)}, Probe{159, 39, expectedAt(159, 39)},
                           Probe{130, 45, -1}})
        EXPECT_EQ(desktop->pixel(p.x, p.y), p.want < 0 ? 0u : uint32_t(p.want))
            << p.x << "," << p.y;
    frames->show(1, 60, 40, 0x20, true); // a buffer from before a format change
    EXPECT_EQ(desktop->pixel(130, 30), 0u);
    EXPECT_EQ(desktop->pixel(50, 20), uint32_t(expectedAt(50, 20)));
    frames->drop(1);
    EXPECT_EQ(desktop->pixel(110, 10), 0u);
}

// A window of ours that has just hidden may still show in the pictures that
// come until the compositor has animated it away: after a hide a stream is
// read once a picture came after that, waited for until a frame later at
// most; a stream that sends none is then taken as it is. Without a hide
// nothing waits.
TEST_F(PortalDesktopFramesTest, AfterAHideOnlyAPictureFromAfterItsAnimationIsRead) {
    open();
    int64_t now = 1000;
    desktop->setClock([&] { return now; });
    const auto red = [&](int32_t x, int32_t y) { return desktop->pixel(x, y) & 0xFF; };
    EXPECT_EQ(red(10, 10), 0x10u);
    EXPECT_TRUE(frames->asked.empty());

    desktop->ownWindowHidden();
    now += 100;
    frames->show(0, 100, 50, 0x20); // the window still fading
    now += 50;
    frames->coming = [&] {
        now = 1000 + StalePictures::kSettleMs + 10;
        frames->show(0, 100, 50, 0x30); // the window gone
    };
    const Captured c = captureOf(*desktop, 0, 0, 10, 10);
    ASSERT_EQ(c.result, CaptureResult::Ok);
    EXPECT_EQ(c.bits[2], 0x30); // the bottom row's first pixel's red
    const int wait = StalePictures::kSettleMs + StalePictures::kFrameMs - 150;
    EXPECT_EQ(frames->asked, std::vector<int>{wait});
    EXPECT_EQ(frames->enoughAfter, std::vector<bool>{true});
    EXPECT_EQ(red(20, 20), 0x30u);
    EXPECT_EQ(frames->asked.size(), 1u); // the first stream is fresh

    // The second stream sent nothing newer: read at the bound, then at once.
    frames->coming = [&] { now = 1000 + StalePictures::kSettleMs + StalePictures::kFrameMs; };
    EXPECT_EQ(red(110, 10), 0x20u);
    EXPECT_EQ(frames->asked, (std::vector<int>{wait, StalePictures::kFrameMs - 10}));
    EXPECT_EQ(frames->enoughAfter, (std::vector<bool>{true, false}));
    EXPECT_EQ(red(110, 10), 0x20u);
    EXPECT_EQ(frames->asked.size(), 2u);

    // Pictures from before a hide, and while it settles, may show the
    // window; past the bound the newest is read without a wait.
    frames->show(0, 100, 50, 0x40);
    desktop->ownWindowHidden();
    frames->show(0, 100, 50, 0x50);
    frames->coming = [&] { frames->show(1, 120, 80, 0x60); }; // the other stream
    EXPECT_EQ(red(10, 10), 0x50u);
    EXPECT_EQ(frames->enoughAfter, (std::vector<bool>{true, false, false}));
    desktop->ownWindowHidden();
    now += StalePictures::kSettleMs + StalePictures::kFrameMs;
    EXPECT_EQ(red(10, 10), 0x50u);
    EXPECT_EQ(frames->asked.size(), 3u);
}

TEST_F(PortalDesktopFramesTest, PointerComesFromTheStreamItIsOn) {
    open();
    ScreenPoint p{-7, -7};
    EXPECT_FALSE(desktop->cursorPos(p)); // not known yet
    EXPECT_EQ(p, (ScreenPoint{-7, -7}));
    frames->streams[1].cursorOn = true;
    frames->streams[1].cursorX = 21; // stream pixels, at scale 2
    frames->streams[1].cursorY = 9;
    ASSERT_TRUE(desktop->cursorPos(p));
    EXPECT_EQ(p, (ScreenPoint{110, 4}));
    frames->streams[1].cursorOn = false;
    frames->streams[0].cursorOn = true;
    frames->streams[0].cursorX = 99;
    frames->streams[0].cursorY = 49;
    ASSERT_TRUE(desktop->cursorPos(p));
    EXPECT_EQ(p, (ScreenPoint{99, 49}));
}

// Whoever hears the grant (a START that waited for it) finds the streams
// open: reading the screen then waits for their pictures, not for nothing.
TEST_F(PortalDesktopFramesTest, TheGrantIsToldOnceTheStreamsAreOpen) {
    open(false);
    ASSERT_TRUE(waitFor([&] { return !framesAtReady.empty(); }));
    EXPECT_TRUE(framesAtReady.front());
}

// The first pictures are waited for once; until they come the session is not
// ready, says so, and reads nothing; then it is.
TEST_F(PortalDesktopFramesTest, FirstPicturesLateLeaveTheSessionWithoutAPicture) {
    open(false);
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); })); // granted
    EXPECT_EQ(heard.back().state, DesktopState::Ready);
    heard.clear();
    frames->show(0, 100, 50, 0x10); // one of the two
    EXPECT_EQ(desktop->screenWidth(), 0);
    EXPECT_EQ(captureOf(*desktop, 0, 0, 10, 10).result, CaptureResult::GrabFailed);
    EXPECT_EQ(desktop->pixel(5, 5), 0u);
    EXPECT_EQ(frames->waits, 1);
    EXPECT_EQ(desktop->status().state, DesktopState::NoPicture);
    EXPECT_NE(desktop->status().text.find("No picture"), std::string::npos)
        << desktop->status().text;
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.back().state, DesktopState::NoPicture);
    EXPECT_EQ(heard.back().text, desktop->status().text);

    frames->show(1, 120, 80, 0x20);
    EXPECT_EQ(desktop->status().state, DesktopState::Ready);
    EXPECT_EQ(desktop->status().text, "");
    EXPECT_EQ(captureOf(*desktop, 0, 0, 10, 10).result, CaptureResult::Ok);
    EXPECT_EQ(desktop->screenWidth(), kLayoutWidth);
    EXPECT_EQ(frames->waits, 1);
    ASSERT_TRUE(waitFor([&] { return heard.back().state == DesktopState::Ready; }));
    // A picture lost later (a format change) fails captures, not the session.
    frames->drop(0);
    EXPECT_EQ(captureOf(*desktop, 0, 0, 10, 10).result, CaptureResult::GrabFailed);
    EXPECT_EQ(desktop->status().state, DesktopState::Ready);
}

constexpr uint32_t kTarget = 0xB45F2A; // 0xRRGGBB, shown nowhere else

struct DevicePixelCase {
    const char* name;
    size_t stream;
    int32_t u, v;                     // the one pixel of the stream's picture that shows it
    int32_t left, top, right, bottom; // the search's scope
    Second second;
    ScreenPoint want; // -1, -1: not found
};

std::ostream& operator<<(std::ostream& os, const DevicePixelCase& c) {
    return os << c.name;
}

class PortalDevicePixels : public PortalDesktopFramesTest,
                           public ::testing::WithParamInterface<DevicePixelCase> {};

// The search reads the streams' pictures at their own resolution: a pixel
// of the stream at scale 2 that no screen point's centre falls on is found,
// at the point that holds it (where the click goes), through the picture as
// it lies where the scope is on that stream alone and through a composed
// grid where it spans both. A picture older than its stream's format is
// never searched.
TEST_P(PortalDevicePixels, FindsWhatOneDevicePixelShows) {
    const DevicePixelCase& c = GetParam();
    open();
    frames->paint(c.stream, c.u, c.v, kTarget);
    if (c.second == Second::OldSize)
        frames->show(1, 60, 40, 0x20, true);
    ASSERT_TRUE(desktop->lendsPixels());
    const DesktopScope scope(std::move(desktop));
    ReadScreenSize();
    char text[16];
    std::snprintf(text, sizeof text, "$00%02X%02X%02X", kTarget & 0xFF, kTarget >> 8 & 0xFF,
                  kTarget >> 16);
    ScreenPoint found;
    FindColorPoint(text, c.left, c.top, c.right, c.bottom, 100, found);
    EXPECT_EQ(found, c.want);
    // At scale 2 a point's centre falls on its odd device pixels: what an
    // even one shows is not what the point's own pixel shows.
    if (c.stream == 1 && c.u % 2 == 0 && c.want.x >= 0) {
        EXPECT_NE(huetap::desktop().pixel(c.want.x, c.want.y),
                  (kTarget & 0xFF00) | kTarget >> 16 | (kTarget & 0xFF) << 16);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DevicePixels, PortalDevicePixels,
    ::testing::Values(
        DevicePixelCase{"scaled_stream_alone", 1, 20, 10, 100, 0, 160, 40, Second::Shown, {110, 5}},
        DevicePixelCase{
            "scaled_stream_first_pixel", 1, 0, 0, 100, 0, 160, 40, Second::Shown, {100, 0}},
        DevicePixelCase{
            "scaled_stream_last_pixel", 1, 119, 79, 100, 0, 160, 40, Second::Shown, {159, 39}},
        DevicePixelCase{
            "whole_screen", 1, 20, 10, 0, 0, kLayoutWidth, kLayoutHeight, Second::Shown, {110, 5}},
        DevicePixelCase{"one_point_scope", 1, 57, 33, 128, 16, 129, 17, Second::Shown, {128, 16}},
        DevicePixelCase{"scope_short_of_it", 1, 57, 33, 100, 0, 128, 40, Second::Shown, {-1, -1}},
        DevicePixelCase{
            "unscaled_stream", 0, 5, 7, 0, 0, kLayoutWidth, kLayoutHeight, Second::Shown, {5, 7}},
        DevicePixelCase{"picture_older_than_the_format",
                        0,
                        5,
                        7,
                        0,
                        0,
                        kLayoutWidth,
                        kLayoutHeight,
                        Second::OldSize,
                        {-1, -1}}),
    [](const auto& row) { return std::string(row.param.name); });

struct CapabilityCase {
    const char* name;
    uint32_t cursorModes; // as the portal offers them
    bool readsPointer;
};

std::ostream& operator<<(std::ostream& os, const CapabilityCase& c) {
    return os << c.name;
}

class PortalCapabilities : public PortalDesktopFramesTest,
                           public ::testing::WithParamInterface<CapabilityCase> {};

// The pointer's place comes only as metadata, where offered; the keys are
// the desktop's to give, so none are grabbed and the user is told where to
// bind them.
TEST_P(PortalCapabilities, SaysWhatThePortalOffers) {
    const CapabilityCase& c = GetParam();
    open(true, c.cursorModes);
    SessionRecord record;
    desktop->fillCapabilities(record);
    EXPECT_EQ(record.readsPointer, c.readsPointer);
    EXPECT_FALSE(record.grabsKeys);
    EXPECT_NE(record.keysHelp.find("Custom Shortcuts"), std::string::npos) << record.keysHelp;
    EXPECT_EQ(portal->last("SelectSources")->options.contains("cursor_mode"), c.readsPointer);
}

INSTANTIATE_TEST_SUITE_P(Offers, PortalCapabilities,
                         ::testing::Values(CapabilityCase{"pointer_as_metadata", 7, true},
                                           CapabilityCase{"hidden_or_embedded_only", 3, false},
                                           CapabilityCase{"no_cursor_modes", 0, false}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap::test

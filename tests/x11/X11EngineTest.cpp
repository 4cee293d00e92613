// The click runner on a real X server: a colour job finds a window of that
// colour, clicks its first pixel with the chosen button and stops itself at
// the click limit.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "engine/BaseCtrl.h"
#include "platform/Desktop.h"
#include "platform/x11/X11Open.h"
#include "search/BitmapData.h"
#include "support/RecordingWindow.h"

// Xlib last: its macros (None, Bool, KeyPress) break Qt's headers.
#include "X11TestClient.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace huetap {
namespace {

using test::RecordingWindow;
using test::TestClient;
using test::TestWindow;

struct ButtonEvent {
    bool press;
    unsigned int button;
    int x, y;
    bool operator==(const ButtonEvent&) const = default;
};

void PrintTo(const ButtonEvent& e, std::ostream* os) {
    *os << (e.press ? "press " : "release ") << e.button << " at " << e.x << "," << e.y;
}

struct ButtonCase {
    uint8_t FButton;
    unsigned int xButton;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << "FButton " << int{c.FButton} << ", X button " << c.xButton;
}

class X11EngineTest : public ::testing::TestWithParam<ButtonCase> {
protected:
    void SetUp() override {
        std::string error;
        bool xwayland = false;
        auto d = openX11Desktop(xwayland, error);
        ASSERT_TRUE(d) << error;
        installed_.emplace(std::move(d));
        ReadScreenSize();
    }
    void TearDown() override { installed_.reset(); }

    // Runs the Qt event loop, gathering the target's button events, until
    // `done` holds or a generous bound has passed.
    bool runUntil(const std::function<bool()>& done, int boundMs = 10000) {
        QDeadlineTimer deadline(boundMs);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            gatherEvents();
        }
        return done();
    }

    void gatherEvents() {
        XSync(client_.display(), False);
        XEvent e;
        while (XCheckWindowEvent(client_.display(), target_->id(), kButtonMask, &e))
            events_.push_back(
                {e.type == ButtonPress, e.xbutton.button, e.xbutton.x_root, e.xbutton.y_root});
    }

    std::optional<DesktopScope> installed_;
    static constexpr long kButtonMask = ButtonPressMask | ButtonReleaseMask;
    static constexpr int kLeft = 137, kTop = 91;

    TestClient client_;
    // Red 0x12, green 0x34, blue 0x56: a colour nothing else on screen has.
    std::unique_ptr<TestWindow> target_ = std::make_unique<TestWindow>(
        client_, kLeft, kTop, 60, 40, [](int, int) { return 0x123456u; }, kButtonMask);
    std::vector<ButtonEvent> events_;
};

TEST_P(X11EngineTest, ClicksTheColourWithTheButtonUntilTheLimit) {
    ASSERT_TRUE(target_->shown());
    RecordingWindow window;
    TBaseCtrlPtr ctrl{new TBaseCtrl};
    window.ctrl = ctrl.get();
    ctrl->FPointMode = 2;
    ctrl->FColor = "$00563412";
    ctrl->FInterval = 50;
    ctrl->FStopMode = 1;
    ctrl->FStopTimes = 3;
    ctrl->FButton = GetParam().FButton;

    ctrl->Start(&window);
    ASSERT_TRUE(runUntil([&] { return window.stops > 0 && events_.size() >= 6; }))
        << "stops " << window.stops << ", events " << events_.size();
    // Several more intervals: a run past its limit would click again.
    runUntil([] { return false; }, 300);

    const unsigned int b = GetParam().xButton;
    const ButtonEvent press{true, b, kLeft, kTop}, release{false, b, kLeft, kTop};
    EXPECT_EQ(events_, (std::vector<ButtonEvent>{press, release, press, release, press, release}));
    // The three counts, then the idle caption that the window's STOP puts back.
    EXPECT_EQ(window.captions, (QStringList{"Huetap 2.6.4   times:1", "Huetap 2.6.4   times:2",
                                            "Huetap 2.6.4   times:3", "Huetap 2.6.4"}));
    EXPECT_EQ(window.stops, 1);
    EXPECT_EQ(ctrl->FCount, 3);
    EXPECT_FALSE(ctrl->FRunning);
    ScreenPoint cursor;
    ASSERT_TRUE(desktop().cursorPos(cursor));
    EXPECT_EQ(cursor, (ScreenPoint{kLeft, kTop}));
}

std::string buttonName(const ::testing::TestParamInfo<ButtonCase>& info) {
    static const char* const names[] = {"Left", "Right", "Middle"};
    return names[info.param.FButton];
}

INSTANTIATE_TEST_SUITE_P(Buttons, X11EngineTest,
                         ::testing::Values(ButtonCase{0, 1}, ButtonCase{1, 3}, ButtonCase{2, 2}),
                         buttonName);

} // namespace
} // namespace huetap

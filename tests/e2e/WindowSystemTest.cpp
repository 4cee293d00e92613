// The real program and the window system: minimising with and without a
// notification area, and the tray icon's click, under openbox on a private
// Xvfb, driven through xdotool. Below the program lies a window that covers
// the screen under the tray host's strip and reports every click it receives.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "E2eHarness.h"

#include <memory>

namespace huetap::e2e {
namespace {

const QString kMainWindowName = QStringLiteral("^Huetap 2\\.6\\.4$");
constexpr long kNormalState = 1, kIconicState = 3;

// The window manager for every test; each test starts a tray host if it
// wants one.
class Session : public ::testing::Environment {
public:
    void SetUp() override {
        windowManager_ = std::make_unique<Child>("openbox", QStringList{"--sm-disable"});
        ASSERT_TRUE(waitFor([] { return XClient().selectionOwned("WM_S0"); }))
            << "openbox did not come up";
    }
    void TearDown() override { windowManager_.reset(); }

private:
    std::unique_ptr<Child> windowManager_;
};
::testing::Environment* const kSession = ::testing::AddGlobalTestEnvironment(new Session);

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Below the tray host's strip at the top, so the tray stays reachable.
        below_ = std::make_unique<Child>(TARGET_WINDOW_EXE,
                                         QStringList{"0", "100", "1024", "668", "3A6EA5"});
        ASSERT_TRUE(waitFor([&] { return below_->lines().contains("ready"); }));
    }
    void TearDown() override {
        program_.reset();
        tray_.reset();
        below_.reset();
    }

    void startTrayHost() {
        tray_ = std::make_unique<Child>("trayer",
                                        QStringList{"--edge", "top", "--align", "right",
                                                    "--widthtype", "request", "--height", "24"});
        ASSERT_TRUE(waitFor([] { return XClient().selectionOwned("_NET_SYSTEM_TRAY_S0"); }))
            << "trayer did not come up";
    }
    void startProgram() {
        program_ = std::make_unique<Child>(HUETAP_EXE, QStringList{},
                                           ProgramEnvironment(runtimeDir_.path()));
        ASSERT_TRUE(program_->started());
        ASSERT_TRUE(waitFor([&] {
            main_ = xdotool({"search", "--name", kMainWindowName}).section('\n', 0, 0).toULong();
            return main_ != 0;
        })) << "no main window";
        ASSERT_TRUE(waitFor([&] { return visible(); }));
        centre_ = x_.rootPos(main_) + QPoint(x_.size(main_).width() / 2, 200);
    }
    bool visible() {
        return xdotool({"search", "--onlyvisible", "--name", kMainWindowName})
            .split('\n')
            .contains(QString::number(main_));
    }
    // The middle of the tray host, once it holds our icon.
    QPoint trayIcon() {
        QPoint icon;
        const bool found = waitFor([&] {
            const Window tray = xdotool({"search", "--onlyvisible", "--class", "trayer"})
                                    .section('\n', 0, 0)
                                    .toULong();
            const QSize size = tray ? x_.size(tray) : QSize();
            icon = x_.rootPos(tray) + QPoint(size.width() / 2, size.height() / 2);
            return size.width() >= 16;
        });
        EXPECT_TRUE(found) << "no tray icon";
        return icon;
    }
    void moveTo(QPoint p) {
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        ASSERT_TRUE(waitFor([&] { return x_.pointer() == p; })) << "the pointer did not move";
    }
    void minimise() { xdotool({"windowminimize", QString::number(main_)}); }
    // Whether a click where the window was reaches the window below.
    bool clickReachesTheWindowBelow() {
        moveTo(centre_);
        xdotool({"click", "1"});
        const QString press = QStringLiteral("press 1 %1 %2").arg(centre_.x()).arg(centre_.y());
        return waitFor([&] { return below_->lines().contains(press); }, 3000);
    }

    XClient x_;
    QTemporaryDir runtimeDir_;
    std::unique_ptr<Child> below_;
    std::unique_ptr<Child> tray_;
    std::unique_ptr<Child> program_;
    Window main_ = 0;
    QPoint centre_;
};

// With a notification area, minimising hides the window: nothing of it is
// left on the screen to take the clicks meant for what lies below.
TEST_F(WindowSystemTest, MinimisingHidesTheWholeWindow) {
    ASSERT_NO_FATAL_FAILURE(startTrayHost());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QPoint icon = trayIcon();
    minimise();
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not go";
    settle(500); // the window manager has done what it does with it
    EXPECT_TRUE(clickReachesTheWindowBelow()) << "something of the window took the click";
    EXPECT_EQ(x_.wmState(main_), 0) << "still managed: hidden windows are withdrawn";

    moveTo(icon);
    xdotool({"click", "1"});
    ASSERT_TRUE(waitFor([&] { return visible(); })) << "the tray icon did not bring it back";
    EXPECT_TRUE(waitFor([&] { return x_.wmState(main_) == kNormalState; }))
        << "back as an icon, not as a window";
}

// The tray icon acts when the button comes up, not when it goes down.
TEST_F(WindowSystemTest, TheTrayIconTogglesOnTheRelease) {
    ASSERT_NO_FATAL_FAILURE(startTrayHost());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    moveTo(trayIcon());
    xdotool({"mousedown", "1"});
    settle(500);
    EXPECT_TRUE(visible()) << "hidden on the press";
    xdotool({"mouseup", "1"});
    EXPECT_TRUE(waitFor([&] { return !visible(); })) << "not hidden on the release";
}

// Without a notification area nothing could show a hidden window again:
// minimising minimises. Once a tray host comes, minimising hides.
TEST_F(WindowSystemTest, WithoutANotificationAreaMinimisingMinimises) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    minimise();
    ASSERT_TRUE(waitFor([&] { return x_.wmState(main_) == kIconicState; }))
        << "not minimised; state " << x_.wmState(main_);
    settle(500); // a hide would come after the state change
    EXPECT_EQ(x_.wmState(main_), kIconicState) << "hidden: nothing could bring it back";
    EXPECT_TRUE(clickReachesTheWindowBelow());

    xdotool({"windowactivate", QString::number(main_)});
    ASSERT_TRUE(waitFor([&] { return visible(); })) << "the window manager did not restore it";
    ASSERT_NO_FATAL_FAILURE(startTrayHost());
    const QPoint icon = trayIcon();
    minimise();
    EXPECT_TRUE(waitFor([&] { return !visible() && x_.wmState(main_) == 0; }))
        << "with a tray host now, minimising should hide";
    moveTo(icon);
    xdotool({"click", "1"});
    EXPECT_TRUE(waitFor([&] { return visible(); }));
}

// The window manager may offer minimise on the About dialog too (openbox
// does on every dialog, whatever the program asks) and then minimises the
// main window with it, which goes to the tray. The tray icon brings both
// back: the dialog, which blocks the window, is never left out of sight.
TEST_F(WindowSystemTest, AboutMinimisedComesBackWithTheWindow) {
    below_.reset(); // it would cover the menu bar
    ASSERT_NO_FATAL_FAILURE(startTrayHost());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QPoint icon = trayIcon();
    moveTo(x_.rootPos(main_) + QPoint(20, 10)); // "About", first on the menu bar
    xdotool({"click", "1"});
    Window about = 0;
    ASSERT_TRUE(waitFor([&] {
        about = xdotool({"search", "--onlyvisible", "--name", "^About $"})
                    .section('\n', 0, 0)
                    .toULong();
        return about != 0;
    })) << "About did not open";
    xdotool({"windowminimize", QString::number(about)});
    ASSERT_TRUE(waitFor([&] { return x_.wmState(about) == kIconicState && !visible(); }))
        << "About " << x_.wmState(about) << ", main window visible " << visible();
    moveTo(icon);
    xdotool({"click", "1"});
    ASSERT_TRUE(waitFor([&] { return visible(); })) << "the tray icon did not bring it back";
    EXPECT_TRUE(waitFor([&] { return x_.wmState(about) == kNormalState; }))
        << "About stayed minimised while the window that it blocks is back";
}

} // namespace
} // namespace huetap::e2e

// The portal desktop with a PipeWire that never sends a frame: once the
// first wait for a picture has passed (the timer after the streams started,
// or a read such as START's that waits itself), it says that no picture
// comes, and takes nothing of the sharing back; a later session waits anew.
#include "FakePortal.h"
#include "platform/portal/PortalDesktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace huetap::test {
namespace {

constexpr const char* kCaller = "huetap-desktop-picture-under-test";

class PortalDesktopPictureTest : public ::testing::Test {
protected:
    PortalDesktopPictureTest() : portal(std::make_unique<FakePortal>()) {
        portal->silentPipeWire = true;
        desktop = std::make_unique<PortalDesktop>(
            [] {
                return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                     QLatin1String(kCaller));
            },
            PortalFeatures{.remoteDesktopVersion = 1, .cursorModes = 7});
        desktop->setStatusHandler([this](const DesktopStatus& s) { heard.push_back(s.state); });
    }
    ~PortalDesktopPictureTest() override {
        desktop.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        portal.reset();
        QDBusConnection::disconnectFromBus(QLatin1String(kCaller));
    }
    DesktopState state() const { return desktop->status().state; }

    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<PortalDesktop> desktop;
    std::vector<DesktopState> heard;
};

TEST_F(PortalDesktopPictureTest, SaysSoWhenNoPictureCameAfterTheStart) {
    desktop->openSession();
    ASSERT_TRUE(waitFor([&] { return state() == DesktopState::Ready; }));
    ASSERT_TRUE(waitFor([&] { return state() == DesktopState::NoPicture; }));
    EXPECT_EQ(heard.back(), DesktopState::NoPicture);
    EXPECT_EQ(desktop->status().text.rfind("No picture from the desktop", 0), 0u)
        << desktop->status().text;
    // The sharing holds: nothing is asked again, nothing was closed.
    EXPECT_EQ(portal->count(QStringLiteral("Start")), 1);
    EXPECT_EQ(portal->closes, 0);

    // Ended from outside and granted anew, the new session waits anew.
    portal->closeFromOutside();
    ASSERT_TRUE(waitFor([&] { return state() == DesktopState::Ended; }));
    desktop->openSession();
    ASSERT_TRUE(waitFor([&] { return state() != DesktopState::Ended; }));
    ASSERT_TRUE(waitFor([&] { return state() != DesktopState::Asking; }));
    EXPECT_EQ(state(), DesktopState::Ready);
    EXPECT_TRUE(waitFor([&] { return state() == DesktopState::NoPicture; }));
}

TEST_F(PortalDesktopPictureTest, AReadThatWaitedForAPictureSaysSo) {
    desktop->openSession();
    ASSERT_TRUE(waitFor([&] { return state() == DesktopState::Ready; }));
    // Waits for the first picture, in vain: nothing to search.
    EXPECT_EQ(desktop->screenWidth(), 0);
    EXPECT_EQ(state(), DesktopState::NoPicture);
    EXPECT_TRUE(waitFor([&] { return heard.back() == DesktopState::NoPicture; }));
    EXPECT_EQ(desktop->pixel(10, 10), 0u);
}

} // namespace
} // namespace huetap::test

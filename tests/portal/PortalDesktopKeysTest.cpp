// The portal desktop's hotkeys against the fake portal: without global
// shortcuts none register and nothing is asked (the D-Bus help stays); with
// them, the window's two keys, changed within one loop run, are asked once
// under their names, and a press comes back as the registered hotkey.
#include "FakePortal.h"
#include "platform/portal/PortalDesktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <gtest/gtest.h>

#include <memory>

namespace huetap::test {
namespace {

constexpr const char* kCaller = "huetap-desktop-keys-under-test";
constexpr uint32_t kF2 = kKeyF1 + 1, kF3 = kKeyF1 + 2;

class PortalDesktopKeysTest : public ::testing::Test {
protected:
    PortalDesktopKeysTest() : portal(std::make_unique<FakePortal>()) {}
    ~PortalDesktopKeysTest() override {
        desktop.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        portal.reset();
        QDBusConnection::disconnectFromBus(QLatin1String(kCaller));
    }
    void make(uint32_t globalShortcutsVersion) {
        desktop = std::make_unique<PortalDesktop>(
            [] {
                return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                     QLatin1String(kCaller));
            },
            PortalFeatures{.globalShortcutsVersion = globalShortcutsVersion});
        desktop->setHotKeysHandler([this](const HotKeysStatus& s) { heard.push_back(s); });
    }
    // As the window does on every change of the boxes.
    bool registerBoth(uint32_t startVK, uint32_t stopVK) {
        start = desktop->addAtom(kStartHotKeyName);
        stop = desktop->addAtom(kStopHotKeyName);
        desktop->unregisterHotKey(start);
        desktop->unregisterHotKey(stop);
        const bool a = desktop->registerHotKey(start, kModControl, startVK);
        const bool b = desktop->registerHotKey(stop, kModControl, stopVK);
        return a && b;
    }

    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<PortalDesktop> desktop;
    std::vector<HotKeysStatus> heard;
    int32_t start = 0, stop = 0;
};

TEST_F(PortalDesktopKeysTest, WithoutGlobalShortcutsNothingRegistersOrIsAsked) {
    make(0);
    EXPECT_FALSE(registerBoth(kF2, kF3));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(portal->calls.empty());
    EXPECT_FALSE(desktop->hotKeysStatus().given);
    EXPECT_TRUE(heard.empty());
}

TEST_F(PortalDesktopKeysTest, TheWindowsKeysAreAskedOnceAndPressesComeBack) {
    make(1);
    EXPECT_TRUE(registerBoth(kF2, kF3));
    EXPECT_TRUE(registerBoth(kKeyF1 + 6, kF3)); // changed in the same loop run
    EXPECT_FALSE(desktop->registerHotKey(desktop->addAtom("other"), kModControl, 'A'));
    ASSERT_TRUE(waitFor([&] { return desktop->hotKeysStatus().given; }));
    EXPECT_EQ(portal->count("GlobalShortcuts.BindShortcuts"), 1);
    ASSERT_EQ(portal->asked.size(), 2u);
    EXPECT_EQ(portal->asked[0].id, "start");
    EXPECT_EQ(portal->asked[0].preferredTrigger, "CTRL+F7");
    EXPECT_NE(portal->asked[0].description.indexOf("Start clicking"), -1);
    EXPECT_EQ(portal->asked[1].id, "stop");
    EXPECT_EQ(portal->asked[1].preferredTrigger, "CTRL+F3");
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.back().given);
    std::vector<int32_t> ids;
    uint32_t vk = 0;
    desktop->setHotKeyHandler([&](int32_t id, uint32_t, uint32_t key) {
        ids.push_back(id);
        vk = key;
    });
    portal->press("stop");
    ASSERT_TRUE(waitFor([&] { return !ids.empty(); }));
    EXPECT_EQ(ids, std::vector<int32_t>{stop});
    EXPECT_EQ(vk, kF3);
}

} // namespace
} // namespace huetap::test

// Global hotkeys against a real X server, pressed with xdotool and delivered
// through the Qt event loop.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "X11TestClient.h"
#include "platform/x11/X11Desktop.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace huetap {
namespace {

using test::TestClient;

// The codes count up one per function key from kKeyF1, which is 112, so VK_F2 is 113, the number
// the first test spells out.
constexpr uint32_t VK_F2 = kKeyF1 + 1, VK_F3 = kKeyF1 + 2, VK_F4 = kKeyF1 + 3, VK_F5 = kKeyF1 + 4;

// One call of the hotkey handler. Tests compare the whole vector of these, so an extra, missing or
// swapped hotkey fails as surely as a wrong one.
struct Fired {
    int32_t id;
    uint32_t modifiers;
    uint32_t vk;
    bool operator==(const Fired&) const = default;
};

// gtest finds this by its name and prints a failed comparison with it instead of dumping raw
// bytes.
void PrintTo(const Fired& f, std::ostream* os) {
    *os << "{" << f.id << ", " << f.modifiers << ", " << f.vk << "}";
}

// The desktop under test and client_ are separate X connections. That matters because the server
// refuses a key grab only when a different client holds the same combination.
class X11HotKeysTest : public ::testing::Test {
protected:
    // Qt keeps references to argc and argv, so they are static. The derived lock suite runs this
    // function again, and the instance check then reuses the application already there.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "x11_desktop";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        std::string error;
        desktop_ = X11Desktop::open({}, error);
        ASSERT_TRUE(desktop_) << error;
        desktop_->setHotKeyHandler([this](int32_t id, uint32_t modifiers, uint32_t vk) {
            fired_.push_back({id, modifiers, vk});
        });
        start_ = desktop_->addAtom("HTAPHotKeyStart");
        stop_ = desktop_->addAtom("HTAPHotKeyStop");
        // Read last, so only errors from the test body and from closing the desktop count.
        errorsBefore_ = untrappedXErrors();
    }
    // The desktop goes first so that errors raised while it closes are counted too. Its handler
    // also writes to fired_, which as a later member would otherwise be destroyed before it.
    void TearDown() override {
        desktop_.reset();
        EXPECT_EQ(untrappedXErrors(), errorsBefore_) << "an X error reached no trap";
    }

    // Returns once xdotool has ended, so successive calls press their keys in order. The string
    // may name several keys, as "Num_Lock Caps_Lock" does.
    static void press(const std::string& keys) {
        ASSERT_EQ(std::system(("xdotool key " + keys).c_str()), 0) << keys;
    }
    // Runs the event loop until `count` hotkeys have fired (about 2 s at most).
    bool pumpUntilFired(size_t count) {
        // The handler runs inside processEvents, so the condition itself has to drive the loop. It
        // stops at the first check that finds enough entries, and fired_ may by then hold more
        // than count.
        return test::pollUntil([&] {
            QCoreApplication::processEvents();
            return fired_.size() >= count;
        });
    }

    std::unique_ptr<Desktop> desktop_;
    std::vector<Fired> fired_;
    int32_t start_ = 0, stop_ = 0;
    int errorsBefore_ = 0;
    TestClient client_;
};

TEST_F(X11HotKeysTest, FiresForItsCombinationOnly) {
    ASSERT_TRUE(desktop_->registerHotKey(start_, kModControl, VK_F2));
    // Keys that must not fire go first: X delivers in order, so once the
    // last one has arrived, any of them would have arrived too.
    press("ctrl+shift+F2");
    press("F2");
    press("alt+F2");
    press("ctrl+F3");
    press("ctrl+F2");
    ASSERT_TRUE(pumpUntilFired(1));
    EXPECT_EQ(fired_, (std::vector<Fired>{{start_, kModControl, 113}}));
}

TEST_F(X11HotKeysTest, ModifierCombinationsReachTheHandler) {
    ASSERT_TRUE(desktop_->registerHotKey(start_, kModControl | kModShift, VK_F2));
    ASSERT_TRUE(desktop_->registerHotKey(stop_, kModAlt, kKeyF12));
    press("ctrl+shift+F2");
    press("alt+F12");
    ASSERT_TRUE(pumpUntilFired(2));
    EXPECT_EQ(fired_, (std::vector<Fired>{{start_, kModControl | kModShift, VK_F2},
                                          {stop_, kModAlt, kKeyF12}}));
}

// Which lock lights are on while Ctrl+F2 is pressed.
class X11HotKeyLockTest : public X11HotKeysTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(X11HotKeyLockTest, FiresWhateverTheLockLights) {
    ASSERT_TRUE(desktop_->registerHotKey(start_, kModControl, VK_F2));
    const std::string locks = GetParam();
    // Lock lights belong to the server and would outlast this test. The destructor presses the
    // same keys again to turn them off, even when an assertion returns early; with no locks it
    // presses nothing.
    struct Toggle {
        std::string keys;
        ~Toggle() {
            if (!keys.empty())
                std::system(("xdotool key " + keys).c_str());
        }
    } toggle{locks};
    if (!locks.empty()) {
        press(locks);
        // NumLock sits on some modifier bit above Mod1, CapsLock on LockMask.
        const unsigned int want = locks.find("Caps") != std::string::npos ? LockMask : 0;
        const bool num = locks.find("Num") != std::string::npos;
        // Without this wait the hotkey could be pressed while the light is still off, and the test
        // would pass without trying the lock. For "Num_Lock Caps_Lock" both conditions must hold
        // at once.
        ASSERT_TRUE(test::pollUntil([&] {
            const unsigned int state = client_.modifierState();
            return (state & want) == want && (!num || (state & (Mod2Mask | Mod3Mask | Mod5Mask)));
        })) << "the lock did not light";
    }
    press("ctrl+F2");
    ASSERT_TRUE(pumpUntilFired(1));
    // The handler gets the modifiers as registered, with no trace of the lock bits.
    EXPECT_EQ(fired_, (std::vector<Fired>{{start_, kModControl, VK_F2}}));
}

INSTANTIATE_TEST_SUITE_P(Locks, X11HotKeyLockTest,
                         ::testing::Values("", "Num_Lock", "Caps_Lock", "Num_Lock Caps_Lock"),
                         [](const auto& row) {
                             // Test names may not be empty or contain spaces. "Num_Lock" has 8
                             // characters and "Caps_Lock" 9, so only the pair is longer than 9; a
                             // single lock is cut at its underscore to "Num" or "Caps".
                             const std::string p = row.param;
                             return p.empty()      ? std::string("None")
                                    : p.size() > 9 ? std::string("Both")
                                                   : p.substr(0, p.find('_'));
                         });

TEST_F(X11HotKeysTest, ACombinationHeldByAnotherClientIsRefused) {
    Display* other = client_.display();
    const KeyCode f4 = XKeysymToKeycode(other, XK_F4), f5 = XKeysymToKeycode(other, XK_F5);
    XGrabKey(other, f4, ControlMask, client_.root(), False, GrabModeAsync, GrabModeAsync);
    // Only one lock variant of Ctrl+F5: the variants taken before the clash
    // must be given back.
    XGrabKey(other, f5, ControlMask | LockMask, client_.root(), False, GrabModeAsync,
             GrabModeAsync);
    // The server keeps no order between two connections, so both grabs must be in place before the
    // desktop asks for its own.
    XSync(other, False);

    EXPECT_FALSE(desktop_->registerHotKey(start_, kModControl, VK_F4));
    EXPECT_FALSE(desktop_->registerHotKey(start_, kModControl, VK_F5));
    {
        // A refused grab comes back later as an X error, so the result is known only after the
        // trap has synced.
        X11ErrorTrap trap(other);
        XGrabKey(other, f5, ControlMask, client_.root(), False, GrabModeAsync, GrabModeAsync);
        EXPECT_EQ(trap.sync(), Success) << "plain Ctrl+F5 is still grabbed by the desktop";
    }
    // The desktop lives on and the id is still free.
    ASSERT_TRUE(desktop_->registerHotKey(start_, kModControl, VK_F2));
    press("ctrl+F2");
    ASSERT_TRUE(pumpUntilFired(1));
    EXPECT_EQ(fired_, (std::vector<Fired>{{start_, kModControl, VK_F2}}));
}

TEST_F(X11HotKeysTest, AKeyReadAlongWithAReplyStillFires) {
    ASSERT_TRUE(desktop_->registerHotKey(start_, kModControl, VK_F2));
    Display* other = client_.display();
    const KeyCode ctrl = XKeysymToKeycode(other, XK_Control_L);
    const KeyCode f2 = XKeysymToKeycode(other, XK_F2);
    // Control goes down before F2 and up after it, and both are released, so no key stays held for
    // later tests. No event loop may run between here and the screenWidth call, or the notifier
    // would see the press in the ordinary way.
    for (auto [key, down] : {std::pair{ctrl, True}, {f2, True}, {f2, False}, {ctrl, False}})
        XTestFakeKeyEvent(other, key, down, CurrentTime);
    XSync(other, False); // the key press now waits on the desktop's connection
    // A request with a reply makes Xlib read the press off the socket into
    // its queue, where the socket notifier never sees it.
    EXPECT_GT(desktop_->screenWidth(), 0);
    ASSERT_TRUE(pumpUntilFired(1));
    EXPECT_EQ(fired_, (std::vector<Fired>{{start_, kModControl, VK_F2}}));
}

TEST_F(X11HotKeysTest, AnUnregisteredKeyNoLongerFires) {
    ASSERT_TRUE(desktop_->registerHotKey(start_, kModControl, VK_F2));
    ASSERT_TRUE(desktop_->registerHotKey(stop_, kModControl, VK_F3));
    EXPECT_TRUE(desktop_->unregisterHotKey(start_));
    // The first call already gave up the id, so a second finds nothing to remove.
    EXPECT_FALSE(desktop_->unregisterHotKey(start_));
    // Pressed before Ctrl+F3, so that the arrival of Ctrl+F3 shows that this one did not fire.
    press("ctrl+F2");
    press("ctrl+F3");
    ASSERT_TRUE(pumpUntilFired(1));
    EXPECT_EQ(fired_, (std::vector<Fired>{{stop_, kModControl, VK_F3}}));
}

TEST_F(X11HotKeysTest, InvalidRegistrationsAreRefused) {
    ASSERT_TRUE(desktop_->registerHotKey(start_, kModControl, VK_F2));
    struct Row {
        int32_t id;
        uint32_t modifiers, vk;
        const char* why;
    } rows[] = {
        {stop_, kModControl, kKeyF1 - 1, "below F1"},
        {stop_, kModControl, kKeyF12 + 1, "above F12"},
        {stop_, kModControl | 0x4000, VK_F3, "unknown modifier bit"},
        {start_, kModControl, VK_F3, "id in use"},
        {stop_, kModControl, VK_F2, "combination in use"},
    };
    // Each row breaks one rule only. In the fourth, for example, Ctrl+F3 is free but start_
    // already holds Ctrl+F2.
    for (const Row& r : rows)
        EXPECT_FALSE(desktop_->registerHotKey(r.id, r.modifiers, r.vk)) << r.why;
    // Uses the id and the combination from refused rows, so it succeeds only if those refusals
    // left neither of them taken.
    EXPECT_TRUE(desktop_->registerHotKey(stop_, kModControl, VK_F3));
}

TEST_F(X11HotKeysTest, EndingTheDesktopReleasesItsGrabs) {
    ASSERT_TRUE(desktop_->registerHotKey(start_, kModControl, VK_F2));
    // Nothing is unregistered first: destroying the desktop alone has to free the key for the
    // other client.
    desktop_.reset();
    Display* other = client_.display();
    X11ErrorTrap trap(other);
    XGrabKey(other, XKeysymToKeycode(other, XK_F2), ControlMask, client_.root(), False,
             GrabModeAsync, GrabModeAsync);
    EXPECT_EQ(trap.sync(), Success);
}

} // namespace
} // namespace huetap

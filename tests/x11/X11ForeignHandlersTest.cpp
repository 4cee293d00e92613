// The X11 backend after the window system has replaced the process-wide Xlib
// error handlers, as Qt's xcb plugin does when the application starts: a grab
// that the server refuses is still seen, and a lost connection is still told.
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include "X11TestClient.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Open.h"

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace huetap {
namespace {

using test::TestClient;

constexpr uint32_t VK_F2 = kKeyF1 + 1, VK_F3 = kKeyF1 + 2;

int foreignErrors = 0;
XErrorHandler windowSystemHandler = nullptr;

// Someone else's handler, installed last: it must see none of our errors.
int foreignHandler(Display* display, XErrorEvent* event) {
    ++foreignErrors;
    return windowSystemHandler ? windowSystemHandler(display, event) : 0;
}

unsigned int numLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (numLock && map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

class ForeignHandlersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The order of the program's start: our handlers, then the window system.
        installXErrorHandlers();
        static int argc = 1;
        static char name[] = "x11_foreign_handlers";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (!QCoreApplication::instance())
            new QGuiApplication(argc, argv);
        windowSystemHandler = XSetErrorHandler(foreignHandler);
    }

    // Whether the test client can take Ctrl+`key` with these lock bits: it
    // can when nobody else holds that variant.
    bool variantFree(KeySym key, unsigned int locks) {
        Display* other = client_.display();
        const KeyCode code = XKeysymToKeycode(other, key);
        X11ErrorTrap trap(other);
        XGrabKey(other, code, ControlMask | locks, client_.root(), False, GrabModeAsync,
                 GrabModeAsync);
        const bool free = trap.sync() == Success;
        XUngrabKey(other, code, ControlMask | locks, client_.root());
        XSync(other, False);
        return free;
    }

    TestClient client_;
};

struct HeldVariant {
    const char* name;
    bool caps;
    bool num;
};

void PrintTo(const HeldVariant& v, std::ostream* os) {
    *os << v.name;
}

class HeldElsewhere : public ForeignHandlersTest,
                      public ::testing::WithParamInterface<HeldVariant> {};

// Another client holds one lock variant of Ctrl+F2 before the program asks
// for it: the registration fails as a whole and gives back every variant it
// took, so that Ctrl+F2 never works with one lock light and not another.
TEST_P(HeldElsewhere, RegistrationIsAllOrNothing) {
    Display* other = client_.display();
    const unsigned int numLock = numLockMask(other);
    ASSERT_NE(numLock, 0u) << "the server has no NumLock modifier";
    const unsigned int held = (GetParam().caps ? LockMask : 0) | (GetParam().num ? numLock : 0);
    const KeyCode f2 = XKeysymToKeycode(other, XK_F2);
    XGrabKey(other, f2, ControlMask | held, client_.root(), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    std::string error;
    auto desktop = X11Desktop::open({}, error);
    ASSERT_TRUE(desktop) << error;
    const int32_t start = desktop->addAtom("HTAPHotKeyStart");
    const int errorsBefore = foreignErrors;

    EXPECT_FALSE(desktop->registerHotKey(start, kModControl, VK_F2));
    for (unsigned int locks : {0u, unsigned{LockMask}, numLock, LockMask | numLock})
        if (locks != held) {
            EXPECT_TRUE(variantFree(XK_F2, locks)) << "variant with lock bits " << locks << " kept";
        }
    EXPECT_EQ(foreignErrors, errorsBefore) << "our X error reached someone else's handler";

    // Nothing else is lost: the id is free and a free combination registers.
    EXPECT_TRUE(desktop->registerHotKey(start, kModControl, VK_F3));
    EXPECT_FALSE(variantFree(XK_F3, 0));
    XUngrabKey(other, f2, ControlMask | held, client_.root());
    XSync(other, False);
}

INSTANTIATE_TEST_SUITE_P(Variants, HeldElsewhere,
                         ::testing::Values(HeldVariant{"Plain", false, false},
                                           HeldVariant{"CapsLock", true, false},
                                           HeldVariant{"NumLock", false, true},
                                           HeldVariant{"Both", true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// Cuts the desktop's connection (and, for `windowSystemToo`, the window
// system's first) from another client, as a dying server would, then runs
// the event loop until the process ends.
void loseTheConnection(bool windowSystemToo) {
    std::string error;
    auto connection = X11Connection::open(error);
    if (!connection)
        std::exit(3);
    X11HotKeys keys(*connection); // its socket notifier notices the end
    keys.add(1, kModControl, VK_F3);
    Display* display = connection->display();
    const Pixmap ours = XCreatePixmap(display, connection->root(), 1, 1, connection->depth());
    XSync(display, False);

    TestClient killer;
    QWindow window;
    if (windowSystemToo) {
        window.create();
        XKillClient(killer.display(), window.winId());
    }
    XKillClient(killer.display(), ours);
    XSync(killer.display(), False);
    for (int i = 0; i < 400; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int32_t width = 0, height = 0;
    connection->rootSize(width, height); // a request must notice at last
    std::exit(0);
}

class LostConnection : public ForeignHandlersTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LostConnection, IsToldBeforeTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loseTheConnection(GetParam()), ::testing::ExitedWithCode(1),
                "huetap: lost the connection to the X display :[0-9]+");
}

INSTANTIATE_TEST_SUITE_P(Connections, LostConnection, ::testing::Values(false, true),
                         [](const auto& row) {
                             return std::string(row.param ? "WindowSystemsToo" : "OursOnly");
                         });

} // namespace
} // namespace huetap

// The portal backend against a real desktop, run by hand (or by
// scripts/test.d/45-gnome-portal.sh) inside a session whose consent dialog
// someone answers: asks for the session, waits until a screen point shows
// the colour, clicks there and prints what it saw.
// Then it waits until the desktop ends the session (the caller ends it from
// outside) and checks that nothing is read or clicked after that.
// With --device-pixel the colour shows on one device pixel of a scaled
// monitor that is not the one under the point's centre: the whole-screen
// search must find it at the point, which must not show it itself.
//   portal_smoke [--device-pixel] X Y RRGGBB
// Exit status 0 when the colour was seen, the click was sent and the end was
// seen.
#include "platform/portal/PortalOpen.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace huetap;

namespace {

bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer bound;
    bound.start();
    while (!done() && bound.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

int main(int argc, char** argv) {
    const bool devicePixel = argc == 5 && std::strcmp(argv[1], "--device-pixel") == 0;
    if (argc != 4 && !devicePixel) {
        std::fprintf(stderr, "usage: portal_smoke [--device-pixel] X Y RRGGBB\n");
        return 2;
    }
    char** arg = argv + (devicePixel ? 2 : 1);
    const int32_t x = std::atoi(arg[0]), y = std::atoi(arg[1]);
    const uint32_t rgb = static_cast<uint32_t>(std::strtoul(arg[2], nullptr, 16));
    const uint32_t wanted = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    std::string error;
    if (!portalOffered(error)) {
        std::printf("no portal: %s\n", error.c_str());
        return 1;
    }
    auto opened = openPortalDesktop(error);
    QCoreApplication app(argc, argv);
    DesktopScope scope(std::move(opened));
    Desktop* desktop = &huetap::desktop();
    desktop->setStatusHandler([](const DesktopStatus& s) {
        std::printf("status %d: %s\n", static_cast<int>(s.state), s.text.c_str());
        std::fflush(stdout);
    });
    desktop->openSession();
    if (!waitUntil([&] { return desktop->status().state != DesktopState::Asking; }, 60000) ||
        desktop->status().state != DesktopState::Ready)
        return 1;
    std::printf("screen %dx%d\n", desktop->screenWidth(), desktop->screenHeight());
    bool seen = false;
    if (devicePixel) {
        char text[16];
        std::snprintf(text, sizeof text, "$%08X", wanted);
        ScreenPoint found{-1, -1};
        const auto search = [&] {
            ReadScreenSize();
            FindColorPoint(text, 0, 0, ScreenWidth, ScreenHeight, 100, found);
            return found.x >= 0;
        };
        seen = waitUntil(search, 10000) && found == ScreenPoint{x, y} &&
               desktop->pixel(x, y) != wanted;
        std::printf("search found %s at %d,%d; the point's own pixel %06X\n", text, found.x,
                    found.y, desktop->pixel(x, y));
    } else {
        seen = waitUntil([&] { return desktop->pixel(x, y) == wanted; }, 10000);
        std::printf("pixel %d,%d = %06X (%s)\n", x, y, desktop->pixel(x, y),
                    seen ? "the colour" : "not the colour");
    }
    const bool moved = desktop->setCursorPos(x, y);
    // Headless mutter makes its pointer at the first motion and can lose a
    // button sent right after it: click once the pointer is seen there.
    ScreenPoint at;
    const auto cursorThere = [&] { return desktop->cursorPos(at) && at == ScreenPoint{x, y}; };
    const bool cursorSeen = waitUntil(cursorThere, 5000);
    waitUntil([] { return false; }, 300);
    const bool down = desktop->mouseEvent(kMouseLeftDown, x, y);
    const bool up = desktop->mouseEvent(kMouseLeftUp, x, y);
    std::printf("click sent: %d %d %d; cursor %s at %d,%d\n", moved, down, up,
                cursorSeen ? "seen" : "not seen", at.x, at.y);
    waitUntil([] { return false; }, 500); // the events go out one by one
    std::printf("waiting for the end\n");
    std::fflush(stdout);
    const bool ended =
        waitUntil([&] { return desktop->status().state == DesktopState::Ended; }, 20000);
    const bool stale = desktop->pixel(x, y) != 0 || desktop->mouseEvent(kMouseLeftDown, x, y) ||
                       desktop->setCursorPos(x, y);
    std::printf("ended %s; after the end %s\n", ended ? "seen" : "not seen",
                stale ? "something was still read or clicked" : "nothing is read or clicked");
    return seen && moved && down && up && ended && !stale ? 0 : 1;
}

// The target of the soak run: a backdrop of a neutral colour (the top-left
// 400 x 300 pixels of the screen) with a square on it that shows the target colour and hides it
// (turns to the backdrop's colour) in turns. Every button press it or the backdrop receives is
// judged in the server's order of events and by the server's time stamps (a
// starved target reads them late) and printed as one line:
//   hit <ms>        on the square while it shows the colour
//   inflight <ms>   on the square, the first press within `graceMs` of a hide
//                   (a tick that read the screen before the hide)
//   stray <ms>      on the square while hidden, any other press
//   outside <ms>    on the backdrop
// Phase changes print "shown <ms>" and "hidden <ms>" (each change is followed
// by a property change on the square, whose notification marks the moment in
// the event stream; times are this process's monotonic clock). The square stays shown
// until SIGUSR1 starts the turns ("start <ms>"); SIGUSR2 ends them with the
// square shown ("hold <ms>").
//   soak_target <x> <y> <size> <rrggbb> <show-ms> <hide-ms> <grace-ms>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

volatile std::sig_atomic_t turning = 0;
volatile std::sig_atomic_t holding = 0;

long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

struct Target {
    Display* dpy;
    Window backdrop, square;
    unsigned long colour, neutral;
    Atom phase;
    bool shown = true;  // as the events read so far have it
    bool wanted = true; // as last asked for
    long askedAt = 0;   // local time of the last change asked for
    Time changedAt = 0; // server time of the last change seen
    long offset = 0;    // server time - local time
    bool graceUsed = false;
};

Window makeWindow(Display* dpy, int x, int y, unsigned w, unsigned h, unsigned long pixel) {
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = pixel; // TrueColor 24-bit: the pixel is 0xRRGGBB
    attrs.event_mask = ButtonPressMask | ExposureMask | PropertyChangeMask;
    const Window win =
        XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, w, h, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
    XMapRaised(dpy, win);
    return win;
}

void show(Target& t, bool on) {
    XSetWindowBackground(t.dpy, t.square, on ? t.colour : t.neutral);
    XClearWindow(t.dpy, t.square);
    const long value = on;
    XChangeProperty(t.dpy, t.square, t.phase, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XFlush(t.dpy);
    t.wanted = on;
    t.askedAt = nowMs();
}

// The change asked for has reached the server at `time`.
void changed(Target& t, Time time) {
    if (!t.offset)
        t.offset = static_cast<long>(time) - nowMs();
    t.shown = t.wanted;
    t.changedAt = time;
    t.graceUsed = false;
    std::printf("%s %ld\n", t.shown ? "shown" : "hidden", static_cast<long>(time) - t.offset);
}

const char* judge(Target& t, const XButtonEvent& e, long graceMs) {
    if (e.window != t.square)
        return "outside";
    if (t.shown)
        return "hit";
    if (!t.graceUsed && static_cast<long>(e.time - t.changedAt) <= graceMs) {
        t.graceUsed = true;
        return "inflight";
    }
    return "stray";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: soak_target x y size rrggbb show-ms hide-ms grace-ms\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "soak_target: no display\n");
        return 2;
    }
    const unsigned size = std::strtoul(argv[3], nullptr, 10);
    const long showMs = std::atol(argv[5]), hideMs = std::atol(argv[6]),
               graceMs = std::atol(argv[7]);
    Target t{dpy,      0,
             0,        std::strtoul(argv[4], nullptr, 16),
             0x505050, XInternAtom(dpy, "HUETAP_SOAK_PHASE", False)};
    std::signal(SIGUSR1, [](int) { turning = 1; });
    std::signal(SIGUSR2, [](int) { holding = 1; });
    const int screen = DefaultScreen(dpy);
    t.backdrop = makeWindow(dpy, 0, 0, std::min(400, DisplayWidth(dpy, screen)),
                            std::min(300, DisplayHeight(dpy, screen)), t.neutral);
    t.square = makeWindow(dpy, std::atoi(argv[1]), std::atoi(argv[2]), size, size, t.colour);
    show(t, true);
    XEvent first;
    XWindowEvent(dpy, t.square, PropertyChangeMask, &first); // sets the clock offset
    changed(t, first.xproperty.time);
    std::printf("ready\n");
    std::fflush(stdout);
    bool started = false, held = false;
    for (;;) {
        if (turning && !started) {
            started = true;
            std::printf("start %ld\n", nowMs());
        }
        if (holding && !held) {
            held = true;
            std::printf("hold %ld\n", nowMs());
        }
        if (holding && !t.wanted)
            show(t, true);
        else if (turning && !holding && nowMs() - t.askedAt >= (t.wanted ? showMs : hideMs))
            show(t, !t.wanted);
        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == PropertyNotify && e.xproperty.atom == t.phase)
                changed(t, e.xproperty.time);
            else if (e.type == ButtonPress)
                std::printf("%s %ld\n", judge(t, e.xbutton, graceMs),
                            static_cast<long>(e.xbutton.time) - t.offset);
        }
        std::fflush(stdout);
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, 10);
    }
}

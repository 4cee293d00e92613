// A plain X client for end-to-end tests: a borderless window of one colour at
// a given place, which prints every button press and release it receives as
// "press|release <button> <x> <y>" (root coordinates), one line each.
//   target_window <x> <y> <width> <height> <rrggbb>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: target_window x y width height rrggbb\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "target_window: no display\n");
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const unsigned w = std::strtoul(argv[3], nullptr, 10);
    const unsigned h = std::strtoul(argv[4], nullptr, 10);
    const unsigned long rgb = std::strtoul(argv[5], nullptr, 16);

    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = rgb; // TrueColor 24-bit: the pixel is 0xRRGGBB
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | ExposureMask;
    const int screen = DefaultScreen(dpy);
    Window win =
        XCreateWindow(dpy, RootWindow(dpy, screen), x, y, w, h, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
    XMapRaised(dpy, win);
    XFlush(dpy);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == Expose && e.xexpose.count == 0) {
            std::printf("ready\n");
        } else if (e.type == ButtonPress || e.type == ButtonRelease) {
            std::printf("%s %u %d %d\n", e.type == ButtonPress ? "press" : "release",
                        e.xbutton.button, e.xbutton.x_root, e.xbutton.y_root);
        }
        std::fflush(stdout);
    }
}

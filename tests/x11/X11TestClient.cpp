/*
 * Opens an X connection apart from the application's, shows windows of known pixels through it and
 * runs openbox as a child process. A TestWindow draws its pixels into a pixmap, which the server
 * uses as the window background, so no expose handling is needed here. Waiting goes through
 * pollUntil. A TestClient must outlive its windows, whose destructor still uses the display.
 */
#include "X11TestClient.h"

#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace huetap::test {

// The check after the last pause means `done` can run tries + 1 times, and once even when `tries`
// is 0. The thread sleeps in between, so no Qt events are handled meanwhile.
bool pollUntil(const std::function<bool()>& done, int tries, int pauseMs) {
    for (int i = 0; i < tries; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return done();
}

TestClient::TestClient() : display_(XOpenDisplay(nullptr)) {
    if (!display_)
        throw std::runtime_error("test client: no X display");
}

TestClient::~TestClient() {
    XCloseDisplay(display_);
}

unsigned int TestClient::modifierState() const {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    // The mask carries the pointer button bits as well as the modifiers.
    XQueryPointer(display_, this->root(), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return mask;
}

// Each channel is 1 plus a remainder of 254, hence 1 to 254 for coordinates that are not negative.
// Pixel (1, 0) gives 38, 4 and 109, that is 0x26046D.
uint32_t patternPixel(int x, int y) {
    const uint32_t r = 1 + (x * 37 + y * 11) % 254;
    const uint32_t g = 1 + (y * 53 + x * 3) % 254;
    const uint32_t b = 1 + (x * y + 7 * x + 101) % 254;
    return r << 16 | g << 8 | b;
}

TestWindow::TestWindow(TestClient& client, int x, int y, int width, int height, PixelFn pixels,
                       long eventMask)
    : client_(client), x_(x), y_(y), width_(width), height_(height), pixels_(std::move(pixels)) {
    Display* d = client.display();
    const int screen = DefaultScreen(d);
    pixmap_ = XCreatePixmap(d, client.root(), width, height, DefaultDepth(d, screen));
    std::vector<char> data(static_cast<size_t>(width) * height * 4);
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, 0,
                                 data.data(), width, height, 32, 0);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            XPutPixel(image, col, row, expected(col, row));
    GC gc = XCreateGC(d, pixmap_, 0, nullptr);
    XPutImage(d, pixmap_, gc, image, 0, 0, 0, 0, width, height);
    XFreeGC(d, gc);
    // XDestroyImage would otherwise free the vector's memory too.
    image->data = nullptr; // owned by `data`
    XDestroyImage(image);

    XSetWindowAttributes attributes{};
    // Keeps the window manager from framing or moving the window, so x and y stay root
    // coordinates.
    attributes.override_redirect = True;
    attributes.background_pixmap = pixmap_;
    attributes.event_mask = eventMask;
    window_ =
        XCreateWindow(d, client.root(), x, y, width, height, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
    XMapRaised(d, window_);
    shown_ = pollUntil([this] { return showsItsPixels(); });
}

TestWindow::~TestWindow() {
    XDestroyWindow(client_.display(), window_);
    XFreePixmap(client_.display(), pixmap_);
    XSync(client_.display(), False);
}

// Reads the screen through the test client's own XGetImage, independent of
// the desktop under test.
bool TestWindow::showsItsPixels() {
    // The rectangle must lie wholly on the screen, or XGetImage raises BadMatch. A window covering
    // this one makes the comparison fail.
    Display* d = client_.display();
    XSync(d, False);
    XImage* image = XGetImage(d, client_.root(), x_, y_, width_, height_, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool same = true;
    for (int row = 0; row < height_ && same; ++row)
        for (int col = 0; col < width_ && same; ++col)
            same = (XGetPixel(image, col, row) & 0xFFFFFF) == expected(col, row);
    XDestroyImage(image);
    return same;
}

bool TestWindow::nextEvent(long mask, XEvent& event) {
    return pollUntil([&] {
        // False keeps the queued events; True would discard the ones being looked for.
        XSync(client_.display(), False);
        return XCheckWindowEvent(client_.display(), window_, mask, &event) == True;
    });
}

namespace {

// Ready once it frames a new window: it then takes every map request.
bool Manages(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 50, 50, 0, 0, 0);
    bool framed = false;
    // Mapped before the manager runs, the probe would be left unframed: map
    // it again until it is.
    for (int round = 0; round < 100 && !framed; ++round) {
        XMapWindow(display, probe);
        XSync(display, False);
        framed = pollUntil(
            [&] {
                Window r = 0, parent = 0, *children = nullptr;
                unsigned int count = 0;
                XQueryTree(display, probe, &r, &parent, &children, &count);
                if (children)
                    XFree(children);
                return parent != root;
            },
            10, 10);
        // Mapping a mapped window does nothing, so only an unmapped probe sends the manager a new
        // request.
        XUnmapWindow(display, probe);
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
}

} // namespace

bool WindowManager::Start(Display* display) {
    pid_ = fork();
    if (pid_ == 0) {
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        // Reached only if openbox could not be run; _exit skips the exit handlers inherited from
        // the test process.
        _exit(127);
    }
    // Without openbox this takes some ten seconds to fail (100 rounds of 10 polls, 10 ms apart),
    // and Stop must still reap the child.
    return pid_ > 0 && Manages(display);
}

void WindowManager::Stop() {
    // kill with 0 or -1 would signal a whole group of processes instead of one child.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

} // namespace huetap::test

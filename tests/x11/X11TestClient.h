#pragma once
// A second X client for the tests, apart from the desktop under test: it
// puts up windows of known pixels, reads the events they receive, and can
// hold key grabs of its own.

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace huetap::test {

class TestClient {
public:
    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }
    // The modifier state of the pointer and keyboard as the server has it now.
    unsigned int modifierState() const;

private:
    Display* display_;
};

// Pixel of the window at (x, y) as an X pixel value $00RRGGBB.
using PixelFn = std::function<uint32_t(int x, int y)>;

// A pattern in which every pixel differs from its neighbours in all three
// channels, none of them 0.
uint32_t patternPixel(int x, int y);

// An override-redirect window of known pixels, mapped on top and painted
// before the constructor returns.
class TestWindow {
public:
    TestWindow(TestClient& client, int x, int y, int width, int height,
               PixelFn pixels = patternPixel, long eventMask = 0);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    Window id() const { return window_; }
    uint32_t expected(int x, int y) const { return pixels_(x, y) & 0xFFFFFF; }
    bool shown() const { return shown_; }
    // The window's next event among `mask`, polled for up to about two seconds.
    bool nextEvent(long mask, XEvent& event);

private:
    bool showsItsPixels();

    TestClient& client_;
    int x_, y_, width_, height_;
    PixelFn pixels_;
    Pixmap pixmap_ = 0;
    Window window_ = 0;
    bool shown_ = false;
};

// A window manager of the test's own (openbox) on the test's X server,
// started before the application so that Qt sees it from the start.
class WindowManager {
public:
    // Whether it runs and manages new windows.
    bool Start(Display* display);
    void Stop();

private:
    pid_t pid_ = 0;
};

// Polls `done` up to `tries` times, `pauseMs` apart.
bool pollUntil(const std::function<bool()>& done, int tries = 400, int pauseMs = 5);

} // namespace huetap::test

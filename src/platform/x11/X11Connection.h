#pragma once
// The program's own connection to the X server: opens the display, traps the
// X errors of the requests that can fail, says so when the connection is lost,
// and owns the Display so that it is closed exactly once.

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>

namespace huetap {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

class X11Connection {
public:
    // Null with a reason in `error` when there is no X display to reach.
    static std::unique_ptr<X11Connection> open(std::string& error);

    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return display_.get(); }
    Window root() const { return root_; }
    Visual* visual() const { return visual_; }
    int depth() const { return depth_; }

    // Current size of the root window; false when it cannot be read.
    bool rootSize(int32_t& width, int32_t& height) const;

private:
    explicit X11Connection(DisplayPtr display);

    DisplayPtr display_;
    Window root_;
    Visual* visual_;
    int depth_;
};

// Catches the X errors of the requests made while it lives on one display.
// Any library may replace the process-wide Xlib handlers at any time (Qt's
// xcb plugin does so when the application starts), so the trap installs its
// own for its lifetime and puts back whatever was there before.
// Xlib reports errors late, so sync() waits for the server to answer
// everything sent so far before telling whether one of them failed.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // The first error code seen since the trap was set, Success (0) if none.
    int sync();

private:
    friend int recordXError(Display*, XErrorEvent*);
    Display* display_;
    unsigned long firstSerial_;
    int errorCode_ = 0;
    X11ErrorTrap* outer_;
    XErrorHandler previous_;
    XIOErrorHandler previousIo_;
};

// Errors no trap expected, counted since the process started; tests check
// that the backend caused none.
int untrappedXErrors();

// Installs the process-wide X error handlers once, for the time before any
// other library replaces them; open() calls it.
void installXErrorHandlers();

} // namespace huetap

#include "X11Connection.h"

#include "X11LostConnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace huetap {

namespace {

X11ErrorTrap* activeTrap = nullptr;
int untrapped = 0;

int onIoError(Display* display) {
    // Xlib ends the process when this returns; at least say why.
    reportLostConnection(DisplayString(display));
    return 0;
}

bool isWaylandWithoutX() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* display = std::getenv("DISPLAY");
    return session && std::strcmp(session, "wayland") == 0 && (!display || !*display);
}

} // namespace

// Records an error for the trap that waits for it; Xlib's own handler would
// end the process instead. Errors of other connections (the window system's)
// go on to the handler that was there before our traps.
int recordXError(Display* display, XErrorEvent* event) {
    bool ours = false;
    X11ErrorTrap* outermost = nullptr;
    for (X11ErrorTrap* t = activeTrap; t; t = t->outer_) {
        if (t->display_ == display) {
            if (event->serial >= t->firstSerial_) {
                if (t->errorCode_ == 0)
                    t->errorCode_ = event->error_code;
                return 0;
            }
            ours = true;
        }
        outermost = t;
    }
    if (!ours && outermost && outermost->previous_ && outermost->previous_ != recordXError)
        return outermost->previous_(display, event);
    ++untrapped;
    return 0;
}

void installXErrorHandlers() {
    static const bool installed = [] {
        XSetErrorHandler(recordXError);
        XSetIOErrorHandler(onIoError);
        return true;
    }();
    (void)installed;
}

int untrappedXErrors() {
    return untrapped;
}

std::unique_ptr<X11Connection> X11Connection::open(std::string& error) {
    if (isWaylandWithoutX()) {
        error = "this is a Wayland session without an X display (DISPLAY is not set)";
        return nullptr;
    }
    installXErrorHandlers();
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        const char* name = XDisplayName(nullptr);
        error = std::string("cannot open the X display \"") + (name ? name : "") + "\"";
        return nullptr;
    }
    error.clear();
    return std::unique_ptr<X11Connection>(new X11Connection(std::move(display)));
}

X11Connection::X11Connection(DisplayPtr display)
    : display_(std::move(display)), root_(DefaultRootWindow(display_.get())),
      visual_(DefaultVisual(display_.get(), DefaultScreen(display_.get()))),
      depth_(DefaultDepth(display_.get(), DefaultScreen(display_.get()))) {
    watchConnection(display_.get());
}

X11Connection::~X11Connection() {
    unwatchConnection(display_.get());
}

bool X11Connection::rootSize(int32_t& width, int32_t& height) const {
    Window rootOut;
    int x, y;
    unsigned int w, h, border, depth;
    X11ErrorTrap trap(display());
    if (!XGetGeometry(display(), root_, &rootOut, &x, &y, &w, &h, &border, &depth))
        return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

X11ErrorTrap::X11ErrorTrap(Display* display)
    : display_(display), firstSerial_(NextRequest(display)), outer_(activeTrap),
      previous_(XSetErrorHandler(recordXError)), previousIo_(XSetIOErrorHandler(onIoError)) {
    activeTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    XSetIOErrorHandler(previousIo_);
    XSetErrorHandler(previous_);
    activeTrap = outer_;
}

int X11ErrorTrap::sync() {
    XSync(display_, False);
    return errorCode_;
}

} // namespace huetap

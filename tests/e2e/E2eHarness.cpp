/*
 * Runs helper programs and asks the X server what is really on the screen, so that a test can
 * compare the two. Child output is collected as raw bytes and handed out as whole lines, while
 * xdotool runs to its end within a time limit. The X queries go through the one connection that an
 * XClient opens and closes. Stacking is worked out by climbing from a window to its frame under
 * the root, and key grabs are tested by trying them while X errors are counted.
 */
#include "E2eHarness.h"

#include <algorithm>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <stdexcept>

namespace huetap::e2e {

Child::Child(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, args);
    started_ = process_.waitForStarted(10000);
}

Child::~Child() {
    // Asks politely first and kills only after 3 s; the last wait collects the killed process
    // before process_ is destroyed.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

// Output may arrive cut anywhere, so bytes wait in partial_ until their newline comes: "press 1 3"
// yields nothing, and "7 41\n" after it completes "press 1 37 41". Decoding whole lines only also
// keeps a multi-byte UTF-8 character from being split.
const QStringList& Child::lines() {
    partial_ += process_.readAllStandardOutput();
    for (qsizetype end; (end = partial_.indexOf('\n')) >= 0; partial_.remove(0, end + 1))
        lines_ << QString::fromUtf8(partial_.left(end));
    return lines_;
}

QProcessEnvironment ProgramEnvironment(const QString& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/huetap-e2e");
    return env;
}

QString xdotool(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("xdotool"), args);
    // Also false when xdotool could not be started, which gives an empty string like a timeout.
    // The exit code is not looked at.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

XClient::XClient() : display_(XOpenDisplay(nullptr)) {
    if (!display_)
        throw std::runtime_error("no X display");
}

XClient::~XClient() {
    XCloseDisplay(display_);
}

QPoint XClient::rootPos(Window w) const {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
}

QSize XClient::size(Window w) const {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, w, &a))
        return {};
    return {a.width, a.height};
}

namespace {
// Where the pointer is, and its buttons and modifiers.
QPoint queryPointer(Display* display, unsigned int& mask) {
    Window root, child;
    int x = -1, y = -1, winX, winY;
    mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &winX, &winY, &mask);
    return {x, y};
}
} // namespace

QPoint XClient::pointer() const {
    unsigned int mask;
    return queryPointer(display_, mask);
}

unsigned int XClient::buttonsDown() const {
    unsigned int mask;
    queryPointer(display_, mask);
    unsigned int down = 0;
    // X keeps the button state from bit 8 up; the loop moves it to the button's own number, so
    // buttons 1 and 3 down give binary 1010.
    const unsigned int masks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
    for (unsigned int button = 1; button <= 5; ++button)
        if (mask & masks[button - 1])
            down |= 1u << button;
    return down;
}

uint32_t XClient::pixel(QPoint at) const {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFF;
    const uint32_t value = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
}

bool XClient::selectionOwned(const char* selection) const {
    return XGetSelectionOwner(display_, XInternAtom(display_, selection, False)) != 0;
}

long XClient::wmState(Window w) const {
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = 0;
    // Xlib returns format 32 data as an array of long, even where long has 64 bits, hence the cast
    // to long. A window without the property leaves the state at 0.
    if (XGetWindowProperty(display_, w, wmState, 0, 2, False, wmState, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count > 0)
        state = reinterpret_cast<long*>(data)[0];
    if (data)
        XFree(data);
    return state;
}

namespace {
int grabErrors = 0;
int countError(Display*, XErrorEvent*) {
    ++grabErrors;
    return 0;
}
} // namespace

namespace {

// The children of `w`, bottom first.
std::vector<Window> childrenOf(Display* display, Window w, Window& parent) {
    Window root = 0, *children = nullptr;
    unsigned int count = 0;
    parent = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count))
        return {};
    std::vector<Window> list(children, children + count);
    if (children)
        XFree(children);
    return list;
}

// The child of the root that holds w.
Window frameOf(Display* display, Window w) {
    const Window root = DefaultRootWindow(display);
    // Climbs one parent at a time: for client, frame, root it returns the frame. A failed query
    // sets parent to 0, which ends the loop with 0, as does starting from the root.
    for (Window parent = 0; w && w != root; w = parent) {
        childrenOf(display, w, parent);
        if (parent == root)
            return w;
    }
    return 0;
}

} // namespace

bool XClient::above(Window a, Window b) const {
    Window parent = 0;
    const std::vector<Window> stack = childrenOf(display_, DefaultRootWindow(display_), parent);
    const auto at = [&](Window w) {
        return std::find(stack.begin(), stack.end(), frameOf(display_, w)) - stack.begin();
    };
    const Window fa = frameOf(display_, a), fb = frameOf(display_, b);
    // The list runs from bottom to top, so the larger index is the higher window. Two windows in
    // one frame have no order here and give false.
    return fa && fb && fa != fb && at(a) > at(b);
}

bool XClient::canGrabCtrlKey(unsigned long keysym) const {
    const KeyCode key = XKeysymToKeycode(display_, keysym);
    const unsigned int numLock = XkbKeysymToModifiers(display_, XK_Num_Lock);
    // A grab matches its modifiers exactly, so each lock state needs its own. With Num Lock on
    // Mod2 these are 0, 2, 16 and 18.
    const unsigned int locks[] = {0, LockMask, numLock, LockMask | numLock};
    const Window root = DefaultRootWindow(display_);
    // Errors arrive asynchronously and the handler serves the whole process: this sync leaves
    // earlier errors to the previous handler.
    XSync(display_, False);
    grabErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countError);
    for (unsigned int lock : locks)
        XGrabKey(display_, key, ControlMask | lock, root, False, GrabModeAsync, GrabModeAsync);
    // Brings in the refusals of the grabs before the count is read.
    XSync(display_, False);
    for (unsigned int lock : locks)
        XUngrabKey(display_, key, ControlMask | lock, root);
    // The ungrabs must be processed before the previous handler returns, and before the caller
    // lets another client try the key.
    XSync(display_, False);
    XSetErrorHandler(previous);
    return grabErrors == 0;
}

} // namespace huetap::e2e

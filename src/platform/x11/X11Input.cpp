// Qt first: Xlib's macros (None, Bool, Status) break Qt's headers.
#include <QLoggingCategory>

#include "X11Input.h"

#include <X11/extensions/XTest.h>

namespace huetap {

namespace {

// The backend's diagnostics, off by default: QT_LOGGING_RULES="huetap.x11.debug=true".
Q_LOGGING_CATEGORY(lcX11, "huetap.x11", QtWarningMsg)

struct ButtonTransition {
    uint32_t flag;
    unsigned int button; // X button: 1 left, 2 middle, 3 right
    bool press;
};

constexpr ButtonTransition kTransitions[] = {
    {kMouseLeftDown, 1, true}, {kMouseLeftUp, 1, false},    {kMouseRightDown, 3, true},
    {kMouseRightUp, 3, false}, {kMouseMiddleDown, 2, true}, {kMouseMiddleUp, 2, false},
};

} // namespace

X11Input::X11Input(const X11Connection& connection) : connection_(connection) {
    int eventBase, errorBase, major, minor;
    hasXTest_ = XTestQueryExtension(connection.display(), &eventBase, &errorBase, &major, &minor);
}

X11Input::~X11Input() {
    for (unsigned int button = 1; button <= 3; ++button)
        if (held_ & (1u << button))
            sendButton(button, false);
}

bool X11Input::cursorPos(ScreenPoint& p) {
    Window root, child;
    int rootX, rootY, winX, winY;
    unsigned int mask;
    X11ErrorTrap trap(connection_.display());
    // False when the pointer is on another screen of the display.
    if (!XQueryPointer(connection_.display(), connection_.root(), &root, &child, &rootX, &rootY,
                       &winX, &winY, &mask))
        return false;
    p = {rootX, rootY};
    return true;
}

bool X11Input::setCursorPos(int32_t x, int32_t y) {
    XWarpPointer(connection_.display(), None, connection_.root(), 0, 0, 0, 0, x, y);
    XFlush(connection_.display());
    return true;
}

bool X11Input::mouseEvent(uint32_t flags) {
    for (const ButtonTransition& t : kTransitions)
        if (t.flag == flags)
            return sendButton(t.button, t.press);
    return false;
}

bool X11Input::sendButton(unsigned int button, bool press) {
    if (!hasXTest_ ||
        !XTestFakeButtonEvent(connection_.display(), button, press ? True : False, CurrentTime)) {
        qCDebug(lcX11) << "XTest did not send button" << button << (press ? "down" : "up")
                       << (hasXTest_ ? "" : "(no XTest)");
        return false;
    }
    XFlush(connection_.display());
    if (press)
        held_ |= 1u << button;
    else
        held_ &= ~(1u << button);
    return true;
}

} // namespace huetap

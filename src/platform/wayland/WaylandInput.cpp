// The virtual pointer: absolute moves over the layout's extent, Linux button
// codes, a frame after each event and a flush so nothing waits in the queue.
#include "WaylandInput.h"

#include "platform/Desktop.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <QLoggingCategory>

#include <ctime>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

namespace huetap {

namespace {

// The backend's diagnostics, off by default: QT_LOGGING_RULES="huetap.wayland.debug=true".
Q_LOGGING_CATEGORY(lcWayland, "huetap.wayland", QtWarningMsg)

struct Transition {
    uint32_t flag;
    uint32_t button;
    uint32_t pressing; // the kMouse*Down flag this transition sets or clears
    bool down;
};

constexpr Transition kTransitions[] = {
    {kMouseLeftDown, BTN_LEFT, kMouseLeftDown, true},
    {kMouseLeftUp, BTN_LEFT, kMouseLeftDown, false},
    {kMouseRightDown, BTN_RIGHT, kMouseRightDown, true},
    {kMouseRightUp, BTN_RIGHT, kMouseRightDown, false},
    {kMouseMiddleDown, BTN_MIDDLE, kMouseMiddleDown, true},
    {kMouseMiddleUp, BTN_MIDDLE, kMouseMiddleDown, false},
};

const Transition* transitionOf(uint32_t flags) {
    for (const Transition& t : kTransitions)
        if (t.flag == flags)
            return &t;
    return nullptr;
}

uint32_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast wraps after about 49.7 days of clock time, so the value suits differences between
    // events and not absolute times.
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

} // namespace

WaylandInput::WaylandInput(WaylandConnection& connection) : connection_(connection) {
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(connection_.pointerManager(),
                                                                      connection_.seat());
    // Let the seat's pointer appear to clients before the first event.
    connection_.roundtrip();
}

WaylandInput::~WaylandInput() {
    // The seat keeps a button of a pointer that goes down: nothing else
    // could let go of it.
    for (const Transition& t : kTransitions)
        if (!t.down && (held_ & t.pressing))
            button(t.flag);
    if (pointer_)
        zwlr_virtual_pointer_v1_destroy(pointer_);
    connection_.flush();
}

bool WaylandInput::moveTo(int32_t x, int32_t y) {
    const LayoutRect layout = connection_.layout();
    if (x < 0 || y < 0 || x >= layout.width || y >= layout.height) {
        qCDebug(lcWayland) << "no motion to" << x << y << "outside the layout" << layout.width
                           << layout.height;
        return false;
    }
    zwlr_virtual_pointer_v1_motion_absolute(
        pointer_, nowMs(), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
        static_cast<uint32_t>(layout.width), static_cast<uint32_t>(layout.height));
    zwlr_virtual_pointer_v1_frame(pointer_);
    if (connection_.flush() && !connection_.broken())
        return true;
    qCDebug(lcWayland) << "the motion did not reach the compositor";
    return false;
}

bool WaylandInput::button(uint32_t flags) {
    const Transition* t = transitionOf(flags);
    if (!t)
        return false;
    // A button held down stays down, as on an X server: sway counts a second
    // press, which the one release at the end of a "Button Down" run would
    // not undo, and would keep the button down for every client.
    if (t->down && (held_ & t->pressing))
        return true;
    zwlr_virtual_pointer_v1_button(pointer_, nowMs(), t->button,
                                   t->down ? WL_POINTER_BUTTON_STATE_PRESSED
                                           : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
    if (!connection_.flush() || connection_.broken()) {
        qCDebug(lcWayland) << "the button did not reach the compositor";
        return false;
    }
    if (t->down)
        held_ |= t->pressing;
    else
        held_ &= ~t->pressing;
    return true;
}

bool WaylandInput::releasesHeld(uint32_t flags) const {
    const Transition* t = transitionOf(flags);
    return t && !t->down && (held_ & t->pressing);
}

} // namespace huetap

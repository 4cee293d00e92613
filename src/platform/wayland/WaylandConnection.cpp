// The compositor connection: registry, bound globals, output layout and the
// event pumping that every other part of the backend goes through.
#include "WaylandConnection.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <wayland-client.h>

namespace huetap {

namespace {

// Connects to the compositor, binds the globals the backend uses and keeps the list of outputs in
// step with the compositor's events. open() installs the registry listener and makes two round
// trips, during which onGlobalForListener() stores the globals and addOutput() builds the list.
// Listeners run while events are dispatched, in roundtrip(), pump() or waitFor(), so positions,
// sizes and the list itself can change during those calls, and a WaylandOutput pointer dies there
// if its output is removed. The listeners write single values first and call layoutChanged() once
// a group is complete.
const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
        WaylandConnection::onGlobalForListener(data, r, name, interface, version);
    },
    [](void* data, wl_registry* r, uint32_t name) {
        WaylandConnection::onGlobalRemoveForListener(data, r, name);
    }};

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t transform) {
    auto* out = static_cast<WaylandOutput*>(data);
    out->fromWlOutput.x = x;
    out->fromWlOutput.y = y;
    // Keeps the value among the eight transforms; rect() reads the odd ones as a quarter turn.
    out->transform = transform & 7;
}

void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // A compositor may also announce modes that are not in use; their sizes must not replace the
    // current one.
    if (!(flags & WL_OUTPUT_MODE_CURRENT))
        return;
    auto* out = static_cast<WaylandOutput*>(data);
    out->fromWlOutput.width = width;
    out->fromWlOutput.height = height;
}

// Geometry, mode and scale arrive as separate events, and done closes the group, so the layout is
// reported as changed once and not half updated.
void outputDone(void* data, wl_output*) {
    static_cast<WaylandOutput*>(data)->connection->layoutChanged();
}

void outputScale(void* data, wl_output*, int32_t scale) {
    // rect() divides by the scale, so zero or less becomes 1.
    static_cast<WaylandOutput*>(data)->scale = scale > 0 ? scale : 1;
}
void outputText(void*, wl_output*, const char*) {}

// The order is that of the protocol's events. The last two, name and description, belong to later
// versions than the 2 that addOutput() binds at most.
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone,
                                            outputScale,    outputText, outputText};

void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* out = static_cast<WaylandOutput*>(data);
    out->logical.x = x;
    out->logical.y = y;
}

void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* out = static_cast<WaylandOutput*>(data);
    out->logical.width = width;
    out->logical.height = height;
    // Set with the size and not with the position, since a rectangle without a size is of no use;
    // from here on rect() ignores the wl_output values.
    out->hasLogical = true;
}

void xdgDone(void* data, zxdg_output_v1*) {
    static_cast<WaylandOutput*>(data)->connection->layoutChanged();
}
void xdgName(void*, zxdg_output_v1*, const char*) {}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {logicalPosition, logicalSize, xdgDone, xdgName,
                                                    xdgDescription};

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
    // Binding a higher version than offered is a protocol error, and a higher one than wanted
    // could bring events the listeners have no entry for. Offered 4 and wanted 2 binds 2.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

} // namespace

LayoutRect WaylandOutput::rect() const {
    if (hasLogical)
        return logical;
    const bool turned = transform % 2 == 1;
    const LayoutRect& m = fromWlOutput;
    // The mode is given before the transform and in device pixels, so it is turned and then
    // divided by the scale: 3840 x 2160 at transform 1 and scale 2 gives 1080 x 1920. The position
    // is already in layout coordinates.
    return {m.x, m.y, (turned ? m.height : m.width) / scale, (turned ? m.width : m.height) / scale};
}

std::unique_ptr<WaylandConnection> WaylandConnection::open(std::string& error) {
    std::unique_ptr<WaylandConnection> c(new WaylandConnection);
    // A null name makes libwayland choose the display from the environment.
    c->display_ = wl_display_connect(nullptr);
    if (!c->display_) {
        error = "cannot connect to the Wayland display";
        return nullptr;
    }
    c->registry_ = wl_display_get_registry(c->display_);
    wl_registry_add_listener(c->registry_, &kRegistryListener, c.get());
    // The first round trip announces the globals, the second their first state.
    if (!c->roundtrip() || !c->roundtrip()) {
        error = "the Wayland connection broke at start";
        return nullptr;
    }
    // The seat and the xdg-output manager are not required; without the latter, rect() works from
    // the wl_output events.
    if (!c->shm_)
        error = "the compositor offers no wl_shm";
    else if (!c->screencopy_)
        error = "the compositor offers no zwlr_screencopy_manager_v1";
    else if (!c->pointerManager_)
        error = "the compositor offers no zwlr_virtual_pointer_manager_v1";
    else if (c->outputs_.empty())
        error = "the compositor has no output";
    else
        error.clear();
    return error.empty() ? std::move(c) : nullptr;
}

// Also runs on a connection that open() gave up halfway, hence the null checks. The display goes
// last, because the other objects are proxies on it and their destroy calls need it.
WaylandConnection::~WaylandConnection() {
    for (auto& out : outputs_) {
        if (out->xdgOutput)
            zxdg_output_v1_destroy(out->xdgOutput);
        wl_output_destroy(out->output);
    }
    if (xdgOutputManager_)
        zxdg_output_manager_v1_destroy(xdgOutputManager_);
    if (pointerManager_)
        zwlr_virtual_pointer_manager_v1_destroy(pointerManager_);
    if (screencopy_)
        zwlr_screencopy_manager_v1_destroy(screencopy_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (shm_)
        wl_shm_destroy(shm_);
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_)
        wl_display_disconnect(display_);
}

void WaylandConnection::onGlobalForListener(void* data, wl_registry*, uint32_t name,
                                            const char* interface, uint32_t version) {
    auto* c = static_cast<WaylandConnection*>(data);
    const std::string_view what(interface);
    wl_registry* r = c->registry_;
    // The first global of a kind is kept, and a later one with the same interface is ignored.
    // Outputs are the exception: each is added to the list.
    if (what == wl_shm_interface.name && !c->shm_)
        c->shm_ = bind<wl_shm>(r, name, &wl_shm_interface, version, 1);
    else if (what == wl_seat_interface.name && !c->seat_)
        c->seat_ = bind<wl_seat>(r, name, &wl_seat_interface, version, 1);
    else if (what == zwlr_screencopy_manager_v1_interface.name && !c->screencopy_)
        c->screencopy_ = bind<zwlr_screencopy_manager_v1>(
            r, name, &zwlr_screencopy_manager_v1_interface, version, 3);
    else if (what == zwlr_virtual_pointer_manager_v1_interface.name && !c->pointerManager_)
        c->pointerManager_ = bind<zwlr_virtual_pointer_manager_v1>(
            r, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1);
    else if (what == zxdg_output_manager_v1_interface.name && !c->xdgOutputManager_) {
        c->xdgOutputManager_ =
            bind<zxdg_output_manager_v1>(r, name, &zxdg_output_manager_v1_interface, version, 2);
        // Globals come in no fixed order. Outputs announced before this manager get their
        // xdg_output here, later ones in addOutput().
        for (auto& out : c->outputs_)
            c->watchLogical(*out);
    } else if (what == wl_output_interface.name)
        c->addOutput(name, version);
}

void WaylandConnection::onGlobalRemoveForListener(void* data, wl_registry*, uint32_t name) {
    auto* c = static_cast<WaylandConnection*>(data);
    auto gone = std::find_if(c->outputs_.begin(), c->outputs_.end(),
                             [name](const auto& out) { return out->name == name; });
    // Removals are announced for globals of every kind; those that are not a known output need
    // nothing here.
    if (gone == c->outputs_.end())
        return;
    if ((*gone)->xdgOutput)
        zxdg_output_v1_destroy((*gone)->xdgOutput);
    // Both proxies carry the WaylandOutput as listener data, so they are destroyed before it is
    // erased. No done event follows a removal, so the change is reported here.
    wl_output_destroy((*gone)->output);
    c->outputs_.erase(gone);
    c->layoutChanged();
}

void WaylandConnection::addOutput(uint32_t name, uint32_t version) {
    auto out = std::make_unique<WaylandOutput>();
    out->name = name;
    out->connection = this;
    out->output = bind<wl_output>(registry_, name, &wl_output_interface, version, 2);
    // The listener keeps this raw pointer. The object is on the heap, so its address stays the
    // same when outputs_ grows or the unique_ptr moves.
    wl_output_add_listener(out->output, &kOutputListener, out.get());
    watchLogical(*out);
    outputs_.push_back(std::move(out));
}

void WaylandConnection::watchLogical(WaylandOutput& out) {
    // Makes repeated calls harmless: an output gets its xdg_output once, as soon as the manager is
    // there.
    if (!xdgOutputManager_ || out.xdgOutput)
        return;
    out.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager_, out.output);
    zxdg_output_v1_add_listener(out.xdgOutput, &kXdgOutputListener, &out);
}

bool WaylandConnection::hasOutput(uint32_t name) const {
    return std::any_of(outputs_.begin(), outputs_.end(),
                       [name](const auto& out) { return out->name == name; });
}

LayoutRect WaylandConnection::layout() const {
    // Tells the first counted output from the rest, so that the initial zeros do not stretch the
    // box to (0, 0). Outputs of 1920 x 1080 at (-1920, 0) and 2560 x 1440 at (0, 0) give {-1920,
    // 0, 4480, 1440}.
    bool any = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& out : outputs_) {
        const LayoutRect r = out->rect();
        if (r.width <= 0 || r.height <= 0)
            continue;
        left = any ? std::min(left, r.x) : r.x;
        top = any ? std::min(top, r.y) : r.y;
        right = any ? std::max(right, r.x + r.width) : r.x + r.width;
        bottom = any ? std::max(bottom, r.y + r.height) : r.y + r.height;
        any = true;
    }
    return any ? LayoutRect{left, top, right - left, bottom - top} : LayoutRect{};
}

bool WaylandConnection::broken() const {
    return wl_display_get_error(display_) != 0;
}

bool WaylandConnection::flush() {
    // EAGAIN means the socket is full for now; the rest stays queued for a later flush, so it is
    // no failure.
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

bool WaylandConnection::roundtrip() {
    return wl_display_roundtrip(display_) >= 0;
}

// Reads what arrives within timeoutMs (0: only what is there) and handles it.
bool WaylandConnection::readEvents(int timeoutMs) {
    // prepare_read refuses while events are still queued, so those are handled first; otherwise
    // poll could sleep on events that have already been read.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0)
            return false;
    }
    // Sends queued requests before sleeping, or the compositor could not answer what it has not
    // received.
    flush();
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = poll(&fd, 1, timeoutMs);
    if (ready > 0) {
        if (wl_display_read_events(display_) < 0)
            return false;
    } else {
        // A successful prepare_read has to be paired with a read or a cancel, so a timeout and a
        // failed poll both cancel.
        wl_display_cancel_read(display_);
        // A signal that interrupts the poll counts as no events; waitFor() then goes on with the
        // time it has left.
        if (ready < 0 && errno != EINTR)
            return false;
    }
    // Reading only queues the events; the listeners run here.
    return wl_display_dispatch_pending(display_) >= 0;
}

bool WaylandConnection::pump() {
    return readEvents(0) && !broken();
}

bool WaylandConnection::waitFor(const std::function<bool()>& done, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Handles what is already queued before the first test, so done() sees the newest state.
    if (wl_display_dispatch_pending(display_) < 0)
        return false;
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // The time left shrinks with each pass: after an event at 300 of 2000 ms, the next poll
        // waits at most 1700. Since done() is tested first, a condition that already holds
        // succeeds even with a timeout of 0. False does not tell a timeout from a broken
        // connection.
        if (left <= 0 || !readEvents(static_cast<int>(left)) || broken())
            return false;
    }
    return true;
}

} // namespace huetap

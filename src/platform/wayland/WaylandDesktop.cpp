// The wlroots desktop: glue between the interface and the connection,
// capture and input parts.
#include "WaylandDesktop.h"

namespace huetap {

WaylandDesktop::WaylandDesktop(std::unique_ptr<WaylandConnection> connection)
    : connection_(std::move(connection)), capture_(*connection_), input_(*connection_) {}

int32_t WaylandDesktop::screenWidth() {
    connection_->pump();
    return connection_->layout().width;
}

int32_t WaylandDesktop::screenHeight() {
    connection_->pump();
    return connection_->layout().height;
}

// Screen pixels for the search of images and for the snapshot pictures:
// each shows the device pixel under its centre.
CaptureResult WaylandDesktop::capture(int32_t left, int32_t top, int32_t width, int32_t height,
                                      uint8_t* bits, int32_t lineWidth) {
    searched_ = true;
    const LayoutRect rect{left, top, width, height};
    if (!capture_.refresh(rect))
        return CaptureResult::GrabFailed;
    const ScreenFrame& frame = capture_.frame();
    const LayoutRect on = clipToLayout(rect, frame.layout);
    if (on.width <= 0 || on.height <= 0)
        return CaptureResult::Ok;
    // Rows go bottom-up into `bits`; the part beyond the layout stays as it is.
    DeviceGrid::captureBottomUp(frame.outputs, rect, on, composed_, bits, lineWidth);
    return CaptureResult::Ok;
}

// At device resolution: the pixels of a lone upright output as they lie,
// else each output's device pixels in the rectangle, one output below the other.
CaptureResult WaylandDesktop::captureOnScreen(int32_t left, int32_t top, int32_t width,
                                              int32_t height, ScreenPixels& pixels) {
    searched_ = true;
    pixels = {};
    const LayoutRect rect{left, top, width, height};
    if (!capture_.refresh(rect))
        return CaptureResult::GrabFailed;
    const ScreenFrame& frame = capture_.frame();
    const LayoutRect on = clipToLayout(rect, frame.layout);
    if (on.width <= 0 || on.height <= 0)
        return CaptureResult::Ok;
    DeviceGrid::lendScreen(frame.outputs, on, composed_, pixels);
    return CaptureResult::Ok;
}

// From a fresh copy of the one output under the point.
uint32_t WaylandDesktop::pixel(int32_t x, int32_t y) {
    searched_ = true;
    const LayoutRect rect{x, y, 1, 1};
    if (!capture_.refresh(rect))
        return 0;
    const ScreenFrame& frame = capture_.frame();
    if (clipToLayout(rect, frame.layout).width <= 0)
        return 0;
    return DeviceGrid::colorAt(frame.outputs, x, y);
}

// The picture windows of the pick-up closing change the screen without a
// copy asked for at its next change coming: read it afresh.
void WaylandDesktop::ownWindowHidden() {
    capture_.distrustNewest();
}

bool WaylandDesktop::cursorPos(ScreenPoint&) {
    return false; // no Wayland client may read the global pointer position
}

// A point just found on a frame of a layout that has changed since may lie
// anywhere now: neither the move nor the buttons after it happen.
bool WaylandDesktop::setCursorPos(int32_t x, int32_t y) {
    connection_->pump();
    const ScreenFrame& frame = capture_.frame();
    stale_ = searched_ && frame.valid && frame.generation != connection_->layoutGeneration();
    searched_ = false;
    return !stale_ && input_.moveTo(x, y);
}

// Letting go of a button held down is never refused, also after a refused
// move: it starts no click, and the end of a run that lets go of it would
// otherwise leave the button down, every click of the user lost.
bool WaylandDesktop::mouseEvent(uint32_t flags, int32_t, int32_t) {
    return (!stale_ || input_.releasesHeld(flags)) && input_.button(flags);
}

// No pointer to read and no keys to grab: the pick-up works on a still
// picture, and the user binds keys to the remote control in the compositor.
void WaylandDesktop::fillCapabilities(SessionRecord& record) const {
    record.readsPointer = false;
    record.grabsKeys = false;
    record.keysHelp = "the README shows the lines for sway and Hyprland.";
}

std::unique_ptr<Desktop> openWaylandDesktop(std::string& error) {
    auto connection = WaylandConnection::open(error);
    if (!connection)
        return nullptr;
    return std::make_unique<WaylandDesktop>(std::move(connection));
}

} // namespace huetap

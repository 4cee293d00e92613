#pragma once
// The desktop of a wlroots Wayland compositor (sway, Hyprland, river, labwc
// ...): screencopy for the screen, a virtual pointer for the mouse. Screen
// coordinates are the layout's logical pixels, shifted so that its top-left
// corner is (0, 0); the search sees the outputs at their device resolution. The cursor cannot be
// read and there are no global hotkeys: users bind keys to the D-Bus remote control in the
// compositor.

#include "WaylandCapture.h"
#include "WaylandConnection.h"
#include "WaylandInput.h"
#include "platform/posix/PosixDesktop.h"

#include <memory>
#include <string>
#include <vector>

namespace huetap {

class WaylandDesktop : public KeylessDesktop {
public:
    explicit WaylandDesktop(std::unique_ptr<WaylandConnection> connection);

    int32_t screenWidth() override;
    int32_t screenHeight() override;
    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth) override;
    bool lendsPixels() override { return true; }
    CaptureResult captureOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                                  ScreenPixels& pixels) override;
    uint32_t pixel(int32_t x, int32_t y) override;
    void ownWindowHidden() override;
    bool cursorPos(ScreenPoint& p) override;
    bool setCursorPos(int32_t x, int32_t y) override;
    bool mouseEvent(uint32_t flags, int32_t x, int32_t y) override;
    void fillCapabilities(SessionRecord& record) const override;

private:
    std::unique_ptr<WaylandConnection> connection_;
    WaylandCapture capture_;
    WaylandInput input_;
    std::vector<uint32_t> composed_; // what the last capture lent or copied from
    bool searched_ = false;          // a capture since the last move
    bool stale_ = false;             // the last move was refused
};

// The desktop of the compositor at WAYLAND_DISPLAY, or null with the reason.
std::unique_ptr<Desktop> openWaylandDesktop(std::string& error);

} // namespace huetap

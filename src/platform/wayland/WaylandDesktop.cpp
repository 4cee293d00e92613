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

CaptureResult WaylandDesktop::capture(int32_t left, int32_t top, int32_t width, int32_t height,
                                      uint8_t* bits, int32_t lineWidth) {
    if (!capture_.refresh())
        return CaptureResult::GrabFailed;
    const LayoutFrame& frame = capture_.frame();
    // Rows go bottom-up into `bits`; the part beyond the layout stays as it is.
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = top + height - 1 - row;
        if (y < 0 || y >= frame.rect.height)
            continue;
        uint8_t* out = bits + static_cast<size_t>(row) * lineWidth;
        for (int32_t col = 0; col < width; ++col) {
            const int32_t x = left + col;
            if (x < 0 || x >= frame.rect.width)
                continue;
            const uint32_t p = frame.at(x, y); // 0x00RRGGBB
            out[col * 3] = static_cast<uint8_t>(p);
            out[col * 3 + 1] = static_cast<uint8_t>(p >> 8);
            out[col * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    return CaptureResult::Ok;
}

// From the newest frame, asking for the next one meanwhile: a capture per
// probe would wait a whole output frame.
uint32_t WaylandDesktop::pixel(int32_t x, int32_t y) {
    capture_.refreshSoon();
    if (!capture_.frame().valid && !capture_.refresh())
        return 0;
    const LayoutFrame& frame = capture_.frame();
    if (x < 0 || y < 0 || x >= frame.rect.width || y >= frame.rect.height)
        return 0;
    const uint32_t p = frame.at(x, y);
    return (p >> 16 & 0xFFu) | (p & 0xFF00u) | (p & 0xFFu) << 16; // $00BBGGRR
}

bool WaylandDesktop::cursorPos(ScreenPoint&) {
    return false; // no Wayland client may read the global pointer position
}

bool WaylandDesktop::setCursorPos(int32_t x, int32_t y) {
    connection_->pump();
    return input_.moveTo(x, y);
}

bool WaylandDesktop::mouseEvent(uint32_t flags, int32_t, int32_t) {
    return input_.button(flags);
}

std::unique_ptr<Desktop> openWaylandDesktop(std::string& error) {
    auto connection = WaylandConnection::open(error);
    if (!connection)
        return nullptr;
    return std::make_unique<WaylandDesktop>(std::move(connection));
}

} // namespace huetap

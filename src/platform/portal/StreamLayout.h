#pragma once
// Where the portal's monitor streams lie on the screen, and the mapping of
// screen points to stream pixels for the pointer's motion. The pictures are
// read through the device grid (platform/screen) over the streams' boxes.
//
// Screen coordinates are the desktop's logical pixels (those the portal's
// `position` and `size` use), shifted so that the layout's top-left corner is
// (0, 0), as on the wlroots backend. A stream's pixels may be finer than its
// logical size (a scaled monitor: GNOME gives 2560x1440 pixels for a
// 1280x720 monitor at scale 2); the cursor metadata is in stream pixels.
// What a desktop takes for pointer motion differs (GNOME stream pixels, KDE
// logical points): PointerMotion turns the stream pixel into its calls.

#include "platform/Desktop.h"
#include "platform/screen/LayoutRect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace huetap {

// A stream as the portal's Start answer describes it.
struct PortalStream {
    uint32_t node = 0;
    bool hasPosition = false; // KDE 5.27 gives none
    int32_t x = 0, y = 0;     // logical position in the layout
    int32_t width = 0;        // logical size; 0 when the portal gives none
    int32_t height = 0;
};

// A point in one stream's pixels.
struct StreamPoint {
    size_t stream = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const StreamPoint&) const = default;
};

class StreamLayout {
public:
    StreamLayout() = default;
    // Streams with a position lie where it says; the others (KDE 5.27) side by
    // side to the right of them, in the order they came.
    explicit StreamLayout(const std::vector<PortalStream>& streams);

    // The pixel size the stream negotiated; until then its logical size
    // stands for it (and the stream lies empty where none is known yet).
    void setPixelSize(size_t stream, int32_t width, int32_t height);

    size_t count() const { return streams_.size(); }
    uint32_t node(size_t stream) const { return streams_[stream].node; }
    int32_t pixelWidth(size_t stream) const { return streams_[stream].pixelWidth; }
    int32_t pixelHeight(size_t stream) const { return streams_[stream].pixelHeight; }
    // Where the stream lies, in screen coordinates (logical pixels).
    LayoutRect box(size_t stream) const;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // The stream pixel under a screen point; none off every stream.
    std::optional<StreamPoint> toStream(int32_t x, int32_t y) const;

private:
    struct Placed {
        uint32_t node;
        int32_t left, top, width, height; // logical, in screen coordinates
        int32_t pixelWidth, pixelHeight;
    };
    void place();

    std::vector<PortalStream> given_;
    std::vector<Placed> streams_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

} // namespace huetap

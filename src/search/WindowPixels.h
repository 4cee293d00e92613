#pragma once
// A window of ours found by its own pixels in a captured picture, where the
// desktop does not say where it is (Wayland). The client's content reaches
// the screen one to one at an integer scale: Qt's rendering of the window is
// looked for as it is, and its place is where the picture shows it.

#include "platform/Desktop.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace huetap {

// The window's content as Qt renders it: rows top first, each pixel
// 0x00RRGGBB, `scale` device pixels per screen pixel (an integer; the
// width and height are device pixels).
struct RenderedWindow {
    int32_t width = 0;
    int32_t height = 0;
    int32_t scale = 1;
    std::vector<uint32_t> pixels;
    bool operator==(const RenderedWindow&) const = default;
};

class WindowFinder {
public:
    explicit WindowFinder(RenderedWindow window);

    const RenderedWindow& window() const { return window_; }
    // The screen point of the content's top-left corner where the picture
    // (device pixels with their screen points, or screen pixels) shows it;
    // none where it does not show it one to one.
    std::optional<ScreenPoint> findIn(const ScreenPixels& picture) const;

    // A pixel of the content looked for first, with the few pixels around
    // it that must be the same; the rest may differ a little (a text
    // cursor, a pointer drawn into the picture).
    struct Anchor {
        int32_t x = 0;
        int32_t y = 0;
    };
    // The content at one resolution: the device pixels, or one pixel per
    // screen pixel (the device pixel under each one's centre).
    struct Pattern {
        int32_t width = 0;
        int32_t height = 0;
        int32_t scale = 1; // pixels per screen pixel
        std::vector<uint32_t> pixels;
        std::vector<Anchor> anchors;
        uint32_t at(int32_t x, int32_t y) const {
            return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                          static_cast<size_t>(x)];
        }
    };

private:
    RenderedWindow window_;
    Pattern device_;
    Pattern screen_;
};

} // namespace huetap

#pragma once
// A rectangle of the screen: where an output or a monitor's stream lies in
// screen coordinates (the layout's top-left corner is 0, 0).

#include <algorithm>
#include <cstdint>

namespace huetap {

struct LayoutRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const LayoutRect&) const = default;
};

// The part of a screen rectangle on a layout of that size (its top-left
// corner at 0, 0); width or height 0 when none of it is.
inline LayoutRect clipToLayout(const LayoutRect& r, const LayoutRect& layout) {
    const int32_t x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.width, layout.width);
    const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.height, layout.height);
    return {x0, y0, static_cast<int32_t>(std::max<int64_t>(0, x1 - x0)),
            static_cast<int32_t>(std::max<int64_t>(0, y1 - y0))};
}

// Whether two rectangles share a pixel.
inline bool overlaps(const LayoutRect& a, const LayoutRect& b) {
    return int64_t{a.x} < int64_t{b.x} + b.width && int64_t{b.x} < int64_t{a.x} + a.width &&
           int64_t{a.y} < int64_t{b.y} + b.height && int64_t{b.y} < int64_t{a.y} + a.height;
}

} // namespace huetap

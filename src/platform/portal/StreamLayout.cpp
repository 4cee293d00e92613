#include "StreamLayout.h"

#include <algorithm>
#include <climits>

namespace huetap {

namespace {

// a * b / c rounded down, without overflow for screen sizes.
int32_t scaled(int32_t a, int32_t b, int32_t c) {
    const int64_t product = int64_t{a} * b;
    const int64_t q = product / c;
    return static_cast<int32_t>(product % c < 0 ? q - 1 : q);
}

} // namespace

StreamLayout::StreamLayout(const std::vector<PortalStream>& streams) : given_(streams) {
    for (const PortalStream& s : streams)
        streams_.push_back({s.node, 0, 0, 0, 0, s.width, s.height});
    place();
}

void StreamLayout::setPixelSize(size_t stream, int32_t width, int32_t height) {
    Placed& p = streams_.at(stream);
    p.pixelWidth = width;
    p.pixelHeight = height;
    place();
}

// Streams with a position where it says, the others right of them in order;
// a stream whose logical size was not given is as large as its pixels. Then
// shifted so that the layout's top-left corner is (0, 0).
void StreamLayout::place() {
    int32_t right = 0;
    for (size_t i = 0; i < streams_.size(); ++i) {
        const PortalStream& g = given_[i];
        Placed& p = streams_[i];
        p.width = g.width > 0 ? g.width : p.pixelWidth;
        p.height = g.height > 0 ? g.height : p.pixelHeight;
        p.left = g.x;
        p.top = g.y;
        if (g.hasPosition)
            right = std::max(right, g.x + p.width);
    }
    for (size_t i = 0; i < streams_.size(); ++i) {
        if (given_[i].hasPosition)
            continue;
        streams_[i].left = right;
        streams_[i].top = 0;
        right += streams_[i].width;
    }
    int32_t left = INT32_MAX, top = INT32_MAX, rightmost = INT32_MIN, bottom = INT32_MIN;
    for (const Placed& p : streams_) {
        if (p.width <= 0 || p.height <= 0)
            continue; // covers nothing yet
        left = std::min(left, p.left);
        top = std::min(top, p.top);
        rightmost = std::max(rightmost, p.left + p.width);
        bottom = std::max(bottom, p.top + p.height);
    }
    if (left == INT32_MAX) {
        width_ = height_ = 0;
        return;
    }
    for (Placed& p : streams_) {
        p.left -= left;
        p.top -= top;
    }
    width_ = rightmost - left;
    height_ = bottom - top;
}

std::optional<StreamPoint> StreamLayout::toStream(int32_t x, int32_t y) const {
    for (size_t i = 0; i < streams_.size(); ++i) {
        const Placed& p = streams_[i];
        if (p.width <= 0 || p.height <= 0 || x < p.left || y < p.top || x >= p.left + p.width ||
            y >= p.top + p.height)
            continue;
        if (p.pixelWidth <= 0 || p.pixelHeight <= 0)
            return std::nullopt;
        // The stream pixel under the middle of the screen point.
        return StreamPoint{i, scaled(2 * (x - p.left) + 1, p.pixelWidth, 2 * p.width),
                           scaled(2 * (y - p.top) + 1, p.pixelHeight, 2 * p.height)};
    }
    return std::nullopt;
}

LayoutRect StreamLayout::box(size_t stream) const {
    const Placed& p = streams_.at(stream);
    return {p.left, p.top, p.width, p.height};
}

} // namespace huetap

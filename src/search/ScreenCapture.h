#pragma once
// Internal: the capture behind a search of the screen, reduced to the part of
// the rectangle that lies on the screen as it is at the time of the capture.
// Beyond the screen's edge there are no pixels, so nothing may be found there
// (a buffer's bytes beyond the edge hold whatever an earlier capture left).

#include "SearchDetail.h"
#include "platform/Desktop.h"

#include <functional>

namespace huetap::detail {

// The on-screen part of a captured rectangle, and where its first pixel lies
// in the rectangle as CopyFromScreen captures it (left and top as adjusted).
struct OnScreen {
    PixelRect pixels;
    int32_t x = 0;
    int32_t y = 0;
    // Set where the pixels are finer than the screen's (a scaled output):
    // the screen point that shows pixel (x, y) of `pixels`.
    std::function<ScreenPoint(int32_t x, int32_t y)> toScreen;
};

// Captures into `buffer`, sized to the on-screen part of the rectangle; false
// when none of it is on the screen or the capture fails.
bool CaptureIntoBuffer(const CaptureRect& r, TBDBitmapData& buffer);

// Captures the on-screen part where the desktop lends its pixels (no copy,
// no conversion), else into `buffer` as above.
bool CaptureScreenArea(const CaptureRect& r, TBDBitmapData& buffer, OnScreen& out);

} // namespace huetap::detail

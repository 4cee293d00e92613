// The on-screen part of a search rectangle, captured.
#include "ScreenCapture.h"

#include "platform/Desktop.h"

#include <algorithm>

namespace huetap::detail {

namespace {

// Pixels of the rectangle on a screen of the given size, per axis.
int64_t onScreen(int32_t origin, int32_t length, int32_t screenLength) {
    return std::min<int64_t>(length, int64_t{screenLength} - origin);
}

} // namespace

bool CaptureIntoBuffer(const CaptureRect& r, TBDBitmapData& buffer) {
    Desktop& d = desktop();
    const int64_t width = onScreen(r.left, r.width, d.screenWidth());
    const int64_t height = onScreen(r.top, r.height, d.screenHeight());
    if (width < 1 || height < 1)
        return false;
    if (!buffer.CopyFromScreen(r.left, r.top, static_cast<int32_t>(width),
                               static_cast<int32_t>(height)))
        return false;
    // A screen that shrank during the capture may have left some of the
    // buffer unwritten: nothing of this capture is trusted then.
    return onScreen(r.left, r.width, d.screenWidth()) >= width &&
           onScreen(r.top, r.height, d.screenHeight()) >= height;
}

bool CaptureScreenArea(const CaptureRect& r, TBDBitmapData& buffer, OnScreen& out) {
    out = {};
    Desktop& d = desktop();
    if (!d.lendsPixels()) {
        if (!CaptureIntoBuffer(r, buffer))
            return false;
        out.pixels = RectOf(buffer);
        return true;
    }
    if (r.width < 1 || r.height < 1)
        return false;
    ScreenPixels lent;
    if (d.captureOnScreen(r.left, r.top, r.width, r.height, lent) != CaptureResult::Ok ||
        lent.width < 1 || lent.height < 1)
        return false;
    if (lent.toScreen) {
        out.pixels = {lent.topRow, lent.stride, lent.columns, lent.rows, lent.pixelBytes};
        out.toScreen = std::move(lent.toScreen);
        return lent.columns > 0 && lent.rows > 0;
    }
    out.pixels = {lent.topRow, lent.stride, lent.width, lent.height, lent.pixelBytes};
    out.x = lent.left - r.left;
    out.y = lent.top - r.top;
    return true;
}

} // namespace huetap::detail

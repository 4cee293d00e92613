#pragma once
// The picture the test window paints in "pattern" mode: a colour per pixel
// that differs from its neighbours in every channel, so a capture that is
// shifted, flipped or has its channels swapped cannot match it.

#include <cstdint>

namespace huetap::win32test {

// $00RRGGBB of the pixel at (x, y) of the window.
constexpr uint32_t patternRgb(int x, int y) {
    const uint32_t r = (x * 7 + y) & 0xFF;
    const uint32_t g = (y * 5 + x * 3) & 0xFF;
    const uint32_t b = (x * 3 + y * 11) & 0xFF;
    return r << 16 | g << 8 | b;
}

} // namespace huetap::win32test

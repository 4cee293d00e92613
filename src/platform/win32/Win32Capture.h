#pragma once
// Screen capture on Windows: the screen DC is copied with BitBlt into a
// bitmap, whose bottom-up 24-bit rows GetDIBits hands over. That is the
// buffer's own layout, so rows without fill bytes go straight into it.

#include "platform/Desktop.h"

#include <cstdint>

namespace huetap {

class Win32Capture {
public:
    // Pixels of the primary screen (physical ones in a DPI-aware process).
    static bool screenSize(int32_t& width, int32_t& height);

    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth);
    // $00BBGGRR of one pixel, 0 when it cannot be read (off the screen).
    uint32_t pixel(int32_t x, int32_t y);
};

} // namespace huetap

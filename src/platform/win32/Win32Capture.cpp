// Screen capture through GDI: BitBlt of the on-screen part of the rectangle,
// then GetDIBits of bottom-up 24-bit rows into the caller's buffer.
#include "Win32Capture.h"

#include "Win32Handles.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace huetap {

namespace {

// Bytes per row of a 24-bit DIB: rows are padded to whole 32-bit words.
int64_t dibStride(int64_t width) {
    return (width * 3 + 3) & ~int64_t{3};
}

// Copies the screen rectangle into `out`, bottom row first, rows of
// dibStride(width) bytes.
bool grab(HDC screen, int x, int y, int width, int height, uint8_t* out) {
    MemoryDc memory(CreateCompatibleDC(screen));
    Bitmap bitmap(memory ? CreateCompatibleBitmap(screen, width, height) : nullptr);
    if (!bitmap)
        return false;
    {
        Selection selected(memory.get(), bitmap.get());
        if (!selected.ok() || !BitBlt(memory.get(), 0, 0, width, height, screen, x, y, SRCCOPY))
            return false;
    } // GetDIBits wants the bitmap out of every DC
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // positive: bottom-up rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return GetDIBits(screen, bitmap.get(), 0, static_cast<UINT>(height), out, &info,
                     DIB_RGB_COLORS) == height;
}

} // namespace

bool Win32Capture::screenSize(int32_t& width, int32_t& height) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    return width > 0 && height > 0;
}

CaptureResult Win32Capture::capture(int32_t left, int32_t top, int32_t width, int32_t height,
                                    uint8_t* bits, int32_t lineWidth) {
    int32_t screenWidth = 0, screenHeight = 0;
    if (!bits || width < 1 || height < 1 || lineWidth < 3 * static_cast<int64_t>(width) ||
        !screenSize(screenWidth, screenHeight))
        return CaptureResult::GrabFailed;
    // Only the part on the screen is asked for; the rest of `bits` stays.
    const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{left} + width, screenWidth);
    const int64_t y1 = std::min<int64_t>(int64_t{top} + height, screenHeight);
    if (x0 >= x1 || y0 >= y1)
        return CaptureResult::Ok;
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    ScreenDc screen(GetDC(nullptr));
    if (!screen)
        return CaptureResult::GrabFailed;

    // The whole rectangle with rows that have no fill bytes: the DIB is the
    // buffer, byte for byte (fill bytes of the buffer must stay untouched).
    const int64_t packed = 3 * int64_t{width};
    if (w == width && h == height && lineWidth == packed && dibStride(width) == packed)
        return grab(screen.get(), left, top, w, h, bits) ? CaptureResult::Ok
                                                         : CaptureResult::GrabFailed;

    const int64_t stride = dibStride(w);
    std::vector<uint8_t> rows(static_cast<size_t>(stride * h));
    if (!grab(screen.get(), static_cast<int>(x0), static_cast<int>(y0), w, h, rows.data()))
        return CaptureResult::GrabFailed;
    // DIB row 0 is the grab's bottom row, screen row y1 - 1, which is buffer
    // row height - (y1 - top).
    uint8_t* bottom = bits + (height - (y1 - top)) * int64_t{lineWidth} + 3 * (x0 - left);
    for (int row = 0; row < h; ++row)
        std::memcpy(bottom + row * int64_t{lineWidth}, rows.data() + row * stride, 3 * size_t(w));
    return CaptureResult::Ok;
}

uint32_t Win32Capture::pixel(int32_t x, int32_t y) {
    ScreenDc screen(GetDC(nullptr));
    if (!screen)
        return 0;
    const COLORREF colour = GetPixel(screen.get(), x, y);
    return colour == CLR_INVALID ? 0 : static_cast<uint32_t>(colour);
}

} // namespace huetap

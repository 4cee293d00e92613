#pragma once
// The screen at device resolution. Screen coordinates are logical pixels
// (those of the compositor's layout, or of the portal's streams), but an
// output at scale 2 (or 1.5, or rotated) shows more pixels than that: a
// search over logical pixels would miss what only a device pixel shows. A
// DeviceGrid holds, for a rectangle of the screen, the device pixels of each
// output whose centres lie in it, turned upright, one output below the other
// (outputs from the top-left: by their top edge, then by their left edge),
// so that the search's first pixel is the first device pixel of the first
// output that shows the colour. Each device pixel maps back to the screen
// pixel that contains its centre: the logical point where the compositor
// shows what that device pixel shows. Plain arithmetic over copied buffers,
// shared by the wlroots and the portal backends.

#include "LayoutRect.h"
#include "platform/Desktop.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace huetap {

// One output's copied buffer and where it lies.
struct OutputPixels {
    LayoutRect screen;            // in screen coordinates (the layout's top-left corner is 0, 0)
    int32_t transform = 0;        // wl_output_transform of the output
    int32_t width = 0;            // the buffer as the compositor copied it,
    int32_t height = 0;           // before the output's transform
    const uint8_t* top = nullptr; // the buffer's first row as the output shows it
    ptrdiff_t stride = 0;         // from one row to the next (negative: bottom-up)
    bool swapRedBlue = false;     // red first in memory instead of blue
    bool turned() const { return transform % 2 == 1; } // 90 or 270 degrees
    int32_t uprightWidth() const { return turned() ? height : width; }
    int32_t uprightHeight() const { return turned() ? width : height; }
    // The colour 0x00RRGGBB of the upright device pixel (u, v).
    uint32_t at(int32_t u, int32_t v) const;
    // The screen point that holds the centre of the upright device pixel
    // (u, v), which is kept on the output.
    ScreenPoint toScreen(int32_t u, int32_t v) const;
};

class DeviceGrid {
public:
    // The device pixels over `rect` (screen coordinates).
    static DeviceGrid over(const std::vector<OutputPixels>& outputs, const LayoutRect& rect);

    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    // The screen point that shows the grid pixel. Rows of an output narrower
    // than the grid end in copies of their last pixel, which map to it.
    ScreenPoint toScreen(int32_t column, int32_t row) const;
    // Writes columns() x rows() pixels 0x00RRGGBB, `stride` pixels apart.
    void compose(const std::vector<OutputPixels>& outputs, uint32_t* into, ptrdiff_t stride) const;
    // Where the grid is one upright output's rows as they lie in blue,
    // green, red order: them, without a copy. False otherwise.
    bool lend(const std::vector<OutputPixels>& outputs, const uint8_t*& top,
              ptrdiff_t& stride) const;

    // Lends the outputs' pixels over `on` (screen coordinates, on the
    // layout) at device resolution for the search: as they lie where one
    // output covers it one to one, else composed into `scratch`.
    static void lendScreen(const std::vector<OutputPixels>& outputs, const LayoutRect& on,
                           std::vector<uint32_t>& scratch, ScreenPixels& pixels);
    // Screen pixels over `rect`, each the device pixel under its centre;
    // black where no output is. `stride` pixels apart.
    static void composeAtScreen(const std::vector<OutputPixels>& outputs, const LayoutRect& rect,
                                uint32_t* into, ptrdiff_t stride);
    // The screen pixels over `on` (inside `asked`) written into `bits`, rows
    // of `asked` bottom-up, 3 bytes a pixel (blue, green, red), `lineWidth`
    // bytes apart; what lies outside `on` stays as it is.
    static void captureBottomUp(const std::vector<OutputPixels>& outputs, const LayoutRect& asked,
                                const LayoutRect& on, std::vector<uint32_t>& scratch, uint8_t* bits,
                                int32_t lineWidth);
    // The colour $00BBGGRR of a screen pixel: the device pixel under its
    // centre; 0 where no output is.
    static uint32_t colorAt(const std::vector<OutputPixels>& outputs, int32_t x, int32_t y);

private:
    // The device pixels [u0, u0 + cols) x [v0, v0 + rows) of one output, upright.
    struct Piece {
        size_t output = 0;
        LayoutRect screen;
        int32_t deviceWidth = 0, deviceHeight = 0;
        int32_t u0 = 0, v0 = 0, cols = 0, rows = 0;
        int32_t firstRow = 0; // in the grid
    };
    std::vector<Piece> pieces_;
    int32_t columns_ = 0, rows_ = 0;
};

} // namespace huetap

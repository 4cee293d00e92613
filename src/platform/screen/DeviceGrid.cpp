// The device-resolution grid: exact integer arithmetic for the scales, one
// table of buffer offsets per axis and output, and a gather through them.
#include "DeviceGrid.h"

#include <algorithm>
#include <cstring>

namespace huetap {

namespace {

// Reads pixels out of copied output buffers in two ways that share the same helpers. over() cuts a
// screen rectangle into pieces, one for an output that has pixels in it; lend() or compose() then
// hands out those device pixels, and toScreen() leads from a grid position back to the screen.
// composeAtScreen() instead picks one device pixel per screen pixel, and captureBottomUp() and
// colorAt() build on it. A piece holds an index into the outputs vector, not a pointer, so
// compose() and lend() need the vector that over() was given, in the same order.
int64_t floorDiv(int64_t a, int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t ceilDiv(int64_t a, int64_t b) { // b > 0
    // Rounds up by rounding the negated value down: for 7 / 2, floorDiv(-7, 2) is -4, so the
    // result is 4.
    return -floorDiv(-a, b);
}

// Along one axis of an output that starts at screen coordinate `origin` and
// is `length` screen pixels or `device` device pixels long: the first device
// pixel whose centre lies at or after screen coordinate x (0 .. device).
int32_t firstDeviceAt(int64_t x, int64_t origin, int64_t length, int64_t device) {
    // The centre of pixel d lies at (2d + 1) * length / (2 * device) from the origin; solved for
    // d, this stays in whole numbers. With length 100, device 150 and x one past the origin: (300
    // - 100) / 200 = 1, and the centre of pixel 1 lies exactly at 1.
    const int64_t d = ceilDiv(2 * (x - origin) * device - length, 2 * length);
    // The upper bound is device, not device - 1, because over() also uses the result as an
    // exclusive end; a rectangle beside the output gets equal ends and so no pixels.
    return static_cast<int32_t>(std::clamp<int64_t>(d, 0, device));
}

// The screen coordinate that holds the centre of device pixel d.
int32_t screenOf(int64_t d, int64_t origin, int64_t length, int64_t device) {
    return static_cast<int32_t>(origin + floorDiv((2 * d + 1) * length, 2 * device));
}

// The device pixel under the centre of screen coordinate x.
int32_t deviceOf(int64_t x, int64_t origin, int64_t length, int64_t device) {
    // The inverse question to screenOf(), and not its exact inverse: with length 100 and device
    // 150, device pixels 1 and 2 both lie in screen pixel 1, while the centre of screen pixel 1
    // falls in device pixel 450 / 200 = 2.
    const int64_t d = floorDiv((2 * (x - origin) + 1) * device, 2 * length);
    return static_cast<int32_t>(std::clamp<int64_t>(d, 0, device - 1));
}

// How the upright picture (u, v) of an output lies in its buffer, for each
// wl_output_transform: the upright axes reversed first, then buffer x taken
// from v instead of u (and y from u).
struct Turn {
    bool swap, flipU, flipV;
};
constexpr Turn kTurns[8] = {
    {false, false, false}, // normal
    {true, true, false},   // 90
    {false, true, true},   // 180
    {true, false, true},   // 270
    {false, true, false},  // flipped
    {true, false, false},  // flipped 90
    {false, false, true},  // flipped 180
    {true, true, true},    // flipped 270
};

// Byte offsets in the buffer of upright column u and upright row v.
ptrdiff_t columnOffset(const OutputPixels& out, int32_t u) {
    const Turn t = kTurns[out.transform & 7];
    const int32_t at = t.flipU ? out.uprightWidth() - 1 - u : u;
    // With swapped axes a step along u is a step from one buffer row to the next. For transform 1
    // and a buffer 1080 rows high, u = 0 gives 1079 * stride: the upright picture's left column is
    // the buffer's last row.
    return at * (t.swap ? out.stride : 4);
}

ptrdiff_t rowOffset(const OutputPixels& out, int32_t v) {
    const Turn t = kTurns[out.transform & 7];
    const int32_t at = t.flipV ? out.uprightHeight() - 1 - v : v;
    return at * (t.swap ? 4 : out.stride);
}

uint32_t colourAt(const OutputPixels& out, const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    // The fourth byte is dropped either way, so colours compare equal whatever the buffer holds
    // there. With swapRedBlue, 0xFF112233 becomes 0x332211.
    return out.swapRedBlue ? (v & 0xFF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16 : v & 0xFFFFFFu;
}

// Must hold before the scale helpers run on an output, since they divide by its screen length or
// its device length.
bool usable(const OutputPixels& out) {
    return out.screen.width > 0 && out.screen.height > 0 && out.width > 0 && out.height > 0 &&
           out.top;
}

} // namespace

// Does not clamp: u and v must lie within the upright width and height.
uint32_t OutputPixels::at(int32_t u, int32_t v) const {
    return colourAt(*this, top + columnOffset(*this, u) + rowOffset(*this, v));
}

ScreenPoint OutputPixels::toScreen(int32_t u, int32_t v) const {
    // At least 1, so that an output without a size neither inverts the clamp range nor leads to a
    // division by zero.
    const int32_t w = std::max(uprightWidth(), 1), h = std::max(uprightHeight(), 1);
    return {screenOf(std::clamp(u, 0, w - 1), screen.x, screen.width, w),
            screenOf(std::clamp(v, 0, h - 1), screen.y, screen.height, h)};
}

DeviceGrid DeviceGrid::over(const std::vector<OutputPixels>& outputs, const LayoutRect& rect) {
    DeviceGrid g;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const OutputPixels& out = outputs[i];
        if (!usable(out))
            continue;
        const LayoutRect& s = out.screen;
        const int32_t dw = out.uprightWidth(), dh = out.uprightHeight();
        Piece p{.output = i, .screen = s, .deviceWidth = dw, .deviceHeight = dh};
        p.u0 = firstDeviceAt(rect.x, s.x, s.width, dw);
        p.v0 = firstDeviceAt(rect.y, s.y, s.height, dh);
        // A count is the difference of two edges found by the same rule, so adjoining rectangles
        // neither share nor miss a device pixel. The sum is taken in 64 bits because x + width may
        // not fit in 32.
        p.cols = firstDeviceAt(int64_t{rect.x} + rect.width, s.x, s.width, dw) - p.u0;
        p.rows = firstDeviceAt(int64_t{rect.y} + rect.height, s.y, s.height, dh) - p.v0;
        // Pieces kept here have at least one column and one row; toScreen() and compose() rely on
        // that when they use cols - 1.
        if (p.cols > 0 && p.rows > 0)
            g.pieces_.push_back(p);
    }
    // Stable, so outputs with the same top-left corner keep their order in the list.
    std::stable_sort(g.pieces_.begin(), g.pieces_.end(), [](const Piece& a, const Piece& b) {
        return a.screen.y != b.screen.y ? a.screen.y < b.screen.y : a.screen.x < b.screen.x;
    });
    for (Piece& p : g.pieces_) {
        // Rows are numbered through the sorted pieces: with 1080 and then 600 rows, the second
        // piece starts at row 1080 and the grid has 1680.
        p.firstRow = g.rows_;
        g.rows_ += p.rows;
        g.columns_ = std::max(g.columns_, p.cols);
    }
    return g;
}

ScreenPoint DeviceGrid::toScreen(int32_t column, int32_t row) const {
    for (const Piece& p : pieces_) {
        // Pieces are in ascending firstRow order, so the first one that ends after the row is the
        // one that holds it. A row past the last piece, or an empty grid, gives (-1, -1).
        if (row >= p.firstRow + p.rows)
            continue;
        const int32_t u = p.u0 + std::clamp(column, 0, p.cols - 1);
        const int32_t v = p.v0 + std::max(row - p.firstRow, 0);
        return {screenOf(u, p.screen.x, p.screen.width, p.deviceWidth),
                screenOf(v, p.screen.y, p.screen.height, p.deviceHeight)};
    }
    return {-1, -1};
}

void DeviceGrid::compose(const std::vector<OutputPixels>& outputs, uint32_t* into,
                         ptrdiff_t stride) const {
    std::vector<ptrdiff_t> columns;
    for (const Piece& p : pieces_) {
        const OutputPixels& out = outputs[p.output];
        // The column offsets are the same for each row of a piece, so the transform is worked out
        // once per column and not once per pixel.
        columns.resize(p.cols);
        for (int32_t c = 0; c < p.cols; ++c)
            columns[c] = columnOffset(out, p.u0 + c);
        for (int32_t r = 0; r < p.rows; ++r) {
            const uint8_t* base = out.top + rowOffset(out, p.v0 + r);
            uint32_t* dst = into + (p.firstRow + r) * stride;
            for (int32_t c = 0; c < p.cols; ++c)
                dst[c] = colourAt(out, base + columns[c]);
            // Fills up a piece narrower than the grid with its last colour, matching toScreen(),
            // which clamps such columns to the same pixel.
            std::fill(dst + p.cols, dst + columns_, dst[p.cols - 1]);
        }
    }
}

bool DeviceGrid::lend(const std::vector<OutputPixels>& outputs, const uint8_t*& top,
                      ptrdiff_t& stride) const {
    if (pieces_.size() != 1)
        return false;
    const Piece& p = pieces_[0];
    const OutputPixels& out = outputs[p.output];
    const ptrdiff_t first = columnOffset(out, p.u0) + rowOffset(out, p.v0);
    // Offsets are linear in u and in v: one step tells where the rows lie.
    const ptrdiff_t across = columnOffset(out, p.u0 + 1) - columnOffset(out, p.u0);
    const ptrdiff_t down = rowOffset(out, p.v0 + 1) - rowOffset(out, p.v0);
    // Pixels must be adjacent and rows one stride apart, in either direction. Transform 6 passes
    // with a negative stride; transform 2 runs right to left (across is -4) and has to be
    // composed.
    if (out.swapRedBlue || across != 4 || (down != out.stride && down != -out.stride))
        return false;
    // Points into the output's own buffer, which must outlive its use. Both results are left
    // untouched when this returns false.
    top = out.top + first;
    stride = down;
    return true;
}

void DeviceGrid::lendScreen(const std::vector<OutputPixels>& outputs, const LayoutRect& on,
                            std::vector<uint32_t>& scratch, ScreenPixels& pixels) {
    const DeviceGrid grid = over(outputs, on);
    pixels.left = on.x;
    pixels.top = on.y;
    pixels.width = on.width;
    pixels.height = on.height;
    if (!grid.lend(outputs, pixels.topRow, pixels.stride)) {
        scratch.resize(static_cast<size_t>(grid.columns()) * grid.rows());
        grid.compose(outputs, scratch.data(), grid.columns());
        // From here on the pixels live in scratch, which the caller must neither resize nor free
        // while they are in use.
        pixels.topRow = reinterpret_cast<const uint8_t*>(scratch.data());
        pixels.stride = ptrdiff_t{4} * grid.columns();
    }
    pixels.pixelBytes = 4;
    pixels.columns = grid.columns();
    pixels.rows = grid.rows();
    // The grid is captured by value, so the mapping still works after this function's local one is
    // gone.
    pixels.toScreen = [grid](int32_t column, int32_t row) { return grid.toScreen(column, row); };
}

void DeviceGrid::composeAtScreen(const std::vector<OutputPixels>& outputs, const LayoutRect& rect,
                                 uint32_t* into, ptrdiff_t stride) {
    for (int32_t y = 0; y < rect.height; ++y)
        std::fill_n(into + y * stride, rect.width, 0u);
    // The first output in the list wins where outputs overlap.
    for (auto out = outputs.rbegin(); out != outputs.rend(); ++out) {
        if (!usable(*out))
            continue;
        const LayoutRect& s = out->screen;
        const int32_t x0 = std::max(rect.x, s.x), x1 = std::min(rect.x + rect.width, s.x + s.width);
        const int32_t y0 = std::max(rect.y, s.y),
                      y1 = std::min(rect.y + rect.height, s.y + s.height);
        for (int32_t y = y0; y < y1; ++y) {
            const int32_t v = deviceOf(y, s.y, s.height, out->uprightHeight());
            uint32_t* dst = into + (y - rect.y) * stride - rect.x;
            for (int32_t x = x0; x < x1; ++x)
                dst[x] = out->at(deviceOf(x, s.x, s.width, out->uprightWidth()), v);
        }
    }
}

void DeviceGrid::captureBottomUp(const std::vector<OutputPixels>& outputs, const LayoutRect& asked,
                                 const LayoutRect& on, std::vector<uint32_t>& scratch,
                                 uint8_t* bits, int32_t lineWidth) {
    if (on.width <= 0 || on.height <= 0)
        return;
    scratch.resize(static_cast<size_t>(on.width) * on.height);
    composeAtScreen(outputs, on, scratch.data(), on.width);
    for (int32_t y = 0; y < on.height; ++y) {
        uint8_t* out = bits +
                       static_cast<size_t>(asked.y + asked.height - 1 - (on.y + y)) * lineWidth +
                       static_cast<size_t>(on.x - asked.x) * 3;
        const uint32_t* in = scratch.data() + static_cast<size_t>(y) * on.width;
        for (int32_t x = 0; x < on.width; ++x) {
            out[x * 3] = static_cast<uint8_t>(in[x]);
            out[x * 3 + 1] = static_cast<uint8_t>(in[x] >> 8);
            out[x * 3 + 2] = static_cast<uint8_t>(in[x] >> 16);
        }
    }
}

uint32_t DeviceGrid::colorAt(const std::vector<OutputPixels>& outputs, int32_t x, int32_t y) {
    uint32_t p = 0;
    composeAtScreen(outputs, {x, y, 1, 1}, &p, 1);
    // Swaps the ends of 0x00RRGGBB: 0x112233 becomes 0x332211.
    return (p >> 16 & 0xFFu) | (p & 0xFF00u) | (p & 0xFFu) << 16;
}

} // namespace huetap

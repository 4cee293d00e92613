#pragma once
// Internal: the pieces shared by the colour and the sub-image searches.

#include "search/BitmapData.h"
#include "search/ScanKernels.h"

#include <algorithm>
#include <cstddef>

namespace huetap::detail {

// The kernel limits of a tolerance; false when a limit is negative, which no
// pixel can meet. Limits above 255 are all-accepting and become 255.
inline bool LimitsOf(const TBDTolerance& t, scan::Limits& limits) {
    if (t.Red < 0 || t.Green < 0 || t.Blue < 0)
        return false;
    auto byte = [](int32_t v) { return static_cast<uint8_t>(std::min(v, 255)); };
    limits = {byte(t.Blue), byte(t.Green), byte(t.Red)};
    return true;
}

// Whether a buffer has a key colour that a pixel can take.
inline bool HasPixelKey(const TBDBitmapData& b) {
    return b.KeyColor() >= 0 && b.KeyColor() <= 0xFFFFFF;
}

// Runs firstInRow(row) over rows 0 .. rows - 1 and answers the hit (x, row)
// with the smallest row. firstInRow gives a column, or -1 for no hit.
//
// Rows are stored bottom-up, so taking them top first would walk memory
// backwards, which the prefetcher serves badly. Instead the rows go in blocks
// from the top; within a block they run in memory order (upwards), and the
// last hit seen in a block, the uppermost, is the answer.
//
// Every block starts a new stream below the last one, and on buffers larger
// than the cache each start costs about as much as reading 64 KB: blocks of
// 64 KB ran at 2.1 to 2.3 times one read at 7680 x 2160, blocks of 1 MB at
// 1.0. A hit near the top then costs at most one block (about 0.1 ms).
constexpr int32_t kBlockBytes = 1024 * 1024;

// Rows of a block for a line width.
inline int32_t BlockRows(int32_t lineWidth) {
    return std::max(1, kBlockBytes / std::max(lineWidth, 1));
}

template <typename FirstInRow>
bool ScanRows(int32_t rows, int32_t lineWidth, FirstInRow firstInRow, int32_t& x, int32_t& y) {
    const int32_t block = BlockRows(lineWidth);
    for (int32_t top = 0; top < rows; top += block) {
        int32_t hitX = -1;
        int32_t hitY = -1;
        for (int32_t row = std::min(top + block, rows) - 1; row >= top; --row)
            if (const int32_t col = firstInRow(row); col >= 0) {
                hitX = col;
                hitY = row;
            }
        if (hitY >= 0) {
            x = hitX;
            y = hitY;
            return true;
        }
    }
    x = y = -1;
    return false;
}

// ScanRows for rows stored bottom-up without a gap between them: each block
// is one run in memory order, its bottom row first, so that a frame costs a
// few calls. The run holds `width` pixels a row, `last` of its top row.
// firstFrom(bottom, from, count) gives the first hit among the `count` pixels
// from pixel `from` of the run of the block whose bottom row is `bottom`, as
// an index below count, or -1. A hit ends the search of its own row only; the
// scan goes on from the row above, so the block's last hit is its uppermost.
template <typename FirstFrom>
bool ScanPackedRows(int32_t rows, int32_t width, int32_t last, int32_t lineWidth,
                    FirstFrom firstFrom, int32_t& x, int32_t& y) {
    const int32_t block = BlockRows(lineWidth);
    for (int32_t top = 0; top < rows; top += block) {
        const int32_t bottom = std::min(top + block, rows) - 1;
        const int32_t count = (bottom - top) * width + last;
        int32_t hit = -1;
        for (int32_t from = 0; from < count;) {
            const int32_t k = firstFrom(bottom, from, count - from);
            if (k < 0)
                break;
            hit = from + k;
            from = (hit / width + 1) * width;
        }
        if (hit >= 0) {
            x = hit % width;
            y = bottom - hit / width;
            return true;
        }
    }
    x = y = -1;
    return false;
}

// Rows of pixels somewhere in memory: a buffer, or a capture where it landed.
struct PixelRect {
    const uint8_t* topRow = nullptr;
    ptrdiff_t stride = 0; // from a row to the one below; negative for rows stored bottom-up
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelBytes = 3; // 3, or 4 with a byte of no meaning after blue, green, red
    const uint8_t* row(int32_t y) const { return topRow + y * stride; }
};

inline PixelRect RectOf(const TBDBitmapData& b) {
    if (b.Width() <= 0 || b.Height() <= 0)
        return {};
    return {b.Row(0), -static_cast<ptrdiff_t>(b.LineWidth()), b.Width(), b.Height(), 3};
}

// The origin and size that CopyFromScreen captures for a rectangle: an origin
// off the screen (as read at start) becomes 0, a size below 1 reaches to the
// screen's edge.
struct CaptureRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};
CaptureRect CaptureRectOf(int32_t left, int32_t top, int32_t width, int32_t height);

// The first pixel that matches the probe: smallest row, then column.
bool FindColorIn(const PixelRect& r, const scan::ColorProbe& probe, int32_t& x, int32_t& y);

// Sub-image search and compare; `tolerance` null for the exact ones.
bool FindImage(const TBDBitmapData& buf, const TBDBitmapData& img, const TBDTolerance* tolerance,
               int32_t& x, int32_t& y);
bool CompareAt(const TBDBitmapData& buf, const TBDBitmapData& img, const TBDTolerance* tolerance,
               int32_t x, int32_t y);

} // namespace huetap::detail

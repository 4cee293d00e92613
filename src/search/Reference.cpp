// The plain searches: every pixel and every position in order. First match =
// the uppermost row, then the leftmost column.
#include "Reference.h"

namespace huetap::reference {

namespace {

// Two scan loops, one over pixels and one over image positions, go through the buffer row by row
// and stop at the first hit; the public searches differ only in the test they pass in. The image
// searches and the single-place compares share one matching loop, so both accept the same places.
// There a pixel equal to its own bitmap's key colour passes without the test, while the colour
// searches ignore the key.
constexpr bool keyed(uint32_t pixel, int32_t key) {
    return static_cast<int32_t>(pixel) == key;
}

template <typename Same>
bool matchesAt(const TBDBitmapData& buf, const TBDBitmapData& img, int32_t x, int32_t y,
               Same same) {
    // A position off the buffer's top or left edge would read outside it.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + img.Width() > buf.Width() ||
        static_cast<int64_t>(y) + img.Height() > buf.Height())
        return false;
    // Bottom row first: the memory order of both buffers.
    for (int32_t j = img.Height() - 1; j >= 0; --j)
        for (int32_t i = 0; i < img.Width(); ++i) {
            const uint32_t c = buf.Pixel(x + i, y + j);
            const uint32_t p = img.Pixel(i, j);
            // A key pixel on either side settles the pair before same is asked, so an image wholly
            // of its key colour matches wherever it fits.
            if (!keyed(c, buf.KeyColor()) && !keyed(p, img.KeyColor()) && !same(c, p))
                return false;
        }
    // Also reached when the image has no rows or no columns: it matches at any place the bounds
    // check lets through.
    return true;
}

template <typename Match>
bool firstPixel(const TBDBitmapData& buf, int32_t& x, int32_t& y, Match match) {
    for (int32_t row = 0; row < buf.Height(); ++row)
        for (int32_t col = 0; col < buf.Width(); ++col)
            if (match(buf.Pixel(col, row))) {
                x = col;
                y = row;
                return true;
            }
    // A buffer without pixels ends here too.
    x = y = -1;
    return false;
}

template <typename Same>
bool firstPlace(const TBDBitmapData& buf, const TBDBitmapData& img, int32_t& x, int32_t& y,
                Same same) {
    // Both bounds are inclusive: a buffer 10 high and an image 4 high give rows 0 to 6. An image
    // larger than the buffer makes a bound negative, so no position is tried and the result is -1,
    // -1.
    for (int32_t row = 0; row <= buf.Height() - img.Height(); ++row)
        for (int32_t col = 0; col <= buf.Width() - img.Width(); ++col)
            if (matchesAt(buf, img, col, row, same)) {
                x = col;
                y = row;
                return true;
            }
    x = y = -1;
    return false;
}

} // namespace

bool FindColor(const TBDBitmapData& buf, uint32_t color, int32_t& x, int32_t& y) {
    // All 32 bits are compared, so any bits of color above its three colour bytes count too.
    return firstPixel(buf, x, y, [color](uint32_t p) { return p == color; });
}

bool FindColorSimilar(const TBDBitmapData& buf, uint32_t color, const TBDTolerance& tolerance,
                      int32_t& x, int32_t& y) {
    return firstPixel(buf, x, y, [&](uint32_t p) { return SameColor(p, color, tolerance); });
}

bool CompareAt(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t x, int32_t y) {
    return matchesAt(buf, image, x, y, [](uint32_t c, uint32_t p) { return c == p; });
}

bool CompareAtSimilar(const TBDBitmapData& buf, const TBDBitmapData& image,
                      const TBDTolerance& tolerance, int32_t x, int32_t y) {
    return matchesAt(buf, image, x, y,
                     [&](uint32_t c, uint32_t p) { return SameColor(c, p, tolerance); });
}

bool FindImage(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t& x, int32_t& y) {
    return firstPlace(buf, image, x, y, [](uint32_t c, uint32_t p) { return c == p; });
}

bool FindImageSimilar(const TBDBitmapData& buf, const TBDBitmapData& image,
                      const TBDTolerance& tolerance, int32_t& x, int32_t& y) {
    return firstPlace(buf, image, x, y,
                      [&](uint32_t c, uint32_t p) { return SameColor(c, p, tolerance); });
}

} // namespace huetap::reference

#include "uFunction.h"

#include "ColorText.h"

#include <algorithm>
#include <limits>

namespace huetap {

int32_t ToleranceOf(int32_t similarity) {
    // Far-off percentages give limits beyond 32 bits; held at the nearest
    // 32-bit value they keep their sense (match all, match nothing) instead of
    // wrapping to the opposite sign.
    const int64_t t = (100 - static_cast<int64_t>(similarity)) * 255 / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

namespace {

// Edge arithmetic wraps in 32 bits like the rest of the integer settings, and
// never overflows into undefined behaviour on far-off edges.
int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

TBDTolerance toleranceOf(int32_t similarity) {
    const int32_t t = ToleranceOf(similarity);
    return {t, t, t};
}

// Captures the rectangle into a buffer of its own and runs `search` on it.
// False, with nothing searched, when the capture fails.
template <typename Search>
bool searchScreen(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t& x, int32_t& y,
                  Search search) {
    TBDBitmapData buffer;
    if (!buffer.CopyFromScreen(left, top, wrapSub(right, left), wrapSub(bottom, top)))
        return false;
    return search(buffer, x, y);
}

} // namespace

void FindColorPoint(const std::string& colorText, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point) {
    const uint32_t pixel = SwapRB(static_cast<uint32_t>(StringToColor(colorText)));
    point = {-1, -1};
    int32_t x = -1;
    int32_t y = -1;
    const bool found = searchScreen(
        left, top, right, bottom, x, y, [&](const TBDBitmapData& buffer, int32_t& fx, int32_t& fy) {
            return similarity == 100
                       ? buffer.FindColor(pixel, fx, fy)
                       : buffer.FindColorSimilar(pixel, toleranceOf(similarity), fx, fy);
        });
    if (found)
        point = {wrapAdd(x, left), wrapAdd(y, top)};
}

void FindImagePoint(const TBDBitmapData* image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point) {
    point = {-1, -1};
    if (!image)
        return;
    int32_t x = -1;
    int32_t y = -1;
    const bool found = searchScreen(
        left, top, right, bottom, x, y, [&](const TBDBitmapData& buffer, int32_t& fx, int32_t& fy) {
            return similarity == 100
                       ? buffer.FindImage(*image, fx, fy)
                       : buffer.FindImageSimilar(*image, toleranceOf(similarity), fx, fy);
        });
    if (found)
        point = {wrapAdd(left, x + image->Width() / 2), wrapAdd(top, y + image->Height() / 2)};
}

} // namespace huetap

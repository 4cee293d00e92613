// The searches of TBDBitmapData. First match = the uppermost row, then the
// leftmost column; sub-image positions by smallest row, then column.
#include "BitmapData.h"
#include "SearchDetail.h"

namespace huetap {

namespace detail {

namespace {

// Rows that follow each other in memory without a gap are searched as one
// run of at most this many pixels, so that a frame costs a few calls.
constexpr int32_t kRunPixels = 1 << 20;

// Rows top first, which is memory order here.
template <typename Find> bool scanDown(const PixelRect& r, Find find, int32_t& x, int32_t& y) {
    const bool packed = r.stride == static_cast<ptrdiff_t>(r.pixelBytes) * r.width;
    const int32_t rowsPerRun = packed ? std::max(1, kRunPixels / r.width) : 1;
    for (int32_t row = 0; row < r.height; row += rowsPerRun) {
        const int32_t rows = std::min(rowsPerRun, r.height - row);
        if (const int32_t k = find(r.row(row), rows * r.width); k >= 0) {
            x = k % r.width;
            y = row + k / r.width;
            return true;
        }
    }
    x = y = -1;
    return false;
}

} // namespace

bool FindColorIn(const PixelRect& r, const scan::ColorProbe& probe, int32_t& x, int32_t& y) {
    x = y = -1;
    if (r.width <= 0 || r.height <= 0)
        return false;
    const scan::Kernels& k = scan::Active();
    const auto kernel = r.pixelBytes == 4 ? k.findColor4 : k.findColor;
    auto find = [&](const uint8_t* run, int32_t count) { return kernel(probe, run, count); };
    if (r.stride >= 0)
        return scanDown(r, find, x, y);
    if (-r.stride == static_cast<ptrdiff_t>(r.pixelBytes) * r.width)
        return ScanPackedRows(
            r.height, r.width, r.width, static_cast<int32_t>(-r.stride),
            [&](int32_t bottom, int32_t from, int32_t count) {
                return find(r.row(bottom) + static_cast<ptrdiff_t>(from) * r.pixelBytes, count);
            },
            x, y);
    return ScanRows(
        r.height, static_cast<int32_t>(-r.stride),
        [&](int32_t row) { return find(r.row(row), r.width); }, x, y);
}

} // namespace detail

bool TBDBitmapData::FindColor(uint32_t color, int32_t& x, int32_t& y) const {
    x = y = -1;
    if (color > 0xFFFFFF) // bits 24-31 set: no pixel has that value
        return false;
    return detail::FindColorIn(detail::RectOf(*this), scan::ColorProbeOf(color, nullptr), x, y);
}

bool TBDBitmapData::FindColorSimilar(uint32_t color, const TBDTolerance& tolerance, int32_t& x,
                                     int32_t& y) const {
    x = y = -1;
    scan::Limits limits;
    if (!detail::LimitsOf(tolerance, limits))
        return false;
    // Bits 24-31 of the colour play no part.
    return detail::FindColorIn(detail::RectOf(*this), scan::ColorProbeOf(color, &limits), x, y);
}

bool TBDBitmapData::CompareAt(const TBDBitmapData& image, int32_t x, int32_t y) const {
    return detail::CompareAt(*this, image, nullptr, x, y);
}

bool TBDBitmapData::CompareAtSimilar(const TBDBitmapData& image, const TBDTolerance& tolerance,
                                     int32_t x, int32_t y) const {
    return detail::CompareAt(*this, image, &tolerance, x, y);
}

bool TBDBitmapData::FindImage(const TBDBitmapData& image, int32_t& x, int32_t& y) const {
    return detail::FindImage(*this, image, nullptr, x, y);
}

bool TBDBitmapData::FindImageSimilar(const TBDBitmapData& image, const TBDTolerance& tolerance,
                                     int32_t& x, int32_t& y) const {
    return detail::FindImage(*this, image, &tolerance, x, y);
}

} // namespace huetap

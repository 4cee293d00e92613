// The searches of TBDBitmapData. First match = the uppermost row, then the
// leftmost column; sub-image positions by smallest row, then column.
#include "BitmapData.h"
#include "SearchDetail.h"

namespace huetap {

bool TBDBitmapData::FindColor(uint32_t color, int32_t& x, int32_t& y) const {
    x = y = -1;
    if (color > 0xFFFFFF) // bits 24-31 set: no pixel has that value
        return false;
    const scan::Kernels& k = scan::Active();
    const scan::ColorProbe probe = scan::ColorProbeOf(color, nullptr);
    return detail::ScanRows(
        FHeight, FLineWidth, [&](int32_t row) { return k.findColor(probe, Row(row), FWidth); }, x,
        y);
}

bool TBDBitmapData::FindColorSimilar(uint32_t color, const TBDTolerance& tolerance, int32_t& x,
                                     int32_t& y) const {
    x = y = -1;
    scan::Limits limits;
    if (!detail::LimitsOf(tolerance, limits))
        return false;
    const scan::Kernels& k = scan::Active();
    const scan::ColorProbe probe = scan::ColorProbeOf(color, &limits); // bits 24-31 play no part
    return detail::ScanRows(
        FHeight, FLineWidth, [&](int32_t row) { return k.findColor(probe, Row(row), FWidth); }, x,
        y);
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

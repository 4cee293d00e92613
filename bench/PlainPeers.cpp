/*
 * Puts the program's searches and the plain reference loops behind the same signatures, so that a
 * benchmark can swap one for the other.
 */
#include "Peers.h"

#include "search/Reference.h"

namespace huetap::bench {

namespace {

// One limit for all three channels: 10 becomes {10, 10, 10}.
TBDTolerance uniform(int32_t t) {
    return {t, t, t};
}

} // namespace

bool FastFindColor(const TBDBitmapData& buf, uint32_t color, int32_t tolerance, int32_t& x,
                   int32_t& y) {
    // Zero goes to the exact search instead of the similar one with zero limits, so that the exact
    // code is what gets timed. The other three functions choose the same way.
    return tolerance == 0 ? buf.FindColor(color, x, y)
                          : buf.FindColorSimilar(color, uniform(tolerance), x, y);
}

bool FastFindImage(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t tolerance,
                   int32_t& x, int32_t& y) {
    return tolerance == 0 ? buf.FindImage(image, x, y)
                          : buf.FindImageSimilar(image, uniform(tolerance), x, y);
}

bool PlainFindColor(const TBDBitmapData& buf, uint32_t color, int32_t tolerance, int32_t& x,
                    int32_t& y) {
    return tolerance == 0 ? reference::FindColor(buf, color, x, y)
                          : reference::FindColorSimilar(buf, color, uniform(tolerance), x, y);
}

bool PlainFindImage(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t tolerance,
                    int32_t& x, int32_t& y) {
    return tolerance == 0 ? reference::FindImage(buf, image, x, y)
                          : reference::FindImageSimilar(buf, image, uniform(tolerance), x, y);
}

} // namespace huetap::bench

#pragma once
// What the fuzz targets check after a load: every search of the buffer gives
// what the plain reference loops give, on every kernel path the processor has.

#include "FuzzInput.h"
#include "search/BitmapData.h"
#include "search/Reference.h"
#include "search/ScanKernels.h"

namespace huetap::fuzz {

inline void sameAsReference(const TBDBitmapData& buf, const TBDBitmapData& img, uint32_t color,
                            const TBDTolerance& tolerance) {
    for (scan::Path path :
         {scan::Path::Scalar, scan::Path::Sse2, scan::Path::Avx2, scan::Path::Avx512}) {
        if (!scan::ForcePath(path))
            continue;
        int32_t x = -2, y = -2, rx = -3, ry = -3;
        bool found = buf.FindColor(color, x, y);
        if (found != reference::FindColor(buf, color, rx, ry) || x != rx || y != ry)
            disagree("FindColor differs from the reference");
        found = buf.FindColorSimilar(color, tolerance, x, y);
        if (found != reference::FindColorSimilar(buf, color, tolerance, rx, ry) || x != rx ||
            y != ry)
            disagree("FindColorSimilar differs from the reference");
        found = buf.FindImage(img, x, y);
        if (found != reference::FindImage(buf, img, rx, ry) || x != rx || y != ry)
            disagree("FindImage differs from the reference");
        found = buf.FindImageSimilar(img, tolerance, x, y);
        if (found != reference::FindImageSimilar(buf, img, tolerance, rx, ry) || x != rx || y != ry)
            disagree("FindImageSimilar differs from the reference");
    }
}

} // namespace huetap::fuzz

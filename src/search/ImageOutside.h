#pragma once
// Internal: the sub-image search of a buffer outside some of its rectangles
// (the program's own windows, which are never a target).

#include "search/BitmapData.h"
#include "search/uFunction.h"

#include <vector>

namespace huetap::detail {

// The first place of the image in `buf` (smallest row, then column, as
// FindImage orders them) whose pixels overlap none of `skip`, given in the
// pixel coordinates of `buf`; `tolerance` null for the exact search. An image
// without pixels takes the one pixel of its place.
bool FindImageOutside(const TBDBitmapData& buf, const TBDBitmapData& img,
                      const TBDTolerance* tolerance, const std::vector<ScreenRect>& skip,
                      int32_t& x, int32_t& y);

} // namespace huetap::detail

#pragma once
// Plain loops for every search: the results the fast paths must give, kept
// for the differential tests and the benchmarks, and used by the searches
// where a fast path does not apply.

#include "search/BitmapData.h"

namespace huetap::reference {

bool FindColor(const TBDBitmapData& buf, uint32_t color, int32_t& x, int32_t& y);
bool FindColorSimilar(const TBDBitmapData& buf, uint32_t color, const TBDTolerance& tolerance,
                      int32_t& x, int32_t& y);
bool CompareAt(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t x, int32_t y);
bool CompareAtSimilar(const TBDBitmapData& buf, const TBDBitmapData& image,
                      const TBDTolerance& tolerance, int32_t x, int32_t y);
bool FindImage(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t& x, int32_t& y);
bool FindImageSimilar(const TBDBitmapData& buf, const TBDBitmapData& image,
                      const TBDTolerance& tolerance, int32_t& x, int32_t& y);

} // namespace huetap::reference

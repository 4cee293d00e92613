#pragma once
// The contestants of each benchmark, behind one signature per kind of search.
// A tolerance of 0 means the exact search, anything else the similar one with
// that limit on every channel. Positions count from the top-left corner.

#include "search/BitmapData.h"

#include <cstdint>

namespace huetap::bench {

// The searches of the program itself.
bool FastFindColor(const TBDBitmapData& buf, uint32_t color, int32_t tolerance, int32_t& x,
                   int32_t& y);
bool FastFindImage(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t tolerance,
                   int32_t& x, int32_t& y);

// The plain loops: every pixel, every position, first mismatch ends a compare.
bool PlainFindColor(const TBDBitmapData& buf, uint32_t color, int32_t tolerance, int32_t& x,
                    int32_t& y);
bool PlainFindImage(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t tolerance,
                    int32_t& x, int32_t& y);

// cv::inRange over the whole buffer, then cv::findNonZero of the whole mask,
// then the uppermost, leftmost of the points.
bool OpenCvFindColor(const TBDBitmapData& buf, uint32_t color, int32_t tolerance, int32_t& x,
                     int32_t& y);
// cv::matchTemplate (TM_SQDIFF) + cv::minMaxLoc: the best position, a match
// when its difference is zero up to the rounding of the float sums.
bool OpenCvFindImage(const TBDBitmapData& buf, const TBDBitmapData& image, int32_t& x, int32_t& y);
// Single-threaded, like the program's searches.
void OpenCvSetUp();
const char* OpenCvVersion();

// The floor: one vectorised read of every byte of the buffer (their sum).
uint64_t ReadAll(const TBDBitmapData& buf);
uint64_t ReadBytes(const uint8_t* bytes, size_t count);

} // namespace huetap::bench

#pragma once
// Search front-ends: capture a rectangle of the screen, search it, and answer
// with a screen point, or (-1, -1) when the target is not there.

#include "platform/Desktop.h"
#include "search/BitmapData.h"

#include <string>
#include <vector>

namespace huetap {

// Per-channel tolerance of a similarity percentage other than 100:
// (100 - s) * 255 / 100, truncated toward zero, held within 32 bits.
int32_t ToleranceOf(int32_t similarity);

// Rectangle edges in screen coordinates, right and bottom exclusive.
// Throws EConvertError on bad colour text, before anything is captured.
// Pixels inside `skip` (screen coordinates) are never an answer: the first
// matching pixel outside them is.
void FindColorPoint(const std::string& colorText, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point,
                    const std::vector<ScreenRect>& skip = {});
// The point is the centre of the first place where the image shows. A place
// that overlaps `skip` (screen coordinates) is never an answer: the first
// one clear of them is.
void FindImagePoint(const TBDBitmapData* image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point,
                    const std::vector<ScreenRect>& skip = {});

} // namespace huetap

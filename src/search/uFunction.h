#pragma once
// Search front-ends: capture a rectangle of the screen, search it, and answer
// with a screen point, or (-1, -1) when the target is not there.

#include "platform/Desktop.h"
#include "search/BitmapData.h"

#include <functional>
#include <string>
#include <vector>

namespace huetap {

// Per-channel tolerance of a similarity percentage other than 100:
// (100 - s) * 255 / 100, truncated toward zero, held within 32 bits.
int32_t ToleranceOf(int32_t similarity);

// The program's own windows that a search passes over: those whose screen
// rectangles are known, and, where the desktop does not say where some of
// them are, a way to find those in the search's own capture (given the
// captured pixels, their rectangles in screen coordinates). Null when every
// place is known.
struct SkipList {
    std::vector<ScreenRect> known;
    std::function<std::vector<ScreenRect>(const ScreenPixels& picture)> findIn;
};

// Rectangle edges in screen coordinates, right and bottom exclusive.
// Throws EConvertError on bad colour text, before anything is captured.
// Pixels inside `skip` (screen coordinates) are never an answer: the first
// matching pixel outside them is.
void FindColorPoint(const std::string& colorText, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point,
                    const std::vector<ScreenRect>& skip = {});
void FindColorPoint(const std::string& colorText, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point, const SkipList& skip);
// The point is the centre of the first place where the image shows. A place
// that overlaps `skip` (screen coordinates) is never an answer: the first
// one clear of them is.
void FindImagePoint(const TBDBitmapData* image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point,
                    const std::vector<ScreenRect>& skip = {});
void FindImagePoint(const TBDBitmapData* image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point, const SkipList& skip);

} // namespace huetap

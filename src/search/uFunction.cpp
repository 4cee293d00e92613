#include "uFunction.h"

#include "ColorText.h"

namespace huetap {

int32_t ToleranceOf(int32_t similarity) {
    return static_cast<int32_t>((100 - static_cast<int64_t>(similarity)) * 255 / 100);
}

namespace {

TBDTolerance toleranceOf(int32_t similarity) {
    const int32_t t = ToleranceOf(similarity);
    return {t, t, t};
}

} // namespace

void FindColorPoint(const std::string& colorText, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point) {
    const uint32_t pixel = SwapRB(static_cast<uint32_t>(StringToColor(colorText)));
    point = {-1, -1};
    TBDBitmapData buffer;
    if (!buffer.CopyFromScreen(left, top, right - left, bottom - top))
        return;
    int32_t x = -1;
    int32_t y = -1;
    const bool found = similarity == 100
                           ? buffer.FindColor(pixel, x, y)
                           : buffer.FindColorSimilar(pixel, toleranceOf(similarity), x, y);
    if (found)
        point = {x + left, y + top};
}

void FindImagePoint(const TBDBitmapData* image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point) {
    point = {-1, -1};
    if (!image)
        return;
    TBDBitmapData buffer;
    if (!buffer.CopyFromScreen(left, top, right - left, bottom - top))
        return;
    int32_t x = -1;
    int32_t y = -1;
    const bool found = similarity == 100
                           ? buffer.FindImage(*image, x, y)
                           : buffer.FindImageSimilar(*image, toleranceOf(similarity), x, y);
    if (found)
        point = {left + x + image->Width() / 2, top + y + image->Height() / 2};
}

} // namespace huetap

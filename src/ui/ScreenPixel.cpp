/*
 * Hands a screen pixel query straight to the desktop object.
 */
#include "ScreenPixel.h"

#include "platform/Desktop.h"

namespace huetap {

uint32_t GetScreenPixel(int32_t x, int32_t y) {
    return desktop().pixel(x, y);
}

} // namespace huetap

#pragma once

#include <cstdint>

namespace huetap {

// Colour value ($00BBGGRR) of the screen pixel at (x, y), screen coordinates;
// what the desktop answers, unchecked (0 where it cannot be read).
uint32_t GetScreenPixel(int32_t x, int32_t y);

} // namespace huetap

#pragma once
// What every benchmark searches: the two pictures, the colours and the
// sub-images, each absent or present near the bottom-right corner, with the
// answers the searches must give.

#include "search/BitmapData.h"

#include <array>
#include <string>

namespace huetap::bench {

// A pixel value that occurs nowhere, even within a tolerance of 25.
constexpr uint32_t kAbsentColor = 0xFF00FF;
// A pixel value that occurs once, at kColorX, kColorY.
constexpr uint32_t kPresentColor = 0x00FF00;
constexpr int32_t kColorX = 1900;
constexpr int32_t kColorY = 1020;
constexpr int32_t kTolerance = 25;

struct ImageTarget {
    std::string size;      // "32x32"
    TBDBitmapData present; // cut from the picture at (x, y)
    TBDBitmapData absent;  // its mirror image, found nowhere
    int32_t x = 0;
    int32_t y = 0;
};

struct Picture {
    std::string name; // "realistic" or "noise"
    TBDBitmapData bits;
    std::array<ImageTarget, 2> images;
};

struct Scene {
    std::array<Picture, 2> pictures;
};

// Built once, on first use.
Scene& TheScene();

// Checks with the plain searches that the scene holds what the benchmarks
// claim; an empty answer when it does, else what is wrong.
std::string VerifyScene(const Scene& scene);

} // namespace huetap::bench

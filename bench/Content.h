#pragma once
// Deterministic test pictures of screen size: a desktop of realistic content
// (wallpaper gradient, overlapping windows with text, a photo, a list, a
// dialog, a taskbar with tray icons) and one of random noise; plus cutting and
// mirroring of sub-images.

#include "search/BitmapData.h"

#include <cstdint>

namespace huetap::bench {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// splitmix64: the same numbers on every compiler and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

void MakeDesktopPicture(TBDBitmapData& picture, uint64_t seed);
// Every channel uniform in 0..199, so that colours near full intensity are
// absent even for a tolerant search.
void MakeNoisePicture(TBDBitmapData& picture, uint64_t seed);

void Cut(const TBDBitmapData& source, int32_t x, int32_t y, int32_t width, int32_t height,
         TBDBitmapData& part);
// A picture of the given size made of copies of `source`, from the top left.
void Tile(const TBDBitmapData& source, int32_t width, int32_t height, TBDBitmapData& tiled);
void MirrorLeftRight(const TBDBitmapData& source, TBDBitmapData& mirrored);

} // namespace huetap::bench

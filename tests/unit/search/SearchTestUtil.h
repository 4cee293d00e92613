#pragma once
// Helpers for the search tests: BMP file images built field by field, and
// small pixel buffers drawn from text pictures.

#include "search/BitmapData.h"
#include "search/Stream.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace huetap::test {

// The header fields a loader looks at; the rest are written as zeros.
struct BmpHeader {
    uint16_t type = 0x4D42; // "BM"
    uint32_t offBits = 54;
    uint32_t infoSize = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
};

inline void putLe(std::vector<uint8_t>& out, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Header bytes, then zeros up to offBits, then `pixels`.
inline std::vector<uint8_t> bmpFile(const BmpHeader& h, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out(std::max<size_t>(54, h.offBits), 0);
    putLe(out, 0, h.type, 2);
    putLe(out, 2, out.size() + pixels.size(), 4);
    putLe(out, 10, h.offBits, 4);
    putLe(out, 14, h.infoSize, 4);
    putLe(out, 18, static_cast<uint32_t>(h.width), 4);
    putLe(out, 22, static_cast<uint32_t>(h.height), 4);
    putLe(out, 26, 1, 2);
    putLe(out, 28, h.bitCount, 2);
    putLe(out, 30, h.compression, 4);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// A buffer whose pixel (x, y) is pixels[y][x], rows from the top.
inline void fill(TBDBitmapData& b, const std::vector<std::vector<uint32_t>>& pixels) {
    const auto h = static_cast<int32_t>(pixels.size());
    const auto w = h ? static_cast<int32_t>(pixels[0].size()) : 0;
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, pixels[y][x]);
}

// A buffer of w x h pixels of one value.
inline void fillSolid(TBDBitmapData& b, int32_t w, int32_t h, uint32_t value) {
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, value);
}

// An image of w x h pixels with the given key colour, loaded through the
// loader so that the key colour is set the way jobs set it.
inline void loadImage(TBDBitmapData& img, const std::vector<std::vector<uint32_t>>& pixels,
                      int32_t keyColor) {
    TBDBitmapData tmp;
    fill(tmp, pixels);
    const std::vector<uint8_t> bits(tmp.Bits(), tmp.Bits() + tmp.Size());
    TMemoryStream s(bmpFile({.width = tmp.Width(), .height = tmp.Height()}, bits));
    img.LoadFromStream(&s, keyColor);
}

} // namespace huetap::test

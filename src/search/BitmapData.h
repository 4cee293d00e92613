#pragma once
// TBDBitmapData: a rectangle of 24-bit pixels in the row layout of a
// bottom-up 24-bit BMP (rows padded to 4 bytes, bottom row first, each pixel
// blue, green, red), filled from the screen or from a BMP stream, and the
// colour and sub-image searches over it.

#include "search/Stream.h"

#include <cstdint>
#include <string>

namespace huetap {

// Largest allowed difference per channel of a similar search.
struct TBDTolerance {
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
};

// Colour value $00BBGGRR <-> pixel value $00RRGGBB; the high byte is dropped.
constexpr uint32_t SwapRB(uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Whether every channel of pixel values a and b differs by at most its limit.
bool SameColor(uint32_t a, uint32_t b, const TBDTolerance& tolerance);

// The screen size as read once at start-up; only CopyFromScreen uses it.
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
void ReadScreenSize(); // from the current desktop

class TBDBitmapData {
public:
    TBDBitmapData() = default;
    ~TBDBitmapData();
    TBDBitmapData(const TBDBitmapData&) = delete;
    TBDBitmapData& operator=(const TBDBitmapData&) = delete;

    bool SetSize(int32_t width, int32_t height);
    void Clear();
    bool LoadFromStream(TStream* stream, int32_t keyColor);
    bool CopyFromScreen(int32_t left, int32_t top, int32_t width, int32_t height);

    bool FindColor(uint32_t color, int32_t& x, int32_t& y) const;
    bool FindColorSimilar(uint32_t color, const TBDTolerance& tolerance, int32_t& x,
                          int32_t& y) const;
    bool CompareAt(const TBDBitmapData& image, int32_t x, int32_t y) const;
    bool CompareAtSimilar(const TBDBitmapData& image, const TBDTolerance& tolerance, int32_t x,
                          int32_t y) const;
    bool FindImage(const TBDBitmapData& image, int32_t& x, int32_t& y) const;
    bool FindImageSimilar(const TBDBitmapData& image, const TBDTolerance& tolerance, int32_t& x,
                          int32_t& y) const;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    int32_t KeyColor() const { return FKeyColor; }
    int32_t LineWidth() const { return FLineWidth; }
    int32_t LineGap() const { return FLineGap; }
    int32_t Size() const { return FSize; }
    int32_t Capacity() const { return FCapacity; }
    uint8_t* Bits() { return FBits; }
    const uint8_t* Bits() const { return FBits; }
    const std::string& Error() const { return FError; }

    // Pixel value at column x, row y counted from the top; no bounds check.
    uint32_t Pixel(int32_t x, int32_t y) const {
        const uint8_t* p = Row(y) + 3 * x;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    void SetPixel(int32_t x, int32_t y, uint32_t value) {
        uint8_t* p = const_cast<uint8_t*>(Row(y)) + 3 * x;
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
    }
    // First byte of row y counted from the top.
    const uint8_t* Row(int32_t y) const {
        return FBits + static_cast<size_t>(FHeight - 1 - y) * static_cast<size_t>(FLineWidth);
    }

private:
    void ReleaseMemory();
    bool FailNoMemory();
    bool FailShortStream();

    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FKeyColor = -1;
    int32_t FLineWidth = 0;
    int32_t FLineGap = 0;
    int32_t FSize = 0;
    int32_t FCapacity = 0;
    uint8_t* FBits = nullptr;
    std::string FError;
    size_t blockSize_ = 0; // real size of the block behind FBits (may exceed FCapacity)
};

} // namespace huetap

#pragma once
// Turns the pixels of an X image into the rows of a 24-bit buffer: blue,
// green, red per pixel. The common 32-bit little-endian BGRX layout takes a
// vector kernel chosen once for the processor; any other true-colour layout
// takes a slow but exact path through XGetPixel.

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>

namespace huetap {

// Converts `count` 4-byte BGRX pixels into 3-byte BGR pixels. Writes exactly
// 3 * count bytes.
using ConvertRowFn = void (*)(const uint8_t* src, uint8_t* dst, int32_t count);

void convertRowScalar(const uint8_t* src, uint8_t* dst, int32_t count);
void convertRowSsse3(const uint8_t* src, uint8_t* dst, int32_t count);
void convertRowAvx2(const uint8_t* src, uint8_t* dst, int32_t count);
bool cpuHasSsse3();
bool cpuHasAvx2();
ConvertRowFn bestConvertRow(); // the fastest kernel this processor runs

// Whether the image is laid out as 32-bit little-endian BGRX.
bool isBgrx(const XImage& image);

// Writes the whole image into a buffer: image row r goes to
// topRow + r * rowStep (rowStep is negative for a bottom-up buffer).
// False when the image's pixels have no red/green/blue masks to decode.
bool copyImage(XImage& image, uint8_t* topRow, ptrdiff_t rowStep);

// Decodes any true-colour image pixel by pixel into pixels of `pixelBytes`
// bytes (3, or 4 with the fourth left as it is), rows as for copyImage.
bool decodeImage(XImage& image, uint8_t* topRow, ptrdiff_t rowStep, int pixelBytes);

} // namespace huetap

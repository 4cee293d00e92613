#pragma once
// Internal: the pixel-run kernels behind the searches, in a plain, an SSE2,
// an AVX2 and an AVX-512 version (the last differs from the AVX2 one in
// findBoxes only). The searches use the best one the processor has; tests
// and benchmarks may force another to compare them.
//
// A run is `count` pixels of three bytes (blue, green, red) with no fill
// between them, such as one row of a buffer or a part of it; a run of 4-byte
// pixels (blue, green, red, a byte of no meaning) is what a screen capture
// delivers. No kernel reads a byte outside the runs it is given.

#include <cstdint>

namespace huetap::scan {

// Largest allowed difference per byte of a pixel, each 0 to 255.
struct Limits {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
};

// A run and the pixel value (24 bits) looked for in it.
struct Probe {
    const uint8_t* run;
    uint32_t pixel;
};

constexpr int kMaxProbes = 4;

// One pixel value looked for in many runs, as by the colour searches: the
// compare is laid out once for the vector kernels, not again for every run.
struct ColorProbe {
    uint32_t pixel = 0;
    bool near = false; // within `limits`; else equal
    Limits limits;
    // Byte patterns of period 3 (see ScanBytes.h), long enough for three
    // vectors of 32 bytes.
    alignas(32) uint8_t compare[96] = {};
    alignas(32) uint8_t width[96] = {};
    // The same compare for 4-byte pixels, one word each: always in the form
    // within limits (the exact compare has limits of 0), and the fourth byte
    // passes whatever it holds.
    uint32_t high4 = 0;
    uint32_t width4 = 0;
};

// `limits` null for the exact compare; bits 24-31 of `pixel` play no part.
ColorProbe ColorProbeOf(uint32_t pixel, const Limits* limits);

// A few pixels of a sub-image looked for together, each in a run of its own,
// as by the tolerant sub-image search: one vector test drops a position for
// all of them, and the compare is laid out once per search. Each pixel has a
// box, low to low + width in each channel.
struct BoxProbe {
    int n = 0; // 1 to kMaxProbes
    uint8_t low[kMaxProbes][3] = {};
    uint8_t width[kMaxProbes][3] = {};
    // Patterns of period 3 (ScanBytes.h): the low bounds and widths, and for
    // the signed compare the flipped high bounds and widths.
    alignas(32) uint8_t lows[kMaxProbes][96] = {};
    alignas(32) uint8_t widths[kMaxProbes][96] = {};
    alignas(32) uint8_t highs[kMaxProbes][96] = {};
    alignas(32) uint8_t spans[kMaxProbes][96] = {};
};

// The boxes of the values within `limits` of each of the n pixels.
BoxProbe BoxProbeOf(const uint32_t* pixels, int n, Limits limits);

struct Kernels {
    const char* name;
    // The first index k below count at which every one of the n probes
    // (1 to kMaxProbes, all runs `count` long) holds its pixel value at pixel
    // k, or -1. The first probe should be the one that holds it least often:
    // the others are looked at only where it does.
    int32_t (*findEqual)(const Probe* probes, int n, int32_t count);
    // The same, each channel within its limit of the probe's pixel value.
    int32_t (*findNear)(const Probe* probes, int n, int32_t count, Limits limits);
    // The first pixel below count of one run that matches the probe, or -1.
    int32_t (*findColor)(const ColorProbe& probe, const uint8_t* run, int32_t count);
    // The same over a run of 4-byte pixels.
    int32_t (*findColor4)(const ColorProbe& probe, const uint8_t* run, int32_t count);
    // Whether the pixels of two runs lie pairwise within the limits.
    bool (*allNear)(const uint8_t* a, const uint8_t* b, int32_t count, Limits limits);
    // The first index k below count at which pixel k of each of the runs
    // (one a box, all `count` long) lies in its box, or -1.
    int32_t (*findBoxes)(const BoxProbe& boxes, const uint8_t* const* runs, int32_t count);
};

enum class Path { Scalar, Sse2, Avx2, Avx512 };

bool Supported(Path path);
const Kernels& KernelsFor(Path path); // a path that is not supported gives Scalar
const Kernels& Active();
Path ActivePath();
// Makes the searches use `path`; false (and nothing changed) when the
// processor lacks it.
bool ForcePath(Path path);

// The versions, one translation unit each.
extern const Kernels kScalar;
extern const Kernels kSse2;
extern const Kernels kAvx2;
extern const Kernels kAvx512;

// The AVX-512 findBoxes (ScanAvx512.cpp).
int32_t FindBoxesAvx512(const BoxProbe& boxes, const uint8_t* const* runs, int32_t count);

} // namespace huetap::scan

#pragma once
// Internal: pieces of the SIMD kernels, which compare the raw bytes of a run.
// Pixels are three bytes and vectors 16 or 32, so a vector meets the pixel
// bytes at a phase of its own: the compare is laid out as a byte pattern of
// period 3, and a byte mask of the results holds each pixel's three results
// at three adjacent bits.
//
// Within limits, a byte v passes when low <= v <= high, the bounds being the
// pixel's byte minus and plus the limit, saturated at 0 and 255. That is
// (high - v) mod 256 <= high - low, an unsigned compare; flipping the top bit
// of both sides makes it a signed one, and the flip of the left side folds
// into `high`. So one subtraction and one signed compare per vector mark the
// bytes that fail: (high ^ 0x80) - v > (high - low) ^ 0x80.

#include "ScanKernels.h"

#include <algorithm>
#include <cstdint>

namespace huetap::scan {

// The bytes b0 b1 b2 repeated over 24 bytes, as three little-endian words;
// the pattern goes on with w[0] again.
struct Cycle {
    uint64_t w[3];
};

constexpr uint64_t CycleWord(uint8_t x, uint8_t y, uint8_t z) {
    const uint64_t t = x | (y << 8) | (static_cast<uint64_t>(z) << 16);
    return t | (t << 24) | (t << 48);
}

constexpr Cycle CycleOf(const uint8_t (&b)[3]) {
    return {
        {CycleWord(b[0], b[1], b[2]), CycleWord(b[2], b[0], b[1]), CycleWord(b[1], b[2], b[0])}};
}

// The per-channel bytes of a compare: the pixel's bytes for the exact one;
// within limits, the flipped high bound and width described above.
struct CompareBytes {
    uint8_t compare[3];
    uint8_t width[3];
};

inline CompareBytes ExactBytes(uint32_t pixel) {
    CompareBytes b{};
    for (int c = 0; c < 3; ++c)
        b.compare[c] = static_cast<uint8_t>(pixel >> (8 * c));
    return b;
}

inline CompareBytes NearBytes(uint32_t pixel, Limits limits) {
    const int l[3] = {limits.blue, limits.green, limits.red};
    CompareBytes b{};
    for (int c = 0; c < 3; ++c) {
        const int v = static_cast<uint8_t>(pixel >> (8 * c));
        const int low = std::max(v - l[c], 0), high = std::min(v + l[c], 255);
        b.compare[c] = static_cast<uint8_t>(high ^ 0x80);
        b.width[c] = static_cast<uint8_t>((high - low) ^ 0x80);
    }
    return b;
}

// Three bytes and a fourth as a little-endian word.
constexpr uint32_t Word(const uint8_t (&b)[3], uint8_t fourth) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(fourth) << 24);
}

// Every third bit from `first` up to `last`: the pixel starts of a mask.
constexpr uint64_t EveryThird(int first, int last) {
    uint64_t m = 0;
    for (int b = first; b <= last; b += 3)
        m |= uint64_t{1} << b;
    return m;
}

// Bit b of the result set when bits b, b + 1, b + 2 of a mask of passing
// bytes are all set; for a mask of failing bytes, when all three are clear.
template <bool Failures> constexpr uint64_t AllThree(uint64_t m) {
    if constexpr (Failures)
        return ~(m | (m >> 1) | (m >> 2));
    else
        return m & (m >> 1) & (m >> 2);
}

// Whether some pixel of a mask passes, as one question for all of them: in
// the marks of failing bytes (or the flipped marks of passing ones) a pixel
// passes when its three bits from its start are clear. Subtracting 1 at
// every start borrows through such a field only, which leaves its top bit
// set where the field's own was clear; fields below the first clear one
// borrow nothing. The answer is nonzero at the tops (starts << 2) exactly
// when some field is clear, and or-ing it over masks before taking the tops
// keeps that.
template <bool Failures> constexpr uint64_t ClearFields(uint64_t m, uint64_t starts) {
    const uint64_t x = Failures ? m : ~m;
    return (x - starts) & ~x;
}

} // namespace huetap::scan

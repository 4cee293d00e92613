// SSE2 kernels (the x86-64 baseline). Sixteen pixels are 48 bytes, three
// vectors; each vector meets the pixel bytes at its own phase, so the colour
// and the limits are laid out three times, once per phase. A byte mask of
// the 48 bytes then holds a pixel's three results at three adjacent bits.
#include "ScanKernels.h"

#include <emmintrin.h>

namespace huetap::scan {

namespace {

constexpr int kPixels = 16;                       // pixels per step
constexpr uint64_t kPixelStarts = 0x249249249249; // every third bit of 48

// The three bytes b0 b1 b2 repeated over 48 bytes, as three vectors.
struct Phased {
    __m128i v[3];
    Phased() = default;
    Phased(uint8_t b0, uint8_t b1, uint8_t b2) {
        const auto c0 = static_cast<char>(b0), c1 = static_cast<char>(b1),
                   c2 = static_cast<char>(b2);
        v[0] = _mm_setr_epi8(c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0);
        v[1] = _mm_setr_epi8(c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1);
        v[2] = _mm_setr_epi8(c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2, c0, c1, c2);
    }
    explicit Phased(uint32_t pixel) : Phased(pixel, pixel >> 8, pixel >> 16) {}
};

__m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bit 3i set when all three bytes of pixel i are marked in the byte masks.
uint64_t pixelHits(__m128i m0, __m128i m1, __m128i m2) {
    const uint64_t m = static_cast<uint64_t>(_mm_movemask_epi8(m0)) |
                       (static_cast<uint64_t>(_mm_movemask_epi8(m1)) << 16) |
                       (static_cast<uint64_t>(_mm_movemask_epi8(m2)) << 32);
    return m & (m >> 1) & (m >> 2) & kPixelStarts;
}

__m128i absDiff(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

// 0xFF where |a - b| <= limit.
__m128i within(__m128i a, __m128i b, __m128i limit) {
    return _mm_cmpeq_epi8(_mm_subs_epu8(absDiff(a, b), limit), _mm_setzero_si128());
}

struct Equal {
    Phased pixel[kMaxProbes];
    uint64_t operator()(const uint8_t* p, int q) const {
        const Phased& c = pixel[q];
        return pixelHits(_mm_cmpeq_epi8(load(p), c.v[0]), _mm_cmpeq_epi8(load(p + 16), c.v[1]),
                         _mm_cmpeq_epi8(load(p + 32), c.v[2]));
    }
};

struct Near {
    Phased pixel[kMaxProbes];
    Phased limits;
    uint64_t operator()(const uint8_t* p, int q) const {
        const Phased& c = pixel[q];
        return pixelHits(within(load(p), c.v[0], limits.v[0]),
                         within(load(p + 16), c.v[1], limits.v[1]),
                         within(load(p + 32), c.v[2], limits.v[2]));
    }
};

// Hits of all probes over G steps of sixteen pixels from pixel k, a mask a
// step; the later probes are looked at only where the earlier ones hit.
template <int N, int G, typename Match>
bool stepHits(const Probe* probes, int32_t k, const Match& match, uint64_t (&h)[G]) {
    uint64_t any = 0;
#pragma GCC unroll 2
    for (int g = 0; g < G; ++g)
        any |= h[g] = match(probes[0].run + 3 * (k + g * kPixels), 0);
    for (int q = 1; q < N && any; ++q) {
        any = 0;
#pragma GCC unroll 2
        for (int g = 0; g < G; ++g)
            if (h[g])
                any |= h[g] &= match(probes[q].run + 3 * (k + g * kPixels), q);
    }
    return any != 0;
}

// Steps of sixteen pixels, the last one ending at the runs' end (it may look
// again at pixels already passed, which hold no hit).
template <int N, typename Match>
int32_t findFirst(const Probe* probes, int32_t count, const Match& match) {
    int32_t i = 0;
    for (; i + 2 * kPixels <= count; i += 2 * kPixels) {
        uint64_t h[2];
        if (stepHits<N>(probes, i, match, h))
            return h[0] ? i + __builtin_ctzll(h[0]) / 3 : i + kPixels + __builtin_ctzll(h[1]) / 3;
    }
    uint64_t h[1];
    for (; i + kPixels <= count; i += kPixels)
        if (stepHits<N>(probes, i, match, h))
            return i + __builtin_ctzll(h[0]) / 3;
    if (i < count) {
        const int32_t last = count - kPixels;
        if (stepHits<N>(probes, last, match, h))
            return last + __builtin_ctzll(h[0]) / 3;
    }
    return -1;
}

// The probe count as a constant, so that the loops over probes unroll.
template <typename Match>
int32_t dispatch(const Probe* probes, int n, int32_t count, const Match& match) {
    static_assert(kMaxProbes == 4);
    switch (n) {
    case 1:
        return findFirst<1>(probes, count, match);
    case 2:
        return findFirst<2>(probes, count, match);
    case 3:
        return findFirst<3>(probes, count, match);
    default:
        return findFirst<4>(probes, count, match);
    }
}

int32_t findEqualSse2(const Probe* probes, int n, int32_t count) {
    if (count < kPixels)
        return kScalar.findEqual(probes, n, count);
    Equal match;
    for (int q = 0; q < n; ++q)
        match.pixel[q] = Phased(probes[q].pixel);
    return dispatch(probes, n, count, match);
}

int32_t findNearSse2(const Probe* probes, int n, int32_t count, Limits limits) {
    if (count < kPixels)
        return kScalar.findNear(probes, n, count, limits);
    Near match;
    for (int q = 0; q < n; ++q)
        match.pixel[q] = Phased(probes[q].pixel);
    match.limits = Phased(limits.blue, limits.green, limits.red);
    return dispatch(probes, n, count, match);
}

// Any byte beyond its limit, over one step of both runs.
__m128i overStep(const uint8_t* a, const uint8_t* b, const Phased& l) {
    __m128i over = _mm_setzero_si128();
    for (int k = 0; k < 3; ++k)
        over =
            _mm_or_si128(over, _mm_subs_epu8(absDiff(load(a + 16 * k), load(b + 16 * k)), l.v[k]));
    return over;
}

bool allNearSse2(const uint8_t* a, const uint8_t* b, int32_t count, Limits limits) {
    if (count < kPixels)
        return kScalar.allNear(a, b, count, limits);
    const Phased l(limits.blue, limits.green, limits.red);
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + kPixels <= count; i += kPixels)
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(overStep(a + 3 * i, b + 3 * i, l), zero)) != 0xFFFF)
            return false;
    if (i < count) {
        const int32_t last = 3 * (count - kPixels);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(overStep(a + last, b + last, l), zero)) != 0xFFFF)
            return false;
    }
    return true;
}

} // namespace

const Kernels kSse2 = {"sse2", findEqualSse2, findNearSse2, allNearSse2};

} // namespace huetap::scan

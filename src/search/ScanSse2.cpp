// SSE2 kernels (the x86-64 baseline). They work on the raw bytes of the runs,
// 48 bytes (16 pixels, three vectors) a step; see ScanBytes.h.
#include "ScanBytes.h"
#include "ScanKernels.h"

#include <emmintrin.h>

namespace huetap::scan {

namespace {

constexpr int kPixels = 16;                          // pixels per step
constexpr uint64_t kPixelStarts = EveryThird(0, 45); // of the 48 bytes

// A byte pattern of period 3 over 48 bytes, as three vectors. Vector k
// starts at byte 16k, of channel k.
struct Phased {
    __m128i v[3];
    Phased() = default;
    explicit Phased(const uint8_t (&b)[3]) {
        const Cycle c = CycleOf(b);
        const auto w0 = static_cast<int64_t>(c.w[0]), w1 = static_cast<int64_t>(c.w[1]),
                   w2 = static_cast<int64_t>(c.w[2]);
        v[0] = _mm_set_epi64x(w1, w0);
        v[1] = _mm_set_epi64x(w0, w2);
        v[2] = _mm_set_epi64x(w2, w1);
    }
    // From a pattern laid out over 96 bytes, aligned; the first 48 are used.
    explicit Phased(const uint8_t (&p)[96]) {
        for (int k = 0; k < 3; ++k)
            v[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    }
};

__m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bit 3i set when pixel i passes, from the byte marks of the 48 bytes.
template <bool Failures> uint64_t pixelHits(__m128i m0, __m128i m1, __m128i m2) {
    const uint64_t m = static_cast<uint64_t>(_mm_movemask_epi8(m0)) |
                       (static_cast<uint64_t>(_mm_movemask_epi8(m1)) << 16) |
                       (static_cast<uint64_t>(_mm_movemask_epi8(m2)) << 32);
    return AllThree<Failures>(m) & kPixelStarts;
}

__m128i absDiff(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

// Marks the bytes that equal probe q's pixel.
struct Equal {
    Phased pixel[kMaxProbes];
    uint64_t operator()(const uint8_t* p, int q) const {
        const Phased& c = pixel[q];
        return pixelHits<false>(_mm_cmpeq_epi8(load(p), c.v[0]),
                                _mm_cmpeq_epi8(load(p + 16), c.v[1]),
                                _mm_cmpeq_epi8(load(p + 32), c.v[2]));
    }
};

// Marks the bytes that lie outside probe q's limits.
struct Near {
    Phased high[kMaxProbes], width[kMaxProbes];
    __m128i outside(const uint8_t* p, int q, int k) const {
        return _mm_cmpgt_epi8(_mm_sub_epi8(high[q].v[k], load(p + 16 * k)), width[q].v[k]);
    }
    uint64_t operator()(const uint8_t* p, int q) const {
        return pixelHits<true>(outside(p, q, 0), outside(p, q, 1), outside(p, q, 2));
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
        match.pixel[q] = Phased(ExactBytes(probes[q].pixel).compare);
    return dispatch(probes, n, count, match);
}

int32_t findNearSse2(const Probe* probes, int n, int32_t count, Limits limits) {
    if (count < kPixels)
        return kScalar.findNear(probes, n, count, limits);
    Near match;
    for (int q = 0; q < n; ++q) {
        const CompareBytes b = NearBytes(probes[q].pixel, limits);
        match.high[q] = Phased(b.compare);
        match.width[q] = Phased(b.width);
    }
    return dispatch(probes, n, count, match);
}

int32_t findColorSse2(const ColorProbe& probe, const uint8_t* run, int32_t count) {
    if (count < kPixels)
        return kScalar.findColor(probe, run, count);
    const Probe p{run, probe.pixel};
    if (probe.near) {
        Near match;
        match.high[0] = Phased(probe.compare);
        match.width[0] = Phased(probe.width);
        return findFirst<1>(&p, count, match);
    }
    Equal match;
    match.pixel[0] = Phased(probe.compare);
    return findFirst<1>(&p, count, match);
}

// 4-byte pixels: four a vector, a pixel passes when none of its bytes lies
// outside its bounds (the fourth never does), four vectors a step.
struct Color4 {
    __m128i high, width;
    explicit Color4(const ColorProbe& probe)
        : high(_mm_set1_epi32(static_cast<int32_t>(probe.high4))),
          width(_mm_set1_epi32(static_cast<int32_t>(probe.width4))) {}
    // All ones in the lanes of the pixels that pass.
    __m128i passes(const uint8_t* p) const {
        const __m128i out = _mm_cmpgt_epi8(_mm_sub_epi8(high, load(p)), width);
        return _mm_cmpeq_epi32(out, _mm_setzero_si128());
    }
    int hits(const uint8_t* p) const { return _mm_movemask_ps(_mm_castsi128_ps(passes(p))); }
};

int32_t findColor4Sse2(const ColorProbe& probe, const uint8_t* run, int32_t count) {
    const Color4 c(probe);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8_t* p = run + 4 * i;
        const __m128i any = _mm_or_si128(_mm_or_si128(c.passes(p), c.passes(p + 16)),
                                         _mm_or_si128(c.passes(p + 32), c.passes(p + 48)));
        if (_mm_movemask_epi8(any) != 0)
            break; // the hit is among these sixteen
    }
    for (; i + 4 <= count; i += 4)
        if (const int m = c.hits(run + 4 * i))
            return i + __builtin_ctz(static_cast<unsigned>(m));
    const int32_t rest = kScalar.findColor4(probe, run + 4 * i, count - i);
    return rest < 0 ? -1 : i + rest;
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
    const Phased l({limits.blue, limits.green, limits.red});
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

// Boxes of all runs in one step: a byte's distance above the low bound of
// its box, past the box's width, is left by a saturating subtraction; a
// pixel passes where that leaves nothing in any run.
template <int N> struct Boxes {
    Phased low[N], width[N];
    explicit Boxes(const BoxProbe& b) {
        for (int q = 0; q < N; ++q)
            low[q] = Phased(b.lows[q]), width[q] = Phased(b.widths[q]);
    }
    __m128i beyond(const uint8_t* p, int q, int k) const {
        return _mm_subs_epu8(_mm_sub_epi8(load(p), low[q].v[k]), width[q].v[k]);
    }
    // Runs q0 to q1 - 1.
    uint64_t hits(const uint8_t* const* runs, int32_t off, int q0, int q1) const {
        __m128i pass[3];
        for (int k = 0; k < 3; ++k) {
            __m128i out = beyond(runs[q0] + off + 16 * k, q0, k);
#pragma GCC unroll 4
            for (int q = q0 + 1; q < q1; ++q)
                out = _mm_or_si128(out, beyond(runs[q] + off + 16 * k, q, k));
            pass[k] = _mm_cmpeq_epi8(out, _mm_setzero_si128());
        }
        return pixelHits<false>(pass[0], pass[1], pass[2]);
    }
    // Two runs in every step; where they leave a hit, the others.
    uint64_t operator()(const uint8_t* const* runs, int32_t off) const {
        constexpr int first = N < 2 ? N : 2;
        const uint64_t h = hits(runs, off, 0, first);
        return N > first && h ? h & hits(runs, off, first, N) : h;
    }
};

template <int N> int32_t scanBoxes(const BoxProbe& b, const uint8_t* const* runs, int32_t count) {
    const Boxes<N> boxes(b);
    int32_t i = 0;
    for (; i + kPixels <= count; i += kPixels)
        if (const uint64_t h = boxes(runs, 3 * i))
            return i + __builtin_ctzll(h) / 3;
    if (i == count)
        return -1;
    const int32_t last = count - kPixels;
    if (const uint64_t h = boxes(runs, 3 * last))
        return last + __builtin_ctzll(h) / 3;
    return -1;
}

int32_t findBoxesSse2(const BoxProbe& b, const uint8_t* const* runs, int32_t count) {
    static_assert(kMaxProbes == 4);
    if (count < kPixels)
        return kScalar.findBoxes(b, runs, count);
    switch (b.n) {
    case 1:
        return scanBoxes<1>(b, runs, count);
    case 2:
        return scanBoxes<2>(b, runs, count);
    case 3:
        return scanBoxes<3>(b, runs, count);
    default:
        return scanBoxes<4>(b, runs, count);
    }
}

} // namespace

const Kernels kSse2 = {"sse2",         findEqualSse2, findNearSse2, findColorSse2,
                       findColor4Sse2, allNearSse2,   findBoxesSse2};

} // namespace huetap::scan

// AVX2 kernels, compiled for AVX2 (and BMI2 for mask arithmetic) by function
// attribute and called only where the processor has both.
//
// The searches with probes gather eight pixels (24 bytes) into eight 32-bit
// lanes with a zero top byte, then compare whole lanes. The single-colour
// search compares the raw bytes instead, in windows of 21 pixels (63 bytes,
// read as two vectors); see ScanBytes.h. The compare of two runs works on the
// bytes, 32 pixels (96 bytes) a step.
#include "ScanBytes.h"
#include "ScanKernels.h"

#include <immintrin.h>

#define HUETAP_AVX2 __attribute__((target("avx2,bmi,bmi2")))
// For the pieces of the inner loops, which must not become calls.
#define HUETAP_AVX2_INLINE inline __attribute__((target("avx2,bmi,bmi2"), always_inline))

namespace huetap::scan {

namespace {

constexpr int32_t kGroup = 8; // pixels per gathered vector

// Lane dwords of a 32-byte load: 0-3 (bytes 0-15) and 3-6 (bytes 12-27), so
// that each 128-bit half holds four whole pixels in its first 12 bytes.
HUETAP_AVX2 __m256i headOrder() {
    return _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
}
// The same for the 24 bytes at the end of a 32-byte load (bytes 8-31).
HUETAP_AVX2 __m256i tailOrder() {
    return _mm256_setr_epi32(2, 3, 4, 5, 5, 6, 7, 7);
}

HUETAP_AVX2 __m256i spreadOrder() {
    const char z = -128; // pshufb: zero this byte
    return _mm256_setr_epi8(0, 1, 2, z, 3, 4, 5, z, 6, 7, 8, z, 9, 10, 11, z, //
                            0, 1, 2, z, 3, 4, 5, z, 6, 7, 8, z, 9, 10, 11, z);
}

// Gathers the eight pixels (24 bytes) at p through one 32-byte load, which
// either starts at p or, for the last pixels of a run, ends 8 bytes after
// them (Tail).
template <bool Tail> struct Gather {
    __m256i order, spread;
    HUETAP_AVX2 Gather() : order(Tail ? tailOrder() : headOrder()), spread(spreadOrder()) {}
    HUETAP_AVX2 __m256i at(const uint8_t* p) const {
        const uint8_t* from = Tail ? p + 24 - 32 : p;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        return _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(v, order), spread);
    }
};

HUETAP_AVX2 int laneMask(__m256i hits) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(hits));
}

HUETAP_AVX2 __m256i absDiff(__m256i a, __m256i b) {
    return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

struct Equal {
    __m256i pixel[kMaxProbes];
    HUETAP_AVX2 __m256i operator()(__m256i v, int q) const {
        return _mm256_cmpeq_epi32(v, pixel[q]);
    }
};

// Marks the bytes outside the limits (ScanBytes.h), then the lanes without
// such a byte. The zero top byte of a lane passes: its bounds are 0 and 0.
struct Near {
    __m256i high[kMaxProbes], width[kMaxProbes];
    HUETAP_AVX2 __m256i operator()(__m256i v, int q) const {
        const __m256i out = _mm256_cmpgt_epi8(_mm256_sub_epi8(high[q], v), width[q]);
        return _mm256_cmpeq_epi32(out, _mm256_setzero_si256());
    }
};

// Lane hits of all probes for G groups of eight pixels, the first at byte
// `off` of the runs, as 8 bits a group; later probes only where earlier hit.
template <int N, int G, typename Gather, typename Match>
HUETAP_AVX2 uint32_t groupHits(const Probe* probes, int32_t off, const Gather& g,
                               const Match& match) {
    __m256i h[G];
    __m256i any = _mm256_setzero_si256();
#pragma GCC unroll 4
    for (int k = 0; k < G; ++k) {
        h[k] = match(g.at(probes[0].run + off + 24 * k), 0);
        any = _mm256_or_si256(any, h[k]);
    }
#pragma GCC unroll 4
    for (int q = 1; q < N; ++q) {
        if (_mm256_testz_si256(any, any))
            return 0;
        any = _mm256_setzero_si256();
#pragma GCC unroll 4
        for (int k = 0; k < G; ++k) {
            h[k] = _mm256_and_si256(h[k], match(g.at(probes[q].run + off + 24 * k), q));
            any = _mm256_or_si256(any, h[k]);
        }
    }
    if (_mm256_testz_si256(any, any))
        return 0;
    uint32_t m = 0;
#pragma GCC unroll 4
    for (int k = 0; k < G; ++k)
        m |= static_cast<uint32_t>(laneMask(h[k])) << (8 * k);
    return m;
}

// Four groups (32 pixels) a step while their loads stay inside the runs, then
// single groups. The rest (at most ten pixels) is covered by the group that
// ends at the runs' end and, when that leaves a gap, by the group that
// follows the last one done; both may look again at pixels already passed,
// which hold no hit.
template <int N, typename Match>
HUETAP_AVX2 int32_t findFirst(const Probe* probes, int32_t count, const Match& match) {
    const Gather<false> g;
    const Gather<true> t;
    const int32_t bytes = 3 * count;
    int32_t i = 0;
    for (; 3 * i + 3 * 3 * kGroup + 32 <= bytes; i += 4 * kGroup) {
        if (const uint32_t m = groupHits<N, 4>(probes, 3 * i, g, match))
            return i + __builtin_ctz(m);
    }
    for (; 3 * i + 32 <= bytes; i += kGroup) {
        if (const uint32_t m = groupHits<N, 1>(probes, 3 * i, g, match))
            return i + __builtin_ctz(m);
    }
    if (i == count)
        return -1;
    // Here i >= 8, so a group ending at i + 8 starts its load inside the runs.
    if (count - i > kGroup) {
        if (const uint32_t m = groupHits<N, 1>(probes, 3 * i, t, match))
            return i + __builtin_ctz(m);
    }
    if (const uint32_t m = groupHits<N, 1>(probes, bytes - 3 * kGroup, t, match))
        return count - kGroup + __builtin_ctz(m);
    return -1;
}

// The probe count as a constant, so that the loops over probes unroll.
template <typename Match>
HUETAP_AVX2 int32_t dispatch(const Probe* probes, int n, int32_t count, const Match& match) {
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

// A run too short for one 32-byte load is left to the plain kernels.
constexpr bool tooShort(int32_t count) {
    return 3 * count < 32;
}

HUETAP_AVX2 int32_t findEqualAvx2(const Probe* probes, int n, int32_t count) {
    if (tooShort(count))
        return kScalar.findEqual(probes, n, count);
    Equal match;
    for (int q = 0; q < n; ++q)
        match.pixel[q] = _mm256_set1_epi32(static_cast<int32_t>(probes[q].pixel));
    return dispatch(probes, n, count, match);
}

HUETAP_AVX2 int32_t findNearAvx2(const Probe* probes, int n, int32_t count, Limits limits) {
    if (tooShort(count))
        return kScalar.findNear(probes, n, count, limits);
    const __m256i l = _mm256_set1_epi32(limits.blue | (limits.green << 8) | (limits.red << 16));
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    Near match;
    for (int q = 0; q < n; ++q) {
        const __m256i c = _mm256_set1_epi32(static_cast<int32_t>(probes[q].pixel & 0xFFFFFF));
        const __m256i high = _mm256_adds_epu8(c, l), low = _mm256_subs_epu8(c, l);
        match.high[q] = _mm256_xor_si256(high, top);
        match.width[q] = _mm256_xor_si256(_mm256_sub_epi8(high, low), top);
    }
    return dispatch(probes, n, count, match);
}

// The single-colour search. A window is 21 pixels, 63 bytes, read as two
// vectors at its start and 32 bytes on; the byte marks of both make a 64-bit
// mask with pixel i at bits 3i to 3i + 2. The last window of a run is read
// from one byte before its first pixel, so that it ends at the run's end.
constexpr int32_t kWindow = 21; // pixels
constexpr uint64_t kStarts = EveryThird(0, 60);
constexpr uint64_t kLastStarts = EveryThird(1, 61);

HUETAP_AVX2_INLINE __m256i loadRun(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

HUETAP_AVX2_INLINE __m256i loadPattern(const uint8_t (&pattern)[96], int at) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(pattern + at));
}

HUETAP_AVX2_INLINE uint64_t byteMarks(__m256i v) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

// The compare of one colour as vectors of its patterns whose first byte is of
// channel r: bytes 0, 64 and 32 of the patterns laid out over 96 bytes.
struct ColorCompare {
    __m256i compare[3], width[3];
    bool near;
    HUETAP_AVX2 explicit ColorCompare(const ColorProbe& probe) : near(probe.near) {
        for (int r = 0; r < 3; ++r) {
            const int at = (3 - r) % 3 * 32;
            compare[r] = loadPattern(probe.compare, at);
            width[r] = loadPattern(probe.width, at);
        }
    }
};

// Marks of the 32 bytes at p, whose first is of channel r: the bytes that
// equal the colour's or, tolerant, those outside its limits.
template <bool Tolerant>
HUETAP_AVX2_INLINE uint64_t marks(const uint8_t* p, int r, const ColorCompare& c) {
    if constexpr (Tolerant)
        return byteMarks(_mm256_cmpgt_epi8(_mm256_sub_epi8(c.compare[r], loadRun(p)), c.width[r]));
    else
        return byteMarks(_mm256_cmpeq_epi8(loadRun(p), c.compare[r]));
}

// Bit 3i (3i + 1 in the last window; a third of either is i) set where
// pixel i of the window at p matches.
template <bool Tolerant>
HUETAP_AVX2_INLINE uint64_t windowMarks(const uint8_t* p, const ColorCompare& c) {
    return marks<Tolerant>(p, 0, c) | (marks<Tolerant>(p + 32, 2, c) << 32);
}

template <bool Tolerant, bool Last>
HUETAP_AVX2_INLINE uint64_t windowHits(const uint8_t* p, const ColorCompare& c) {
    if constexpr (Last)
        return kLastStarts & AllThree<Tolerant>(marks<Tolerant>(p - 1, 2, c) |
                                                (marks<Tolerant>(p + 31, 1, c) << 32));
    else
        return kStarts & AllThree<Tolerant>(windowMarks<Tolerant>(p, c));
}

// Three windows a step, then single ones, while their reads (64 bytes) stay
// inside the run; then the last window, which may look again at pixels
// already passed, which hold no hit. The run is longer than one window.
template <bool Tolerant>
HUETAP_AVX2 int32_t scanColor(const uint8_t* run, int32_t count, const ColorCompare& c) {
    int32_t i = 0;
    // Whether a step holds a hit, asked once for its three windows; the
    // single windows below find it.
    for (; i + 3 * kWindow < count; i += 3 * kWindow) {
        const uint8_t* p = run + 3 * i;
        const uint64_t clear = ClearFields<Tolerant>(windowMarks<Tolerant>(p, c), kStarts) |
                               ClearFields<Tolerant>(windowMarks<Tolerant>(p + 63, c), kStarts) |
                               ClearFields<Tolerant>(windowMarks<Tolerant>(p + 126, c), kStarts);
        if (clear & (kStarts << 2))
            break;
    }
    for (; i + kWindow < count; i += kWindow)
        if (const uint64_t h = windowHits<Tolerant, false>(run + 3 * i, c))
            return i + __builtin_ctzll(h) / 3;
    if (i == count)
        return -1;
    const int32_t last = count - kWindow;
    if (const uint64_t h = windowHits<Tolerant, true>(run + 3 * last, c))
        return last + __builtin_ctzll(h) / 3;
    return -1;
}

HUETAP_AVX2 int32_t findColorAvx2(const ColorProbe& probe, const uint8_t* run, int32_t count) {
    if (count <= kWindow)
        return kSse2.findColor(probe, run, count);
    const ColorCompare c(probe);
    return c.near ? scanColor<true>(run, count, c) : scanColor<false>(run, count, c);
}

// The boxes of up to four runs in one window: the marks of the bytes outside
// their box (ScanBytes.h) of all runs, or-ed before one mask is taken.
template <int N> struct BoxCompare {
    __m256i high[N][3], span[N][3];
    HUETAP_AVX2 explicit BoxCompare(const BoxProbe& b) {
        for (int r = 0; r < 3; ++r) {
            const int at = (3 - r) % 3 * 32;
#pragma GCC unroll 4
            for (int q = 0; q < N; ++q) {
                high[q][r] = loadPattern(b.highs[q], at);
                span[q][r] = loadPattern(b.spans[q], at);
            }
        }
    }
    HUETAP_AVX2_INLINE __m256i outside(const uint8_t* p, int q, int r) const {
        return _mm256_cmpgt_epi8(_mm256_sub_epi8(high[q][r], loadRun(p)), span[q][r]);
    }
};

// Runs Q0 to Q1 - 1.
template <int Q0, int Q1, int N>
HUETAP_AVX2_INLINE uint64_t boxMarks(const uint8_t* const* runs, int32_t off, int r,
                                     const BoxCompare<N>& c) {
    __m256i out = c.outside(runs[Q0] + off, Q0, r);
#pragma GCC unroll 4
    for (int q = Q0 + 1; q < Q1; ++q)
        out = _mm256_or_si256(out, c.outside(runs[q] + off, q, r));
    return byteMarks(out);
}

// As windowHits, over the boxes of runs Q0 to Q1 - 1.
template <int Q0, int Q1, bool Last, int N>
HUETAP_AVX2_INLINE uint64_t boxHits(const uint8_t* const* runs, int32_t off,
                                    const BoxCompare<N>& c) {
    if constexpr (Last)
        return kLastStarts & AllThree<true>(boxMarks<Q0, Q1>(runs, off - 1, 2, c) |
                                            (boxMarks<Q0, Q1>(runs, off + 31, 1, c) << 32));
    else
        return kStarts & AllThree<true>(boxMarks<Q0, Q1>(runs, off, 0, c) |
                                        (boxMarks<Q0, Q1>(runs, off + 32, 2, c) << 32));
}

// Two runs are tested in every window; where they leave a hit, the others.
constexpr int kFirstRuns = 2;

template <bool Last, int N>
HUETAP_AVX2_INLINE uint64_t allBoxHits(const uint8_t* const* runs, int32_t off,
                                       const BoxCompare<N>& c) {
    constexpr int first = N < kFirstRuns ? N : kFirstRuns;
    const uint64_t h = boxHits<0, first, Last>(runs, off, c);
    if constexpr (N > first)
        return h ? h & boxHits<first, N, Last>(runs, off, c) : 0;
    return h;
}

// The steps of scanColor.
template <int N>
HUETAP_AVX2 int32_t scanBoxes(const uint8_t* const* from, int32_t count, const BoxCompare<N>& c) {
    constexpr int first = N < kFirstRuns ? N : kFirstRuns;
    const uint8_t* runs[N];
#pragma GCC unroll 4
    for (int q = 0; q < N; ++q)
        runs[q] = from[q];
    int32_t i = 0;
    for (; i + 3 * kWindow < count; i += 3 * kWindow) {
        // Three plain variables: an array of them is packed into vectors
        // by the compiler, which costs more than the scalar steps.
        uint64_t h0 = boxHits<0, first, false>(runs, 3 * i, c);
        uint64_t h1 = boxHits<0, first, false>(runs, 3 * (i + kWindow), c);
        uint64_t h2 = boxHits<0, first, false>(runs, 3 * (i + 2 * kWindow), c);
        if ((h0 | h1 | h2) == 0)
            continue;
        if constexpr (N > first) {
            if (h0)
                h0 &= boxHits<first, N, false>(runs, 3 * i, c);
            if (h1)
                h1 &= boxHits<first, N, false>(runs, 3 * (i + kWindow), c);
            if (h2)
                h2 &= boxHits<first, N, false>(runs, 3 * (i + 2 * kWindow), c);
        }
        if (h0 | h1 | h2) {
            const int32_t at = h0 ? 0 : h1 ? kWindow : 2 * kWindow;
            return i + at + __builtin_ctzll(h0 ? h0 : h1 ? h1 : h2) / 3;
        }
    }
    for (; i + kWindow < count; i += kWindow)
        if (const uint64_t h = allBoxHits<false>(runs, 3 * i, c))
            return i + __builtin_ctzll(h) / 3;
    if (i == count)
        return -1;
    const int32_t last = count - kWindow;
    if (const uint64_t h = allBoxHits<true>(runs, 3 * last, c))
        return last + __builtin_ctzll(h) / 3;
    return -1;
}

HUETAP_AVX2 int32_t findBoxesAvx2(const BoxProbe& b, const uint8_t* const* runs, int32_t count) {
    static_assert(kMaxProbes == 4);
    if (count <= kWindow)
        return kSse2.findBoxes(b, runs, count);
    switch (b.n) {
    case 1:
        return scanBoxes<1>(runs, count, BoxCompare<1>(b));
    case 2:
        return scanBoxes<2>(runs, count, BoxCompare<2>(b));
    case 3:
        return scanBoxes<3>(runs, count, BoxCompare<3>(b));
    default:
        return scanBoxes<4>(runs, count, BoxCompare<4>(b));
    }
}

// 4-byte pixels: eight a vector. A lane of the marks of failing bytes is zero
// where its pixel passes, so the unsigned minimum of four vectors' marks has
// a zero lane where any of them has: one test for 32 pixels.
struct Color4 {
    __m256i high, width;
    HUETAP_AVX2 explicit Color4(const ColorProbe& probe)
        : high(_mm256_set1_epi32(static_cast<int32_t>(probe.high4))),
          width(_mm256_set1_epi32(static_cast<int32_t>(probe.width4))) {}
    HUETAP_AVX2_INLINE __m256i fails(const uint8_t* p) const {
        return _mm256_cmpgt_epi8(_mm256_sub_epi8(high, loadRun(p)), width);
    }
    HUETAP_AVX2_INLINE __m256i passes(const uint8_t* p) const {
        return _mm256_cmpeq_epi32(fails(p), _mm256_setzero_si256());
    }
};

HUETAP_AVX2 int32_t findColor4Avx2(const ColorProbe& probe, const uint8_t* run, int32_t count) {
    const Color4 c(probe);
    int32_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const uint8_t* p = run + 4 * i;
        const __m256i least = _mm256_min_epu32(_mm256_min_epu32(c.fails(p), c.fails(p + 32)),
                                               _mm256_min_epu32(c.fails(p + 64), c.fails(p + 96)));
        if (laneMask(_mm256_cmpeq_epi32(least, _mm256_setzero_si256())) != 0)
            break; // the hit is among these 32
    }
    for (; i + 8 <= count; i += 8)
        if (const int m = laneMask(c.passes(run + 4 * i)))
            return i + __builtin_ctz(static_cast<unsigned>(m));
    const int32_t rest = kSse2.findColor4(probe, run + 4 * i, count - i);
    return rest < 0 ? -1 : i + rest;
}

// The limits repeated over 96 bytes (32 pixels), as three vectors.
struct Phased {
    __m256i v[3];
    HUETAP_AVX2 explicit Phased(Limits l) {
        alignas(32) uint8_t bytes[96];
        const uint8_t cycle[3] = {l.blue, l.green, l.red};
        for (int i = 0; i < 96; ++i)
            bytes[i] = cycle[i % 3];
        for (int k = 0; k < 3; ++k)
            v[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes + 32 * k));
    }
};

HUETAP_AVX2 bool stepNear(const uint8_t* a, const uint8_t* b, const Phased& l) {
    __m256i over = _mm256_setzero_si256();
    for (int k = 0; k < 3; ++k) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32 * k));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32 * k));
        over = _mm256_or_si256(over, _mm256_subs_epu8(absDiff(va, vb), l.v[k]));
    }
    return _mm256_testz_si256(over, over);
}

HUETAP_AVX2 bool allNearAvx2(const uint8_t* a, const uint8_t* b, int32_t count, Limits limits) {
    constexpr int32_t kStep = 32;
    if (count < kStep)
        return kSse2.allNear(a, b, count, limits);
    const Phased l(limits);
    int32_t i = 0;
    for (; i + kStep <= count; i += kStep)
        if (!stepNear(a + 3 * i, b + 3 * i, l))
            return false;
    const int32_t last = 3 * (count - kStep);
    return i == count || stepNear(a + last, b + last, l);
}

} // namespace

const Kernels kAvx2 = {"avx2",         findEqualAvx2, findNearAvx2, findColorAvx2,
                       findColor4Avx2, allNearAvx2,   findBoxesAvx2};
// The AVX-512 path: these kernels, with the sieve of ScanAvx512.cpp for the boxes.
const Kernels kAvx512 = {"avx512",       findEqualAvx2, findNearAvx2,   findColorAvx2,
                         findColor4Avx2, allNearAvx2,   FindBoxesAvx512};

} // namespace huetap::scan

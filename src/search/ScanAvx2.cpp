// AVX2 kernels, compiled for AVX2 by function attribute and called only
// where the processor has it. The searches gather eight pixels (24 bytes)
// into eight 32-bit lanes with a zero top byte, then compare whole lanes.
// The compare of two runs works on the bytes, 32 pixels (96 bytes) a step.
#include "ScanKernels.h"

#include <immintrin.h>

#define HUETAP_AVX2 __attribute__((target("avx2")))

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

// |v - c| <= l per byte is c - l <= v <= c + l, saturated at 0 and 255.
struct Near {
    __m256i low[kMaxProbes], high[kMaxProbes];
    HUETAP_AVX2 __m256i operator()(__m256i v, int q) const {
        const __m256i out =
            _mm256_or_si256(_mm256_subs_epu8(low[q], v), _mm256_subs_epu8(v, high[q]));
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
    Near match;
    for (int q = 0; q < n; ++q) {
        const __m256i c = _mm256_set1_epi32(static_cast<int32_t>(probes[q].pixel));
        match.low[q] = _mm256_subs_epu8(c, l);
        match.high[q] = _mm256_adds_epu8(c, l);
    }
    return dispatch(probes, n, count, match);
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

const Kernels kAvx2 = {"avx2", findEqualAvx2, findNearAvx2, allNearAvx2};

} // namespace huetap::scan

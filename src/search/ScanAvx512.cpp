// The search for several boxes at once in AVX-512 (BW), compiled by function
// attribute and called only where the processor has it; the path's other
// kernels are the AVX2 ones.
//
// A window is 21 pixels, 63 bytes, read as one 64-byte vector whose last byte
// plays no part; one compare marks its failing bytes straight into a 64-bit
// mask (ScanBytes.h), pixel i at bits 3i to 3i + 2. Every window starts at a
// pixel, so one pattern serves them all.
//
// The first run's windows are sieved a stretch at a time, and only where it
// leaves a hit are the other runs tested, in order. Testing two runs in every
// window costs twice the compares of one, while the first alone leaves a hit
// in a few windows in a hundred; and nothing in the sieve branches on the
// pixels, so that it streams like the single-colour search: the marks go to
// a slot per window (a store whose place hangs on a hit holds up the loads
// behind it), the windows with a hit are found eight at a time and listed
// from their bits, and a branch is taken only where all boxes hold.
#include "ScanBytes.h"
#include "ScanKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#define HUETAP_AVX512 __attribute__((target("avx512f,avx512bw,bmi,bmi2")))
#define HUETAP_AVX512_INLINE                                                                       \
    inline __attribute__((target("avx512f,avx512bw,bmi,bmi2"), always_inline))

namespace huetap::scan {

namespace {

constexpr int32_t kWindow = 21;      // pixels
constexpr int32_t kWindowReach = 22; // pixels that a window's read touches
constexpr uint64_t kStarts = EveryThird(0, 60);
constexpr int32_t kStretch = 256; // windows, at most

template <int N> struct Boxes {
    __m512i high[N], span[N];
    HUETAP_AVX512 explicit Boxes(const BoxProbe& b) {
#pragma GCC unroll 4
        for (int q = 0; q < N; ++q) {
            high[q] = _mm512_loadu_si512(b.highs[q]);
            span[q] = _mm512_loadu_si512(b.spans[q]);
        }
    }
    // Marks of the bytes of the window at p outside box q.
    HUETAP_AVX512_INLINE uint64_t fails(const uint8_t* p, int q) const {
        return _mm512_cmpgt_epi8_mask(_mm512_sub_epi8(high[q], _mm512_loadu_si512(p)), span[q]);
    }
};

// Bits of the 64 windows whose marks leave a pixel passing (ClearFields).
HUETAP_AVX512_INLINE uint64_t windowsWithHits(const uint64_t* marks) {
    const __m512i starts = _mm512_set1_epi64(static_cast<int64_t>(kStarts));
    const __m512i tops = _mm512_set1_epi64(static_cast<int64_t>(kStarts << 2));
    uint64_t bits = 0;
#pragma GCC unroll 8
    for (int w = 0; w < 64; w += 8) {
        const __m512i m = _mm512_load_si512(marks + w);
        // (m - starts) & ~m & tops, as one bitwise function of three
        const __m512i clear = _mm512_ternarylogic_epi64(m, _mm512_sub_epi64(m, starts), tops, 0x08);
        bits |= static_cast<uint64_t>(_mm512_test_epi64_mask(clear, clear)) << w;
    }
    return bits;
}

// Writes the places of the set bits of `bits`, plus `base`, to `list` and
// gives their number; the first eight without a branch on it, so that list
// holds eight places more than it keeps.
HUETAP_AVX512_INLINE int32_t listBits(uint64_t bits, int32_t base, uint16_t* list) {
    const auto n = static_cast<int32_t>(__builtin_popcountll(bits));
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        list[k] = static_cast<uint16_t>(base + static_cast<int32_t>(_tzcnt_u64(bits)));
        bits = _blsr_u64(bits);
    }
    for (int32_t k = 8; k < n; ++k) {
        list[k] = static_cast<uint16_t>(base + static_cast<int32_t>(_tzcnt_u64(bits)));
        bits = _blsr_u64(bits);
    }
    return n;
}

// The first hit of all boxes among `windows` windows from pixel i, whose
// reads all stay inside the runs, or -1.
template <int N>
HUETAP_AVX512_INLINE int32_t sieve(const uint8_t* const* runs, int32_t i, int32_t windows,
                                   const Boxes<N>& c) {
    alignas(64) uint64_t marks[kStretch];
    uint16_t listed[kStretch + 8];
    const uint8_t* p = runs[0] + 3 * static_cast<ptrdiff_t>(i);
#pragma GCC unroll 4
    for (int32_t w = 0; w < windows; ++w, p += 3 * kWindow)
        marks[w] = c.fails(p, 0);
    for (int32_t w = windows; w % 64 != 0; ++w)
        marks[w] = ~uint64_t{0}; // every byte fails
    int32_t n = 0;
    for (int32_t w = 0; w < windows; w += 64)
        n += listBits(windowsWithHits(marks + w), w, listed + n);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t at = i + listed[k] * kWindow;
        const ptrdiff_t off = 3 * static_cast<ptrdiff_t>(at);
        uint64_t h =
            kStarts & AllThree<true>(marks[listed[k]] | (N > 1 ? c.fails(runs[1] + off, 1) : 0));
#pragma GCC unroll 4
        for (int q = 2; q < N; ++q)
            h = h ? h & AllThree<true>(c.fails(runs[q] + off, q)) : 0;
        if (h)
            return at + __builtin_ctzll(h) / 3;
    }
    return -1;
}

// Stretches grow from a few windows to kStretch: a call ends at a hit, which
// the full compare may reject, and the next call goes on from the pixel after
// it, so a call wastes at most the rest of its stretch. The last pixels (too
// few for a window's read) are left to the AVX2 kernel.
template <int N>
HUETAP_AVX512 int32_t scanBoxes(const BoxProbe& b, const uint8_t* const* from, int32_t count) {
    const Boxes<N> c(b);
    const uint8_t* runs[kMaxProbes];
#pragma GCC unroll 4
    for (int q = 0; q < N; ++q)
        runs[q] = from[q];
    int32_t i = 0;
    for (int32_t stretch = 8; i + kWindowReach <= count;
         stretch = std::min(2 * stretch, kStretch)) {
        const int32_t windows = std::min(stretch, (count - kWindowReach - i) / kWindow + 1);
        if (const int32_t k = sieve(runs, i, windows, c); k >= 0)
            return k;
        i += windows * kWindow;
    }
    if (i == count)
        return -1;
#pragma GCC unroll 4
    for (int q = 0; q < N; ++q)
        runs[q] += 3 * static_cast<ptrdiff_t>(i);
    const int32_t k = kAvx2.findBoxes(b, runs, count - i);
    return k < 0 ? -1 : i + k;
}

} // namespace

HUETAP_AVX512 int32_t FindBoxesAvx512(const BoxProbe& b, const uint8_t* const* runs,
                                      int32_t count) {
    static_assert(kMaxProbes == 4);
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

} // namespace huetap::scan

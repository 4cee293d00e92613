/*
 * Sums every byte of a buffer as fast as the processor allows, which gives the time that a search
 * visiting all of them can be held against. ReadAll hands a bitmap's bytes to ReadBytes, which
 * picks the AVX2 or the SSE2 loop; both return the same sum.
 */
#include "Peers.h"

#include <immintrin.h>

namespace huetap::bench {

namespace {

uint64_t sumTail(const uint8_t* p, size_t n) {
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += p[i];
    return sum;
}

// Four independent sums of absolute differences against zero, 128 bytes a
// round, so that only memory bandwidth limits the read.
__attribute__((target("avx2"))) uint64_t sumAvx2(const uint8_t* p, size_t n) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i a = zero, b = zero, c = zero, d = zero;
    size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        const auto* v = reinterpret_cast<const __m256i*>(p + i);
        // Against zero, the absolute differences are the bytes themselves, added in groups of
        // eight into 64-bit lanes. A step adds at most 8 * 255 = 2040 to a lane, so overflow is
        // out of reach.
        a = _mm256_add_epi64(a, _mm256_sad_epu8(_mm256_loadu_si256(v), zero));
        b = _mm256_add_epi64(b, _mm256_sad_epu8(_mm256_loadu_si256(v + 1), zero));
        c = _mm256_add_epi64(c, _mm256_sad_epu8(_mm256_loadu_si256(v + 2), zero));
        d = _mm256_add_epi64(d, _mm256_sad_epu8(_mm256_loadu_si256(v + 3), zero));
    }
    const __m256i s = _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(c, d));
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256((__m256i*)lanes, s);
    // Up to 127 bytes are left after the last full round and are added one by one.
    return lanes[0] + lanes[1] + lanes[2] + lanes[3] + sumTail(p + i, n - i);
}

uint64_t sumSse2(const uint8_t* p, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, b = zero, c = zero, d = zero;
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const auto* v = reinterpret_cast<const __m128i*>(p + i);
        a = _mm_add_epi64(a, _mm_sad_epu8(_mm_loadu_si128(v), zero));
        b = _mm_add_epi64(b, _mm_sad_epu8(_mm_loadu_si128(v + 1), zero));
        c = _mm_add_epi64(c, _mm_sad_epu8(_mm_loadu_si128(v + 2), zero));
        d = _mm_add_epi64(d, _mm_sad_epu8(_mm_loadu_si128(v + 3), zero));
    }
    const __m128i s = _mm_add_epi64(_mm_add_epi64(a, b), _mm_add_epi64(c, d));
    alignas(16) uint64_t lanes[2];
    _mm_store_si128((__m128i*)lanes, s);
    return lanes[0] + lanes[1] + sumTail(p + i, n - i);
}

} // namespace

uint64_t ReadBytes(const uint8_t* bytes, size_t count) {
    // The processor is asked once, on the first call. Running sumAvx2 without AVX2 support would
    // end in an illegal instruction.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? sumAvx2(bytes, count) : sumSse2(bytes, count);
}

uint64_t ReadAll(const TBDBitmapData& buf) {
    return ReadBytes(buf.Bits(), static_cast<size_t>(buf.Size()));
}

} // namespace huetap::bench

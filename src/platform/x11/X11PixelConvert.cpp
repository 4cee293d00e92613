#include "X11PixelConvert.h"

#include <X11/Xutil.h>

#include <bit>
#include <immintrin.h>

namespace huetap {

void convertRowScalar(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        dst[3 * i] = src[4 * i];
        dst[3 * i + 1] = src[4 * i + 1];
        dst[3 * i + 2] = src[4 * i + 2];
    }
}

// 16 pixels per round: four shuffles drop the fourth byte, three shifts and
// ors pack the 48 bytes into three full stores, so nothing past the row is
// written.
__attribute__((target("ssse3"))) void convertRowSsse3(const uint8_t* src, uint8_t* dst,
                                                      int32_t count) {
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8_t* s = src + 4 * i;
        const __m128i a =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), pack);
        const __m128i b =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)), pack);
        const __m128i c =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32)), pack);
        const __m128i d =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48)), pack);
        uint8_t* o = dst + 3 * i;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16),
                         _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32),
                         _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    convertRowScalar(src + 4 * i, dst + 3 * i, count - i);
}

// 8 pixels per round: the shuffle packs 12 bytes in each lane, the permute
// joins the lanes, and a 16-byte plus an 8-byte store write exactly 24 bytes.
__attribute__((target("avx2"))) void convertRowAvx2(const uint8_t* src, uint8_t* dst,
                                                    int32_t count) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, pack), join);
        uint8_t* o = dst + 3 * i;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), _mm256_extracti128_si256(packed, 1));
    }
    convertRowScalar(src + 4 * i, dst + 3 * i, count - i);
}

bool cpuHasSsse3() {
    return __builtin_cpu_supports("ssse3");
}
bool cpuHasAvx2() {
    return __builtin_cpu_supports("avx2");
}

ConvertRowFn bestConvertRow() {
    static const ConvertRowFn best = cpuHasAvx2()    ? convertRowAvx2
                                     : cpuHasSsse3() ? convertRowSsse3
                                                     : convertRowScalar;
    return best;
}

bool isBgrx(const XImage& image) {
    return image.format == ZPixmap && image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
           image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 && image.blue_mask == 0xFF &&
           (image.depth == 24 || image.depth == 32);
}

namespace {

// One colour channel of a pixel, scaled to 8 bits.
struct Channel {
    unsigned long mask;
    int shift;
    unsigned long max;

    explicit Channel(unsigned long m)
        : mask(m), shift(std::countr_zero(m)), max(m ? m >> std::countr_zero(m) : 0) {}
    uint8_t operator()(unsigned long pixel) const {
        return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
    }
};

} // namespace

bool decodeImage(XImage& image, uint8_t* topRow, ptrdiff_t rowStep, int pixelBytes) {
    const Channel red(image.red_mask), green(image.green_mask), blue(image.blue_mask);
    if (!red.max || !green.max || !blue.max)
        return false;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* out = topRow + y * rowStep;
        for (int x = 0; x < image.width; ++x) {
            const unsigned long p = XGetPixel(&image, x, y);
            uint8_t* o = out + static_cast<ptrdiff_t>(pixelBytes) * x;
            o[0] = blue(p);
            o[1] = green(p);
            o[2] = red(p);
        }
    }
    return true;
}

bool copyImage(XImage& image, uint8_t* topRow, ptrdiff_t rowStep) {
    if (!isBgrx(image))
        return decodeImage(image, topRow, rowStep, 3);
    const ConvertRowFn convert = bestConvertRow();
    const auto* src = reinterpret_cast<const uint8_t*>(image.data);
    for (int y = 0; y < image.height; ++y)
        convert(src + static_cast<ptrdiff_t>(y) * image.bytes_per_line, topRow + y * rowStep,
                image.width);
    return true;
}

} // namespace huetap

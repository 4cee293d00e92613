// Every search path (plain, SSE2, AVX2) against the plain reference loops on
// small buffers, images, tolerances and key colours drawn from the input.
// Pixels come from a palette of four colours of the input, so that exact and
// near hits are common; the image is often cut from the buffer itself.
#include "FuzzInput.h"
#include "SearchCheck.h"
#include "search/BitmapData.h"

#include <vector>

using namespace huetap;

namespace {

struct Palette {
    uint32_t colors[4];
    explicit Palette(fuzz::Input& in) {
        for (uint32_t& c : colors)
            c = in.u32() & 0xFFFFFF;
    }
    uint32_t pick(uint8_t b) const { return colors[b & 3]; }
};

// Loads `pixels` (rows from the top) through the loader, which alone sets
// the key colour.
void loadImage(TBDBitmapData& img, int32_t w, int32_t h, const std::vector<uint32_t>& pixels,
               int32_t keyColor) {
    TBDBitmapData tmp;
    tmp.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            tmp.SetPixel(x, y, pixels[static_cast<size_t>(y * w + x)]);
    std::vector<uint8_t> file(54, 0);
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(10, 54);
    put(14, 40);
    put(18, static_cast<uint32_t>(w));
    put(22, static_cast<uint32_t>(h));
    file[26] = 1;
    file[28] = 24;
    file.insert(file.end(), tmp.Bits(), tmp.Bits() + tmp.Size());
    TMemoryStream s(std::move(file));
    if (!img.LoadFromStream(&s, keyColor))
        fuzz::disagree("a well-formed image did not load");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const int32_t w = in.range(1, 70), h = in.range(1, 12);
    const int32_t iw = in.range(1, 6), ih = in.range(1, 4);
    const uint8_t flags = in.byte();
    const Palette palette(in);
    const TBDTolerance tolerance{in.range(-2, 253), in.range(-2, 253), in.range(-2, 253)};

    TBDBitmapData buf;
    buf.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            buf.SetPixel(x, y, palette.pick(in.byte()));

    std::vector<uint32_t> pixels(static_cast<size_t>(iw * ih));
    const int32_t cutX = in.range(0, 69) % w, cutY = in.range(0, 11) % h;
    for (int32_t y = 0; y < ih; ++y)
        for (int32_t x = 0; x < iw; ++x) {
            const bool inside = cutX + x < w && cutY + y < h;
            pixels[static_cast<size_t>(y * iw + x)] =
                (flags & 1) && inside ? buf.Pixel(cutX + x, cutY + y) : palette.pick(in.byte());
        }
    // Sometimes a near colour: one channel off by a little.
    if (flags & 2)
        pixels[0] ^= 1u << (flags >> 5);
    const int32_t keyColor = (flags & 4) ? static_cast<int32_t>(palette.pick(flags >> 3)) : -1;
    TBDBitmapData img;
    loadImage(img, iw, ih, pixels, keyColor);

    fuzz::sameAsReference(buf, img, palette.pick(flags >> 6), tolerance);
    return 0;
}

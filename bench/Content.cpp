/*
 * Paints the benchmark pictures pixel by pixel and makes new pictures out of old ones by cutting,
 * tiling and mirroring. The desktop is built in layers through one Painter: wallpaper first, then
 * the windows, the taskbar last, with later layers covering earlier ones where they overlap. The
 * layers share one random stream, so adding or dropping a draw changes the text and photo noise
 * painted after it. Coordinates count from the top-left corner, and the painter drops pixels
 * outside the picture.
 */
#include "Content.h"

#include <algorithm>

namespace huetap::bench {

namespace {

// Plain ints, so that shading and noise may leave 0..255 on the way; pack clamps at the end.
struct Rgb {
    int r, g, b;
};

// Builds 0xRRGGBB: {300, -5, 16} becomes 0xFF0010.
uint32_t pack(Rgb c) {
    auto ch = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// alpha 0 gives a, 256 gives b.
Rgb mix(Rgb a, Rgb b, int alpha) {
    // The division truncates, so going from 0 to 255 at alpha 128 gives 127. An alpha above 256
    // goes on past b, which happens in wallpaper.
    return {a.r + (b.r - a.r) * alpha / 256, a.g + (b.g - a.g) * alpha / 256,
            a.b + (b.b - a.b) * alpha / 256};
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPaper{248, 248, 248};
constexpr Rgb kInk{30, 30, 34};
constexpr Rgb kAccent{0, 120, 215};
constexpr Rgb kTaskbar{32, 32, 36};

class Painter {
public:
    Painter(TBDBitmapData& picture, Rng& rng) : pic_(picture), rng_(rng) {}

    void put(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < pic_.Width() && y < pic_.Height())
            pic_.SetPixel(x, y, pack(c));
    }
    void rect(int x, int y, int w, int h, Rgb c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                put(i, j, c);
    }
    void frame(int x, int y, int w, int h, Rgb c) {
        rect(x, y, w, 1, c);
        rect(x, y + h - 1, w, 1, c);
        rect(x, y, 1, h, c);
        rect(x + w - 1, y, 1, h, c);
    }
    void vgradient(int x, int y, int w, int h, Rgb top, Rgb bottom) {
        // The last row gets exactly the bottom colour: with h = 30, row 29 gives 29 * 256 / 29 =
        // 256. The max keeps a height of 1 from dividing by zero.
        for (int j = 0; j < h; ++j)
            rect(x, y + j, w, 1, mix(top, bottom, j * 256 / std::max(h - 1, 1)));
    }

    // One antialiased glyph-like blot of 6 x 9 pixels; returns its advance.
    int glyph(int x, int y, Rgb fg, Rgb bg) {
        // Six of the ten levels are 0, so about 60 percent of a glyph stays background; two levels
        // blend and two give full ink.
        static constexpr int kLevels[] = {0, 0, 0, 0, 0, 0, 90, 170, 256, 256};
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 6; ++i)
                put(x + i, y + j, mix(bg, fg, kLevels[rng_.below(10)]));
        return 7;
    }
    // Words of 2 to 9 glyphs until the width is used up.
    void line(int x, int y, int w, Rgb fg, Rgb bg) {
        // A word with its gap takes at most 9 * 7 + 5 = 68 pixels, so one begun more than 70
        // pixels before the end stays within w. A width of 70 or less gets no word.
        for (int cx = x; cx < x + w - 70;) {
            for (int n = 2 + rng_.below(8); n > 0; --n)
                cx += glyph(cx, y, fg, bg);
            cx += 5;
        }
    }
    void text(int x, int y, int w, int lines, Rgb fg, Rgb bg) {
        // Each line loses up to a third of the width, for a ragged right edge. w must be at least
        // 3, as below divides by its argument.
        for (int k = 0; k < lines; ++k)
            line(x, y + 16 * k, w - rng_.below(w / 3), fg, bg);
    }

    // A shaded disc lit from the top-left with a light mark on its left half:
    // no two icons alike, and none equal to its mirror image.
    void icon(int x, int y, int size, Rgb hue, Rgb bg) {
        const int r2 = size * size / 4;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                // Offsets from the centre are doubled so that an even size needs no half pixels:
                // for size 16 they run from -15 to 15. Dividing the squared sum by 4 returns it to
                // the scale of r2, here 64, so the corner with 450 / 4 = 112 is left out.
                const int dx = 2 * i - size + 1, dy = 2 * j - size + 1;
                const int d2 = (dx * dx + dy * dy) / 4;
                if (d2 > r2)
                    continue;
                Rgb c = mix(hue, {hue.r / 2, hue.g / 2, hue.b / 2}, (i + j) * 128 / size);
                if (d2 > r2 - size) // darker rim
                    c = mix(c, kInk, 100);
                if (i > size / 4 && i < size / 2 && j > size / 4 && j < 3 * size / 4)
                    c = mix(c, kWhite, 200);
                put(x + i, y + j, mix(bg, c, d2 > r2 - size / 2 ? 160 : 256));
            }
    }

    void photo(int x, int y, int w, int h) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const Rgb sky = mix({118, 168, 222}, {196, 214, 232}, j * 256 / h);
                const Rgb hill = mix({74, 112, 58}, {128, 122, 70}, i * 256 / w);
                // The ragged horizon lies between 20 rows above and 36 rows below the middle:
                // 0..40 less 20, plus 0..16.
                const bool ground = j > h / 2 + (i * 7 % 41) - 20 + (i * i / 9 % 17);
                const Rgb c = ground ? hill : sky;
                // One draw shifts all three channels alike by -6..6, so the grain changes
                // brightness rather than tint.
                const int n = rng_.below(13) - 6;
                put(x + i, y + j, {c.r + n, c.g + n, c.b + n});
            }
    }

    void button(int x, int y, int w, int h, bool focused) {
        vgradient(x, y, w, h, {250, 250, 250}, {224, 224, 226});
        frame(x, y, w, h, focused ? kAccent : Rgb{122, 122, 128});
        if (focused)
            frame(x + 1, y + 1, w - 2, h - 2, kAccent);
        // A width of 90 gives 4 glyphs, 28 pixels in all, starting 31 pixels in.
        const int glyphs = 2 + w / 40;
        for (int k = 0, cx = x + (w - 7 * glyphs) / 2; k < glyphs; ++k)
            cx += glyph(cx, y + (h - 9) / 2, kInk, {238, 238, 239});
    }

    // Border, title bar with a title and three caption buttons, paper below.
    void window(int x, int y, int w, int h) {
        rect(x, y, w, h, kPaper);
        vgradient(x, y, w, 30, {236, 236, 238}, {214, 214, 218});
        line(x + 40, y + 11, std::min(w / 2, 420), kInk, {226, 226, 229});
        icon(x + 8, y + 6, 18, {64, 128, 196}, {230, 230, 233});
        for (int k = 1; k <= 3; ++k)
            frame(x + w - 34 * k, y + 8, 14, 14, {90, 90, 96});
        frame(x, y, w, h, {138, 138, 144});
    }

    TBDBitmapData& pic_;
    Rng& rng_;
};

void wallpaper(Painter& p) {
    // The vertical share of alpha reaches 255 and the horizontal one 39, so the bottom-right
    // corner has alpha 294 and the colour {101, 154, 202}.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p.put(x, y, mix({28, 58, 108}, {92, 142, 190}, y * 256 / kHeight + x * 40 / kWidth));
    const Rgb hues[] = {{230, 120, 40}, {40, 160, 170}, {200, 60, 60}, {220, 190, 50}};
    for (int k = 0; k < 4; ++k)
        p.icon(24, 24 + 96 * k, 48, hues[k], {40, 70, 118});
}

void editor(Painter& p) {
    p.window(60, 40, 980, 700);
    p.rect(61, 70, 978, 24, {240, 240, 242});
    p.line(70, 77, 420, kInk, {240, 240, 242});
    p.rect(61, 94, 52, 645, {236, 238, 242});
    p.text(68, 104, 40, 39, {130, 130, 140}, {236, 238, 242});
    const Rgb syntax[] = {kInk, {0, 0, 190}, {150, 40, 40}, kInk, {40, 110, 40}};
    for (int k = 0; k < 39; ++k)
        p.line(124 + 28 * p.rng_.below(5), 104 + 16 * k, 200 + p.rng_.below(700),
               syntax[p.rng_.below(5)], kPaper);
}

void browser(Painter& p) {
    p.window(620, 260, 860, 640);
    p.vgradient(621, 290, 858, 40, {246, 246, 248}, {226, 228, 232});
    p.rect(700, 298, 600, 24, kWhite);
    p.frame(700, 298, 600, 24, {170, 170, 178});
    p.line(710, 305, 380, {60, 60, 66}, kWhite);
    p.rect(621, 330, 858, 569, kWhite);
    p.text(650, 350, 700, 2, {20, 20, 60}, kWhite);
    p.photo(650, 390, 360, 220);
    p.text(1030, 392, 420, 13, kInk, kWhite);
    p.text(650, 630, 800, 16, kInk, kWhite);
}

void list(Painter& p) {
    p.window(1510, 60, 380, 560);
    for (int k = 0; k < 21; ++k) {
        const int y = 92 + 25 * k;
        const bool selected = k == 6;
        const Rgb bg = selected ? Rgb{51, 153, 255} : k % 2 ? Rgb{242, 245, 250} : kWhite;
        p.rect(1511, y, 378, 25, bg);
        p.icon(1518, y + 4, 16, {180 - 6 * k, 90 + 5 * k, 60 + 7 * k}, bg);
        p.line(1542, y + 8, 160 + p.rng_.below(180), selected ? kWhite : kInk, bg);
    }
}

void dialog(Painter& p) {
    p.window(1480, 780, 400, 230);
    p.icon(1500, 830, 32, {235, 180, 30}, kPaper);
    p.text(1548, 832, 320, 4, kInk, kPaper);
    p.button(1650, 965, 90, 28, false);
    // Scene.cpp cuts its 100x60 image at 1765,950, around this button; move both together.
    p.button(1770, 965, 90, 28, true);
}

void taskbar(Painter& p) {
    p.rect(0, 1040, kWidth, 40, kTaskbar);
    p.icon(12, 1048, 24, {0, 140, 230}, kTaskbar);
    for (int k = 0; k < 4; ++k) {
        const int x = 56 + 170 * k;
        p.rect(x, 1042, 160, 36, {55, 55, 60});
        p.icon(x + 8, 1048, 24, {70 + 40 * k, 200 - 30 * k, 120}, {55, 55, 60});
        p.line(x + 40, 1056, 150, {220, 220, 224}, {55, 55, 60});
        if (k == 0)
            p.rect(x, 1076, 160, 2, kAccent);
    }
    const Rgb tray[] = {
        {90, 200, 90}, {230, 80, 60}, {80, 150, 240}, {240, 200, 60}, {200, 200, 210}};
    // The third icon covers 1750..1769 by 1050..1069, which leaves a margin of six pixels in the
    // 32x32 image that Scene.cpp cuts at 1744,1044.
    for (int k = 0; k < 5; ++k)
        p.icon(1690 + 30 * k, 1050, 20, tray[k], kTaskbar);
    p.text(1848, 1046, 64, 2, {235, 235, 238}, kTaskbar);
}

} // namespace

void MakeDesktopPicture(TBDBitmapData& picture, uint64_t seed) {
    picture.SetSize(kWidth, kHeight);
    Rng rng(seed);
    Painter p(picture, rng);
    wallpaper(p);
    editor(p);
    browser(p);
    list(p);
    dialog(p);
    taskbar(p);
}

void MakeNoisePicture(TBDBitmapData& picture, uint64_t seed) {
    picture.SetSize(kWidth, kHeight);
    Rng rng(seed);
    // The braces fix the order of the three draws as red, green, blue.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            picture.SetPixel(x, y, pack({rng.below(200), rng.below(200), rng.below(200)}));
}

void Cut(const TBDBitmapData& source, int32_t x, int32_t y, int32_t width, int32_t height,
         TBDBitmapData& part) {
    // There is no bounds check here: the rectangle must lie inside source. The part is resized
    // before source is read, so the two must be different objects.
    part.SetSize(width, height);
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i)
            part.SetPixel(i, j, source.Pixel(x + i, y + j));
}

void Tile(const TBDBitmapData& source, int32_t width, int32_t height, TBDBitmapData& tiled) {
    tiled.SetSize(width, height);
    // With a source 1920 wide, column 2000 repeats column 80. An empty source would divide by
    // zero.
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i)
            tiled.SetPixel(i, j, source.Pixel(i % source.Width(), j % source.Height()));
}

void MirrorLeftRight(const TBDBitmapData& source, TBDBitmapData& mirrored) {
    mirrored.SetSize(source.Width(), source.Height());
    for (int32_t j = 0; j < source.Height(); ++j)
        for (int32_t i = 0; i < source.Width(); ++i)
            mirrored.SetPixel(i, j, source.Pixel(source.Width() - 1 - i, j));
}

} // namespace huetap::bench

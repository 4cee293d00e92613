// A window of ours found by its own pixels in a picture: at a place of its
// own, partly beyond the picture, with a few pixels changed since, at device
// resolution; and not where much of it differs or it does not show.
#include "search/WindowPixels.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace huetap {
namespace {

constexpr uint32_t kFace = 0xEFEFEFu;   // a window's flat background
constexpr uint32_t kScreen = 0x00C000u; // the rest of the screen

// A window's content in screen pixels, as controls on a flat face: boxes
// with edges and text-like specks in colours of their own.
std::vector<uint32_t> contentOf(int32_t w, int32_t h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), kFace);
    uint32_t seed = 12345;
    for (int32_t y = 4; y + 4 < h; y += 9)
        for (int32_t x = 4; x + 8 < w; x += 11) {
            seed = seed * 1103515245u + 12345u;
            for (int32_t dy = 0; dy < 5; ++dy)
                for (int32_t dx = 0; dx < 6; ++dx)
                    if ((seed >> (dy * 6 + dx) % 31) & 1u)
                        px[static_cast<size_t>((y + dy) * w + x + dx)] = (seed >> 8) & 0xFFFFFFu;
        }
    return px;
}

// The window rendered at `scale`: each screen pixel a block of device pixels.
RenderedWindow rendered(int32_t w, int32_t h, int32_t scale) {
    const std::vector<uint32_t> px = contentOf(w, h);
    RenderedWindow r{w * scale, h * scale, scale, {}};
    for (int32_t v = 0; v < r.height; ++v)
        for (int32_t u = 0; u < r.width; ++u)
            r.pixels.push_back(px[static_cast<size_t>((v / scale) * w + u / scale)]);
    return r;
}

// A picture of `cols` x `rows` pixels (4 bytes each) with the window's
// pixels drawn at (x, y), some pixels of it changed afterwards.
struct Picture {
    int32_t cols = 0, rows = 0;
    std::vector<uint8_t> bytes;
    void set(int32_t x, int32_t y, uint32_t c) {
        if (x < 0 || y < 0 || x >= cols || y >= rows)
            return;
        uint8_t* p =
            bytes.data() +
            (static_cast<size_t>(y) * static_cast<size_t>(cols) + static_cast<size_t>(x)) * 4;
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
    }
    ScreenPixels pixels(int32_t left, int32_t top, int32_t scale) const {
        ScreenPixels s;
        s.topRow = bytes.data();
        s.stride = 4 * static_cast<ptrdiff_t>(cols);
        s.pixelBytes = 4;
        if (scale == 1) {
            s.left = left;
            s.top = top;
            s.width = cols;
            s.height = rows;
            return s;
        }
        s.columns = cols;
        s.rows = rows;
        s.toScreen = [left, top, scale](int32_t u, int32_t v) {
            return ScreenPoint{left + u / scale, top + v / scale};
        };
        return s;
    }
};

struct Case {
    const char* name;
    int32_t scale;       // of the picture and the window
    ScreenPoint at;      // of the window's top-left corner, screen pixels
    ScreenPoint origin;  // of the picture's first pixel, screen pixels
    int32_t changedRows; // rows at the window's middle that differ since
    std::optional<ScreenPoint> want;
};

class FoundByItsPixels : public ::testing::TestWithParam<Case> {};

TEST_P(FoundByItsPixels, WhereThePictureShowsIt) {
    const Case& c = GetParam();
    constexpr int32_t w = 120, h = 90;
    const WindowFinder finder(rendered(w, h, c.scale));
    Picture pic;
    pic.cols = 400 * c.scale;
    pic.rows = 300 * c.scale;
    pic.bytes.resize(static_cast<size_t>(pic.cols) * static_cast<size_t>(pic.rows) * 4);
    for (int32_t y = 0; y < pic.rows; ++y)
        for (int32_t x = 0; x < pic.cols; ++x)
            pic.set(x, y, kScreen);
    const RenderedWindow& win = finder.window();
    const int32_t x0 = (c.at.x - c.origin.x) * c.scale, y0 = (c.at.y - c.origin.y) * c.scale;
    for (int32_t v = 0; v < win.height; ++v)
        for (int32_t u = 0; u < win.width; ++u)
            pic.set(x0 + u, y0 + v, win.pixels[static_cast<size_t>(v * win.width + u)]);
    // A text cursor, a covering window: a band across the window's middle.
    for (int32_t v = 0; v < c.changedRows * c.scale; ++v)
        for (int32_t u = 0; u < win.width; ++u)
            pic.set(x0 + u, y0 + (h / 2) * c.scale + v, 0x123456u);
    EXPECT_EQ(finder.findIn(pic.pixels(c.origin.x, c.origin.y, c.scale)), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FoundByItsPixels,
    ::testing::Values(
        Case{"at_a_place_of_its_own", 1, {137, 61}, {0, 0}, 0, ScreenPoint{137, 61}},
        Case{"picture_of_a_scope", 1, {137, 61}, {100, 50}, 0, ScreenPoint{137, 61}},
        Case{"partly_beyond_the_picture", 1, {-40, 250}, {0, 0}, 0, ScreenPoint{-40, 250}},
        Case{"a_few_rows_changed", 1, {20, 30}, {0, 0}, 3, ScreenPoint{20, 30}},
        Case{"a_third_covered", 1, {20, 30}, {0, 0}, 30, std::nullopt},
        Case{"device_pixels_at_scale_2", 2, {137, 61}, {0, 0}, 0, ScreenPoint{137, 61}},
        Case{"device_pixels_of_a_scope", 2, {137, 61}, {30, 20}, 2, ScreenPoint{137, 61}},
        Case{"not_shown", 1, {500, 500}, {0, 0}, 0, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// Content that is not whole device pixels per screen pixel, or has no
// pixels, is never found (nothing would be right).
TEST(FoundByItsPixels, MalformedContentIsNeverFound) {
    Picture pic{4, 4, std::vector<uint8_t>(64, 0)};
    EXPECT_EQ(WindowFinder(RenderedWindow{}).findIn(pic.pixels(0, 0, 1)), std::nullopt);
    EXPECT_EQ(WindowFinder(RenderedWindow{2, 2, 1, {0, 0, 0}}).findIn(pic.pixels(0, 0, 1)),
              std::nullopt);
}

} // namespace
} // namespace huetap

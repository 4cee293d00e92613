#include "WindowPixels.h"

#include "ScanKernels.h"
#include "SearchDetail.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace huetap {

namespace {

using Pattern = WindowFinder::Pattern;
using Anchor = WindowFinder::Anchor;

// Places of an anchor's colour tried before that anchor is given up: the
// cost stays small on a screen full of that colour.
constexpr int kMaxHits = 64;
// The pixels around an anchor that must be the same: 33 x 3.
constexpr int32_t kStripHalfWidth = 16;
constexpr int32_t kStripHalfHeight = 1;
// Anchors, one per cell of a grid over the content, so that a part that
// changed since it was shown (a blinking text cursor, the swatch), or lies
// beyond the picture, leaves the others.
constexpr int32_t kBands = 3;
constexpr int32_t kColumns = 2;
// Of the content's pixels on the picture, the share that may differ.
constexpr int64_t kMismatchDivisor = 10;

uint32_t pictureAt(const ScreenPixels& p, int32_t x, int32_t y) {
    const uint8_t* q = p.topRow + y * p.stride + static_cast<ptrdiff_t>(x) * p.pixelBytes;
    return static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 |
           static_cast<uint32_t>(q[2]) << 16;
}

// Pixels at `step` device pixels apart, each the one under the centre of
// its screen pixel when step is the scale (1: the device pixels themselves).
Pattern sampled(const RenderedWindow& w, int32_t step) {
    Pattern p;
    p.scale = w.scale / step;
    p.width = w.width / step;
    p.height = w.height / step;
    const int32_t centre = step / 2;
    p.pixels.reserve(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int32_t y = 0; y < p.height; ++y) {
        const uint32_t* row =
            w.pixels.data() + static_cast<size_t>(y * step + centre) * static_cast<size_t>(w.width);
        for (int32_t x = 0; x < p.width; ++x)
            p.pixels.push_back(row[x * step + centre] & 0xFFFFFFu);
    }
    return p;
}

// In each cell, the pixel of the content's rarest colour among those that
// differ from their left neighbour (an edge: rarer on the rest of the screen
// than the inside of a flat area).
void chooseAnchors(Pattern& p) {
    std::unordered_map<uint32_t, int32_t> counts;
    counts.reserve(4096);
    for (const uint32_t c : p.pixels)
        ++counts[c];
    for (int32_t cell = 0; cell < kBands * kColumns; ++cell) {
        const int32_t band = cell / kColumns, column = cell % kColumns;
        std::optional<Anchor> best;
        int32_t bestCount = 0;
        for (int32_t y = band * p.height / kBands; y < (band + 1) * p.height / kBands; ++y)
            for (int32_t x = std::max(1, column * p.width / kColumns);
                 x < (column + 1) * p.width / kColumns; ++x) {
                const uint32_t c = p.at(x, y);
                if (c == p.at(x - 1, y))
                    continue;
                const int32_t n = counts[c];
                if (!best || n < bestCount) {
                    best = Anchor{x, y};
                    bestCount = n;
                }
            }
        if (best)
            p.anchors.push_back(*best);
    }
}

Pattern patternOf(const RenderedWindow& w, int32_t step) {
    if (w.scale < 1 || step < 1 || w.width < w.scale || w.height < w.scale ||
        w.pixels.size() != static_cast<size_t>(w.width) * static_cast<size_t>(w.height))
        return {};
    Pattern p = sampled(w, step);
    chooseAnchors(p);
    return p;
}

// Whether the content with its top-left pixel at (ox, oy) of the picture
// (`cols` x `rows`) is what the picture shows there: the anchor's strip
// exactly, the rest within the share that may differ.
bool showsAt(const Pattern& p, const Anchor& a, const ScreenPixels& picture, int32_t cols,
             int32_t rows, int32_t ox, int32_t oy) {
    const int32_t x0 = std::max(0, -ox), x1 = std::min(p.width, cols - ox);
    const int32_t y0 = std::max(0, -oy), y1 = std::min(p.height, rows - oy);
    for (int32_t y = std::max(y0, a.y - kStripHalfHeight);
         y < std::min(y1, a.y + kStripHalfHeight + 1); ++y)
        for (int32_t x = std::max(x0, a.x - kStripHalfWidth);
             x < std::min(x1, a.x + kStripHalfWidth + 1); ++x)
            if (p.at(x, y) != pictureAt(picture, ox + x, oy + y))
                return false;
    int64_t budget = int64_t{x1 - x0} * (y1 - y0) / kMismatchDivisor;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (p.at(x, y) != pictureAt(picture, ox + x, oy + y) && --budget < 0)
                return false;
    return true;
}

} // namespace

WindowFinder::WindowFinder(RenderedWindow window)
    : window_(std::move(window)), device_(patternOf(window_, 1)),
      screen_(window_.scale == 1 ? device_ : patternOf(window_, window_.scale)) {}

std::optional<ScreenPoint> WindowFinder::findIn(const ScreenPixels& picture) const {
    const bool device = static_cast<bool>(picture.toScreen);
    const Pattern& p = device ? device_ : screen_;
    const int32_t cols = device ? picture.columns : picture.width;
    const int32_t rows = device ? picture.rows : picture.height;
    if (p.width < 1 || cols < 1 || rows < 1 || !picture.topRow)
        return std::nullopt;
    const detail::PixelRect all{picture.topRow, picture.stride, cols, rows, picture.pixelBytes};
    for (const Anchor& a : p.anchors) {
        const scan::ColorProbe probe = scan::ColorProbeOf(p.at(a.x, a.y), nullptr);
        int32_t row = 0, col = 0;
        int hits = 0;
        while (hits < kMaxHits && row < rows) {
            // The rest of a row after a hit, else all the rows below.
            detail::PixelRect part = all;
            part.topRow = all.row(row) + static_cast<ptrdiff_t>(col) * all.pixelBytes;
            part.width = cols - col;
            part.height = col > 0 ? 1 : rows - row;
            int32_t hx = -1, hy = -1;
            if (!detail::FindColorIn(part, probe, hx, hy)) {
                if (col == 0)
                    break;
                ++row;
                col = 0;
                continue;
            }
            hx += col;
            hy += row;
            ++hits;
            if (showsAt(p, a, picture, cols, rows, hx - a.x, hy - a.y)) {
                if (!device)
                    return ScreenPoint{picture.left + hx - a.x, picture.top + hy - a.y};
                const ScreenPoint s = picture.toScreen(hx, hy);
                return ScreenPoint{s.x - a.x / p.scale, s.y - a.y / p.scale};
            }
            row = hy;
            col = hx + 1;
            if (col >= cols) {
                ++row;
                col = 0;
            }
        }
    }
    return std::nullopt;
}

} // namespace huetap

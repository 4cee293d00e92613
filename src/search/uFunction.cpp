#include "uFunction.h"

#include "ColorText.h"
#include "ImageOutside.h"
#include "ScreenCapture.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace huetap {

int32_t ToleranceOf(int32_t similarity) {
    // Far-off percentages give limits beyond 32 bits; held at the nearest
    // 32-bit value they keep their sense (match all, match nothing) instead of
    // wrapping to the opposite sign.
    const int64_t t = (100 - static_cast<int64_t>(similarity)) * 255 / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

namespace {

// Edge arithmetic wraps in 32 bits like the rest of the integer settings, and
// never overflows into undefined behaviour on far-off edges.
int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

TBDTolerance toleranceFor(int32_t similarity) {
    const int32_t t = ToleranceOf(similarity);
    return {t, t, t};
}

detail::CaptureRect searchRectOf(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return detail::CaptureRectOf(left, top, wrapSub(right, left), wrapSub(bottom, top));
}

// Screen rectangles moved into the coordinates of pixels whose first lies at (dx, dy).
std::vector<ScreenRect> movedBy(const std::vector<ScreenRect>& rects, int32_t dx, int32_t dy) {
    std::vector<ScreenRect> moved;
    for (const ScreenRect& s : rects)
        moved.push_back(
            {wrapSub(s.left, dx), wrapSub(s.top, dy), wrapSub(s.right, dx), wrapSub(s.bottom, dy)});
    return moved;
}

// The rectangle (in the coordinates of the captured pixels) that a hit at
// (x, y) falls in and the search must go past, or none when the hit counts.
using SkippedAt = std::function<std::optional<ScreenRect>(int32_t x, int32_t y)>;

// The first match in row order outside the skipped rectangles. A hit inside
// one goes on from that rectangle's right edge on the same row, so the rest
// of the screen keeps its order.
bool findColorOutside(const detail::PixelRect& r, const scan::ColorProbe& probe,
                      const SkippedAt& skippedAt, int32_t& x, int32_t& y) {
    int32_t row = 0;
    int32_t col = 0;
    while (row < r.height) {
        detail::PixelRect part = r;
        part.topRow = r.row(row) + static_cast<ptrdiff_t>(col) * r.pixelBytes;
        part.width = r.width - col;
        part.height = col > 0 ? 1 : r.height - row; // the rest of a row, or the rows below
        int32_t hx = -1;
        int32_t hy = -1;
        if (!detail::FindColorIn(part, probe, hx, hy)) {
            if (col == 0)
                return false;
            ++row;
            col = 0;
            continue;
        }
        hx += col;
        hy += row;
        const std::optional<ScreenRect> in = skippedAt(hx, hy);
        if (!in) {
            x = hx;
            y = hy;
            return true;
        }
        row = hy;
        col = in->right;
        if (col >= r.width) {                           // nothing of this row is left
            row = in->left <= 0 ? in->bottom : row + 1; // a full-width one: none of its rows
            col = 0;
        }
    }
    return false;
}

// Our own windows' screen rectangles as the search of `captured` meets them:
// moved into its pixel coordinates, or, where the pixels are device pixels of
// scaled outputs, tested one hit at a time through their screen point.
SkippedAt skippedAtOf(const std::vector<ScreenRect>& skip, const detail::OnScreen& captured,
                      int32_t left, int32_t top) {
    if (skip.empty())
        return {};
    if (captured.toScreen)
        return [&skip, &captured](int32_t x, int32_t y) -> std::optional<ScreenRect> {
            const ScreenPoint p = captured.toScreen(x, y);
            for (const ScreenRect& s : skip)
                if (s.contains(p.x, p.y))
                    return ScreenRect{x, y, x + 1, y + 1};
            return std::nullopt;
        };
    std::vector<ScreenRect> inside =
        movedBy(skip, wrapAdd(left, captured.x), wrapAdd(top, captured.y));
    return [inside = std::move(inside)](int32_t x, int32_t y) -> std::optional<ScreenRect> {
        const auto in = std::find_if(inside.begin(), inside.end(),
                                     [&](const ScreenRect& s) { return s.contains(x, y); });
        return in == inside.end() ? std::nullopt : std::optional<ScreenRect>(*in);
    };
}

// The captured pixels as the finder of our windows reads them: device pixels
// with their screen points, or screen pixels from their first one's place.
ScreenPixels pictureOf(const detail::OnScreen& captured, const detail::CaptureRect& r) {
    ScreenPixels p;
    p.topRow = captured.pixels.topRow;
    p.stride = captured.pixels.stride;
    p.pixelBytes = captured.pixels.pixelBytes;
    if (captured.toScreen) {
        p.columns = captured.pixels.width;
        p.rows = captured.pixels.height;
        p.toScreen = captured.toScreen;
        return p;
    }
    p.left = wrapAdd(r.left, captured.x);
    p.top = wrapAdd(r.top, captured.y);
    p.width = captured.pixels.width;
    p.height = captured.pixels.height;
    return p;
}

// The known windows and those found in the capture, all screen rectangles.
std::vector<ScreenRect> skippedIn(const SkipList& skip, const detail::OnScreen& captured,
                                  const detail::CaptureRect& r) {
    std::vector<ScreenRect> all = skip.known;
    if (!skip.findIn)
        return all;
    const std::vector<ScreenRect> found = skip.findIn(pictureOf(captured, r));
    all.insert(all.end(), found.begin(), found.end());
    return all;
}

} // namespace

void FindColorPoint(const std::string& colorText, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point,
                    const std::vector<ScreenRect>& skip) {
    FindColorPoint(colorText, left, top, right, bottom, similarity, point, SkipList{skip, {}});
}

void FindImagePoint(const TBDBitmapData* image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point,
                    const std::vector<ScreenRect>& skip) {
    FindImagePoint(image, left, top, right, bottom, similarity, point, SkipList{skip, {}});
}

// Searches the on-screen part of the capture where it landed: on a desktop
// that lends its pixels, the frame as the screen delivered it, unconverted.
void FindColorPoint(const std::string& colorText, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point, const SkipList& skip) {
    const uint32_t pixel = SwapRB(static_cast<uint32_t>(StringToColor(colorText)));
    point = {-1, -1};
    TBDBitmapData buffer;
    detail::OnScreen captured;
    const detail::CaptureRect r = searchRectOf(left, top, right, bottom);
    if (!detail::CaptureScreenArea(r, buffer, captured))
        return;
    scan::Limits limits;
    if (similarity != 100 && !detail::LimitsOf(toleranceFor(similarity), limits))
        return; // a negative tolerance, which no pixel meets
    const scan::ColorProbe probe = scan::ColorProbeOf(pixel, similarity == 100 ? nullptr : &limits);
    int32_t x = -1;
    int32_t y = -1;
    const std::vector<ScreenRect> skipped = skippedIn(skip, captured, r);
    const SkippedAt skippedAt = skippedAtOf(skipped, captured, left, top);
    const bool found = skippedAt ? findColorOutside(captured.pixels, probe, skippedAt, x, y)
                                 : detail::FindColorIn(captured.pixels, probe, x, y);
    if (!found)
        return;
    if (captured.toScreen)
        point = captured.toScreen(x, y);
    else
        point = {wrapAdd(wrapAdd(x, captured.x), left), wrapAdd(wrapAdd(y, captured.y), top)};
}

// The image must fit inside the on-screen part of the rectangle.
void FindImagePoint(const TBDBitmapData* image, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t similarity, ScreenPoint& point, const SkipList& skip) {
    point = {-1, -1};
    if (!image)
        return;
    TBDBitmapData buffer;
    const detail::CaptureRect r = searchRectOf(left, top, right, bottom);
    if (!detail::CaptureIntoBuffer(r, buffer))
        return;
    int32_t x = -1;
    int32_t y = -1;
    const TBDTolerance tolerance = toleranceFor(similarity);
    detail::OnScreen captured;
    captured.pixels = detail::RectOf(buffer);
    const bool found =
        detail::FindImageOutside(buffer, *image, similarity == 100 ? nullptr : &tolerance,
                                 movedBy(skippedIn(skip, captured, r), r.left, r.top), x, y);
    if (found)
        point = {wrapAdd(left, x + image->Width() / 2), wrapAdd(top, y + image->Height() / 2)};
}

} // namespace huetap

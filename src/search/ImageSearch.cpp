// Sub-image search with an anchor-pixel filter before the full compare.
//
// Trying every position costs a compare each, and on real screens the first
// pixels of most positions pass (flat areas), so anchoring on the image's
// first pixel gains little. The anchors are instead the image's rarest
// colours (Anchors.h): the kernels find the positions where all of them show,
// and only those are compared in full.
#include "Anchors.h"
#include "Reference.h"
#include "SearchDetail.h"

#include <cstring>

namespace huetap::detail {

namespace {

// Whether some pixel of the image takes its key colour.
bool keyUsed(const TBDBitmapData& img, const scan::Kernels& k) {
    if (!HasPixelKey(img))
        return false;
    for (int32_t j = 0; j < img.Height(); ++j) {
        const scan::Probe probe{img.Row(j), static_cast<uint32_t>(img.KeyColor())};
        if (k.findEqual(&probe, 1, img.Width()) >= 0)
            return true;
    }
    return false;
}

// The full compare of the image at a position of a buffer without a key
// colour; `limits` null for the exact one.
class Matcher {
public:
    Matcher(const TBDBitmapData& buf, const TBDBitmapData& img, const scan::Limits* limits,
            bool imageKeyed)
        : buf_(buf), img_(img), limits_(limits), keyed_(imageKeyed), k_(scan::Active()) {}

    int32_t width() const { return img_.Width(); }
    // Bottom row first, the memory order of both buffers. An image without
    // pixels (and memory) shows anywhere it fits.
    bool at(int32_t x, int32_t y) const {
        if (img_.Width() == 0)
            return true;
        for (int32_t j = img_.Height() - 1; j >= 0; --j)
            if (!rowAt(x, y, j))
                return false;
        return true;
    }

private:
    bool same(uint32_t c, uint32_t p) const { return Alike(c, p, limits_); }
    bool rowAt(int32_t x, int32_t y, int32_t j) const {
        const uint8_t* b = buf_.Row(y + j) + 3 * x;
        const uint8_t* m = img_.Row(j);
        const int32_t w = img_.Width();
        if (!keyed_)
            return limits_ ? k_.allNear(b, m, w, *limits_)
                           : std::memcmp(b, m, 3 * static_cast<size_t>(w)) == 0;
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t p = img_.Pixel(i, j);
            if (static_cast<int32_t>(p) != img_.KeyColor() && !same(buf_.Pixel(x + i, y + j), p))
                return false;
        }
        return true;
    }

    const TBDBitmapData& buf_;
    const TBDBitmapData& img_;
    const scan::Limits* limits_;
    bool keyed_;
    const scan::Kernels& k_;
};

// The first position of a row where the image shows within the limits: the
// kernel finds the positions where every anchor does, mostly in one vector
// test for two of them; those are compared in full.
class NearRow {
public:
    NearRow(const TBDBitmapData& buf, const Anchors& a, const scan::Limits& limits,
            const Matcher& m)
        : buf_(buf), a_(a), m_(m), k_(scan::Active()), positions_(buf.Width() - m.width() + 1) {
        uint32_t pixels[scan::kMaxProbes];
        for (int q = 0; q < a.count; ++q)
            pixels[q] = a.at[q].pixel;
        boxes_ = scan::BoxProbeOf(pixels, a.count, limits);
    }
    int32_t operator()(int32_t row) const { return first(row, 0, positions_); }
    // Over packed rows (ScanPackedRows): the run of positions from pixel
    // `from` of the row `bottom` on, W a row, where the columns from
    // W - w + 1 on hold no position (the image would reach past the edge).
    int32_t first(int32_t bottom, int32_t from, int32_t count) const {
        const uint8_t* runs[scan::kMaxProbes];
        const int32_t width = buf_.Width();
        for (int32_t k = from, end = from + count; k < end;) {
            for (int q = 0; q < boxes_.n; ++q)
                runs[q] =
                    buf_.Row(bottom + a_.at[q].j) + 3 * (static_cast<ptrdiff_t>(k) + a_.at[q].i);
            const int32_t c = k_.findBoxes(boxes_, runs, end - k);
            if (c < 0)
                return -1;
            k += c;
            const int32_t x = k % width, y = bottom - k / width;
            if (x >= positions_) {
                k = (k / width + 1) * width;
                continue;
            }
            if (m_.at(x, y))
                return k - from;
            ++k;
        }
        return -1;
    }

private:
    const TBDBitmapData& buf_;
    const Anchors& a_;
    const Matcher& m_;
    const scan::Kernels& k_;
    int32_t positions_;
    scan::BoxProbe boxes_;
};

bool plainFind(const TBDBitmapData& buf, const TBDBitmapData& img, const TBDTolerance* tolerance,
               int32_t& x, int32_t& y) {
    return tolerance ? reference::FindImageSimilar(buf, img, *tolerance, x, y)
                     : reference::FindImage(buf, img, x, y);
}

} // namespace

bool CompareAt(const TBDBitmapData& buf, const TBDBitmapData& img, const TBDTolerance* tolerance,
               int32_t x, int32_t y) {
    scan::Limits limits;
    // A keyed buffer, or a negative limit that only transparent pixels pass,
    // is left to the plain compare.
    if (HasPixelKey(buf) || (tolerance && !LimitsOf(*tolerance, limits)))
        return tolerance ? reference::CompareAtSimilar(buf, img, *tolerance, x, y)
                         : reference::CompareAt(buf, img, x, y);
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + img.Width() > buf.Width() ||
        static_cast<int64_t>(y) + img.Height() > buf.Height())
        return false;
    return Matcher(buf, img, tolerance ? &limits : nullptr, HasPixelKey(img)).at(x, y);
}

bool FindImage(const TBDBitmapData& buf, const TBDBitmapData& img, const TBDTolerance* tolerance,
               int32_t& x, int32_t& y) {
    x = y = -1;
    // Pixels of a buffer's key colour pass against any image pixel, so the
    // anchors cannot rule a position out there; such buffers (never a screen
    // capture) take the plain search.
    if (HasPixelKey(buf))
        return plainFind(buf, img, tolerance, x, y);
    if (img.Width() > buf.Width() || img.Height() > buf.Height())
        return false;
    scan::Limits limits;
    const bool none = tolerance && !LimitsOf(*tolerance, limits); // no pixel passes
    const scan::Limits* near = tolerance && !none ? &limits : nullptr;
    const bool some = img.Width() > 0 && img.Height() > 0;
    const Anchors a = !some  ? Anchors{}
                      : near ? NearAnchorsOf(img, *near)
                             : PickAnchors(img, nullptr);
    if (a.count == 0) { // no pixel to compare: shows at the first position
        x = y = 0;
        return true;
    }
    if (none)
        return false;
    const scan::Kernels& k = scan::Active();
    const Matcher m(buf, img, near, keyUsed(img, k));
    const int32_t rows = buf.Height() - img.Height() + 1;
    if (near) {
        const NearRow first(buf, a, limits, m);
        if (buf.LineGap() != 0)
            return ScanRows(rows, buf.LineWidth(), first, x, y);
        return ScanPackedRows(
            rows, buf.Width(), buf.Width() - img.Width() + 1, buf.LineWidth(),
            [&](int32_t bottom, int32_t from, int32_t count) {
                return first.first(bottom, from, count);
            },
            x, y);
    }
    const int32_t positions = buf.Width() - img.Width() + 1;
    auto firstInRow = [&](int32_t row) {
        scan::Probe probes[scan::kMaxProbes];
        for (int32_t from = 0; from < positions;) {
            for (int q = 0; q < a.count; ++q)
                probes[q] = {buf.Row(row + a.at[q].j) + 3 * (a.at[q].i + from), a.at[q].pixel};
            const int32_t n = positions - from;
            const int32_t c = k.findEqual(probes, a.count, n);
            if (c < 0)
                return -1;
            if (m.at(from + c, row))
                return from + c;
            from += c + 1;
        }
        return -1;
    };
    return ScanRows(rows, buf.LineWidth(), firstInRow, x, y);
}

} // namespace huetap::detail

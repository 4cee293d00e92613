#include "Anchors.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace huetap::detail {

namespace {

// Large images are counted over an even sample of their pixels: the anchors
// only need to be rare, not the rarest.
constexpr int64_t kSample = 4096;

// Pixel value counts over the sample, with the first place of each value;
// open addressing in a table kept for the thread, since fresh pages cost
// more than the counting.
class Histogram {
public:
    struct Entry {
        uint32_t key = 0; // pixel value + 1; 0 marks a free slot
        uint32_t count = 0;
        int32_t i = 0, j = 0;
    };
    static Histogram& scratch() {
        thread_local Histogram h;
        h.clear();
        return h;
    }
    void add(uint32_t pixel, int32_t i, int32_t j) {
        const uint32_t key = pixel + 1;
        uint32_t h = key * 0x9E3779B1u;
        size_t s = (h ^ (h >> 15)) & (kSlots - 1);
        while (slots_[s].key != 0 && slots_[s].key != key)
            s = (s + 1) & (kSlots - 1);
        if (slots_[s].key == 0) {
            slots_[s] = {key, 0, i, j};
            seen_.push_back(static_cast<uint32_t>(s));
        }
        ++slots_[s].count;
    }
    // Slots of the values in the order first seen.
    const std::vector<uint32_t>& seen() const { return seen_; }
    const Entry& operator[](uint32_t slot) const { return slots_[slot]; }

private:
    static constexpr size_t kSlots = 2 * kSample;
    Histogram() : slots_(kSlots) { seen_.reserve(kSample); }
    void clear() {
        for (uint32_t s : seen_)
            slots_[s] = Entry{};
        seen_.clear();
    }
    std::vector<Entry> slots_;
    std::vector<uint32_t> seen_;
};

// visit(i, j, pixel) for the sampled pixels that are not transparent.
template <typename Visit> void forSample(const TBDBitmapData& img, int64_t stride, Visit visit) {
    const int64_t total = static_cast<int64_t>(img.Width()) * img.Height();
    int32_t i = 0, j = 0;
    const auto step = static_cast<int32_t>(stride % img.Width());
    const auto rows = static_cast<int32_t>(stride / img.Width());
    for (int64_t n = 0; n < total; n += stride) {
        const uint32_t p = img.Pixel(i, j);
        if (static_cast<int32_t>(p) != img.KeyColor())
            visit(i, j, p);
        i += step;
        j += rows;
        if (i >= img.Width()) {
            i -= img.Width();
            ++j;
        }
    }
}

// Rarest colours first, each unlike the anchors already taken; `limits`
// null for the exact search.
void pickColours(const Histogram& hist, const scan::Limits* limits, Anchors& a) {
    while (a.count < scan::kMaxProbes) {
        const Histogram::Entry* best = nullptr;
        for (uint32_t slot : hist.seen()) {
            const Histogram::Entry& e = hist[slot];
            if (best && e.count >= best->count)
                continue;
            bool unlike = true;
            for (int q = 0; q < a.count && unlike; ++q)
                unlike = !Alike(e.key - 1, a.at[q].pixel, limits);
            if (unlike)
                best = &e;
        }
        if (!best)
            return;
        a.at[a.count++] = {best->i, best->j, best->key - 1};
    }
}

// When the colours run out (an image of few colours), other places, each as
// far as can be from the anchors taken.
void pickPlaces(const TBDBitmapData& img, int64_t stride, Anchors& a) {
    while (a.count > 0 && a.count < scan::kMaxProbes) {
        Anchor best;
        int32_t farthest = 0;
        forSample(img, stride, [&](int32_t i, int32_t j, uint32_t p) {
            int32_t d = INT32_MAX;
            for (int q = 0; q < a.count; ++q)
                d = std::min(d, std::abs(i - a.at[q].i) + std::abs(j - a.at[q].j));
            if (d > farthest) {
                farthest = d;
                best = {i, j, p};
            }
        });
        if (!best.valid())
            return;
        a.at[a.count++] = best;
    }
}

} // namespace

bool Alike(uint32_t a, uint32_t b, const scan::Limits* limits) {
    if (!limits)
        return a == b;
    auto near = [](uint32_t x, uint32_t y, int shift, uint8_t limit) {
        const int d = static_cast<int>((x >> shift) & 0xFF) - static_cast<int>((y >> shift) & 0xFF);
        return (d < 0 ? -d : d) <= limit;
    };
    return near(a, b, 0, limits->blue) && near(a, b, 8, limits->green) &&
           near(a, b, 16, limits->red);
}

// The anchors: the image's rarest colour first, never a transparent pixel.
Anchors PickAnchors(const TBDBitmapData& img, const scan::Limits* limits) {
    const int64_t total = static_cast<int64_t>(img.Width()) * img.Height();
    int64_t stride = (total + kSample - 1) / kSample;
    Histogram& hist = Histogram::scratch();
    forSample(img, stride, [&](int32_t i, int32_t j, uint32_t p) { hist.add(p, i, j); });
    if (hist.seen().empty() && stride > 1) { // the sample held only transparent pixels
        stride = 1;
        forSample(img, stride, [&](int32_t i, int32_t j, uint32_t p) {
            if (hist.seen().empty())
                hist.add(p, i, j);
        });
    }
    Anchors a;
    pickColours(hist, limits, a);
    pickPlaces(img, stride, a);
    return a;
}

} // namespace huetap::detail

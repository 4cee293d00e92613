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

// How often the colours near a pixel's show among the sampled pixels: per
// channel, how many lie within its limit (a prefix sum of the channel's
// histogram), and how many share its coarse colour (8 levels a channel).
class Rarity {
public:
    explicit Rarity(const scan::Limits& limits) : limit_{limits.blue, limits.green, limits.red} {}
    void add(uint32_t p) {
        for (int c = 0; c < 3; ++c)
            ++below_[c][channel(p, c) + 1];
        ++coarse_[bin(p)];
        ++total_;
    }
    void done() {
        for (auto& b : below_)
            for (int v = 1; v <= 256; ++v)
                b[v] += b[v - 1];
    }
    // In units of total^-3: the product of the channels' shares plus the
    // coarse colour's share.
    uint64_t score(uint32_t p) const {
        uint64_t product = 1;
        for (int c = 0; c < 3; ++c) {
            const int v = channel(p, c);
            const int lo = std::max(v - limit_[c], 0), hi = std::min(v + limit_[c], 255);
            product *= below_[c][hi + 1] - below_[c][lo];
        }
        return product + coarse_[bin(p)] * total_ * total_;
    }

private:
    static int channel(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }
    static int bin(uint32_t p) {
        return static_cast<int>(((p >> 5) & 7) | ((p >> 10) & 0x38) | ((p >> 15) & 0x1C0));
    }
    int limit_[3];
    uint32_t below_[3][257] = {};
    uint32_t coarse_[512] = {};
    uint64_t total_ = 0;
};

// Whether a candidate may join the anchors: unlike each, and not beside it.
bool apart(const Anchors& a, int32_t i, int32_t j, uint32_t p, const scan::Limits& limits) {
    for (int q = 0; q < a.count; ++q)
        if (Alike(p, a.at[q].pixel, &limits) ||
            std::abs(i - a.at[q].i) + std::abs(j - a.at[q].j) < 2)
            return false;
    return true;
}

} // namespace

Anchors PickNearAnchors(const TBDBitmapData& img, const scan::Limits& limits) {
    constexpr int64_t kNearSample = 1024;
    const int64_t total = static_cast<int64_t>(img.Width()) * img.Height();
    const int64_t stride = std::max<int64_t>(1, (total + kNearSample - 1) / kNearSample);
    Rarity rarity(limits);
    forSample(img, stride, [&](int32_t, int32_t, uint32_t p) { rarity.add(p); });
    rarity.done();
    // Each sample's score once; the rounds only compare. Kept for the
    // thread, since fresh pages cost more than the scoring.
    struct Scored {
        uint64_t score;
        Anchor at;
    };
    thread_local std::vector<Scored> scored;
    scored.clear();
    forSample(img, stride, [&](int32_t i, int32_t j, uint32_t p) {
        scored.push_back({rarity.score(p), {i, j, p}});
    });
    // The search tests the second anchor only where the first shows, and
    // finds its pixels in the cache when they lie on the rows just below the
    // first's, which the scan has read last: there a second anchor needs to
    // be only a quarter as rare.
    Anchors a;
    auto cost = [&](const Scored& s) {
        const int32_t below = a.count == 1 ? s.at.j - a.at[0].j : 0;
        return below >= 0 && below <= 3 ? s.score : 4 * s.score;
    };
    while (a.count < scan::kMaxProbes) {
        const Scored* best = nullptr;
        uint64_t least = UINT64_MAX;
        for (const Scored& s : scored)
            if (const uint64_t c = cost(s);
                c < least && apart(a, s.at.i, s.at.j, s.at.pixel, limits)) {
                least = c;
                best = &s;
            }
        if (!best)
            break;
        a.at[a.count++] = best->at;
    }
    if (a.count == 0) // only transparent pixels in the sample, or none
        return PickAnchors(img, &limits);
    pickPlaces(img, stride, a);
    return a;
}

Anchors NearAnchorsOf(const TBDBitmapData& img, const scan::Limits& limits) {
    struct Kept {
        const uint8_t* bits = nullptr;
        int32_t width = 0, height = 0, key = -1;
        scan::Limits limits;
        Anchors anchors;
    };
    thread_local Kept kept;
    auto holds = [&] {
        if (kept.bits != img.Bits() || kept.width != img.Width() || kept.height != img.Height() ||
            kept.key != img.KeyColor() || kept.limits.blue != limits.blue ||
            kept.limits.green != limits.green || kept.limits.red != limits.red)
            return false;
        for (int q = 0; q < kept.anchors.count; ++q) {
            const Anchor& at = kept.anchors.at[q];
            const uint32_t p = img.Pixel(at.i, at.j);
            if (p != at.pixel || static_cast<int32_t>(p) == img.KeyColor())
                return false;
        }
        return kept.anchors.count > 0;
    };
    if (!holds())
        kept = {img.Bits(),     img.Width(), img.Height(),
                img.KeyColor(), limits,      PickNearAnchors(img, limits)};
    return kept.anchors;
}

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

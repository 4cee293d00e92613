// Every fast path against the plain loops, on random and adversarial input.
#include "GuardedBytes.h"
#include "SearchTestUtil.h"
#include "search/Reference.h"
#include "search/ScanKernels.h"
#include "search/SearchDetail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>

namespace huetap {
namespace {

using scan::Path;

std::vector<Path> fastPaths() {
    std::vector<Path> paths;
    for (Path p : {Path::Sse2, Path::Avx2, Path::Avx512})
        if (scan::Supported(p))
            paths.push_back(p);
    return paths;
}

std::string pathName(const testing::TestParamInfo<Path>& info) {
    return scan::KernelsFor(info.param).name;
}

// Draws pixels from a few byte values, so that exact hits, near hits and
// colour bytes that straddle two pixels all occur often.
struct Draw {
    std::mt19937 rng;
    explicit Draw(uint32_t seed) : rng(seed) {}
    uint8_t byte() {
        static const uint8_t kBytes[] = {0x00, 0x01, 0x02, 0x80, 0xFE, 0xFF};
        return kBytes[rng() % std::size(kBytes)];
    }
    uint32_t pixel() { return byte() | (byte() << 8) | (byte() << 16); }
    int32_t limit() {
        static const int32_t kLimits[] = {0, 0, 1, 2, 127, 254, 255, 256, INT_MAX, -1, INT_MIN};
        return kLimits[rng() % std::size(kLimits)];
    }
    TBDTolerance tolerance() { return {limit(), limit(), limit()}; }
    int32_t below(int32_t n) { return n > 0 ? static_cast<int32_t>(rng() % n) : 0; }
};

// The pixels of a 3-byte run as 4-byte pixels with a fourth byte of no
// meaning, drawn like the others.
void widen(const uint8_t* run, int32_t count, uint8_t* wide, Draw& d) {
    for (int32_t k = 0; k < count; ++k) {
        std::copy(run + 3 * k, run + 3 * k + 3, wide + 4 * k);
        wide[4 * k + 3] = d.byte();
    }
}

class Kernels : public testing::TestWithParam<Path> {};

// Runs of every length up to 200 pixels, wedged against a guard page, one to
// four probes.
TEST_P(Kernels, AgreeWithThePlainKernelsAndStayInsideTheRuns) {
    const scan::Kernels& fast = scan::KernelsFor(GetParam());
    const scan::Kernels& plain = scan::kScalar;
    Draw d(1);
    for (int32_t count = 0; count <= 200; ++count) {
        std::vector<std::unique_ptr<GuardedBytes>> pages;
        for (int q = 0; q <= scan::kMaxProbes; ++q)
            pages.push_back(std::make_unique<GuardedBytes>(3 * count));
        GuardedBytes widePage(4 * count);
        for (bool atEnd : {true, false}) {
            uint8_t* runs[scan::kMaxProbes + 1];
            for (int q = 0; q <= scan::kMaxProbes; ++q)
                runs[q] = atEnd ? pages[q]->atEnd() : pages[q]->atStart();
            uint8_t* wide = atEnd ? widePage.atEnd() : widePage.atStart();
            for (int trial = 0; trial < 16; ++trial) {
                const int n = 1 + trial % scan::kMaxProbes;
                scan::Probe probes[scan::kMaxProbes];
                for (int q = 0; q < n; ++q)
                    probes[q] = {runs[q], d.pixel()};
                for (int q = 0; q <= n; ++q)
                    for (int32_t b = 0; b < 3 * count; ++b)
                        runs[q][b] = d.byte();
                uint8_t* other = runs[n]; // a copy of the first run, one byte changed
                std::copy(runs[0], runs[0] + 3 * count, other);
                if (count > 0 && trial % 3 == 0)
                    other[3 * d.below(count) + d.below(3)] ^=
                        static_cast<uint8_t>(1 + d.below(255));
                const scan::Limits l{static_cast<uint8_t>(d.limit() & 0xFF),
                                     static_cast<uint8_t>(d.limit() & 0xFF),
                                     static_cast<uint8_t>(d.limit() & 0xFF)};
                SCOPED_TRACE(testing::Message() << "count " << count << " trial " << trial);
                EXPECT_EQ(fast.findEqual(probes, n, count), plain.findEqual(probes, n, count));
                EXPECT_EQ(fast.findNear(probes, n, count, l), plain.findNear(probes, n, count, l));
                uint32_t pixels[scan::kMaxProbes];
                const uint8_t* boxRuns[scan::kMaxProbes];
                for (int q = 0; q < n; ++q)
                    pixels[q] = probes[q].pixel, boxRuns[q] = runs[q];
                const scan::BoxProbe boxes = scan::BoxProbeOf(pixels, n, l);
                const int32_t inBoxes = plain.findBoxes(boxes, boxRuns, count);
                EXPECT_EQ(inBoxes, plain.findNear(probes, n, count, l));
                EXPECT_EQ(fast.findBoxes(boxes, boxRuns, count), inBoxes);
                widen(runs[0], count, wide, d);
                for (const scan::Limits* limits : {&l, static_cast<const scan::Limits*>(nullptr)}) {
                    const scan::ColorProbe color = scan::ColorProbeOf(probes[0].pixel, limits);
                    const int32_t want = plain.findColor(color, runs[0], count);
                    EXPECT_EQ(fast.findColor(color, runs[0], count), want);
                    EXPECT_EQ(plain.findColor4(color, wide, count), want);
                    EXPECT_EQ(fast.findColor4(color, wide, count), want);
                }
                EXPECT_EQ(fast.allNear(runs[0], other, count, l),
                          plain.allNear(runs[0], other, count, l));
            }
        }
    }
}

// One hit at every position of a run, a later one that must not win, and a
// second probe that holds its pixel everywhere but just before the hit.
TEST_P(Kernels, FindTheOnlyHitWhereverItIs) {
    const scan::Kernels& fast = scan::KernelsFor(GetParam());
    for (int32_t count : {1, 10, 11, 16, 17, 19, 31, 32, 33, 35, 43, 64, 67, 100}) {
        GuardedBytes g(3 * count), h(3 * count), w(4 * count);
        uint8_t* wide = w.atStart();
        uint8_t* run = g.atEnd();
        uint8_t* second = h.atStart();
        std::fill(second, second + 3 * count, 0x44);
        for (int32_t at = 0; at < count; ++at) {
            std::fill(run, run + 3 * count, 0x11);
            run[3 * at] = 0x33;
            run[3 * at + 1] = 0x22;
            if (at + 3 < count) // a later hit must not win
                run[3 * (at + 3)] = 0x33, run[3 * (at + 3) + 1] = 0x22;
            SCOPED_TRACE(testing::Message() << "count " << count << " at " << at);
            const scan::Probe one{run, 0x112233};
            EXPECT_EQ(fast.findEqual(&one, 1, count), at);
            const scan::Probe near{run, 0x112230};
            EXPECT_EQ(fast.findNear(&near, 1, count, {3, 0, 0}), at);
            EXPECT_EQ(fast.findNear(&near, 1, count, {2, 0, 0}), -1);
            const scan::Limits within{3, 0, 0}, short_{2, 0, 0};
            EXPECT_EQ(fast.findColor(scan::ColorProbeOf(0x112233, nullptr), run, count), at);
            EXPECT_EQ(fast.findColor(scan::ColorProbeOf(0x112230, &within), run, count), at);
            EXPECT_EQ(fast.findColor(scan::ColorProbeOf(0x112230, &short_), run, count), -1);
            for (int32_t k = 0; k < count; ++k) // the fourth byte spells the colour's blue
                std::copy(run + 3 * k, run + 3 * k + 3, wide + 4 * k), wide[4 * k + 3] = 0x33;
            EXPECT_EQ(fast.findColor4(scan::ColorProbeOf(0x112233, nullptr), wide, count), at);
            EXPECT_EQ(fast.findColor4(scan::ColorProbeOf(0x112230, &within), wide, count), at);
            EXPECT_EQ(fast.findColor4(scan::ColorProbeOf(0x112230, &short_), wide, count), -1);
            EXPECT_EQ(fast.findColor4(scan::ColorProbeOf(0x221133, nullptr), wide, count), -1);
            const scan::Probe two[2] = {one, {second, 0x444444}};
            EXPECT_EQ(fast.findEqual(two, 2, count), at);
            second[3 * at + 2] = 0x45; // the second probe fails at the first hit
            EXPECT_EQ(fast.findEqual(two, 2, count), at + 3 < count ? at + 3 : -1);
            EXPECT_EQ(fast.findNear(two, 2, count, {0, 0, 1}), at); // red within 1
            const uint32_t pixels[2] = {0x112233, 0x444444};
            const uint8_t* runs[2] = {run, second};
            EXPECT_EQ(fast.findBoxes(scan::BoxProbeOf(pixels, 2, {0, 0, 1}), runs, count), at);
            EXPECT_EQ(fast.findBoxes(scan::BoxProbeOf(pixels, 2, {}), runs, count),
                      at + 3 < count ? at + 3 : -1);
            second[3 * at + 2] = 0x44;
        }
    }
}

// Runs long enough for the widest steps of every kernel, whose first box
// holds in most windows and the others seldom, searched hit after hit from
// the pixel after the last one, as the sub-image search goes on past a
// position that its full compare rejects; each run ends at a guard page.
TEST_P(Kernels, LongRunsAgreeHitAfterHit) {
    const scan::Kernels& fast = scan::KernelsFor(GetParam());
    const scan::Kernels& plain = scan::kScalar;
    Draw d(8);
    for (int32_t count : {5207, 5208, 5230, 12000}) {
        std::vector<std::unique_ptr<GuardedBytes>> pages;
        const uint8_t* runs[scan::kMaxProbes];
        for (int q = 0; q < scan::kMaxProbes; ++q) {
            pages.push_back(std::make_unique<GuardedBytes>(3 * count));
            uint8_t* run = pages.back()->atEnd();
            for (int32_t b = 0; b < 3 * count; ++b)
                run[b] = d.byte();
            runs[q] = run;
        }
        for (int n = 1; n <= scan::kMaxProbes; ++n)
            for (uint8_t limit : {1, 2}) {
                uint32_t pixels[scan::kMaxProbes];
                for (int q = 0; q < n; ++q)
                    pixels[q] = q == 0 ? 0x010101 : d.pixel(); // the first holds 1 in 8 pixels
                const scan::BoxProbe boxes = scan::BoxProbeOf(pixels, n, {limit, limit, limit});
                for (int32_t k = 0; k < count;) {
                    const uint8_t* from[scan::kMaxProbes];
                    for (int q = 0; q < n; ++q)
                        from[q] = runs[q] + 3 * k;
                    const int32_t want = plain.findBoxes(boxes, from, count - k);
                    const int32_t got = fast.findBoxes(boxes, from, count - k);
                    if (got != want)
                        FAIL() << "count " << count << " boxes " << n << " limit " << int{limit}
                               << " from " << k << ": " << got << " instead of " << want;
                    if (want < 0)
                        break;
                    k += want + 1;
                }
            }
    }
}

// Every byte value against every channel value and limit, with the exact
// compare as limit -1: the bytes that pass form a range, so the first hit in
// a run of rising values and in one of falling values give both its ends.
TEST_P(Kernels, ByteComparesAgreeForEveryValueAndLimit) {
    const scan::Kernels& fast = scan::KernelsFor(GetParam());
    const scan::Kernels& plain = scan::kScalar;
    std::vector<uint8_t> rising(3 * 256), falling(3 * 256), rising4(4 * 256), falling4(4 * 256);
    for (int channel = 0; channel < 3; ++channel)
        for (int value = 0; value < 256; ++value) {
            const int shift = 8 * channel;
            const uint32_t pixel = (0x5A5A5Au & ~(0xFFu << shift)) | (value << shift);
            for (int k = 0; k < 256; ++k)
                for (int c = 0; c < 3; ++c) {
                    const auto own = static_cast<uint8_t>(pixel >> (8 * c));
                    rising[3 * k + c] = c == channel ? static_cast<uint8_t>(k) : own;
                    falling[3 * k + c] = c == channel ? static_cast<uint8_t>(255 - k) : own;
                    rising4[4 * k + c] = rising[3 * k + c];
                    falling4[4 * k + c] = falling[3 * k + c];
                    rising4[4 * k + 3] = static_cast<uint8_t>(k); // of no meaning
                    falling4[4 * k + 3] = static_cast<uint8_t>(255 - k);
                }
            for (int limit = -1; limit < 256; ++limit) {
                uint8_t bytes[3] = {};
                bytes[channel] = static_cast<uint8_t>(std::max(limit, 0));
                const scan::Limits l{bytes[0], bytes[1], bytes[2]};
                const scan::ColorProbe probe = scan::ColorProbeOf(pixel, limit < 0 ? nullptr : &l);
                for (const auto* run : {&rising, &falling}) {
                    const auto* run4 = run == &rising ? &rising4 : &falling4;
                    const int32_t want = plain.findColor(probe, run->data(), 256);
                    const int32_t got = fast.findColor(probe, run->data(), 256);
                    const int32_t got4 = fast.findColor4(probe, run4->data(), 256);
                    const int32_t plain4 = plain.findColor4(probe, run4->data(), 256);
                    if (got != want || got4 != want || plain4 != want) // one report per case
                        FAIL() << "channel " << channel << " value " << value << " limit " << limit
                               << (run == &rising ? " rising: " : " falling: ") << got << ", "
                               << got4 << " and " << plain4 << " instead of " << want;
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Paths, Kernels, testing::ValuesIn(fastPaths()), pathName);

// Searches of whole buffers on each path against the plain searches.
class Searches : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        saved_ = scan::ActivePath();
        ASSERT_TRUE(scan::ForcePath(GetParam()));
    }
    void TearDown() override { scan::ForcePath(saved_); }

    // Random pixels, and fill bytes that spell the pixel most searched for.
    static void randomBuffer(TBDBitmapData& b, int32_t w, int32_t h, Draw& d) {
        b.SetSize(w, h);
        for (int32_t n = 0; n < b.Size(); ++n)
            b.Bits()[n] = d.byte();
        for (int32_t row = 0; row < h; ++row)
            for (int32_t g = 0; g < b.LineGap(); ++g)
                b.Bits()[row * b.LineWidth() + 3 * w + g] = g == 1 ? 0x80 : 0x01;
    }

    // Fill bytes that continue the row with the bytes of `pixel`.
    static void spellInFill(TBDBitmapData& b, uint32_t pixel) {
        for (int32_t row = 0; row < b.Height(); ++row)
            for (int32_t g = 0; g < b.LineGap(); ++g)
                b.Bits()[row * b.LineWidth() + 3 * b.Width() + g] =
                    static_cast<uint8_t>(pixel >> (8 * g));
    }

private:
    Path saved_ = Path::Scalar;
};

struct Found {
    bool found;
    int32_t x, y;
    bool operator==(const Found&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << f.found << " (" << f.x << ", " << f.y << ")";
}

template <typename F> Found run(F f) {
    Found r{};
    r.found = f(r.x, r.y);
    return r;
}

// Both sub-image searches answer as the plain reference loops do.
void expectImageSearchesAgree(const TBDBitmapData& b, const TBDBitmapData& img,
                              const TBDTolerance& t) {
    EXPECT_EQ(run([&](int32_t& x, int32_t& y) { return b.FindImage(img, x, y); }),
              run([&](int32_t& x, int32_t& y) { return reference::FindImage(b, img, x, y); }));
    EXPECT_EQ(
        run([&](int32_t& x, int32_t& y) { return b.FindImageSimilar(img, t, x, y); }),
        run([&](int32_t& x, int32_t& y) { return reference::FindImageSimilar(b, img, t, x, y); }));
}

TEST_P(Searches, ColourSearchesAgree) {
    Draw d(2);
    std::vector<int32_t> widths;
    for (int32_t w = 0; w <= 40; ++w)
        widths.push_back(w);
    widths.insert(widths.end(), {63, 64, 65, 100, 257, 1920});
    for (int32_t w : widths)
        for (int32_t h : {0, 1, 2, 3, 7}) {
            TBDBitmapData b;
            randomBuffer(b, w, h, d);
            for (int trial = 0; trial < 20; ++trial) {
                const uint32_t c = trial == 0 ? 0x018001 : trial == 1 ? 0x1018001 : d.pixel();
                const TBDTolerance t = d.tolerance();
                SCOPED_TRACE(testing::Message() << w << "x" << h << " colour " << std::hex << c);
                EXPECT_EQ(
                    run([&](int32_t& x, int32_t& y) { return b.FindColor(c, x, y); }),
                    run([&](int32_t& x, int32_t& y) { return reference::FindColor(b, c, x, y); }));
                EXPECT_EQ(
                    run([&](int32_t& x, int32_t& y) { return b.FindColorSimilar(c, t, x, y); }),
                    run([&](int32_t& x, int32_t& y) {
                        return reference::FindColorSimilar(b, c, t, x, y);
                    }));
            }
        }
}

// The picture of a buffer as a screen lends it: 4-byte pixels whose fourth
// byte is drawn, top row first, each row followed by `padding` bytes that
// spell `spelled` as 4-byte pixels.
std::vector<uint8_t> lentCopy(const TBDBitmapData& b, int32_t padding, uint32_t spelled, Draw& d) {
    const ptrdiff_t stride = 4 * static_cast<ptrdiff_t>(b.Width()) + padding;
    std::vector<uint8_t> lent(static_cast<size_t>(stride) * b.Height());
    for (int32_t y = 0; y < b.Height(); ++y) {
        uint8_t* row = lent.data() + y * stride;
        widen(b.Row(y), b.Width(), row, d);
        for (int32_t g = 0; g < padding; ++g)
            row[4 * b.Width() + g] = static_cast<uint8_t>(spelled >> (8 * (g % 4)));
    }
    return lent;
}

// The colour search over lent pixels (packed rows, which are searched as one
// run, and padded ones) answers as the plain loops do over the same picture.
TEST_P(Searches, ColourSearchesOfLentPixelsAgree) {
    Draw d(7);
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (int32_t w = 1; w <= 40; ++w)
        for (int32_t h : {1, 2, 3, 7})
            sizes.push_back({w, h});
    sizes.insert(sizes.end(), {{63, 5}, {64, 5}, {65, 5}, {257, 3}, {1920, 2}, {2048, 600}});
    for (auto [w, h] : sizes) {
        TBDBitmapData b;
        randomBuffer(b, w, h, d);
        // Several runs of packed rows (512 rows a run at this width), with
        // hits of a colour the draw never makes in the second run only.
        const bool tall = h >= 600;
        if (tall)
            for (auto [x, y] : {std::pair{5, 599}, {2047, 520}, {0, 513}, {2047, 512}})
                b.SetPixel(x, y, 0x7F7F7F);
        for (int32_t padding : {0, 4, 12}) {
            const uint32_t spelled = tall ? 0x7F7F7F : d.pixel();
            const std::vector<uint8_t> lent = lentCopy(b, padding, spelled, d);
            const detail::PixelRect r{lent.data(), 4 * static_cast<ptrdiff_t>(w) + padding, w, h,
                                      4};
            for (int trial = 0; trial < (tall ? 4 : 12); ++trial) {
                const uint32_t c = trial == 0 || tall ? spelled : d.pixel();
                const TBDTolerance t = tall ? TBDTolerance{0, 0, 0} : d.tolerance();
                SCOPED_TRACE(testing::Message() << w << "x" << h << " padding " << padding
                                                << " colour " << std::hex << c);
                EXPECT_EQ(
                    run([&](int32_t& x, int32_t& y) {
                        return detail::FindColorIn(r, scan::ColorProbeOf(c, nullptr), x, y);
                    }),
                    run([&](int32_t& x, int32_t& y) { return reference::FindColor(b, c, x, y); }));
                scan::Limits limits;
                const Found similar =
                    detail::LimitsOf(t, limits) ? run([&](int32_t& x, int32_t& y) {
                        return detail::FindColorIn(r, scan::ColorProbeOf(c, &limits), x, y);
                    })
                                                : Found{false, -1, -1};
                EXPECT_EQ(similar, run([&](int32_t& x, int32_t& y) {
                              return reference::FindColorSimilar(b, c, t, x, y);
                          }));
            }
        }
    }
}

// One pixel of the colour at every place of buffers of widths 1 to 17 (every
// fill width), and tall enough to span several row blocks.
TEST_P(Searches, ColourAtEveryPlaceIsFoundThere) {
    for (int32_t w = 1; w <= 17; ++w) {
        TBDBitmapData b;
        test::fillSolid(b, w, 5, 0x123455);
        spellInFill(b, 0x123456);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < w; ++x) {
                b.SetPixel(x, y, 0x123456);
                int32_t fx, fy;
                EXPECT_TRUE(b.FindColor(0x123456, fx, fy));
                EXPECT_EQ(std::pair(fx, fy), std::pair(x, y)) << w;
                EXPECT_TRUE(b.FindColorSimilar(0x123457, {0, 0, 1}, fx, fy));
                EXPECT_EQ(std::pair(fx, fy), std::pair(x, y)) << w;
                b.SetPixel(x, y, 0x123455);
            }
    }
    const int32_t block = detail::BlockRows(12000); // rows of a block at width 4000
    TBDBitmapData tall;
    test::fillSolid(tall, 4000, 3 * block, 0);
    for (auto [x, y] : {std::pair{3999, 3 * block - 1},
                        {0, 2 * block},
                        {3999, 2 * block - 1},
                        {0, block},
                        {3999, block - 1},
                        {7, 0}}) {
        tall.SetPixel(x, y, 0xFFFFFF);
        int32_t fx, fy;
        EXPECT_TRUE(tall.FindColor(0xFFFFFF, fx, fy));
        EXPECT_EQ(std::pair(fx, fy), std::pair(x, y));
        EXPECT_TRUE(tall.FindColorSimilar(0xF0F0F0, {15, 15, 15}, fx, fy));
        EXPECT_EQ(std::pair(fx, fy), std::pair(x, y));
    }
}

// An image of the given size cut from the buffer at a random place, maybe
// changed at one pixel, maybe with key colours on either side.
void cutImage(const TBDBitmapData& b, TBDBitmapData& img, int32_t w, int32_t h, Draw& d,
              int32_t imageKey) {
    const int32_t x0 = d.below(b.Width() - w + 1);
    const int32_t y0 = d.below(b.Height() - h + 1);
    std::vector<std::vector<uint32_t>> px(h, std::vector<uint32_t>(w));
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            px[j][i] = b.Pixel(x0 + i, y0 + j);
    if (w > 0 && h > 0 && d.below(3) == 0)
        px[d.below(h)][d.below(w)] = d.pixel();
    if (w > 0 && h > 0 && imageKey >= 0)
        for (int n = d.below(3); n > 0; --n)
            px[d.below(h)][d.below(w)] = static_cast<uint32_t>(imageKey);
    test::loadImage(img, px, imageKey);
}

TEST_P(Searches, ImageSearchesAgree) {
    Draw d(3);
    for (int trial = 0; trial < 3000; ++trial) {
        const int32_t bw = 1 + d.below(24);
        const int32_t bh = 1 + d.below(8);
        const int32_t bufferKey = d.below(6) == 0 ? static_cast<int32_t>(d.pixel()) : -1;
        const int32_t imageKey = d.below(3) == 0 ? static_cast<int32_t>(d.pixel()) : -1;
        TBDBitmapData b, img;
        {
            TBDBitmapData tmp;
            randomBuffer(tmp, bw, bh, d);
            std::vector<std::vector<uint32_t>> px(bh, std::vector<uint32_t>(bw));
            for (int32_t y = 0; y < bh; ++y)
                for (int32_t x = 0; x < bw; ++x)
                    px[y][x] = tmp.Pixel(x, y);
            test::loadImage(b, px, bufferKey);
        }
        // Sizes up to the buffer's and beyond, 0 included.
        const int32_t w = d.below(4) == 0 ? bw + d.below(2) : d.below(std::min(bw, 4) + 1);
        const int32_t h = d.below(4) == 0 ? bh + d.below(2) : d.below(std::min(bh, 3) + 1);
        if (w <= bw && h <= bh)
            cutImage(b, img, w, h, d, imageKey);
        else
            test::fillSolid(img, w, h, d.pixel());
        const TBDTolerance t = d.tolerance();
        SCOPED_TRACE(testing::Message() << "trial " << trial << " buffer " << bw << "x" << bh
                                        << " image " << w << "x" << h);
        expectImageSearchesAgree(b, img, t);
        const int32_t cx = d.below(bw + 2) - 1, cy = d.below(bh + 2) - 1;
        EXPECT_EQ(b.CompareAt(img, cx, cy), reference::CompareAt(b, img, cx, cy));
        EXPECT_EQ(b.CompareAtSimilar(img, t, cx, cy),
                  reference::CompareAtSimilar(b, img, t, cx, cy));
    }
}

// Larger images over wider buffers, so that the kernels' long steps, row
// blocks and sampled histograms take part.
TEST_P(Searches, LargeImageSearchesAgree) {
    Draw d(4);
    for (int trial = 0; trial < 40; ++trial) {
        TBDBitmapData b, img;
        // Widths that leave no gap between rows (searched a block at a time)
        // and widths that do.
        const int32_t bw = 100 + d.below(300);
        randomBuffer(b, trial % 2 ? bw & ~3 : bw, 20 + d.below(30), d);
        const int32_t w = 1 + d.below(60), h = 1 + d.below(12);
        const int32_t key = d.below(2) ? static_cast<int32_t>(d.pixel()) : -1;
        cutImage(b, img, w, h, d, key);
        const TBDTolerance t =
            trial % 4 == 3 ? d.tolerance() : TBDTolerance{d.below(3), d.below(3), d.below(3)};
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        expectImageSearchesAgree(b, img, t);
        // Another cut loaded into the same image (same size, same memory):
        // the anchors of the last search must not outlive its pixels.
        cutImage(b, img, w, h, d, key);
        expectImageSearchesAgree(b, img, t);
    }
    TBDBitmapData big, sampled; // more pixels than the histogram counts
    randomBuffer(big, 400, 200, d);
    cutImage(big, sampled, 380, 190, d, -1);
    EXPECT_EQ(
        run([&](int32_t& x, int32_t& y) { return big.FindImage(sampled, x, y); }),
        run([&](int32_t& x, int32_t& y) { return reference::FindImage(big, sampled, x, y); }));
}

// Draws `img` into `b` at (x, y).
void plant(TBDBitmapData& b, const TBDBitmapData& img, int32_t x, int32_t y) {
    for (int32_t j = 0; j < img.Height(); ++j)
        for (int32_t i = 0; i < img.Width(); ++i)
            b.SetPixel(x + i, y + j, img.Pixel(i, j));
}

// An image of distinct colours at every place of buffers of widths 1 to 17,
// with the fill bytes spelling its colours and a later copy that must not
// win; found there exactly, and within a tolerance that the background
// (2 off in blue) does not meet.
TEST_P(Searches, ImageAtEveryPlaceIsFoundThere) {
    for (int32_t w = 1; w <= 17; ++w)
        for (auto [iw, ih] : {std::pair{1, 1}, {2, 2}, {3, 1}, {1, 4}, {w, 4}, {w, 2}}) {
            if (iw > w)
                continue;
            TBDBitmapData img;
            img.SetSize(iw, ih);
            for (int32_t j = 0; j < ih; ++j)
                for (int32_t i = 0; i < iw; ++i)
                    img.SetPixel(i, j, 0x404040 + 0x10000 * i + 0x100 * j);
            for (int32_t y = 0; y + ih <= 4; ++y)
                for (int32_t x = 0; x + iw <= w; ++x) {
                    TBDBitmapData b;
                    test::fillSolid(b, w, 4, 0x404042);
                    spellInFill(b, 0x404040);
                    plant(b, img, x, y);
                    if (x + 2 * iw <= w)
                        plant(b, img, x + iw, y);
                    else if (y + 2 * ih <= 4)
                        plant(b, img, 0, y + ih);
                    SCOPED_TRACE(testing::Message() << w << "x4, image " << iw << "x" << ih
                                                    << " at " << x << "," << y);
                    int32_t fx, fy;
                    EXPECT_TRUE(b.FindImage(img, fx, fy));
                    EXPECT_EQ(std::pair(fx, fy), std::pair(x, y));
                    EXPECT_TRUE(b.FindImageSimilar(img, {0, 0, 1}, fx, fy));
                    EXPECT_EQ(std::pair(fx, fy), std::pair(x, y));
                }
        }
}

// Copies of an image across several row blocks: the smallest row wins over
// a copy further left, in the same block and across blocks.
TEST_P(Searches, SmallestRowWinsAcrossRowBlocks) {
    Draw d(5);
    TBDBitmapData img;
    img.SetSize(6, 3);
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 6; ++i)
            img.SetPixel(i, j, d.pixel() | 0x000300); // never the background
    const int32_t k = detail::BlockRows(12000);       // rows of a block at width 4000
    const std::vector<std::pair<int32_t, int32_t>> places[] = {
        {{3990, k - 3}, {0, k - 2}},         {{2000, k + 1}, {5, k + 4}}, {{3994, k - 1}, {0, k}},
        {{0, 2 * k + 2}, {3994, 2 * k + 1}}, {{23, k + 9}, {10, k + 9}},  {{3994, 0}, {3993, 3}}};
    for (const auto& placed : places) {
        TBDBitmapData b;
        test::fillSolid(b, 4000, 2 * k + 8, 0);
        for (auto [x, y] : placed)
            plant(b, img, x, y);
        auto want = *std::min_element(placed.begin(), placed.end(), [](auto p, auto q) {
            return std::pair(p.second, p.first) < std::pair(q.second, q.first);
        });
        int32_t fx, fy;
        EXPECT_TRUE(b.FindImage(img, fx, fy));
        EXPECT_EQ(std::pair(fx, fy), want);
        EXPECT_TRUE(b.FindImageSimilar(img, {2, 2, 2}, fx, fy));
        EXPECT_EQ(std::pair(fx, fy), want);
    }
}

// Two-colour content, like text without smoothing: few colours to anchor on.
TEST_P(Searches, TwoColourImagesAgree) {
    Draw d(6);
    for (int trial = 0; trial < 30; ++trial) {
        TBDBitmapData b, img;
        b.SetSize(200 + d.below(100), 30);
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x)
                b.SetPixel(x, y, d.below(5) == 0 ? 0x000000 : 0xFFFFFF);
        cutImage(b, img, 1 + d.below(8), 1 + d.below(4), d, -1);
        const TBDTolerance t = {d.below(2), d.below(2), d.below(2)};
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        expectImageSearchesAgree(b, img, t);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Searches, testing::ValuesIn([] {
                             auto p = fastPaths();
                             p.insert(p.begin(), Path::Scalar);
                             return p;
                         }()),
                         pathName);

} // namespace
} // namespace huetap

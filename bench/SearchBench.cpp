// Colour and sub-image searches against their peers, on both pictures, with
// the target absent (every pixel visited) and present near the bottom-right.
#include "Benchmarks.h"
#include "Peers.h"

#include <functional>

namespace huetap::bench {

namespace {

using ColorSearch = bool (*)(const TBDBitmapData&, uint32_t, int32_t, int32_t&, int32_t&);
using ImageSearch = bool (*)(const TBDBitmapData&, const TBDBitmapData&, int32_t, int32_t&,
                             int32_t&);

// Only registers: run is called later, from RunSpecifiedBenchmarks in main, so whatever it
// captures by reference must still exist then. With real time set, the reported time and the
// iteration count follow the wall clock, not the CPU time of the calling thread alone.
void add(const std::string& name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name.c_str(), run)->UseRealTime()->Unit(benchmark::kMillisecond);
}

const char* caseName(bool present) {
    return present ? "present" : "absent";
}

// Times ReadAll alone on the same pixels, as a yardstick for the searches. DoNotOptimize keeps its
// result in use, or the compiler could drop the read.
void addFloor(const Picture& picture) {
    add("Floor/read/" + picture.name, [&picture](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(ReadAll(picture.bits));
    });
}

void addColors(const Picture& picture) {
    const std::pair<const char*, ColorSearch> peers[] = {
        {"huetap", FastFindColor}, {"plain", PlainFindColor}, {"opencv", OpenCvFindColor}};
    // Both tolerances go through the same functions; only the first part of the name differs. For
    // the first peer on the noise picture, tolerance 0 gives FindColor/huetap/noise/absent and 25
    // gives FindColorSimilar/huetap/noise/absent.
    for (int32_t tolerance : {0, kTolerance})
        for (bool present : {false, true})
            for (const auto& [peer, search] : peers) {
                const uint32_t color = present ? kPresentColor : kAbsentColor;
                const std::string name =
                    std::string(tolerance ? "FindColorSimilar/" : "FindColor/") + peer + "/" +
                    picture.name + "/" + caseName(present);
                // The picture lives in the scene and may be held by reference; search, color,
                // tolerance and present are locals of these loops, gone before the run, so they
                // are copied.
                add(name, [&picture, search, color, tolerance, present](benchmark::State& state) {
                    Measure(
                        state,
                        [&](int32_t& x, int32_t& y) {
                            return search(picture.bits, color, tolerance, x, y);
                        },
                        present, kColorX, kColorY);
                });
            }
}

void addImages(const Picture& picture) {
    const std::pair<const char*, ImageSearch> peers[] = {{"huetap", FastFindImage},
                                                         {"plain", PlainFindImage}};
    for (const ImageTarget& target : picture.images)
        for (bool present : {false, true}) {
            // Points into the scene, not at a local, so the lambdas below can copy the pointer and
            // still follow it when the benchmarks run.
            const TBDBitmapData* image = present ? &target.present : &target.absent;
            const std::string tail = "/" + picture.name + "/" + caseName(present);
            for (int32_t tolerance : {0, kTolerance})
                for (const auto& [peer, search] : peers) {
                    const std::string name =
                        std::string(tolerance ? "FindImageSimilar/" : "FindImage/") + target.size +
                        "/" + peer + tail;
                    add(name, [&picture, &target, image, search, tolerance,
                               present](benchmark::State& state) {
                        Measure(
                            state,
                            [&](int32_t& x, int32_t& y) {
                                return search(picture.bits, *image, tolerance, x, y);
                            },
                            present, target.x, target.y);
                    });
                }
            // One peer for both: matchTemplate knows no per-channel tolerance.
            add("MatchTemplate/" + target.size + "/opencv" + tail,
                [&picture, &target, image, present](benchmark::State& state) {
                    Measure(
                        state,
                        [&](int32_t& x, int32_t& y) {
                            return OpenCvFindImage(picture.bits, *image, x, y);
                        },
                        present, target.x, target.y);
                });
        }
}

} // namespace

// The registered lambdas keep references into the scene, which must therefore outlive the run.
void RegisterSearchBenchmarks(const Scene& scene) {
    for (const Picture& picture : scene.pictures) {
        addFloor(picture);
        addColors(picture);
    }
    // A second loop, so that the colour benchmarks of both pictures are registered, and by default
    // run, ahead of the first image benchmark.
    for (const Picture& picture : scene.pictures)
        addImages(picture);
}

} // namespace huetap::bench

// The colour searches on screens from full HD to 7680 x 2160, against one
// read of the same buffer: each picture tiled to each size, colour absent, so
// every pixel is visited.
#include "Benchmarks.h"
#include "Content.h"
#include "Peers.h"

#include <functional>
#include <memory>

namespace huetap::bench {

namespace {

struct Size {
    const char* name;
    int32_t width, height;
};
constexpr Size kSizes[] = {{"1920x1080", 1920, 1080},
                           {"2560x1440", 2560, 1440},
                           {"3840x2160", 3840, 2160},
                           {"7680x2160", 7680, 2160}};

void add(const std::string& name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name.c_str(), run)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

void RegisterLargeBenchmarks(const Scene& scene) {
    for (const Picture& source : scene.pictures)
        for (const Size& size : kSizes) {
            // Made on first use, kept for the run.
            auto picture = std::make_shared<TBDBitmapData>();
            auto ensure = [picture, &source, size] {
                if (picture->Width() == 0)
                    Tile(source.bits, size.width, size.height, *picture);
                return picture.get();
            };
            const std::string tail = "/" + source.name + "/" + size.name;
            add("Large/read" + tail, [ensure](benchmark::State& state) {
                const TBDBitmapData* p = ensure();
                for (auto _ : state)
                    benchmark::DoNotOptimize(ReadAll(*p));
            });
            for (int32_t tolerance : {0, kTolerance})
                add(std::string("Large/") + (tolerance ? "FindColorSimilar" : "FindColor") + tail,
                    [ensure, tolerance](benchmark::State& state) {
                        const TBDBitmapData* p = ensure();
                        Measure(
                            state,
                            [&](int32_t& x, int32_t& y) {
                                return FastFindColor(*p, kAbsentColor, tolerance, x, y);
                            },
                            false, -1, -1);
                    });
        }
}

} // namespace huetap::bench

#pragma once
// Registration of the benchmark families. Names read
// <search>/<contestant>/<picture>/<case>, or Capture/<rectangle>/<path>.

#include "Scene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

class QWindow;

namespace huetap::bench {

void RegisterSearchBenchmarks(const Scene& scene);
// The colour searches at sizes up to 7680 x 2160.
void RegisterLargeBenchmarks(const Scene& scene);

// Shows the picture over the whole X screen in a window of its own; needs a
// QGuiApplication. Null with a reason when the screen is not of picture size
// or does not show it.
std::unique_ptr<QWindow> ShowOnScreen(const TBDBitmapData& picture, std::string& error);
// Capture benchmarks against the picture on the screen.
void RegisterCaptureBenchmarks(const TBDBitmapData& picture);

// Runs one search before timing and refuses to time a wrong answer.
template <typename Search>
void Measure(benchmark::State& state, Search search, bool found, int32_t wantX, int32_t wantY) {
    int32_t x = 0, y = 0;
    const bool got = search(x, y);
    if (got != found || (found && (x != wantX || y != wantY))) {
        const std::string what = "wrong answer: " + std::to_string(got) + " at " +
                                 std::to_string(x) + "," + std::to_string(y);
        state.SkipWithError(what.c_str());
        return;
    }
    for (auto _ : state) {
        bool result = search(x, y);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
}

} // namespace huetap::bench

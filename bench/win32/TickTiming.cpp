// Where a colour tick's time goes on Windows: the GDI capture of the
// rectangle (Windows' part, under Wine its GDI and the X server) against the
// search of the captured pixels (ours), for the whole screen and for a part
// of it: medians of wall time, and the capture's mean CPU time in this
// process (Wine's GDI; the X server's share is not in it). Prints the
// Markdown table of docs/performance.md's Windows section.
//   huetap_tick_timing [repetitions]
#include "platform/win32/Win32Desktop.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace huetap {
namespace {

double wallMs() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double cpuMs() {
    FILETIME created{}, ended{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ms = [](FILETIME t) {
        return static_cast<double>(uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

struct Timing {
    double wallMedian; // ms per call
    double cpuMean;    // ms per call: the process clock is too coarse for a median
};

template <typename Work> Timing timeOf(int repetitions, Work work) {
    std::vector<double> walls;
    const double cpuStart = cpuMs();
    for (int i = 0; i < repetitions; ++i) {
        const double start = wallMs();
        work();
        walls.push_back(wallMs() - start);
    }
    const double cpu = (cpuMs() - cpuStart) / repetitions;
    std::nth_element(walls.begin(), walls.begin() + repetitions / 2, walls.end());
    return {walls[repetitions / 2], cpu};
}

struct Scope {
    const char* name;
    int32_t left, top, width, height;
};

void measure(const Scope& s, int repetitions) {
    // A colour the screen does not show: the search visits every pixel.
    const std::string absent = "$00010203";
    TBDBitmapData buffer;
    const Timing capture =
        timeOf(repetitions, [&] { buffer.CopyFromScreen(s.left, s.top, s.width, s.height); });
    int32_t x = 0, y = 0;
    const Timing search = timeOf(repetitions, [&] { buffer.FindColor(0x030201, x, y); });
    ScreenPoint point;
    const Timing tick = timeOf(repetitions, [&] {
        FindColorPoint(absent, s.left, s.top, s.left + s.width, s.top + s.height, 100, point);
    });
    std::printf("| %s (%d x %d) | %.2f | %.2f | %.3f | %.2f | %.1f %% |\n", s.name, s.width,
                s.height, capture.wallMedian, capture.cpuMean, search.wallMedian, tick.wallMedian,
                100.0 * search.wallMedian / tick.wallMedian);
}

} // namespace
} // namespace huetap

int main(int argc, char** argv) {
    using namespace huetap;
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    DesktopScope scope(std::make_unique<Win32Desktop>());
    ReadScreenSize();
    const int32_t w = desktop().screenWidth(), h = desktop().screenHeight();
    std::printf("| rectangle | capture, ms | capture CPU, ms | search, ms | FindColorPoint, ms "
                "| search's share |\n|---|---|---|---|---|---|\n");
    for (const Scope& s :
         {Scope{"whole screen", 0, 0, w, h}, Scope{"part", w / 4, h / 4, w / 4, h / 4},
          Scope{"small part", w / 2, h / 2, 200, 150}})
        measure(s, repetitions);
    // FindColorPoint reads the screen size three times and fills a new buffer.
    int32_t sink = 0;
    const Timing size = timeOf(repetitions, [&] { sink += desktop().screenWidth(); });
    std::printf("\nOne read of the screen size: %.3f ms\n", size.wallMedian);
    return sink > 0 ? 0 : 1;
}

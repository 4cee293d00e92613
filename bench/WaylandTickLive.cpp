// The colour tick of the wlroots desktop, live: opens the desktop of the
// compositor at WAYLAND_DISPLAY and, every INTERVAL ms for SECONDS, searches
// the whole screen for a colour that is absent, as a run's tick does. Prints
// the ticks per second, the median and the longest tick (wall time, from the
// tick's start to the search's answer) and the process' CPU share.
//   wayland_tick_live SECONDS INTERVAL_MS   (scripts/bench-live-wayland.sh runs it)
#include "platform/wayland/WaylandDesktop.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int intervalMs = argc > 2 ? std::atoi(argv[2]) : 100;
    std::string error;
    auto desktop = huetap::openWaylandDesktop(error);
    if (!desktop) {
        std::fprintf(stderr, "wayland_tick_live: %s\n", error.c_str());
        return 1;
    }
    huetap::DesktopScope scope(std::move(desktop));
    std::vector<double> ticks;
    const auto start = Clock::now();
    const double cpu0 = cpuSeconds();
    auto next = start;
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        std::this_thread::sleep_until(next);
        next += std::chrono::milliseconds(intervalMs);
        const auto t0 = Clock::now();
        huetap::ReadScreenSize();
        huetap::ScreenPoint p;
        huetap::FindColorPoint("$00010203", 0, 0, huetap::ScreenWidth, huetap::ScreenHeight, 100,
                               p);
        ticks.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds() - cpu0;
    std::vector<double> sorted = ticks;
    std::sort(sorted.begin(), sorted.end());
    std::printf("ticks/s %.1f  tick median %.2f ms  longest %.2f ms  first %.2f ms  CPU %.1f %%\n",
                static_cast<double>(ticks.size()) / wall, sorted[sorted.size() / 2], sorted.back(),
                ticks.front(), 100 * cpu / wall);
    return 0;
}

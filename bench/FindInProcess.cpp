// The colour search that a script's FindColor asks for, made in this process:
// opens the X server at DISPLAY and times COUNT searches of the whole screen
// for a colour that is absent, back to back. Prints the median in ms; the
// same call over the session bus (scripts/bench-bus.sh) costs this plus the
// bus round trip.
//   find_in_process [COUNT]
#include "platform/x11/X11Open.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    bool xwayland = false;
    std::string error;
    auto desktop = huetap::openX11Desktop(xwayland, error);
    if (!desktop) {
        std::fprintf(stderr, "find_in_process: %s\n", error.c_str());
        return 1;
    }
    huetap::DesktopScope scope(std::move(desktop));
    huetap::ReadScreenSize();
    std::vector<double> calls;
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        huetap::ScreenPoint p;
        huetap::FindColorPoint("$00123456", 0, 0, huetap::ScreenWidth, huetap::ScreenHeight, 100,
                               p);
        calls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(calls.begin(), calls.end());
    std::printf("%.3f\n", calls[calls.size() / 2]);
    return 0;
}

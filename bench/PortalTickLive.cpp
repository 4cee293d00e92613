// The colour tick of the portal desktop, live: opens the portal desktop of
// the session bus, asks for the session (someone answers the consent) and,
// once it is granted, searches the whole screen every INTERVAL ms for SECONDS
// for a colour that is absent, as a run's tick does, on Qt's event loop
// (where the streams' newest pictures come to the front). Prints "ticking"
// when the ticks begin; at the end the ticks per second, the median and the
// longest tick (wall time, from the tick's start to the search's answer), the
// first search's answer from the grant (ticks before the first pictures
// search nothing: counted apart), the process' CPU share over the ticks and
// its memory (resident now and at most).
//   portal_tick_live SECONDS INTERVAL_MS   (scripts/bench-live-portal.sh runs it)
#include "platform/portal/PortalOpen.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A line "Name:  N kB" of /proc/self/status, in MB.
double statusMb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string key;
    double kb = 0;
    while (status >> key) {
        if (key == name + ":" && status >> kb)
            return kb / 1024;
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

struct Ticks {
    std::vector<double> ms; // of the ticks that searched
    int blind = 0;          // ticks before the screen was known
    double firstMs = 0;     // from the grant to the first search's answer
    QElapsedTimer wall;     // from the grant
    double cpu0 = 0;

    void tick() {
        QElapsedTimer t;
        t.start();
        huetap::ReadScreenSize();
        if (huetap::ScreenWidth <= 0) {
            ++blind;
            return;
        }
        huetap::ScreenPoint p;
        huetap::FindColorPoint("$00010203", 0, 0, huetap::ScreenWidth, huetap::ScreenHeight, 100,
                               p);
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (ms.size() == 1)
            firstMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    }
    void report() const {
        const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const double later = ms.size() > 1 ? *std::max_element(ms.begin() + 1, ms.end()) : 0;
        std::printf("ticks/s %.1f  tick median %.2f ms  longest %.2f ms (after the first %.2f ms)  "
                    "first search %.1f ms from the grant (%.2f ms itself)  CPU %.1f %%"
                    "  RSS %.1f MB  peak %.1f MB  screen %dx%d  blind ticks %d\n",
                    static_cast<double>(ms.size() + blind) / seconds, sorted[sorted.size() / 2],
                    sorted.back(), later, firstMs, ms.front(),
                    100 * (cpuSeconds() - cpu0) / seconds, statusMb("VmRSS"), statusMb("VmHWM"),
                    huetap::ScreenWidth, huetap::ScreenHeight, blind);
    }
};

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int intervalMs = argc > 2 ? std::atoi(argv[2]) : 100;
    std::string error;
    if (!huetap::portalOffered(error)) {
        std::fprintf(stderr, "portal_tick_live: no portal: %s\n", error.c_str());
        return 1;
    }
    auto desktop = huetap::openPortalDesktop(error);
    if (!desktop) {
        std::fprintf(stderr, "portal_tick_live: %s\n", error.c_str());
        return 1;
    }
    QCoreApplication app(argc, argv);
    huetap::DesktopScope scope(std::move(desktop));
    Ticks ticks;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ticks.tick();
        if (ticks.wall.elapsed() >= qint64{seconds} * 1000)
            app.quit();
    });
    bool started = false;
    huetap::desktop().setStatusHandler([&](const huetap::DesktopStatus& s) {
        if (s.state != huetap::DesktopState::Ready) {
            if (s.state != huetap::DesktopState::Asking)
                std::fprintf(stderr, "portal_tick_live: %s\n", s.text.c_str());
            if (started || s.state != huetap::DesktopState::Asking)
                app.exit(1);
            return;
        }
        if (started)
            return;
        // START right at the grant: the first tick comes at once.
        started = true;
        std::printf("ticking\n");
        std::fflush(stdout);
        ticks.wall.start();
        ticks.cpu0 = cpuSeconds();
        ticks.tick();
        timer.start(intervalMs);
    });
    huetap::desktop().openSession();
    QTimer::singleShot(120000, &app, [&] {
        if (!started)
            app.exit(1);
    });
    if (app.exec() != 0 || ticks.ms.empty())
        return 1;
    ticks.report();
    return 0;
}

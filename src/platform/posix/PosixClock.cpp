/*
 * Wraps the POSIX clocks in stateless functions for a seed, the local time of day and a sleep.
 */
#include "PosixClock.h"

#include <cerrno>
#include <ctime>

namespace huetap::posix {

uint32_t clockSeed() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ns = static_cast<uint64_t>(now.tv_sec) * 1000000000u + now.tv_nsec;
    // The low 32 bits wrap about every 4.29 seconds.
    return static_cast<uint32_t>(ns);
}

int32_t timeOfDayMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
           static_cast<int32_t>(now.tv_nsec / 1000000);
}

void sleepMs(int32_t ms) {
    if (ms <= 0)
        return;
    // 1500 ms becomes 1 s and 500000000 ns, since nanosleep rejects a tv_nsec of a whole second or
    // more.
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    // nanosleep writes the unslept remainder back into `left`, so a retry after a signal does not
    // start over.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

} // namespace huetap::posix

#pragma once
// The clock services of the Linux desktops (X11 and Wayland alike).

#include <cstdint>

namespace huetap::posix {

// Nanoseconds of the monotonic clock, low 32 bits.
uint32_t clockSeed();
// Local time of day in milliseconds since midnight.
int32_t timeOfDayMs();
// Sleeps `ms` milliseconds (nothing for 0 or less), through signals.
void sleepMs(int32_t ms);

} // namespace huetap::posix

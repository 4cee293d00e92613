#pragma once
// Bounded waits for tests that drive another process: Qt's events keep
// flowing while a condition is polled.

#include <functional>

namespace huetap::test {

// Runs Qt's events and polls `done` every 50 ms until it holds or `boundMs`
// have passed (against a hang only); returns whether it held.
bool waitFor(const std::function<bool()>& done, int boundMs = 10000);
// Runs Qt's events for `ms`: lets anything that should not happen show up.
void settle(int ms);

} // namespace huetap::test

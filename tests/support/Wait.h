#pragma once
// Bounded waits for tests that drive another process or a bus: Qt's events
// (and so, on Windows, the thread's messages) keep flowing while a condition
// is polled. They need the test program's Qt application (tests/support's
// mains).

#include <functional>

namespace huetap::test {

// Runs Qt's events and checks `done` after each of them, and at least every
// 20 ms, until it holds or `boundMs` have passed (against a hang only);
// returns whether it held.
bool waitFor(const std::function<bool()>& done, int boundMs = 10000);
// Runs Qt's events for `ms`: lets anything that should not happen show up.
void settle(int ms);

} // namespace huetap::test

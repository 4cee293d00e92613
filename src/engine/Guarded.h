#pragma once
// The one place where exceptions stop. Qt's event loop is not exception-safe,
// so every handler that the loop calls (timer ticks, button clicks, hotkeys)
// runs through Guarded: an exception ends that handler where it was thrown and
// is dropped without a message, and the program goes on with the next event.

#include <utility>

namespace huetap {

template <typename Fn> void Guarded(Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        // Dropped on purpose: the event ends here, the program goes on.
    }
}

} // namespace huetap

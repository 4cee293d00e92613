#pragma once
#include <utility>

namespace huetap {

// Runs an event handler and drops any exception it raises: the handling of
// that event ends where the exception was raised, and the program goes on.
template <typename F> void Guarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (...) {
    }
}

} // namespace huetap

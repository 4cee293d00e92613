#pragma once
// Which interfaces the Wayland compositor offers, asked once at start-up
// before a backend is chosen.

#include <string>
#include <vector>

namespace huetap {

// The interface names the compositor at WAYLAND_DISPLAY announces; empty
// when it cannot be reached.
std::vector<std::string> waylandGlobals();

} // namespace huetap

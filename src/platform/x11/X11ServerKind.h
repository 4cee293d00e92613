#pragma once
// Whether an X server is the X side of a Wayland session (XWayland), asked of
// the server itself: a WAYLAND_DISPLAY in the environment may be left over
// from another session and says nothing about the server DISPLAY names.

#include <X11/Xlib.h>

#include <string_view>

namespace huetap {

// Xwayland's own names for its RandR outputs: XWAYLAND0, XWAYLAND1 ...
bool isXWaylandOutputName(std::string_view name);

// Either sign: the XWAYLAND extension (newer Xwayland releases), or an output
// of `root`'s screen named as Xwayland names them (every release, and the
// only sign of older ones such as 22.1, Debian 12's).
bool serverIsXWayland(Display* display, Window root);

} // namespace huetap

#pragma once
// Opening the X11 desktop, declared without the Xlib headers (their macros
// clash with Qt's), for the chooser and for tests that use Qt.

#include "platform/Desktop.h"

#include <memory>
#include <string>

namespace huetap {

// The desktop of the X display that DISPLAY names, or null with the reason.
// `xwayland`: the server shows itself to be the X side of a Wayland session
// (X11ServerKind.h).
std::unique_ptr<Desktop> openX11Desktop(bool& xwayland, std::string& error);

} // namespace huetap

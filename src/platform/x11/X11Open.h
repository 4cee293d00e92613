#pragma once
// Opening the X11 desktop, declared without the Xlib headers (their macros
// clash with Qt's), for the chooser and for tests that use Qt.

#include "platform/Desktop.h"

#include <memory>
#include <string>

namespace huetap {

// The desktop of the X display that DISPLAY names, or null with the reason.
// `throughXWayland`: that display is the X side of a Wayland session.
std::unique_ptr<Desktop> openX11Desktop(bool throughXWayland, std::string& error);

} // namespace huetap

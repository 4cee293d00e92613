#pragma once
// Says once, on stderr, that the connection to the X display was lost,
// whichever part of the process notices first: Xlib's I/O error handler, if
// ours is the one installed, or else the process exit that the window
// system's own connection error starts (Qt's xcb plugin calls exit()).

#include <X11/Xlib.h>

namespace huetap {

// Prints "huetap: lost the connection to the X display <name>" the first time.
void reportLostConnection(const char* displayName);

// Between these two calls, an exit of the process finds out whether the
// server has closed the display's socket and then reports the loss.
void watchConnection(Display* display);
void unwatchConnection(Display* display);

} // namespace huetap

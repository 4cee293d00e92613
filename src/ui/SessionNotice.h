#pragma once
// The word the program says at start about a session it can only partly
// reach: in a Wayland session it runs through XWayland, where it sees and
// clicks X11 windows only.

class QMessageBox;
class QWidget;

namespace huetap {

// Opens the notice over `parent` when the session is a Wayland one
// (WAYLAND_DISPLAY set) and returns it; the program goes on behind it.
// Returns null in any other session.
QMessageBox* ShowSessionNotice(QWidget* parent);

} // namespace huetap

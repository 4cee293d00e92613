#pragma once
// The word the program says at start about a session it can only partly
// reach: in a Wayland session it runs through XWayland, where it sees and
// clicks X11 windows only.

class QMessageBox;
class QWidget;

namespace huetap {

// Opens the notice over `parent` when the program reaches the session
// through XWayland and returns it; the program goes on behind it. Returns
// null otherwise.
QMessageBox* ShowSessionNotice(QWidget* parent, bool throughXWayland);

} // namespace huetap

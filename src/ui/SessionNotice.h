#pragma once
// The word the program says at start about a session it can only partly
// reach (the session record's notice, e.g. XWayland, where it sees and clicks
// X11 windows only).

#include <string>

class QMessageBox;
class QWidget;

namespace huetap {

// Opens a box with `text` over `parent` and returns it; the program goes on
// behind it. Returns null for an empty text.
QMessageBox* ShowSessionNotice(QWidget* parent, const std::string& text);

} // namespace huetap

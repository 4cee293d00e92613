#pragma once
// Finding the scope overlay that "Capture Scope" opened, from a test that
// runs while the overlay's own event loop runs; and, for the tests that
// drive it through the window system, opening it, reading the edges it
// wrote and the crosshair on the screen.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <ostream>

namespace huetap {
class TfmCopy;
class TfrmDefine;
} // namespace huetap

namespace huetap::test {

// The visible overlay; null when none is open.
TfmCopy* OpenOverlay();

// Presses the frame's "Capture Scope"; `act` runs once the overlay is on the
// screen. An overlay still open 30 s later is closed and fails the test.
// Returns whether `act` ran.
bool CaptureScope(TfrmDefine& frame, const std::function<void(TfmCopy&)>& act);

// The texts of the frame's edge boxes: left, top, right, bottom.
QStringList ScopeEdges(const TfrmDefine& frame);

// A press and a release on the overlay, in screen pixels.
struct ScopeDrag {
    const char* name;
    QPoint press, release;
};
inline void PrintTo(const ScopeDrag& drag, std::ostream* os) {
    *os << drag.name;
}
// What the edge boxes say after the drag: its corners, ordered.
QStringList EdgesOf(const ScopeDrag& drag);

// The real screen's pixel, as $00RRGGBB.
uint32_t ScreenRgb(int x, int y);

// Where the screen shows the crosshair near `at`, over a plain `background`
// ($00RRGGBB): which of the columns at.x() - 3 to at.x() + 3 are inverted 9
// rows below `at`, and which of the rows at.y() - 3 to at.y() + 3 are 9
// columns right of it, as "columns 701, rows 402 403".
QString CrosshairNear(QPoint at, uint32_t background);
// What CrosshairNear says of a crosshair exactly at `at`.
QString CrosshairAt(QPoint at);

} // namespace huetap::test

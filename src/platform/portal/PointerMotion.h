#pragma once
// The pointer motion that brings the pointer onto a stream pixel, in the
// units each desktop takes, within what the portal lets through.
//
// - GNOME (mutter 43) takes the named stream's pixels and divides them by the
//   monitor's scale itself where the layout is logical.
// - KDE (xdg-desktop-portal-kde) takes logical points from the top-left
//   corner of the stream's output; before 5.27.8 from that of the last
//   stream started, whatever stream the call names.
// - xdg-desktop-portal 1.16 refuses an absolute motion outside the size it
//   announced for the streams ("Invalid position"): on GNOME's logical
//   layout that is the logical size, a quarter of a monitor at 200 %. Such a
//   point is reached by an absolute motion to the nearest point it lets
//   through and a relative motion (logical points on both desktops) for the
//   rest.

#include "StreamLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace huetap {

enum class MotionRule {
    StreamPixels,   // GNOME
    LogicalPoints,  // KDE 5.27.8 and newer
    FromLastStream, // KDE before 5.27.8
};

// KDE's rule from KWin's support information ("KWin version: 5.27.5"): from
// the last stream before 5.27.8, and where the version cannot be read.
MotionRule kdeMotionRule(const std::string& supportInformation);

// What the motion needs to know of one stream.
struct MotionStream {
    uint32_t node = 0;
    int32_t portalWidth = 0, portalHeight = 0; // the size Start's answer gave
    int32_t pixelWidth = 0, pixelHeight = 0;   // the negotiated size
    // The output's logical geometry in the desktop's global coordinates
    // (needed by the KDE rules only).
    int32_t logicalX = 0, logicalY = 0, logicalWidth = 0, logicalHeight = 0;
};

struct PointerMove {
    bool relative = false;
    uint32_t node = 0; // the stream an absolute motion names
    double x = 0, y = 0;
    bool operator==(const PointerMove&) const = default;
};

// One of the program's own screens (a Wayland client's QScreen): its
// logical geometry and its scale (rounded up where the desktop's is
// fractional).
struct OutputGeometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
    double scale = 1;
};

// Gives each stream, in order, the logical geometry of the first output not
// taken yet whose pixels are the stream's (size times scale), else of the
// first of the same shape and no larger. False, and nothing given, where a
// stream finds none.
bool placeOutputs(std::vector<MotionStream>& streams, const std::vector<OutputGeometry>& outputs);

// The calls, in order, that put the pointer on `target`; none where the
// desktop's sizes are not known (no place can be reached then).
std::vector<PointerMove> movesTo(MotionRule rule, const std::vector<MotionStream>& streams,
                                 const StreamPoint& target);

} // namespace huetap

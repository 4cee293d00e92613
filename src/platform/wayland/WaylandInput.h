#pragma once
// Mouse input through one wlr virtual pointer, kept for the program's life:
// a seat without input devices has a pointer only while a virtual pointer
// exists, and clients bind it only after it appears.

#include "WaylandConnection.h"

#include <cstdint>

struct zwlr_virtual_pointer_v1;

namespace huetap {

class WaylandInput {
public:
    explicit WaylandInput(WaylandConnection& connection);
    ~WaylandInput();
    WaylandInput(const WaylandInput&) = delete;
    WaylandInput& operator=(const WaylandInput&) = delete;

    // Moves the pointer to (x, y) of the layout, origin at its top-left.
    bool moveTo(int32_t x, int32_t y);
    // One button transition (one kMouse* flag).
    bool button(uint32_t flags);
    // Whether `flags` lets go of a button that this pointer holds down.
    bool releasesHeld(uint32_t flags) const;

private:
    WaylandConnection& connection_;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    uint32_t held_ = 0; // the kMouse*Down flags of the buttons held down
};

} // namespace huetap

#pragma once
// The screen as the compositor shows it: the outputs of the layout copied
// through wlr-screencopy into shared memory, each at its own resolution and
// in its own orientation, placed in screen coordinates (origin at the
// layout's top-left corner); DeviceGrid reads them.

#include "DeviceGrid.h"
#include "WaylandConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct wl_shm;

namespace huetap {

class ShmBuffer;

// A round of copies: the outputs it asked for, in the layout as it was then.
struct ScreenFrame {
    uint64_t generation = 0;                         // of the layout it was captured in
    LayoutRect layout;                               // the box around every output then
    std::vector<OutputPixels> outputs;               // in screen coordinates, layout order
    std::vector<std::shared_ptr<ShmBuffer>> buffers; // holding their pixels
    bool valid = false;
};

class WaylandCapture {
public:
    explicit WaylandCapture(WaylandConnection& connection);
    ~WaylandCapture();

    // Waits for a frame, copied after this call, of the outputs that the
    // screen rectangle touches (every output for an empty one); false when
    // a copy fails or the layout changed meanwhile.
    bool refresh(const LayoutRect& screenRect = {});
    // The newest complete frame (valid false before the first one).
    const ScreenFrame& frame() const { return frame_; }

    struct Shot; // one output's capture in flight
    wl_shm* shm() const;

private:
    bool start(const LayoutRect& screenRect);
    bool inFlight() const;
    bool anyFailed() const;
    std::shared_ptr<ShmBuffer> freeBuffer(uint32_t output);

    WaylandConnection& connection_;
    std::vector<std::unique_ptr<Shot>> shots_;
    uint64_t shotsGeneration_ = 0;
    LayoutRect shotsLayout_;
    // Two per output, so that a frame lent to the search is never written
    // by the copy after it.
    std::map<uint32_t, std::vector<std::shared_ptr<ShmBuffer>>> buffers_;
    ScreenFrame frame_;
};

} // namespace huetap

#pragma once
// The screen as the compositor shows it: the outputs of the layout copied
// through wlr-screencopy into shared memory, each at its own resolution and
// in its own orientation, placed in screen coordinates (origin at the
// layout's top-left corner); DeviceGrid (platform/screen) reads them.

#include "WaylandConnection.h"
#include "platform/screen/DeviceGrid.h"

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
    std::vector<uint32_t> names;                     // of the outputs, as the registry names them
    bool valid = false;
};

class WaylandCapture {
public:
    explicit WaylandCapture(WaylandConnection& connection);
    ~WaylandCapture();

    // Makes the newest frame show the outputs that the screen rectangle
    // touches (every output for an empty one) as they are now, within the
    // frame the compositor may be drawing: as it is where nothing changed
    // since, else by waiting for fresh copies. False when a copy fails or the
    // layout changed meanwhile.
    bool refresh(const LayoutRect& screenRect = {});
    // The next refresh copies afresh rather than trusting the copies asked
    // for at the outputs' next change: sway may not make them for the
    // change that one of our windows hiding brings.
    void distrustNewest();
    // The newest complete frame (valid false before the first one).
    const ScreenFrame& frame() const { return frame_; }

    struct Shot; // one output's capture in flight
    wl_shm* shm() const;

private:
    std::vector<const WaylandOutput*> touchedBy(const LayoutRect& screenRect) const;
    std::vector<std::unique_ptr<Shot>> request(const std::vector<const WaylandOutput*>& outputs,
                                               bool withDamage);
    bool stillCurrent(const std::vector<const WaylandOutput*>& needed) const;
    bool inFlight() const;
    bool anyFailed() const;
    std::shared_ptr<ShmBuffer> freeBuffer(uint32_t output);

    WaylandConnection& connection_;
    std::vector<std::unique_ptr<Shot>> shots_;
    // Copies asked for after the newest frame, made at the outputs' first change.
    std::vector<std::unique_ptr<Shot>> ahead_;
    uint64_t aheadGeneration_ = 0;
    // Two per output, so that a frame lent to the search is never written
    // by the copy after it.
    std::map<uint32_t, std::vector<std::shared_ptr<ShmBuffer>>> buffers_;
    ScreenFrame frame_;
};

} // namespace huetap

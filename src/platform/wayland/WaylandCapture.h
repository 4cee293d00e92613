#pragma once
// The screen as the compositor shows it: every output of the layout copied
// through wlr-screencopy into shared memory and composed into one frame in
// layout coordinates (origin at the layout's top-left corner).

#include "WaylandConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct wl_shm;

namespace huetap {

class ShmBuffer;

// Pixels 0x00RRGGBB, top row first; areas no output covers are black.
struct LayoutFrame {
    LayoutRect rect; // the layout the frame was composed for
    std::vector<uint32_t> pixels;
    bool valid = false;
    uint32_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * rect.width + x];
    }
};

class WaylandCapture {
public:
    explicit WaylandCapture(WaylandConnection& connection);
    ~WaylandCapture();

    // Waits for a frame captured after this call; false when a capture fails.
    bool refresh();
    // Starts a capture unless one is under way and takes in what finished,
    // without waiting: the newest frame moves on at the outputs' rate.
    void refreshSoon();
    // The newest complete frame (valid false before the first one).
    const LayoutFrame& frame() const { return frame_; }

    struct Shot; // one output's capture in flight
    wl_shm* shm() const;

private:
    bool start();
    bool inFlight() const;
    void takeFinished();
    bool anyFailed() const;

    WaylandConnection& connection_;
    std::vector<std::unique_ptr<Shot>> shots_;
    std::map<uint32_t, std::shared_ptr<ShmBuffer>> buffers_; // by output, reused
    LayoutFrame composing_;
    LayoutFrame frame_;
};

} // namespace huetap

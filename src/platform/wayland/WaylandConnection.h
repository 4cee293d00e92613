#pragma once
// One connection to the Wayland compositor with the globals the desktop uses
// and the output layout (positions and sizes in the compositor's global
// coordinates, from xdg-output where offered).

#include "platform/screen/LayoutRect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct zwlr_screencopy_manager_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace huetap {

struct WaylandOutput {
    uint32_t name = 0; // the registry's name of the global
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    class WaylandConnection* connection = nullptr;
    LayoutRect logical;      // from xdg-output
    LayoutRect fromWlOutput; // position from geometry, size from the current mode
    int32_t transform = 0;   // wl_output_transform
    int32_t scale = 1;       // wl_output's integer scale
    bool hasLogical = false;
    // Where the output lies in the layout; without xdg-output the size is
    // the mode's, turned with the output and divided by its scale.
    LayoutRect rect() const;
};

class WaylandConnection {
public:
    // Connects to WAYLAND_DISPLAY and binds what the desktop needs; null with
    // the reason when something is missing.
    static std::unique_ptr<WaylandConnection> open(std::string& error);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    wl_shm* shm() const { return shm_; }
    wl_seat* seat() const { return seat_; }
    zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
    zwlr_virtual_pointer_manager_v1* pointerManager() const { return pointerManager_; }
    const std::vector<std::unique_ptr<WaylandOutput>>& outputs() const { return outputs_; }
    bool hasOutput(uint32_t name) const;

    // The box around every output; empty when there is none.
    LayoutRect layout() const;
    // Raised whenever an output comes, goes or changes: what was captured
    // under another value shows a layout that no longer is.
    uint64_t layoutGeneration() const { return generation_; }
    void layoutChanged() { ++generation_; }
    // Reads and handles what the compositor has sent, without blocking;
    // false once the connection is broken.
    bool pump();
    // Handles events until `done` holds, the connection breaks (false) or
    // timeoutMs pass (false).
    bool waitFor(const std::function<bool()>& done, int timeoutMs);
    bool roundtrip();
    bool flush();
    bool broken() const;

    // Registry callbacks (public for the C listener table only).
    static void onGlobalForListener(void* data, wl_registry*, uint32_t name, const char* interface,
                                    uint32_t version);
    static void onGlobalRemoveForListener(void* data, wl_registry*, uint32_t name);

private:
    WaylandConnection() = default;
    void addOutput(uint32_t name, uint32_t version);
    void watchLogical(WaylandOutput& out);
    bool readEvents(int timeoutMs);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
    zxdg_output_manager_v1* xdgOutputManager_ = nullptr;
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    uint64_t generation_ = 0;
};

} // namespace huetap

#pragma once
// The screen casts' frames through PipeWire. The loop runs on the Qt thread
// (its fd in a socket notifier); PipeWire's own data thread copies each
// buffer's picture (BGRx/BGRA in shared memory, no conversion) and hands the
// buffer back at once (PipeWireFrameStore), then wakes the loop, which brings
// the newest copies to the front. Frames come only where the screen changed,
// so a stream's picture stays until a newer one comes. Buffers without an
// image carry only the pointer's position (the cursor metadata).

#include "PipeWireFrameStore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct pw_context;
struct pw_core;
struct pw_loop;
struct spa_source;

namespace huetap {

class PipeWireFrames {
public:
    using Frame = PipeWireFrame;

    // Connects to the PipeWire remote `fd` (taken) and starts one stream per
    // node; null with the reason when PipeWire cannot be reached.
    static std::unique_ptr<PipeWireFrames> open(int fd, const std::vector<uint32_t>& nodes,
                                                std::string& error);
    ~PipeWireFrames();
    PipeWireFrames(const PipeWireFrames&) = delete;
    PipeWireFrames& operator=(const PipeWireFrames&) = delete;

    // Takes in what PipeWire has sent meanwhile (newest frames, cursor).
    void update();
    // Waits up to `ms` until every stream has had an image (the first comes
    // a few hundred milliseconds after the start); false when one has none.
    bool waitForImages(int ms);
    // True once a stream has had an image.
    bool hasImage() const;
    // The newest image of a stream; no pixels before the first. It stays as
    // it is until the loop runs again.
    Frame frame(size_t stream) const;
    // Where the pointer is in the stream's pixels; false when it is not on
    // this stream (or not known yet).
    bool cursor(size_t stream, int32_t& x, int32_t& y) const;

    // A stream's pixel size became known (or changed).
    std::function<void(size_t stream, int32_t width, int32_t height)> onSize;
    // A stream's newer image came to the front.
    std::function<void()> onImage;
    // A stream broke or the remote went away; called after the loop ran, last.
    std::function<void(const std::string& why)> onBroken;

    struct Stream; // one per node, shared with PipeWire's callbacks

private:
    PipeWireFrames() = default;
    void iterate();
    void swap(); // the newest copies to the front, on the wake event

    pw_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    spa_source* wake_ = nullptr; // signalled by the data thread when a copy came
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::unique_ptr<Stream>> streams_;
    std::string broken_;
};

} // namespace huetap

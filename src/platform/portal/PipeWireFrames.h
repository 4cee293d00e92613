#pragma once
// The screen casts' frames through PipeWire. The loop runs on the Qt thread
// (its fd in a socket notifier); PipeWire's own data thread copies each
// buffer's picture (BGRx/BGRA in shared memory, no conversion) and hands the
// buffer back at once (PipeWireFrameStore), then wakes the loop, which brings
// the newest copies to the front. Frames come only where the screen changed,
// so a stream's picture stays until a newer one comes. Buffers without an
// image carry only the pointer's position (the cursor metadata).

#include "PipeWireFrameStore.h"

#include "FrameSource.h"

#include <spa/utils/hook.h>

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

class PipeWireFrames : public FrameSource {
public:
    // Connects to the PipeWire remote `fd` (taken) and starts one stream per
    // node; null with the reason when PipeWire cannot be reached.
    static std::unique_ptr<PipeWireFrames> open(int fd, const std::vector<uint32_t>& nodes,
                                                std::string& error);
    ~PipeWireFrames() override;
    PipeWireFrames(const PipeWireFrames&) = delete;
    PipeWireFrames& operator=(const PipeWireFrames&) = delete;

    // Takes in what PipeWire has sent meanwhile (newest frames, cursor).
    void update();
    // FrameSource; onBroken is called after the loop ran.
    bool waitForImages(int ms) override;
    bool hasImages() const override;
    bool hasImage() const override;
    Frame frame(size_t stream) const override;
    bool cursor(size_t stream, int32_t& x, int32_t& y) const override;
    uint64_t pictures(size_t stream) const override;
    void waitForPictures(int ms, const std::function<bool()>& enough) override;

    struct Stream; // one per node, shared with PipeWire's callbacks
    // The connection failed (PipeWire's core error); reported as a break.
    void coreFailed(const char* message);

private:
    PipeWireFrames() = default;
    void iterate();
    void swap(); // the newest copies to the front, on the wake event

    pw_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    spa_hook coreListener_{};
    spa_source* wake_ = nullptr; // signalled by the data thread when a copy came
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::unique_ptr<Stream>> streams_;
    std::string broken_;
};

} // namespace huetap

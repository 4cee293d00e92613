// wlr-screencopy of every output per round; a round's frame replaces the
// newest one only when every output arrived.
#include "WaylandCapture.h"

#include "WaylandShm.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <algorithm>
#include <map>
#include <wayland-client.h>

namespace huetap {

namespace {

// Limits each wait in refresh(), which waits up to twice: once for a round under way and once for
// its own.
constexpr int kCaptureTimeoutMs = 2000;

// DRM fourcc codes of the 32-bit formats with red and blue swapped.
constexpr uint32_t kXbgr8888 = 0x34324258; // 'XB24'
constexpr uint32_t kAbgr8888 = 0x34324241; // 'AB24'

bool formatSupported(uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
           format == kXbgr8888 || format == kAbgr8888;
}

} // namespace

struct WaylandCapture::Shot {
    enum State { Pending, Ready, Failed } state = Pending;
    WaylandCapture* owner = nullptr;
    uint32_t outputName = 0;
    LayoutRect rect; // where the output lies in the layout
    int32_t transform = 0;
    zwlr_screencopy_frame_v1* frame = nullptr;
    std::shared_ptr<ShmBuffer> buffer;
    uint32_t format = 0;
    int32_t width = 0, height = 0, stride = 0;
    bool haveFormat = false;
    bool yInvert = false;
    bool withDamage = false; // copied at the first output frame that changed
    bool sent = false;       // the copy request went out

    ~Shot() {
        if (frame)
            zwlr_screencopy_frame_v1_destroy(frame);
    }
    void copy(wl_shm* shm) {
        if (!haveFormat || !buffer->fit(shm, format, width, height, stride)) {
            state = Failed;
            return;
        }
        sent = true;
        if (withDamage)
            zwlr_screencopy_frame_v1_copy_with_damage(frame, buffer->buffer());
        else
            zwlr_screencopy_frame_v1_copy(frame, buffer->buffer());
    }
    // The copied pixels at the output's place in screen coordinates.
    OutputPixels pixels(const LayoutRect& layout) const {
        OutputPixels p;
        p.screen = {rect.x - layout.x, rect.y - layout.y, rect.width, rect.height};
        p.transform = transform;
        p.width = width;
        p.height = height;
        p.top = buffer->row(yInvert ? height - 1 : 0);
        p.stride = yInvert ? -ptrdiff_t{stride} : ptrdiff_t{stride};
        p.swapRedBlue = format == kXbgr8888 || format == kAbgr8888;
        return p;
    }
};

namespace {

using Shot = WaylandCapture::Shot;

void onBuffer(void* data, zwlr_screencopy_frame_v1* f, uint32_t format, uint32_t width,
              uint32_t height, uint32_t stride) {
    auto* shot = static_cast<Shot*>(data);
    if (shot->haveFormat || !formatSupported(format))
        return;
    shot->haveFormat = true;
    shot->format = format;
    shot->width = static_cast<int32_t>(width);
    shot->height = static_cast<int32_t>(height);
    shot->stride = static_cast<int32_t>(stride);
    // Before version 3 no buffer_done follows: copy at once.
    if (zwlr_screencopy_frame_v1_get_version(f) < 3)
        shot->copy(shot->owner->shm());
}

void onFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
    static_cast<Shot*>(data)->yInvert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}

// The pixels are in the shared buffer by now, but they are composed later, when takeFinished()
// finds the whole round done.
void onReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<Shot*>(data)->state = Shot::Ready;
}

void onFailed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Shot*>(data)->state = Shot::Failed;
}

// These two events are not needed, but libwayland aborts when an event arrives whose listener
// entry is null.
void onDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}

// All formats have been offered at this point. If none was supported, haveFormat is still false
// and copy() marks the Shot Failed.
void onBufferDone(void* data, zwlr_screencopy_frame_v1*) {
    auto* shot = static_cast<Shot*>(data);
    shot->copy(shot->owner->shm());
}

const zwlr_screencopy_frame_v1_listener kFrameListener = {onBuffer, onFlags,  onReady,     onFailed,
                                                          onDamage, onDmabuf, onBufferDone};

} // namespace

WaylandCapture::WaylandCapture(WaylandConnection& connection) : connection_(connection) {}

// Defined here because the header only declares Shot and ShmBuffer, and the members' destructors
// need the complete types.
WaylandCapture::~WaylandCapture() = default;

wl_shm* WaylandCapture::shm() const {
    return connection_.shm();
}

// False for an empty round as well, so a wait on it returns at once when nothing was started.
bool WaylandCapture::inFlight() const {
    return std::any_of(shots_.begin(), shots_.end(),
                       [](const auto& s) { return s->state == Shot::Pending; });
}

bool WaylandCapture::anyFailed() const {
    return std::any_of(shots_.begin(), shots_.end(),
                       [](const auto& s) { return s->state == Shot::Failed; });
}

// One buffer of the output's two that the newest frame does not hold.
std::shared_ptr<ShmBuffer> WaylandCapture::freeBuffer(uint32_t output) {
    auto& pair = buffers_[output];
    if (pair.empty())
        pair = {std::make_shared<ShmBuffer>(), std::make_shared<ShmBuffer>()};
    return pair[0].use_count() == 1 ? pair[0] : pair[1];
}

std::vector<const WaylandOutput*> WaylandCapture::touchedBy(const LayoutRect& screenRect) const {
    std::vector<const WaylandOutput*> touched;
    const LayoutRect layout = connection_.layout();
    const bool all = screenRect.width <= 0 || screenRect.height <= 0;
    for (const auto& out : connection_.outputs()) {
        const LayoutRect r = out->rect();
        const int32_t x = r.x - layout.x, y = r.y - layout.y;
        const bool touches = x < screenRect.x + screenRect.width && screenRect.x < x + r.width &&
                             y < screenRect.y + screenRect.height && screenRect.y < y + r.height;
        if (r.width > 0 && r.height > 0 && (all || touches))
            touched.push_back(out.get());
    }
    return touched;
}

std::vector<std::unique_ptr<WaylandCapture::Shot>>
WaylandCapture::request(const std::vector<const WaylandOutput*>& outputs, bool withDamage) {
    std::vector<std::unique_ptr<Shot>> shots;
    for (const WaylandOutput* out : outputs) {
        auto shot = std::make_unique<Shot>();
        shot->owner = this;
        shot->outputName = out->name;
        shot->rect = out->rect();
        shot->transform = out->transform;
        shot->withDamage = withDamage;
        shot->buffer = freeBuffer(out->name);
        shot->frame =
            zwlr_screencopy_manager_v1_capture_output(connection_.screencopy(), 0, out->output);
        zwlr_screencopy_frame_v1_add_listener(shot->frame, &kFrameListener, shot.get());
        shots.push_back(std::move(shot));
    }
    connection_.flush();
    return shots;
}

// The newest frame still shows the outputs as they are when the copies asked
// for after it, to be made at their first change, have not come: nothing
// changed since (but what the compositor is drawing now, within a frame).
bool WaylandCapture::stillCurrent(const std::vector<const WaylandOutput*>& needed) const {
    if (!frame_.valid || ahead_.empty() || frame_.generation != connection_.layoutGeneration() ||
        aheadGeneration_ != frame_.generation)
        return false;
    for (const auto& shot : ahead_)
        if (shot->state != Shot::Pending || !shot->sent)
            return false;
    return std::all_of(needed.begin(), needed.end(), [this](const WaylandOutput* out) {
        return std::find(frame_.names.begin(), frame_.names.end(), out->name) != frame_.names.end();
    });
}

void WaylandCapture::distrustNewest() {
    ahead_.clear();
}

bool WaylandCapture::refresh(const LayoutRect& screenRect) {
    connection_.pump();
    const std::vector<const WaylandOutput*> needed = touchedBy(screenRect);
    if (stillCurrent(needed))
        return true;
    ahead_.clear();                                         // its buffers are free again
    for (auto it = buffers_.begin(); it != buffers_.end();) // of outputs gone
        it = connection_.hasOutput(it->first) ? std::next(it) : buffers_.erase(it);
    const LayoutRect layout = connection_.layout();
    const uint64_t generation = connection_.layoutGeneration();
    if (layout.width <= 0 || layout.height <= 0)
        return false;
    shots_ = request(needed, false);
    const bool done = connection_.waitFor([this] { return !inFlight(); }, kCaptureTimeoutMs);
    // A layout that changed while the copies were made has moved what they show.
    const bool ok = done && !anyFailed() && connection_.layoutGeneration() == generation;
    if (ok) {
        ScreenFrame next;
        next.generation = generation;
        next.layout = layout;
        for (const auto& shot : shots_) {
            next.outputs.push_back(shot->pixels(layout));
            next.buffers.push_back(shot->buffer);
            next.names.push_back(shot->outputName);
        }
        next.valid = true;
        shots_.clear();
        frame_ = std::move(next);
        // The next copies, into the other buffers, made only once the outputs change.
        if (zwlr_screencopy_manager_v1_get_version(connection_.screencopy()) >= 2) {
            ahead_ = request(needed, true);
            aheadGeneration_ = generation;
            // A change counts from when the copy request is sent, once the
            // compositor has described its buffer (one round trip).
            connection_.waitFor(
                [this] {
                    return std::all_of(ahead_.begin(), ahead_.end(), [](const auto& shot) {
                        return shot->sent || shot->state != Shot::Pending;
                    });
                },
                kCaptureTimeoutMs);
        }
    }
    shots_.clear();
    return ok;
}

} // namespace huetap

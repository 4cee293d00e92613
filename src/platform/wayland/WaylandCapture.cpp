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

// compose() reads each pixel as one 32-bit word, so formats of another size or channel layout must
// be turned away here.
bool supported(uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
           format == kXbgr8888 || format == kAbgr8888;
}

} // namespace

// The frame listener holds a raw pointer to its Shot, so a Shot must stay at one address until its
// frame proxy is destroyed. It starts Pending and ends Ready or Failed; the round is finished when
// no Shot is Pending.
struct WaylandCapture::Shot {
    enum State { Pending, Ready, Failed } state = Pending;
    WaylandCapture* owner = nullptr;
    uint32_t outputName = 0;
    LayoutRect rect; // where the output lies in the layout
    zwlr_screencopy_frame_v1* frame = nullptr;
    // Shared with the owner's buffers_, so the memory outlives this Shot and serves the output's
    // next round.
    std::shared_ptr<ShmBuffer> buffer;
    uint32_t format = 0;
    int32_t width = 0, height = 0, stride = 0;
    bool haveFormat = false;
    bool yInvert = false;

    // Destroying the proxy also ends its events, so an abandoned capture cannot call back into a
    // freed Shot.
    ~Shot() {
        if (frame)
            zwlr_screencopy_frame_v1_destroy(frame);
    }
    // Only queues the copy request; the state stays Pending until the ready or failed event. When
    // no usable format came or the buffer cannot be fitted, no request goes out and no event would
    // follow, so Failed is set here.
    void copy(wl_shm* shm) {
        if (!haveFormat || !buffer->fit(shm, format, width, height, stride)) {
            state = Failed;
            return;
        }
        zwlr_screencopy_frame_v1_copy(frame, buffer->buffer());
    }
    // Writes the copied pixels into `into` at the output's place.
    void compose(LayoutFrame& into) const {
        const bool swap = format == kXbgr8888 || format == kAbgr8888;
        // Layout coordinates may start anywhere, even below zero: with the layout's left edge at
        // -1280, an output at x = 0 begins in column 1280 of the frame.
        const int32_t left = rect.x - into.rect.x, top = rect.y - into.rect.y;
        // Cutting at the layout's right and bottom edges keeps a large buffer from running into
        // the next row or past the end of the pixels.
        const int32_t w = std::min(width, into.rect.width - left);
        const int32_t h = std::min(height, into.rect.height - top);
        for (int32_t y = 0; y < h; ++y) {
            // An inverted buffer has its bottom row first: at height 1080, row 0 of the picture is
            // read from row 1079.
            const auto* src =
                reinterpret_cast<const uint32_t*>(buffer->row(yInvert ? height - 1 - y : y));
            uint32_t* dst = &into.pixels[static_cast<size_t>(top + y) * into.rect.width + left];
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = src[x];
                // Both branches drop the top byte. With swapped channels 0xFF332211 gives 0x2200,
                // 0x33 and 0x110000, together 0x00112233.
                dst[x] =
                    swap ? (p & 0xFF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16 : p & 0xFFFFFFu;
            }
        }
    }
};

namespace {

using Shot = WaylandCapture::Shot;

void onBuffer(void* data, zwlr_screencopy_frame_v1* f, uint32_t format, uint32_t width,
              uint32_t height, uint32_t stride) {
    auto* shot = static_cast<Shot*>(data);
    // The compositor may offer several formats; the first supported one is kept and later offers
    // are ignored.
    if (shot->haveFormat || !supported(format))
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

// Requests one capture per output and returns without waiting for them. False means an empty
// layout or a failed flush.
bool WaylandCapture::start() {
    shots_.clear();
    composing_ = LayoutFrame{};
    composing_.rect = connection_.layout();
    if (composing_.rect.width <= 0 || composing_.rect.height <= 0)
        return false;
    // Zero is black, which is what areas between or beside the outputs keep.
    composing_.pixels.assign(static_cast<size_t>(composing_.rect.width) * composing_.rect.height,
                             0);
    for (const auto& out : connection_.outputs()) {
        auto shot = std::make_unique<Shot>();
        shot->owner = this;
        shot->outputName = out->name;
        shot->rect = out->rect();
        // Indexing the map adds a null entry for an output seen for the first time; it gets its
        // buffer just below.
        auto& buffer = buffers_[out->name];
        if (!buffer)
            buffer = std::make_shared<ShmBuffer>();
        shot->buffer = buffer;
        // The 0 leaves the cursor out of the picture.
        shot->frame =
            zwlr_screencopy_manager_v1_capture_output(connection_.screencopy(), 0, out->output);
        // The address stays good after the move into shots_, because only the unique_ptr moves and
        // not the Shot.
        zwlr_screencopy_frame_v1_add_listener(shot->frame, &kFrameListener, shot.get());
        shots_.push_back(std::move(shot));
    }
    return connection_.flush();
}

// Once every shot of the round is in, the round becomes the newest frame.
void WaylandCapture::takeFinished() {
    if (shots_.empty() || inFlight())
        return;
    // One failed output discards the whole round, and frame_ keeps the last complete picture.
    if (!anyFailed()) {
        for (const auto& shot : shots_)
            shot->compose(composing_);
        composing_.valid = true;
        frame_ = std::move(composing_);
    }
    shots_.clear();
    // Also resets what the move above left behind, so the next round begins from a plain empty
    // frame.
    composing_ = LayoutFrame{};
}

bool WaylandCapture::refresh() {
    // A round under way may have been asked for before the caller's moment.
    connection_.waitFor([this] { return !inFlight(); }, kCaptureTimeoutMs);
    takeFinished();
    // After a timeout the old shots are still here; dropping them cancels that round before a new
    // one starts.
    shots_.clear();
    if (!start())
        return false;
    const bool done = connection_.waitFor([this] { return !inFlight(); }, kCaptureTimeoutMs);
    // Must be worked out before takeFinished(), which empties shots_ and would make anyFailed()
    // false whatever happened.
    const bool ok = done && !anyFailed();
    takeFinished();
    shots_.clear();
    return ok;
}

// Callers see progress by calling repeatedly: one call starts a round, a later one takes it in and
// starts the next. While a round is pending shots_ is not empty, so no second round is begun.
void WaylandCapture::refreshSoon() {
    connection_.pump();
    takeFinished();
    if (shots_.empty())
        start();
}

} // namespace huetap

#include "PipeWireFrames.h"

#include "PipeWireParams.h"
#include "engine/Guarded.h"

#include <QSocketNotifier>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/utils/result.h>

#include <unistd.h>

namespace huetap {

namespace {

constexpr int kMaxFramesPerSecond = 15; // enough to find a colour; spares the compositor
constexpr int kBuffers = 4;

} // namespace

struct PipeWireFrames::Stream {
    PipeWireFrames* owner = nullptr;
    size_t index = 0;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    pw_buffer* held = nullptr; // the newest buffer with an image
    int32_t width = 0;
    int32_t height = 0;
    bool streamed = false;
    bool cursorOn = false;
    int32_t cursorX = 0;
    int32_t cursorY = 0;

    ~Stream() {
        if (!stream)
            return;
        if (held)
            pw_stream_queue_buffer(stream, held);
        spa_hook_remove(&listener);
        pw_stream_disconnect(stream);
        pw_stream_destroy(stream);
    }

    void formatChanged(const spa_pod* param) {
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0)
            return;
        width = static_cast<int32_t>(info.size.width);
        height = static_cast<int32_t>(info.size.height);
        uint8_t buffer[1024];
        const spa_pod* params[3];
        const uint32_t n = huetap_buffer_params(buffer, sizeof buffer, kBuffers, params);
        pw_stream_update_params(stream, params, n);
        if (owner->onSize)
            owner->onSize(index, width, height);
    }

    // The pointer's place, on this stream or not; absent metadata says nothing.
    void readCursor(spa_buffer* b) {
        auto* cursor = static_cast<spa_meta_cursor*>(
            spa_buffer_find_meta_data(b, SPA_META_Cursor, sizeof(spa_meta_cursor)));
        if (!cursor)
            return;
        cursorOn = cursor->id != 0;
        cursorX = cursor->position.x;
        cursorY = cursor->position.y;
    }

    static bool hasImage(spa_buffer* b) {
        auto* header = static_cast<spa_meta_header*>(
            spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header)));
        if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED))
            return false;
        return b->n_datas > 0 && b->datas[0].data && b->datas[0].chunk->size > 0 &&
               !(b->datas[0].chunk->flags & SPA_CHUNK_FLAG_CORRUPTED);
    }

    // Holds the newest buffer with an image; hands back the one before.
    void process() {
        while (pw_buffer* b = pw_stream_dequeue_buffer(stream)) {
            readCursor(b->buffer);
            if (!hasImage(b->buffer)) {
                pw_stream_queue_buffer(stream, b);
                continue;
            }
            if (held)
                pw_stream_queue_buffer(stream, held);
            held = b;
        }
    }

    // A held buffer that PipeWire takes back is no image any more.
    void bufferRemoved(pw_buffer* b) {
        if (b == held)
            held = nullptr;
    }

    // Once streaming, a stream that pauses or disconnects lost its producer
    // (the desktop ended the screen cast): its images are gone with it.
    void stateChanged(pw_stream_state state, const char* error) {
        if (state == PW_STREAM_STATE_STREAMING) {
            streamed = true;
            return;
        }
        if (state == PW_STREAM_STATE_ERROR)
            owner->broken_ = std::string("a screen-cast stream failed: ") + (error ? error : "");
        else if (streamed)
            owner->broken_ = "the desktop stopped a screen cast";
        streamed = false;
    }
};

namespace {

const pw_stream_events kStreamEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
        static_cast<PipeWireFrames::Stream*>(data)->stateChanged(state, error);
    };
    e.param_changed = [](void* data, uint32_t id, const spa_pod* param) {
        if (id == SPA_PARAM_Format && param)
            static_cast<PipeWireFrames::Stream*>(data)->formatChanged(param);
    };
    e.process = [](void* data) { static_cast<PipeWireFrames::Stream*>(data)->process(); };
    e.remove_buffer = [](void* data, pw_buffer* b) {
        static_cast<PipeWireFrames::Stream*>(data)->bufferRemoved(b);
    };
    return e;
}();

} // namespace

std::unique_ptr<PipeWireFrames> PipeWireFrames::open(int fd, const std::vector<uint32_t>& nodes,
                                                     std::string& error) {
    static const bool initialised = [] {
        pw_init(nullptr, nullptr);
        return true;
    }();
    (void)initialised;
    std::unique_ptr<PipeWireFrames> frames(new PipeWireFrames);
    frames->loop_ = pw_loop_new(nullptr);
    if (!frames->loop_) {
        ::close(fd);
        error = "cannot make a PipeWire loop";
        return nullptr;
    }
    pw_loop_enter(frames->loop_);
    frames->context_ = pw_context_new(frames->loop_, nullptr, 0);
    frames->core_ =
        frames->context_ ? pw_context_connect_fd(frames->context_, fd, nullptr, 0) : nullptr;
    if (!frames->core_) {
        error = "cannot connect to PipeWire through the portal";
        return nullptr;
    }
    for (uint32_t node : nodes) {
        auto s = std::make_unique<Stream>();
        s->owner = frames.get();
        s->index = frames->streams_.size();
        s->stream =
            pw_stream_new(frames->core_, "huetap",
                          pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                            "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (!s->stream) {
            error = "cannot make a PipeWire stream";
            return nullptr;
        }
        pw_stream_add_listener(s->stream, &s->listener, &kStreamEvents, s.get());
        uint8_t buffer[1024];
        const spa_pod* format = huetap_format_param(buffer, sizeof buffer, kMaxFramesPerSecond);
        const int res = pw_stream_connect(
            s->stream, PW_DIRECTION_INPUT, node,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
            &format, 1);
        if (res < 0) {
            error = std::string("cannot connect a screen-cast stream: ") + spa_strerror(res);
            return nullptr;
        }
        frames->streams_.push_back(std::move(s));
    }
    frames->notifier_ =
        std::make_unique<QSocketNotifier>(pw_loop_get_fd(frames->loop_), QSocketNotifier::Read);
    QObject::connect(frames->notifier_.get(), &QSocketNotifier::activated, frames->notifier_.get(),
                     guarded(frames.get(), &PipeWireFrames::iterate));
    return frames;
}

PipeWireFrames::~PipeWireFrames() {
    notifier_.reset();
    streams_.clear();
    if (core_)
        pw_core_disconnect(core_);
    if (context_)
        pw_context_destroy(context_);
    if (loop_) {
        pw_loop_leave(loop_);
        pw_loop_destroy(loop_);
    }
}

void PipeWireFrames::update() {
    pw_loop_iterate(loop_, 0);
}

bool PipeWireFrames::hasImages() const {
    for (const auto& s : streams_)
        if (!s->held)
            return false;
    return true;
}

bool PipeWireFrames::waitForImages(int ms) {
    update();
    for (int waited = 0; !hasImages() && waited < ms; waited += 20)
        pw_loop_iterate(loop_, 20);
    return hasImages();
}

// The notifier's call: runs the loop, then reports a break; the handler may
// end this object, so that comes last.
void PipeWireFrames::iterate() {
    update();
    if (broken_.empty() || !onBroken)
        return;
    const std::string why = std::move(broken_);
    broken_.clear();
    onBroken(why);
}

PipeWireFrames::Frame PipeWireFrames::frame(size_t stream) const {
    const Stream& s = *streams_.at(stream);
    if (!s.held)
        return {};
    const spa_data& d = s.held->buffer->datas[0];
    const ptrdiff_t stride = d.chunk->stride > 0 ? d.chunk->stride : ptrdiff_t{s.width} * 4;
    if (d.chunk->offset + stride * s.height > d.maxsize)
        return {}; // a buffer of a size before the last format change
    return {static_cast<const uint8_t*>(d.data) + d.chunk->offset, stride, s.width, s.height};
}

bool PipeWireFrames::cursor(size_t stream, int32_t& x, int32_t& y) const {
    const Stream& s = *streams_.at(stream);
    if (!s.cursorOn)
        return false;
    x = s.cursorX;
    y = s.cursorY;
    return true;
}

} // namespace huetap

#include "PipeWireFrames.h"

#include "PipeWireFrameStore.h"
#include "PipeWireParams.h"
#include "PortalLog.h"
#include "common/Guarded.h"

#include <QSocketNotifier>

#include <chrono>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/utils/result.h>

#include <unistd.h>

namespace huetap {

Q_LOGGING_CATEGORY(lcPipeWire, "huetap.pipewire", QtWarningMsg)

namespace {

constexpr int kMaxFramesPerSecond = 15; // enough to find a colour; spares the compositor
constexpr int kBuffers = 4;

} // namespace

struct PipeWireFrames::Stream {
    PipeWireFrames* owner = nullptr;
    size_t index = 0;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    PipeWireFrameStore store;
    uint64_t pictures = 0; // come to the front
    bool streamed = false;

    ~Stream() {
        if (!stream)
            return;
        spa_hook_remove(&listener);
        pw_stream_disconnect(stream);
        pw_stream_destroy(stream);
    }

    void formatChanged(const spa_pod* param) {
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0)
            return;
        const auto width = static_cast<int32_t>(info.size.width);
        const auto height = static_cast<int32_t>(info.size.height);
        store.setSize(width, height);
        uint8_t buffer[1024];
        const spa_pod* params[3];
        const uint32_t n = huetap_buffer_params(buffer, sizeof buffer, kBuffers, params);
        pw_stream_update_params(stream, params, n);
        if (owner->onSize)
            owner->onSize(index, width, height);
    }

    // On PipeWire's data thread, within the cycle that brought the buffers:
    // each is copied and handed back before the cycle returns one to the
    // producer. The Qt thread hears of it through the loop's wake event.
    void process() {
        bool taken = false;
        while (pw_buffer* b = pw_stream_dequeue_buffer(stream)) {
            taken = store.take(*b->buffer) || taken;
            pw_stream_queue_buffer(stream, b);
        }
        if (taken)
            pw_loop_signal_event(owner->loop_, owner->wake_);
    }

    // Once streaming, a stream that pauses or disconnects lost its producer:
    // its pictures are gone with it. A pause is the only sign on GNOME 43
    // when the desktop's side of the portal goes away: no Session.Closed
    // comes. A pause also comes while the format
    // is negotiated again (a monitor's new size, on mutter and KWin alike):
    // that too ends the session, and START asks again.
    void stateChanged(pw_stream_state state, const char* error) {
        qCDebug(lcPipeWire) << "stream" << index << "is" << pw_stream_state_as_string(state)
                            << (error ? error : "");
        if (state == PW_STREAM_STATE_STREAMING) {
            streamed = true;
            return;
        }
        if (state == PW_STREAM_STATE_ERROR)
            owner->broken_ = std::string("a screen-cast stream failed: ") + (error ? error : "");
        else if (streamed)
            owner->broken_ = "the screen sharing was stopped";
        streamed = false;
    }
};

namespace {

// An error of the connection itself (the core, id 0) ends every stream;
// one of an object is that object's (its stream hears it).
const pw_core_events kCoreEvents = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = [](void* data, uint32_t id, int seq, int res, const char* message) {
        qCDebug(lcPipeWire) << "core error on" << id << "seq" << seq << spa_strerror(res)
                            << (message ? message : "");
        if (id == PW_ID_CORE)
            static_cast<PipeWireFrames*>(data)->coreFailed(message ? message : spa_strerror(res));
    };
    return e;
}();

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
    if (!frames->context_) {
        ::close(fd);
        error = "cannot make a PipeWire context";
        return nullptr;
    }
    // From here PipeWire closes the fd: on an error of this call, else when
    // the core disconnects (the destructor, on every later failure).
    frames->core_ = pw_context_connect_fd(frames->context_, fd, nullptr, 0);
    if (!frames->core_) {
        error = "cannot connect to PipeWire through the portal";
        return nullptr;
    }
    huetap_core_add_listener(frames->core_, &frames->coreListener_, &kCoreEvents, frames.get());
    frames->wake_ = pw_loop_add_event(
        frames->loop_, [](void* data, uint64_t) { static_cast<PipeWireFrames*>(data)->swap(); },
        frames.get());
    if (!frames->wake_) {
        error = "cannot make a PipeWire event";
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
        const int res = pw_stream_connect(s->stream, PW_DIRECTION_INPUT, node,
                                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT |
                                                                       PW_STREAM_FLAG_MAP_BUFFERS |
                                                                       PW_STREAM_FLAG_RT_PROCESS),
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

void PipeWireFrames::coreFailed(const char* message) {
    if (broken_.empty())
        broken_ = std::string("PipeWire failed: ") + message;
}

PipeWireFrames::~PipeWireFrames() {
    notifier_.reset();
    streams_.clear(); // no data thread calls after this
    if (core_)
        spa_hook_remove(&coreListener_);
    if (wake_)
        pw_loop_destroy_source(loop_, wake_);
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

void PipeWireFrames::swap() {
    bool came = false;
    for (const auto& s : streams_)
        if (s->store.swap()) {
            ++s->pictures;
            came = true;
        }
    if (came && onImage)
        onImage();
}

bool PipeWireFrames::hasImage() const {
    for (const auto& s : streams_)
        if (s->store.frame().pixels)
            return true;
    return false;
}

bool PipeWireFrames::hasImages() const {
    for (const auto& s : streams_)
        if (!s->store.frame().pixels)
            return false;
    return true;
}

bool PipeWireFrames::waitForImages(int ms) {
    update();
    for (int waited = 0; !hasImages() && waited < ms; waited += 20)
        pw_loop_iterate(loop_, 20);
    return hasImages();
}

void PipeWireFrames::waitForPictures(int ms, const std::function<bool()>& enough) {
    update();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end && !enough();
         now = std::chrono::steady_clock::now())
        pw_loop_iterate(
            loop_,
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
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
    return streams_.at(stream)->store.frame();
}

bool PipeWireFrames::cursor(size_t stream, int32_t& x, int32_t& y) const {
    return streams_.at(stream)->store.cursor(x, y);
}

uint64_t PipeWireFrames::pictures(size_t stream) const {
    return streams_.at(stream)->pictures;
}

} // namespace huetap

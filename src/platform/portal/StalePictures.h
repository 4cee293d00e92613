#pragma once
// The screen casts' pictures that may still show a window of ours that has
// just been hidden. The frames lag behind the screen, and a compositor may
// animate a window away (mutter and GNOME Shell over 0.1 to 0.15 s, KWin
// about as long): the pictures that come until then can show the window
// where it no longer is (a swatch of the colour searched for). So after a
// hide a stream's picture is read only once one came after the animation,
// waited for, bounded: a stream where nothing changed sends none, and is
// then taken as it is.

#include "FrameSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace huetap {

class StalePictures {
public:
    using Clock = std::function<int64_t()>; // milliseconds, never going back

    // Pictures that come this long after a hide may still show the window.
    static constexpr int kSettleMs = 300;
    // After that, one more picture is waited for this long at most (more
    // than a frame at the rate the streams ask).
    static constexpr int kFrameMs = 100;

    StalePictures();
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // A window of ours hid: every stream's pictures so far may show it.
    void hidden(FrameSource& frames, size_t streams);
    // Pictures came: a stream's first after the settling time is free of
    // the window.
    void saw(const FrameSource& frames);
    // Waits until no stream for which `read(stream)` holds lacks a picture
    // free of the window, until kSettleMs + kFrameMs after the hide at most.
    void awaitNewer(FrameSource& frames, const std::function<bool(size_t stream)>& read);
    // New streams: nothing they show came before.
    void clear() { old_.clear(); }

private:
    bool waiting(const FrameSource& frames, const std::function<bool(size_t)>& read);

    Clock clock_;
    int64_t hiddenAt_ = 0;
    std::map<size_t, uint64_t> old_; // a stream's count of pictures that may show the window
};

} // namespace huetap

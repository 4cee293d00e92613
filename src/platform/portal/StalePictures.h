#pragma once
// The screen casts' pictures that may still show a window of ours that has
// just been hidden. The frames lag behind the screen: the newest picture at
// the hide, or one on its way then, can show the window where it no longer
// is (a swatch of the colour searched for). So after a hide a stream's
// picture is read only once a newer one has come, waited for, bounded: a
// stream where nothing changed (the window was not on it) sends none.

#include "FrameSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace huetap {

class StalePictures {
public:
    // Longest wait after a hide: three frames at the rate the streams ask.
    static constexpr int kWaitMs = 200;

    // A window of ours hid: every stream's picture so far may show it.
    void hidden(FrameSource& frames, size_t streams);
    // Waits until no stream for which `read(stream)` holds has only pictures
    // from before the last hide, for kWaitMs at most; a stream still without
    // a newer one then is taken as it is from there on.
    void awaitNewer(FrameSource& frames, const std::function<bool(size_t stream)>& read);
    // New streams: nothing they show came before.
    void clear() { atHide_.clear(); }

private:
    bool waiting(const FrameSource& frames, const std::function<bool(size_t)>& read);

    std::map<size_t, uint64_t> atHide_; // a stream's count of pictures at the hide
};

} // namespace huetap

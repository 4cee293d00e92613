#include "StalePictures.h"

#include <iterator>

namespace huetap {

void StalePictures::hidden(FrameSource& frames, size_t streams) {
    frames.waitForPictures(0, [] { return true; }); // what came before the hide is older
    for (size_t i = 0; i < streams; ++i)
        atHide_[i] = frames.pictures(i);
}

// Forgets the streams that have had a newer picture since.
bool StalePictures::waiting(const FrameSource& frames, const std::function<bool(size_t)>& read) {
    bool any = false;
    for (auto it = atHide_.begin(); it != atHide_.end();) {
        if (frames.pictures(it->first) != it->second) {
            it = atHide_.erase(it);
            continue;
        }
        any = any || read(it->first);
        ++it;
    }
    return any;
}

void StalePictures::awaitNewer(FrameSource& frames, const std::function<bool(size_t)>& read) {
    if (atHide_.empty())
        return;
    if (waiting(frames, read))
        frames.waitForPictures(kWaitMs, [&] { return !waiting(frames, read); });
    for (auto it = atHide_.begin(); it != atHide_.end();)
        it = read(it->first) ? atHide_.erase(it) : std::next(it);
}

} // namespace huetap

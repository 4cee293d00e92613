/*
 * Keeps for each stream the count of pictures that may still show a hidden window, and drops the
 * entry once a newer picture can be trusted to lack it. A hide records the counts, arriving
 * pictures move or erase them, and a reader waits on what remains.
 */
#include "StalePictures.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace huetap {

StalePictures::StalePictures()
    : clock_([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }) {}

void StalePictures::hidden(FrameSource& frames, size_t streams) {
    frames.waitForPictures(0, [] { return true; }); // what came before the hide is older
    hiddenAt_ = clock_();
    for (size_t i = 0; i < streams; ++i)
        old_[i] = frames.pictures(i);
}

void StalePictures::saw(const FrameSource& frames) {
    if (old_.empty())
        return;
    const bool settled = clock_() >= hiddenAt_ + kSettleMs;
    for (auto it = old_.begin(); it != old_.end();) {
        const uint64_t now = frames.pictures(it->first);
        // Hidden at 1000 with count 5: a 6 seen at 1200 only becomes the new mark, a 7 seen at
        // 1300 erases the entry.
        if (now != it->second && settled) {
            it = old_.erase(it);
            continue;
        }
        it->second = now;
        ++it;
    }
}

bool StalePictures::waiting(const FrameSource& frames, const std::function<bool(size_t)>& read) {
    saw(frames);
    return std::any_of(old_.begin(), old_.end(), [&](const auto& s) { return read(s.first); });
}

void StalePictures::awaitNewer(FrameSource& frames, const std::function<bool(size_t)>& read) {
    if (old_.empty())
        return;
    // Hidden at 1000, a call at 1250 waits 150 ms at most, one after 1400 not at all.
    const int64_t left = hiddenAt_ + kSettleMs + kFrameMs - clock_();
    if (left > 0 && waiting(frames, read))
        frames.waitForPictures(static_cast<int>(left), [&] { return !waiting(frames, read); });
    // Streams not read now keep their entries for a later call.
    for (auto it = old_.begin(); it != old_.end();)
        it = read(it->first) ? old_.erase(it) : std::next(it);
}

} // namespace huetap

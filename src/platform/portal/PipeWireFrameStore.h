#pragma once
// One screen-cast stream's newest picture and pointer place, handed from
// PipeWire's data thread to the Qt thread. The data thread copies what each
// buffer brings (take) and hands the buffer back at once: a producer with
// few buffers gets back at most one per frame it sends, so a buffer kept
// (or handed back late) leaves it none, and it sends nothing more. The Qt
// thread brings the newest to the front (swap) and reads it there while the
// data thread fills the other copy.

#include "FrameSource.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct spa_buffer;

namespace huetap {

using PipeWireFrame = FrameSource::Frame;

// The picture a buffer carries, read in place; no pixels when it carries none:
// a buffer marked corrupted, an empty chunk (the pointer alone moved), no
// memory, or one too small for the stream's size (sent before a format
// change).
PipeWireFrame pictureIn(const spa_buffer& b, int32_t width, int32_t height);

class PipeWireFrameStore {
public:
    // Qt thread: the stream's size from its format; later pictures have it.
    void setSize(int32_t width, int32_t height);
    // Data thread: takes a copy of the buffer's picture, if it has one, and
    // the pointer's place, if it says one; true when either came.
    bool take(const spa_buffer& b);
    // Qt thread: the newest picture and pointer place to the front; true when
    // a picture came since the last swap.
    bool swap();
    // Qt thread: the front picture (no pixels before the first); stays as it
    // is until the next swap.
    PipeWireFrame frame() const;
    // Qt thread: where the pointer is in the stream's pixels at the front;
    // false when it is not on this stream or not known yet.
    bool cursor(int32_t& x, int32_t& y) const;

private:
    struct Copy {
        std::vector<uint8_t> pixels; // rows of width * 4 bytes
        int32_t width = 0;
        int32_t height = 0;
        bool cursorOn = false;
        int32_t cursorX = 0;
        int32_t cursorY = 0;
    };
    void fitBack(); // under the lock, on the Qt thread: room for the size

    std::mutex mutex_;
    Copy back_; // the data thread's, under the lock
    bool backPicture_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    Copy front_; // the Qt thread's
};

} // namespace huetap

/*
 * Copies pictures out of PipeWire buffers into a back copy and trades it for a front copy that is
 * read without the lock. setSize fixes the size take expects, take checks a buffer through
 * pictureIn and packs its rows, and swap carries the result to frame and cursor. The mutex guards
 * the back copy, the size and backPicture_; swap writes the front copy that frame and cursor read
 * unlocked, so those three must share a thread.
 */
#include "PipeWireFrameStore.h"

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>

#include <cstring>
#include <utility>

namespace huetap {

PipeWireFrame pictureIn(const spa_buffer& b, int32_t width, int32_t height) {
    auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(&b, SPA_META_Header, sizeof(spa_meta_header)));
    if ((header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) || b.n_datas == 0 ||
        width <= 0 || height <= 0)
        return {};
    const spa_data& d = b.datas[0];
    if (!d.data || !d.chunk || d.chunk->size == 0 || (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED))
        return {};
    const int64_t row = int64_t{width} * 4;
    const int64_t stride = d.chunk->stride > 0 ? d.chunk->stride : row;
    // The last row needs only its pixels, not a full stride: width 100, height 10, stride 512 and
    // offset 0 need 512 * 9 + 400 = 5008 bytes.
    if (stride < row || d.chunk->offset + stride * (height - 1) + row > int64_t{d.maxsize})
        return {};
    return {static_cast<const uint8_t*>(d.data) + d.chunk->offset, stride, width, height};
}

void PipeWireFrameStore::setSize(int32_t width, int32_t height) {
    const std::lock_guard<std::mutex> lock(mutex_);
    width_ = width;
    height_ = height;
    fitBack();
}

void PipeWireFrameStore::fitBack() {
    back_.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

bool PipeWireFrameStore::take(const spa_buffer& b) {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(&b, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    if (cursor) {
        back_.cursorOn = cursor->id != 0;
        back_.cursorX = cursor->position.x;
        back_.cursorY = cursor->position.y;
    }
    const PipeWireFrame picture = pictureIn(b, width_, height_);
    const size_t row = static_cast<size_t>(width_) * 4;
    // Pointer data alone still returns true, so that process() wakes the loop for it.
    if (!picture.pixels || back_.pixels.size() != row * static_cast<size_t>(height_))
        return cursor != nullptr;
    for (int32_t y = 0; y < height_; ++y)
        std::memcpy(back_.pixels.data() + row * static_cast<size_t>(y),
                    picture.pixels + picture.stride * y, row);
    back_.width = width_;
    back_.height = height_;
    backPicture_ = true;
    return true;
}

bool PipeWireFrameStore::swap() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Copied before the early return, so a pointer move without a picture still reaches the front.
    front_.cursorOn = back_.cursorOn;
    front_.cursorX = back_.cursorX;
    front_.cursorY = back_.cursorY;
    if (!backPicture_)
        return false;
    std::swap(front_.pixels, back_.pixels);
    front_.width = back_.width;
    front_.height = back_.height;
    backPicture_ = false;
    // The back copy now holds the old front's storage, empty after the first swap; unless
    // refitted, take() would refuse the next picture at its size check.
    fitBack();
    return true;
}

PipeWireFrame PipeWireFrameStore::frame() const {
    if (front_.pixels.empty())
        return {};
    return {front_.pixels.data(), ptrdiff_t{front_.width} * 4, front_.width, front_.height};
}

bool PipeWireFrameStore::cursor(int32_t& x, int32_t& y) const {
    if (!front_.cursorOn)
        return false;
    x = front_.cursorX;
    y = front_.cursorY;
    return true;
}

} // namespace huetap

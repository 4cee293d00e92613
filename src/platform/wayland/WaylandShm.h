#pragma once
// A wl_buffer in anonymous shared memory that the compositor copies into;
// one owner releases the buffer, the mapping and the file together.

#include <cstddef>
#include <cstdint>

struct wl_buffer;
struct wl_shm;

namespace huetap {

class ShmBuffer {
public:
    ShmBuffer() = default;
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    // Makes the buffer fit; keeps it when it already does. False when shared
    // memory cannot be had.
    bool fit(wl_shm* shm, uint32_t format, int32_t width, int32_t height, int32_t stride);

    wl_buffer* buffer() const { return buffer_; }
    const uint8_t* row(int32_t y) const { return data_ + static_cast<size_t>(y) * stride_; }

private:
    void release();

    wl_buffer* buffer_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint32_t format_ = 0;
    int32_t width_ = 0, height_ = 0, stride_ = 0;
};

} // namespace huetap

// Shared-memory buffers for screencopy: an anonymous memfd (not sealed), mapped once.
#include "WaylandShm.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace huetap {

ShmBuffer::~ShmBuffer() {
    release();
}

void ShmBuffer::release() {
    if (buffer_)
        wl_buffer_destroy(buffer_);
    if (data_)
        munmap(data_, size_);
    // Cleared so that a second call does nothing: fit() releases before it allocates, and the
    // destructor releases again.
    buffer_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

bool ShmBuffer::fit(wl_shm* shm, uint32_t format, int32_t width, int32_t height, int32_t stride) {
    // A failed fit leaves buffer_ null, so the format and sizes kept from an earlier buffer cannot
    // pass for a match.
    if (buffer_ && format == format_ && width == width_ && height == height_ && stride == stride_)
        return true;
    release();
    const size_t size = static_cast<size_t>(stride) * height;
    const int fd = memfd_create("huetap-screencopy", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    void* data = MAP_FAILED;
    // A new memfd has length zero; without this, touching the mapping would raise SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(size)) == 0)
        data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    // The buffer keeps the pool's memory alive, and the mapping outlives the descriptor, so both
    // can go here.
    wl_shm_pool_destroy(pool);
    close(fd); // the compositor holds its own reference
    data_ = static_cast<uint8_t*>(data);
    size_ = size;
    format_ = format;
    width_ = width;
    height_ = height;
    stride_ = stride;
    return true;
}

} // namespace huetap

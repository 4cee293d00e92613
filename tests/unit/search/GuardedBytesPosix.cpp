// Guard pages with mmap and mprotect.
#include "GuardedBytes.h"

#include <sys/mman.h>
#include <unistd.h>

namespace huetap {

// Rounds the size up to whole pages and adds one inaccessible page on each side: 5000 bytes with
// 4096-byte pages give (2 + 2) * 4096 = 16384.
GuardedBytes::GuardedBytes(size_t bytes) : bytes_(bytes) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    span_ = ((bytes + page_ - 1) / page_ + 2) * page_;
    base_ = static_cast<uint8_t*>(
        mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + span_ - page_, page_, PROT_NONE);
}

GuardedBytes::~GuardedBytes() {
    munmap(base_, span_);
}

} // namespace huetap

#pragma once
// Bytes between two inaccessible pages, so that a read before the first or
// after the last byte faults. One implementation per platform (CMake picks).

#include <cstddef>
#include <cstdint>

namespace huetap {

class GuardedBytes {
public:
    explicit GuardedBytes(size_t bytes);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* atEnd() { return base_ + span_ - page_ - bytes_; } // ends at the upper guard
    uint8_t* atStart() { return base_ + page_; }                // starts at the lower guard

private:
    uint8_t* base_;
    size_t page_, span_, bytes_;
};

} // namespace huetap

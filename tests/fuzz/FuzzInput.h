#pragma once
// Reads typed values off a fuzz input, front to back; zeros once it is used up.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace huetap::fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t{byte()} << (8 * i);
        return v;
    }
    // A value from lo to hi.
    int32_t range(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(byte() % (hi - lo + 1));
    }
    size_t left() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Stops the run with a message: libFuzzer keeps the input that led here.
[[noreturn]] inline void disagree(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace huetap::fuzz

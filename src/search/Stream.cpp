/*
 * Copies out stored bytes and advances the read position.
 */
#include "Stream.h"

#include <algorithm>
#include <cstring>

namespace huetap {

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // At position 8 of 10, count 5 gives 2.
    const int64_t n = std::clamp<int64_t>(Size() - pos_, 0, std::max<int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

} // namespace huetap

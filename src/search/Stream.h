#pragma once
// The byte streams a pixel buffer loads from.

#include <cstdint>
#include <vector>

namespace huetap {

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to `count` bytes into `buffer`; returns how many arrived.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Bytes that Read can still deliver from here; a loader checks it before
    // it reserves memory for what a header only claims.
    virtual int64_t Remaining() const = 0;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Remaining() const override { return pos_ < Size() ? Size() - pos_ : 0; }
    int64_t Position() const { return pos_; }
    void SetPosition(int64_t pos) { pos_ = pos; }
    int64_t Size() const { return static_cast<int64_t>(data_.size()); }
    const std::vector<uint8_t>& Bytes() const { return data_; }

private:
    std::vector<uint8_t> data_;
    int64_t pos_ = 0;
};

} // namespace huetap

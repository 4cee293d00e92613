#include "BitmapData.h"
#include "SearchDetail.h"

#include "platform/Desktop.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

namespace huetap {

int32_t ScreenWidth = 0;
int32_t ScreenHeight = 0;

void ReadScreenSize() {
    ScreenWidth = desktop().screenWidth();
    ScreenHeight = desktop().screenHeight();
}

namespace {

const char* const kNoMemory = "内存不足！";
const char* const kNoStream = "没有指定数据流！";
const char* const kBadFormat = "错误的数据格式！";
const char* const kShortRead = "读取的数据不完整！";
const char* const kGrabFailed = "截图失败！";
const char* const kExtractFailed = "提取数据失败！";

// Fresh pages cost far more than the scan of a frame, and every screen search
// makes and frees a buffer of the same size, so the memory of the last freed
// buffer is kept for the next one that fits in it.
// One spare for the process, of trivially destructible parts only: it is never
// destroyed, so a buffer freed at any time (at a thread's end, in a static's
// destructor at exit, under any compiler's thread-locals) takes and gives
// memory soundly. The block it holds at exit stays reachable from it.
struct Spare {
    std::atomic_flag busy; // clear; held only for a few loads and stores
    uint8_t* bits = nullptr;
    size_t size = 0;
};
constinit Spare spare;

class SpareLock {
public:
    SpareLock() {
        while (spare.busy.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~SpareLock() { spare.busy.clear(std::memory_order_release); }
    SpareLock(const SpareLock&) = delete;
    SpareLock& operator=(const SpareLock&) = delete;
};

uint8_t* takeSpare(size_t size, size_t& blockSize) {
    const SpareLock lock;
    if (!spare.bits || spare.size < size)
        return nullptr;
    blockSize = std::exchange(spare.size, 0);
    return std::exchange(spare.bits, nullptr);
}

uint8_t* obtainBlock(size_t size, size_t& blockSize) {
    if (uint8_t* bits = takeSpare(size, blockSize))
        return bits;
    blockSize = size;
    return static_cast<uint8_t*>(std::malloc(size));
}

// Keeps the larger of the spare and the block; frees the other.
void returnBlock(uint8_t* bits, size_t size) {
    if (!bits)
        return;
    {
        const SpareLock lock;
        if (!spare.bits || spare.size < size) {
            std::swap(spare.bits, bits);
            std::swap(spare.size, size);
        }
    }
    std::free(bits);
}

uint32_t le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads and drops `count` bytes; false when the stream ends first.
bool skip(TStream& stream, uint64_t count) {
    uint8_t scratch[4096];
    while (count > 0) {
        const int64_t want = static_cast<int64_t>(std::min<uint64_t>(count, sizeof scratch));
        const int64_t got = stream.Read(scratch, want);
        if (got != want)
            return false;
        count -= static_cast<uint64_t>(got);
    }
    return true;
}

int64_t lineBytes(int32_t width) {
    return (static_cast<int64_t>(width) * 3 + 3) & ~int64_t{3};
}

// Bytes of the pixel array, or -1 when a dimension is negative or the total
// does not fit the 32-bit size fields. Never overflows, whatever the input.
int64_t pixelArrayBytes(int32_t width, int32_t height) {
    if (width < 0 || height < 0)
        return -1;
    const int64_t line = lineBytes(width);
    // A row alone may overflow them, even with no rows at all.
    if (line > std::numeric_limits<int32_t>::max() ||
        (line != 0 && height > std::numeric_limits<int32_t>::max() / line))
        return -1;
    return line * height;
}

} // namespace

bool SameColor(uint32_t a, uint32_t b, const TBDTolerance& t) {
    const int32_t limits[3] = {t.Blue, t.Green, t.Red};
    for (int shift = 0, c = 0; c < 3; ++c, shift += 8) {
        const int32_t d =
            static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
        // |d| <= 255, so this also holds for the most negative limit, whose
        // negation would overflow.
        if (std::abs(d) > limits[c])
            return false;
    }
    return true;
}

TBDBitmapData::~TBDBitmapData() {
    Clear();
}

void TBDBitmapData::ReleaseMemory() {
    returnBlock(FBits, blockSize_);
    FBits = nullptr;
    blockSize_ = 0;
    FCapacity = 0;
}

bool TBDBitmapData::SetSize(int32_t width, int32_t height) {
    FError.clear();
    if (width == FWidth && height == FHeight)
        return true;
    // A negative size, or one that does not fit the 32-bit fields, can never
    // be held and is refused as lack of memory before anything is allocated.
    const int64_t size = pixelArrayBytes(width, height);
    if (size < 0)
        return FailNoMemory();
    FWidth = width;
    FHeight = height;
    FLineWidth = static_cast<int32_t>(lineBytes(width));
    FLineGap = FLineWidth - 3 * width;
    FSize = static_cast<int32_t>(size);
    if (FSize <= FCapacity)
        return true;
    ReleaseMemory();
    FBits = obtainBlock(static_cast<size_t>(FSize), blockSize_);
    if (!FBits)
        return FailNoMemory();
    FCapacity = FSize;
    return true;
}

// Leaves the buffer without pixels; the key colour is not the size's to reset.
bool TBDBitmapData::FailNoMemory() {
    FWidth = FHeight = FLineWidth = FLineGap = FSize = 0;
    ReleaseMemory();
    FError = kNoMemory;
    return false;
}

void TBDBitmapData::Clear() {
    FWidth = FHeight = FLineWidth = FLineGap = FSize = 0;
    FKeyColor = -1;
    ReleaseMemory();
    FError.clear();
}

bool TBDBitmapData::LoadFromStream(TStream* stream, int32_t keyColor) {
    if (!stream) {
        FError = kNoStream;
        return false;
    }
    uint8_t header[54] = {};
    const bool complete =
        stream->Read(header, sizeof header) == static_cast<int64_t>(sizeof header);
    const uint32_t offBits = le32(header + 10);
    const auto width = static_cast<int32_t>(le32(header + 18));
    const auto height = static_cast<int32_t>(le32(header + 22));
    // A negative or unholdable size is refused here, so that no negative or
    // unbounded count reaches the allocator or the stream.
    if (!complete || le16(header) != 0x4D42 || le32(header + 14) != 40 || le16(header + 28) != 24 ||
        le32(header + 30) != 0 || offBits < sizeof header || pixelArrayBytes(width, height) < 0) {
        FError = kBadFormat;
        return false;
    }
    FKeyColor = keyColor;
    // The pixel array starts at bfOffBits; the loader reads forward only. A
    // header of a few bytes may claim gigabytes: nothing is reserved for
    // pixels that the stream cannot deliver.
    if (!skip(*stream, offBits - sizeof header) ||
        stream->Remaining() < pixelArrayBytes(width, height))
        return FailShortStream();
    if (!SetSize(width, height))
        return false;
    if (FSize > 0 && stream->Read(FBits, FSize) != FSize) {
        FError = kShortRead;
        return false;
    }
    FError.clear();
    return true;
}

// No pixels, the memory kept for the next load; the key colour is the new one.
bool TBDBitmapData::FailShortStream() {
    FWidth = FHeight = FLineWidth = FLineGap = FSize = 0;
    FError = kShortRead;
    return false;
}

namespace detail {

CaptureRect CaptureRectOf(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (left < 0 || left >= ScreenWidth)
        left = 0;
    if (top < 0 || top >= ScreenHeight)
        top = 0;
    if (width < 1)
        width = ScreenWidth - left;
    if (height < 1)
        height = ScreenHeight - top;
    return {left, top, width, height};
}

} // namespace detail

bool TBDBitmapData::CopyFromScreen(int32_t left, int32_t top, int32_t width, int32_t height) {
    const detail::CaptureRect r = detail::CaptureRectOf(left, top, width, height);
    if (!SetSize(r.width, r.height))
        return false;
    // No screen to read (it reports no size): nothing can be captured.
    const CaptureResult result =
        FWidth < 1 || FHeight < 1
            ? CaptureResult::GrabFailed
            : desktop().capture(r.left, r.top, FWidth, FHeight, FBits, FLineWidth);
    switch (result) {
    case CaptureResult::Ok:
        FError.clear();
        return true;
    case CaptureResult::GrabFailed:
        FError = kGrabFailed;
        return false;
    case CaptureResult::ExtractFailed:
        break;
    }
    FError = kExtractFailed;
    return false;
}

} // namespace huetap

/*
 * Keeps the screen as one array of colour values and answers the desktop calls from it and from
 * plain fields, so a test sets state, runs code against the interface and then reads the counters
 * and logs. fillRect() draws through setPixel() and both captures read through pixelAt(), so the
 * bounds checks sit in those two. registerHotKey() fills the map that pressHotKey() searches
 * before it calls the stored handler.
 */
#include "FakeDesktop.h"

#include <algorithm>

namespace huetap {

FakeDesktop::FakeDesktop(int32_t width, int32_t height, uint32_t fill) {
    resize(width, height, fill);
}

void FakeDesktop::resize(int32_t width, int32_t height, uint32_t fill) {
    width_ = width;
    height_ = height;
    screen_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
}

void FakeDesktop::setPixel(int32_t x, int32_t y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        screen_[static_cast<size_t>(y) * width_ + x] = colour & 0xFFFFFF;
}

void FakeDesktop::fillRect(int32_t left, int32_t top, int32_t width, int32_t height,
                           uint32_t colour) {
    // The rectangle may hang over any edge, since setPixel() drops the points off the screen.
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < left + width; ++x)
            setPixel(x, y, colour);
}

uint32_t FakeDesktop::pixelAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return screen_[static_cast<size_t>(y) * width_ + x];
}

CaptureResult FakeDesktop::capture(int32_t left, int32_t top, int32_t width, int32_t height,
                                   uint8_t* bits, int32_t lineWidth) {
    // Failed captures count too.
    ++captureCount;
    if (captureFailure_ != CaptureResult::Ok)
        return captureFailure_;
    const int32_t right = std::min(left + width, width_);
    const int32_t bottom = std::min(top + height, height_);
    for (int32_t y = top; y < bottom; ++y) {
        // Rows are placed by the asked height, not the clipped one: with height 3 and two rows on
        // the screen, these go to rows 2 and 1 of the buffer, and row 0 stays untouched.
        uint8_t* row = bits + static_cast<size_t>(height - 1 - (y - top)) * lineWidth;
        for (int32_t x = left; x < right; ++x) {
            const uint32_t c = pixelAt(x, y);
            uint8_t* p = row + 3 * (x - left);
            p[0] = static_cast<uint8_t>(c >> 16); // blue
            p[1] = static_cast<uint8_t>(c >> 8);  // green
            p[2] = static_cast<uint8_t>(c);       // red
        }
    }
    return CaptureResult::Ok;
}

CaptureResult FakeDesktop::captureOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                                           ScreenPixels& pixels) {
    ++captureCount;
    pixels = {};
    if (captureFailure_ != CaptureResult::Ok)
        return captureFailure_;
    const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
    // The sum is taken in 64 bits because left + width can pass the int32_t range before it is
    // clipped.
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{left} + width, width_));
    const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{top} + height, height_));
    pixels.left = x0;
    pixels.top = y0;
    // Nothing on the screen is still Ok, with width and height 0 and a null topRow.
    if (x1 <= x0 || y1 <= y0)
        return CaptureResult::Ok;
    pixels.width = x1 - x0;
    pixels.height = y1 - y0;
    pixels.stride = 4 * static_cast<ptrdiff_t>(pixels.width) + rowPadding_;
    lent_.resize(static_cast<size_t>(pixels.stride) * pixels.height);
    for (int32_t y = 0; y < pixels.height; ++y) {
        uint8_t* row = lent_.data() + y * pixels.stride;
        for (int32_t x = 0; x < pixels.width; ++x) {
            const uint32_t c = pixelAt(x0 + x, y0 + y);
            uint8_t* p = row + 4 * x;
            p[0] = static_cast<uint8_t>(c >> 16); // blue
            p[1] = static_cast<uint8_t>(c >> 8);  // green
            p[2] = static_cast<uint8_t>(c);       // red
            // A caller that compares whole 4-byte pixels has to mask this byte out.
            p[3] = 0xA5;
        }
        // Offset 2 of each four bytes is the red one, so a reader that runs past the row's width
        // meets red pixels instead of black.
        for (int32_t b = 0; b < rowPadding_; ++b)
            row[4 * pixels.width + b] = b % 4 == 2 ? 0xFF : 0x00;
    }
    // Taken after the resize, which may move the buffer; the next capture can do the same and end
    // the loan.
    pixels.topRow = lent_.data();
    return CaptureResult::Ok;
}

uint32_t FakeDesktop::pixel(int32_t x, int32_t y) {
    // Counted here and not in pixelAt(), so a test can inspect the screen without changing the
    // count.
    ++pixelReads;
    return pixelAt(x, y);
}

bool FakeDesktop::cursorPos(ScreenPoint& p) {
    if (!cursorReadable)
        return false;
    p = cursor;
    return true;
}

bool FakeDesktop::setCursorPos(int32_t x, int32_t y) {
    if (!movesPointer)
        return false;
    cursor = {x, y};
    events.push_back({Event::Move, 0, cursor});
    return true;
}

bool FakeDesktop::mouseEvent(uint32_t flags, int32_t, int32_t) {
    // Logs where the cursor is and ignores the passed coordinates.
    events.push_back({Event::Button, flags, cursor});
    return true;
}

int32_t FakeDesktop::addAtom(const std::string& name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end())
        return it->second;
    // Entries are never removed, so the map's size gives a fresh id: 0xC000, then 0xC001. None is
    // 0, which registerHotKey() refuses.
    const int32_t id = 0xC000 + static_cast<int32_t>(atoms_.size());
    atoms_.emplace(name, id);
    return id;
}

void FakeDesktop::holdHotKey(uint32_t modifiers, uint32_t vk) {
    held_.push_back({modifiers, vk});
}

bool FakeDesktop::registerHotKey(int32_t id, uint32_t modifiers, uint32_t vk) {
    auto same = [&](const HotKey& k) { return k.modifiers == modifiers && k.vk == vk; };
    // An id that is already registered must be unregistered before it can take another
    // combination.
    if (!keysGrabbable || id == 0 || hotKeys.count(id) ||
        std::any_of(held_.begin(), held_.end(), same))
        return false;
    for (const auto& [otherId, k] : hotKeys)
        if (same(k))
            return false;
    hotKeys[id] = {modifiers, vk};
    return true;
}

bool FakeDesktop::unregisterHotKey(int32_t id) {
    return hotKeys.erase(id) > 0;
}

bool FakeDesktop::pressHotKey(uint32_t modifiers, uint32_t vk) {
    for (const auto& [id, k] : hotKeys) {
        if (k.modifiers == modifiers && k.vk == vk) {
            if (handler_)
                handler_(id, modifiers, vk);
            // Leaves the loop right after the handler, which may have changed the map being
            // walked.
            return true;
        }
    }
    return false;
}

} // namespace huetap

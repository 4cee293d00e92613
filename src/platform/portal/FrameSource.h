#pragma once
// Where the portal desktop takes the screen casts' pictures and the pointer's
// place from: PipeWire in the program (PipeWireFrames), a table in tests. One
// stream per node of the session, in the order the portal gave them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace huetap {

class FrameSource {
public:
    struct Frame {
        const uint8_t* pixels = nullptr; // top row first, 4 bytes a pixel: blue, green, red, x
        ptrdiff_t stride = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    virtual ~FrameSource() = default;

    // Waits up to `ms` until every stream has had an image (the first comes
    // a few hundred milliseconds after the start); false when one has none.
    virtual bool waitForImages(int ms) = 0;
    // Every stream has an image now; waits for nothing.
    virtual bool hasImages() const = 0;
    // Some stream has had an image.
    virtual bool hasImage() const = 0;
    // The newest image of a stream; no pixels before the first, or where the
    // image is of a size before the stream's last format change.
    virtual Frame frame(size_t stream) const = 0;
    // Where the pointer is in the stream's pixels; false when it is not on
    // this stream (or not known yet).
    virtual bool cursor(size_t stream, int32_t& x, int32_t& y) const = 0;
    // How many pictures of a stream have come to the front so far.
    virtual uint64_t pictures(size_t stream) const = 0;
    // Brings what has come to the front, then waits up to `ms` for newer
    // pictures until `enough` holds (asked after each).
    virtual void waitForPictures(int ms, const std::function<bool()>& enough) = 0;

    // A stream's pixel size became known (or changed).
    std::function<void(size_t stream, int32_t width, int32_t height)> onSize;
    // A stream's newer image came to the front.
    std::function<void()> onImage;
    // A stream broke or the remote went away; called after the source's own
    // work is done, last, so the handler may end the source.
    std::function<void(const std::string& why)> onBroken;
};

} // namespace huetap

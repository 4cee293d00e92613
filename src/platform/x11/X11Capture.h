#pragma once
// Screen capture from the root window: XShmGetImage into one shared segment
// that is kept and reused, or XGetImage where shared memory cannot be had;
// then the pixels go into the rows of a bottom-up 24-bit buffer, or are lent
// where they landed.

#include "X11Connection.h"
#include "platform/Desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace huetap {

// A shared memory segment attached to the X server. Its deleter detaches and
// removes what was set up, however far setting it up came.
struct ShmSegment {
    Display* display = nullptr;
    XShmSegmentInfo info{};
    size_t size = 0;
    bool attached = false;
};
struct ShmSegmentDeleter {
    void operator()(ShmSegment* segment) const;
};
using ShmSegmentPtr = std::unique_ptr<ShmSegment, ShmSegmentDeleter>;

class X11Capture {
public:
    // allowShm false forces XGetImage.
    X11Capture(const X11Connection& connection, bool allowShm);

    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth);

    // The on-screen part of the rectangle as 4-byte pixels (blue, green, red,
    // unused), top row first: the grabbed image itself when the server
    // delivers that layout, else decoded into memory of our own. Valid until
    // the next capture.
    CaptureResult lend(int32_t left, int32_t top, int32_t width, int32_t height,
                       ScreenPixels& pixels);

    bool sharedMemoryInUse() const { return useShm_; }
    int segmentsAllocated() const { return segmentsAllocated_; }

private:
    using ImagePtr = std::unique_ptr<XImage, void (*)(XImage*)>;

    ImagePtr grab(int x, int y, int width, int height);
    ImagePtr grabShared(int x, int y, int width, int height);
    ImagePtr grabPlain(int x, int y, int width, int height);
    bool ensureSegment(size_t bytes);
    bool onScreen(int32_t left, int32_t top, int32_t width, int32_t height, ScreenPixels& part);

    const X11Connection& connection_;
    bool useShm_;
    ShmSegmentPtr segment_;
    int segmentsAllocated_ = 0;
    ImagePtr lent_{nullptr, nullptr}; // the image behind the pixels last lent
    std::vector<uint8_t> decoded_;    // lent pixels of a layout that had to be decoded
};

} // namespace huetap

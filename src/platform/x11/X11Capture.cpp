#include "X11Capture.h"

#include "X11PixelConvert.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace huetap {

namespace {

void destroyImage(XImage* image) {
    XDestroyImage(image);
}

// The image header of a shared grab does not own the segment it points into.
void destroyHeader(XImage* image) {
    image->data = nullptr;
    image->obdata = nullptr;
    XDestroyImage(image);
}

ShmSegmentPtr attachSegment(Display* display, size_t bytes) {
    ShmSegmentPtr segment(new ShmSegment);
    segment->display = display;
    segment->size = bytes;
    segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->info.shmid < 0)
        return nullptr;
    void* address = shmat(segment->info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segment->info.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    segment->info.shmaddr = static_cast<char*>(address);
    segment->info.readOnly = False;
    X11ErrorTrap trap(display);
    const bool sent = XShmAttach(display, &segment->info);
    segment->attached = sent && trap.sync() == Success;
    // Marked for removal at once: the segment goes away with its last
    // detach, even if this process dies without cleaning up.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (!segment->attached)
        return nullptr;
    return segment;
}

} // namespace

void ShmSegmentDeleter::operator()(ShmSegment* segment) const {
    if (segment->attached) {
        XShmDetach(segment->display, &segment->info);
        XSync(segment->display, False);
    }
    if (segment->info.shmaddr)
        shmdt(segment->info.shmaddr);
    delete segment;
}

X11Capture::X11Capture(const X11Connection& connection, bool allowShm)
    : connection_(connection), useShm_(allowShm && XShmQueryExtension(connection.display())) {}

bool X11Capture::ensureSegment(size_t bytes) {
    if (segment_ && segment_->size >= bytes)
        return true;
    segment_.reset(); // release the small one before taking the large one
    segment_ = attachSegment(connection_.display(), bytes);
    if (!segment_)
        return false;
    ++segmentsAllocated_;
    return true;
}

X11Capture::ImagePtr X11Capture::grabShared(int x, int y, int width, int height) {
    Display* display = connection_.display();
    ImagePtr image(nullptr, destroyHeader);
    ShmSegment probe; // only for the header; the data pointer is set below
    image.reset(XShmCreateImage(display, connection_.visual(), connection_.depth(), ZPixmap,
                                nullptr, &probe.info, width, height));
    if (!image)
        return image;
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * height;
    if (!ensureSegment(bytes)) {
        useShm_ = false; // the server cannot share memory with us; stay on XGetImage
        return grabPlain(x, y, width, height);
    }
    image->obdata = reinterpret_cast<char*>(&segment_->info);
    image->data = segment_->info.shmaddr;
    X11ErrorTrap trap(display);
    if (!XShmGetImage(display, connection_.root(), image.get(), x, y, AllPlanes))
        image.reset();
    return image;
}

X11Capture::ImagePtr X11Capture::grabPlain(int x, int y, int width, int height) {
    X11ErrorTrap trap(connection_.display());
    return ImagePtr(XGetImage(connection_.display(), connection_.root(), x, y, width, height,
                              AllPlanes, ZPixmap),
                    destroyImage);
}

X11Capture::ImagePtr X11Capture::grab(int x, int y, int width, int height) {
    return useShm_ ? grabShared(x, y, width, height) : grabPlain(x, y, width, height);
}

// The part of the rectangle on the screen as it is now; false when the
// screen's size cannot be read.
bool X11Capture::onScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                          ScreenPixels& part) {
    part = {};
    int32_t screenWidth = 0, screenHeight = 0;
    if (width < 1 || height < 1 || !connection_.rootSize(screenWidth, screenHeight))
        return false;
    const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{left} + width, screenWidth);
    const int64_t y1 = std::min<int64_t>(int64_t{top} + height, screenHeight);
    part.left = static_cast<int32_t>(x0);
    part.top = static_cast<int32_t>(y0);
    part.width = static_cast<int32_t>(std::max<int64_t>(x1 - x0, 0));
    part.height = static_cast<int32_t>(std::max<int64_t>(y1 - y0, 0));
    return true;
}

CaptureResult X11Capture::capture(int32_t left, int32_t top, int32_t width, int32_t height,
                                  uint8_t* bits, int32_t lineWidth) {
    lent_.reset(); // its pixels may live in the segment this capture writes
    ScreenPixels part;
    if (!bits || lineWidth < 3 * static_cast<int64_t>(width) ||
        !onScreen(left, top, width, height, part))
        return CaptureResult::GrabFailed;
    // Only the part on the screen is asked for; the rest of `bits` stays.
    if (part.width == 0 || part.height == 0)
        return CaptureResult::Ok;
    ImagePtr image = grab(part.left, part.top, part.width, part.height);
    if (!image)
        return CaptureResult::GrabFailed;
    // Buffer rows run bottom-up: the top screen row of the grab lands in
    // buffer row height - 1 - (part.top - top).
    uint8_t* topRow = bits +
                      (height - 1 - (int64_t{part.top} - top)) * static_cast<ptrdiff_t>(lineWidth) +
                      3 * (int64_t{part.left} - left);
    return copyImage(*image, topRow, -static_cast<ptrdiff_t>(lineWidth))
               ? CaptureResult::Ok
               : CaptureResult::ExtractFailed;
}

CaptureResult X11Capture::lend(int32_t left, int32_t top, int32_t width, int32_t height,
                               ScreenPixels& pixels) {
    lent_.reset();
    if (!onScreen(left, top, width, height, pixels))
        return CaptureResult::GrabFailed;
    if (pixels.width == 0 || pixels.height == 0)
        return CaptureResult::Ok;
    lent_ = grab(pixels.left, pixels.top, pixels.width, pixels.height);
    if (!lent_)
        return CaptureResult::GrabFailed;
    pixels.pixelBytes = 4;
    if (isBgrx(*lent_)) {
        pixels.topRow = reinterpret_cast<const uint8_t*>(lent_->data);
        pixels.stride = lent_->bytes_per_line;
        return CaptureResult::Ok;
    }
    decoded_.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4);
    pixels.topRow = decoded_.data();
    pixels.stride = 4 * static_cast<ptrdiff_t>(pixels.width);
    return decodeImage(*lent_, decoded_.data(), pixels.stride, 4) ? CaptureResult::Ok
                                                                  : CaptureResult::ExtractFailed;
}

} // namespace huetap

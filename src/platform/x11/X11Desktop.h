#pragma once
// The desktop of an X11 session (or XWayland): the root window of the
// default screen is the screen.

#include "X11Capture.h"
#include "X11Connection.h"
#include "X11HotKeys.h"
#include "X11Input.h"
#include "X11Open.h"
#include "platform/posix/PosixDesktop.h"

#include <memory>

namespace huetap {

struct X11Options {
    // Capture through a shared memory segment where the server offers it;
    // false always takes XGetImage.
    bool sharedMemory = true;
};

class X11Desktop : public PosixDesktop {
public:
    // Takes the connection; the parts below release their X resources before
    // it closes the display.
    explicit X11Desktop(std::unique_ptr<X11Connection> connection, X11Options options = {});

    // The desktop of $DISPLAY; null with a reason in `error` when there is none.
    static std::unique_ptr<X11Desktop> open(X11Options options, std::string& error);

    bool sharedMemoryInUse() const { return capture_.sharedMemoryInUse(); }
    int shmSegmentsAllocated() const { return capture_.segmentsAllocated(); }

    int32_t screenWidth() override;
    int32_t screenHeight() override;
    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth) override;
    bool lendsPixels() override { return true; }
    CaptureResult captureOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                                  ScreenPixels& pixels) override;
    uint32_t pixel(int32_t x, int32_t y) override;
    bool cursorPos(ScreenPoint& p) override;
    bool setCursorPos(int32_t x, int32_t y) override;
    bool mouseEvent(uint32_t flags, int32_t x, int32_t y) override;
    int32_t addAtom(const std::string& name) override;
    bool registerHotKey(int32_t id, uint32_t modifiers, uint32_t vk) override;
    bool unregisterHotKey(int32_t id) override;
    void setHotKeyHandler(HotKeyHandler handler) override;
    // Whether the X server is the X side of a Wayland session (XWayland),
    // by its extension or the names of its outputs (X11ServerKind.h).
    bool serverIsXWayland() const;

private:
    // Passes a result through after giving queued X events to the hotkeys.
    template <typename T> T settled(T result) {
        hotKeys_.serviceQueue();
        return result;
    }

    std::unique_ptr<X11Connection> connection_;
    X11Capture capture_;
    X11Input input_;
    X11HotKeys hotKeys_;
};

} // namespace huetap

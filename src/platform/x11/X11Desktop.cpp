#include "X11Desktop.h"

#include "X11ServerKind.h"

namespace huetap {

X11Desktop::X11Desktop(std::unique_ptr<X11Connection> connection, X11Options options)
    : connection_(std::move(connection)), capture_(*connection_, options.sharedMemory),
      input_(*connection_), hotKeys_(*connection_) {}

std::unique_ptr<X11Desktop> X11Desktop::open(X11Options options, std::string& error) {
    auto connection = X11Connection::open(error);
    if (!connection)
        return nullptr;
    return std::make_unique<X11Desktop>(std::move(connection), options);
}

int32_t X11Desktop::screenWidth() {
    int32_t width = 0, height = 0;
    return settled(connection_->rootSize(width, height) ? width : 0);
}

int32_t X11Desktop::screenHeight() {
    int32_t width = 0, height = 0;
    return settled(connection_->rootSize(width, height) ? height : 0);
}

CaptureResult X11Desktop::capture(int32_t left, int32_t top, int32_t width, int32_t height,
                                  uint8_t* bits, int32_t lineWidth) {
    return settled(capture_.capture(left, top, width, height, bits, lineWidth));
}

CaptureResult X11Desktop::captureOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                                          ScreenPixels& pixels) {
    return settled(capture_.lend(left, top, width, height, pixels));
}

uint32_t X11Desktop::pixel(int32_t x, int32_t y) {
    // A point past the right or bottom edge is clipped away and leaves 0.
    uint8_t bgr[4] = {};
    if (x < 0 || y < 0 || capture_.capture(x, y, 1, 1, bgr, sizeof bgr) != CaptureResult::Ok)
        return settled(0u);
    return settled(uint32_t{bgr[2]} | uint32_t{bgr[1]} << 8 | uint32_t{bgr[0]} << 16);
}

bool X11Desktop::cursorPos(ScreenPoint& p) {
    return settled(input_.cursorPos(p));
}

bool X11Desktop::setCursorPos(int32_t x, int32_t y) {
    return settled(input_.setCursorPos(x, y));
}

bool X11Desktop::mouseEvent(uint32_t flags, int32_t, int32_t) {
    return settled(input_.mouseEvent(flags));
}

int32_t X11Desktop::addAtom(const std::string& name) {
    X11ErrorTrap trap(connection_->display());
    const Atom atom = XInternAtom(connection_->display(), name.c_str(), False);
    return settled(static_cast<int32_t>(atom));
}

bool X11Desktop::registerHotKey(int32_t id, uint32_t modifiers, uint32_t vk) {
    return settled(hotKeys_.add(id, modifiers, vk));
}

bool X11Desktop::unregisterHotKey(int32_t id) {
    return settled(hotKeys_.remove(id));
}

void X11Desktop::setHotKeyHandler(HotKeyHandler handler) {
    hotKeys_.setHandler(std::move(handler));
}

bool X11Desktop::serverIsXWayland() const {
    return huetap::serverIsXWayland(connection_->display(), connection_->root());
}

std::unique_ptr<Desktop> openX11Desktop(bool& xwayland, std::string& error) {
    auto desktop = X11Desktop::open({}, error);
    xwayland = desktop && desktop->serverIsXWayland();
    return desktop;
}

} // namespace huetap

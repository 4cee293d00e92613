// The Win32 desktop: glue over capture, input and hotkeys, plus the clocks.
#include "Win32Desktop.h"

#include <windows.h>

namespace huetap {

int32_t Win32Desktop::screenWidth() {
    int32_t width = 0, height = 0;
    // A failed size query reads as width 0, even if one of the two metrics was valid.
    return Win32Capture::screenSize(width, height) ? width : 0;
}

int32_t Win32Desktop::screenHeight() {
    int32_t width = 0, height = 0;
    return Win32Capture::screenSize(width, height) ? height : 0;
}

CaptureResult Win32Desktop::capture(int32_t left, int32_t top, int32_t width, int32_t height,
                                    uint8_t* bits, int32_t lineWidth) {
    return capture_.capture(left, top, width, height, bits, lineWidth);
}

uint32_t Win32Desktop::pixel(int32_t x, int32_t y) {
    return capture_.pixel(x, y);
}

bool Win32Desktop::cursorPos(ScreenPoint& p) {
    return input_.cursorPos(p);
}

bool Win32Desktop::setCursorPos(int32_t x, int32_t y) {
    return input_.setCursorPos(x, y);
}

// Only the flags are passed on; the coordinates are ignored.
bool Win32Desktop::mouseEvent(uint32_t flags, int32_t, int32_t) {
    return input_.mouseEvent(flags);
}

int32_t Win32Desktop::addAtom(const std::string& name) {
    return hotKeys_.atom(name);
}

bool Win32Desktop::registerHotKey(int32_t id, uint32_t modifiers, uint32_t vk) {
    return hotKeys_.add(id, modifiers, vk);
}

bool Win32Desktop::unregisterHotKey(int32_t id) {
    return hotKeys_.remove(id);
}

void Win32Desktop::setHotKeyHandler(HotKeyHandler handler) {
    hotKeys_.setHandler(std::move(handler));
}

uint32_t Win32Desktop::clockSeed() {
    LARGE_INTEGER counter{};
    // The cast keeps the counter's low 32 bits, the ones that change fastest. The fallback counts
    // milliseconds.
    if (QueryPerformanceCounter(&counter))
        return static_cast<uint32_t>(counter.QuadPart);
    return GetTickCount();
}

int32_t Win32Desktop::timeOfDayMs() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Local time since midnight: 13:45:30.250 gives 49530250. The largest value, 86399999, fits an
    // int32_t. It falls back to 0 at midnight and jumps when the clock is set, so a later reading
    // can be smaller.
    return ((now.wHour * 60 + now.wMinute) * 60 + now.wSecond) * 1000 + now.wMilliseconds;
}

void Win32Desktop::sleepMs(int32_t ms) {
    // A negative wait cast to DWORD would become a huge one, and -1 would be INFINITE.
    if (ms > 0)
        Sleep(static_cast<DWORD>(ms));
}

PlatformSession createPlatformSession() {
    PlatformSession session;
    session.record.backend = "win32";
    auto desktop = std::make_unique<Win32Desktop>();
    // On failure the session goes back with its backend name and the error but no desktop. The
    // error code is read before the local desktop is destroyed on return, since its cleanup could
    // overwrite it.
    if (!desktop->hotKeysReady()) {
        session.error =
            "cannot create the hotkey window (error " + std::to_string(GetLastError()) + ")";
        return session;
    }
    session.desktop = std::move(desktop);
    return session;
}

} // namespace huetap

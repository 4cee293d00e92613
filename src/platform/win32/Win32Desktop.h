#pragma once
// The desktop of a Windows session: the primary screen, the pointer, global
// hotkeys and the clocks, through Win32 calls. Sizes, captures and pointer
// positions are physical pixels: Qt 6 makes the process per-monitor DPI
// aware, as Windows would otherwise scale them for us.

#include "Win32Capture.h"
#include "Win32HotKeys.h"
#include "Win32Input.h"
#include "platform/Desktop.h"

namespace huetap {

class Win32Desktop : public Desktop {
public:
    bool hotKeysReady() const { return hotKeys_.ready(); }

    int32_t screenWidth() override;
    int32_t screenHeight() override;
    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth) override;
    uint32_t pixel(int32_t x, int32_t y) override;
    bool cursorPos(ScreenPoint& p) override;
    bool setCursorPos(int32_t x, int32_t y) override;
    bool mouseEvent(uint32_t flags, int32_t x, int32_t y) override;
    int32_t addAtom(const std::string& name) override;
    bool registerHotKey(int32_t id, uint32_t modifiers, uint32_t vk) override;
    bool unregisterHotKey(int32_t id) override;
    void setHotKeyHandler(HotKeyHandler handler) override;
    uint32_t clockSeed() override;
    int32_t timeOfDayMs() override;
    void sleepMs(int32_t ms) override;

private:
    Win32Capture capture_;
    Win32Input input_;
    Win32HotKeys hotKeys_;
};

} // namespace huetap

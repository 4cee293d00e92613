#pragma once
// The pointer on Windows: where it is, moving it, and one synthetic button
// transition per call through SendInput. Buttons pressed here and not yet
// released are released when the desktop goes, so none stays held.

#include "platform/Desktop.h"

#include <cstdint>

namespace huetap {

class Win32Input {
public:
    Win32Input() = default;
    ~Win32Input();
    Win32Input(const Win32Input&) = delete;
    Win32Input& operator=(const Win32Input&) = delete;

    bool cursorPos(ScreenPoint& p);
    bool setCursorPos(int32_t x, int32_t y);
    // One kMouse* transition where the pointer is; false for anything else.
    bool mouseEvent(uint32_t flags);

private:
    bool send(uint32_t flags);

    uint32_t held_ = 0; // the kMouse*Down flags of buttons pressed here
};

} // namespace huetap

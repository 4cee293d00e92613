#pragma once
// The pointer: where it is, moving it, and synthetic button events through
// XTest. Buttons pressed here and not yet released are released when the
// desktop goes, so that no button stays held after the program ends.

#include "X11Connection.h"
#include "platform/Desktop.h"

namespace huetap {

class X11Input {
public:
    explicit X11Input(const X11Connection& connection);
    ~X11Input();
    X11Input(const X11Input&) = delete;
    X11Input& operator=(const X11Input&) = delete;

    bool cursorPos(ScreenPoint& p);
    bool setCursorPos(int32_t x, int32_t y);
    // One kMouse* transition; false for anything else.
    bool mouseEvent(uint32_t flags);

private:
    bool sendButton(unsigned int button, bool press);

    const X11Connection& connection_;
    bool hasXTest_;
    unsigned int held_ = 0; // bit n set: button n is down
};

} // namespace huetap

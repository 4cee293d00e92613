// Pointer position and synthetic button transitions through SendInput.
#include "Win32Input.h"

#include <QLoggingCategory>

#include <windows.h>

namespace huetap {

namespace {

// The backend's diagnostics, off by default: QT_LOGGING_RULES="huetap.win32.debug=true".
Q_LOGGING_CATEGORY(lcWin32, "huetap.win32", QtWarningMsg)

struct ButtonTransition {
    uint32_t flag;     // kMouse*
    DWORD win32;       // MOUSEEVENTF_*
    uint32_t pressing; // the kMouse*Down flag this transition sets or clears
    bool press;
};

constexpr ButtonTransition kTransitions[] = {
    {kMouseLeftDown, MOUSEEVENTF_LEFTDOWN, kMouseLeftDown, true},
    {kMouseLeftUp, MOUSEEVENTF_LEFTUP, kMouseLeftDown, false},
    {kMouseRightDown, MOUSEEVENTF_RIGHTDOWN, kMouseRightDown, true},
    {kMouseRightUp, MOUSEEVENTF_RIGHTUP, kMouseRightDown, false},
    {kMouseMiddleDown, MOUSEEVENTF_MIDDLEDOWN, kMouseMiddleDown, true},
    {kMouseMiddleUp, MOUSEEVENTF_MIDDLEUP, kMouseMiddleDown, false},
};

const ButtonTransition* transitionOf(uint32_t flags) {
    for (const ButtonTransition& t : kTransitions)
        if (t.flag == flags)
            return &t;
    return nullptr;
}

} // namespace

Win32Input::~Win32Input() {
    for (const ButtonTransition& t : kTransitions)
        if (!t.press && (held_ & t.pressing))
            send(t.flag);
}

bool Win32Input::cursorPos(ScreenPoint& p) {
    POINT at{};
    if (!GetCursorPos(&at))
        return false;
    p = {at.x, at.y};
    return true;
}

bool Win32Input::setCursorPos(int32_t x, int32_t y) {
    return SetCursorPos(x, y) != 0;
}

bool Win32Input::mouseEvent(uint32_t flags) {
    return transitionOf(flags) && send(flags);
}

bool Win32Input::send(uint32_t flags) {
    const ButtonTransition* t = transitionOf(flags);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = t->win32; // no MOUSEEVENTF_MOVE: the click lands where the pointer is
    if (SendInput(1, &input, sizeof input) != 1) {
        // Blocked, e.g. by a window of higher integrity.
        qCDebug(lcWin32) << "SendInput refused" << Qt::hex << t->win32 << "error" << Qt::dec
                         << GetLastError();
        return false;
    }
    if (t->press)
        held_ |= t->pressing;
    else
        held_ &= ~t->pressing;
    return true;
}

} // namespace huetap

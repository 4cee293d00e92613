#pragma once
// Global hotkeys on Windows: RegisterHotKey on a message-only window of our
// own, whose WM_HOTKEY reaches the handler from the thread's message loop
// (Qt's, on the GUI thread). A window, not a thread message: modal loops
// that Windows runs itself (menus, moving a window) drop thread messages.
// Hotkey ids come from global atoms, which are given back at the end.

#include "platform/Desktop.h"

#include <windows.h>

#include <map>
#include <string>

namespace huetap {

class Win32HotKeys {
public:
    // Makes the window on the calling thread, which must be the GUI thread.
    Win32HotKeys();
    ~Win32HotKeys();
    Win32HotKeys(const Win32HotKeys&) = delete;
    Win32HotKeys& operator=(const Win32HotKeys&) = delete;

    bool ready() const { return window_ != nullptr; }
    // The same id for the same name; 0 when the atom table is full.
    int32_t atom(const std::string& name);
    // False for a key other than F1..F12, an unknown modifier bit, an id or
    // a combination already registered, or one another program holds.
    bool add(int32_t id, uint32_t modifiers, uint32_t vk);
    bool remove(int32_t id);
    void setHandler(Desktop::HotKeyHandler handler) { handler_ = std::move(handler); }

private:
    struct Key {
        uint32_t modifiers; // kMod*
        uint32_t vk;
    };

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void fire(int32_t id);

    HWND window_ = nullptr;
    std::map<int32_t, Key> keys_;
    std::map<std::string, ATOM> atoms_;
    Desktop::HotKeyHandler handler_;
};

} // namespace huetap

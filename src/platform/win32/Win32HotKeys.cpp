// Hotkeys through RegisterHotKey and a message-only window, ids from atoms.
#include "Win32HotKeys.h"

namespace huetap {

namespace {

constexpr wchar_t kWindowClass[] = L"HuetapHotKeys";

struct ModifierBit {
    uint32_t ours; // kMod*
    UINT win32;    // MOD_*
};
constexpr ModifierBit kModifiers[] = {
    {kModAlt, MOD_ALT}, {kModControl, MOD_CONTROL}, {kModShift, MOD_SHIFT}, {kModWin, MOD_WIN}};

// kMod* to MOD_*; false when `modifiers` has a bit we do not know.
bool toWin32(uint32_t modifiers, UINT& win32) {
    win32 = 0;
    for (const ModifierBit& m : kModifiers)
        if (modifiers & m.ours) {
            win32 |= m.win32;
            modifiers &= ~m.ours;
        }
    return modifiers == 0;
}

bool registerClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW; // replaced per window once `this` is attached
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

Win32HotKeys::Win32HotKeys() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registerClass(instance))
        return;
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                              nullptr);
    if (!window_)
        return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc));
}

Win32HotKeys::~Win32HotKeys() {
    for (const auto& [id, key] : keys_)
        UnregisterHotKey(window_, id);
    for (const auto& [name, atom] : atoms_)
        GlobalDeleteAtom(atom);
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_); // allowed from inside its own window procedure
    }
}

int32_t Win32HotKeys::atom(const std::string& name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end())
        return it->second;
    const ATOM atom = GlobalAddAtomA(name.c_str());
    if (atom)
        atoms_[name] = atom;
    return atom;
}

bool Win32HotKeys::add(int32_t id, uint32_t modifiers, uint32_t vk) {
    UINT win32 = 0;
    if (!window_ || vk < kKeyF1 || vk > kKeyF12 || !toWin32(modifiers, win32) || keys_.count(id))
        return false;
    for (const auto& [otherId, other] : keys_)
        if (other.modifiers == modifiers && other.vk == vk)
            return false;
    if (!RegisterHotKey(window_, id, win32, vk))
        return false; // ERROR_HOTKEY_ALREADY_REGISTERED: another program has it
    keys_[id] = {modifiers, vk};
    return true;
}

bool Win32HotKeys::remove(int32_t id) {
    auto it = keys_.find(id);
    if (it == keys_.end())
        return false;
    UnregisterHotKey(window_, id);
    keys_.erase(it);
    return true;
}

LRESULT CALLBACK Win32HotKeys::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32HotKeys*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_HOTKEY && self) {
        self->fire(static_cast<int32_t>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Win32HotKeys::fire(int32_t id) {
    auto it = keys_.find(id);
    if (it == keys_.end())
        return;
    // The handler may pump messages, unregister keys or end the desktop:
    // call a copy and touch nothing of ours afterwards.
    const Key key = it->second;
    const Desktop::HotKeyHandler handler = handler_;
    if (handler)
        handler(id, key.modifiers, key.vk);
}

} // namespace huetap

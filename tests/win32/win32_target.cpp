// A plain Win32 helper for the Windows tests (Wine delivers injected input
// to Wine windows only, so the tests need a window of their own kind).
//   win32_target window <x> <y> <width> <height> <rrggbb|pattern>
//     A borderless top-most window at that place, of one colour or of the
//     picture in Pattern.h. Prints "ready" once painted, then one line
//     "down|up <button> <x> <y>" (1 left, 2 middle, 3 right; screen
//     coordinates) per button transition it receives.
//   win32_target keys <modifiers> <vk>
//     Types the key with the modifiers held (MOD_* bits) through SendInput,
//     as a second program would, then exits.
#include "Pattern.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using huetap::win32test::patternRgb;

int gWidth = 0, gHeight = 0;
bool gPattern = false;
COLORREF gColour = 0;
bool gReady = false;

void say(const char* what, int button, HWND window, LPARAM lParam) {
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(window, &at);
    std::printf("%s %d %ld %ld\n", what, button, at.x, at.y);
    std::fflush(stdout);
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (gPattern) {
        std::vector<uint32_t> pixels(static_cast<size_t>(gWidth) * gHeight);
        for (int y = 0; y < gHeight; ++y)
            for (int x = 0; x < gWidth; ++x)
                pixels[static_cast<size_t>(y) * gWidth + x] = patternRgb(x, y);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = gWidth;
        info.bmiHeader.biHeight = -gHeight; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, gWidth, gHeight, 0, 0, 0, gHeight, pixels.data(), &info,
                          DIB_RGB_COLORS);
    } else {
        HBRUSH brush = CreateSolidBrush(gColour);
        RECT all{0, 0, gWidth, gHeight};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    EndPaint(window, &ps);
    if (!gReady) {
        gReady = true;
        std::printf("ready\n");
        std::fflush(stdout);
    }
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_LBUTTONDOWN:
        say("down", 1, window, lParam);
        return 0;
    case WM_LBUTTONUP:
        say("up", 1, window, lParam);
        return 0;
    case WM_MBUTTONDOWN:
        say("down", 2, window, lParam);
        return 0;
    case WM_MBUTTONUP:
        say("up", 2, window, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        say("down", 3, window, lParam);
        return 0;
    case WM_RBUTTONUP:
        say("up", 3, window, lParam);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE; // clicks must not take the focus from the program under test
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int runWindow(int x, int y, const char* look) {
    gPattern = std::strcmp(look, "pattern") == 0;
    const unsigned long rgb = std::strtoul(look, nullptr, 16);
    gColour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"HuetapTestTarget";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                  wc.lpszClassName, L"huetap test target", WS_POPUP, x, y, gWidth,
                                  gHeight, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 2;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

void addKey(std::vector<INPUT>& inputs, WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(in);
}

int typeKey(unsigned modifiers, WORD vk) {
    struct Modifier {
        unsigned bit;
        WORD vk;
    };
    const Modifier kModifiers[] = {
        {MOD_CONTROL, VK_CONTROL}, {MOD_SHIFT, VK_SHIFT}, {MOD_ALT, VK_MENU}, {MOD_WIN, VK_LWIN}};
    std::vector<INPUT> inputs;
    for (const Modifier& m : kModifiers)
        if (modifiers & m.bit)
            addKey(inputs, m.vk, false);
    addKey(inputs, vk, false);
    addKey(inputs, vk, true);
    for (const Modifier& m : kModifiers)
        if (modifiers & m.bit)
            addKey(inputs, m.vk, true);
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "window") == 0) {
        gWidth = std::atoi(argv[4]);
        gHeight = std::atoi(argv[5]);
        return runWindow(std::atoi(argv[2]), std::atoi(argv[3]), argv[6]);
    }
    if (argc == 4 && std::strcmp(argv[1], "keys") == 0)
        return typeKey(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 0)),
                       static_cast<WORD>(std::strtoul(argv[3], nullptr, 0)));
    std::fprintf(stderr, "usage: win32_target window x y width height rrggbb|pattern\n"
                         "       win32_target keys modifiers vk\n");
    return 2;
}

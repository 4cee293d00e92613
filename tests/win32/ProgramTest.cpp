// huetap.exe end to end under Wine, driven as a user would drive it: clicks
// and keys through SendInput, the hotkeys typed by another program, a Win32
// window of the target colour that reports the clicks it receives.
//   win32_program <huetap.exe or a shortcut to it> [--isolated]
// --isolated: the program finds no DLL outside its own folder (a package).
// A shortcut (.lnk, a Start-menu entry) runs the program it names.
#include "Win32TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace huetap::win32test {
namespace {

QString gProgram;
bool gIsolated = false;

const QString kIdleTitle = QStringLiteral("Huetap 2.6.4");

QString timesTitle(qsizetype count) {
    return QStringLiteral("Huetap 2.6.4   times:%1").arg(count);
}

// The target: a colour nothing else shows, above and left of anything else of
// that colour, so its top-left pixel is the first pixel of the colour.
const POINT kTargetAt{37, 41};
const QString kTargetColour = QStringLiteral("b45f2a");
constexpr COLORREF kTargetBgr = RGB(0xB4, 0x5F, 0x2A);

// Places of the controls from the top-left corner of the main window's client
// area (menu bar included), read off a screenshot of the program under Wine.
namespace at {
constexpr POINT captureColour{58, 65};
constexpr POINT colourSwatch{144, 53};
constexpr POINT seconds{156, 349};
constexpr POINT fixedInterval{23, 306}; // the radio buttons' indicators
constexpr POINT randomInterval{283, 306};
constexpr POINT mouseAction{392, 86};
constexpr POINT start{68, 388};
constexpr POINT exit{341, 388};
} // namespace at

void pointerTo(POINT p) {
    SetCursorPos(p.x, p.y);
    waitFor([&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
    });
}

void sendMouse(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

void clickAt(POINT p) {
    pointerTo(p);
    sendMouse(MOUSEEVENTF_LEFTDOWN);
    sendMouse(MOUSEEVENTF_LEFTUP);
    settle(150);
}

void typeKey(WORD vk) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    settle(60);
}

struct Search {
    DWORD pid;
    bool (*matches)(HWND);
    HWND found;
};

// The first top-level window of the process, hidden ones too, that matches.
HWND windowOf(DWORD pid, bool (*matches)(HWND)) {
    Search search{pid, matches, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->pid || !s->matches(window))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The program's top-level window whose title starts with "Huetap 2.6.4".
HWND mainWindowOf(DWORD pid) {
    return windowOf(pid, [](HWND window) {
        wchar_t title[128] = {};
        GetWindowTextW(window, title, 128);
        return std::wstring(title).rfind(L"Huetap 2.6.4", 0) == 0;
    });
}

// Qt's notification-area icon listens on a hidden window of the program
// whose class name ends in TrayIconMessageWindowClass; the shell sends it
// WM_APP + 101 with the mouse message in the low word of lParam (the
// NOTIFYICON_VERSION_4 layout that Qt asks for).
HWND trayWindowOf(DWORD pid) {
    return windowOf(pid, [](HWND window) {
        wchar_t name[128] = {};
        GetClassNameW(window, name, 128);
        return std::wstring(name).find(L"TrayIconMessageWindowClass") != std::wstring::npos;
    });
}

// Hands the icon one mouse message as the shell does, and returns once the
// program has handled it.
bool trayMessage(HWND tray, UINT message) {
    constexpr UINT kTrayCallback = WM_APP + 101;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(tray, kTrayCallback, 0, MAKELPARAM(message, 0), SMTO_BLOCK, 5000,
                               &result) != 0;
}

QProcessEnvironment wineEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (gIsolated) {
        // Nothing but Windows' own folders: every other DLL must come along.
        env.insert("PATH", "C:\\windows\\system32;C:\\windows");
        env.remove("WINEPATH");
    }
    return env;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = std::make_unique<Target>(QStringList{"window", QString::number(kTargetAt.x),
                                                       QString::number(kTargetAt.y), "120", "80",
                                                       kTargetColour});
        ASSERT_TRUE(showTarget(*target_));
        program_.setProcessEnvironment(wineEnvironment());
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(gProgram, {});
        ASSERT_TRUE(program_.waitForStarted(10000)) << gProgram;
        const DWORD pid = static_cast<DWORD>(program_.processId());
        // A missing DLL ends the program before it shows anything.
        waitFor(
            [&] {
                main_ = mainWindowOf(pid);
                return main_ || program_.state() == QProcess::NotRunning;
            },
            30000);
        ASSERT_NE(main_, nullptr) << "no window " << kIdleTitle << "; exit code " << std::hex
                                  << program_.exitCode();
        ASSERT_TRUE(waitFor([&] { return visible(); }));
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
        // A program ended while it held the button leaves it down for
        // every test after this one.
        if (leftButtonDown())
            sendMouse(MOUSEEVENTF_LEFTUP);
        target_.reset();
    }
    static bool leftButtonDown() { return GetAsyncKeyState(VK_LBUTTON) & 0x8000; }

    bool visible() const { return IsWindowVisible(main_); }
    QString title() const {
        wchar_t text[128] = {};
        GetWindowTextW(main_, text, 128);
        return QString::fromWCharArray(text);
    }
    POINT control(POINT offset) const {
        POINT p{0, 0};
        ClientToScreen(main_, &p);
        return {p.x + offset.x, p.y + offset.y};
    }
    static COLORREF screenPixel(POINT p) {
        HDC screen = GetDC(nullptr);
        const COLORREF colour = GetPixel(screen, p.x, p.y);
        ReleaseDC(nullptr, screen);
        return colour;
    }

    // Picks the target's colour with the colour pick-up and ends it with a key.
    void pickTargetColour() {
        clickAt(control(at::captureColour));
        pointerTo({kTargetAt.x + 30, kTargetAt.y + 20});
        ASSERT_TRUE(waitFor([&] { return screenPixel(control(at::colourSwatch)) == kTargetBgr; }))
            << "the swatch does not follow the pointer";
        typeKey('A');
        pointerTo({700, 600}); // another colour: a pick-up still running would show it
        settle(300);
        ASSERT_EQ(screenPixel(control(at::colourSwatch)), kTargetBgr)
            << "the pick-up did not end with the key";
    }
    void setSeconds(char digit) {
        clickAt(control(at::seconds));
        typeKey(VK_END);
        for (int i = 0; i < 4; ++i)
            typeKey(VK_BACK);
        typeKey(static_cast<WORD>(digit));
    }

    // Windows posts a hotkey past the input queue: keys typed just before it
    // can still wait there when it arrives. A radio button's indicator that
    // changes proves that the program has handled every input sent before.
    void clickRadioAndWait(POINT indicator) {
        const COLORREF before = screenPixel(control(indicator));
        clickAt(control(indicator));
        ASSERT_TRUE(waitFor([&] { return screenPixel(control(indicator)) != before; }))
            << "the program does not handle its input";
    }
    void waitUntilInputHandled() {
        ASSERT_NO_FATAL_FAILURE(clickRadioAndWait(at::randomInterval));
        ASSERT_NO_FATAL_FAILURE(clickRadioAndWait(at::fixedInterval));
    }

    qsizetype presses() {
        const QStringList events = target_->events();
        return std::count_if(events.begin(), events.end(),
                             [](const QString& e) { return e.startsWith("down "); });
    }
    // `n` left clicks at the target's top-left pixel, as the target reports them.
    static QStringList leftClicksAtTarget(qsizetype n) {
        const QString where = QStringLiteral(" 1 %1 %2").arg(kTargetAt.x).arg(kTargetAt.y);
        QStringList events;
        for (qsizetype i = 0; i < n; ++i)
            events << "down" + where << "up" + where;
        return events;
    }
    // Ends the run with the STOP hotkey and checks that no click follows.
    void stopWithHotKeyAndCheckIdle() {
        ASSERT_TRUE(typeKeyFromAnotherProgram(MOD_CONTROL, VK_F3));
        ASSERT_TRUE(waitFor([&] { return visible(); })) << "the window did not come back";
        EXPECT_TRUE(waitFor([&] { return title() == kIdleTitle; })) << title();
        const qsizetype made = presses();
        settle(1500); // longer than the interval: a run still going would click
        EXPECT_EQ(target_->events(), leftClicksAtTarget(made));
    }

    static POINT pointer() {
        POINT at{};
        GetCursorPos(&at);
        return at;
    }
    // The count of the run's title ("... times:12"), 0 for another title.
    qsizetype clicksInTitle() const {
        const QString prefix = timesTitle(0).chopped(1);
        const QString t = title();
        return t.startsWith(prefix) ? t.mid(prefix.size()).toLongLong() : 0;
    }
    // What a run shows that the target does not hear: the title, the
    // pointer, the target's first pixel, the window there and the
    // foreground window with their processes, and what the target heard.
    QString runState() {
        const POINT at = pointer();
        const HWND there = WindowFromPoint(kTargetAt), foreground = GetForegroundWindow();
        DWORD thereOwner = 0, foregroundOwner = 0;
        GetWindowThreadProcessId(there, &thereOwner);
        GetWindowThreadProcessId(foreground, &foregroundOwner);
        wchar_t thereClass[64] = {}, foregroundClass[64] = {};
        GetClassNameW(there, thereClass, 64);
        GetClassNameW(foreground, foregroundClass, 64);
        return QStringLiteral("title '%1', pointer %2,%3, target pixel %4, window there %5 of "
                              "process %6, foreground %7 of process %8, target process %9, "
                              "events: %10")
            .arg(title())
            .arg(at.x)
            .arg(at.y)
            .arg(static_cast<qulonglong>(screenPixel(kTargetAt)), 6, 16, QLatin1Char('0'))
            .arg(QString::fromWCharArray(thereClass))
            .arg(thereOwner)
            .arg(QString::fromWCharArray(foregroundClass))
            .arg(foregroundOwner)
            .arg(target_->process().processId())
            .arg(target_->events().join(" | "));
    }

    std::unique_ptr<Target> target_;
    QProcess program_;
    HWND main_ = nullptr;
};

TEST_F(ProgramTest, StartsWithItsWindowShownIdleAndFixedInSize) {
    EXPECT_EQ(title(), kIdleTitle);
    RECT client{};
    GetClientRect(main_, &client);
    // 412 pixels, widened only by what the panel's contents need in the
    // fonts Wine gives (457 here).
    EXPECT_GE(client.right - client.left, 412);
    EXPECT_LE(client.right - client.left, 412 + 64);
    // No sizing border and no maximise box; it can be minimised.
    const LONG_PTR style = GetWindowLongPtrW(main_, GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME) << std::hex << style;
    EXPECT_FALSE(style & WS_MAXIMIZEBOX) << std::hex << style;
    EXPECT_TRUE(style & WS_MINIMIZEBOX) << std::hex << style;
}

// The shell's messages for a double click: down, up, select, then the double
// click's down, up and select; each left release toggles the window.
TEST_F(ProgramTest, TrayDoubleClickTogglesTheWindowTwice) {
    HWND tray = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (tray = trayWindowOf(static_cast<DWORD>(program_.processId()))) != nullptr;
    })) << "no tray icon window";
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT})
        ASSERT_TRUE(trayMessage(tray, m));
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the first release did not hide";
    for (UINT m : {WM_LBUTTONDBLCLK, WM_LBUTTONUP, NIN_SELECT})
        ASSERT_TRUE(trayMessage(tray, m));
    EXPECT_TRUE(waitFor([&] { return visible(); })) << "the second release did not show";
    EXPECT_EQ(title(), kIdleTitle);
}

TEST_F(ProgramTest, HotKeyRunsTheClicksOnTheColourAndStopsThem) {
    ASSERT_NO_FATAL_FAILURE(pickTargetColour());
    ASSERT_NO_FATAL_FAILURE(setSeconds('1'));
    ASSERT_NO_FATAL_FAILURE(waitUntilInputHandled());

    ASSERT_TRUE(typeKeyFromAnotherProgram(MOD_CONTROL, VK_F2));
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
    EXPECT_EQ(title(), "Huetap 2.6.4  running..");
    // Two clicks at a 1 s interval after the 1 s wait: a loaded machine and
    // Wine's GDI capture can take several seconds more. Counted by the run
    // and placed by the pointer: in about one full run of this program in
    // eight, Wine hands the target none of the clicks made on it here, with
    // the target's window under the pointer and foreground (cause not found;
    // StartButtonRunsTheClicksOnTheColour checks what the target hears).
    ASSERT_TRUE(waitFor([&] { return clicksInTitle() >= 2; }, 30000)) << runState();
    const POINT at = pointer();
    EXPECT_TRUE(at.x == kTargetAt.x && at.y == kTargetAt.y) << runState();
    stopWithHotKeyAndCheckIdle();
}

TEST_F(ProgramTest, StartButtonRunsTheClicksOnTheColour) {
    ASSERT_NO_FATAL_FAILURE(pickTargetColour());
    ASSERT_NO_FATAL_FAILURE(setSeconds('1'));

    clickAt(control(at::start));
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
    ASSERT_TRUE(waitFor([&] { return presses() >= 1; })) << target_->events().join(" | ");
    EXPECT_TRUE(waitFor([&] { return title() == timesTitle(presses()); })) << title();
    stopWithHotKeyAndCheckIdle();
}

// "Button Down" keeps the button down through the ticks; the stop hotkey
// lets go of it, as Windows' own button state shows.
TEST_F(ProgramTest, StopHotKeyLetsGoOfAHeldButton) {
    ASSERT_NO_FATAL_FAILURE(pickTargetColour());
    ASSERT_NO_FATAL_FAILURE(setSeconds('1'));
    clickAt(control(at::mouseAction));
    for (WORD key : {VK_DOWN, VK_DOWN, VK_RETURN}) // "Button Down"
        typeKey(key);
    ASSERT_NO_FATAL_FAILURE(waitUntilInputHandled());

    ASSERT_TRUE(typeKeyFromAnotherProgram(MOD_CONTROL, VK_F2));
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
    ASSERT_TRUE(waitFor([&] { return clicksInTitle() >= 2; }, 30000)) << runState();
    EXPECT_TRUE(leftButtonDown()) << "the run did not hold the left button down";
    ASSERT_TRUE(typeKeyFromAnotherProgram(MOD_CONTROL, VK_F3));
    ASSERT_TRUE(waitFor([&] { return visible(); })) << "the window did not come back";
    EXPECT_TRUE(waitFor([&] { return !leftButtonDown(); })) << "the stop hotkey left it down";
}

TEST_F(ProgramTest, ExitEndsTheProgramWithCodeZero) {
    clickAt(control(at::exit));
    ASSERT_TRUE(program_.waitForFinished(10000)) << "still running after EXIT";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
}

} // namespace
} // namespace huetap::win32test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: win32_program <huetap.exe> [--isolated] [gtest options]\n");
        return 2;
    }
    const QFileInfo program(args[1]);
    huetap::win32test::gProgram = program.isShortcut() ? program.symLinkTarget() : args[1];
    if (huetap::win32test::gProgram.isEmpty()) {
        std::fprintf(stderr, "win32_program: the shortcut %s names no program\n",
                     qPrintable(args[1]));
        return 2;
    }
    std::printf("win32_program: %s\n", qPrintable(huetap::win32test::gProgram));
    huetap::win32test::gIsolated = args.contains("--isolated");
    return RUN_ALL_TESTS();
}

#pragma once
// The desktop services the program calls, behind one interface so that the
// search, the click engine and the windows run against the real screen (one
// backend per platform) or against an in-memory desktop in tests.
//
// Coordinates are pixels of the screen (the X screen's root window on X11,
// the output layout's logical pixels on Wayland), origin at the top-left
// corner, X to the right, Y downwards.

#include "Session.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace huetap {

struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// A rectangle of the screen, right and bottom exclusive.
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool contains(int32_t x, int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    bool operator==(const ScreenRect&) const = default;
};

// The vocabulary below has the values of the Win32 constants of the same
// meaning, so the Win32 backend passes them through; the names are our own
// because <windows.h> defines the Win32 ones as macros.

// Mouse button transitions, one per mouseEvent() call.
constexpr uint32_t kMouseLeftDown = 0x0002;
constexpr uint32_t kMouseLeftUp = 0x0004;
constexpr uint32_t kMouseRightDown = 0x0008;
constexpr uint32_t kMouseRightUp = 0x0010;
constexpr uint32_t kMouseMiddleDown = 0x0020;
constexpr uint32_t kMouseMiddleUp = 0x0040;

// Hotkey modifiers (a bit set) and the keys the program binds.
constexpr uint32_t kModAlt = 0x0001;
constexpr uint32_t kModControl = 0x0002;
constexpr uint32_t kModShift = 0x0004;
constexpr uint32_t kModWin = 0x0008;
constexpr uint32_t kKeyF1 = 112; // F1 .. F12 are 112 .. 123
constexpr uint32_t kKeyF12 = 123;
// The names (addAtom) of the program's two hotkeys, for a desktop that shows
// them to the user.
inline constexpr const char* kStartHotKeyName = "HTAPHotKeyStart";
inline constexpr const char* kStopHotKeyName = "HTAPHotKeyStop";

enum class CaptureResult {
    Ok,
    GrabFailed,    // the screen could not be read at all
    ExtractFailed, // the screen was read but its pixels could not be delivered
};

// Pixels of a capture as the desktop delivered them, lent to the caller until
// the next capture: rows top first, `stride` bytes apart (negative when the
// rows lie bottom-up in memory), each pixel `pixelBytes` bytes, blue, green,
// red (and one byte of no meaning when there are 4).
struct ScreenPixels {
    const uint8_t* topRow = nullptr;
    ptrdiff_t stride = 0;
    int32_t pixelBytes = 4;
    // The part of the asked rectangle that lies on the screen, in screen
    // coordinates; width or height 0 when none of it does.
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Where the screen shows more pixels than its coordinates count (a
    // scaled Wayland output): the lent rows are `columns` by `rows` device
    // pixels, and toScreen gives the screen point that shows the lent pixel
    // (column, row). Null: the rows are `width` by `height` screen pixels.
    int32_t columns = 0;
    int32_t rows = 0;
    std::function<ScreenPoint(int32_t column, int32_t row)> toScreen;
};

// Where a desktop stands with its session.
enum class DesktopState {
    Ready,       // reads and clicks
    Asking,      // waits for the user's consent (or the service's answer)
    Refused,     // the user said no, or the question could not be shown
    Unavailable, // nothing answered, or the session could not be made
    Ended,       // the session ended from outside; nothing is read or clicked
    NoPicture,   // shared, but no picture of the screen has come: nothing can be found
};

struct DesktopStatus {
    DesktopState state = DesktopState::Ready;
    std::string text; // for the user: what happens and why; empty when Ready
};

// What a desktop that hands out the global keys itself, some time after
// registerHotKey() (a portal's global shortcuts), has given the program.
struct HotKeysStatus {
    // The desktop holds keys for the program; false before it answered, when
    // it refused, or where it gives none (the record's keysHelp applies).
    bool given = false;
    // Given, and not the keys registered: for the line under the hotkey
    // boxes, which keys work ("Keys: Ctrl+Shift+F2 / none"); for its
    // tooltip, what each does and where to change them. Else both empty.
    std::string text;
    std::string detail;
};

class Desktop {
public:
    using HotKeyHandler = std::function<void(int32_t id, uint32_t modifiers, uint32_t vk)>;

    virtual ~Desktop() = default;

    // Current size of the screen in pixels; 0 when unknown.
    virtual int32_t screenWidth() = 0;
    virtual int32_t screenHeight() = 0;

    // Copies the rectangle (left, top, width, height) of the screen into
    // `bits` as `height` rows of `lineWidth` bytes, bottom row first, each
    // pixel three bytes blue, green, red. The part of the rectangle that lies
    // beyond the screen is left as it is in `bits`. Row fill bytes are not
    // written. width and height are at least 1, left and top on the screen.
    virtual CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height,
                                  uint8_t* bits, int32_t lineWidth) = 0;

    // Whether captureOnScreen() is offered. Where it is not, callers use
    // capture() and the screen size.
    virtual bool lendsPixels() { return false; }
    // Captures the part of the rectangle (left, top, width, height) that lies
    // on the screen as it is now, and lends its pixels where they landed,
    // without converting them. Only pixels of the screen are ever described.
    // width and height are at least 1.
    virtual CaptureResult captureOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                                          ScreenPixels& pixels) {
        (void)left, (void)top, (void)width, (void)height;
        pixels = {};
        return CaptureResult::GrabFailed;
    }

    // Colour value ($00BBGGRR) of one screen pixel; 0 when it cannot be read.
    virtual uint32_t pixel(int32_t x, int32_t y) = 0;

    // One of the program's windows has stopped showing. A backend whose
    // pictures lag behind the screen (the portal's screen casts) makes sure
    // that the captures after it do not show the window where it was.
    virtual void ownWindowHidden() {}

    // Cursor position; false (and the point untouched) when it cannot be read.
    virtual bool cursorPos(ScreenPoint& p) = 0;
    virtual bool setCursorPos(int32_t x, int32_t y) = 0;

    // One button transition (one kMouse* flag) where the cursor is.
    // x and y are passed along but move nothing.
    virtual bool mouseEvent(uint32_t flags, int32_t x, int32_t y) = 0;

    // Ids for hotkeys: the same name gives the same id for the process' life.
    virtual int32_t addAtom(const std::string& name) = 0;
    // A global hotkey; false when it cannot be had (another program holds it).
    virtual bool registerHotKey(int32_t id, uint32_t modifiers, uint32_t vk) = 0;
    virtual bool unregisterHotKey(int32_t id) = 0;
    // Called on the GUI thread with the modifiers and key of a hotkey press.
    virtual void setHotKeyHandler(HotKeyHandler handler) = 0;

    // A value that changes quickly, to seed random draws.
    virtual uint32_t clockSeed() = 0;
    // Local time of day in milliseconds since midnight.
    virtual int32_t timeOfDayMs() = 0;
    virtual void sleepMs(int32_t ms) = 0;

    // Backends that need an answer before they can read or click (the
    // portal asks the user) start asking here, and again after a refusal or
    // an end; the others are ready from the start. The handler hears every
    // change on the GUI thread.
    using StatusHandler = std::function<void(const DesktopStatus&)>;
    virtual void openSession() {}
    virtual DesktopStatus status() const { return {}; }
    virtual void setStatusHandler(StatusHandler handler) { (void)handler; }

    // What this backend can do, written into the record of its session
    // when it opens (readsPointer, grabsKeys, keysHelp); the record's
    // defaults are a backend that can do all of it.
    virtual void fillCapabilities(SessionRecord& record) const { (void)record; }

    // Where the record says that no keys can be grabbed, the desktop may
    // still give some later; the handler hears every change on the GUI thread.
    using HotKeysHandler = std::function<void(const HotKeysStatus&)>;
    virtual HotKeysStatus hotKeysStatus() const { return {}; }
    virtual void setHotKeysHandler(HotKeysHandler handler) { (void)handler; }
};

// The desktop the program uses, and the record of its session. set() takes
// ownership; tests install a fake.
Desktop& desktop();
void setDesktop(std::unique_ptr<Desktop> d, SessionRecord record = {});

// Installs a desktop for its lifetime; the desktop ends with the scope.
class DesktopScope {
public:
    explicit DesktopScope(std::unique_ptr<Desktop> d, SessionRecord record = {}) {
        setDesktop(std::move(d), std::move(record));
    }
    ~DesktopScope() { setDesktop(nullptr); }
    DesktopScope(const DesktopScope&) = delete;
    DesktopScope& operator=(const DesktopScope&) = delete;
};

// What the platform's chooser found: the desktop of this session and its
// record, or no desktop and the reason in `error` (no X display, ...).
struct PlatformSession {
    std::unique_ptr<Desktop> desktop;
    SessionRecord record;
    std::string error;
};

// Made by the platform's backend library (on Linux by the chooser between
// its backends).
PlatformSession createPlatformSession();

} // namespace huetap

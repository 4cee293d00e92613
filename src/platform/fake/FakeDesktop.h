#pragma once
// An in-memory desktop for tests: a screen of pixels that tests set, a cursor,
// a log of button events and cursor moves, hotkeys that tests fire, and a
// clock that tests set.

#include "platform/Desktop.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace huetap {

class FakeDesktop : public Desktop {
public:
    struct Event {
        enum Kind { Move, Button } kind;
        uint32_t flags; // kMouse* for Button, 0 for Move
        ScreenPoint at; // the cursor at the time of the event
        bool operator==(const Event&) const = default;
    };
    struct HotKey {
        uint32_t modifiers;
        uint32_t vk;
    };

    FakeDesktop(int32_t width = 1024, int32_t height = 768, uint32_t fill = 0);

    // Test controls.
    void resize(int32_t width, int32_t height, uint32_t fill = 0);
    void setPixel(int32_t x, int32_t y, uint32_t colour); // colour value $00BBGGRR
    void fillRect(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour);
    uint32_t pixelAt(int32_t x, int32_t y) const;
    void failCapture(CaptureResult r) { captureFailure_ = r; }
    // Lends captures as 4-byte pixels (blue, green, red, 0xA5) top row first,
    // as a screen delivers them; `rowPadding` bytes after each row hold the
    // pixel value $FF0000 (red) over and over.
    void lendPixels(bool on, int32_t rowPadding = 0) {
        lends_ = on;
        rowPadding_ = rowPadding;
    }
    void holdHotKey(uint32_t modifiers, uint32_t vk); // another program holds it
    // Fires a key press as the desktop would: only a registered combination
    // reaches the handler. Returns whether it did.
    bool pressHotKey(uint32_t modifiers, uint32_t vk);
    void setTimeOfDayMs(int32_t ms) { timeOfDay_ = ms; }
    // Moves the session to `status` and tells the handler, as a desktop that
    // asks the user does.
    void announce(DesktopStatus status) {
        status_ = std::move(status);
        if (statusHandler_)
            statusHandler_(status_);
    }
    // Gives keys as a desktop that hands them out itself does, later.
    void giveHotKeys(HotKeysStatus status) {
        hotKeysStatus_ = std::move(status);
        if (hotKeysHandler_)
            hotKeysHandler_(hotKeysStatus_);
    }
    void setClockSeed(uint32_t seed) { seed_ = seed; }

    std::vector<Event> events;         // cursor moves and button events in order
    std::map<int32_t, HotKey> hotKeys; // registered, by id
    std::vector<int32_t> sleeps;       // every sleepMs() argument
    int captureCount = 0;
    int pixelReads = 0;
    int opens = 0; // openSession() calls
    int hides = 0; // ownWindowHidden() calls
    ScreenPoint cursor;
    bool cursorReadable = true; // false: cursorPos() fails, as on Wayland
    bool keysGrabbable = true;  // false: no hotkey registers, as on Wayland
    bool movesPointer = true;   // false: setCursorPos() is refused, the pointer stays
    std::string keysHelp;       // where to bind keys instead, as stated

    // Desktop
    int32_t screenWidth() override { return width_; }
    int32_t screenHeight() override { return height_; }
    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth) override;
    bool lendsPixels() override { return lends_; }
    CaptureResult captureOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                                  ScreenPixels& pixels) override;
    uint32_t pixel(int32_t x, int32_t y) override;
    bool cursorPos(ScreenPoint& p) override;
    bool setCursorPos(int32_t x, int32_t y) override;
    bool mouseEvent(uint32_t flags, int32_t x, int32_t y) override;
    int32_t addAtom(const std::string& name) override;
    bool registerHotKey(int32_t id, uint32_t modifiers, uint32_t vk) override;
    bool unregisterHotKey(int32_t id) override;
    void setHotKeyHandler(HotKeyHandler handler) override { handler_ = std::move(handler); }
    uint32_t clockSeed() override { return seed_++; }
    int32_t timeOfDayMs() override { return timeOfDay_; }
    void sleepMs(int32_t ms) override { sleeps.push_back(ms); }
    // What the fields above say.
    void fillCapabilities(SessionRecord& record) const override {
        record.readsPointer = cursorReadable;
        record.grabsKeys = keysGrabbable;
        record.keysHelp = keysHelp;
    }
    void openSession() override { ++opens; }
    void ownWindowHidden() override { ++hides; }
    DesktopStatus status() const override { return status_; }
    void setStatusHandler(StatusHandler handler) override { statusHandler_ = std::move(handler); }
    HotKeysStatus hotKeysStatus() const override { return hotKeysStatus_; }
    void setHotKeysHandler(HotKeysHandler handler) override {
        hotKeysHandler_ = std::move(handler);
    }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> screen_; // colour values, row-major from the top
    CaptureResult captureFailure_ = CaptureResult::Ok;
    bool lends_ = false;
    int32_t rowPadding_ = 0;
    std::vector<uint8_t> lent_; // kept between captures, as a screen's memory is
    std::map<std::string, int32_t> atoms_;
    std::vector<HotKey> held_;
    HotKeyHandler handler_;
    StatusHandler statusHandler_;
    DesktopStatus status_;
    HotKeysHandler hotKeysHandler_;
    HotKeysStatus hotKeysStatus_;
    uint32_t seed_ = 1;
    int32_t timeOfDay_ = 12 * 3600 * 1000;
};

// Installs a fake desktop (a FakeDesktop or a test's own kind of it), made
// from `args`, as the program's desktop for its lifetime.
template <typename Fake> class FakeDesktopScopeOf {
public:
    template <typename... Args>
    explicit FakeDesktopScopeOf(Args&&... args)
        : fake_(new Fake(std::forward<Args>(args)...)), scope_(std::unique_ptr<Desktop>(fake_)) {}

    Fake& operator*() const { return *fake_; }
    Fake* operator->() const { return fake_; }
    Fake* get() const { return fake_; }

private:
    Fake* fake_; // owned by the program's desktop slot while the scope lives
    DesktopScope scope_;
};

using FakeDesktopScope = FakeDesktopScopeOf<FakeDesktop>;

} // namespace huetap

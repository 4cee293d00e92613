#pragma once
// Global hotkeys: passive key grabs on the root window, one per lock state
// (NumLock, CapsLock) so that a lit lock light does not hide the key. Key
// presses arrive through a socket notifier on the display connection and
// reach the handler from the Qt event loop.

#include "X11Connection.h"
#include "platform/Desktop.h"

#include <map>
#include <memory>

class QSocketNotifier;

namespace huetap {

class X11HotKeys {
public:
    explicit X11HotKeys(const X11Connection& connection);
    ~X11HotKeys();
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    // False for a key other than F1..F12, an unknown modifier bit, an id or
    // a combination already registered, or a combination another client holds.
    bool add(int32_t id, uint32_t modifiers, uint32_t vk);
    bool remove(int32_t id);
    void setHandler(Desktop::HotKeyHandler handler) { handler_ = std::move(handler); }

    // Call after any request that may have read from the connection: events
    // that Xlib queued meanwhile would not wake the socket notifier.
    void serviceQueue();

private:
    struct Grab {
        uint32_t modifiers; // kMod* bits
        uint32_t vk;
        KeyCode keycode;
        unsigned int mask;    // X modifier mask of `modifiers`
        unsigned int numLock; // NumLock's modifier mask when grabbed, 0 if none
    };
    struct Fired {
        int32_t id;
        uint32_t modifiers;
        uint32_t vk;
    };

    void grab(const Grab& g, bool on);
    unsigned int numLockMask() const;
    void ensureNotifier();
    void pump();
    void readEvents(std::vector<Fired>& fired);

    const X11Connection& connection_;
    std::map<int32_t, Grab> grabs_;
    Desktop::HotKeyHandler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool pumpPosted_ = false;
    int pumping_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace huetap

// Qt first: Xlib's macros (None, KeyPress, Bool) break Qt's headers.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include "X11HotKeys.h"
#include "common/Guarded.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <vector>

namespace huetap {

namespace {

constexpr unsigned int kModifierBits = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// kMod* bits to an X modifier mask; false when `modifiers` has a bit X cannot grab.
bool toXMask(uint32_t modifiers, unsigned int& mask) {
    mask = 0;
    if (modifiers & ~uint32_t{kModAlt | kModControl | kModShift | kModWin})
        return false;
    if (modifiers & kModControl)
        mask |= ControlMask;
    if (modifiers & kModShift)
        mask |= ShiftMask;
    if (modifiers & kModAlt)
        mask |= Mod1Mask;
    if (modifiers & kModWin)
        mask |= Mod4Mask;
    return true;
}

} // namespace

X11HotKeys::X11HotKeys(const X11Connection& connection) : connection_(connection) {}

X11HotKeys::~X11HotKeys() {
    *alive_ = false;
    for (const auto& [id, g] : grabs_)
        grab(g, false);
    XFlush(connection_.display());
    if (notifier_ && pumping_) {
        // Ended from inside our own handler: the notifier is still on the stack.
        notifier_->disconnect();
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
}

unsigned int X11HotKeys::numLockMask() const {
    Display* display = connection_.display();
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    if (!map)
        return 0;
    for (int modifier = 0; modifier < 8 && numLock; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

void X11HotKeys::grab(const Grab& g, bool on) {
    const unsigned int locks[] = {0, LockMask, g.numLock, LockMask | g.numLock};
    const int variants = g.numLock ? 4 : 2;
    for (int i = 0; i < variants; ++i) {
        if (on)
            XGrabKey(connection_.display(), g.keycode, g.mask | locks[i], connection_.root(), False,
                     GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(connection_.display(), g.keycode, g.mask | locks[i], connection_.root());
    }
}

bool X11HotKeys::add(int32_t id, uint32_t modifiers, uint32_t vk) {
    Grab g{modifiers, vk, 0, 0, 0};
    if (vk < kKeyF1 || vk > kKeyF12 || !toXMask(modifiers, g.mask) || grabs_.count(id))
        return false;
    for (const auto& [otherId, other] : grabs_)
        if (other.modifiers == modifiers && other.vk == vk)
            return false;
    g.keycode = XKeysymToKeycode(connection_.display(), XK_F1 + (vk - kKeyF1));
    if (!g.keycode)
        return false;
    g.numLock = numLockMask();
    ensureNotifier();
    X11ErrorTrap trap(connection_.display());
    grab(g, true);
    if (trap.sync() != Success) { // BadAccess: another client holds a variant
        grab(g, false);
        XSync(connection_.display(), False);
        return false;
    }
    grabs_[id] = g;
    return true;
}

bool X11HotKeys::remove(int32_t id) {
    auto it = grabs_.find(id);
    if (it == grabs_.end())
        return false;
    grab(it->second, false);
    XFlush(connection_.display());
    grabs_.erase(it);
    return true;
}

void X11HotKeys::ensureNotifier() {
    QCoreApplication* app = QCoreApplication::instance();
    if (notifier_ || !app || QThread::currentThread() != app->thread())
        return;
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(connection_.display()),
                                                  QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     guarded(this, &X11HotKeys::pump));
}

void X11HotKeys::serviceQueue() {
    Display* display = connection_.display();
    if (XEventsQueued(display, QueuedAlready) == 0)
        return;
    ensureNotifier();
    if (!notifier_) { // no event loop to deliver to: drop them
        std::vector<Fired> dropped;
        readEvents(dropped);
        return;
    }
    if (pumpPosted_)
        return;
    pumpPosted_ = true;
    QMetaObject::invokeMethod(
        notifier_.get(),
        [this, alive = alive_] {
            if (!*alive)
                return;
            pumpPosted_ = false;
            pump();
        },
        Qt::QueuedConnection);
}

void X11HotKeys::readEvents(std::vector<Fired>& fired) {
    Display* display = connection_.display();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        if (event.type != KeyPress)
            continue;
        const unsigned int state = event.xkey.state & kModifierBits;
        for (const auto& [id, g] : grabs_)
            if (g.keycode == event.xkey.keycode && g.mask == state)
                fired.push_back({id, g.modifiers, g.vk});
    }
}

void X11HotKeys::pump() {
    std::vector<Fired> fired;
    readEvents(fired);
    if (fired.empty())
        return;
    // The handler may pump events, unregister keys or even end the desktop:
    // work from copies and touch nothing of ours once it is gone.
    const auto alive = alive_;
    const Desktop::HotKeyHandler handler = handler_;
    ++pumping_;
    for (const Fired& f : fired) {
        if (handler)
            handler(f.id, f.modifiers, f.vk);
        if (!*alive)
            return;
    }
    --pumping_;
}

} // namespace huetap

#pragma once
// What the Linux desktops share, written once: the clock services, hotkey
// ids by name, and for the Wayland ones, where an ordinary program grabs no
// global keys (the user binds them to the D-Bus remote control instead),
// hotkeys that never register.

#include "PosixClock.h"
#include "platform/Desktop.h"

#include <map>
#include <string>

namespace huetap {

class PosixDesktop : public Desktop {
public:
    uint32_t clockSeed() override { return posix::clockSeed(); }
    int32_t timeOfDayMs() override { return posix::timeOfDayMs(); }
    void sleepMs(int32_t ms) override { posix::sleepMs(ms); }
};

// Hotkey ids by name, for the process' life.
class HotKeyAtoms {
public:
    int32_t add(const std::string& name) {
        auto [it, added] = ids_.try_emplace(name, static_cast<int32_t>(ids_.size()) + 1);
        return it->second;
    }
    std::string nameOf(int32_t id) const {
        for (const auto& [name, known] : ids_)
            if (known == id)
                return name;
        return {};
    }

private:
    std::map<std::string, int32_t> ids_;
};

class KeylessDesktop : public PosixDesktop {
public:
    int32_t addAtom(const std::string& name) override { return atoms_.add(name); }
    bool registerHotKey(int32_t, uint32_t, uint32_t) override { return false; }
    bool unregisterHotKey(int32_t) override { return false; }
    void setHotKeyHandler(HotKeyHandler) override {}

private:
    HotKeyAtoms atoms_;
};

} // namespace huetap

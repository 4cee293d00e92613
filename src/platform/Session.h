#pragma once
// What the program knows at start about the desktop it runs on: which backend
// serves it and what that backend can do. The chooser fills it once (each
// backend states what it can do, Desktop::fillCapabilities); main.cpp
// and the windows read it instead of naming a backend or guessing a
// capability from a call that failed (cursorPos() also fails on X11 while the
// pointer is on another screen).

#include <string>

namespace huetap {

struct SessionRecord {
    // Which backend serves the session: "x11", "xwayland", "wlroots",
    // "portal", "win32"; "fake" in tests. For messages and logs only.
    std::string backend = "fake";
    // The Qt platform plugin(s) whose windows share the desktop's screen and
    // coordinates; empty leaves the choice to Qt.
    std::string qtPlatform = {};
    // cursorPos() follows the pointer wherever it is on the desktop; where it
    // does not, the colour is picked on a still picture of the screen.
    bool readsPointer = true;
    // registerHotKey() can grab global keys at once; where it cannot, the
    // desktop may give keys later (Desktop::hotKeysStatus()), and until it
    // does, keysHelp says where the user binds them instead.
    bool grabsKeys = true;
    std::string keysHelp = {};
    // Where those keys are bound, for the line under the hotkey boxes.
    std::string keysPlace = "in the compositor";
    // Said once at start, over the main window; empty for nothing to say.
    std::string notice = {};
};

// The record of the running session; the defaults until one is installed
// (tests change it in place).
SessionRecord& session();

} // namespace huetap

#pragma once
// The start-up decision between the Linux desktop backends: X11 (also through
// XWayland), the wlroots one and the desktop portal. The only place that
// knows them all; what it reads of the session comes in through
// SessionProbes, so tests hand it fakes.

#include "platform/Desktop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace huetap {

// Wayland interfaces the wlroots backend cannot do without.
inline constexpr const char* kScreencopyGlobal = "zwlr_screencopy_manager_v1";
inline constexpr const char* kVirtualPointerGlobal = "zwlr_virtual_pointer_manager_v1";

struct SessionProbes {
    using Opener = std::function<std::unique_ptr<Desktop>(std::string& error)>;
    // An environment variable; empty when unset.
    std::function<std::string(const char* name)> env;
    // The interfaces the compositor at WAYLAND_DISPLAY offers; empty when it
    // cannot be reached.
    std::function<std::vector<std::string>()> waylandGlobals;
    // The X display; `xwayland` tells whether its server shows itself to be
    // the X side of a Wayland session (its extension or its outputs' names).
    std::function<std::unique_ptr<Desktop>(bool& xwayland, std::string& error)> openX11;
    Opener openWlroots;
    // Whether the desktop portal offers remote desktop with a pointer and
    // screen casts of monitors; the reason in `why` when not.
    std::function<bool(std::string& why)> portalOffered;
    // The portal desktop; its session is asked for once the program runs.
    Opener openPortal;
};

enum class SessionKind {
    X11,      // an X session
    Wlroots,  // a Wayland compositor with screencopy and the virtual pointer
    Portal,   // a Wayland desktop reached through the desktop portal
    XWayland, // a Wayland session reached through its X server only
    None,     // nothing usable
};

struct DesktopChoice {
    SessionKind kind = SessionKind::None;
    std::unique_ptr<Desktop> desktop; // null exactly for None
    SessionRecord record;
    // None: why nothing could be used. XWayland: why the Wayland side was not.
    std::string message;
};

DesktopChoice chooseDesktop(const SessionProbes& probes);

// The record of each kind of session, as the chooser fills it before the
// chosen desktop states what it can do (Desktop::fillCapabilities).
SessionRecord recordOf(SessionKind kind);

} // namespace huetap

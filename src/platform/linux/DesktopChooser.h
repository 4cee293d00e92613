#pragma once
// The start-up decision between the Linux desktop backends: X11 (also through
// XWayland) and the wlroots one. The only place that knows them all; what it
// reads of the session comes in through SessionProbes, so tests hand it fakes.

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
    // The X display; the flag says it is the X side of a Wayland session.
    std::function<std::unique_ptr<Desktop>(bool throughXWayland, std::string& error)> openX11;
    Opener openWlroots;
};

enum class SessionKind {
    X11,      // an X session
    Wlroots,  // a Wayland compositor with screencopy and the virtual pointer
    XWayland, // a Wayland session reached through its X server only
    None,     // nothing usable
};

struct DesktopChoice {
    SessionKind kind = SessionKind::None;
    std::unique_ptr<Desktop> desktop; // null exactly for None
    // None: why nothing could be used. XWayland: why the Wayland side was not.
    std::string message;
};

DesktopChoice chooseDesktop(const SessionProbes& probes);

} // namespace huetap

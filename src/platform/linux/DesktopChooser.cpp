// The start-up decision, in this order: an X server that is no XWayland; a
// Wayland compositor that offers screencopy and the virtual pointer; the
// desktop portal with remote desktop and screen casts; the X side of the
// Wayland session (XWayland), with a notice; else a message that says what
// is needed.
#include "DesktopChooser.h"

#include <algorithm>

namespace huetap {

namespace {

const char* const kNeeds = "Huetap needs X11, a Wayland compositor that offers wlr-screencopy and "
                           "the wlr virtual pointer (sway, Hyprland, river, labwc, Wayfire ...), "
                           "a desktop portal with remote desktop and screen casts (GNOME, KDE "
                           "Plasma), or XWayland";

const char* const kXWaylandNotice =
    "This is a Wayland session. Huetap can see and click only X11 (XWayland) windows here: "
    "other windows read as black and take no clicks.";

// The required interfaces the compositor lacks, as a readable list.
std::string missingGlobals(const std::vector<std::string>& offered) {
    std::string missing;
    for (const char* name : {kScreencopyGlobal, kVirtualPointerGlobal}) {
        if (std::find(offered.begin(), offered.end(), name) != offered.end())
            continue;
        missing += missing.empty() ? "" : " and ";
        missing += name;
    }
    return missing;
}

std::string joined(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + "; " + b;
}

// The wlroots desktop, or why it cannot serve.
std::unique_ptr<Desktop> openWlroots(const SessionProbes& probes,
                                     const std::vector<std::string>& offered, std::string& why) {
    const std::string missing = missingGlobals(offered);
    if (!missing.empty()) {
        why = "the Wayland compositor offers no " + missing;
        return nullptr;
    }
    std::string error;
    auto desktop = probes.openWlroots(error);
    if (!desktop)
        why = "the Wayland compositor could not be used: " + error;
    return desktop;
}

// The portal desktop, or why it cannot serve.
std::unique_ptr<Desktop> openPortal(const SessionProbes& probes, std::string& why) {
    std::string error;
    if (!probes.portalOffered(error)) {
        why = "the desktop portal cannot be used: " + error;
        return nullptr;
    }
    auto desktop = probes.openPortal(error);
    if (!desktop)
        why = "the desktop portal cannot be used: " + error;
    return desktop;
}

// The Wayland backends in their order, while the compositor answers.
DesktopChoice chooseWayland(const SessionProbes& probes, std::string& why) {
    DesktopChoice choice;
    const std::vector<std::string> offered = probes.waylandGlobals();
    if (offered.empty()) {
        why = "cannot reach the Wayland compositor at WAYLAND_DISPLAY=" +
              probes.env("WAYLAND_DISPLAY");
        return choice;
    }
    if ((choice.desktop = openWlroots(probes, offered, why))) {
        choice.kind = SessionKind::Wlroots;
        return choice;
    }
    std::string portalWhy;
    if ((choice.desktop = openPortal(probes, portalWhy)))
        choice.kind = SessionKind::Portal;
    why = joined(why, portalWhy);
    return choice;
}

} // namespace

SessionRecord recordOf(SessionKind kind) {
    SessionRecord r;
    switch (kind) {
    case SessionKind::X11:
        return {.backend = "x11", .qtPlatform = "xcb"};
    case SessionKind::XWayland:
        return {.backend = "xwayland", .qtPlatform = "xcb", .notice = kXWaylandNotice};
    case SessionKind::Wlroots:
        // XWayland's X side, if there is one, where Qt's Wayland plugin is missing.
        return {.backend = "wlroots", .qtPlatform = "wayland;xcb"};
    case SessionKind::Portal:
        return {.backend = "portal", .qtPlatform = "wayland;xcb"};
    case SessionKind::None:
        break;
    }
    return r;
}

DesktopChoice chooseDesktop(const SessionProbes& probes) {
    std::string why;
    if (!probes.env("WAYLAND_DISPLAY").empty()) {
        DesktopChoice choice = chooseWayland(probes, why);
        if (choice.desktop) {
            choice.record = recordOf(choice.kind);
            choice.desktop->fillCapabilities(choice.record);
            choice.message = why;
            return choice;
        }
    }
    // No Wayland desktop to be had: the X server, which may be the X side of
    // a Wayland session whatever the environment says (a stale
    // WAYLAND_DISPLAY does not make one), so it is asked.
    DesktopChoice choice;
    bool xwayland = false;
    std::string x11Error;
    choice.desktop = probes.openX11(xwayland, x11Error);
    if (!choice.desktop) {
        choice.message = joined(why, x11Error) + ". " + kNeeds;
        return choice;
    }
    choice.kind = xwayland ? SessionKind::XWayland : SessionKind::X11;
    choice.record = recordOf(choice.kind);
    choice.desktop->fillCapabilities(choice.record);
    choice.message = why;
    return choice;
}

} // namespace huetap

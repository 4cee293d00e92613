// The start-up decision: no Wayland display means X11; a Wayland compositor
// that offers screencopy and the virtual pointer gets the wlroots backend;
// any other Wayland session falls back to its X server, if it has one.
#include "DesktopChooser.h"

#include <algorithm>

namespace huetap {

namespace {

const char* const kNeeds = "Huetap needs X11, XWayland or a Wayland compositor that offers "
                           "wlr-screencopy and the wlr virtual pointer (sway, Hyprland, river, "
                           "labwc, Wayfire ...)";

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

// Why the wlroots backend cannot serve, or the desktop it opened.
std::unique_ptr<Desktop> openWayland(const SessionProbes& probes, const std::string& display,
                                     std::string& why) {
    const std::vector<std::string> offered = probes.waylandGlobals();
    if (offered.empty()) {
        why = "cannot reach the Wayland compositor at WAYLAND_DISPLAY=" + display;
        return nullptr;
    }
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

} // namespace

DesktopChoice chooseDesktop(const SessionProbes& probes) {
    DesktopChoice choice;
    const std::string wayland = probes.env("WAYLAND_DISPLAY");
    std::string x11Error;
    if (wayland.empty()) {
        choice.desktop = probes.openX11(false, x11Error);
        choice.kind = choice.desktop ? SessionKind::X11 : SessionKind::None;
        choice.message = choice.desktop ? "" : x11Error + ". " + kNeeds;
        return choice;
    }
    std::string why;
    choice.desktop = openWayland(probes, wayland, why);
    if (choice.desktop) {
        choice.kind = SessionKind::Wlroots;
        return choice;
    }
    choice.desktop = probes.openX11(true, x11Error);
    choice.kind = choice.desktop ? SessionKind::XWayland : SessionKind::None;
    choice.message = choice.desktop ? why : why + ", and " + x11Error + ". " + kNeeds;
    return choice;
}

} // namespace huetap

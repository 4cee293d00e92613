// The Linux desktop: the chooser fed with the real session.
#include "DesktopChooser.h"
#include "platform/portal/PortalOpen.h"
#include "platform/wayland/WaylandDesktop.h"
#include "platform/wayland/WaylandGlobals.h"
#include "platform/x11/X11Open.h"

#include <cstdio>
#include <cstdlib>

namespace huetap {

PlatformSession createPlatformSession() {
    SessionProbes probes;
    probes.env = [](const char* name) {
        const char* value = std::getenv(name);
        // getenv gives null for an unset variable and std::string cannot be built from null, so
        // unset and empty look the same to the chooser.
        return std::string(value ? value : "");
    };
    probes.waylandGlobals = waylandGlobals;
    probes.openX11 = openX11Desktop;
    probes.openWlroots = openWaylandDesktop;
    probes.portalOffered = portalOffered;
    probes.openPortal = openPortalDesktop;
    DesktopChoice choice = chooseDesktop(probes);
    PlatformSession session;
    // A message beside a desktop is only a notice, so session.error stays empty; without a desktop
    // it becomes the error. A desktop with no message takes the else branch too and copies an
    // empty string.
    if (choice.desktop && !choice.message.empty())
        std::fprintf(stderr, "huetap: using %s: %s\n", choice.record.backend.c_str(),
                     choice.message.c_str());
    else
        session.error = choice.message;
    session.desktop = std::move(choice.desktop);
    session.record = std::move(choice.record);
    return session;
}

} // namespace huetap

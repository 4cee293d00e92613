// The Linux desktop: the chooser fed with the real session.
#include "DesktopChooser.h"
#include "platform/wayland/WaylandDesktop.h"
#include "platform/wayland/WaylandGlobals.h"
#include "platform/x11/X11Open.h"

#include <cstdio>
#include <cstdlib>

namespace huetap {

// The chooser gets the session only through these callbacks, so everything it learns about the
// real environment comes in here.
std::unique_ptr<Desktop> createPlatformDesktop(std::string& error) {
    SessionProbes probes;
    probes.env = [](const char* name) {
        // getenv returns null for an unset variable, and building a std::string from null is
        // undefined; unset and empty therefore look alike to the chooser.
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    probes.waylandGlobals = waylandGlobals;
    probes.openX11 = openX11Desktop;
    probes.openWlroots = openWaylandDesktop;
    DesktopChoice choice = chooseDesktop(probes);
    // For XWayland the message is printed as a notice and `error` is left untouched.
    if (choice.kind == SessionKind::XWayland)
        std::fprintf(stderr, "huetap: using XWayland: %s\n", choice.message.c_str());
    else
        error = choice.message;
    // The explicit move is needed because a member of a local is not moved implicitly and a
    // unique_ptr cannot be copied.
    return std::move(choice.desktop);
}

} // namespace huetap

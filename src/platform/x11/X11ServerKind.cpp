/*
 * Decides from the server's own answers whether it is Xwayland, cheapest sign first. The extension
 * query settles it at once when it succeeds. Otherwise the RandR output names are collected and
 * one that fits the Xwayland pattern is enough. The RandR replies are held by owners that free
 * them on every path.
 */
#include "X11ServerKind.h"

#include "X11Connection.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace huetap {

namespace {

constexpr std::string_view kOutputPrefix = "XWAYLAND";

struct ResourcesFree {
    void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputInfoFree {
    void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};

bool hasXWaylandExtension(Display* display) {
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, "XWAYLAND", &opcode, &event, &error);
}

// The names of the screen's RandR outputs; none where the server has no
// RandR 1.3 (Xwayland always has).
std::vector<std::string> outputNames(Display* display, Window root) {
    std::vector<std::string> names;
    int event = 0, error = 0, major = 0, minor = 0;
    // Version 1.3 brought XRRGetScreenResourcesCurrent, which returns what the server already
    // knows instead of probing the hardware. RandR 1.2 gives an empty list here.
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 3))
        return names;
    // An output may go away between the two requests.
    X11ErrorTrap trap(display);
    const std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
        XRRGetScreenResourcesCurrent(display, root));
    // Null resources end the loop before it starts, and an output without info is skipped.
    for (int i = 0; resources && i < resources->noutput; ++i) {
        const std::unique_ptr<XRROutputInfo, OutputInfoFree> info(
            XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
        if (info && info->name)
            names.emplace_back(info->name, static_cast<size_t>(std::max(info->nameLen, 0)));
    }
    trap.sync();
    return names;
}

} // namespace

// The bare prefix is refused by the size test, since all_of is true for an empty rest.
// "XWAYLAND12" leaves "12" and passes; "XWAYLAND-1" fails at the dash.
bool isXWaylandOutputName(std::string_view name) {
    if (name.size() <= kOutputPrefix.size() ||
        name.substr(0, kOutputPrefix.size()) != kOutputPrefix)
        return false;
    const std::string_view number = name.substr(kOutputPrefix.size());
    return std::all_of(number.begin(), number.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool serverIsXWayland(Display* display, Window root) {
    if (hasXWaylandExtension(display))
        return true;
    const std::vector<std::string> names = outputNames(display, root);
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return isXWaylandOutputName(name); });
}

} // namespace huetap

// Lists the compositor's globals over a short-lived connection of its own.
#include "WaylandGlobals.h"

#include <memory>
#include <wayland-client.h>

namespace huetap {

namespace {

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    // The text belongs to the event and may not outlive this call, so it is copied into the list.
    static_cast<std::vector<std::string>*>(data)->emplace_back(interface);
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kListener = {onGlobal, onGlobalRemove};

} // namespace

std::vector<std::string> waylandGlobals() {
    // The deleter closes the connection on each return path and is not run when connecting failed.
    std::unique_ptr<wl_display, void (*)(wl_display*)> display(wl_display_connect(nullptr),
                                                               wl_display_disconnect);
    std::vector<std::string> names;
    if (!display)
        return names;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &kListener, &names);
    // The announcements have been handled once the round trip returns. A broken one may leave a
    // partial list, which is dropped so that the caller sees nothing instead of half the globals.
    if (wl_display_roundtrip(display.get()) < 0)
        names.clear();
    // The registry must go before the display, which closes when the function returns.
    wl_registry_destroy(registry);
    return names;
}

} // namespace huetap

/*
 * Hands the benchmarks an X11 desktop pinned to one capture path, and the row converter that
 * bestConvertRow picks.
 */
#include "X11Peers.h"

#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11PixelConvert.h"

namespace huetap::bench {

std::unique_ptr<Desktop> OpenX11Desktop(bool sharedMemory, std::string& error) {
    std::unique_ptr<X11Desktop> desktop = X11Desktop::open({.sharedMemory = sharedMemory}, error);
    if (!desktop)
        return nullptr;
    // Without this check a fallback would be timed under the wrong name.
    if (desktop->sharedMemoryInUse() != sharedMemory) {
        error = sharedMemory ? "XShm is not available" : "XGetImage was not forced";
        return nullptr;
    }
    return desktop;
}

RowConverter FastestRowConverter() {
    return bestConvertRow();
}

} // namespace huetap::bench

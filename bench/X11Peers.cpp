#include "X11Peers.h"

#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11PixelConvert.h"

#include <cstdlib>

namespace huetap::bench {

std::unique_ptr<Desktop> OpenX11Desktop(bool sharedMemory, std::string& error) {
    // The capture reads the switch once, when the desktop is made.
    if (!sharedMemory)
        setenv("HUETAP_NO_SHM", "1", 1);
    std::unique_ptr<Desktop> desktop = openX11Desktop(error);
    unsetenv("HUETAP_NO_SHM");
    if (!desktop)
        return nullptr;
    const auto* x11 = dynamic_cast<const X11Desktop*>(desktop.get());
    if (!x11 || x11->sharedMemoryInUse() != sharedMemory) {
        error = sharedMemory ? "XShm is not available" : "XGetImage was not forced";
        return nullptr;
    }
    return desktop;
}

RowConverter FastestRowConverter() {
    return bestConvertRow();
}

} // namespace huetap::bench

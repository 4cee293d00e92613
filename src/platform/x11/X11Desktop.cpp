#include "X11Desktop.h"

namespace huetap {

std::unique_ptr<Desktop> createPlatformDesktop(std::string& error) {
    error = "the X11 desktop is not built yet";
    return nullptr;
}

} // namespace huetap

#pragma once
// The X11 side of the capture benchmarks, kept apart from Qt's headers
// (Xlib's macros clash with them).

#include "platform/Desktop.h"

#include <cstdint>
#include <memory>
#include <string>

namespace huetap::bench {

// An X11 desktop capturing through XShmGetImage (sharedMemory true) or
// through XGetImage; null with a reason when that path is not what it would
// use.
std::unique_ptr<Desktop> OpenX11Desktop(bool sharedMemory, std::string& error);

// The program's fastest BGRX -> BGR row conversion on this processor.
using RowConverter = void (*)(const uint8_t* src, uint8_t* dst, int32_t count);
RowConverter FastestRowConverter();

} // namespace huetap::bench

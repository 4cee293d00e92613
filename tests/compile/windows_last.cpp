// Compiled by the mingw-w64 compiler only: the desktop interface first, then
// <windows.h>, whose macros must not collide with its names.
#include "platform/Desktop.h"

#include <windows.h>

static_assert(huetap::kMouseLeftUp == MOUSEEVENTF_LEFTUP);
static_assert(huetap::kMouseRightDown == MOUSEEVENTF_RIGHTDOWN);
static_assert(huetap::kMouseMiddleDown == MOUSEEVENTF_MIDDLEDOWN);
static_assert(huetap::kModAlt == MOD_ALT && huetap::kModShift == MOD_SHIFT);

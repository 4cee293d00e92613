// Compiled by the mingw-w64 compiler only: the desktop interface must stay
// usable next to <windows.h>, whichever is included first.
#include <windows.h>

#include "platform/Desktop.h"

static_assert(huetap::kMouseLeftDown == MOUSEEVENTF_LEFTDOWN);
static_assert(huetap::kMouseRightUp == MOUSEEVENTF_RIGHTUP);
static_assert(huetap::kMouseMiddleUp == MOUSEEVENTF_MIDDLEUP);
static_assert(huetap::kModControl == MOD_CONTROL);
static_assert(huetap::kModWin == MOD_WIN);
static_assert(huetap::kKeyF1 == VK_F1 && huetap::kKeyF12 == VK_F12);

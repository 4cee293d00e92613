#pragma once
// Hotkeys as text: as the portal writes a trigger ("CTRL+SHIFT+F2"), and
// whether a desktop's words for keys ("Shift+Ctrl+F2", "Control + Shift +
// F2") name the same ones as the program's ("Ctrl+Shift+F2", keyText()).

#include "platform/Desktop.h"
#include "platform/KeyText.h"

#include <QString>

namespace huetap {

// Empty for a key other than F1..F12 or an unknown modifier bit.
QString portalTrigger(uint32_t modifiers, uint32_t vk);
bool sameKeys(const QString& a, const QString& b);

} // namespace huetap

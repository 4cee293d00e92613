#pragma once
// Hotkeys as text: the program's own words ("Ctrl+Shift+F2"), or another
// set of words for the same keys where a desktop wants its own.

#include <cstdint>
#include <string>

namespace huetap {

// The words for the modifiers, written in this order.
struct ModifierWords {
    const char* control;
    const char* alt;
    const char* shift;
    const char* logo;
};
inline constexpr ModifierWords kShownModifiers{"Ctrl", "Alt", "Shift", "Meta"};

// Empty for a key other than F1..F12 or an unknown modifier bit.
std::string keyText(uint32_t modifiers, uint32_t vk, const ModifierWords& words = kShownModifiers);

} // namespace huetap

/*
 * Checks the key and the modifier bits before building anything, so a hotkey it cannot name in
 * full gives an empty string, never a partial one.
 */
#include "KeyText.h"

#include "Desktop.h"

namespace huetap {

std::string keyText(uint32_t modifiers, uint32_t vk, const ModifierWords& words) {
    constexpr uint32_t kAllModifiers = kModAlt | kModControl | kModShift | kModWin;
    if (vk < kKeyF1 || vk > kKeyF12 || (modifiers & ~kAllModifiers))
        return {};
    std::string text;
    const std::pair<uint32_t, const char*> names[] = {{kModControl, words.control},
                                                      {kModAlt, words.alt},
                                                      {kModShift, words.shift},
                                                      {kModWin, words.logo}};
    // Modifiers 6 (control 2, shift 4) with key 113 give "Ctrl+Shift+", then 113 - 112 + 1 = 2
    // makes it "Ctrl+Shift+F2".
    for (const auto& [bit, name] : names)
        if (modifiers & bit)
            text += std::string(name) + '+';
    return text + 'F' + std::to_string(vk - kKeyF1 + 1);
}

} // namespace huetap

// Hotkeys as text: the portal's trigger form and the program's own, and
// whether the desktop's words name the keys asked.
#include "PortalKeyText.h"

#include <QStringList>

namespace huetap {

namespace {

constexpr uint32_t kAllModifiers = kModAlt | kModControl | kModShift | kModWin;

struct ModifierName {
    uint32_t bit;
    const char* portal; // the names of the portal's trigger text
    const char* shown;
};
constexpr ModifierName kModifierNames[] = {{kModControl, "CTRL", "Ctrl"},
                                           {kModAlt, "ALT", "Alt"},
                                           {kModShift, "SHIFT", "Shift"},
                                           {kModWin, "LOGO", "Meta"}};

using ModifierText = const char* ModifierName::*; // one of the two names

QString keyWith(uint32_t modifiers, uint32_t vk, ModifierText name) {
    if (vk < kKeyF1 || vk > kKeyF12 || (modifiers & ~kAllModifiers))
        return {};
    QStringList parts;
    for (const ModifierName& m : kModifierNames)
        if (modifiers & m.bit)
            parts << QLatin1String(m.*name);
    parts << QStringLiteral("F%1").arg(vk - kKeyF1 + 1);
    return parts.join(QLatin1Char('+'));
}

// A key text as its sorted lowercase words, so that the desktop's
// "Shift+Ctrl+F2" or "Control + Shift + F2" is the "Ctrl+Shift+F2" asked.
QStringList keyWords(QString text) {
    text = text.toLower();
    text.remove(QLatin1Char(' '));
    QStringList words = text.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (QString& w : words) {
        if (w == QLatin1String("control"))
            w = QStringLiteral("ctrl");
        else if (w == QLatin1String("logo") || w == QLatin1String("super"))
            w = QStringLiteral("meta");
    }
    words.sort();
    return words;
}

} // namespace

QString portalTrigger(uint32_t modifiers, uint32_t vk) {
    return keyWith(modifiers, vk, &ModifierName::portal);
}

QString keyText(uint32_t modifiers, uint32_t vk) {
    return keyWith(modifiers, vk, &ModifierName::shown);
}

bool sameKeys(const QString& a, const QString& b) {
    return keyWords(a) == keyWords(b);
}

} // namespace huetap

// Hotkeys as text: the portal's trigger form, and whether the desktop's
// words name the keys asked.
#include "PortalKeyText.h"

#include <QStringList>

namespace huetap {

namespace {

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
    return QString::fromStdString(keyText(modifiers, vk, {"CTRL", "ALT", "SHIFT", "LOGO"}));
}

bool sameKeys(const QString& a, const QString& b) {
    return keyWords(a) == keyWords(b);
}

} // namespace huetap

#pragma once
#include <QFont>

namespace huetap {

// The windows' sans font at a pixel height (11 px is the 8-point UI font).
inline QFont SansFont(int pixelSize) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Sans Serif")});
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace huetap

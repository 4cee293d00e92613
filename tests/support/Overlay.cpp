// The open scope overlay; see Overlay.h.
#include "support/Overlay.h"

#include "ui/uCopy.h"

#include <QApplication>

namespace huetap::test {

TfmCopy* OpenOverlay() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* overlay = qobject_cast<TfmCopy*>(w); overlay && overlay->isVisible())
            return overlay;
    return nullptr;
}

} // namespace huetap::test

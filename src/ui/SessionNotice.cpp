#include "SessionNotice.h"

#include "Product.h"

#include <QMessageBox>

namespace huetap {

QMessageBox* ShowSessionNotice(QWidget* parent, bool throughXWayland) {
    if (!throughXWayland)
        return nullptr;
    // Captures are black where Wayland windows are and clicks there never
    // land, so a run would count clicks that did nothing: say it once.
    auto* notice = new QMessageBox(
        QMessageBox::Information, QString::fromUtf8(kProductTitle),
        QStringLiteral("This is a Wayland session. Huetap can see and click only X11 "
                       "(XWayland) windows here: other windows read as black and take "
                       "no clicks."),
        QMessageBox::Ok, parent);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    return notice;
}

} // namespace huetap

#include "SessionNotice.h"

#include "Product.h"

#include <QMessageBox>

namespace huetap {

QMessageBox* ShowSessionNotice(QWidget* parent, const std::string& text) {
    if (text.empty())
        return nullptr;
    // Where captures are black or clicks never land, a run would count clicks
    // that did nothing: say it once.
    auto* notice = new QMessageBox(QMessageBox::Information, QString::fromUtf8(kProductTitle),
                                   QString::fromStdString(text), QMessageBox::Ok, parent);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    return notice;
}

} // namespace huetap

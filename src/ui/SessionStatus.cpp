#include "SessionStatus.h"

#include "Product.h"
#include "engine/Guarded.h"
#include "search/BitmapData.h"
#include "uFMain.h"

#include <QMessageBox>
#include <QPushButton>

namespace huetap {

SessionStatus::SessionStatus(TMForm& form) : QObject(&form), form_(form) {
    desktop().setStatusHandler(guarded(this, &SessionStatus::changed));
}

SessionStatus::~SessionStatus() {
    Guarded([] { desktop().setStatusHandler({}); });
}

bool SessionStatus::readyToStart() {
    const DesktopStatus now = desktop().status();
    if (now.state == DesktopState::Ready) {
        // A desktop granted after start knows its size only now (and the
        // monitors may have changed since the last run).
        ReadScreenSize();
        return true;
    }
    if (now.state != DesktopState::Asking)
        desktop().openSession();
    say(desktop().status().text);
    return false;
}

void SessionStatus::changed(const DesktopStatus& status) {
    // A run on a desktop that no longer answers would click on a stale
    // picture, or nowhere: it stops and the window comes back to say why.
    if (status.state != DesktopState::Ready && form_.btnStop->isEnabled())
        form_.StopRun(RunEnd::Desktop);
    say(status.text);
}

void SessionStatus::say(const std::string& text) {
    if (text.empty()) {
        if (box_)
            box_->close();
        return;
    }
    if (!box_) {
        box_ = new QMessageBox(QMessageBox::Information, QString::fromUtf8(kProductTitle), {},
                               QMessageBox::Ok, &form_);
        box_->setAttribute(Qt::WA_DeleteOnClose);
        box_->setObjectName(QStringLiteral("sessionStatus"));
    }
    box_->setText(QString::fromStdString(text));
    box_->open();
}

} // namespace huetap

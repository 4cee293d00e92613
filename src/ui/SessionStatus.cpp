#include "SessionStatus.h"

#include "Product.h"
#include "common/Guarded.h"
#include "search/BitmapData.h"

#include <QMessageBox>

namespace huetap {

SessionStatus::SessionStatus(QWidget& window, std::function<void()> stopRun,
                             std::function<void()> startRun)
    : QObject(&window), window_(window), stopRun_(std::move(stopRun)),
      startRun_(std::move(startRun)) {
    desktop().setStatusHandler(guarded(this, &SessionStatus::changed));
}

SessionStatus::~SessionStatus() {
    runGuarded([] { desktop().setStatusHandler({}); });
}

bool SessionStatus::readyToStart() {
    if (desktop().status().state == DesktopState::Ready) {
        // A desktop granted after start knows its size only now (and the
        // monitors may have changed since the last run); one whose first
        // pictures have not come is not ready after all.
        ReadScreenSize();
        if (desktop().status().state == DesktopState::Ready)
            return true;
    }
    // Still asking, or shared without a picture (a run that cannot see stays
    // in view): nothing to ask again.
    const DesktopState state = desktop().status().state;
    if (state != DesktopState::Asking && state != DesktopState::NoPicture)
        desktop().openSession();
    // The run begins once the desktop grants it, not when a missing picture
    // comes later: the user may have gone on to other things by then.
    startWhenReady_ = desktop().status().state != DesktopState::NoPicture;
    say(desktop().status().text);
    return false;
}

void SessionStatus::changed(const DesktopStatus& status) {
    // A run on a desktop that no longer answers would click on a stale
    // picture, or nowhere: it stops and the window comes back to say why.
    if (status.state != DesktopState::Ready)
        stopRun_();
    const bool start = startWhenReady_ && status.state == DesktopState::Ready;
    if (status.state != DesktopState::Asking)
        startWhenReady_ = false; // granted, refused or ended: that START is answered
    say(status.text);
    if (start)
        startRun_();
}

void SessionStatus::say(const std::string& text) {
    if (text.empty()) {
        if (box_)
            box_->close();
        return;
    }
    if (!box_) {
        box_ = new QMessageBox(QMessageBox::Information, QString::fromUtf8(kProductTitle), {},
                               QMessageBox::Ok, &window_);
        box_->setAttribute(Qt::WA_DeleteOnClose);
        box_->setObjectName(QStringLiteral("sessionStatus"));
        // Not modal: GNOME Shell fixes a modal dialog over the top of its
        // window, where this note would hide the window while the desktop's
        // own dialog is up; a note of its own can be moved aside.
        box_->setWindowModality(Qt::NonModal);
    }
    box_->setText(QString::fromStdString(text));
    box_->show();
}

} // namespace huetap

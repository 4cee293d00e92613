#pragma once
// The main window's side of a desktop that needs the user's consent (the
// portal): a box says what is asked and why while the desktop's question is
// up, and says plainly why it cannot be used after a refusal or an end, or
// while no picture of the screen has come; a run stops when the session ends
// from outside; START asks again, and starts no run that could not see.

#include "platform/Desktop.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMessageBox;
class QWidget;

namespace huetap {

class SessionStatus : public QObject {
public:
    // The box stands over `window`. `stopRun` stops the run that goes, if
    // any; `startRun` starts the run that a START waited for.
    SessionStatus(QWidget& window, std::function<void()> stopRun, std::function<void()> startRun);
    ~SessionStatus() override;

    // For START: true when the desktop reads and clicks; else it asks again
    // (or goes on asking, or waits for a picture), the box says so, and the
    // run starts once the desktop grants it (the user pressed START to click).
    bool readyToStart();
    // The box on view; null when there is nothing to say.
    QMessageBox* box() const { return box_; }

private:
    void changed(const DesktopStatus& status);
    void say(const std::string& text);

    QWidget& window_;
    std::function<void()> stopRun_;
    std::function<void()> startRun_;
    QPointer<QMessageBox> box_;
    bool startWhenReady_ = false; // a START waits for the desktop's answer
};

} // namespace huetap

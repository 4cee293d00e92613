#pragma once
// Key preview for a window: every character typed into the window or any of
// its controls goes to a handler first, before the control that has the
// focus sees it. The handler may leave the character (it then goes on
// unchanged) or set it to the null character to drop the key.
//
// Only keys that produce a character count: not Shift, Ctrl, Alt, function
// keys, arrows, Insert, Delete, Home, End, Page Up/Down and the like, not
// Tab (it moves the focus) and not an Alt combination (a command, not a
// character; Ctrl+Alt counts, being AltGr on some keyboards).

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace huetap {

// Keys that X reports with a text although they type nothing: Tab and
// Shift+Tab move the focus, Delete edits. Key filters must let them pass.
bool TypesNoCharacter(const QKeyEvent& key);

class TKeyPreview : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(QObject* Sender, QChar& Key)>;

    // Watches the application's key presses from now on; a child of `window`,
    // so it goes (and stops watching) with it. Sender is `window`.
    TKeyPreview(QWidget* window, Handler onKeyPress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    Handler onKeyPress_;
};

} // namespace huetap

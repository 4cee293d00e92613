#include "KeyPreview.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace huetap {

TKeyPreview::TKeyPreview(QWidget* window, Handler onKeyPress)
    : QObject(window), window_(window), onKeyPress_(std::move(onKeyPress)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool TypesNoCharacter(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

namespace {
bool producesCharacter(const QKeyEvent& key) {
    if (key.text().isEmpty() || TypesNoCharacter(key))
        return false;
    const Qt::KeyboardModifiers mods = key.modifiers();
    return !(mods & Qt::AltModifier) || (mods & Qt::ControlModifier);
}

// A key press that nobody accepts travels up to the parents; only its first
// delivery, to the focused control (or the window when none has the focus),
// is the character being typed.
bool firstDelivery(QWidget* receiver) {
    QWidget* top = receiver->window();
    QWidget* focused = top->focusWidget();
    return receiver == (focused ? focused : top);
}
} // namespace

bool TKeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !window_)
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != window_ || !firstDelivery(receiver))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!producesCharacter(*key))
        return false;
    QChar ch = key->text().front();
    onKeyPress_(window_, ch);
    return ch.isNull();
}

} // namespace huetap

/*
 * An event filter on the application object sees each widget's hide, passes those of top-level
 * windows to the desktop, and returns false so that the event goes on.
 */
#include "HiddenWindows.h"

#include "common/Guarded.h"
#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace huetap {

THiddenWindows::THiddenWindows(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool THiddenWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        runGuarded([] { desktop().ownWindowHidden(); });
    return false;
}

} // namespace huetap

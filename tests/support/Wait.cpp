/*
 * Alternates Qt event processing with a polled condition, sleeping between rounds.
 */
#include "Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace huetap::test {

bool waitFor(const std::function<bool()>& done, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Tested before the deadline, so a bound of 0 still checks once.
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void settle(int ms) {
    // Never holds, so the wait runs its full time.
    waitFor([] { return false; }, ms);
}

} // namespace huetap::test

#include "Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace huetap::test {

namespace {
// What another process changes comes without an event of ours: the tick
// wakes the wait to look again.
constexpr int kPollMs = 20;
} // namespace

bool waitFor(const std::function<bool()>& done, int boundMs) {
    const QDeadlineTimer deadline(boundMs);
    QTimer tick;
    tick.start(kPollMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void settle(int ms) {
    // Never holds, so the wait runs its full time.
    waitFor([] { return false; }, ms);
}

} // namespace huetap::test

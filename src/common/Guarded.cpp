#include "Guarded.h"

#include <QLoggingCategory>

namespace huetap {

Q_LOGGING_CATEGORY(lcGuard, "huetap.guard", QtWarningMsg)

void noteDroppedException(const char* what) noexcept {
    try {
        qCDebug(lcGuard) << "an event's handler threw, and the event was dropped:"
                         << (what ? what : "not a std::exception");
    } catch (...) {
        // Not even the line could be written: the event is dropped all the same.
    }
}

} // namespace huetap

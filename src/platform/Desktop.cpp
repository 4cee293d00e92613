/*
 * Keeps the one installed desktop and its session record in function-local statics built on first
 * use; with no desktop, desktop() throws while session() still returns a record.
 */
#include "Desktop.h"

#include <stdexcept>

namespace huetap {

namespace {
std::unique_ptr<Desktop>& slot() {
    static std::unique_ptr<Desktop> current;
    return current;
}

SessionRecord& record() {
    static SessionRecord current;
    return current;
}
} // namespace

Desktop& desktop() {
    if (!slot())
        throw std::logic_error("no desktop installed");
    return *slot();
}

void setDesktop(std::unique_ptr<Desktop> d, SessionRecord r) {
    slot() = std::move(d);
    record() = std::move(r);
}

SessionRecord& session() {
    return record();
}

} // namespace huetap

/*
 * Keeps one current pump behind ProcessMessages(), the Qt one until another is installed.
 */
#include "MessagePump.h"

#include <QCoreApplication>

namespace huetap {

namespace {

class QtMessagePump final : public IMessagePump {
public:
    void ProcessMessages() override { QCoreApplication::processEvents(); }
};

std::unique_ptr<IMessagePump>& slot() {
    static std::unique_ptr<IMessagePump> current = std::make_unique<QtMessagePump>();
    return current;
}

} // namespace

void ProcessMessages() {
    slot()->ProcessMessages();
}

// Frees the old pump, so it must not be called from inside that pump's ProcessMessages().
void setMessagePump(std::unique_ptr<IMessagePump> pump) {
    slot() = pump ? std::move(pump) : std::make_unique<QtMessagePump>();
}

} // namespace huetap

#pragma once
// Processing of pending messages from inside a handler. The real pump is
// QCoreApplication::processEvents(); tests install one that they drive, so a
// stop, a start or a close can be made to happen inside a pump.

#include <memory>

namespace huetap {

class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    // Handles every message that is waiting, then returns.
    virtual void ProcessMessages() = 0;
};

// Runs the current pump.
void ProcessMessages();

// Installs the pump that ProcessMessages() runs; null puts back the real one.
void setMessagePump(std::unique_ptr<IMessagePump> pump);

} // namespace huetap

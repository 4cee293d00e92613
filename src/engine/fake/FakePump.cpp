#include "FakePump.h"

namespace huetap {

void FakePump::ProcessMessages() {
    ++count_;
    // Only what waits now; a message posted while these run waits for the next pump.
    std::deque<std::function<void()>> now;
    now.swap(waiting_);
    for (auto& message : now)
        message();
}

FakePumpScope::FakePumpScope() : pump_(new FakePump) {
    setMessagePump(std::unique_ptr<IMessagePump>(pump_));
}

FakePumpScope::~FakePumpScope() {
    setMessagePump(nullptr);
}

} // namespace huetap

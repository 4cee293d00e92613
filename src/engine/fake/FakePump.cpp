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

FakePump& FakePump::Install() {
    auto pump = std::make_unique<FakePump>();
    FakePump& ref = *pump;
    setMessagePump(std::move(pump));
    return ref;
}

} // namespace huetap

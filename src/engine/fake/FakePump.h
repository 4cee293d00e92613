#pragma once
// A message pump for tests: messages that a test posts are handled by the
// next ProcessMessages(), in the order posted.

#include "engine/MessagePump.h"

#include <deque>
#include <functional>

namespace huetap {

class FakePump final : public IMessagePump {
public:
    void Post(std::function<void()> message) { waiting_.push_back(std::move(message)); }
    void ProcessMessages() override;
    int Count() const { return count_; }
    bool Idle() const { return waiting_.empty(); }

    // Installs a FakePump as the current pump and returns it; the pump lives
    // until setMessagePump() replaces it.
    static FakePump& Install();

private:
    std::deque<std::function<void()>> waiting_;
    int count_ = 0;
};

} // namespace huetap

#pragma once
// A message pump for tests: messages that a test posts are handled by the
// next ProcessMessages(), in the order posted.

#include "engine/MessagePump.h"

#include <deque>
#include <functional>

namespace huetap {

class FakePump final : public IMessagePump {
public:
    void post(std::function<void()> message) { waiting_.push_back(std::move(message)); }
    void ProcessMessages() override;
    int count() const { return count_; }

private:
    std::deque<std::function<void()>> waiting_;
    int count_ = 0;
};

// Installs a FakePump as the current pump for its lifetime; the real pump
// comes back when the scope ends.
class FakePumpScope {
public:
    FakePumpScope();
    ~FakePumpScope();
    FakePumpScope(const FakePumpScope&) = delete;
    FakePumpScope& operator=(const FakePumpScope&) = delete;

    FakePump& operator*() const { return *pump_; }
    FakePump* operator->() const { return pump_; }
    FakePump* get() const { return pump_; }

private:
    FakePump* pump_; // owned by the pump slot while the scope lives
};

} // namespace huetap

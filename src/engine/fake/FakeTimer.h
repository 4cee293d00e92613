#pragma once
// A hand-driven timer for tests: time passes only when a test calls advance()
// or fire(), and every tick that falls due is delivered by that call.

#include "engine/Timer.h"

#include <cstdint>

namespace huetap {

class FakeTimer final : public TTimerBase {
public:
    FakeTimer();
    ~FakeTimer() override;

    // Lets `ms` pass; delivers each tick that falls due meanwhile, in order.
    void advance(int64_t ms);
    // Lets time pass up to the next tick and delivers it; false when no tick
    // will come.
    bool fire();
    // Milliseconds until the next tick; -1 when no tick will come.
    int64_t dueIn() const;
    // How often the period was started afresh (by a setter, not by a tick).
    int restarts() const { return restarts_; }
    // Fake timers alive now, to see that their owner freed them.
    static int liveCount();

protected:
    void Arm(uint32_t periodMs) override;
    void Disarm() override { armed_ = false; }

private:
    bool armed_ = false;
    uint32_t period_ = 0;
    int64_t elapsed_ = 0; // since the period began
    int restarts_ = 0;
};

// Installs a factory of FakeTimers for its lifetime.
class FakeTimerScope {
public:
    FakeTimerScope();
    ~FakeTimerScope();
    FakeTimerScope(const FakeTimerScope&) = delete;
    FakeTimerScope& operator=(const FakeTimerScope&) = delete;
};

} // namespace huetap

#include "FakeTimer.h"

namespace huetap {

namespace {
int live = 0;
} // namespace

FakeTimer::FakeTimer() {
    ++live;
}

FakeTimer::~FakeTimer() {
    --live;
}

int FakeTimer::liveCount() {
    return live;
}

void FakeTimer::Arm(uint32_t periodMs) {
    armed_ = true;
    period_ = periodMs;
    elapsed_ = 0;
    ++restarts_;
}

int64_t FakeTimer::dueIn() const {
    return armed_ ? int64_t{period_} - elapsed_ : -1;
}

void FakeTimer::advance(int64_t ms) {
    // State is read afresh on every round: the handler may change the timer.
    while (armed_ && ms >= dueIn()) {
        ms -= dueIn();
        elapsed_ = 0; // the next period runs from the moment this tick fell due
        if (!Tick())
            return;
    }
    if (armed_)
        elapsed_ += ms;
}

bool FakeTimer::fire() {
    if (!armed_)
        return false;
    advance(dueIn());
    return true;
}

FakeTimerScope::FakeTimerScope() {
    setTimerFactory([] { return std::make_unique<FakeTimer>(); });
}

FakeTimerScope::~FakeTimerScope() {
    setTimerFactory(nullptr);
}

} // namespace huetap

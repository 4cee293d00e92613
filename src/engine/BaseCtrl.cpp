// The runner's life: start, stop, release, the tick dispatch and the wait phase.
#include "BaseCtrl.h"

#include "engine/MessagePump.h"
#include "engine/TimeOfDay.h"
#include "platform/Desktop.h"

namespace huetap {

void TBaseCtrlReleaser::operator()(TBaseCtrl* ctrl) const {
    ctrl->Release();
}

TBaseCtrl::~TBaseCtrl() {
    if (FTimer)
        FTimer->SetEnabled(false);
}

void TBaseCtrl::Start(IRunWindow* form) {
    if (released_)
        return;
    FForm = form;
    if (!FTimer)
        FTimer = createTimer();
    FTimer->SetEnabled(false);
    FTimer->SetInterval(1000);
    FTimer->SetOnTimer([this] { RunTick(&TBaseCtrl::DoWaitTimer); });
    FCount = 0;
    phase_ = Phase::Waiting;
    FTimer->SetEnabled(true);
}

void TBaseCtrl::Stop() {
    if (FTimer)
        FTimer->SetEnabled(false);
    FRunning = false;
    phase_ = Phase::Idle;
    ReleaseHeld();
}

void TBaseCtrl::Release() {
    Stop();
    FForm = nullptr;
    if (depth_ > 0) {
        released_ = true;
        return;
    }
    delete this;
}

void TBaseCtrl::RunTick(void (TBaseCtrl::*tick)()) {
    // Keeps this runner alive until its outermost tick has returned, also
    // when the tick ends by an exception.
    struct Depth {
        TBaseCtrl* ctrl;
        explicit Depth(TBaseCtrl* c) : ctrl(c) { ++ctrl->depth_; }
        ~Depth() {
            if (--ctrl->depth_ == 0 && ctrl->released_)
                delete ctrl;
        }
    } depth(this);
    (this->*tick)();
}

bool TBaseCtrl::PumpKeeps(Phase phase) {
    ProcessMessages();
    return !released_ && phase_ == phase;
}

bool TBaseCtrl::PumpInClickTick() {
    ProcessMessages();
    // A Stop handled in the pump lets the tick that was under way finish its
    // click; a new Start (a new run) or a release ends it.
    return !released_ && phase_ != Phase::Waiting;
}

void TBaseCtrl::Increment(int32_t& n) {
    // Wraps instead of overflowing: a run may outlast 2^31 ticks.
    n = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
}

void TBaseCtrl::DoWaitTimer() {
    // A Start inside the pump keeps the wait phase (this tick then counts as
    // the first of the new run); a Stop or a release ends the tick here.
    if (!PumpKeeps(Phase::Waiting))
        return;
    Increment(FCount);
    if (StartConditionHolds())
        SwitchToClickPhase();
}

bool TBaseCtrl::StartConditionHolds() const {
    if (FStartMode == 0)
        return true;
    if (FStartMode == 1)
        return ParseTimeOfDay(FStartTime) - desktop().timeOfDayMs() <= 0;
    return FCount >= FStartDelay;
}

void TBaseCtrl::SwitchToClickPhase() {
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this] { RunTick(&TBaseCtrl::DoClickTimer); });
    FTimer->SetInterval(static_cast<uint32_t>(FInterval));
    if (FIntervalMode == 1)
        SetRandomInterval();
    FCount = 0;
    FRunning = true;
    phase_ = Phase::Clicking;
    FTimer->SetEnabled(true);
}

} // namespace huetap

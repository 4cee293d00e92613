#pragma once
// TBaseCtrl runs one click job: a wait phase that ticks once a second until
// the start condition holds, then a click phase that, at the job's interval,
// finds the point, moves the cursor there, clicks, counts and reports the
// count in the window title, until Stop() or the click limit.

#include "engine/RunWindow.h"
#include "engine/Timer.h"
#include "engine/uObject.h"
#include "platform/Desktop.h"

#include <cstdint>
#include <memory>

namespace huetap {

class TBaseCtrl;

// Frees a runner through Release(), so the owner may drop it at any time.
struct TBaseCtrlReleaser {
    void operator()(TBaseCtrl* ctrl) const;
};
using TBaseCtrlPtr = std::unique_ptr<TBaseCtrl, TBaseCtrlReleaser>;

class TBaseCtrl : public TMouseObj {
public:
    TBaseCtrl() = default;

    // Begins a run in the wait phase; the first wait tick comes 1000 ms later.
    // `form` receives the count and the stop call at the click limit; may be null.
    void Start(IRunWindow* form);
    // Ends the run: the timer goes off and a button that the run left down
    // ("button down" clicks) comes up; count, settings and timer stay.
    void Stop();
    // Stops, forgets the window and frees this runner: at once, or, when one
    // of its ticks is on the stack (a close handled in a pump), as soon as
    // that tick has returned; the tick does nothing more meanwhile. Safe to
    // call from any handler. The runner must have been made with new.
    void Release();

    IRunWindow* FForm = nullptr;    // not owned
    std::unique_ptr<ITimer> FTimer; // made by the first Start, kept for later runs
    int32_t FCount = 0;             // wait ticks since Start, then clicks since the switch
    bool FRunning = false;          // from the switch to the click phase until a stop

protected:
    // Only Release() frees a runner: a tick may still be running on it.
    ~TBaseCtrl() override;

    // The timer's handlers in the wait and the click phase.
    void DoWaitTimer();
    void DoClickTimer();
    // Draws a new random interval into the timer.
    void SetRandomInterval();

private:
    enum class Phase { Idle, Waiting, Clicking };

    void RunTick(void (TBaseCtrl::*tick)());
    // Pumps; false when the pump stopped, restarted or released this run.
    bool PumpKeeps(Phase phase);
    // Pumps inside a click tick; false when the pump restarted or released the run.
    bool PumpInClickTick();
    bool StartConditionHolds() const;
    void SwitchToClickPhase();
    bool FindPoint(ScreenPoint& point);
    void SearchRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    // Where the program's own windows show: never searched.
    SkipList ownWindows() const;
    void SendClick(const ScreenPoint& point);
    // Lets go of every button that a click left down.
    void ReleaseHeld();
    void AfterClick(const ScreenPoint& saved) const;
    void ReachLimit();
    static void Increment(int32_t& n);

    Phase phase_ = Phase::Idle;
    int depth_ = 0;         // ticks of this runner on the stack
    bool released_ = false; // Release() came during a tick
    uint32_t held_ = 0;     // kMouse*Down of the buttons left down
};

// The title that shows the click count.
QString TimesCaption(int32_t count);
// A draw r from 0 to 99 from a generator seeded with `seed`.
int DrawPercent(uint32_t seed);
// FRandMin plus (FRandMax - FRandMin) * r / 100 rounded half to even, as the
// unsigned count that the timer takes.
uint32_t RandomInterval(int32_t randMin, int32_t randMax, int r);

} // namespace huetap

#pragma once
// What the click runner needs of the window that it reports to. The main
// window implements it.

#include "platform/Desktop.h"
#include "search/uFunction.h"

#include <QString>

#include <functional>
#include <vector>

namespace huetap {

class IRunWindow {
public:
    virtual ~IRunWindow() = default;

    // The window's title; any text is accepted.
    virtual void SetCaption(const QString& text) = 0;
    // Called by the runner, from inside its own tick and with its timer
    // already off, when the click limit is reached: stop the job, bring the
    // window back and put back the idle title.
    virtual void btnStopClick() = 0;
    // The program's own windows that show now: a run never clicks its own
    // windows, so their pixels are not searched.
    virtual SkipList OwnWindows() const { return {}; }
    // After each counted click, with the point clicked and the new count.
    virtual void Clicked(const ScreenPoint& /*at*/, int32_t /*count*/) {}
    // The click limit is reached (same conditions as btnStopClick above).
    virtual void ClickLimitReached() { btnStopClick(); }
};

// Why a run ended: STOP, a hotkey or a call from outside; the click limit;
// the desktop ended the sharing; the program closed.
enum class RunEnd { Stopped, Limit, Desktop, Exit };

// Who wants to hear of the runs of a window (the remote control).
struct RunEvents {
    std::function<void()> started;
    std::function<void(const ScreenPoint& at, int32_t count)> clicked;
    std::function<void(RunEnd why)> ended;
};

} // namespace huetap

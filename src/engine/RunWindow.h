#pragma once
// What the click runner needs of the window that it reports to. The main
// window implements it.

#include "search/uFunction.h"

#include <QString>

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
    // The screen rectangles of the program's own windows that show now: a
    // run never clicks its own windows, so their pixels are not searched.
    virtual std::vector<ScreenRect> OwnWindows() const { return {}; }
};

} // namespace huetap

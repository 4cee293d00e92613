// The click phase: one click per tick, and the random interval.
#include "BaseCtrl.h"
#include "Product.h"

#include "engine/MessagePump.h"
#include "platform/Desktop.h"
#include "search/uFunction.h"

#include <cmath>
#include <iterator>
#include <random>

namespace huetap {

namespace {

struct ButtonFlags {
    uint32_t down;
    uint32_t up;
};

constexpr ButtonFlags kButtons[] = {
    {kMouseLeftDown, kMouseLeftUp},
    {kMouseRightDown, kMouseRightUp},
    {kMouseMiddleDown, kMouseMiddleUp},
};

} // namespace

QString TimesCaption(int32_t count) {
    return QString::fromUtf8(kProductTitle) + QStringLiteral("   times:") + QString::number(count);
}

void TBaseCtrl::DoClickTimer() {
    ScreenPoint saved;
    desktop().cursorPos(saved);
    if (!PumpInClickTick())
        return;
    ScreenPoint point = saved;
    if (!FindPoint(point))
        return;
    // Where the desktop could not put the pointer, a click would land wherever
    // it rests: nothing is clicked, nor counted.
    if (!desktop().setCursorPos(point.x, point.y))
        return;
    SendClick(point);
    if (phase_ == Phase::Idle) // stopped while the tick pumped: nothing stays down
        ReleaseHeld();
    Increment(FCount);
    if (FPointMode != 0)
        AfterClick(saved);
    if (FForm) {
        FForm->SetCaption(TimesCaption(FCount));
        FForm->Clicked(point, FCount);
    }
    if (FStopMode == 1 && FCount >= FStopTimes) {
        ReachLimit();
        if (released_)
            return;
    }
    if (FIntervalMode == 1)
        SetRandomInterval();
}

bool TBaseCtrl::FindPoint(ScreenPoint& point) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    switch (FPointMode) {
    case 0:
        desktop().cursorPos(point);
        return true;
    case 1:
        if (!PumpInClickTick())
            return false;
        point = {FPointX, FPointY};
        return true;
    case 2:
        SearchRect(left, top, right, bottom);
        FindColorPoint(FColor, left, top, right, bottom, FColorSimilar, point, ownWindows());
        break;
    case 3: {
        if (FImageData.empty())
            return false;
        const TBDBitmapData* image = GetImage();
        SearchRect(left, top, right, bottom);
        // An image that failed to load is no target: its empty buffer would
        // match at the rectangle's corner.
        if (image->Error().empty())
            FindImagePoint(image, left, top, right, bottom, FImageSimilar, point, ownWindows());
        else
            point = {-1, -1};
        break;
    }
    default:
        return false;
    }
    if (point.x != -1)
        return true;
    ProcessMessages();
    return false;
}

SkipList TBaseCtrl::ownWindows() const {
    return FForm ? FForm->OwnWindows() : SkipList{};
}

void TBaseCtrl::SearchRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    if (FPartScreen) {
        left = FScopeLeft;
        top = FScopeTop;
        right = FScopeRight;
        bottom = FScopeBottom;
    } else {
        left = 0;
        top = 0;
        right = desktop().screenWidth();
        bottom = desktop().screenHeight();
    }
}

void TBaseCtrl::SendClick(const ScreenPoint& point) {
    // Codes outside the tables send no button event; the tick still counts.
    if (FButton >= std::size(kButtons))
        return;
    const ButtonFlags b = kButtons[FButton];
    auto send = [&](uint32_t flags) { desktop().mouseEvent(flags, point.x, point.y); };
    switch (FAction) {
    case 0:
        send(b.down);
        send(b.up);
        break;
    case 1:
        send(b.down);
        send(b.up);
        send(b.down);
        send(b.up);
        break;
    case 2:
        send(b.down);
        held_ |= b.down;
        break;
    case 3:
        send(b.up);
        held_ &= ~b.down;
        break;
    default:
        break;
    }
}

void TBaseCtrl::ReleaseHeld() {
    if (!held_)
        return;
    ScreenPoint at;
    desktop().cursorPos(at);
    for (const ButtonFlags& b : kButtons)
        if (held_ & b.down)
            desktop().mouseEvent(b.up, at.x, at.y);
    held_ = 0;
}

// Mode 1 puts the cursor back at the saved place; mode 2 also sends a left click there, whatever
// FButton says.
void TBaseCtrl::AfterClick(const ScreenPoint& saved) const {
    if (FAfterClick != 1 && FAfterClick != 2)
        return;
    desktop().setCursorPos(saved.x, saved.y);
    if (FAfterClick == 2) {
        desktop().mouseEvent(kMouseLeftDown, saved.x, saved.y);
        desktop().mouseEvent(kMouseLeftUp, saved.x, saved.y);
    }
}

void TBaseCtrl::ReachLimit() {
    FTimer->SetEnabled(false);
    FRunning = false;
    phase_ = Phase::Idle;
    if (FForm)
        FForm->ClickLimitReached();
}

// A new generator for each draw, so the result hangs on the seed alone.
int DrawPercent(uint32_t seed) {
    std::mt19937 generator(seed);
    return std::uniform_int_distribution<int>(0, 99)(generator);
}

// With 100, 200 and r 37 the result is 137. With 0, 50 and r 25 the product is 12.5 and gives 12,
// while r 75 makes 37.5 and gives 38. The span is taken in double because the difference of two
// int32_t values may overflow.
uint32_t RandomInterval(int32_t randMin, int32_t randMax, int r) {
    // std::nearbyint in the default rounding mode: a half goes to the even neighbour.
    const double span = static_cast<double>(randMax) - static_cast<double>(randMin);
    const auto step = static_cast<int64_t>(std::nearbyint(span * (r / 100.0)));
    // Wraps like the 32-bit sum it stands for; a negative sum becomes a huge count.
    return static_cast<uint32_t>(static_cast<int64_t>(randMin) + step);
}

void TBaseCtrl::SetRandomInterval() {
    FTimer->SetInterval(RandomInterval(FRandMin, FRandMax, DrawPercent(desktop().clockSeed())));
}

} // namespace huetap

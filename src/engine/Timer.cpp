/*
 * Turns setter calls into clock restarts and clock timeouts into handler calls. Setters that take
 * effect go through Update, which disarms and then arms anew if ticks are due; a QTimer timeout
 * comes back through Tick. A shared flag tells Tick whether the timer outlived its handler.
 */
#include "Timer.h"

#include "common/Guarded.h"

namespace huetap {

TTimerBase::~TTimerBase() {
    *alive_ = false;
}

void TTimerBase::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Update();
}

void TTimerBase::SetInterval(uint32_t ms) {
    if (ms == interval_)
        return;
    interval_ = ms;
    Update();
}

void TTimerBase::SetOnTimer(Handler handler) {
    handler_ = std::move(handler);
    Update();
}

void TTimerBase::Update() {
    Disarm();
    if (Running())
        Arm(Period());
}

bool TTimerBase::Tick() {
    if (ticking_ || !handler_)
        return true;
    // Copies: the handler may replace itself or free this timer while it runs.
    const std::shared_ptr<bool> alive = alive_;
    const Handler handler = handler_;
    ticking_ = true;
    runGuarded(handler);
    // False means the destructor ran inside the handler, so even ticking_ is gone.
    if (!*alive)
        return false;
    ticking_ = false;
    return true;
}

TTimer::TTimer() : timer_(new QTimer) {
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, guarded(this, &TTimer::Tick));
}

TTimer::~TTimer() {
    if (!timer_)
        return;
    timer_->stop();
    // After deleteLater the QTimer outlives this object; a connection left in place could call
    // Tick on freed memory.
    QObject::disconnect(timer_, nullptr, nullptr, nullptr);
    // A QTimer must not be deleted inside its own timeout signal.
    if (InTick())
        timer_->deleteLater();
    else
        delete timer_;
}

void TTimer::Arm(uint32_t periodMs) {
    // Fits an int because Period() caps it: interval 4294967295 arrives as 2147483647.
    timer_->start(static_cast<int>(periodMs));
}

void TTimer::Disarm() {
    timer_->stop();
}

namespace {

TimerFactory& factorySlot() {
    static TimerFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<ITimer> createTimer() {
    // An empty factory tests false and selects the QTimer version.
    if (const TimerFactory& factory = factorySlot())
        return factory();
    return std::make_unique<TTimer>();
}

void setTimerFactory(TimerFactory factory) {
    factorySlot() = std::move(factory);
}

} // namespace huetap

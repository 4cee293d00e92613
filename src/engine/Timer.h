#pragma once
// The timer of the click runner, with the semantics of a classic component
// timer: setting Enabled or Interval to a new value, or assigning the handler,
// restarts the period; setting a value already in force changes nothing; no
// tick comes while the interval is 0, the timer is disabled or no handler is
// set. Ticks come on the GUI thread from the event loop.

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace huetap {

class ITimer {
public:
    using Handler = std::function<void()>;

    virtual ~ITimer() = default;

    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    // Milliseconds, unsigned 32-bit: a negative count from a caller arrives as
    // 2^32 plus its value, which the period cap turns into ~25 days.
    virtual void SetInterval(uint32_t ms) = 0;
    virtual uint32_t Interval() const = 0;
    virtual void SetOnTimer(Handler handler) = 0;
};

// The longest period a timer runs, as the desktop caps it: 2^31 - 1 ms.
constexpr uint32_t kMaxTimerPeriodMs = 0x7FFFFFFF;

// The rules above in one place; subclasses only arm and disarm a clock.
// A tick that falls due while the handler still runs (inside a message pump
// of it) is dropped, so handlers never nest. An exception from the handler
// ends that tick and goes no further. The handler may free the timer.
class TTimerBase : public ITimer {
public:
    TTimerBase() = default;
    ~TTimerBase() override;
    TTimerBase(const TTimerBase&) = delete;
    TTimerBase& operator=(const TTimerBase&) = delete;

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    void SetInterval(uint32_t ms) override;
    uint32_t Interval() const override { return interval_; }
    void SetOnTimer(Handler handler) override;

    // Whether ticks come: enabled, a nonzero interval and a handler.
    bool Running() const { return enabled_ && interval_ != 0 && handler_ != nullptr; }
    // The period in force: the interval, capped.
    uint32_t Period() const {
        return interval_ < kMaxTimerPeriodMs ? interval_ : kMaxTimerPeriodMs;
    }
    bool InTick() const { return ticking_; }

protected:
    // Start the clock anew with the given period / stop it.
    virtual void Arm(uint32_t periodMs) = 0;
    virtual void Disarm() = 0;
    // Delivers one tick to the handler. Returns false when the handler freed
    // the timer: the caller must then touch nothing of it.
    bool Tick();

private:
    void Update();

    bool enabled_ = true;
    uint32_t interval_ = 1000;
    Handler handler_;
    bool ticking_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The real timer, on a QTimer of the GUI thread.
class TTimer final : public TTimerBase {
public:
    TTimer();
    ~TTimer() override;

    const QTimer& QtTimer() const { return *timer_; }

protected:
    void Arm(uint32_t periodMs) override;
    void Disarm() override;

private:
    QPointer<QTimer> timer_;
};

// Where the runner gets its timer. Tests install a factory of hand-driven
// timers; null puts back the real one.
using TimerFactory = std::function<std::unique_ptr<ITimer>()>;
std::unique_ptr<ITimer> createTimer();
void setTimerFactory(TimerFactory factory);

} // namespace huetap

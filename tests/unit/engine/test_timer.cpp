// The timer rules, on the hand-driven timer and on the real QTimer, and the
// shared exception guard.
#include "common/Guarded.h"
#include "engine/fake/FakeTimer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <stdexcept>

namespace huetap {
namespace {

// Checks when a timer ticks, first on FakeTimer, whose time the tests move by hand with advance,
// then on TTimer inside a real Qt event loop. Most of the hand-driven tests start from this
// fixture, with a period of 100 and a handler that counts into ticks. Because no real time passes
// there, tick counts and the time left can be compared exactly. The Qt tests need a live
// QCoreApplication, which their own fixture builds for each test.
struct TimerTest : ::testing::Test {
    FakeTimer timer;
    int ticks = 0;
    void SetUp() override {
        timer.SetInterval(100);
        timer.SetOnTimer([this] { ++ticks; });
    }
};

TEST_F(TimerTest, TicksEveryPeriod) {
    timer.advance(99);
    EXPECT_EQ(ticks, 0);
    timer.advance(1);
    EXPECT_EQ(ticks, 1);
    // Time goes from 100 to 350, passing the ticks at 200 and 300; the next is at 400, which
    // leaves 50.
    timer.advance(250);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(timer.dueIn(), 50);
}

TEST_F(TimerTest, NewValueOrHandlerRestartsThePeriodSameValueDoesNot) {
    struct Step {
        const char* what;
        std::function<void(FakeTimer&)> set;
        int64_t dueAfter; // the period in force was 100, 40 ms of it gone
    };
    const Step steps[] = {
        {"same interval", [](FakeTimer& t) { t.SetInterval(100); }, 60},
        {"same enabled", [](FakeTimer& t) { t.SetEnabled(true); }, 60},
        {"new interval", [](FakeTimer& t) { t.SetInterval(70); }, 70},
        {"off and on",
         [](FakeTimer& t) {
             t.SetEnabled(false);
             t.SetEnabled(true);
         },
         100},
        {"handler", [](FakeTimer& t) { t.SetOnTimer([] {}); }, 100},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        FakeTimer t;
        t.SetInterval(100);
        t.SetOnTimer([] {});
        t.advance(40);
        // Setting up the timer may already have counted restarts, so only an increase after this
        // point belongs to the step.
        const int restarts = t.restarts();
        step.set(t);
        EXPECT_EQ(t.dueIn(), step.dueAfter);
        // An untouched period has 100 - 40 = 60 left, so any other expected value means the step
        // must have restarted it.
        EXPECT_EQ(t.restarts() > restarts, step.dueAfter != 60);
    }
}

TEST_F(TimerTest, NoTickWhenIntervalZeroDisabledOrNoHandler) {
    const std::function<void(FakeTimer&)> stoppers[] = {
        [](FakeTimer& t) { t.SetInterval(0); },
        [](FakeTimer& t) { t.SetEnabled(false); },
        [](FakeTimer& t) { t.SetOnTimer(nullptr); },
    };
    for (const auto& stop : stoppers) {
        // Each stopper leaves a different setting broken, so interval, enabled state and handler
        // are all put back before the next one.
        ticks = 0;
        timer.SetInterval(100);
        timer.SetEnabled(true);
        timer.SetOnTimer([this] { ++ticks; });
        stop(timer);
        EXPECT_EQ(timer.dueIn(), -1);
        EXPECT_FALSE(timer.fire());
        // The jump is far longer than the longest possible wait, 0x7FFFFFFF, so a tick that was
        // merely postponed would show up.
        timer.advance(int64_t{1} << 40);
        EXPECT_EQ(ticks, 0);
    }
}

TEST_F(TimerTest, NegativeIntervalWaitsForTheCapNeverFiresAtOnce) {
    timer.SetInterval(static_cast<uint32_t>(-5));
    // The value is kept as given; only the wait is capped, at the largest signed 32-bit number.
    EXPECT_EQ(timer.Interval(), 0xFFFFFFFBu);
    EXPECT_EQ(timer.dueIn(), 0x7FFFFFFF);
    timer.advance(0x7FFFFFFE);
    EXPECT_EQ(ticks, 0);
    timer.advance(1);
    EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, TickFallingDueInsideTheHandlerIsDropped) {
    int depth = 0;
    int deepest = 0;
    timer.SetOnTimer([&] {
        ++ticks;
        // A nested call of the handler would raise depth to 2 before the outer call lowers it
        // again.
        deepest = std::max(deepest, ++depth);
        if (ticks == 1)
            timer.advance(250); // two periods pass inside the handler
        --depth;
    });
    timer.fire();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(deepest, 1);
    // Ticks at 100 and 200 fell due inside the handler and were dropped, not queued; at 250 the
    // next one, at 300, is 50 away.
    EXPECT_EQ(timer.dueIn(), 50); // the period ran on meanwhile
    timer.advance(50);
    EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, ExceptionEndsTheTickOnly) {
    timer.SetOnTimer([this] {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    EXPECT_NO_THROW(timer.advance(300));
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(timer.Running());
}

TEST(FakeTimerLife, HandlerMayFreeItsTimer) {
    auto* timer = new FakeTimer;
    // Counted after the allocation, so freeing this timer must bring the number to live - 1.
    const int live = FakeTimer::liveCount();
    int ticks = 0;
    timer->SetInterval(10);
    timer->SetOnTimer([&] {
        ++ticks;
        delete timer;
    });
    timer->advance(100); // stops touching the timer once it is gone
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(FakeTimer::liveCount(), live - 1);
}

TEST(Guarded, RunsTheCallAndDropsWhatItThrows) {
    int calls = 0;
    runGuarded([&] { ++calls; });
    runGuarded([&] {
        ++calls;
        // An int is not a std::exception, so the guard has to catch every type.
        throw 42;
    });
    EXPECT_EQ(calls, 2);
}

// The real timer: the same rules on a QTimer, ticks from the event loop.
struct QtTimerTest : ::testing::Test {
    // QCoreApplication keeps references to argc and argv, so they are members declared before app
    // and outlive it.
    int argc = 1;
    char arg0[8] = "engine";
    char* argv[1] = {arg0};
    QCoreApplication app{argc, argv};
};

TEST_F(QtTimerTest, MapsTheRulesOntoQTimer) {
    TTimer timer;
    EXPECT_FALSE(timer.QtTimer().isActive()); // no handler yet
    timer.SetOnTimer([] {});
    EXPECT_TRUE(timer.QtTimer().isActive());
    // No interval was set, so this is the default.
    EXPECT_EQ(timer.QtTimer().interval(), 1000);
    timer.SetInterval(static_cast<uint32_t>(-1));
    EXPECT_EQ(timer.QtTimer().interval(), 0x7FFFFFFF);
    timer.SetInterval(0);
    EXPECT_FALSE(timer.QtTimer().isActive());
    timer.SetInterval(25);
    EXPECT_TRUE(timer.QtTimer().isActive());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.QtTimer().isActive());
}

TEST_F(QtTimerTest, ThrowingHandlerLeavesTheEventLoopRunning) {
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); }); // safety net only
    TTimer timer;
    int ticks = 0;
    timer.SetInterval(1);
    timer.SetOnTimer([&] {
        // The exit is requested before the throw, since nothing after the throw would run.
        if (++ticks == 3)
            loop.exit(0);
        throw std::runtime_error("tick failed");
    });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(ticks, 3);
}

TEST_F(QtTimerTest, HandlerMayFreeItsTimer) {
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    auto* timer = new TTimer;
    timer->SetInterval(1);
    timer->SetOnTimer([&] {
        delete timer;
        QTimer::singleShot(5, &loop, [&] { loop.exit(0); });
    });
    EXPECT_EQ(loop.exec(), 0);
}

} // namespace
} // namespace huetap

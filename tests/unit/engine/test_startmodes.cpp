// When the click phase begins: at once, at a time of day, after a delay.
#include "EngineFixture.h"

#include "engine/TimeOfDay.h"

#include <stdexcept>

namespace huetap {
namespace {

// Milliseconds since midnight, 43200000, the same scale that ParseTimeOfDay returns and the fake
// clock takes.
constexpr int kNoon = 12 * 3600 * 1000;

TEST(TimeOfDay, ReadsHoursMinutesAndOptionalSeconds) {
    struct Case {
        const char* text;
        int ms;
    };
    const Case cases[] = {
        {"9:05", (9 * 60 + 5) * 60000},
        {"09:05", (9 * 60 + 5) * 60000},
        {"13:45:10", ((13 * 60 + 45) * 60 + 10) * 1000},
        {"0:00", 0},
        {"23:59:59", 86399000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTimeOfDay(c.text), c.ms) << c.text;
}

// Minutes are required, and neither blanks nor trailing text are skipped. 24:00 is out of range,
// so the last time that can be given is 23:59:59.
TEST(TimeOfDay, RefusesOtherText) {
    for (const char* text : {"", "noon", "24:00", "12:60", "12", "12:3x", " 12:30:00 x"})
        EXPECT_THROW(ParseTimeOfDay(text), std::invalid_argument) << text;
}

struct StartModeTest : EngineTest {
    // Wait ticks until the switch, at most `limit`; the number of the tick
    // that switched, or 0.
    int TicksToSwitch(int limit) {
        // FRunning has to be false on entry, otherwise the first tick would be reported as the
        // switch. Tests that start again therefore stop the job in between.
        for (int tick = 1; tick <= limit; ++tick) {
            timer().fire();
            if (ctrl->FRunning)
                return tick;
        }
        return 0;
    }
};

// One millisecond before the time the job still waits, and at the exact time it starts. Until the
// switch FCount holds the number of wait ticks, here 2.
TEST_F(StartModeTest, TimeOfDayStartsOnceItIsReached) {
    ctrl->FStartMode = 1;
    ctrl->FStartTime = "12:00:02";
    screen->setTimeOfDayMs(kNoon);
    ctrl->Start(&window);
    timer().fire();
    screen->setTimeOfDayMs(kNoon + 1999);
    timer().fire();
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_EQ(ctrl->FCount, 2);
    screen->setTimeOfDayMs(kNoon + 2000);
    timer().fire();
    EXPECT_TRUE(ctrl->FRunning);
}

// A time already past is not put off to the next day, and a time equal to the clock counts as
// reached.
TEST_F(StartModeTest, TimeOfDayAlreadyPastStartsAtTheFirstTick) {
    ctrl->FStartMode = 1;
    screen->setTimeOfDayMs(kNoon);
    for (const char* past : {"11:59", "12:00", "0:00:01"}) {
        SCOPED_TRACE(past);
        ctrl->FStartTime = past;
        ctrl->Start(&window);
        EXPECT_EQ(TicksToSwitch(5), 1);
        ctrl->Stop();
    }
}

// Parsing the empty text throws in each tick, which ends that tick but not the wait. The text is
// read anew every time, so a readable one takes effect without another Start.
TEST_F(StartModeTest, UnreadableTimeKeepsWaitingUntilStopped) {
    ctrl->FStartMode = 1; // FStartTime keeps its empty default
    ctrl->Start(&window);
    EXPECT_EQ(TicksToSwitch(5), 0);
    EXPECT_EQ(ctrl->FCount, 5); // each tick counted before its error
    EXPECT_EQ(timer().dueIn(), 1000);
    ctrl->FStartTime = "1:00";
    EXPECT_EQ(TicksToSwitch(1), 1);
}

// The switch comes once the count is at or above the delay, and the count is at least 1 by then,
// so 0 and -5 act like 1. Mode 9 is handled like mode 2. At one tick a second, a delay of 10000 is
// 2 hours, 46 minutes and 40 seconds.
TEST_F(StartModeTest, DelayCountsWaitTicks) {
    struct Case {
        uint8_t mode;
        int32_t delay;
        int tick;
    };
    const Case cases[] = {{2, 3, 3},  {2, 1, 1}, {2, 0, 1},
                          {2, -5, 1}, {9, 4, 4}, {2, 10000, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.delay);
        ctrl->FStartMode = c.mode;
        ctrl->FStartDelay = c.delay;
        ctrl->Start(&window);
        EXPECT_EQ(TicksToSwitch(20000), c.tick);
        ctrl->Stop();
    }
}

} // namespace
} // namespace huetap

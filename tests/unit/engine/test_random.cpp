// Random intervals: the draw, its rounding, and how the runner uses it.
#include "EngineFixture.h"

#include <set>

namespace huetap {
namespace {

// The span is 4900, so one percent is exactly 49 and no rounding takes part here: r = 1 gives 149
// and r = 99 gives 4951. As r stops at 99, the upper bound 5000 is not reached with these limits.
TEST(RandomInterval, FrameDefaultsGiveEveryFortyNinthMillisecond) {
    for (int r = 0; r < 100; ++r)
        EXPECT_EQ(RandomInterval(100, 5000, r), uint32_t(100 + 49 * r)) << r;
}

TEST(RandomInterval, RoundsHalfToEvenAndWrapsNegativeSums) {
    struct Case {
        int32_t randMin, randMax;
        int r;
        uint32_t interval;
    };
    const Case cases[] = {
        {0, 50, 1, 0},                                  // 0.5
        {0, 50, 3, 2},                                  // 1.5
        {0, 50, 5, 2},                                  // 2.5
        {0, 50, 7, 4},                                  // 3.5
        {0, 50, 99, 50},                                // 49.5: the upper bound itself
        {0, 51, 99, 50},                                // 50.49
        {5000, 100, 0, 5000},                           // min above max runs downwards
        {5000, 100, 1, 4951},                           //
        {5000, 100, 99, 149},                           //
        {700, 700, 42, 700},                            // equal bounds
        {0, 5000, 0, 0},                                // r = 0 with min 0: no tick
        {-100, -100, 50, 0xFFFFFF9Cu},                  // negative: 2^32 - 100
        {-2147483647 - 1, 2147483647, 99, 2104533974u}, // the span exceeds 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.randMin << ".." << c.randMax << " r " << c.r);
        EXPECT_EQ(RandomInterval(c.randMin, c.randMax, c.r), c.interval);
    }
}

// The two range checks together with a set size of 100 prove that each value from 0 to 99 turns up
// within these 5000 seeds.
TEST(DrawPercent, StaysWithinZeroToNinetyNineAndReachesBoth) {
    std::set<int> seen;
    for (uint32_t seed = 0; seed < 5000; ++seed) {
        const int r = DrawPercent(seed);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 99);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 100u);
}

struct RandomRun : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        ctrl->FIntervalMode = 1;
        ctrl->FRandMin = 100;
        ctrl->FRandMax = 5000;
    }
};

TEST_F(RandomRun, EveryClickDrawsWithAFreshSeed) {
    screen->setClockSeed(40);
    StartClicking(); // the switch draws once
    EXPECT_EQ(timer().Interval(), RandomInterval(100, 5000, DrawPercent(40)));
    std::set<uint32_t> intervals;
    for (int i = 0; i < 3000; ++i) {
        timer().fire();
        intervals.insert(timer().Interval());
    }
    // The switch takes seed 40 and each of the 3000 ticks takes the next one, so the clock ends at
    // 3041. A draw that took two seeds, or reused one, would change this sum.
    EXPECT_EQ(screen->clockSeed(), 40u + 1 + 3000); // one seed per draw
    std::set<uint32_t> expected;
    for (int r = 0; r < 100; ++r)
        expected.insert(uint32_t(100 + 49 * r));
    EXPECT_EQ(intervals, expected);
}

TEST_F(RandomRun, NewIntervalRestartsThePeriodAtTheEndOfTheTick) {
    StartClicking();
    for (int i = 0; i < 20; ++i) {
        const uint32_t before = timer().Interval();
        const int restarts = timer().restarts();
        timer().fire();
        // The draw comes at the end of the tick, so the whole new interval lies ahead. When the
        // draw repeats the old value, setting it does not restart the timer, yet the period has
        // just begun anyway.
        EXPECT_EQ(timer().dueIn(), int64_t{timer().Interval()});
        EXPECT_EQ(timer().restarts() - restarts, timer().Interval() != before ? 1 : 0);
    }
}

// With a span of 0 each draw gives 700 again, and an unchanged interval leaves the running period
// alone. The 20 ticks therefore fall exactly 700 ms apart.
TEST_F(RandomRun, EqualBoundsNeverRestart) {
    ctrl->FRandMin = ctrl->FRandMax = 700;
    StartClicking();
    const int restarts = timer().restarts();
    timer().advance(700 * 20);
    EXPECT_EQ(ctrl->FCount, 20);
    EXPECT_EQ(timer().restarts(), restarts);
    EXPECT_EQ(timer().Interval(), 700u);
}

// The search ends only if some seed yields the wanted value, so pass 0 to 99; anything else would
// loop forever.
uint32_t SeedFor(int wanted) {
    uint32_t seed = 1;
    while (DrawPercent(seed) != wanted)
        ++seed;
    return seed;
}

TEST_F(RandomRun, DrawOfZeroWithLowerBoundZeroStopsTheTicks) {
    ctrl->FRandMin = 0;
    screen->setClockSeed(SeedFor(50));
    StartClicking();
    EXPECT_EQ(timer().Interval(), 2500u);
    // Set after the switch has taken its own draw (5000 * 50 / 100 = 2500), so that this seed
    // serves the draw at the end of the first click tick. That click still counts; the interval
    // then becomes 0 and no further tick is due, though the job still says it is running.
    screen->setClockSeed(SeedFor(0));
    timer().fire();
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_EQ(timer().dueIn(), -1);
    timer().advance(int64_t{1} << 40);
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_TRUE(ctrl->FRunning);
}

// As an unsigned value, -100 is 4294967196, which is above the longest period of 0x7FFFFFFF ms.
// The period is cut to that cap instead of elapsing at once.
TEST_F(RandomRun, NegativeIntervalPutsTheNextTickAtTheCap) {
    ctrl->FRandMin = ctrl->FRandMax = -100;
    StartClicking();
    EXPECT_EQ(timer().dueIn(), 0x7FFFFFFF);
    timer().advance(0x7FFFFFFE);
    EXPECT_EQ(ctrl->FCount, 0);
}

TEST_F(EngineTest, FixedNegativeIntervalPutsTheNextTickAtTheCap) {
    ctrl->FInterval = -1;
    StartClicking();
    EXPECT_EQ(timer().dueIn(), 0x7FFFFFFF);
}

} // namespace
} // namespace huetap

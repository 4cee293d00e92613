// The run cycle: wait phase, switch, the click tick's steps and codes.
#include "EngineFixture.h"

namespace huetap {
namespace {

using Ev = FakeDesktop::Event;

TEST_F(EngineTest, WaitsOneSecondThenClicksOneIntervalAfterTheSwitch) {
    ctrl->FInterval = 300;
    ctrl->Start(&window);
    EXPECT_EQ(timer().DueIn(), 1000);
    EXPECT_FALSE(ctrl->FRunning);
    timer().Advance(999);
    EXPECT_EQ(pump->Count(), 0);
    timer().Advance(1); // the wait tick: pump, count, switch
    EXPECT_EQ(pump->Count(), 1);
    EXPECT_TRUE(ctrl->FRunning);
    EXPECT_EQ(ctrl->FCount, 0);
    EXPECT_EQ(timer().DueIn(), 300);
    EXPECT_TRUE(screen->events.empty());
    EXPECT_TRUE(window.captions.isEmpty());

    screen->cursor = {7, 9};
    timer().Advance(300);
    EXPECT_EQ(screen->events, (std::vector<Ev>{{Ev::Move, 0, {7, 9}},
                                               {Ev::Button, kMouseLeftDown, {7, 9}},
                                               {Ev::Button, kMouseLeftUp, {7, 9}}}));
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_EQ(window.captions, QStringList{"Huetap 2.6.4   times:1"});
    timer().Advance(600);
    EXPECT_EQ(ctrl->FCount, 3);
    EXPECT_EQ(window.captions.back(), "Huetap 2.6.4   times:3");
}

TEST_F(EngineTest, ZeroIntervalSwitchesButNeverClicks) {
    ctrl->FInterval = 0;
    StartClicking();
    EXPECT_EQ(timer().DueIn(), -1);
    timer().Advance(int64_t{1} << 40);
    EXPECT_EQ(ctrl->FCount, 0);
    EXPECT_TRUE(ctrl->FRunning);
}

TEST_F(EngineTest, StopEndsTheRunAndKeepsTheRest) {
    ctrl->FInterval = 50;
    StartClicking();
    timer().Advance(100);
    ctrl->Stop();
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_FALSE(timer().Enabled());
    EXPECT_EQ(timer().Interval(), 50u);
    EXPECT_EQ(ctrl->FCount, 2);
    timer().Advance(1000);
    EXPECT_EQ(ctrl->FCount, 2);
    ITimer* const first = ctrl->FTimer.get();
    ctrl->Start(&window); // the timer is reused
    EXPECT_EQ(ctrl->FTimer.get(), first);
    EXPECT_EQ(ctrl->FCount, 0);
}

TEST_F(EngineTest, StopInTheWaitPhaseKeepsTheJobIdle) {
    ctrl->Start(&window);
    ctrl->Stop();
    timer().Advance(5000);
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_EQ(pump->Count(), 0);
}

struct PointCase {
    const char* what;
    uint8_t mode;
    bool partScreen;
    ScreenPoint expected; // x -1: no click
    int pumps;            // in the click tick
};

TEST_F(EngineTest, PointModes) {
    const PointCase cases[] = {
        {"cursor after the pump", 0, false, {21, 22}, 1},
        {"fixed point", 1, false, {300, 200}, 2},
        {"colour, whole screen", 2, false, {10, 10}, 1},
        {"colour, scope", 2, true, {40, 30}, 1},
        {"image, whole screen", 3, false, {11, 11}, 1},
        {"image, scope", 3, true, {41, 31}, 1},
        {"unknown mode", 4, false, {-1, -1}, 1},
        {"unknown mode 255", 255, false, {-1, -1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        screen->fillRect(10, 10, 3, 3, 0); // black, the first on the whole screen
        screen->fillRect(40, 30, 3, 3, 0); // black, the first inside the scope
        ctrl->FPointMode = c.mode;
        ctrl->FPartScreen = c.partScreen;
        ctrl->FScopeLeft = 30;
        ctrl->FScopeTop = 25;
        ctrl->FScopeRight = 600;
        ctrl->FScopeBottom = 450;
        ctrl->FPointX = 300;
        ctrl->FPointY = 200;
        ctrl->FImageData = BmpBase64(3, 3, 0);
        screen->cursor = {1, 2};
        StartClicking();
        const int before = pump->Count();
        pump->Post([&] { screen->cursor = {21, 22}; });
        timer().Fire();
        EXPECT_EQ(pump->Count() - before, c.pumps);
        if (c.expected.x == -1) {
            EXPECT_TRUE(screen->events.empty());
            EXPECT_EQ(ctrl->FCount, 0);
            continue;
        }
        ASSERT_FALSE(screen->events.empty());
        EXPECT_EQ(screen->events.front(), (Ev{Ev::Move, 0, c.expected}));
        EXPECT_EQ(ctrl->FCount, 1);
    }
}

TEST_F(EngineTest, AbsentTargetPumpsAndEndsTheTick) {
    for (uint8_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        ctrl->FPointMode = mode;
        ctrl->FImageData = BmpBase64(2, 2, 0x00FF00);
        StartClicking();
        const int before = pump->Count();
        timer().Fire();
        EXPECT_EQ(pump->Count() - before, 2);
        EXPECT_TRUE(screen->events.empty());
    }
}

TEST_F(EngineTest, ImageModeWithoutImageDataEndsAtOnceWithoutPump) {
    ctrl->FPointMode = 3;
    StartClicking();
    const int before = pump->Count();
    pump->Post([] {});
    timer().Fire();
    EXPECT_EQ(pump->Count() - before, 1); // the first pump only
    EXPECT_EQ(screen->captureCount, 0);
    EXPECT_TRUE(screen->events.empty());
}

TEST_F(EngineTest, ImageThatFailedToLoadIsNoTarget) {
    ctrl->FPointMode = 3;
    ctrl->FImageData = "QUJD"; // decodes, but to no BMP: an empty image
    StartClicking();
    timer().Fire();
    timer().Fire();
    EXPECT_TRUE(screen->events.empty());
    EXPECT_EQ(ctrl->FCount, 0);
}

TEST_F(EngineTest, WholeScreenSizeIsReadAtEveryTick) {
    ctrl->FPointMode = 2;
    StartClicking();
    screen->resize(800, 600, 0xFFFFFF);
    screen->setPixel(700, 550, 0); // beyond the size of the last tick
    timer().Fire();
    ASSERT_FALSE(screen->events.empty());
    EXPECT_EQ(screen->events.front().at, (ScreenPoint{700, 550}));
}

TEST_F(EngineTest, ButtonsAndActionsSendTheirEvents) {
    constexpr uint32_t LD = kMouseLeftDown, LU = kMouseLeftUp;
    constexpr uint32_t RD = kMouseRightDown, RU = kMouseRightUp;
    constexpr uint32_t MD = kMouseMiddleDown, MU = kMouseMiddleUp;
    struct Case {
        uint8_t button, action;
        std::vector<uint32_t> flags;
    };
    const Case cases[] = {
        {0, 0, {LD, LU}}, {0, 1, {LD, LU, LD, LU}},
        {0, 2, {LD}},     {0, 3, {LU}},
        {1, 0, {RD, RU}}, {1, 1, {RD, RU, RD, RU}},
        {1, 2, {RD}},     {1, 3, {RU}},
        {2, 0, {MD, MU}}, {2, 1, {MD, MU, MD, MU}},
        {2, 2, {MD}},     {2, 3, {MU}},
        {3, 0, {}},       {0, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.button) << "/" << int(c.action));
        TearDown();
        SetUp();
        ctrl->FPointMode = 1;
        ctrl->FPointX = 11;
        ctrl->FPointY = 12;
        ctrl->FButton = c.button;
        ctrl->FAction = c.action;
        StartClicking();
        timer().Fire();
        EXPECT_EQ(ButtonFlags(), c.flags);
        for (const auto& e : screen->events)
            EXPECT_EQ(e.at, (ScreenPoint{11, 12}));
        EXPECT_EQ(ctrl->FCount, 1); // every action counts as one click
    }
}

TEST_F(EngineTest, AfterClickActions) {
    struct Case {
        uint8_t pointMode, afterClick, button;
        std::vector<Ev> events;
    };
    const ScreenPoint at{11, 12}, saved{5, 6};
    const Ev move{Ev::Move, 0, at}, back{Ev::Move, 0, saved};
    const Case cases[] = {
        {1, 0, 0, {move, {Ev::Button, 2, at}, {Ev::Button, 4, at}}},
        {1, 1, 0, {move, {Ev::Button, 2, at}, {Ev::Button, 4, at}, back}},
        {1,
         2,
         1,
         {move,
          {Ev::Button, 8, at},
          {Ev::Button, 16, at},
          back,
          {Ev::Button, 2, saved},
          {Ev::Button, 4, saved}}},
        {1, 3, 0, {move, {Ev::Button, 2, at}, {Ev::Button, 4, at}}},
        {0, 2, 0, {{Ev::Move, 0, saved}, {Ev::Button, 2, saved}, {Ev::Button, 4, saved}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pointMode) << "/" << int(c.afterClick));
        TearDown();
        SetUp();
        ctrl->FPointMode = c.pointMode;
        ctrl->FPointX = at.x;
        ctrl->FPointY = at.y;
        ctrl->FAfterClick = c.afterClick;
        ctrl->FButton = c.button;
        screen->cursor = saved;
        StartClicking();
        timer().Fire();
        EXPECT_EQ(screen->events, c.events);
    }
}

TEST_F(EngineTest, ClickLimitEndsTheRunInTheTickThatReachesIt) {
    for (int32_t limit : {1, 0, -5, 3}) {
        SCOPED_TRACE(limit);
        TearDown();
        SetUp();
        ctrl->FStopMode = 1;
        ctrl->FStopTimes = limit;
        ctrl->FInterval = 10;
        StartClicking();
        const int clicks = std::max(limit, 1);
        timer().Advance(10 * (clicks - 1));
        EXPECT_EQ(window.stops, 0);
        timer().Advance(10);
        EXPECT_EQ(ctrl->FCount, clicks);
        EXPECT_EQ(window.stops, 1);
        EXPECT_FALSE(ctrl->FRunning);
        EXPECT_FALSE(timer().Enabled());
        EXPECT_EQ(window.captions.mid(window.captions.size() - 2),
                  (QStringList{QString("Huetap 2.6.4   times:%1").arg(clicks), kIdleCaption}));
        timer().Advance(1000);
        EXPECT_EQ(ctrl->FCount, clicks);
    }
}

TEST_F(EngineTest, WithoutWindowTheLimitOnlyStops) {
    ctrl->FStopMode = 1;
    ctrl->FStopTimes = 1;
    ctrl->Start(nullptr);
    timer().Fire();
    timer().Fire();
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_FALSE(timer().Enabled());
    EXPECT_TRUE(window.captions.isEmpty());
}

TEST_F(EngineTest, StopModeOtherThanOneNeverStops) {
    ctrl->FStopMode = 2;
    ctrl->FStopTimes = 1;
    ctrl->FInterval = 10;
    StartClicking();
    timer().Advance(50);
    EXPECT_EQ(ctrl->FCount, 5);
    EXPECT_TRUE(ctrl->FRunning);
}

TEST_F(EngineTest, AbsentColourForManyTicksChangesNothing) {
    ctrl->FPointMode = 2;
    ctrl->FIntervalMode = 1;
    ctrl->FRandMin = 100;
    ctrl->FRandMax = 5000;
    screen->setPixel(3, 4, 0);
    StartClicking();
    timer().Fire();
    ASSERT_EQ(ctrl->FCount, 1);
    screen->setPixel(3, 4, 0xFFFFFF);
    const QStringList captions = window.captions;
    const uint32_t interval = timer().Interval();
    const int restarts = timer().Restarts();
    screen->setClockSeed(777);
    for (int i = 0; i < 200; ++i)
        timer().Fire();
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_EQ(window.captions, captions);
    EXPECT_EQ(timer().Interval(), interval);
    EXPECT_EQ(timer().Restarts(), restarts);
    EXPECT_EQ(screen->clockSeed(), 777u); // no draw took a seed
    EXPECT_EQ(ButtonFlags().size(), 2u);

    screen->setPixel(3, 4, 0);
    timer().Fire();
    EXPECT_EQ(ctrl->FCount, 2);
    EXPECT_EQ(window.captions.back(), "Huetap 2.6.4   times:2");
}

} // namespace
} // namespace huetap

// What a pump inside a tick may bring: a stop, a start, a close, a further
// tick of the same timer; and errors that end one tick only.
#include "EngineFixture.h"

namespace huetap {
namespace {

struct Probe : TBaseCtrl {
    bool* gone;
    explicit Probe(bool* g) : gone(g) {}
    ~Probe() override { *gone = true; }
};

struct ReentryTest : EngineTest {
    bool gone = false;
    void UseProbe() {
        ctrl.reset(new Probe(&gone));
        window.ctrl = ctrl.get();
    }
};

TEST_F(ReentryTest, StopInTheWaitPumpKeepsTheJobStopped) {
    ctrl->Start(&window);
    pump->Post([&] { ctrl->Stop(); });
    timer().Fire();
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_FALSE(timer().Enabled());
    EXPECT_EQ(ctrl->FCount, 0);
    timer().Advance(10000);
    EXPECT_TRUE(screen->events.empty());
}

TEST_F(ReentryTest, StartInTheWaitPumpMakesThisTheFirstTickOfTheNewRun) {
    ctrl->FStartMode = 2;
    ctrl->FStartDelay = 2;
    ctrl->Start(&window);
    timer().Fire();
    ASSERT_EQ(ctrl->FCount, 1);
    pump->Post([&] { ctrl->Start(&window); });
    timer().Fire();
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_EQ(timer().DueIn(), 1000);
    timer().Fire();
    EXPECT_TRUE(ctrl->FRunning);
}

TEST_F(ReentryTest, StopThenStartInOnePumpGoesOnAsTheNewRun) {
    ctrl->Start(&window);
    pump->Post([&] {
        ctrl->Stop();
        ctrl->Start(&window);
    });
    timer().Fire();
    EXPECT_TRUE(ctrl->FRunning);
}

TEST_F(ReentryTest, StopInTheClickPumpLetsThatTickClickButNoLaterOne) {
    StartClicking();
    pump->Post([&] { window.btnStopClick(); });
    timer().Fire();
    EXPECT_FALSE(screen->events.empty());
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_EQ(window.captions, (QStringList{kIdleCaption, TimesCaption(1)}));
    EXPECT_FALSE(timer().Enabled());
    EXPECT_FALSE(ctrl->FRunning);
}

TEST_F(ReentryTest, StartInTheClickPumpGoesBackToWaiting) {
    ctrl->FPointMode = 1; // the second pump too
    for (int pumpNo : {1, 2}) {
        SCOPED_TRACE(pumpNo);
        StartClicking();
        screen->events.clear();
        auto start = [&] { ctrl->Start(&window); };
        if (pumpNo == 1)
            pump->Post(start);
        else
            pump->Post([&] { pump->Post(start); }); // waits for the second pump
        timer().Fire();
        EXPECT_TRUE(screen->events.empty());
        EXPECT_EQ(ctrl->FCount, 0);
        EXPECT_TRUE(ctrl->FRunning); // stays true through the new wait phase
        EXPECT_EQ(timer().DueIn(), 1000);
        timer().Fire(); // the wait tick switches again
        timer().Fire();
        EXPECT_EQ(ctrl->FCount, 1);
        ctrl->Stop();
    }
}

TEST_F(ReentryTest, OwnTickFallingDueInsideAPumpIsDropped) {
    ctrl->FPointMode = 2; // absent: the tick pumps twice
    ctrl->FInterval = 100;
    StartClicking();
    const int before = pump->Count();
    pump->Post([&] { timer().Advance(350); }); // three ticks fall due
    timer().Fire();
    EXPECT_EQ(pump->Count() - before, 2); // no nested tick ran
    EXPECT_EQ(screen->captureCount, 1);
    EXPECT_EQ(timer().DueIn(), 50);
}

TEST_F(ReentryTest, CloseInsideAPumpFreesTheRunnerAfterTheTick) {
    for (bool inWaitPhase : {true, false}) {
        SCOPED_TRACE(inWaitPhase);
        TearDown();
        SetUp();
        const int timersBefore = FakeTimer::LiveCount();
        gone = false;
        UseProbe();
        if (inWaitPhase)
            ctrl->Start(&window);
        else
            StartClicking();
        FakeTimer& t = timer();
        bool goneInPump = true;
        pump->Post([&] {
            ctrl.reset(); // the window's close
            goneInPump = gone;
        });
        t.Fire(); // the timer is freed during this call
        EXPECT_FALSE(goneInPump);
        EXPECT_TRUE(gone);
        EXPECT_EQ(FakeTimer::LiveCount(), timersBefore);
        EXPECT_TRUE(screen->events.empty());
        EXPECT_TRUE(window.captions.isEmpty());
    }
}

TEST_F(ReentryTest, ReleaseOutsideATickFreesAtOnce) {
    UseProbe();
    StartClicking();
    ctrl.reset();
    EXPECT_TRUE(gone);
}

TEST_F(ReentryTest, CloseFromTheStopCallAtTheLimitDrawsNoMore) {
    struct ClosingWindow : RecordingWindow {
        TBaseCtrlPtr* owner = nullptr;
        void btnStopClick() override {
            RecordingWindow::btnStopClick();
            owner->reset();
        }
    } closing;
    closing.owner = &ctrl;
    UseProbe();
    closing.ctrl = ctrl.get();
    ctrl->FStopMode = 1;
    ctrl->FStopTimes = 1;
    ctrl->FIntervalMode = 1;
    ctrl->FRandMin = 100;
    ctrl->FRandMax = 5000;
    ctrl->Start(&closing);
    timer().Fire();
    screen->setClockSeed(500);
    timer().Fire();
    EXPECT_TRUE(gone);
    EXPECT_EQ(closing.stops, 1);
    EXPECT_EQ(screen->clockSeed(), 500u); // no interval drawn after the close
}

TEST_F(ReentryTest, ErrorsEndTheTickAndTheRunGoesOn) {
    struct Case {
        const char* what;
        uint8_t pointMode;
        const char* color;
        const char* imageData;
    };
    const Case cases[] = {
        {"colour text that names no colour", 2, "clNope", ""},
        {"image data that base64 refuses", 3, "clBlack", "QUJ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        screen->setPixel(5, 5, 0);
        ctrl->FPointMode = c.pointMode;
        ctrl->FColor = c.color;
        ctrl->FImageData = c.imageData;
        ctrl->FInterval = 100;
        StartClicking();
        EXPECT_NO_THROW(timer().Advance(500));
        EXPECT_TRUE(screen->events.empty());
        EXPECT_EQ(ctrl->FCount, 0);
        EXPECT_EQ(ctrl->FImage, nullptr);
        EXPECT_EQ(screen->captureCount, 0);
        EXPECT_EQ(timer().DueIn(), 100);

        ctrl->FPointMode = 2;
        ctrl->FColor = "clBlack";
        timer().Advance(100);
        EXPECT_EQ(ctrl->FCount, 1);
    }
}

} // namespace
} // namespace huetap

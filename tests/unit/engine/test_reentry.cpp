// What a pump inside a tick may bring: a stop, a start, a close, a further
// tick of the same timer; and errors that end one tick only.
#include "EngineFixture.h"

namespace huetap {
namespace {

// The flag lives outside the object, so a test can still read it after the control is gone.
struct Probe : TBaseCtrl {
    bool* gone;
    explicit Probe(bool* g) : gone(g) {}
    ~Probe() override { *gone = true; }
};

struct ReentryTest : EngineTest {
    bool gone = false;
    // Call this before setting fields or starting, because it replaces the control and whatever
    // was set on the old one is lost. The window holds a plain pointer and must be pointed at the
    // new object.
    void UseProbe() {
        ctrl.reset(new Probe(&gone));
        window.ctrl = ctrl.get();
    }
};

// An alias of this template for one row type names a TEST_P suite, which joins the probe fixture
// with table rows.
template <typename Row>
class ReentryTable : public ReentryTest, public ::testing::WithParamInterface<Row> {};

// The posted call runs in the pump of the wait tick, before that tick counts. The tick has to look
// at the job again after pumping; otherwise it would count and switch a job that was just stopped.
TEST_F(ReentryTest, StopInTheWaitPumpKeepsTheJobStopped) {
    ctrl->Start(&window);
    pump->post([&] { ctrl->Stop(); });
    timer().fire();
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_FALSE(timer().Enabled());
    EXPECT_EQ(ctrl->FCount, 0);
    timer().advance(10000);
    EXPECT_TRUE(screen->events.empty());
}

// The old run has one of its two wait ticks behind it. The start inside the second tick sets the
// count back to 0, and the same tick then goes on and counts 1 for the new run. So it does not
// switch yet; the next tick reaches 2 and does.
TEST_F(ReentryTest, StartInTheWaitPumpMakesThisTheFirstTickOfTheNewRun) {
    ctrl->FStartMode = 2;
    ctrl->FStartDelay = 2;
    ctrl->Start(&window);
    timer().fire();
    ASSERT_EQ(ctrl->FCount, 1);
    pump->post([&] { ctrl->Start(&window); });
    timer().fire();
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_EQ(timer().dueIn(), 1000);
    timer().fire();
    EXPECT_TRUE(ctrl->FRunning);
}

// After the pump the job is waiting again with no start condition, so the tick in progress serves
// the new run and switches at once.
TEST_F(ReentryTest, StopThenStartInOnePumpGoesOnAsTheNewRun) {
    ctrl->Start(&window);
    pump->post([&] {
        ctrl->Stop();
        ctrl->Start(&window);
    });
    timer().fire();
    EXPECT_TRUE(ctrl->FRunning);
}

// The stop does not call back a tick that is past its start: it still clicks, counts and writes
// its caption after the idle one. The order of the two captions shows this.
TEST_F(ReentryTest, StopInTheClickPumpLetsThatTickClickButNoLaterOne) {
    StartClicking();
    pump->post([&] { window.btnStopClick(); });
    timer().fire();
    EXPECT_FALSE(screen->events.empty());
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_EQ(window.captions, (QStringList{kIdleCaption, TimesCaption(1)}));
    EXPECT_FALSE(timer().Enabled());
    EXPECT_FALSE(ctrl->FRunning);
}

// After a start in either pump the tick must give up without clicking, since its run is over.
// FRunning cannot show this, as it stays true from the old run; the 1000 ms until the next tick
// show that the job waits again.
TEST_F(ReentryTest, StartInTheClickPumpGoesBackToWaiting) {
    ctrl->FPointMode = 1; // the second pump too
    for (int pumpNo : {1, 2}) {
        SCOPED_TRACE(pumpNo);
        StartClicking();
        screen->events.clear();
        auto start = [&] { ctrl->Start(&window); };
        if (pumpNo == 1)
            pump->post(start);
        else
            pump->post([&] { pump->post(start); }); // waits for the second pump
        timer().fire();
        EXPECT_TRUE(screen->events.empty());
        EXPECT_EQ(ctrl->FCount, 0);
        EXPECT_TRUE(ctrl->FRunning); // stays true through the new wait phase
        EXPECT_EQ(timer().dueIn(), 1000);
        timer().fire(); // the wait tick switches again
        timer().fire();
        EXPECT_EQ(ctrl->FCount, 1);
        ctrl->Stop();
    }
}

// The period runs on while the handler is busy: ticks fall due at 100, 200 and 300 ms and are
// dropped, so after 350 ms the next one, at 400, is 50 ms away. One capture and two pumps are the
// work of a single tick.
TEST_F(ReentryTest, OwnTickFallingDueInsideAPumpIsDropped) {
    ctrl->FPointMode = 2; // absent: the tick pumps twice
    ctrl->FInterval = 100;
    StartClicking();
    const int before = pump->count();
    pump->post([&] { timer().advance(350); }); // three ticks fall due
    timer().fire();
    EXPECT_EQ(pump->count() - before, 2); // no nested tick ran
    EXPECT_EQ(screen->captureCount, 1);
    EXPECT_EQ(timer().dueIn(), 50);
}

struct CloseRow {
    const char* name;
    bool inWaitPhase;
};

using CloseInsideAPump = ReentryTable<CloseRow>;

// Releasing the control from inside its own tick must not destroy it there, because the tick still
// has to return through it. Destruction waits until the tick ends, and the rest of the tick
// neither clicks nor writes a caption.
TEST_P(CloseInsideAPump, FreesTheRunnerAfterTheTick) {
    const int timersBefore = FakeTimer::liveCount();
    UseProbe();
    if (GetParam().inWaitPhase)
        ctrl->Start(&window);
    else
        StartClicking();
    FakeTimer& t = timer();
    // Starts as true so that the test also fails if the posted call never runs.
    bool goneInPump = true;
    pump->post([&] {
        ctrl.reset(); // the window's close
        goneInPump = gone;
    });
    t.fire(); // the timer is freed during this call
    EXPECT_FALSE(goneInPump);
    EXPECT_TRUE(gone);
    EXPECT_EQ(FakeTimer::liveCount(), timersBefore);
    EXPECT_TRUE(screen->events.empty());
    EXPECT_TRUE(window.captions.isEmpty());
}

const CloseRow kCloseRows[] = {
    {.name = "wait_phase", .inWaitPhase = true},
    {.name = "click_phase", .inWaitPhase = false},
};
INSTANTIATE_TEST_SUITE_P(Rows, CloseInsideAPump, ::testing::ValuesIn(kCloseRows), kRowName);

// With no tick in progress there is nothing to wait for, so the release destroys the control
// immediately.
TEST_F(ReentryTest, ReleaseOutsideATickFreesAtOnce) {
    UseProbe();
    StartClicking();
    ctrl.reset();
    EXPECT_TRUE(gone);
}

// At the limit the tick calls the window's stop, and this window releases the control from there.
// The base call comes first because it still needs the control.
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
    timer().fire();
    // Set after the switch, which has drawn once already. If the click tick went on to draw an
    // interval after the close, the clock would move past 500.
    screen->setClockSeed(500);
    timer().fire();
    EXPECT_TRUE(gone);
    EXPECT_EQ(closing.stops, 1);
    EXPECT_EQ(screen->clockSeed(), 500u); // no interval drawn after the close
}

struct ErrorRow {
    const char* name;
    uint8_t pointMode;
    const char* color;
    const char* imageData;
};

using ErrorsInATick = ReentryTable<ErrorRow>;

// Five ticks fail in a row, each before the screen is captured, and the timer keeps its 100 ms
// period. Once mode and colour are put right, the next tick finds the black pixel at 5, 5 and
// clicks, without a new start.
TEST_P(ErrorsInATick, EndTheTickAndTheRunGoesOn) {
    const ErrorRow& c = GetParam();
    screen->setPixel(5, 5, 0);
    ctrl->FPointMode = c.pointMode;
    ctrl->FColor = c.color;
    ctrl->FImageData = c.imageData;
    ctrl->FInterval = 100;
    StartClicking();
    EXPECT_NO_THROW(timer().advance(500));
    EXPECT_TRUE(screen->events.empty());
    EXPECT_EQ(ctrl->FCount, 0);
    EXPECT_EQ(ctrl->FImage, nullptr);
    EXPECT_EQ(screen->captureCount, 0);
    EXPECT_EQ(timer().dueIn(), 100);

    ctrl->FPointMode = 2;
    ctrl->FColor = "clBlack";
    timer().advance(100);
    EXPECT_EQ(ctrl->FCount, 1);
}

const ErrorRow kErrorRows[] = {
    {.name = "colour_text_that_names_no_colour",
     .pointMode = 2,
     .color = "clNope",
     .imageData = ""},
    {.name = "image_data_that_base64_refuses",
     .pointMode = 3,
     .color = "clBlack",
     .imageData = "QUJ"},
};
INSTANTIATE_TEST_SUITE_P(Rows, ErrorsInATick, ::testing::ValuesIn(kErrorRows), kRowName);

} // namespace
} // namespace huetap

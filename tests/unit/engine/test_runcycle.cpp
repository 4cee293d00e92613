// The run cycle: wait phase, switch, the click tick's steps and codes.
#include "EngineFixture.h"

namespace huetap {
namespace {

using Ev = FakeDesktop::Event;

// The whole first cycle in the timer's time: Start arms a wait of 1000 ms, the wait tick switches
// to the click phase and re-arms with FInterval, and the first click comes 300 ms later, 1300 ms
// after Start.
TEST_F(EngineTest, WaitsOneSecondThenClicksOneIntervalAfterTheSwitch) {
    ctrl->FInterval = 300;
    ctrl->Start(&window);
    EXPECT_EQ(timer().dueIn(), 1000);
    EXPECT_FALSE(ctrl->FRunning);
    timer().advance(999);
    EXPECT_EQ(pump->count(), 0);
    timer().advance(1); // the wait tick: pump, count, switch
    EXPECT_EQ(pump->count(), 1);
    EXPECT_TRUE(ctrl->FRunning);
    EXPECT_EQ(ctrl->FCount, 0);
    EXPECT_EQ(timer().dueIn(), 300);
    EXPECT_TRUE(screen->events.empty());
    EXPECT_TRUE(window.captions.isEmpty());

    // The cursor is placed only after the switch, so the click at {7, 9} shows that the position
    // is read in the click tick and not at Start.
    screen->cursor = {7, 9};
    timer().advance(300);
    EXPECT_EQ(screen->events, (std::vector<Ev>{{Ev::Move, 0, {7, 9}},
                                               {Ev::Button, kMouseLeftDown, {7, 9}},
                                               {Ev::Button, kMouseLeftUp, {7, 9}}}));
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_EQ(window.captions, QStringList{"Huetap 2.6.4   times:1"});
    // 600 ms hold two more intervals of 300 ms, so the count goes from 1 to 3.
    timer().advance(600);
    EXPECT_EQ(ctrl->FCount, 3);
    EXPECT_EQ(window.captions.back(), "Huetap 2.6.4   times:3");
}

// A place the desktop refuses the pointer (a portal that will not move it
// there) is not clicked where the pointer rests, nor counted; the run goes on
// and clicks once the desktop moves the pointer again.
TEST_F(EngineTest, ARefusedPlaceIsNeitherClickedNorCounted) {
    ctrl->FInterval = 300;
    ctrl->FPointMode = 1;
    ctrl->FPointX = 40;
    ctrl->FPointY = 30;
    StartClicking();
    screen->movesPointer = false;
    // Three ticks of 300 ms pass while the pointer is refused. None of them may leave an event, a
    // count or a stopped run behind.
    timer().advance(900);
    EXPECT_TRUE(screen->events.empty());
    EXPECT_EQ(ctrl->FCount, 0);
    EXPECT_TRUE(ctrl->FRunning);
    screen->movesPointer = true;
    timer().advance(300);
    EXPECT_EQ(screen->events, (std::vector<Ev>{{Ev::Move, 0, {40, 30}},
                                               {Ev::Button, kMouseLeftDown, {40, 30}},
                                               {Ev::Button, kMouseLeftUp, {40, 30}}}));
    EXPECT_EQ(ctrl->FCount, 1);
}

// The wait tick still switches the job to running, but an interval of 0 leaves the timer with
// nothing due. The job then stays in the click phase until it is stopped.
TEST_F(EngineTest, ZeroIntervalSwitchesButNeverClicks) {
    ctrl->FInterval = 0;
    StartClicking();
    EXPECT_EQ(timer().dueIn(), -1);
    // The 64-bit type is needed for the shift: 2^40 ms is about 35 years of the fake timer's time,
    // beyond the range of a 32-bit int.
    timer().advance(int64_t{1} << 40);
    EXPECT_EQ(ctrl->FCount, 0);
    EXPECT_TRUE(ctrl->FRunning);
}

TEST_F(EngineTest, StopEndsTheRunAndKeepsTheRest) {
    ctrl->FInterval = 50;
    StartClicking();
    // Two intervals of 50 ms give the count of 2, which Stop must leave as it is.
    timer().advance(100);
    ctrl->Stop();
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_FALSE(timer().Enabled());
    // Stop only disables the timer; the interval stays readable. The count is set back by the next
    // Start, not by Stop.
    EXPECT_EQ(timer().Interval(), 50u);
    EXPECT_EQ(ctrl->FCount, 2);
    timer().advance(1000);
    EXPECT_EQ(ctrl->FCount, 2);
    ITimer* const first = ctrl->FTimer.get();
    ctrl->Start(&window); // the timer is reused
    EXPECT_EQ(ctrl->FTimer.get(), first);
    EXPECT_EQ(ctrl->FCount, 0);
}

// The 5000 ms run well past the 1000 ms wait. A pump count of 0 shows that the wait tick did not
// run at all after Stop, not merely that it failed to switch.
TEST_F(EngineTest, StopInTheWaitPhaseKeepsTheJobIdle) {
    ctrl->Start(&window);
    ctrl->Stop();
    timer().advance(5000);
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_EQ(pump->count(), 0);
}

struct PointRow {
    const char* name;
    uint8_t mode;
    bool partScreen = false;
    ScreenPoint expected; // x -1: no click
    int pumps;            // in the click tick
};

using PointModes = EngineTable<PointRow>;

// One click tick per row, after the wait tick in StartClicking. The pumps are counted as a
// difference because the wait tick has pumped already. No search colour is set, so the colour rows
// rely on the job's default matching the black squares.
TEST_P(PointModes, ClickWhereTheModeSays) {
    const PointRow& c = GetParam();
    screen->fillRect(10, 10, 3, 3, 0); // black, the first on the whole screen
    screen->fillRect(40, 30, 3, 3, 0); // black, the first inside the scope
    ctrl->FPointMode = c.mode;
    ctrl->FPartScreen = c.partScreen;
    // The scope excludes the square at (10, 10) and holds the one at (40, 30), so a search that
    // ignored FPartScreen would end at the wrong square.
    ctrl->FScopeLeft = 30;
    ctrl->FScopeTop = 25;
    ctrl->FScopeRight = 600;
    ctrl->FScopeBottom = 450;
    ctrl->FPointX = 300;
    ctrl->FPointY = 200;
    ctrl->FImageData = BmpBase64(3, 3, 0);
    screen->cursor = {1, 2};
    StartClicking();
    const int before = pump->count();
    // The posted step runs inside the click tick's first pump and moves the cursor from {1, 2} to
    // {21, 22}. The cursor row expects {21, 22}, so the position has to be read after that pump.
    pump->post([&] { screen->cursor = {21, 22}; });
    timer().fire();
    EXPECT_EQ(pump->count() - before, c.pumps);
    if (c.expected.x == -1) {
        EXPECT_TRUE(screen->events.empty());
        EXPECT_EQ(ctrl->FCount, 0);
        return;
    }
    ASSERT_FALSE(screen->events.empty());
    EXPECT_EQ(screen->events.front(), (Ev{Ev::Move, 0, c.expected}));
    EXPECT_EQ(ctrl->FCount, 1);
}

// A colour match is clicked at the pixel found, an image match at the middle of the image: the 3 x
// 3 image found at (10, 10) is clicked at 10 + 3 / 2 = 11 in both directions. An unknown mode
// pumps once and does nothing else.
const PointRow kPointRows[] = {
    {.name = "cursor_after_the_pump", .mode = 0, .expected = {21, 22}, .pumps = 1},
    {.name = "fixed_point", .mode = 1, .expected = {300, 200}, .pumps = 2},
    {.name = "colour_whole_screen", .mode = 2, .expected = {10, 10}, .pumps = 1},
    {.name = "colour_scope", .mode = 2, .partScreen = true, .expected = {40, 30}, .pumps = 1},
    {.name = "image_whole_screen", .mode = 3, .expected = {11, 11}, .pumps = 1},
    {.name = "image_scope", .mode = 3, .partScreen = true, .expected = {41, 31}, .pumps = 1},
    {.name = "unknown_mode_4", .mode = 4, .expected = {-1, -1}, .pumps = 1},
    {.name = "unknown_mode_255", .mode = 255, .expected = {-1, -1}, .pumps = 1},
};
// kRowName makes the row's name part of the test's name, so names must be unique in a table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PointModes, ::testing::ValuesIn(kPointRows), kRowName);

struct AbsentRow {
    const char* name;
    uint8_t mode;
};

using AbsentTarget = EngineTable<AbsentRow>;

// The desktop is plain white, so neither the colour nor the green image is on it. A tick that
// searches in vain pumps once more than one that finds its target.
TEST_P(AbsentTarget, PumpsTwiceAndEndsTheTick) {
    ctrl->FPointMode = GetParam().mode;
    ctrl->FImageData = BmpBase64(2, 2, 0x00FF00);
    StartClicking();
    const int before = pump->count();
    timer().fire();
    EXPECT_EQ(pump->count() - before, 2);
    EXPECT_TRUE(screen->events.empty());
}

const AbsentRow kAbsentRows[] = {{.name = "colour", .mode = 2}, {.name = "image", .mode = 3}};
INSTANTIATE_TEST_SUITE_P(Rows, AbsentTarget, ::testing::ValuesIn(kAbsentRows), kRowName);

TEST_F(EngineTest, ImageModeWithoutImageDataEndsAtOnceWithoutPump) {
    ctrl->FPointMode = 3;
    StartClicking();
    const int before = pump->count();
    pump->post([] {});
    timer().fire();
    EXPECT_EQ(pump->count() - before, 1); // the first pump only
    // The screen is not even captured: a missing image ends the tick before the search.
    EXPECT_EQ(screen->captureCount, 0);
    EXPECT_TRUE(screen->events.empty());
}

// The second tick checks that the failed load does not turn into a match later either, for example
// as an empty image that fits everywhere.
TEST_F(EngineTest, ImageThatFailedToLoadIsNoTarget) {
    ctrl->FPointMode = 3;
    ctrl->FImageData = "QUJD"; // decodes, but to no BMP: an empty image
    StartClicking();
    timer().fire();
    timer().fire();
    EXPECT_TRUE(screen->events.empty());
    EXPECT_EQ(ctrl->FCount, 0);
}

TEST_F(EngineTest, WholeScreenSizeIsReadAtEveryTick) {
    ctrl->FPointMode = 2;
    StartClicking();
    // The desktop grows from 640 x 480 after the wait tick. The pixel at (700, 550) can be found
    // only if the click tick reads the size anew.
    screen->resize(800, 600, 0xFFFFFF);
    screen->setPixel(700, 550, 0); // beyond the size of the last tick
    timer().fire();
    ASSERT_FALSE(screen->events.empty());
    EXPECT_EQ(screen->events.front().at, (ScreenPoint{700, 550}));
}

constexpr uint32_t LD = kMouseLeftDown, LU = kMouseLeftUp;
constexpr uint32_t RD = kMouseRightDown, RU = kMouseRightUp;
constexpr uint32_t MD = kMouseMiddleDown, MU = kMouseMiddleUp;

// `flags` holds the button events in the order they are expected; an empty list means that nothing
// is sent.
struct ButtonRow {
    const char* name;
    uint8_t button, action;
    std::vector<uint32_t> flags;
};

using ButtonsAndActions = EngineTable<ButtonRow>;

// ButtonFlags leaves out the pointer move, while the loop below checks the place of every event,
// the move included. The count is 1 for the unknown button and action too, although they send
// nothing.
TEST_P(ButtonsAndActions, SendTheirEventsAtThePoint) {
    const ButtonRow& c = GetParam();
    ctrl->FPointMode = 1;
    ctrl->FPointX = 11;
    ctrl->FPointY = 12;
    ctrl->FButton = c.button;
    ctrl->FAction = c.action;
    StartClicking();
    timer().fire();
    EXPECT_EQ(ButtonFlags(), c.flags);
    for (const auto& e : screen->events)
        EXPECT_EQ(e.at, (ScreenPoint{11, 12}));
    EXPECT_EQ(ctrl->FCount, 1); // every action counts as one click
}

const ButtonRow kButtonRows[] = {
    {.name = "left_click", .button = 0, .action = 0, .flags = {LD, LU}},
    {.name = "left_double", .button = 0, .action = 1, .flags = {LD, LU, LD, LU}},
    {.name = "left_down", .button = 0, .action = 2, .flags = {LD}},
    {.name = "left_up", .button = 0, .action = 3, .flags = {LU}},
    {.name = "right_click", .button = 1, .action = 0, .flags = {RD, RU}},
    {.name = "right_double", .button = 1, .action = 1, .flags = {RD, RU, RD, RU}},
    {.name = "right_down", .button = 1, .action = 2, .flags = {RD}},
    {.name = "right_up", .button = 1, .action = 3, .flags = {RU}},
    {.name = "middle_click", .button = 2, .action = 0, .flags = {MD, MU}},
    {.name = "middle_double", .button = 2, .action = 1, .flags = {MD, MU, MD, MU}},
    {.name = "middle_down", .button = 2, .action = 2, .flags = {MD}},
    {.name = "middle_up", .button = 2, .action = 3, .flags = {MU}},
    {.name = "unknown_button_sends_nothing", .button = 3, .action = 0, .flags = {}},
    {.name = "unknown_action_sends_nothing", .button = 0, .action = 4, .flags = {}},
};
INSTANTIATE_TEST_SUITE_P(Rows, ButtonsAndActions, ::testing::ValuesIn(kButtonRows), kRowName);

// kSaved is where the cursor rests before the click and kAt is the fixed point that is clicked, so
// the events tell a return from a stay.
const ScreenPoint kAt{11, 12}, kSaved{5, 6};
const Ev kMove{Ev::Move, 0, kAt}, kBack{Ev::Move, 0, kSaved};

struct AfterClickRow {
    const char* name;
    uint8_t pointMode, afterClick, button = 0;
    std::vector<Ev> events;
};

using AfterClickActions = EngineTable<AfterClickRow>;

// The whole event list is compared, so the order of move, click and return matters, and an extra
// event fails the row.
TEST_P(AfterClickActions, FollowTheClick) {
    const AfterClickRow& c = GetParam();
    ctrl->FPointMode = c.pointMode;
    ctrl->FPointX = kAt.x;
    ctrl->FPointY = kAt.y;
    ctrl->FAfterClick = c.afterClick;
    ctrl->FButton = c.button;
    screen->cursor = kSaved;
    StartClicking();
    timer().fire();
    EXPECT_EQ(screen->events, c.events);
}

// The click that follows the return is a left click whatever the job's button: the row with button
// 1 sends 8 and 16 at the point, then 2 and 4 at the saved place. In cursor mode the last row
// expects neither a move back nor a second click.
const AfterClickRow kAfterClickRows[] = {
    {.name = "nothing",
     .pointMode = 1,
     .afterClick = 0,
     .events = {kMove, {Ev::Button, 2, kAt}, {Ev::Button, 4, kAt}}},
    {.name = "back_to_the_cursor",
     .pointMode = 1,
     .afterClick = 1,
     .events = {kMove, {Ev::Button, 2, kAt}, {Ev::Button, 4, kAt}, kBack}},
    {.name = "back_and_left_click_there",
     .pointMode = 1,
     .afterClick = 2,
     .button = 1,
     .events = {kMove,
                {Ev::Button, 8, kAt},
                {Ev::Button, 16, kAt},
                kBack,
                {Ev::Button, 2, kSaved},
                {Ev::Button, 4, kSaved}}},
    {.name = "unknown_action_does_nothing",
     .pointMode = 1,
     .afterClick = 3,
     .events = {kMove, {Ev::Button, 2, kAt}, {Ev::Button, 4, kAt}}},
    {.name = "at_the_cursor_back_is_in_place",
     .pointMode = 0,
     .afterClick = 2,
     .events = {{Ev::Move, 0, kSaved}, {Ev::Button, 2, kSaved}, {Ev::Button, 4, kSaved}}},
};
INSTANTIATE_TEST_SUITE_P(Rows, AfterClickActions, ::testing::ValuesIn(kAfterClickRows), kRowName);

struct LimitRow {
    const char* name;
    int32_t limit;
    int32_t clicks;
};

using ClickLimit = EngineTable<LimitRow>;

// With a limit of 3, the first advance of 20 ms gives two clicks and no stop; the next 10 ms bring
// the third click and the stop in the same tick. With one click the first advance is 0 ms.
TEST_P(ClickLimit, EndsTheRunInTheTickThatReachesIt) {
    const LimitRow& c = GetParam();
    ctrl->FStopMode = 1;
    ctrl->FStopTimes = c.limit;
    ctrl->FInterval = 10;
    StartClicking();
    timer().advance(10 * (c.clicks - 1));
    EXPECT_EQ(window.stops, 0);
    timer().advance(10);
    EXPECT_EQ(ctrl->FCount, c.clicks);
    EXPECT_EQ(window.stops, 1);
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_FALSE(timer().Enabled());
    // The count is shown before the window is asked to stop, because the window's stop puts back
    // the idle caption. In the other order the caption would stay at the count.
    EXPECT_EQ(window.captions.mid(window.captions.size() - 2),
              (QStringList{QString("Huetap 2.6.4   times:%1").arg(c.clicks), kIdleCaption}));
    timer().advance(1000);
    EXPECT_EQ(ctrl->FCount, c.clicks);
}

// The limit is compared after the click, so 0 and -5 still let one click through, and a count
// already above the limit ends the run as well.
const LimitRow kLimitRows[] = {
    {.name = "one", .limit = 1, .clicks = 1},
    {.name = "zero_stops_after_the_first", .limit = 0, .clicks = 1},
    {.name = "negative_stops_after_the_first", .limit = -5, .clicks = 1},
    {.name = "three", .limit = 3, .clicks = 3},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClickLimit, ::testing::ValuesIn(kLimitRows), kRowName);

// The first fire is the wait tick, the second the click that reaches the limit. With no window to
// ask, the job has to stop itself.
TEST_F(EngineTest, WithoutWindowTheLimitOnlyStops) {
    ctrl->FStopMode = 1;
    ctrl->FStopTimes = 1;
    ctrl->Start(nullptr);
    timer().fire();
    timer().fire();
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_FALSE(ctrl->FRunning);
    EXPECT_FALSE(timer().Enabled());
    EXPECT_TRUE(window.captions.isEmpty());
}

// FStopTimes is 1, yet 50 ms at an interval of 10 ms give five clicks: the limit counts only in
// stop mode 1.
TEST_F(EngineTest, StopModeOtherThanOneNeverStops) {
    ctrl->FStopMode = 2;
    ctrl->FStopTimes = 1;
    ctrl->FInterval = 10;
    StartClicking();
    timer().advance(50);
    EXPECT_EQ(ctrl->FCount, 5);
    EXPECT_TRUE(ctrl->FRunning);
}

// With random intervals a click may re-arm the timer with a new draw, but a tick without a target
// must not. Otherwise the wait for a colour would keep changing its own rhythm.
TEST_F(EngineTest, AbsentColourForManyTicksChangesNothing) {
    ctrl->FPointMode = 2;
    ctrl->FIntervalMode = 1;
    ctrl->FRandMin = 100;
    ctrl->FRandMax = 5000;
    screen->setPixel(3, 4, 0);
    StartClicking();
    timer().fire();
    ASSERT_EQ(ctrl->FCount, 1);
    screen->setPixel(3, 4, 0xFFFFFF);
    // The snapshots are taken after the first click, which may itself have changed the caption,
    // the interval and the restart count.
    const QStringList captions = window.captions;
    const uint32_t interval = timer().Interval();
    const int restarts = timer().restarts();
    // A draw takes its seed from this clock and would change it, so finding 777 again after 200
    // ticks shows that none was made.
    screen->setClockSeed(777);
    for (int i = 0; i < 200; ++i)
        timer().fire();
    EXPECT_EQ(ctrl->FCount, 1);
    EXPECT_EQ(window.captions, captions);
    EXPECT_EQ(timer().Interval(), interval);
    EXPECT_EQ(timer().restarts(), restarts);
    EXPECT_EQ(screen->clockSeed(), 777u); // no draw took a seed
    EXPECT_EQ(ButtonFlags().size(), 2u);

    // The long absence leaves the job able to click: the first tick after the colour returns
    // counts on from 1 to 2.
    screen->setPixel(3, 4, 0);
    timer().fire();
    EXPECT_EQ(ctrl->FCount, 2);
    EXPECT_EQ(window.captions.back(), "Huetap 2.6.4   times:2");
}

} // namespace
} // namespace huetap

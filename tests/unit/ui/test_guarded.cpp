// Exceptions stop at the guard of every kind of handler the program wires
// (button, timer, hotkey, key preview, overlay callback): the handler ends
// where it threw, nothing reaches Qt or the caller, and the next event is
// handled as usual. First each kind of connection on a probe, then the
// program's own handlers on a desktop and timers that throw.

#include "support/FrameTestApp.h"

#include "common/Guarded.h"
#include "engine/fake/FakePump.h"
#include "engine/fake/FakeTimer.h"
#include "support/Overlay.h"
#include "ui/KeyPreview.h"
#include "ui/TImage.h"
#include "ui/uMain2.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace huetap::test {
namespace {

// Counts its calls; every call throws.
class Probe : public QObject {
public:
    int calls = 0;
    // Each handler below has the parameters of one kind of connection, and all of them end in
    // fail().
    void onEvent() { fail(); }
    void onHotKey(int32_t, uint32_t, uint32_t) { fail(); }
    void onKey(QObject*, QChar&) { fail(); }
    void onMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t, int32_t) { fail(); }

private:
    void fail() {
        // Counted before the throw, so that a call which fails still shows in the count.
        ++calls;
        throw std::runtime_error("handler failed");
    }
};

// The sources of events, one of each kind.
struct Rig {
    // Declared first and so destroyed last: the desktop outlives the window and the timer. The
    // window in turn must come before its two children, which take its address as they are made
    // and are deleted with it.
    FakeDesktopScope fake;
    QWidget window;
    QPushButton* button = new QPushButton(&window);
    TImage* image = new TImage(&window);
    QTimer timer;
};

void pressOnImage(Rig& rig) {
    // The point 2,2 lies inside the 20 by 20 picture that the test sets beforehand.
    QTest::mousePress(rig.image, Qt::LeftButton, {}, {2, 2});
}

struct KindRow {
    const char* name;
    // wire runs once and deliver once for each event, so deliver must be repeatable without wiring
    // again.
    std::function<void(Rig&, Probe&)> wire;
    std::function<void(Rig&)> deliver;
};

// googletest finds this by the row's type and prints the name for a failing row; otherwise it
// would dump the struct's bytes.
void PrintTo(const KindRow& row, std::ostream* os) {
    *os << row.name;
}

const KindRow kKinds[] = {
    {.name = "button",
     .wire =
         [](Rig& rig, Probe& probe) {
             QObject::connect(rig.button, &QPushButton::clicked, &probe,
                              guarded(&probe, &Probe::onEvent));
         },
     .deliver = [](Rig& rig) { QTest::mouseClick(rig.button, Qt::LeftButton); }},
    {.name = "timer",
     .wire =
         [](Rig& rig, Probe& probe) {
             // The timer is never started, so the count rises only when deliver raises the signal.
             QObject::connect(&rig.timer, &QTimer::timeout, &probe,
                              guarded(&probe, &Probe::onEvent));
         },
     // The tick as the event loop delivers it, without waiting for it.
     .deliver = [](Rig& rig) { ASSERT_TRUE(QMetaObject::invokeMethod(&rig.timer, "timeout")); }},
    {.name = "hotkey",
     .wire =
         [](Rig& rig, Probe& probe) {
             rig.fake->setHotKeyHandler(guarded(&probe, &Probe::onHotKey));
             // The press below is given modifiers and key, not the 7, so those two must match the
             // ones registered here.
             rig.fake->registerHotKey(7, kModControl, kKeyF1);
         },
     .deliver = [](Rig& rig) { ASSERT_TRUE(rig.fake->pressHotKey(kModControl, kKeyF1)); }},
    {.name = "key_preview",
     .wire = [](Rig& rig,
                Probe& probe) { new TKeyPreview(&rig.window, guarded(&probe, &Probe::onKey)); },
     .deliver = [](Rig& rig) { QTest::keyClick(&rig.window, Qt::Key_A); }},
    {.name = "overlay_callback",
     .wire = [](Rig& rig,
                Probe& probe) { rig.image->OnMouseDown = guarded(&probe, &Probe::onMouseDown); },
     .deliver = [](Rig& rig) { pressOnImage(rig); }},
};

class GuardedKind : public ::testing::TestWithParam<KindRow> {};

TEST_P(GuardedKind, AThrowEndsTheHandlerAndTheNextEventIsHandled) {
    Rig rig;
    // Needed by the overlay row, whose press has to land on the picture.
    rig.image->setPicture(QImage(20, 20, QImage::Format_RGB32));
    rig.window.show();
    // Made after the rig, so it goes first; Qt then drops the button and timer connections, for
    // which it is the context object.
    Probe probe;
    GetParam().wire(rig, probe);
    EXPECT_NO_THROW(GetParam().deliver(rig));
    EXPECT_EQ(probe.calls, 1);
    // The second event shows that the guard took nothing apart: the handler is still wired and
    // runs again.
    EXPECT_NO_THROW(GetParam().deliver(rig));
    EXPECT_EQ(probe.calls, 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GuardedKind, ::testing::ValuesIn(kKinds),
                         [](const auto& row) { return std::string(row.param.name); });

// A desktop that fails the calls a test names.
class FailingDesktop : public FakeDesktop {
public:
    // Both flags start out false, so the form is built and shown on a working desktop, and a test
    // turns on a failure just for the step it is about.
    bool failCursor = false;
    bool failSleep = false;

    bool cursorPos(ScreenPoint& p) override {
        if (failCursor)
            throw std::runtime_error("no cursor");
        return FakeDesktop::cursorPos(p);
    }
    void sleepMs(int32_t ms) override {
        if (failSleep)
            throw std::runtime_error("no sleep");
        FakeDesktop::sleepMs(ms);
    }
};

class GuardedProgram : public ::testing::Test {
protected:
    GuardedProgram() {
        // The fakes are members, so they are already in place when this body runs and the form is
        // built on them.
        ReadScreenSize();
        form = std::make_unique<TMainForm>();
        form->show();
    }
    // Timers that cannot be made: START fails inside the runner.
    static void failTimers() {
        // The throw comes when a timer is asked for, not here, so it happens inside the handler
        // that starts the job.
        setTimerFactory([]() -> std::unique_ptr<ITimer> { throw std::runtime_error("no timer"); });
    }
    static void fakeTimers() {
        setTimerFactory([] { return std::make_unique<FakeTimer>(); });
    }

    // These three must stay above form: members are destroyed in reverse order, so the form goes
    // while the fakes are still there.
    FakeTimerScope timers;
    FakeDesktopScopeOf<FailingDesktop> fake;
    FakePumpScope pump;
    std::unique_ptr<TMainForm> form;
};

TEST_F(GuardedProgram, FailedStartButtonLeavesAWindowThatStopsAndStartsAgain) {
    failTimers();
    EXPECT_NO_THROW(form->btnStart->click());
    // The failed start leaves no timer behind, so the stop that follows has to cope without one.
    EXPECT_EQ(form->FCtrl->FTimer, nullptr);
    fakeTimers();
    form->btnStop->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->btnStart->isEnabled());
    form->btnStart->click();
    EXPECT_TRUE(form->btnStop->isEnabled());
    EXPECT_NE(form->FCtrl->FTimer, nullptr);
}

TEST_F(GuardedProgram, FailedStartHotKeyLeavesHotKeysWorking) {
    failTimers();
    EXPECT_TRUE(fake->pressHotKey(kModControl, kKeyF1 + 1)); // Ctrl+F2 starts
    EXPECT_EQ(form->FCtrl->FTimer, nullptr);
    fakeTimers();
    // Stops a job that never got its timer; START must be enabled again before the next press.
    EXPECT_TRUE(fake->pressHotKey(kModControl, kKeyF1 + 2)); // Ctrl+F3 stops
    EXPECT_TRUE(form->btnStart->isEnabled());
    EXPECT_TRUE(fake->pressHotKey(kModControl, kKeyF1 + 1));
    EXPECT_NE(form->FCtrl->FTimer, nullptr);
}

TEST_F(GuardedProgram, FailedPickUpTickIsDroppedAndTheNextTickReadsTheColour) {
    TfrmDefine* frame = form->frmDefine;
    fake->setPixel(0, 0, 0x00FFFFFF);
    QTest::mouseClick(frame->btnCaptureColor, Qt::LeftButton);
    fake->failCursor = true;
    // Raises the signal instead of calling the slot, so the tick passes through the program's own
    // guarded connection. A direct call would let the exception out into the test.
    ASSERT_TRUE(QMetaObject::invokeMethod(frame->timerSetPoint, "timeout"));
    // Still the text from creation: the tick threw before it had a colour to show.
    EXPECT_EQ(frame->edColor->text(), "clBlack");
    fake->failCursor = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(frame->timerSetPoint, "timeout"));
    EXPECT_EQ(frame->edColor->text(), "clWhite");
}

TEST_F(GuardedProgram, FailedCaptureScopeShowsTheWindowAgain) {
    fake->failSleep = true;
    // The sleep throws partway through the button's handler. Even though the handler is cut short
    // there, the form must be visible afterwards and no overlay may be left open.
    EXPECT_NO_THROW(form->frmDefine->Button1->click());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(OpenOverlay(), nullptr);
}

} // namespace
} // namespace huetap::test

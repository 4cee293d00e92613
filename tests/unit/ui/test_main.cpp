// The main window's run control on the fake desktop, with a hand-driven timer
// and message pump: START/STOP states, hotkey rules, the refused START, the
// close sequence, the button letters.
#include "Product.h"
#include "engine/fake/FakePump.h"
#include "engine/fake/FakeTimer.h"
#include "engine/uObject.h"
#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "search/IntText.h"
#include "support/FrameTestApp.h"
#include "ui/AppIcon.h"
#include "ui/TUpDown.h"
#include "ui/uFRMDefine.h"
#include "ui/uMain2.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace huetap;

namespace {

const QString kIdle = "Huetap 2.6.4";
// The title from START up to the first click; from then on it ends in a count, as in "times:1".
const QString kRunning = "Huetap 2.6.4  running..";
// Function key codes follow one another, so F2 is one above F1 and F5 four above it.
constexpr uint32_t kF2 = kKeyF1 + 1, kF3 = kKeyF1 + 2, kF5 = kKeyF1 + 4;

// A window of ours that is up when something happens.
enum class Up { Nothing, Overlay, Dialog };

class MainFormTest : public ::testing::Test {
protected:
    // The fakes declared further down are already in place here, because members are constructed
    // before the body runs. The form needs them: it registers its hotkeys on the fake desktop
    // while it is being built.
    MainFormTest() {
        ReadScreenSize();
        form = std::make_unique<TMainForm>();
        form->show();
        // A borrowed pointer into the form. A test that replaces the form must fetch it again, or
        // it points into the destroyed one.
        frame = form->frmDefine;
    }

    FakeTimer& timer() { return static_cast<FakeTimer&>(*form->FCtrl->FTimer); }
    bool radiosEnabled() const {
        for (auto* r : frame->findChildren<QRadioButton*>())
            if (!r->isEnabled())
                return false;
        return true;
    }
    void expectIdle() const {
        EXPECT_EQ(form->windowTitle(), kIdle);
        EXPECT_TRUE(form->btnStart->isEnabled());
        EXPECT_FALSE(form->btnStop->isEnabled());
        EXPECT_TRUE(frame->plMain->isEnabled());
        EXPECT_TRUE(radiosEnabled());
    }
    void expectRunning() const {
        EXPECT_FALSE(form->btnStart->isEnabled());
        EXPECT_TRUE(form->btnStop->isEnabled());
        EXPECT_FALSE(frame->plMain->isEnabled());
        for (auto* r : frame->findChildren<QRadioButton*>())
            EXPECT_FALSE(r->isEnabled());
    }
    // Runs `act` while the scope overlay or the About dialog is up (given to
    // it), or at once with null; the overlay or dialog is closed after it.
    void WhileUp(Up up, const std::function<void(QWidget*)>& act) {
        if (up == Up::Nothing) {
            act(nullptr);
            return;
        }
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            EXPECT_NE(modal, nullptr);
            if (!modal)
                return;
            act(modal);
            modal->close();
        });
        if (up == Up::Overlay)
            frame->Button1Click();
        else
            form->m1->trigger();
    }
    // Starts a run with a 1-second interval and lets it reach the click phase.
    void startClicking() {
        frame->edIntSecond->setText("1");
        form->btnStart->click();
        timer().fire();
        ASSERT_TRUE(form->FCtrl->FRunning);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // form goes while the timer, desktop and pump fakes it uses still exist.
    FakeTimerScope timers;
    // The whole screen starts as 0xFFFFFF. Tests of a run set one pixel to 0x000000, which leaves
    // a single place for the click to go.
    FakeDesktopScope fake{800, 600, 0xFFFFFFu};
    FakeDesktop* screen = fake.get();
    FakePumpScope pumpScope;
    FakePump* pump = pumpScope.get();
    std::unique_ptr<TMainForm> form;
    TfrmDefine* frame = nullptr;
};

TEST_F(MainFormTest, StartsIdleWithTenSecondsAndCtrlF2F3) {
    expectIdle();
    EXPECT_TRUE(frame->btnCaptureColor->isEnabled());
    EXPECT_EQ(frame->edIntSecond->text(), "10");
    EXPECT_EQ(frame->UpDown3->position(), 10);
    ASSERT_EQ(screen->hotKeys.size(), 2u);
    // Looked up with at(), which throws for a key that is not there, where operator[] would add an
    // empty entry.
    EXPECT_EQ(screen->hotKeys.at(AtomStart).vk, kF2);
    EXPECT_EQ(screen->hotKeys.at(AtomStop).vk, kF3);
    EXPECT_EQ(screen->hotKeys.at(AtomStart).modifiers, kModControl);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainFormTest, StartHidesAndRunsStopBringsTheWindowBack) {
    screen->setPixel(30, 40, 0x000000);
    // The pointer starts away from the black pixel, so finding it at 30,40 after the click shows
    // that the run moved it.
    screen->cursor = {5, 5};
    form->btnStart->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), kRunning);
    expectRunning();
    // The ten seconds of the default boxes, held in milliseconds: 10 * 1000.
    EXPECT_EQ(form->FCtrl->FInterval, 10000);

    timer().fire(); // the wait tick switches
    EXPECT_EQ(form->windowTitle(), kRunning);
    timer().fire(); // the first click
    EXPECT_EQ(form->windowTitle(), "Huetap 2.6.4   times:1");
    EXPECT_EQ(screen->cursor, (ScreenPoint{30, 40}));

    form->btnStop->click();
    EXPECT_TRUE(form->isVisible());
    expectIdle();
    EXPECT_FALSE(timer().Enabled());
}

// The window shown from the tray during a run: the colour inside it (the
// swatch, say) is not searched; the first one outside is clicked. Hidden
// again, the window's place is searched as any other.
TEST_F(MainFormTest, ARunNeverClicksTheProgramsOwnWindows) {
    startClicking();
    form->WMTrayNotify(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(form->isVisible());
    const QRect window = form->frameGeometry() & QRect(0, 0, 800, 600);
    const ScreenPoint inside{window.left() + 1, window.top() + 1};
    const ScreenPoint after{window.right() + 5, window.top() + 1}; // the same row
    ASSERT_LT(after.x, screen->screenWidth());
    screen->setPixel(inside.x, inside.y, 0x000000);
    screen->setPixel(window.center().x(), window.center().y(), 0x000000);
    screen->setPixel(after.x, after.y, 0x000000);
    timer().fire();
    EXPECT_EQ(screen->cursor, after);
    EXPECT_EQ(form->FCtrl->FCount, 1);

    form->WMTrayNotify(QSystemTrayIcon::Trigger);
    ASSERT_FALSE(form->isVisible());
    timer().fire();
    EXPECT_EQ(screen->cursor, inside);

    // The scope overlay covers the screen: nothing of the screen is searched.
    WhileUp(Up::Overlay, [&](QWidget*) {
        timer().fire();
        EXPECT_EQ(form->FCtrl->FCount, 2);
    });
}

// Each window of ours that stops showing is told to the desktop (whose
// pictures may lag behind the screen): the window at a run's start and from
// the tray, not a control inside it.
TEST_F(MainFormTest, TheDesktopHearsOfEachWindowThatHides) {
    const int before = screen->hides;
    frame->plMain->hide();
    EXPECT_EQ(screen->hides, before);
    frame->plMain->show();
    startClicking();
    EXPECT_EQ(screen->hides, before + 1);
    form->WMTrayNotify(QSystemTrayIcon::Trigger);
    EXPECT_EQ(screen->hides, before + 1);
    form->WMTrayNotify(QSystemTrayIcon::Trigger);
    EXPECT_EQ(screen->hides, before + 2);
}

TEST_F(MainFormTest, ClickLimitEndsTheRunAndRestoresTheWindow) {
    screen->setPixel(1, 1, 0x000000);
    frame->rbStopClick->setChecked(true);
    frame->edStopTimes->setText("2");
    // This uses up the wait tick, so the two fires that follow are clicks one and two. After the
    // first the window is still hidden; the second reaches the limit and ends the run without
    // STOP.
    startClicking();
    timer().fire();
    EXPECT_FALSE(form->isVisible());
    timer().fire();
    EXPECT_TRUE(form->isVisible());
    expectIdle();
    EXPECT_EQ(form->FCtrl->FCount, 2);
}

// The state of the run at the moment the hotkey arrives.
enum class Phase { Idle, Waiting, Clicking };

struct HotKeyRow {
    const char* name;
    uint32_t modifiers, vk;
    Phase phase;
    bool runsAfter, visibleAfter;
    Up up = Up::Nothing;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base beside the one from MainFormTest.
class HotKeyRules : public MainFormTest, public ::testing::WithParamInterface<HotKeyRow> {};

TEST_P(HotKeyRules, ActOnlyWhereTheyShould) {
    const HotKeyRow& c = GetParam();
    form->hide();
    if (c.phase != Phase::Idle)
        form->StartClick();
    if (c.phase == Phase::Waiting)
        timer().advance(500);
    if (c.phase == Phase::Clicking)
        timer().fire();
    bool checked = false;
    WhileUp(c.up, [&](QWidget* up) {
        form->WMHotKey(c.modifiers, c.vk);
        QCoreApplication::processEvents();
        checked = true;
        const bool runs = form->FCtrl->FTimer && timer().Enabled();
        EXPECT_EQ(runs, c.runsAfter);
        EXPECT_EQ(form->isVisible(), c.visibleAfter);
        if (c.phase == Phase::Waiting) { // restarted: a whole second to the next wait tick
            EXPECT_EQ(timer().dueIn(), 1000);
        }
        if (c.phase == Phase::Clicking) {
            EXPECT_EQ(form->FCtrl->FRunning, c.runsAfter);
        }
        if (up) { // never hidden behind the main window
            EXPECT_TRUE(up->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), up);
            if (form->isVisible()) {
                EXPECT_EQ(QApplication::activeWindow(), up);
            }
        }
    });
    EXPECT_TRUE(checked);
}

const HotKeyRow kHotKeyRows[] = {
    {.name = "CtrlF2_idle_starts",
     .modifiers = kModControl,
     .vk = kF2,
     .phase = Phase::Idle,
     .runsAfter = true,
     .visibleAfter = false},
    {.name = "CtrlF2_while_waiting_restarts",
     .modifiers = kModControl,
     .vk = kF2,
     .phase = Phase::Waiting,
     .runsAfter = true,
     .visibleAfter = false},
    {.name = "CtrlF2_while_clicking_does_nothing",
     .modifiers = kModControl,
     .vk = kF2,
     .phase = Phase::Clicking,
     .runsAfter = true,
     .visibleAfter = false},
    {.name = "CtrlF3_while_clicking_stops",
     .modifiers = kModControl,
     .vk = kF3,
     .phase = Phase::Clicking,
     .runsAfter = false,
     .visibleAfter = true},
    {.name = "CtrlF3_idle_shows_the_window",
     .modifiers = kModControl,
     .vk = kF3,
     .phase = Phase::Idle,
     .runsAfter = false,
     .visibleAfter = true},
    {.name = "CtrlShiftF2_does_nothing",
     .modifiers = kModControl | kModShift,
     .vk = kF2,
     .phase = Phase::Idle,
     .runsAfter = false,
     .visibleAfter = false},
    {.name = "F2_alone_does_nothing",
     .modifiers = 0,
     .vk = kF2,
     .phase = Phase::Idle,
     .runsAfter = false,
     .visibleAfter = false},
    {.name = "CtrlF2_with_the_overlay_up_does_nothing",
     .modifiers = kModControl,
     .vk = kF2,
     .phase = Phase::Idle,
     .runsAfter = false,
     .visibleAfter = false,
     .up = Up::Overlay},
    {.name = "CtrlF3_with_the_overlay_up_stops_behind_it",
     .modifiers = kModControl,
     .vk = kF3,
     .phase = Phase::Clicking,
     .runsAfter = false,
     .visibleAfter = false,
     .up = Up::Overlay},
    {.name = "CtrlF2_with_About_up_starts",
     .modifiers = kModControl,
     .vk = kF2,
     .phase = Phase::Idle,
     .runsAfter = true,
     .visibleAfter = false,
     .up = Up::Dialog},
    {.name = "CtrlF3_with_About_up_shows_the_window_under_About",
     .modifiers = kModControl,
     .vk = kF3,
     .phase = Phase::Clicking,
     .runsAfter = false,
     .visibleAfter = true,
     .up = Up::Dialog},
};
// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, HotKeyRules, ::testing::ValuesIn(kHotKeyRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainFormTest, ChangedHotKeysReRegisterAndTheSameKeyServesBoth) {
    for (QComboBox* box : {frame->cbHKStart, frame->cbHKStop}) {
        // The boxes count from F1 at index 0, so index 4 is F5.
        box->setCurrentIndex(4);
        // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the
        // signal is sent by hand. Without it the form would not learn of the change and the old
        // keys would stay registered.
        emit box->activated(4);
    }
    // Both old combinations must be gone, not merely joined by the new one.
    EXPECT_FALSE(screen->pressHotKey(kModControl, kF2));
    EXPECT_FALSE(screen->pressHotKey(kModControl, kF3));
    form->hide();
    // With one key for both, the state decides: the press starts when idle and stops while
    // clicking. The tick between the two presses matters, because a start key pressed during the
    // wait restarts it.
    EXPECT_TRUE(screen->pressHotKey(kModControl, kF5)); // idle: starts
    EXPECT_EQ(form->windowTitle(), kRunning);
    timer().fire();
    EXPECT_TRUE(screen->pressHotKey(kModControl, kF5)); // clicking: stops
    expectIdle();
    EXPECT_TRUE(form->isVisible());
}

// Another program holds a combination: a line under the hotkey boxes names
// it, with no box in the way, until a registration succeeds again.
TEST_F(MainFormTest, ATakenHotKeyIsNamedUnderTheBoxes) {
    EXPECT_TRUE(form->lblHotKeyTaken->isHidden());
    screen->holdHotKey(kModControl, kF2);
    screen->holdHotKey(kModControl, kF5);
    // The new form is complete before the assignment destroys the old one, so for a moment both
    // exist. From here until it is set again below, frame points into the destroyed form.
    form = std::make_unique<TMainForm>(); // Ctrl+F2 is taken from the start
    form->show();
    frame = form->frmDefine;
    QLabel* line = form->lblHotKeyTaken;
    EXPECT_FALSE(line->isHidden());
    EXPECT_TRUE(line->text().contains("Ctrl+F2")) << line->text().toStdString();
    EXPECT_FALSE(line->text().contains("Ctrl+F3")) << line->text().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(frame->GroupBox5->isAncestorOf(line));

    auto choose = [&](QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    // The steps build on one another, since the boxes keep their values and the keys held above
    // stay held. Index 1 is F2 and index 4 is F5, the two held ones; 2, 5 and 6 are F3, F6 and F7,
    // which are free. In the last step both boxes want Ctrl+F5.
    const struct Step {
        const char* what;
        int start, stop;
        QString shown; // empty: the line is hidden
    } steps[] = {
        {"both free", 5, 2, ""},
        {"the stop key taken", 5, 4, "Ctrl+F5"},
        {"both taken", 1, 4, "Ctrl+F2, Ctrl+F5"},
        {"one key for both, free", 6, 6, ""},
        {"one key for both, taken", 4, 4, "Ctrl+F5"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The two boxes change one after the other, so between these calls a mixed pair is
        // registered for a moment. Only the state after the second is compared.
        choose(frame->cbHKStart, step.start);
        choose(frame->cbHKStop, step.stop);
        EXPECT_EQ(line->isHidden(), step.shown.isEmpty());
        if (!step.shown.isEmpty()) {
            EXPECT_TRUE(line->text().endsWith(step.shown)) << line->text().toStdString();
            // The line fits in the panel as it is, and shows its whole text.
            frame->layout()->activate();
            EXPECT_LE(frame->minimumSizeHint().height(), frame->height());
            EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(line->text()));
        }
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Where no program may grab keys (Wayland), the line says where the keys are
// bound instead of calling them taken, and follows the boxes.
TEST_F(MainFormTest, WithoutKeyGrabsTheLineSaysTheCompositorBindsThem) {
    screen->keysGrabbable = false;
    session().grabsKeys = false;
    session().keysHelp = "the README shows the lines.";
    form = std::make_unique<TMainForm>();
    form->show();
    frame = form->frmDefine;
    QLabel* line = form->lblHotKeyTaken;
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(), "Bind the keys in the compositor");
    EXPECT_TRUE(line->toolTip().contains("Ctrl+F2 and Ctrl+F3")) << line->toolTip().toStdString();
    EXPECT_TRUE(line->toolTip().contains(QString::fromUtf8(kAppId)));
    EXPECT_TRUE(line->toolTip().endsWith("the README shows the lines."))
        << line->toolTip().toStdString();
    frame->cbHKStart->setCurrentIndex(6);
    emit frame->cbHKStart->activated(6);
    EXPECT_FALSE(line->isHidden());
    EXPECT_TRUE(line->toolTip().contains("Ctrl+F7 and Ctrl+F3")) << line->toolTip().toStdString();
    frame->layout()->activate();
    EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(line->text()));
}

// A desktop whose settings bind the keys (GNOME through the portal): the
// line sends the user there, not to a compositor.
TEST_F(MainFormTest, TheLineNamesWhereTheDesktopBindsKeys) {
    screen->keysGrabbable = false;
    session().grabsKeys = false;
    session().keysHelp = "the README shows the lines.";
    session().keysPlace = "in Settings, Keyboard";
    form = std::make_unique<TMainForm>();
    form->show();
    QLabel* line = form->lblHotKeyTaken;
    EXPECT_EQ(line->text(), "Bind the keys in Settings, Keyboard");
    EXPECT_TRUE(line->toolTip().startsWith("Bind Ctrl+F2 and Ctrl+F3 in Settings, Keyboard to"))
        << line->toolTip().toStdString();
    session().keysPlace = SessionRecord{}.keysPlace;
}

// Where the desktop hands out the keys itself, later (a portal's global
// shortcuts), the line follows what it gave: the D-Bus help until it gives
// any or when it refuses, nothing for the keys asked, else its own words,
// whole in the tooltip where the line has no room for them.
TEST_F(MainFormTest, KeysTheDesktopGivesLaterReachTheLine) {
    session().grabsKeys = false;
    session().keysHelp = "the README shows the lines.";
    screen->giveHotKeys({true, "Keys: Ctrl+Shift+F2 / none", "Set them in System Settings."});
    form.reset();                         // its close lets go of the desktop's handlers
    form = std::make_unique<TMainForm>(); // given before the window asks
    form->show();
    frame = form->frmDefine;
    QLabel* line = form->lblHotKeyTaken;
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(), "Keys: Ctrl+Shift+F2 / none");
    EXPECT_EQ(line->toolTip(), "Set them in System Settings.");
    const QString tooLong = "Keys: Ctrl+Alt+Shift+Meta+F12 / Ctrl+Alt+Shift+Meta+F11";
    const struct Step {
        const char* what;
        HotKeysStatus given;
        QString shown; // empty: the line is hidden; ending in an ellipsis: its start
    } steps[] = {
        {"refused", {false, "", ""}, "Bind the keys in the compositor"},
        {"as asked", {true, "", ""}, ""},
        {"changed by the user",
         {true, "Keys: Meta+F9 / Ctrl+F3", "Both."},
         "Keys: Meta+F9 / Ctrl+F3"},
        {"too long for the line",
         {true, tooLong.toStdString(), "All of it."},
         QStringLiteral("Keys: Ctrl+Alt+Shift\u2026")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        screen->giveHotKeys(step.given);
        EXPECT_EQ(line->isHidden(), step.shown.isEmpty());
        if (step.shown.isEmpty())
            continue;
        if (step.shown.endsWith(QChar(0x2026))) {
            EXPECT_TRUE(line->text().startsWith(step.shown.chopped(1)))
                << line->text().toStdString();
            EXPECT_TRUE(line->text().endsWith(QChar(0x2026)));
        } else {
            EXPECT_EQ(line->text(), step.shown);
        }
        EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(line->text()));
        if (step.given.given)
            EXPECT_EQ(line->toolTip().toStdString(), step.given.detail);
        else
            EXPECT_TRUE(line->toolTip().endsWith("the README shows the lines."));
    }
    form.reset(); // the closed window hears no more
    screen->giveHotKeys({true, "Keys: none / none", ""});
}

TEST_F(MainFormTest, BadBoxRefusesStartInViewAndNamesTheBox) {
    // One case for each way a text fails: empty, one above the largest 32-bit number 2147483647,
    // and digits followed by a letter.
    struct Case {
        // A function rather than a pointer to the box, because the frame is known only when the
        // test runs; a lambda without captures converts to this type.
        QLineEdit* (*box)(TfrmDefine*);
        const char* text;
        const char* named;
    } cases[] = {
        {[](TfrmDefine* f) { return f->edIntHour; }, "", "Hours"},
        {[](TfrmDefine* f) { return f->edSimilar; }, "2147483648", "similarity"},
        {[](TfrmDefine* f) { return f->lblRanE; }, "5s", "Upper bound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QLineEdit* box = c.box(frame);
        const QString before = box->text();
        box->setText(c.text);
        form->hide(); // as when the start hotkey comes while hidden
        form->WMHotKey(kModControl, kF2);
        EXPECT_TRUE(form->isVisible());
        expectIdle();
        // The boxes are checked before a timer is made, so a refused START leaves none behind.
        EXPECT_EQ(form->FCtrl->FTimer, nullptr);
        EXPECT_EQ(form->focusWidget(), box);
        ASSERT_NE(form->PanelMessage(), nullptr);
        EXPECT_TRUE(form->PanelMessage()->text().contains(c.named));
        // Without this the next case would have two bad boxes, and START names the first in its
        // order: an hour box left empty would hide the similarity case.
        box->setText(before);
    }
}

// The numeric boxes in the order START checks them and the job reads them,
// with a word of each box's name and whether it holds a 64-bit number.
struct BoxRow {
    const char* name; // the box's object name
    const char* named;
    bool wide;
};

// The order is part of the test: each row spoils the boxes after it and must still be the one
// named. A new row belongs at its place in that order, with a word that occurs in no other box's
// message, since the messages are searched for the words of all rows.
const BoxRow kBoxRows[] = {
    {.name = "edIntHour", .named = "Hours", .wide = true},
    {.name = "edIntMinute", .named = "Minutes", .wide = true},
    {.name = "edIntSecond", .named = "Seconds", .wide = true},
    {.name = "edIntTen", .named = "Tenths", .wide = true},
    {.name = "edStopTimes", .named = "Number of clicks", .wide = false},
    {.name = "edColorT", .named = "Top edge", .wide = false},
    {.name = "edColorB", .named = "Bottom edge", .wide = false},
    {.name = "edColorL", .named = "Left edge", .wide = false},
    {.name = "edColorR", .named = "Right edge", .wide = false},
    {.name = "edSimilar", .named = "similarity", .wide = false},
    {.name = "lblRanB", .named = "Lower bound", .wide = true},
    {.name = "lblRanE", .named = "Upper bound", .wide = true},
};

class PanelBoxTest : public MainFormTest, public ::testing::WithParamInterface<BoxRow> {
protected:
    // Gives null when no edit has that object name, which the first test below rules out before
    // using it.
    QLineEdit* box(const BoxRow& row) const { return frame->findChild<QLineEdit*>(row.name); }
    // START is refused in view, the focus on this row's box, the message
    // naming it and no other box.
    void expectRefusedFor(const BoxRow& row) {
        // Hidden first, so that being visible afterwards is the work of the refused START. click()
        // works on a hidden button as long as it is enabled.
        form->hide();
        form->btnStart->click();
        EXPECT_TRUE(form->isVisible());
        expectIdle();
        EXPECT_EQ(form->FCtrl->FTimer, nullptr);
        EXPECT_EQ(form->focusWidget(), box(row));
        ASSERT_NE(form->PanelMessage(), nullptr);
        const QString message = form->PanelMessage()->text();
        // One comparison covers both directions: the word must be in the message for this row's
        // box and must be missing for each of the others.
        for (const BoxRow& other : kBoxRows)
            EXPECT_EQ(message.contains(other.named), std::string(other.name) == row.name)
                << other.name << ": " << message.toStdString();
    }
};

TEST_P(PanelBoxTest, StartNamesExactlyTheFirstBadBox) {
    const BoxRow& row = GetParam();
    ASSERT_NE(box(row), nullptr);
    box(row)->setText("");
    expectRefusedFor(row);
    // The same box also has to fail when the job is read without START, so the refusal does not
    // rest on the button's check alone.
    TMouseObj job;
    EXPECT_THROW(frame->SaveToObj(job), EConvertError);

    // The boxes after it in the order are bad too: this one is still named.
    const auto at = std::find_if(std::begin(kBoxRows), std::end(kBoxRows),
                                 [&](const BoxRow& r) { return std::string(r.name) == row.name; });
    // The row comes from this table, so the search always finds it. For the last row nothing
    // follows, the loop does not run, and the refusal is simply repeated.
    for (auto later = at + 1; later != std::end(kBoxRows); ++later)
        box(*later)->setText("x");
    expectRefusedFor(row);
}

TEST_P(PanelBoxTest, NumberBeyond32BitsIsRefusedOnlyInA32BitBox) {
    const BoxRow& row = GetParam();
    box(row)->setMaxLength(32767); // the width is the conversion's, whatever the box's length
    // setText cuts a text at the box's length limit. With a limit of four, 2147 would be left, a
    // valid number, and the test would not reach the 32-bit boundary.
    box(row)->setText("2147483648");
    TMouseObj job;
    if (!row.wide) {
        EXPECT_THROW(frame->SaveToObj(job), EConvertError);
        expectRefusedFor(row);
        // Rows of 32-bit boxes end here; what follows is for the 64-bit ones, where the same
        // number must let the run start.
        return;
    }
    EXPECT_NO_THROW(frame->SaveToObj(job));
    form->btnStart->click();
    expectRunning();
    EXPECT_EQ(form->PanelMessage(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Boxes, PanelBoxTest, ::testing::ValuesIn(kBoxRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainFormTest, UnusualButValidValuesStillStart) {
    frame->edIntHour->setText("99");
    frame->edSimilar->setText("060");
    frame->lblRanB->setText("-5"); // the fixed interval is chosen: plays no part
    frame->edColorR->setText("0"); // the whole screen is searched: plays no part
    form->btnStart->click();
    expectRunning();
    EXPECT_EQ(form->FCtrl->FColorSimilar, 60);
    EXPECT_EQ(form->FCtrl->FRandMin, -500);
    EXPECT_EQ(form->PanelMessage(), nullptr);
}

// Values that can never click, or click anything, refuse START in view and
// say why, naming the box; where the setting plays no part they pass.
struct ValueRow {
    const char* name;
    const char* box; // object name
    const char* text;
    void (*choose)(TfrmDefine&); // the radio buttons that make the value count
    const char* message;         // null: START goes ahead
};

void partScreen(TfrmDefine& f) {
    f.rbPart->setChecked(true);
}
void chooseRandomInterval(TfrmDefine& f) {
    f.rbRandInt->setChecked(true);
}
void randomFromZero(TfrmDefine& f) {
    f.rbRandInt->setChecked(true);
    f.lblRanB->setText("0");
}
void stopAfterClicks(TfrmDefine& f) {
    f.rbStopClick->setChecked(true);
}
void changeNothing(TfrmDefine&) {}

const ValueRow kValueRows[] = {
    {.name = "right_left_of_left",
     .box = "edColorR",
     .text = "0",
     .choose = partScreen,
     .message = "Cannot start: Right edge (R) of the search scope holds \"0\"; it needs a number "
                "greater than the left edge, 0, or the scope holds no pixel."},
    {.name = "bottom_above_top",
     .box = "edColorB",
     .text = "0",
     .choose = partScreen,
     .message = "Cannot start: Bottom edge (B) of the search scope holds \"0\"; it needs a "
                "number greater than the top edge, 0, or the scope holds no pixel."},
    {.name = "right_left_of_left_full_screen",
     .box = "edColorR",
     .text = "0",
     .choose = changeNothing,
     .message = nullptr},
    {.name = "no_fixed_interval",
     .box = "edIntSecond",
     .text = "0",
     .choose = changeNothing,
     .message = "Cannot start: Seconds of the fixed interval holds \"0\"; it needs more than 0 "
                "when the hours, minutes and tenths are 0, or the clicks come without a pause."},
    {.name = "a_tenth_is_an_interval",
     .box = "edIntSecond",
     .text = "00",
     .choose = [](TfrmDefine& f) { f.edIntTen->setText("1"); },
     .message = nullptr},
    {.name = "random_both_zero",
     .box = "lblRanE",
     .text = "0",
     .choose = randomFromZero,
     .message = "Cannot start: Upper bound (seconds) of the random interval holds \"0\"; it "
                "needs more than 0 when the lower bound is 0, or the clicks come without a "
                "pause."},
    {.name = "random_lower_negative",
     .box = "lblRanB",
     .text = "-5",
     .choose = chooseRandomInterval,
     .message = "Cannot start: Lower bound (1/10 S) of the random interval holds \"-5\"; it "
                "needs a whole number from 0 to 999."},
    {.name = "random_upper_negative",
     .box = "lblRanE",
     .text = "-5",
     .choose = randomFromZero,
     .message = "Cannot start: Upper bound (seconds) of the random interval holds \"-5\"; it "
                "needs a whole number from 0 to 999."},
    {.name = "random_lower_above_upper",
     .box = "lblRanB",
     .text = "999",
     .choose = chooseRandomInterval,
     .message = "Cannot start: Lower bound (1/10 S) of the random interval holds \"999\"; it "
                "needs at most 50 tenths, the upper bound of 5 seconds."},
    {.name = "random_lower_above_one_second",
     .box = "lblRanB",
     .text = "11",
     .choose =
         [](TfrmDefine& f) {
             chooseRandomInterval(f);
             f.lblRanE->setText("1");
         },
     .message = "Cannot start: Lower bound (1/10 S) of the random interval holds \"11\"; it "
                "needs at most 10 tenths, the upper bound of 1 second."},
    {.name = "random_lower_equal_upper",
     .box = "lblRanB",
     .text = "50",
     .choose = chooseRandomInterval,
     .message = nullptr},
    {.name = "similarity_59",
     .box = "edSimilar",
     .text = "59",
     .choose = changeNothing,
     .message = "Cannot start: Color similarity holds \"59\"; it needs a whole number from 60 "
                "to 100."},
    {.name = "similarity_0",
     .box = "edSimilar",
     .text = "0",
     .choose = changeNothing,
     .message = "Cannot start: Color similarity holds \"0\"; it needs a whole number from 60 "
                "to 100."},
    {.name = "similarity_250",
     .box = "edSimilar",
     .text = "250",
     .choose = changeNothing,
     .message = "Cannot start: Color similarity holds \"250\"; it needs a whole number from 60 "
                "to 100."},
    {.name = "similarity_60",
     .box = "edSimilar",
     .text = "60",
     .choose = changeNothing,
     .message = nullptr},
    {.name = "no_clicks_to_stop_after",
     .box = "edStopTimes",
     .text = "0",
     .choose = stopAfterClicks,
     .message = "Cannot start: Number of clicks to stop after holds \"0\"; it needs a whole "
                "number from 1 to 99999."},
    {.name = "no_clicks_when_stopped_by_command",
     .box = "edStopTimes",
     .text = "0",
     .choose = changeNothing,
     .message = nullptr},
    {.name = "empty_count_speaks_of_its_range",
     .box = "edStopTimes",
     .text = "",
     .choose = changeNothing,
     .message = "Cannot start: Number of clicks to stop after is empty; it needs a whole number "
                "from 1 to 99999."},
    {.name = "empty_hours_speak_of_their_range",
     .box = "edIntHour",
     .text = "",
     .choose = changeNothing,
     .message = "Cannot start: Hours of the fixed interval is empty; it needs a whole number from "
                "0 to 99."},
};

class StartValues : public MainFormTest, public ::testing::WithParamInterface<ValueRow> {};

TEST_P(StartValues, RefuseWhatCanNeverClick) {
    const ValueRow& c = GetParam();
    QLineEdit* box = frame->findChild<QLineEdit*>(c.box);
    ASSERT_NE(box, nullptr);
    c.choose(*frame);
    box->setText(c.text);
    form->hide();
    form->WMHotKey(kModControl, kF2);
    if (!c.message) {
        expectRunning();
        EXPECT_EQ(form->PanelMessage(), nullptr);
        return;
    }
    EXPECT_TRUE(form->isVisible());
    expectIdle();
    EXPECT_EQ(form->FCtrl->FTimer, nullptr);
    EXPECT_EQ(form->focusWidget(), box);
    ASSERT_NE(form->PanelMessage(), nullptr);
    EXPECT_EQ(form->PanelMessage()->text(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Rows, StartValues, ::testing::ValuesIn(kValueRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainFormTest, CloseReleasesHotKeysAndStopsThePickUp) {
    frame->btnCaptureColor->click();
    // Without a running pick-up the check after the close would hold for no reason.
    ASSERT_TRUE(frame->timerSetPoint->isActive());
    form->btnExit->click();
    EXPECT_FALSE(frame->timerSetPoint->isActive());
    EXPECT_TRUE(screen->hotKeys.empty());
    EXPECT_EQ(form->FCtrl, nullptr);
    EXPECT_FALSE(form->TrayIcon()->isVisible());
    EXPECT_FALSE(screen->pressHotKey(kModControl, kF3));
}

TEST_F(MainFormTest, CloseInsideATickFreesTheRunnerAfterTheTick) {
    startClicking();
    // Taken while the run is on, so it includes the runner's timer. Exactly that one must be gone
    // afterwards.
    const int liveBefore = FakeTimer::liveCount();
    // Queued, not called: the close runs when the tick drains the pump, with the runner's own code
    // still on the stack. Destroying the runner at that point would let the tick return into a
    // freed object, so it may go only once the tick is over.
    pump->post([&] { form->close(); });
    timer().fire(); // the close is handled in the tick's pump
    EXPECT_EQ(form->FCtrl, nullptr);
    EXPECT_EQ(FakeTimer::liveCount(), liveBefore - 1);
    EXPECT_TRUE(screen->hotKeys.empty());
}

// Whether the picture of a widget shows the blue of an enabled START/STOP.
bool showsBlueText(QWidget* w) {
    // grab() renders the widget by itself, so this also works after START has hidden the window.
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Grey cannot pass, since its three channels are about equal: 200,200,200 fails on
            // red, while 0,0,255 passes. One such pixel is enough, because the smoothed edges of
            // letters are paler than their core.
            if (c.blue() > 180 && c.red() < 90 && c.green() < 90)
                return true;
        }
    return false;
}

TEST_F(MainFormTest, OnlyTheWorkingButtonOfStartAndStopLooksEnabled) {
    EXPECT_TRUE(showsBlueText(form->btnStart));
    EXPECT_FALSE(showsBlueText(form->btnStop)) << "a disabled STOP looks enabled";
    EXPECT_TRUE(form->btnStart->font().bold());
    form->btnStart->click();
    EXPECT_FALSE(showsBlueText(form->btnStart)) << "a disabled START looks enabled";
    EXPECT_TRUE(showsBlueText(form->btnStop));
    // Asked for by colour group, so the present state of the buttons does not matter. A STOP with
    // blue set for every group would differ from the plain exit button here.
    EXPECT_EQ(form->btnStop->palette().color(QPalette::Disabled, QPalette::ButtonText),
              form->btnExit->palette().color(QPalette::Disabled, QPalette::ButtonText));
}

TEST_F(MainFormTest, ButtonLettersPressEnabledButtonsWhereTheFocusTakesNoText) {
    form->activateWindow();
    frame->btnCaptureColor->click(); // a pick-up, which T ends as a plain key
    form->btnExit->setFocus();
    // The disabled STOP does not take its letter, so the key goes on to the pick-up and ends it.
    QTest::keyClick(form->btnExit, Qt::Key_T); // STOP is disabled: a plain key
    EXPECT_FALSE(frame->CaptureColor());
    EXPECT_TRUE(form->isVisible());

    frame->edStopTimes->setFocus();
    QTest::keyClick(frame->edStopTimes, Qt::Key_S); // into an edit: a character
    EXPECT_TRUE(form->btnStart->isEnabled());

    form->btnExit->setFocus();
    // The same letter as before, now with the focus on a button instead of an edit, and this time
    // it starts the run.
    QTest::keyClick(form->btnExit, Qt::Key_S);
    EXPECT_FALSE(form->btnStart->isEnabled());
    EXPECT_EQ(form->windowTitle(), kRunning);
}

} // namespace

namespace {

// START and the panel disable themselves as a run starts: the focus goes to
// STOP, never on to EXIT (a Space there, the window shown during the run,
// would end the program), and back where it was when the run ends, or to
// START where that was EXIT.
struct RunFocusRow {
    const char* name;
    QWidget* (*before)(TMainForm&);
    bool byHotKey; // Ctrl+F2 and Ctrl+F3, else START and STOP
    QWidget* (*after)(TMainForm&);
};

QWidget* startButton(TMainForm& f) {
    return f.btnStart;
}
QWidget* secondsBox(TMainForm& f) {
    return f.frmDefine->edIntSecond;
}
QWidget* exitButton(TMainForm& f) {
    return f.btnExit;
}

class RunFocus : public MainFormTest, public ::testing::WithParamInterface<RunFocusRow> {};

TEST_P(RunFocus, IsOnStopDuringTheRunAndNeverOnExit) {
    const RunFocusRow& c = GetParam();
    form->activateWindow();
    c.before(*form)->setFocus(Qt::OtherFocusReason);
    if (c.byHotKey)
        form->WMHotKey(kModControl, kF2);
    else
        form->btnStart->click();
    ASSERT_FALSE(form->isVisible());
    EXPECT_EQ(form->focusWidget(), form->btnStop);
    if (c.byHotKey)
        form->WMHotKey(kModControl, kF2); // again in the wait phase
    form->WMTrayNotify(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->focusWidget(), form->btnStop);
    if (c.byHotKey)
        form->WMHotKey(kModControl, kF3);
    else
        form->btnStop->click();
    EXPECT_EQ(form->focusWidget(), c.after(*form));
}

const RunFocusRow kRunFocusRows[] = {
    {.name = "START_clicked", .before = startButton, .byHotKey = false, .after = startButton},
    {.name = "hotkey_in_a_number_box", .before = secondsBox, .byHotKey = true, .after = secondsBox},
    {.name = "hotkey_on_EXIT", .before = exitButton, .byHotKey = true, .after = startButton},
};
INSTANTIATE_TEST_SUITE_P(Rows, RunFocus, ::testing::ValuesIn(kRunFocusRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainFormTest, FocusStartsOnThePanelAndAlwaysShowsItsFrame) {
    form->activateWindow();
    QCoreApplication::processEvents();
    QWidget* first = form->focusWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(frame->isAncestorOf(first)) << first->objectName().toStdString();
    EXPECT_NE(first, form->btnExit);

    // The focused button looks different from the same button without it.
    form->btnExit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(form->btnExit->hasFocus());
    const QImage focused = form->btnExit->grab().toImage();
    frame->btnCaptureColor->setFocus(Qt::OtherFocusReason);
    const QImage unfocused = form->btnExit->grab().toImage();
    EXPECT_NE(focused, unfocused) << "no focus frame on EXIT";

    // From the frame itself (as after "Start to capture color"), Tab goes
    // into the panel, not to EXIT.
    frame->btnCaptureColor->click();
    ASSERT_EQ(QApplication::focusWidget(), frame);
    QTest::keyClick(frame, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(frame->isAncestorOf(next)) << next->objectName().toStdString();
}

// The key that takes the colour ends the pick-up and does nothing else: it
// is no button's letter then, wherever the focus is.
struct PickKeyRow {
    const char* name;
    Qt::Key key;
    QWidget* (*focus)(TMainForm&); // null: the frame itself, as the pick-up leaves it
};

class PickUpKey : public MainFormTest, public ::testing::WithParamInterface<PickKeyRow> {};

TEST_P(PickUpKey, OnlyTakesTheColour) {
    const PickKeyRow& c = GetParam();
    form->activateWindow();
    frame->btnCaptureColor->click();
    QWidget* target = c.focus ? c.focus(*form) : frame;
    target->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(target, c.key, {}, 0);
    EXPECT_FALSE(frame->CaptureColor());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->btnStart->isEnabled());
    ASSERT_NE(form->FCtrl, nullptr); // not closed
    EXPECT_EQ(form->FCtrl->FTimer, nullptr);
    EXPECT_EQ(screen->hotKeys.size(), 2u);
}

const PickKeyRow kPickKeyRows[] = {
    {.name = "e_on_the_frame", .key = Qt::Key_E, .focus = nullptr},
    {.name = "s_on_the_frame", .key = Qt::Key_S, .focus = nullptr},
    {.name = "e_on_START",
     .key = Qt::Key_E,
     .focus = [](TMainForm& f) -> QWidget* { return f.btnStart; }},
    {.name = "s_on_EXIT",
     .key = Qt::Key_S,
     .focus = [](TMainForm& f) -> QWidget* { return f.btnExit; }},
    {.name = "Space_on_EXIT",
     .key = Qt::Key_Space,
     .focus = [](TMainForm& f) -> QWidget* { return f.btnExit; }},
    {.name = "Enter_on_START",
     .key = Qt::Key_Return,
     .focus = [](TMainForm& f) -> QWidget* { return f.btnStart; }},
};
INSTANTIATE_TEST_SUITE_P(Rows, PickUpKey, ::testing::ValuesIn(kPickKeyRows),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace

namespace {

// "Button Down" clicks leave the button down while the run goes on; the end
// of the run lets go of it, whatever ends it. "Button Up" leaves nothing.
struct HeldRow {
    const char* name;
    int button; // item index of cbButton
    int action; // item index of cbClick
    void (*end)(TMainForm&);
    uint32_t released; // the button event that ends the log; 0: no release
};

void pressStop(TMainForm& f) {
    f.btnStop->click();
}
void pressExit(TMainForm& f) {
    f.btnExit->click();
}
void stopHotKey(TMainForm& f) {
    f.WMHotKey(kModControl, kF3);
}

class HeldButtons : public MainFormTest, public ::testing::WithParamInterface<HeldRow> {};

TEST_P(HeldButtons, AreReleasedWhenTheRunEnds) {
    const HeldRow& c = GetParam();
    screen->setPixel(7, 9, 0x000000);
    frame->cbButton->setCurrentIndex(c.button);
    frame->cbClick->setCurrentIndex(c.action);
    startClicking();
    timer().fire();
    timer().fire();
    screen->events.clear();
    c.end(*form);
    std::vector<uint32_t> buttons;
    for (const FakeDesktop::Event& e : screen->events)
        if (e.kind == FakeDesktop::Event::Button)
            buttons.push_back(e.flags);
    if (!c.released) {
        EXPECT_TRUE(buttons.empty());
        return;
    }
    EXPECT_EQ(buttons, std::vector<uint32_t>{c.released});
}

const HeldRow kHeldRows[] = {
    {.name = "left_down_STOP",
     .button = 0,
     .action = 2,
     .end = pressStop,
     .released = kMouseLeftUp},
    {.name = "right_down_EXIT",
     .button = 1,
     .action = 2,
     .end = pressExit,
     .released = kMouseRightUp},
    {.name = "middle_down_stop_hotkey",
     .button = 2,
     .action = 2,
     .end = stopHotKey,
     .released = kMouseMiddleUp},
    {.name = "left_up_STOP_releases_nothing",
     .button = 0,
     .action = 3,
     .end = pressStop,
     .released = 0},
    {.name = "left_single_STOP_releases_nothing",
     .button = 0,
     .action = 0,
     .end = pressStop,
     .released = 0},
};
INSTANTIATE_TEST_SUITE_P(Rows, HeldButtons, ::testing::ValuesIn(kHeldRows),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace

namespace {

// While a run goes on, the tray icon shows it and its tip carries the count
// after the product's tip text; both come back when the run ends.
TEST_F(MainFormTest, TheTrayIconShowsARunAndItsCount) {
    QSystemTrayIcon* tray = form->TrayIcon();
    const QImage idle = AppIcon().pixmap(16).toImage();
    auto trayImage = [&] { return tray->icon().pixmap(16).toImage(); };
    EXPECT_EQ(tray->toolTip(), "Tapwright");
    EXPECT_EQ(trayImage(), idle);

    screen->setPixel(4, 4, 0x000000);
    startClicking();
    EXPECT_EQ(tray->toolTip(), "Tapwright  running..");
    EXPECT_NE(trayImage(), idle);
    timer().fire();
    timer().fire();
    EXPECT_EQ(tray->toolTip(), "Tapwright   times:2");
    EXPECT_NE(trayImage(), idle);

    form->WMHotKey(kModControl, kF3);
    EXPECT_EQ(tray->toolTip(), "Tapwright");
    EXPECT_EQ(trayImage(), idle);
}

// While "Button Down" holds the button no click reaches the window: the
// tray's tip says so during the run, and what still stops it.
struct HeldTipRow {
    const char* name;
    int button, action; // item indexes of cbButton and cbClick
    bool grabsKeys, stopKeyTaken, desktopGivesKeys;
    const char* busName;
    QString note; // empty: the tip is the run's progress alone
};

class HeldButtonTip : public MainFormTest, public ::testing::WithParamInterface<HeldTipRow> {};

TEST_P(HeldButtonTip, SaysHowToStopTheRun) {
    const HeldTipRow& c = GetParam();
    session().grabsKeys = c.grabsKeys;
    screen->keysGrabbable = c.grabsKeys;
    if (c.stopKeyTaken)
        screen->holdHotKey(kModControl, kF3);
    if (c.desktopGivesKeys)
        screen->giveHotKeys({true, "", ""});
    form.reset();
    form = std::make_unique<TMainForm>();
    form->show();
    frame = form->frmDefine;
    form->SetBusName(QString::fromUtf8(c.busName));
    screen->setPixel(4, 4, 0x000000);
    frame->cbButton->setCurrentIndex(c.button);
    frame->cbClick->setCurrentIndex(c.action);
    startClicking();
    timer().fire();
    const QString progress = "Tapwright   times:1";
    EXPECT_EQ(form->TrayIcon()->toolTip(), c.note.isEmpty() ? progress : progress + "\n" + c.note);
    form->btnStop->click();
    EXPECT_EQ(form->TrayIcon()->toolTip(), "Tapwright");
}

const QString kHeldLeft = "\"Button Down\" holds the left button: clicks do not reach Huetap\n";
const HeldTipRow kHeldTipRows[] = {
    {.name = "stop_hotkey",
     .button = 0,
     .action = 2,
     .grabsKeys = true,
     .stopKeyTaken = false,
     .desktopGivesKeys = false,
     .busName = "",
     .note = kHeldLeft + "Stop it with Ctrl+F3"},
    {.name = "right_button_hotkey_and_bus",
     .button = 1,
     .action = 2,
     .grabsKeys = true,
     .stopKeyTaken = false,
     .desktopGivesKeys = false,
     .busName = "org.example.huetap",
     .note = "\"Button Down\" holds the right button: clicks do not reach Huetap\nStop it with "
             "Ctrl+F3 or Stop() of org.example.huetap on the session bus"},
    {.name = "stop_hotkey_taken",
     .button = 0,
     .action = 2,
     .grabsKeys = true,
     .stopKeyTaken = true,
     .desktopGivesKeys = false,
     .busName = "",
     .note = kHeldLeft + "No stop hotkey works: only a click limit ends it"},
    {.name = "keys_given_by_the_desktop",
     .button = 0,
     .action = 2,
     .grabsKeys = false,
     .stopKeyTaken = false,
     .desktopGivesKeys = true,
     .busName = "org.example.huetap",
     .note = kHeldLeft +
             "Stop it with the stop hotkey or Stop() of org.example.huetap on the session bus"},
    {.name = "keys_bound_in_the_compositor",
     .button = 0,
     .action = 2,
     .grabsKeys = false,
     .stopKeyTaken = false,
     .desktopGivesKeys = false,
     .busName = "org.example.huetap",
     .note = kHeldLeft + "Stop it with Stop() of org.example.huetap on the session bus"},
    {.name = "button_up_holds_nothing",
     .button = 0,
     .action = 3,
     .grabsKeys = true,
     .stopKeyTaken = false,
     .desktopGivesKeys = false,
     .busName = "org.example.huetap",
     .note = ""},
};
INSTANTIATE_TEST_SUITE_P(Rows, HeldButtonTip, ::testing::ValuesIn(kHeldTipRows),
                         [](const auto& row) { return std::string(row.param.name); });

// A window of ours beside the main one, as the tray icon is on X11: it still
// takes clicks while About is open, and the tray toggle shows the main window
// under About.
TEST_F(MainFormTest, WithAboutOpenTheTrayStillToggles) {
    QWidget trayLike;
    trayLike.setGeometry(700, 500, 20, 20);
    trayLike.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&trayLike));
    struct Clicks : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::MouseButtonRelease;
            return false;
        }
    } clicks;
    trayLike.installEventFilter(&clicks);
    form->hide();
    WhileUp(Up::Dialog, [&](QWidget* about) {
        QTest::mouseClick(trayLike.windowHandle(), Qt::LeftButton, {}, {5, 5});
        EXPECT_EQ(clicks.count, 1) << "the click was blocked by About";
        form->WMTrayNotify(QSystemTrayIcon::Trigger);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), about);
    });
}

} // namespace

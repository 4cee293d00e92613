// The main window's run control on the fake desktop, with a hand-driven timer
// and message pump: START/STOP states, hotkey rules, the refused START, the
// close sequence, the button letters.
#include "engine/fake/FakePump.h"
#include "engine/fake/FakeTimer.h"
#include "engine/uObject.h"
#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "search/IntText.h"
#include "ui/TUpDown.h"
#include "ui/uFRMDefine.h"
#include "ui/uMain2.h"
#include "unit/ui/FrameTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace huetap;

namespace {

const QString kIdle = "Huetap 2.6.4";
const QString kRunning = "Huetap 2.6.4  running..";
constexpr uint32_t kF2 = kKeyF1 + 1, kF3 = kKeyF1 + 2, kF5 = kKeyF1 + 4;

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest() {
        ReadScreenSize();
        form = std::make_unique<TMainForm>();
        form->show();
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
    // Starts a run with a 1-second interval and lets it reach the click phase.
    void startClicking() {
        frame->edIntSecond->setText("1");
        form->btnStart->click();
        timer().fire();
        ASSERT_TRUE(form->FCtrl->FRunning);
    }

    FakeTimerScope timers;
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
    EXPECT_EQ(screen->hotKeys.at(AtomStart).vk, kF2);
    EXPECT_EQ(screen->hotKeys.at(AtomStop).vk, kF3);
    EXPECT_EQ(screen->hotKeys.at(AtomStart).modifiers, kModControl);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainFormTest, StartHidesAndRunsStopBringsTheWindowBack) {
    screen->setPixel(30, 40, 0x000000);
    screen->cursor = {5, 5};
    form->btnStart->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), kRunning);
    expectRunning();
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

TEST_F(MainFormTest, ClickLimitEndsTheRunAndRestoresTheWindow) {
    screen->setPixel(1, 1, 0x000000);
    frame->rbStopClick->setChecked(true);
    frame->edStopTimes->setText("2");
    startClicking();
    timer().fire();
    EXPECT_FALSE(form->isVisible());
    timer().fire();
    EXPECT_TRUE(form->isVisible());
    expectIdle();
    EXPECT_EQ(form->FCtrl->FCount, 2);
}

enum class Phase { Idle, Waiting, Clicking };

struct HotKeyRow {
    const char* name;
    uint32_t modifiers, vk;
    Phase phase;
    bool runsAfter, visibleAfter;
};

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
    form->WMHotKey(c.modifiers, c.vk);
    const bool runs = form->FCtrl->FTimer && timer().Enabled();
    EXPECT_EQ(runs, c.runsAfter);
    EXPECT_EQ(form->isVisible(), c.visibleAfter);
    if (c.phase == Phase::Waiting) { // restarted: a whole second to the next wait tick
        EXPECT_EQ(timer().dueIn(), 1000);
    }
    if (c.phase == Phase::Clicking) {
        EXPECT_EQ(form->FCtrl->FRunning, c.runsAfter);
    }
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
};
INSTANTIATE_TEST_SUITE_P(Rows, HotKeyRules, ::testing::ValuesIn(kHotKeyRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainFormTest, ChangedHotKeysReRegisterAndTheSameKeyServesBoth) {
    for (QComboBox* box : {frame->cbHKStart, frame->cbHKStop}) {
        box->setCurrentIndex(4);
        emit box->activated(4);
    }
    EXPECT_FALSE(screen->pressHotKey(kModControl, kF2));
    EXPECT_FALSE(screen->pressHotKey(kModControl, kF3));
    form->hide();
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
    EXPECT_TRUE(line->toolTip().contains(HUETAP_APP_ID));
    EXPECT_TRUE(line->toolTip().endsWith("the README shows the lines."))
        << line->toolTip().toStdString();
    frame->cbHKStart->setCurrentIndex(6);
    emit frame->cbHKStart->activated(6);
    EXPECT_FALSE(line->isHidden());
    EXPECT_TRUE(line->toolTip().contains("Ctrl+F7 and Ctrl+F3")) << line->toolTip().toStdString();
    frame->layout()->activate();
    EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(line->text()));
}

TEST_F(MainFormTest, BadBoxRefusesStartInViewAndNamesTheBox) {
    struct Case {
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
        EXPECT_EQ(form->FCtrl->FTimer, nullptr);
        EXPECT_EQ(form->focusWidget(), box);
        ASSERT_NE(form->PanelMessage(), nullptr);
        EXPECT_TRUE(form->PanelMessage()->text().contains(c.named));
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
    QLineEdit* box(const BoxRow& row) const { return frame->findChild<QLineEdit*>(row.name); }
    // START is refused in view, the focus on this row's box, the message
    // naming it and no other box.
    void expectRefusedFor(const BoxRow& row) {
        form->hide();
        form->btnStart->click();
        EXPECT_TRUE(form->isVisible());
        expectIdle();
        EXPECT_EQ(form->FCtrl->FTimer, nullptr);
        EXPECT_EQ(form->focusWidget(), box(row));
        ASSERT_NE(form->PanelMessage(), nullptr);
        const QString message = form->PanelMessage()->text();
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
    TMouseObj job;
    EXPECT_THROW(frame->SaveToObj(job), EConvertError);

    // The boxes after it in the order are bad too: this one is still named.
    const auto at = std::find_if(std::begin(kBoxRows), std::end(kBoxRows),
                                 [&](const BoxRow& r) { return std::string(r.name) == row.name; });
    for (auto later = at + 1; later != std::end(kBoxRows); ++later)
        box(*later)->setText("x");
    expectRefusedFor(row);
}

TEST_P(PanelBoxTest, NumberBeyond32BitsIsRefusedOnlyInA32BitBox) {
    const BoxRow& row = GetParam();
    box(row)->setMaxLength(32767); // the width is the conversion's, whatever the box's length
    box(row)->setText("2147483648");
    TMouseObj job;
    if (!row.wide) {
        EXPECT_THROW(frame->SaveToObj(job), EConvertError);
        expectRefusedFor(row);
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
    frame->edSimilar->setText("250");
    frame->lblRanB->setText("-5");
    form->btnStart->click();
    expectRunning();
    EXPECT_EQ(form->FCtrl->FColorSimilar, 250);
    EXPECT_EQ(form->FCtrl->FRandMin, -500);
    EXPECT_EQ(form->PanelMessage(), nullptr);
}

TEST_F(MainFormTest, CloseReleasesHotKeysAndStopsThePickUp) {
    frame->btnCaptureColor->click();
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
    const int liveBefore = FakeTimer::liveCount();
    pump->post([&] { form->close(); });
    timer().fire(); // the close is handled in the tick's pump
    EXPECT_EQ(form->FCtrl, nullptr);
    EXPECT_EQ(FakeTimer::liveCount(), liveBefore - 1);
    EXPECT_TRUE(screen->hotKeys.empty());
}

// Whether the picture of a widget shows the blue of an enabled START/STOP.
bool showsBlueText(QWidget* w) {
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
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
    EXPECT_EQ(form->btnStop->palette().color(QPalette::Disabled, QPalette::ButtonText),
              form->btnExit->palette().color(QPalette::Disabled, QPalette::ButtonText));
}

TEST_F(MainFormTest, ButtonLettersPressEnabledButtonsWhereTheFocusTakesNoText) {
    form->activateWindow();
    frame->btnCaptureColor->click(); // a pick-up, which T ends as a plain key
    form->btnExit->setFocus();
    QTest::keyClick(form->btnExit, Qt::Key_T); // STOP is disabled: a plain key
    EXPECT_FALSE(frame->CaptureColor());
    EXPECT_TRUE(form->isVisible());

    frame->edStopTimes->setFocus();
    QTest::keyClick(frame->edStopTimes, Qt::Key_S); // into an edit: a character
    EXPECT_TRUE(form->btnStart->isEnabled());

    form->btnExit->setFocus();
    QTest::keyClick(form->btnExit, Qt::Key_S);
    EXPECT_FALSE(form->btnStart->isEnabled());
    EXPECT_EQ(form->windowTitle(), kRunning);
}

} // namespace

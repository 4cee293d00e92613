// The main window's run control on the fake desktop, with a hand-driven timer
// and message pump: START/STOP states, hotkey rules, the refused START, the
// close sequence, the button letters.
#include "engine/fake/FakePump.h"
#include "engine/fake/FakeTimer.h"
#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "ui/TUpDown.h"
#include "ui/uFRMDefine.h"
#include "ui/uMain2.h"
#include "unit/ui/FrameTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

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
        timer().Fire();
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

    timer().Fire(); // the wait tick switches
    EXPECT_EQ(form->windowTitle(), kRunning);
    timer().Fire(); // the first click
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
    timer().Fire();
    EXPECT_FALSE(form->isVisible());
    timer().Fire();
    EXPECT_TRUE(form->isVisible());
    expectIdle();
    EXPECT_EQ(form->FCtrl->FCount, 2);
}

TEST_F(MainFormTest, HotKeyRules) {
    struct Case {
        const char* what;
        uint32_t modifiers, vk;
        int phase; // 0 idle, 1 waiting, 2 clicking
        bool runsAfter, visibleAfter;
    } cases[] = {
        {"Ctrl+F2 idle starts", kModControl, kF2, 0, true, false},
        {"Ctrl+F2 while waiting restarts", kModControl, kF2, 1, true, false},
        {"Ctrl+F2 while clicking does nothing", kModControl, kF2, 2, true, false},
        {"Ctrl+F3 while clicking stops", kModControl, kF3, 2, false, true},
        {"Ctrl+F3 idle shows the window", kModControl, kF3, 0, false, true},
        {"Ctrl+Shift+F2 does nothing", kModControl | kModShift, kF2, 0, false, false},
        {"F2 alone does nothing", 0, kF2, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->btnStopClick();
        form->hide();
        if (c.phase >= 1)
            form->StartClick();
        if (c.phase == 1)
            timer().Advance(500);
        if (c.phase == 2)
            timer().Fire();
        form->WMHotKey(c.modifiers, c.vk);
        const bool runs = form->FCtrl->FTimer && timer().Enabled();
        EXPECT_EQ(runs, c.runsAfter);
        EXPECT_EQ(form->isVisible(), c.visibleAfter);
        if (c.phase == 1) { // restarted: a whole second to the next wait tick
            EXPECT_EQ(timer().DueIn(), 1000);
        }
        if (c.phase == 2) {
            EXPECT_EQ(form->FCtrl->FRunning, c.runsAfter);
        }
    }
}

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
    timer().Fire();
    EXPECT_TRUE(screen->pressHotKey(kModControl, kF5)); // clicking: stops
    expectIdle();
    EXPECT_TRUE(form->isVisible());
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
    const int liveBefore = FakeTimer::LiveCount();
    pump->Post([&] { form->close(); });
    timer().Fire(); // the close is handled in the tick's pump
    EXPECT_EQ(form->FCtrl, nullptr);
    EXPECT_EQ(FakeTimer::LiveCount(), liveBefore - 1);
    EXPECT_TRUE(screen->hotKeys.empty());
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

// The main window and a desktop that asks the user before it reads or clicks
// (the portal): a box says what is asked and why, a refusal leaves the window
// usable and START asks again, a session ended from outside stops a run
// and brings the window back with the reason, and a desktop that shares no
// picture starts no run that cannot see.
#include "engine/fake/FakePump.h"
#include "engine/fake/FakeTimer.h"
#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "support/FrameTestApp.h"
#include "ui/SessionStatus.h"
#include "ui/uFRMDefine.h"
#include "ui/uMain2.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace huetap::test {
namespace {

const DesktopStatus kAsking{DesktopState::Asking, "Huetap asks to share the screen."};
const DesktopStatus kRefused{DesktopState::Refused, "Sharing was refused."};
const DesktopStatus kEnded{DesktopState::Ended, "The desktop ended the sharing."};
const DesktopStatus kNoPicture{DesktopState::NoPicture, "No picture from the desktop."};
const DesktopStatus kReady{};

// A desktop that may learn something when its size is read, as the portal
// learns at its first wait for a picture.
class SizeReadDesktop : public FakeDesktop {
public:
    using FakeDesktop::FakeDesktop;
    int32_t screenWidth() override {
        if (onScreenSize)
            onScreenSize();
        return FakeDesktop::screenWidth();
    }
    std::function<void()> onScreenSize;
};

class ConsentTest : public ::testing::Test {
protected:
    ConsentTest() {
        ReadScreenSize();
        form = std::make_unique<TMainForm>();
        form->show();
    }

    QMessageBox* box() const { return form->Consent()->box(); }
    QString said() const { return box() && box()->isVisible() ? box()->text() : QString(); }
    bool running() const { return form->btnStop->isEnabled(); }
    void startRun() {
        form->frmDefine->edIntSecond->setText("1");
        form->btnStart->click();
    }

    FakeTimerScope timers;
    FakeDesktopScopeOf<SizeReadDesktop> fake{800, 600, 0xFFFFFFu};
    SizeReadDesktop* screen = fake.get();
    FakePumpScope pumpScope;
    std::unique_ptr<TMainForm> form;
};

TEST_F(ConsentTest, WhileTheDesktopAsksTheWindowSaysWhatAndWhy) {
    screen->announce(kAsking);
    EXPECT_EQ(said(), "Huetap asks to share the screen.");
    screen->announce(kReady);
    EXPECT_EQ(said(), "");
}

// The note holds no grip on the window (GNOME Shell would fix a modal one
// over the window's top while its own dialog is up).
TEST_F(ConsentTest, TheNoteWhileAskingLeavesTheWindowFree) {
    screen->announce(kAsking);
    ASSERT_EQ(said(), "Huetap asks to share the screen.");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(box()->isModal());
}

TEST_F(ConsentTest, RefusalLeavesTheWindowUsableAndStartAsksAgain) {
    screen->announce(kRefused);
    EXPECT_EQ(said(), "Sharing was refused.");
    EXPECT_TRUE(form->btnStart->isEnabled());
    EXPECT_TRUE(form->frmDefine->plMain->isEnabled());
    startRun();
    EXPECT_FALSE(running());
    EXPECT_EQ(screen->opens, 1);
    // Granted this time: the run START asked for begins, on the size the
    // desktop has now, with no second START.
    screen->resize(1024, 768);
    screen->announce(kReady);
    EXPECT_TRUE(running());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ScreenWidth, 1024);
    EXPECT_EQ(screen->opens, 1);
}

TEST_F(ConsentTest, AStartThatWasRefusedOrEndedDoesNotRunAtTheNextGrant) {
    for (const DesktopStatus& answer : {kRefused, kEnded}) {
        screen->announce(kRefused);
        startRun();
        screen->announce(answer);
        screen->announce(kReady); // granted later, at no START
        EXPECT_FALSE(running()) << answer.text;
    }
}

TEST_F(ConsentTest, TheGrantAtProgramStartRunsNothing) {
    screen->announce(kAsking);
    screen->announce(kReady);
    EXPECT_FALSE(running());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ConsentTest, StartWhileStillAskingDoesNotAskTwice) {
    screen->announce(kAsking);
    startRun();
    EXPECT_FALSE(running());
    EXPECT_EQ(screen->opens, 0);
    EXPECT_EQ(said(), "Huetap asks to share the screen.");
    screen->announce(kReady);
    EXPECT_TRUE(running());
    EXPECT_EQ(said(), "");
}

TEST_F(ConsentTest, SessionEndedFromOutsideStopsTheRunAndSaysWhy) {
    startRun();
    ASSERT_TRUE(running());
    EXPECT_FALSE(form->isVisible());
    screen->announce(kEnded);
    EXPECT_FALSE(running());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(said(), "The desktop ended the sharing.");
    // Nothing more is clicked: the run's timer is gone with the run.
    const size_t events = screen->events.size();
    EXPECT_FALSE(static_cast<FakeTimer&>(*form->FCtrl->FTimer).fire());
    EXPECT_EQ(screen->events.size(), events);
}

// Shared, but no picture comes: START keeps the window in view, runs nothing
// and asks nothing again; once a picture came, START runs. A run going when
// the desktop finds that none comes stops, as after an end.
TEST_F(ConsentTest, WithoutAPictureStartRunsNothingAndSaysWhy) {
    screen->announce(kNoPicture);
    EXPECT_EQ(said(), "No picture from the desktop.");
    startRun();
    EXPECT_FALSE(running());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->frmDefine->plMain->isEnabled());
    EXPECT_EQ(screen->opens, 0);
    EXPECT_EQ(said(), "No picture from the desktop.");

    screen->announce(kReady);
    EXPECT_EQ(said(), "");
    startRun();
    ASSERT_TRUE(running());
    screen->announce(kNoPicture);
    EXPECT_FALSE(running());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(said(), "No picture from the desktop.");
}

// The desktop may learn only when START reads its size that no picture
// comes (the first wait for one): the run does not start.
TEST_F(ConsentTest, StartThatFindsNoPictureRunsNothing) {
    screen->onScreenSize = [this] { screen->announce(kNoPicture); };
    startRun();
    EXPECT_FALSE(running());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(screen->opens, 0);
    EXPECT_EQ(said(), "No picture from the desktop.");
}

} // namespace
} // namespace huetap::test

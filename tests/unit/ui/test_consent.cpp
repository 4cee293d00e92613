// The main window and a desktop that asks the user before it reads or clicks
// (the portal): a box says what is asked and why, a refusal leaves the window
// usable and START asks again, a session ended from outside stops a run and
// brings the window back with the reason, and one that turns out not ready
// when START reads the screen's size starts no run.
#include "engine/fake/FakePump.h"
#include "engine/fake/FakeTimer.h"
#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "ui/SessionStatus.h"
#include "ui/uFRMDefine.h"
#include "ui/uMain2.h"
#include "unit/ui/FrameTestApp.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace huetap::test {
namespace {

const DesktopStatus kAsking{DesktopState::Asking, "Huetap asks to share the screen."};
const DesktopStatus kRefused{DesktopState::Refused, "Sharing was refused."};
const DesktopStatus kEnded{DesktopState::Ended, "The desktop ended the sharing."};
const DesktopStatus kReady{};
const DesktopStatus kNoPicture{DesktopState::Asking, "No picture of the screen has come yet."};

// Granted, but not ready once START reads the screen's size, as the portal
// whose first pictures do not come in time.
class PicturesLate : public FakeDesktop {
public:
    using FakeDesktop::FakeDesktop;
    int32_t screenWidth() override {
        sizeRead = true;
        return 0;
    }
    DesktopStatus status() const override { return sizeRead ? kNoPicture : FakeDesktop::status(); }
    bool sizeRead = false;
};

template <typename Fake> class ConsentTestOf : public ::testing::Test {
protected:
    ConsentTestOf() {
        ReadScreenSize();
        form = std::make_unique<TMainForm>();
        form->show();
    }

    QMessageBox* box() const { return form->Session()->box(); }
    QString said() const { return box() && box()->isVisible() ? box()->text() : QString(); }
    bool running() const { return form->btnStop->isEnabled(); }
    void startRun() {
        form->frmDefine->edIntSecond->setText("1");
        form->btnStart->click();
    }

    FakeTimerScope timers;
    FakeDesktopScopeOf<Fake> fake{800, 600, 0xFFFFFFu};
    Fake* screen = fake.get();
    FakePumpScope pumpScope;
    std::unique_ptr<TMainForm> form;
};

using ConsentTest = ConsentTestOf<FakeDesktop>;
using PicturesLateTest = ConsentTestOf<PicturesLate>;

TEST_F(ConsentTest, WhileTheDesktopAsksTheWindowSaysWhatAndWhy) {
    screen->announce(kAsking);
    EXPECT_EQ(said(), "Huetap asks to share the screen.");
    screen->announce(kReady);
    EXPECT_EQ(said(), "");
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

TEST_F(PicturesLateTest, StartWithoutPicturesYetRunsNothingAndSaysWhy) {
    screen->sizeRead = false; // granted until START reads the size
    ASSERT_EQ(screen->status().state, DesktopState::Ready);
    startRun();
    EXPECT_TRUE(screen->sizeRead);
    EXPECT_FALSE(running());
    EXPECT_TRUE(form->btnStart->isEnabled());
    EXPECT_EQ(said(), QString::fromStdString(kNoPicture.text));
    EXPECT_EQ(screen->opens, 0); // still waiting: nothing asked again
}

} // namespace
} // namespace huetap::test

// Start() and Stop() over a private session bus do what the start and stop
// hotkeys do, in every phase of a run; the name is held while published and
// a second instance is refused.
#include "Product.h"
#include "RemoteFixture.h"

#include "ui/uFRMDefine.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>

namespace huetap {
namespace {

constexpr uint32_t kF2 = kKeyF1 + 1, kF3 = kKeyF1 + 2;

enum class Channel { HotKey, DBus };
enum class Phase { Idle, Waiting, Clicking };

struct RemoteCase {
    const char* name;
    Phase phase;
    bool start; // Start() / the start hotkey, else Stop() / the stop hotkey
    bool runsAfter, visibleAfter;
    bool restarted = false; // a whole second to the next wait tick
};

TEST_F(RemoteTest, NamedAfterTheApplicationId) {
    EXPECT_EQ(remoteServiceName(), QString::fromUtf8(kAppId));
    EXPECT_EQ(remoteObjectPath(), "/" + QString::fromUtf8(kAppId).replace('.', '/'));
}

TEST_F(RemoteTest, NameHeldWhilePublished) {
    EXPECT_FALSE(caller.nameHasOwner());
    publish();
    EXPECT_TRUE(caller.nameHasOwner());
    remote.reset();
    EXPECT_FALSE(caller.nameHasOwner());
    EXPECT_FALSE(caller.call("Start"));
    EXPECT_TRUE(form->btnStart->isEnabled());
}

TEST_F(RemoteTest, SecondInstanceIsRefusedAndTakesNothing) {
    ASSERT_TRUE(caller.claimName()); // another instance holds it
    QString error;
    EXPECT_FALSE(publishRemoteControl(*host, error));
    EXPECT_TRUE(error.contains("is taken")) << error.toStdString();
    EXPECT_TRUE(caller.nameHasOwner());
    EXPECT_EQ(QDBusConnection::sessionBus().objectRegisteredAt(remoteObjectPath()), nullptr);
    caller.releaseName();
    publish(); // free again: this one gets it
    EXPECT_TRUE(caller.nameHasOwner());
}

// Started again, the program asks the running one to come to the front:
// a hidden window shows, a run goes on, and without an instance on the bus
// the new one starts as usual.
TEST_F(RemoteTest, ASecondStartRaisesTheRunningInstance) {
    EXPECT_FALSE(raiseRunningInstance()); // nobody holds the name
    publish();
    form->btnStart->click(); // hides the window; the run goes on
    ASSERT_FALSE(form->isVisible());
    EXPECT_TRUE(raiseRunningInstance());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->btnStart->isEnabled()); // still running
    EXPECT_TRUE(form->FCtrl->FTimer && timer().Enabled());
    form->WMTrayNotify(QSystemTrayIcon::Trigger); // hidden again
    EXPECT_TRUE(raiseRunningInstance());
    EXPECT_TRUE(form->isVisible());
}

// Raise with the activation token of the program started again: the window
// comes forward through Qt, which activates a Wayland window with the token
// in XDG_ACTIVATION_TOKEN; a text that is no token is not handed on.
TEST_F(RemoteTest, RaiseHandsTheActivationTokenToTheWindow) {
    publish();
    form->hide();
    qunsetenv("XDG_ACTIVATION_TOKEN");
    ASSERT_EQ(
        caller.answer("Raise", {QStringLiteral("gnome-shell/Huetap/2345-1-host_TIME42")}).type(),
        QDBusMessage::ReplyMessage);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "gnome-shell/Huetap/2345-1-host_TIME42");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    form->hide();
    for (const QString& bad :
         {QStringLiteral("two words"), QStringLiteral("line\n"), QString(300, QLatin1Char('t'))}) {
        EXPECT_EQ(caller.answer("Raise", {bad}).type(), QDBusMessage::ReplyMessage);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")) << bad.toStdString();
    }
    // A second start launched with a token passes it on.
    qputenv("XDG_ACTIVATION_TOKEN", "launcher-token-7");
    form->hide();
    EXPECT_TRUE(raiseRunningInstance());
    EXPECT_TRUE(form->isVisible());
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

TEST_F(RemoteTest, UnknownMethodIsAnErrorAndChangesNothing) {
    publish();
    EXPECT_FALSE(caller.call("Click"));
    EXPECT_TRUE(form->btnStart->isEnabled());
    EXPECT_TRUE(form->isVisible());
}

class RemoteRulesTest : public RemoteTest,
                        public ::testing::WithParamInterface<std::tuple<RemoteCase, Channel>> {};

TEST_P(RemoteRulesTest, SameRulesAsTheHotKeys) {
    const auto& [c, channel] = GetParam();
    publish();
    form->hide();
    if (c.phase != Phase::Idle)
        form->StartClick();
    if (c.phase == Phase::Waiting)
        timer().advance(500);
    if (c.phase == Phase::Clicking)
        timer().fire();

    if (channel == Channel::DBus) {
        ASSERT_TRUE(caller.call(c.start ? "Start" : "Stop"));
    } else {
        ASSERT_TRUE(screen->pressHotKey(kModControl, c.start ? kF2 : kF3));
    }

    EXPECT_EQ(form->FCtrl->FTimer && timer().Enabled(), c.runsAfter);
    EXPECT_EQ(form->isVisible(), c.visibleAfter);
    EXPECT_EQ(form->btnStop->isEnabled(), c.runsAfter);
    if (c.restarted) {
        EXPECT_EQ(timer().dueIn(), 1000);
    }
    if (c.phase == Phase::Clicking) {
        EXPECT_EQ(form->FCtrl->FRunning, c.runsAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Phases, RemoteRulesTest,
    ::testing::Combine(
        ::testing::Values(
            RemoteCase{"start_idle_starts", Phase::Idle, true, true, false},
            RemoteCase{"start_waiting_restarts", Phase::Waiting, true, true, false, true},
            RemoteCase{"start_clicking_does_nothing", Phase::Clicking, true, true, false},
            RemoteCase{"stop_clicking_stops", Phase::Clicking, false, false, true},
            RemoteCase{"stop_waiting_stops", Phase::Waiting, false, false, true},
            RemoteCase{"stop_idle_shows_the_window", Phase::Idle, false, false, true}),
        ::testing::Values(Channel::HotKey, Channel::DBus)),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).name) +
               (std::get<1>(row.param) == Channel::DBus ? "_dbus" : "_hotkey");
    });

// A "Button Down" run on the portal's terms (the pointer unreadable, the
// keys handed out by the desktop): the tray's tip names the desktop's stop
// key and Stop() while the button is held, and either lets go of it.
class HeldOnThePortal : public RemoteTest, public ::testing::WithParamInterface<Channel> {};

TEST_P(HeldOnThePortal, StopLetsGoOfTheHeldButton) {
    session().grabsKeys = false;
    screen->cursorReadable = false;
    screen->giveHotKeys({true, "", ""});
    form.reset();
    form = std::make_unique<TMainForm>();
    host = std::make_unique<TScriptWindow>(*form);
    form->show();
    publish();
    screen->setPixel(7, 9, 0x000000);
    form->frmDefine->edIntSecond->setText("1");
    form->frmDefine->cbClick->setCurrentIndex(2); // "Button Down"
    form->btnStart->click();
    timer().fire();
    timer().fire();
    EXPECT_TRUE(form->TrayIcon()->toolTip().endsWith(
        QStringLiteral("Stop it with the stop hotkey or Stop() of %1 on the session bus")
            .arg(QString::fromUtf8(kAppId))))
        << form->TrayIcon()->toolTip().toStdString();
    screen->events.clear();
    if (GetParam() == Channel::DBus) {
        ASSERT_TRUE(caller.call("Stop"));
    } else {
        ASSERT_TRUE(screen->pressHotKey(kModControl, kF3));
    }
    std::vector<uint32_t> buttons;
    for (const FakeDesktop::Event& e : screen->events)
        if (e.kind == FakeDesktop::Event::Button)
            buttons.push_back(e.flags);
    EXPECT_EQ(buttons, std::vector<uint32_t>{kMouseLeftUp});
    EXPECT_TRUE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Channels, HeldOnThePortal,
                         ::testing::Values(Channel::HotKey, Channel::DBus), [](const auto& row) {
                             return std::string(row.param == Channel::DBus ? "dbus" : "hotkey");
                         });

} // namespace
} // namespace huetap

// The real program on an X server with a window manager and a tray host,
// driven as a user would drive it, through xdotool.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "E2eHarness.h"
#include "Product.h"

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace huetap::e2e {
namespace {

const QString kIdleTitle = QStringLiteral("Huetap 2.6.4");
const QString kMainWindowName = QStringLiteral("^Huetap 2\\.6\\.4");

QString timesTitle(qsizetype count) {
    return QStringLiteral("Huetap 2.6.4   times:%1").arg(count);
}

// The target: a window of a colour that nothing else on the screen shows, above
// and left of everything else of that colour, so its top-left pixel is the
// first pixel of the colour.
const QPoint kTargetAt{37, 41};
constexpr uint32_t kTargetColour = 0xB45F2A;

// Places of the controls in the main window, from its top-left corner (menu
// bar included), read off a screenshot of the program.
namespace at {
const QPoint captureColour{58, 67};
const QPoint colourSwatch{144, 55};
const QPoint seconds{128, 346};
const QPoint stopTillRepeat{218, 166};
const QPoint stopTimes{332, 166};
const QPoint mouseAction{347, 84};
const QPoint start{68, 390};
const QPoint exit{341, 390};
const QPoint aboutMenu{20, 10};
} // namespace at

// The window manager and the tray host, once for every test.
class Session : public ::testing::Environment {
public:
    void SetUp() override {
        windowManager_ = std::make_unique<Child>("openbox", QStringList{"--sm-disable"});
        ASSERT_TRUE(waitFor([] { return XClient().selectionOwned("WM_S0"); }))
            << "openbox did not come up";
        trayHost_ = std::make_unique<Child>("trayer", QStringList{"--edge", "top", "--align",
                                                                  "right", "--widthtype", "request",
                                                                  "--height", "24"});
        ASSERT_TRUE(waitFor([] { return XClient().selectionOwned("_NET_SYSTEM_TRAY_S0"); }))
            << "trayer did not come up";
    }
    void TearDown() override {
        trayHost_.reset();
        windowManager_.reset();
    }

private:
    std::unique_ptr<Child> windowManager_;
    std::unique_ptr<Child> trayHost_;
};
::testing::Environment* const kSession = ::testing::AddGlobalTestEnvironment(new Session);

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = std::make_unique<Child>(TARGET_WINDOW_EXE,
                                          QStringList{QString::number(kTargetAt.x()),
                                                      QString::number(kTargetAt.y()), "120", "80",
                                                      QString::number(kTargetColour, 16)});
        ASSERT_TRUE(waitFor([&] { return target_->lines().contains("ready"); }));
        program_ = std::make_unique<Child>(HUETAP_EXE, QStringList{},
                                           ProgramEnvironment(runtimeDir_.path()));
        ASSERT_TRUE(program_->started());
        ASSERT_TRUE(waitFor([&] { return findMainWindow(); })) << "no window " << kIdleTitle;
        ASSERT_TRUE(waitFor([&] { return visible(); }));
    }
    void TearDown() override {
        program_.reset();
        // A program ended while it held a button down leaves it down for
        // every test after this one.
        for (unsigned int button = 1; button <= 3; ++button)
            if (x_.buttonsDown() & (1u << button))
                xdotool({"mouseup", QString::number(button)});
        target_.reset();
        bus_.reset();
    }

    // The program again, on a session bus of the test's own: Start(), Stop()
    // and Raise() over D-Bus.
    void restartOnBus() {
        program_.reset();
        bus_ = std::make_unique<Child>("dbus-daemon",
                                       QStringList{"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(waitFor([&] { return !bus_->lines().isEmpty(); })) << "no session bus";
        busEnv_ = ProgramEnvironment(runtimeDir_.path());
        busEnv_.insert("DBUS_SESSION_BUS_ADDRESS", bus_->lines().first());
        program_ = std::make_unique<Child>(HUETAP_EXE, QStringList{}, busEnv_);
        ASSERT_TRUE(waitFor([&] { return findMainWindow() && visible(); }))
            << "no window " << kIdleTitle;
        // The name is taken after the window shows.
        ASSERT_TRUE(waitFor([&] {
            return onBus([](QDBusConnection& bus) {
                return bus.interface()->isServiceRegistered(QString::fromUtf8(kAppId)).value();
            });
        })) << "the program is not on the bus";
    }
    bool onBus(const std::function<bool(QDBusConnection&)>& use) {
        const QString name = QStringLiteral("e2e-caller");
        bool done = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(bus_->lines().first(), name);
            done = bus.isConnected() && use(bus);
        }
        QDBusConnection::disconnectFromBus(name);
        return done;
    }
    // Start(), Stop() or Raise() of the program on the bus; false on an error.
    bool callRemote(const char* method) {
        const QString id = QString::fromUtf8(kAppId);
        const QString path = QLatin1Char('/') + QString(id).replace('.', '/');
        return onBus([&](QDBusConnection& bus) {
            return bus.call(QDBusMessage::createMethodCall(id, path, id, method), QDBus::Block,
                            10000)
                       .type() == QDBusMessage::ReplyMessage;
        });
    }

    bool findMainWindow() {
        const QString found = xdotool({"search", "--name", kMainWindowName});
        main_ = found.section('\n', 0, 0).toULong();
        return main_ != 0;
    }
    bool visible() {
        return xdotool({"search", "--onlyvisible", "--name", kMainWindowName})
            .split('\n')
            .contains(QString::number(main_));
    }
    QString title() { return xdotool({"getwindowname", QString::number(main_)}); }
    // Shown and with the keyboard focus: a key typed now goes to the window.
    bool shownWithFocus() { return visible() && xdotool({"getwindowfocus"}).toULong() == main_; }
    // A Space in the window shown during a run, where STOP has the focus:
    // the run stops, the program goes on.
    void spaceStopsTheRun() {
        key({"space"});
        waitFor([&] { return title() == kIdleTitle || !program_->running(); });
        ASSERT_TRUE(program_->running()) << "Space during the run ended the program";
        EXPECT_EQ(title(), kIdleTitle) << "Space during the run did not press STOP";
    }
    // A Space after a run, where START has the focus again: a run starts.
    void spaceStartsARun(const char* after) {
        key({"space"});
        waitFor([&] { return !visible() || !program_->running(); });
        ASSERT_TRUE(program_->running()) << "Space after " << after << " ended the program";
        EXPECT_EQ(title(), "Huetap 2.6.4  running..")
            << "Space after " << after << " did not press START";
    }
    QPoint control(QPoint offset) const { return x_.rootPos(main_) + offset; }

    // Moves the pointer and waits until the server has it there. (xdotool's
    // own --sync waits for ever when the pointer is there already.)
    void moveTo(QPoint p) {
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        ASSERT_TRUE(waitFor([&] { return x_.pointer() == p; })) << "the pointer did not move";
    }
    void clickAt(QPoint p) {
        moveTo(p);
        xdotool({"click", "1"});
    }
    void key(const QStringList& keys) { xdotool(QStringList{"key"} + keys); }
    // Replaces the text of a numeric box of the panel.
    void setBox(QPoint offset, const QString& digits) {
        clickAt(control(offset));
        key({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
        xdotool({"type", digits});
    }

    // Picks the target's colour with the colour pick-up and ends it with a key.
    void pickTargetColour() { pickColour(kTargetAt + QPoint(30, 20), kTargetColour); }
    void pickColour(QPoint where, uint32_t colour) {
        clickAt(control(at::captureColour));
        moveTo(where);
        ASSERT_TRUE(waitFor([&] { return x_.pixel(control(at::colourSwatch)) == colour; }))
            << "the swatch does not follow the pointer";
        key({"a"});
        moveTo({600, 700}); // black screen: a pick-up still running would show it
        settle(300);
        ASSERT_EQ(x_.pixel(control(at::colourSwatch)), colour)
            << "the pick-up did not end with the key";
    }

    // What the target received, without its "ready" lines.
    QStringList clicks() {
        QStringList events = target_->lines();
        events.removeAll("ready");
        return events;
    }
    // `n` left clicks at the target's top-left pixel, as the target reports them.
    static QStringList leftClicksAtTarget(qsizetype n) { return atTarget({"press", "release"}, n); }
    static QStringList leftPressesAtTarget(qsizetype n) { return atTarget({"press"}, n); }
    static QStringList atTarget(const QStringList& kinds, qsizetype n) {
        const QString where = QStringLiteral(" 1 %1 %2").arg(kTargetAt.x()).arg(kTargetAt.y());
        QStringList events;
        for (qsizetype i = 0; i < n; ++i)
            for (const QString& kind : kinds)
                events << kind + where;
        return events;
    }
    // Where the tray host shows our icon, once it holds it.
    bool trayIcon(QPoint& icon) {
        return waitFor([&] {
            const Window tray = xdotool({"search", "--onlyvisible", "--class", "trayer"})
                                    .section('\n', 0, 0)
                                    .toULong();
            const QSize size = tray ? x_.size(tray) : QSize();
            icon = x_.rootPos(tray) + QPoint(size.width() / 2, size.height() / 2);
            return size.width() >= 16;
        });
    }
    qsizetype presses() { return pressesIn(clicks()); }
    static qsizetype pressesIn(const QStringList& events) {
        return std::count_if(events.begin(), events.end(),
                             [](const QString& e) { return e.startsWith("press "); });
    }

    XClient x_;
    QTemporaryDir runtimeDir_;
    std::unique_ptr<Child> target_;
    std::unique_ptr<Child> bus_;
    QProcessEnvironment busEnv_;
    std::unique_ptr<Child> program_;
    Window main_ = 0;
};

TEST_F(ProgramTest, StartsWithItsWindowShownAndIdle) {
    EXPECT_EQ(title(), kIdleTitle);
    // 412 pixels, widened only by what the number boxes' digits need in the
    // font the system gives (7 pixels with DejaVu Sans).
    EXPECT_GE(x_.size(main_).width(), 412);
    EXPECT_LE(x_.size(main_).width(), 412 + 16);
    // The picture of the main window in the documentation comes from here.
    const QString shot = qEnvironmentVariable(
        "HUETAP_SCREENSHOT", QCoreApplication::applicationDirPath() + "/main-window.png");
    QFile::remove(shot);
    QProcess::execute("import", {"-frame", "-window", QString::number(main_), shot});
    EXPECT_TRUE(QFileInfo(shot).size() > 0) << shot;
}

TEST_F(ProgramTest, HotKeysRunTheClicksOnTheColourAndStopThem) {
    ASSERT_NO_FATAL_FAILURE(pickTargetColour());
    ASSERT_NO_FATAL_FAILURE(setBox(at::seconds, "1"));

    key({"ctrl+F2"});
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
    EXPECT_EQ(title(), "Huetap 2.6.4  running..");
    ASSERT_TRUE(waitFor([&] { return presses() >= 2; })) << clicks().join(QChar(u'\n'));
    EXPECT_TRUE(waitFor([&] { return title() == timesTitle(presses()); })) << title();

    key({"ctrl+F3"});
    ASSERT_TRUE(waitFor([&] { return visible(); })) << "the window did not come back";
    EXPECT_TRUE(waitFor([&] { return title() == kIdleTitle; })) << title();
    const qsizetype made = presses();
    settle(1500); // longer than the interval: a run still going would click
    EXPECT_EQ(clicks(), leftClicksAtTarget(made));
}

TEST_F(ProgramTest, ClickLimitEndsTheRunByItself) {
    ASSERT_NO_FATAL_FAILURE(pickTargetColour());
    ASSERT_NO_FATAL_FAILURE(setBox(at::seconds, "1"));
    clickAt(control(at::stopTillRepeat));
    ASSERT_NO_FATAL_FAILURE(setBox(at::stopTimes, "2"));

    clickAt(control(at::start));
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
    ASSERT_TRUE(waitFor([&] { return visible(); }, 15000)) << clicks().join(QChar(u'\n'));
    EXPECT_TRUE(waitFor([&] { return title() == kIdleTitle; })) << title();
    settle(1500); // longer than the interval: a run past its limit would click
    EXPECT_EQ(clicks(), leftClicksAtTarget(2));
}

TEST_F(ProgramTest, TrayIconShowsAndHidesTheWindow) {
    // The tray host sizes itself to its icons: wait until it holds ours.
    QPoint icon;
    ASSERT_TRUE(trayIcon(icon)) << "no tray icon";

    clickAt(icon);
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the first click did not hide";
    settle(600); // apart from the first click by more than a double click's time
    clickAt(icon);
    ASSERT_TRUE(waitFor([&] { return visible(); })) << "the second click did not show";
    EXPECT_EQ(title(), kIdleTitle);
}

// The window shown from the tray during a run: its colour swatch shows the
// run's colour above the only other place of it, yet every click goes to
// that place and the count in the title is the count of its clicks.
TEST_F(ProgramTest, ARunWithTheWindowShownNeverClicksIt) {
    constexpr uint32_t kLateColour = 0x2AB45F;
    const QPoint lateAt{900, 700}; // below the main window in every row
    Child late(TARGET_WINDOW_EXE, {QString::number(lateAt.x()), QString::number(lateAt.y()), "60",
                                   "40", QString::number(kLateColour, 16)});
    ASSERT_TRUE(waitFor([&] { return late.lines().contains("ready"); }));
    ASSERT_GT(lateAt.y(), x_.rootPos(main_).y() + x_.size(main_).height());
    ASSERT_NO_FATAL_FAILURE(pickColour(lateAt + QPoint(30, 20), kLateColour));
    ASSERT_NO_FATAL_FAILURE(setBox(at::seconds, "1"));
    QPoint icon;
    ASSERT_TRUE(trayIcon(icon)) << "no tray icon";

    key({"ctrl+F2"});
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
    clickAt(icon);
    ASSERT_TRUE(waitFor([&] { return visible(); })) << "the tray did not show the window";
    ASSERT_TRUE(waitFor([&] { return x_.pixel(control(at::colourSwatch)) == kLateColour; }));
    auto lateClicks = [&] {
        QStringList events = late.lines();
        events.removeAll("ready");
        return events;
    };
    ASSERT_TRUE(waitFor([&] { return pressesIn(lateClicks()) >= 3; }, 15000))
        << title() << "\n"
        << lateClicks().join(QChar(u'\n'));
    EXPECT_TRUE(waitFor([&] { return title() == timesTitle(pressesIn(lateClicks())); })) << title();
    key({"ctrl+F3"});
    ASSERT_TRUE(waitFor([&] { return title() == kIdleTitle; })) << title();
    const QString where = QStringLiteral(" 1 %1 %2").arg(lateAt.x()).arg(lateAt.y());
    for (const QString& e : lateClicks())
        EXPECT_TRUE(e.endsWith(where)) << e;
    EXPECT_EQ(presses(), 0); // the other target's colour was not the run's
}

// About open, a run started and stopped by the hotkeys: the main window
// comes back under About, never over it, and the tray icon toggles the main
// window all the while.
TEST_F(ProgramTest, AboutStaysInFrontThroughARunAndTheTrayWorks) {
    QPoint icon;
    ASSERT_TRUE(trayIcon(icon)) << "no tray icon";
    clickAt(control(at::aboutMenu));
    Window about = 0;
    ASSERT_TRUE(waitFor([&] {
        about = xdotool({"search", "--onlyvisible", "--name", "^About $"})
                    .section('\n', 0, 0)
                    .toULong();
        return about != 0;
    })) << "About did not open";

    key({"ctrl+F2"});
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
    key({"ctrl+F3"});
    ASSERT_TRUE(waitFor([&] { return visible(); })) << "the window did not come back";
    settle(500);
    EXPECT_TRUE(x_.above(about, main_)) << "About is behind the main window";

    clickAt(icon);
    EXPECT_TRUE(waitFor([&] { return !visible(); })) << "the tray did nothing with About open";
    settle(600);
    clickAt(icon);
    EXPECT_TRUE(waitFor([&] { return visible(); })) << "the tray did not show the window";
    settle(500);
    EXPECT_TRUE(x_.above(about, main_)) << "About is behind the main window";
}

// Started again on the same session bus, the program brings the running
// one's window back, says so and exits, with no window of its own.
TEST_F(ProgramTest, ASecondStartRaisesTheFirstAndExits) {
    ASSERT_NO_FATAL_FAILURE(restartOnBus());
    xdotool({"windowminimize", QString::number(main_)});
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the first did not hide";

    QProcess second;
    second.setProcessEnvironment(busEnv_);
    second.start(HUETAP_EXE, {});
    ASSERT_TRUE(second.waitForFinished(20000)) << "the second instance did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("already running"));
    EXPECT_TRUE(waitFor([&] { return visible(); })) << "the first was not raised";
    EXPECT_TRUE(program_->running());
}

// START disables itself and the panel as a run starts: the focus goes to
// STOP, not on to EXIT. A Space in the window shown from the tray during the
// run stops it; the focus is back on START then, so the next Space starts a
// run, as a Space after the stop hotkey does. The program never ends.
TEST_F(ProgramTest, SpaceAfterStartAndAfterStopNeverEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(pickTargetColour()); // nothing else is clicked
    QPoint icon;
    ASSERT_TRUE(trayIcon(icon)) << "no tray icon";
    clickAt(control(at::start));
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "START did not hide the window";
    clickAt(icon);
    ASSERT_TRUE(waitFor([&] { return shownWithFocus(); })) << "the tray did not show the window";
    ASSERT_NO_FATAL_FAILURE(spaceStopsTheRun());

    ASSERT_NO_FATAL_FAILURE(spaceStartsARun("STOP"));
    key({"ctrl+F3"});
    ASSERT_TRUE(waitFor([&] { return shownWithFocus(); })) << "the window did not come back";
    ASSERT_NO_FATAL_FAILURE(spaceStartsARun("the stop hotkey"));
    key({"ctrl+F3"});
    EXPECT_TRUE(waitFor([&] { return visible(); })) << "the window did not come back";
}

// Ctrl+F2 typed in a number box: the box goes disabled with the panel and
// the focus to STOP, so a Space in the window that Raise() brought back
// stops the run; then the focus is back in the box, where what is typed next
// goes (here the click limit of the next run).
TEST_F(ProgramTest, AfterCtrlF2InANumberBoxSpaceStopsAndTheBoxGetsTheFocusBack) {
    ASSERT_NO_FATAL_FAILURE(restartOnBus());
    ASSERT_NO_FATAL_FAILURE(pickTargetColour());
    ASSERT_NO_FATAL_FAILURE(setBox(at::seconds, "1"));
    clickAt(control(at::stopTillRepeat));
    ASSERT_NO_FATAL_FAILURE(setBox(at::stopTimes, "9"));
    key({"ctrl+F2"});
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
    ASSERT_TRUE(callRemote("Raise"));
    ASSERT_TRUE(waitFor([&] { return shownWithFocus(); })) << "Raise() did not show the window";
    ASSERT_NO_FATAL_FAILURE(spaceStopsTheRun());

    key({"BackSpace"});
    xdotool({"type", "1"});
    const qsizetype before = presses();
    key({"ctrl+F2"});
    ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
    ASSERT_TRUE(waitFor([&] { return visible(); }, 15000)) << "the run did not end";
    EXPECT_TRUE(waitFor([&] { return presses() > before; }));
    settle(1500); // longer than the interval: a run past its limit would click
    EXPECT_EQ(presses() - before, 1) << "not the limit typed into the box: it had no focus";
}

// "Button Down" keeps the button down between clicks: Stop() over D-Bus and
// the stop hotkey let go of it, as the X server's own button state shows.
TEST_F(ProgramTest, StopOverDBusAndTheStopHotKeyLetGoOfAHeldButton) {
    ASSERT_NO_FATAL_FAILURE(restartOnBus());
    ASSERT_NO_FATAL_FAILURE(pickTargetColour());
    ASSERT_NO_FATAL_FAILURE(setBox(at::seconds, "1"));
    clickAt(control(at::mouseAction));
    key({"Down", "Down", "Return"}); // "Button Down"
    constexpr unsigned int kLeft = 1u << 1;
    for (const bool overDBus : {true, false}) {
        const char* way = overDBus ? "Stop() over D-Bus" : "the stop hotkey";
        key({"ctrl+F2"});
        ASSERT_TRUE(waitFor([&] { return !visible(); })) << "the window did not hide";
        const qsizetype from = clicks().size();
        ASSERT_TRUE(waitFor([&] { return pressesIn(clicks().mid(from)) > 0; }, 15000))
            << "no click came";
        settle(1500); // longer than the interval: the next tick presses again, nothing lets go
        EXPECT_EQ(clicks().mid(from), leftPressesAtTarget(1)) << "the button did not stay down";
        EXPECT_EQ(x_.buttonsDown(), kLeft) << "the run did not hold the left button down";
        if (overDBus)
            ASSERT_TRUE(callRemote("Stop"));
        else
            key({"ctrl+F3"});
        EXPECT_TRUE(waitFor([&] { return x_.buttonsDown() == 0; })) << way << " left it down";
        EXPECT_TRUE(waitFor([&] { return visible(); })) << way << " did not bring the window back";
        EXPECT_TRUE(waitFor([&] { return clicks().mid(from) == leftClicksAtTarget(1); }))
            << clicks().mid(from).join(QChar(u'\n'));
    }
}

TEST_F(ProgramTest, ExitEndsTheProgramAndReleasesTheHotKeys) {
    ASSERT_FALSE(x_.canGrabCtrlKey(XK_F2)) << "the program does not hold Ctrl+F2";
    ASSERT_FALSE(x_.canGrabCtrlKey(XK_F3)) << "the program does not hold Ctrl+F3";

    clickAt(control(at::exit));
    ASSERT_TRUE(waitFor([&] { return !program_->running(); })) << "still running after EXIT";
    EXPECT_EQ(program_->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_->process().exitCode(), 0);
    EXPECT_TRUE(x_.canGrabCtrlKey(XK_F2));
    EXPECT_TRUE(x_.canGrabCtrlKey(XK_F3));
}

} // namespace
} // namespace huetap::e2e

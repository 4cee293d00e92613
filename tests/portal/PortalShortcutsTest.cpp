// The global shortcuts conversation against the fake portal on a private
// session bus: the fixed session token and the keys asked, a press handed on
// as the registered hotkey, the line's text for keys the desktop gave
// otherwise or not at all (also where only kglobalaccel knows), and its
// changes, KDE 5.27's binding at creation, refusals and errors that leave
// the keys to the D-Bus remote control, and the text of the keys.
#include "platform/portal/PortalShortcuts.h"
#include "FakePortal.h"
#include "Product.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <gtest/gtest.h>

#include <memory>

namespace huetap::test {
namespace {

constexpr const char* kCaller = "huetap-keys-under-test";
constexpr const char* kHint = "System Settings, Shortcuts";
constexpr int32_t kStartId = 1, kStopId = 2;
constexpr uint32_t kF2 = kKeyF1 + 1, kF3 = kKeyF1 + 2;

class PortalShortcutsTest : public ::testing::Test {
protected:
    PortalShortcutsTest()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(kCaller))) {
        portal = std::make_unique<FakePortal>();
        keys = std::make_unique<PortalShortcuts>(bus_, kHint);
        keys->setStatusHandler([this](const HotKeysStatus& s) { seen.push_back(s); });
        keys->setActivatedHandler([this](int32_t id, uint32_t modifiers, uint32_t vk) {
            pressed.push_back({id, modifiers, vk});
        });
    }
    ~PortalShortcutsTest() override {
        keys.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        portal.reset();
        QDBusConnection::disconnectFromBus(QLatin1String(kCaller));
    }

    // The program's two keys, as the window registers them.
    void bindStartStop(uint32_t startVK = kF2, uint32_t stopVK = kF3) {
        keys->bind({{"start", "Start clicking", kStartId, kModControl, startVK},
                    {"stop", "Stop clicking", kStopId, kModControl, stopVK}});
    }
    bool settled() {
        return waitFor([&] { return !keys->waiting(); });
    }
    std::string text() const { return keys->status().text; }

    struct Press {
        int32_t id;
        uint32_t modifiers, vk;
        bool operator==(const Press&) const = default;
    };

    QDBusConnection bus_;
    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<PortalShortcuts> keys;
    std::vector<HotKeysStatus> seen;
    std::vector<Press> pressed;
};

TEST_F(PortalShortcutsTest, BindsTheChosenKeysUnderTheFixedToken) {
    ASSERT_TRUE(portal->published());
    bindStartStop();
    ASSERT_TRUE(settled());
    // The app id goes first: GNOME gives global shortcuts only to a program
    // that has one.
    ASSERT_FALSE(portal->calls.empty());
    EXPECT_EQ(portal->calls[0].member, "Register");
    EXPECT_EQ(portal->calls[0].arguments.value(0).toString(), QString::fromUtf8(kAppId));
    ASSERT_EQ(portal->count("GlobalShortcuts.CreateSession"), 1);
    EXPECT_EQ(portal->last("GlobalShortcuts.CreateSession")->options.value("session_handle_token"),
              "huetap");
    EXPECT_TRUE(portal->shortcutsSession().endsWith("/huetap"));
    // The shortcuts go with CreateSession too, for the desktops that bind them there.
    EXPECT_TRUE(portal->last("GlobalShortcuts.CreateSession")->options.contains("shortcuts"));
    ASSERT_EQ(portal->count("GlobalShortcuts.BindShortcuts"), 1);
    const QVariantList args = portal->last("GlobalShortcuts.BindShortcuts")->arguments;
    EXPECT_EQ(args.value(0).value<QDBusObjectPath>().path(), portal->shortcutsSession());
    ASSERT_EQ(portal->asked.size(), 2u);
    EXPECT_EQ(portal->asked[0].id, "start");
    EXPECT_EQ(portal->asked[0].preferredTrigger, "CTRL+F2");
    EXPECT_EQ(portal->asked[0].description, "Start clicking");
    EXPECT_EQ(portal->asked[1].id, "stop");
    EXPECT_EQ(portal->asked[1].preferredTrigger, "CTRL+F3");
    // Given as asked: the line has nothing to say.
    EXPECT_TRUE(keys->status().given);
    EXPECT_EQ(text(), "");
    ASSERT_EQ(seen.size(), 1u);
    keys.reset(); // quitting closes the session
    EXPECT_TRUE(waitFor([&] { return portal->closed.contains(portal->shortcutsSession()); }));
}

// A press reaches the handler as the hotkey registered for it, once (the
// release means nothing); one of another session does not.
TEST_F(PortalShortcutsTest, PressCallsTheHandlerWithTheRegisteredKey) {
    bindStartStop(kKeyF1 + 6, kF3);
    ASSERT_TRUE(settled());
    const struct {
        const char* id;
        Press wanted;
    } rows[] = {{"stop", {kStopId, kModControl, kF3}},
                {"start", {kStartId, kModControl, kKeyF1 + 6}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        pressed.clear();
        portal->press(row.id);
        ASSERT_TRUE(waitFor([&] { return !pressed.empty(); }));
        EXPECT_EQ(pressed, (std::vector<Press>{row.wanted}));
    }
    pressed.clear();
    portal->press("unknown");
    portal->press("stop");
    ASSERT_TRUE(waitFor([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, (std::vector<Press>{{kStopId, kModControl, kF3}}));
}

struct GivenCase {
    const char* name;
    std::map<QString, QString> triggers; // what the desktop gives; unset: as asked
    const char* text;                    // the line's text
};

class GivenKeys : public PortalShortcutsTest, public ::testing::WithParamInterface<GivenCase> {};

TEST_P(GivenKeys, TheLineNamesTheKeysThatWork) {
    portal->triggers = GetParam().triggers;
    bindStartStop();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(keys->status().given);
    EXPECT_EQ(text(), GetParam().text);
    // The tooltip says what each key does and where to change them.
    const std::string detail = keys->status().detail;
    if (text().empty()) {
        EXPECT_EQ(detail, "");
    } else {
        EXPECT_NE(detail.find("Start clicking: "), std::string::npos) << detail;
        EXPECT_NE(detail.find("Stop clicking: "), std::string::npos) << detail;
        EXPECT_NE(detail.find("Set them in System Settings, Shortcuts."), std::string::npos)
            << detail;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GivenKeys,
    ::testing::Values(
        GivenCase{"as_asked", {}, ""},
        GivenCase{"as_asked_in_other_words", {{"start", "control + F2"}, {"stop", "ctrl+f3"}}, ""},
        GivenCase{"taken_by_kwin", {{"start", ""}, {"stop", ""}}, "Keys: none / none"},
        GivenCase{"one_other_one_none",
                  {{"start", "Ctrl+Shift+F2"}, {"stop", ""}},
                  "Keys: Ctrl+Shift+F2 / none"},
        GivenCase{"stop_changed", {{"stop", "Meta+F3"}}, "Keys: Ctrl+F2 / Meta+F3"}),
    [](const auto& row) { return std::string(row.param.name); });

// GNOME 48 answers "failed" once the user added the shortcuts, with them in
// its results: they are given, and a press starts.
TEST_F(PortalShortcutsTest, ABindThatFailedWithItsShortcutsGaveThem) {
    portal->responses["GlobalShortcuts.BindShortcuts"] = 2;
    portal->bindFailsWithShortcuts = true;
    bindStartStop();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(keys->status().given);
    EXPECT_EQ(text(), "");
    portal->press("start");
    ASSERT_TRUE(waitFor([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, (std::vector<Press>{{kStartId, kModControl, kF2}}));
}

TEST_F(PortalShortcutsTest, ShortcutsChangedUpdatesTheText) {
    bindStartStop();
    ASSERT_TRUE(settled());
    ASSERT_EQ(text(), "");
    portal->changeShortcuts({{"start", "Ctrl+Shift+F2"}, {"stop", "Ctrl+F3"}});
    ASSERT_TRUE(waitFor([&] { return !text().empty(); }));
    EXPECT_EQ(text(), "Keys: Ctrl+Shift+F2 / Ctrl+F3");
    EXPECT_EQ(seen.back().text, text()); // the window heard it
    portal->changeShortcuts({{"start", "Ctrl+F2"}, {"stop", "Ctrl+F3"}});
    ASSERT_TRUE(waitFor([&] { return text().empty(); }));
    EXPECT_TRUE(keys->status().given);
}

// Keys asked again while an answer is awaited go out after it, the newest.
TEST_F(PortalShortcutsTest, NewKeysWhileAskingGoOutAfterTheAnswer) {
    bindStartStop();
    bindStartStop(kKeyF1 + 3, kKeyF1 + 4);
    ASSERT_TRUE(waitFor([&] { return portal->count("GlobalShortcuts.BindShortcuts") == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(portal->count("GlobalShortcuts.CreateSession"), 1);
    EXPECT_EQ(portal->count("GlobalShortcuts.BindShortcuts"), 1);
    ASSERT_EQ(portal->asked.size(), 2u);
    EXPECT_EQ(portal->asked[0].preferredTrigger, "CTRL+F4");
    bindStartStop(kKeyF1 + 5, kKeyF1 + 4); // once bound, asked again at once
    ASSERT_TRUE(settled());
    EXPECT_EQ(portal->count("GlobalShortcuts.BindShortcuts"), 2);
    EXPECT_EQ(portal->asked[0].preferredTrigger, "CTRL+F6");
    EXPECT_EQ(portal->count("GlobalShortcuts.CreateSession"), 1);
}

// KDE 5.27 binds at CreateSession; its BindShortcuts would open System
// Settings, so it is never called, not even for keys changed later.
TEST_F(PortalShortcutsTest, KeysBoundAtCreationAreNotAskedAgain) {
    portal->bindsAtCreation = true;
    portal->triggers = {{"start", "Ctrl+Shift+F2"}, {"stop", ""}};
    bindStartStop();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(keys->status().given);
    ASSERT_EQ(portal->asked.size(), 2u);
    EXPECT_EQ(portal->asked[0].preferredTrigger, "CTRL+F2");
    EXPECT_EQ(text(), "Keys: Ctrl+Shift+F2 / none");
    portal->triggers.clear();
    bindStartStop(kKeyF1 + 1, kKeyF1 + 1);
    portal->press("start");
    ASSERT_TRUE(waitFor([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, (std::vector<Press>{{kStartId, kModControl, kF2}}));
    EXPECT_EQ(portal->count("GlobalShortcuts.BindShortcuts"), 0);
    EXPECT_EQ(portal->count("GlobalShortcuts.CreateSession"), 1);
}

struct KdeCase {
    const char* name;
    const char* componentPrefix; // before the session token in kglobalaccel's name
};

class Kglobalaccel : public PortalShortcutsTest, public ::testing::WithParamInterface<KdeCase> {};

// KDE names the key it meant to give even where KWin keeps it (Ctrl+F2):
// kglobalaccel's active keys, 0 for none, have the last word, whichever
// name KDE gave the component.
TEST_P(Kglobalaccel, ActiveKeysHaveTheLastWord) {
    portal->bindsAtCreation = true;
    portal->actAsKde({{"start", {0}}, {"stop", {0x04000032}}}, // none, Ctrl+F3
                     QLatin1String(GetParam().componentPrefix));
    bindStartStop();
    ASSERT_TRUE(waitFor([&] { return !text().empty(); }));
    EXPECT_EQ(text(), "Keys: none / Ctrl+F3");
    // The portal's words never reached the window on the way.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, text());
}

INSTANTIATE_TEST_SUITE_P(KdeVersions, Kglobalaccel,
                         ::testing::Values(KdeCase{"kde5", ""}, KdeCase{"kde6", "token_"}),
                         [](const auto& row) { return std::string(row.param.name); });

struct FailureCase {
    const char* name;
    const char* method;
    enum { Response, Error, Silent } how;
    uint32_t response;
};

class Failures : public PortalShortcutsTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever goes wrong, no keys are given (the window shows the D-Bus help),
// what was opened is closed, and the next keys ask from the beginning.
TEST_P(Failures, NoKeysAndTheNextBindAsksAgain) {
    const FailureCase& c = GetParam();
    const QString method = QStringLiteral("GlobalShortcuts.") + c.method;
    if (c.how == FailureCase::Response)
        portal->responses[method] = c.response;
    if (c.how == FailureCase::Error)
        portal->failing << method;
    if (c.how == FailureCase::Silent)
        portal->silent << method;
    bindStartStop();
    ASSERT_TRUE(waitFor([&] { return portal->count(method) == 1; }));
    if (c.how == FailureCase::Silent)
        keys->answerTimedOut(); // the bounded wait is over
    ASSERT_TRUE(settled());
    EXPECT_FALSE(keys->status().given);
    EXPECT_EQ(text(), "");
    const bool hadSession = QString(c.method) != "CreateSession";
    EXPECT_TRUE(waitFor([&] { return portal->closes == (hadSession ? 1 : 0); }));
    portal->press("start");
    portal->responses.clear();
    portal->failing.clear();
    portal->silent.clear();
    bindStartStop();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(keys->status().given);
    EXPECT_EQ(portal->count("GlobalShortcuts.CreateSession"), 2);
    EXPECT_TRUE(pressed.empty()); // the press of the failed session went nowhere
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Failures,
    ::testing::Values(FailureCase{"session_cancelled", "CreateSession", FailureCase::Response, 1},
                      FailureCase{"session_error", "CreateSession", FailureCase::Error, 0},
                      FailureCase{"session_silent", "CreateSession", FailureCase::Silent, 0},
                      FailureCase{"bind_cancelled", "BindShortcuts", FailureCase::Response, 1},
                      FailureCase{"bind_failed", "BindShortcuts", FailureCase::Response, 2},
                      FailureCase{"bind_error", "BindShortcuts", FailureCase::Error, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PortalKeyText, TriggersAndShownKeys) {
    const struct {
        uint32_t modifiers, vk;
        const char* trigger;
        const char* shown;
    } rows[] = {
        {kModControl, kF2, "CTRL+F2", "Ctrl+F2"},
        {kModControl | kModShift, kKeyF12, "CTRL+SHIFT+F12", "Ctrl+Shift+F12"},
        {kModAlt | kModWin, kKeyF1, "ALT+LOGO+F1", "Alt+Meta+F1"},
        {0, kF3, "F3", "F3"},
        {kModControl, 'A', "", ""},         // no function key
        {0x100 | kModControl, kF2, "", ""}, // an unknown modifier
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trigger);
        EXPECT_EQ(portalTrigger(row.modifiers, row.vk), row.trigger);
        EXPECT_EQ(keyText(row.modifiers, row.vk), row.shown);
    }
}

} // namespace
} // namespace huetap::test
